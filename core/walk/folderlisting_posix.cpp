#include "core/walk/folderlisting.h"

#include "core/walk/dirio.h"
#include "core/walk/foldertotal.h"
#include "core/walk/foldertotal_internal.h"
#include "core/walk/mounttable.h"
#include "core/walk/readfailure.h"
#include "core/walk/walkpool.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>


namespace vorlund
{

namespace
{

// Marks an entry that vanished between the folder's reading and its own.
const std::int32_t kVanished = -1;

FolderEntry MakeEntry(const char* name, bool isFolder)
{
    return FolderEntry{name, 0, 0, isFolder, false, name[0] == '.', false};
}

// Leaves out the entries that vanished while they were being sized.
void DropVanished(FolderListing& listing)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < listing.entries.size(); ++i)
        if (listing.entries[i].error != kVanished)
            listing.entries[kept++] = listing.entries[i];
    if (kept < listing.entries.size())
        listing.entries.truncate(kept);
}

} // namespace

namespace
{

// Sizes `entry`, found in the open folder fd, by the totals' rules: a
// link's own length, and whether it names a folder (then it is one, to be
// opened as its target). On a pseudo file system every size is 0.
void AskOne(int fd, FolderEntry& entry, dirio::FileSystemKind kind)
{
    struct stat info;
    if (dirio::StatAt(fd, entry.name, info, kind) != 0)
    {
        entry.error = EntryVanished(errno) ? kVanished : errno;
        return;
    }
    entry.isLink = S_ISLNK(info.st_mode);
    entry.isFolder = S_ISDIR(info.st_mode);
    if (entry.isLink)
    {
        struct stat target;
        entry.isFolder = fstatat(fd, entry.name, &target, 0) == 0 && S_ISDIR(target.st_mode);
    }
    if (entry.isFolder && !entry.isLink)
        return; // its size is its total's
    entry.sizeKnown = true;
    entry.size = kind == dirio::FileSystemKind::Pseudo ? 0 : dirio::OwnLength(info);
}

// Entries next to each other in the listing, sized by whichever thread
// takes them; folders the listing typed as such are passed over.
struct AskBatch
{
    FolderEntry* first;
    std::uint32_t count;
};

// Opens `path` to be listed, and asks for its device; -1 and errno when
// either fails, `stopped` when the walk was stopped first. The open is a
// request to the folder's file system like any other: on a share that never
// answers, however many listings are started and stopped, no more threads
// wait inside it than a walk's.
int OpenToList(const std::string& path, const std::atomic<bool>* stop, struct stat& own,
               bool& stopped)
{
    DeviceSlot slot(MountTable().DeviceOf(path), RemoteWalkThreads(), stop);
    stopped = !slot.Held();
    if (stopped)
        return -1;
    int fd = dirio::OpenFolder(path, dirio::kOpenFlags & ~O_NOFOLLOW);
    if (fd >= 0 && dirio::StatAt(fd, "", own, dirio::FileSystemKind::Disk) != 0)
    {
        const int error = errno;
        close(fd);
        fd = -1;
        errno = error;
    }
    return fd;
}

// Reads the open folder fd, on device `device`, into `listing`; the entries
// to size go to the walkers in batches as they come, so that sizing a large
// folder overlaps reading it.
void ReadAndSize(FolderListing& listing, int fd, std::uint64_t device, WalkControl* control,
                 NameFeed* feed)
{
    const dirio::FileSystemKind kind = dirio::KindOf(fd);
    const bool remote = dirio::IsRemote(kind);
    const WalkTuning& tuning = TuningFor(remote);
    const std::atomic<bool>* stop = control ? &control->stop : nullptr;
    std::atomic<std::uint64_t> missed{0};
    const auto size = [&](AskBatch&& batch) -> std::uint64_t {
        DeviceSlot slot(device, tuning.threads, stop);
        if (!slot.Held())
            return 0;
        return SizeEach(batch.count, control, remote, [&](std::size_t i) -> std::uint64_t {
            FolderEntry& entry = batch.first[i];
            if (entry.isFolder)
                return 0; // typed as a folder by the listing
            AskOne(fd, entry, kind);
            if (entry.error != 0 && entry.error != kVanished)
                missed.fetch_add(1, std::memory_order_relaxed);
            return entry.size;
        });
    };
    WalkJob<AskBatch> job(tuning.threads, size, stop);
    bool read = true;
    int readError = 0;
    job.Run([&]() -> std::uint64_t {
        AskBatch batch{nullptr, 0};
        std::vector<AskBatch> ready;
        read = dirio::ForEachEntry(fd, [&](const char* name, unsigned char type) {
            FolderEntry* at =
                listing.entries.push_back(MakeEntry(listing.names.Add(name), type == DT_DIR));
            if (feed)
                feed->Add(at->name, at->hidden);
            if (batch.count > 0 && at != batch.first + batch.count)
            {
                ready.push_back(batch); // a new block of entries began
                batch.count = 0;
            }
            if (batch.count++ == 0)
                batch.first = at;
            if (batch.count == tuning.listingBatch)
            {
                ready.push_back(batch);
                batch.count = 0;
            }
            if (!ready.empty())
                job.Share(ready);
            if (!control || listing.entries.size() % 1024 != 0)
                return true;
            control->Count(1024, 0);
            return !control->Stopped();
        });
        if (!read)
            readError = errno;
        if (control)
            control->Count(listing.entries.size() % 1024, 0);
        if (feed)
            feed->Pass();
        return batch.count > 0 ? size(std::move(batch)) : 0;
    });
    listing.missed = missed.load() + (read ? 0 : 1);
    listing.error = readError;
}

} // namespace

FolderListing ListFolder(const std::string& path, WalkControl* control, NameFeed* feed)
{
    FolderListing listing;
    struct stat own = {};
    const int fd = OpenToList(path, control ? &control->stop : nullptr, own, listing.stopped);
    if (fd < 0)
    {
        listing.error = listing.stopped ? 0 : errno;
        return listing;
    }
    listing.opened = true;
    ReadAndSize(listing, fd, own.st_dev, control, feed);
    if (control && control->Stopped())
        listing.stopped = true;
    DropVanished(listing);
    close(fd);
    return listing;
}

bool TakesOtherOnDisk(const std::string& path, std::uint64_t length, std::uint64_t& onDisk)
{
    struct stat info;
    if (fstatat(AT_FDCWD, path.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode) || info.st_blksize <= 0)
        return false;
    const std::uint64_t block = static_cast<std::uint64_t>(info.st_blksize);
    onDisk = static_cast<std::uint64_t>(info.st_blocks) * 512; // st_blocks' unit
    return onDisk != (length + block - 1) / block * block;
}

std::string LinkTarget(const std::string& path)
{
    std::vector<char> target(PATH_MAX + 1);
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size())
        return std::string();
    return std::string(target.data(), static_cast<std::size_t>(length));
}

} // namespace vorlund
