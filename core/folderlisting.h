// One level of one folder, read once: every entry with its kind, and the
// length of each one that is not a folder, by the same rules as the folder
// totals (foldertotal.h), so that a folder's rows add up to its total.
#ifndef VORLUND_CORE_FOLDERLISTING_H
#define VORLUND_CORE_FOLDERLISTING_H

#include <cstdint>
#include <string>
#include <vector>

namespace vorlund
{

struct WalkControl;

struct FolderEntry
{
    std::uint32_t nameAt; // where the name starts in FolderListing::names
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
    std::uint64_t size; // what the entry counts: a file's length, a
                        // link's own length, 0 for anything else
};

struct FolderListing
{
    bool opened = false; // false: not a folder that can be opened
    std::vector<FolderEntry> entries; // in the order the file system gives
    // The entries' names, each ended by a zero byte: one block for the
    // whole folder (a million names cost a million allocations otherwise).
    std::vector<char> names;
    // How many entries could not be read: the rest of a folder whose
    // reading failed counts 1, an entry whose kind or size could not be
    // asked for 1 each. An entry that vanished since is not counted.
    std::uint64_t missed = 0;
    // Whether the reading was stopped through its WalkControl: the
    // listing is then only part of the folder.
    bool stopped = false;

    const char* Name(const FolderEntry& entry) const { return names.data() + entry.nameAt; }
    const char* Name(std::size_t i) const { return Name(entries[i]); }
};

// Lists `path` (bytes; a link to a folder lists its target). "." and ".."
// are left out. Anything that is not a folder (fifos, devices, dangling
// links included) is listed as a file. An entry that cannot be sized has
// sizeKnown false and its error; one that vanished since the folder was
// read is left out. On a kernel pseudo file system every size is 0, as the
// totals count it. With a `control`, the listing can be stopped and
// counts its entries into the control's items as it goes.
FolderListing ListFolder(const std::string& path, WalkControl* control = nullptr);

// What the symbolic link `path` holds (the path it names), or empty when
// it is no link or cannot be read.
std::string LinkTarget(const std::string& path);

} // namespace vorlund

#endif
