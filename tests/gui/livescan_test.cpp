// A scan that takes its time: the window lives, shows progress, and Stop,
// Escape, going back, Quit and closing act at once, whatever the walk does.
#include "livescanfixture.h"

#ifndef _WIN32
// The generic list draws its header in a window of its own, which must
// show the columns' widths as the rows are drawn: after Start by Enter, a
// drill-down and "..", the header on the screen is what a fresh paint of
// it draws. The walk reads a folder a turn of the window's loop, so that
// the header is painted early and the Name column widens later, when a
// subfolder's long name comes in.
TEST_F(LiveScanTest, HeaderShowsTheWidthsTheRowsAreDrawnWith)
{
    const std::string wide(90, 'w');
    m_tree.Folder("top/" + wide + "/c/c/c/c");
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    m_window->Show();
    for (int i = 0; i < 200 && !m_window->IsShownOnScreen(); ++i)
        wxTheApp->Yield(true);
    wxWindow* header = nullptr;
    for (wxWindow* child : List()->GetChildren())
        if (!child->AcceptsFocus())
            header = child;
    ASSERT_NE(header, nullptr);
    const auto screenshot = [&] {
        wxTheApp->Yield(true);
        const std::string file = m_tree.Path("header.png");
        const wxRect rect = header->GetScreenRect();
        const std::string command = "import -window root -crop " + std::to_string(rect.width) +
                                    "x" + std::to_string(rect.height) + "+" +
                                    std::to_string(rect.x) + "+" + std::to_string(rect.y) +
                                    " '" + file + "'";
        wxImage shot;
        EXPECT_EQ(std::system(command.c_str()), 0);
        EXPECT_TRUE(shot.LoadFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG));
        return shot;
    };
    // The header as the screen shows it once its paints are done: two
    // screenshots alike.
    const auto headerOnScreen = [&] {
        wxImage shot = screenshot();
        for (int i = 0; i < 20; ++i)
        {
            const wxImage again = screenshot();
            if (again.IsOk() && shot.IsOk() && again.GetSize() == shot.GetSize() &&
                std::memcmp(again.GetData(), shot.GetData(), 3 * shot.GetWidth() * shot.GetHeight()) == 0)
                break;
            shot = again;
        }
        return shot;
    };
    const auto expectFresh = [&](const char* after) {
        const wxImage shown = headerOnScreen();
        header->Refresh();
        const wxImage fresh = headerOnScreen();
        ASSERT_TRUE(shown.IsOk() && fresh.IsOk()) << after;
        ASSERT_EQ(shown.GetSize(), fresh.GetSize()) << after;
        EXPECT_EQ(0, std::memcmp(shown.GetData(), fresh.GetData(),
                                 3 * shown.GetWidth() * shown.GetHeight()))
            << "the header kept old widths after " << after;
    };

    GatedWalk();
    EveryTurn pace([this] { m_gate->Let(1); });
    wxTextCtrl* field = m_window->DirPicker()->GetTextCtrl();
    ASSERT_NE(field, nullptr);
    field->ChangeValue(wxString::FromUTF8(m_top));
    field->SetFocus();
    wxKeyEvent enter(wxEVT_CHAR_HOOK);
    enter.m_keyCode = WXK_RETURN;
    enter.SetEventObject(field);
    m_window->GetEventHandler()->ProcessEvent(enter);
    ASSERT_EQ(List()->RowCount(), 14);
    ASSERT_GT(List()->GetColumnWidth(0), List()->GetTextExtent(wxT("d11")).x + 200);
    expectFresh("Start by Enter");
    Open(wxString::FromUTF8(wide));
    expectFresh("a drill-down");
    Open(wxT(".."));
    expectFresh("\"..\"");
}
#endif

TEST_F(LiveScanTest, WindowLivesAndShowsProgressUntilEscapeStopsStart)
{
    // The subfolders are walked at once: each gets a chain of twenty
    // folders, read one after the other, and the gate lets twelve reads
    // through at each turn of the window's loop until Escape, so that the
    // scan is still under way when Escape comes.
    for (int i = 0; i < 12; ++i)
        m_tree.Folder("top/d" + std::to_string(i) + "/c/c/c/c/c/c/c/c/c/c/c/c/c/c/c/c/c/c/c/c");
    GatedWalk();
    std::set<wxString> progress;
    wxString label;
    int turnsScanning = 0;
    long rowsAtEscape = -1;
    bool rowsAfterEscape = false;
    const wxString counting = wxString::FromUTF8(m_top) + wxT(": counting, ");
    const auto started = Clock::now();
    EveryTurn turns([&] {
        if (!m_window->Scanning())
            return;
        ++turnsScanning;
        if (rowsAtEscape >= 0)
        {
            rowsAfterEscape = rowsAfterEscape || List()->RowCount() != rowsAtEscape;
            return;
        }
        m_gate->Let(12);
        label = StartLabel();
        const wxString summary = Summary();
        if (summary.StartsWith(counting) && summary.Contains(wxT(" of 12 folders whole, ")))
            progress.insert(summary);
        // Two progress lines seen: not every folder is done.
        if (progress.size() >= 2)
        {
            rowsAtEscape = List()->RowCount();
            PressEscape();
        }
    });
    Start(m_top);
    turns.Stop();

    // The window's loop ran all along the scan; the scan ended by the
    // Escape, and no row came after it. (How long the loop waits is the
    // benchmark's to measure.)
    EXPECT_GE(rowsAtEscape, 0);
    EXPECT_FALSE(rowsAfterEscape);
    EXPECT_GE(turnsScanning, 3);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(30)); // a hang's guard
    EXPECT_EQ(label, wxT("Stop"));
    // Progress says how many subfolders are whole, as it moves.
    EXPECT_GE(progress.size(), 2u);

    // Stopped: nothing kept, and the summary says so.
    EXPECT_FALSE(m_window->Scanning());
    EXPECT_TRUE(m_window->ScanStopped());
    EXPECT_EQ(StartLabel(), wxT("Start"));
    EXPECT_EQ(List()->RowCount(), 0);
    EXPECT_TRUE(m_window->Items().empty());
    EXPECT_EQ(m_window->NextId(), 0);
    EXPECT_EQ(Summary(), wxString::FromUTF8(m_top) + wxT(": scan stopped"));

    // Outside a scan Escape does nothing; a new Start works at once.
    PressEscape();
    NormalWalk();
    PressStart();
    EXPECT_FALSE(m_window->ScanStopped());
    EXPECT_EQ(List()->RowCount(), 13);
    EXPECT_EQ(ItemAt(0).size, 12005u);
    EXPECT_EQ(Summary(), wxString::FromUTF8(m_top) + wxT(": 13 items, 12 KB total"));
}

// During a Start what takes no input is disabled, as a screen reader hears
// it: the field, Browse and the hidden-files box; Stop answers while a
// walk waits in a call that does not return; and after the Start they are
// enabled again, the keys in the field, where a Start begins again.
TEST_F(LiveScanTest, DuringAStartOnlyStopActsAndTheFieldTakesTheKeysAfter)
{
    GatedWalk(); // never let through: a read that does not come back
    wxWindow* field = m_window->DirPicker()->GetTextCtrl();
    ASSERT_NE(field, nullptr);
    field->SetFocus();
    const std::vector<wxWindow*> controls = {m_window->DirPicker(), field,
                                             m_window->DirPicker()->GetPickerCtrl(),
                                             m_window->HiddenCheckBox()};
    std::size_t disabled = 0;
    When stop(WalkHeld(), [&] {
        for (wxWindow* control : controls)
            disabled += !control->IsEnabled();
        EXPECT_NE(wxWindow::FindFocus(), field) << "the keys left the disabled field";
        PressStart(); // the button reads Stop
    });
    const auto started = Clock::now();
    Start(m_top);
    ASSERT_TRUE(stop.Done());
    // The walk stays inside its call: the scan ended without it.
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(disabled, controls.size());
    EXPECT_TRUE(m_window->ScanStopped());
    EXPECT_TRUE(g_messages.empty());
    EXPECT_EQ(List()->RowCount(), 0);
    EXPECT_TRUE(m_window->DirPicker()->IsEnabled());
    EXPECT_TRUE(m_window->DirPicker()->GetPickerCtrl()->IsEnabled());
    EXPECT_TRUE(m_window->HiddenCheckBox()->IsEnabled());
    EXPECT_EQ(wxWindow::FindFocus(), field);
}

// A change of display scale is not the user's input: it comes while a scan
// runs, and makes every width measured wrong, those of the names measured
// while the folder was read included. Here it comes once the names of a
// folder of many files were all measured, while its subfolders are still
// counted: the column fits the widest name all the same, on the level and
// after "..".
TEST_F(LiveScanTest, DisplayScaleChangeDuringAStartKeepsTheColumnFitted)
{
#ifdef _WIN32
    const int kNames = 20000; // Wine makes files slowly
#else
    const int kNames = 200000;
#endif
    const std::string wide = std::string(14, 'W') + ".dat";
    m_tree.File("big/" + wide, 1);
    for (int i = 0; i < kNames; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "big/f-%06d.dat", i);
        m_tree.File(name, 0);
    }
    for (const char* sub : {"big/s0/x", "big/s1/x", "big/s2/x"})
        m_tree.File(sub, 1);
    GatedWalk(); // the subfolders' totals wait until the scale has changed
    When change([this] { return m_window->Scanning() && Summary().Contains(wxT(": counting, ")); },
                [this] {
                    wxDPIChangedEvent event(wxSize(96, 96), wxSize(192, 192));
                    event.SetEventObject(m_window);
                    m_window->GetEventHandler()->ProcessEvent(event);
                    m_gate->Open();
                });
    Start(m_tree.Path("big"));
    ASSERT_TRUE(change.Done()) << "the scale changed during the Start";
    ASSERT_EQ(List()->RowCount(), kNames + 4);

    // The widest name laid out, its icon, the gap after it and the margin:
    // the column may take a bound a few pixels wider, never less.
    int icon = 0, height = 0;
    List()->GetImageList(wxIMAGE_LIST_SMALL)->GetSize(0, icon, height);
    wxClientDC dc(List());
    dc.SetFont(List()->GetFont());
    const int fits = dc.GetTextExtent(wxString::FromUTF8(wide)).x + icon + 5 + 10;
    EXPECT_GE(List()->GetColumnWidth(0), fits);
    EXPECT_LE(List()->GetColumnWidth(0), fits + 4);
    const int width = List()->GetColumnWidth(0);
    NormalWalk();
    Open(wxT("s0"));
    Open(wxT(".."));
    EXPECT_EQ(List()->GetColumnWidth(0), width);
}

// A drill-down stopped before its rows are shown (a folder no walk has
// counted yet: the target of a link, which the Start's walk does not enter):
// the parent is shown again from memory, the picker names it, and the
// folder is scanned afresh when next opened.
TEST_F(LiveScanTest, StoppedDrillDownGoesBackToTheParent)
{
    m_tree.File("target/deeper/g", 10);
    m_tree.File("target/f", 5);
    if (!m_tree.FolderLink("top/link", m_tree.Path("target")))
        GTEST_SKIP() << "symbolic links cannot be made here";
    Start(m_top);
    const std::vector<wxString> before = Names();
    const wxString summary = Summary();
    const long nextId = m_window->NextId();
    const long row = List()->FindRow(wxT("link"));
    const ItemId id = List()->RowData(row);
    const std::uint64_t size = ItemAt(id).size;

    GatedWalk();
    When escape(WalkHeld(), [this] { PressEscape(); });
    Activate(row);
    ASSERT_TRUE(escape.Done());

    EXPECT_TRUE(m_window->ScanStopped());
    EXPECT_EQ(Names(), before);
    EXPECT_EQ(Picker(), wxString::FromUTF8(m_top));
    // The level above as it was, and a word that the visit was stopped.
    EXPECT_EQ(Summary(), summary + wxT(" (visit to link stopped)"));
    EXPECT_TRUE(m_window->SummaryText()->GetToolTipText().BeforeFirst('\n').EndsWith(
        wxT(" (visit to link stopped)")))
        << m_window->SummaryText()->GetToolTipText();
    EXPECT_FALSE(ItemAt(id).scanned());
    EXPECT_TRUE(ItemAt(id).children.empty());
    EXPECT_EQ(ItemAt(id).size, size);
    EXPECT_EQ(m_window->NextId(), nextId);
    EXPECT_EQ(m_window->Items().size(), static_cast<size_t>(nextId));

    NormalWalk();
    Open(wxT("link"));
    EXPECT_EQ(Names(), (std::vector<wxString>{wxT(".."), wxT("deeper"), wxT("f")}));
    EXPECT_TRUE(ItemAt(id).scanned());
}

// ".." and BackSpace while a subfolder is counted for the first time (a
// link's target, one level down): the count stops and the level above is
// shown once, with the folder left as the current row.
TEST_F(LiveScanTest, GoingBackDuringAFirstCountGoesBackOneLevel)
{
    m_tree.File("target/deeper/g", 10);
    if (!m_tree.FolderLink("top/d0/link", m_tree.Path("target")))
        GTEST_SKIP() << "symbolic links cannot be made here";
    Start(m_top);
    Open(wxT("d0"));
    const ItemId d0 = m_window->ShownFolder();
    ASSERT_NE(d0, 0);
    const std::vector<wxString> rows = Names();
    struct Way
    {
        const char* name;
        std::function<void()> press;
    };
    const Way ways[] = {
        {"the .. row", [this] { Activate(0); }},
        {"BackSpace", [this] {
             List()->TakeFocus();
             wxKeyEvent key(wxEVT_CHAR_HOOK);
             key.m_keyCode = WXK_BACK;
             key.SetEventObject(wxWindow::FindFocus());
             m_window->GetEventHandler()->ProcessEvent(key);
         }},
    };
    for (const Way& way : ways)
    {
        SCOPED_TRACE(way.name);
        GatedWalk();
        When press(WalkHeld(), way.press);
        Open(wxT("link"));
        ASSERT_TRUE(press.Done());
        wxTheApp->Yield(true);
        EXPECT_TRUE(m_window->ScanStopped());
        EXPECT_EQ(m_window->ShownFolder(), d0);
        EXPECT_EQ(Names(), rows);
        EXPECT_EQ(List()->RowName(CurrentRow()), wxT("link"));
        EXPECT_EQ(Picker(), wxString::FromUTF8(m_tree.Path("top/d0")));
        NormalWalk();
    }
}

#ifndef _WIN32
// Threads of this process, and those of them waiting inside a request to a
// FUSE file system.
std::pair<int, int> ThreadsAndFuseWaits()
{
    int threads = 0, waiting = 0;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task"))
    {
        ++threads;
        std::ifstream wchan(task.path() / "wchan");
        std::string where;
        wchan >> where;
        waiting += where == "request_wait_answer";
    }
    return {threads, waiting};
}

// The same, once every scan's thread left running is inside the share's
// requests (bounded: what is still outside after that is counted as it
// is).
std::pair<int, int> SettledInShare()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::pair<int, int> now = ThreadsAndFuseWaits();
    while (now.second < vorlund::FolderScan::RunningThreads() &&
           std::chrono::steady_clock::now() < deadline)
    {
        vorlund::FolderScan::WaitForThreads(vorlund::FolderScan::RunningThreads() - 1,
                                            std::chrono::milliseconds(20));
        now = ThreadsAndFuseWaits();
    }
    return now;
}

// On a share whose folder asked about never answers its opening, a
// hundred Starts, each stopped by Escape, leave no more threads waiting
// inside the share than one walk's; a local Start meanwhile is exact.
TEST_F(LiveScanTest, HungStartingFolderCostsAtMostOneWalksThreads)
{
    const std::string why = FaultMount::Unavailable();
    if (!why.empty())
        GTEST_SKIP() << why;
    m_tree.File("share/start/x", 7);
    FaultMount mount(m_tree.Path("share"), {"--rule", "opendir:/start:hang"});
    ASSERT_TRUE(mount.Mounted());
    const std::pair<int, int> before = ThreadsAndFuseWaits();
    for (int round = 0; round < 100; ++round)
    {
        When escape([this] { return m_window->Scanning(); }, [this] { PressEscape(); });
        Start(mount.Path("start"));
        ASSERT_TRUE(m_window->ScanStopped()) << round;
    }
    const std::pair<int, int> after = SettledInShare();
    std::cout << "[ NOTE ] threads before " << before.first << ", after 100 stopped Starts "
              << after.first << " (" << after.second << " inside the share's requests)\n";
    EXPECT_LE(after.second, static_cast<int>(vorlund::RemoteWalkThreads()));
    EXPECT_LE(after.first - before.first,
              static_cast<int>(vorlund::RemoteWalkThreads() + vorlund::DefaultWalkThreads()));
    Start(m_top);
    EXPECT_FALSE(m_window->ScanStopped());
    EXPECT_EQ(ItemAt(0).size, 12005u);
    mount.Release();
}

// On a share whose server never answers: Escape and closing answer at
// once, every time; ten Starts stopped there leave at most one walk's worth
// of threads waiting on it; a Start on a local folder meanwhile is exact;
// and when the server finally answers, nothing it brings is shown.
TEST_F(LiveScanTest, HungShareHoldsUpNeitherTheWindowNorWhatComesAfter)
{
    const std::string why = FaultMount::Unavailable();
    if (!why.empty())
        GTEST_SKIP() << why;
    for (int i = 0; i < 80; ++i)
        m_tree.File("share/a/many/d" + std::to_string(i) + "/f", 1);
    m_tree.File("share/b/x", 7);
    FaultMount mount(m_tree.Path("share"), {"--rule", "readdir:/a/many/*:hang"});
    ASSERT_TRUE(mount.Mounted());
    const int threadsBefore = ThreadsAndFuseWaits().first;

    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE(round);
        When escape([this] { return m_window->Scanning(); }, [this] { PressEscape(); });
        const auto started = Clock::now();
        Start(mount.Root());
        // The share never answers: the scan ended without its answer.
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(10));
        EXPECT_TRUE(m_window->ScanStopped());
        EXPECT_EQ(List()->RowCount(), 0);
    }
    const std::pair<int, int> now = SettledInShare();
    EXPECT_LE(now.second, static_cast<int>(vorlund::RemoteWalkThreads()));
    EXPECT_LE(now.first - threadsBefore, 2 * static_cast<int>(vorlund::RemoteWalkThreads()) + 2);

    // A local folder meanwhile: exact.
    Start(m_top);
    EXPECT_FALSE(m_window->ScanStopped());
    EXPECT_EQ(ItemAt(0).size, 12005u);

    // Closing during a hung request ends the window at once.
    MainWindow* window = m_window;
    bool closed = false, stoppedByClose = false;
    std::unique_ptr<When> close;
    const auto started = Clock::now();
    const int result = RunModal([&] {
        close = std::make_unique<When>([window] { return window->Scanning(); },
                                       [&closed, window] {
                                           closed = true;
                                           window->Close();
                                       });
        Start(mount.Root());
        stoppedByClose = closed && window->ScanStopped();
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_TRUE(stoppedByClose);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(10)); // never the share's answer
    close.reset();

    EXPECT_EQ(List()->RowCount(), 0); // a stopped Start shows nothing
    const wxString summary = Summary();

    // The server answers at last: nothing of it reaches the window.
    mount.Release();
    NormalWalk();
    wxTheApp->Yield(true);
    EXPECT_EQ(List()->RowCount(), 0);
    EXPECT_TRUE(m_window->Items().empty());
    EXPECT_EQ(Summary(), summary);
}
#endif

// Quit and closing during a scan end the window at once, after the stop.
TEST_F(LiveScanTest, QuitOrCloseDuringAScanEndsTheWindow)
{
    for (const int code : {static_cast<int>(ID_BUTTON_QUIT), static_cast<int>(wxID_CANCEL)})
    {
        SCOPED_TRACE(code);
        GatedWalk();
        MainWindow* window = m_window;
        bool asked = false, stoppedByAsking = false;
        std::unique_ptr<When> ask;
        const auto started = Clock::now();
        const int result = RunModal([&] {
            ask = std::make_unique<When>(WalkHeld(), [&, window, code] {
                asked = true;
                if (code == wxID_CANCEL)
                    window->Close();
                else
                {
                    wxCommandEvent quit(wxEVT_BUTTON, ID_BUTTON_QUIT);
                    quit.SetEventObject(window->FindWindow(ID_BUTTON_QUIT));
                    window->FindWindow(ID_BUTTON_QUIT)->GetEventHandler()->ProcessEvent(quit);
                }
            });
            Start(m_top);
            stoppedByAsking = asked && window->ScanStopped();
        });
        // The scan is left without the walk, which stays inside its call
        // for 20 s; how soon the modal loop then ends is the toolkit's
        // (seconds under Wine without a window manager).
        EXPECT_EQ(result, code);
        EXPECT_TRUE(stoppedByAsking);
        EXPECT_GT(m_gate->Waiting(), 0); // the walk is still inside its call
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(10));
        EXPECT_TRUE(m_window->ScanStopped());
        ask.reset();
        NormalWalk();
    }
}
