// FolderTree: the folders a walk found below the folders it was asked
// about, each with its total, kept when the walk is asked to keep them: a
// window shows the subfolders of a folder at once when it is first opened,
// from what the walk of its parent found, before it counts them again.
// Nothing of a file is kept; a folder takes 24 bytes and its name.
//
// The walk's threads add folders while they read (a folder's subfolders
// together, as it is read) and count into them; Close, once the walk has
// ended, sums each folder's total from those below it. A node's index is
// larger than its parent's, and the subfolders of a folder are the nodes
// [FirstChild, FirstChild + ChildCount): what a folder's reader adds.
#ifndef VORLUND_CORE_WALK_FOLDERTREE_H
#define VORLUND_CORE_WALK_FOLDERTREE_H

#include "core/memory/blocklist.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorlund
{

class FolderTree
{
public:
    typedef std::uint32_t Node;
    static constexpr Node kNone = ~Node{0};
    // What a folder takes beyond its name.
    static const std::size_t kFolderBytes;

    FolderTree();
    ~FolderTree();
    FolderTree(const FolderTree&) = delete;
    FolderTree& operator=(const FolderTree&) = delete;

    // ---- While a walk runs (any of its threads) ----

    // Adds `count` folders, named `names[0 ...]`, below `parent` (kNone for
    // the folders asked about); answers the node of the first, the others
    // following it. A folder's subfolders are added once, together.
    Node Add(Node parent, const char* const* names, std::size_t count);
    Node Add(Node parent, const std::vector<std::string>& names);
    // The folder `node` was opened and read (a link to a folder, which is
    // counted by its own length and never read, is marked a link): each
    // said once, by the one thread that reads the folder (or makes it),
    // which is the one that adds its subfolders.
    void SetOpened(Node node);
    void SetLink(Node node);
    // Counts `bytes` of the entries directly in `node`.
    void Count(Node node, std::uint64_t bytes);
    // Something in `node` could not be read (the folder itself, its
    // reading part way, an entry's size): `error` is one reason why.
    void Missed(Node node, int error);

    // ---- Once the walk has ended ----

    // Sums every folder's total from its own entries and those below it.
    void Close();

    std::size_t size() const { return m_size.load(std::memory_order_relaxed); }
    const char* Name(Node node) const { return At(node).name; }
    Node FirstChild(Node node) const { return At(node).firstChild; }
    std::uint32_t ChildCount(Node node) const { return At(node).children; }
    // What a walk of the folder alone would answer: its total, whether it
    // was a folder that could be opened, how many places below it could
    // not be read and one reason why; and whether it is a link.
    std::uint64_t Bytes(Node node) const;
    bool Opened(Node node) const;
    bool IsLink(Node node) const;
    std::uint64_t Missed(Node node) const;
    int MissedError(Node node) const;
    // The folders below `parent`, by their names (which point into the
    // tree).
    std::unordered_map<std::string_view, Node> ChildrenByName(Node parent) const;
    // Memory the tree's folders take, their names included. (A segment's
    // room for folders to come is never written until they come, and so
    // takes no memory.)
    std::size_t Bytes() const;

    // ---- Once closed ----

    // Where Prune moved the nodes: for each node as it was, its node now,
    // or kNone for those forgotten. A bit a node, and a count every 64:
    // not a node's worth of memory a node.
    class Moves
    {
    public:
        Node operator[](Node node) const;

    private:
        friend class FolderTree;
        void Reset(std::size_t count);
        void Forget(Node node) { m_gone[node / 64] |= std::uint64_t(1) << (node % 64); }
        bool Forgotten(Node node) const { return m_gone[node / 64] >> (node % 64) & 1; }
        // Once every node forgotten is marked.
        void Count();

        std::vector<std::uint64_t> m_gone;   // a bit a node
        std::vector<std::uint32_t> m_before; // nodes forgotten before each 64
    };

    // Forgets the folders below `node` (its subfolders, theirs, and so on:
    // a walk of its own knows them better now) and gives back the memory
    // they took. The folders kept move down, in their order, as `moves`
    // tells.
    void Prune(Node node, Moves& moves);

private:
    // The parent is not kept: Close sums from the children, which come
    // after it. The subfolders' count and the flags share a word, written
    // by the one thread that reads the folder.
    struct Entry
    {
        const char* name;
        std::atomic<std::uint64_t> bytes; // own, then (Close) the total below
        Node firstChild;
        std::uint32_t children : 30;
        std::uint32_t flags : 2;
    };
    // What could not be read in a folder: few folders have any, so they
    // are kept aside, not in every entry.
    struct Miss
    {
        std::uint64_t count = 0; // own, then (Close) below too
        int error = 0;           // the first reason met
    };
    // Segments that double in size: segment k holds 2^(k + kFirstBits)
    // nodes, so that a small tree takes little and none ever moves.
    static const unsigned kFirstBits = 8;
    static const unsigned kSegments = 32 - kFirstBits;

    Entry& At(Node node) const
    {
        const std::uint64_t shifted = std::uint64_t(node) + (std::uint64_t(1) << kFirstBits);
        const unsigned top = 63 - static_cast<unsigned>(__builtin_clzll(shifted));
        return m_segments[top - kFirstBits][shifted - (std::uint64_t(1) << top)];
    }
    // Makes room for the nodes below `end`.
    void Grow(std::size_t end);
    // Gives back the segments wholly at or past node `end`.
    void ShrinkTo(std::size_t end);
    const Miss* FindMiss(Node node) const;
    // Adds `count` folders below `parent`, name(names, i) keeping the name
    // of the i-th in `names`, the name blocks of the calling thread's shard.
    template <typename MakeName>
    Node AddNamed(Node parent, std::size_t count, const MakeName& name);

    // The nodes are handed out by one count, without a lock; the segments
    // are made under a lock, the few times the count outgrows them; the
    // names go to the blocks of one of a few shards, by the thread, each
    // under a lock of its own, so that the walk's threads seldom wait.
    std::atomic<std::size_t> m_size{0};
    std::atomic<std::size_t> m_capacity{0}; // of the segments made
    std::mutex m_growing;
    unsigned m_segmentsMade = 0;
    Entry* m_segments[kSegments] = {};
    static const unsigned kShards = 8;
    struct Shard
    {
        std::mutex mutex;
        NameBlocks names;
    };
    Shard m_shards[kShards];
    mutable std::mutex m_missing;
    std::unordered_map<Node, Miss> m_misses;
};

// What a walk keeps: the tree, and the node of each folder it is asked
// about (in the order asked), made before the walk.
struct KeepTree
{
    FolderTree* tree = nullptr;
    std::vector<FolderTree::Node> roots;
};

} // namespace vorlund

#endif
