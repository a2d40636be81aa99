// The native folder total on Windows: each folder is read once with
// FindFirstFileExW, which gives every entry's length and attributes with
// the listing, by a pool of threads that share the pending folders.
//
// Reparse points that stand for another place (junctions, symbolic links to
// folders, volume mount points) are not descended, as links to folders are
// not elsewhere. Paths are extended ("\\?\"), so any depth is exact.
// Pending folders are held by path: Windows keeps no folder open for them.
#include "core/foldertotal_internal.h"

#include "core/walkpool.h"
#include "core/winpath.h"

#include <atomic>
#include <vector>

namespace vorlund
{

namespace
{

class WindowsWalk : public NativeWalk
{
public:
    explicit WindowsWalk(unsigned threads)
        : m_pool(threads, [this](std::wstring&& folder) {
              return Walk(std::move(folder), nullptr);
          })
    {
    }

    FolderTotal Total(const std::string& path, WalkControl* control) override
    {
        FolderTotal result;
        std::wstring folder = winpath::ExtendedPath(path);
        if (folder.empty())
            return result;
        WIN32_FILE_ATTRIBUTE_DATA own;
        if (!GetFileAttributesExW(folder.c_str(), GetFileExInfoStandard, &own) ||
            !(own.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return result;
        if ((own.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
            StandsForAnotherPlace(folder))
        {
            result.isFolder = true; // a link to a folder: not descended
            return result;
        }
        bool opened = false;
        m_control = control;
        m_missed = 0;
        result.bytes = m_pool.Run([&] { return Walk(std::move(folder), &opened); });
        result.isFolder = opened;
        result.stopped = Stopped();
        result.missed = m_missed;
        m_control = nullptr;
        return result;
    }

private:
    // The reparse tag is read from the folder's parent's listing of it.
    static bool StandsForAnotherPlace(const std::wstring& folder)
    {
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileExW(folder.c_str(), FindExInfoBasic, &found,
                                               FindExSearchNameMatch, nullptr, 0);
        if (search == INVALID_HANDLE_VALUE)
            return false;
        FindClose(search);
        return winpath::NamesAnotherPlace(found);
    }

    // Reads `folder`, then goes on down into its first subfolder; the other
    // subfolders are shared with the pool. `opened`, when given, tells
    // whether the first folder could be read.
    std::uint64_t Walk(std::wstring folder, bool* opened)
    {
        std::uint64_t bytes = 0;
        std::vector<std::wstring> subfolders;
        std::vector<std::wstring> shared;
        for (;;)
        {
            if (Stopped())
                return bytes;
            subfolders.clear();
            std::uint64_t entries = 0, own = 0;
            const bool read = !Refused(folder) &&
                winpath::ForEachFound(folder, [&](const WIN32_FIND_DATAW& found) {
                    ++entries;
                    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    {
                        if (!winpath::NamesAnotherPlace(found))
                            subfolders.emplace_back(found.cFileName);
                        return;
                    }
                    std::uint64_t length;
                    if (winpath::FileLength(folder, found, length))
                        own += length;
                });
            bytes += own;
            if (m_control)
                m_control->Count(entries, own);
#ifdef VORLUND_WALK_TEST_HOOKS
            if (testhooks::afterFolderRead)
                testhooks::afterFolderRead(-1);
#endif
            if (!read)
                Missed(folder, GetLastError());
            if (opened)
            {
                *opened = read;
                opened = nullptr;
            }
            if (subfolders.empty())
                return bytes;
            for (size_t i = subfolders.size(); i-- > 1;)
            {
                shared.push_back(folder);
                winpath::Append(shared.back(), subfolders[i].c_str());
            }
            m_pool.Share(shared);
            winpath::Append(folder, subfolders.front().c_str());
        }
    }

    bool Stopped() const { return m_control && m_control->Stopped(); }

    // Counts a folder that could not be read, unless it vanished or was
    // replaced by a file since its parent was read.
    void Missed(const std::wstring& folder, DWORD error)
    {
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
            error == ERROR_DIRECTORY)
            return;
        m_missed.fetch_add(1, std::memory_order_relaxed);
        if (m_control && m_control->unreadable)
            m_control->unreadable(winpath::PlainPath(folder), true,
                                  static_cast<int>(error));
    }

    // The test seam's refusal: the read fails as access denied.
    static bool Refused(const std::wstring& folder)
    {
#ifdef VORLUND_WALK_TEST_HOOKS
        if (testhooks::refuseFolderRead &&
            testhooks::refuseFolderRead(winpath::PlainPath(folder)))
        {
            SetLastError(ERROR_ACCESS_DENIED);
            return true;
        }
#else
        (void)folder;
#endif
        return false;
    }

    WalkControl* m_control = nullptr; // this total's, if any
    std::atomic<std::uint64_t> m_missed{0}; // this total's unread folders
    WalkPool<std::wstring> m_pool;
};

} // namespace

std::unique_ptr<NativeWalk> MakeNativeWalk(unsigned threads)
{
    return std::make_unique<WindowsWalk>(threads);
}

void RunInBackground()
{
    // Windows threads do not inherit it, and the system favours the thread
    // of the window in front already: the scan's own thread is enough.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

} // namespace vorlund
