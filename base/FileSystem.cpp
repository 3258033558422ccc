#include "base/FileSystem.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
GString WithSeparator(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return GString(folder);
}

inline unsigned char Fold(unsigned char c)
{
    return c < 128 ? static_cast<unsigned char>(std::tolower(c)) : c;
}

// Iterative wildcard match; '*' backtracks to its last position only, so
// the cost stays within length(name) * length(pattern).
bool WildMatch(const char* name, const char* pattern)
{
    const char* starP = nullptr;
    const char* starN = nullptr;
    while (*name)
    {
        if (*pattern == '*')
        {
            starP = ++pattern;
            starN = name;
        }
        else if (*pattern == '?' || (*pattern && Fold(*pattern) == Fold(*name)))
        {
            ++pattern;
            ++name;
        }
        else if (starP)
        {
            pattern = starP;
            name = ++starN;
        }
        else
            return false;
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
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
    const char* env = std::getenv("TMPDIR");
    std::string folder = env && *env ? env : "/tmp";
    if (!IsDirectory(folder.c_str()))
    {
        if (folder == "/tmp" || !IsDirectory("/tmp"))
            return GString();
        folder = "/tmp";
    }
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
    return folder && *folder && ::chdir(folder) == 0;
}

GString FileSystem::GetProgramDirectory()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return GetCurrentDirectory();
    return WithSeparator(exe.parent_path().string());
}

bool FileSystem::Exists(const char* path)
{
    struct stat st;
    return path && *path && ::stat(path, &st) == 0;
}

bool FileSystem::IsDirectory(const char* path)
{
    struct stat st;
    return path && *path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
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
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    std::string match;
    while (struct dirent* entry = ::readdir(dir))
        if (GString(entry->d_name).compareNoCase(name.c_str()) == 0 &&
            (match.empty() || std::strcmp(entry->d_name, match.c_str()) < 0))
            match = entry->d_name; // the first in byte order when several
    ::closedir(dir);
    if (match.empty())
        return false;
    found = GString(folder + match);
    return true;
}

int64_t FileSystem::GetFileSize(const char* path)
{
    struct stat st;
    if (!path || !*path || ::stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return int64_t(st.st_size);
}

bool FileSystem::Remove(const char* path)
{
    if (!path || !*path)
        return false;
    std::error_code ec;
    fs::remove(path, ec);
    struct stat st;
    return ::lstat(path, &st) != 0;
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
    if (!name || !pattern)
        return false;
    if (WildMatch(name, pattern))
        return true;
    // "name.*" also stands for "name" without any extension.
    size_t n = std::strlen(pattern);
    if (n >= 2 && pattern[n - 2] == '.' && pattern[n - 1] == '*' && !std::strchr(name, '.'))
        return WildMatch(name, std::string(pattern, n - 2).c_str());
    return false;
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
