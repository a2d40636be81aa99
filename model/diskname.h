// A name as the file system's bytes, held where it was read: in a block of
// names that its owner keeps (the item store keeps each scan's listing),
// so that a name costs its bytes and a pointer. The window turns it into
// text where it shows it (mainwindow/disktext.h).
#ifndef VORLUND_MODEL_DISKNAME_H
#define VORLUND_MODEL_DISKNAME_H

class DiskName
{
public:
    DiskName() : m_bytes("") {}
    explicit DiskName(const char* bytes) : m_bytes(bytes) {}

    const char* Bytes() const { return m_bytes; }
    bool empty() const { return *m_bytes == '\0'; }

private:
    const char* m_bytes;
};

#endif
