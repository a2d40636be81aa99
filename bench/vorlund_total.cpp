// vorlund-total [--threads N] FOLDER: prints the folder's recursive total in
// bytes, as the program computes it; --threads sets the walk's threads
// (the program's default otherwise). What could not be read is told on
// standard error, a line for each place in du's words, and makes the exit
// status 1; the total of what could be read is printed all the same.
#include "bench/folderargs.h"
#include "core/foldertotal.h"

#include "core/pathtext.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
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

namespace
{

// The system's words for an error of the walk.
std::string ErrorText(int error)
{
#ifdef _WIN32
    if (error == ERROR_ACCESS_DENIED)
        return "Permission denied";
    char text[256] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
    std::string words = text;
    while (!words.empty() && std::strchr("\r\n. ", words.back()))
        words.pop_back();
    return words.empty() ? "error " + std::to_string(error) : words;
#else
    return std::strerror(error);
#endif
}

// A path as it may be shown on a terminal: control and direction
// characters escaped, undecodable bytes as \xNN.
std::string Shown(const std::string& path)
{
    return vorlund::EncodeName(vorlund::DisplayName(vorlund::DecodeName(path)));
}

struct Unreadable
{
    std::string path;
    bool folder;
    int error;
};

} // namespace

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
    std::mutex mutex;
    std::vector<Unreadable> unreadable;
    vorlund::WalkControl control;
    control.unreadable = [&](const std::string& path, bool isFolder, int error) {
        std::lock_guard<std::mutex> lock(mutex);
        unreadable.push_back({path, isFolder, error});
    };
    const vorlund::FolderTotal total = totals.Total(folder, &control);
    if (!total.isFolder && total.missed == 0)
    {
        std::fprintf(stderr, "vorlund-total: %s: not a folder that can be opened\n",
                     Shown(folder).c_str());
        return 1;
    }
    // In path order, whichever thread met them first.
    std::sort(unreadable.begin(), unreadable.end(),
              [](const Unreadable& a, const Unreadable& b) { return a.path < b.path; });
    for (const Unreadable& place : unreadable)
        std::fprintf(stderr, "vorlund-total: cannot %s '%s': %s\n",
                     place.folder ? "read directory" : "access",
                     Shown(place.path).c_str(), ErrorText(place.error).c_str());
    std::printf("%llu\n", static_cast<unsigned long long>(total.bytes));
    return total.missed == 0 ? 0 : 1;
}
