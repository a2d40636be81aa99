// read-folders [--threads N] FOLDER: reads every folder below FOLDER once,
// as the walk does (same pool, same reads), but sizes no file; prints how
// many folders it read. Its cold time is the floor under any exact total:
// every folder has to be read, whatever else a walk does. It is kept simple:
// each folder is opened by its whole path, and only entries typed as
// folders are followed (the benchmark's file system types every entry).
// The lookups of the folders above cost little: they are cached by then,
// and the whole program takes under a quarter of its cold time warm.
#include "cli/arguments.h"
#include "core/walk/dirio.h"
#include "core/walk/foldertotal.h"
#include "core/walk/walkpool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using Pool = vorlund::WalkJob<std::string>;

// Reads the folder at `path`, hands its subfolders to the pool; 1 when it
// could be read.
std::uint64_t ReadOne(Pool& pool, const std::string& path)
{
    const int fd = vorlund::dirio::OpenFolder(path);
    if (fd < 0)
        return 0;
    std::vector<std::string> subfolders;
    vorlund::dirio::ForEachEntry(fd, [&](const char* name, unsigned char type) {
        if (type == DT_DIR)
            subfolders.push_back(path + '/' + name);
        return true;
    });
    close(fd);
    pool.Share(subfolders);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    vorlund::FolderArgs args;
    if (!vorlund::ReadFolderArgs(argc, argv, args) || args.help)
    {
        std::fprintf(stderr, "usage: read-folders [--threads N] FOLDER\n");
        return 2;
    }
    const char* folder = args.folder;
    const unsigned threads = args.threads ? args.threads : vorlund::DefaultWalkThreads();
    Pool* self = nullptr; // the walk shares through the job it runs in
    Pool pool(threads, [&](std::string&& path) { return ReadOne(*self, path); });
    self = &pool;
    const std::string root = folder;
    const std::uint64_t read = pool.Run([&] { return ReadOne(pool, root); });
    if (read == 0)
    {
        std::fprintf(stderr, "read-folders: %s: not a folder that can be opened\n",
                     folder);
        return 1;
    }
    std::printf("%llu\n", static_cast<unsigned long long>(read));
    return 0;
}
