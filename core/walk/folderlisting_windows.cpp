// One level of a folder on Windows, read with FindFirstFileExW: kinds,
// lengths and the hidden and system attributes come with the listing, so
// no entry is asked about on its own.
#include "core/walk/folderlisting.h"

#include "core/walk/foldertotal.h"
#include "core/walk/mounttable.h"
#include "core/walk/walkpool.h"
#include "core/walk/winpath.h"

namespace vorlund
{

FolderListing ListFolder(const std::string& path, WalkControl* control, NameFeed* feed)
{
    FolderListing listing;
    const std::wstring folder = winpath::ExtendedPath(path);
    if (folder.empty())
    {
        listing.error = ERROR_BAD_PATHNAME;
        return listing;
    }
    // A request to the folder's volume like any other: on a share that
    // never answers, however many listings are started and stopped, no more
    // threads wait there than a walk's.
    DeviceSlot slot(MountTable().DeviceOf(path), RemoteWalkThreads(),
                    control ? &control->stop : nullptr);
    if (!slot.Held())
    {
        listing.stopped = true;
        return listing;
    }
    const winpath::FolderRead read =
        winpath::ForEachFound(folder, [&](const WIN32_FIND_DATAW& found) {
        if (control && control->Stopped())
            return false;
        FolderEntry entry;
        const std::string name = winpath::NameOf(found);
        entry.name = listing.names.Add(name.c_str(), name.size());
        entry.error = 0;
        // A junction or a link to a folder is a folder: it drills into its
        // target, and counts its own length.
        entry.isFolder = found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        entry.isLink = winpath::NamesAnotherPlace(found);
        entry.hidden = winpath::IsHidden(found);
        entry.sizeKnown = !entry.isFolder || entry.isLink;
        entry.size = entry.sizeKnown ? winpath::OwnLength(found) : 0;
        listing.entries.push_back(entry);
        if (feed)
            feed->Add(entry.name, entry.hidden);
        if (control)
            control->Count(1, entry.size);
        return true;
    });
    const int error = static_cast<int>(GetLastError());
    if (feed)
        feed->Pass();
    switch (read)
    {
    case winpath::FolderRead::Unopened:
        listing.error = error;
        break;
    case winpath::FolderRead::FailedPartWay:
        listing.opened = true;
        listing.missed = 1; // the rest of the folder
        listing.error = error;
        break;
    case winpath::FolderRead::Stopped:
        listing.opened = true;
        listing.stopped = true;
        break;
    case winpath::FolderRead::Whole:
        listing.opened = true;
        break;
    }
    return listing;
}

bool TakesOtherOnDisk(const std::string& path, std::uint64_t length, std::uint64_t& onDisk)
{
    // The space allocated to a compressed or sparse file, else its length;
    // nothing of a cloud file is downloaded by asking.
    const std::wstring file = winpath::ExtendedPath(path);
    DWORD high = 0;
    const DWORD low = GetCompressedFileSizeW(file.c_str(), &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        return false;
    onDisk = (static_cast<std::uint64_t>(high) << 32) | low;
    return onDisk != length;
}

std::string LinkTarget(const std::string&)
{
    // The window names a link's target on POSIX systems only: on Windows a
    // reparse point's data takes a handle and a control call to read.
    return std::string();
}

} // namespace vorlund
