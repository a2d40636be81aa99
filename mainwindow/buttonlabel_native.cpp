// Where the toolkit changes a button's label in place.
#include "mainwindow/buttonlabel.h"

#include <wx/control.h>

void RelabelButton(wxControl& button, const wxString& label)
{
    button.SetLabel(label);
}
