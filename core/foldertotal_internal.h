// The walks behind FolderTotals: the platform's native one (one source file
// per platform) and the portable one.
#ifndef VORLUND_CORE_FOLDERTOTAL_INTERNAL_H
#define VORLUND_CORE_FOLDERTOTAL_INTERNAL_H

#include "core/foldertotal.h"

#include <functional>
#include <memory>

namespace vorlund
{

FolderTotal PortableTotal(const std::string& path, WalkControl* control);

// One platform's parallel walk; it keeps its threads between totals.
class NativeWalk
{
public:
    virtual ~NativeWalk() = default;
    // See FolderTotals::Total.
    virtual FolderTotal Total(const std::string& path, WalkControl* control) = 0;
};

// The platform's walk on `threads` threads (at least 1); null where the
// platform has none and the portable walk stands in.
std::unique_ptr<NativeWalk> MakeNativeWalk(unsigned threads);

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
// it; true makes the read fail as access denied (Wine grants every access).
extern std::function<bool(const std::string& folder)> refuseFolderRead;
} // namespace testhooks
#endif

} // namespace vorlund

#endif
