// MainWindow: the window kept alive while a folder level is scanned: the
// event loop turned, the progress shown, and of the user's input only Stop,
// Escape, Quit and closing acted on.
#include "mainwindow/scansession.h"

#include "core/folderscan.h"
#include "core/sizeclass.h"
#include "mainwindow/disktext.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/filepicker.h>
#include <wx/hyperlink.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include <chrono>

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

MainWindow::ScanSession::ScanSession(MainWindow& window, std::string path,
                                     bool withHidden)
    : m_window(window), m_filter(std::make_unique<ScanInputFilter>(window))
{
    if (!wxEventLoopBase::GetActive())
    {
        m_ownLoop.reset(wxTheApp->GetTraits()->CreateEventLoop());
        m_activator = std::make_unique<wxEventLoopActivator>(m_ownLoop.get());
    }
    m_window.m_scanStopped = false;
    m_window.m_endAfterScan = 0;
    m_window.m_scan = std::make_unique<vorlund::FolderScan>(
        std::move(path), withHidden);
    m_window.m_lastTurn = m_window.m_lastProgress = Clock::now();
    if (wxWindow* start = m_window.FindWindow(ID_BUTTON))
        start->SetLabel(_("Stop"));
    wxEvtHandler::AddFilter(m_filter.get());
}

MainWindow::ScanSession::~ScanSession()
{
    wxEvtHandler::RemoveFilter(m_filter.get());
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
    m_summaryPath.clear(); // the line is the progress's until the scan ends
    m_summaryTail.clear();
    const vorlund::ScanProgress progress = m_scan->Progress();
    const wxString soFar =
        wxString::FromAscii(vorlund::FolderSizeClass(progress.bytes).text.c_str());
    wxString text;
    if (!m_scan->Listed())
        text = wxString::Format(_("Reading the folder: %llu items, %s so far"),
                                static_cast<unsigned long long>(progress.items), soFar);
    else
        text = wxString::Format(_("Counting %s: %zu of %zu folders done, %llu items, %s so far"),
                                Displayable(DiskText::FromBytes(progress.current)),
                                progress.done, progress.subfolders,
                                static_cast<unsigned long long>(progress.items), soFar);
    m_summaryText->SetLabelText(text);
}

