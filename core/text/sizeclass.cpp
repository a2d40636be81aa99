/*
 * Sorts a byte count into a class by scanning a table from its largest bound down, then takes
 * colour, size text and legend label from the line found. Colours, texts and the legend are all
 * read from the same two constant tables, so a changed line changes them together. The summary
 * tail picks its unit by its own comparisons, apart from the tables.
 */
#include "core/text/sizeclass.h"

#include <cstdio>

namespace vorlund
{

namespace
{

const std::uint64_t KB = 1024;
const std::uint64_t MB = KB * 1024;
const std::uint64_t GB = MB * 1024;

// One line of a class table: sizes above `above` take this line, the first
// match from the top; `unit` scales the size for `format`. `legend` names
// the class in the legend; a line without one belongs to the class above.
struct ClassLine
{
    std::uint64_t above;
    Rgb colour;
    // Must take exactly one double, as Format passes nothing else.
    const char* format;
    std::uint64_t unit;
    // Handed out as a bare pointer, so it has to outlive every result; string literals do.
    const char* legend;
};

const ClassLine kFolderClasses[] = {
    {10 * GB, {255, 0, 0}, "%4.2f GB", GB, "Folder > 10GB"},
    {GB, {160, 0, 0}, "%4.2f GB", GB, "Folder 1GB - 10GB"},
    {0, {65, 131, 106}, "%4.2f MB", MB, "Folder < 1GB"}, // every size from 0 up
};

// Bounds must fall from line to line, or an earlier line would hide a later one.
const ClassLine kFileClasses[] = {
    {GB, {0, 0, 255}, "%4.2f GB", GB, "File > 1GB"},
    {100 * MB, {0, 0, 192}, "%4.2f MB", MB, "File 100MB - 1GB"},
    {10 * MB, {0, 0, 96}, "%4.2f MB", MB, "File 10MB - 100MB"},
    {MB, {0, 0, 32}, "%4.2f MB", MB, "File 1MB - 10MB"},
    {10 * KB, {63, 63, 63}, "%4.2f KB", KB, "File 10KB - 1MB"},
    {KB, {138, 138, 138}, "%4.2f KB", KB, "File < 10KB"},
    {0, {138, 138, 138}, "%4.0f B", 1, nullptr},
};

std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The last line is never tested, so it catches whatever the others refuse, 0 included. A file of
// exactly 1024 bytes is not above KB and ends there, as "1024 B".
template <size_t N>
const ClassLine& LineOf(const ClassLine (&lines)[N], std::uint64_t bytes)
{
    size_t i = 0;
    while (i + 1 < N && !(bytes > lines[i].above))
        ++i;
    return lines[i];
}

template <size_t N>
SizeClass Classify(const ClassLine (&lines)[N], std::uint64_t bytes)
{
    const ClassLine* line = &LineOf(lines, bytes);
    const double value = static_cast<double>(bytes) / static_cast<double>(line->unit);
    // A line without a label of its own is in the class of the line above.
    const ClassLine* labelled = line;
    // Stops only at a label, so a table's first line must have one. 500 bytes match the last file
    // line and step back once, to "File < 10KB".
    while (!labelled->legend)
        --labelled;
    return {line->colour, Format(line->format, value), labelled->legend};
}

template <size_t N>
void AddLegend(const ClassLine (&lines)[N], std::vector<LegendLine>& legend)
{
    for (const ClassLine& line : lines)
        if (line.legend)
            legend.push_back({line.legend, line.colour});
}

} // namespace

std::vector<LegendLine> Legend()
{
    std::vector<LegendLine> legend;
    AddLegend(kFolderClasses, legend);
    AddLegend(kFileClasses, legend);
    return legend;
}

SizeClass FolderSizeClass(std::uint64_t bytes)
{
    return Classify(kFolderClasses, bytes);
}

SizeClass FileSizeClass(std::uint64_t bytes)
{
    return Classify(kFileClasses, bytes);
}

Rgb ClassColour(bool folder, std::uint64_t bytes)
{
    return folder ? LineOf(kFolderClasses, bytes).colour : LineOf(kFileClasses, bytes).colour;
}

std::string SummaryTail(std::size_t count, std::uint64_t bytes, bool atLeast)
{
    const char* format;
    double value = static_cast<double>(bytes);
    // Strictly above, as in the tables: exactly 1 GB reads "1024.00 MB".
    if (bytes > GB)
        format = ": %d items, %4.2f GB total", value /= GB;
    else if (bytes > MB)
        format = ": %d items, %3.2f MB total", value /= MB;
    else if (bytes > KB)
        format = ": %d items, %1.0f KB total", value /= KB;
    else
        format = ": %d items, %4.0f B total";
    char text[96];
    std::snprintf(text, sizeof text, format, static_cast<int>(count), value);
    std::string tail = text;
    if (atLeast)
    {
        // The first ", " is the one after "items", since %d writes no commas. Padding from there
        // to the first digit is replaced: ",    5 B" becomes ", ≥ 5 B". Without padding the mark
        // is just inserted.
        const std::size_t figure = tail.find(", ") + 2;
        const std::size_t digits = tail.find_first_not_of(' ', figure);
        tail.replace(figure, digits - figure, "\xE2\x89\xA5 "); // U+2265
    }
    return tail;
}

} // namespace vorlund
