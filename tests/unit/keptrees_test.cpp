// What is kept of the folders the walks found: a tree forgets what is below
// a folder a later walk counted, and gives its memory back; the store keeps
// one tree's worth whatever the visits. No display, no disk.
#include "core/walk/foldertree.h"
#include "model/itemstore.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

namespace
{

using vorlund::FolderTree;
using Node = FolderTree::Node;

// Adds the folders `names` below `parent`, each opened and holding
// `bytes` of its own; answers the first's node.
Node Add(FolderTree& tree, Node parent, std::vector<std::string> names, std::uint64_t bytes = 10)
{
    const Node first = tree.Add(parent, names);
    for (Node node = first; node < first + names.size(); ++node)
    {
        tree.SetOpened(node);
        tree.Count(node, bytes);
    }
    return first;
}

std::string ChildNames(const FolderTree& tree, Node node)
{
    std::string names;
    for (std::uint32_t c = 0; c < tree.ChildCount(node); ++c)
        names += std::string(c ? " " : "") + tree.Name(tree.FirstChild(node) + c);
    return names;
}

TEST(KeptTreesTest, PruneForgetsWhatIsBelowAFolderAndKeepsTheRestWhole)
{
    // a (a1 (a11), a2), b (b1 (b11, unreadable below))
    FolderTree tree;
    const Node a = Add(tree, FolderTree::kNone, {"a", "b"});
    const Node b = a + 1;
    const Node a1 = Add(tree, a, {"a1", "a2"});
    const Node b1 = Add(tree, b, {"b1"});
    Add(tree, a1, {"a11"});
    const Node b11 = Add(tree, b1, {"b11"});
    tree.Missed(b11, EACCES);
    tree.Close();
    ASSERT_EQ(tree.Bytes(a), 40u);
    ASSERT_EQ(tree.Bytes(b), 30u);

    FolderTree::Moves moves;
    tree.Prune(a, moves);

    EXPECT_EQ(tree.size(), 4u);
    const std::vector<Node> expected = {0, 1, FolderTree::kNone, FolderTree::kNone, 2,
                                        FolderTree::kNone, 3};
    for (Node node = 0; node < expected.size(); ++node)
        EXPECT_EQ(moves[node], expected[node]) << node;
    // The folder pruned keeps its own figures, with nothing known below.
    EXPECT_STREQ(tree.Name(moves[a]), "a");
    EXPECT_EQ(tree.Bytes(moves[a]), 40u);
    EXPECT_EQ(tree.ChildCount(moves[a]), 0u);
    // The others are as they were, under their new nodes.
    EXPECT_EQ(ChildNames(tree, moves[b]), "b1");
    EXPECT_EQ(ChildNames(tree, moves[b1]), "b11");
    EXPECT_EQ(tree.Bytes(moves[b1]), 20u);
    EXPECT_EQ(tree.Missed(moves[b]), 1u);
    EXPECT_EQ(tree.MissedError(moves[b11]), EACCES);
    EXPECT_TRUE(tree.Opened(moves[b11]));
}

TEST(KeptTreesTest, PruneGivesBackTheMemoryOfWhatItForgets)
{
    // 100,000 folders below "big", and three below "small".
    FolderTree tree;
    const Node big = Add(tree, FolderTree::kNone, {"big", "small"});
    std::vector<std::string> many;
    for (int i = 0; i < 100000; ++i)
        many.push_back("IMG_" + std::to_string(100000 + i));
    Add(tree, big, many, 1);
    Add(tree, big + 1, {"x", "y", "z"});
    tree.Close();
    const std::size_t before = tree.Bytes();

    FolderTree::Moves moves;
    tree.Prune(big, moves);

    EXPECT_EQ(tree.size(), 5u);
    EXPECT_EQ(tree.Bytes(moves[big]), 100010u);
    EXPECT_EQ(ChildNames(tree, moves[big + 1]), "x y z");
    // Entries and names: a hundred thousand of each gone.
    EXPECT_LT(tree.Bytes(), before / 10);
}

Item Folder(const char* name)
{
    Item item;
    item.name = DiskName(name);
    item.isFolder = true;
    return item;
}

// A walk's tree of the folders `roots`, with `belowFirst` below the first.
std::unique_ptr<FolderTree> Tree(std::vector<std::string> roots,
                                 std::vector<std::string> belowFirst = {})
{
    auto tree = std::make_unique<FolderTree>();
    Add(*tree, FolderTree::kNone, roots);
    if (!belowFirst.empty())
        Add(*tree, 0, belowFirst);
    tree->Close();
    return tree;
}

std::size_t KeptFolders(const ItemStore& store)
{
    std::size_t folders = 0;
    store.KeptBytes(folders);
    return folders;
}

// A Start on /top kept a tree of music (x (x1), y) and docs; then the
// visits below music keep their own.
TEST(KeptTreesTest, TheStoreKeepsOneTreesWorthWhateverTheVisits)
{
    ItemStore store;
    store.StartAt("/top");
    store.BeginLevel(0);
    const ItemId music = store.AddRow(0, Folder("music"));
    const ItemId docs = store.AddRow(0, Folder("docs"));
    auto start = std::make_unique<FolderTree>();
    Add(*start, FolderTree::kNone, {"music", "docs"});
    const Node x = Add(*start, 0, {"x", "y"});
    Add(*start, x, {"x1"});
    start->Close();
    const std::uint32_t first = store.KeepTree(std::move(start), 0);
    store.SetKnown(music, first, 0);
    store.SetKnown(docs, first, 1);
    ASSERT_EQ(KeptFolders(store), 5u);

    // The first visit to music: its rows known from the Start's tree, then
    // its own walk's tree kept.
    store.BeginLevel(music);
    const ItemId xId = store.AddRow(music, Folder("x"));
    store.AddRow(music, Folder("y"));
    store.SetKnown(xId, first, x);
    const std::uint32_t second = store.KeepTree(Tree({"x", "y"}, {"x1"}), music);
    store.SetKnown(xId, second, 0);

    ItemStore::Known known{};
    EXPECT_EQ(KeptFolders(store), 5u); // music and docs; x (x1) and y
    EXPECT_FALSE(store.KnownFolder(music, known));
    ASSERT_TRUE(store.KnownFolder(docs, known));
    EXPECT_STREQ(known.tree->Name(known.node), "docs");
    ASSERT_TRUE(store.KnownFolder(xId, known));
    EXPECT_EQ(known.treeIndex, second);
    EXPECT_EQ(ChildNames(*known.tree, known.node), "x1");

    // A visit to x, then music's level begun again and counted: the trees
    // kept for music's level and below it give way to the new one.
    store.BeginLevel(xId);
    store.KeepTree(Tree({"x1"}), xId);
    EXPECT_EQ(KeptFolders(store), 5u);
    store.BeginLevel(music);
    const ItemId xAgain = store.AddRow(music, Folder("x"));
    const std::uint32_t third = store.KeepTree(Tree({"x"}, {"x1", "x2"}), music);
    store.SetKnown(xAgain, third, 0);
    EXPECT_EQ(KeptFolders(store), 5u); // music and docs; x (x1, x2)
    EXPECT_FALSE(store.KnownFolder(xId, known));
    ASSERT_TRUE(store.KnownFolder(xAgain, known));
    EXPECT_EQ(ChildNames(*known.tree, known.node), "x1 x2");
}

} // namespace
