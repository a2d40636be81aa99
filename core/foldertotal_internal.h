// The two walks behind FolderTotals.
#ifndef VORLUND_CORE_FOLDERTOTAL_INTERNAL_H
#define VORLUND_CORE_FOLDERTOTAL_INTERNAL_H

#include "core/foldertotal.h"

#include <functional>

namespace vorlund
{

FolderTotal PortableTotal(const std::string& path);

#ifdef VORLUND_WALK_TEST_HOOKS
// Seams for tests, compiled into the tests' build of the walk only.
namespace testhooks
{
// Called by the native walk with each folder's descriptor after the folder
// has been read and before any of its subfolders is opened, on whichever
// thread read it. Set it between totals, never during one.
extern std::function<void(int folder)> afterFolderRead;
} // namespace testhooks
#endif

} // namespace vorlund

#endif
