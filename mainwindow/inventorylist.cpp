// MainWindow: the inventory list and the summary line, drawn from what the
// model makes of the store (inventoryview.h).
#include "mainwindow/mainwindow.h"

#include "mainwindow/disktext.h"
#include "mainwindow/listctrl/inventorylistctrl.h"
#include "mainwindow/listctrl/listaccessibility.h"

#include <wx/dcclient.h>
#include <wx/filepicker.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/wupdlock.h>

#include <algorithm>

namespace
{

wxString FromUtf8(const std::string& text)
{
    return wxString::FromUTF8(text.c_str());
}

} // namespace

// Empties the list and creates its two columns.
void MainWindow::PrepareList()
{
    m_listCtrl->ClearRows();
    ForgetRows(m_listCtrl);
    m_listCtrl->SetTextColour(*wxBLACK);

    wxListItem name;
    name.SetText(wxT("Name"));
    name.SetImage(-1);
    m_listCtrl->InsertColumn(0, name);

    wxListItem size;
    size.SetText(wxT("Size"));
    size.SetImage(-1);
    size.SetAlign(wxLIST_FORMAT_RIGHT);
    m_listCtrl->InsertColumn(1, size);
}

// A row is drawn when it is on screen, from the view the model makes of
// its item: this draws it anew, for the eye and for a screen reader.
void MainWindow::DisplayItem(unsigned int row, const Item& WXUNUSED(item), long WXUNUSED(id))
{
    m_listCtrl->RefreshItem(static_cast<long>(row));
    RowChanged(m_listCtrl, static_cast<long>(row));
}

void MainWindow::SetListSources()
{
    m_words.shown = [](const std::string& bytes) {
        return std::string(Displayable(FromDisk(bytes)).utf8_str());
    };
    m_words.reason = [](int error) { return std::string(ReasonText(error).utf8_str()); };
    InventoryListCtrl::Sources sources;
    sources.item = [this](ItemId level, long index) -> ItemId {
        const Item* folder = m_items.Find(level);
        if (!folder)
            return -1;
        if (index < 0)
            return folder->parentId;
        return static_cast<std::size_t>(index) < folder->children.size()
                   ? folder->children[static_cast<std::size_t>(index)]
                   : -1;
    };
    sources.view = [this, item = sources.item](ItemId level, long index) {
        return index < 0 ? MakeParentRow(m_items, level, m_words)
                         : MakeRow(m_items, item(level, index), m_words);
    };
    sources.nameBytes = [this, item = sources.item](ItemId level, long index) -> const char* {
        const Item* row = m_items.Find(item(level, index));
        return row ? row->name.Bytes() : nullptr;
    };
    m_listCtrl->SetSources(std::move(sources));
}

void MainWindow::ShowFolder(ItemId folderId, long rows, const LineView& line, ItemId current,
                            bool measuredAhead, bool takeKeys)
{
    const Item* folder = m_items.Find(folderId);
    if (!folder)
        return;
    m_shownId = folderId;
    {
        // Not painted while it is filled, but never hidden: a hidden list
        // shows a blank frame between the two levels.
        wxWindowUpdateLocker frozen(m_listCtrl);
        PrepareList();
        m_listCtrl->ShowLevel(folderId, folder->parentId != folderId, rows);
        // The width found when the folder was listed: its names are not
        // measured again.
        if (!m_listCtrl->NameFit().Recall(m_items.ViewMemo(folderId)) && measuredAhead)
            m_listCtrl->NameFit().TakeAhead();
        m_listCtrl->FitColumns();
    }
    DrawLine(line, true);
    ShowInPicker(ItemPath(folderId));
    if (folder->children.Holds(current))
        FocusRow(current - folder->children[0] + (m_listCtrl->OwnRow(0) ? 1 : 0));
    else if (takeKeys)
        FocusFirstRow();
    PaintNow();
}

void MainWindow::PaintNow()
{
    // The list laid out first, as it is when the window idles, without
    // being painted: painted before its layout, the generic list shows its
    // background alone (a blank list between two levels). Then the whole
    // window is painted at once, so that no frame shows the rows of one
    // folder under the line of another, or a count's rows under a line
    // that counts fewer.
    static_cast<wxWindow*>(m_listCtrl)->OnInternalIdle();
    Update();
}

void MainWindow::DrawLine(const LineView& line, bool nameTable)
{
    m_summaryPath = FromUtf8(line.path);
    m_summaryTail = FromUtf8(line.tail);
    // The whole line, and what the marks of its rows mean, on the line
    // itself: its text may be shortened to fit. (Over the rows a tooltip
    // would cover the rows it explains whenever the pointer rests on the
    // list.)
    const wxString tip = FromUtf8(line.tip);
    if (tip.empty())
        m_summaryText->UnsetToolTip();
    else if (m_summaryText->GetToolTipText() != tip)
        m_summaryText->SetToolTip(tip);
    FitSummary();
    // A screen reader says the folder as the focus comes into its rows.
    if (nameTable && !line.spoken.empty())
        NameLevel(m_listCtrl, line.spoken);
}

void MainWindow::DrawShownLine()
{
    DrawLine(MakeLine(m_items, m_line, m_words), true);
}

// The summary line in the width it has: the path is shortened in the
// middle, never the count and the total after it.
void MainWindow::FitSummary()
{
    wxClientDC dc(m_summaryText);
    dc.SetFont(m_summaryText->GetFont());
    const int width = m_summaryText->GetClientSize().x;
    const int room = width - dc.GetTextExtent(m_summaryTail).x;
    wxString path = m_summaryPath;
    if (width > 0 && !path.empty() && dc.GetTextExtent(path).x > room)
        path = wxControl::Ellipsize(path, dc, wxELLIPSIZE_MIDDLE, std::max(room, 1),
                                    wxELLIPSIZE_FLAGS_NONE);
    m_summaryText->SetLabelText(path + m_summaryTail);
}

void MainWindow::DisplayList(long folderId, ItemId current)
{
    const ItemId id = static_cast<ItemId>(folderId);
    const Item* folder = m_items.Find(id);
    if (!folder)
        return; // rows name items of the store only: nothing to show
    m_line = LineSubject();
    m_line.folder = id;
    ShowFolder(id, static_cast<long>(folder->children.size()), MakeLine(m_items, m_line, m_words),
               current, false, true);
    m_items.SetViewMemo(id, m_listCtrl->NameFit().Memo());
}

bool MainWindow::GoBack()
{
    const Item* shown = m_items.Find(m_shownId);
    if (!shown || shown->parentId == m_shownId)
        return false; // before any Start, or at the starting folder
    DisplayList(shown->parentId, m_shownId);
    return true;
}

void MainWindow::FocusFirstRow()
{
    if (m_listCtrl->RowCount() > 0)
    {
        m_listCtrl->SetItemState(0, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
        m_listCtrl->EnsureVisible(0);
    }
    m_listCtrl->TakeFocus();
    AnnounceCurrentRow(m_listCtrl);
}

void MainWindow::FocusRow(long row)
{
    const long selected = m_listCtrl->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (selected >= 0 && selected != row)
        m_listCtrl->SetItemState(selected, 0, wxLIST_STATE_SELECTED);
    m_listCtrl->SetItemState(row, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED,
                             wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
    m_listCtrl->EnsureVisible(row);
    m_listCtrl->TakeFocus();
    AnnounceCurrentRow(m_listCtrl);
}

// Puts `path` into the picker. Its field shows the path whatever its length,
// even where the chooser behind it takes no path that long. During a scan
// the field is not taken from the user: where it was changed since the
// scan began (typed into, a folder chosen), it stays as it is.
void MainWindow::ShowInPicker(const wxString& path)
{
    wxTextCtrl* field = m_dirPicker->GetTextCtrl();
    if (m_session && field && field->GetValue() != m_fieldAtScan)
        return;
    m_dirPicker->SetPath(path);
    if (field && field->GetValue() != path)
        field->ChangeValue(path);
}
