// File-system bytes to the window's text and back.
#ifndef VORLUND_MAINWINDOW_DISKTEXT_H
#define VORLUND_MAINWINDOW_DISKTEXT_H

#include "model/diskname.h"

#include <wx/string.h>

#include <cstddef>
#include <ostream>
#include <string>

// The text of file-system bytes, without loss: bytes that are not UTF-8
// become private-use characters that ToDisk turns back into those bytes.
// (One source file per platform: how wide characters and names are held.)
wxString FromDisk(const std::string& bytes);
std::string ToDisk(const wxString& text);

// The window's text and code points, both ways, whatever the width of the
// platform's wide characters.
wxString FromUtf32(const char32_t* text, std::size_t size);
inline wxString FromUtf32(const std::u32string& text)
{
    return FromUtf32(text.data(), text.size());
}
std::u32string ToUtf32(const wxString& text);

// What the user reads: undecodable bytes shown as "\xNN" escapes.
wxString Displayable(const wxString& text);

// The system's words for why a request failed (`error`: errno, or the
// system's code on Windows), as vorlund-total gives them: "Permission
// denied".
wxString ReasonText(int error);

// A name or path as the file system's bytes, converted to the window's
// text where it is used. An item holds its texts this way: a quarter of the
// memory of a wxString of wide characters, which counts in a folder of a
// hundred thousand entries.
class DiskText
{
public:
    DiskText() {}
    // From the window's text (private-use stand-ins become their bytes).
    DiskText(const wxString& text) : m_bytes(ToDisk(text)) {}
    static DiskText FromBytes(std::string bytes)
    {
        DiskText text;
        text.m_bytes = std::move(bytes);
        return text;
    }

    operator wxString() const { return FromDisk(m_bytes); }
    const std::string& Bytes() const { return m_bytes; }
    bool empty() const { return m_bytes.empty(); }

    friend bool operator==(const DiskText& a, const DiskText& b)
    {
        return a.m_bytes == b.m_bytes;
    }
    friend bool operator==(const DiskText& a, const wxString& b)
    {
        return a.m_bytes == ToDisk(b);
    }
    friend bool operator==(const wxString& a, const DiskText& b) { return b == a; }

private:
    std::string m_bytes;
};

// A name of the store's as the window's text, and compared with it.
inline wxString FromDisk(const DiskName& name)
{
    return FromDisk(std::string(name.Bytes()));
}
inline bool operator==(const DiskName& a, const wxString& b)
{
    return ToDisk(b) == a.Bytes();
}
inline bool operator==(const wxString& a, const DiskName& b) { return b == a; }

// For test output: the text in UTF-8.
inline std::ostream& operator<<(std::ostream& out, const DiskText& text)
{
    return out << wxString(text).utf8_str().data();
}
inline std::ostream& operator<<(std::ostream& out, const DiskName& name)
{
    return out << name.Bytes();
}

#endif
