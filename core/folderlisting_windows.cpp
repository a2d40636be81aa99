// One level of a folder on Windows, read with FindFirstFileExW: kinds,
// lengths and the hidden and system attributes come with the listing.
#include "core/folderlisting.h"

#include "core/winpath.h"

namespace vorlund
{

FolderListing ListFolder(const std::string& path)
{
    FolderListing listing;
    const std::wstring folder = winpath::ExtendedPath(path);
    if (folder.empty())
        return listing;
    listing.opened = winpath::ForEachFound(folder, [&](const WIN32_FIND_DATAW& found) {
        FolderEntry entry;
        entry.name = winpath::NameOf(found);
        // A junction or a link to a folder is a folder: it drills into its
        // target.
        entry.isFolder = found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        entry.hidden = winpath::IsHidden(found);
        entry.size = 0;
        entry.sizeKnown = !entry.isFolder && winpath::FileLength(folder, found, entry.size);
        listing.entries.push_back(std::move(entry));
    });
    return listing;
}

} // namespace vorlund
