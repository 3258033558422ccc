// FileFind: the entries of one folder whose names match a mask.
//
//   FileFind find(folder + "*.tif", FileFind::Files, true);
//   for (GString name; find.next(name);) ...
//
// The mask is a folder (optional) and a name pattern (FileSystem::Match:
// '*', '?', case of letters ignored, "*.*" takes every name). Attributes:
// 1 files, 2 folders, 3 both. With `fullPaths` the names come with the
// mask's folder in front (the current folder when the mask has none);
// otherwise they are bare names. The entries "." and ".." are never
// reported. Symbolic links count as what they point to; broken ones as
// files. Names come sorted without regard to case; the whole folder is
// read at construction, so changes made while iterating do not disturb it.
#pragma once

#include "base/GString.h"

#include <vector>

class FileFind
{
public:
    enum Attributes
    {
        Files = 1,
        Folders = 2,
        FilesAndFolders = 3,
    };

    FileFind(const char* mask, int attributes = Files, bool fullPaths = false);
    ~FileFind();

    /// The next name (and whether it is a folder); false when there are
    /// no more.
    bool next(GString& name, bool* folder = nullptr);

    /// Cursor form: found() while a current entry exists, advance() moves on.
    bool found() const { return m_index < m_entries.size(); }
    explicit operator bool() const { return found(); }
    const GString& name() const;
    bool isDirectory() const;
    void advance();
    FileFind& operator++()
    {
        advance();
        return *this;
    }

    int getCount() const { return int(m_entries.size()); }
    /// Starts again from the first entry.
    void rewind() { m_index = 0; }

private:
    struct Entry
    {
        GString name;
        bool folder;
    };
    std::vector<Entry> m_entries;
    size_t m_index = 0;
};
