// Named shared memory of the user who runs the process, header-only, for
// code that may not link the platform library (the shader libraries that a
// renderer loads); the platform's CreateFileMappingA and OpenFileMappingA
// keep to the same rules.
//
// Names. A mapping name becomes a per-user name of the system's shared
// memory: "/mrv-", the user id, "-", then the given name, with every
// character other than a letter, a digit, '.', '_' and '-' written as '%'
// and two hex digits (so "Local\Name" and "Local/Name" stay apart). Names
// belong to the window session (platform/windows_ui.h): a session that
// MRV_WINDOW_SESSION names puts a mark of its own, 16 hex digits and "-",
// before the given name, so the processes of two sessions (test suites run
// side by side) never meet in a mapping.
//
// Trust. Memory is made exclusive with mode 0600, and memory found under a
// name is used only when it is a plain object of this user that nobody
// else may read or write: another user cannot plant memory under a name
// that we are about to use.
//
// Lifetime. Everybody who holds the memory (its maker and those who opened
// it, in any process) holds a shared lock on it, which the system drops
// when the process ends. Memory under a name that nobody holds was left by
// a process that ended: opening it finds nothing, making it again replaces
// it. The last holder to let go removes the name.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace mrv
{
/// The longest given name a mapping may have.
constexpr std::size_t kMaxMappingNameLength = 200;

/// The mark of the window session that MRV_WINDOW_SESSION names (FNV-1a of
/// the name), empty for the user's own session.
inline std::string SessionMark()
{
    const char* session = std::getenv("MRV_WINDOW_SESSION");
    if (!session || !*session)
        return std::string();
    std::uint64_t hash = 14695981039346656037ull;
    for (const char* c = session; *c; ++c)
        hash = (hash ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
    static const char kDigits[] = "0123456789abcdef";
    std::string mark(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4)
        mark[std::size_t(i)] = kDigits[hash & 15];
    return mark + "-";
}

/// The system name of a named mapping, or empty for a null, empty or too
/// long name.
inline std::string SharedMemoryName(const char* name)
{
    if (!name || !*name)
        return std::string();
    std::string text = "/mrv-" + std::to_string(unsigned(::geteuid())) + "-" + SessionMark();
    std::size_t length = 0;
    static const char kHex[] = "0123456789ABCDEF";
    for (const char* c = name; *c; ++c, ++length)
    {
        const unsigned char u = static_cast<unsigned char>(*c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                           (u >= '0' && u <= '9') || u == '.' || u == '_' || u == '-';
        if (plain)
            text += char(u);
        else
        {
            text += '%';
            text += kHex[u >> 4];
            text += kHex[u & 15];
        }
    }
    return length > kMaxMappingNameLength ? std::string() : text;
}

/// Whether an open object is a plain object of this user with no access
/// for anybody else.
inline bool IsPrivateObject(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

/// Whether the system name still names the object open as `fd`.
inline bool NameHolds(const std::string& system, int fd)
{
    const int other = ::shm_open(system.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (other < 0)
        return false;
    struct stat a, b;
    const bool same = ::fstat(fd, &a) == 0 && ::fstat(other, &b) == 0 && a.st_dev == b.st_dev &&
                      a.st_ino == b.st_ino;
    ::close(other);
    return same;
}

/// Removes the name when it still names `fd` and nobody else holds the
/// memory, then closes `fd`.
inline void ReleasePrivateSharedMemory(const char* name, int fd)
{
    if (fd < 0)
        return;
    const std::string system = SharedMemoryName(name);
    if (!system.empty() && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && NameHolds(system, fd))
        ::shm_unlink(system.c_str());
    ::close(fd);
}

/// Opens the memory that a holder keeps under a mapping name, for reading
/// (and writing), and holds it: its descriptor, or -1 with errno set
/// (ENOENT when nobody holds memory of that name, EACCES when it is not
/// private to this user, ENAMETOOLONG for a name the rule refuses). Give
/// it back with ReleasePrivateSharedMemory.
inline int OpenPrivateSharedMemory(const char* name, bool write)
{
    const std::string system = SharedMemoryName(name);
    if (system.empty())
    {
        errno = ENAMETOOLONG;
        return -1;
    }
    const int fd =
        ::shm_open(system.c_str(), (write ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (!IsPrivateObject(fd))
    {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
    {
        // Nobody holds it: a process that ended left it.
        ReleasePrivateSharedMemory(name, fd);
        errno = ENOENT;
        return -1;
    }
    ::flock(fd, LOCK_SH);
    return fd;
}

/// Makes memory of `size` bytes under a mapping name and holds it, or
/// holds the memory that somebody holds under the name already
/// (`*existed` set; its size stays). -1 with errno set when neither can be
/// had (EACCES when the name is taken by memory not private to this user).
inline int CreatePrivateSharedMemory(const char* name, std::size_t size, bool* existed)
{
    *existed = false;
    const std::string system = SharedMemoryName(name);
    if (system.empty())
    {
        errno = ENAMETOOLONG;
        return -1;
    }
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        int fd =
            ::shm_open(system.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
        {
            ::flock(fd, LOCK_SH);
            // Another maker may have taken the new memory for one left behind
            // before the lock was on it, and removed its name.
            if (!NameHolds(system, fd))
            {
                ::close(fd);
                continue;
            }
            if (::ftruncate(fd, off_t(size)) != 0)
            {
                const int error = errno;
                ::shm_unlink(system.c_str());
                ::close(fd);
                errno = error;
                return -1;
            }
            return fd;
        }
        if (errno != EEXIST)
            return -1;
        fd = OpenPrivateSharedMemory(name, true);
        if (fd >= 0)
        {
            *existed = true;
            return fd;
        }
        if (errno != ENOENT)
            return -1;
    }
    errno = EAGAIN;
    return -1;
}

/// The size of an open object now; 0 when it cannot be asked.
inline std::size_t SharedMemorySize(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && st.st_size > 0 ? std::size_t(st.st_size) : 0;
}

/// A view of all of a named mapping, as a library that does not link the
/// platform opens one held by another part of the process or by another
/// process of the same user.
class SharedMemoryView
{
public:
    SharedMemoryView() = default;
    ~SharedMemoryView() { Close(); }
    SharedMemoryView(const SharedMemoryView&) = delete;
    SharedMemoryView& operator=(const SharedMemoryView&) = delete;

    /// Maps all of the mapping's memory; false (errno set) when nobody of
    /// this user holds such a mapping, it is empty or it cannot be mapped.
    bool Open(const char* name, bool write)
    {
        Close();
        const int fd = OpenPrivateSharedMemory(name, write);
        if (fd < 0)
            return false;
        const std::size_t size = SharedMemorySize(fd);
        void* base = size ? ::mmap(nullptr, size, write ? PROT_READ | PROT_WRITE : PROT_READ,
                                   MAP_SHARED, fd, 0)
                          : MAP_FAILED;
        if (base == MAP_FAILED)
        {
            const int error = size ? errno : EINVAL;
            ReleasePrivateSharedMemory(name, fd);
            errno = error;
            return false;
        }
        m_name = name;
        m_fd = fd;
        m_base = static_cast<unsigned char*>(base);
        m_size = size;
        return true;
    }

    void Close()
    {
        if (m_base)
            ::munmap(m_base, m_size);
        ReleasePrivateSharedMemory(m_name.c_str(), m_fd);
        m_base = nullptr;
        m_size = 0;
        m_fd = -1;
        m_name.clear();
    }

    bool IsOpen() const { return m_base != nullptr; }
    unsigned char* Data() const { return m_base; }
    /// The size mapped when the view was opened.
    std::size_t Size() const { return m_size; }
    /// The bytes of the view that the memory still holds: its maker may
    /// have cut it shorter since, and touching a page past its end would
    /// end the process.
    std::size_t SizeNow() const
    {
        if (m_fd < 0)
            return 0;
        const std::size_t now = SharedMemorySize(m_fd);
        return now < m_size ? now : m_size;
    }

private:
    std::string m_name;
    unsigned char* m_base = nullptr;
    std::size_t m_size = 0;
    int m_fd = -1;
};

/// Cuts or grows the memory held under a mapping name of this user; a test
/// stands in with it for a process that changes a mapping under its
/// readers. False (errno set) when nobody holds such a mapping.
inline bool ResizePrivateSharedMemory(const char* name, std::size_t size)
{
    const int fd = OpenPrivateSharedMemory(name, true);
    if (fd < 0)
        return false;
    const bool done = ::ftruncate(fd, off_t(size)) == 0;
    const int error = errno;
    ReleasePrivateSharedMemory(name, fd);
    errno = error;
    return done;
}
} // namespace mrv
