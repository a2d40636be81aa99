/*
 * Fetches the command line from Windows as UTF-16 and converts it argument by argument.
 */
#include "cli/commandline.h"

#include "core/text/pathtext.h"

#include <windows.h>
#include <shellapi.h>

namespace vorlund
{

std::vector<std::string> CommandLine(int, char**)
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // CommandLineToArgvW answers null on failure; the result is then empty, without even the
    // program's name.
    for (int i = 0; wide && i < count; ++i)
    {
        const std::wstring argument(wide[i]);
        arguments.push_back(Wtf8FromUtf16(std::u16string(argument.begin(), argument.end())));
    }
    LocalFree(wide);
    return arguments;
}

} // namespace vorlund
