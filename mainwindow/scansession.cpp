// MainWindow: the session of a scan of one level, and the filter that holds
// the user's input meanwhile.
#include "mainwindow/scansession.h"

#include "core/text/sizeclass.h"
#include "mainwindow/disktext.h"
#include "mainwindow/listctrl/inventorylistctrl.h"
#include "mainwindow/scanstages.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/checkbox.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/intl.h>
#include <wx/stattext.h>

#include <algorithm>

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
// Files' rows added, and their names measured, between two looks at the
// clock.
const std::size_t kRowsAtOnce = 1024;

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
      m_row(firstRow),
      m_scan(window.ItemPath(folderId).Bytes(), window.m_hiddenCheckBox->GetValue(),
             vorlund::WalkMethod::Native, true),
      m_filter(std::make_unique<InputFilter>(window, *this))
{
    // A folder an earlier walk opened, and walked: what it found below can
    // be shown at once (a link to a folder is walked by no one).
    m_belowStart = window.m_items.Find(folderId)->parentId != folderId;
    m_knows = window.m_items.KnownFolder(folderId, m_known) &&
              m_known.tree->Opened(m_known.node) && !m_known.tree->IsLink(m_known.node);
    if (!wxEventLoopBase::GetActive())
    {
        m_ownLoop.reset(wxTheApp->GetTraits()->CreateEventLoop());
        m_activator = std::make_unique<wxEventLoopActivator>(m_ownLoop.get());
    }
    m_lastTurn = m_lastProgress = Clock::now();
    if (wxWindow* start = m_window.FindWindow(ID_BUTTON))
        start->SetLabel(_("Stop"));
    m_window.m_session = this;
    wxEvtHandler::AddFilter(m_filter.get());
}

MainWindow::ScanSession::~ScanSession()
{
    wxEvtHandler::RemoveFilter(m_filter.get());
    m_window.m_session = nullptr;
    if (wxWindow* start = m_window.FindWindow(ID_BUTTON))
        start->SetLabel(_("Start"));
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
    bool listed;
    {
        StageClock clock(&ScanStages::read);
        listed = WaitFor([this] { return m_scan.Listed(); },
                         [this] { return MeasureNamesRead() || PrepareItems(); });
    }
    if (!listed)
        return ScanOutcome::Stopped;
    const vorlund::FolderListing& listing = m_scan.Listing();
    if (!listing.opened)
    {
        m_error = listing.error;
        return ScanOutcome::NotOpened;
    }
    {
        StageClock clock(&ScanStages::fit);
        while (MeasureNamesRead())
            if (!Breathe())
                return ScanOutcome::Stopped;
    }
    // The names handed on are those of every entry the level shows, and of
    // any that vanished since: at least as many as its rows.
    m_window.m_listCtrl->NameFit().ExpectRows(m_scan.Subfolders().size() + m_scan.Files().size());
    m_levelReadWhole = listing.missed == 0;
    AddReason(listing.error); // the folder's own reading, failed part way
    m_lastRepaint = Clock::time_point(); // the first row at once
    if (m_knows)
    {
        // Every row at once, from what the kept tree holds; then counted
        // again. Stopped before every row is in, the visit is given up: a
        // level is never shown in part. Stopped during the count, the
        // level stays shown whole, as it is.
        if (!AddAllRows())
            return ScanOutcome::Stopped;
        const bool confirmed = ConfirmSubfolders();
        m_window.m_items.KeepNames(std::move(m_scan.TakeListing().names));
        if (!confirmed)
            return ScanOutcome::StoppedUnconfirmed;
    }
    else
    {
        if (!AddSubfolders() || !AddFiles())
            return ScanOutcome::Stopped;
        m_window.m_items.KeepNames(std::move(m_scan.TakeListing().names));
    }
    KeepTree();
    return ScanOutcome::Done;
}

ItemId MainWindow::ScanSession::Record(Item child, int error)
{
    m_incompleteRows += child.complete ? 0 : 1;
    m_levelTotal += child.size;
    // An earlier count's failure is not this level's reason.
    if (child.figure != Figure::Earlier)
        AddReason(error);
    return m_window.m_items.AddRow(m_folderId, child, error);
}

void MainWindow::ScanSession::Replace(ItemId id, const Item& fresh, int error)
{
    const Item& item = *m_window.m_items.Find(id);
    m_incompleteRows -= item.complete ? 0 : 1;
    m_incompleteRows += fresh.complete ? 0 : 1;
    m_levelTotal += fresh.size - item.size; // modulo 2^64: what it adds or takes
    m_window.m_items.ConfirmRow(id, fresh, error);
    AddReason(error);
}

void MainWindow::ScanSession::AddReason(int error)
{
    // A few distinct ones say why; a level of a million unreadable files
    // has one or two.
    const std::size_t kReasons = 8;
    if (error != 0 && m_reasons.size() < kReasons &&
        std::find(m_reasons.begin(), m_reasons.end(), error) == m_reasons.end())
        m_reasons.push_back(error);
}

bool MainWindow::ScanSession::MeasureNamesRead()
{
    // In slices of a few milliseconds: the window's events come between.
    const std::size_t kNamesAtOnce = 4 * kRowsAtOnce;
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
    return m_window.m_items.GrowRoomToward(m_namesSeen);
}

void MainWindow::ScanSession::MeasureNewRows()
{
    StageClock clock(&ScanStages::fit);
    m_window.m_listCtrl->NameFit().MeasureNewRows();
}

Item MainWindow::ScanSession::SubfolderItem(std::size_t i, const vorlund::FolderTotal& total) const
{
    const vorlund::FolderListing& listing = m_scan.Listing();
    const vorlund::FolderEntry& entry = listing.entries[m_scan.Subfolders()[i]];
    Item child;
    child.name = DiskName(listing.Name(entry));
    child.isFolder = true;
    child.isLink = entry.isLink;
    child.size = total.isFolder ? total.bytes : 0;
    child.complete = total.missed == 0;
    child.noAccess = !total.isFolder && total.missed > 0;
    return child;
}

bool MainWindow::ScanSession::WaitForTotal(std::size_t i)
{
    StageClock clock(&ScanStages::totals);
    return WaitFor([this, i] { return m_scan.TotalsDone() > i; });
}

bool MainWindow::ScanSession::AddSubfolders()
{
    const vorlund::IndexList& subfolders = m_scan.Subfolders();
    m_firstSubfolder = m_window.NextId();
    for (std::size_t i = 0; i < subfolders.size(); ++i)
    {
        if (!WaitForTotal(i))
            return false;
        const vorlund::FolderTotal total = m_scan.SubfolderTotal(i);
        const Item child = SubfolderItem(i, total);
        ItemId id;
        {
            StageClock clock(&ScanStages::store);
            id = Record(child, total.missed == 0 ? 0 : total.missedError);
        }
        {
            StageClock clock(&ScanStages::rows);
            m_window.DisplayItem(m_row++, child, id);
        }
        MeasureNewRows();
        RepaintIfDue();
    }
    return true;
}

bool MainWindow::ScanSession::AddFiles()
{
    const vorlund::IndexList& files = m_scan.Files();
    m_window.m_listCtrl->ReserveRows(m_window.m_listCtrl->RowCount() + files.size());
    for (std::size_t i = 0; i < files.size();)
    {
        // A slice: the rows go to the list together, and their names are
        // measured before any of them is painted.
        const std::size_t end = std::min(files.size(), i + kRowsAtOnce);
        const ItemId first = m_window.NextId();
        RecordFiles(i, end);
        i = end;
        {
            StageClock clock(&ScanStages::rows);
            m_window.m_listCtrl->AppendRows(first, m_window.NextId() - first);
            m_row += static_cast<unsigned>(m_window.NextId() - first);
        }
        MeasureNewRows();
        if (!Breathe())
            return false;
    }
    return true;
}

void MainWindow::ScanSession::RecordFiles(std::size_t first, std::size_t end)
{
    StageClock clock(&ScanStages::store);
    const vorlund::FolderListing& listing = m_scan.Listing();
    const vorlund::IndexList& files = m_scan.Files();
    for (std::size_t i = first; i < end; ++i)
    {
        const vorlund::FolderEntry& entry = listing.entries[files[i]];
        Item child;
        child.name = DiskName(listing.Name(entry));
        child.isLink = entry.isLink;
        child.size = entry.size;
        child.noAccess = !entry.sizeKnown;
        child.complete = entry.sizeKnown;
        Record(child, entry.sizeKnown ? 0 : entry.error);
    }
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

bool MainWindow::ScanSession::WaitFor(const std::function<bool()>& ready,
                                      const std::function<bool()>& meanwhile)
{
    for (;;)
    {
        // The window's events are handled every few milliseconds, whether
        // answers come at once or take long: not after each answer, which in
        // a folder of thousands of small subfolders would cost more than
        // their totals.
        if (!Breathe())
            return false;
        if (ready())
            return true;
        if (meanwhile && meanwhile())
            continue;
        m_scan.WaitForNews(std::chrono::milliseconds(5));
    }
}

bool MainWindow::ScanSession::Breathe()
{
    if (Clock::now() - m_lastTurn >= kTurnEvery)
        TurnEventLoop();
    return !Stopping();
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
        text = wxString::Format(m_rowsShown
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
