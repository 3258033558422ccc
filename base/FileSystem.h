// File-system helpers: folders, name patterns, unique names.
//
// Folder names returned here end with the directory separator, so that a
// file name can be appended directly. Name patterns use '*' (any run of
// characters) and '?' (one character) and ignore the case of ASCII letters,
// as file names on the system the program's data came from; a pattern
// ending in ".*" also accepts names without any extension ("*.*" accepts
// every name).
#pragma once

#include "base/GString.h"

#include <cstdint>

class FileSystem
{
public:
    /// The folder for temporary files (TMPDIR, else /tmp) with a trailing
    /// separator; empty when there is no usable one.
    static GString GetTemporaryDirectory();
    /// The current working folder with a trailing separator.
    static GString GetCurrentDirectory();
    static bool SetCurrentDirectory(const char* folder);
    /// The folder of the running program with a trailing separator.
    static GString GetProgramDirectory();

    /// True when a file or folder of that name exists.
    static bool Exists(const char* path);
    static bool IsDirectory(const char* path);
    /// True for a plain file: not a folder, device, pipe or socket.
    static bool IsRegularFile(const char* path);
    /// The existing entry that `path` names, found without regard to the
    /// case of its last part ("Maps/H.TIF" finds "Maps/h.tif"); the path
    /// itself when it exists. False when there is none.
    static bool FindNoCase(const char* path, GString& found);
    /// Size of a file in bytes, -1 when it cannot be had.
    static int64_t GetFileSize(const char* path);

    /// Removes a file or an empty folder; true when it is gone.
    static bool Remove(const char* path);
    static bool Rename(const char* from, const char* to);
    /// Copies a file, replacing the target; true on success.
    static bool CopyFile(const char* from, const char* to);
    /// Makes the folder and any missing parents. True when the folder is
    /// there afterwards, whether made now or before.
    static bool CreateDirectory(const char* folder);

    /// Whether the name (the last part of a path is taken) matches the pattern.
    static bool Match(const char* name, const char* pattern);
    /// The same rules over the whole text, '/' included.
    static bool MatchText(const char* text, const char* pattern);
    /// True when the text holds '*' or '?'.
    static bool HasWildcards(const char* text);

    /// Turns the runs of `placeholder` in the name part of `file` into
    /// decimal digits so that no file or folder of that name exists
    /// ("pic????.tif" -> "pic0000.tif", "pic0001.tif", ...). All placeholders
    /// of the name together form one number. A name without placeholders is
    /// accepted when it does not exist. False (and the name unchanged) when
    /// every candidate exists.
    static bool UniqueName(GString& file, char placeholder = '?');

    /// ".." : the entry that names the parent folder.
    static const char* GetParentDirectoryName();
    /// "." : the entry that names the folder itself.
    static const char* GetCurrentDirectoryName();
    /// The separator of folders in a path, "/".
    static const char* GetDirectorySeparator();
    static char GetDirectorySeparatorChar() { return '/'; }
};
