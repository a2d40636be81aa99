#include "core/walk/readfailure.h"

#include <cerrno>
#include <cstring>

namespace vorlund
{

bool EntryVanished(int error)
{
    // ENOTDIR: a folder replaced by a file; ELOOP: by a link, which a
    // folder opened without following links refuses.
    return error == ENOENT || error == ENOTDIR || error == ELOOP;
}

bool EntryVanished(const std::error_code& error)
{
    return (error.category() == std::generic_category() ||
            error.category() == std::system_category()) &&
           EntryVanished(error.value());
}

} // namespace vorlund

namespace vorlund
{

std::string ErrorText(int error)
{
    char text[256] = "";
#if (_POSIX_C_SOURCE >= 200112L) && !defined(_GNU_SOURCE)
    if (strerror_r(error, text, sizeof text) != 0)
        return "error " + std::to_string(error);
    return text;
#else
    return strerror_r(error, text, sizeof text); // the GNU form
#endif
}

} // namespace vorlund
