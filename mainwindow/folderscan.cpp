// MainWindow: the scan of one folder level.
#include "mainwindow/mainwindow.h"

#include "core/folderlisting.h"
#include "core/folderscan.h"
#include "core/foldertotal.h"
#include "core/pathtext.h"
#include "mainwindow/disktext.h"
#include "mainwindow/inventorylistctrl.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dirctrl.h>
#include <wx/apptrait.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/hyperlink.h>
#include <wx/intl.h>
#include <wx/stattext.h>

#include <chrono>

namespace
{

// Adds the time of its scope to one stage of MainWindow::s_scanStages, when
// that is set.
class StageClock
{
public:
    explicit StageClock(double ScanStages::*stage) : m_stage(stage)
    {
        if (MainWindow::s_scanStages)
            m_start = std::chrono::steady_clock::now();
    }
    ~StageClock()
    {
        if (MainWindow::s_scanStages)
            MainWindow::s_scanStages->*m_stage +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start)
                    .count();
    }
    StageClock(const StageClock&) = delete;
    StageClock& operator=(const StageClock&) = delete;

private:
    double ScanStages::*m_stage;
    std::chrono::steady_clock::time_point m_start;
};

} // namespace

ScanStages* MainWindow::s_scanStages = nullptr;

namespace
{

using Clock = std::chrono::steady_clock;

// How long the window may go without handling its events during a scan,
// and how often the progress line changes.
const auto kTurnEvery = std::chrono::milliseconds(20);
const auto kProgressEvery = std::chrono::milliseconds(150);

bool IsMouseClick(wxEventType type)
{
    return type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_UP ||
           type == wxEVT_LEFT_DCLICK || type == wxEVT_MIDDLE_DOWN ||
           type == wxEVT_MIDDLE_UP || type == wxEVT_MIDDLE_DCLICK ||
           type == wxEVT_RIGHT_DOWN || type == wxEVT_RIGHT_UP ||
           type == wxEVT_RIGHT_DCLICK || type == wxEVT_AUX1_DOWN ||
           type == wxEVT_AUX1_UP || type == wxEVT_AUX1_DCLICK ||
           type == wxEVT_AUX2_DOWN || type == wxEVT_AUX2_UP ||
           type == wxEVT_AUX2_DCLICK;
}

bool IsKey(wxEventType type)
{
    return type == wxEVT_CHAR_HOOK || type == wxEVT_KEY_DOWN ||
           type == wxEVT_KEY_UP || type == wxEVT_CHAR;
}

// What the controls other than the buttons report of the user's input.
bool IsControlCommand(wxEventType type)
{
    return type == wxEVT_LIST_ITEM_ACTIVATED || type == wxEVT_LIST_COL_CLICK ||
           type == wxEVT_CHECKBOX || type == wxEVT_HYPERLINK ||
           type == wxEVT_DIRPICKER_CHANGED;
}

wxString SizeSoFar(std::uint64_t bytes)
{
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes);
    size_t unit = 0;
    while (value >= 1024 && unit + 1 < sizeof units / sizeof *units)
        value /= 1024, ++unit;
    return unit == 0 ? wxString::Format(wxT("%llu B"),
                                        static_cast<unsigned long long>(bytes))
                     : wxString::Format(wxT("%.2f %s"), value, units[unit]);
}

} // namespace

// While a scan runs: the window's events go on, but of the user's input
// only what stops the scan or ends the window acts, and nothing else is
// kept for later. Stop (Start's button, Escape) stops the scan; Quit and
// closing stop it and end the window once it has stopped. Painting, the
// window manager's messages, the wheel and the scroll bars pass.
class MainWindow::ScanInputFilter : public wxEventFilter
{
public:
    explicit ScanInputFilter(MainWindow& window) : m_window(window) {}

    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_BUTTON && event.GetId() == ID_BUTTON)
            return Handled([this] { m_window.StopScan(); });
        if (type == wxEVT_BUTTON && event.GetId() == ID_BUTTON_QUIT)
            return Handled([this] { m_window.EndAfterScan(ID_BUTTON_QUIT); });
        if (type == wxEVT_CLOSE_WINDOW && event.GetEventObject() == &m_window)
            return Handled([this] { m_window.EndAfterScan(wxID_CANCEL); });
        if (IsKey(type))
        {
            if (static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_ESCAPE)
                return Handled([this] { m_window.StopScan(); });
            // The focused Stop button may be pressed from the keyboard.
            return OnButtons(event) ? Event_Skip : Event_Processed;
        }
        if (IsMouseClick(type))
            return OnButtons(event) ? Event_Skip : Event_Processed;
        if (IsControlCommand(type))
            return Event_Processed;
        return Event_Skip;
    }

private:
    template <typename Action>
    int Handled(Action action)
    {
        action();
        return Event_Processed;
    }

    bool OnButtons(const wxEvent& event) const
    {
        const wxWindow* target = wxDynamicCast(event.GetEventObject(), wxWindow);
        return target && (target->GetId() == ID_BUTTON ||
                          target->GetId() == ID_BUTTON_QUIT) &&
               target->GetParent() == &m_window;
    }

    MainWindow& m_window;
};

// One scan from its start to its end: the scan itself, Start's button
// reading "Stop", and the filter on the user's input. Its end restores the
// button and, when Quit or closing came during the scan, ends the window.
// Called where no event loop runs (a handler called directly), it runs the
// window's events in a loop of its own: on Windows, yielding outside any
// loop dispatches nothing.
class MainWindow::ScanSession
{
public:
    ScanSession(MainWindow& window, std::string path, bool withHidden)
        : m_window(window), m_filter(window)
    {
        if (!wxEventLoopBase::GetActive())
        {
            m_ownLoop.reset(wxTheApp->GetTraits()->CreateEventLoop());
            m_activator = std::make_unique<wxEventLoopActivator>(m_ownLoop.get());
        }
        m_window.m_scanStopped = false;
        m_window.m_endAfterScan = 0;
        m_window.m_scan = std::make_unique<vorlund::FolderScan>(
            std::move(path), withHidden, vorlund::LendFolderTotals());
        m_window.m_lastTurn = m_window.m_lastProgress = Clock::now();
        if (wxWindow* start = m_window.FindWindow(ID_BUTTON))
            start->SetLabel(_("Stop"));
        wxEvtHandler::AddFilter(&m_filter);
    }

    ~ScanSession()
    {
        wxEvtHandler::RemoveFilter(&m_filter);
        m_window.m_scan.reset(); // a walk still under way is left to end alone
        if (wxWindow* start = m_window.FindWindow(ID_BUTTON))
            start->SetLabel(_("Start"));
        if (const int code = m_window.m_endAfterScan)
        {
            m_window.m_endAfterScan = 0;
            MainWindow* window = &m_window;
            window->CallAfter([window, code] {
                if (window->IsModal())
                    window->EndModal(code);
            });
        }
    }

    ScanSession(const ScanSession&) = delete;
    ScanSession& operator=(const ScanSession&) = delete;

private:
    MainWindow& m_window;
    ScanInputFilter m_filter;
    std::unique_ptr<wxEventLoopBase> m_ownLoop;
    std::unique_ptr<wxEventLoopActivator> m_activator;
};

void MainWindow::StopScan()
{
    if (m_scan)
        m_scan->Stop();
}

void MainWindow::EndAfterScan(int code)
{
    m_endAfterScan = code;
    StopScan();
}

bool MainWindow::WaitForScan(const std::function<bool()>& ready)
{
    for (;;)
    {
        // The window's events are handled every few milliseconds, whether
        // answers come at once or take long: not after each answer, which in
        // a folder of thousands of small subfolders would cost more than
        // their totals.
        if (Clock::now() - m_lastTurn >= kTurnEvery)
            TurnEventLoop();
        if (m_scan->Stopping())
            return false;
        if (ready())
            return true;
        m_scan->WaitForNews(std::chrono::milliseconds(5));
    }
}

// Handles the events waiting, paints included, and shows the progress.
void MainWindow::TurnEventLoop()
{
    m_lastTurn = Clock::now();
    wxTheApp->Yield(true);
    if (m_scan && Clock::now() - m_lastProgress >= kProgressEvery)
        ShowScanProgress();
}

// The summary line while the scan runs: the subfolder being counted, how
// many are done, and what has been counted below them so far.
void MainWindow::ShowScanProgress()
{
    m_lastProgress = Clock::now();
    if (s_scanStages)
        ++s_scanStages->progress;
    const vorlund::ScanProgress progress = m_scan->Progress();
    wxString text;
    if (!m_scan->Listed())
        text = _("Reading the folder...");
    else
        text = wxString::Format(_("Counting %s: %zu of %zu folders done, %llu items, %s so far"),
                                Displayable(DiskText::FromBytes(progress.current)),
                                progress.done, progress.subfolders,
                                static_cast<unsigned long long>(progress.items),
                                SizeSoFar(progress.bytes));
    m_summaryText->SetLabelText(text);
}

// Records a new child of `folder` under the next identifier and adds its
// size to the folder's.
Item* MainWindow::AddChild(Item& folder, long folderId, const std::string& name,
                           bool isFolder, std::uint64_t size)
{
    Item* item = new Item;
    item->isFolder = isFolder;
    item->scanned = false;
    item->parentId = static_cast<std::int32_t>(folderId);
    item->name = DiskText::FromBytes(name);
    item->path = DiskText::FromBytes(
        folder.path.Bytes() +
        static_cast<char>(wxFileName::GetPathSeparators()[0u].GetValue()) + name);
    item->size = size;

    const long id = m_nextId++;
    folder.children.Add(static_cast<int>(id));
    m_items[id] = item;
    folder.size += size;
    return item;
}

// Records one entry of the folder being scanned and adds its row.
void MainWindow::AddEntry(Item& folder, long folderId, const std::string& diskName,
                          bool isFolder, std::uint64_t size, unsigned int row,
                          bool complete, bool noAccess)
{
    const long childId = m_nextId;
    Item* item;
    {
        StageClock clock(&ScanStages::store);
        item = AddChild(folder, folderId, diskName, isFolder, size);
        item->complete = complete;
        item->noAccess = noAccess;
        if (!complete)
            folder.complete = false;
    }
    StageClock clock(&ScanStages::rows);
    DisplayItem(row, *item, childId);
}

// Shows the subfolder rows added so far, their sizes just known: at most
// 25 times a second, since a repaint lays out every visible row again and,
// after every row, cost many times the scan itself in a folder of many
// small subfolders.
void MainWindow::RepaintDuringScan()
{
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastRepaint < std::chrono::milliseconds(40))
        return;
    m_lastRepaint = now;
    if (s_scanStages)
        ++s_scanStages->repaints;
    {
        StageClock clock(&ScanStages::fit);
        FitColumns();
    }
    StageClock clock(&ScanStages::paint);
    m_listCtrl->Update();
}

long MainWindow::GetContent(const wxString& path, long parentId, long id)
{
    PrepareList();

    const wxFileName name = wxFileName::DirName(path);
    const wxString folderPath = name.GetPath(wxPATH_GET_VOLUME);

    long folderId;
    Item* folder;
    unsigned int row = 0;
    if (parentId == id)
    {
        folderId = m_nextId++;
        folder = new Item;
        folder->isFolder = true;
        folder->path = folderPath;
        folder->name = name.GetFullName();
        folder->size = 0;
        folder->parentId = static_cast<std::int32_t>(parentId);
        folder->scanned = false;
        m_items[folderId] = folder;
    }
    else
    {
        folderId = id;
        folder = m_items.find(id)->second;
        AddParentRow(folder->parentId);
        row = 1;
    }
    const long firstChildId = m_nextId;
    const std::uint64_t sizeBefore = folder->size;
    const bool completeBefore = folder->complete;

    // The folder is read once, off this thread: the rows below work on what
    // was read, and the window's events go on meanwhile.
    auto session = std::make_unique<ScanSession>(
        *this, ToDisk(folderPath), m_hiddenCheckBox->GetValue());
    bool listed;
    {
        StageClock clock(&ScanStages::read);
        listed = WaitForScan([this] { return m_scan->Listed(); });
    }
    if (!listed)
        return ScanStoppedAt(*folder, folderId, firstChildId, sizeBefore, completeBefore, path);
    const vorlund::FolderListing& listing = m_scan->Listing();
    if (!listing.opened)
    {
        session.reset(); // the box takes input of its own
        // The size found by the parent's scan stays: it is still the best
        // figure known, and the folder stays unscanned for a later try.
        s_messageBox(wxT("Unable to opet directory ") + Displayable(path),
                     wxT("Message"), wxOK | wxCENTRE);
        FocusFirstRow(); // the parent row, if any: the way back
        return -1;
    }
    folder->size = 0;
    folder->complete = listing.missed == 0;
    m_lastRepaint = std::chrono::steady_clock::time_point(); // the first row at once

    const std::vector<std::size_t>& subfolders = m_scan->Subfolders();
    for (std::size_t i = 0; i < subfolders.size(); ++i)
    {
        bool done;
        {
            StageClock clock(&ScanStages::totals);
            done = WaitForScan([this, i] { return m_scan->TotalsDone() > i; });
        }
        if (!done)
            return ScanStoppedAt(*folder, folderId, firstChildId, sizeBefore, completeBefore, path);
        const vorlund::FolderTotal total = m_scan->SubfolderTotal(i);
        AddEntry(*folder, folderId, listing.entries[subfolders[i]].name, true,
                 total.isFolder ? total.bytes : 0, row++, total.missed == 0,
                 !total.isFolder && total.missed > 0);
        RepaintDuringScan();
    }
    for (const std::size_t i : m_scan->Files())
    {
        const vorlund::FolderEntry& entry = listing.entries[i];
        AddEntry(*folder, folderId, entry.name, false,
                 entry.sizeKnown ? entry.size : 0, row++);
    }
    session.reset();

    {
        StageClock clock(&ScanStages::paint);
        m_listCtrl->Update();
    }
    folder->scanned = true;
    {
        StageClock clock(&ScanStages::fit);
        FitColumns();
    }
    WriteSummary(folder->path, folder->children.size(), folder->size,
                 folder->complete);
    FocusFirstRow();
    return folderId;
}

// Takes back what a stopped scan had recorded: nothing half counted stays.
// A stopped Start leaves the store and the list empty; a stopped drill-down
// gives the folder back its size from its parent's scan, leaves it
// unscanned and shows the parent again.
long MainWindow::ScanStoppedAt(Item& folder, long folderId, long firstChildId,
                               std::uint64_t sizeBefore, bool completeBefore,
                               const wxString& path)
{
    for (long childId = firstChildId; childId < m_nextId; ++childId)
    {
        const ItemsHash::iterator found = m_items.find(childId);
        if (found == m_items.end())
            continue;
        delete found->second;
        m_items.erase(found);
    }
    m_nextId = firstChildId;
    folder.children.Clear();
    folder.size = sizeBefore;
    folder.complete = completeBefore;

    if (folder.parentId == folderId) // the starting folder
    {
        ClearContent();
        PrepareList();
        m_summaryText->SetLabelText(Displayable(path) + wxT(": scan stopped"));
        m_listCtrl->TakeFocus();
    }
    else
    {
        DisplayList(folder.parentId);
    }
    m_scanStopped = true;
    return -1;
}
