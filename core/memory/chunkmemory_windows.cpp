#include "core/memory/chunkmemory.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <new>

namespace vorlund
{

// Large pages need a privilege a user does not hold: committed memory of
// ordinary pages, aligned to 64 KiB only (a chunk's alignment serves no
// purpose without them).
void* TakeChunks(std::size_t bytes)
{
    void* chunks = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!chunks)
        throw std::bad_alloc();
    return chunks;
}

void GiveBackChunks(void* chunks, std::size_t)
{
    VirtualFree(chunks, 0, MEM_RELEASE);
}

} // namespace vorlund
