// Basic Win32 types under their familiar names. Sizes follow 32-bit
// Windows where values reach files or peers: `DWORD`, `LONG`, `UINT` are 32 bits.
#pragma once

#include <cstddef>
#include <cstdint>

// Maps the Win32 type names onto fixed-width and pointer-sized C++ types, so that code written for
// Windows keeps its record sizes and integer arithmetic on other platforms. Integers that carry
// pointers or handles use the pointer-wide types, while the 32-bit names stay 32 bits even in a
// 64-bit build. Handles are pointers to otherwise unused structs, which lets the compiler tell
// most kinds apart. The macros at the end pack small values into words and take them apart again
// by masking and shifting.
typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef uint32_t DWORD;
// Built on int32_t because plain long is 64 bits on many 64-bit Unix systems, which would change
// the layout of RECT, POINT and other records.
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef unsigned int UINT;
typedef int INT;
typedef char CHAR;
typedef char TCHAR;
typedef short SHORT;
typedef unsigned short USHORT;
typedef float FLOAT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef uintptr_t ULONG_PTR;
typedef intptr_t LONG_PTR;
typedef ULONG_PTR DWORD_PTR;
// Pointer-wide, since messages pass addresses in these; storing one in a DWORD or LONG would cut
// off the upper half in a 64-bit build.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char* LPTSTR;
typedef const char* LPCTSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef DWORD* LPDWORD;
typedef BYTE* LPBYTE;
typedef LONG HRESULT;
typedef WORD ATOM;
typedef DWORD COLORREF;

typedef void* HANDLE;
typedef HANDLE* LPHANDLE;
typedef const WORD* LPCWORD;
typedef WORD* LPWORD;
typedef LONG* LPLONG;
typedef int* LPINT;
typedef BOOL* LPBOOL;
typedef WORD LANGID;

#define WINAPI
#define CALLBACK
#define APIENTRY

// The halves overlay QuadPart correctly only on a little-endian machine, where LowPart comes first
// in memory.
typedef union _LARGE_INTEGER
{
    struct
    {
        DWORD LowPart;
        LONG HighPart;
    };
    LONGLONG QuadPart;
} LARGE_INTEGER;

typedef union _ULARGE_INTEGER
{
    struct
    {
        DWORD LowPart;
        DWORD HighPart;
    };
    ULONGLONG QuadPart;
} ULARGE_INTEGER, *PULARGE_INTEGER;

// Distinct handle types, as with STRICT on Windows.
#define MRV_DECLARE_HANDLE(name)                                                                   \
    struct name##__                                                                                \
    {                                                                                              \
        int unused;                                                                                \
    };                                                                                             \
    typedef struct name##__* name

// Each use makes its own struct type, so passing an HWND where an HDC is expected fails to
// compile.
MRV_DECLARE_HANDLE(HINSTANCE);
typedef HINSTANCE HMODULE;
MRV_DECLARE_HANDLE(HWND);
MRV_DECLARE_HANDLE(HDC);
MRV_DECLARE_HANDLE(HGLRC);
MRV_DECLARE_HANDLE(HMENU);
MRV_DECLARE_HANDLE(HICON);
typedef HICON HCURSOR;
MRV_DECLARE_HANDLE(HKEY);
typedef HKEY* PHKEY;
MRV_DECLARE_HANDLE(HACCEL);
MRV_DECLARE_HANDLE(HRSRC);
MRV_DECLARE_HANDLE(HHOOK);
// As a void pointer it accepts a bitmap, pen, brush or font handle without a cast, but C++ needs a
// cast to turn it back.
typedef HANDLE HGDIOBJ;
MRV_DECLARE_HANDLE(HBITMAP);
MRV_DECLARE_HANDLE(HPALETTE);
MRV_DECLARE_HANDLE(HPEN);
MRV_DECLARE_HANDLE(HBRUSH);
MRV_DECLARE_HANDLE(HFONT);
MRV_DECLARE_HANDLE(HRGN);
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;

// Needs only 4-byte alignment, so join the halves through ULARGE_INTEGER rather than casting the
// address to a 64-bit pointer.
typedef struct _FILETIME
{
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *PFILETIME, *LPFILETIME;

typedef struct tagPOINT
{
    LONG x;
    LONG y;
} POINT, *LPPOINT;

typedef struct tagSIZE
{
    LONG cx;
    LONG cy;
} SIZE, *LPSIZE;

typedef struct tagRECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct tagMSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *LPMSG;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#define MAKEWORD(a, b)                                                                             \
    ((WORD)(((BYTE)((DWORD_PTR)(a)&0xff)) | ((WORD)((BYTE)((DWORD_PTR)(b)&0xff))) << 8))
// The high half is shifted as a DWORD, so bit 15 of b can reach bit 31 without signed overflow.
// MAKELONG(0, 0x8000) is therefore negative, and widening it directly to 64 bits would extend the
// sign.
#define MAKELONG(a, b)                                                                             \
    ((LONG)(((WORD)((DWORD_PTR)(a)&0xffff)) | ((DWORD)((WORD)((DWORD_PTR)(b)&0xffff))) << 16))
#define LOWORD(l) ((WORD)((DWORD_PTR)(l)&0xffff))
#define HIWORD(l) ((WORD)(((DWORD_PTR)(l) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)((DWORD_PTR)(w)&0xff))
#define HIBYTE(w) ((BYTE)(((DWORD_PTR)(w) >> 8) & 0xff))
// Red is in the lowest byte: RGB(0x11, 0x22, 0x33) gives 0x00332211.
#define RGB(r, g, b)                                                                               \
    ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))
#define MAKEINTRESOURCE(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
// Tells an id from a real string pointer: MAKEINTRESOURCE leaves only the low 16 bits set, so such
// a value must never be dereferenced. A null pointer also counts as an id.
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)

#define INFINITE 0xFFFFFFFFu
#define MAX_PATH 260

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3
