// Where the list and the link are native controls, they are read as they
// are: the Windows list view is a list to screen readers, with its columns'
// headers and its focused and selected row. Nothing to add.
#include "mainwindow/listctrl/listaccessibility.h"

#include "mainwindow/listctrl/inventorylistctrl.h"

void NameFieldByLabel(wxWindow*, wxWindow*) {}
void NameLink(wxWindow*, const wxString&) {}
void NameStatusBar(wxWindow*) {}
void ExposeAsTable(InventoryListCtrl*) {}
void ForgetRows(InventoryListCtrl*) {}
void NameLevel(InventoryListCtrl*, const std::string&) {}
void AnnounceCurrentRow(InventoryListCtrl*) {}
void RowChanged(InventoryListCtrl*, long) {} // the native list view tells its readers itself
