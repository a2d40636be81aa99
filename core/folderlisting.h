// One level of one folder, read once: every entry with its kind, and the
// length of each file.
#ifndef VORLUND_CORE_FOLDERLISTING_H
#define VORLUND_CORE_FOLDERLISTING_H

#include <cstdint>
#include <string>
#include <vector>

namespace vorlund
{

struct FolderEntry
{
    std::string name;   // the file system's bytes (Windows: WTF-8)
    bool isFolder;      // a folder, or a link (junction) to one
    bool hidden;        // POSIX: the name starts with a dot; Windows: the
                        // hidden or the system attribute
    bool sizeKnown;     // files only: whether `size` could be read
    std::uint64_t size; // files only: the length (a link's target's)
};

struct FolderListing
{
    bool opened = false; // false: not a folder that can be opened
    std::vector<FolderEntry> entries; // in the order the file system gives
    // How many entries could not be read: the rest of a folder whose
    // reading failed counts 1, an entry whose kind or size could not be
    // asked for 1 each. An entry that vanished since is not counted.
    std::uint64_t missed = 0;
};

// Lists `path` (bytes; a link to a folder lists its target). "." and ".."
// are left out. Anything that is not a folder (fifos, devices, dangling
// links included) is listed as a file; a file whose size cannot be read has
// sizeKnown false, and so has one that vanished since the folder was read.
FolderListing ListFolder(const std::string& path);

} // namespace vorlund

#endif
