// What the window shows at every turn of its loop, through a first visit,
// going back and a second visit: one folder's level, whole, with the field
// and the line naming it (or the line saying which folder is being
// opened). On a share that answers each request late, and on a local
// folder of many files. File Details on a share that stopped answering.
#include "livescanfixture.h"

#include <sstream>

namespace
{

// The window at one turn of its loop.
struct Sample
{
    ItemId level;
    long rows;
    wxString field, line;
};

} // namespace

class WholeLevelTest : public LiveScanTest
{
protected:
    // Takes what the window shows now. A level shown as its rows come (a
    // Start's) is not taken: it is whole only at its end.
    void Take()
    {
        const ItemId level = m_window->ShownFolder();
        if (m_window->Scanning())
        {
            ++m_turnsScanning;
            if (m_window->Doing() == Activity::Starting || m_window->Doing() == Activity::Counting)
                return;
        }
        if (level < 0)
            return;
        if (List()->Level() != level)
            m_faults.push_back("the list shows another level than the window's");
        m_samples.push_back({level, List()->RowCount(),
                             m_window->DirPicker()->GetTextCtrl()->GetValue(), Summary()});
    }

    // Each sample against the level as it stands once the window is idle:
    // every row of it, the field and the line naming its folder.
    void Check()
    {
        for (const Sample& sample : m_samples)
        {
            const Item& folder = ItemAt(sample.level);
            const wxString path = m_window->ItemPath(sample.level);
            const long whole = static_cast<long>(folder.children.size()) +
                               (folder.parentId != sample.level ? 1 : 0);
            std::ostringstream fault;
            if (sample.rows != whole)
                fault << sample.rows << " of the " << whole << " rows of " << path << "; ";
            if (sample.field != path)
                fault << "the field names " << sample.field << " over " << path << "; ";
            if (!sample.line.StartsWith(path + wxT(":")) && !sample.line.StartsWith(wxT("Opening ")))
                fault << "the line reads " << sample.line << " over " << path;
            if (!fault.str().empty())
                m_faults.push_back(fault.str());
        }
        m_samples.clear();
    }

    // A first visit to `folder` of the level shown, going back, and a
    // second visit, the window looked at every turn of its loop.
    void VisitAndBack(const wxString& folder)
    {
        EveryTurn take([this] { Take(); });
        Open(folder);
        EXPECT_FALSE(m_window->ScanStopped());
        const long turns = m_turnsScanning;
        EXPECT_GT(turns, 0) << "the window was looked at during the visit";
        Open(wxT(".."));
        Open(folder);
        EXPECT_EQ(m_turnsScanning, turns) << "the second visit counted nothing";
        Open(wxT(".."));
        take.Stop();
        Check();
        std::string faults;
        for (std::size_t i = 0; i < m_faults.size() && i < 10; ++i)
            faults += "\n  " + m_faults[i];
        EXPECT_TRUE(m_faults.empty()) << m_faults.size() << " turns disagree:" << faults;
    }

    std::vector<Sample> m_samples;
    std::vector<std::string> m_faults;
    long m_turnsScanning = 0;
};

#ifndef _WIN32
TEST_F(WholeLevelTest, OnAShareThatAnswersLateEveryTurnShowsOneLevelWhole)
{
    const std::string why = FaultMount::Unavailable();
    if (!why.empty())
        GTEST_SKIP() << why;
    for (const char* folder : {"a/s1", "a/s2", "a/s3", "b/s1", "c"})
        for (int i = 0; i < 4; ++i)
            m_tree.File("share/top/" + std::string(folder) + "/f" + std::to_string(i), 1000 * i);
    m_tree.File("share/top/a/x", 5);
    FaultMount mount(m_tree.Path("share"), {"--delay-us", "3000"});
    ASSERT_TRUE(mount.Mounted());
    Start(mount.Path("top"));
    ASSERT_FALSE(m_window->ScanStopped());
    VisitAndBack(wxT("a"));
}
#endif

TEST_F(WholeLevelTest, OnAFolderOfManyFilesEveryTurnShowsOneLevelWhole)
{
#ifdef _WIN32
    const int kFiles = 5000; // Wine makes files slowly
#else
    const int kFiles = 40000;
#endif
    for (int i = 0; i < kFiles; ++i)
        m_tree.File("top/many/IMG_" + std::to_string(100000 + i) + ".JPG", 1);
    m_tree.File("top/many/sub/f", 1);
    Start(m_top);
    ASSERT_FALSE(m_window->ScanStopped());
    VisitAndBack(wxT("many"));
}

#ifndef _WIN32
// File Details of a file and of a link on a share that stopped answering:
// the box opens at once with what the store knows, says what it still
// asks the disk for, closes at once, and the window's loop turns all the
// while.
TEST_F(WholeLevelTest, FileDetailsOnAShareThatStoppedAnsweringHoldsNothing)
{
    const std::string why = FaultMount::Unavailable();
    if (!why.empty())
        GTEST_SKIP() << why;
    m_tree.File("share/file", 3000);
    m_tree.Link("share/link", "file");
    FaultMount mount(m_tree.Path("share"), {});
    ASSERT_TRUE(mount.Mounted());
    Start(mount.Root());
    ASSERT_FALSE(m_window->ScanStopped());
    MainWindow::s_detailsBox = m_savedDetails; // the box itself
    mount.Pause();
    for (const wxChar* name : {wxT("file"), wxT("link")})
    {
        SCOPED_TRACE(name);
        long turns = 0;
        EveryTurn count([&turns] { ++turns; });
        wxString shown;
        const auto box = [] {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* details = dynamic_cast<FileDetailsBox*>(window))
                    if (details->IsModal())
                        return details;
            return static_cast<FileDetailsBox*>(nullptr);
        };
        When close([&] { return box() && turns >= 10; },
                   [&] {
                       shown = box()->Shown();
                       box()->EndModal(wxID_OK);
                   });
        const auto opened = Clock::now();
        Open(name);
        EXPECT_TRUE(close.Done());
        EXPECT_LT(Clock::now() - opened, std::chrono::seconds(3));
        EXPECT_TRUE(shown.Contains(wxT("\nSize: 3000 bytes")) || shown.Contains(wxT("\nSize: 4 bytes")))
            << shown;
        EXPECT_TRUE(shown.Contains(wxT(": asking the disk\u2026"))) << shown;
    }
    mount.Resume();
}
#endif
