#include "mainwindow/listctrl/namewidths.h"

#include "core/text/pathtext.h"
#include "core/text/textclusters.h"
#include "mainwindow/disktext.h"
#include "mainwindow/listctrl/textwidth.h"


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

const float kUnknown = std::numeric_limits<float>::quiet_NaN();

bool Kerned(char32_t c)
{
    return c < kKerned && c >= 0x20;
}

double WithSlack(double sum)
{
    return sum <= 0 ? 0 : std::ceil(sum + kSlackPixels);
}

} // namespace

void NameWidths::UseFont(const wxFont& font)
{
    if (font == m_font)
        return;
    Forget();
    m_font = font;
}

NameWidths::NameWidths()
{
    Forget();
}

void NameWidths::Forget()
{
    std::fill(std::begin(m_ascii), std::end(m_ascii), kUnknown);
    m_points.clear();
    m_pieces.clear();
    m_latinPairs.reset();
    m_pairs.clear();
}

NameWidths::Point& NameWidths::PointOf(char32_t c)
{
    const std::size_t page = std::min<std::size_t>(c / kPage, kPages - 1);
    if (m_points.empty())
        m_points.resize(kPages);
    if (!m_points[page])
    {
        m_points[page].reset(new Point[kPage]);
        std::fill(m_points[page].get(), m_points[page].get() + kPage,
                  Point{kUnknown, kUnclassified});
    }
    Point& point = m_points[page][c % kPage];
    if (point.kind == kUnclassified)
        point.kind = vorlund::ShownAsEscape(c) ? kEscaped
                     : vorlund::StandsAlone(c) ? kAlone
                                               : kInPiece;
    return point;
}

float NameWidths::AdvanceOf(TextMeasure& measure, Point& point, char32_t c)
{
    if (std::isnan(point.advance))
        point.advance = static_cast<float>(measure.Width(FromUtf32(&c, 1)));
    if (c > 0 && c < kAscii && point.kind == kAlone) // a name never holds 0
        m_ascii[c] = point.advance;
    return point.advance;
}

// The advances of the ASCII characters from `b` on whose advances are
// known, in two sums that do not wait on each other; `b` goes past them.
double NameWidths::SumOfAscii(const char*& b) const
{
    double even = 0, odd = 0;
    for (;;)
    {
        const float first = AsciiAdvance(b[0]);
        if (std::isnan(first))
            break;
        const float second = AsciiAdvance(b[1]);
        even += first;
        if (std::isnan(second))
        {
            b += 1;
            break;
        }
        odd += second;
        b += 2;
    }
    return even + odd;
}

bool NameWidths::Take(TextMeasure& measure, const char* bytes)
{
    // One pass: most names are characters that are pieces of their own.
    m_bytes = bytes;
    m_decoded = false;
    const char* b = bytes;
    double sum = SumOfAscii(b);
    bool alone = true;
    while (*b)
    {
        char32_t c = static_cast<unsigned char>(*b);
        if (c < 0x80)
        {
            ++b;
        }
        else
        {
            const long point = vorlund::NextCodePoint(b);
            if (point < 0)
                return false;
            c = static_cast<char32_t>(point);
        }
        Point* page = c / kPage < m_points.size() ? m_points[c / kPage].get() : nullptr;
        Point& point = page && page[c % kPage].kind != kUnclassified ? page[c % kPage]
                                                                     : PointOf(c);
        if (point.kind == kEscaped)
            return false;
        if (point.kind != kAlone)
            alone = false;
        else if (alone)
            sum += std::isnan(point.advance) ? AdvanceOf(measure, point, c) : point.advance;
    }
    if (alone)
    {
        m_sum = sum;
        m_quick = WithSlack(sum);
        return true;
    }
    // Marks, joined letters, emoji sequences: by pieces.
    const std::size_t length = std::strlen(bytes);
    if (m_text.size() < length)
        m_text.resize(length);
    m_size = static_cast<std::size_t>(vorlund::DecodeUtf8(bytes, m_text.data(), m_text.size()));
    TakeText(measure);
    return true;
}

void NameWidths::Take(TextMeasure& measure, const wxString& shown)
{
    const std::u32string points = ToUtf32(shown);
    m_text.assign(points.begin(), points.end());
    m_size = m_text.size();
    TakeText(measure);
}

void NameWidths::TakeText(TextMeasure& measure)
{
    m_bytes = nullptr;
    m_decoded = true;
    m_split.clear();
    double sum = 0;
    for (std::size_t start = 0; start < m_size;)
    {
        const std::size_t end = vorlund::PieceEnd(m_text.data(), m_size, start);
        m_split.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)});
        sum += Advance(measure, m_text.data() + start, end - start);
        start = end;
    }
    m_sum = sum;
    m_quick = WithSlack(sum);
}

float NameWidths::Advance(TextMeasure& measure, const char32_t* piece, std::size_t size)
{
    if (size == 1)
        return AdvanceOf(measure, PointOf(*piece), *piece);
    const std::u32string key(piece, size);
    const auto known = m_pieces.find(key);
    if (known != m_pieces.end())
        return known->second;
    return m_pieces[key] = static_cast<float>(measure.Width(FromUtf32(piece, size)));
}

// The kerning of every pair of letters side by side in the name taken as
// bytes, whose code points are pieces of their own: its advances are
// summed already, and nothing need be decoded into pieces (a folder of
// names of one width has the bound of every name closed).
double NameWidths::KerningOfBytes(TextMeasure& measure)
{
    double sum = 0;
    char32_t previous = 0;
    for (const char* b = m_bytes; *b;)
    {
        char32_t c = static_cast<unsigned char>(*b);
        if (c < 0x80)
            ++b;
        else
            c = static_cast<char32_t>(vorlund::NextCodePoint(b)); // valid: taken
        if (Kerned(previous) && Kerned(c))
        {
            const float* known = previous < kLatin && c < kLatin && m_latinPairs
                                     ? &m_latinPairs[previous * kLatin + c]
                                     : nullptr;
            sum += known && !std::isnan(*known) ? *known : Kerning(measure, previous, c);
        }
        previous = c;
    }
    return sum;
}

// What laying out `first` and `second` together takes beyond their own
// advances: a kerning (negative, mostly), or a ligature's difference.
float NameWidths::Kerning(TextMeasure& measure, char32_t first, char32_t second)
{
    float* known;
    if (first < kLatin && second < kLatin)
    {
        if (!m_latinPairs)
        {
            m_latinPairs.reset(new float[kLatin * kLatin]);
            std::fill(m_latinPairs.get(), m_latinPairs.get() + kLatin * kLatin, kUnknown);
        }
        known = &m_latinPairs[first * kLatin + second];
    }
    else
    {
        const auto found = m_pairs.emplace(
            (static_cast<std::uint64_t>(first) << 32) | second, kUnknown);
        known = &found.first->second;
    }
    if (std::isnan(*known))
    {
        const char32_t pair[] = {first, second};
        *known = static_cast<float>(measure.Width(FromUtf32(pair, 2))) -
                 Advance(measure, pair, 1) - Advance(measure, pair + 1, 1);
    }
    return *known;
}

double NameWidths::Close(TextMeasure& measure)
{
    if (!m_decoded)
        return WithSlack(m_sum + KerningOfBytes(measure));
    double sum = 0;
    for (std::size_t i = 0; i < m_split.size(); ++i)
    {
        const Piece& piece = m_split[i];
        sum += Advance(measure, m_text.data() + piece.start, piece.end - piece.start);
        if (i == 0 || piece.end - piece.start != 1 ||
            m_split[i - 1].end - m_split[i - 1].start != 1)
            continue;
        const char32_t first = m_text[m_split[i - 1].start], second = m_text[piece.start];
        if (Kerned(first) && Kerned(second))
            sum += Kerning(measure, first, second);
    }
    return WithSlack(sum);
}
