#include "mainwindow/listctrl/inventorylistctrl.h"

#include "mainwindow/listctrl/textwidth.h"

#include <algorithm>
#include <iterator>

#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/imaglist.h>
#include <wx/renderer.h>
#include <wx/settings.h>

namespace
{

// What the toolkit's own fitting adds: the gap after an icon and the margin
// of a fitted column. These, like the narrowest name, are pixels at 96 DPI.
const int kIconGap = 5;
const int kColumnMargin = 10;
// Column 0 keeps at least this much however narrow the list gets.
const int kNarrowestName = 80;
// The Size column's width, at 96 DPI.
const int kSizeColumn = 150;

// The list's rows as the Name column's fit measures them.
NamedRows NameRowsOf(InventoryListCtrl& list)
{
    NamedRows rows;
    rows.rowCount = [&list] { return list.RowCount(); };
    rows.nameOf = [&list](long row) { return list.RowName(row); };
    rows.bytesOf = [&list](long row) { return list.RowNameBytes(row); };
    rows.indent = [&list] { return list.NameIndent(); };
    rows.window = &list;
    return rows;
}

} // namespace

InventoryListCtrl::InventoryListCtrl(wxWindow* parent, wxWindowID id,
                                     const wxPoint& pos, const wxSize& size,
                                     long style)
    : wxListCtrl(parent, id, pos, size, style | wxLC_VIRTUAL), m_fit(NameRowsOf(*this))
{
    Bind(wxEVT_SIZE, &InventoryListCtrl::OnSize, this);
    // The generic control's rows take the pointer in a window of their own.
    wxWindow* rows = RowsWindow();
    (rows ? rows : this)->Bind(wxEVT_MOTION, &InventoryListCtrl::OnMotion, this);
}

void InventoryListCtrl::OnMotion(wxMouseEvent& event)
{
    event.Skip();
    // Where the rows take the pointer: in the generic control's window of
    // rows, whose positions HitTest takes.
    wxWindow* rows = RowsWindow();
    int flags = 0;
    const long row = HitTest(event.GetPosition(), flags);
    const wxString note = row >= 0 && row < RowCount() ? RowNote(row) : wxString();
    wxWindow* target = rows ? rows : this;
    if (note.empty())
        target->UnsetToolTip();
    else if (target->GetToolTipText() != note)
        target->SetToolTip(note);
}

// The generic control draws its rows in a child window, which handles the
// keys (arrows, Home/End, Enter); a native control has no such child: null.
wxWindow* InventoryListCtrl::RowsWindow() const
{
    for (wxWindow* child : GetChildren())
        if (child->AcceptsFocus())
            return child;
    return nullptr;
}

void InventoryListCtrl::OnSize(wxSizeEvent& event)
{
    event.Skip();
    if (GetColumnCount() > 1)
    {
        ApplyNameWidth();
        Refresh();
    }
}

void InventoryListCtrl::ClearRows()
{
    ClearAll(); // the control forgets its rows before they go
    m_level = -1;
    m_parentRow = false;
    m_rows = 0;
    m_fit.StartLevel();
}

void InventoryListCtrl::ShowLevel(ItemId level, bool parentRow, long rows)
{
    m_level = level;
    m_parentRow = parentRow;
    m_rows = (parentRow ? 1 : 0) + rows;
    m_fit.StartLevel();
    SetItemCount(m_rows);
}

void InventoryListCtrl::AddRows(long count)
{
    m_rows += count;
    SetItemCount(m_rows);
}

RowView InventoryListCtrl::View(long row) const
{
    if (row < 0 || row >= m_rows || !m_sources.view)
        return RowView();
    return m_sources.view(m_level, IndexOf(row));
}

ItemId InventoryListCtrl::RowData(long row) const
{
    if (row < 0 || row >= m_rows || !m_sources.item)
        return -1;
    return m_sources.item(m_level, IndexOf(row));
}

wxString InventoryListCtrl::RowName(long row) const
{
    return wxString::FromUTF8(View(row).name.c_str());
}

wxString InventoryListCtrl::RowSize(long row) const
{
    return wxString::FromUTF8(View(row).size.c_str());
}

wxString InventoryListCtrl::RowNote(long row) const
{
    return wxString::FromUTF8(View(row).note.c_str());
}

int InventoryListCtrl::RowImage(long row) const
{
    if (row < 0 || row >= m_rows)
        return -1;
    // The folder icon, the file icon: their places in the image list. The
    // ".." row leads to a folder.
    return View(row).kind == RowView::Kind::File ? 1 : 0;
}

wxColour InventoryListCtrl::RowColour(long row) const
{
    const vorlund::Rgb colour = View(row).colour;
    return wxColour(colour.red, colour.green, colour.blue, wxALPHA_OPAQUE);
}

long InventoryListCtrl::FindRow(const wxString& name) const
{
    for (long row = 0; row < m_rows; ++row)
        if (RowName(row) == name)
            return row;
    return -1;
}

bool InventoryListCtrl::HasKeyFocus() const
{
    const wxWindow* focus = wxWindow::FindFocus();
    return focus && (focus == this || focus == RowsWindow());
}

void InventoryListCtrl::TakeFocus()
{
    // The focus on the generic control itself stays there, and the keys
    // never reach the rows.
    if (wxWindow* rows = RowsWindow())
        rows->SetFocus();
    else
        SetFocus();
}

int InventoryListCtrl::IconWidth() const
{
    int width = 0, height = 0;
    if (wxImageList* icons = GetImageList(wxIMAGE_LIST_SMALL))
        icons->GetSize(0, width, height);
    return width;
}

// The widest column 0 that leaves room for the other columns and a
// vertical scroll bar inside the list's client area.
int InventoryListCtrl::NameColumnLimit() const
{
    int others = 0;
    for (int column = 1; column < GetColumnCount(); ++column)
        others += GetColumnWidth(column);
    const int room = GetClientSize().x - others -
                     wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    return std::max(room, FromDIP(kNarrowestName));
}

const char* InventoryListCtrl::RowNameBytes(long row) const
{
    const long index = IndexOf(row);
    return m_sources.nameBytes && index >= 0 ? m_sources.nameBytes(m_level, index) : nullptr;
}

// Every row has its icon, folder or file: room for it in every row.
int InventoryListCtrl::NameIndent() const
{
    return IconWidth() > 0 ? IconWidth() + FromDIP(kIconGap) : 0;
}

int InventoryListCtrl::HeightForRows(int rows) const
{
    // A row is its text or its icon, whichever is taller, and the spacing
    // the generic control and the native list view add (4 and 2 pixels at
    // 96 DPI): 6 allows for either. The header is a header button's height.
    const int row = std::max(GetCharHeight(), FromDIP(16)) + FromDIP(6);
    const int header = wxRendererNative::Get().GetHeaderButtonHeight(const_cast<InventoryListCtrl*>(this));
    const int border = GetSize().y - GetClientSize().y;
    return header + rows * row + std::max(border, 0) + FromDIP(4);
}

wxWindow* InventoryListCtrl::HeaderWindow() const
{
    const wxWindow* rows = RowsWindow();
    if (!rows)
        return nullptr;
    for (wxWindow* child : GetChildren())
        if (child != rows)
            return child;
    return nullptr;
}

void InventoryListCtrl::ApplyNameWidth()
{
    const int width = std::max(std::min(m_fit.Width() + FromDIP(kColumnMargin), NameColumnLimit()),
                               HeaderWidth());
    if (width == GetColumnWidth(0))
        return;
    SetColumnWidth(0, width);
    // The generic control repaints its header with its rows' layout at idle
    // time; rows painted before that (a scan's event turns, Update) are laid
    // out by their paint, and the header would keep the old widths.
    if (wxWindow* header = HeaderWindow())
        header->Refresh();
}

void InventoryListCtrl::FitColumns()
{
    // Column 1 first: how wide column 0 may grow depends on it.
    if (GetColumnWidth(1) != FromDIP(kSizeColumn))
        SetColumnWidth(1, FromDIP(kSizeColumn));
    m_fit.MeasureNewRows();
    ApplyNameWidth();
}

int InventoryListCtrl::HeaderWidth()
{
    wxListItem header;
    header.SetMask(wxLIST_MASK_TEXT);
    if (!GetColumn(0, header))
        return 0;
    // Measured again only when the text or the font changes: the column is
    // fitted at every turn of a scan's events.
    if (header.GetText() != m_headerText || GetFont() != m_headerFont)
    {
        wxClientDC dc(this);
        dc.SetFont(GetFont());
        m_headerText = header.GetText();
        m_headerFont = GetFont();
        m_headerTextWidth = dc.GetTextExtent(m_headerText).x;
    }
    return m_headerTextWidth + 2 * FromDIP(kColumnMargin);
}

wxString InventoryListCtrl::ShownName(long row) const
{
    const wxString name = RowName(row);
    const int column = GetColumnWidth(0);
    if (m_fit.Width() + FromDIP(kColumnMargin) <= column)
        return name; // every name fits: nothing to measure
    int room = column - FromDIP(kColumnMargin);
    if (RowImage(row) >= 0)
        room -= IconWidth() + FromDIP(kIconGap);
    wxClientDC dc(const_cast<InventoryListCtrl*>(this));
    dc.SetFont(GetFont());
    if (dc.GetTextExtent(name).x <= room)
        return name;
    return wxControl::Ellipsize(name, dc, wxELLIPSIZE_MIDDLE,
                                std::max(room, 1), wxELLIPSIZE_FLAGS_NONE);
}

wxString InventoryListCtrl::OnGetItemText(long item, long column) const
{
    return column == 0 ? ShownName(item) : RowSize(item);
}

int InventoryListCtrl::OnGetItemColumnImage(long item, long column) const
{
    return column == 0 ? RowImage(item) : -1;
}

int InventoryListCtrl::OnGetItemImage(long item) const
{
    return RowImage(item);
}

wxItemAttr* InventoryListCtrl::OnGetItemAttr(long item) const
{
    return &m_attrs[const_cast<InventoryListCtrl*>(this)->AttrFor(RowColour(item))];
}

unsigned InventoryListCtrl::AttrFor(const wxColour& colour)
{
    for (size_t i = 0; i < m_attrs.size(); ++i)
        if (m_attrs[i].GetTextColour() == colour)
            return static_cast<unsigned>(i);
    wxItemAttr attr;
    attr.SetTextColour(colour);
    m_attrs.push_back(attr);
    return static_cast<unsigned>(m_attrs.size() - 1);
}
