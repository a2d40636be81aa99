#include "core/foldertotal.h"

#include "support/temptree.h"

#include <gtest/gtest.h>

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
        m_tree.Link("loops/up1", "..");
        m_tree.Link("loops/up2", "..");
        m_tree.Link("loops/root", "/");
        m_tree.Link("links/tofile", "../a/f10");
        m_tree.Link("links/dangling", "nowhere");
        m_tree.Fifo("links/fifo");
        m_tree.Link("linktofolder", "a");
    }

    FolderTotal Total(const std::string& relative)
    {
        return m_totals.Total(m_tree.Path(relative));
    }

    TempTree m_tree;
    FolderTotals m_totals{GetParam().method, GetParam().threads};
};

TEST_P(FolderTotalTest, ExactTotals)
{
    struct Case { const char* folder; unsigned long long bytes; };
    const Case cases[] = {
        {"a", 10 + 100 + 1000 + 7 + 13},      // hidden entries count
        {"a/b", 1100},
        {"a/b/c", 1000},
        {"empty", 0},
        {"sparse", kFiveGiB + kNoSizeMarker}, // lengths, not blocks
        {"names", 21},
        {"loops", 0},                         // links to folders not followed
        {"links", 10},                        // a link to a file: its target
        {"linktofolder", 0},                  // asked about a link: not followed
        {"", 1130 + kFiveGiB + kNoSizeMarker + 21 + 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder);
        const FolderTotal total = Total(c.folder);
        EXPECT_TRUE(total.isFolder);
        EXPECT_EQ(total.bytes, c.bytes);
    }
}

TEST_P(FolderTotalTest, NotAFolderIsToldApartFromZero)
{
    for (const char* path : {"a/f10", "missing", "links/dangling", "links/fifo",
                             "links/tofile"})
    {
        SCOPED_TRACE(path);
        const FolderTotal total = Total(path);
        EXPECT_FALSE(total.isFolder);
        EXPECT_EQ(total.bytes, 0u);
    }
    EXPECT_TRUE(Total("empty").isFolder);
}

TEST_P(FolderTotalTest, UnreadableFolderIsPassedOver)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    m_tree.File("a/locked/inside", 500);
    chmod(m_tree.Path("a/locked").c_str(), 0);
    EXPECT_EQ(Total("a").bytes, 1130u);
    EXPECT_FALSE(Total("a/locked").isFolder);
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

TEST(NativeFolderTotal, PseudoFileSystemsHoldNoSpace)
{
    FolderTotals totals;
    for (const char* path : {"/proc", "/sys"})
    {
        if (access(path, R_OK) != 0)
            continue;
        SCOPED_TRACE(path);
        const FolderTotal total = totals.Total(path);
        EXPECT_TRUE(total.isFolder);
        EXPECT_EQ(total.bytes, 0u);
    }
}

} // namespace
