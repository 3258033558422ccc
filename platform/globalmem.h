// Global memory blocks, as the compression manager's records and the
// clipboard pass them around.
//
// Blocks never move: a handle of a movable block is its memory address too,
// GlobalLock returns it and GlobalHandle maps an address back. Every block
// is recorded, so a handle that is not a live block is refused (null or
// the handle back, ERROR_INVALID_HANDLE) instead of corrupting memory.
// Thread safe.
#pragma once

#include "platform/windef.h"

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DDESHARE 0x2000
#define GMEM_SHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GMEM_INVALID_HANDLE 0x8000

/// Null when the size cannot be had (ERROR_NOT_ENOUGH_MEMORY). A size of 0
/// gives a valid empty block.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
/// Null on success, the handle back on failure.
HGLOBAL GlobalFree(HGLOBAL block);
/// A block of the new size with the old contents (GMEM_ZEROINIT clears the
/// growth); the handle may change. Null on failure, the old block intact.
HGLOBAL GlobalReAlloc(HGLOBAL block, size_t bytes, UINT flags);
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
size_t GlobalSize(HGLOBAL block);
HGLOBAL GlobalHandle(LPCVOID memory);
UINT GlobalFlags(HGLOBAL block);

#define GlobalAllocPtr(flags, bytes) GlobalLock(GlobalAlloc((flags), (bytes)))
#define GlobalFreePtr(p) (GlobalUnlock(GlobalHandle(p)), GlobalFree(GlobalHandle(p)))
