// GTK's native link button takes its underline from the theme whatever font
// it is given; the generic control draws its label in the font it is given.
#include "mainwindow/linkctrl.h"

#include <wx/generic/hyperlink.h>

wxHyperlinkCtrlBase* NewLinkCtrl(wxWindow* parent, wxWindowID id, const wxString& label,
                                 const wxString& url, long style)
{
    return new wxGenericHyperlinkCtrl(parent, id, label, url, wxDefaultPosition, wxDefaultSize,
                                      style);
}
