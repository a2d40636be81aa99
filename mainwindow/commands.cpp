// MainWindow: the event table and the user's commands.
#include "mainwindow/mainwindow.h"

#include <wx/listctrl.h>

wxBEGIN_EVENT_TABLE(MainWindow, wxDialog)
    EVT_LIST_COL_CLICK(ID_LISTCTRL, MainWindow::OnListctrlColLeftClick)
    EVT_BUTTON(ID_BUTTON_QUIT, MainWindow::OnButtonQuitClick)
wxEND_EVENT_TABLE()

void MainWindow::OnListctrlColLeftClick(wxListEvent& WXUNUSED(event))
{
    // The list keeps the order the scan found; headers sort nothing.
}

void MainWindow::OnButtonQuitClick(wxCommandEvent& WXUNUSED(event))
{
    EndModal(ID_BUTTON_QUIT);
}
