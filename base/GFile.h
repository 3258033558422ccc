// GFile: a file or folder path, kept as text.
//
// Folders are separated by '/'. Names stored by the Windows versions of the
// program use '\'; every path given to a GFile has them turned into '/'.
// A drive prefix such as "C:/" is kept and counts as absolute, so that the
// redirection can still find such a file by its name.
//
// Parts of a path "dir/sub/name.ext":
//   get_directory() "dir/sub/"   (with the separator, empty without folder)
//   get_name()      "name.ext"   (also just_name())
//   get_extension() ".ext"       (from the last dot of the name; a leading
//                                 dot, as in ".profile", starts no extension)
// Comparisons ignore the case of ASCII letters and spelling differences such
// as "a//b" or "a/./b".
#pragma once

#include "base/GString.h"

class opstream;
class ipstream;

class GFile : public GString
{
public:
    GFile() = default;
    GFile(const char* path);
    GFile(const GString& path);
    GFile(const std::string& path);
    /// The name in the folder (a separator is put between when missing).
    GFile(const char* folder, const char* name);

    GFile& operator=(const char* path);
    GFile& operator=(const GString& path);

    /// The last part of the path: the name with its extension.
    GString get_name() const;
    /// The same as get_name: the file part without the folders.
    GString just_name() const;
    /// The folder part with its trailing separator; empty without folder.
    GString get_directory() const;
    /// The extension with its dot (".tif"), empty when the name has none.
    GString get_extension() const;

    GFile& remove_extension();
    /// Replaces (or adds) the extension; "tif" and ".tif" are both accepted.
    GFile& replace_extension(const char* extension);
    /// Appends an extension; a dot is put before it when it has none.
    GFile& add_extension(const char* extension);
    /// Replaces the name part, keeping the folder.
    GFile& replace_name(const char* name);
    /// Appends a name (or relative path) as a new last part.
    GFile& add_name(const char* name);

    bool is_absolute() const;
    bool is_empty() const { return isEmpty(); }
    /// True when a file or folder of that name exists.
    bool exists() const;
    bool is_directory() const;

    /// Makes the path absolute, against `base` when given (a relative base
    /// is taken from the current folder), else against the current folder,
    /// and removes "." and ".." parts.
    GFile& expand(const char* base = nullptr);
    /// Makes the path relative to `folder` when it lies inside it; returns
    /// true when it did. Paths elsewhere stay as they are.
    bool shrink(const char* folder);
    /// Looks the file up through the redirection file (fpbase) when it is
    /// not where the path says; returns whether it exists afterwards.
    bool redirect();

    /// 0 when both name the same path (case of letters and spelling aside),
    /// else the order of the two spellings.
    int compare(const char* other) const;
    /// True when both name the same file once made absolute.
    bool equals_to(const char* other) const;
    bool operator==(const GFile& other) const { return compare(other) == 0; }
    bool operator!=(const GFile& other) const { return compare(other) != 0; }
    bool operator==(const GString& other) const { return compare(other.c_str()) == 0; }
    bool operator!=(const GString& other) const { return compare(other.c_str()) != 0; }
    bool operator==(const char* other) const { return compare(other) == 0; }
    bool operator!=(const char* other) const { return compare(other) != 0; }

    /// The path with '\' turned into '/'.
    static GString Normalize(const char* path);
    /// The path with "." and ".." parts and doubled separators removed
    /// (text only, the file system is not asked).
    static GString Canonical(const char* path);
    static bool IsAbsolute(const char* path);
};

/// The stream form: the path as a string.
opstream& operator<<(opstream& out, const GFile& file);
ipstream& operator>>(ipstream& in, GFile& file);
