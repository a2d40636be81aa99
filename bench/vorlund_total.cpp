// vorlund-total FOLDER: prints the folder's recursive total in bytes, as the
// program computes it.
#include "core/foldertotal.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: vorlund-total FOLDER\n");
        return 1;
    }
    vorlund::FolderTotals totals;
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
