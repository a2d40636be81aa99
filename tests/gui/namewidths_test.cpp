// The list's estimate of how wide a name is drawn, against the name laid
// out whole, in the list's own drawing context: for names of many scripts
// in several fonts, never narrower and at most a few pixels wider.
#include "windowfixture.h"

#include "mainwindow/listctrl/namewidths.h"
#include "mainwindow/listctrl/textwidth.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <string>
#include <vector>

namespace
{

// Names as people have them: one width by the thousand, accents written
// whole and as a letter with its mark, scripts that join or stack their
// letters, emoji made of several code points.
const char* const kNames[] = {
    "IMG_0001.JPG",
    "f-000000.dat",
    "Quarterly report (final) v2.docx",
    "AVATAR To Ty We Yo Vo.kerning",
    "office-waffle-fjord.ttf",
    "\xC3\x89lodie-Caf\xC3\xA9-No\xC3\xABl.ogg",        // precomposed accents
    "E\xCC\x81lodie-Cafe\xCC\x81-Noe\xCC\x88l.ogg",     // letters with combining marks
    "\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82 \xD0\xB7\xD0\xB0 \xD0\xBA\xD0\xB2\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0\xD0\xBB.pdf",
    "\xCE\xA6\xCF\x89\xCF\x84\xCE\xBF\xCE\xB3\xCF\x81\xCE\xB1\xCF\x86\xCE\xAF\xCE\xB1.png",
    "\xE7\x85\xA7\xE7\x89\x87-000001.jpg",
    "\xE4\xBC\x9A\xE8\xAD\xB0\xE3\x81\xAE\xE8\xAD\xB0\xE4\xBA\x8B\xE9\x8C\xB2_2024\xE5\xB9\xB4.docx",
    "\xEC\x82\xAC\xEC\xA7\x84 \xED\x8F\xB4\xEB\x8D\x94.zip",
    "\xE1\x84\x89\xE1\x85\xA1\xE1\x84\x8C\xE1\x85\xB5\xE1\x86\xAB.zip", // Hangul as jamo
    "\xD8\xAA\xD9\x82\xD8\xB1\xD9\x8A\xD8\xB1 \xD8\xA7\xD9\x84\xD9\x85\xD8\xA8\xD9\x8A\xD8\xB9\xD8\xA7\xD8\xAA.pdf",
    "\xD7\xA9\xD7\x81\xD6\xB8\xD7\x9C\xD7\x95\xD6\xB9\xD7\x9D.txt",
    "\xE0\xA4\xA6\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA4\xBE\xE0\xA4\xB5\xE0\xA5\x87\xE0\xA4\x9C\xE0\xA4\xBC "
    "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xA4\xE0\xA5\x8D\xE0\xA4\xB0\xE0\xA4\xBF\xE0\xA4\xAF.txt",
    "\xE0\xB9\x80\xE0\xB8\xAD\xE0\xB8\x81\xE0\xB8\xAA\xE0\xB8\xB2\xE0\xB8\xA3\xE0\xB8\xAA\xE0\xB8\xB3\xE0\xB8\x84\xE0\xB8\xB1\xE0\xB8\x8D.doc",
    "\xF0\x9F\x8E\x89 party \xF0\x9F\x8E\x82.mp4",
    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6 family.jpg",
    "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA flags.txt",
    "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD ok.png",
    "\xE2\x9D\xA4\xEF\xB8\x8F love \xE2\x9D\xA4.txt", // with and without VS16
    "R\xC3\xA9sum\xC3\xA9 \xE2\x80\x93 \xD0\x94\xD0\xBC\xD0\xB8\xD1\x82\xD1\x80\xD0\xB8\xD0\xB9 \xE2\x80\x93 \xE6\x9D\x8E.pdf",
    "a\xCC\xB2" "b\xCC\xB2" "c\xCC\xB2 underlined", // combining low lines
};

std::vector<wxFont> Fonts()
{
    std::vector<wxFont> fonts{wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT)};
    const struct
    {
        const char* face;
        int points;
        bool bold;
    } faces[] = {{"DejaVu Serif", 13, false}, {"DejaVu Sans", 10, true},
                 {"FreeSans", 9, false},      {"WenQuanYi Micro Hei", 12, false},
                 {"Nimbus Sans Narrow", 11, false}, {"DejaVu Sans Mono", 10, false}};
    for (const auto& face : faces)
        fonts.push_back(wxFont(wxFontInfo(face.points).FaceName(face.face).Bold(face.bold)));
    return fonts;
}

} // namespace

class NameWidthsTest : public WindowFixture
{
};

TEST_F(NameWidthsTest, BoundsAreNeverNarrowerAndTheCloseOneAtMostAFewPixelsWider)
{
    wxClientDC dc(m_window->ListCtrl());
    for (const wxFont& font : Fonts())
    {
        dc.SetFont(font);
        TextMeasure measure(m_window->ListCtrl(), font);
        NameWidths widths;
        widths.UseFont(font);
        for (const char* bytes : kNames)
        {
            const wxString name = wxString::FromUTF8(bytes);
            const int exact = dc.GetTextExtent(name).x;
            SCOPED_TRACE(std::string(font.GetNativeFontInfoUserDesc().utf8_str()) + ": " + bytes);
            ASSERT_TRUE(widths.Take(measure, bytes));
            const double quick = widths.Quick(), close = widths.Close(measure);
            widths.Take(measure, name);
            EXPECT_EQ(quick, widths.Quick()) << "bytes and text disagree";
            EXPECT_EQ(close, widths.Close(measure)) << "bytes and text disagree";
            EXPECT_GE(quick, exact);
            EXPECT_GE(close, exact);
            EXPECT_LE(close, exact + 4) << "exact " << exact;
        }
    }
}

TEST_F(NameWidthsTest, NamesShownOtherwiseAreMeasuredAsShown)
{
    TextMeasure measure(m_window->ListCtrl(), m_window->ListCtrl()->GetFont());
    NameWidths widths;
    widths.UseFont(measure.Font());
    EXPECT_FALSE(widths.Take(measure, "bad\xFF-byte"));   // not UTF-8
    EXPECT_FALSE(widths.Take(measure, "cut \xE7\x85"));   // a character cut short
    EXPECT_FALSE(widths.Take(measure, "tab\there"));       // shown as an escape
    EXPECT_FALSE(widths.Take(measure, "\xE2\x80\xAE" "evil")); // a right-to-left override
    EXPECT_TRUE(widths.Take(measure, ""));
    EXPECT_EQ(0, widths.Quick());
    EXPECT_EQ(0, widths.Close(measure));
}
