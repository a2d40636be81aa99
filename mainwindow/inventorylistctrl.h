// InventoryListCtrl: the window's report list, kept in the toolkit's virtual
// mode. The rows live here and the control only draws the ones on screen:
// a real report list measures the text of every cell as it is inserted,
// which made a folder of 100,000 files cost twice as much as the rows alone.
#ifndef VORLUND_MAINWINDOW_INVENTORYLISTCTRL_H
#define VORLUND_MAINWINDOW_INVENTORYLISTCTRL_H

#include <wx/font.h>
#include <wx/listctrl.h>

#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

class InventoryListCtrl : public wxListCtrl
{
public:
    InventoryListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                      const wxSize& size, long style);

    // Removes every row and column.
    void ClearRows();

    // Where the texts of rows inserted without texts come from: asked with
    // the row's identifier and the column, each time a text is needed (rows
    // on screen, fitting the column), so that a row holds no texts.
    typedef std::function<wxString(long data, int column)> TextSource;
    void SetTextSource(TextSource source) { m_source = std::move(source); }

    // Inserts a row at `row` (at most RowCount()); answers its index. The
    // first form's texts come from the text source, the second's are its own.
    long InsertRow(long row, int image, const wxColour& colour, long data);
    long InsertRow(long row, const wxString& name, const wxString& size,
                   int image, const wxColour& colour, long data);

    long RowCount() const { return static_cast<long>(m_rows.size()); }
    wxString RowName(long row) const { return RowText(row, 0); }
    wxString RowSize(long row) const { return RowText(row, 1); }
    int RowImage(long row) const { return m_rows[row].image; }
    wxColour RowColour(long row) const;
    // The identifier the row was inserted with (its item data).
    long RowData(long row) const { return m_rows[row].data; }
    // The first row named `name`, or -1.
    long FindRow(const wxString& name) const;

    // Column 0 to the width of its widest entry, icon included, but never
    // so wide that the columns after it leave the visible list; names wider
    // than that are shown shortened in the middle. Fitted again when the
    // list changes size.
    void FitNameColumn();
    // Forgets the widths measured so far, which a change of font or icon
    // size makes wrong; the next FitNameColumn measures every row again.
    void ForgetWidths();
    // Gives the keyboard focus to where the keys for the rows go.
    void TakeFocus();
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
    struct Row
    {
        long data;
        int image;
        unsigned attr;  // index into m_attrs
        int ownTexts;   // index into m_ownTexts, or -1: from the source
    };

    wxString RowText(long row, int column) const;

    unsigned AttrFor(const wxColour& colour);
    int NameColumnLimit() const;
    double EstimateWidth(wxDC& dc, const wxString& text);
    int IconWidth() const;
    void OnSize(wxSizeEvent& event);
    void OnRowsChar(wxKeyEvent& event);
    void OnListKey(wxListEvent& event);
    // Activates the current row when `key` is Enter; answers whether it did.
    bool ActivateCurrentOn(int key);

    std::vector<Row> m_rows;
    TextSource m_source;
    std::vector<std::pair<wxString, wxString>> m_ownTexts; // name, size
    // One attribute per colour in use; a deque keeps their addresses.
    mutable std::deque<wxItemAttr> m_attrs;
    size_t m_measured = 0; // rows already measured by FitNameColumn
    int m_widest = 0;
    std::unordered_map<wxUint32, double> m_advances; // by code point
    wxFont m_advancesFont;                           // the font they are of
};

#endif
