// The width of a text laid out in a DC's font, as the DC lays it out, in
// fractions of a pixel where the platform lays out in them: summed over
// the pieces of a name, whole pixels would each add their rounding.
#ifndef VORLUND_MAINWINDOW_TEXTWIDTH_H
#define VORLUND_MAINWINDOW_TEXTWIDTH_H

#include <wx/string.h>

class wxDC;

double TextWidth(wxDC& dc, const wxString& text);

#endif
