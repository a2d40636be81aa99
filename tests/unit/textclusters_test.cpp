// How a name is cut into the pieces it is measured by, and read from its
// bytes.
#include "core/text/textclusters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The pieces of `text`, each as its code points.
std::vector<std::u32string> Pieces(const std::u32string& text)
{
    std::vector<std::u32string> pieces;
    // There is no step in the loop header: each end becomes the next start, so the pieces cover
    // the text without gap or overlap. It finishes only if PieceEnd returns an index past start.
    // An empty text gives no pieces.
    for (std::size_t start = 0; start < text.size();)
    {
        // The result is an index into the whole text, not a length. For e, two marks and x it is 3
        // from start 0, then 4 from start 3.
        const std::size_t end = vorlund::PieceEnd(text.data(), text.size(), start);
        pieces.push_back(text.substr(start, end - start));
        start = end;
    }
    return pieces;
}

} // namespace

// Neighbouring characters decide some cuts: four flag letters in a row split two and two, and a
// space stays inside the piece between Arabic words but stands alone between Devanagari and a
// Latin x.
TEST(TextClustersTest, PiecesKeepTogetherWhatIsDrawnTogether)
{
    const struct
    {
        const char* what;
        std::u32string text;
        std::vector<std::u32string> pieces;
    } cases[] = {
        {"plain letters", U"ab1", {U"a", U"b", U"1"}},
        {"a letter and its marks", U"e\u0301\u0323x", {U"e\u0301\u0323", U"x"}},
        {"a family joined by ZWJ", U"\U0001F468\u200D\U0001F469\u200D\U0001F467 a",
         {U"\U0001F468\u200D\U0001F469\u200D\U0001F467", U" ", U"a"}},
        {"two flags", U"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA",
         {U"\U0001F1EB\U0001F1F7", U"\U0001F1E9\U0001F1EA"}},
        {"a heart as emoji, a thumb with a skin tone", U"\u2764\uFE0F\U0001F44D\U0001F3FD",
         {U"\u2764\uFE0F", U"\U0001F44D\U0001F3FD"}},
        {"a Hangul syllable as jamo", U"\u1109\u1161\u11AB\u110C", {U"\u1109\u1161\u11AB", U"\u110C"}},
        {"Arabic words and the spaces between them, not the extension",
         U"\u0628\u0646 \u0627\u0628.pdf", {U"\u0628\u0646 \u0627\u0628", U".", U"p", U"d", U"f"}},
        {"a trailing space after Devanagari", U"\u0915\u094D\u0937 x",
         {U"\u0915\u094D\u0937", U" ", U"x"}},
        {"Han characters, each its own", U"\u7167\u7247", {U"\u7167", U"\u7247"}},
        {"a mark with nothing before it", U"\u0301a", {U"\u0301", U"a"}},
    };
    // Whole lists are compared, so a cut too many, too few or misplaced fails the row.
    for (const auto& c : cases)
        EXPECT_EQ(c.pieces, Pieces(c.text)) << c.what;
}

