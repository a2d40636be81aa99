// The native folder total on Windows: each folder is read once with
// FindFirstFileExW, which gives every entry's length and attributes with
// the listing, by the process's walkers, which share the pending folders.
//
// Reparse points that stand for another place (junctions, symbolic links,
// volume mount points) count the length their folder's listing gives them
// and are not descended, as links to folders are not elsewhere. Paths are
// extended ("\\?\"), so any depth is exact. Pending folders are held by
// path: Windows keeps no folder open for them.
#include "core/walk/foldertotal_internal.h"

#include "core/text/pathtext.h"
#include "core/walk/foldertree.h"
#include "core/walk/mounttable.h"
#include "core/walk/readfailure.h"
#include "core/walk/walkpool.h"
#include "core/walk/walkroots.h"
#include "core/walk/winpath.h"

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

// A folder waiting to be walked, and its node in the tree kept (kNone
// where none is).
struct PendingFolder
{
    std::wstring folder;
    FolderTree::Node node;
};

// One total: its job on the walkers and what it has missed. Every folder
// is read in a slot of its volume (DeviceSlots), as on POSIX systems every
// request is: a share that stops answering holds no more threads than its
// limit, whichever request it stops at. Where it keeps a tree, what it
// counts and misses goes to the folder it was found in too.
class WindowsTotal
{
public:
    // `root` is the node of the folder asked about in `tree` (when kept).
    WindowsTotal(const WalkWidth& width, WalkControl* control, FolderTree* tree,
                 FolderTree::Node root)
        : m_control(control),
          m_job(width.disk,
                [this](PendingFolder&& task) { return Walk(std::move(task), nullptr); },
                control ? &control->stop : nullptr),
          m_width(width),
          m_misses(control),
          m_tree(tree),
          m_root(root)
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
        // folder's volume, which may be a share that never answers; a
        // junction or mount point below is not descended, so every folder
        // of the walk is on that volume.
        m_device = MountTable().DeviceOf(path);
        WIN32_FILE_ATTRIBUTE_DATA own;
        {
            DeviceSlot slot(m_device, m_width.remote, Stop());
            if (!slot.Held())
            {
                result.stopped = true;
                return result;
            }
            if (!GetFileAttributesExW(folder.c_str(), GetFileExInfoStandard, &own))
            {
                const DWORD error = GetLastError();
                result.error = static_cast<int>(error);
                m_misses.Add(path, true, static_cast<int>(error));
                if (m_tree && !EntryVanished(static_cast<int>(error)))
                    m_tree->Missed(m_root, static_cast<int>(error));
                return Whole(result);
            }
        }
        if (!(own.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        {
            result.error = ERROR_DIRECTORY; // a file: not a folder
            return result;
        }
        if (!m_width.fixed && OnNetworkShare(folder))
        {
            m_job.Widen(m_width.remote);
            m_remote = true;
        }
        bool opened = false;
        result.bytes =
            m_job.Run([&] { return Walk(PendingFolder{std::move(folder), m_root}, &opened); });
        result.isFolder = opened;
        if (!opened)
            result.error = static_cast<int>(m_rootError);
        result.stopped = Stopped();
        return Whole(result);
    }

private:
    // `result` with what was missed.
    FolderTotal Whole(FolderTotal result) const
    {
        result.missed = m_misses.Count();
        result.missedError = m_misses.Error();
        return result;
    }

    const std::atomic<bool>* Stop() const { return m_control ? &m_control->stop : nullptr; }

    // Reads the folder of `task`, then goes on down into its first
    // subfolder; the other subfolders are shared with the walkers. `opened`,
    // when given, tells whether the first folder could be read.
    std::uint64_t Walk(PendingFolder task, bool* opened)
    {
        std::wstring& folder = task.folder;
        std::uint64_t bytes = 0;
        std::vector<std::wstring> subfolders;
        std::vector<PendingFolder> shared;
        for (;;)
        {
            if (Stopped())
                return bytes;
            subfolders.clear();
            std::uint64_t entries = 0, own = 0;
            DeviceSlot slot(m_device, m_remote ? m_width.remote : m_width.disk, Stop());
            if (!slot.Held())
                return bytes; // stopped while it waited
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
            Kept(task.node, read, own, error);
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
            const FolderTree::Node first = Keep(task.node, subfolders);
            for (size_t i = subfolders.size(); i-- > 1;)
            {
                shared.push_back({folder, first == FolderTree::kNone
                                              ? first
                                              : first + static_cast<FolderTree::Node>(i)});
                winpath::Append(shared.back().folder, subfolders[i].c_str());
            }
            m_job.Share(shared);
            winpath::Append(folder, subfolders.front().c_str());
            task.node = first;
        }
    }

    // What the read of the folder at `node` found, in the tree kept.
    void Kept(FolderTree::Node node, winpath::FolderRead read, std::uint64_t own, DWORD error)
    {
        if (!m_tree)
            return;
        m_tree->Count(node, own);
        if (read != winpath::FolderRead::Unopened)
            m_tree->SetOpened(node);
        if ((read == winpath::FolderRead::Unopened || read == winpath::FolderRead::FailedPartWay) &&
            !EntryVanished(static_cast<int>(error)))
            m_tree->Missed(node, static_cast<int>(error));
    }

    // Keeps the subfolders found below `node`, as WTF-8, in the tree kept;
    // answers the node of the first (kNone where no tree is kept).
    FolderTree::Node Keep(FolderTree::Node node, const std::vector<std::wstring>& subfolders)
    {
        if (!m_tree)
            return FolderTree::kNone;
        std::vector<std::string> names;
        names.reserve(subfolders.size());
        for (const std::wstring& name : subfolders)
            names.push_back(Wtf8FromUtf16(std::u16string(name.begin(), name.end())));
        return m_tree->Add(node, names);
    }

    bool Stopped() const { return m_control && m_control->Stopped(); }

    // Counts a folder that could not be read, unless it vanished or was
    // replaced by a file since its parent was read.
    void Missed(const std::wstring& folder, DWORD error)
    {
        if (!EntryVanished(static_cast<int>(error)))
            m_misses.Add(m_misses.Reporting() ? winpath::PlainPath(folder) : std::string(), true,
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
    WalkJob<PendingFolder> m_job;
    const WalkWidth m_width;
    Misses m_misses;                 // this total's unread folders
    std::uint64_t m_device = 0;      // the volume walked
    bool m_remote = false;           // a network share: its wider limit
    DWORD m_rootError = 0;           // why the folder asked about was not read
    FolderTree* const m_tree;        // kept, or null
    const FolderTree::Node m_root;   // the folder asked about, in it
};

} // namespace

void NativeTotals(const std::vector<std::string>& paths, const WalkWidth& width,
                  WalkControl* control,
                  const std::function<void(std::size_t, const FolderTotal&)>& done,
                  const KeepTree* keep)
{
    // One after the other: the Windows walk reads a folder with one request,
    // and starts few of them anyway.
    for (std::size_t i = 0; i < paths.size(); ++i)
    {
        WindowsTotal total(width, control, keep ? keep->tree : nullptr,
                           keep ? keep->roots[i] : FolderTree::kNone);
        done(i, total.Run(paths[i]));
    }
}

void LowerThreadPriority()
{
    // Windows threads do not inherit it: each walker lowers its own.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

} // namespace vorlund
