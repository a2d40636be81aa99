// One level of one folder, read once: every entry with its kind, and the
// length of each one that is not a folder, by the same rules as the folder
// totals (foldertotal.h), so that a folder's rows add up to its total.
#ifndef VORLUND_CORE_WALK_FOLDERLISTING_H
#define VORLUND_CORE_WALK_FOLDERLISTING_H

#include "core/memory/blocklist.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace vorlund
{

struct WalkControl;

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
    // Why it could not be opened, or, opened, why its reading failed part
    // way (its rest counted in `missed`): errno on POSIX systems, the
    // system's error code on Windows.
    int error = 0;
    // In the order the file system gives.
    BlockList<FolderEntry, 4096, kShortListBytes> entries;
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

// The names of a listing's entries, handed on as they are read, from the
// thread that reads the folder to one that has use for them before the
// listing is whole: the window measures the names of a large folder while
// its entries are still being sized. A name stays where it is as long as
// the listing's names are kept.
class NameFeed
{
public:
    // Hidden entries' names are left out unless `withHidden`.
    explicit NameFeed(bool withHidden) : m_withHidden(withHidden) {}
    NameFeed(const NameFeed&) = delete;
    NameFeed& operator=(const NameFeed&) = delete;

    // The reading thread's: the name of an entry just read, passed on with
    // others in a batch.
    void Add(const char* name, bool hidden)
    {
        if (hidden && !m_withHidden)
            return;
        m_batch.push_back(name);
        if (m_batch.size() == kBatch)
            Pass();
    }
    // The reading thread's: passes on the names added since the last batch;
    // once the folder is read, the last of them.
    void Pass()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_passed.insert(m_passed.end(), m_batch.begin(), m_batch.end());
        m_batch.clear();
    }
    // Any other thread's: appends the names passed on since its last call
    // to `names`, in the order they were read; answers how many.
    std::size_t TakeInto(std::vector<const char*>& names)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        names.insert(names.end(), m_passed.begin(), m_passed.end());
        const std::size_t count = m_passed.size();
        m_passed.clear();
        return count;
    }

private:
    static const std::size_t kBatch = 1024;
    const bool m_withHidden;
    std::vector<const char*> m_batch; // the reading thread's
    std::mutex m_mutex;
    std::vector<const char*> m_passed; // under m_mutex
};

// Lists `path` (bytes; a link to a folder lists its target). "." and ".."
// are left out. Anything that is not a folder (fifos, devices, dangling
// links included) is listed as a file. An entry that cannot be sized has
// sizeKnown false and its error; one that vanished since the folder was
// read is left out. On a kernel pseudo file system every size is 0, as the
// totals count it. With a `control`, the listing can be stopped and counts
// its entries and bytes into the control as it goes; with a `feed`, it
// hands each entry's name to the feed as it is read (entries that vanish
// before they are sized included).
FolderListing ListFolder(const std::string& path, WalkControl* control = nullptr,
                         NameFeed* feed = nullptr);

// What the symbolic link `path` holds (the path it names), or empty when
// it is no link or cannot be read.
std::string LinkTarget(const std::string& path);

// What the file system reports for the blocks of the file `path`, of
// `length` bytes (POSIX: st_blocks; Windows: the compressed size), in
// `onDisk`, when that differs from its length beyond the rounding up to
// the file system's blocks: a sparse file, a cloud file whose data is
// elsewhere, space reserved ahead, a file compressed where the file
// system reports what compression leaves (not btrfs, which reports the
// blocks before compression). False when it does not differ, or cannot be
// asked.
bool TakesOtherOnDisk(const std::string& path, std::uint64_t length, std::uint64_t& onDisk);

} // namespace vorlund

#endif
