// Windows: GDI lays text out in whole pixels, each character at its own
// advance; the DC's figure is exact.
#include "mainwindow/listctrl/textwidth.h"

#include <wx/dc.h>

double TextWidth(wxDC& dc, const wxString& text)
{
    return dc.GetTextExtent(text).x;
}
