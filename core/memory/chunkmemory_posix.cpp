#include "core/memory/chunkmemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace vorlund
{

void* TakeChunks(std::size_t bytes)
{
    // A chunk more, then the unaligned ends given back: mmap aligns to
    // pages only, and a huge page must start on a multiple of its size.
    const std::size_t mappedBytes = bytes + kChunkBytes;
    void* mapped = mmap(nullptr, mappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kChunkBytes - 1) & ~(std::uintptr_t(kChunkBytes) - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    const std::uintptr_t end = start + mappedBytes;
    if (end > aligned + bytes)
        munmap(reinterpret_cast<void*>(aligned + bytes), end - aligned - bytes);
    void* chunks = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(chunks, bytes, MADV_HUGEPAGE); // a hint: without it, small pages
#endif
    return chunks;
}

void GiveBackChunks(void* chunks, std::size_t bytes)
{
    munmap(chunks, bytes);
}

} // namespace vorlund
