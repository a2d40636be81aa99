// Paths as POSIX systems take them.
#include "core/text/pathtext.h"

namespace vorlund
{

std::string ExpandHome(const std::string& typed, const std::string& home)
{
    if (home.empty() || typed.empty() || typed[0] != '~' ||
        (typed.size() > 1 && typed[1] != '/'))
        return typed;
    return home + typed.substr(1);
}

} // namespace vorlund
