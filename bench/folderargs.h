// The command line of the walk benchmarks: [--threads N] FOLDER.
#ifndef VORLUND_BENCH_FOLDERARGS_H
#define VORLUND_BENCH_FOLDERARGS_H

#include "core/foldertotal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Reads `argv` into `threads` (the program's default unless given) and
// `folder` (points into argv). Prints the usage under `name` and returns
// false when the line is not of that form.
inline bool ReadFolderArgs(const char* name, int argc, char** argv,
                           unsigned& threads, const char*& folder)
{
    threads = vorlund::DefaultWalkThreads();
    if (argc == 4 && std::strcmp(argv[1], "--threads") == 0)
    {
        threads = static_cast<unsigned>(std::atoi(argv[2]));
        argv += 2;
        argc -= 2;
    }
    if (argc != 2 || threads == 0)
    {
        std::fprintf(stderr, "usage: %s [--threads N] FOLDER\n", name);
        return false;
    }
    folder = argv[1];
    return true;
}

#endif
