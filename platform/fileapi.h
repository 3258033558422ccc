// Files, folders, file search, the current and temporary folders and the
// environment.
//
// Paths are taken as the caller gives them ('/' separates folders; nothing
// is converted). File handles are closed with CloseHandle, search handles
// with FindClose.
//
// Differences from the desktop system this layer follows:
// - share modes are accepted and not enforced: processes that must exclude
//   each other take a lock with LockFileEx;
// - a lock covers the whole file whatever range is given, and binds every
//   handle that takes a lock (in this process or another), not plain reads
//   and writes;
// - names match patterns without regard to ASCII case, as on the desktop
//   system, though the file system itself tells case apart;
// - the unsuffixed macros (CreateFile, DeleteFile...) are not defined: call
//   the A forms, so that members of the same names elsewhere stay intact.
#pragma once

#include "platform/kernel.h"

// ---- errors of files ---------------------------------------------------------
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_NOT_SAME_DEVICE 17L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_WRITE_PROTECT 19L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_LOCK_VIOLATION 33L
#define ERROR_HANDLE_EOF 38L
#define ERROR_FILE_EXISTS 80L
#define ERROR_BROKEN_PIPE 109L
#define ERROR_DISK_FULL 112L
#define ERROR_INVALID_NAME 123L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_NOT_LOCKED 158L
#define ERROR_ENVVAR_NOT_FOUND 203L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_NO_DATA 232L
#define ERROR_DIRECTORY 267L

#ifndef MAXDWORD
#define MAXDWORD 0xffffffffu
#endif
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

// ---- opening -----------------------------------------------------------------
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u

#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_DEVICE 0x00000040 // a device, pipe or socket
#define FILE_ATTRIBUTE_NORMAL 0x00000080
/// A file of passing use; it changes nothing here.
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
/// The file is gone once its handles are closed: its name is unlinked at
/// once, so that no other process opens it by its name. A link, or a file
/// that is not the caller's own or has another name, is refused with
/// ERROR_ACCESS_DENIED.
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000

/// Opens a folder (as a handle for GetFileInformationByHandle); without it a
/// folder is refused with ERROR_ACCESS_DENIED.
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000

/// Opens or makes a file. Access 0 opens for queries only. CREATE_ALWAYS and
/// OPEN_ALWAYS set ERROR_ALREADY_EXISTS when the file was there; CREATE_NEW
/// fails with ERROR_FILE_EXISTS then. A missing file gives
/// ERROR_FILE_NOT_FOUND, a missing folder on the way ERROR_PATH_NOT_FOUND.
/// New files get read and write permission for all, less the process's mask.
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creation, DWORD flagsAndAttributes, HANDLE templateFile);

// ---- reading and writing -------------------------------------------------------
typedef struct _OVERLAPPED
{
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    union
    {
        struct
        {
            DWORD Offset;
            DWORD OffsetHigh;
        };
        LPVOID Pointer;
    };
    HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

/// Reads up to `count` bytes; from a file until the count or its end (0 bytes
/// read and TRUE at the end), from a pipe what is there (at least one byte;
/// FALSE with ERROR_BROKEN_PIPE once the writer has gone). With an
/// OVERLAPPED structure a file is read at its Offset/OffsetHigh and the
/// file pointer is left after the bytes read; pipes and devices without
/// byte offsets ignore the offset. Only the offset is used: the call
/// returns when done.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read, LPOVERLAPPED overlapped);
/// Writes all `count` bytes (FALSE with ERROR_DISK_FULL when the disk is
/// full); with an OVERLAPPED structure at its offset, as ReadFile. A pipe
/// whose reader has gone gives ERROR_NO_DATA (no signal ends the process).
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED overlapped);

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

/// Moves the file pointer; a place before the start fails with
/// ERROR_NEGATIVE_SEEK. Past the end is allowed: a write there grows the file.
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPointer, DWORD method);
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
/// Cuts or grows the file to the file pointer.
BOOL SetEndOfFile(HANDLE file);
/// Brings the file's data and size to the disk.
BOOL FlushFileBuffers(HANDLE file);

typedef struct _BY_HANDLE_FILE_INFORMATION
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD dwVolumeSerialNumber;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD nNumberOfLinks;
    DWORD nFileIndexHigh;
    DWORD nFileIndexLow;
} BY_HANDLE_FILE_INFORMATION, *LPBY_HANDLE_FILE_INFORMATION;

/// The volume and the file index together name the file itself, whatever
/// path reached it.
BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information);

// ---- locks -------------------------------------------------------------------
#define LOCKFILE_FAIL_IMMEDIATELY 0x00000001
#define LOCKFILE_EXCLUSIVE_LOCK 0x00000002

/// Locks the file (see above: the whole file) shared or, with
/// LOCKFILE_EXCLUSIVE_LOCK, exclusively; waits for other holders unless
/// LOCKFILE_FAIL_IMMEDIATELY, which fails with ERROR_LOCK_VIOLATION. A handle
/// holds one lock at a time (a second is ERROR_LOCK_VIOLATION); the lock ends
/// with UnlockFileEx or when the handle is closed.
BOOL LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD bytesLow, DWORD bytesHigh,
                LPOVERLAPPED overlapped);
/// ERROR_NOT_LOCKED when the handle holds no lock.
BOOL UnlockFileEx(HANDLE file, DWORD reserved, DWORD bytesLow, DWORD bytesHigh,
                  LPOVERLAPPED overlapped);

// ---- whole files ---------------------------------------------------------------
/// A folder is refused with ERROR_ACCESS_DENIED.
BOOL DeleteFileA(LPCSTR path);

/// Makes the file `name` in `folder` for writing, the folder opened as the
/// base of the name: exclusive (a file or link of that name fails with
/// ERROR_FILE_EXISTS) and never through a link, the folder's own included.
/// A name that is empty, ".", "..", holds a separator or a control
/// character fails with ERROR_INVALID_NAME.
HANDLE CreateNewFileInFolderA(LPCSTR folder, LPCSTR name);
/// Removes the regular files and the links directly in the folder (a link
/// as a link, never what it names); folders and their contents stay. The
/// number removed, or -1 when the folder cannot be opened (GetLastError).
LONG RemoveFilesOfFolderA(LPCSTR folder);

/// Makes one folder (its parent must exist); ERROR_ALREADY_EXISTS when the
/// name is taken. The security attributes are not used.
BOOL CreateDirectoryA(LPCSTR path, void* security);
/// Removes an empty folder; FALSE when it cannot (GetLastError).
BOOL RemoveDirectoryA(LPCSTR path);

#define MOVEFILE_REPLACE_EXISTING 0x00000001

/// Renames a file or folder. With MOVEFILE_REPLACE_EXISTING an existing file
/// at `to` is replaced in one step: a reader sees either the old file or the
/// new one, never none. Without it an existing `to` fails with
/// ERROR_ALREADY_EXISTS. Another file system gives ERROR_NOT_SAME_DEVICE.
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags);

// ---- attributes ----------------------------------------------------------------
/// Attributes of a file or folder (links followed); INVALID_FILE_ATTRIBUTES
/// with ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND when there is none.
/// Names starting with '.' are hidden; files nobody may write read-only.
DWORD GetFileAttributesA(LPCSTR path);

typedef enum _GET_FILEEX_INFO_LEVELS
{
    GetFileExInfoStandard
} GET_FILEEX_INFO_LEVELS;

typedef struct _WIN32_FILE_ATTRIBUTE_DATA
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
} WIN32_FILE_ATTRIBUTE_DATA, *LPWIN32_FILE_ATTRIBUTE_DATA;

BOOL GetFileAttributesExA(LPCSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID information);

// ---- search --------------------------------------------------------------------
typedef struct _WIN32_FIND_DATAA
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;

/// Finds the entries of a folder whose names match the last part of `pattern`
/// ('*' any run of characters, '?' one character; "name.*" also matches
/// "name" without an extension). The folder's "." and ".." entries come
/// too when they match. INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when
/// nothing matches, ERROR_PATH_NOT_FOUND when the folder does not exist.
/// The entries are those present at this call.
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
/// FALSE with ERROR_NO_MORE_FILES after the last entry.
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
BOOL FindClose(HANDLE find);
/// Whether a name matches one pattern by the rules of FindFirstFileA (the
/// whole text of `name` is matched; no list of patterns).
BOOL PathMatchSpecA(LPCSTR name, LPCSTR pattern);

// ---- folders -------------------------------------------------------------------
/// Copies the current folder (without a closing '/') and returns its
/// length; when the buffer is too small, returns the size it needs
/// including the terminating NUL and copies nothing.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
BOOL SetCurrentDirectoryA(LPCSTR path);
/// The absolute form of `name`: a relative name is taken from the current
/// folder, "." and ".." parts and repeated '/' are resolved by the text alone
/// (the file need not exist). Returns as GetCurrentDirectoryA; *filePart
/// (when asked) points at the last part in the buffer, null when the name
/// ends with '/'. 0 with ERROR_INVALID_NAME for an empty name.
DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* filePart);
/// The same into `absolute` (malloc'ed when null, to be freed by the
/// caller); null when it does not fit in `size` bytes.
char* _fullpath(char* absolute, const char* relative, size_t size);
/// The folder for temporary files, absolute and ending with '/': TMPDIR when
/// it names a folder, else /tmp. Returns as GetCurrentDirectoryA.
DWORD GetTempPathA(DWORD size, LPSTR buffer);
/// With `unique` 0: makes a new, empty file "<path><prefix>XXXX.tmp" (the
/// first three characters of the prefix, XXXX a hexadecimal number) that did
/// not exist before, readable and writable by its owner only, and copies its
/// name into `name` (MAX_PATH bytes). With another `unique`: only the name of
/// that number, no file. The number used; 0 on failure (GetLastError).
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR name);
/// The bytes of the file system holding `folder` that the caller may use,
/// its whole size and its free bytes (any may be null); FALSE with the error
/// set when the folder cannot be examined.
BOOL GetDiskFreeSpaceExA(LPCSTR folder, PULARGE_INTEGER available, PULARGE_INTEGER total,
                         PULARGE_INTEGER free);
/// Makes a new folder "<path><prefix>XXXXXX" (XXXXXX chosen so that it did
/// not exist before), open to its owner only, and copies its name, ending
/// with '/', into `name` (MAX_PATH bytes). FALSE on failure (GetLastError).
BOOL MrvCreatePrivateFolder(LPCSTR path, LPCSTR prefix, LPSTR name);

// ---- environment ---------------------------------------------------------------
/// Copies a variable's value and returns its length; when the buffer is too
/// small, returns the size it needs including the NUL. 0 with
/// ERROR_ENVVAR_NOT_FOUND when the variable is not set.
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
/// Sets a variable of this process (and of the processes it starts); a
/// null value removes it.
BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value);
/// The whole environment as "name=value" strings one after another, each
/// ending with a NUL, the block with a second NUL. Give it back with
/// FreeEnvironmentStringsA.
LPSTR GetEnvironmentStringsA();
BOOL FreeEnvironmentStringsA(LPSTR block);
