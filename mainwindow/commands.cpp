// MainWindow: the event table and the user's commands.
#include "mainwindow/mainwindow.h"

#include "core/text/pathtext.h"
#include "mainwindow/disktext.h"
#include "mainwindow/filedetails.h"
#include "mainwindow/listctrl/inventorylistctrl.h"
#include "mainwindow/scansession.h"

#include <wx/filepicker.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <chrono>

wxBEGIN_EVENT_TABLE(MainWindow, wxDialog)
    EVT_BUTTON(ID_BUTTON, MainWindow::OnButtonClick)
    EVT_LIST_ITEM_ACTIVATED(ID_LISTCTRL, MainWindow::OnListctrlItemActivated)
    EVT_LIST_COL_CLICK(ID_LISTCTRL, MainWindow::OnListctrlColLeftClick)
    EVT_BUTTON(ID_BUTTON_QUIT, MainWindow::OnButtonQuitClick)
    EVT_CHAR_HOOK(MainWindow::OnCharHook)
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
    GetContent(PickerPath(), NextId(), 0);
}

// What the picker's field holds, as typed: the picker itself takes only
// paths of folders that exist, and one typed that does not must reach the
// scan to be reported. "~" is the home folder, as in a shell.
wxString MainWindow::PickerPath() const
{
    wxString typed = m_dirPicker->GetPath();
    if (wxTextCtrl* field = m_dirPicker->GetTextCtrl())
        typed = field->GetValue();
    return FromDisk(vorlund::ExpandHome(ToDisk(typed), ToDisk(wxGetHomeDir())));
}

// The keys of the window, all of them here. Enter in the picker's field
// starts, as Start does. In the list, Enter opens the current row (a row
// activates only when it is also selected, in the generic control and the
// Windows one alike, and a folder's rows are shown with none selected),
// and BackSpace and Alt+Up go back one level, as ".." does.
void MainWindow::OnCharHook(wxKeyEvent& event)
{
    if (Scanning())
    {
        OnScanKey(event);
        return;
    }
    const int key = event.GetKeyCode();
    const bool enter = (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers();
    const bool back = (key == WXK_BACK && !event.HasAnyModifiers()) ||
                      (key == WXK_UP && event.GetModifiers() == wxMOD_ALT);
    const wxTextCtrl* field = m_dirPicker ? m_dirPicker->GetTextCtrl() : nullptr;
    if (enter && field && FindFocus() == field)
    {
        wxCommandEvent start(wxEVT_BUTTON, ID_BUTTON);
        OnButtonClick(start);
        return;
    }
    const bool inList = m_listCtrl && m_listCtrl->HasKeyFocus();
    if (enter && inList && ActivateCurrentRow())
        return;
    if (back && inList)
    {
        GoBack();
        return;
    }
    event.Skip();
}

// The keys during a scan: Escape stops it; the others do what they do
// without one where what the scan does lets them (ControlsView), stopping
// it first: Enter in the field starts anew, Enter in the list opens the
// current row, going back goes back. Every other key goes where it goes.
void MainWindow::OnScanKey(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const bool enter = (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers();
    const bool back = (key == WXK_BACK && !event.HasAnyModifiers()) ||
                      (key == WXK_UP && event.GetModifiers() == wxMOD_ALT);
    const ControlsView controls = ControlsNow();
    const wxTextCtrl* field = m_dirPicker->GetTextCtrl();
    const bool inList = m_listCtrl->HasKeyFocus();
    if (key == WXK_ESCAPE)
        StopScan();
    else if (enter && field && FindFocus() == field && controls.fieldActs)
        m_session->StopThen([this] {
            wxCommandEvent start(wxEVT_BUTTON, ID_BUTTON);
            OnButtonClick(start);
        });
    else if (enter && inList)
        ActivateCurrentRow(); // as a double-click: OnListctrlItemActivated
    else if (back && inList && controls.listGoesBack)
        GoBackDuringScan();
    else
        event.Skip(); // a focused Stop or Quit button's own, or the list's
}

bool MainWindow::ActivateCurrentRow()
{
    const long current = m_listCtrl->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    if (current < 0)
        return false;
    wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, m_listCtrl->GetId());
    activate.SetEventObject(m_listCtrl);
    activate.m_itemIndex = current;
    activate.m_item.m_itemId = current;
    m_listCtrl->GetEventHandler()->ProcessEvent(activate);
    return true;
}

void MainWindow::OnListctrlItemActivated(wxListEvent& event)
{
    const long row = event.GetIndex();
    if (!Scanning())
    {
        ActivateRow(row);
        return;
    }
    // During a scan, as its controls say: ".." goes back, another row is
    // opened, each once the scan has stopped and the level shown stands
    // as it is then.
    const ControlsView controls = ControlsNow();
    if (m_listCtrl->OwnRow(row))
    {
        if (controls.listGoesBack)
            GoBackDuringScan();
    }
    else if (controls.listOpens)
    {
        m_session->StopThen([this, row] { ActivateRow(row); });
    }
}

// Going back during a scan: the scan stops, and once it has, the level
// shown then is gone back from, its folder the current row. A visit given
// up shows the level above by itself, and goes no further.
void MainWindow::GoBackDuringScan()
{
    const ItemId level = m_shownId;
    m_session->StopThen([this, level] {
        if (m_shownId == level)
            GoBack();
    });
}

void MainWindow::ActivateRow(long row)
{
    if (row < 0 || row >= m_listCtrl->RowCount())
        return;
    const ItemId id = m_listCtrl->RowData(row);
    const Item* item = m_items.Find(id);
    if (!item)
        return; // every row names an item of the store; nothing to act on else
    if (m_listCtrl->OwnRow(row))
    {
        GoBack(); // the ".." row: the folder left becomes the current row
        return;
    }
    if (!item->isFolder)
    {
        ShowFileDetails(id);
        return;
    }
    // The picker names the folder shown, from the frame its rows are
    // shown in on.
    if (item->scanned())
        DisplayList(id);
    else
        GetContent(ItemPath(id), item->parentId, id);
}

namespace
{

int ShowDetailsBox(MainWindow& window, FileDetails& details)
{
    FileDetailsBox box(&window, details);
    return box.ShowModal();
}

} // namespace

MainWindow::DetailsBoxFunction MainWindow::s_detailsBox = ShowDetailsBox;

// The File Details box: what the store knows of the file at once, what the
// disk is asked for as it comes. A quick disk's answer is waited for a
// moment, so that the box shows it from its first frame; a disk that does
// not answer holds neither the box nor the window.
void MainWindow::ShowFileDetails(ItemId id)
{
    FileDetails details(*this, ItemPath(id), *m_items.Find(id), m_items.ErrorOf(id));
    details.WaitForAnswer(std::chrono::milliseconds(30));
    s_detailsBox(*this, details);
}

void MainWindow::OnListctrlColLeftClick(wxListEvent& WXUNUSED(event))
{
    // The list keeps the order the scan found; headers sort nothing.
}

void MainWindow::OnButtonQuitClick(wxCommandEvent& WXUNUSED(event))
{
    EndModal(ID_BUTTON_QUIT);
}
