// One level of one folder, read once: every entry with its kind, and the
// length of each one that is not a folder, by the same rules as the folder
// totals (foldertotal.h), so that a folder's rows add up to its total.
#ifndef VORLUND_CORE_FOLDERLISTING_H
#define VORLUND_CORE_FOLDERLISTING_H

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vorlund
{

struct WalkControl;

// A sequence that grows a block at a time and never moves what it holds:
// an element may be read and written through its address while later ones
// are added (the entries of a large folder are sized while it is still
// being read), and a million of them cost no copying as they come.
template <typename T, std::size_t kBlock>
class BlockList
{
public:
    BlockList() = default;
    BlockList(BlockList&&) = default;
    BlockList& operator=(BlockList&&) = default;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T& operator[](std::size_t i) { return m_blocks[i / kBlock][i % kBlock]; }
    const T& operator[](std::size_t i) const { return m_blocks[i / kBlock][i % kBlock]; }

    // Appends `value`; answers where it now is, which stays where it is.
    T* push_back(const T& value)
    {
        if (m_size % kBlock == 0 && m_size / kBlock == m_blocks.size())
            m_blocks.emplace_back(new T[kBlock]);
        T* at = &(*this)[m_size++];
        *at = value;
        return at;
    }
    // Keeps the first `count` elements (fewer than there are).
    void truncate(std::size_t count)
    {
        m_size = count;
        m_blocks.resize((count + kBlock - 1) / kBlock);
    }

    template <typename List, typename Value>
    class Iterator
    {
    public:
        Iterator(List* list, std::size_t i) : m_list(list), m_i(i) {}
        Value& operator*() const { return (*m_list)[m_i]; }
        Iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_i != other.m_i; }

    private:
        List* m_list;
        std::size_t m_i;
    };
    Iterator<const BlockList, const T> begin() const { return {this, 0}; }
    Iterator<const BlockList, const T> end() const { return {this, m_size}; }

private:
    std::vector<std::unique_ptr<T[]>> m_blocks;
    std::size_t m_size = 0;
};

// Names, each ended by a zero byte, in blocks that never move: a name's
// address holds as long as the blocks are kept, wherever they are moved
// (the window keeps each scan's blocks for the items that point into them).
class NameBlocks
{
public:
    // Copies `name` in; answers where it now is.
    const char* Add(const char* name, std::size_t length)
    {
        const std::size_t need = length + 1;
        if (m_blocks.empty() || m_used + need > m_room)
        {
            m_room = need > kBlock ? need : kBlock;
            m_blocks.emplace_back(new char[m_room]);
            m_used = 0;
        }
        char* at = m_blocks.back().get() + m_used;
        std::memcpy(at, name, length);
        at[length] = '\0';
        m_used += need;
        return at;
    }
    const char* Add(const char* name) { return Add(name, std::strlen(name)); }

private:
    static const std::size_t kBlock = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::size_t m_used = 0, m_room = 0;
};

struct FolderEntry
{
    const char* name;   // the file system's bytes (Windows: WTF-8), in the
                        // listing's name blocks
    std::uint64_t size; // what the entry counts: a file's length, a
                        // link's own length, 0 for anything else
    // What asking for the entry's size failed with, when `sizeKnown` is
    // false: errno on POSIX systems, the system's error code on Windows.
    std::int32_t error;
    bool isFolder;  // a folder, or a link to one (a junction on Windows)
    bool isLink;    // a symbolic link (Windows: a junction, a symbolic
                    // link or another reparse point that names a place)
    bool hidden;    // POSIX: the name starts with a dot; Windows: the
                    // hidden or the system attribute
    bool sizeKnown; // whether `size` could be asked for (a subfolder
                    // that is no link: never; its total is the walk's)
};

struct FolderListing
{
    bool opened = false; // false: not a folder that can be opened
    // Why it could not be opened: errno on POSIX systems, the system's
    // error code on Windows.
    int error = 0;
    // In the order the file system gives.
    BlockList<FolderEntry, 4096> entries;
    // The entries' names: a block of many, not an allocation each.
    NameBlocks names;
    // How many entries could not be read: the rest of a folder whose
    // reading failed counts 1, an entry whose kind or size could not be
    // asked for 1 each. An entry that vanished since is not counted.
    std::uint64_t missed = 0;
    // Whether the reading was stopped through its WalkControl: the
    // listing is then only part of the folder.
    bool stopped = false;

    const char* Name(const FolderEntry& entry) const { return entry.name; }
    const char* Name(std::size_t i) const { return entries[i].name; }
};

// Lists `path` (bytes; a link to a folder lists its target). "." and ".."
// are left out. Anything that is not a folder (fifos, devices, dangling
// links included) is listed as a file. An entry that cannot be sized has
// sizeKnown false and its error; one that vanished since the folder was
// read is left out. On a kernel pseudo file system every size is 0, as the
// totals count it. With a `control`, the listing can be stopped and counts
// its entries and bytes into the control as it goes.
FolderListing ListFolder(const std::string& path, WalkControl* control = nullptr);

// What the symbolic link `path` holds (the path it names), or empty when
// it is no link or cannot be read.
std::string LinkTarget(const std::string& path);

// What the file `path`, of `length` bytes, takes on the disk, in
// `onDisk`, when that differs from its length beyond the rounding up to
// the file system's blocks: a sparse file, a compressed one, a cloud file
// whose data is elsewhere, space reserved ahead. False when it does not
// differ, or cannot be asked.
bool TakesOtherOnDisk(const std::string& path, std::uint64_t length, std::uint64_t& onDisk);

} // namespace vorlund

#endif
