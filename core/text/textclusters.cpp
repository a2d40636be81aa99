#include "core/text/textclusters.h"

#include <algorithm>
#include <iterator>

namespace vorlund
{

namespace
{

struct Range
{
    char32_t first, last;
};

const Range kMarks[] = {
#include "core/text/clustermarks.inc"
};

const char32_t kZeroWidthJoiner = 0x200D;

// Which blocks of 256 code points hold a mark: most names' characters are
// then passed over without a search.
struct MarkBlocks
{
    MarkBlocks()
    {
        for (const Range& range : kMarks)
            for (char32_t block = range.first / 256; block <= range.last / 256; ++block)
                holds[block] = true;
    }
    bool holds[0x110000 / 256] = {};
};

bool IsMark(char32_t c)
{
    static const MarkBlocks blocks;
    if (c < kMarks[0].first || c >= 0x110000 || !blocks.holds[c / 256])
        return false;
    const Range* after = std::upper_bound(
        std::begin(kMarks), std::end(kMarks), c,
        [](char32_t value, const Range& range) { return value < range.first; });
    return after != std::begin(kMarks) && c <= (after - 1)->last;
}

const Range kShapedScripts[] = {
    {0x0600, 0x08FF},   // Arabic, Syriac, Thaana, N'Ko, Samaritan, Mandaic
    {0x0900, 0x0DFF},   // Devanagari to Sinhala
    {0x0E00, 0x109F},   // Thai, Lao, Tibetan, Myanmar
    {0x1780, 0x18AF},   // Khmer, Mongolian
    {0x1A00, 0x1B7F},   // Buginese, Tai Tham, Balinese
    {0xA8E0, 0xA8FF},   // Devanagari Extended
    {0xA980, 0xA9DF},   // Javanese
    {0xAA60, 0xAA7F},   // Myanmar Extended-A
    {0xFB50, 0xFDFF},   // Arabic presentation forms
    {0xFE70, 0xFEFE},
    {0x10D00, 0x10D3F}, // Hanifi Rohingya
    {0x1E900, 0x1E95F}, // Adlam
};

bool IsRegionalIndicator(char32_t c)
{
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

} // namespace

bool ExtendsCluster(char32_t c)
{
    if (c < 0x300)
        return false; // ASCII, Latin-1 and Latin Extended: the common case
    return IsMark(c) || c == kZeroWidthJoiner || c == 0x200C || // ZWNJ
           (c >= 0xFE00 && c <= 0xFE0F) ||                       // variation selectors
           (c >= 0x1F3FB && c <= 0x1F3FF) ||                     // skin tones
           (c >= 0xE0020 && c <= 0xE007F) ||                     // tags
           (c >= 0x1160 && c <= 0x11FF) ||                       // Hangul vowel, final jamo
           (c >= 0xD7B0 && c <= 0xD7FF);
}

bool InShapedScript(char32_t c)
{
    if (c < kShapedScripts[0].first || (c > 0x1B7F && c < 0xA8E0))
        return false; // Latin, Greek, Cyrillic, Hebrew; CJK
    for (const Range& range : kShapedScripts)
        if (c >= range.first && c <= range.last)
            return true;
    return false;
}

bool StandsAlone(char32_t c)
{
    return !ExtendsCluster(c) && !InShapedScript(c) && !IsRegionalIndicator(c);
}

std::size_t PieceEnd(const char32_t* text, std::size_t size, std::size_t start)
{
    if (!InShapedScript(text[start]))
        return ClusterEnd(text, size, start);
    std::size_t end = start + 1;
    for (;;)
    {
        while (end < size && (InShapedScript(text[end]) || ExtendsCluster(text[end])))
            ++end;
        // The spaces between its words too: laid out in the script's font,
        // they may be narrower than on their own.
        std::size_t next = end;
        while (next < size && (text[next] == ' ' || text[next] == 0xA0))
            ++next;
        if (next == end || next == size || !InShapedScript(text[next]))
            return end;
        end = next;
    }
}

std::size_t ClusterEnd(const char32_t* text, std::size_t size, std::size_t start)
{
    std::size_t end = start + 1;
    if (end < size && IsRegionalIndicator(text[start]) && IsRegionalIndicator(text[end]))
        ++end; // a flag: two letters, one picture
    while (end < size)
    {
        if (text[end - 1] == kZeroWidthJoiner)
            ++end; // what the joiner joins to
        else if (ExtendsCluster(text[end]))
            ++end;
        else
            break;
    }
    return end;
}

} // namespace vorlund
