#include "mainwindow/inventorylistctrl.h"

#include <algorithm>
#include <iterator>

#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/imaglist.h>
#include <wx/settings.h>

namespace
{

// What the toolkit's own fitting adds: the gap after an icon and the margin
// of a fitted column. These, like the narrowest name, are pixels at 96 DPI.
const int kIconGap = 5;
const int kColumnMargin = 10;
// Column 0 keeps at least this much however narrow the list gets.
const int kNarrowestName = 80;

} // namespace

InventoryListCtrl::InventoryListCtrl(wxWindow* parent, wxWindowID id,
                                     const wxPoint& pos, const wxSize& size,
                                     long style)
    : wxListCtrl(parent, id, pos, size, style | wxLC_VIRTUAL)
{
    Bind(wxEVT_SIZE, &InventoryListCtrl::OnSize, this);
    // Enter on the current row activates nothing unless that row is also
    // selected, in the generic control and in the Windows one alike; the
    // rows shown after a scan have a current row and none selected. Enter
    // is taken first and activates the current row: in the generic
    // control's rows window, or as the native control reports the key.
    if (wxWindow* rows = RowsWindow())
        rows->Bind(wxEVT_CHAR, &InventoryListCtrl::OnRowsChar, this);
    else
        Bind(wxEVT_LIST_KEY_DOWN, &InventoryListCtrl::OnListKey, this);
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

void InventoryListCtrl::OnRowsChar(wxKeyEvent& event)
{
    if (event.HasModifiers() || !ActivateCurrentOn(event.GetKeyCode()))
        event.Skip();
}

void InventoryListCtrl::OnListKey(wxListEvent& event)
{
    // The native control sends this for Enter only when no row is selected.
    if (!ActivateCurrentOn(event.GetKeyCode()))
        event.Skip();
}

bool InventoryListCtrl::ActivateCurrentOn(int key)
{
    const long current = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    if ((key != WXK_RETURN && key != WXK_NUMPAD_ENTER) || current < 0)
        return false;
    wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, GetId());
    activate.SetEventObject(this);
    activate.m_itemIndex = current;
    activate.m_item.m_itemId = current;
    GetEventHandler()->ProcessEvent(activate);
    return true;
}

void InventoryListCtrl::OnSize(wxSizeEvent& event)
{
    event.Skip();
    if (GetColumnCount() > 1)
    {
        FitNameColumn();
        Refresh();
    }
}

void InventoryListCtrl::ClearRows()
{
    ClearAll(); // the control forgets its rows before they go
    std::vector<std::int32_t>().swap(m_rows);
    m_own.clear();
    m_measured = 0;
    m_widest = 0;
}

namespace
{

long Placed(long row, long count)
{
    return row < 0 || row > count ? count : row;
}

} // namespace

long InventoryListCtrl::InsertRow(long row, long data)
{
    row = Placed(row, RowCount());
    m_rows.insert(m_rows.begin() + row, static_cast<std::int32_t>(data));
    if (static_cast<size_t>(row) < m_measured)
        m_measured = 0; // rows moved: measure them all again
    SetItemCount(RowCount());
    return row;
}

void InventoryListCtrl::AppendRows(long first, long count)
{
    m_rows.reserve(m_rows.size() + static_cast<size_t>(count));
    for (long id = first; id < first + count; ++id)
        m_rows.push_back(static_cast<std::int32_t>(id));
    SetItemCount(RowCount());
}

long InventoryListCtrl::InsertRow(long row, const wxString& name,
                                  const wxString& size, int image,
                                  const wxColour& colour, long data)
{
    row = InsertRow(row, -1 - static_cast<long>(m_own.size()));
    m_own.push_back({name, size, {image, colour}, data});
    return row;
}

long InventoryListCtrl::RowData(long row) const
{
    const std::int32_t data = m_rows[row];
    return data < 0 ? m_own[-1 - data].data : data;
}

wxString InventoryListCtrl::RowText(long row, int column) const
{
    const std::int32_t data = m_rows[row];
    if (data < 0)
    {
        const OwnRowData& own = m_own[-1 - data];
        return column == 0 ? own.name : own.size;
    }
    return m_source ? m_source(data, column) : wxString();
}

InventoryListCtrl::Look InventoryListCtrl::RowLook(long row) const
{
    const std::int32_t data = m_rows[row];
    if (data < 0)
        return m_own[-1 - data].look;
    return m_looks ? m_looks(data) : Look{-1, *wxBLACK};
}

long InventoryListCtrl::FindRow(const wxString& name) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (RowName(static_cast<long>(i)) == name)
            return static_cast<long>(i);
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

// An estimate of the width `text` takes: the sum of its characters'
// advances, each measured once (on a run of 16, for sub-pixel precision)
// and cached. Kerning only narrows Latin text, so the estimate is at least
// the real width less a rounding error of a pixel; for characters past U+02FF
// (combining marks, scripts that are shaped) there is no estimate: -1.
double& InventoryListCtrl::Advance(wxDC& dc, wxUint32 code)
{
    double& advance = code < 128 ? m_asciiAdvances[code] : m_advances[code];
    if (advance == 0)
        advance = std::max(dc.GetTextExtent(wxString(wxUniChar(code), 16)).x / 16.0, 0.01);
    return advance;
}

double InventoryListCtrl::EstimateWidth(wxDC& dc, const wxString& text)
{
    double width = 0;
    for (const wxUniChar c : text)
    {
        const wxUint32 code = c.GetValue();
        if (code >= 0x300)
            return -1;
        width += Advance(dc, code);
    }
    return width;
}

double InventoryListCtrl::EstimateAsciiWidth(wxDC& dc, const char* bytes)
{
    double width = 0;
    for (const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes); *b; ++b)
    {
        if (*b < 0x20 || *b >= 0x7F)
            return -1; // shown as an escape, or not ASCII
        width += Advance(dc, *b);
    }
    return width;
}

void InventoryListCtrl::FitNameColumn()
{
    if (m_measured < m_rows.size())
    {
        const int iconWidth = IconWidth();
        wxClientDC dc(this);
        dc.SetFont(GetFont());
        if (dc.GetFont() != m_advancesFont)
        {
            m_advances.clear();
            std::fill(std::begin(m_asciiAdvances), std::end(m_asciiAdvances), 0.0);
            m_advancesFont = dc.GetFont();
        }
        for (; m_measured < m_rows.size(); ++m_measured)
        {
            const long row = static_cast<long>(m_measured);
            const int icon = RowImage(row) >= 0 ? iconWidth + FromDIP(kIconGap) : 0;
            // Only a name that could be the widest is laid out exactly;
            // most are passed over on an estimate from their bytes.
            const char* bytes =
                m_nameBytes && m_rows[m_measured] >= 0 ? m_nameBytes(m_rows[m_measured]) : nullptr;
            const double fromBytes = bytes ? EstimateAsciiWidth(dc, bytes) : -1;
            if (fromBytes >= 0 && fromBytes * 1.01 + 2 + icon < m_widest)
                continue;
            const wxString name = RowName(row);
            const double estimate = EstimateWidth(dc, name);
            if (estimate >= 0 && estimate * 1.01 + 2 + icon < m_widest)
                continue;
            m_widest = std::max(m_widest, dc.GetTextExtent(name).x + icon);
        }
    }
    SetColumnWidth(0, std::max(std::min(m_widest + FromDIP(kColumnMargin), NameColumnLimit()),
                               HeaderWidth()));
}

int InventoryListCtrl::HeaderWidth()
{
    wxListItem header;
    header.SetMask(wxLIST_MASK_TEXT);
    if (!GetColumn(0, header))
        return 0;
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    return dc.GetTextExtent(header.GetText()).x + 2 * FromDIP(kColumnMargin);
}

void InventoryListCtrl::ForgetWidths()
{
    m_measured = 0;
    m_widest = 0;
    m_advances.clear();
    std::fill(std::begin(m_asciiAdvances), std::end(m_asciiAdvances), 0.0);
}

wxString InventoryListCtrl::ShownName(long row) const
{
    const wxString name = RowName(row);
    const int column = GetColumnWidth(0);
    if (m_widest + FromDIP(kColumnMargin) <= column)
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
