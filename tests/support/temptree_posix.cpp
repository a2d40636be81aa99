/*
 * Builds and removes a test's temporary folder on POSIX systems. Folders and files are made by
 * walking from the root one name at a time, each call relative to the descriptor of the folder
 * above, so the length of the whole path does not matter; links and fifos are made by full path
 * once their parent folder is there. The destructor takes the tree down in the same
 * descriptor-relative way. Failures while building are reported to the running test through
 * ADD_FAILURE instead of being returned.
 */
#include "support/temptree.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// Removes a tree relative to descriptors, without recursion, so that no
// depth or path length stops it. Permissions are restored on the way down.
void RemoveTree(const std::string& root)
{
    // An open folder on the way down and its name in the level beneath it on the stack. The root's
    // name stays empty, as it is removed by path.
    struct Level { int fd; std::string name; };
    std::vector<Level> stack;
    chmod(root.c_str(), 0700);
    int top = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (top < 0)
        return;
    stack.push_back({top, ""});
    while (!stack.empty())
    {
        const int fd = stack.back().fd;
        // The copy shares the folder's read position, which an earlier
        // pass left at the end: each pass reads the folder from its start.
        lseek(fd, 0, SEEK_SET);
        // closedir also closes the descriptor the listing was made from, so it gets a duplicate;
        // fd must stay open for the openat and unlinkat calls that follow.
        DIR* listing = fdopendir(dup(fd));
        std::string subfolder;
        while (const dirent* entry = listing ? readdir(listing) : nullptr)
        {
            const char* name = entry->d_name;
            if (!std::strcmp(name, ".") || !std::strcmp(name, ".."))
                continue;
            struct stat info;
            // Without following links, a link to a folder is not taken for a folder: it is
            // unlinked and its target left alone.
            if (fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISDIR(info.st_mode))
            {
                // The name is copied because the entry's storage goes with closedir. One subfolder
                // is taken per pass; this folder is read again once that one is gone.
                subfolder = name;
                break;
            }
            unlinkat(fd, name, 0);
        }
        if (listing)
            closedir(listing);
        if (!subfolder.empty())
        {
            fchmodat(fd, subfolder.c_str(), 0700, 0);
            const int child = openat(fd, subfolder.c_str(),
                                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            if (child >= 0)
            {
                stack.push_back({child, subfolder});
                continue;
            }
        }
        // The name is copied before the pop destroys it, since the folder is removed through its
        // parent's descriptor. For root/a/b the stack grows to root, a, b; b is removed through a,
        // then a is read again and removed through root.
        const std::string name = stack.back().name;
        close(fd);
        stack.pop_back();
        if (!stack.empty())
            unlinkat(stack.back().fd, name.c_str(), AT_REMOVEDIR);
    }
    rmdir(root.c_str());
}

// "a/b/f" gives "a/b"; a name without a slash gives the empty string, for which Folder makes
// nothing.
std::string Parent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

TempTree::TempTree()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") +
                          "/vorlund-test-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable, terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        ADD_FAILURE() << "mkdtemp failed: " << std::strerror(errno);
    m_root = buffer.data();
}

TempTree::~TempTree()
{
    RemoveTree(m_root);
}

std::string TempTree::Path(const std::string& relative) const
{
    return relative.empty() ? m_root : m_root + "/" + relative;
}

namespace
{

// Opens the folder `relative` below `root`, made as needed, a level at a
// time: no path length stops it. -1 when that fails (told).
int OpenMade(const std::string& root, const std::string& relative)
{
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    // For "a/b" the first pass takes "a" and sets start to 2, the second takes "b" and sets it to
    // 4, past the size of 3, which ends the loop. An empty path returns the root itself.
    for (size_t start = 0; fd >= 0 && start < relative.size();)
    {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string name = relative.substr(start, end - start);
        start = end + 1;
        // A leading or doubled slash gives an empty name, which is skipped.
        if (name.empty())
            continue;
        // A folder already there is fine: entries made one after another share their parents.
        if (mkdirat(fd, name.c_str(), 0755) != 0 && errno != EEXIST)
            ADD_FAILURE() << "mkdir " << relative << ": " << std::strerror(errno);
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
    }
    if (fd < 0)
        ADD_FAILURE() << "folder " << relative << ": " << std::strerror(errno);
    return fd;
}

} // namespace

void TempTree::Folder(const std::string& relative) const
{
    const int fd = OpenMade(m_root, relative);
    if (fd >= 0)
        close(fd);
}

void TempTree::File(const std::string& relative, unsigned long long length) const
{
    const size_t slash = relative.rfind('/');
    const int folder = OpenMade(m_root, slash == std::string::npos ? "" : relative.substr(0, slash));
    if (folder < 0)
        return;
    const std::string name = slash == std::string::npos ? relative : relative.substr(slash + 1);
    // An existing file is emptied first, so asking again for the same name gives it the new
    // length.
    const int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // ftruncate sets the length without writing data; the content reads as zeros.
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(length)) != 0)
        ADD_FAILURE() << "file " << relative << ": " << std::strerror(errno);
    if (fd >= 0)
        close(fd);
    close(folder);
}

void TempTree::Link(const std::string& relative, const std::string& target) const
{
    Folder(Parent(relative));
    if (symlink(target.c_str(), Path(relative).c_str()) != 0)
        ADD_FAILURE() << "symlink " << relative << ": " << std::strerror(errno);
}

bool TempTree::FolderLink(const std::string& relative, const std::string& target) const
{
    Link(relative, target);
    return true;
}

void TempTree::Fifo(const std::string& relative) const
{
    Folder(Parent(relative));
    if (mkfifo(Path(relative).c_str(), 0644) != 0)
        ADD_FAILURE() << "mkfifo " << relative << ": " << std::strerror(errno);
}

void TempTree::Chain(const std::string& relative, int depth,
                     const std::string& name, unsigned long long fileLength) const
{
    // Only this starting folder is opened by its path, so `relative` itself must fit the path
    // limit; the levels below need not.
    Folder(relative);
    int fd = open(Path(relative).c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; fd >= 0 && level < depth; ++level)
    {
        // Unlike in OpenMade, an existing folder is a failure here: a chain has to be new.
        if (mkdirat(fd, name.c_str(), 0755) != 0)
        {
            ADD_FAILURE() << "chain level " << level << ": " << std::strerror(errno);
            break;
        }
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        // The parent is closed once the child has been opened, so the number of open descriptors
        // does not grow with the depth.
        close(fd);
        fd = next;
        const int file = fd < 0 ? -1 : openat(fd, "f", O_WRONLY | O_CREAT, 0644);
        if (file < 0 || ftruncate(file, static_cast<off_t>(fileLength)) != 0)
        {
            ADD_FAILURE() << "chain level " << level << ": " << std::strerror(errno);
            break;
        }
        close(file);
    }
    if (fd >= 0)
        close(fd);
}

bool PermissionsApply()
{
    // Found out by trying, not from the user id, because capabilities decide whether mode 0 keeps
    // a process out. The probe's destructor can still remove the folder, as it is left empty.
    TempTree probe;
    probe.Folder("closed");
    chmod(probe.Path("closed").c_str(), 0);
    const int fd = open(probe.Path("closed").c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0)
        close(fd);
    return fd < 0;
}
