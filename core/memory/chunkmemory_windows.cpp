#include "core/memory/chunkmemory.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <new>

namespace vorlund
{

// Large pages need a privilege a user does not hold: committed memory of
// ordinary pages, aligned to 64 KiB only (a chunk's alignment serves no
// purpose without them).
void* TakeChunks(std::size_t bytes, Pages)
{
    void* chunks = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!chunks)
        throw std::bad_alloc();
    return chunks;
}

void ForgetPages(void* at, std::size_t bytes)
{
    // Whole pages only: MEM_RESET rounds the range outward.
    const std::uintptr_t page = 4096;
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(at) + page - 1) & ~(page - 1);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(at) + bytes) & ~(page - 1);
    if (to > from)
        VirtualAlloc(reinterpret_cast<void*>(from), to - from, MEM_RESET, PAGE_READWRITE);
}

void GiveBackChunks(void* chunks, std::size_t)
{
    VirtualFree(chunks, 0, MEM_RELEASE);
}

} // namespace vorlund
