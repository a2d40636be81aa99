// What a screen reader gets of the controls that the toolkit draws itself
// rather than the platform: on GTK the list, its rows and the link have no
// accessibility of their own. One source file per platform: on GTK the
// list is made a table for ATK (and so for AT-SPI and Orca); elsewhere the
// native controls speak for themselves and nothing is done.
#ifndef VORLUND_MAINWINDOW_LISTCTRL_LISTACCESSIBILITY_H
#define VORLUND_MAINWINDOW_LISTCTRL_LISTACCESSIBILITY_H

#include <wx/string.h>

#include <string>

class InventoryListCtrl;
class wxWindow;

// Names `field` for screen readers by the text of `label`, and ties the
// two (labelled by).
void NameFieldByLabel(wxWindow* field, wxWindow* label);
// Exposes `link` as a link named `text`.
void NameLink(wxWindow* link, const wxString& text);
// Exposes `label` as a status bar: a reader can read its changes out.
void NameStatusBar(wxWindow* label);
// Exposes the list as a table named "Inventory": a row per list row,
// named and described as its view says ("Photos, 2.00 GB"; "folder,
// Folder 1GB - 10GB"), with
// a cell per column and the columns' headers; the current row is the
// selected one and, with the keyboard focus on the list, the focused one.
// Rows are made for a reader when it asks for them.
void ExposeAsTable(InventoryListCtrl* list);
// The rows are being filled anew (another folder is shown): what was told
// of the old ones no longer holds. Each folder's rows are a table of their
// own, named "Inventory" until NameLevel names it.
void ForgetRows(InventoryListCtrl* list);
// Names the table of the folder shown by the folder, as a reader says it
// when the focus comes into it: "Music, 2 items, 4.77 MB total" (UTF-8).
void NameLevel(InventoryListCtrl* list, const std::string& level);
// Tells the reader of the current row now: it changed, or the rows under it
// did (a drill-down, ".."). No event is sent without a row to name.
void AnnounceCurrentRow(InventoryListCtrl* list);
// The texts of `row` changed (its figure counted again): what a reader was
// told of it is told anew. The row's drawing is the list's.
void RowChanged(InventoryListCtrl* list, long row);

#endif
