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
    Anchor anchor;
    std::string relative; // the folder's path from its anchor
    dev_t parentDevice;
    bool remote;          // its parent is on a remote file system
};

// Entries of one large folder, sized by whichever thread takes them: the
// names, each ended by a zero byte, in the folder that `folder` holds.
struct SizeBatch
{
    Anchor folder;
    std::string names;
    std::uint32_t count;
    dev_t device;
    bool remote;
};

using Task = std::variant<PendingFolder, SizeBatch>;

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

// One total: its job on the walkers, what it has missed and holds open.
class PosixTotal
{
public:
    PosixTotal(const WalkWidth& width, WalkControl* control)
        : m_width(width),
          m_control(control),
          m_job(width.disk,
                [this](Task&& task) {
                    return std::visit([this](auto&& t) { return RunTask(std::move(t)); },
                                      std::move(task));
                },
                control ? &control->stop : nullptr),
          m_holdBudget(HoldBudget(std::max(width.disk, width.remote)))
    {
    }

    FolderTotal Run(const std::string& path)
    {
        FolderTotal result;
        struct stat own;
        if (lstat(path.c_str(), &own) != 0 && !LongPathStat(path, own))
        {
            Unopened(path, errno, result);
            return result;
        }
        // A link given as the folder is the folder it names.
        const bool link = S_ISLNK(own.st_mode);
        const int fd = OpenFolder(path, link ? kOpenFlags & ~O_NOFOLLOW : kOpenFlags);
        if (fd < 0)
        {
            if (S_ISDIR(own.st_mode) || link)
                Unopened(path, errno, result);
            return result;
        }
        result.isFolder = true;
        struct stat info;
        if (fstat(fd, &info) != 0)
        {
            close(fd);
            Unopened(path, errno, result);
            return result;
        }
        const FileSystemKind kind = dirio::KindOf(fd);
        if (kind == FileSystemKind::Pseudo)
        {
            close(fd);
            return result;
        }
        if (kind == FileSystemKind::Remote)
            Widen();

        // The calling thread walks the folder it has just opened; what it
        // shares meanwhile the walkers take, and it helps with the rest.
        const bool remote = kind == FileSystemKind::Remote;
        result.bytes = m_job.Run([&]() -> std::uint64_t {
            DeviceSlot slot(info.st_dev, Limit(remote), Stop());
            if (!slot.Held())
            {
                close(fd);
                return 0;
            }
            return Walk(nullptr, path, info.st_dev, fd, remote);
        });
        result.stopped = Stopped();
        result.missed = m_missed;
        return result;
    }

private:
    // lstat refuses long paths; the folder itself answers for them.
    static bool LongPathStat(const std::string& path, struct stat& info)
    {
        if (path.size() < PATH_MAX)
            return false;
        const int fd = OpenFolder(path);
        if (fd < 0)
            return false;
        const bool ok = fstat(fd, &info) == 0;
        close(fd);
        return ok;
    }

    // The folder asked about could not be opened: missed, unless it is not
    // there.
    void Unopened(const std::string& path, int error, FolderTotal& result)
    {
        result.isFolder = false;
        if (EntryVanished(error))
            return;
        result.missed = 1;
        if (Reporting())
            m_control->unreadable(path, true, error);
    }

    bool Stopped() const { return m_control && m_control->Stopped(); }
    const std::atomic<bool>* Stop() const { return m_control ? &m_control->stop : nullptr; }
    bool Reporting() const { return m_control && m_control->unreadable; }

    // How many threads of all walks may be inside requests to one file
    // system at once.
    unsigned Limit(bool remote) const
    {
        return m_width.fixed || !remote ? m_width.disk : m_width.remote;
    }

    // A remote file system was found: more requests in flight help.
    void Widen()
    {
        if (!m_width.fixed && !m_remote.exchange(true))
            m_job.Widen(m_width.remote);
    }

    const Batching& BatchingFor(bool remote) const
    {
        return remote ? kRemoteBatching : kDiskBatching;
    }

    // Counts what could not be read at `name` in the folder reached by
    // `relative` from `anchor` (the folder itself without a name), unless
    // the error says it vanished.
    void Missed(const Anchor& anchor, const std::string& relative,
                const char* name, bool folder, int error)
    {
        if (EntryVanished(error))
            return;
        m_missed.fetch_add(1, std::memory_order_relaxed);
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
        DeviceSlot slot(folder.parentDevice, Limit(folder.remote), Stop());
        if (!slot.Held())
            return 0;
        const int fd = dirio::OpenFolderAt(AnchorFd(folder.anchor), folder.relative);
        if (fd < 0)
            Missed(folder.anchor, folder.relative, nullptr, true, errno);
        return Walk(std::move(folder.anchor), std::move(folder.relative),
                    folder.parentDevice, fd, folder.remote);
    }

    std::uint64_t RunTask(SizeBatch&& batch)
    {
        if (Stopped())
            return 0;
        DeviceSlot slot(batch.device, Limit(batch.remote), Stop());
        if (!slot.Held())
            return 0;
        std::uint64_t bytes = 0, told = 0;
        const char* name = batch.names.data();
        for (std::uint32_t i = 0; i < batch.count; ++i)
        {
            bytes += LengthAt(batch.folder->Fd(), name, batch.folder, std::string());
            name += std::char_traits<char>::length(name) + 1;
            // On a share every entry is a wait: the progress moves with each.
            if (m_control && batch.remote)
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
                       int fd, bool remote)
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
            if (fstat(fd, &info) != 0)
            {
                Missed(anchor, relative, nullptr, true, errno);
                close(fd);
                break;
            }
            if (info.st_dev != parentDevice)
            {
                const FileSystemKind kind = dirio::KindOf(fd);
                if (kind == FileSystemKind::Pseudo)
                {
                    close(fd);
                    break;
                }
                remote = kind == FileSystemKind::Remote;
                if (remote)
                    Widen();
            }
            subfolders.clear();
            Anchor self; // this folder, once held
            bytes += ReadFolder(fd, anchor, relative, subfolders, self, info.st_dev, remote);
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
                Share(anchor, relative, subfolders, info.st_dev, remote);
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
                             dev_t device, bool remote)
    {
        const Batching& batching = BatchingFor(remote);
        std::uint64_t bytes = 0, counted = 0;
        std::uint64_t entries = 0, told = 0;
        std::size_t asked = 0; // entries sized here or in batches
        SizeBatch batch{nullptr, std::string(), 0, device, remote};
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
                bytes += ClassifyUnknown(fd, name, anchor, relative, subfolders);
                return true;
            }
            if (type != DT_REG && type != DT_LNK)
                return true; // fifos, sockets, devices count nothing
            if (asked++ < batching.inlineCount)
            {
                bytes += LengthAt(fd, name, anchor, relative);
            }
            else
            {
                batch.names.append(name).push_back('\0');
                if (++batch.count == batching.batch)
                {
                    if (!self)
                        self = HoldForBatches(fd, anchor, relative);
                    batch.folder = self;
                    shared.emplace_back(std::move(batch));
                    batch = SizeBatch{nullptr, std::string(), 0, device, remote};
                    m_job.Share(shared);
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
        // The last, short batch: sized here.
        const char* name = batch.names.data();
        for (std::uint32_t i = 0; i < batch.count; ++i)
        {
            bytes += LengthAt(fd, name, anchor, relative);
            name += std::char_traits<char>::length(name) + 1;
        }
        tell();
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
                           const std::string& relative)
    {
        struct stat info;
        if (fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) == 0)
            return dirio::OwnLength(info);
        Missed(anchor, relative, name, false, errno);
        return 0;
    }

    // Some file systems give no kind with the entry: a folder joins
    // `subfolders`, anything else counts its own length.
    std::uint64_t ClassifyUnknown(int fd, const char* name, const Anchor& anchor,
                                  const std::string& relative,
                                  std::vector<std::string>& subfolders)
    {
        struct stat info;
        if (fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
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
               const std::vector<std::string>& subfolders, dev_t device, bool remote)
    {
        std::vector<Task> shared;
        shared.reserve(subfolders.size() - 1);
        for (size_t i = subfolders.size(); i-- > 1;)
        {
            std::string path = relative;
            AppendRelative(path, subfolders[i].c_str());
            shared.emplace_back(PendingFolder{anchor, std::move(path), device, remote});
        }
        m_job.Share(shared);
    }

    const WalkWidth m_width;
    WalkControl* const m_control;
    WalkJob<Task> m_job;
    const int m_holdBudget;
    std::atomic<int> m_held{0};             // folders held open now
    std::atomic<std::uint64_t> m_missed{0}; // places not read
    std::atomic<bool> m_remote{false};      // widened for a remote file system
};

} // namespace

bool HaveNativeWalk()
{
    return true;
}

FolderTotal NativeTotal(const std::string& path, const WalkWidth& width,
                        WalkControl* control)
{
    PosixTotal total(width, control);
    return total.Run(path);
}

#else // no openat: every total takes the portable walk

bool HaveNativeWalk()
{
    return false;
}

FolderTotal NativeTotal(const std::string& path, const WalkWidth&, WalkControl* control)
{
    return PortableTotal(path, control);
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
