// vorlund-total [--threads N] FOLDER: prints the folder's recursive total in
// bytes, as the program computes it; --threads sets the walk's threads
// (the program's default otherwise).
#include "bench/folderargs.h"
#include "core/foldertotal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include "core/pathtext.h"

#include <windows.h>
#include <shellapi.h>

namespace
{

// The arguments as typed: main's are in the system's code page, which
// cannot hold every name. WTF-8, as the walk takes paths.
std::vector<std::string> Arguments(int, char**)
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; wide && i < count; ++i)
    {
        const std::wstring argument(wide[i]);
        arguments.push_back(vorlund::Wtf8FromUtf16(
            std::u16string(argument.begin(), argument.end())));
    }
    LocalFree(wide);
    return arguments;
}

} // namespace
#else
namespace
{

std::vector<std::string> Arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

} // namespace
#endif

int main(int argc, char** argv)
{
    std::vector<std::string> arguments = Arguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(&argument[0]);
    argc = static_cast<int>(pointers.size());
    argv = pointers.data();

    unsigned threads = 0;
    const char* folder = nullptr;
    if (!ReadFolderArgs("vorlund-total", argc, argv, threads, folder))
        return 1;
    vorlund::FolderTotals totals(vorlund::WalkMethod::Native, threads);
    const vorlund::FolderTotal total = totals.Total(folder);
    if (!total.isFolder)
    {
        std::fprintf(stderr, "vorlund-total: %s: not a folder that can be opened\n",
                     folder);
        return 1;
    }
    std::printf("%llu\n", static_cast<unsigned long long>(total.bytes));
    return 0;
}
