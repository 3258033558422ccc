// The temporary folder and a folder in it private to the user, header-only,
// for code that may not link the platform library (the shader libraries
// that a renderer loads); GetTempPathA reports the same folder.
//
// A file that one program leaves for another of the same user (a rendered
// buffer) goes into the private folder "mrv-<user id>" of the temporary
// folder, mode 0700, and is written through a new file of its own, opened
// exclusive and without following links (mode 0600), that is then renamed
// over the old one: a reader never sees half a file, and nobody else can
// put a link where the file is to be written.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace mrv
{
/// The temporary folder with a '/' at its end: TMPDIR when that names a
/// folder, else "/tmp"; a relative TMPDIR is taken from the current folder.
inline std::string TemporaryFolder()
{
    std::string folder = "/tmp";
    if (const char* env = std::getenv("TMPDIR"); env && *env)
    {
        struct stat st;
        if (::stat(env, &st) == 0 && S_ISDIR(st.st_mode))
            folder = env;
    }
    if (folder[0] != '/')
    {
        char current[4096];
        if (::getcwd(current, sizeof current))
            folder = std::string(current) + "/" + folder;
    }
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

/// The user's private folder in the temporary folder, with a '/' at its
/// end, made (mode 0700) when missing; empty (errno set) when it cannot be
/// made or what stands there is not a folder of this user closed to
/// everybody else.
inline std::string PrivateTemporaryFolder()
{
    const std::string folder =
        TemporaryFolder() + "mrv-" + std::to_string(unsigned(::geteuid())) + "/";
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0)
        return std::string();
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
    {
        errno = EACCES;
        return std::string();
    }
    return folder;
}

/// Writes all bytes to a file of the private folder, replacing the file
/// whole; false (errno set, nothing replaced) when it cannot.
inline bool WritePrivateFile(const std::string& name, const void* bytes, std::size_t count)
{
    const std::string folder = PrivateTemporaryFolder();
    if (folder.empty() || name.empty() || name.find('/') != std::string::npos)
    {
        if (!folder.empty())
            errno = EINVAL;
        return false;
    }
    const std::string path = folder + name;
    std::string temporary;
    int fd = -1;
    for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt)
    {
        temporary = path + "." + std::to_string(unsigned(::getpid())) + "." +
                    std::to_string(attempt) + ".new";
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    const unsigned char* at = static_cast<const unsigned char*>(bytes);
    std::size_t left = count;
    while (left > 0)
    {
        const ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(temporary.c_str());
            errno = error;
            return false;
        }
        at += n;
        left -= std::size_t(n);
    }
    if (::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0)
    {
        const int error = errno;
        ::unlink(temporary.c_str());
        errno = error;
        return false;
    }
    return true;
}
/// The whole of a file of the private folder, read only when it is a
/// regular file of this user reached without following a link; false
/// (errno set) otherwise.
inline bool ReadPrivateFile(const std::string& name, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    const std::string folder = PrivateTemporaryFolder();
    if (folder.empty() || name.empty() || name.find('/') != std::string::npos)
        return false;
    const int fd = ::open((folder + name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
    {
        ::close(fd);
        errno = EACCES;
        return false;
    }
    unsigned char chunk[65536];
    for (;;)
    {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            const int error = errno;
            ::close(fd);
            bytes.clear();
            errno = error;
            return false;
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return true;
}

/// Removes a file (or whatever stands under the name) of the private
/// folder; whether something was removed.
inline bool RemovePrivateFile(const std::string& name)
{
    const std::string folder = PrivateTemporaryFolder();
    if (folder.empty() || name.empty() || name.find('/') != std::string::npos)
        return false;
    return ::unlink((folder + name).c_str()) == 0;
}
} // namespace mrv
