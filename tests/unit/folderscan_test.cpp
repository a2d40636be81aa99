// The scan of one folder level off the caller's thread: its results against
// the listing and the walk's totals computed directly, its progress, and a
// stop at any moment.
#include "core/walk/folderscan.h"
#include "core/walk/foldertotal_internal.h"
#include "core/text/pathtext.h"

#include "support/temptree.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <atomic>
#include <cstdio>
#include <chrono>
#include <mutex>
#include <thread>

namespace
{

using vorlund::FolderScan;
using vorlund::FolderTotal;
using vorlund::ScanProgress;
using namespace std::chrono_literals;

// Waits until every scan thread of the process has ended; false after 10 s.
bool ScanThreadsEnd()
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (FolderScan::RunningThreads() > 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Runs `scan` to its end, checking on the way that what it reports only
// grows; answers the last progress seen.
ScanProgress RunToEnd(FolderScan& scan)
{
    ScanProgress last;
    std::size_t done = 0;
    while (!scan.Finished())
    {
        scan.WaitForNews(5ms);
        const ScanProgress now = scan.Progress();
        EXPECT_GE(now.items, last.items);
        EXPECT_GE(now.bytes, last.bytes);
        EXPECT_GE(now.done, last.done);
        EXPECT_GE(scan.TotalsDone(), done);
        done = scan.TotalsDone();
        last = now;
    }
    return scan.Progress();
}

class FolderScanTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_tree.File("a/f10", 10);
        m_tree.File("a/b/f100", 100);
        m_tree.File("a/b/c/f1000", 1000);
        m_tree.File("a/.hidden", 7);
        m_tree.File("a/.hiddendir/x", 13);
        m_tree.Folder("empty");
        m_tree.File("zero", 0);
        m_tree.File("big", 5ULL << 30);
        m_tree.File("names/bad\xFFname\xC3", 21);
        m_tree.File(".dot/inside", 5);
        m_tree.File(".dotfile", 3);
        for (int i = 0; i < 40; ++i)
            m_tree.File("wide/w" + std::to_string(i) + "/f", 1);
#ifndef _WIN32 // Wine makes no links
        m_tree.Link("tofolder", "a"); // a subfolder row of its own length
#endif
    }

    void TearDown() override
    {
        EXPECT_TRUE(ScanThreadsEnd());
        vorlund::testhooks::afterFolderRead = nullptr;
    }

    std::unique_ptr<FolderScan> Scan(const std::string& relative, bool hidden,
                                     bool keepTree = false)
    {
        return std::make_unique<FolderScan>(m_tree.Path(relative), hidden,
                                            vorlund::WalkMethod::Native, keepTree);
    }

    TempTree m_tree;
};

// What the scan reports is the listing, split and filtered, with each
// subfolder's total as the walk gives it alone; the tree it keeps has a
// root for each subfolder, in that order, with that total.
TEST_F(FolderScanTest, ResultsAreTheListingAndTheWalksTotals)
{
    vorlund::FolderTotals direct;
    struct Case { const char* folder; bool hidden; };
    const Case cases[] = {{"", false}, {"", true}, {"a", false}, {"a", true},
                          {"empty", false}, {"wide", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.folder) + (c.hidden ? " with hidden" : ""));
        std::unique_ptr<FolderScan> scan = Scan(c.folder, c.hidden, true);
        const ScanProgress end = RunToEnd(*scan);
        const std::unique_ptr<vorlund::FolderTree> tree = scan->TakeTree();
        ASSERT_TRUE(tree);
        EXPECT_FALSE(scan->TakeTree()) << "taken once";

        const vorlund::FolderListing listing = vorlund::ListFolder(m_tree.Path(c.folder));
        ASSERT_TRUE(scan->Listing().opened);
        ASSERT_EQ(scan->Listing().entries.size(), listing.entries.size());
        vorlund::IndexList subfolders, files;
        std::vector<const char*> shownNames; // the scan's own, in its order
        for (std::size_t i = 0; i < listing.entries.size(); ++i)
        {
            const vorlund::FolderEntry& entry = listing.entries[i];
            EXPECT_STREQ(scan->Listing().Name(i), listing.Name(i));
            if (!entry.hidden || c.hidden)
            {
                (entry.isFolder ? subfolders : files).push_back(i);
                shownNames.push_back(scan->Listing().Name(i));
            }
        }
        EXPECT_EQ(scan->Subfolders(), subfolders);
        EXPECT_EQ(scan->Files(), files);
        // The names handed on while it read are those of the rows to come.
        std::vector<const char*> namesRead;
        scan->TakeNamesRead(namesRead);
        EXPECT_EQ(namesRead, shownNames);

        // Progress counts every entry the level sized, hidden or not, and
        // what the walks counted below the subfolders.
        std::uint64_t sum = 0;
        for (const vorlund::FolderEntry& entry : listing.entries)
            sum += entry.size;
        ASSERT_EQ(scan->TotalsDone(), subfolders.size());
        for (std::size_t i = 0; i < subfolders.size(); ++i)
        {
            const std::string path =
                vorlund::JoinPath(m_tree.Path(c.folder), listing.Name(subfolders[i]));
            // A link to a folder counts its own length; it is not walked.
            const vorlund::FolderEntry& entry = listing.entries[subfolders[i]];
            FolderTotal expected = direct.Total(path);
            if (entry.isLink)
                expected.bytes = entry.size;
            const FolderTotal got = scan->SubfolderTotal(i);
            EXPECT_EQ(got.bytes, expected.bytes) << path;
            EXPECT_TRUE(got.isFolder);
            EXPECT_FALSE(got.stopped);
            const auto node = static_cast<vorlund::FolderTree::Node>(i);
            EXPECT_STREQ(tree->Name(node), listing.Name(subfolders[i]));
            EXPECT_EQ(tree->Bytes(node), got.bytes);
            EXPECT_EQ(tree->IsLink(node), entry.isLink);
            if (!entry.isLink)
                sum += got.bytes;
        }
        EXPECT_EQ(end.done, subfolders.size());
        EXPECT_EQ(end.subfolders, subfolders.size());
        EXPECT_EQ(end.bytes, sum);
        EXPECT_TRUE(end.current.empty());
    }
}

TEST_F(FolderScanTest, FolderThatCannotBeOpenedEndsListedEmpty)
{
    for (const char* path : {"missing", "zero"})
    {
        SCOPED_TRACE(path);
        std::unique_ptr<FolderScan> scan = Scan(path, true);
        RunToEnd(*scan);
        EXPECT_FALSE(scan->Listing().opened);
        EXPECT_TRUE(scan->Subfolders().empty());
        EXPECT_TRUE(scan->Files().empty());
    }
}

#ifndef _WIN32 // the walk's seam is the POSIX walk's

// Stopped right after the walk has read its k-th folder, for every k the
// scan reaches: it ends without finishing, and every total it reported is
// whole.
TEST_F(FolderScanTest, StopAtAnyPointReportsOnlyWholeTotals)
{
    vorlund::FolderTotals direct;
    const std::string root = m_tree.Path("");
    // Every folder below the root is read once: a, a/b, a/b/c, a/.hiddendir,
    // empty, names, .dot, wide and its 40.
    const int reads = 48;
    for (int k = 1; k <= reads; k += 3)
    {
        SCOPED_TRACE(k);
        // The seam is set before the scan starts, and holds the walk until
        // the scan it is to stop is known.
        struct Target
        {
            std::mutex mutex;
            std::weak_ptr<FolderScan> scan;
            std::atomic<int> count{0};
        };
        auto target = std::make_shared<Target>();
        std::unique_lock<std::mutex> hold(target->mutex);
        vorlund::testhooks::afterFolderRead = [target, k](int) {
            if (++target->count != k)
                return;
            std::lock_guard<std::mutex> lock(target->mutex);
            if (auto alive = target->scan.lock())
                alive->Stop();
        };
        auto scan = std::make_shared<FolderScan>(root, true);
        target->scan = scan;
        hold.unlock();
        while (!scan->Finished() && !(scan->Stopping() && FolderScan::RunningThreads() == 0))
            scan->WaitForNews(5ms);
        ASSERT_TRUE(ScanThreadsEnd());
        vorlund::testhooks::afterFolderRead = nullptr;

        ASSERT_TRUE(scan->Stopping());
        ASSERT_TRUE(scan->Listed());
        EXPECT_FALSE(scan->Finished()) << "stopped after the last read";
        for (std::size_t i = 0; i < scan->TotalsDone(); ++i)
        {
            const vorlund::FolderEntry& entry = scan->Listing().entries[scan->Subfolders()[i]];
            const std::string path = vorlund::JoinPath(root, scan->Listing().Name(entry));
            EXPECT_EQ(scan->SubfolderTotal(i).bytes,
                      entry.isLink ? entry.size : direct.Total(path).bytes)
                << path;
        }
    }
}

// A walker stuck in a slow call holds up neither Stop nor the scan's end
// for its caller; the next scan runs on a walk of its own meanwhile.
TEST_F(FolderScanTest, StopDoesNotWaitForAStuckWalker)
{
    auto release = std::make_shared<std::atomic<bool>>(false);
    vorlund::testhooks::afterFolderRead = [release](int) {
        while (!release->load())
            std::this_thread::sleep_for(1ms);
    };
    {
        std::unique_ptr<FolderScan> stuck = Scan("a", true);
        while (stuck->Progress().current.empty())
            stuck->WaitForNews(5ms);
        const auto before = std::chrono::steady_clock::now();
        stuck->Stop();
        stuck.reset();
        // Far less than the walker's wait, which ends only with the test.
        EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    }
    EXPECT_EQ(FolderScan::RunningThreads(), 1);

    // Run while the first walk is still held: it must not share its pool.
    std::unique_ptr<FolderScan> next = Scan("wide", false);
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (!next->Listed() && std::chrono::steady_clock::now() < deadline)
        next->WaitForNews(5ms);
    ASSERT_TRUE(next->Listed());
    EXPECT_EQ(next->Subfolders().size(), 40u);
    release->store(true);
    RunToEnd(*next);
    EXPECT_EQ(next->TotalsDone(), 40u);
}


// Each subfolder's total is told as soon as it is whole, whatever the order
// the walk finishes them in: with "a" held, every other one is told, the
// progress counts them and names "a", the first still being counted; in
// the level's order the totals stop before "a" until it is done.
TEST_F(FolderScanTest, TotalsAreToldAsTheyComeInWhateverOrder)
{
    auto release = std::make_shared<std::atomic<bool>>(false);
    const std::string held = m_tree.Path("a");
    vorlund::testhooks::afterFolderRead = [release, held](int fd) {
        char link[64], path[4096] = {};
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        if (readlink(link, path, sizeof path - 1) <= 0 || std::string(path).rfind(held, 0) != 0)
            return;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!release->load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
    };
    std::unique_ptr<FolderScan> scan = Scan("", true);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!(scan->Listed() && scan->TotalsFinished() + 1 == scan->Subfolders().size()) &&
           std::chrono::steady_clock::now() < deadline)
        scan->WaitForNews(5ms);
    ASSERT_TRUE(scan->Listed());
    const std::size_t count = scan->Subfolders().size();
    ASSERT_EQ(scan->TotalsFinished() + 1, count) << "every subfolder but a told";
    std::size_t a = count;
    for (std::size_t i = 0; i < count; ++i)
        if (std::string(scan->Listing().Name(scan->Subfolders()[i])) == "a")
            a = i;
    ASSERT_LT(a, count);
    for (std::size_t k = 0; k + 1 < count; ++k)
        EXPECT_NE(scan->FinishedSubfolder(k), a);
    EXPECT_EQ(scan->TotalsDone(), a);
    const ScanProgress progress = scan->Progress();
    EXPECT_EQ(progress.done, count - 1);
    EXPECT_EQ(progress.current, "a");

    release->store(true);
    RunToEnd(*scan);
    EXPECT_EQ(scan->TotalsFinished(), count);
    EXPECT_EQ(scan->TotalsDone(), count);
    EXPECT_EQ(scan->FinishedSubfolder(count - 1), a);
    EXPECT_EQ(scan->SubfolderTotal(a).bytes, 10u + 100 + 1000 + 7 + 13);
}

#endif

} // namespace
