// Walks and scans of a file system that fails: faultfs serves a small tree
// through FUSE and fails chosen requests at chosen points of the walk, as a
// share that drops, a server that answers EIO, or an entry that vanishes
// between its listing and its sizing. Each place not read is counted and
// told with its error, everything else is counted exactly, and what
// vanished is churn. Requests that never answer hold up neither Stop nor
// the walks after them.
#include "core/walk/folderscan.h"
#include "core/walk/foldertotal.h"
#include "core/text/pathtext.h"
#include "core/walk/walkpool.h"

#include "support/faultmount.h"
#include "support/temptree.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace
{

using namespace std::chrono_literals;
using vorlund::FolderTotal;

struct Told
{
    std::string path; // below the mount point
    bool folder;
    int error;
    bool operator<(const Told& o) const { return path < o.path; }
    bool operator==(const Told& o) const
    {
        return path == o.path && folder == o.folder && error == o.error;
    }
};

std::ostream& operator<<(std::ostream& out, const Told& told)
{
    return out << told.path << (told.folder ? " (folder) " : " ") << std::strerror(told.error);
}

class FaultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string why = FaultMount::Unavailable();
        if (!why.empty())
            GTEST_SKIP() << why;
        m_tree.File("a/f1", 1000);
        m_tree.File("a/f2", 2000);
        m_tree.File("a/sub/g", 300);
        m_tree.File("b/h", 50);
        m_tree.File("c/x", 7);
        m_tree.File("top", 4);
    }

    static constexpr unsigned long long kWhole = 1000 + 2000 + 300 + 50 + 7 + 4;

    // The total of `relative` on a mount with `rules`, and what it told.
    FolderTotal TotalWith(const std::vector<std::string>& rules, std::vector<Told>& told,
                          const std::string& relative = "")
    {
        std::vector<std::string> options;
        for (const std::string& rule : rules)
            options.insert(options.end(), {"--rule", rule});
        FaultMount mount(m_tree.Root(), options);
        EXPECT_TRUE(mount.Mounted());
        std::mutex mutex;
        vorlund::WalkControl control;
        control.unreadable = [&](const std::string& path, bool folder, int error) {
            std::lock_guard<std::mutex> lock(mutex);
            std::string below = path.substr(std::min(path.size(), mount.Root().size()));
            while (below.size() > 1 && below[0] == '/' && below[1] == '/')
                below.erase(0, 1);
            told.push_back({below, folder, error});
        };
        vorlund::FolderTotals totals;
        const FolderTotal total = totals.Total(mount.Path(relative), &control);
        std::sort(told.begin(), told.end());
        return total;
    }

    // The size of the first entry the source folder lists (as faultfs
    // lists it too), a folder's counted whole.
    unsigned long long FirstEntrySize(const std::string& relative)
    {
        DIR* dir = opendir(m_tree.Path(relative).c_str());
        std::string first;
        while (const dirent* entry = dir ? readdir(dir) : nullptr)
            if (std::strcmp(entry->d_name, ".") && std::strcmp(entry->d_name, ".."))
            {
                first = entry->d_name;
                break;
            }
        if (dir)
            closedir(dir);
        const std::map<std::string, unsigned long long> sizes = {
            {"f1", 1000}, {"f2", 2000}, {"sub", 300}};
        return sizes.at(first);
    }

    TempTree m_tree;
};

// A table of faults at the points of a walk: opening, reading and sizing,
// the folder asked about included. The total counts all but what could not
// be read, each place not read is told with its error, and an entry that
// vanished is neither.
TEST_F(FaultTest, EachFaultIsCountedAndToldAtEachPoint)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> rules;
        unsigned long long bytes;
        std::vector<Told> told;
    };
    const unsigned long long firstOfA = FirstEntrySize("a");
    const Case cases[] = {
        {"a folder cannot be read", {"readdir:/a:EIO"}, kWhole - 3300,
         {{"/a", true, EIO}}},
        {"a folder fails after one entry", {"readdir:/a:EIO:1"}, kWhole - 3300 + firstOfA,
         {{"/a", true, EIO}}},
        {"a folder cannot be opened", {"opendir:/b:ESTALE"}, kWhole - 50,
         {{"/b", true, ESTALE}}},
        {"a subfolder cannot be looked up", {"getattr:/a/sub:ENOTCONN"}, kWhole - 300,
         {{"/a/sub", true, ENOTCONN}}},
        {"a file cannot be sized: EIO", {"getattr:/a/f2:EIO"}, kWhole - 2000,
         {{"/a/f2", false, EIO}}},
        {"a file cannot be sized: EACCES", {"getattr:/a/f2:EACCES"}, kWhole - 2000,
         {{"/a/f2", false, EACCES}}},
        {"a file vanished after its listing", {"getattr:/a/f2:ENOENT"}, kWhole - 2000, {}},
        {"a folder vanished after its listing", {"getattr:/b:ENOENT"}, kWhole - 50, {}},
        {"two faults at once", {"readdir:/c:EIO", "getattr:/top:EIO"}, kWhole - 7 - 4,
         {{"/c", true, EIO}, {"/top", false, EIO}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<Told> told;
        const FolderTotal total = TotalWith(c.rules, told);
        EXPECT_TRUE(total.isFolder);
        EXPECT_EQ(total.bytes, c.bytes);
        EXPECT_EQ(total.missed, c.told.size());
        EXPECT_EQ(told, c.told);
    }
}

// The folder asked about fails itself: no total, one place told.
TEST_F(FaultTest, TheFolderAskedAboutFails)
{
    for (const char* rule : {"opendir:/a:EIO", "readdir:/a:ENOTCONN", "getattr:/a:EACCES"})
    {
        SCOPED_TRACE(rule);
        std::vector<Told> told;
        const FolderTotal total = TotalWith({rule}, told, "a");
        EXPECT_EQ(total.bytes, 0u);
        EXPECT_EQ(total.missed, 1u);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].path, "/a");
        EXPECT_TRUE(told[0].folder);
    }
}

// A share that drops mid-walk, at several points: from then on every
// request fails with ENOTCONN (or ESTALE). What was read before counts,
// nothing is taken for whole, and every place told names that error.
TEST_F(FaultTest, ShareThatDropsMidWalk)
{
    for (const int after : {2, 6, 12, 20}) // of about 25 requests in all
        for (const char* error : {"ENOTCONN", "ESTALE"})
        {
            SCOPED_TRACE(std::to_string(after) + " " + error);
            std::vector<Told> told;
            const FolderTotal total =
                TotalWith({std::string("any:*:") + error + ":" + std::to_string(after)}, told);
            EXPECT_LT(total.bytes, kWhole);
            EXPECT_GT(total.missed, 0u);
            EXPECT_EQ(total.missed, told.size());
            for (const Told& place : told)
                EXPECT_EQ(place.error, std::string(error) == "ESTALE" ? ESTALE : ENOTCONN)
                    << place;
        }
}

// The scan of one level on a failing share: the listing marks the entries
// it could not size and leaves out the one that vanished; each subfolder's
// total carries what its walk missed.
TEST_F(FaultTest, ScanOfALevelMarksWhatItCouldNotRead)
{
    FaultMount mount(m_tree.Root(),
                     {"--rule", "getattr:/top:EIO", "--rule", "getattr:/a/f1:ENOENT",
                      "--rule", "readdir:/b:EIO"});
    ASSERT_TRUE(mount.Mounted());
    vorlund::FolderScan scan(mount.Root(), true);
    while (!scan.Finished())
        scan.WaitForNews(5ms);
    const vorlund::FolderListing& listing = scan.Listing();
    EXPECT_EQ(listing.missed, 1u);
    ASSERT_EQ(scan.Files().size(), 1u);
    const vorlund::FolderEntry& top = listing.entries[scan.Files()[0]];
    EXPECT_FALSE(top.sizeKnown);
    EXPECT_EQ(top.error, EIO);
    std::map<std::string, FolderTotal> totals;
    for (std::size_t i = 0; i < scan.Subfolders().size(); ++i)
        totals[listing.Name(scan.Subfolders()[i])] = scan.SubfolderTotal(i);
    ASSERT_EQ(totals.size(), 3u);
    EXPECT_EQ(totals["a"].bytes, 2300u); // f1 vanished: churn
    EXPECT_EQ(totals["a"].missed, 0u);
    EXPECT_EQ(totals["b"].bytes, 0u);
    EXPECT_EQ(totals["b"].missed, 1u);
    EXPECT_EQ(totals["c"].bytes, 7u);
    EXPECT_EQ(totals["c"].missed, 0u);
}

// A listing that fails part way counts as missed, with the entries before
// the failure listed.
TEST_F(FaultTest, ListingThatFailsPartWay)
{
    FaultMount mount(m_tree.Root(), {"--rule", "readdir:/a:EIO:2"});
    ASSERT_TRUE(mount.Mounted());
    const vorlund::FolderListing listing = vorlund::ListFolder(mount.Path("a"));
    EXPECT_TRUE(listing.opened);
    EXPECT_EQ(listing.entries.size(), 2u);
    EXPECT_EQ(listing.missed, 1u);
}

// On a slow share the progress moves while requests are in flight: while
// the level itself, a large folder, is read and sized, and while the walk
// is inside one large subfolder. Each takes seconds; the progress never
// stands still for a quarter of the scan (it moves with each entry).
TEST_F(FaultTest, ProgressMovesWhileASlowShareIsRead)
{
    // The kernel asks a FUSE file system about the names of one folder one
    // at a time here: 600 entries at 4 ms take seconds.
    for (int i = 0; i < 600; ++i)
        m_tree.File("level" + std::to_string(i), 1);
    for (int i = 0; i < 600; ++i)
        m_tree.File("a/large/f" + std::to_string(i), 1);
    FaultMount mount(m_tree.Root(), {"--delay-us", "4000"});
    ASSERT_TRUE(mount.Mounted());
    vorlund::FolderScan scan(mount.Root(), true);
    auto last = std::make_pair(scan.Progress().items, scan.Progress().bytes);
    const auto started = std::chrono::steady_clock::now();
    auto moved = started;
    auto longest = std::chrono::steady_clock::duration::zero();
    bool sawListing = false, sawLarge = false;
    const auto deadline = moved + 30s;
    while (!scan.Finished() && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(50ms);
        const vorlund::ScanProgress progress = scan.Progress();
        const auto now = std::chrono::steady_clock::now();
        sawListing = sawListing || (!scan.Listed() && progress.items > 0);
        sawLarge = sawLarge || progress.current == "a";
        if (std::make_pair(progress.items, progress.bytes) != last)
        {
            last = std::make_pair(progress.items, progress.bytes);
            moved = now;
        }
        longest = std::max(longest, now - moved);
    }
    ASSERT_TRUE(scan.Finished());
    EXPECT_TRUE(sawListing);
    EXPECT_TRUE(sawLarge);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_LT(longest * 4, elapsed) << std::chrono::duration<double>(longest).count()
                                    << " s still of "
                                    << std::chrono::duration<double>(elapsed).count() << " s";
}

// A share whose server never answers: Stop answers at once every time, the
// threads left waiting on it are at most one walk's worth however often a
// walk is started and stopped there (later walks wait for a free slot,
// and leave when stopped), a walk of a local folder meanwhile is whole, and
// when the server finally answers, the stopped scans report nothing.
TEST_F(FaultTest, HungShareHoldsUpNeitherStopNorWhatComesAfter)
{
    for (int i = 0; i < 80; ++i)
        m_tree.File("a/many/d" + std::to_string(i) + "/f", 1);
    FaultMount mount(m_tree.Root(), {"--rule", "readdir:/a/many/*:hang"});
    ASSERT_TRUE(mount.Mounted());
    vorlund::Walkers& walkers = vorlund::Walkers::Instance();
    const unsigned before = walkers.Threads();

    std::vector<std::unique_ptr<vorlund::FolderScan>> stopped;
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE(round);
        auto scan = std::make_unique<vorlund::FolderScan>(mount.Root(), true);
        // The first walk reaches the hung folders and waits there; the
        // later ones wait for a thread of the share to come free (and are
        // given a moment to get there).
        const auto deadline = std::chrono::steady_clock::now() + (round == 0 ? 10s : 400ms);
        while (scan->Progress().current != "a" && std::chrono::steady_clock::now() < deadline)
            scan->WaitForNews(5ms);
        EXPECT_TRUE(round > 0 || scan->Progress().current == "a");
        const auto stop = std::chrono::steady_clock::now();
        scan->Stop();
        EXPECT_TRUE(scan->Stopping());
        EXPECT_LT(std::chrono::steady_clock::now() - stop, 5s); // never the hung request's
        stopped.push_back(std::move(scan));

        // A local folder meanwhile: whole, and soon.
        TempTree local;
        local.File("x/y", 5);
        local.File("z", 6);
        vorlund::FolderTotals totals;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(totals.Total(local.Root()).bytes, 11u);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s); // never the hung share's
    }
    // However many walks were stopped on it, the share holds at most one
    // walk's worth of threads.
    std::this_thread::sleep_for(100ms);
    EXPECT_LE(walkers.HeldByStoppedWalks(), vorlund::RemoteWalkThreads());
    EXPECT_LE(walkers.Threads(), before + 2 * vorlund::RemoteWalkThreads());

    std::vector<std::size_t> done;
    for (const auto& scan : stopped)
        done.push_back(scan->TotalsDone());
    mount.Release();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (vorlund::FolderScan::RunningThreads() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(vorlund::FolderScan::RunningThreads(), 0);
    for (std::size_t i = 0; i < stopped.size(); ++i)
        EXPECT_EQ(stopped[i]->TotalsDone(), done[i]) << "a stopped scan reported a total";
    EXPECT_EQ(walkers.HeldByStoppedWalks(), 0u);
}

// The process's threads now.
int ProcessThreads()
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        count += entry.is_directory() ? 1 : 0;
    return count;
}

// A share whose folder asked about never answers its opening: every scan
// started there waits in that request. However many are started and
// stopped, no more threads wait inside it than one walk's, and each scan
// ends as soon as it is stopped.
TEST_F(FaultTest, HungStartingFolderCostsAtMostOneWalksThreads)
{
    m_tree.File("start/a/f", 1);
    FaultMount mount(m_tree.Root(), {"--rule", "opendir:/start:hang"});
    ASSERT_TRUE(mount.Mounted());
    const int before = ProcessThreads();
    std::vector<std::unique_ptr<vorlund::FolderScan>> stopped;
    for (int i = 0; i < 100; ++i)
    {
        auto scan = std::make_unique<vorlund::FolderScan>(mount.Path("start"), true);
        scan->WaitForNews(5ms);
        EXPECT_FALSE(scan->Listed());
        scan->Stop();
        stopped.push_back(std::move(scan));
    }
    // The scans that waited for a slot leave once stopped; those inside the
    // request stay.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (vorlund::FolderScan::RunningThreads() > static_cast<int>(vorlund::RemoteWalkThreads()) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_LE(vorlund::FolderScan::RunningThreads(), static_cast<int>(vorlund::RemoteWalkThreads()));
    EXPECT_LE(ProcessThreads(), before + static_cast<int>(vorlund::RemoteWalkThreads() +
                                                          vorlund::DefaultWalkThreads()))
        << "before: " << before;

    // Once the share answers, every scan ends, having listed nothing.
    mount.Release();
    const auto released = std::chrono::steady_clock::now() + 10s;
    while (vorlund::FolderScan::RunningThreads() > 0 && std::chrono::steady_clock::now() < released)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(vorlund::FolderScan::RunningThreads(), 0);
    for (const auto& scan : stopped)
        EXPECT_FALSE(scan->Listed());
}

} // namespace
