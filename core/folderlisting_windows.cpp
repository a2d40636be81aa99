// One level of a folder on Windows, read with FindFirstFileExW: kinds,
// lengths and the hidden and system attributes come with the listing, so
// no entry is asked about on its own.
#include "core/folderlisting.h"

#include "core/foldertotal.h"
#include "core/winpath.h"

namespace vorlund
{

FolderListing ListFolder(const std::string& path, WalkControl* control)
{
    FolderListing listing;
    const std::wstring folder = winpath::ExtendedPath(path);
    if (folder.empty())
        return listing;
    listing.opened = winpath::ForEachFound(folder, [&](const WIN32_FIND_DATAW& found) {
        if (control && control->Stopped())
        {
            listing.stopped = true;
            return;
        }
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
        if (control)
            control->Count(1, entry.size);
    });
    return listing;
}

std::string LinkTarget(const std::string&)
{
    // The window names a link's target on POSIX systems only: on Windows a
    // reparse point's data takes a handle and a control call to read.
    return std::string();
}

} // namespace vorlund
