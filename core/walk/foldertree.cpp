/*
 * Stores folder nodes in doubling segments and turns what a walk counts per folder into totals per
 * subtree. During the walk, AddNamed reserves a run of indexes with one atomic addition, Grow
 * makes the segments for it, and Count and Missed record what was found. Close must run once,
 * after the walk's threads are done, because it adds in place. Prune comes after Close: it
 * renumbers the nodes that stay and fills a Moves that translates indexes taken before it.
 */
#include "core/walk/foldertree.h"

#include <functional>
#include <thread>

namespace vorlund
{

namespace
{

// The setters assign these instead of combining them, so a node is marked opened or link, not
// both.
const std::uint8_t kOpened = 1;
const std::uint8_t kLink = 2;

std::size_t SegmentNodes(unsigned k, unsigned firstBits)
{
    return std::size_t(1) << (k + firstBits);
}

} // namespace

const std::size_t FolderTree::kFolderBytes = sizeof(FolderTree::Entry);

FolderTree::FolderTree() = default;

FolderTree::~FolderTree()
{
    ShrinkTo(0);
}

namespace
{

// The first node of segment `k`.
std::size_t SegmentStart(unsigned k, unsigned firstBits)
{
    // With 8 first bits, segments 0, 1 and 2 hold 256, 512 and 1024 nodes and start at 0, 256 and
    // 768.
    return SegmentNodes(k, firstBits) - SegmentNodes(0, firstBits);
}

// Exact below kShortListBytes, rounded up to whole chunks from there on. Grow and ShrinkTo both
// take the size from here, so a segment is released by the means and with the size it was obtained
// with.
std::size_t SegmentBytes(std::size_t nodes, std::size_t entryBytes)
{
    const std::size_t bytes = nodes * entryBytes;
    return bytes < kShortListBytes ? bytes
                                   : (bytes + kChunkBytes - 1) / kChunkBytes * kChunkBytes;
}

} // namespace

// Takes no lock although it changes what Grow guards, so no other thread may use the tree
// meanwhile.
void FolderTree::ShrinkTo(std::size_t end)
{
    // A segment that starts exactly at `end` goes too: an end of 768 releases segment 2 and keeps
    // segment 1, nodes 256 to 767. An end of 0 releases them all, as the destructor needs.
    while (m_segmentsMade > 0 && SegmentStart(m_segmentsMade - 1, kFirstBits) >= end)
    {
        const unsigned k = --m_segmentsMade;
        const std::size_t nodes = SegmentNodes(k, kFirstBits);
        const std::size_t bytes = SegmentBytes(nodes, sizeof(Entry));
        if (bytes < kShortListBytes)
            ::operator delete(m_segments[k]);
        else
            GiveBackChunks(m_segments[k], bytes);
        m_segments[k] = nullptr;
        m_capacity.store(m_capacity.load(std::memory_order_relaxed) - nodes,
                         std::memory_order_relaxed);
    }
    if (m_segmentsMade == 0)
        return;
    // The last segment's pages past the end, written once, are let go too.
    const unsigned k = m_segmentsMade - 1;
    const std::size_t bytes = SegmentBytes(SegmentNodes(k, kFirstBits), sizeof(Entry));
    if (bytes >= kShortListBytes)
    {
        const std::size_t used = (end - SegmentStart(k, kFirstBits)) * sizeof(Entry);
        ForgetPages(reinterpret_cast<char*>(m_segments[k]) + used, bytes - used);
    }
}

void FolderTree::Grow(std::size_t end)
{
    // The usual case takes no lock. The acquire pairs with the release below: a thread that sees a
    // capacity also sees the segment pointers it covers.
    if (end <= m_capacity.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(m_growing);
    // Tested again under the lock, since another thread may have made the room meanwhile. One call
    // can need several segments: from an empty tree, an end of 1000 makes three, raising the
    // capacity to 256, 768 and 1792.
    while (end > m_capacity.load(std::memory_order_relaxed))
    {
        // A long tree's segments come in chunks of small pages: the tree
        // is kept after its walk, and a huge page would hold 2 MiB for the
        // few folders written into the last segment.
        const unsigned k = m_segmentsMade;
        const std::size_t bytes = SegmentBytes(SegmentNodes(k, kFirstBits), sizeof(Entry));
        void* memory = bytes < kShortListBytes ? ::operator new(bytes)
                                               : TakeChunks(bytes, Pages::Small);
        m_segments[k] = static_cast<Entry*>(memory); // each written before it is read
        m_segmentsMade = k + 1;
        m_capacity.store(m_capacity.load(std::memory_order_relaxed) + SegmentNodes(k, kFirstBits),
                         std::memory_order_release);
    }
}

template <typename MakeName>
FolderTree::Node FolderTree::AddNamed(Node parent, std::size_t count, const MakeName& name)
{
    // Reserving the run in one step keeps siblings adjacent whatever other threads add, so a
    // parent needs just a first child and a count. While a walk runs, the size may thus cover
    // entries not yet written.
    const std::size_t at = m_size.fetch_add(count, std::memory_order_relaxed);
    Grow(at + count);
    Shard& shard =
        m_shards[std::hash<std::thread::id>()(std::this_thread::get_id()) % kShards];
    std::lock_guard<std::mutex> lock(shard.mutex);
    for (std::size_t i = 0; i < count; ++i)
    {
        Entry& entry = At(static_cast<Node>(at + i));
        entry.name = name(shard.names, i);
        entry.bytes.store(0, std::memory_order_relaxed);
        entry.firstChild = kNone;
        entry.children = 0;
        entry.flags = 0;
    }
    const Node first = static_cast<Node>(at);
    // With no subfolders the parent keeps kNone, and the index returned names no folder added
    // here.
    if (parent != kNone && count > 0)
    {
        Entry& above = At(parent);
        above.firstChild = first;
        above.children = static_cast<std::uint32_t>(count);
    }
    return first;
}

FolderTree::Node FolderTree::Add(Node parent, const char* const* names, std::size_t count)
{
    return AddNamed(parent, count,
                    [&](NameBlocks& blocks, std::size_t i) { return blocks.Add(names[i]); });
}

FolderTree::Node FolderTree::Add(Node parent, const std::vector<std::string>& names)
{
    return AddNamed(parent, names.size(), [&](NameBlocks& blocks, std::size_t i) {
        return blocks.Add(names[i].c_str(), names[i].size());
    });
}

void FolderTree::SetOpened(Node node)
{
    At(node).flags = kOpened;
}

void FolderTree::SetLink(Node node)
{
    At(node).flags = kLink;
}

void FolderTree::Count(Node node, std::uint64_t bytes)
{
    if (bytes > 0)
        At(node).bytes.fetch_add(bytes, std::memory_order_relaxed);
}

void FolderTree::Missed(Node node, int error)
{
    std::lock_guard<std::mutex> lock(m_missing);
    // Indexing creates a zeroed entry at the first miss. An error of 0 is counted but leaves the
    // reason open for a later one.
    Miss& miss = m_misses[node];
    ++miss.count;
    if (miss.error == 0)
        miss.error = error;
}

void FolderTree::Close()
{
    // Every node comes before its subfolders: from the last one up, each
    // adds what its subfolders hold, which are whole by then.
    for (std::size_t i = size(); i-- > 0;)
    {
        // A folder with 10 bytes of its own and subfolders totalling 5 and 7 ends at 22; a second
        // Close would add the 12 again.
        Entry& entry = At(static_cast<Node>(i));
        std::uint64_t below = 0;
        for (std::uint32_t c = 0; c < entry.children; ++c)
            below += At(entry.firstChild + c).bytes.load(std::memory_order_relaxed);
        entry.bytes.fetch_add(below, std::memory_order_relaxed);
    }
    // What could not be read counts in every folder above it too.
    std::lock_guard<std::mutex> lock(m_missing);
    if (m_misses.empty())
        return;
    // From the last up again, so that a miss climbs the whole way: a folder without one gets an
    // entry from its subfolder before its own parent is visited.
    for (std::size_t i = size(); i-- > 0;)
    {
        const Entry& entry = At(static_cast<Node>(i));
        for (std::uint32_t c = 0; c < entry.children; ++c)
        {
            const auto below = m_misses.find(entry.firstChild + c);
            if (below == m_misses.end())
                continue;
            const Miss miss = below->second; // before the entry below may move it
            Miss& total = m_misses[static_cast<Node>(i)];
            total.count += miss.count;
            if (total.error == 0)
                total.error = miss.error;
        }
    }
}

// The pointer is used after the lock is released. Entries added for other nodes do not move it,
// but Prune replaces the map and invalidates it.
const FolderTree::Miss* FolderTree::FindMiss(Node node) const
{
    std::lock_guard<std::mutex> lock(m_missing);
    const auto found = m_misses.find(node);
    return found == m_misses.end() ? nullptr : &found->second;
}

std::uint64_t FolderTree::Bytes(Node node) const
{
    return At(node).bytes.load(std::memory_order_relaxed);
}

bool FolderTree::Opened(Node node) const
{
    return At(node).flags & kOpened;
}

bool FolderTree::IsLink(Node node) const
{
    return At(node).flags & kLink;
}

std::uint64_t FolderTree::Missed(Node node) const
{
    const Miss* miss = FindMiss(node);
    return miss ? miss->count : 0;
}

int FolderTree::MissedError(Node node) const
{
    const Miss* miss = FindMiss(node);
    return miss ? miss->error : 0;
}

std::unordered_map<std::string_view, FolderTree::Node> FolderTree::ChildrenByName(
    Node parent) const
{
    // The keys view names held in the tree's blocks, which Prune replaces, so the map must not be
    // used past a Prune.
    std::unordered_map<std::string_view, Node> children;
    const Entry& above = At(parent);
    children.reserve(above.children);
    for (std::uint32_t i = 0; i < above.children; ++i)
        children.emplace(Name(above.firstChild + i), above.firstChild + i);
    return children;
}

std::size_t FolderTree::Bytes() const
{
    std::size_t names = 0;
    for (const Shard& shard : m_shards)
        names += shard.names.Bytes();
    return size() * sizeof(Entry) + names;
}

void FolderTree::Moves::Reset(std::size_t count)
{
    // Rounded up to whole words: 130 nodes take 3.
    m_gone.assign((count + 63) / 64, 0);
    m_before.clear();
}

void FolderTree::Moves::Count()
{
    m_before.resize(m_gone.size());
    std::uint32_t before = 0;
    for (std::size_t i = 0; i < m_gone.size(); ++i)
    {
        m_before[i] = before;
        before += static_cast<std::uint32_t>(__builtin_popcountll(m_gone[i]));
    }
}

FolderTree::Node FolderTree::Moves::operator[](Node node) const
{
    if (Forgotten(node))
        return kNone;
    // The mask keeps the bits before this node in its word. With nodes 2 and 70 forgotten, node 75
    // has one forgotten in the words before and one earlier in its own, and becomes 73.
    const std::uint64_t earlier = m_gone[node / 64] & ((std::uint64_t(1) << (node % 64)) - 1);
    return node - m_before[node / 64] - static_cast<Node>(__builtin_popcountll(earlier));
}

void FolderTree::Prune(Node node, Moves& moves)
{
    // A node comes before its subfolders: one pass from the first marks
    // those below `node` as it meets their parents, and moves the others
    // down, their names to new blocks.
    const std::size_t count = size();
    moves.Reset(count);
    NameBlocks names;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const Entry& from = At(static_cast<Node>(i));
        const bool gone = moves.Forgotten(static_cast<Node>(i));
        // A forgotten folder passes the mark on to its subfolders, so the whole subtree goes;
        // `node` itself stays, with its total and misses.
        if (gone || i == node)
            for (std::uint32_t c = 0; c < from.children; ++c)
                moves.Forget(from.firstChild + c);
        if (gone)
            continue;
        // `to` may be `from`: each field is read before it is written.
        const Node firstChild = from.firstChild;
        const std::uint32_t children = from.children;
        const std::uint32_t flags = from.flags;
        const std::uint64_t bytes = from.bytes.load(std::memory_order_relaxed);
        const char* name = names.Add(from.name);
        Entry& to = At(static_cast<Node>(kept++));
        to.name = name;
        to.bytes.store(bytes, std::memory_order_relaxed);
        to.firstChild = firstChild; // moved below, once every move is known
        to.children = i == node ? 0 : children;
        to.flags = flags;
    }
    moves.Count();
    for (std::size_t i = 0; i < kept; ++i)
    {
        // Siblings are kept or forgotten together, so a kept run stays adjacent and moving its
        // first index is enough. The test for no children also keeps kNone, which has no bit, from
        // being looked up.
        Entry& entry = At(static_cast<Node>(i));
        entry.firstChild = entry.children == 0 ? kNone : moves[entry.firstChild];
    }
    std::unordered_map<Node, Miss> misses;
    for (const auto& [at, miss] : m_misses)
        if (moves[at] != kNone)
            misses.emplace(moves[at], miss);
    m_misses = std::move(misses);
    // The old blocks can go now that the names kept were copied and the entries point to the
    // copies.
    for (Shard& shard : m_shards)
        shard.names = NameBlocks();
    m_shards[0].names = std::move(names);
    m_size.store(kept, std::memory_order_relaxed);
    ShrinkTo(kept);
}

} // namespace vorlund
