// The window's link: a hyperlink control of the kind that shows the
// window's font on each platform (one source file per platform).
#ifndef VORLUND_MAINWINDOW_LINKCTRL_H
#define VORLUND_MAINWINDOW_LINKCTRL_H

#include <wx/hyperlink.h>

// A link control labelled `label` that opens `url`.
wxHyperlinkCtrlBase* NewLinkCtrl(wxWindow* parent, wxWindowID id, const wxString& label,
                                 const wxString& url, long style);

#endif
