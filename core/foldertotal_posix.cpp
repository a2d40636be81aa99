// The native folder total on POSIX systems: folders are read relative to
// their descriptors by a pool of threads that share the pending folders.
#include "core/foldertotal_internal.h"

#include "core/dirio.h"
#include "core/pathtext.h"
#include "core/walkpool.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <vector>

#ifdef VORLUND_HAVE_OPENAT
#include <sys/resource.h>
#endif

#ifdef __linux__
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>
#endif

namespace vorlund
{

#ifdef VORLUND_HAVE_OPENAT

using dirio::ForEachEntry;
using dirio::Vanished;
using dirio::kOpenFlags;
using dirio::OpenFolder;

namespace
{

// Kernel pseudo file systems: their files report sizes (/proc/kcore alone
// about 128 TiB) but hold no disk space.
bool OnPseudoFileSystem(int fd)
{
#ifdef __linux__
    struct statfs info;
    if (fstatfs(fd, &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type))
    {
    case PROC_SUPER_MAGIC: case SYSFS_MAGIC: case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC: case SECURITYFS_MAGIC: case SELINUX_MAGIC:
    case SMACK_MAGIC: case CGROUP_SUPER_MAGIC: case CGROUP2_SUPER_MAGIC:
    case DEVPTS_SUPER_MAGIC: case BPF_FS_MAGIC: case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC: case BINFMTFS_MAGIC: case NSFS_MAGIC:
    case 0x62656570: // configfs
    case 0x65735543: // fusectl
    case 0x19800202: // mqueue
        return true;
    default:
        return false;
    }
#else
    (void)fd;
    return false;
#endif
}

// `relative` followed by `name`; an empty `relative` is the folder itself.
void AppendRelative(std::string& relative, const char* name)
{
    if (relative.empty())
        relative = name;
    else
        AppendName(relative, name);
}


// A folder kept open while folders found in it wait for a thread: they are
// opened relative to it, so renaming or moving it (or anything above it)
// mid-walk cannot make them unreachable. Closed when the last walk or
// pending folder that reaches through it lets go.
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
};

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

} // namespace

namespace
{

class PosixWalk : public NativeWalk
{
public:
    explicit PosixWalk(unsigned threads)
        : m_threads(threads),
          m_pool(threads, [this](PendingFolder&& folder) {
              return WalkPending(std::move(folder));
          })
    {
    }

    FolderTotal Total(const std::string& path, WalkControl* control) override
    {
        FolderTotal result;
        struct stat own;
        if (lstat(path.c_str(), &own) != 0 && !LongPathStat(path, own))
            return result;
        if (S_ISLNK(own.st_mode))
        {
            struct stat target;
            result.isFolder =
                stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
            return result;
        }
        const int fd = OpenFolder(path);
        if (fd < 0)
        {
            if (S_ISDIR(own.st_mode) && !Vanished(errno))
            {
                result.missed = 1;
                Report(control, path, true, errno);
            }
            return result;
        }
        result.isFolder = true;
        if (OnPseudoFileSystem(fd))
        {
            close(fd);
            return result;
        }

        // The calling thread walks the folder it has just opened; what it
        // shares meanwhile the pool takes, and it helps with the rest.
        m_holdBudget = HoldBudget(m_threads);
        m_control = control;
        m_missed = 0;
        result.bytes = m_pool.Run([&] { return Walk(nullptr, path, own.st_dev, fd); });
        result.stopped = Stopped();
        result.missed = m_missed;
        m_control = nullptr;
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

    bool Stopped() const { return m_control && m_control->Stopped(); }

    static void Report(WalkControl* control, const std::string& path, bool folder,
                       int error)
    {
        if (control && control->unreadable)
            control->unreadable(path, folder, error);
    }

    bool Reporting() const { return m_control && m_control->unreadable; }

    // Counts what could not be read at `name` in the folder reached by
    // `relative` from `anchor` (the folder itself without a name), unless
    // the error says it vanished.
    void Missed(const Anchor& anchor, const std::string& relative,
                const char* name, bool folder, int error)
    {
        if (Vanished(error))
            return;
        m_missed.fetch_add(1, std::memory_order_relaxed);
        if (!Reporting())
            return;
        std::string path = WholePath(anchor, relative);
        if (name)
            AppendName(path, name);
        Report(m_control, path, folder, error);
    }

    std::uint64_t WalkPending(PendingFolder&& folder)
    {
        if (Stopped())
            return 0; // left waiting when the walk was stopped
        const int fd = dirio::OpenFolderAt(AnchorFd(folder.anchor),
                                           folder.relative);
        if (fd < 0)
            Missed(folder.anchor, folder.relative, nullptr, true, errno);
        return Walk(std::move(folder.anchor), std::move(folder.relative),
                    folder.parentDevice, fd);
    }

    // Reads the open folder fd, then goes on down into its first subfolder
    // relative to the descriptor; the other subfolders are shared with the
    // pool. `anchor` and `relative` say where fd was reached from. A folder
    // with subfolders left waiting is held open for them while the budget
    // allows; otherwise it is closed once read, and a thread has at most two
    // descriptors of its own open, whatever the depth.
    std::uint64_t Walk(Anchor anchor, std::string relative, dev_t parentDevice,
                       int fd)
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
            if (info.st_dev != parentDevice && OnPseudoFileSystem(fd))
            {
                close(fd);
                break;
            }
            subfolders.clear();
            std::uint64_t entries = 0;
            const std::uint64_t own = ReadFolder(fd, anchor, relative, subfolders, entries);
            bytes += own;
            if (m_control)
                m_control->Count(entries, own);
#ifdef VORLUND_WALK_TEST_HOOKS
            if (testhooks::afterFolderRead)
                testhooks::afterFolderRead(fd);
#endif
            bool held = false;
            if (subfolders.size() > 1 && TryHold())
            {
                anchor = std::make_shared<HeldFolder>(
                    fd, m_held, Reporting() ? WholePath(anchor, relative) : std::string());
                relative.clear();
                held = true;
            }
            int next = -1;
            if (!subfolders.empty())
            {
                Share(anchor, relative, subfolders, info.st_dev);
                next = openat(fd, subfolders.front().c_str(), kOpenFlags);
                if (next < 0)
                    Missed(anchor, relative, subfolders.front().c_str(), true, errno);
                AppendRelative(relative, subfolders.front().c_str());
            }
            if (!held)
                close(fd);
            parentDevice = info.st_dev;
            fd = next;
        }
        return bytes;
    }

    bool TryHold()
    {
        if (m_held.fetch_add(1, std::memory_order_relaxed) < m_holdBudget)
            return true;
        m_held.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }

    // Sums the files of the open folder fd, reached by `relative` from
    // `anchor`; collects the names of its subfolders and counts its entries.
    std::uint64_t ReadFolder(int fd, const Anchor& anchor, const std::string& relative,
                             std::vector<std::string>& subfolders,
                             std::uint64_t& entries)
    {
        std::uint64_t bytes = 0;
        const bool read = ForEachEntry(fd, [&](const char* name, unsigned char type) {
            if (name[0] == '.' &&
                (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                return;
            ++entries;
            switch (type)
            {
            case DT_DIR:
                subfolders.emplace_back(name);
                break;
            case DT_REG:
                bytes += LengthAt(fd, name, AT_SYMLINK_NOFOLLOW, anchor, relative);
                break;
            case DT_LNK:
                bytes += LengthAt(fd, name, 0, anchor, relative);
                break;
            case DT_UNKNOWN:
                bytes += ClassifyUnknown(fd, name, anchor, relative, subfolders);
                break;
            default:
                break;
            }
        });
        if (!read)
            Missed(anchor, relative, nullptr, true, errno);
        return bytes;
    }

    // Length of the regular file `name` in the open folder fd, following a
    // link unless `flags` say not to; 0 for anything else. A dangling link
    // is no file, and nothing is missed for it.
    std::uint64_t LengthAt(int fd, const char* name, int flags, const Anchor& anchor,
                           const std::string& relative)
    {
        struct stat info;
        if (fstatat(fd, name, &info, flags) == 0)
            return S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
        Missed(anchor, relative, name, false, errno);
        return 0;
    }

    // Some file systems give no type with the entry: ask for it.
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
        if (S_ISDIR(info.st_mode))
            subfolders.emplace_back(name);
        else if (S_ISREG(info.st_mode))
            return static_cast<std::uint64_t>(info.st_size);
        else if (S_ISLNK(info.st_mode))
            return LengthAt(fd, name, 0, anchor, relative);
        return 0;
    }

    // Every subfolder but the first, which the caller walks itself; the
    // second is taken first.
    void Share(const Anchor& anchor, const std::string& relative,
               const std::vector<std::string>& subfolders, dev_t device)
    {
        std::vector<PendingFolder> shared;
        for (size_t i = subfolders.size(); i-- > 1;)
        {
            std::string path = relative;
            AppendRelative(path, subfolders[i].c_str());
            shared.push_back({anchor, std::move(path), device});
        }
        m_pool.Share(shared);
    }

    const unsigned m_threads;
    std::atomic<int> m_held{0}; // folders held open now
    std::atomic<std::uint64_t> m_missed{0}; // this total's unread places
    int m_holdBudget = 0;       // how many may be, this total
    WalkControl* m_control = nullptr; // this total's, if any
    WalkPool<PendingFolder> m_pool;
};

} // namespace

std::unique_ptr<NativeWalk> MakeNativeWalk(unsigned threads)
{
    return std::make_unique<PosixWalk>(threads);
}

#else // no openat: every total takes the portable walk

std::unique_ptr<NativeWalk> MakeNativeWalk(unsigned)
{
    return nullptr;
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
