// The scan of one level, step by step, as the store sees it: which rows
// come when, with which figures, and what a stop leaves. No display: the
// steps are taken here as a window would take them.
#include "core/walk/foldertotal.h"
#include "core/walk/foldertotal_internal.h"
#include "model/levelscan.h"
#include "support/temptree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

// The steps of a scan as a window takes them: every one that changed
// something, in order.
struct Steps
{
    std::vector<LevelStep> changed;
    ScanOutcome outcome = ScanOutcome::Stopped;

    // How many rows were added before the step `at`.
    std::size_t RowsBefore(std::size_t at) const
    {
        std::size_t rows = 0;
        for (std::size_t i = 0; i < at; ++i)
            rows += changed[i].rowsAdded;
        return rows;
    }
    // The first step that `is` answers true for; changed.size() if none.
    std::size_t Find(const std::function<bool(const LevelStep&)>& is) const
    {
        for (std::size_t i = 0; i < changed.size(); ++i)
            if (is(changed[i]))
                return i;
        return changed.size();
    }
};

// Takes the steps of `scan` to its outcome; `stopAfter`, when it answers
// true for a step, stops the scan there. Bounded: a scan that never ends
// fails the test.
Steps Drive(LevelScan& scan, const std::function<bool(const LevelStep&)>& stopAfter = nullptr)
{
    Steps steps;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline)
    {
        LevelStep step = scan.Advance();
        if (step.finished)
        {
            steps.outcome = scan.Outcome();
            return steps;
        }
        if (step.Idle())
        {
            scan.WaitForNews(std::chrono::milliseconds(5));
            continue;
        }
        steps.changed.push_back(step);
        if (stopAfter && stopAfter(step))
            scan.Stop();
    }
    ADD_FAILURE() << "the scan did not end";
    return steps;
}

std::string RowNames(const ItemStore& store, ItemId folder)
{
    std::string names;
    const ChildIds& rows = store.Find(folder)->children;
    for (std::size_t i = 0; i < rows.size(); ++i)
        names += std::string(i ? " " : "") + store.Find(rows[i])->name.Bytes();
    return names;
}

const Item& Row(const ItemStore& store, ItemId folder, const char* name)
{
    const ChildIds& rows = store.Find(folder)->children;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (std::string(store.Find(rows[i])->name.Bytes()) == name)
            return *store.Find(rows[i]);
    static const Item none;
    ADD_FAILURE() << "no row " << name;
    return none;
}

class LevelScanTest : public ::testing::Test
{
protected:
    void TearDown() override { Release(); }

    // Every folder the walk reads waits until Release: the walk holds its
    // totals back, and the listing of the level comes all the same.
    void Hold()
    {
        auto released = m_released;
        vorlund::testhooks::afterFolderRead = [released](int) {
            const auto deadline = Clock::now() + std::chrono::seconds(20);
            while (!released->load() && Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
    }
    // Lets the walks go, waits for every one to end, and takes the seam
    // away (it may not change while a walk runs).
    void Release()
    {
        m_released->store(true);
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (vorlund::FolderScan::RunningThreads() > 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(vorlund::FolderScan::RunningThreads(), 0);
        vorlund::testhooks::afterFolderRead = nullptr;
    }

    // The level of `folder` scanned from begin to end, as a window's visit
    // does; answers the steps.
    Steps Visit(ItemId folder, const std::function<bool(const LevelStep&)>& stopAfter = nullptr)
    {
        LevelScan scan(m_store, folder, true);
        m_knew = scan.Knows();
        Steps steps = Drive(scan, stopAfter);
        m_figures = m_store.Figures(folder);
        return steps;
    }

    // A Start on "top": its level, and the tree its walk kept.
    void Start()
    {
        m_store.StartAt(m_tree.Path("top"));
        ASSERT_EQ(Visit(0).outcome, ScanOutcome::Done);
    }

    ItemId RowId(ItemId folder, const char* name) const
    {
        const ChildIds& rows = m_store.Find(folder)->children;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (std::string(m_store.Find(rows[i])->name.Bytes()) == name)
                return rows[i];
        return -1;
    }

    std::uint64_t Fresh(const char* relative) const
    {
        return vorlund::FolderTotals().Total(m_tree.Path(relative)).bytes;
    }

    TempTree m_tree;
    ItemStore m_store;
    LevelFigures m_figures;
    bool m_knew = false;
    std::shared_ptr<std::atomic<bool>> m_released = std::make_shared<std::atomic<bool>>(false);
};

// Where no walk knew the folder: the listing first, then each subfolder's
// row with its whole total, in the level's order, then the files'.
TEST_F(LevelScanTest, AFirstCountAddsEachRowWithItsWholeFigure)
{
    m_tree.File("top/a/x", 5000);
    m_tree.File("top/b/c/y", 7000);
    m_tree.File("top/f", 3);
    m_store.StartAt(m_tree.Path("top"));
    const Steps steps = Visit(0);

    ASSERT_EQ(steps.outcome, ScanOutcome::Done);
    EXPECT_FALSE(m_knew);
    ASSERT_FALSE(steps.changed.empty());
    EXPECT_TRUE(steps.changed.front().listed);
    EXPECT_EQ(steps.changed.front().rowsAdded, 0u);
    EXPECT_EQ(steps.Find([](const LevelStep& s) { return s.showLevel || !s.changed.empty(); }),
              steps.changed.size());
    EXPECT_EQ(steps.RowsBefore(steps.changed.size()), 3u);
    // In the listing's order, subfolders first.
    const std::string names = RowNames(m_store, 0);
    EXPECT_TRUE(names == "a b f" || names == "b a f") << names;
    EXPECT_EQ(Row(m_store, 0, "a").size, Fresh("top/a"));
    EXPECT_EQ(Row(m_store, 0, "b").size, Fresh("top/b"));
    EXPECT_EQ(Row(m_store, 0, "f").size, 3u);
    EXPECT_EQ(m_figures.total, Fresh("top/a") + Fresh("top/b") + 3);
    // The walk's tree is kept: "b" is known below before it is opened.
    ItemStore::Known known{};
    ASSERT_TRUE(m_store.KnownFolder(RowId(0, "b"), known));
    EXPECT_EQ(known.tree->ChildCount(known.node), 1u);
}

// Where a kept tree knows the folder: every row at once, with the tree's
// figures marked as earlier (one made since with none), the level whole;
// then each figure replaced once by its fresh total.
TEST_F(LevelScanTest, AVisitAKeptTreeKnowsShowsEveryRowThenConfirmsEach)
{
    m_tree.File("top/music/a/song", 5 << 20);
    m_tree.File("top/music/b/x", 1 << 20);
    m_tree.File("top/music/list", 100);
    Start();
    m_tree.File("top/music/a/song", 15 << 20);
    m_tree.File("top/music/new/z", 3 << 20);
    const ItemId music = RowId(0, "music");

    std::vector<Figure> shown;
    const Steps steps = Visit(music, [&](const LevelStep& step) {
        if (step.showLevel)
            for (const char* name : {"a", "b", "new"})
                shown.push_back(Row(m_store, music, name).figure);
        return false;
    });

    ASSERT_EQ(steps.outcome, ScanOutcome::Done);
    EXPECT_TRUE(m_knew);
    const std::size_t whole = steps.Find([](const LevelStep& s) { return s.showLevel; });
    ASSERT_LT(whole, steps.changed.size());
    EXPECT_EQ(steps.RowsBefore(whole + 1), 4u);
    EXPECT_EQ(shown, (std::vector<Figure>{Figure::Earlier, Figure::Earlier, Figure::Counting}));
    std::vector<int> confirmed(3, 0);
    for (std::size_t i = 0; i < steps.changed.size(); ++i)
        for (const std::size_t row : steps.changed[i].changed)
        {
            EXPECT_GT(i, whole);
            ++confirmed.at(row);
        }
    EXPECT_EQ(confirmed, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(Row(m_store, music, "a").size, Fresh("top/music/a"));
    EXPECT_EQ(Row(m_store, music, "a").figure, Figure::Fresh);
    EXPECT_EQ(Row(m_store, music, "new").size, Fresh("top/music/new"));
    EXPECT_TRUE(m_store.Find(music)->scanned());
}

// A stop ends the scan at the next step, as far as it had come: the level
// never stands in part.
TEST_F(LevelScanTest, AStopEndsTheScanAsFarAsItHadCome)
{
    for (int i = 0; i < 3000; ++i)
        m_tree.File("top/many/f" + std::to_string(i), 1);
    m_tree.File("top/music/a/song", 5);
    m_tree.File("top/music/list", 1);
    Start();
    struct Case
    {
        const char* what;
        const char* folder;
        std::function<bool(const LevelStep&)> stopAfter;
        ScanOutcome outcome;
        Level level;
    };
    const Case cases[] = {
        {"listed", "many", [](const LevelStep& s) { return s.listed; }, ScanOutcome::Stopped,
         Level::NotListed},
        {"some rows added", "many", [](const LevelStep& s) { return s.rowsAdded > 0; },
         ScanOutcome::Stopped, Level::NotListed},
        {"shown whole, counted again", "music", [](const LevelStep& s) { return s.showLevel; },
         ScanOutcome::StoppedUnconfirmed, Level::Unconfirmed},
    };
    Hold();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ItemId folder = RowId(0, c.folder);
        const ItemId next = m_store.NextId();
        const Steps steps = Visit(folder, c.stopAfter);
        EXPECT_EQ(steps.outcome, c.outcome);
        EXPECT_EQ(m_store.Find(folder)->level, c.level);
        if (c.outcome == ScanOutcome::Stopped)
        {
            EXPECT_EQ(m_store.NextId(), next); // taken back
            EXPECT_TRUE(m_store.Find(folder)->children.empty());
        }
        else
        {
            EXPECT_EQ(RowNames(m_store, folder), "a list"); // subfolders first
            EXPECT_EQ(Row(m_store, folder, "a").figure, Figure::Earlier);
        }
    }
}

} // namespace
