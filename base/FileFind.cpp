#include "base/FileFind.h"

#include "base/FileSystem.h"
#include "base/GFile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/fileapi.h"

namespace
{
bool LessNoCase(const GString& a, const GString& b)
{
    int r = a.compareNoCase(b);
    return r != 0 ? r < 0 : std::strcmp(a, b) < 0;
}
} // namespace

FileFind::FileFind(const char* mask, int attributes, bool fullPaths)
{
    std::string m = GFile::Normalize(mask).str();
    size_t slash = m.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : m.substr(0, slash + 1);
    std::string pattern = slash == std::string::npos ? m : m.substr(slash + 1);
    if (pattern.empty())
        pattern.assign(1, '*');
    if ((attributes & FilesAndFolders) == 0)
        return;

    // Every entry, matched here by the file system's own rules.
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return;
    std::string prefix = folder;
    if (fullPaths && prefix.empty())
        prefix = FileSystem::GetCurrentDirectory().str();
    do
    {
        const char* name = entry.cFileName;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        if (!FileSystem::Match(name, pattern.c_str()))
            continue;
        bool isFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (!(attributes & (isFolder ? Folders : Files)))
            continue;
        m_entries.push_back(Entry{GString(name), isFolder});
    } while (FindNextFileA(find, &entry));
    FindClose(find);

    std::sort(m_entries.begin(), m_entries.end(),
              [](const Entry& a, const Entry& b) { return LessNoCase(a.name, b.name); });
    if (fullPaths)
        for (Entry& e : m_entries)
            e.name = GString(prefix) + e.name;
}

FileFind::~FileFind() = default;

bool FileFind::next(GString& name, bool* folder)
{
    if (!found())
        return false;
    name = m_entries[m_index].name;
    if (folder)
        *folder = m_entries[m_index].folder;
    ++m_index;
    return true;
}

bool FileFind::isDirectory() const
{
    return found() && m_entries[m_index].folder;
}

const GString& FileFind::name() const
{
    static const GString none;
    return found() ? m_entries[m_index].name : none;
}

void FileFind::advance()
{
    if (found())
        ++m_index;
}
