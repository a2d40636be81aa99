#include "mainwindow/listctrl/namecolumnfit.h"

#include "mainwindow/listctrl/textwidth.h"

#include <wx/window.h>

#include <utility>

namespace
{

// Names laid out for a level at most, among those that may be the widest:
// where more tie, the width takes their bound.
const int kLayouts = 16;

} // namespace

NameColumnFit::Span NameColumnFit::NewSpan()
{
    Span span;
    span.layoutsLeft = kLayouts;
    return span;
}

NameColumnFit::NameColumnFit(NamedRows rows) : m_rows(std::move(rows))
{
    StartLevel();
    BeginAhead();
}

void NameColumnFit::StartLevel()
{
    m_shown = NewSpan();
    m_measured = 0;
    m_allAhead = false;
}

void NameColumnFit::TakeAhead()
{
    if (!m_aheadWhole)
        return; // measured as rows instead
    // The rows there are (the ".." row at most) are measured as rows.
    MeasureNewRows();
    m_shown.widest = std::max(m_shown.widest, m_ahead.widest);
    m_shown.restBound = std::max(m_shown.restBound, m_ahead.restBound);
    m_allAhead = true;
}

void NameColumnFit::Forget()
{
    m_widths.Forget();
    ++m_font;
    StartLevel();
    m_aheadWhole = false;
}

void NameColumnFit::BeginAhead()
{
    m_ahead = NewSpan();
    m_aheadWhole = true;
}

// Most names are passed over on their quick bound; of the rest, a few are
// laid out, and the width takes the bound of any after.
template <typename Text>
void NameColumnFit::Weigh(Span& span, TextMeasure& measure, int icon, const Text& text)
{
    const double room = span.Width() - icon;
    if (m_widths.Quick() <= room)
        return;
    const double bound = m_widths.Close(measure);
    if (bound <= room)
        return;
    if (span.layoutsLeft > 0)
    {
        --span.layoutsLeft;
        span.widest = std::max(span.widest, measure.Extent(text()) + icon);
    }
    else
    {
        span.restBound = std::max(span.restBound, static_cast<int>(bound) + icon);
    }
}

template <typename Take, typename Shown>
void NameColumnFit::Measure(Span& span, std::size_t count, const Take& take, const Shown& shown)
{
    if (count == 0)
        return;
    const int icon = m_rows.indent();
    wxWindow* window = m_rows.window;
    TextMeasure measure(window, window->GetFont());
    m_widths.UseFont(window->GetFont());
    for (std::size_t i = 0; i < count; ++i)
    {
        take(measure, i);
        Weigh(span, measure, icon, [&shown, i] { return shown(i); });
    }
}

void NameColumnFit::MeasureAhead(const char* const* names, std::size_t count,
                                 const ShownNameSource& shown)
{
    Measure(
        m_ahead, count,
        [&](TextMeasure& measure, std::size_t i) {
            if (!m_widths.Take(measure, names[i])) // shown otherwise: as shown
                m_widths.Take(measure, shown(names[i]));
        },
        [&](std::size_t i) { return shown(names[i]); });
}

void NameColumnFit::MeasureNewRows()
{
    const std::size_t rows = static_cast<std::size_t>(m_rows.rowCount());
    if (m_allAhead)
    {
        m_measured = rows; // every name of the level was measured ahead
        return;
    }
    const std::size_t first = m_measured;
    Measure(
        m_shown, rows - first,
        [&](TextMeasure& measure, std::size_t i) {
            const long row = static_cast<long>(first + i);
            const char* bytes = m_rows.bytesOf(row);
            if (!bytes || !m_widths.Take(measure, bytes))
                m_widths.Take(measure, m_rows.nameOf(row));
        },
        [&](std::size_t i) { return m_rows.nameOf(static_cast<long>(first + i)); });
    m_measured = rows;
}

std::uint64_t NameColumnFit::Memo() const
{
    return static_cast<std::uint64_t>(m_font) << 32 | static_cast<std::uint32_t>(Width());
}

bool NameColumnFit::Recall(std::uint64_t memo)
{
    if (static_cast<std::uint32_t>(memo >> 32) != m_font)
        return false;
    m_measured = static_cast<std::size_t>(m_rows.rowCount());
    m_shown.widest = static_cast<int>(static_cast<std::uint32_t>(memo));
    m_shown.restBound = 0;
    m_shown.layoutsLeft = 0;
    m_allAhead = true; // the rows to come, if any, are the level's own: measured
    return true;
}
