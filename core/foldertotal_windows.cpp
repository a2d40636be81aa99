// The native folder total on Windows: each folder is read once with
// FindFirstFileExW, which gives every entry's length and attributes with
// the listing, by the process's walkers, which share the pending folders.
//
// Reparse points that stand for another place (junctions, symbolic links,
// volume mount points) count the length their folder's listing gives them
// and are not descended, as links to folders are not elsewhere. Paths are
// extended ("\\?\"), so any depth is exact. Pending folders are held by
// path: Windows keeps no folder open for them.
#include "core/foldertotal_internal.h"

#include "core/mounttable.h"
#include "core/readfailure.h"
#include "core/walkpool.h"
#include "core/winpath.h"

#include <atomic>
#include <vector>

namespace vorlund
{

namespace
{

// Whether the volume that holds `folder` (an extended path) is a network
// share: there each request waits on the network, and more in flight help.
bool OnNetworkShare(const std::wstring& folder)
{
    if (folder.rfind(L"\\\\?\\UNC\\", 0) == 0)
        return true;
    wchar_t volume[MAX_PATH + 1];
    if (!GetVolumePathNameW(folder.c_str(), volume, MAX_PATH + 1))
        return false;
    return GetDriveTypeW(volume) == DRIVE_REMOTE;
}

// One total: its job on the walkers and what it has missed.
class WindowsTotal
{
public:
    WindowsTotal(const WalkWidth& width, WalkControl* control)
        : m_control(control),
          m_job(width.disk, [this](std::wstring&& folder) { return Walk(std::move(folder), nullptr); },
                control ? &control->stop : nullptr),
          m_width(width)
    {
    }

    FolderTotal Run(const std::string& path)
    {
        FolderTotal result;
        std::wstring folder = winpath::ExtendedPath(path);
        if (folder.empty())
            return result;
        // A link given as the folder is the folder it names: its listing
        // lists the target. The first request waits for a slot of the
        // folder's volume, which may be a share that never answers.
        WIN32_FILE_ATTRIBUTE_DATA own;
        DeviceSlot slot(MountTable().DeviceOf(path), m_width.remote,
                        m_control ? &m_control->stop : nullptr);
        if (!slot.Held())
        {
            result.stopped = true;
            return result;
        }
        if (!GetFileAttributesExW(folder.c_str(), GetFileExInfoStandard, &own))
        {
            const DWORD error = GetLastError();
            result.error = static_cast<int>(error);
            if (!EntryVanished(static_cast<int>(error)))
                Missed(result, path, error);
            return result;
        }
        if (!(own.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        {
            result.error = ERROR_DIRECTORY; // a file: not a folder
            return result;
        }
        if (!m_width.fixed && OnNetworkShare(folder))
            m_job.Widen(m_width.remote);
        bool opened = false;
        result.bytes = m_job.Run([&] { return Walk(std::move(folder), &opened); });
        result.isFolder = opened;
        if (!opened)
            result.error = static_cast<int>(m_rootError);
        result.stopped = Stopped();
        result.missed = m_missed;
        result.missedError = m_missedError;
        return result;
    }

private:
    void Missed(FolderTotal& result, const std::string& path, DWORD error)
    {
        result.missed = 1;
        result.missedError = static_cast<int>(error);
        if (m_control && m_control->unreadable)
            m_control->unreadable(path, true, static_cast<int>(error));
    }

    // Reads `folder`, then goes on down into its first subfolder; the other
    // subfolders are shared with the walkers. `opened`, when given, tells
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
            const winpath::FolderRead read =
                Refused(folder)
                    ? winpath::FolderRead::Unopened
                    : winpath::ForEachFound(folder, [&](const WIN32_FIND_DATAW& found) {
                          if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                              !winpath::NamesAnotherPlace(found))
                              subfolders.emplace_back(found.cFileName);
                          else
                              own += winpath::OwnLength(found);
                          return ++entries % 1024 != 0 || !Stopped();
                      });
            bytes += own;
            if (m_control)
                m_control->Count(entries, own);
#ifdef VORLUND_WALK_TEST_HOOKS
            if (testhooks::afterFolderRead)
                testhooks::afterFolderRead(-1);
#endif
            const DWORD error = GetLastError();
            if (read == winpath::FolderRead::Unopened ||
                read == winpath::FolderRead::FailedPartWay)
                Missed(folder, error);
            if (opened)
            {
                *opened = read != winpath::FolderRead::Unopened;
                if (!*opened)
                    m_rootError = error;
                opened = nullptr;
            }
            if (read == winpath::FolderRead::Stopped)
                return bytes;
            if (subfolders.empty())
                return bytes;
            for (size_t i = subfolders.size(); i-- > 1;)
            {
                shared.push_back(folder);
                winpath::Append(shared.back(), subfolders[i].c_str());
            }
            m_job.Share(shared);
            winpath::Append(folder, subfolders.front().c_str());
        }
    }

    bool Stopped() const { return m_control && m_control->Stopped(); }

    // Counts a folder that could not be read, unless it vanished or was
    // replaced by a file since its parent was read.
    void Missed(const std::wstring& folder, DWORD error)
    {
        if (EntryVanished(static_cast<int>(error)))
            return;
        m_missed.fetch_add(1, std::memory_order_relaxed);
        int none = 0;
        m_missedError.compare_exchange_strong(none, static_cast<int>(error),
                                              std::memory_order_relaxed);
        if (m_control && m_control->unreadable)
            m_control->unreadable(winpath::PlainPath(folder), true,
                                  static_cast<int>(error));
    }

    // The test seam's failure: the read fails with the error asked for.
    static bool Refused(const std::wstring& folder)
    {
#ifdef VORLUND_WALK_TEST_HOOKS
        if (testhooks::failFolderRead)
            if (const unsigned long error = testhooks::failFolderRead(winpath::PlainPath(folder)))
            {
                SetLastError(static_cast<DWORD>(error));
                return true;
            }
#else
        (void)folder;
#endif
        return false;
    }

    WalkControl* const m_control;
    WalkJob<std::wstring> m_job;
    const WalkWidth m_width;
    std::atomic<std::uint64_t> m_missed{0}; // this total's unread folders
    std::atomic<int> m_missedError{0};      // why one of them was not read
    DWORD m_rootError = 0;                  // why the folder asked about was not read
};

} // namespace

bool HaveNativeWalk()
{
    return true;
}

void NativeTotals(const std::vector<std::string>& paths, const WalkWidth& width,
                  WalkControl* control,
                  const std::function<void(std::size_t, const FolderTotal&)>& done)
{
    // One after the other: the Windows walk reads a folder with one request,
    // and starts few of them anyway.
    for (std::size_t i = 0; i < paths.size(); ++i)
    {
        WindowsTotal total(width, control);
        done(i, total.Run(paths[i]));
    }
}

void LowerThreadPriority()
{
    // Windows threads do not inherit it: each walker lowers its own.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

} // namespace vorlund
