#include "core/memory/chunkmemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

namespace vorlund
{

void* TakeChunks(std::size_t bytes, Pages pages)
{
    if (pages == Pages::Small)
    {
        void* mapped =
            mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
#ifdef MADV_NOHUGEPAGE
        madvise(mapped, bytes, MADV_NOHUGEPAGE); // where huge pages are the default
#endif
        return mapped;
    }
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

void ForgetPages(void* at, std::size_t bytes)
{
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(at) + page - 1) & ~(page - 1);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(at) + bytes) & ~(page - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

void GiveBackChunks(void* chunks, std::size_t bytes)
{
    munmap(chunks, bytes);
}

} // namespace vorlund
