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

unsigned RemoteWalkThreads()
{
    return 64;
}

FolderTotals::FolderTotals(WalkMethod method, unsigned threads)
    : m_native(method == WalkMethod::Native && HaveNativeWalk()), m_threads(threads)
{
}

FolderTotal FolderTotals::Total(const std::string& path, WalkControl* control)
{
    if (!m_native)
        return PortableTotal(path, control);
    const WalkWidth width = m_threads ? WalkWidth{m_threads, m_threads, true}
                                      : WalkWidth{DefaultWalkThreads(),
                                                  RemoteWalkThreads(), false};
    return NativeTotal(path, width, control);
}

} // namespace vorlund
