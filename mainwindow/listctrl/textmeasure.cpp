/*
 * Measures texts through one client DC, which Dc builds on first use and both measuring methods
 * share.
 */
#include "mainwindow/listctrl/textwidth.h"

#include <wx/dcclient.h>

TextMeasure::TextMeasure(wxWindow* window, const wxFont& font)
    : m_window(window), m_font(font)
{
}

TextMeasure::~TextMeasure() = default;

wxDC& TextMeasure::Dc()
{
    if (!m_dc)
    {
        m_dc.reset(new wxClientDC(m_window));
        // Once is enough, since m_font is const.
        m_dc->SetFont(m_font);
    }
    return *m_dc;
}

double TextMeasure::Width(const wxString& text)
{
    return TextWidth(Dc(), text);
}

int TextMeasure::Extent(const wxString& text)
{
    return Dc().GetTextExtent(text).x;
}
