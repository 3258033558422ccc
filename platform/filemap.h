// File mappings: memory shared by name between the parts of a process and
// between processes of the same user, or a file seen as memory.
//
// A mapping made over INVALID_HANDLE_VALUE is shared memory; a named one is
// found by other processes under its name, by the per-user rule of
// platform/standalone/SharedMemory.h: it is made exclusive with mode 0600,
// and one that stands under the name but is not private to this user is
// refused (ERROR_ACCESS_DENIED). Within the process, every handle of a name
// reaches the same mapping object. A mapping over a file maps the file;
// its name is known only to this process.
//
// Differences from the desktop system this layer follows:
// - a named mapping's name lives while the process that made it holds the
//   mapping (a handle or a view); another process that only opened it keeps
//   its memory, but the name is gone for later openers;
// - security attributes are accepted and not used; the mode is always 0600.
#pragma once

#include "platform/fileapi.h"
#include "platform/sysinfo.h"

#define PAGE_READONLY 0x02
#define PAGE_READWRITE 0x04
#define PAGE_WRITECOPY 0x08

#define FILE_MAP_COPY 0x0001
#define FILE_MAP_WRITE 0x0002
#define FILE_MAP_READ 0x0004
#define FILE_MAP_ALL_ACCESS 0x000F001F

#define ERROR_INVALID_ADDRESS 487L
#define ERROR_FILE_INVALID 1006L
#define ERROR_MAPPED_ALIGNMENT 1132L

/// Makes a mapping, or returns the existing one of that name with
/// ERROR_ALREADY_EXISTS (its size is the one it was made with). Shared
/// memory needs a size; a file is grown to the size when it is shorter,
/// and a size of 0 maps it as long as it is. Null on failure:
/// ERROR_INVALID_PARAMETER (no size, an unknown protection),
/// ERROR_FILENAME_EXCED_RANGE (a name longer than the rule takes),
/// ERROR_ACCESS_DENIED (a name held by an object not private to this user,
/// or a file opened without the access the protection needs).
HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect,
                          DWORD maximumSizeHigh, DWORD maximumSizeLow, LPCSTR name);
/// Opens a named mapping of this process or of another process of this
/// user; null with ERROR_FILE_NOT_FOUND when there is none, or
/// ERROR_ACCESS_DENIED when it is not private to this user.
HANDLE OpenFileMappingA(DWORD access, BOOL inherit, LPCSTR name);
#define CreateFileMapping CreateFileMappingA
#define OpenFileMapping OpenFileMappingA

/// Maps bytes of a mapping from an offset that is a multiple of the
/// allocation granularity (GetSystemInfo: 65536), else null with
/// ERROR_MAPPED_ALIGNMENT; 0 bytes map to the end. A view past the end, or
/// one that writes a mapping made read-only, fails with
/// ERROR_ACCESS_DENIED. FILE_MAP_COPY gives a view whose writes stay in it.
/// A view keeps its mapping alive after the mapping's handles are closed.
LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);
/// Takes an address that MapViewOfFile returned; other addresses fail with
/// ERROR_INVALID_ADDRESS.
BOOL UnmapViewOfFile(LPCVOID address);
/// Writes a view's changes to its file (nothing to do for shared memory).
BOOL FlushViewOfFile(LPCVOID address, SIZE_T bytes);

#define MEM_COMMIT 0x1000
#define MEM_MAPPED 0x40000

typedef struct _MEMORY_BASIC_INFORMATION
{
    LPVOID BaseAddress;
    LPVOID AllocationBase;
    DWORD AllocationProtect;
    SIZE_T RegionSize;
    DWORD State;
    DWORD Protect;
    DWORD Type;
} MEMORY_BASIC_INFORMATION, *PMEMORY_BASIC_INFORMATION;

/// Describes the view that holds an address: its start and length (so a
/// view of 0 bytes tells how long its mapping really is). Only views of
/// MapViewOfFile are known; other addresses give 0 with
/// ERROR_INVALID_PARAMETER, as does a too small `length`.
SIZE_T VirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION info, SIZE_T length);
