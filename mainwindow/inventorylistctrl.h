// InventoryListCtrl: the window's report list, kept in the toolkit's virtual
// mode. The rows live here and the control only draws the ones on screen:
// a real report list measures the text of every cell as it is inserted,
// which made a folder of 100,000 files cost twice as much as the rows alone.
// A row holds its item's identifier and nothing else: its texts, icon and
// colour are asked of the window when the row is drawn.
#ifndef VORLUND_MAINWINDOW_INVENTORYLISTCTRL_H
#define VORLUND_MAINWINDOW_INVENTORYLISTCTRL_H

#include <wx/listctrl.h>

#include "core/chunkmemory.h"
#include "mainwindow/namewidths.h"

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
    typedef std::function<wxString(long data, int column)> TextSource;
    typedef std::function<Look(long data)> LookSource;
    // The bytes a name is made of, when they are at hand: a name is then
    // measured from them, without making its text (a folder of a million
    // files is fitted in a fraction of the time).
    typedef std::function<const char*(long data)> NameBytesSource;
    void SetSources(TextSource texts, LookSource looks, NameBytesSource bytes = nullptr)
    {
        m_source = std::move(texts);
        m_looks = std::move(looks);
        m_nameBytes = std::move(bytes);
    }

    // Inserts a row at `row` (at most RowCount()); answers its index. The
    // first form's row is an identifier, from 0 up, whose texts and look
    // come from the sources; the second's are its own (the ".." row).
    long InsertRow(long row, long data);
    long InsertRow(long row, const wxString& name, const wxString& size,
                   int image, const wxColour& colour, long data);
    // Makes room for `count` rows in all, without moving them again as
    // rows come.
    void ReserveRows(std::size_t count) { m_rows.reserve(count); }
    // Appends the rows of `count` identifiers from `first` on.
    void AppendRows(long first, long count);

    long RowCount() const { return static_cast<long>(m_rows.size()); }
    wxString RowName(long row) const { return RowText(row, 0); }
    wxString RowSize(long row) const { return RowText(row, 1); }
    int RowImage(long row) const { return RowLook(row).image; }
    wxColour RowColour(long row) const { return RowLook(row).colour; }
    // The identifier the row was inserted with (its item data).
    long RowData(long row) const;
    // Whether the row shows texts of its own (the ".." row).
    bool OwnRow(long row) const { return m_rows[row] < 0; }
    // The first row named `name`, or -1.
    long FindRow(const wxString& name) const;

    // Fitting column 0 to its widest name. Every name is measured by an
    // upper bound of its width (namewidths.h), and the few that may be the
    // widest are laid out: the column may be a few pixels wider than its
    // widest name, never narrower.
    //
    // Measures the names of the rows added since the last call.
    void MeasureNewRows();
    // Measures names ahead of their rows, given as the file system's bytes
    // (a folder's, while it is still being read); `shown` makes the text
    // the list shows of a name. The rows added next take them as measured.
    typedef std::function<wxString(const char* bytes)> ShownNameSource;
    void MeasureAhead(const char* const* names, std::size_t count,
                      const ShownNameSource& shown);
    // Takes the rows added since the last measuring as measured: their
    // names were, ahead of them.
    void TakeAsMeasured();
    // The width column 0 needs for the rows measured: the widest name with
    // its icon.
    int NameWidth() const { return std::max(m_widest, m_restBound); }
    // Takes `width` as the NameWidth of the rows there are now, as measured
    // before: a folder shown again is fitted without measuring.
    void SetNameWidth(int width);
    // Column 0 to NameWidth, with its margin, but never so wide that the
    // columns after it leave the visible list; names wider than that are
    // shown shortened in the middle. Kept so when the list changes size.
    void ApplyNameWidth();
    // MeasureNewRows, then ApplyNameWidth.
    void FitNameColumn();
    // Forgets the widths measured so far, which a change of font or icon
    // size makes wrong; the next MeasureNewRows measures every row again.
    void ForgetWidths();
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
        long data;
    };

    wxString RowText(long row, int column) const;
    Look RowLook(long row) const;
    // The width of the Name column's header text with its margins.
    int HeaderWidth();

    unsigned AttrFor(const wxColour& colour);
    int NameColumnLimit() const;
    int IconWidth() const;
    // Makes `row`'s name the one the widths measure next.
    void TakeName(TextMeasure& measure, long row);
    // Folds the name taken into the widths measured.
    template <typename Text>
    void Weigh(TextMeasure& measure, int icon, const Text& text);
    // How far a name is drawn from the column's edge: its icon's room.
    int NameIndent() const;
    // The window the generic control draws its header in; null for a
    // native control.
    wxWindow* HeaderWindow() const;
    void OnSize(wxSizeEvent& event);

    // Each row: an item's identifier, or -1 - i for m_own[i].
    std::vector<std::int32_t, vorlund::ChunkAllocator<std::int32_t>> m_rows;
    TextSource m_source;
    LookSource m_looks;
    NameBytesSource m_nameBytes;
    std::vector<OwnRowData> m_own;
    // One attribute per colour in use; a deque keeps their addresses.
    mutable std::deque<wxItemAttr> m_attrs;
    NameWidths m_widths;
    size_t m_measured = 0; // rows measured by MeasureNewRows
    int m_widest = 0;      // the widest name laid out, icon included
    int m_restBound = 0;   // the widest bound of the names not laid out
    int m_layoutsLeft = 0; // names that may still be laid out
    wxString m_headerText; // the Name column's header, as last measured
    wxFont m_headerFont;
    int m_headerTextWidth = 0;
};

#endif
