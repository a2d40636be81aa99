// vorlund-gui-bench TREE DATADIR RUNS: the inventory's own cost, in-process
// on a display (Xvfb under `make bench`), with the window mapped and its
// events processed after each command as the program's loop would, so that
// the figures are what a user waits for:
//  - Start on TREE, beside the recursive total of TREE alone;
//  - Start on a folder of 100,000 files and 2,000 subfolders, beside the
//    folder's total alone (the floor: reading it and sizing every entry) and
//    beside the insertion of 100,000 plain rows into a bare list control,
//    with where Start's time goes, stage by stage;
//  - ".." back to that folder from memory after drilling into a subfolder;
//  - the same three on a folder of 1,000,000 files and 20 subfolders, where
//    the floor is the folder's total alone.
// vorlund-gui-bench --shapes VORLUND_TOTAL DATADIR RUNS: on folders of the
// shapes real folders have (200,000 names of one width, 200,000 names in
// several scripts, a million names of which every width comes again and
// again), Start and ".." back to the folder from memory, each with the
// longest time the window's event loop went unserved, beside VORLUND_TOTAL
// run on the same folder.
// vorlund-gui-bench --memory FOLDER: Start on FOLDER, then prints the rows
// listed and the process's peak resident memory in KB.
// vorlund-gui-bench --start FOLDER: one Start on FOLDER, as "seconds: S",
// and where its time went.
// vorlund-gui-bench --visits TREE RUNS: Start on TREE, then three first
// visits down its largest subfolders, warm and with the page cache dropped
// after the Start (as root): how soon every row of each is on the list with
// a figure, how soon its count has ended, and the longest hold of the
// window's loop meanwhile.
// vorlund-gui-bench --kept TREE: Start on TREE, then what the window keeps
// of the folders its walk found, a folder.
// vorlund-gui-bench --memory-visits TREE: Start on TREE, then nine first
// visits (three levels down from each of its three largest subfolders, and
// back up between); after the Start and after the visits, the process's
// peak resident memory in KB and what the kept trees account for.
// vorlund-gui-bench --live FOLDER: Start on FOLDER with the page cache
// dropped first (as root), twice: once to its end, printing the longest
// wait of the window's event loop and the progress updates; once stopped
// with Escape after a second, printing how long the window took to answer.
#include "core/walk/foldertotal.h"
#include "core/walk/foldertree.h"
#include "mainwindow/listctrl/inventorylistctrl.h"
#include "mainwindow/mainwindow.h"

#include <wx/app.h>
#include <wx/filepicker.h>
#include <wx/init.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{

class BenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
        .count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Print(const char* what, const std::vector<double>& runs)
{
    std::printf("%-34s median %7.3f s   runs:", what, Median(runs));
    for (double run : runs)
        std::printf(" %.3f", run);
    std::printf("\n");
}

// Processes the events that are waiting, paints included, until none is.
void Settle()
{
    for (int round = 0; round < 1000; ++round)
    {
        wxTheApp->Yield(true);
        if (!wxTheApp->Pending())
            break;
    }
}

MainWindow* NewWindow()
{
    MainWindow* window = new MainWindow(NULL, ID_MAINWINDOW, wxT("bench"),
        wxDefaultPosition, wxSize(640, 480),
        wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX);
    window->Show();
    for (int round = 0; round < 200 && !window->IsShownOnScreen(); ++round)
        Settle();
    window->Update();
    Settle();
    return window;
}

void Press(MainWindow* window)
{
    wxWindow* button = window->FindWindow(ID_BUTTON);
    wxCommandEvent click(wxEVT_BUTTON, ID_BUTTON);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

void Activate(MainWindow* window, long row)
{
    wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, ID_LISTCTRL);
    event.m_itemIndex = row;
    event.SetEventObject(window->ListCtrl());
    window->ListCtrl()->GetEventHandler()->ProcessEvent(event);
}

// Every 10 ms of the window's own loop: the longest wait between two
// ticks, and a call of `tick` with the time since the first.
class LoopWatch : public wxTimer
{
public:
    explicit LoopWatch(std::function<void(double)> tick = {}) : m_tick(std::move(tick))
    {
        Start(10);
    }
    void Notify() override
    {
        const auto now = std::chrono::steady_clock::now();
        if (m_ticks++ == 0)
            m_first = now;
        else
            longest = std::max(longest, std::chrono::duration<double>(now - m_last).count());
        m_last = now;
        if (m_tick)
            m_tick(std::chrono::duration<double>(now - m_first).count());
    }
    double longest = 0;

private:
    std::function<void(double)> m_tick;
    std::chrono::steady_clock::time_point m_first, m_last;
    unsigned m_ticks = 0;
};

// The process's minor page faults so far: each first write to a page of
// fresh memory.
long MinorFaults()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Presses Start on `path` through the button's real event and processes
// the events that follow, painting included. `afterPaint` gets the time
// spent on the events after the handler; `hold`, the longest time the
// event loop went unserved meanwhile; `faults`, the minor page faults.
double TimeStart(const std::string& path, double* afterPaint = nullptr, double* hold = nullptr,
                 long* faults = nullptr)
{
    MainWindow* window = NewWindow();
    window->DirPicker()->SetPath(wxString::FromUTF8(path));
    double handler = 0;
    LoopWatch watch;
    Settle(); // a first tick
    const long faultsBefore = MinorFaults();
    const double seconds = Seconds([&] {
        handler = Seconds([&] { Press(window); });
        Settle();
    });
    if (faults)
        *faults = MinorFaults() - faultsBefore;
    if (hold)
        *hold = watch.longest;
    if (afterPaint)
        *afterPaint += seconds - handler;
    if (window->SummaryText()->GetLabel().empty())
        std::fprintf(stderr, "Start on %s wrote no summary line\n", path.c_str());
    delete window;
    return seconds;
}

// Start on `path`, a drill-down into its first subfolder, then ".." back
// to `path` from memory, timed with the events after it; `hold` gets the
// longest time the event loop went unserved on the way back.
double TimeBack(const std::string& path, double* hold = nullptr)
{
    MainWindow* window = NewWindow();
    window->DirPicker()->SetPath(wxString::FromUTF8(path));
    Press(window);
    Settle();
    Activate(window, 0);
    Settle();
    LoopWatch watch;
    while (watch.longest == 0) // two ticks: the watch runs
        wxTheApp->Yield(true);
    watch.longest = 0;
    const double seconds = Seconds([&] {
        Activate(window, 0);
        Settle();
    });
    wxMilliSleep(15);
    Settle(); // a tick after the way back
    if (hold)
        *hold = watch.longest;
    delete window;
    return seconds;
}

long PeakKilobytes()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double TimeBareRows(int rows)
{
    wxDialog* dialog = new wxDialog(NULL, wxID_ANY, wxT("bare"));
    wxListCtrl* list = new wxListCtrl(dialog, wxID_ANY, wxDefaultPosition,
                                      wxSize(480, 340), wxLC_REPORT);
    list->InsertColumn(0, wxT("Name"));
    dialog->Show();
    Settle();
    const double seconds = Seconds([&] {
        for (int i = 0; i < rows; ++i)
            list->InsertItem(i, wxString::Format(wxT("f%d.dat"), i));
        list->Update();
        Settle();
    });
    delete dialog;
    return seconds;
}

bool DropCaches()
{
    sync();
    FILE* file = std::fopen("/proc/sys/vm/drop_caches", "w");
    if (!file)
        return false;
    const bool done = std::fputs("3\n", file) >= 0;
    return std::fclose(file) == 0 && done;
}

} // namespace

// One first visit: how soon every row of the folder was on the list with a
// figure, how soon the visit ended (its count whole), and the longest time
// the window's loop went unserved meanwhile.
struct Visit
{
    double rows = 0, end = 0, hold = 0;
};

// The row of the largest subfolder of the level shown, -1 when it has none.
long LargestSubfolder(MainWindow* window)
{
    InventoryListCtrl* list = window->ListCtrl();
    long largest = -1;
    std::uint64_t most = 0;
    for (long row = 0; row < list->RowCount(); ++row)
    {
        const Item* item = window->Items().Find(list->RowData(row));
        if (list->RowName(row) == wxT("..") || !item || !item->isFolder)
            continue;
        if (largest < 0 || item->size > most)
            largest = row, most = item->size;
    }
    return largest;
}

// Opens the row `row` (a folder not yet opened) and times it: the ticks of
// the window's loop see the rows come, and the first that finds the
// folder's level shown with them all, none of them still counting, is when
// they were all there.
Visit FirstVisit(MainWindow* window, long row)
{
    InventoryListCtrl* list = window->ListCtrl();
    struct Seen
    {
        double at;
        ItemId level;
        long rows;
        bool counting;
    };
    std::vector<Seen> seen;
    const auto start = std::chrono::steady_clock::now();
    LoopWatch watch([&](double) {
        bool counting = false;
        for (long r = 0; r < list->RowCount() && !counting; ++r)
            counting = list->RowSize(r).StartsWith(wxT("counting"));
        seen.push_back({std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                            .count(),
                        list->Level(), list->RowCount(), counting});
    });
    Visit visit;
    visit.end = Seconds([&] {
        Activate(window, row);
        Settle();
    });
    watch.Stop();
    visit.hold = watch.longest;
    visit.rows = visit.end;
    for (const Seen& at : seen)
        if (at.level == list->Level() && at.rows == list->RowCount() && !at.counting)
        {
            visit.rows = std::min(visit.rows, at.at);
            break;
        }
    return visit;
}

// Start on `tree`, then three first visits down its largest subfolders,
// the page cache dropped after the Start where `cold` (and where it can
// be); prints each visit's figures, and answers them.
std::vector<Visit> FirstVisits(const std::string& tree, bool cold)
{
    MainWindow* window = NewWindow();
    window->DirPicker()->SetPath(wxString::FromUTF8(tree));
    Press(window);
    Settle();
    if (cold)
        DropCaches();
    std::vector<Visit> visits;
    for (int depth = 0; depth < 3; ++depth)
    {
        const long row = LargestSubfolder(window);
        if (row < 0)
            break;
        visits.push_back(FirstVisit(window, row));
    }
    delete window;
    return visits;
}

// What Start on `tree` keeps of the folders its walk found.
int Kept(const std::string& tree)
{
    MainWindow* window = NewWindow();
    window->DirPicker()->SetPath(wxString::FromUTF8(tree));
    Press(window);
    Settle();
    std::size_t folders = 0;
    const std::size_t bytes = window->Items().KeptBytes(folders);
    std::printf("kept after Start: %zu folders in %zu KB, %.1f bytes a folder with its name, "
                "%zu of them beyond it (target <= 64)\n",
                folders, bytes / 1024, folders ? static_cast<double>(bytes) / folders : 0.0,
                vorlund::FolderTree::kFolderBytes);
    delete window;
    return 0;
}

// One line of --memory-visits: the peak resident memory so far and what
// the kept trees account for.
void PrintMemory(const char* when, MainWindow* window)
{
    std::size_t folders = 0;
    const std::size_t bytes = window->Items().KeptBytes(folders);
    std::printf("%s %ld %zu %zu\n", when, PeakKilobytes(), bytes, folders);
}

int MemoryVisits(const std::string& tree)
{
    MainWindow* window = NewWindow();
    window->DirPicker()->SetPath(wxString::FromUTF8(tree));
    Press(window);
    Settle();
    PrintMemory("start", window);
    // The three largest subfolders of the starting folder, by name: their
    // rows move as the list is shown again.
    std::vector<wxString> largest;
    {
        std::vector<std::pair<std::uint64_t, wxString>> sizes;
        InventoryListCtrl* list = window->ListCtrl();
        for (long row = 0; row < list->RowCount(); ++row)
        {
            const Item* item = window->Items().Find(list->RowData(row));
            if (item && item->isFolder && list->RowName(row) != wxT(".."))
                sizes.emplace_back(item->size, list->RowName(row));
        }
        std::sort(sizes.rbegin(), sizes.rend());
        for (std::size_t i = 0; i < sizes.size() && i < 3; ++i)
            largest.push_back(sizes[i].second);
    }
    for (const wxString& name : largest)
    {
        InventoryListCtrl* list = window->ListCtrl();
        long row = -1;
        for (long r = 0; r < list->RowCount() && row < 0; ++r)
            if (list->RowName(r) == name)
                row = r;
        int down = 0;
        for (; down < 3 && row >= 0; ++down)
        {
            Activate(window, row);
            Settle();
            row = LargestSubfolder(window);
        }
        for (; down > 0; --down)
        {
            Activate(window, 0); // ".."
            Settle();
        }
    }
    PrintMemory("visits", window);
    delete window;
    return 0;
}

int Visits(const std::string& tree, int runs)
{
    for (const bool cold : {false, true})
    {
        if (cold && !DropCaches())
        {
            std::printf("cold: skipped (the page cache cannot be dropped here)\n");
            continue;
        }
        std::vector<std::vector<double>> rows(3), ends(3), holds(3);
        for (int run = 0; run < runs; ++run)
        {
            const std::vector<Visit> visits = FirstVisits(tree, cold);
            for (std::size_t i = 0; i < visits.size() && i < 3; ++i)
            {
                rows[i].push_back(visits[i].rows);
                ends[i].push_back(visits[i].end);
                holds[i].push_back(visits[i].hold);
            }
        }
        for (std::size_t i = 0; i < 3 && !rows[i].empty(); ++i)
            std::printf("%s, visit %zu: every row with a figure %.3f s, the count ended %.3f s, "
                        "longest hold %.0f ms (medians of %zu)\n",
                        cold ? "cold" : "warm", i + 1, Median(rows[i]), Median(ends[i]),
                        Median(holds[i]) * 1000, rows[i].size());
    }
    return 0;
}

int Live(const std::string& folder)
{
    const bool cold = DropCaches();
    MainWindow* window = NewWindow();
    window->DirPicker()->SetPath(wxString::FromUTF8(folder));
    ScanStages stages;
    MainWindow::s_scanStages = &stages;
    LoopWatch watch;
    const double seconds = Seconds([&] { Press(window); });
    watch.Stop();
    MainWindow::s_scanStages = nullptr;
    std::printf("%s Start: %.3f s, longest wait of the event loop %.0f ms, "
                "%u progress updates (%.1f a second)\n",
                cold ? "cold" : "warm (the page cache cannot be dropped here)",
                seconds, watch.longest * 1000, stages.progress,
                stages.progress / seconds);
    delete window;

    DropCaches();
    window = NewWindow();
    window->DirPicker()->SetPath(wxString::FromUTF8(folder));
    std::chrono::steady_clock::time_point escaped;
    LoopWatch escape([&](double since) {
        if (since < 1.0 || escaped != std::chrono::steady_clock::time_point())
            return;
        escaped = std::chrono::steady_clock::now();
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(key);
    });
    Press(window);
    const double answered =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - escaped).count();
    escape.Stop();
    std::printf("Escape 1 s into it: the window answered in %.0f ms (%s)\n",
                answered * 1000,
                window->ScanStopped() ? "stopped" : "the scan had ended first");
    delete window;
    return 0;
}

int Memory(const std::string& folder)
{
    MainWindow* window = NewWindow();
    window->DirPicker()->SetPath(wxString::FromUTF8(folder));
    Press(window);
    Settle();
    std::printf("%d %ld\n", window->ListCtrl()->GetItemCount(), PeakKilobytes());
    delete window;
    return 0;
}

// Start on `folder` and ".." back to it from memory, beside the folder's
// total alone (the floor: reading it and sizing every entry), with the
// targets of the two ratios; answers Start's median.
double FolderFigures(const char* what, const std::string& folder, int runs,
                     double startTarget, double backTarget)
{
    std::vector<double> floor, start, back;
    for (int i = 0; i < runs; ++i)
    {
        floor.push_back(Seconds([&] { vorlund::FolderTotals own; own.Total(folder); }));
        start.push_back(TimeStart(folder));
        back.push_back(TimeBack(folder));
    }
    Print((std::string("floor: total of ") + what).c_str(), floor);
    Print((std::string("Start on ") + what).c_str(), start);
    Print("\"..\" back to it from memory", back);
    std::printf("Start / floor:                     %.3f  (target <= %.1f)\n",
                Median(start) / Median(floor), startTarget);
    std::printf("back from memory / floor:          %.3f  (target <= %.1f)\n",
                Median(back) / Median(floor), backTarget);
    return Median(start);
}

void StartStages(const std::string& flat, int runs)
{
    std::vector<ScanStages> stages(runs);
    std::vector<double> after(runs, 0.0);
    for (int i = 0; i < runs; ++i)
    {
        MainWindow::s_scanStages = &stages[i];
        TimeStart(flat, &after[i]);
        MainWindow::s_scanStages = nullptr;
    }
    const auto median = [&](double ScanStages::*stage) {
        std::vector<double> values;
        for (const ScanStages& run : stages)
            values.push_back(run.*stage);
        return Median(values);
    };
    std::printf("  where Start's time goes (medians): read %.3f s, totals %.3f s, "
                "item store %.3f s, rows %.3f s, fitting the column %.3f s, "
                "painting during the scan %.3f s, events after it %.3f s\n",
                median(&ScanStages::read), median(&ScanStages::totals),
                median(&ScanStages::store), median(&ScanStages::rows),
                median(&ScanStages::fit), median(&ScanStages::paint), Median(after));
}

// The wall time of `command` run as a process, its output discarded.
double TimeCommand(const std::string& command)
{
    return Seconds([&] {
        if (std::system((command + " > /dev/null").c_str()) != 0)
            std::fprintf(stderr, "%s failed\n", command.c_str());
    });
}

// Start and ".." back on `folder`, each with the event loop's longest
// hold, beside `total` (vorlund-total) run on it, all interleaved.
void ShapeFigures(const char* what, const std::string& folder, const std::string& total,
                  int runs)
{
    std::vector<double> alone, start, back, startHold, backHold;
    for (int i = 0; i < runs; ++i)
    {
        double hold = 0;
        alone.push_back(TimeCommand("'" + total + "' '" + folder + "'"));
        start.push_back(TimeStart(folder, nullptr, &hold));
        startHold.push_back(hold);
        back.push_back(TimeBack(folder, &hold));
        backHold.push_back(hold);
    }
    std::printf("%s:\n", what);
    Print("  vorlund-total", alone);
    Print("  Start", start);
    Print("  \"..\" back to it from memory", back);
    std::printf("  Start / vorlund-total:            %.3f  (target <= 1.2)\n",
                Median(start) / Median(alone));
    std::printf("  \"..\" back:                        %.3f s  (target <= 0.05)\n", Median(back));
    std::printf("  longest hold of the event loop:   Start %.0f ms, back %.0f ms (medians; "
                "target <= 100)\n",
                Median(startHold) * 1000, Median(backHold) * 1000);
}

int main(int argc, char** argv)
{
    const bool memory = argc == 3 && std::string(argv[1]) == "--memory";
    const bool live = argc == 3 && std::string(argv[1]) == "--live";
    const bool visits = argc == 4 && std::string(argv[1]) == "--visits";
    const bool kept = argc == 3 && std::string(argv[1]) == "--kept";
    const bool memoryVisits = argc == 3 && std::string(argv[1]) == "--memory-visits";
    const bool once = argc == 3 && std::string(argv[1]) == "--start";
    const bool shapes = argc == 5 && std::string(argv[1]) == "--shapes";
    if (argc != 4 && !memory && !live && !once && !shapes && !visits && !kept &&
        !memoryVisits)
    {
        std::fprintf(stderr, "usage: vorlund-gui-bench TREE DATADIR RUNS\n"
                             "       vorlund-gui-bench --memory FOLDER\n"
                             "       vorlund-gui-bench --live FOLDER\n"
                             "       vorlund-gui-bench --visits TREE RUNS\n"
                             "       vorlund-gui-bench --kept TREE\n"
                             "       vorlund-gui-bench --memory-visits TREE\n"
                             "       vorlund-gui-bench --start FOLDER\n"
                             "       vorlund-gui-bench --shapes VORLUND_TOTAL DATADIR RUNS\n");
        return 1;
    }

    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv))
        return 1;
    wxTheApp->CallOnInit();
    wxLog::EnableLogging(false);
    if (memory)
        return Memory(argv[2]);
    if (live)
        return Live(argv[2]);
    if (visits)
        return Visits(argv[2], std::max(1, std::atoi(argv[3])));
    if (kept)
        return Kept(argv[2]);
    if (memoryVisits)
        return MemoryVisits(argv[2]);
    if (once)
    {
        ScanStages stages;
        MainWindow::s_scanStages = &stages;
        double after = 0;
        long faults = 0;
        std::printf("seconds: %.3f\n", TimeStart(argv[2], &after, nullptr, &faults));
        std::printf("minor page faults during Start: %ld\n", faults);
        std::printf("read %.3f s, totals %.3f s, item store %.3f s, rows %.3f s, fitting "
                    "%.3f s, painting %.3f s, events after it %.3f s\n",
                    stages.read, stages.totals, stages.store, stages.rows, stages.fit,
                    stages.paint, after);
        return 0;
    }
    if (shapes)
    {
        const std::string data = argv[3];
        const int runs = std::max(1, std::atoi(argv[4]));
        std::printf("== Folders of the shapes people have, in the mapped window, warm "
                    "cache, %d runs each ==\n", runs);
        ShapeFigures("200,000 names of one width (IMG_000001.JPG ...)",
                     data + "/camera-200k", argv[2], runs);
        ShapeFigures("200,000 names in CJK, Cyrillic, accented Latin and emoji",
                     data + "/scripts-200k", argv[2], runs);
        ShapeFigures("1,000,000 names, every width again and again (file-000001-x.dat ...), "
                     "20 subfolders",
                     data + "/growing-20-1m", argv[2], std::min(runs, 3));
        return 0;
    }

    const std::string tree = argv[1];
    const std::string flat = std::string(argv[2]) + "/flat-2k-100k-names";
    const int runs = std::max(1, std::atoi(argv[3]));

    std::printf("== Start in the mapped window, warm cache, %d runs each ==\n", runs);
    vorlund::FolderTotals totals;
    std::vector<double> start, total, bare;
    for (int i = 0; i < runs; ++i)
    {
        total.push_back(Seconds([&] { totals.Total(tree); }));
        start.push_back(TimeStart(tree));
    }
    Print("Start on the benchmark tree", start);
    Print("its recursive total alone", total);
    std::printf("Start / total alone:               %.3f  (target <= 1.2)\n",
                Median(start) / Median(total));

    std::printf("\n");
    for (int i = 0; i < runs; ++i)
        bare.push_back(TimeBareRows(100000));
    const double flatStart =
        FolderFigures("100,000 files, 2,000 dirs", flat, runs, 3.0, 1.0);
    Print("100,000 plain rows, bare list", bare);
    std::printf("Start / bare rows:                 %.3f\n", flatStart / Median(bare));
    StartStages(flat, runs);

    std::printf("\n");
    const std::string million = std::string(argv[2]) + "/million-20-1m-names";
    const int millionRuns = std::min(runs, 3);
    FolderFigures("1,000,000 files, 20 dirs", million, millionRuns, 1.5, 0.5);
    StartStages(million, millionRuns);

    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
