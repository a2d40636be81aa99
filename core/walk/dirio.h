// Folder access relative to descriptors, shared by the folder walks and
// listings of Linux (the POSIX sources: on Windows, winpath.h).
#ifndef VORLUND_CORE_WALK_DIRIO_H
#define VORLUND_CORE_WALK_DIRIO_H

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vorlund
{
namespace dirio
{

const int kOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Opens a folder by a path relative to the open folder `base` (AT_FDCWD:
// the working directory; an absolute path ignores it); `flags` are
// kOpenFlags, less O_NOFOLLOW where a link to a folder is to be opened as
// its target. The kernel refuses paths of PATH_MAX bytes or more, so a
// longer one is opened a piece at a time, each piece relative to the folder
// the previous one reached. `base` stays open.
inline int OpenFolderAt(int base, const std::string& path,
                        int flags = kOpenFlags)
{
    if (path.size() < PATH_MAX)
        return openat(base, path.c_str(), flags);

    int owned = -1; // the piece reached so far, when it is not `base`
    size_t start = 0;
    while (path.size() - start >= PATH_MAX)
    {
        const size_t cut = path.rfind('/', start + PATH_MAX - 2);
        if (cut == std::string::npos || cut <= start)
            break;
        const std::string piece = path.substr(start, cut - start);
        const int next = openat(owned >= 0 ? owned : base,
                                piece.empty() ? "/" : piece.c_str(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (owned >= 0)
            close(owned);
        if (next < 0)
            return -1;
        owned = next;
        start = cut + 1;
    }
    const int fd = openat(owned >= 0 ? owned : base, path.c_str() + start, flags);
    if (owned >= 0)
        close(owned);
    return fd;
}

// What an entry counts in a total: its own length for a regular file and
// for a symbolic link (the length of the path it holds, as du counts it:
// never its target's), nothing for anything else (folders, fifos, sockets,
// devices).
inline std::uint64_t OwnLength(const struct stat& info)
{
    return S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)
               ? static_cast<std::uint64_t>(info.st_size)
               : 0;
}

// The kinds of file system a walk tells apart.
enum class FileSystemKind
{
    Disk,   // a local one: what its files report is what they hold
    Pseudo, // a kernel pseudo file system (proc, sysfs and their kin): its
            // files report sizes (/proc/kcore alone about 128 TiB) but hold
            // no disk space, and count 0
    Remote, // a network share: each request may wait on the network, and
            // more of them in flight help
    Fuse,   // a FUSE file system (sshfs, rclone, ...): as remote, and the
            // attributes of an entry come with its lookup
};

inline bool IsRemote(FileSystemKind kind)
{
    return kind == FileSystemKind::Remote || kind == FileSystemKind::Fuse;
}

// The kind of file system of statfs's type `type`; `asked` false when
// statfs failed. One that cannot be asked is taken for a remote one: a
// walk there is slower on a local disk, never stuck behind too few
// requests on a share.
inline FileSystemKind KindOfType(bool asked, unsigned long type)
{
    if (!asked)
        return FileSystemKind::Remote;
    switch (type)
    {
    case PROC_SUPER_MAGIC: case SYSFS_MAGIC: case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC: case SECURITYFS_MAGIC: case SELINUX_MAGIC:
    case SMACK_MAGIC: case CGROUP_SUPER_MAGIC: case CGROUP2_SUPER_MAGIC:
    case DEVPTS_SUPER_MAGIC: case BPF_FS_MAGIC: case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC: case BINFMTFS_MAGIC: case NSFS_MAGIC:
    case 0x62656570: // configfs
    case 0x65735543: // fusectl
    case 0x19800202: // mqueue
        return FileSystemKind::Pseudo;
    case FUSE_SUPER_MAGIC: // sshfs, rclone, s3fs, virtiofs, ...
        return FileSystemKind::Fuse;
    case NFS_SUPER_MAGIC: case SMB_SUPER_MAGIC: case CODA_SUPER_MAGIC:
    case NCP_SUPER_MAGIC: case AFS_SUPER_MAGIC: case V9FS_MAGIC:
    case CIFS_SUPER_MAGIC: case SMB2_SUPER_MAGIC:
    case 0x00C36400: // ceph
    case 0x6B414653: // kafs
    case 0x0BD00BD0: // lustre
    case 0x01161970: // gfs2
    case 0x7461636F: // ocfs2
    case 0x19830326: // orangefs
    case 0x47504653: // gpfs
        return FileSystemKind::Remote;
    default:
        return FileSystemKind::Disk;
    }
}

// The kind of file system the open folder fd is on.
inline FileSystemKind KindOf(int fd)
{
    struct statfs info;
    const bool asked = fstatfs(fd, &info) == 0;
    return KindOfType(asked, asked ? static_cast<unsigned long>(info.f_type) : 0);
}

// The kind of file system of each device a walk meets, asked of the first
// folder seen on it: the others on it are of the same kind. Safe to use
// from every thread of a walk.
class KindsByDevice
{
public:
    // The kind of the device `device`, which the open folder fd is on.
    FileSystemKind Of(int fd, dev_t device)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto& known : m_kinds)
                if (known.first == device)
                    return known.second;
        }
        const FileSystemKind kind = KindOf(fd);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_kinds.emplace_back(device, kind);
        return kind;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<dev_t, FileSystemKind>> m_kinds;
};

// Asks for the kind, size and device of `name` in the open folder fd,
// without following a link. On FUSE (`kind`) it takes the attributes that
// came with the entry's lookup, which finding the name has just made:
// asking the server again is a second request for the same, the one a walk
// there would otherwise make for every file. For "", it asks about fd
// itself, wherever it is, from what the kernel holds: a walk wants its
// device and kind, which no server changes.
inline int StatAt(int fd, const char* name, struct stat& info, FileSystemKind kind)
{
    const int empty = *name ? 0 : AT_EMPTY_PATH;
    if (kind == FileSystemKind::Fuse || empty)
    {
        struct statx got;
        if (statx(fd, name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC | empty,
                  STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_INO, &got) != 0)
            return -1;
        info = {};
        info.st_mode = got.stx_mode;
        info.st_size = static_cast<off_t>(got.stx_size);
        info.st_ino = got.stx_ino;
        info.st_dev = makedev(got.stx_dev_major, got.stx_dev_minor);
        return 0;
    }
    return fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW | empty);
}

// Opens a folder by a path from the working directory (see OpenFolderAt).
inline int OpenFolder(const std::string& path, int flags = kOpenFlags)
{
    return OpenFolderAt(AT_FDCWD, path, flags);
}

// Whether `name` is "." or "..", which no listing visits.
inline bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Calls visit(name, type) for each entry of the open folder fd but "." and
// "..", until it answers false. Reads the entries straight into a per-thread buffer:
// opendir would add an allocation and three system calls per folder. The
// buffer is made by the first read on each thread, not held in static
// thread storage, which every thread of the process (the toolkit's too)
// would clear as it starts.
// Answers false when reading failed (errno tells why); the entries visited
// before stand.
template <typename Visit>
inline bool ForEachEntry(int fd, Visit visit)
{
    struct Entry64
    {
        std::uint64_t inode;
        std::int64_t offset;
        unsigned short length;
        unsigned char type;
        char name[1];
    };
    const std::size_t kBuffer = 64 * 1024;
    static thread_local std::unique_ptr<std::uint64_t[]> held;
    if (!held)
        held.reset(new std::uint64_t[kBuffer / sizeof(std::uint64_t)]);
    char* const buffer = reinterpret_cast<char*>(held.get());
    for (;;)
    {
        const long got = syscall(SYS_getdents64, fd, buffer, kBuffer);
        if (got <= 0)
            return got == 0;
        for (long at = 0; at < got;)
        {
            const Entry64* entry = reinterpret_cast<const Entry64*>(buffer + at);
            at += entry->length;
            if (IsDotOrDotDot(entry->name))
                continue;
            if (!visit(entry->name, entry->type))
                return true;
        }
    }
}

} // namespace dirio
} // namespace vorlund

#endif
