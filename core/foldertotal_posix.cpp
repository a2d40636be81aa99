// The native folder total on POSIX systems: folders are read relative to
// their descriptors by the process's walkers, which share the pending
// folders, and the entries of a large folder in batches.
#include "core/foldertotal_internal.h"

#include "core/dirio.h"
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

struct PendingFolder
{
    std::uint32_t root;   // which of the folders asked about it is below
    Anchor anchor;
    std::string relative; // the folder's path from its anchor
    dev_t parentDevice;
    FileSystemKind parentKind; // the kind of file system its parent is on
};

// Entries of one large folder, sized by whichever thread takes them: the
// names, each ended by a zero byte, in the folder that `folder` holds.
struct SizeBatch
{
    std::uint32_t root;
    Anchor folder;
    std::string names;
    std::uint32_t count;
    dev_t device;
    FileSystemKind kind;
};

// One of the folders asked about, to be opened and walked.
struct RootFolder
{
    std::uint32_t root;
};

using Task = std::variant<PendingFolder, SizeBatch, RootFolder>;

std::uint32_t RootOf(const Task& task)
{
    return std::visit([](const auto& t) { return t.root; }, task);
}

// The folder asked about that the current task of this thread is below:
// what it misses is that folder's.
thread_local std::uint32_t t_root = 0;

// How a folder's entries are sized: the first `inlineCount` that need a
// request by the thread that reads the folder, the rest in batches of
// `batch` shared with the other threads. On a remote file system each
// request waits on the network, and small batches spread them sooner.
struct Batching
{
    std::size_t inlineCount;
    std::size_t batch;
};

const Batching kDiskBatching{2048, 1024};
const Batching kRemoteBatching{32, 32};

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
          m_job(width.disk,
                [this](Task&& task) {
                    const std::uint32_t root = RootOf(task);
                    t_root = root;
                    const std::uint64_t bytes = std::visit(
                        [this](auto&& t) { return RunTask(std::move(t)); }, std::move(task));
                    Finished(root, bytes);
                    return std::uint64_t{0};
                },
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
    // The folder asked about could not be opened: missed, unless it is not
    // there.
    void Unopened(const std::string& path, int error)
    {
        if (EntryVanished(error))
            return;
        m_roots[t_root].missed.fetch_add(1, std::memory_order_relaxed);
        if (Reporting())
            m_control->unreadable(path, true, error);
    }

    // What is known of one folder asked about.
    struct Root
    {
        std::atomic<std::uint64_t> bytes{0};
        std::atomic<std::uint64_t> missed{0};
        std::atomic<std::int64_t> open{0}; // its tasks not yet finished
        bool isFolder = false;             // written by its own task
    };

    // A task of `root` is finished: when it was the last, the total is.
    void Finished(std::uint32_t root, std::uint64_t bytes)
    {
        Root& state = m_roots[root];
        state.bytes.fetch_add(bytes, std::memory_order_relaxed);
        if (state.open.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        FolderTotal total;
        total.isFolder = state.isFolder;
        total.bytes = state.bytes.load();
        total.missed = state.missed.load();
        total.stopped = Stopped();
        m_done(root, total);
    }

    // Another task of the current root will be.
    void Opened(std::size_t count)
    {
        m_roots[t_root].open.fetch_add(static_cast<std::int64_t>(count),
                                       std::memory_order_relaxed);
    }

    // The folder asked about: opened and walked, or told as not opened. A
    // link given as the folder is the folder it names.
    std::uint64_t RunTask(RootFolder&& task)
    {
        const std::string& path = (*m_paths)[task.root];
        Root& root = m_roots[task.root];
        if (Stopped())
            return 0;
        int fd = OpenFolder(path, kOpenFlags);
        if (fd < 0 && (errno == ELOOP || errno == ENOTDIR)) // a link, perhaps
            fd = OpenFolder(path, kOpenFlags & ~O_NOFOLLOW);
        struct stat info;
        if (fd >= 0 && dirio::StatAt(fd, "", info, FileSystemKind::Disk) != 0)
        {
            const int error = errno;
            close(fd);
            fd = -1;
            errno = error;
        }
        if (fd < 0)
        {
            Unopened(path, errno); // not a folder, gone, or not readable
            return 0;
        }
        root.isFolder = true;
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
        return Walk(nullptr, path, info.st_dev, fd, kind);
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

    const Batching& BatchingFor(FileSystemKind kind) const
    {
        return dirio::IsRemote(kind) ? kRemoteBatching : kDiskBatching;
    }

    // Counts what could not be read at `name` in the folder reached by
    // `relative` from `anchor` (the folder itself without a name), unless
    // the error says it vanished.
    void Missed(const Anchor& anchor, const std::string& relative,
                const char* name, bool folder, int error)
    {
        if (EntryVanished(error))
            return;
        m_roots[t_root].missed.fetch_add(1, std::memory_order_relaxed);
        if (!Reporting())
            return;
        std::string path = WholePath(anchor, relative);
        if (name)
            AppendName(path, name);
        m_control->unreadable(path, folder, error);
    }

    std::uint64_t RunTask(PendingFolder&& folder)
    {
        if (Stopped())
            return 0; // left waiting when the walk was stopped
        DeviceSlot slot(folder.parentDevice, Limit(folder.parentKind), Stop());
        if (!slot.Held())
            return 0;
        const int fd = dirio::OpenFolderAt(AnchorFd(folder.anchor), folder.relative);
        if (fd < 0)
            Missed(folder.anchor, folder.relative, nullptr, true, errno);
        return Walk(std::move(folder.anchor), std::move(folder.relative),
                    folder.parentDevice, fd, folder.parentKind);
    }

    std::uint64_t RunTask(SizeBatch&& batch)
    {
        m_waitingBatches.fetch_sub(1, std::memory_order_relaxed);
        if (Stopped())
            return 0;
        DeviceSlot slot(batch.device, Limit(batch.kind), Stop());
        if (!slot.Held())
            return 0;
        std::uint64_t bytes = 0, told = 0;
        const char* name = batch.names.data();
        for (std::uint32_t i = 0; i < batch.count; ++i)
        {
            bytes += LengthAt(batch.folder->Fd(), name, batch.folder, std::string(), batch.kind);
            name += std::char_traits<char>::length(name) + 1;
            // On a share every entry is a wait: the progress moves with each.
            if (m_control && dirio::IsRemote(batch.kind))
                m_control->Count(0, bytes - told), told = bytes;
        }
        if (m_control)
            m_control->Count(0, bytes - told);
        return bytes;
    }

    // Reads the open folder fd, then goes on down into its first subfolder
    // relative to the descriptor; the other subfolders are shared with the
    // walkers. `anchor` and `relative` say where fd was reached from. A
    // folder with subfolders or batches left waiting is held open for them
    // (subfolders while the budget allows); otherwise it is closed once
    // read, and a thread has at most two descriptors of its own open,
    // whatever the depth.
    std::uint64_t Walk(Anchor anchor, std::string relative, dev_t parentDevice,
                       int fd, FileSystemKind kind)
    {
        std::uint64_t bytes = 0;
        std::vector<std::string> subfolders;
        while (fd >= 0)
        {
            struct stat info;
            if (Stopped())
            {
                close(fd);
                break;
            }
            if (dirio::StatAt(fd, "", info, kind) != 0)
            {
                Missed(anchor, relative, nullptr, true, errno);
                close(fd);
                break;
            }
            if (info.st_dev != parentDevice)
            {
                kind = KindOf(fd, info.st_dev);
                if (kind == FileSystemKind::Pseudo)
                {
                    close(fd);
                    break;
                }
                if (dirio::IsRemote(kind))
                    Widen();
            }
            subfolders.clear();
            Anchor self; // this folder, once held
            bytes += ReadFolder(fd, anchor, relative, subfolders, self, info.st_dev, kind);
#ifdef VORLUND_WALK_TEST_HOOKS
            if (testhooks::afterFolderRead)
                testhooks::afterFolderRead(fd);
#endif
            if (!self && subfolders.size() > 1 && TryHold())
                self = std::make_shared<HeldFolder>(fd, m_held, HeldPath(anchor, relative));
            if (self)
            {
                anchor = self;
                relative.clear();
            }
            int next = -1;
            if (!subfolders.empty())
            {
                Share(anchor, relative, subfolders, info.st_dev, kind);
                next = openat(fd, subfolders.front().c_str(), kOpenFlags);
                if (next < 0)
                    Missed(anchor, relative, subfolders.front().c_str(), true, errno);
                AppendRelative(relative, subfolders.front().c_str());
            }
            if (!self)
                close(fd);
            parentDevice = info.st_dev;
            fd = next;
        }
        return bytes;
    }

    std::string HeldPath(const Anchor& anchor, const std::string& relative) const
    {
        return Reporting() ? WholePath(anchor, relative) : std::string();
    }

    bool TryHold()
    {
        if (m_held.fetch_add(1, std::memory_order_relaxed) < m_holdBudget)
            return true;
        m_held.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }

    // Sums the entries of the open folder fd, reached by `relative` from
    // `anchor`; collects the names of its subfolders. Past the first few
    // thousand entries to size, the rest go to the other threads in
    // batches, for which the folder is held as `self`.
    std::uint64_t ReadFolder(int fd, const Anchor& anchor, const std::string& relative,
                             std::vector<std::string>& subfolders, Anchor& self,
                             dev_t device, FileSystemKind kind)
    {
        const Batching& batching = BatchingFor(kind);
        std::uint64_t bytes = 0, counted = 0;
        std::uint64_t entries = 0, told = 0;
        std::size_t asked = 0; // entries sized here or in batches
        SizeBatch batch{t_root, nullptr, std::string(), 0, device, kind};
        std::vector<Task> shared;
        const auto tell = [&] {
            if (m_control)
                m_control->Count(entries - told, bytes - counted);
            told = entries;
            counted = bytes;
        };
        const bool read = ForEachEntry(fd, [&](const char* name, unsigned char type) {
            if (name[0] == '.' &&
                (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                return true;
            ++entries;
            if (type == DT_DIR)
            {
                subfolders.emplace_back(name);
                return true;
            }
            if (type == DT_UNKNOWN)
            {
                // No kind with the entry: one request tells kind and size.
                bytes += ClassifyUnknown(fd, name, anchor, relative, subfolders, kind);
                return true;
            }
            if (type != DT_REG && type != DT_LNK)
                return true; // fifos, sockets, devices count nothing
            if (asked++ < batching.inlineCount)
            {
                bytes += LengthAt(fd, name, anchor, relative, kind);
            }
            else
            {
                batch.names.append(name).push_back('\0');
                if (++batch.count == batching.batch)
                {
                    // Enough batches wait for every thread: this one is
                    // sized here, which keeps the names held at once few
                    // however large the folder.
                    if (m_waitingBatches.load(std::memory_order_relaxed) >= 2 * Limit(kind))
                    {
                        bytes += SizeHere(fd, batch, anchor, relative);
                    }
                    else
                    {
                        if (!self)
                            self = HoldForBatches(fd, anchor, relative);
                        batch.folder = self;
                        shared.emplace_back(std::move(batch));
                        Opened(1);
                        m_waitingBatches.fetch_add(1, std::memory_order_relaxed);
                        m_job.Share(shared);
                    }
                    batch = SizeBatch{t_root, nullptr, std::string(), 0, device, kind};
                }
            }
            if (entries % 1024 == 0)
            {
                tell();
                return !Stopped();
            }
            return true;
        });
        if (!read)
            Missed(anchor, relative, nullptr, true, errno);
        bytes += SizeHere(fd, batch, anchor, relative); // the last, short one
        tell();
        return bytes;
    }

    // Sizes `batch` on this thread, in the open folder fd.
    std::uint64_t SizeHere(int fd, const SizeBatch& batch, const Anchor& anchor,
                           const std::string& relative)
    {
        std::uint64_t bytes = 0;
        const char* name = batch.names.data();
        for (std::uint32_t i = 0; i < batch.count; ++i)
        {
            bytes += LengthAt(fd, name, anchor, relative, batch.kind);
            name += std::char_traits<char>::length(name) + 1;
        }
        return bytes;
    }

    Anchor HoldForBatches(int fd, const Anchor& anchor, const std::string& relative)
    {
        m_held.fetch_add(1, std::memory_order_relaxed); // one a thread at most
        return std::make_shared<HeldFolder>(fd, m_held, HeldPath(anchor, relative));
    }

    // What the entry `name` of the open folder fd counts: its own length
    // (a link's, never its target's), or nothing for what is not a file.
    std::uint64_t LengthAt(int fd, const char* name, const Anchor& anchor,
                           const std::string& relative, FileSystemKind kind)
    {
        struct stat info;
        if (dirio::StatAt(fd, name, info, kind) == 0)
            return dirio::OwnLength(info);
        Missed(anchor, relative, name, false, errno);
        return 0;
    }

    // Some file systems give no kind with the entry: a folder joins
    // `subfolders`, anything else counts its own length.
    std::uint64_t ClassifyUnknown(int fd, const char* name, const Anchor& anchor,
                                  const std::string& relative,
                                  std::vector<std::string>& subfolders, FileSystemKind kind)
    {
        struct stat info;
        if (dirio::StatAt(fd, name, info, kind) != 0)
        {
            Missed(anchor, relative, name, false, errno);
            return 0;
        }
        if (!S_ISDIR(info.st_mode))
            return dirio::OwnLength(info);
        subfolders.emplace_back(name);
        return 0;
    }

    // Every subfolder but the first, which the caller walks itself; the
    // second is taken first.
    void Share(const Anchor& anchor, const std::string& relative,
               const std::vector<std::string>& subfolders, dev_t device, FileSystemKind kind)
    {
        std::vector<Task> shared;
        shared.reserve(subfolders.size() - 1);
        for (size_t i = subfolders.size(); i-- > 1;)
        {
            std::string path = relative;
            AppendRelative(path, subfolders[i].c_str());
            shared.emplace_back(PendingFolder{t_root, anchor, std::move(path), device, kind});
        }
        Opened(shared.size());
        m_job.Share(shared);
    }

    const WalkWidth m_width;
    WalkControl* const m_control;
    WalkJob<Task> m_job;
    const int m_holdBudget;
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

void RunInBackground()
{
#ifdef __linux__
    // A thread's nice value is its own on Linux, and new threads take
    // their creator's.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
}

} // namespace vorlund
