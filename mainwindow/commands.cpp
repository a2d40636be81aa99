// MainWindow: the event table and the user's commands.
#include "mainwindow/mainwindow.h"

#include "mainwindow/disktext.h"
#include "mainwindow/inventorylistctrl.h"

#include <wx/filepicker.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

wxBEGIN_EVENT_TABLE(MainWindow, wxDialog)
    EVT_BUTTON(ID_BUTTON, MainWindow::OnButtonClick)
    EVT_LIST_ITEM_ACTIVATED(ID_LISTCTRL, MainWindow::OnListctrlItemActivated)
    EVT_LIST_COL_CLICK(ID_LISTCTRL, MainWindow::OnListctrlColLeftClick)
    EVT_BUTTON(ID_BUTTON_QUIT, MainWindow::OnButtonQuitClick)
wxEND_EVENT_TABLE()

namespace
{

int ShowMessageBox(const wxString& text, const wxString& caption, long style)
{
    return wxMessageBox(text, caption, style);
}

// The busy cursor for its scope, given back on every way out.
class WaitCursor
{
public:
    WaitCursor() { wxSetCursor(wxCursor(wxCURSOR_WAIT)); }
    ~WaitCursor() { wxSetCursor(wxNullCursor); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

MainWindow::MessageBoxFunction MainWindow::s_messageBox = ShowMessageBox;

void MainWindow::OnButtonClick(wxCommandEvent& WXUNUSED(event))
{
    WaitCursor busy;
    ClearContent();
    GetContent(PickerPath(), m_nextId, 0);
}

// What the picker's field holds, as typed: the picker itself takes only
// paths of folders that exist, and one typed that does not must reach the
// scan to be reported.
wxString MainWindow::PickerPath() const
{
    if (wxTextCtrl* field = m_dirPicker->GetTextCtrl())
        return field->GetValue();
    return m_dirPicker->GetPath();
}

void MainWindow::OnListctrlItemActivated(wxListEvent& event)
{
    const long id = m_listCtrl->RowData(event.GetIndex());
    const ItemsHash::const_iterator found = m_items.find(id);
    if (found == m_items.end())
        return; // every row names an item of the store; nothing to act on else
    const Item* item = found->second;
    if (item->isFolder)
    {
        if (item->scanned)
            DisplayList(id);
        else if (GetContent(item->path, item->parentId, id) == -1 && ScanStopped())
        {
            // Back where the user came from: the parent is shown again.
            m_dirPicker->SetPath(m_items.find(item->parentId)->second->path);
            return;
        }
        m_dirPicker->SetPath(item->path);
        return;
    }
    s_messageBox(wxT("File: ") + Displayable(item->path) + wxT("\r\nSize: ") +
                     wxString::Format(wxT("%llu"),
                                      static_cast<unsigned long long>(item->size)) +
                     wxT(" bytes"),
                 wxT("File Details"), wxOK | wxICON_INFORMATION);
}

void MainWindow::OnListctrlColLeftClick(wxListEvent& WXUNUSED(event))
{
    // The list keeps the order the scan found; headers sort nothing.
}

void MainWindow::OnButtonQuitClick(wxCommandEvent& WXUNUSED(event))
{
    EndModal(ID_BUTTON_QUIT);
}
