#include "mainwindow/inventorylistctrl.h"

#include <wx/dcclient.h>
#include <wx/imaglist.h>

namespace
{

// What the toolkit's own fitting adds: the gap after an icon and the margin
// of a fitted column.
const int kIconGap = 5;
const int kColumnMargin = 10;

} // namespace

InventoryListCtrl::InventoryListCtrl(wxWindow* parent, wxWindowID id,
                                     const wxPoint& pos, const wxSize& size,
                                     long style)
    : wxListCtrl(parent, id, pos, size, style | wxLC_VIRTUAL)
{
}

void InventoryListCtrl::ClearRows()
{
    ClearAll(); // the control forgets its rows before they go
    m_rows.clear();
    m_measured = 0;
    m_widest = 0;
}

long InventoryListCtrl::InsertRow(long row, const wxString& name,
                                  const wxString& size, int image,
                                  const wxColour& colour, long data)
{
    if (row < 0 || row > RowCount())
        row = RowCount();
    m_rows.insert(m_rows.begin() + row, Row{name, size, data, image, AttrFor(colour)});
    if (static_cast<size_t>(row) < m_measured)
        m_measured = 0; // rows moved: measure them all again
    SetItemCount(RowCount());
    return row;
}

wxColour InventoryListCtrl::RowColour(long row) const
{
    return m_attrs[m_rows[row].attr].GetTextColour();
}

long InventoryListCtrl::FindRow(const wxString& name) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].name == name)
            return static_cast<long>(i);
    return -1;
}

void InventoryListCtrl::FitNameColumn()
{
    if (m_measured < m_rows.size())
    {
        int iconWidth = 0, iconHeight = 0;
        if (wxImageList* icons = GetImageList(wxIMAGE_LIST_SMALL))
            icons->GetSize(0, iconWidth, iconHeight);
        wxClientDC dc(this);
        dc.SetFont(GetFont());
        for (; m_measured < m_rows.size(); ++m_measured)
        {
            const Row& row = m_rows[m_measured];
            int width = dc.GetTextExtent(row.name).x;
            if (row.image >= 0)
                width += iconWidth + kIconGap;
            m_widest = std::max(m_widest, width);
        }
    }
    SetColumnWidth(0, m_widest + kColumnMargin);
}

wxString InventoryListCtrl::OnGetItemText(long item, long column) const
{
    return column == 0 ? m_rows[item].name : m_rows[item].size;
}

int InventoryListCtrl::OnGetItemColumnImage(long item, long column) const
{
    return column == 0 ? m_rows[item].image : -1;
}

int InventoryListCtrl::OnGetItemImage(long item) const
{
    return m_rows[item].image;
}

wxItemAttr* InventoryListCtrl::OnGetItemAttr(long item) const
{
    return &m_attrs[m_rows[item].attr];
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
