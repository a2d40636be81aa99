// GTK makes a button's label widget anew for each label it is given
// (gtk_button_set_label): the new one is drawn a frame later, and the
// button shows no label in between. The text of the label widget there is
// changed instead, and the toolkit keeps the label it reports; a screen
// reader, which keeps the button's name, is told that it changed.
#include "mainwindow/buttonlabel.h"

#include <wx/control.h>

#include <gtk/gtk.h>

void RelabelButton(wxControl& button, const wxString& label)
{
    GtkWidget* widget = button.GetHandle();
    GtkWidget* child = widget && GTK_IS_BIN(widget) ? gtk_bin_get_child(GTK_BIN(widget)) : nullptr;
    // A mnemonic is the toolkit's to convert.
    if (!child || !GTK_IS_LABEL(child) || label.find_first_of(wxT("&_")) != wxString::npos)
    {
        button.SetLabel(label);
        return;
    }
    button.wxControl::SetLabel(label);
    gtk_label_set_text(GTK_LABEL(child), label.utf8_str());
    if (AtkObject* accessible = gtk_widget_get_accessible(widget))
        g_object_notify(G_OBJECT(accessible), "accessible-name");
}
