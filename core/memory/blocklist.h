// Lists that grow a block at a time and never move what they hold: a
// folder's entries and names, the window's items. Their blocks come from
// chunk memory (chunkmemory.h).
#ifndef VORLUND_CORE_MEMORY_BLOCKLIST_H
#define VORLUND_CORE_MEMORY_BLOCKLIST_H

#include "core/memory/chunkmemory.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace vorlund
{

// A sequence that grows a block at a time and never moves what it holds:
// an element may be read and written through its address while later ones
// are added (the entries of a large folder are sized while it is still
// being read), and a million of them cost no copying as they come. Its
// blocks come from a BlockSource: a long list's, out of chunks, past
// kAloneBytes.
template <typename T, std::size_t kBlock, std::size_t kAloneBytes = kChunkBytes>
class BlockList
{
    static_assert(std::is_trivially_destructible<T>::value,
                  "elements are never destroyed one by one");
    static_assert(kBlock * sizeof(T) <= kChunkBytes, "a block fits in a chunk");

public:
    BlockList() : m_source(kBlock * sizeof(T), kAloneBytes) {}
    BlockList(BlockList&& other) noexcept
        : m_blocks(std::exchange(other.m_blocks, {})),
          m_source(std::move(other.m_source)),
          m_size(std::exchange(other.m_size, 0))
    {
    }
    BlockList& operator=(BlockList&& other) noexcept
    {
        m_blocks = std::exchange(other.m_blocks, {});
        m_source = std::move(other.m_source);
        m_size = std::exchange(other.m_size, 0);
        return *this;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T& operator[](std::size_t i) { return m_blocks[i / kBlock][i % kBlock]; }
    const T& operator[](std::size_t i) const { return m_blocks[i / kBlock][i % kBlock]; }

    // Appends `value`; answers where it now is, which stays where it is.
    T* push_back(const T& value)
    {
        if (m_size / kBlock == m_blocks.size())
            AddBlock();
        return new (&(*this)[m_size++]) T(value);
    }
    // Adds a block of room when there is room for fewer than `count`
    // elements in all; answers whether it did. The room is written to, so
    // that the system's faults for its memory are taken now, before the
    // elements come.
    bool GrowRoomToward(std::size_t count)
    {
        if (count <= m_blocks.size() * kBlock)
            return false;
        AddBlock();
        char* block = reinterpret_cast<char*>(m_blocks.back());
        for (std::size_t at = 0; at < kBlock * sizeof(T); at += 4096)
            block[at] = 0;
        return true;
    }
    // Keeps the first `count` elements (fewer than there are). The room of
    // the others stays, for the elements appended next.
    void truncate(std::size_t count) { m_size = count; }

    template <typename List, typename Value>
    class Iterator
    {
    public:
        Iterator(List* list, std::size_t i) : m_list(list), m_i(i) {}
        Value& operator*() const { return (*m_list)[m_i]; }
        Iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_i != other.m_i; }

    private:
        List* m_list;
        std::size_t m_i;
    };
    Iterator<const BlockList, const T> begin() const { return {this, 0}; }
    Iterator<const BlockList, const T> end() const { return {this, m_size}; }

private:
    void AddBlock()
    {
        m_blocks.reserve(m_blocks.size() + 1);
        m_blocks.push_back(static_cast<T*>(m_source.Take()));
    }

    std::vector<T*> m_blocks; // in m_source
    BlockSource m_source;
    std::size_t m_size = 0;
};

// Names, each ended by a zero byte, in blocks that never move: a name's
// address holds as long as the blocks are kept, wherever they are moved
// (the window keeps each scan's blocks for the items that point into them).
class NameBlocks
{
public:
    NameBlocks() = default;
    NameBlocks(NameBlocks&& other) noexcept { *this = std::move(other); }
    NameBlocks& operator=(NameBlocks&& other) noexcept
    {
        m_source = std::move(other.m_source);
        m_block = std::exchange(other.m_block, nullptr);
        m_used = std::exchange(other.m_used, 0);
        m_long = std::exchange(other.m_long, {});
        return *this;
    }

    // Copies `name` in; answers where it now is.
    const char* Add(const char* name, std::size_t length)
    {
        const std::size_t need = length + 1;
        char* at;
        if (need > kBlock)
        {
            m_long.emplace_back(new char[need]);
            at = m_long.back().get();
        }
        else
        {
            if (!m_block || m_used + need > kBlock)
            {
                m_block = static_cast<char*>(m_source.Take());
                m_used = 0;
            }
            at = m_block + m_used;
            m_used += need;
        }
        std::memcpy(at, name, length);
        at[length] = '\0';
        return at;
    }
    const char* Add(const char* name) { return Add(name, std::strlen(name)); }
    // The memory taken by the names' blocks (names longer than a block
    // left out).
    std::size_t Bytes() const { return m_source.Bytes(); }

private:
    static const std::size_t kBlock = 64 * 1024;
    BlockSource m_source{kBlock};
    char* m_block = nullptr; // the block names go to, in m_source
    std::size_t m_used = 0;  // of m_block
    std::vector<std::unique_ptr<char[]>> m_long; // names longer than a block
};

} // namespace vorlund

#endif
