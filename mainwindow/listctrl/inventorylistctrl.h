// InventoryListCtrl: the window's report list, kept in the toolkit's virtual
// mode. The rows live here and the control only draws the ones on screen:
// a real report list measures the text of every cell as it is inserted,
// which made a folder of 100,000 files cost twice as much as the rows alone.
// A row holds its item's identifier and nothing else: its texts, icon and
// colour are asked of the window when the row is drawn.
#ifndef VORLUND_MAINWINDOW_LISTCTRL_INVENTORYLISTCTRL_H
#define VORLUND_MAINWINDOW_LISTCTRL_INVENTORYLISTCTRL_H

#include <wx/listctrl.h>

#include "core/memory/chunkmemory.h"
#include "model/itemid.h"
#include "mainwindow/listctrl/namecolumnfit.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

class TextMeasure;

class InventoryListCtrl : public wxListCtrl
{
public:
    InventoryListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                      const wxSize& size, long style);

    // Removes every row and column.
    void ClearRows();

    // What a row inserted with its identifier alone shows, asked each time
    // it is needed (rows on screen, fitting the column): its texts by
    // column, its icon and its colour.
    struct Look
    {
        int image;
        wxColour colour;
    };
    typedef std::function<wxString(ItemId item, int column)> TextSource;
    typedef std::function<Look(ItemId item)> LookSource;
    // The bytes a name is made of, when they are at hand: a name is then
    // measured from them, without making its text (a folder of a million
    // files is fitted in a fraction of the time).
    typedef std::function<const char*(ItemId item)> NameBytesSource;
    void SetSources(TextSource texts, LookSource looks, NameBytesSource bytes = nullptr)
    {
        m_source = std::move(texts);
        m_looks = std::move(looks);
        m_nameBytes = std::move(bytes);
    }
    // What a row's figure is, where it is not what its level's count found
    // ("from the count at Start"): the row's tooltip, and what a screen
    // reader is told of it; empty for the others.
    typedef std::function<wxString(ItemId item)> NoteSource;
    void SetNoteSource(NoteSource notes) { m_notes = std::move(notes); }
    wxString RowNote(long row) const;

    // Inserts a row at `row` (at most RowCount()) that holds `item`;
    // answers its index. The first form's texts and look come from the
    // sources; the second's are its own (the ".." row).
    long InsertRow(long row, ItemId item);
    long InsertRow(long row, const wxString& name, const wxString& size,
                   int image, const wxColour& colour, ItemId item);
    // Makes room for `count` rows in all, without moving them again as
    // rows come.
    void ReserveRows(std::size_t count) { m_rows.reserve(count); }
    // Appends the rows of `count` identifiers from `first` on.
    void AppendRows(ItemId first, long count);
    // The items the rows show moved: each row's item is now `now(item)`.
    void RenumberRows(const std::function<ItemId(ItemId)>& now);

    long RowCount() const { return static_cast<long>(m_rows.size()); }
    wxString RowName(long row) const { return RowText(row, 0); }
    wxString RowSize(long row) const { return RowText(row, 1); }
    int RowImage(long row) const { return RowLook(row).image; }
    wxColour RowColour(long row) const { return RowLook(row).colour; }
    // The identifier the row was inserted with (its item data).
    ItemId RowData(long row) const;
    // Whether the row shows texts of its own (the ".." row).
    bool OwnRow(long row) const { return m_rows[row] < 0; }
    // The first row named `name`, or -1.
    long FindRow(const wxString& name) const;

    // The bytes of the name of `row` where the sources have them at hand;
    // null for a row of its own and where they are not.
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
    // A row of its own: texts, icon, colour and identifier.
    struct OwnRowData
    {
        wxString name, size;
        Look look;
        ItemId item;
    };

    // Inserts a row that holds `slot`: an identifier, or -1 - i for
    // m_own[i].
    long InsertSlot(long row, std::int32_t slot);
    wxString RowText(long row, int column) const;
    Look RowLook(long row) const;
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

    // Each row: an item's identifier, or -1 - i for m_own[i].
    std::vector<std::int32_t, vorlund::ChunkAllocator<std::int32_t>> m_rows;
    TextSource m_source;
    LookSource m_looks;
    NameBytesSource m_nameBytes;
    NoteSource m_notes;
    std::vector<OwnRowData> m_own;
    // One attribute per colour in use; a deque keeps their addresses.
    mutable std::deque<wxItemAttr> m_attrs;
    NameColumnFit m_fit;
    wxString m_headerText; // the Name column's header, as last measured
    wxFont m_headerFont;
    int m_headerTextWidth = 0;
};

#endif
