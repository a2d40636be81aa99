#include "core/folderlisting.h"

#include "core/dirio.h"

#ifndef VORLUND_HAVE_OPENAT
#include <filesystem>
#endif

namespace vorlund
{

namespace
{

FolderEntry MakeEntry(std::string name, bool isFolder)
{
    FolderEntry entry;
    entry.hidden = !name.empty() && name[0] == '.';
    entry.name = std::move(name);
    entry.isFolder = isFolder;
    entry.sizeKnown = false;
    entry.size = 0;
    return entry;
}

} // namespace

#ifdef VORLUND_HAVE_OPENAT

FolderListing ListFolder(const std::string& path)
{
    FolderListing listing;
    const int fd = dirio::OpenFolder(path, dirio::kOpenFlags & ~O_NOFOLLOW);
    if (fd < 0)
        return listing;
    listing.opened = true;
    const bool read = dirio::ForEachEntry(fd, [&](const char* name, unsigned char type) {
        if (name[0] == '.' &&
            (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            return;
        if (type == DT_DIR)
        {
            listing.entries.push_back(MakeEntry(name, true));
            return;
        }
        // Links are classed by their targets, as folder or file.
        struct stat info;
        const bool known = fstatat(fd, name, &info, 0) == 0;
        if (!known && errno != ENOENT && errno != ELOOP && errno != ENOTDIR)
            ++listing.missed;
        FolderEntry entry = MakeEntry(name, known && S_ISDIR(info.st_mode));
        if (known && !entry.isFolder)
        {
            entry.sizeKnown = true;
            entry.size = static_cast<std::uint64_t>(info.st_size);
        }
        listing.entries.push_back(std::move(entry));
    });
    if (!read)
        ++listing.missed;
    close(fd);
    return listing;
}

#else

FolderListing ListFolder(const std::string& path)
{
    namespace fs = std::filesystem;
    FolderListing listing;
    std::error_code error;
    fs::directory_iterator it(fs::u8path(path), error), end;
    if (error)
        return listing;
    listing.opened = true;
    for (; !error && it != end; it.increment(error))
    {
        std::error_code entryError;
        FolderEntry entry = MakeEntry(it->path().filename().u8string(),
                                      it->is_directory(entryError));
        if (!entry.isFolder)
        {
            const std::uintmax_t size = it->file_size(entryError);
            entry.sizeKnown = !entryError;
            entry.size = entryError ? 0 : size;
        }
        listing.entries.push_back(std::move(entry));
    }
    return listing;
}

#endif

} // namespace vorlund
