// The portable folder total: std::filesystem, one thread, an explicit stack
// instead of recursion.
#include "core/foldertotal_internal.h"

#include <filesystem>
#include <vector>

namespace vorlund
{

namespace fs = std::filesystem;

namespace
{

// Length of a regular file, or of a link's target when that is one; else 0.
std::uint64_t EntryLength(const fs::directory_entry& entry)
{
    std::error_code error;
    const fs::file_status own = entry.symlink_status(error);
    if (error)
        return 0;
    fs::file_status target = own;
    if (fs::is_symlink(own))
    {
        target = fs::status(entry.path(), error);
        if (error)
            return 0;
    }
    if (!fs::is_regular_file(target))
        return 0;
    const std::uintmax_t length = fs::file_size(entry.path(), error);
    return error ? 0 : length;
}

// Counts a folder that could not be read, unless it vanished.
void Missed(FolderTotal& result, WalkControl* control, const fs::path& folder,
            const std::error_code& error)
{
    if (error == std::errc::no_such_file_or_directory ||
        error == std::errc::not_a_directory)
        return;
    ++result.missed;
    if (control && control->unreadable)
        control->unreadable(folder.u8string(), true, error.value());
}

} // namespace

FolderTotal PortableTotal(const std::string& path, WalkControl* control)
{
    FolderTotal result;
    std::error_code error;
    const fs::path root(path);
    const fs::file_status own = fs::symlink_status(root, error);
    if (error)
        return result;
    if (fs::is_symlink(own))
    {
        result.isFolder = fs::is_directory(fs::status(root, error)) && !error;
        return result;
    }
    if (!fs::is_directory(own))
        return result;
    fs::directory_iterator probe(root, error);
    if (error)
    {
        Missed(result, control, root, error);
        return result;
    }
    result.isFolder = true;

    std::vector<fs::path> pending{root};
    while (!pending.empty())
    {
        if (control && control->Stopped())
        {
            result.stopped = true;
            break;
        }
        const fs::path folder = std::move(pending.back());
        pending.pop_back();
        std::uint64_t entries = 0, bytes = 0;
        fs::directory_iterator it(folder, error), end;
        for (; !error && it != end; it.increment(error))
        {
            ++entries;
            std::error_code typeError;
            if (it->is_directory(typeError) && !it->is_symlink(typeError))
                pending.push_back(it->path());
            else
                bytes += EntryLength(*it);
        }
        if (error)
            Missed(result, control, folder, error);
        result.bytes += bytes;
        if (control)
            control->Count(entries, bytes);
    }
    return result;
}

} // namespace vorlund
