// The width of texts laid out as a window draws them, in its font.
#ifndef VORLUND_MAINWINDOW_LISTCTRL_TEXTWIDTH_H
#define VORLUND_MAINWINDOW_LISTCTRL_TEXTWIDTH_H

#include <wx/font.h>
#include <wx/string.h>

#include <memory>

class wxDC;
class wxWindow;

// The width of `text` laid out in `dc`'s font, as the DC lays it out, in
// fractions of a pixel where the platform lays out in them: summed over
// the pieces of a name, whole pixels would each add their rounding.
double TextWidth(wxDC& dc, const wxString& text);

// Measures texts in `font` as `window` draws them. The drawing context is
// made at the first text measured: most passes over a list's names measure
// none, every piece of them being known.
class TextMeasure
{
public:
    TextMeasure(wxWindow* window, const wxFont& font);
    ~TextMeasure();
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    const wxFont& Font() const { return m_font; }
    // TextWidth, in fractions of a pixel.
    double Width(const wxString& text);
    // The width the window's drawing gives the text, in whole pixels.
    int Extent(const wxString& text);

private:
    wxDC& Dc();

    wxWindow* const m_window;
    const wxFont m_font;
    std::unique_ptr<wxDC> m_dc;
};

#endif
