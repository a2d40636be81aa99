// vorlund-total [--threads N] FOLDER: prints the folder's recursive total in
// bytes, as the program computes it; --threads sets the walk's threads
// (the program's default otherwise).
#include "core/foldertotal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    unsigned threads = vorlund::DefaultWalkThreads();
    if (argc == 4 && std::strcmp(argv[1], "--threads") == 0)
    {
        threads = static_cast<unsigned>(std::atoi(argv[2]));
        argv += 2;
        argc -= 2;
    }
    if (argc != 2 || threads == 0)
    {
        std::fprintf(stderr, "usage: vorlund-total [--threads N] FOLDER\n");
        return 1;
    }
    vorlund::FolderTotals totals(vorlund::WalkMethod::Native, threads);
    const vorlund::FolderTotal total = totals.Total(argv[1]);
    if (!total.isFolder)
    {
        std::fprintf(stderr, "vorlund-total: %s: not a folder that can be opened\n",
                     argv[1]);
        return 1;
    }
    std::printf("%llu\n", static_cast<unsigned long long>(total.bytes));
    return 0;
}
