// MainWindow: the inventory list and the summary line.
#include "mainwindow/mainwindow.h"

#include "core/sizeclass.h"
#include "mainwindow/disktext.h"
#include "mainwindow/inventorylistctrl.h"
#include "mainwindow/listaccessibility.h"

#include <wx/intl.h>
#include <wx/stattext.h>

namespace
{

const int kFolderIcon = 0;
const int kFileIcon = 1;

wxColour ToColour(const vorlund::Rgb& rgb)
{
    return wxColour(rgb.red, rgb.green, rgb.blue, wxALPHA_OPAQUE);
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
void MainWindow::AddParentRow(long parentId)
{
    m_listCtrl->InsertRow(0, wxT(".."), wxT("go back"), kFolderIcon,
                          wxColour(128, 0, 0, wxALPHA_OPAQUE), parentId);
}

void MainWindow::DisplayItem(unsigned int row, const Item& item, long id)
{
    const vorlund::SizeClass sizeClass = SizeClassOf(item);
    m_listCtrl->InsertRow(row, item.isFolder ? kFolderIcon : kFileIcon,
                          ToColour(sizeClass.colour), id);
}

// The texts of a row of `id`, made when they are needed: the list keeps
// none, and a folder of 100,000 files needs those of one screenful.
wxString MainWindow::RowText(long id, int column)
{
    const ItemsHash::const_iterator found = m_items.find(id);
    if (found == m_items.end())
        return wxString();
    const Item* item = found->second;
    if (column == 0)
        return Displayable(item->name);
    if (item->noAccess)
        return wxT("no access");
    const wxString size = wxString::FromAscii(SizeClassOf(*item).text.c_str());
    // At least this much: what could be read of a total that is not whole.
    return item->complete ? size : wxString(wxT("\u2265 ")) + size;
}

void MainWindow::FitColumns()
{
    // Column 1 first: how wide column 0 may grow depends on it.
    m_listCtrl->SetColumnWidth(1, FromDIP(150));
    m_listCtrl->FitNameColumn();
}

void MainWindow::WriteSummary(const wxString& path, size_t count,
                              std::uint64_t total, bool complete)
{
    // The path goes in front as plain text: a "%" in it is no format and
    // an "&" no mnemonic.
    wxString text = Displayable(path) +
                    wxString::FromAscii(vorlund::SummaryTail(count, total).c_str());
    if (!complete)
        text += wxT(" (some folders could not be read)");
    m_summaryText->SetLabelText(text);
    // What the marks of such a folder's rows mean, on the line that says
    // the folder was not read in full. (Over the rows a tooltip would cover
    // the rows it explains whenever the pointer rests on the list.)
    const wxString marks =
        complete ? wxString()
                 : wxGetTranslation(wxT("\u2265: the folder could not be read in full; its ")
                                    wxT("size is what could be read.\nno access: the ")
                                    wxT("folder could not be opened."));
    if (complete)
        m_summaryText->UnsetToolTip();
    else
        m_summaryText->SetToolTip(marks);
}

void MainWindow::DisplayList(long id)
{
    PrepareList();
    m_listCtrl->Show(false);

    const Item* folder = m_items.find(id)->second;
    const bool hasParentRow = folder->parentId != id;
    if (hasParentRow)
        AddParentRow(folder->parentId);

    std::uint64_t total = 0;
    const size_t count = folder->children.size();
    for (size_t i = 0; i < count; ++i)
    {
        const long childId = folder->children[i];
        const Item* child = m_items.find(childId)->second;
        DisplayItem(static_cast<unsigned int>(i + (hasParentRow ? 1 : 0)),
                    *child, childId);
        total += child->size;
    }
    FitColumns();
    m_listCtrl->Show(true);
    WriteSummary(folder->path, count, total, folder->complete);
    FocusFirstRow();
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
