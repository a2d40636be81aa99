// The native folder total on Linux: folders are read relative to their
// descriptors by the process's walkers, which share the pending folders,
// and the entries of a large folder in batches.
#include "core/walk/foldertotal_internal.h"

#include "core/walk/dirio.h"
#include "core/walk/foldertree.h"
#include "core/walk/heldfolders_posix.h"
#include "core/walk/mounttable.h"
#include "core/text/pathtext.h"
#include "core/walk/readfailure.h"
#include "core/walk/walkpool.h"
#include "core/walk/walkroots.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace vorlund
{

using dirio::FileSystemKind;

namespace
{

// `relative` followed by `name`; an empty `relative` is the folder itself.
void AppendRelative(std::string& relative, const char* name)
{
    if (relative.empty())
        relative = name;
    else
        AppendName(relative, name);
}

// A folder being read: where it is, its device and the kind of its file
// system. Which of the folders asked about it is below is told apart:
// `root`, the index of that folder; `node`, its own in the tree the walk
// keeps, if it keeps one.
struct Place
{
    std::uint32_t root;
    Anchor anchor;
    std::string relative; // from the anchor
    dev_t device;
    FileSystemKind kind;
    FolderTree::Node node;
};

// The tasks a walk shares with its threads.
struct PendingFolder // a subfolder waiting to be walked
{
    Place parent;         // the folder it was found in, as found
    std::string relative; // its own path from the parent's anchor
    FolderTree::Node node; // its own in the tree kept
};
struct SizeBatch // entries of a large folder, to be sized
{
    Place folder;         // held open: anchored at itself
    std::string names;    // each ended by a zero byte
    std::uint32_t count;
};
struct RootFolder // one of the folders asked about, to be opened
{
    std::uint32_t root;
};

using Task = std::variant<PendingFolder, SizeBatch, RootFolder>;

std::uint32_t RootOf(const PendingFolder& task) { return task.parent.root; }
std::uint32_t RootOf(const SizeBatch& task) { return task.folder.root; }
std::uint32_t RootOf(const RootFolder& task) { return task.root; }

// One walk: of one folder, or of several at once (the subfolders of a
// level, each total told as soon as it is whole). It schedules the tasks
// of the walk on the walkers: each folder is read by one thread, which
// goes on down into its first subfolder and shares the others; the entries
// of a large folder past its first thousands are sized in batches that
// other threads may take. Every request waits for a slot of its file
// system (DeviceSlots), so that a share that stops answering holds no more
// threads than its limit. What it counts goes to its roots' totals, and,
// where it keeps a tree, to the folder it was found in.
class PosixTotal
{
public:
    PosixTotal(const std::vector<std::string>& paths, const WalkWidth& width,
               WalkControl* control, RootTotals::Done done, const KeepTree* keep);

    // Walks every path; returns when every total has been told.
    void Run();

private:
    class Reader;

    // Runs one task; what it counted goes to its root's total.
    std::uint64_t RunTask(Task&& task);
    std::uint64_t Run(RootFolder&& task);
    std::uint64_t Run(PendingFolder&& task);
    std::uint64_t Run(SizeBatch&& batch);
    // Opens the folder asked about, a link given as the folder being the
    // folder it names, and asks for its device; -1 and errno when either
    // fails. The open waits for a slot of the file system the mounts say
    // it is on, which may be a share that never answers.
    int OpenRoot(const std::string& path, struct stat& info);
    // Reads the open folder fd at `place`, then goes on down into its first
    // subfolder relative to the descriptor; the other subfolders are shared
    // with the walkers. A folder with subfolders or batches left waiting is
    // held open for them (subfolders while the budget allows); otherwise it
    // is closed once read, and a thread has at most two descriptors of its
    // own open, whatever the depth.
    std::uint64_t Walk(Place place, int fd);
    // Whether the walk goes on into the open folder fd: not stopped, and its
    // device (of a file system that counts) asked. Closes fd if not.
    bool Enter(Place& place, int fd);
    // Sums the entries of the open folder fd at `place`; collects the names
    // of its subfolders. The folder is held as `self` when batches of its
    // entries are shared.
    std::uint64_t ReadFolder(const Place& place, int fd, std::vector<std::string>& subfolders,
                             Anchor& self);
    // Shares every subfolder of the folder fd but the first, opens that one
    // and answers its descriptor (-1 when there is none); fd is closed
    // unless it is held.
    int Descend(Place& place, int fd, const std::vector<std::string>& subfolders, bool held);
    // Every subfolder but the first, which the caller walks itself; the
    // second is taken first. `first` is the node of the first in the tree
    // kept (kNone where none is).
    void Share(const Place& place, const std::vector<std::string>& subfolders,
               FolderTree::Node first);
    // Hands a batch of the folder fd's entries to the walkers, the folder
    // held for it.
    void ShareBatch(const Place& place, int fd, std::string&& names, std::uint32_t count,
                    Anchor& self);
    // Sizes `count` names (each ended by a zero byte) in the open folder fd.
    std::uint64_t SizeNames(const Place& folder, int fd, const std::string& names,
                            std::uint32_t count);
    // What the entry `name` of the open folder fd at `place` counts: its
    // own length (a link's, never its target's), or nothing for what is not
    // a file.
    std::uint64_t LengthAt(const Place& place, int fd, const char* name);
    // Some file systems give no kind with the entry: a folder joins
    // `subfolders`, anything else counts its own length.
    std::uint64_t ClassifyUnknown(const Place& place, int fd, const char* name,
                                  std::vector<std::string>& subfolders);
    // Counts what could not be read: the folder at `place` (`name` null),
    // or its entry `name` (in the tree kept: `node`, the place's own or
    // that of its subfolder `name`).
    void Missed(const Place& place, const char* name, bool folder, int error,
                FolderTree::Node node);
    void Missed(const Place& place, const char* name, bool folder, int error)
    {
        Missed(place, name, folder, error, place.node);
    }
    // Keeps the subfolders of the folder at `place` in the tree, when the
    // walk keeps one; answers the node of the first.
    FolderTree::Node Keep(const Place& place, const std::vector<std::string>& subfolders);

    bool Stopped() const { return m_control && m_control->Stopped(); }
    const std::atomic<bool>* Stop() const { return m_control ? &m_control->stop : nullptr; }
    // How many threads of all walks may be inside requests to one file
    // system at once.
    unsigned Limit(FileSystemKind kind) const;
    // A remote file system was found: more requests in flight help.
    void Widen();
    // The path a held folder keeps, where what is missed is told.
    std::string HeldPath(const Place& place);
    unsigned BatchesWaiting() const { return m_waitingBatches.load(std::memory_order_relaxed); }

    const std::vector<std::string>& m_paths; // the folders asked about
    FolderTree* const m_tree;                // kept, or null
    const KeepTree* const m_keep;
    const WalkWidth m_width;
    WalkControl* const m_control;
    WalkJob<Task> m_job;
    HeldFolders m_held;
    RootTotals m_roots;
    dirio::KindsByDevice m_kinds;
    const MountTable m_mounts;
    std::atomic<bool> m_remote{false};         // widened for a remote file system
    std::atomic<unsigned> m_waitingBatches{0}; // shared, not yet taken
};

// The reading of one folder: its entries sized, past the first thousands in
// batches that other threads may take, and its subfolders collected.
class PosixTotal::Reader
{
public:
    Reader(PosixTotal& walk, const Place& place, int fd, std::vector<std::string>& subfolders,
           Anchor& self)
        : m_walk(walk), m_place(place), m_fd(fd), m_subfolders(subfolders), m_self(self),
          m_tuning(TuningFor(dirio::IsRemote(place.kind)))
    {
    }

    // Takes one entry of the folder; false once the walk is stopped.
    bool Take(const char* name, unsigned char type);
    // Sizes what is left here; answers the bytes counted.
    std::uint64_t Finish();

private:
    void Size(const char* name);
    // The progress: the entries read, and the bytes sized here one by one
    // (batches tell their own).
    void Tell();

    PosixTotal& m_walk;
    const Place& m_place;
    const int m_fd;
    std::vector<std::string>& m_subfolders;
    Anchor& m_self;
    const WalkTuning& m_tuning;
    std::uint64_t m_bytes = 0; // sized one by one, here
    std::uint64_t m_sized = 0; // sized in batches, here
    std::uint64_t m_entries = 0, m_told = 0, m_toldBytes = 0;
    std::size_t m_asked = 0; // entries sized here or in batches
    std::string m_batch;     // names waiting to be sized
    std::uint32_t m_count = 0;
};

bool PosixTotal::Reader::Take(const char* name, unsigned char type)
{
    ++m_entries;
    if (type == DT_DIR)
        m_subfolders.emplace_back(name);
    else if (type == DT_UNKNOWN)
        m_bytes += m_walk.ClassifyUnknown(m_place, m_fd, name, m_subfolders);
    else if (type == DT_REG || type == DT_LNK) // fifos, devices count nothing
        Size(name);
    if (m_entries % 1024 != 0)
        return true;
    Tell();
    return !m_walk.Stopped();
}

std::uint64_t PosixTotal::Reader::Finish()
{
    m_sized += m_walk.SizeNames(m_place, m_fd, m_batch, m_count); // the last, short one
    Tell();
    return m_bytes + m_sized;
}

void PosixTotal::Reader::Size(const char* name)
{
    if (m_asked++ < m_tuning.inlineSizes)
    {
        m_bytes += m_walk.LengthAt(m_place, m_fd, name);
        return;
    }
    m_batch.append(name).push_back('\0');
    if (++m_count < m_tuning.batch)
        return;
    // Enough batches wait for every thread: this one is sized here, which
    // keeps the names held at once few however large the folder.
    if (m_walk.BatchesWaiting() >= 2 * m_walk.Limit(m_place.kind))
        m_sized += m_walk.SizeNames(m_place, m_fd, m_batch, m_count);
    else
        m_walk.ShareBatch(m_place, m_fd, std::move(m_batch), m_count, m_self);
    m_batch.clear();
    m_count = 0;
}

void PosixTotal::Reader::Tell()
{
    if (m_walk.m_control)
        m_walk.m_control->Count(m_entries - m_told, m_bytes - m_toldBytes);
    m_told = m_entries;
    m_toldBytes = m_bytes;
}

PosixTotal::PosixTotal(const std::vector<std::string>& paths, const WalkWidth& width,
                       WalkControl* control, RootTotals::Done done, const KeepTree* keep)
    : m_paths(paths),
      m_tree(keep ? keep->tree : nullptr),
      m_keep(keep),
      m_width(width),
      m_control(control),
      m_job(width.disk, [this](Task&& task) { return RunTask(std::move(task)); },
            control ? &control->stop : nullptr),
      m_held(std::max(width.disk, width.remote)),
      m_roots(paths.size(), control, std::move(done))
{
}

void PosixTotal::Run()
{
    m_job.Run([&]() -> std::uint64_t {
        // The first folder on top: it is taken first, and its rows are the
        // first a window waits for.
        std::vector<Task> roots;
        for (std::size_t i = m_paths.size(); i-- > 0;)
            roots.emplace_back(RootFolder{static_cast<std::uint32_t>(i)});
        m_job.Share(roots);
        return 0;
    });
}

std::uint64_t PosixTotal::RunTask(Task&& task)
{
    const std::uint32_t root = std::visit([](const auto& t) { return RootOf(t); }, task);
    const std::uint64_t bytes =
        std::visit([this](auto&& t) { return Run(std::move(t)); }, std::move(task));
    m_roots.Finished(root, bytes);
    return 0;
}

std::uint64_t PosixTotal::Run(RootFolder&& task)
{
    if (Stopped())
        return 0;
    const std::string& path = m_paths[task.root];
    const FolderTree::Node node = m_tree ? m_keep->roots[task.root] : FolderTree::kNone;
    struct stat info;
    const int fd = OpenRoot(path, info);
    if (fd < 0)
    {
        const int error = errno;
        if (!Stopped()) // not a folder, gone, or unreadable
        {
            m_roots.SetNotOpened(task.root, path, error);
            if (m_tree && !EntryVanished(error))
                m_tree->Missed(node, error);
        }
        return 0;
    }
    m_roots.SetOpened(task.root);
    const FileSystemKind kind = m_kinds.Of(fd, info.st_dev);
    if (kind == FileSystemKind::Pseudo)
    {
        close(fd);
        return 0;
    }
    if (dirio::IsRemote(kind))
        Widen();
    DeviceSlot slot(info.st_dev, Limit(kind), Stop());
    if (!slot.Held())
    {
        close(fd);
        return 0;
    }
    return Walk(Place{task.root, nullptr, path, info.st_dev, kind, node}, fd);
}

int PosixTotal::OpenRoot(const std::string& path, struct stat& info)
{
    DeviceSlot slot(m_mounts.DeviceOf(path), m_width.remote, Stop());
    if (!slot.Held())
        return -1; // stopped while it waited

    int fd = dirio::OpenFolder(path, dirio::kOpenFlags);
    if (fd < 0 && (errno == ELOOP || errno == ENOTDIR)) // a link, perhaps
        fd = dirio::OpenFolder(path, dirio::kOpenFlags & ~O_NOFOLLOW);
    if (fd >= 0 && dirio::StatAt(fd, "", info, FileSystemKind::Disk) != 0)
    {
        const int error = errno;
        close(fd);
        fd = -1;
        errno = error;
    }
    return fd;
}

std::uint64_t PosixTotal::Run(PendingFolder&& task)
{
    if (Stopped())
        return 0; // left waiting when the walk was stopped
    Place& parent = task.parent;
    DeviceSlot slot(parent.device, Limit(parent.kind), Stop());
    if (!slot.Held())
        return 0;
    Place place{parent.root, std::move(parent.anchor), std::move(task.relative), parent.device,
                parent.kind, task.node};
    const int fd = dirio::OpenFolderAt(AnchorFd(place.anchor), place.relative);
    if (fd < 0)
        Missed(place, nullptr, true, errno);
    return Walk(std::move(place), fd);
}

std::uint64_t PosixTotal::Run(SizeBatch&& batch)
{
    m_waitingBatches.fetch_sub(1, std::memory_order_relaxed);
    if (Stopped())
        return 0;
    DeviceSlot slot(batch.folder.device, Limit(batch.folder.kind), Stop());
    if (!slot.Held())
        return 0;
    const std::uint64_t bytes =
        SizeNames(batch.folder, batch.folder.anchor->Fd(), batch.names, batch.count);
    if (m_tree)
        m_tree->Count(batch.folder.node, bytes);
    return bytes;
}

std::uint64_t PosixTotal::Walk(Place place, int fd)
{
    std::uint64_t bytes = 0;
    std::vector<std::string> subfolders;
    while (fd >= 0 && Enter(place, fd))
    {
        subfolders.clear();
        Anchor self; // this folder, once held
        const std::uint64_t own = ReadFolder(place, fd, subfolders, self);
        bytes += own;
        if (m_tree)
            m_tree->Count(place.node, own);
#ifdef VORLUND_WALK_TEST_HOOKS
        if (testhooks::afterFolderRead)
            testhooks::afterFolderRead(fd);
#endif
        if (!self && subfolders.size() > 1)
            self = m_held.TryHold(fd, HeldPath(place));
        if (self)
            place.anchor = self, place.relative.clear();
        fd = Descend(place, fd, subfolders, self != nullptr);
    }
    return bytes;
}

bool PosixTotal::Enter(Place& place, int fd)
{
    struct stat info;
    if (Stopped())
    {
        close(fd);
        return false;
    }
    if (dirio::StatAt(fd, "", info, place.kind) != 0)
    {
        Missed(place, nullptr, true, errno);
        close(fd);
        return false;
    }
    if (m_tree)
        m_tree->SetOpened(place.node);
    if (info.st_dev != place.device)
    {
        place.kind = m_kinds.Of(fd, info.st_dev);
        place.device = info.st_dev;
        if (place.kind == FileSystemKind::Pseudo)
        {
            close(fd);
            return false;
        }
        if (dirio::IsRemote(place.kind))
            Widen();
    }
    return true;
}

std::uint64_t PosixTotal::ReadFolder(const Place& place, int fd,
                                     std::vector<std::string>& subfolders, Anchor& self)
{
    Reader reader(*this, place, fd, subfolders, self);
    const bool read = dirio::ForEachEntry(
        fd, [&](const char* name, unsigned char type) { return reader.Take(name, type); });
    if (!read)
        Missed(place, nullptr, true, errno);
    return reader.Finish();
}

int PosixTotal::Descend(Place& place, int fd, const std::vector<std::string>& subfolders,
                        bool held)
{
    int next = -1;
    if (!subfolders.empty())
    {
        const FolderTree::Node first = Keep(place, subfolders);
        Share(place, subfolders, first);
        next = openat(fd, subfolders.front().c_str(), dirio::kOpenFlags);
        if (next < 0)
            Missed(place, subfolders.front().c_str(), true, errno, first);
        AppendRelative(place.relative, subfolders.front().c_str());
        place.node = first;
    }
    if (!held)
        close(fd);
    return next;
}

void PosixTotal::Share(const Place& place, const std::vector<std::string>& subfolders,
                       FolderTree::Node first)
{
    std::vector<Task> shared;
    shared.reserve(subfolders.size() - 1);
    for (size_t i = subfolders.size(); i-- > 1;)
    {
        std::string relative = place.relative;
        AppendRelative(relative, subfolders[i].c_str());
        const FolderTree::Node node =
            first == FolderTree::kNone ? first : first + static_cast<FolderTree::Node>(i);
        shared.emplace_back(PendingFolder{place, std::move(relative), node});
    }
    m_roots.Opened(place.root, shared.size());
    m_job.Share(shared);
}

void PosixTotal::ShareBatch(const Place& place, int fd, std::string&& names, std::uint32_t count,
                            Anchor& self)
{
    if (!self)
        self = m_held.Hold(fd, HeldPath(place));
    std::vector<Task> shared;
    shared.emplace_back(
        SizeBatch{Place{place.root, self, std::string(), place.device, place.kind, place.node},
                  std::move(names), count});
    m_roots.Opened(place.root, 1);
    m_waitingBatches.fetch_add(1, std::memory_order_relaxed);
    m_job.Share(shared);
}

std::uint64_t PosixTotal::SizeNames(const Place& folder, int fd, const std::string& names,
                                    std::uint32_t count)
{
    const char* name = names.data();
    return SizeEach(count, m_control, dirio::IsRemote(folder.kind), [&](std::size_t) {
        const std::uint64_t length = LengthAt(folder, fd, name);
        name += std::char_traits<char>::length(name) + 1;
        return length;
    });
}

std::uint64_t PosixTotal::LengthAt(const Place& place, int fd, const char* name)
{
    struct stat info;
    if (dirio::StatAt(fd, name, info, place.kind) == 0)
        return dirio::OwnLength(info);
    Missed(place, name, false, errno);
    return 0;
}

std::uint64_t PosixTotal::ClassifyUnknown(const Place& place, int fd, const char* name,
                                          std::vector<std::string>& subfolders)
{
    struct stat info;
    if (dirio::StatAt(fd, name, info, place.kind) != 0)
    {
        Missed(place, name, false, errno);
        return 0;
    }
    if (!S_ISDIR(info.st_mode))
        return dirio::OwnLength(info);
    subfolders.emplace_back(name);
    return 0;
}

void PosixTotal::Missed(const Place& place, const char* name, bool folder, int error,
                        FolderTree::Node node)
{
    Misses& misses = m_roots.MissesOf(place.root);
    if (EntryVanished(error))
        return;
    if (m_tree)
        m_tree->Missed(node, error);
    std::string path;
    if (misses.Reporting())
    {
        path = WholePath(place.anchor, place.relative);
        if (name)
            AppendName(path, name);
    }
    misses.Add(path, folder, error);
}

FolderTree::Node PosixTotal::Keep(const Place& place, const std::vector<std::string>& subfolders)
{
    return m_tree ? m_tree->Add(place.node, subfolders) : FolderTree::kNone;
}

unsigned PosixTotal::Limit(FileSystemKind kind) const
{
    return m_width.fixed || !dirio::IsRemote(kind) ? m_width.disk : m_width.remote;
}

void PosixTotal::Widen()
{
    if (!m_width.fixed && !m_remote.exchange(true))
        m_job.Widen(m_width.remote);
}

std::string PosixTotal::HeldPath(const Place& place)
{
    return m_roots.MissesOf(place.root).Reporting() ? WholePath(place.anchor, place.relative)
                                                    : std::string();
}

} // namespace

void NativeTotals(const std::vector<std::string>& paths, const WalkWidth& width,
                  WalkControl* control,
                  const std::function<void(std::size_t, const FolderTotal&)>& done,
                  const KeepTree* keep)
{
    PosixTotal walk(paths, width, control, done, keep);
    walk.Run();
}

void LowerThreadPriority()
{
    // A thread's nice value is its own on Linux, and new threads take
    // their creator's.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
}

} // namespace vorlund
