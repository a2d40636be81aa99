/*
 * Estimates the drawn width of a name by adding up the cached advances of its pieces, so that a
 * piece already met in the current font needs no new layout. Take prepares one name, either as a
 * pointer to its ASCII bytes or as code points cut into pieces, and Quick or Close then sums what
 * it left. The caches hold for one font only, so UseFontOf must come before summing with a DC
 * whose font may differ.
 */
#include "mainwindow/namewidths.h"

#include "core/pathtext.h"
#include "core/textclusters.h"
#include "mainwindow/textwidth.h"

#include <wx/dc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{

const std::size_t kPage = 256;
const std::size_t kPages = 0x110000 / kPage;

// Pairs of code points below this (Latin, with its accented letters) have
// their kerning in a table; other pairs that may kern in a map.
const char32_t kLatin = 0x180;
// Letters of the scripts that fonts kern: Latin, Greek, Cyrillic, Armenian.
const char32_t kKerned = 0x530;

// What a laid-out text may take beyond the sum of its measured parts: the
// layout's rounding of the whole to a pixel, and a little for what pairs
// leave out (a kerning that spans three letters).
const double kSlackPixels = 2.0;

// NaN marks a slot not yet measured, leaving zero and negative values free for real results. It
// compares unequal even to itself, hence the std::isnan tests.
const float kUnknown = std::numeric_limits<float>::quiet_NaN();

bool Kerned(char32_t c)
{
    return c < kKerned && c >= 0x20;
}

double WithSlack(double sum)
{
    // A sum of 41.3 gives ceil(43.3) = 44; an empty name stays at 0, without slack.
    return sum <= 0 ? 0 : std::ceil(sum + kSlackPixels);
}

} // namespace

void NameWidths::UseFontOf(wxDC& dc)
{
    if (dc.GetFont() == m_font)
        return;
    Forget();
    m_font = dc.GetFont();
}

void NameWidths::Forget()
{
    std::fill(std::begin(m_asciiAdvances), std::end(m_asciiAdvances), kUnknown);
    m_pages.clear();
    m_pieces.clear();
    m_latinPairs.reset();
    m_pairs.clear();
}

// Answers false for bytes that don't decode or that hold a character shown as an escape. The
// pieces are then still those of an earlier name, so another Take must succeed before a sum.
bool NameWidths::Take(const char* bytes)
{
    // Most names are printable ASCII: measured from their bytes as they are.
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
    while (*b >= 0x20 && *b < 0x7F)
        ++b;
    // Only the pointer is kept: the bytes must outlive the sums made from them.
    m_ascii = *b == '\0' ? bytes : nullptr;
    if (m_ascii)
        return true;
    const std::size_t length = std::strlen(bytes);
    // A code point takes at least one byte, so the byte length is room enough. The buffer isn't
    // shrunk here; m_size says how much of it counts.
    if (m_text.size() < length)
        m_text.resize(length);
    const long count = vorlund::DecodeUtf8(bytes, m_text.data(), m_text.size());
    if (count < 0)
        return false;
    for (long i = 0; i < count; ++i)
        if (vorlund::ShownAsEscape(m_text[i]))
            return false;
    m_size = static_cast<std::size_t>(count);
    Split();
    return true;
}

void NameWidths::Take(const wxString& shown)
{
    m_ascii = nullptr;
#if SIZEOF_WCHAR_T == 4
    m_text.assign(shown.wc_str(), shown.wc_str() + shown.length());
#else
    const std::wstring& units = shown.ToStdWstring();
    const std::u32string points =
        vorlund::CodePointsFromUtf16(std::u16string(units.begin(), units.end()));
    m_text.assign(points.begin(), points.end());
#endif
    m_size = m_text.size();
    Split();
}

void NameWidths::Split()
{
    m_split.clear();
    for (std::size_t start = 0; start < m_size;)
    {
        // The end is exclusive and must lie past start, or the loop would not finish.
        const std::size_t end = vorlund::PieceEnd(m_text.data(), m_size, start);
        m_split.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)});
        start = end;
    }
}

namespace
{

wxString TextOf(const char32_t* points, std::size_t size)
{
#if SIZEOF_WCHAR_T == 4
    return wxString(reinterpret_cast<const wchar_t*>(points), size);
#else
    const std::u16string units = vorlund::Utf16FromCodePoints(std::u32string(points, size));
    return wxString(std::wstring(units.begin(), units.end()));
#endif
}

} // namespace

float NameWidths::Measure(wxDC& dc, const wxString& text)
{
    return static_cast<float>(TextWidth(dc, text));
}

float NameWidths::AsciiAdvance(wxDC& dc, unsigned char c)
{
    float& advance = m_asciiAdvances[c];
    if (std::isnan(advance))
    {
        const char32_t piece = c;
        advance = Advance(dc, &piece, 1);
    }
    return advance;
}

float NameWidths::Advance(wxDC& dc, const char32_t* piece, std::size_t size)
{
    if (size > 1)
    {
        const std::u32string key(piece, size);
        const auto known = m_pieces.find(key);
        if (known != m_pieces.end())
            return known->second;
        return m_pieces[key] = Measure(dc, TextOf(piece, size));
    }
    const char32_t c = *piece;
    // U+4E2D (20013) falls in page 78, slot 45. The clamp keeps a value above U+10FFFF inside the
    // table.
    const std::size_t page = std::min<std::size_t>(c / kPage, kPages - 1);
    if (m_pages.empty())
        m_pages.resize(kPages);
    if (!m_pages[page])
    {
        m_pages[page].reset(new float[kPage]);
        std::fill(m_pages[page].get(), m_pages[page].get() + kPage, kUnknown);
    }
    float& advance = m_pages[page][c % kPage];
    if (std::isnan(advance))
        advance = Measure(dc, TextOf(piece, 1));
    return advance;
}

// What laying out `first` and `second` together takes beyond their own
// advances: a kerning (negative, mostly), or a ligature's difference.
float NameWidths::Kerning(wxDC& dc, char32_t first, char32_t second)
{
    float* known;
    if (first < kLatin && second < kLatin)
    {
        if (!m_latinPairs)
        {
            m_latinPairs.reset(new float[kLatin * kLatin]);
            std::fill(m_latinPairs.get(), m_latinPairs.get() + kLatin * kLatin, kUnknown);
        }
        // The order of the pair matters: "AV" is at 65 * 384 + 86 = 25046, "VA" elsewhere.
        known = &m_latinPairs[first * kLatin + second];
    }
    else
    {
        // emplace leaves an existing entry alone, so kUnknown is stored only for a new pair.
        const auto found = m_pairs.emplace(
            (static_cast<std::uint64_t>(first) << 32) | second, kUnknown);
        known = &found.first->second;
    }
    // If the pair measures 17.5 and its letters 10 and 9, -1.5 is kept. Advance doesn't touch the
    // pair tables, so the pointer stays good.
    if (std::isnan(*known))
    {
        const char32_t pair[] = {first, second};
        *known = Measure(dc, TextOf(pair, 2)) - Advance(dc, pair, 1) - Advance(dc, pair + 1, 1);
    }
    return *known;
}

// Leaves kerning out, so it costs at most one measurement per distinct piece, not per pair.
double NameWidths::Quick(wxDC& dc)
{
    double sum = 0;
    if (m_ascii)
    {
        for (const unsigned char* b = reinterpret_cast<const unsigned char*>(m_ascii); *b; ++b)
            sum += AsciiAdvance(dc, *b);
        return WithSlack(sum);
    }
    for (const Piece& piece : m_split)
        sum += Advance(dc, m_text.data() + piece.start, piece.end - piece.start);
    return WithSlack(sum);
}

// Adds to each advance the kerning with the piece before it, so the first piece has none.
double NameWidths::Close(wxDC& dc)
{
    double sum = 0;
    if (m_ascii)
    {
        const unsigned char* b = reinterpret_cast<const unsigned char*>(m_ascii);
        for (std::size_t i = 0; b[i]; ++i)
            sum += AsciiAdvance(dc, b[i]) + (i > 0 ? Kerning(dc, b[i - 1], b[i]) : 0.0f);
        return WithSlack(sum);
    }
    for (std::size_t i = 0; i < m_split.size(); ++i)
    {
        const Piece& piece = m_split[i];
        sum += Advance(dc, m_text.data() + piece.start, piece.end - piece.start);
        // A piece of several code points is not kerned with its neighbours; its advance is already
        // in the sum.
        if (i == 0 || piece.end - piece.start != 1 ||
            m_split[i - 1].end - m_split[i - 1].start != 1)
            continue;
        const char32_t first = m_text[m_split[i - 1].start], second = m_text[piece.start];
        if (Kerned(first) && Kerned(second))
            sum += Kerning(dc, first, second);
    }
    return WithSlack(sum);
}
