// vorlund-total [--threads N] FOLDER: prints the folder's recursive total in
// bytes, as the window computes it; --threads sets the walk's threads
// (the program's default otherwise). What could not be read is told on
// standard error, a line for each place in du's words, and makes the exit
// status 1; the total of what could be read is printed all the same. A
// command line it does not take prints the usage on standard error and
// exits 2; --help prints it on standard output.
#include "cli/arguments.h"
#include "cli/commandline.h"
#include "core/walk/foldertotal.h"

#include "core/text/pathtext.h"
#include "core/walk/readfailure.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace
{

// A path as it may be shown on a terminal: control and direction
// characters escaped, undecodable bytes as \xNN, and the doubled separator
// that a path below a root is joined with ("//proc") shown single, as du
// shows it.
std::string Shown(const std::string& path)
{
    std::string tidy;
    for (size_t i = 0; i < path.size(); ++i)
        if (!(i > 1 && path[i] == vorlund::kPathSeparator && tidy.back() == path[i]))
            tidy += path[i];
    return vorlund::EncodeName(vorlund::DisplayName(vorlund::DecodeName(tidy)));
}

const char kUsage[] =
    "usage: vorlund-total [--threads N] FOLDER\n"
    "Prints the total size in bytes of the files below FOLDER, at any depth,\n"
    "as Vorlund counts it: each file and each symbolic link its own length,\n"
    "nothing for folders themselves; a FOLDER that is a link counts the folder\n"
    "it names. Places that cannot be read are named on standard error, and\n"
    "make the exit status 1; the total of the rest is printed all the same.\n"
    "\n"
    "  --threads N  walk with N threads (default: the program's choice)\n"
    "  --help       print this help and exit\n"
    "\n"
    "Exit status: 0 for a whole total, 1 when something could not be read or\n"
    "FOLDER is missing or not a folder, 2 for a command line it does not take.\n";

struct Unreadable
{
    std::string path;
    bool folder;
    int error;
};

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments = vorlund::CommandLine(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(&argument[0]);
    argc = static_cast<int>(pointers.size());
    argv = pointers.data();

    vorlund::FolderArgs args;
    const bool taken = vorlund::ReadFolderArgs(argc, argv, args);
    if (taken && args.help)
    {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!taken)
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const char* folder = args.folder;
    vorlund::FolderTotals totals(vorlund::WalkMethod::Native, args.threads);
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
        // Missing, or not a folder: said as du says it.
        std::fprintf(stderr, "vorlund-total: cannot access '%s': %s\n", Shown(folder).c_str(),
                     vorlund::ErrorText(total.error).c_str());
        return 1;
    }
    // In path order, whichever thread met them first.
    std::sort(unreadable.begin(), unreadable.end(),
              [](const Unreadable& a, const Unreadable& b) { return a.path < b.path; });
    for (const Unreadable& place : unreadable)
        std::fprintf(stderr, "vorlund-total: cannot %s '%s': %s\n",
                     place.folder ? "read directory" : "access",
                     Shown(place.path).c_str(), vorlund::ErrorText(place.error).c_str());
    std::printf("%llu\n", static_cast<unsigned long long>(total.bytes));
    return total.missed == 0 ? 0 : 1;
}
