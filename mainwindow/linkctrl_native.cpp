// Where the platform's own link control takes the font it is given (and a
// screen reader reads it as a link), it is the one.
#include "mainwindow/linkctrl.h"

wxHyperlinkCtrlBase* NewLinkCtrl(wxWindow* parent, wxWindowID id, const wxString& label,
                                 const wxString& url, long style)
{
    return new wxHyperlinkCtrl(parent, id, label, url, wxDefaultPosition, wxDefaultSize, style);
}
