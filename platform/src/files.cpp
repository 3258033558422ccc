/*
 * Finds the program's settings and state folders from the environment and gives the file
 * operations that work on them. Writers replace a file by renaming a finished temporary over it,
 * so a reader sees either the old content or the new. Because each such write brings a new inode,
 * the stamp of a file changes with it, and the lock between processes sits on a separate file
 * beside the data. Folders are made on demand by the writers, by the lock and by the state folder
 * lookup.
 */
#include "platform/src/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace mrv
{
std::string RegistryPath()
{
    if (const char* f = std::getenv("MRV_REGISTRY_FILE"); f && *f)
        return f;
    std::string base;
    // Only an absolute XDG_CONFIG_HOME counts; a relative or empty one falls through to HOME. The
    // override above is taken as given, even when relative.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/')
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::string(h) + "/.config";
    else
        base = "/tmp";
    return base + "/morvane/registry.txt";
}

std::string SettingsFolder()
{
    std::string p = RegistryPath();
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
}

std::string StateFolder()
{
    std::string base;
    if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x == '/')
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::string(h) + "/.local/state";
    else
        return std::string();
    const std::string folder = base + "/morvane";
    if (!MakeFolders(folder))
        return std::string();
    // Only this user's own folder, that nobody else can write to or read.
    struct stat st;
    // lstat does not follow a symbolic link, so a link in the folder's place is refused. The mask
    // 077 covers group and others: mode 0700 passes, 0750 does not.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & 077) != 0)
        return std::string();
    return folder;
}

int OpenOwnFileForAppending(const char* path)
{
    int fd;
    while ((fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                        0600)) < 0 &&
           errno == EINTR)
    {
    }
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
    {
        ::close(fd);
        // Set after close, which could otherwise overwrite the reason the caller reads.
        errno = EACCES;
        return -1;
    }
    return fd;
}

bool MakeFolders(const std::string& folder)
{
    if (folder.empty())
        return true;
    struct stat st;
    if (stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    size_t slash = folder.rfind('/');
    // Parents are made first, by recursion that ends at the first folder that exists. For "/a/b/c"
    // with only "/a" present, "/a/b" is made, then "/a/b/c".
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash)))
        return false;
    // EEXIST counts as success because another process may have made the folder after the stat
    // above.
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool ReadWholeFile(const std::string& path, std::string* content)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    content->clear();
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        content->append(buf, n);
    // fread returns 0 at the end and on an error alike; ferror tells them apart. After a failure
    // content holds what was read so far.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool WriteFileAtomically(const std::string& path, const std::string& content)
{
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    if (!MakeFolders(folder))
        return false;
    // The temporary lies in the same folder, since rename cannot cross file systems, and carries
    // the process id so that two processes do not share one.
    std::string tmp = path + ".tmp" + std::to_string(getpid());
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const char* p = content.data();
    size_t left = content.size();
    bool ok = true;
    while (left > 0)
    {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            ok = false;
            break;
        }
        p += n;
        left -= size_t(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file. close stands first in the next line so that it runs even after a failure.
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(tmp.c_str(), path.c_str()) != 0)
    {
        unlink(tmp.c_str());
        return false;
    }
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0)
    {
        fsync(dir); // the rename itself reaches the disk
        close(dir);
    }
    return true;
}

std::string FileStamp(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return std::string();
    return std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

FileLock::FileLock(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash != std::string::npos)
        MakeFolders(path.substr(0, slash));
    // The lock is taken on a companion file because WriteFileAtomically replaces the data file's
    // inode; a lock on the data file would stay with the old one.
    fd_ = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0)
        while (flock(fd_, LOCK_EX) != 0 && errno == EINTR)
        {
        }
}

FileLock::~FileLock()
{
    if (fd_ >= 0)
    {
        flock(fd_, LOCK_UN);
        close(fd_);
    }
}
} // namespace mrv
