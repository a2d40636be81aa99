// The portable folder total: std::filesystem, one thread, an explicit stack
// instead of recursion.
#include "core/walk/foldertotal_internal.h"

#include "core/walk/readfailure.h"

#include <filesystem>
#include <vector>

namespace vorlund
{

namespace fs = std::filesystem;

namespace
{

// Counts what could not be read, unless it vanished.
void Missed(FolderTotal& result, WalkControl* control, const fs::path& path,
            bool folder, const std::error_code& error)
{
    if (EntryVanished(error))
        return;
    if (result.missed++ == 0)
        result.missedError = error.value();
    if (control && control->unreadable)
        control->unreadable(path.u8string(), folder, error.value());
}

// What an entry that is not a folder counts: a regular file its length, a
// link its own (the path it holds), anything else nothing.
std::uint64_t EntryLength(const fs::directory_entry& entry, FolderTotal& result,
                          WalkControl* control)
{
    std::error_code error;
    const fs::file_status own = entry.symlink_status(error);
    std::uintmax_t length = 0;
    if (!error && fs::is_symlink(own))
        length = fs::read_symlink(entry.path(), error).native().size();
    else if (!error && fs::is_regular_file(own))
        length = fs::file_size(entry.path(), error);
    if (error)
    {
        Missed(result, control, entry.path(), false, error);
        return 0;
    }
    return length;
}

} // namespace

FolderTotal PortableTotal(const std::string& path, WalkControl* control)
{
    FolderTotal result;
    std::error_code error;
    const fs::path root(path);
    // A link given as the folder is the folder it names.
    const fs::file_status own = fs::status(root, error);
    if (error)
    {
        result.error = error.value();
        Missed(result, control, root, true, error);
        return result;
    }
    if (!fs::is_directory(own))
    {
        result.error = static_cast<int>(std::errc::not_a_directory);
        return result;
    }
    fs::directory_iterator probe(root, error);
    if (error)
    {
        result.error = error.value();
        Missed(result, control, root, true, error);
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
                bytes += EntryLength(*it, result, control);
        }
        if (error)
            Missed(result, control, folder, true, error);
        result.bytes += bytes;
        if (control)
            control->Count(entries, bytes);
    }
    return result;
}

} // namespace vorlund
