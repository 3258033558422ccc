// Version resources: the `VERSIONINFO` block of a module and queries into it.
//
// The resource compiler reads the #defines above the RC_INVOKED guard, so
// scripts can use them; the rest is for C++ only.
//
// Block layout (type RT_VERSION, id VS_VERSION_INFO). Every node is
//     WORD length       bytes of the node with its children
//     WORD valueLength  bytes of the value (for a text, its characters
//                       with the terminator: texts are 8-bit)
//     WORD type         1 text, 0 binary
//     key               8-bit text with its terminator
//     padding to 4 bytes from the start of the block
//     value, then each child padded to 4 bytes
// The root's key is "VS_VERSION_INFO" and its value a VS_FIXEDFILEINFO.
// Under it, "StringFileInfo" holds one node per string table, named by
// language and code page as 8 hex digits ("040904b0"), with the texts; and
// "VarFileInfo" holds "Translation", pairs of `WORD` values (language, code page).
#pragma once

#define VS_VERSION_INFO 1
#define VS_FILE_INFO 16
#define VS_FFI_SIGNATURE 0xFEEF04BDL
#define VS_FFI_STRUCVERSION 0x00010000L
#define VS_FFI_FILEFLAGSMASK 0x0000003FL

#define VS_FF_DEBUG 0x00000001L
#define VS_FF_PRERELEASE 0x00000002L
#define VS_FF_PATCHED 0x00000004L
#define VS_FF_PRIVATEBUILD 0x00000008L
#define VS_FF_INFOINFERRED 0x00000010L
#define VS_FF_SPECIALBUILD 0x00000020L

#define VOS_UNKNOWN 0x00000000L
#define VOS_DOS 0x00010000L
#define VOS_NT 0x00040000L
#define VOS__WINDOWS32 0x00000004L
#define VOS_DOS_WINDOWS32 0x00010004L
#define VOS_NT_WINDOWS32 0x00040004L

#define VFT_UNKNOWN 0x00000000L
#define VFT_APP 0x00000001L
#define VFT_DLL 0x00000002L
#define VFT_DRV 0x00000003L
#define VFT_FONT 0x00000004L
#define VFT_VXD 0x00000005L
#define VFT_STATIC_LIB 0x00000007L
#define VFT2_UNKNOWN 0x00000000L

#ifndef RC_INVOKED

#include "platform/windef.h"

typedef UINT* PUINT;

typedef struct tagVS_FIXEDFILEINFO
{
    DWORD dwSignature; // VS_FFI_SIGNATURE
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;

/// Size of the version block of a module file (a name as GetModuleFileName
/// gives it, or one LoadLibrary accepts); 0 with the last error set when
/// the file has no valid block. `handle` receives 0. A file that is not
/// loaded is loaded for the call (its entry runs) and released again.
DWORD GetFileVersionInfoSizeA(LPCSTR file, LPDWORD handle);
/// Copies the version block into `data`; FALSE (ERROR_INSUFFICIENT_BUFFER)
/// when `size` cannot hold the whole block. `handle` is ignored.
BOOL GetFileVersionInfoA(LPCSTR file, DWORD handle, DWORD size, LPVOID data);
/// Finds a value in a block: "\\" the VS_FIXEDFILEINFO,
/// "\\VarFileInfo\\Translation" the (language, code page) pairs,
/// "\\StringFileInfo\\<8 hex digits>\\<name>" a text. Keys compare without
/// regard to case. `length` receives bytes, or characters with the
/// terminator for a text. The block's extent is its root length (and the
/// resource it lies in, when it is one); a block that is damaged anywhere
/// answers FALSE with ERROR_INVALID_DATA, a missing key FALSE with
/// ERROR_RESOURCE_NAME_NOT_FOUND.
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT length);

#define GetFileVersionInfoSize GetFileVersionInfoSizeA
#define GetFileVersionInfo GetFileVersionInfoA
#define VerQueryValue VerQueryValueA

#endif // RC_INVOKED
