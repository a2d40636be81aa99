/*
 * Where openat is available, a folder is listed in two passes: its directory is read first, then
 * the entries not typed as folders are asked about through the same descriptor, in batches over
 * several threads when there are many. Vanished entries are marked meanwhile and dropped at the
 * end, because the batches work by index into the list. Otherwise std::filesystem does the work on
 * one thread, asking about entries as they come.
 */
#include "core/folderlisting.h"

#include "core/dirio.h"
#include "core/foldertotal.h"
#include "core/readfailure.h"
#include "core/walkpool.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#ifndef VORLUND_HAVE_OPENAT
#include <filesystem>
#endif

namespace vorlund
{

namespace
{

// Starts an entry as not asked about: with error 0 and sizeKnown false, one that no later step
// reaches is not taken for a failure.
FolderEntry MakeEntry(std::uint32_t nameAt, bool hidden, bool isFolder)
{
    FolderEntry entry;
    entry.nameAt = nameAt;
    entry.error = 0;
    entry.isFolder = isFolder;
    entry.isLink = false;
    entry.hidden = hidden;
    entry.sizeKnown = false;
    entry.size = 0;
    return entry;
}

// Answers an offset, not a pointer, since the buffer may move as it grows: after "a", which takes
// two bytes with its zero, the next name is at 2.
std::uint32_t AddName(std::vector<char>& names, const char* name)
{
    const std::uint32_t at = static_cast<std::uint32_t>(names.size());
    names.insert(names.end(), name, name + std::strlen(name) + 1);
    return at;
}

// Leaves out the entries that vanished while they were being sized.
void DropVanished(FolderListing& listing, std::vector<char>& vanished)
{
    // Packs in place and keeps the order: `kept` cannot pass `i`, so no entry is overwritten
    // before it was looked at.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < listing.entries.size(); ++i)
        if (!vanished[i])
            listing.entries[kept++] = listing.entries[i];
    listing.entries.resize(kept);
}

} // namespace

#ifdef VORLUND_HAVE_OPENAT

namespace
{

// Sizes `entry`, found in the open folder fd, by the totals' rules: a
// link's own length, and whether it names a folder (then it is one, to be
// opened as its target). On a pseudo file system every size is 0. Answers
// false when the entry has vanished since the folder was read.
bool AskOne(int fd, const char* name, FolderEntry& entry, bool pseudo)
{
    struct stat info;
    if (fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
    {
        if (EntryVanished(errno))
            return false;
        // The entry stays in the listing, with its error and with sizeKnown still false.
        entry.error = errno;
        return true;
    }
    entry.isLink = S_ISLNK(info.st_mode);
    entry.isFolder = S_ISDIR(info.st_mode);
    if (entry.isLink)
    {
        // This call follows the link; for a dangling one it fails, and the entry stays a file.
        struct stat target;
        entry.isFolder = fstatat(fd, name, &target, 0) == 0 && S_ISDIR(target.st_mode);
    }
    if (entry.isFolder && !entry.isLink)
        return true; // its size is its total's
    entry.sizeKnown = true;
    entry.size = pseudo ? 0 : dirio::OwnLength(info);
    return true;
}

// The entries to size, in batches that any walker may take: a folder of a
// hundred thousand files otherwise waits on one core (or, on a cold cache
// or a share, on one request at a time) for as many calls.
struct AskBatch
{
    std::size_t begin, end; // into `asked`
};

// `asked` holds indexes into the entries without repeats, so batches on different threads write to
// different entries. The list must keep its length until they are done.
void AskAll(int fd, FolderListing& listing, const std::vector<std::size_t>& asked,
            bool pseudo, bool remote, WalkControl* control)
{
    const std::size_t kBatch = remote ? 32 : 512;
    const unsigned width = remote ? RemoteWalkThreads() : DefaultWalkThreads();
    const std::atomic<bool>* stop = control ? &control->stop : nullptr;
    struct stat own;
    const std::uint64_t device = fstat(fd, &own) == 0 ? own.st_dev : 0;
    // A char for each entry, not vector<bool>: its packed bits would have threads writing to the
    // same byte.
    std::vector<char> vanished(listing.entries.size(), 0);
    const auto work = [&](AskBatch&& batch) -> std::uint64_t {
        DeviceSlot slot(device, width, stop);
        // Without a slot the batch sizes nothing; its entries keep error 0, and so count neither
        // as missed nor as vanished.
        if (!slot.Held())
            return 0;
        // `told` is what the control has been given so far, so that no byte is counted twice:
        // after sizes 10 and 5 on a share it was given 10, then 5, and the last call adds 0.
        std::uint64_t bytes = 0, told = 0;
        for (std::size_t i = batch.begin; i < batch.end; ++i)
        {
            FolderEntry& entry = listing.entries[asked[i]];
            if (!AskOne(fd, listing.Name(entry), entry, pseudo))
                vanished[asked[i]] = 1;
            bytes += entry.size;
            // On a share every entry is a wait, and the batches share the
            // server: the progress moves with each.
            if (control && remote)
                control->Count(0, bytes - told), told = bytes;
        }
        if (control)
            control->Count(0, bytes - told);
        return bytes;
    };
    if (asked.size() <= kBatch)
    {
        work({0, asked.size()});
    }
    else
    {
        WalkJob<AskBatch> job(width, work, stop);
        // With 1200 local entries, this queues 512 to 1024 and 1024 to 1200, then sizes 0 to 512
        // itself.
        job.Run([&]() -> std::uint64_t {
            std::vector<AskBatch> batches;
            for (std::size_t at = kBatch; at < asked.size(); at += kBatch)
                batches.push_back({at, std::min(asked.size(), at + kBatch)});
            std::reverse(batches.begin(), batches.end()); // taken from the back
            job.Share(batches);
            return work({0, std::min(asked.size(), kBatch)});
        });
    }
    // Counted here on one thread, from what the batches left in the entries, so they need no
    // shared counter.
    std::uint64_t missed = 0;
    for (const std::size_t i : asked)
        if (!vanished[i] && listing.entries[i].error != 0)
            ++missed;
    listing.missed += missed;
    if (control && control->Stopped())
        listing.stopped = true;
    // Comes last: `asked` and `vanished` go by the positions before packing.
    DropVanished(listing, vanished);
}

} // namespace

FolderListing ListFolder(const std::string& path, WalkControl* control)
{
    FolderListing listing;
    // Without O_NOFOLLOW, a link to a folder opens its target.
    const int fd = dirio::OpenFolder(path, dirio::kOpenFlags & ~O_NOFOLLOW);
    if (fd < 0)
        return listing;
    listing.opened = true;
    const dirio::FileSystemKind kind = dirio::KindOf(fd);
    std::vector<std::size_t> asked; // entries whose kind or size the listing lacks
    const bool read = dirio::ForEachEntry(fd, [&](const char* name, unsigned char type) {
        if (name[0] == '.' &&
            (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            return true;
        // Links and entries of unknown type are asked about too; a plain folder needs nothing
        // more.
        if (type != DT_DIR)
            asked.push_back(listing.entries.size());
        listing.entries.push_back(
            MakeEntry(AddName(listing.names, name), name[0] == '.', type == DT_DIR));
        // Progress goes in steps: 2500 entries are counted as 1024, 1024 and, after the reading,
        // 452. A stop is looked for at the same steps.
        if (control && listing.entries.size() % 1024 == 0)
        {
            control->Count(1024, 0);
            return !control->Stopped();
        }
        return true;
    });
    if (control)
        control->Count(listing.entries.size() % 1024, 0);
    if (!read)
        listing.missed += 1;
    // Must run before fd is closed, since it looks the names up relative to it.
    AskAll(fd, listing, asked, kind == dirio::FileSystemKind::Pseudo,
           kind == dirio::FileSystemKind::Remote, control);
    close(fd);
    return listing;
}

std::string LinkTarget(const std::string& path)
{
    std::vector<char> target(PATH_MAX + 1);
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    // readlink cuts a long target short without an error, so a full buffer may hold only part of
    // it and is refused.
    if (length < 0 || static_cast<std::size_t>(length) >= target.size())
        return std::string();
    return std::string(target.data(), static_cast<std::size_t>(length));
}

#else

std::string LinkTarget(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(path, error);
    return error ? std::string() : target.u8string();
}

FolderListing ListFolder(const std::string& path, WalkControl* control)
{
    namespace fs = std::filesystem;
    FolderListing listing;
    std::error_code error;
    fs::directory_iterator it(fs::u8path(path), error), end;
    if (error)
        return listing;
    listing.opened = true;
    std::vector<char> vanished;
    for (; !error && it != end; it.increment(error))
    {
        if (control && control->Stopped())
        {
            listing.stopped = true;
            break;
        }
        const std::string name = it->path().filename().u8string();
        FolderEntry entry = MakeEntry(AddName(listing.names, name.c_str()),
                                      name[0] == '.', false);
        std::error_code entryError;
        const fs::file_status own = it->symlink_status(entryError);
        entry.isLink = !entryError && fs::is_symlink(own);
        // is_directory follows links, unlike symlink_status above, so a link to a folder is both
        // link and folder.
        entry.isFolder = !entryError && it->is_directory(entryError);
        std::uintmax_t size = 0;
        // A link's own length is that of the path it holds, in bytes.
        if (!entryError && entry.isLink)
            size = fs::read_symlink(it->path(), entryError).native().size();
        else if (!entryError && fs::is_regular_file(own))
            size = fs::file_size(it->path(), entryError);
        entry.sizeKnown = !entryError && (!entry.isFolder || entry.isLink);
        entry.size = entryError ? 0 : size;
        entry.error = entryError.value();
        // A vanished entry is no failure: it is not counted as missed, and is dropped below.
        const bool gone = entryError && EntryVanished(entryError);
        if (entryError && !gone)
            ++listing.missed;
        listing.entries.push_back(entry);
        vanished.push_back(gone);
        if (control)
            control->Count(1, 0);
    }
    // A failed increment ends the loop with `error` set; the unread rest counts as one.
    if (error)
        ++listing.missed;
    DropVanished(listing, vanished);
    return listing;
}

#endif

} // namespace vorlund
