// A button's label changed in place (one source file per platform).
#ifndef VORLUND_MAINWINDOW_BUTTONLABEL_H
#define VORLUND_MAINWINDOW_BUTTONLABEL_H

#include <wx/string.h>

class wxControl;

// Gives `button` the label `label`, as SetLabel does, without a frame in
// which the button shows none.
void RelabelButton(wxControl& button, const wxString& label);

#endif
