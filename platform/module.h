// Modules (shared libraries and the program) and their string tables.
// A module handle is the load address of the library, as on Windows.
//
// Entry points. A library that wants the attach and detach calls writes,
// in one of its source files:
//
//     static BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
//     {
//         ...
//         return TRUE;
//     }
//     MRV_DLL_ENTRY(DllMain)
//
// The function must have internal linkage (static or in an unnamed
// namespace), since every library names its own. The platform calls it with
// DLL_PROCESS_ATTACH after all static initialisers of the library have run:
// - for a library loaded by LoadLibrary (and the libraries it brought in),
//   before LoadLibrary returns; dependencies are attached first. FALSE from
//   the entry fails the load (the entry gets DLL_PROCESS_DETACH, the library
//   is unloaded, the error is ERROR_DLL_INIT_FAILED);
// - for the libraries linked to the program, when the program calls
//   MrvInitModules() first thing in main (LoadLibrary does it too).
// DLL_PROCESS_DETACH comes before FreeLibrary unloads the library, and at
// process exit for every library still attached, in the reverse order of
// attachment, before the static destructors of those libraries run.
// Libraries that a LoadLibrary brought in as dependencies stay loaded until
// the process ends. Thread attach and detach calls are not made.
//
// Ordinals. A library exports a function under an ordinal with
//     MRV_EXPORT_ORDINAL(14, HtmlHelpA)
// and GetProcAddress(module, `MAKEINTRESOURCE`(14)) finds it.
//
// Library names. LoadLibrary and GetModuleHandle take a path, or a file
// name that is looked for in the program's folder, the platform's folder,
// the folders of `PATH` (separated by ';' or ':') and then the system's
// library path. A name ending in ".dll", or without extension, is also
// tried as "lib<name>.so" and "<name>.so".
//
// Before a file is handed to the system loader it is checked to be an ELF shared object of this
// machine whose segments all lie within the file (the loader would fault on a file cut short). An
// exception cannot be caught inside `dlopen` (the loader's lock would stay taken), so plug-ins keep
// their static initialisers from it: `platform/tools/mrvdeferinit.py`, run on the built plug-in,
// renames its `DT_INIT_ARRAY` entries to tags of our own, and `LoadLibrary` runs that array after
// `dlopen` returned; an initialiser that throws fails the load with `ERROR_DLL_INIT_FAILED` and its
// message. A library the system keeps mapped after its last `FreeLibrary` (the thread sanitizer's
// runtime does so, as unique symbols do) keeps its initialised statics, so loaded again its entry,
// remembered, gets `DLL_PROCESS_ATTACH` again, as a fresh load's would.
#pragma once

#include "platform/windef.h"

/// Exports come back as a plain function pointer for the caller to cast to
/// the real type (a cast from void (*)() draws no warning).
typedef void(WINAPI* FARPROC)();
typedef BOOL(WINAPI* MrvDllEntryProc)(HINSTANCE module, DWORD reason, LPVOID reserved);

/// Handle of the module that contains the given address (code or data).
HMODULE MrvModuleOfAddress(const void* address);

/// The module handle of a loaded library by file name, or of the program
/// itself for a null name; null when no such module is loaded.
HMODULE GetModuleHandleA(LPCSTR name);
#define GetModuleHandle GetModuleHandleA

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
#define GetModuleFileName GetModuleFileNameA

/// Loads a library (RTLD_NOW) and attaches it; loading a library already
/// loaded counts one more reference. Null on failure (ERROR_MOD_NOT_FOUND,
/// ERROR_BAD_FORMAT for a file that is no loadable library, among them
/// files that are no shared object of this machine or are cut short,
/// ERROR_PROC_NOT_FOUND for a symbol no library supplies, or
/// ERROR_DLL_INIT_FAILED); MrvGetLoadError then says why in the loader's
/// own words.
HMODULE LoadLibraryA(LPCSTR name);
#define LoadLibrary LoadLibraryA
/// The reason the calling thread's last failed LoadLibrary gave (the
/// missing symbol, the damaged file, ...); empty when it gave none.
const char* MrvGetLoadError();
/// Drops a reference taken by LoadLibrary; the last one detaches and unloads.
BOOL FreeLibrary(HMODULE module);
/// A function of the module itself (not of its dependencies), by name or by
/// ordinal (MAKEINTRESOURCE(n)); null with ERROR_PROC_NOT_FOUND.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);

/// Attaches the libraries whose entries have been registered and not yet
/// attached; FALSE when an entry refused.
BOOL MrvInitModules();

bool MrvRegisterDllEntry(const void* anchor, MrvDllEntryProc entry);
bool MrvRegisterOrdinal(const void* anchor, WORD ordinal, FARPROC function);

#define MRV_DLL_ENTRY(function)                                                                    \
    static const bool mrvDllEntryRegistered_ =                                                     \
        MrvRegisterDllEntry(&mrvDllEntryRegistered_, function);

#define MRV_CONCAT_(a, b) a##b
#define MRV_CONCAT(a, b) MRV_CONCAT_(a, b)
#define MRV_EXPORT_ORDINAL(ordinal, function)                                                      \
    MRV_EXPORT_ORDINAL_(MRV_CONCAT(mrvOrdinal_, __LINE__), ordinal, function)
#define MRV_EXPORT_ORDINAL_(name, ordinal, function)                                               \
    static const bool name =                                                                       \
        MrvRegisterOrdinal(&name, WORD(ordinal), reinterpret_cast<FARPROC>(&function));

/// Copies string `id` of the module's string table into the buffer, cut to
/// size - 1 characters and terminated; returns the length, 0 when absent.
int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int size);
#define LoadString LoadStringA

/// One entry of a string table as resource scripts compile it.
struct MrvStringEntry
{
    UINT id;
    const char* text;
};

/// Adds entries to the string table of a module. Called by the generated
/// resource code of each library from a static initialiser.
void MrvRegisterStringTable(HINSTANCE module, const MrvStringEntry* entries, size_t count);

/// Finds a string without copying it; null when the module has no such entry.
const char* MrvFindString(HINSTANCE module, UINT id);
