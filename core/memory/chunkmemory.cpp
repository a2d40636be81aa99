/*
 * Cuts equal blocks, first from single allocations and then from chunks. The two lists own all
 * that Take answered, so a move passes them on whole and Free releases everything together.
 */
#include "core/memory/chunkmemory.h"

#include <new>
#include <utility>

namespace vorlund
{

BlockSource& BlockSource::operator=(BlockSource&& other) noexcept
{
    if (this != &other)
    {
        // Must come before the lists are replaced, or the memory they hold would leak.
        Free();
        m_blockBytes = other.m_blockBytes;
        m_aloneBytes = other.m_aloneBytes;
        m_alone = std::exchange(other.m_alone, {});
        m_chunks = std::exchange(other.m_chunks, {});
        m_chunkUsed = std::exchange(other.m_chunkUsed, 0);
    }
    return *this;
}

void* BlockSource::Take()
{
    // With 64 KiB blocks and a 2 MiB limit, the first 32 blocks are allocated singly and the 33rd
    // opens a chunk.
    if (m_alone.size() * m_blockBytes < m_aloneBytes)
    {
        m_alone.reserve(m_alone.size() + 1); // nothing leaks if this throws
        void* block = ::operator new(m_blockBytes);
        m_alone.push_back(block);
        return block;
    }
    if (m_chunks.empty() || m_chunkUsed + m_blockBytes > kChunkBytes)
    {
        m_chunks.reserve(m_chunks.size() + 1);
        m_chunks.push_back(TakeChunk());
        m_chunkUsed = 0;
    }
    void* block = static_cast<char*>(m_chunks.back()) + m_chunkUsed;
    m_chunkUsed += m_blockBytes;
    return block;
}

void BlockSource::Free()
{
    for (void* block : m_alone)
        ::operator delete(block);
    for (void* chunk : m_chunks)
        GiveBackChunk(chunk);
    m_alone.clear();
    m_chunks.clear();
    m_chunkUsed = 0;
}

} // namespace vorlund
