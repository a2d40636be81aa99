#include "mainwindow/listctrl/namecolumnfit.h"

#include "mainwindow/listctrl/inventorylistctrl.h"
#include "mainwindow/listctrl/textwidth.h"

namespace
{

// Names laid out for a level at most, among those that may be the widest:
// where more tie, the width takes their bound.
const int kLayouts = 16;

} // namespace

NameColumnFit::NameColumnFit(InventoryListCtrl& list) : m_list(list)
{
    Restart();
}

void NameColumnFit::Restart()
{
    m_measured = 0;
    m_widest = m_restBound = 0;
    m_layoutsLeft = kLayouts;
}

void NameColumnFit::StartLevel()
{
    Restart();
    m_ahead = m_expected = m_aheadFrom = 0;
    m_aheadLost = false;
}

void NameColumnFit::RowInserted(std::size_t row)
{
    if (row >= m_measured)
        return;
    Restart();
    m_aheadLost = true; // the widths of the names measured ahead went too
}

void NameColumnFit::Forget()
{
    m_widths.Forget();
    Restart();
    m_levels.clear();
    m_aheadLost = true;
}

// Most names are passed over on their quick bound; of the rest, a few are
// laid out, and the width takes the bound of any after.
template <typename Text>
void NameColumnFit::Weigh(TextMeasure& measure, int icon, const Text& text)
{
    const double room = Width() - icon;
    if (m_widths.Quick() <= room)
        return;
    const double bound = m_widths.Close(measure);
    if (bound <= room)
        return;
    if (m_layoutsLeft > 0)
    {
        --m_layoutsLeft;
        m_widest = std::max(m_widest, measure.Extent(text()) + icon);
    }
    else
    {
        m_restBound = std::max(m_restBound, static_cast<int>(bound) + icon);
    }
}

template <typename Take, typename Shown>
void NameColumnFit::Measure(std::size_t count, const Take& take, const Shown& shown)
{
    if (count == 0)
        return;
    const int icon = m_list.NameIndent();
    TextMeasure measure(&m_list, m_list.GetFont());
    m_widths.UseFont(m_list.GetFont());
    for (std::size_t i = 0; i < count; ++i)
    {
        take(measure, i);
        Weigh(measure, icon, [&shown, i] { return shown(i); });
    }
}

void NameColumnFit::MeasureAhead(const char* const* names, std::size_t count,
                                 const ShownNameSource& shown)
{
    Measure(
        count,
        [&](TextMeasure& measure, std::size_t i) {
            if (!m_widths.Take(measure, names[i])) // shown otherwise: as shown
                m_widths.Take(measure, shown(names[i]));
        },
        [&](std::size_t i) { return shown(names[i]); });
    m_ahead += count;
}

void NameColumnFit::ExpectRows(std::size_t rows)
{
    m_expected = rows;
    m_aheadFrom = static_cast<std::size_t>(m_list.RowCount());
}

void NameColumnFit::MeasureNewRows()
{
    const std::size_t rows = static_cast<std::size_t>(m_list.RowCount());
    if (!m_aheadLost && m_expected > 0 && m_ahead >= m_expected && m_measured >= m_aheadFrom)
    {
        m_measured = rows; // every name of the level was measured ahead
        return;
    }
    const std::size_t first = m_measured;
    Measure(
        rows - first,
        [&](TextMeasure& measure, std::size_t i) {
            const long row = static_cast<long>(first + i);
            const char* bytes = m_list.RowNameBytes(row);
            if (!bytes || !m_widths.Take(measure, bytes))
                m_widths.Take(measure, m_list.RowName(row));
        },
        [&](std::size_t i) { return m_list.RowName(static_cast<long>(first + i)); });
    m_measured = rows;
}

void NameColumnFit::Keep(ItemId level)
{
    m_levels[level] = Width();
}

bool NameColumnFit::Recall(ItemId level)
{
    const auto kept = m_levels.find(level);
    if (kept == m_levels.end())
        return false;
    m_measured = static_cast<std::size_t>(m_list.RowCount());
    m_widest = kept->second;
    m_restBound = 0;
    m_layoutsLeft = 0;
    return true;
}
