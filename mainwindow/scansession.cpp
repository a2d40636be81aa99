// MainWindow: the session of a scan of one level, and the filter that takes
// the commands that act on the scan meanwhile.
#include "mainwindow/scansession.h"

#include "mainwindow/buttonlabel.h"
#include "mainwindow/disktext.h"
#include "mainwindow/listctrl/inventorylistctrl.h"
#include "mainwindow/scanstages.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/checkbox.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/filepicker.h>
#include <wx/intl.h>
#include <wx/textctrl.h>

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
// How long a folder may take to open before the line says it is being
// opened: on a quick disk the level above gives way to the new one with
// nothing said in between.
const auto kOpeningQuiet = std::chrono::milliseconds(60);

} // namespace

// While a scan runs, Stop (Start's button), Quit and closing act on the
// scan: Stop stops it, Quit and closing end the window once it has
// stopped. Every other input goes where it would go without a scan: what
// it does then, the handlers decide as the model says (ControlsView), and
// what takes no input during a scan is disabled.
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
        return Event_Skip;
    }

private:
    template <typename Action>
    int Done(Action action)
    {
        action();
        return Event_Processed;
    }

    MainWindow& m_window;
    ScanSession& m_session;
};

MainWindow::ScanSession::ScanSession(MainWindow& window, ItemId folderId)
    : m_window(window),
      m_folderId(folderId),
      m_scan(window.m_items, folderId, window.m_hiddenCheckBox->GetValue()),
      m_filter(std::make_unique<InputFilter>(window, *this))
{
    if (!wxEventLoopBase::GetActive())
    {
        m_ownLoop.reset(wxTheApp->GetTraits()->CreateEventLoop());
        m_activator = std::make_unique<wxEventLoopActivator>(m_ownLoop.get());
    }
    m_began = m_lastTurn = Clock::now();
    // The first progress when the folder has taken a while to open.
    m_lastProgress = m_began - kProgressEvery + kOpeningQuiet;
    if (wxTextCtrl* field = m_window.m_dirPicker->GetTextCtrl())
        m_window.m_fieldAtScan = field->GetValue();
    m_window.m_session = this;
    m_window.ApplyControls(Controls(m_scan.Doing()));
    m_window.m_listCtrl->NameFit().BeginAhead();
    if (m_scan.Shown())
        ShowLevel(); // the starting folder's, empty
    wxEvtHandler::AddFilter(m_filter.get());
}

MainWindow::ScanSession::~ScanSession()
{
    wxEvtHandler::RemoveFilter(m_filter.get());
    m_window.m_session = nullptr;
    m_window.ApplyControls(Controls());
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
        // A total whole that shows in no row yet (a first count shows its
        // rows in the level's order) is said all the same.
        if (m_scan.Shown() && m_scan.Progress().whole != m_wholeShown)
            ShowProgress();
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
        if (m_scan.Shown() && !step.showLevel)
            m_window.m_listCtrl->NameFit().TakeAhead();
        m_lastRepaint = Clock::time_point(); // the first row at once
    }
    if (step.showLevel)
        ShowLevel();
    else if (m_scan.Shown())
        AddRows(step);
    RefreshChanged(step);
    // The line moves with the rows: in the frame a subfolder's total is
    // whole, it says so.
    if (m_scan.Shown() && m_scan.Progress().whole != m_wholeShown)
        ShowProgress();
    if (!step.showLevel && m_scan.Shown() && (step.rowsAdded > 0 || !step.changed.empty()))
        RepaintIfDue();
}

void MainWindow::ScanSession::ShowLevel()
{
    const Item& folder = *m_window.m_items.Find(m_folderId);
    m_lastProgress = Clock::now();
    const LevelProgress progress = m_scan.Progress();
    m_wholeShown = progress.whole;
    // A level below the starting folder takes the keys as it is shown;
    // during a Start they stay where they were (on Stop, say).
    m_window.ShowFolder(m_folderId, static_cast<long>(folder.children.size()),
                        MakeProgressLine(m_window.m_items, m_folderId, progress, m_window.m_words),
                        -1, m_scan.Listed(), m_scan.Doing() != Activity::Starting);
}

void MainWindow::ScanSession::AddRows(const LevelStep& step)
{
    if (step.rowsAdded == 0)
        return;
    {
        StageClock clock(&ScanStages::rows);
        m_window.m_listCtrl->AddRows(static_cast<long>(step.rowsAdded));
    }
    MeasureNewRows();
}

void MainWindow::ScanSession::RefreshChanged(const LevelStep& step)
{
    if (step.changed.empty() || !m_scan.Shown())
        return;
    const long first = m_window.m_listCtrl->OwnRow(0) ? 1 : 0;
    const ChildIds& rows = m_window.m_items.Find(m_folderId)->children;
    for (const std::size_t i : step.changed)
        m_window.DisplayItem(static_cast<unsigned>(first + static_cast<long>(i)),
                             *m_window.m_items.Find(rows[i]), rows[i]);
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
    // The rows with the line that counts them, in one paint.
    StageClock clock(&ScanStages::paint);
    m_window.PaintNow();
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

// The line while the scan runs, as the model makes it: which folder is
// being opened, or how many of the level's subfolders are whole.
void MainWindow::ScanSession::ShowProgress()
{
    m_lastProgress = Clock::now();
    if (s_scanStages)
        ++s_scanStages->progress;
    const LevelProgress progress = m_scan.Progress();
    m_wholeShown = progress.whole;
    m_window.DrawLine(MakeProgressLine(m_window.m_items, m_folderId, progress, m_window.m_words),
                      false);
}

void MainWindow::ApplyControls(const ControlsView& controls)
{
    if (auto* start = wxDynamicCast(FindWindow(ID_BUTTON), wxControl))
    {
        RelabelButton(*start, controls.startIsStop ? _("Stop") : _("Start"));
        if (ShowToolTips())
            start->SetToolTip(controls.startIsStop ? _("Stop the count (Escape)")
                                                   : _("Display inventory for selected folder"));
    }
    // What takes no input is disabled, so that it looks so and a screen
    // reader hears it; the keys it had go to Stop.
    wxWindow* focus = FindFocus();
    const bool focusLeaves = !controls.fieldActs && focus &&
                             (focus == m_hiddenCheckBox || m_dirPicker->IsDescendant(focus));
    if (focusLeaves)
        FindWindow(ID_BUTTON)->SetFocus();
    m_dirPicker->Enable(controls.fieldActs);
    m_hiddenCheckBox->Enable(controls.fieldActs);
}
