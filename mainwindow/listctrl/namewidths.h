// NameWidths: how wide names are drawn in one font, without laying out
// each: the advances of their pieces (textclusters.h: clusters, and runs
// of letters that join or stack), each piece laid out once and kept, and
// the kerning of each pair of letters, each pair laid out once. A folder of
// a million names is measured in a small part of the time it takes to lay
// them out, whatever their script.
#ifndef VORLUND_MAINWINDOW_LISTCTRL_NAMEWIDTHS_H
#define VORLUND_MAINWINDOW_LISTCTRL_NAMEWIDTHS_H

#include <wx/font.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TextMeasure;

class NameWidths
{
public:
    NameWidths();

    // Measures in `font` from now on: what was measured in another font is
    // forgotten.
    void UseFont(const wxFont& font);
    // Forgets everything measured.
    void Forget();

    // The text the next bounds are of: a name given as the file system's
    // bytes, when the list shows them as they are (valid UTF-8, nothing
    // shown as an escape; false otherwise, and nothing is taken); or the
    // text as shown. Taking a name measures what Quick answers, in one
    // pass over its bytes where each character is a piece of its own.
    bool Take(TextMeasure& measure, const char* bytes);
    void Take(TextMeasure& measure, const wxString& shown);

    // Widths in pixels that the text taken never exceeds when drawn in the
    // font. Quick sums its pieces' advances, and is what a name is first
    // measured by: letters kerned apart by more than a pixel's fraction are
    // rare. Close adds each pair's kerning, measured once per pair; it is
    // at most a few pixels more than the text's laid-out width.
    double Quick() const { return m_quick; }
    double Close(TextMeasure& measure);

private:
    // What is known of a code point: its advance as a piece of its own, and
    // its kind.
    enum Kind : std::uint8_t
    {
        kUnclassified,
        kAlone,   // a piece of its own wherever it stands
        kInPiece, // may belong to a piece of several code points
        kEscaped, // the list shows it as an escape
    };
    struct Point
    {
        float advance; // NaN: not measured yet
        Kind kind;
    };
    struct Piece
    {
        std::uint32_t start, end; // in m_text
    };

    Point& PointOf(char32_t c);
    // The advance of the ASCII character `byte` when it stands alone and
    // has been measured; NaN for any other byte (the end of a name too).
    float AsciiAdvance(char byte) const
    {
        const unsigned char c = static_cast<unsigned char>(byte);
        return c < kAscii ? m_ascii[c] : std::numeric_limits<float>::quiet_NaN();
    }
    double SumOfAscii(const char*& b) const;
    float AdvanceOf(TextMeasure& measure, Point& point, char32_t c);
    float Advance(TextMeasure& measure, const char32_t* piece, std::size_t size);
    float Kerning(TextMeasure& measure, char32_t first, char32_t second);
    double KerningOfBytes(TextMeasure& measure);
    // Takes m_text[0, m_size): splits it into pieces, sums their advances.
    void TakeText(TextMeasure& measure);

    wxFont m_font;
    // The advances of the ASCII characters, as in m_points, where a name's
    // quick bound looks first: most names are ASCII alone.
    static const unsigned kAscii = 0x80;
    float m_ascii[kAscii];
    // Every code point met, in pages of 256 made as needed.
    std::vector<std::unique_ptr<Point[]>> m_points;
    // The advances of pieces of several code points.
    std::unordered_map<std::u32string, float> m_pieces;
    // The kerning of pairs of letters; NaN: not measured yet.
    std::unique_ptr<float[]> m_latinPairs; // both in the first kLatin
    std::unordered_map<std::uint64_t, float> m_pairs; // the others
    // The text taken: its code points and pieces, made when they are
    // needed; its quick bound.
    const char* m_bytes = nullptr;
    std::vector<char32_t> m_text;
    std::size_t m_size = 0;
    std::vector<Piece> m_split;
    bool m_decoded = false;
    double m_sum = 0;   // the advances of the text's pieces
    double m_quick = 0; // m_sum with slack
};

#endif
