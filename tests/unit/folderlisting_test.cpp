#include "core/folderlisting.h"

#include "support/temptree.h"

#include <gtest/gtest.h>

#include <dirent.h>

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

        struct Expected { bool isFolder, hidden, sizeKnown; unsigned long long size; };
        std::map<std::string, Expected> expected = {
            {"data", {false, false, true, 1234}},
            {".hidden", {false, true, true, 5}},
            {"sparse", {false, false, true, 5ULL << 30}},
            {"raw\xFF", {false, false, true, 7}},
            {"sub", {true, false, false, 0}},
            {".hiddendir", {true, true, false, 0}},
            {"tofolder", {true, false, false, 0}},
            {"tofile", {false, false, true, 1234}},
            {"dangling", {false, false, false, 0}},
            {"fifo", {false, false, true, 0}},
        };
        for (int i = 0; i < padding; ++i)
        {
            const std::string name = "p" + std::to_string(i);
            tree.File("f/" + name, static_cast<unsigned long long>(i));
            expected[name] = {false, false, true, static_cast<unsigned long long>(i)};
        }

        const vorlund::FolderListing listing = ListFolder(tree.Path("f"));
        ASSERT_TRUE(listing.opened);
        ASSERT_EQ(listing.entries.size(), expected.size());
        std::vector<std::string> names;
        for (const FolderEntry& entry : listing.entries)
        {
            SCOPED_TRACE(entry.name);
            names.push_back(entry.name);
            ASSERT_TRUE(expected.count(entry.name));
            const Expected& e = expected.at(entry.name);
            EXPECT_EQ(entry.isFolder, e.isFolder);
            EXPECT_EQ(entry.hidden, e.hidden);
            EXPECT_EQ(entry.sizeKnown, e.sizeKnown);
            EXPECT_EQ(entry.size, e.size);
        }
        EXPECT_EQ(names, ReaddirOrder(tree.Path("f")));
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
    EXPECT_EQ(viaLink.entries[0].name, "inner");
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
