// MainWindow: the session of a scan of one level, and the filter that holds
// the user's input meanwhile.
#include "mainwindow/scansession.h"

#include "core/text/sizeclass.h"
#include "mainwindow/buttonlabel.h"
#include "mainwindow/disktext.h"
#include "mainwindow/listctrl/inventorylistctrl.h"
#include "mainwindow/listctrl/listaccessibility.h"
#include "mainwindow/scanstages.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/checkbox.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/intl.h>
#include <wx/stattext.h>

#include <algorithm>

ScanStages* MainWindow::s_scanStages = nullptr;

namespace
{

using Clock = std::chrono::steady_clock;

// How long the window may go without handling its events during a scan,
// how often the progress line changes, and how often the rows added are
// painted while subfolders' totals come in: a repaint lays out every
// visible row again, and after every row it cost many times the scan
// itself in a folder of many small subfolders.
const auto kTurnEvery = std::chrono::milliseconds(20);
const auto kProgressEvery = std::chrono::milliseconds(150);
const auto kRepaintEvery = std::chrono::milliseconds(40);

bool IsKey(wxEventType type)
{
    return type == wxEVT_CHAR_HOOK || type == wxEVT_KEY_DOWN ||
           type == wxEVT_KEY_UP || type == wxEVT_CHAR;
}

bool IsClick(wxEventType type)
{
    return type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_UP || type == wxEVT_LEFT_DCLICK;
}

// User input that acts on nothing: the pointer moving (tooltips), the
// wheel (the list scrolls to show what has come).
bool IsHarmless(wxEventType type)
{
    return type == wxEVT_MOTION || type == wxEVT_ENTER_WINDOW ||
           type == wxEVT_LEAVE_WINDOW || type == wxEVT_MOUSEWHEEL;
}

// What the toolkit reports as user input but keeps its own books by:
// windows made and gone, the focus having moved, the state of controls.
bool IsBookkeeping(wxEventType type)
{
    return type == wxEVT_CREATE || type == wxEVT_DESTROY ||
           type == wxEVT_CHILD_FOCUS || type == wxEVT_UPDATE_UI;
}

} // namespace

// While a scan runs, of the user's input only what stops the scan or ends
// the window acts: Stop (Start's button, Escape), Quit and closing; Quit
// and closing end the window once the scan has stopped. The pointer and
// the wheel move, and the buttons can be pressed, by the mouse and by the
// keyboard when they have the focus. Every other key, click, command,
// context menu, text edit or accelerator is held and not kept for later.
// Events that are not the user's (painting, sizing, timers, the toolkit's
// own calls) pass.
class MainWindow::ScanSession::InputFilter : public wxEventFilter
{
public:
    InputFilter(MainWindow& window, ScanSession& session)
        : m_window(window), m_session(session)
    {
    }

    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_BUTTON && event.GetId() == ID_BUTTON)
            return Done([this] { m_session.Stop(); });
        if (type == wxEVT_BUTTON && event.GetId() == ID_BUTTON_QUIT)
            return Done([this] { m_session.EndAfter(ID_BUTTON_QUIT); });
        if (type == wxEVT_CLOSE_WINDOW && event.GetEventObject() == &m_window)
            return Done([this] { m_session.EndAfter(wxID_CANCEL); });
        if (event.GetEventCategory() != wxEVT_CATEGORY_USER_INPUT)
            return Event_Skip;
        if (IsHarmless(type) || IsBookkeeping(type))
            return Event_Skip;
        // Escape goes on to the window's keys, which stop the scan.
        if (IsKey(type) && static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_ESCAPE)
            return Event_Skip;
        // Rows shown while they are counted again may be moved in, and
        // opened or gone back from, which stops the count first; a
        // subfolder's level may be gone back from at any moment.
        if ((m_session.RowsShown() || m_session.BelowStart()) && InList(event))
            return Event_Skip;
        if ((IsKey(type) || IsClick(type)) && OnButtons(event))
            return Event_Skip;
        return Event_Processed;
    }

private:
    template <typename Action>
    int Done(Action action)
    {
        action();
        return Event_Processed;
    }

    bool InList(const wxEvent& event) const
    {
        const wxWindow* list = m_window.m_listCtrl;
        for (const wxWindow* target = wxDynamicCast(event.GetEventObject(), wxWindow); target;
             target = target->GetParent())
            if (target == list)
                return true;
        return false;
    }

    bool OnButtons(const wxEvent& event) const
    {
        const wxWindow* target = wxDynamicCast(event.GetEventObject(), wxWindow);
        return target && (target->GetId() == ID_BUTTON ||
                          target->GetId() == ID_BUTTON_QUIT) &&
               target->GetParent() == &m_window;
    }

    MainWindow& m_window;
    ScanSession& m_session;
};

MainWindow::ScanSession::ScanSession(MainWindow& window, ItemId folderId, unsigned firstRow)
    : m_window(window),
      m_folderId(folderId),
      m_firstRow(firstRow),
      m_scan(window.m_items, folderId, window.m_hiddenCheckBox->GetValue()),
      m_filter(std::make_unique<InputFilter>(window, *this))
{
    m_belowStart = window.m_items.Find(folderId)->parentId != folderId;
    if (!wxEventLoopBase::GetActive())
    {
        m_ownLoop.reset(wxTheApp->GetTraits()->CreateEventLoop());
        m_activator = std::make_unique<wxEventLoopActivator>(m_ownLoop.get());
    }
    m_lastTurn = m_lastProgress = Clock::now();
    if (auto* start = wxDynamicCast(m_window.FindWindow(ID_BUTTON), wxControl))
        RelabelButton(*start, _("Stop"));
    m_window.m_session = this;
    wxEvtHandler::AddFilter(m_filter.get());
}

MainWindow::ScanSession::~ScanSession()
{
    wxEvtHandler::RemoveFilter(m_filter.get());
    m_window.m_session = nullptr;
    if (auto* start = wxDynamicCast(m_window.FindWindow(ID_BUTTON), wxControl))
        RelabelButton(*start, _("Start"));
    if (const int code = m_endCode)
    {
        MainWindow* window = &m_window;
        window->CallAfter([window, code] {
            if (window->IsModal())
                window->EndModal(code);
        });
    }
    else if (m_then)
    {
        m_window.CallAfter(m_then);
    }
}

void MainWindow::ScanSession::Stop()
{
    m_scan.Stop();
}

void MainWindow::ScanSession::EndAfter(int code)
{
    m_endCode = code;
    Stop();
}

void MainWindow::ScanSession::StopThen(std::function<void()> then)
{
    m_then = std::move(then);
    Stop();
}

ScanOutcome MainWindow::ScanSession::Run()
{
    MeasureNewRows(); // the rows there are (".."), first
    for (;;)
    {
        if (!Breathe())
            m_scan.Stop(); // the next step finishes
        LevelStep step;
        {
            StageClock clock(&ScanStages::store);
            step = m_scan.Advance();
        }
        if (step.finished)
            return m_scan.Outcome();
        if (!step.Idle())
        {
            Draw(step);
            continue;
        }
        // Waiting on the walk: the names read so far are measured, and the
        // store's room made, meanwhile.
        if (!m_scan.Listed() && (MeasureNamesRead() || PrepareItems()))
            continue;
        StageClock clock(m_scan.Listed() ? &ScanStages::totals : &ScanStages::read);
        m_scan.WaitForNews(std::chrono::milliseconds(5));
    }
}

void MainWindow::ScanSession::Draw(const LevelStep& step)
{
    if (step.listed)
    {
        // Every name read measured before the first row is painted.
        StageClock clock(&ScanStages::fit);
        while (MeasureNamesRead())
            if (!Breathe())
                return;
        // The names handed on are those of every entry the level shows,
        // and of any that vanished since: at least as many as its rows.
        m_window.m_listCtrl->NameFit().ExpectRows(m_scan.RowsToCome());
        m_window.m_listCtrl->ReserveRows(m_window.m_listCtrl->RowCount() + m_scan.RowsToCome());
        m_lastRepaint = Clock::time_point(); // the first row at once
    }
    AddRows(step);
    RefreshChanged(step);
    if (step.shownWhole)
        ShowWhole();
}

void MainWindow::ScanSession::AddRows(const LevelStep& step)
{
    if (step.rowsAdded == 0)
        return;
    {
        StageClock clock(&ScanStages::rows);
        m_window.m_listCtrl->AppendRows(step.firstRow, static_cast<long>(step.rowsAdded));
    }
    MeasureNewRows();
    RepaintIfDue();
}

void MainWindow::ScanSession::RefreshChanged(const LevelStep& step)
{
    if (step.changed.empty())
        return;
    for (const std::size_t i : step.changed)
    {
        const long row = static_cast<long>(m_firstRow + i);
        m_window.m_listCtrl->RefreshItem(row);
        RowChanged(m_window.m_listCtrl, row);
    }
    RepaintIfDue();
}

void MainWindow::ScanSession::ShowWhole()
{
    ShowProgress(); // says at once that the level is being counted again
    m_window.m_listCtrl->FitColumns();
    m_window.m_listCtrl->Update();
    // A screen reader hears the folder, and that it is being counted.
    const LevelFigures figures = m_scan.Figures();
    m_window.TellReaders(m_folderId,
                         wxString::FromUTF8(vorlund::SummaryTail(
                             m_window.m_items.Find(m_folderId)->children.size(), figures.total,
                             !figures.complete).c_str()) +
                             wxT(", being counted again"));
    m_window.FocusFirstRow();
}

bool MainWindow::ScanSession::MeasureNamesRead()
{
    // In slices of a few milliseconds: the window's events come between.
    const std::size_t kNamesAtOnce = 4096;
    if (m_namesMeasured == m_namesRead.size())
    {
        m_namesRead.clear();
        m_namesMeasured = 0;
        if (m_scan.TakeNamesRead(m_namesRead) == 0)
            return false;
    }
    const std::size_t count = std::min(kNamesAtOnce, m_namesRead.size() - m_namesMeasured);
    m_window.m_listCtrl->NameFit().MeasureAhead(
        m_namesRead.data() + m_namesMeasured, count,
        [](const char* bytes) { return Displayable(FromDisk(DiskName(bytes))); });
    m_namesMeasured += count;
    m_namesSeen += count;
    return true;
}

// Room in the store for the items of the names read so far, a block at a
// time, while the window would wait: the memory of a million items costs
// thousands of faults.
bool MainWindow::ScanSession::PrepareItems()
{
    return m_scan.GrowRoomToward(m_namesSeen);
}

void MainWindow::ScanSession::MeasureNewRows()
{
    StageClock clock(&ScanStages::fit);
    m_window.m_listCtrl->NameFit().MeasureNewRows();
}

void MainWindow::ScanSession::RepaintIfDue()
{
    const auto now = Clock::now();
    if (now - m_lastRepaint < kRepaintEvery)
        return;
    m_lastRepaint = now;
    if (s_scanStages)
        ++s_scanStages->repaints;
    {
        StageClock clock(&ScanStages::fit);
        m_window.m_listCtrl->FitColumns();
    }
    StageClock clock(&ScanStages::paint);
    m_window.m_listCtrl->Update();
}

bool MainWindow::ScanSession::Breathe()
{
    if (Clock::now() - m_lastTurn >= kTurnEvery)
        TurnEventLoop();
    return !m_scan.Stopping();
}

// Handles the events waiting, paints included, and shows the progress.
// The rows painted have their names measured: the column is fitted to
// them first, so that no name is shown cut short.
void MainWindow::ScanSession::TurnEventLoop()
{
    m_window.m_listCtrl->FitColumns();
    wxTheApp->Yield(true);
    if (Clock::now() - m_lastProgress >= kProgressEvery)
        ShowProgress();
    m_lastTurn = Clock::now();
}

// The summary line while the scan runs: the subfolder being counted, how
// many are done, and what has been counted below them so far.
void MainWindow::ScanSession::ShowProgress()
{
    m_lastProgress = Clock::now();
    if (s_scanStages)
        ++s_scanStages->progress;
    m_window.m_summaryPath.clear(); // the line is the progress's until the scan ends
    m_window.m_summaryTail.clear();
    const vorlund::ScanProgress progress = m_scan.Progress();
    const wxString soFar =
        wxString::FromAscii(vorlund::FolderSizeClass(progress.bytes).text.c_str());
    wxString text;
    if (!m_scan.Listed())
        text = wxString::Format(_("Reading the folder: %llu items, %s so far"),
                                static_cast<unsigned long long>(progress.items), soFar);
    else if (progress.done < progress.subfolders)
        // Where the rows show earlier figures, the level is counted again:
        // its figures are final only when that ends.
        text = wxString::Format(m_scan.RowsShown()
                                    ? _("Re-counting %s: %zu of %zu folders done, %llu items, %s so far")
                                    : _("Counting %s: %zu of %zu folders done, %llu items, %s so far"),
                                Displayable(DiskText::FromBytes(progress.current)),
                                progress.done, progress.subfolders,
                                static_cast<unsigned long long>(progress.items), soFar);
    else
        text = wxString::Format(_("Listing %llu items, %s"),
                                static_cast<unsigned long long>(m_window.m_listCtrl->RowCount()),
                                soFar);
    m_window.m_summaryText->SetLabelText(text);
}
