#include "core/walk/folderlisting.h"

#include "support/temptree.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

namespace
{

using vorlund::FolderEntry;
using vorlund::ListFolder;

std::vector<std::string> ReaddirOrder(const std::string& path)
{
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    while (const dirent* entry = dir ? readdir(dir) : nullptr)
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            names.push_back(entry->d_name);
    if (dir)
        closedir(dir);
    return names;
}

// Every kind of entry, alone and among thousands of files (whose kinds
// and sizes are then asked for on several threads).
TEST(FolderListing, EntriesWithKindsAndSizes)
{
    for (const int padding : {0, 5000})
    {
        SCOPED_TRACE(padding);
        TempTree tree;
        tree.File("f/data", 1234);
        tree.File("f/.hidden", 5);
        tree.File("f/sparse", 5ULL << 30);
        tree.File("f/raw\xFF", 7);
        tree.Folder("f/sub");
        tree.Folder("f/.hiddendir");
        tree.Link("f/tofolder", "sub");
        tree.Link("f/tofile", "data");
        tree.Link("f/dangling", "nowhere");
        tree.Fifo("f/fifo");

        // Links count their own length and are folders when they name one.
        struct Expected
        {
            bool isFolder, isLink, hidden, sizeKnown;
            unsigned long long size;
        };
        std::map<std::string, Expected> expected = {
            {"data", {false, false, false, true, 1234}},
            {".hidden", {false, false, true, true, 5}},
            {"sparse", {false, false, false, true, 5ULL << 30}},
            {"raw\xFF", {false, false, false, true, 7}},
            {"sub", {true, false, false, false, 0}},
            {".hiddendir", {true, false, true, false, 0}},
            {"tofolder", {true, true, false, true, 3}},
            {"tofile", {false, true, false, true, 4}},
            {"dangling", {false, true, false, true, 7}},
            {"fifo", {false, false, false, true, 0}},
        };
        for (int i = 0; i < padding; ++i)
        {
            const std::string name = "p" + std::to_string(i);
            tree.File("f/" + name, static_cast<unsigned long long>(i));
            expected[name] = {false, false, false, true, static_cast<unsigned long long>(i)};
        }

        const vorlund::FolderListing listing = ListFolder(tree.Path("f"));
        ASSERT_TRUE(listing.opened);
        ASSERT_EQ(listing.entries.size(), expected.size());
        std::vector<std::string> names;
        for (const FolderEntry& entry : listing.entries)
        {
            const std::string name = listing.Name(entry);
            SCOPED_TRACE(name);
            names.push_back(name);
            ASSERT_TRUE(expected.count(name));
            const Expected& e = expected.at(name);
            EXPECT_EQ(entry.isFolder, e.isFolder);
            EXPECT_EQ(entry.isLink, e.isLink);
            EXPECT_EQ(entry.hidden, e.hidden);
            EXPECT_EQ(entry.sizeKnown, e.sizeKnown);
            EXPECT_EQ(entry.size, e.size);
        }
        EXPECT_EQ(names, ReaddirOrder(tree.Path("f")));
        EXPECT_EQ(listing.missed, 0u);
    }
}

// The names handed on as the folder is read are its entries' own, each
// once, in the listing's order, hidden ones only when asked for; thousands
// of them come in several batches.
TEST(FolderListing, FeedHandsOnEveryNameAsItIsRead)
{
    TempTree tree;
    tree.File("f/.hidden", 1);
    tree.Folder("f/.hiddendir");
    tree.Folder("f/sub");
    for (int i = 0; i < 5000; ++i)
        tree.File("f/p" + std::to_string(i), 0);
    for (const bool withHidden : {false, true})
    {
        SCOPED_TRACE(withHidden);
        vorlund::NameFeed feed(withHidden);
        const vorlund::FolderListing listing = ListFolder(tree.Path("f"), nullptr, &feed);
        std::vector<const char*> fed;
        feed.TakeInto(fed);
        std::vector<const char*> expected;
        for (std::size_t i = 0; i < listing.entries.size(); ++i)
            if (withHidden || !listing.entries[i].hidden)
                expected.push_back(listing.Name(i));
        EXPECT_EQ(expected.size(), withHidden ? 5003u : 5001u);
        EXPECT_EQ(fed, expected);
        EXPECT_EQ(feed.TakeInto(fed), 0u);
    }
}

TEST(FolderListing, OpensOnlyFolders)
{
    TempTree tree;
    tree.File("sub/inner", 1);
    tree.File("file", 1);
    tree.Link("link", "sub");
    tree.Folder("empty");

    EXPECT_FALSE(ListFolder(tree.Path("missing")).opened);
    EXPECT_FALSE(ListFolder(tree.Path("file")).opened);

    const vorlund::FolderListing empty = ListFolder(tree.Path("empty"));
    EXPECT_TRUE(empty.opened);
    EXPECT_TRUE(empty.entries.empty());

    // A link to a folder lists its target.
    const vorlund::FolderListing viaLink = ListFolder(tree.Path("link"));
    ASSERT_EQ(viaLink.entries.size(), 1u);
    EXPECT_EQ(std::string(viaLink.Name(0)), "inner");
}

// On a kernel pseudo file system every entry counts 0, as in the totals,
// whatever size it reports.
TEST(FolderListing, PseudoFileSystemsListZeroes)
{
    for (const char* path : {"/proc", "/sys/kernel", "/proc/self"})
    {
        SCOPED_TRACE(path);
        const vorlund::FolderListing listing = ListFolder(path);
        ASSERT_TRUE(listing.opened);
        ASSERT_FALSE(listing.entries.empty());
        for (const FolderEntry& entry : listing.entries)
            EXPECT_EQ(entry.size, 0u) << listing.Name(entry);
    }
}

// A folder that may be read but not searched: its names are there, but
// not one of its entries can be sized; each is told with its error and
// missed. (Run where permissions apply, see tests/unprivileged.sh.)
TEST(FolderListing, UnreadableEntriesKeepTheirError)
{
    if (!PermissionsApply())
        GTEST_SKIP() << "permissions do not apply to this process";
    TempTree tree;
    tree.File("r/file", 2000000);
    tree.File("r/sub/x", 3);
    tree.Link("r/link", "file");
    chmod(tree.Path("r").c_str(), 0444);
    const vorlund::FolderListing listing = ListFolder(tree.Path("r"));
    ASSERT_TRUE(listing.opened);
    ASSERT_EQ(listing.entries.size(), 3u);
    EXPECT_EQ(listing.missed, 2u); // the file and the link; the folder is its total's
    for (const FolderEntry& entry : listing.entries)
    {
        const std::string name = listing.Name(entry);
        SCOPED_TRACE(name);
        EXPECT_EQ(entry.isFolder, name == "sub");
        if (name != "sub")
        {
            EXPECT_FALSE(entry.sizeKnown);
            EXPECT_EQ(entry.error, EACCES);
            EXPECT_EQ(entry.size, 0u);
        }
    }
    chmod(tree.Path("r").c_str(), 0755);
}

TEST(FolderListing, PastAnyPathLength)
{
    TempTree tree;
    tree.Chain("deep", 1500, "abcdefgh", 3); // about 13,500 bytes
    std::string path = tree.Path("deep");
    for (int i = 0; i < 1499; ++i)
        path += "/abcdefgh";
    const vorlund::FolderListing listing = ListFolder(path);
    ASSERT_TRUE(listing.opened);
    ASSERT_EQ(listing.entries.size(), 2u); // f and the last folder
}

} // namespace
