/*
 * Pins down how a byte count turns into the text and colour shown for it, with files and folders
 * classed by separate functions. One table drives both functions across their bounds, and a second
 * checks the wording of the count-and-total tail, with and without its at-least mark. The legend
 * is then compared with colours asked of those same two functions, so colour values are written
 * out only in the first table.
 */
#include "core/text/sizeclass.h"

#include <gtest/gtest.h>

namespace
{

using vorlund::Rgb;

struct SizeCase
{
    bool isFolder;
    unsigned long long bytes;
    const char* text;
    Rgb colour;
};

// Every class bound and the sizes on either side of it.
const SizeCase kSizeCases[] = {
    {true, 0, "0.00 MB", {65, 131, 106}},
    {true, 1073741824ULL, "1024.00 MB", {65, 131, 106}},
    {true, 1073741825ULL, "1.00 GB", {160, 0, 0}},
    {true, 10737418240ULL, "10.00 GB", {160, 0, 0}},
    {true, 10737418241ULL, "10.00 GB", {255, 0, 0}},
    {true, 18446744073709551615ULL, "17179869184.00 GB", {255, 0, 0}},
    {false, 0, "   0 B", {138, 138, 138}},
    {false, 1024, "1024 B", {138, 138, 138}},
    {false, 1025, "1.00 KB", {138, 138, 138}},
    {false, 10240, "10.00 KB", {138, 138, 138}},
    {false, 10241, "10.00 KB", {63, 63, 63}},
    {false, 1048576, "1024.00 KB", {63, 63, 63}},
    {false, 1048577, "1.00 MB", {0, 0, 32}},
    {false, 10485760, "10.00 MB", {0, 0, 32}},
    {false, 10485761, "10.00 MB", {0, 0, 96}},
    {false, 104857600, "100.00 MB", {0, 0, 96}},
    {false, 104857601, "100.00 MB", {0, 0, 192}},
    {false, 1073741824ULL, "1024.00 MB", {0, 0, 192}},
    {false, 1073741825ULL, "1.00 GB", {0, 0, 255}},
    {false, 4294967295ULL, "4.00 GB", {0, 0, 255}},
};

TEST(SizeClass, TextsAndColoursAtEveryBound)
{
    for (const SizeCase& c : kSizeCases)
    {
        SCOPED_TRACE(testing::Message() << (c.isFolder ? "folder " : "file ")
                                        << c.bytes);
        const vorlund::SizeClass sizeClass =
            c.isFolder ? vorlund::FolderSizeClass(c.bytes)
                       : vorlund::FileSizeClass(c.bytes);
        EXPECT_EQ(sizeClass.text, c.text);
        EXPECT_TRUE(sizeClass.colour == c.colour);
    }
}

// KB figures carry no decimals here, unlike the class texts: 1025 bytes is "1 KB" in the tail and
// "1.00 KB" there. MB and GB keep two.
TEST(SizeClass, SummaryTailUnits)
{
    // Each with the mark of a level not read in full: before the figure,
    // which then goes without its fill.
    const struct { size_t count; unsigned long long bytes; const char* tail, *atLeast; }
    cases[] = {
        {0, 0, ": 0 items,    0 B total", ": 0 items, \u2265 0 B total"},
        {1, 1024, ": 1 items, 1024 B total", ": 1 items, \u2265 1024 B total"},
        {2, 1025, ": 2 items, 1 KB total", ": 2 items, \u2265 1 KB total"},
        {3, 1048576, ": 3 items, 1024 KB total", ": 3 items, \u2265 1024 KB total"},
        {4, 1048577, ": 4 items, 1.00 MB total", ": 4 items, \u2265 1.00 MB total"},
        {5, 1073741824ULL, ": 5 items, 1024.00 MB total", ": 5 items, \u2265 1024.00 MB total"},
        {6, 1073741825ULL, ": 6 items, 1.00 GB total", ": 6 items, \u2265 1.00 GB total"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(vorlund::SummaryTail(c.count, c.bytes), c.tail);
        // Only the zero row can show the fill going away, "   0 B" becoming "0 B" after the mark;
        // 1024 already takes all four places.
        EXPECT_EQ(vorlund::SummaryTail(c.count, c.bytes, true), c.atLeast);
    }
}

} // namespace

// The legend is the classes' own: one line per class, in the classes'
// order, in the colour a size of that class gets.
TEST(SizeClass, LegendMatchesTheClasses)
{
    // 64 bits wide because 11 * GB is 11811160064, more than 32 bits hold.
    const unsigned long long KB = 1024, MB = KB * KB, GB = MB * KB;
    struct Line { const char* label; vorlund::SizeClass of; };
    const Line expected[] = {
        {"Folder > 10GB", vorlund::FolderSizeClass(11 * GB)},
        {"Folder 1GB - 10GB", vorlund::FolderSizeClass(2 * GB)},
        {"Folder < 1GB", vorlund::FolderSizeClass(0)},
        {"File > 1GB", vorlund::FileSizeClass(2 * GB)},
        {"File 100MB - 1GB", vorlund::FileSizeClass(200 * MB)},
        {"File 10MB - 100MB", vorlund::FileSizeClass(20 * MB)},
        {"File 1MB - 10MB", vorlund::FileSizeClass(2 * MB)},
        {"File 10KB - 1MB", vorlund::FileSizeClass(20 * KB)},
        {"File < 10KB", vorlund::FileSizeClass(5)},
    };
    const std::vector<vorlund::LegendLine> legend = vorlund::Legend();
    // Stops the test on a mismatch, since the loop indexes expected by the legend's length.
    ASSERT_EQ(legend.size(), sizeof expected / sizeof *expected);
    for (size_t i = 0; i < legend.size(); ++i)
    {
        SCOPED_TRACE(expected[i].label);
        EXPECT_STREQ(legend[i].label, expected[i].label);
        EXPECT_EQ(legend[i].colour, expected[i].of.colour);
    }
    // The text goes from B to KB between these two sizes, yet one legend line covers both, so the
    // colour must not change with the unit.
    EXPECT_EQ(vorlund::FileSizeClass(5).colour, vorlund::FileSizeClass(5 * KB).colour);
}
