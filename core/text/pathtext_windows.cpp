// Paths as Windows takes them.
#include "core/text/pathtext.h"

namespace vorlund
{

std::string ExpandHome(const std::string& typed, const std::string&)
{
    return typed; // "~" is no home folder to Windows' own programs
}

} // namespace vorlund
