// Size classes and size texts of the inventory list. Sizes are byte counts;
// units are powers of two (1 KB = 1024 bytes, 1 MB = 2^20, 1 GB = 2^30) and
// every bound belongs to the class below it.
#ifndef VORLUND_CORE_TEXT_SIZECLASS_H
#define VORLUND_CORE_TEXT_SIZECLASS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorlund
{

struct Rgb
{
    unsigned char red, green, blue;
    bool operator==(const Rgb& other) const
    {
        return red == other.red && green == other.green && blue == other.blue;
    }
};

// A row's size class: its text colour, its size text, and the legend's
// label of the class ("Folder 1GB - 10GB").
struct SizeClass
{
    Rgb colour;
    std::string text;
    const char* label;
};

// Folders have three classes (shown in MB or GB), files six (B to GB).
SizeClass FolderSizeClass(std::uint64_t bytes);
SizeClass FileSizeClass(std::uint64_t bytes);
// The colour alone, without making the text.
Rgb ClassColour(bool folder, std::uint64_t bytes);

// The legend of the classes: each one's label and colour, folders first,
// each kind from the largest class down. Made from the same table as the
// classes, so that the two always agree.
struct LegendLine
{
    const char* label;
    Rgb colour;
};
std::vector<LegendLine> Legend();

// The summary line's tail for `count` items of `bytes` in all, such as
// ": 3 items, 1.00 MB total"; the caller puts the folder's path in front.
// With `atLeast` (a level that could not be read in full) the total is
// marked as the rows are: ": 3 items, ≥ 1.00 MB total", in UTF-8, the
// figure without the spaces that fill it to its width.
std::string SummaryTail(std::size_t count, std::uint64_t bytes, bool atLeast = false);

} // namespace vorlund

#endif
