// The two walks behind FolderTotals.
#ifndef VORLUND_CORE_FOLDERTOTAL_INTERNAL_H
#define VORLUND_CORE_FOLDERTOTAL_INTERNAL_H

#include "core/foldertotal.h"

namespace vorlund
{

FolderTotal PortableTotal(const std::string& path);

} // namespace vorlund

#endif
