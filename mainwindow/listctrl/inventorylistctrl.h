// InventoryListCtrl: the window's report list, kept in the toolkit's virtual
// mode. It shows one folder's level: the ".." row where the folder is
// below the starting one, then the level's rows, as many as are shown so
// far. A row holds nothing of its own: which item it shows, and what it
// shows of it (its view, made by the model), are asked when it is drawn,
// so that a folder of a million rows costs no more than the screenful on
// view, and nothing the list shows can be staler than the store.
#ifndef VORLUND_MAINWINDOW_LISTCTRL_INVENTORYLISTCTRL_H
#define VORLUND_MAINWINDOW_LISTCTRL_INVENTORYLISTCTRL_H

#include <wx/listctrl.h>

#include "model/inventoryview.h"
#include "model/itemid.h"
#include "mainwindow/listctrl/namecolumnfit.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class InventoryListCtrl : public wxListCtrl
{
public:
    InventoryListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                      const wxSize& size, long style);

    // Removes every row and column.
    void ClearRows();

    // Where a level's rows come from, by the level's folder and the row's
    // place in the level (-1 for the ".." row): the item it shows (for
    // "..", the folder it leads back to), its view, and the bytes of its
    // name where they are at hand (a name is then measured from them,
    // without making its text).
    struct Sources
    {
        std::function<ItemId(ItemId level, long index)> item;
        std::function<RowView(ItemId level, long index)> view;
        std::function<const char*(ItemId level, long index)> nameBytes;
    };
    void SetSources(Sources sources) { m_sources = std::move(sources); }

    // Shows the level of the folder `level`: its ".." row first where
    // `parentRow`, then its first `rows` rows.
    void ShowLevel(ItemId level, bool parentRow, long rows);
    // The level's next `count` rows are shown too.
    void AddRows(long count);
    // The folder whose level is shown, or -1.
    ItemId Level() const { return m_level; }

    long RowCount() const { return m_rows; }
    // What the row shows, as the model makes it.
    RowView View(long row) const;
    wxString RowName(long row) const;
    wxString RowSize(long row) const;
    int RowImage(long row) const;
    wxColour RowColour(long row) const;
    // What the row's mark means: its tooltip ("from the count at Start,
    // not yet confirmed"); empty for a plain figure.
    wxString RowNote(long row) const;
    // The item the row shows (its item data): for "..", the folder above.
    ItemId RowData(long row) const;
    // Whether the row is the ".." row.
    bool OwnRow(long row) const { return m_parentRow && row == 0; }
    // The first row named `name`, or -1.
    long FindRow(const wxString& name) const;

    // The bytes of the name of `row` where the sources have them at hand;
    // null for the ".." row and where they are not.
    const char* RowNameBytes(long row) const;
    // The room each row's icon takes before its name.
    int NameIndent() const;
    // The height the list takes to show `rows` rows under its header, with
    // its border: what a display too small for the whole window leaves it.
    int HeightForRows(int rows) const;

    // What the Name column's width comes to: its one owner (namecolumnfit.h).
    NameColumnFit& NameFit() { return m_fit; }
    // Column 1 to its fixed width, then the rows added since measured and
    // column 0 to their widest name (ApplyNameWidth).
    void FitColumns();
    // Column 0 to the width the names need, with its margin, but never so
    // wide that the columns after it leave the visible list; names wider
    // than that are shown shortened in the middle. Kept so when the list
    // changes size.
    void ApplyNameWidth();
    // Gives the keyboard focus to where the keys for the rows go.
    void TakeFocus();
    // Whether the keyboard focus is on the list (or its rows).
    bool HasKeyFocus() const;
    // The window the generic control draws its rows in, which takes the
    // keys; null for a native control, which has none.
    wxWindow* RowsWindow() const;
    // What column 0 shows of `row`: its name, or the name shortened in the
    // middle where the column is too narrow for it.
    wxString ShownName(long row) const;

protected:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemColumnImage(long item, long column) const override;
    int OnGetItemImage(long item) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;

private:
    // The place in the level of `row`: -1 for the ".." row.
    long IndexOf(long row) const { return m_parentRow ? row - 1 : row; }
    // The width of the Name column's header text with its margins.
    int HeaderWidth();

    unsigned AttrFor(const wxColour& colour);
    int NameColumnLimit() const;
    int IconWidth() const;
    // The window the generic control draws its header in; null for a
    // native control.
    wxWindow* HeaderWindow() const;
    void OnSize(wxSizeEvent& event);
    // The pointer over the rows: the tooltip of the row under it.
    void OnMotion(wxMouseEvent& event);

    Sources m_sources;
    ItemId m_level = -1;
    bool m_parentRow = false;
    long m_rows = 0; // the ".." row among them
    // One attribute per colour in use; a deque keeps their addresses.
    mutable std::deque<wxItemAttr> m_attrs;
    NameColumnFit m_fit;
    wxString m_headerText; // the Name column's header, as last measured
    wxFont m_headerFont;
    int m_headerTextWidth = 0;
};

#endif
