// NameColumnFit: the one owner of the Name column's width. It measures the
// names of the level shown as its rows come, or takes them as measured
// ahead (while the folder was still being read, before its level was
// shown), and forgets what a change of font or display scale makes wrong.
// Every name is measured by an upper bound of its width (namewidths.h), and
// the few that may be the widest are laid out: the width may be a few
// pixels more than the widest name needs, never less.
#ifndef VORLUND_MAINWINDOW_LISTCTRL_NAMECOLUMNFIT_H
#define VORLUND_MAINWINDOW_LISTCTRL_NAMECOLUMNFIT_H

#include "mainwindow/listctrl/namewidths.h"

#include <wx/string.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

class TextMeasure;
class wxWindow;

// The rows whose names are measured: the list's, as it shows them. The
// list hands its own ways to them over, so that the fit knows nothing of
// the list.
struct NamedRows
{
    std::function<long()> rowCount;
    // The name of a row as shown, and its bytes where they are at hand
    // (null else).
    std::function<wxString(long row)> nameOf;
    std::function<const char*(long row)> bytesOf;
    // The room each row's icon takes before its name.
    std::function<int()> indent;
    // The window the names are drawn in, in its font.
    wxWindow* window = nullptr;
};

class NameColumnFit
{
public:
    explicit NameColumnFit(NamedRows rows);

    // The list shows another level: nothing of its rows is measured.
    void StartLevel();
    // Every name of the level shown was measured ahead (since BeginAhead):
    // its rows, those there are and those to come, need no measuring.
    void TakeAhead();
    // The font or the display scale changed: every width measured is
    // wrong, those kept and those measured ahead included. The rows there
    // are and those to come are measured again as rows.
    void Forget();

    // A folder is being read: the names measured ahead from now on are
    // those of its level, which is shown later.
    void BeginAhead();
    // The text the list shows of a name given as the file system's bytes.
    typedef std::function<wxString(const char* bytes)> ShownNameSource;
    // Measures names of the level being read, ahead of its rows: as its
    // listing hands them on (every name of the level, and any that vanish
    // before they are sized).
    void MeasureAhead(const char* const* names, std::size_t count, const ShownNameSource& shown);
    // Measures the rows shown since the last call (unless measured ahead).
    void MeasureNewRows();

    // The width the Name column needs for the rows measured: the widest
    // name with its icon.
    int Width() const { return m_shown.Width(); }

    // What is kept of the width of the level shown, for when it is shown
    // again (never 0); and that width taken as the rows' there are now,
    // measured: false, and nothing done, when the memo is of another font.
    std::uint64_t Memo() const;
    bool Recall(std::uint64_t memo);

private:
    // What the names measured come to.
    struct Span
    {
        int widest = 0;      // the widest name laid out, icon included
        int restBound = 0;   // the widest bound of the names not laid out
        int layoutsLeft = 0; // names that may still be laid out
        int Width() const { return std::max(widest, restBound); }
    };
    static Span NewSpan();
    // Measures `count` names into `span`: `take(measure, i)` makes name i
    // the one the widths measure next, `shown(i)` its text as shown, for
    // its layout.
    template <typename Take, typename Shown>
    void Measure(Span& span, std::size_t count, const Take& take, const Shown& shown);
    // Folds the name taken into `span`.
    template <typename Text>
    void Weigh(Span& span, TextMeasure& measure, int icon, const Text& text);

    NamedRows m_rows;
    NameWidths m_widths;
    Span m_shown;              // of the level shown
    std::size_t m_measured = 0; // its rows measured, or taken as measured
    bool m_allAhead = false;   // every name of it measured ahead
    Span m_ahead;              // of the level being read
    bool m_aheadWhole = false; // nothing measured ahead was forgotten since
    std::uint32_t m_font = 1;  // which font the widths are of: Forget's count
};

#endif
