// What a screen reader gets of the controls that the toolkit draws itself
// rather than the platform: on GTK the list, its rows and the link have no
// accessibility of their own. One source file per platform: on GTK the
// names and the current row go to ATK (and so to AT-SPI and Orca);
// elsewhere the native controls speak for themselves and nothing is done.
#ifndef VORLUND_MAINWINDOW_LISTACCESSIBILITY_H
#define VORLUND_MAINWINDOW_LISTACCESSIBILITY_H

#include <wx/string.h>

class InventoryListCtrl;
class wxWindow;

// Names `field` for screen readers by the text of `label`, and ties the
// two (labelled by).
void NameFieldByLabel(wxWindow* field, wxWindow* label);
// Exposes `link` as a link named `text`.
void NameLink(wxWindow* link, const wxString& text);
// Keeps the list's accessible name and description on its current row
// ("Photos, 2.00 GB"; "folder, Folder 1GB - 10GB"), and tells the screen
// reader at every change of it, so that the row is spoken.
void FollowCurrentRow(InventoryListCtrl* list);
// Tells the screen reader of the current row now (the rows changed under
// an unchanged current row, as after a drill-down).
void AnnounceCurrentRow(InventoryListCtrl* list);

#endif
