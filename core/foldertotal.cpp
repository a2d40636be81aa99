// What every platform shares of the folder totals: the choice of walk and
// the number of threads.
#include "core/foldertotal.h"

#include "core/foldertotal_internal.h"

#include <algorithm>
#include <thread>

namespace vorlund
{

#ifdef VORLUND_WALK_TEST_HOOKS
namespace testhooks
{
std::function<void(int)> afterFolderRead;
std::function<bool(const std::string&)> refuseFolderRead;
}
#endif

unsigned DefaultWalkThreads()
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp(cores * 8, 8u, 32u);
}

FolderTotals::FolderTotals(WalkMethod method, unsigned threads)
    : m_method(method), m_threads(std::max(1u, threads))
{
}

FolderTotals::~FolderTotals() = default;

FolderTotal FolderTotals::Total(const std::string& path, WalkControl* control)
{
    if (m_method == WalkMethod::Native)
    {
        if (!m_walk && !m_noNativeWalk)
        {
            m_walk = MakeNativeWalk(m_threads);
            m_noNativeWalk = !m_walk;
        }
        if (m_walk)
            return m_walk->Total(path, control);
    }
    return PortableTotal(path, control);
}

} // namespace vorlund
