// The folders a POSIX walk keeps open while what was found in them waits
// for a thread (subfolders, batches of entries to size): what waits is
// reached relative to them, so renaming or moving one (or anything above
// it) mid-walk cannot make it unreachable. A walk holds only so many, so
// that it never starves its process of descriptors.
#ifndef VORLUND_CORE_WALK_HELDFOLDERS_POSIX_H
#define VORLUND_CORE_WALK_HELDFOLDERS_POSIX_H

#include <fcntl.h>

#include <atomic>
#include <memory>
#include <string>

namespace vorlund
{

class HeldFolders;

// One folder held open; closed when the last task that reaches through it
// lets go.
class HeldFolder
{
public:
    // `path` is the folder's whole path when the walk reports what it could
    // not read, else empty.
    HeldFolder(int fd, std::atomic<int>& count, std::string path);
    ~HeldFolder();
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

inline int AnchorFd(const Anchor& anchor)
{
    return anchor ? anchor->Fd() : AT_FDCWD;
}

// The whole path of the folder reached by `relative` from `anchor`.
std::string WholePath(const Anchor& anchor, const std::string& relative);

// What one walk holds open, within its budget. It outlives every task of
// the walk, and so every folder it holds.
class HeldFolders
{
public:
    // The budget of a walk of `threads` threads (HoldBudget).
    explicit HeldFolders(unsigned threads);

    // Holds the open folder fd, as `path` (see HeldFolder), when the budget
    // allows; null when it does not, and fd stays the caller's.
    Anchor TryHold(int fd, std::string path);
    // Holds it whatever the budget: a thread holds one such folder at most
    // (the one whose entries it shares in batches).
    Anchor Hold(int fd, std::string path);

private:
    std::atomic<int> m_held{0}; // folders held open now
    const int m_budget;
};

// How many folders a walk of `threads` threads may hold open at once (see
// the source for why).
int HoldBudget(unsigned threads);

} // namespace vorlund

#endif
