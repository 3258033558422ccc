// RedirectionFile: where files of given kinds are looked for when they are
// not where their names say, and where new ones of that kind belong.
//
// Items pair a mask with folders. Text form, one item a line:
//
//   *.mrp = /home/me/projects
//   *.tif;*.jpg = /data/textures;/data/more textures
//   *.* = /data
//
// The mask may hold several patterns separated by ';' (FileSystem::Match
// rules: '*', '?', case of letters ignored). Folders are separated by ';'
// and may use '\' (taken as '/'). Empty lines and lines starting with '#'
// are skipped. A relative folder is taken from the project folder.
//
// Looking a name up (locate): a relative name is tried in the project folder
// first, then as it stands; then its name part is tried in every folder of
// every item whose mask matches it, items and folders in order. Each try
// accepts a name that differs only in the case of letters, as names stored
// on a case-blind file system often do. Placing a
// name that exists nowhere (get_name): a bare name goes into the first
// folder of the first matching item; a relative path into the project
// folder; anything else stays.
//
// The object locks itself, so lookups may run on any thread.
#pragma once

#include "base/GString.h"

#include <vector>

class RedirectionItem
{
public:
    RedirectionItem() = default;
    RedirectionItem(const char* mask, std::vector<GString> folders);

    /// True when the name part of `name` matches one of the patterns.
    bool match(const char* name) const;
    const GString& getMask() const { return m_mask; }
    int getFolderCount() const { return int(m_folders.size()); }
    /// Folder i with a trailing separator; empty when out of range.
    GString getFolder(int i) const;
    const std::vector<GString>& getFolders() const { return m_folders; }
    std::vector<GString>& folders() { return m_folders; }

private:
    GString m_mask;
    std::vector<GString> m_folders;
};

class RedirectionFile
{
public:
    RedirectionFile();
    /// The topic "Redirection" of an initialisation file; the file's folder
    /// becomes the project folder.
    explicit RedirectionFile(const char* iniFile);
    RedirectionFile(const RedirectionFile& other);
    RedirectionFile& operator=(const RedirectionFile& other);
    ~RedirectionFile();

    /// Reads items from the text form, after dropping the present ones when
    /// `replace` is true. False when a line could not be understood (the
    /// others are still taken).
    bool load_from_string(const char* text, bool replace = true);
    /// The text form of the items.
    GString save_to_string() const;

    /// Sets the folder for the items of exactly this mask: with `add` false
    /// the folder becomes the item's only one, with true it is put first.
    /// A new item goes before the catch-all items ("*", "*.*") so that they
    /// do not hide it.
    void update_redirection(const char* mask, const char* folder, bool add = false);
    /// Removes the item of exactly this mask.
    bool remove_redirection(const char* mask);
    void empty();

    int getCount() const;
    /// A copy of item i (empty when out of range).
    RedirectionItem getItem(int i) const;
    std::vector<RedirectionItem> getItems() const;
    /// Index of the first item whose mask matches the name, -1 when none.
    int match(const char* name) const;

    /// Folder against which relative names resolve; empty when none.
    void setProjectFolder(const char* folder);
    GString getProjectFolder() const;

    /// The existing file the name stands for; false when none is found.
    bool locate(const char* name, GString& found) const;
    /// The name as redirected: the existing file it stands for, else the
    /// place where it belongs. Flag bit 1: made absolute.
    GString get_name(const char* name, int flag = 0) const;

private:
    struct Data;
    Data* m_data;
};
