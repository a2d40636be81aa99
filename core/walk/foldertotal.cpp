// What every platform shares of the folder totals: the choice of walk and
// the number of threads.
#include "core/walk/foldertotal.h"

#include "core/walk/foldertotal_internal.h"

#include <algorithm>
#include <thread>

namespace vorlund
{

#ifdef VORLUND_WALK_TEST_HOOKS
namespace testhooks
{
std::function<void(int)> afterFolderRead;
std::function<unsigned long(const std::string&)> failFolderRead;
std::function<void(const std::string&)> beforeListing;
}
#endif

const WalkTuning& TuningFor(bool remote)
{
    // hardware_concurrency may answer 0 when the count is unknown; the max takes that as one core,
    // so 0 or 1 gives 8 threads, 2 gives 16, and 4 or more stop at 32. Worked out once, on the
    // first call.
    static const WalkTuning disk{
        std::clamp(std::max(1u, std::thread::hardware_concurrency()) * 8, 8u, 32u), 2048, 1024,
        512};
    static const WalkTuning share{64, 32, 32, 32};
    return remote ? share : disk;
}

unsigned DefaultWalkThreads()
{
    return TuningFor(false).threads;
}

unsigned RemoteWalkThreads()
{
    return TuningFor(true).threads;
}

FolderTotals::FolderTotals(WalkMethod method, unsigned threads)
    : m_native(method == WalkMethod::Native), m_threads(threads)
{
}

FolderTotal FolderTotals::Total(const std::string& path, WalkControl* control)
{
    FolderTotal result;
    // The local can be captured by reference because Totals returns only after `done` has run.
    Totals({path}, control, [&result](std::size_t, const FolderTotal& total) { result = total; });
    return result;
}

void FolderTotals::Totals(const std::vector<std::string>& paths, WalkControl* control,
                          const std::function<void(std::size_t, const FolderTotal&)>& done,
                          const KeepTree* keep)
{
    if (!m_native)
    {
        // A stop does not end this loop: each path left still gets its `done` call, on the calling
        // thread.
        for (std::size_t i = 0; i < paths.size(); ++i)
            done(i, PortableTotal(paths[i], control));
        return;
    }
    // A caller's 4 becomes {4, 4, true}, and `fixed` then keeps the walk from widening on a remote
    // file system.
    const WalkWidth width = m_threads ? WalkWidth{m_threads, m_threads, true}
                                      : WalkWidth{DefaultWalkThreads(),
                                                  RemoteWalkThreads(), false};
    // A `keep` without a tree is passed as null, so the walk keeps nothing.
    NativeTotals(paths, width, control, done, keep && keep->tree ? keep : nullptr);
}

} // namespace vorlund
