// MainWindow: the event table and the user's commands.
#include "mainwindow/mainwindow.h"

#include "core/folderlisting.h"
#include "core/pathtext.h"
#include "core/readfailure.h"
#include "mainwindow/disktext.h"
#include "mainwindow/inventorylistctrl.h"

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/filepicker.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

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

// Puts `path` into the picker. Its field shows the path whatever its length,
// even where the chooser behind it takes no path that long.
void MainWindow::ShowInPicker(const wxString& path)
{
    m_dirPicker->SetPath(path);
    wxTextCtrl* field = m_dirPicker->GetTextCtrl();
    if (field && field->GetValue() != path)
        field->ChangeValue(path);
}

// The keys of the window, all of them here. Enter in the picker's field
// starts, as Start does. In the list, Enter opens the current row (a row
// activates only when it is also selected, in the generic control and the
// Windows one alike, and a folder's rows are shown with none selected),
// and BackSpace and Alt+Up go back one level, as ".." does. During a scan
// Escape stops it, and only the keys the scan lets through reach here.
void MainWindow::OnCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (Scanning())
    {
        if (key == WXK_ESCAPE)
            StopScan();
        else
            event.Skip(); // a focused Stop or Quit button's own
        return;
    }
    const bool enter = (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers();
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
    const bool back = (key == WXK_BACK && !event.HasAnyModifiers()) ||
                      (key == WXK_UP && event.GetModifiers() == wxMOD_ALT);
    if (back && inList)
    {
        GoBack();
        return;
    }
    event.Skip();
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
    if (row < 0 || row >= m_listCtrl->RowCount())
        return;
    const ItemId id = static_cast<ItemId>(m_listCtrl->RowData(row));
    const Item* item = m_items.Find(id);
    if (!item)
        return; // every row names an item of the store; nothing to act on else
    if (m_listCtrl->OwnRow(row))
    {
        GoBack(); // the ".." row: the folder left becomes the current row
        return;
    }
    if (item->isFolder)
    {
        const ItemId parentId = item->parentId;
        ScanOutcome outcome = ScanOutcome::Done;
        if (item->scanned)
            DisplayList(id);
        else
            GetContent(ItemPath(id), parentId, id, &outcome);
        // A stopped visit is back where the user came from: the parent.
        ShowInPicker(ItemPath(outcome == ScanOutcome::Stopped ? parentId : id));
        return;
    }
    ShowFileDetails(id);
}

namespace
{

// `text` in lines no wider than `width` pixels in `dc`'s font, broken after
// a separator where one fits, else between characters: a path of long
// names makes a box no wider than the screen.
wxString Wrapped(const wxString& text, wxDC& dc, int width)
{
    wxString wrapped, line;
    for (const wxUniChar c : text)
    {
        line += c;
        if (dc.GetTextExtent(line).x <= width)
            continue;
        size_t cut = line.find_last_of(wxT("/\\"), line.length() - 2);
        cut = cut == wxString::npos || cut == 0 ? line.length() - 1 : cut + 1;
        wrapped += line.substr(0, cut) + wxT("\n");
        line = line.substr(cut);
    }
    return wrapped + line;
}

} // namespace

// The File Details box: the file's path and its size in bytes, or why its
// size could not be read; a link's target on a line of its own. The box
// stays within the screen: a long path is wrapped.
void MainWindow::ShowFileDetails(ItemId id)
{
    const Item& item = *m_items.Find(id);
    const DiskText path = ItemPath(id);
    wxClientDC dc(this);
    // The box shows its text in a bold, larger font than the window's.
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
    font.SetFractionalPointSize(font.GetFractionalPointSize() * 1.2);
    dc.SetFont(font);
    const int width = std::max(FromDIP(200), wxDisplay(this).GetClientArea().width / 2);

    wxString text = wxT("File: ") + Displayable(path);
    if (item.noAccess)
        text += wxT("\r\nSize: could not be read (") +
                wxString::FromUTF8(vorlund::ErrorText(m_items.ErrorOf(id)).c_str()) +
                wxT(")");
    else
        text += wxT("\r\nSize: ") +
                wxString::Format(wxT("%llu"), static_cast<unsigned long long>(item.size)) +
                wxT(" bytes");
    if (item.isLink)
    {
        const std::string target = vorlund::LinkTarget(path.Bytes());
        if (!target.empty())
            text += wxT("\r\nLink to: ") + Displayable(FromDisk(target));
    }
    wxString shown;
    for (wxString line : wxSplit(text, '\n', '\0'))
    {
        const bool last = line.empty() || line.Last() != '\r';
        if (!last)
            line.RemoveLast();
        shown += Wrapped(line, dc, width) + (last ? wxT("") : wxT("\r\n"));
    }
    s_messageBox(shown, wxT("File Details"), wxOK | wxICON_INFORMATION);
}

void MainWindow::OnListctrlColLeftClick(wxListEvent& WXUNUSED(event))
{
    // The list keeps the order the scan found; headers sort nothing.
}

void MainWindow::OnButtonQuitClick(wxCommandEvent& WXUNUSED(event))
{
    EndModal(ID_BUTTON_QUIT);
}
