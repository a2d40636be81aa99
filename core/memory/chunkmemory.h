// Memory for the lists that grow with a folder (its entries and names, the
// window's items): taken from the system in chunks of 2 MiB where the lists
// grow large. Every page of fresh memory costs a fault the first time it is
// written, and on a virtual machine a fault of a 4 KiB page can cost more
// than sizing the file it holds the entry of; a chunk may be backed by one
// huge page instead of 512. Small lists never take a chunk.
#ifndef VORLUND_CORE_MEMORY_CHUNKMEMORY_H
#define VORLUND_CORE_MEMORY_CHUNKMEMORY_H

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace vorlund
{

const std::size_t kChunkBytes = std::size_t(2) << 20;
// Past this much, a list that is made anew by every scan and let go after
// it (a listing's entries, a level's indices and rows), or the one list
// that grows over them all (the window's items), takes its room in chunks:
// in a fresh process every page of a list is a fault, and the first Start
// of a program is what its user waits for.
const std::size_t kShortListBytes = std::size_t(256) << 10;

// How a list's pages are backed: huge pages, where the system offers them,
// for a list that is written through as it grows (a fault each 2 MiB
// instead of each 4 KiB); small pages for one that is kept long and may be
// written in part, where a huge page would hold 2 MiB for a few entries.
enum class Pages
{
    Huge,
    Small,
};

// Chunks of `bytes` in all (a multiple of kChunkBytes), backed by `pages`
// (huge ones aligned to them); throws std::bad_alloc when there is no
// memory. (One source file per platform.)
void* TakeChunks(std::size_t bytes, Pages pages = Pages::Huge);
// The pages wholly within [at, at + bytes), of chunks, are no longer
// needed: their memory goes back to the system, and they read as zeros
// (or as they were) when next touched.
void ForgetPages(void* at, std::size_t bytes);
// Gives back what TakeChunks answered for `bytes`.
void GiveBackChunks(void* chunks, std::size_t bytes);

inline void* TakeChunk()
{
    return TakeChunks(kChunkBytes);
}
inline void GiveBackChunk(void* chunk)
{
    GiveBackChunks(chunk, kChunkBytes);
}

// For a std::vector that may grow large: room of kShortListBytes or more
// comes in whole chunks, less the usual way.
template <typename T>
struct ChunkAllocator
{
    typedef T value_type;

    ChunkAllocator() = default;
    template <typename U>
    ChunkAllocator(const ChunkAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < kShortListBytes)
            return std::allocator<T>().allocate(count);
        return static_cast<T*>(TakeChunks(InChunks(bytes)));
    }
    void deallocate(T* at, std::size_t count) noexcept
    {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < kShortListBytes)
            std::allocator<T>().deallocate(at, count);
        else
            GiveBackChunks(at, InChunks(bytes));
    }

    friend bool operator==(const ChunkAllocator&, const ChunkAllocator&) { return true; }
    friend bool operator!=(const ChunkAllocator&, const ChunkAllocator&) { return false; }

private:
    static std::size_t InChunks(std::size_t bytes)
    {
        return (bytes + kChunkBytes - 1) / kChunkBytes * kChunkBytes;
    }
};

// Hands out blocks of one size (at most kChunkBytes): the first ones up to
// `aloneBytes` as an allocation each, so that a small list costs what its
// blocks do, then blocks carved out of chunks. What it handed out is freed
// with it, and only then.
class BlockSource
{
public:
    explicit BlockSource(std::size_t blockBytes, std::size_t aloneBytes = kChunkBytes)
        : m_blockBytes(blockBytes), m_aloneBytes(aloneBytes)
    {
    }
    ~BlockSource() { Free(); }
    BlockSource(BlockSource&& other) noexcept { *this = std::move(other); }
    BlockSource& operator=(BlockSource&& other) noexcept;
    BlockSource(const BlockSource&) = delete;
    BlockSource& operator=(const BlockSource&) = delete;

    // A block of the size given, aligned for any type; throws
    // std::bad_alloc when there is no memory.
    void* Take();
    // The memory taken for blocks so far.
    std::size_t Bytes() const
    {
        return m_alone.size() * m_blockBytes + m_chunks.size() * kChunkBytes;
    }

private:
    void Free();

    std::size_t m_blockBytes = 0;
    std::size_t m_aloneBytes = 0; // of blocks allocated one by one, at most
    std::vector<void*> m_alone;   // blocks allocated one by one
    std::vector<void*> m_chunks; // the last one partly handed out
    std::size_t m_chunkUsed = 0; // bytes of the last chunk handed out
};

} // namespace vorlund

#endif
