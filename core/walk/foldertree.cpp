#include "core/walk/foldertree.h"


namespace vorlund
{

namespace
{

const std::uint8_t kOpened = 1;
const std::uint8_t kLink = 2;

} // namespace

const std::size_t FolderTree::kFolderBytes = sizeof(FolderTree::Entry);

FolderTree::FolderTree() = default;
FolderTree::~FolderTree() = default;

void FolderTree::Grow(std::size_t count)
{
    const std::size_t end = m_size + count;
    for (unsigned k = 0; k < kSegments; ++k)
    {
        const std::size_t first = (std::size_t(1) << (k + kFirstBits)) - (std::size_t(1) << kFirstBits);
        if (first >= end)
            break;
        if (!m_segments[k])
            m_segments[k].reset(new Entry[std::size_t(1) << (k + kFirstBits)]);
    }
}

FolderTree::Node FolderTree::Add(Node parent, const char* const* names, std::size_t count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Grow(count);
    const Node first = static_cast<Node>(m_size);
    for (std::size_t i = 0; i < count; ++i)
    {
        Entry& entry = At(static_cast<Node>(m_size + i));
        entry.name = m_names.Add(names[i]);
        entry.bytes.store(0, std::memory_order_relaxed);
        entry.parent = parent;
        entry.firstChild = kNone;
        entry.children = 0;
        entry.missed.store(0, std::memory_order_relaxed);
        entry.error.store(0, std::memory_order_relaxed);
        entry.flags.store(0, std::memory_order_relaxed);
    }
    m_size += count;
    if (parent != kNone && count > 0)
    {
        Entry& above = At(parent);
        above.firstChild = first;
        above.children = static_cast<std::uint32_t>(count);
    }
    return first;
}

void FolderTree::SetOpened(Node node)
{
    At(node).flags.fetch_or(kOpened, std::memory_order_relaxed);
}

void FolderTree::SetLink(Node node)
{
    At(node).flags.fetch_or(kLink, std::memory_order_relaxed);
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
    for (std::size_t i = m_size; i-- > 0;)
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
    return m_size * sizeof(Entry) + m_names.Bytes();
}

} // namespace vorlund
