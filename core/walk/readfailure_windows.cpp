/*
 * Sorts Windows error codes into vanished entries and real failures, and words them for display;
 * the std::error_code overload defers to the int one for system codes.
 */
#include "core/walk/readfailure.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstring>

namespace vorlund
{

bool EntryVanished(int error)
{
    // ERROR_DIRECTORY: a folder replaced by a file.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
           error == ERROR_DIRECTORY;
}

bool EntryVanished(const std::error_code& error)
{
    // Only this category's values are Windows codes; the int overload would misread errno numbers.
    if (error.category() == std::system_category())
        return EntryVanished(error.value());
    return error == std::errc::no_such_file_or_directory ||
           error == std::errc::not_a_directory;
}

} // namespace vorlund

namespace vorlund
{

std::string ErrorText(int error)
{
    if (error == ERROR_ACCESS_DENIED)
        return "Permission denied";
    char text[256] = "";
    // Inserts stay unexpanded because no arguments are passed for them.
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
    // "The handle is invalid.\r\n" loses its last three characters; a code without text becomes
    // "error" and its number.
    std::string words = text;
    while (!words.empty() && std::strchr("\r\n. ", words.back()))
        words.pop_back();
    return words.empty() ? "error " + std::to_string(error) : words;
}

} // namespace vorlund
