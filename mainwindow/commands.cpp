// MainWindow: the event table and the user's commands.
#include "mainwindow/mainwindow.h"

#include "core/walk/folderlisting.h"
#include "core/text/pathtext.h"
#include "mainwindow/disktext.h"
#include "mainwindow/listctrl/inventorylistctrl.h"
#include "mainwindow/scansession.h"

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/filepicker.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <vector>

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
// and BackSpace and Alt+Up go back one level, as ".." does. During a scan
// Escape stops it, and only the keys the scan lets through reach here.
void MainWindow::OnCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const bool enter = (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers();
    const bool back = (key == WXK_BACK && !event.HasAnyModifiers()) ||
                      (key == WXK_UP && event.GetModifiers() == wxMOD_ALT);
    if (Scanning())
    {
        // Escape stops; going back stops too (GoBackDuringScan); in rows
        // shown while they are counted again Enter stops first, then opens
        // (OnListctrlItemActivated).
        const bool inList = m_listCtrl->HasKeyFocus() &&
                            (m_session->RowsShown() || m_session->BelowStart());
        if (key == WXK_ESCAPE)
            StopScan();
        else if (inList && back)
            GoBackDuringScan();
        else if (!(inList && enter && ActivateCurrentRow()))
            event.Skip(); // a focused Stop or Quit button's own, or the list's
        return;
    }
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
    if (Scanning())
    {
        // Rows shown while they are counted again: the count stops first,
        // and the row is opened once the level stands as shown. Else only
        // the ".." row acts.
        if (m_session->RowsShown())
            m_session->StopThen([this, row] { ActivateRow(row); });
        else if (m_session->BelowStart() && m_listCtrl->OwnRow(row))
            GoBackDuringScan();
        return;
    }
    ActivateRow(row);
}

// Going back while a subfolder's level is scanned: the scan stops, and
// once it has, the parent is shown with the folder left as the current
// row. A stopped first count shows the parent by itself; a level that
// stays shown (its rows shown at once, or its count ended meanwhile) goes
// back as ever.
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
    if (item->isFolder)
    {
        // The picker names the folder shown (GetContent: from the first
        // frame of its rows; a stopped visit the parent again).
        if (item->scanned())
        {
            DisplayList(id);
            ShowInPicker(ItemPath(id));
        }
        else
        {
            GetContent(ItemPath(id), item->parentId, id);
        }
        return;
    }
    ShowFileDetails(id);
}

namespace
{

// `text` in lines no wider than `width` pixels in `dc`'s font, broken after
// a separator where one fits, else between characters: a path of long
// names makes a box no wider than the screen. Each line's end is found by
// halving, a few layouts a line however long the text.
std::vector<wxString> Wrapped(const wxString& text, wxDC& dc, int width)
{
    std::vector<wxString> lines;
    for (size_t start = 0; start < text.length();)
    {
        size_t fits = 1, tooLong = text.length() - start + 1;
        while (tooLong - fits > 1)
        {
            const size_t middle = (fits + tooLong) / 2;
            (dc.GetTextExtent(text.substr(start, middle)).x <= width ? fits : tooLong) = middle;
        }
        if (start + fits < text.length())
        {
            const size_t cut = text.substr(start, fits).find_last_of(wxT("/\\"));
            if (cut != wxString::npos && cut > 0)
                fits = cut + 1;
        }
        lines.push_back(text.substr(start, fits));
        start += fits;
    }
    return lines;
}

// `text` with its middle left out for "\u2026", `keep` characters kept.
wxString MiddleLeftOut(const wxString& text, size_t keep)
{
    return text.substr(0, keep / 2) + wxT("\u2026") + text.substr(text.length() - (keep - keep / 2));
}

// `text` wrapped into at most `most` lines of `width` pixels: shortened in
// the middle as far as it has to be.
std::vector<wxString> WrappedWithin(const wxString& text, wxDC& dc, int width, size_t most)
{
    std::vector<wxString> lines = Wrapped(text, dc, width);
    size_t keep = text.length();
    while (lines.size() > most && keep > 2)
    {
        keep = std::min(keep - 1, keep * most / lines.size() * 9 / 10);
        lines = Wrapped(MiddleLeftOut(text, keep), dc, width);
    }
    return lines;
}

} // namespace

// The File Details box: the file's path and its size in bytes, or why its
// size could not be read; what it takes on the disk where that differs;
// a link's target on a line of its own. The box stays within the screen:
// a long path is wrapped, and one too long for the screen's height is
// shortened in the middle, so that the size and OK stay in view.
void MainWindow::ShowFileDetails(ItemId id)
{
    const Item& item = *m_items.Find(id);
    const DiskText path = ItemPath(id);
    std::vector<wxString> rest; // the lines after the path
    if (item.noAccess)
        rest.push_back(wxT("Size: could not be read (") +
                       ReasonText(m_items.ErrorOf(id)) +
                       wxT(")"));
    else
        rest.push_back(wxT("Size: ") +
                       wxString::Format(wxT("%llu"), static_cast<unsigned long long>(item.size)) +
                       wxT(" bytes"));
    std::uint64_t onDisk = 0;
    if (!item.noAccess && !item.isLink && vorlund::TakesOtherOnDisk(path.Bytes(), item.size, onDisk))
        rest.push_back(wxT("On disk: ") +
                       wxString::Format(wxT("%llu"), static_cast<unsigned long long>(onDisk)) +
                       wxT(" bytes"));
    if (item.isLink)
    {
        const std::string target = vorlund::LinkTarget(path.Bytes());
        if (!target.empty())
            rest.push_back(wxT("Link to: ") + Displayable(FromDisk(target)));
    }

    wxClientDC dc(this);
    // The box shows its text in a bold, larger font than the window's.
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
    font.SetFractionalPointSize(font.GetFractionalPointSize() * 1.2);
    dc.SetFont(font);
    const wxRect screen = wxDisplay(this).GetClientArea();
    const int width = std::max(FromDIP(200), screen.width / 2);
    // Lines of text the screen holds beside the box's title, icon, button
    // and margins.
    const int lineHeight = std::max(1, dc.GetTextExtent(wxT("Ag")).y);
    const size_t lines = static_cast<size_t>(std::max(3, (screen.height - FromDIP(220)) / lineHeight));
    wxString shown;
    for (const wxString& line : WrappedWithin(wxT("File: ") + Displayable(path), dc, width,
                                              lines > rest.size() * 2 ? lines - rest.size() * 2 : 1))
        shown += (shown.empty() ? wxT("") : wxT("\n")) + line;
    for (const wxString& line : rest)
    {
        shown += wxT("\r\n");
        const std::vector<wxString> parts = WrappedWithin(line, dc, width, 2);
        for (size_t i = 0; i < parts.size(); ++i)
            shown += (i > 0 ? wxT("\n") : wxT("")) + parts[i];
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
