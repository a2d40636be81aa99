#include "core/folderlisting.h"

#include "core/dirio.h"
#include "core/foldertotal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>
#include <vector>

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

namespace
{

// Asks for an entry's kind and size by its name in the open folder fd;
// links are classed by their targets, as folder or file. Answers false when
// that could not be asked for, unless the entry is gone (or a dangling
// link: nothing to count).
bool AskOne(int fd, FolderEntry& entry)
{
    struct stat info;
    if (fstatat(fd, entry.name.c_str(), &info, 0) != 0)
        return dirio::Vanished(errno);
    entry.isFolder = S_ISDIR(info.st_mode);
    if (!entry.isFolder)
    {
        entry.sizeKnown = true;
        entry.size = static_cast<std::uint64_t>(info.st_size);
    }
    return true;
}

// Asks for the kinds and sizes of `entries[i]` for each i of `asked`, on
// several threads where there are many: a folder of a hundred thousand
// files otherwise waits on one core (or, cold, on one request at a time)
// for as many calls. Answers how many could not be asked for.
std::uint64_t AskAll(int fd, std::vector<FolderEntry>& entries,
                     const std::vector<size_t>& asked)
{
    const size_t kPerThread = 2048; // fewer are not worth a thread
    const size_t kBatch = 256;
    const unsigned threads = static_cast<unsigned>(
        std::min<size_t>(DefaultWalkThreads(), asked.size() / kPerThread));
    std::atomic<size_t> next{0};
    std::atomic<std::uint64_t> missed{0};
    const auto work = [&] {
        for (;;)
        {
            const size_t start = next.fetch_add(kBatch, std::memory_order_relaxed);
            if (start >= asked.size())
                return;
            const size_t end = std::min(asked.size(), start + kBatch);
            for (size_t i = start; i < end; ++i)
                if (!AskOne(fd, entries[asked[i]]))
                    missed.fetch_add(1, std::memory_order_relaxed);
        }
    };
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < threads; ++i)
    {
        try
        {
            helpers.emplace_back(work);
        }
        catch (const std::system_error&)
        {
            break; // the threads there are do the rest
        }
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    return missed;
}

} // namespace

FolderListing ListFolder(const std::string& path)
{
    FolderListing listing;
    const int fd = dirio::OpenFolder(path, dirio::kOpenFlags & ~O_NOFOLLOW);
    if (fd < 0)
        return listing;
    listing.opened = true;
    std::vector<size_t> asked; // entries whose kind or size the listing lacks
    const bool read = dirio::ForEachEntry(fd, [&](const char* name, unsigned char type) {
        if (name[0] == '.' &&
            (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            return;
        if (type != DT_DIR)
            asked.push_back(listing.entries.size());
        listing.entries.push_back(MakeEntry(name, type == DT_DIR));
    });
    listing.missed = AskAll(fd, listing.entries, asked) + (read ? 0 : 1);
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
