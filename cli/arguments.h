// The command line of vorlund-total and of the walk benchmarks:
// [--threads N] FOLDER, or --help.
#ifndef VORLUND_CLI_ARGUMENTS_H
#define VORLUND_CLI_ARGUMENTS_H

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vorlund
{

struct FolderArgs
{
    unsigned threads = 0;         // 0: the program's default
    const char* folder = nullptr; // points into argv
    bool help = false;            // --help was asked for
};

// Reads `argv` into `args`. False when the line is not of the form
// [--threads N] FOLDER or --help; `args.help` tells --help apart.
inline bool ReadFolderArgs(int argc, char** argv, FolderArgs& args)
{
    for (int i = 1; i < argc; ++i)
    {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)
        {
            args.help = true;
            return argc == 2;
        }
        if (std::strcmp(arg, "--threads") == 0)
        {
            if (i + 1 >= argc)
                return false;
            char* end = nullptr;
            const unsigned long n = std::strtoul(argv[++i], &end, 10);
            if (!*argv[i] || *end || n == 0 || n > 1024)
                return false;
            args.threads = static_cast<unsigned>(n);
            continue;
        }
        if (std::strcmp(arg, "--") == 0 && i + 2 == argc && !args.folder)
        {
            args.folder = argv[i + 1];
            return true;
        }
        if (arg[0] == '-' && arg[1] != '\0')
            return false; // an option this program does not know
        if (args.folder)
            return false; // one folder only
        args.folder = arg;
    }
    return args.folder != nullptr;
}

} // namespace vorlund

#endif
