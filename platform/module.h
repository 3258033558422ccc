// Modules (shared libraries and the program) and their string tables.
// A module handle is the load address of the library, as on Windows.
#pragma once

#include "platform/windef.h"

/// Handle of the module that contains the given address (code or data).
HMODULE MrvModuleOfAddress(const void* address);

/// The module handle of a loaded library by file name, or of the program
/// itself for a null name; null when no such module is loaded.
HMODULE GetModuleHandleA(LPCSTR name);
#define GetModuleHandle GetModuleHandleA

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
#define GetModuleFileName GetModuleFileNameA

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
