// Where the list and the link are native controls, they are read as they
// are: nothing to add.
#include "mainwindow/listaccessibility.h"

void NameFieldByLabel(wxWindow*, wxWindow*) {}
void NameLink(wxWindow*, const wxString&) {}
void FollowCurrentRow(InventoryListCtrl*) {}
void AnnounceCurrentRow(InventoryListCtrl*) {}
