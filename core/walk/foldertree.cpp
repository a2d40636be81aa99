#include "core/walk/foldertree.h"

#include <functional>
#include <thread>

namespace vorlund
{

namespace
{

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
    for (unsigned k = 0; k < m_segmentsMade; ++k)
    {
        const std::size_t bytes = SegmentNodes(k, kFirstBits) * sizeof(Entry);
        if (bytes < kShortListBytes)
            ::operator delete(m_segments[k]);
        else
            GiveBackChunks(m_segments[k], (bytes + kChunkBytes - 1) / kChunkBytes * kChunkBytes);
    }
}

void FolderTree::Grow(std::size_t end)
{
    if (end <= m_capacity.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(m_growing);
    while (end > m_capacity.load(std::memory_order_relaxed))
    {
        // A long tree's segments come in chunks, whose pages are taken in
        // large ones: written by the walk's threads as they come.
        const unsigned k = m_segmentsMade;
        const std::size_t bytes = SegmentNodes(k, kFirstBits) * sizeof(Entry);
        void* memory = bytes < kShortListBytes
                           ? ::operator new(bytes)
                           : TakeChunks((bytes + kChunkBytes - 1) / kChunkBytes * kChunkBytes);
        m_segments[k] = static_cast<Entry*>(memory); // each written before it is read
        m_segmentsMade = k + 1;
        m_capacity.store(m_capacity.load(std::memory_order_relaxed) + SegmentNodes(k, kFirstBits),
                         std::memory_order_release);
    }
}

template <typename MakeName>
FolderTree::Node FolderTree::AddNamed(Node parent, std::size_t count, const MakeName& name)
{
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
        entry.parent = parent;
        entry.firstChild = kNone;
        entry.children = 0;
        entry.missed.store(0, std::memory_order_relaxed);
        entry.error.store(0, std::memory_order_relaxed);
        entry.flags.store(0, std::memory_order_relaxed);
    }
    const Node first = static_cast<Node>(at);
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
    At(node).flags.store(kOpened, std::memory_order_relaxed);
}

void FolderTree::SetLink(Node node)
{
    At(node).flags.store(kLink, std::memory_order_relaxed);
}

void FolderTree::Count(Node node, std::uint64_t bytes)
{
    if (bytes > 0)
        At(node).bytes.fetch_add(bytes, std::memory_order_relaxed);
}

void FolderTree::Missed(Node node, int error)
{
    Entry& entry = At(node);
    entry.missed.fetch_add(1, std::memory_order_relaxed);
    std::int32_t none = 0;
    entry.error.compare_exchange_strong(none, error, std::memory_order_relaxed);
}

void FolderTree::Close()
{
    // Every node comes after its parent: from the last one up, each adds
    // what it holds to its parent, and is whole when it does.
    for (std::size_t i = size(); i-- > 0;)
    {
        Entry& entry = At(static_cast<Node>(i));
        if (entry.parent == kNone)
            continue;
        Entry& parent = At(entry.parent);
        parent.bytes.fetch_add(entry.bytes.load(std::memory_order_relaxed),
                               std::memory_order_relaxed);
        const std::uint32_t missed = entry.missed.load(std::memory_order_relaxed);
        if (missed == 0)
            continue;
        parent.missed.fetch_add(missed, std::memory_order_relaxed);
        std::int32_t none = 0;
        parent.error.compare_exchange_strong(none, entry.error.load(std::memory_order_relaxed),
                                             std::memory_order_relaxed);
    }
}

std::uint64_t FolderTree::Bytes(Node node) const
{
    return At(node).bytes.load(std::memory_order_relaxed);
}

bool FolderTree::Opened(Node node) const
{
    return At(node).flags.load(std::memory_order_relaxed) & kOpened;
}

bool FolderTree::IsLink(Node node) const
{
    return At(node).flags.load(std::memory_order_relaxed) & kLink;
}

std::uint64_t FolderTree::Missed(Node node) const
{
    return At(node).missed.load(std::memory_order_relaxed);
}

int FolderTree::MissedError(Node node) const
{
    return At(node).error.load(std::memory_order_relaxed);
}

std::unordered_map<std::string_view, FolderTree::Node> FolderTree::ChildrenByName(
    Node parent) const
{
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

} // namespace vorlund
