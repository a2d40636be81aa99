// vorlund-gui-bench TREE DATADIR RUNS: the inventory's own cost, in-process
// on a display (Xvfb under `make bench`):
//  - Start on TREE, beside the recursive total of TREE alone;
//  - Start on a folder of 100,000 files and 2,000 subfolders, beside the
//    insertion of 100,000 plain rows into a bare list control.
#include "core/foldertotal.h"
#include "mainwindow/mainwindow.h"

#include <wx/app.h>
#include <wx/filepicker.h>
#include <wx/init.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/stattext.h>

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

MainWindow* NewWindow()
{
    MainWindow* window = new MainWindow(NULL, ID_MAINWINDOW, wxT("bench"),
        wxDefaultPosition, wxSize(640, 480),
        wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX);
    window->Show();
    return window;
}

// Presses Start on `path` through the button's real event.
double TimeStart(const std::string& path)
{
    MainWindow* window = NewWindow();
    window->m_dirPicker->SetPath(wxString::FromUTF8(path));
    wxWindow* button = window->FindWindow(ID_BUTTON);
    const double seconds = Seconds([&] {
        wxCommandEvent click(wxEVT_BUTTON, ID_BUTTON);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    });
    if (window->m_summaryText->GetLabel().empty())
        std::fprintf(stderr, "Start on %s wrote no summary line\n", path.c_str());
    delete window;
    return seconds;
}

double TimeBareRows(int rows)
{
    wxDialog* dialog = new wxDialog(NULL, wxID_ANY, wxT("bare"));
    wxListCtrl* list = new wxListCtrl(dialog, wxID_ANY, wxDefaultPosition,
                                      wxSize(480, 340), wxLC_REPORT);
    list->InsertColumn(0, wxT("Name"));
    dialog->Show();
    const double seconds = Seconds([&] {
        for (int i = 0; i < rows; ++i)
            list->InsertItem(i, wxString::Format(wxT("f%d.dat"), i));
        list->Update();
    });
    delete dialog;
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: vorlund-gui-bench TREE DATADIR RUNS\n");
        return 1;
    }
    const std::string tree = argv[1];
    const std::string flat = std::string(argv[2]) + "/flat-2k-100k";
    const int runs = std::max(1, std::atoi(argv[3]));

    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv))
        return 1;
    wxTheApp->CallOnInit();
    wxLog::EnableLogging(false);

    std::printf("== Start in the window, warm cache, %d runs each ==\n", runs);
    vorlund::FolderTotals totals;
    std::vector<double> start, total, flatStart, bare;
    for (int i = 0; i < runs; ++i)
    {
        total.push_back(Seconds([&] { totals.Total(tree); }));
        start.push_back(TimeStart(tree));
    }
    Print("Start on the benchmark tree", start);
    Print("its recursive total alone", total);
    std::printf("Start / total alone:               %.3f  (target <= 1.2)\n",
                Median(start) / Median(total));

    for (int i = 0; i < runs; ++i)
    {
        bare.push_back(TimeBareRows(100000));
        flatStart.push_back(TimeStart(flat));
    }
    Print("Start on 100,000 files, 2,000 dirs", flatStart);
    Print("100,000 plain rows, bare list", bare);
    std::printf("Start / bare rows:                 %.3f  (target <= 1.5)\n",
                Median(flatStart) / Median(bare));

    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
