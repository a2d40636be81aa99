#include "core/walk/heldfolders_posix.h"

#include "core/text/pathtext.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace vorlund
{

HeldFolder::HeldFolder(int fd, std::atomic<int>& count, std::string path)
    : m_fd(fd), m_count(count), m_path(std::move(path))
{
}

HeldFolder::~HeldFolder()
{
    close(m_fd);
    m_count.fetch_sub(1, std::memory_order_relaxed);
}

std::string WholePath(const Anchor& anchor, const std::string& relative)
{
    if (!anchor)
        return relative;
    std::string path = anchor->Path();
    if (!relative.empty())
        AppendName(path, relative.c_str());
    return path;
}

// Each thread also has up to two descriptors open while it walks, and the
// process the walk runs in (the GUI toolkit, the caller's own listing) needs
// descriptors of its own: held folders get half of what the limit leaves
// after those, so a walk never starves its process. Beyond the budget
// pending folders are reached by their path from the nearest held folder,
// which is exact on a still tree. The cap keeps the kernel's share small
// where the limit is huge; holding is needed only along the chains of
// folders with waiting siblings, a few per level of depth.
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

HeldFolders::HeldFolders(unsigned threads) : m_budget(HoldBudget(threads))
{
}

Anchor HeldFolders::TryHold(int fd, std::string path)
{
    if (m_held.fetch_add(1, std::memory_order_relaxed) < m_budget)
        return std::make_shared<HeldFolder>(fd, m_held, std::move(path));
    m_held.fetch_sub(1, std::memory_order_relaxed);
    return nullptr;
}

Anchor HeldFolders::Hold(int fd, std::string path)
{
    m_held.fetch_add(1, std::memory_order_relaxed);
    return std::make_shared<HeldFolder>(fd, m_held, std::move(path));
}

} // namespace vorlund
