// make-bench-tree ROOT FOLDERS FILES MAXBYTES [SEED]: writes a tree of
// FOLDERS folders holding FILES files of 0 to MAXBYTES bytes, always the same
// for the same arguments. With --flat first, ROOT itself holds all the files,
// named with 15 to 55 random letters, and FOLDERS - 1 empty subfolders; with
// --flat=STYLE, named in a style that real folders have:
//   camera:  IMG_000001.JPG ..., every name of one width;
//   scripts: CJK, Cyrillic, accented Latin and emoji names in turn;
//   growing: file-000001-x.dat ..., 0 to 40 x, so that a name of each
//            width comes again and again.
// Files are sparse (truncated to their length), so the tree is quick to
// write and takes little disk, while every length and every folder is real
// to a walk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::string style;
    const bool flat = argc > 1 && std::string(argv[1]).rfind("--flat", 0) == 0;
    if (flat)
    {
        const std::string option = argv[1];
        style = option.size() > 7 ? option.substr(7) : "random";
        ++argv, --argc;
    }
    if (argc < 5)
    {
        std::fprintf(stderr, "usage: make-bench-tree [--flat[=camera|scripts|growing]] "
                             "ROOT FOLDERS FILES MAXBYTES [SEED]\n");
        return 1;
    }
    const std::string root = argv[1];
    const long folders = std::atol(argv[2]);
    const long files = std::atol(argv[3]);
    const long maxBytes = std::atol(argv[4]);
    std::mt19937_64 random(argc > 5 ? std::atol(argv[5]) : 1);

    if (mkdir(root.c_str(), 0755) != 0)
    {
        std::perror(root.c_str());
        return 1;
    }
    // Each new folder goes under a folder chosen at random among those made
    // so far: a bushy tree about a dozen levels deep.
    std::vector<std::string> paths{root};
    for (long i = 1; i < folders; ++i)
    {
        std::string path = paths[flat ? 0 : random() % paths.size()] + "/d" +
                           std::to_string(i);
        if (mkdir(path.c_str(), 0755) != 0)
        {
            std::perror(path.c_str());
            return 1;
        }
        paths.push_back(std::move(path));
    }
    // Flat folders get names of 15 to 55 characters, as people's files have.
    const auto name = [&](long i) {
        char number[24];
        std::snprintf(number, sizeof number, "%06ld", i);
        if (style == "camera")
            return std::string("IMG_") + number + ".JPG";
        if (style == "growing")
            return std::string("file-") + number + "-" + std::string(i % 41, 'x') + ".dat";
        if (style == "scripts")
        {
            static const char* const kinds[][2] = {
                {"\xE7\x85\xA7\xE7\x89\x87-", ".jpg"},                          // 照片
                {"\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82-", ".pdf"},        // Отчёт
                {"R\xC3\xA9sum\xC3\xA9-\xC3\xA9l\xC3\xA8ve-", ".odt"},           // Résumé-élève
                {"\xF0\x9F\x8E\x89 f\xC3\xAAte ", " \xF0\x9F\x8E\x82.mp4"},   // 🎉 fête … 🎂
            };
            const auto& kind = kinds[i % 4];
            return std::string(kind[0]) + number + kind[1];
        }
        std::string name = "f" + std::to_string(i) + ".dat";
        if (!flat)
            return name;
        static const char letters[] = "abcdefghijklmnopqrstuvwxyz_-ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        const size_t length = 15 + random() % 41;
        while (name.size() < length)
            name.insert(name.size() - 4, 1, letters[random() % (sizeof letters - 1)]);
        return name;
    };
    unsigned long long total = 0;
    for (long i = 0; i < files; ++i)
    {
        const std::string path = paths[flat ? 0 : random() % paths.size()] + "/" + name(i);
        const long length = static_cast<long>(random() % (maxBytes + 1));
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ftruncate(fd, length) != 0)
        {
            std::perror(path.c_str());
            return 1;
        }
        close(fd);
        total += length;
    }
    std::printf("%llu\n", total);
    return 0;
}
