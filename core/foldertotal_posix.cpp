// The native folder total on POSIX systems: folders are read relative to
// their descriptors by the process's walkers, which share the pending
// folders, and the entries of a large folder in batches.
#include "core/foldertotal_internal.h"

#include "core/dirio.h"
#include "core/mounttable.h"
#include "core/pathtext.h"
#include "core/readfailure.h"
#include "core/walkpool.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <utility>
#include <variant>
#include <vector>

#ifdef VORLUND_HAVE_OPENAT
#include <sys/resource.h>
#endif

#ifdef __linux__
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace vorlund
{

#ifdef VORLUND_HAVE_OPENAT

using dirio::FileSystemKind;
using dirio::ForEachEntry;
using dirio::kOpenFlags;
using dirio::OpenFolder;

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

// A folder kept open while what was found in it waits for a thread
// (subfolders, batches of entries to size): they are reached relative to
// it, so renaming or moving it (or anything above it) mid-walk cannot make
// them unreachable. Closed when the last walk or task that reaches through
// it lets go.
class HeldFolder
{
public:
    // `path` is the folder's whole path when the walk reports what it could
    // not read, else empty.
    HeldFolder(int fd, std::atomic<int>& count, std::string path)
        : m_fd(fd), m_count(count), m_path(std::move(path))
    {
    }
    ~HeldFolder()
    {
        close(m_fd);
        m_count.fetch_sub(1, std::memory_order_relaxed);
    }
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    int Fd() const { return m_fd; }
    const std::string& Path() const { return m_path; }

private:
    const int m_fd;
    std::atomic<int>& m_count;
    const std::string m_path;
};

// Where a folder is reached from: the nearest held folder above it, or the
// working directory when none is (null).
using Anchor = std::shared_ptr<HeldFolder>;

int AnchorFd(const Anchor& anchor)
{
    return anchor ? anchor->Fd() : AT_FDCWD;
}

// The whole path of the folder reached by `relative` from `anchor`.
std::string WholePath(const Anchor& anchor, const std::string& relative)
{
    if (!anchor)
        return relative;
    std::string path = anchor->Path();
    if (!relative.empty())
        AppendName(path, relative.c_str());
    return path;
}

// A folder being read: where it is, its device and the kind of its file
// system. Which of the folders asked about it is below is told apart:
// `root`, the index of that folder.
struct Place
{
    std::uint32_t root;
    Anchor anchor;
    std::string relative; // from the anchor
    dev_t device;
    FileSystemKind kind;
};

// The tasks a walk shares with its threads.
struct PendingFolder // a subfolder waiting to be walked
{
    Place parent;         // the folder it was found in, as found
    std::string relative; // its own path from the parent's anchor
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

// How many folders a walk may hold open at once. Each thread also has up to
// two descriptors open while it walks, and the process the walk runs in
// (the GUI toolkit, the caller's own listing) needs descriptors of its own:
// held folders get half of what the limit leaves after those, so a walk
// never starves its process. Beyond the budget pending folders are reached
// by their path from the nearest held folder, which is exact on a still
// tree. The cap keeps the kernel's share small where the limit is huge;
// holding is needed only along the chains of folders with waiting
// siblings, a few per level of depth.
int HoldBudget(unsigned threads)
{
    const long kReserve = 64;
    const long kCap = 4096;
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    const long soft = limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > (1u << 20)
                          ? (1L << 20)
                          : static_cast<long>(limit.rlim_cur);
    const long spare = soft - kReserve - 2L * static_cast<long>(threads);
    return static_cast<int>(std::clamp(spare / 2, 0L, kCap));
}

// What is known of one folder asked about.
struct Root
{
    std::atomic<std::uint64_t> bytes{0};
    std::atomic<std::uint64_t> missed{0};
    std::atomic<int> missedError{0};   // one of the failures missed counts
    std::atomic<std::int64_t> open{0}; // its tasks not yet finished
    bool isFolder = false;             // written by its own task
    int error = 0;                     // why it could not be opened
};

// One walk: of one folder, or of several at once (the subfolders of a
// level, each total told as soon as it is whole); its job on the walkers,
// what it has missed and holds open.
class PosixTotal
{
public:
    using Done = std::function<void(std::size_t, const FolderTotal&)>;

    PosixTotal(const WalkWidth& width, WalkControl* control)
        : m_width(width),
          m_control(control),
          m_job(width.disk, [this](Task&& task) { return RunTask(std::move(task)); },
                control ? &control->stop : nullptr),
          m_holdBudget(HoldBudget(std::max(width.disk, width.remote)))
    {
    }

    // Walks `paths`, calling `done` for each as soon as its total is whole
    // (or stopped), on any thread; returns when all are.
    void Run(const std::vector<std::string>& paths, Done done)
    {
        m_paths = &paths;
        m_done = std::move(done);
        m_roots.reset(new Root[paths.size()]);
        m_job.Run([&]() -> std::uint64_t {
            // The first folder on top: it is taken first, and its rows are
            // the first a window waits for.
            std::vector<Task> roots;
            for (std::size_t i = paths.size(); i-- > 0;)
            {
                m_roots[i].open.store(1, std::memory_order_relaxed);
                roots.emplace_back(RootFolder{static_cast<std::uint32_t>(i)});
            }
            m_job.Share(roots);
            return 0;
        });
    }

private:
    // Runs one task; what it counted goes to its root's total.
    std::uint64_t RunTask(Task&& task)
    {
        const std::uint32_t root = std::visit([](const auto& t) { return RootOf(t); }, task);
        const std::uint64_t bytes =
            std::visit([this](auto&& t) { return Run(std::move(t)); }, std::move(task));
        Finished(root, bytes);
        return 0;
    }

    // A task of `root` is finished: when it was the last, the total is.
    void Finished(std::uint32_t root, std::uint64_t bytes)
    {
        Root& state = m_roots[root];
        state.bytes.fetch_add(bytes, std::memory_order_relaxed);
        if (state.open.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        FolderTotal total;
        total.isFolder = state.isFolder;
        total.error = state.error;
        total.bytes = state.bytes.load();
        total.missed = state.missed.load();
        total.missedError = state.missedError.load();
        total.stopped = Stopped();
        m_done(root, total);
    }

    // `count` more tasks of `root` will be.
    void Opened(std::uint32_t root, std::size_t count)
    {
        m_roots[root].open.fetch_add(static_cast<std::int64_t>(count),
                                     std::memory_order_relaxed);
    }

    // The folder asked about: opened and walked, or told as not opened.
    std::uint64_t Run(RootFolder&& task)
    {
        if (Stopped())
            return 0;
        const std::string& path = (*m_paths)[task.root];
        struct stat info;
        const int fd = OpenRoot(path, info);
        if (fd < 0)
        {
            if (Stopped())
                return 0;
            m_roots[task.root].error = errno; // not a folder, gone, or unreadable
            Missed(task.root, path, true, errno);
            return 0;
        }
        m_roots[task.root].isFolder = true;
        const FileSystemKind kind = KindOf(fd, info.st_dev);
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
        return Walk(Place{task.root, nullptr, path, info.st_dev, kind}, fd);
    }

    // Opens the folder asked about, a link given as the folder being the
    // folder it names, and asks for its device; -1 and errno when either
    // fails. The open waits for a slot of the file system the mounts say
    // it is on, which may be a share that never answers.
    int OpenRoot(const std::string& path, struct stat& info)
    {
        DeviceSlot slot(m_mounts.DeviceOf(path), m_width.remote, Stop());
        if (!slot.Held())
            return -1; // stopped while it waited

        int fd = OpenFolder(path, kOpenFlags);
        if (fd < 0 && (errno == ELOOP || errno == ENOTDIR)) // a link, perhaps
            fd = OpenFolder(path, kOpenFlags & ~O_NOFOLLOW);
        if (fd >= 0 && dirio::StatAt(fd, "", info, FileSystemKind::Disk) != 0)
        {
            const int error = errno;
            close(fd);
            fd = -1;
            errno = error;
        }
        return fd;
    }

    std::uint64_t Run(PendingFolder&& task)
    {
        if (Stopped())
            return 0; // left waiting when the walk was stopped
        Place& parent = task.parent;
        DeviceSlot slot(parent.device, Limit(parent.kind), Stop());
        if (!slot.Held())
            return 0;
        const int fd = dirio::OpenFolderAt(AnchorFd(parent.anchor), task.relative);
        if (fd < 0)
            Missed(parent.root, WholePath(parent.anchor, task.relative), true, errno);
        return Walk(Place{parent.root, std::move(parent.anchor), std::move(task.relative),
                          parent.device, parent.kind},
                    fd);
    }

    std::uint64_t Run(SizeBatch&& batch)
    {
        m_waitingBatches.fetch_sub(1, std::memory_order_relaxed);
        if (Stopped())
            return 0;
        DeviceSlot slot(batch.folder.device, Limit(batch.folder.kind), Stop());
        if (!slot.Held())
            return 0;
        return SizeNames(batch.folder, batch.folder.anchor->Fd(), batch.names, batch.count);
    }

    // Sizes `count` names (each ended by a zero byte) in the open folder fd.
    std::uint64_t SizeNames(const Place& folder, int fd, const std::string& names,
                            std::uint32_t count)
    {
        const char* name = names.data();
        return SizeEach(count, m_control, dirio::IsRemote(folder.kind), [&](std::size_t) {
            const std::uint64_t length = LengthAt(folder, fd, name);
            name += std::char_traits<char>::length(name) + 1;
            return length;
        });
    }

    // Reads the open folder fd, at `place` (its device that of its parent
    // until it is asked), then goes on down into its first subfolder
    // relative to the descriptor; the other subfolders are shared with the
    // walkers. A folder with subfolders or batches left waiting is held
    // open for them (subfolders while the budget allows); otherwise it is
    // closed once read, and a thread has at most two descriptors of its own
    // open, whatever the depth.
    std::uint64_t Walk(Place place, int fd)
    {
        std::uint64_t bytes = 0;
        std::vector<std::string> subfolders;
        while (fd >= 0 && Enter(place, fd))
        {
            subfolders.clear();
            Anchor self; // this folder, once held
            bytes += ReadFolder(place, fd, subfolders, self);
#ifdef VORLUND_WALK_TEST_HOOKS
            if (testhooks::afterFolderRead)
                testhooks::afterFolderRead(fd);
#endif
            if (!self && subfolders.size() > 1 && TryHold())
                self = std::make_shared<HeldFolder>(fd, m_held, HeldPath(place));
            if (self)
                place.anchor = self, place.relative.clear();
            fd = Descend(place, fd, subfolders, self != nullptr);
        }
        return bytes;
    }

    // Whether the walk goes on into the open folder fd: not stopped, and
    // its device (of a file system that counts) asked. Closes fd if not.
    bool Enter(Place& place, int fd)
    {
        struct stat info;
        if (Stopped())
        {
            close(fd);
            return false;
        }
        if (dirio::StatAt(fd, "", info, place.kind) != 0)
        {
            Missed(place.root, WholePath(place.anchor, place.relative), true, errno);
            close(fd);
            return false;
        }
        if (info.st_dev != place.device)
        {
            place.kind = KindOf(fd, info.st_dev);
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

    // Shares every subfolder of the folder fd but the first, opens that one
    // and answers its descriptor (-1 when there is none); fd is closed
    // unless it is held.
    int Descend(Place& place, int fd, const std::vector<std::string>& subfolders, bool held)
    {
        int next = -1;
        if (!subfolders.empty())
        {
            Share(place, subfolders);
            next = openat(fd, subfolders.front().c_str(), kOpenFlags);
            if (next < 0)
            {
                std::string path = WholePath(place.anchor, place.relative);
                AppendName(path, subfolders.front().c_str());
                Missed(place.root, path, true, errno);
            }
            AppendRelative(place.relative, subfolders.front().c_str());
        }
        if (!held)
            close(fd);
        return next;
    }

    // Every subfolder but the first, which the caller walks itself; the
    // second is taken first.
    void Share(const Place& place, const std::vector<std::string>& subfolders)
    {
        std::vector<Task> shared;
        shared.reserve(subfolders.size() - 1);
        for (size_t i = subfolders.size(); i-- > 1;)
        {
            std::string relative = place.relative;
            AppendRelative(relative, subfolders[i].c_str());
            shared.emplace_back(PendingFolder{place, std::move(relative)});
        }
        Opened(place.root, shared.size());
        m_job.Share(shared);
    }

    // The reading of one folder: its entries sized, past the first
    // thousands in batches that other threads may take, and its subfolders
    // collected.
    class Reader
    {
    public:
        Reader(PosixTotal& walk, const Place& place, int fd, std::vector<std::string>& subfolders,
               Anchor& self)
            : m_walk(walk), m_place(place), m_fd(fd), m_subfolders(subfolders), m_self(self),
              m_tuning(TuningFor(dirio::IsRemote(place.kind)))
        {
        }

        // Takes one entry of the folder; false once the walk is stopped.
        bool Take(const char* name, unsigned char type)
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

        // Sizes what is left here; answers the bytes counted.
        std::uint64_t Finish()
        {
            m_sized += m_walk.SizeNames(m_place, m_fd, m_batch, m_count); // the last, short one
            Tell();
            return m_bytes + m_sized;
        }

    private:
        void Size(const char* name)
        {
            if (m_asked++ < m_tuning.inlineSizes)
            {
                m_bytes += m_walk.LengthAt(m_place, m_fd, name);
                return;
            }
            m_batch.append(name).push_back('\0');
            if (++m_count < m_tuning.batch)
                return;
            // Enough batches wait for every thread: this one is sized here,
            // which keeps the names held at once few however large the
            // folder.
            if (m_walk.BatchesWaiting() >= 2 * m_walk.Limit(m_place.kind))
                m_sized += m_walk.SizeNames(m_place, m_fd, m_batch, m_count);
            else
                m_walk.ShareBatch(m_place, m_fd, std::move(m_batch), m_count, m_self);
            m_batch.clear();
            m_count = 0;
        }

        // The progress: the entries read, and the bytes sized here one by
        // one (batches tell their own).
        void Tell()
        {
            if (m_walk.m_control)
                m_walk.m_control->Count(m_entries - m_told, m_bytes - m_toldBytes);
            m_told = m_entries;
            m_toldBytes = m_bytes;
        }

        PosixTotal& m_walk;
        const Place& m_place;
        const int m_fd;
        std::vector<std::string>& m_subfolders;
        Anchor& m_self;
        const WalkTuning& m_tuning;
        std::uint64_t m_bytes = 0;     // sized one by one, here
        std::uint64_t m_sized = 0;     // sized in batches, here
        std::uint64_t m_entries = 0, m_told = 0, m_toldBytes = 0;
        std::size_t m_asked = 0; // entries sized here or in batches
        std::string m_batch;     // names waiting to be sized
        std::uint32_t m_count = 0;
    };

    // Sums the entries of the open folder fd at `place`; collects the names
    // of its subfolders. The folder is held as `self` when batches of its
    // entries are shared.
    std::uint64_t ReadFolder(const Place& place, int fd, std::vector<std::string>& subfolders,
                             Anchor& self)
    {
        Reader reader(*this, place, fd, subfolders, self);
        const bool read = ForEachEntry(fd, [&](const char* name, unsigned char type) {
            return reader.Take(name, type);
        });
        if (!read)
            Missed(place.root, WholePath(place.anchor, place.relative), true, errno);
        return reader.Finish();
    }

    // Hands a batch of the folder fd's entries to the walkers, the folder
    // held for it.
    void ShareBatch(const Place& place, int fd, std::string&& names, std::uint32_t count,
                    Anchor& self)
    {
        if (!self)
        {
            m_held.fetch_add(1, std::memory_order_relaxed); // one a thread at most
            self = std::make_shared<HeldFolder>(fd, m_held, HeldPath(place));
        }
        std::vector<Task> shared;
        shared.emplace_back(SizeBatch{Place{place.root, self, std::string(), place.device,
                                            place.kind},
                                      std::move(names), count});
        Opened(place.root, 1);
        m_waitingBatches.fetch_add(1, std::memory_order_relaxed);
        m_job.Share(shared);
    }

    unsigned BatchesWaiting() const
    {
        return m_waitingBatches.load(std::memory_order_relaxed);
    }

    // What the entry `name` of the open folder fd at `place` counts: its
    // own length (a link's, never its target's), or nothing for what is
    // not a file.
    std::uint64_t LengthAt(const Place& place, int fd, const char* name)
    {
        struct stat info;
        if (dirio::StatAt(fd, name, info, place.kind) == 0)
            return dirio::OwnLength(info);
        MissedEntry(place, name, errno);
        return 0;
    }

    // Some file systems give no kind with the entry: a folder joins
    // `subfolders`, anything else counts its own length.
    std::uint64_t ClassifyUnknown(const Place& place, int fd, const char* name,
                                  std::vector<std::string>& subfolders)
    {
        struct stat info;
        if (dirio::StatAt(fd, name, info, place.kind) != 0)
        {
            MissedEntry(place, name, errno);
            return 0;
        }
        if (!S_ISDIR(info.st_mode))
            return dirio::OwnLength(info);
        subfolders.emplace_back(name);
        return 0;
    }

    void MissedEntry(const Place& place, const char* name, int error)
    {
        if (EntryVanished(error))
            return;
        std::string path = Reporting() ? WholePath(place.anchor, place.relative) : std::string();
        if (Reporting())
            AppendName(path, name);
        Missed(place.root, path, false, error);
    }

    // Counts what could not be read at `path` below `root` (a folder, or an
    // entry whose size could not be asked for), unless the error says it
    // vanished, and tells it where that is asked for.
    void Missed(std::uint32_t root, const std::string& path, bool folder, int error)
    {
        if (EntryVanished(error))
            return;
        m_roots[root].missed.fetch_add(1, std::memory_order_relaxed);
        int none = 0;
        m_roots[root].missedError.compare_exchange_strong(none, error, std::memory_order_relaxed);
        if (Reporting())
            m_control->unreadable(path, folder, error);
    }

    // The kind of file system of the device the open folder fd is on:
    // asked of the first folder seen on each, the same for the others.
    FileSystemKind KindOf(int fd, dev_t device)
    {
        {
            std::lock_guard<std::mutex> lock(m_kindsMutex);
            for (const auto& known : m_kinds)
                if (known.first == device)
                    return known.second;
        }
        const FileSystemKind kind = dirio::KindOf(fd);
        std::lock_guard<std::mutex> lock(m_kindsMutex);
        m_kinds.emplace_back(device, kind);
        return kind;
    }

    bool Stopped() const { return m_control && m_control->Stopped(); }
    const std::atomic<bool>* Stop() const { return m_control ? &m_control->stop : nullptr; }
    bool Reporting() const { return m_control && m_control->unreadable; }

    // How many threads of all walks may be inside requests to one file
    // system at once.
    unsigned Limit(FileSystemKind kind) const
    {
        return m_width.fixed || !dirio::IsRemote(kind) ? m_width.disk : m_width.remote;
    }

    // A remote file system was found: more requests in flight help.
    void Widen()
    {
        if (!m_width.fixed && !m_remote.exchange(true))
            m_job.Widen(m_width.remote);
    }

    std::string HeldPath(const Place& place) const
    {
        return Reporting() ? WholePath(place.anchor, place.relative) : std::string();
    }

    bool TryHold()
    {
        if (m_held.fetch_add(1, std::memory_order_relaxed) < m_holdBudget)
            return true;
        m_held.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }

    const WalkWidth m_width;
    WalkControl* const m_control;
    WalkJob<Task> m_job;
    const int m_holdBudget;
    const MountTable m_mounts;
    std::atomic<int> m_held{0};        // folders held open now
    std::atomic<bool> m_remote{false}; // widened for a remote file system
    std::atomic<unsigned> m_waitingBatches{0}; // shared, not yet taken
    const std::vector<std::string>* m_paths = nullptr; // the folders asked about
    std::mutex m_kindsMutex;
    std::vector<std::pair<dev_t, FileSystemKind>> m_kinds; // by device
    std::unique_ptr<Root[]> m_roots;
    Done m_done;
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
    PosixTotal walk(width, control);
    walk.Run(paths, done);
}

#else // no openat: every total takes the portable walk

bool HaveNativeWalk()
{
    return false;
}

void NativeTotals(const std::vector<std::string>& paths, const WalkWidth&,
                  WalkControl* control,
                  const std::function<void(std::size_t, const FolderTotal&)>& done)
{
    for (std::size_t i = 0; i < paths.size(); ++i)
        done(i, PortableTotal(paths[i], control));
}

#endif

void LowerThreadPriority()
{
#ifdef __linux__
    // A thread's nice value is its own on Linux, and new threads take
    // their creator's.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
}

} // namespace vorlund
