/*
 * Implements the global memory calls on top of the C heap, with a handle that is simply the
 * block's own address. A table keyed by that address records size, flags and lock count, and one
 * mutex guards it. GlobalAlloc and GlobalReAlloc enter blocks, GlobalFree takes them out, and the
 * other calls look the handle up first, so an address that is not in the table fails instead of
 * being dereferenced.
 */
#include "platform/globalmem.h"
#include "platform/kernel.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace
{
struct Block
{
    size_t size;
    UINT flags;
    LONG locks;
};

std::mutex& BlocksLock()
{
    static std::mutex lock;
    return lock;
}

std::unordered_map<void*, Block>& Blocks()
{
    // Never destroyed, so calls made from static destructors at exit still find the table.
    static auto* blocks = new std::unordered_map<void*, Block>();
    return *blocks;
}

Block* Find(const void* memory)
{
    auto it = Blocks().find(const_cast<void*>(memory));
    return it == Blocks().end() ? nullptr : &it->second;
}
} // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes)
{
    // One byte at least, so that every block has an address of its own.
    void* memory = (flags & GMEM_ZEROINIT) ? std::calloc(1, bytes ? bytes : 1)
                                           : std::malloc(bytes ? bytes : 1);
    if (!memory)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(BlocksLock());
    Blocks()[memory] = Block{bytes, flags & (GMEM_MOVEABLE | GMEM_DDESHARE), 0};
    return memory;
}

HGLOBAL GlobalFree(HGLOBAL block)
{
    if (!block)
        return nullptr;
    {
        std::lock_guard<std::mutex> guard(BlocksLock());
        if (!Blocks().erase(block))
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return block;
        }
    }
    std::free(block);
    return nullptr;
}

HGLOBAL GlobalReAlloc(HGLOBAL block, size_t bytes, UINT flags)
{
    std::lock_guard<std::mutex> guard(BlocksLock());
    Block* b = Find(block);
    if (!b)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // GMEM_MODIFY changes only the moveable bit; bytes is ignored and no memory moves.
    if (flags & GMEM_MODIFY)
    {
        b->flags = (b->flags & ~UINT(GMEM_MOVEABLE)) | (flags & GMEM_MOVEABLE);
        return block;
    }
    void* memory = std::realloc(block, bytes ? bytes : 1);
    // After a failed realloc the old block and its entry both stay valid.
    if (!memory)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Copied out before the erase, which would leave b dangling.
    Block moved = *b;
    Blocks().erase(block);
    // Growing from 10 to 16 bytes clears bytes 10 to 15.
    if ((flags & GMEM_ZEROINIT) && bytes > moved.size)
        std::memset(static_cast<char*>(memory) + moved.size, 0, bytes - moved.size);
    moved.size = bytes;
    Blocks()[memory] = moved;
    return memory;
}

LPVOID GlobalLock(HGLOBAL block)
{
    std::lock_guard<std::mutex> guard(BlocksLock());
    Block* b = Find(block);
    if (!b)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Fixed blocks are not counted. The cap of 255 keeps the count within the low byte that
    // GlobalFlags returns.
    if ((b->flags & GMEM_MOVEABLE) && b->locks < 255)
        ++b->locks;
    return block;
}

BOOL GlobalUnlock(HGLOBAL block)
{
    std::lock_guard<std::mutex> guard(BlocksLock());
    Block* b = Find(block);
    if (!b)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (b->locks > 0)
        --b->locks;
    // FALSE with NO_ERROR means unlocked, which tells it apart from a bad handle.
    SetLastError(NO_ERROR);
    return b->locks > 0;
}

size_t GlobalSize(HGLOBAL block)
{
    std::lock_guard<std::mutex> guard(BlocksLock());
    Block* b = Find(block);
    if (!b)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return b->size;
}

HGLOBAL GlobalHandle(LPCVOID memory)
{
    std::lock_guard<std::mutex> guard(BlocksLock());
    if (!Find(memory))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return const_cast<void*>(memory);
}

UINT GlobalFlags(HGLOBAL block)
{
    std::lock_guard<std::mutex> guard(BlocksLock());
    Block* b = Find(block);
    if (!b)
        return GMEM_INVALID_HANDLE;
    return (b->flags & GMEM_DDESHARE) | UINT(b->locks & 0xFF);
}
