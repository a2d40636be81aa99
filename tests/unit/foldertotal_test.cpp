#include "core/walk/dirio.h"
#include "core/walk/foldertotal.h"
#include "core/walk/foldertotal_internal.h"
#include "core/walk/foldertree.h"
#include "core/text/pathtext.h"
#include "core/walk/readfailure.h"

#include "support/temptree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using vorlund::FolderTotal;
using vorlund::FolderTotals;
using vorlund::WalkMethod;

const unsigned long long kFiveGiB = 5ULL << 30;
const unsigned long long kNoSizeMarker = 4294967295ULL;

struct Walk
{
    const char* name;
    WalkMethod method;
    unsigned threads;
};

class FolderTotalTest : public ::testing::TestWithParam<Walk>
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
        m_tree.File("sparse/big", kFiveGiB);
        m_tree.File("sparse/marker", kNoSizeMarker);
        m_tree.File("names/bad\xFFname\xC3", 21);
        m_tree.Link("loops/up1", "..");        // 2 bytes of its own
        m_tree.Link("loops/up2", "..");        // 2
        m_tree.Link("loops/root", "/");        // 1
        m_tree.Link("links/tofile", "../a/f10"); // 8
        m_tree.Link("links/dangling", "nowhere"); // 7
        m_tree.Fifo("links/fifo");
        m_tree.Link("linktofolder", "a");      // 1
        m_tree.Link("linktolink", "linktofolder");
        // A library and the chain of links to it: the file counts once.
        m_tree.File("lib/libx.so.2.1.0", 1000000);
        m_tree.Link("lib/libx.so.2", "libx.so.2.1.0"); // 13
        m_tree.Link("lib/libx.so", "libx.so.2");       // 9
        // Two links to one large file beside it.
        m_tree.File("two/big", 1000000);
        m_tree.Link("two/l1", "big");
        m_tree.Link("two/l2", m_tree.Path("two/big"));
    }

    FolderTotal Total(const std::string& relative)
    {
        return m_totals.Total(m_tree.Path(relative));
    }

    TempTree m_tree;
    FolderTotals m_totals{GetParam().method, GetParam().threads};
};

// Every link counts its own length (the path it holds, as du counts it),
// never its target's, at any depth; a link asked about is the folder it
// names.
TEST_P(FolderTotalTest, ExactTotals)
{
    const unsigned long long twoLinks =
        1000000 + 3 + m_tree.Path("two/big").size();
    struct Case { const char* folder; unsigned long long bytes; };
    const Case cases[] = {
        {"a", 10 + 100 + 1000 + 7 + 13},      // hidden entries count
        {"a/b", 1100},
        {"a/b/c", 1000},
        {"empty", 0},
        {"sparse", kFiveGiB + kNoSizeMarker}, // lengths, not blocks
        {"names", 21},
        {"loops", 2 + 2 + 1},                 // links to folders not followed
        {"links", 8 + 7},                     // links to a file, dangling
        {"lib", 1000000 + 13 + 9},            // a chain of links
        {"two", twoLinks},
        {"linktofolder", 1130},               // asked about a link: its folder
        {"linktolink", 1130},
        {"", 1130 + kFiveGiB + kNoSizeMarker + 21 + 5 + 15 + 1 + 12 + 1000022 +
                 twoLinks},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder);
        const FolderTotal total = Total(c.folder);
        EXPECT_TRUE(total.isFolder);
        EXPECT_EQ(total.bytes, c.bytes);
    }
}

// Several folders walked at once: each total as it is alone, each told
// once, nested ones and ones that are no folder included.
TEST_P(FolderTotalTest, TotalsOfSeveralAtOnce)
{
    const std::vector<std::string> relative = {"a", "a/b", "empty", "missing", "lib",
                                               "linktofolder", "", "sparse"};
    std::vector<std::string> paths;
    for (const std::string& path : relative)
        paths.push_back(m_tree.Path(path));
    std::mutex mutex;
    std::vector<int> told(paths.size(), 0);
    std::vector<FolderTotal> totals(paths.size());
    m_totals.Totals(paths, nullptr, [&](std::size_t i, const FolderTotal& total) {
        std::lock_guard<std::mutex> lock(mutex);
        ++told[i];
        totals[i] = total;
    });
    for (std::size_t i = 0; i < paths.size(); ++i)
    {
        SCOPED_TRACE(relative[i]);
        EXPECT_EQ(told[i], 1);
        const FolderTotal alone = Total(relative[i]);
        EXPECT_EQ(totals[i].isFolder, alone.isFolder);
        EXPECT_EQ(totals[i].bytes, alone.bytes);
        EXPECT_EQ(totals[i].missed, alone.missed);
        EXPECT_FALSE(totals[i].stopped);
    }
}

TEST_P(FolderTotalTest, NotAFolderIsToldApartFromZero)
{
    for (const char* path : {"a/f10", "missing", "links/dangling", "links/fifo",
                             "links/tofile", "lib/libx.so"})
    {
        SCOPED_TRACE(path);
        const FolderTotal total = Total(path);
        EXPECT_FALSE(total.isFolder);
        EXPECT_EQ(total.bytes, 0u);
    }
    EXPECT_TRUE(Total("empty").isFolder);
}

// Folders that cannot be read are passed over, counted as missed and told
// with their paths: just below, deep down, and the folder asked about.
TEST_P(FolderTotalTest, UnreadableFoldersAreCountedAndTold)
{
    if (!PermissionsApply())
        GTEST_SKIP() << "permissions do not apply to this process";
    m_tree.File("a/locked/inside", 500);
    m_tree.File("a/b/c/deep/inside", 5);
    // Read but no search permission: its names can be read, but nothing
    // can be asked of them.
    m_tree.File("r/noexec/file", 2000000);
    m_tree.File("r/noexec/sub/x", 3);
    m_tree.Link("r/noexec/link", "file");
    for (const char* closed : {"a/locked", "a/b/c/deep"})
        chmod(m_tree.Path(closed).c_str(), 0);
    chmod(m_tree.Path("r/noexec").c_str(), 0444);

    struct Told
    {
        std::string path;
        bool folder;
        bool operator<(const Told& o) const { return path < o.path; }
        bool operator==(const Told& o) const { return path == o.path && folder == o.folder; }
    };
    struct Case
    {
        const char* folder;
        bool isFolder;
        unsigned long long bytes, missed;
        std::vector<Told> told;
    };
    const Case cases[] = {
        {"a", true, 1130, 2, {{"a/b/c/deep", true}, {"a/locked", true}}},
        {"a/b", true, 1100, 1, {{"a/b/c/deep", true}}},
        {"a/b/c/deep", false, 0, 1, {{"a/b/c/deep", true}}},
        {"r", true, 0, 3,
         {{"r/noexec/file", false}, {"r/noexec/link", false}, {"r/noexec/sub", true}}},
        {"r/noexec/sub", false, 0, 1, {{"r/noexec/sub", true}}},
        {"empty", true, 0, 0, {}},
        {"missing", false, 0, 0, {}}, // gone is not unread
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder);
        std::mutex mutex;
        std::vector<Told> told;
        vorlund::WalkControl control;
        control.unreadable = [&](const std::string& path, bool folder, int error) {
            std::lock_guard<std::mutex> lock(mutex);
            EXPECT_EQ(error, EACCES);
            told.push_back({path, folder});
        };
        const FolderTotal total = m_totals.Total(m_tree.Path(c.folder), &control);
        EXPECT_EQ(total.isFolder, c.isFolder);
        EXPECT_EQ(total.bytes, c.bytes);
        EXPECT_EQ(total.missed, c.missed);
        // Why it is short, as told.
        EXPECT_EQ(total.missedError, c.missed > 0 ? EACCES : 0);
        std::sort(told.begin(), told.end());
        std::vector<Told> expected;
        for (const Told& relative : c.told)
            expected.push_back({m_tree.Path(relative.path), relative.folder});
        EXPECT_EQ(told, expected);
        // Without a control the count is the same.
        EXPECT_EQ(Total(c.folder).missed, c.missed);
    }
}

// A walk that keeps its tree keeps for every folder it finds what a walk
// of that folder alone answers: its total, whether it could be opened, how
// much below it could not be read. On the table's tree, with a chain of
// folders past any path length and, where permissions apply, folders shut.
TEST_P(FolderTotalTest, KeptTotalsOfEveryFolderAreAFreshWalks)
{
    if (GetParam().method != WalkMethod::Native)
        GTEST_SKIP() << "the portable walk keeps no tree";
    m_tree.Chain("deep", 300, std::string(20, 'd'), 1);
    const bool permissions = PermissionsApply();
    if (permissions)
    {
        m_tree.File("shut/locked/x", 5);
        m_tree.File("shut/noexec/y", 6);
        m_tree.File("shut/noexec/z/w", 7);
        chmod(m_tree.Path("shut/locked").c_str(), 0);
        chmod(m_tree.Path("shut/noexec").c_str(), 0444);
    }
    vorlund::FolderTree tree;
    vorlund::KeepTree keep;
    keep.tree = &tree;
    const char* rootName = "root";
    keep.roots.push_back(tree.Add(vorlund::FolderTree::kNone, &rootName, 1));
    FolderTotal whole;
    m_totals.Totals({m_tree.Root()}, nullptr,
                    [&](std::size_t, const FolderTotal& total) { whole = total; }, &keep);
    tree.Close();
    ASSERT_GT(tree.size(), 300u);
    EXPECT_EQ(tree.Bytes(0), whole.bytes);

    // Each folder's path from its parent's: a node comes before its
    // subfolders, and every node but the root is some folder's subfolder.
    std::vector<std::string> paths(tree.size());
    paths[0] = m_tree.Root();
    for (vorlund::FolderTree::Node node = 0; node < tree.size(); ++node)
    {
        ASSERT_FALSE(paths[node].empty()) << node;
        for (std::uint32_t c = 0; c < tree.ChildCount(node); ++c)
        {
            const vorlund::FolderTree::Node child = tree.FirstChild(node) + c;
            ASSERT_GT(child, node);
            paths[child] = vorlund::JoinPath(paths[node], tree.Name(child));
        }
    }
    for (vorlund::FolderTree::Node node = 0; node < tree.size(); ++node)
    {
        SCOPED_TRACE(paths[node].substr(m_tree.Root().size()));
        const FolderTotal alone = m_totals.Total(paths[node]);
        EXPECT_EQ(tree.Bytes(node), alone.bytes);
        EXPECT_EQ(tree.Opened(node), alone.isFolder);
        EXPECT_EQ(tree.Missed(node), alone.missed);
        EXPECT_EQ(tree.MissedError(node) != 0, alone.missed > 0);
        EXPECT_FALSE(tree.IsLink(node));
    }
    if (permissions)
    {
        chmod(m_tree.Path("shut/locked").c_str(), 0755);
        chmod(m_tree.Path("shut/noexec").c_str(), 0755);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Walks, FolderTotalTest,
    ::testing::Values(Walk{"NativeOneThread", WalkMethod::Native, 1},
                      Walk{"NativePool", WalkMethod::Native,
                           vorlund::DefaultWalkThreads()},
                      Walk{"Portable", WalkMethod::Portable, 1}),
    [](const ::testing::TestParamInfo<Walk>& info) { return info.param.name; });

// The descriptor limit lowered for one test, restored afterwards.
class OpenFileLimit
{
public:
    explicit OpenFileLimit(rlim_t soft)
    {
        getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = soft;
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~OpenFileLimit() { setrlimit(RLIMIT_NOFILE, &m_saved); }

private:
    rlimit m_saved;
};

TEST(NativeFolderTotal, DeepChainPastAnyPathLength)
{
    TempTree tree;
    const int depth = 5000;
    tree.Chain("deep", depth, "dd", 10); // a path of about 15,000 bytes
    tree.File("deep/top", 3);

    OpenFileLimit limit(256);
    FolderTotals totals;
    const FolderTotal total = totals.Total(tree.Path("deep"));
    EXPECT_TRUE(total.isFolder);
    EXPECT_EQ(total.bytes, depth * 10u + 3u);
}

// The one decision every walk and listing takes on a failed request: gone
// (churn) or not readable (marked).
TEST(ReadFailure, VanishedOrUnreadable)
{
    struct Case { int error; bool vanished; };
    const Case cases[] = {
        {ENOENT, true}, {ENOTDIR, true}, {ELOOP, true},
        {EACCES, false}, {EPERM, false}, {EIO, false}, {ENOTCONN, false},
        {ESTALE, false}, {ETIMEDOUT, false}, {ENOMEM, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(vorlund::EntryVanished(c.error), c.vanished);
        EXPECT_EQ(vorlund::EntryVanished(std::error_code(c.error, std::generic_category())),
                  c.vanished);
    }
}

TEST(NativeFolderTotal, PseudoFileSystemsHoldNoSpace)
{
    FolderTotals totals;
    std::vector<std::string> unreadable;
    for (const char* path : {"/proc", "/sys"})
    {
        if (access(path, R_OK) != 0)
        {
            unreadable.push_back(path);
            continue;
        }
        SCOPED_TRACE(path);
        const FolderTotal total = totals.Total(path);
        EXPECT_TRUE(total.isFolder);
        EXPECT_EQ(total.bytes, 0u);
    }
    if (unreadable.size() == 2)
        GTEST_SKIP() << "neither /proc nor /sys can be read here";
    if (!unreadable.empty())
        std::cout << "[ NOTE ] " << unreadable[0] << " cannot be read here: not checked\n";
}

// Which file systems a walk takes for what: one whose kind cannot be asked
// is a remote one (more requests in flight), never a local disk.
TEST(NativeFolderTotal, KindsOfFileSystems)
{
    using vorlund::dirio::FileSystemKind;
    using vorlund::dirio::KindOfType;
    EXPECT_EQ(KindOfType(false, 0), FileSystemKind::Remote);
#ifdef __linux__
    EXPECT_EQ(KindOfType(true, EXT4_SUPER_MAGIC), FileSystemKind::Disk);
    EXPECT_EQ(KindOfType(true, PROC_SUPER_MAGIC), FileSystemKind::Pseudo);
    EXPECT_EQ(KindOfType(true, FUSE_SUPER_MAGIC), FileSystemKind::Fuse);
    EXPECT_EQ(KindOfType(true, NFS_SUPER_MAGIC), FileSystemKind::Remote);
#endif
}

// The native walk while the tree changes under it. The seam runs code of
// the test's at the moment a folder has been read and before its
// subfolders are opened.
class ChangingTreeTest : public ::testing::TestWithParam<Walk>
{
protected:
    void TearDown() override { vorlund::testhooks::afterFolderRead = nullptr; }

    // Calls `change` once, right after the walk has read `folder`.
    void OnceAfterReading(const std::string& folder, std::function<void()> change)
    {
        struct stat info;
        ASSERT_EQ(stat(folder.c_str(), &info), 0);
        const ino_t inode = info.st_ino;
        auto done = std::make_shared<std::atomic<bool>>(false);
        vorlund::testhooks::afterFolderRead = [=](int fd) {
            struct stat own;
            if (fstat(fd, &own) == 0 && own.st_ino == inode && !done->exchange(true))
                change();
        };
    }

    FolderTotals m_totals{GetParam().method, GetParam().threads};
};

TEST_P(ChangingTreeTest, FolderMovedAfterBeingReadCountsWhole)
{
    // "a" holds 999 bytes in nine subfolders, which wait for a thread once
    // "a" has been read; the rest of the tree holds 1000.
    struct Case { const char* to; unsigned long long once, twice; };
    const Case cases[] = {
        {"a2", 1999, 1999},          // renamed in place: seen once, whole
        {"dest/a", 1999, 2998},      // moved: whole in one place or in both
        {"dest/deeper/a", 1999, 2998},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.to);
        TempTree tree;
        for (int i = 1; i <= 9; ++i)
            tree.File("a/s" + std::to_string(i) + "/f", 111);
        tree.File("b/f", 1000);
        tree.Folder("dest/deeper");
        const std::string from = tree.Path("a"), to = tree.Path(c.to);
        OnceAfterReading(from, [from, to] {
            EXPECT_EQ(std::rename(from.c_str(), to.c_str()), 0);
        });

        const FolderTotal total = m_totals.Total(tree.Root());
        EXPECT_TRUE(total.isFolder);
        EXPECT_TRUE(total.bytes == c.once || total.bytes == c.twice)
            << "total " << total.bytes;
        struct stat moved;
        EXPECT_EQ(stat(to.c_str(), &moved), 0) << "the move did not happen";
    }
}

// A subfolder that goes away between its parent's reading and its own is
// churn: neither counted nor missed, and the rest is whole.
TEST_P(ChangingTreeTest, VanishedSubfolderIsChurn)
{
    TempTree tree;
    for (int i = 1; i <= 5; ++i)
        tree.File("a/s" + std::to_string(i) + "/f", 100);
    tree.File("a/f", 1);
    const std::string gone = tree.Path("a/s3");
    OnceAfterReading(tree.Path("a"), [gone] {
        EXPECT_EQ(unlink((gone + "/f").c_str()), 0);
        EXPECT_EQ(rmdir(gone.c_str()), 0);
    });
    std::vector<std::string> told;
    vorlund::WalkControl control;
    control.unreadable = [&](const std::string& path, bool, int) { told.push_back(path); };
    const FolderTotal total = m_totals.Total(tree.Path("a"), &control);
    EXPECT_EQ(total.bytes, 401u);
    EXPECT_EQ(total.missed, 0u);
    EXPECT_TRUE(told.empty());
}

// Totals taken over and over while another thread creates, renames and
// deletes folders and files in the tree. The stable part's files are
// multiples of 8192 bytes, and so are the churning files; the one folder
// that keeps moving holds 1023 bytes as files of 1, 2, 4 ... 512 bytes, so
// a total's remainder modulo 8192 tells how that folder was counted: whole
// (any number of times) or in part.
TEST_P(ChangingTreeTest, TotalsStayTrueUnderChurn)
{
    const unsigned long long kUnit = 8192, kMover = 1023;
    TempTree tree;
    unsigned long long stable = 0;
    for (int i = 0; i < 20; ++i)
    {
        tree.File("stable/d" + std::to_string(i) + "/f", kUnit * (i % 3 + 1));
        stable += kUnit * (i % 3 + 1);
    }
    for (int i = 0; i < 10; ++i)
        tree.File("p0/mover/d" + std::to_string(i) + "/f", 1ULL << i);
    for (const char* place : {"p1", "p2/x", "p3/y/z"})
        tree.Folder(place);
    tree.Folder("churn");

    const int kLive = 6, kFiles = 3; // churning folders alive at once
    std::atomic<bool> stop{false};
    std::thread changer([&] {
        const std::string places[] = {tree.Path("p0/mover"), tree.Path("p1/mover"),
                                      tree.Path("p2/x/mover"), tree.Path("p3/y/z/mover")};
        for (unsigned step = 0; !stop; ++step)
        {
            std::rename(places[step % 4].c_str(), places[(step + 1) % 4].c_str());
            const std::string made = tree.Path("churn/n" + std::to_string(step));
            mkdir(made.c_str(), 0755);
            for (int f = 0; f < kFiles; ++f)
            {
                const std::string file = made + "/f" + std::to_string(f);
                const int fd = open(file.c_str(), O_WRONLY | O_CREAT, 0644);
                if (fd >= 0 && ftruncate(fd, kUnit) == 0)
                    close(fd);
            }
            const std::string renamed = tree.Path("churn/r" + std::to_string(step));
            std::rename(made.c_str(), renamed.c_str());
            if (step >= kLive)
            {
                const std::string old = tree.Path("churn/r" + std::to_string(step - kLive));
                for (int f = 0; f < kFiles; ++f)
                    unlink((old + "/f" + std::to_string(f)).c_str());
                rmdir(old.c_str());
            }
        }
    });

    struct Join
    {
        std::atomic<bool>& stop;
        std::thread& thread;
        ~Join() { stop = true; thread.join(); }
    } join{stop, changer};

    // Each churning folder counts at most twice (old and new name), the
    // mover at most as often as it moves during one total.
    const unsigned long long most = stable + 2 * (kLive + 1) * kFiles * kUnit;
    for (int round = 0; round < 200; ++round)
    {
        const FolderTotal total = m_totals.Total(tree.Root());
        ASSERT_TRUE(total.isFolder);
        const unsigned long long mover = total.bytes % kUnit;
        ASSERT_GE(total.bytes, stable);
        ASSERT_LE(total.bytes - mover, most);
        ASSERT_EQ(mover % kMover, 0u) << "the moving folder counted in part: "
                                       << total.bytes;
    }
}

// Many folders waiting at many levels at once, with few descriptors: a
// chain of 400 folders, each also holding seven leaf folders with a file of
// one byte. Whatever order the file system lists them in, the chain is
// walked before some leaf of most levels, so most levels wait at once.
TEST_P(ChangingTreeTest, WideAndDeepStaysWithinTheDescriptorLimit)
{
    TempTree tree;
    const int depth = 400, leaves = 7;
    tree.Folder("w");
    int level = open(tree.Path("w").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(level, 0);
    for (int i = 0; i < depth; ++i)
    {
        for (int leaf = 0; leaf < leaves; ++leaf)
        {
            const std::string name = "leaf" + std::to_string(leaf);
            ASSERT_EQ(mkdirat(level, name.c_str(), 0755), 0);
            const int file = openat(level, (name + "/f").c_str(),
                                    O_WRONLY | O_CREAT, 0644);
            ASSERT_GE(file, 0);
            ASSERT_EQ(write(file, "x", 1), 1);
            close(file);
        }
        ASSERT_EQ(mkdirat(level, "n", 0755), 0);
        const int next = openat(level, "n", O_RDONLY | O_DIRECTORY);
        close(level);
        ASSERT_GE(next, 0);
        level = next;
    }
    close(level);

    OpenFileLimit limit(256);
    FolderTotals totals{GetParam().method, GetParam().threads};
    const FolderTotal total = totals.Total(tree.Path("w"));
    EXPECT_TRUE(total.isFolder);
    EXPECT_EQ(total.bytes, static_cast<unsigned long long>(depth * leaves));
}

INSTANTIATE_TEST_SUITE_P(
    NativeWalks, ChangingTreeTest,
    ::testing::Values(Walk{"OneThread", WalkMethod::Native, 1},
                      Walk{"Pool", WalkMethod::Native,
                           vorlund::DefaultWalkThreads()}),
    [](const ::testing::TestParamInfo<Walk>& info) { return info.param.name; });

} // namespace
