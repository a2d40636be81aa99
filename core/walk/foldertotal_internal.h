// The walks behind FolderTotals: the platform's native one (one source file
// per platform) and the portable one.
#ifndef VORLUND_CORE_WALK_FOLDERTOTAL_INTERNAL_H
#define VORLUND_CORE_WALK_FOLDERTOTAL_INTERNAL_H

#include "core/walk/foldertotal.h"
#include "core/walk/foldertree.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vorlund
{

FolderTotal PortableTotal(const std::string& path, WalkControl* control);

// How many threads one walk may use: on a local disk, and from the first
// folder on a remote file system on; `fixed` when the caller chose.
struct WalkWidth
{
    unsigned disk;
    unsigned remote;
    bool fixed;
};

// The platform's parallel walk, on the process's walkers; see
// FolderTotals::Totals.
void NativeTotals(const std::vector<std::string>& paths, const WalkWidth& width,
                  WalkControl* control,
                  const std::function<void(std::size_t, const FolderTotal&)>& done,
                  const KeepTree* keep);

// Sizes `count` entries, size(i) answering what entry i counts, and tells
// `control` (when given) of the bytes: after each entry where `remote`,
// each being a wait on the network that the progress should show, else
// once at the end. Answers the bytes. The one way a batch is sized.
template <typename SizeOne>
std::uint64_t SizeEach(std::size_t count, WalkControl* control, bool remote, SizeOne size)
{
    std::uint64_t bytes = 0, told = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        bytes += size(i);
        if (control && remote)
            control->Count(0, bytes - told), told = bytes;
    }
    if (control)
        control->Count(0, bytes - told);
    return bytes;
}

#ifdef VORLUND_WALK_TEST_HOOKS
// Seams for tests, compiled into the tests' build of the walk only.
namespace testhooks
{
// Called by the native walk after each folder has been read and before any
// of its subfolders is opened, on whichever thread read it, with the
// folder's descriptor (-1 on Windows, which has none). Set it between
// totals, never during one.
extern std::function<void(int folder)> afterFolderRead;
// Asked by the Windows walk with each folder's plain path before reading
// it; a code other than 0 makes the read fail with that system error:
// access denied (Wine grants every access), a share that dropped, an I/O
// error, a folder gone.
extern std::function<unsigned long(const std::string& folder)> failFolderRead;
// Called by the scan of a level (folderscan.h) before it lists its folder,
// on the scan's thread, with the folder's path. Set it between scans.
extern std::function<void(const std::string& folder)> beforeListing;
} // namespace testhooks
#endif

} // namespace vorlund

#endif
