// MainWindow: the inventory list and the summary line.
#include "mainwindow/mainwindow.h"

#include "core/text/sizeclass.h"
#include "mainwindow/disktext.h"
#include "mainwindow/listctrl/inventorylistctrl.h"
#include "mainwindow/listctrl/listaccessibility.h"

#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/intl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/wupdlock.h>

#include <algorithm>

namespace
{

const int kFolderIcon = 0;
const int kFileIcon = 1;

wxColour ToColour(const vorlund::Rgb& rgb)
{
    return wxColour(rgb.red, rgb.green, rgb.blue, wxALPHA_OPAQUE);
}

// The system's words for why a level is short, each once: "\nWhy:
// Permission denied; Input/output error".
wxString ReasonsText(const std::vector<int>& reasons)
{
    wxString text;
    for (const int error : reasons)
        text += (text.empty() ? wxString() : wxString(wxT("; "))) + ReasonText(error);
    return text.empty() ? text : wxT("\n") + wxGetTranslation(wxT("Why: ")) + text;
}

vorlund::SizeClass SizeClassOf(const Item& item)
{
    return item.isFolder ? vorlund::FolderSizeClass(item.size)
                         : vorlund::FileSizeClass(item.size);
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

// The ".." row heading every folder but the starting one.
void MainWindow::AddParentRow(ItemId parentId)
{
    m_listCtrl->InsertRow(0, wxT(".."), wxT("go back"), kFolderIcon,
                          wxColour(128, 0, 0, wxALPHA_OPAQUE), parentId);
}

void MainWindow::DisplayItem(unsigned int row, const Item& WXUNUSED(item), long id)
{
    // The row is its identifier: its look and texts come from the item.
    m_listCtrl->InsertRow(row, static_cast<ItemId>(id));
}

// The icon and colour of the row of `id`.
int MainWindow::RowImage(ItemId id) const
{
    const Item* item = m_items.Find(id);
    return !item ? -1 : item->isFolder ? kFolderIcon : kFileIcon;
}

wxColour MainWindow::RowColour(ItemId id) const
{
    const Item* item = m_items.Find(id);
    return item ? ToColour(vorlund::ClassColour(item->isFolder, item->size)) : *wxBLACK;
}

// The texts of a row of `id`, made when they are needed: the list keeps
// none, and a folder of 100,000 files needs those of one screenful.
wxString MainWindow::RowText(ItemId id, int column)
{
    const Item* item = m_items.Find(id);
    if (!item)
        return wxString();
    if (column == 0)
        return Displayable(FromDisk(item->name));
    switch (item->figure)
    {
    case Figure::Counting:
        return wxT("counting\u2026");
    case Figure::NotCounted:
        return wxT("not counted");
    case Figure::Fresh:
    case Figure::Earlier:
        break;
    }
    // An earlier count's figure, shown until its own count confirms it,
    // is marked so.
    const wxString earlier = item->figure == Figure::Earlier ? wxT("~ ") : wxT("");
    if (item->noAccess)
        return earlier + wxT("no access");
    const wxString size = wxString::FromAscii(SizeClassOf(*item).text.c_str());
    // At least this much: what could be read of a total that is not whole.
    return earlier + (item->complete ? size : wxString(wxT("\u2265 ")) + size);
}

// What a row's figure is, where it is not its own level's count: "from the
// count at Start, not yet confirmed" (or "of Music", the level above);
// "being counted"; why it has none.
wxString MainWindow::RowNote(ItemId id) const
{
    const Item* item = m_items.Find(id);
    if (!item)
        return wxString();
    if (item->figure == Figure::Counting)
        return wxT("being counted");
    if (item->figure == Figure::NotCounted)
        return wxT("its count was stopped before it");
    ItemStore::Known known;
    if (item->figure != Figure::Earlier || !m_items.KnownFolder(id, known))
        return wxString();
    return (known.countedFor == 0 ? wxString(wxT("from the count at Start"))
                                  : wxT("from the count of ") + FolderName(known.countedFor)) +
           wxT(", not yet confirmed");
}

void MainWindow::WriteSummary(ItemId folderId, size_t count, std::uint64_t total,
                              bool complete, std::size_t notCounted)
{
    // The path goes in front as plain text: a "%" in it is no format and
    // an "&" no mnemonic.
    m_summaryPath = Displayable(ItemPath(folderId));
    // Rows without a figure make the total a lower bound, as rows that
    // could not be read in full do.
    m_summaryTail = wxString::FromUTF8(
        vorlund::SummaryTail(count, total, !complete || notCounted > 0).c_str());
    if (!complete)
        m_summaryTail += wxT(" (some folders could not be read)");
    // A level shown from earlier figures and stopped before they were all
    // confirmed says so.
    const Item* folder = m_items.Find(folderId);
    const bool unconfirmed = folder && folder->level == Level::Unconfirmed;
    if (unconfirmed)
        m_summaryTail += wxT(" (count stopped: ~ marks earlier figures)");
    // Hidden entries left out are never silent: a folder whose space is all
    // in hidden entries would otherwise read as empty.
    const std::size_t hidden = m_items.HiddenLeftOut(folderId);
    if (hidden > 0)
        m_summaryTail += wxString::Format(hidden == 1 ? wxT(" (%zu hidden item not listed)")
                                                      : wxT(" (%zu hidden items not listed)"),
                                          hidden);
    // The whole line, and what the marks of such a folder's rows mean, on
    // the line itself: its text may be shortened to fit. (Over the rows a
    // tooltip would cover the rows it explains whenever the pointer rests
    // on the list.)
    wxString tip = m_summaryPath + m_summaryTail;
    if (hidden > 0)
        tip += wxT("\n\n") +
               wxGetTranslation(wxT("Hidden entries are not listed or counted here. Tick ")
                                wxT("\u201CInclude hidden files\u201D and press Start to ")
                                wxT("count them."));
    if (!complete)
        tip += wxT("\n\n") +
               wxGetTranslation(wxT("\u2265: the folder could not be read in full; its ")
                                wxT("size is what could be read.\nno access: the ")
                                wxT("folder could not be opened, or the file's size ")
                                wxT("could not be read.")) +
               ReasonsText(m_items.LevelReasons(folderId));
    if (unconfirmed)
        tip += wxT("\n\n") +
               wxGetTranslation(wxT("~: the figure an earlier count found, not yet ")
                                wxT("confirmed by a count of this folder.")) +
               (notCounted > 0 ? wxT("\n") + wxGetTranslation(wxT("not counted: the count was ")
                                                              wxT("stopped before it."))
                               : wxString()) +
               wxT("\n") + wxGetTranslation(wxT("Open the folder again to count it."));
    m_summaryText->SetToolTip(tip);
    FitSummary();
    TellReaders(folderId, m_summaryTail.BeforeFirst('('));
}

// A screen reader says the folder as the focus comes into its rows, by the
// table's name: "Music, 2 items, 4.77 MB total"; and where ".." leads.
void MainWindow::TellReaders(ItemId folderId, const wxString& tail)
{
    wxString spoken = tail;
    spoken.Trim().Trim(false);
    if (spoken.StartsWith(wxT(":")))
        spoken = spoken.Mid(1).Trim(false);
    while (spoken.Replace(wxT("  "), wxT(" ")))
        ;
    const Item* folder = m_items.Find(folderId);
    const bool hasParent = folder && folder->parentId != folderId;
    NameLevel(m_listCtrl, FolderName(folderId) + wxT(", ") + spoken,
              hasParent ? wxT("back to ") + FolderName(folder->parentId) : wxString());
}

// The name of a folder as a person calls it: its own, or the starting
// folder's last, or the root's path.
wxString MainWindow::FolderName(ItemId id) const
{
    const Item* item = m_items.Find(id);
    if (item && item->parentId != id)
        return Displayable(FromDisk(item->name));
    const wxString path = Displayable(ItemPath(id));
    const wxString last = path.AfterLast(wxFileName::GetPathSeparator());
    return last.empty() ? path : last;
}

// The summary line in the width it has: the path is shortened in the
// middle, never the count and the total after it.
void MainWindow::FitSummary()
{
    if (m_summaryPath.empty() && m_summaryTail.empty())
        return;
    wxClientDC dc(m_summaryText);
    dc.SetFont(m_summaryText->GetFont());
    const int width = m_summaryText->GetClientSize().x;
    const int room = width - dc.GetTextExtent(m_summaryTail).x;
    wxString path = m_summaryPath;
    if (width > 0 && dc.GetTextExtent(path).x > room)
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
    m_shownId = id;
    const bool hasParentRow = folder->parentId != id;
    std::uint64_t total = 0;
    std::size_t notCounted = 0;
    const size_t count = folder->children.size();
    {
        // Not painted while it is filled, but never hidden: a hidden list
        // shows a blank frame between the two levels.
        wxWindowUpdateLocker frozen(m_listCtrl);
        PrepareList();
        if (hasParentRow)
            AddParentRow(folder->parentId);
        if (count > 0)
            m_listCtrl->AppendRows(folder->children[0], static_cast<long>(count));
        for (size_t i = 0; i < count; ++i)
        {
            const Item& child = *m_items.Find(folder->children[i]);
            total += child.size;
            notCounted += child.figure == Figure::NotCounted;
        }
        // The width found when the folder was listed: its names are not
        // measured again.
        m_listCtrl->NameFit().Recall(id);
        m_listCtrl->FitColumns();
        m_listCtrl->NameFit().Keep(id);
    }
    WriteSummary(id, count, total, folder->levelComplete, notCounted);
    if (folder->children.Holds(current))
        FocusRow(current - folder->children[0] + (hasParentRow ? 1 : 0));
    else
        FocusFirstRow();
    // Painted now, rows and all: left to the next frame, the rows' window
    // is drawn once with its background alone first (a blank list between
    // the two levels, 20 to 40 ms, on every way back).
    m_listCtrl->Update();
}

bool MainWindow::GoBack()
{
    const Item* shown = m_items.Find(m_shownId);
    if (!shown || shown->parentId == m_shownId)
        return false; // before any Start, or at the starting folder
    const ItemId left = m_shownId, parent = shown->parentId;
    DisplayList(parent, left);
    ShowInPicker(ItemPath(parent));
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
// even where the chooser behind it takes no path that long.
void MainWindow::ShowInPicker(const wxString& path)
{
    m_dirPicker->SetPath(path);
    wxTextCtrl* field = m_dirPicker->GetTextCtrl();
    if (field && field->GetValue() != path)
        field->ChangeValue(path);
}
