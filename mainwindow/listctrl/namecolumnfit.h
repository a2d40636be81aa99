// NameColumnFit: the one owner of the Name column's width. It measures the
// names of a level's rows, ahead of them (while the folder is still being
// read) or as they are added, keeps what each level shown came to, and
// forgets what a change of font or display scale makes wrong. Every name
// is measured by an upper bound of its width (namewidths.h), and the few
// that may be the widest are laid out: the width may be a few pixels more
// than the widest name needs, never less.
#ifndef VORLUND_MAINWINDOW_LISTCTRL_NAMECOLUMNFIT_H
#define VORLUND_MAINWINDOW_LISTCTRL_NAMECOLUMNFIT_H

#include "model/itemid.h"
#include "mainwindow/listctrl/namewidths.h"

#include <wx/string.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <unordered_map>

class InventoryListCtrl;
class TextMeasure;

class NameColumnFit
{
public:
    // Measures the rows of `list`, in its font and with its icons.
    explicit NameColumnFit(InventoryListCtrl& list);

    // The list is filled anew with another level: nothing of its rows is
    // measured.
    void StartLevel();
    // A row was put at `row`: where rows already measured follow it, all
    // are measured again.
    void RowInserted(std::size_t row);
    // The font or the display scale changed: every width measured is
    // wrong, the levels' kept ones and those measured ahead included. The
    // rows there are and those to come are measured again as rows.
    void Forget();

    // The text the list shows of a name given as the file system's bytes.
    typedef std::function<wxString(const char* bytes)> ShownNameSource;
    // Measures names of the level's rows to come, ahead of them: those of a
    // folder still being read, as its listing hands them on (every name of
    // the level, and any that vanish before they are sized).
    void MeasureAhead(const char* const* names, std::size_t count, const ShownNameSource& shown);
    // The level will show `rows` rows from here on: when as many names or
    // more were measured ahead, the rows added next need no measuring.
    void ExpectRows(std::size_t rows);
    // Measures the rows added since the last call (unless measured ahead).
    void MeasureNewRows();

    // The width the Name column needs for the rows measured: the widest
    // name with its icon.
    int Width() const { return std::max(m_widest, m_restBound); }

    // Keeps the width of the level shown, `level`, for when it is shown
    // again; takes the width kept for `level` as that of the rows there are
    // now, measured (false, and nothing done, when none is kept).
    void Keep(ItemId level);
    bool Recall(ItemId level);
    // Forgets every level's width (a new Start).
    void ForgetLevels() { m_levels.clear(); }
    // The levels' folders moved: each is now `now(level)`, or gone (-1).
    void RenumberLevels(const std::function<ItemId(ItemId)>& now)
    {
        std::unordered_map<ItemId, int> levels;
        for (const auto& [level, width] : m_levels)
            if (now(level) >= 0)
                levels.emplace(now(level), width);
        m_levels = std::move(levels);
    }

private:
    // The one reset of what is measured of the rows.
    void Restart();
    // Measures `count` names: `take(measure, i)` makes name i the one the
    // widths measure next, `shown(i)` its text as shown, for its layout.
    template <typename Take, typename Shown>
    void Measure(std::size_t count, const Take& take, const Shown& shown);
    // Folds the name taken into the width measured.
    template <typename Text>
    void Weigh(TextMeasure& measure, int icon, const Text& text);

    InventoryListCtrl& m_list;
    NameWidths m_widths;
    std::size_t m_measured = 0;  // rows measured, or taken as measured
    std::size_t m_ahead = 0;     // names of the level measured ahead of their rows
    std::size_t m_expected = 0;  // the level's rows, once known
    std::size_t m_aheadFrom = 0; // the first of them
    bool m_aheadLost = false;    // what was measured ahead was forgotten since
    int m_widest = 0;            // the widest name laid out, icon included
    int m_restBound = 0;         // the widest bound of the names not laid out
    int m_layoutsLeft = 0;       // names that may still be laid out
    std::unordered_map<ItemId, int> m_levels; // each level's width, as kept
};

#endif
