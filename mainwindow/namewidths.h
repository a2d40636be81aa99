// NameWidths: how wide names are drawn in one font, without laying out
// each: the advances of their pieces (textclusters.h: clusters, and runs
// of letters that join or stack), each piece laid out once and kept, and
// the kerning of each pair of letters, each pair laid out once. A folder of
// a million names is measured in a small part of the time it takes to lay
// them out, whatever their script.
#ifndef VORLUND_MAINWINDOW_NAMEWIDTHS_H
#define VORLUND_MAINWINDOW_NAMEWIDTHS_H

#include <wx/font.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class wxDC;

class NameWidths
{
public:
    NameWidths() { Forget(); }

    // Measures in `dc`'s font from now on: what was measured in another
    // font is forgotten.
    void UseFontOf(wxDC& dc);
    // Forgets everything measured.
    void Forget();

    // The text the next bounds are of: a name given as the file system's
    // bytes, when the list shows them as they are (valid UTF-8, nothing
    // shown as an escape; false otherwise, and nothing is taken); or the
    // text as shown.
    bool Take(const char* bytes);
    void Take(const wxString& shown);

    // Widths in pixels that the text taken never exceeds when drawn in the
    // font. Quick sums its pieces' advances, and is what a name is first
    // measured by: letters kerned apart by more than a pixel's fraction are
    // rare. Close adds each pair's kerning, measured once per pair; it is
    // at most a few pixels more than the text's laid-out width.
    double Quick(wxDC& dc);
    double Close(wxDC& dc);

private:
    struct Piece
    {
        std::uint32_t start, end; // in m_text
    };
    void Split();
    float AsciiAdvance(wxDC& dc, unsigned char c);
    float Advance(wxDC& dc, const char32_t* piece, std::size_t size);
    float Kerning(wxDC& dc, char32_t first, char32_t second);
    float Measure(wxDC& dc, const wxString& text);

    wxFont m_font;
    // The advances of pieces of one code point, in pages of 256 code
    // points made as needed; 0: not measured yet.
    std::vector<std::unique_ptr<float[]>> m_pages;
    // The advances of pieces of several code points.
    std::unordered_map<std::u32string, float> m_pieces;
    // The kerning of pairs of letters; NaN: not measured yet.
    std::unique_ptr<float[]> m_latinPairs; // both in the first kLatin
    std::unordered_map<std::uint64_t, float> m_pairs; // the others
    // The text taken, and its pieces; or, for a name of printable ASCII
    // alone, its bytes, each a piece of its own.
    std::vector<char32_t> m_text;
    std::size_t m_size = 0;
    std::vector<Piece> m_split;
    const char* m_ascii = nullptr;
    float m_asciiAdvances[128];
};

#endif
