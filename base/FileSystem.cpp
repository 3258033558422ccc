#include "base/FileSystem.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/fileapi.h"
#include "platform/module.h"

namespace fs = std::filesystem;

namespace
{
GString WithSeparator(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return GString(folder);
}

const char* LastPart(const char* path)
{
    const char* part = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            part = p + 1;
    return part;
}
} // namespace

GString FileSystem::GetTemporaryDirectory()
{
    char buffer[MAX_PATH * 4];
    DWORD n = GetTempPathA(sizeof buffer, buffer);
    if (n == 0 || n >= sizeof buffer || !IsDirectory(buffer))
        return GString();
    std::string folder(buffer, n);
    std::error_code ec;
    fs::path absolute = fs::absolute(folder, ec);
    return WithSeparator(ec ? folder : absolute.lexically_normal().string());
}

GString FileSystem::GetCurrentDirectory()
{
    std::error_code ec;
    fs::path p = fs::current_path(ec);
    return ec ? GString() : WithSeparator(p.string());
}

bool FileSystem::SetCurrentDirectory(const char* folder)
{
    return folder && *folder && SetCurrentDirectoryA(folder);
}

GString FileSystem::GetProgramDirectory()
{
    char exe[MAX_PATH * 16];
    DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
    if (n == 0 || n >= sizeof exe - 1)
        return GetCurrentDirectory();
    return WithSeparator(fs::path(std::string(exe, n)).parent_path().string());
}

bool FileSystem::Exists(const char* path)
{
    return path && *path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

bool FileSystem::IsDirectory(const char* path)
{
    if (!path || !*path)
        return false;
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileSystem::IsRegularFile(const char* path)
{
    if (!path || !*path)
        return false;
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

bool FileSystem::FindNoCase(const char* path, GString& found)
{
    if (!path || !*path)
        return false;
    if (Exists(path))
    {
        found = path;
        return true;
    }
    std::string p = path;
    size_t slash = p.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
    std::string name = p.substr(folder.size());
    if (name.empty())
        return false;
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    std::string match;
    do
        if (GString(entry.cFileName).compareNoCase(name.c_str()) == 0 &&
            (match.empty() || std::strcmp(entry.cFileName, match.c_str()) < 0))
            match = entry.cFileName; // the first in byte order when several
    while (FindNextFileA(find, &entry));
    FindClose(find);
    if (match.empty())
        return false;
    found = GString(folder + match);
    return true;
}

int64_t FileSystem::GetFileSize(const char* path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!path || !*path || !GetFileAttributesExA(path, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return -1;
    return int64_t((uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

bool FileSystem::Remove(const char* path)
{
    if (!path || !*path)
        return false;
    std::error_code ec;
    fs::remove(path, ec);
    return !fs::exists(fs::symlink_status(path, ec));
}

bool FileSystem::Rename(const char* from, const char* to)
{
    if (!from || !to || !*from || !*to)
        return false;
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec;
}

bool FileSystem::CopyFile(const char* from, const char* to)
{
    if (!from || !to || !*from || !*to)
        return false;
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    return !ec;
}

bool FileSystem::CreateDirectory(const char* folder)
{
    if (!folder || !*folder)
        return false;
    std::error_code ec;
    fs::create_directories(folder, ec);
    return IsDirectory(folder);
}

bool FileSystem::Match(const char* name, const char* pattern)
{
    if (!name || !pattern)
        return false;
    return MatchText(LastPart(name), pattern);
}

bool FileSystem::MatchText(const char* name, const char* pattern)
{
    return PathMatchSpecA(name, pattern) != FALSE;
}

bool FileSystem::HasWildcards(const char* text)
{
    return text && std::strpbrk(text, "*?") != nullptr;
}

bool FileSystem::UniqueName(GString& file, char placeholder)
{
    std::string path = file.str();
    size_t nameStart = path.find_last_of('/');
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;

    std::vector<size_t> slots;
    for (size_t i = nameStart; i < path.size(); ++i)
        if (path[i] == placeholder)
            slots.push_back(i);
    if (slots.empty())
        return !path.empty() && !Exists(path.c_str());

    // Every candidate up to 10^digits, but no more than a million tries.
    uint64_t limit = 1;
    for (size_t i = 0; i < slots.size() && limit < 1000000; ++i)
        limit *= 10;
    if (limit > 1000000)
        limit = 1000000;

    std::string candidate = path;
    for (uint64_t n = 0; n < limit; ++n)
    {
        uint64_t v = n;
        for (size_t k = slots.size(); k-- > 0;)
        {
            candidate[slots[k]] = char('0' + v % 10);
            v /= 10;
        }
        if (!Exists(candidate.c_str()))
        {
            file = GString(candidate);
            return true;
        }
    }
    return false;
}

const char* FileSystem::GetParentDirectoryName()
{
    return "..";
}

const char* FileSystem::GetCurrentDirectoryName()
{
    return ".";
}

const char* FileSystem::GetDirectorySeparator()
{
    return "/";
}
