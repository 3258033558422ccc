// Files, folders, search, the current and temporary folders, the environment.
#include "platform/filelocks.h"
#include "platform/settings.h"
#include "platform/src/fileapi_internal.h"
#include "platform/src/files.h"
#include "platform/standalone/PrivateFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// Provides the Win32 file, search, folder and environment calls on top of Linux system calls.
// Opening a file wraps its descriptor in a FileObject kept in one shared table; the handle is the
// key, and later calls resolve it to a shared pointer that keeps the descriptor open while they
// work. A search takes its whole listing at the start and then hands it out entry by entry.
// Failures are mostly reported through SetLastError with a code translated from errno, so errno
// has to be read before another system call can overwrite it.
extern char** environ;

namespace mrv
{
namespace
{
// Owns one descriptor. The table holds one reference and a running call holds another, so the
// destructor closes the descriptor only after the last user is done, and its number cannot be
// reused under a transfer.
struct FileObject
{
    int fd = -1;
    bool pipe = false;       // a pipe or socket: its end is a broken pipe
    // Wider than pipe: a pipe or socket is sequential too, while a terminal is sequential without
    // being a pipe.
    bool sequential = false; // no byte offsets: pipes, terminals, most devices
    // Written and read only under lockGuard, like recordLock.
    bool locked = false;
    bool recordLock = false; // the lock held is a record lock, not a whole-file one
    std::mutex lockGuard;    // orders LockFileEx and UnlockFileEx of the handle
    ~FileObject()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// A snapshot of the matching entries, taken by FindFirstFileA. Files made or deleted later do not
// change what FindNextFileA returns.
struct FindObject
{
    std::vector<WIN32_FIND_DATAA> entries;
    // Index of the entry to hand out next; equal to entries.size() once the search is used up.
    size_t next = 0;
};

// One lock covers both maps. It also guards the cursor inside a FindObject, which FindNextFileA
// advances while holding it.
struct Handles
{
    std::mutex lock;
    std::unordered_map<HANDLE, std::shared_ptr<FileObject>> files;
    std::unordered_map<HANDLE, std::unique_ptr<FindObject>> finds;
};

Handles& Table()
{
    static Handles* table = new Handles; // outlives every static destructor
    return *table;
}

// The lock is held for the lookup only. The returned reference keeps the object alive after that,
// so a slow read or lock does not hold up other handles, and a handle closed meanwhile leaves the
// running call with a valid descriptor.
std::shared_ptr<FileObject> Resolve(HANDLE h)
{
    std::lock_guard<std::mutex> g(Table().lock);
    auto it = Table().files.find(h);
    if (it == Table().files.end())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

// Lets PathError tell a missing file from a missing folder. For "a/b.txt" it checks "a"; "b.txt"
// has no folder part and "/b.txt" has the root, and both count as present without a system call.
bool ParentExists(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    if (!slash)
        return true;
    std::string parent(path, size_t(slash - path));
    if (parent.empty())
        return true;
    struct stat st;
    return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

/// The error for a path that could not be reached.
DWORD PathError(int error, const char* path)
{
    if (error == ENOENT)
        return ParentExists(path) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    return ErrorFromErrno(error);
}

// Example: second 0 of the Unix clock gives 11644473600 * 10000000 = 116444736000000000, and 500
// nanoseconds more add 5. Times before 1970 have negative seconds; these wrap as unsigned and the
// added epoch difference wraps them back, so second -1 becomes 11644473599.
FILETIME ToFileTime(const timespec& t)
{
    // 100-nanosecond intervals since 1601-01-01.
    const uint64_t kEpochDifference = 11644473600ull;
    uint64_t v =
        (uint64_t(int64_t(t.tv_sec)) + kEpochDifference) * 10000000ull + uint64_t(t.tv_nsec) / 100u;
    FILETIME f;
    f.dwLowDateTime = DWORD(v);
    f.dwHighDateTime = DWORD(v >> 32);
    return f;
}

// Translates the mode bits, and takes only the hidden flag from the name. The last component
// counts: "/home/.cache" is hidden, while "." and ".." are not. An empty name leaves the flag out,
// which suits callers that have no path.
DWORD Attributes(const struct stat& st, const char* name)
{
    DWORD a = 0;
    if (S_ISDIR(st.st_mode))
        a |= FILE_ATTRIBUTE_DIRECTORY;
    else if (!S_ISREG(st.st_mode))
        a |= FILE_ATTRIBUTE_DEVICE;
    // Read-only means that owner, group and others all lack the write bit. It does not tell
    // whether this process may write.
    if ((st.st_mode & 0222) == 0)
        a |= FILE_ATTRIBUTE_READONLY;
    const char* last = std::strrchr(name, '/');
    last = last ? last + 1 : name;
    if (last[0] == '.' && std::strcmp(last, ".") != 0 && std::strcmp(last, "..") != 0)
        a |= FILE_ATTRIBUTE_HIDDEN;
    // FILE_ATTRIBUTE_NORMAL stands alone: it is given only when no other attribute applies.
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}

// Folds ASCII letters only and ignores the locale. Bytes of multibyte characters compare exactly.
inline unsigned char Fold(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// '*' backtracks to its last position only: the cost stays within
// length(name) * length(pattern).
bool WildMatch(const char* name, const char* pattern)
{
    // Where to resume after a mismatch: the pattern just behind the last '*', and the first name
    // byte that star has not swallowed yet. Matching "abab.t" against "*b.t", the 'b' at index 1
    // fits but the next 'a' does not fit '.', so the star grows and the 'b' at index 3 completes
    // the match.
    const char* starP = nullptr;
    const char* starN = nullptr;
    while (*name)
    {
        // Tested before the literal comparison, so a '*' in the pattern is a wildcard even when
        // the name holds a '*' at that place.
        if (*pattern == '*')
        {
            starP = ++pattern;
            starN = name;
        }
        else if (*pattern == '?' || (*pattern && Fold(static_cast<unsigned char>(*pattern)) ==
                                                     Fold(static_cast<unsigned char>(*name))))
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
    // The name is used up; only stars, which can stand for nothing, may remain in the pattern.
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}

// Follows the Win32 length convention. When the text fits, the result is its length without the
// terminator; otherwise nothing is written and the result is the size needed with the terminator.
// "/tmp" returns 4 with a buffer of 5 bytes and 5 with a buffer of 4, so a result below size means
// that a non-null buffer was filled.
DWORD CopyOut(const std::string& text, DWORD size, LPSTR buffer)
{
    if (!buffer || text.size() + 1 > size)
        return DWORD(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return DWORD(text.size());
}

// Repeats partial transfers until count bytes are done, the file ends or an error comes. On
// failure errno holds the reason and *done still counts what went through before. The positioned
// calls leave the file position alone, so callers move it themselves.
bool TransferAll(int fd, char* p, size_t count, uint64_t offset, bool positioned, bool reading,
                 size_t* done)
{
    *done = 0;
    while (*done < count)
    {
        ssize_t n;
        if (reading)
            n = positioned ? ::pread(fd, p + *done, count - *done, off_t(offset + *done))
                           : ::read(fd, p + *done, count - *done);
        else
            n = positioned ? ::pwrite(fd, p + *done, count - *done, off_t(offset + *done))
                           : ::write(fd, p + *done, count - *done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
        {
            // A read of 0 bytes is the end of the file and counts as success with a short count. A
            // write that makes no progress would loop forever, so it is turned into a full disk.
            if (!reading)
            {
                errno = ENOSPC;
                return false;
            }
            break;
        }
        *done += size_t(n);
    }
    return true;
}
} // namespace

// Loses detail on purpose of the smaller set of codes: several errno values share one result, and
// those not listed become ERROR_INVALID_FUNCTION. Callers that need a finer answer, such as
// ERROR_FILE_EXISTS or ERROR_PATH_NOT_FOUND, test errno before coming here.
DWORD ErrorFromErrno(int error)
{
    switch (error)
    {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBADF:
    case ETXTBSY:
        return ERROR_ACCESS_DENIED;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ERROR_DISK_FULL;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case EWOULDBLOCK:
        return ERROR_LOCK_VIOLATION;
    case EPIPE:
        return ERROR_NO_DATA;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    default:
        return ERROR_INVALID_FUNCTION;
    }
}

// Takes over the descriptor: from here on closing the handle closes it, and the caller must not.
// The last error is left alone.
HANDLE NewFileHandle(int fd)
{
    auto object = std::make_shared<FileObject>();
    object->fd = fd;
    struct stat st;
    if (::fstat(fd, &st) == 0)
    {
        // Classified once, because a descriptor does not change its kind. If fstat fails, both
        // flags stay false and the file is treated as one with byte offsets.
        object->pipe = S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
        object->sequential = !S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode) && !S_ISDIR(st.st_mode);
    }
    // The handle is the object's address, unique as long as the object lives. It has to be taken
    // before the pointer is moved into the table.
    HANDLE h = object.get();
    std::lock_guard<std::mutex> g(Table().lock);
    Table().files.emplace(h, std::move(object));
    return h;
}

// Lends the descriptor without a reference to its object, so the number is good only while the
// handle stays open. The caller must not close it.
int FileDescriptor(HANDLE file)
{
    std::shared_ptr<FileObject> f = Resolve(file);
    return f ? f->fd : -1;
}

// Returns false without setting an error when the handle is not a file in the table.
bool CloseFileHandle(HANDLE file)
{
    // Declared before the guard, so it is destroyed after the guard has released the table. A
    // close that takes long then does not block other handles. If a call still uses the file, the
    // descriptor stays open until that call returns.
    std::shared_ptr<FileObject> doomed; // closed outside the table's lock
    std::lock_guard<std::mutex> g(Table().lock);
    auto it = Table().files.find(file);
    if (it == Table().files.end())
        return false;
    doomed = std::move(it->second);
    Table().files.erase(it);
    return true;
}
} // namespace mrv

using namespace mrv;

// ---- opening -------------------------------------------------------------------

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD creation,
                   DWORD flagsAndAttributes, HANDLE)
{
    if (!path || !*path)
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Only the two generic access bits are looked at. With neither, the file is opened with
    // O_PATH, which serves queries such as fstat but no reading or writing.
    const bool read = access & GENERIC_READ;
    const bool write = access & GENERIC_WRITE;
    int flags = O_CLOEXEC | O_NOCTTY;
    if (read && write)
        flags |= O_RDWR;
    else if (write)
        flags |= O_WRONLY;
    else if (read)
        flags |= O_RDONLY;
    else
        flags |= O_PATH;
    // Set for the two modes that accept both a new and an existing file and must report which one
    // they met.
    bool probeExisting = false; // ERROR_ALREADY_EXISTS tells whether the file was there
    switch (creation)
    {
    case CREATE_NEW:
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        probeExisting = true;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        probeExisting = true;
        break;
    case TRUNCATE_EXISTING:
        if (!write)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        flags |= O_TRUNC;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // The kernel ignores O_CREAT and O_TRUNC when O_PATH is given, so the two cannot be combined.
    if ((flags & O_PATH) && (flags & (O_CREAT | O_TRUNC)))
    {
        // Making a file asks for a descriptor that can make it.
        flags = (flags & ~O_PATH) | O_RDONLY;
    }
    const bool deleteOnClose = flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE;
    if (deleteOnClose)
        flags |= O_NOFOLLOW;
    bool existed = false;
    int fd = -1;
    // A single open with O_CREAT would not tell whether it made the file. So the first try demands
    // a new file, and only if the name is taken does the second open the existing one.
    if (probeExisting)
    {
        // Made here, or there already: tried in turn until one holds.
        for (int i = 0; i < 100 && fd < 0; ++i)
        {
            // O_TRUNC is left out here since a file just made is empty anyway; the second open
            // keeps it, which empties an existing file for CREATE_ALWAYS.
            fd = ::open(path, (flags | O_EXCL) & ~O_TRUNC, 0666);
            if (fd >= 0 || errno != EEXIST)
                break;
            // Without O_CREAT, ENOENT means that the name went away between the two calls, and the
            // loop starts over. The bound of 100 ends it for a dangling link, whose name is taken
            // for the first open and leads nowhere for the second.
            fd = ::open(path, flags & ~(O_CREAT | O_EXCL), 0666);
            existed = fd >= 0;
            if (fd < 0 && errno != ENOENT)
                break;
        }
    }
    else
        while ((fd = ::open(path, flags, 0666)) < 0 && errno == EINTR)
        {
        }
    if (fd < 0)
    {
        // Saved at once, as PathError may make a system call of its own.
        int error = errno;
        SetLastError(error == EEXIST ? ERROR_FILE_EXISTS : PathError(error, path));
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0)
    {
        SetLastError(ErrorFromErrno(errno));
        ::close(fd);
        return INVALID_HANDLE_VALUE;
    }
    // Linux opens a folder for reading like a file; callers have to ask for that with
    // FILE_FLAG_BACKUP_SEMANTICS.
    if (S_ISDIR(st.st_mode) && !(flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS))
    {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // A file to be deleted on close is the caller's own and has no other
    // name, or it is refused; then its name goes at once.
    if (deleteOnClose && (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1))
    {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // The open descriptor keeps the contents after the name is gone. The space is given back when
    // the last descriptor closes, even if the process dies.
    if (deleteOnClose && ::unlink(path) != 0)
    {
        SetLastError(ErrorFromErrno(errno));
        ::close(fd);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE h = NewFileHandle(fd);
    // Set on success too: CREATE_ALWAYS and OPEN_ALWAYS callers learn from it whether the file was
    // there before.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

namespace
{
// Accepts a single path component only. Without '/', "." and "..", a name opened relative to a
// folder cannot lead out of it; control characters and DEL are refused as well.
bool PlainFileName(const char* name)
{
    if (!name || !*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    for (const char* p = name; *p; ++p)
        if (*p == '/' || (unsigned char)*p < 0x20 || *p == 0x7F)
            return false;
    return true;
}

// Opens the folder itself as an anchor for the *at calls. O_NOFOLLOW refuses a path whose last
// component is a link; links earlier in the path are still followed. The caller owns the
// descriptor, and on -1 the last error is set.
int OpenFolder(const char* folder)
{
    int fd;
    while ((fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) < 0 &&
           errno == EINTR)
    {
    }
    if (fd < 0)
        SetLastError(PathError(errno, folder));
    return fd;
}
} // namespace

// The file is made relative to the open folder, so renaming or replacing the folder's path in
// between does not send it elsewhere. An existing name, including a link, fails with
// ERROR_FILE_EXISTS.
HANDLE CreateNewFileInFolderA(LPCSTR folder, LPCSTR name)
{
    if (!PlainFileName(name))
    {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    const int base = OpenFolder(folder);
    if (base < 0)
        return INVALID_HANDLE_VALUE;
    int fd;
    while ((fd = ::openat(base, name,
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666)) <
               0 &&
           errno == EINTR)
    {
    }
    // Kept before close, which may change errno. The value means something only if fd is negative.
    const int error = errno;
    ::close(base);
    if (fd < 0)
    {
        SetLastError(error == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(error));
        return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_SUCCESS);
    return NewFileHandle(fd);
}

// Removes regular files and links directly in the folder; a link goes, its target stays.
// Subfolders, pipes and devices are left alone. Returns how many were removed, or -1 if the folder
// could not be opened. A file that cannot be removed is just not counted, so a result of 0 is no
// error.
LONG RemoveFilesOfFolderA(LPCSTR folder)
{
    const int base = OpenFolder(folder);
    if (base < 0)
        return -1;
    // On success the stream owns base and closedir closes it. Only when this call fails does base
    // have to be closed here.
    DIR* dir = ::fdopendir(base);
    if (!dir)
    {
        SetLastError(ErrorFromErrno(errno));
        ::close(base);
        return -1;
    }
    // The names are gathered before anything is deleted, because deleting while readdir runs
    // leaves it open what readdir returns next.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
    {
        struct stat st;
        if (::fstatat(base, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            names.emplace_back(entry->d_name);
    }
    LONG removed = 0;
    for (const std::string& n : names)
        if (::unlinkat(base, n.c_str(), 0) == 0)
            ++removed;
    ::closedir(dir);
    SetLastError(ERROR_SUCCESS);
    return removed;
}

// ---- reading and writing ---------------------------------------------------------

namespace
{
/// The file of a read or write, with the count of bytes done set to 0; null
/// (and the error set) for a bad handle or a missing buffer.
std::shared_ptr<FileObject> TransferTarget(HANDLE file, const void* buffer, DWORD count,
                                           LPDWORD done)
{
    // Done before the handle is checked, so the caller sees 0 on these early failures as well.
    if (done)
        *done = 0;
    std::shared_ptr<FileObject> f = Resolve(file);
    if (f && count > 0 && !buffer)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return f;
}
} // namespace

// A regular file is read until count bytes or its end, and the end is success with a short count.
// Pipes and terminals get a single read instead, since waiting for the full count could block
// although data is there.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read, LPOVERLAPPED overlapped)
{
    std::shared_ptr<FileObject> f = TransferTarget(file, buffer, count, read);
    if (!f)
        return FALSE;
    char* p = static_cast<char*>(buffer);
    if (f->sequential)
    {
        // No byte offsets: an OVERLAPPED offset does not apply.
        ssize_t n;
        while ((n = ::read(f->fd, p, count)) < 0 && errno == EINTR)
        {
        }
        if (n < 0)
        {
            SetLastError(ErrorFromErrno(errno));
            return FALSE;
        }
        // The writers have closed their ends. A count of 0 also reads 0 bytes and must not be
        // taken for that; a terminal at its end returns TRUE with 0 bytes.
        if (n == 0 && count > 0 && f->pipe)
        {
            SetLastError(ERROR_BROKEN_PIPE);
            return FALSE;
        }
        if (read)
            *read = DWORD(n);
        return TRUE;
    }
    // The two halves form a 64-bit offset: OffsetHigh 1 and Offset 16 give 4294967312. Without an
    // OVERLAPPED the value is unused and the file position applies.
    uint64_t offset =
        overlapped ? (uint64_t(overlapped->OffsetHigh) << 32) | overlapped->Offset : 0;
    size_t done = 0;
    bool ok = TransferAll(f->fd, p, count, offset, overlapped != nullptr, true, &done);
    // Taken before lseek can overwrite it; it is looked at only if the transfer failed.
    int error = errno;
    if (read)
        *read = DWORD(done);
    // pread left the position where it was. Moving it behind the bytes read makes a following call
    // without an offset continue there, as on a synchronous Win32 handle.
    if (overlapped)
        ::lseek(f->fd, off_t(offset + done), SEEK_SET);
    if (!ok)
    {
        SetLastError(ErrorFromErrno(error));
        return FALSE;
    }
    return TRUE;
}

// Mirrors ReadFile, but loops on pipes too, so a full pipe blocks until all bytes are taken or the
// write fails. The bytes written before a failure are still reported.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED overlapped)
{
    std::shared_ptr<FileObject> f = TransferTarget(file, buffer, count, written);
    if (!f)
        return FALSE;
    if (f->sequential)
        overlapped = nullptr; // no byte offsets
    // A pipe without a reader raises SIGPIPE: held back for this thread and
    // taken away again, so that the write only fails.
    sigset_t pipeSignal, previous;
    bool pending = false;
    if (f->pipe)
    {
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        sigset_t waiting;
        sigpending(&waiting);
        // A SIGPIPE that was already waiting belongs to someone else. Pending signals of one kind
        // do not add up, so in that case the one from this write cannot be told apart and is left
        // pending.
        pending = sigismember(&waiting, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    }
    uint64_t offset =
        overlapped ? (uint64_t(overlapped->OffsetHigh) << 32) | overlapped->Offset : 0;
    size_t done = 0;
    char* p = const_cast<char*>(static_cast<const char*>(buffer));
    bool ok = TransferAll(f->fd, p, count, offset, overlapped != nullptr, false, &done);
    int error = errno;
    if (f->pipe)
    {
        // The signal must be taken while it is still blocked; restoring the mask first would
        // deliver it, which by default ends the process. The zero timeout keeps this from waiting
        // if no signal is there.
        if (!ok && error == EPIPE && !pending)
        {
            timespec zero{};
            while (sigtimedwait(&pipeSignal, nullptr, &zero) < 0 && errno == EINTR)
            {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    if (written)
        *written = DWORD(done);
    if (overlapped)
        ::lseek(f->fd, off_t(offset + done), SEEK_SET);
    if (!ok)
    {
        SetLastError(ErrorFromErrno(error));
        return FALSE;
    }
    return TRUE;
}

// Positions beyond the end are accepted and do not change the file's size. A target before the
// start makes lseek fail with EINVAL, which becomes ERROR_NEGATIVE_SEEK. newPointer may be null.
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPointer, DWORD method)
{
    std::shared_ptr<FileObject> f = Resolve(file);
    if (!f)
        return FALSE;
    int whence = method == FILE_BEGIN     ? SEEK_SET
                 : method == FILE_CURRENT ? SEEK_CUR
                 : method == FILE_END     ? SEEK_END
                                          : -1;
    if (whence < 0 || f->sequential)
    {
        SetLastError(whence < 0 ? ERROR_INVALID_PARAMETER : ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    off_t r = ::lseek(f->fd, off_t(distance.QuadPart), whence);
    if (r < 0)
    {
        SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : ErrorFromErrno(errno));
        return FALSE;
    }
    if (newPointer)
        newPointer->QuadPart = LONGLONG(r);
    return TRUE;
}

BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size)
{
    std::shared_ptr<FileObject> f = Resolve(file);
    if (!f)
        return FALSE;
    struct stat st;
    if (!size || ::fstat(f->fd, &st) != 0)
    {
        SetLastError(size ? ErrorFromErrno(errno) : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    size->QuadPart = LONGLONG(st.st_size);
    return TRUE;
}

// Cuts or extends the file to the current position, so callers seek first. An extension reads as
// zeros.
BOOL SetEndOfFile(HANDLE file)
{
    std::shared_ptr<FileObject> f = Resolve(file);
    if (!f)
        return FALSE;
    off_t at = ::lseek(f->fd, 0, SEEK_CUR);
    if (at < 0 || ::ftruncate(f->fd, at) != 0)
    {
        // ftruncate answers EINVAL for a descriptor not open for writing, which callers expect as
        // a denied access.
        SetLastError(errno == EINVAL ? ERROR_ACCESS_DENIED : ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file)
{
    std::shared_ptr<FileObject> f = Resolve(file);
    if (!f)
        return FALSE;
    if (::fsync(f->fd) != 0)
    {
        // A device or pipe that keeps nothing to flush.
        SetLastError(errno == EINVAL || errno == EROFS ? ERROR_INVALID_FUNCTION
                                                       : ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

// Works from the descriptor alone, so it describes the opened file even if its name has since been
// changed or removed. Having no name, it does not report the hidden attribute.
BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information)
{
    std::shared_ptr<FileObject> f = Resolve(file);
    if (!f)
        return FALSE;
    struct stat st;
    if (!information || ::fstat(f->fd, &st) != 0)
    {
        SetLastError(information ? ErrorFromErrno(errno) : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    information->dwFileAttributes = Attributes(st, "");
    // Filled from ctime, which moves with each change of mode, owner, links or contents.
    information->ftCreationTime = ToFileTime(st.st_ctim);
    information->ftLastAccessTime = ToFileTime(st.st_atim);
    information->ftLastWriteTime = ToFileTime(st.st_mtim);
    uint64_t device = uint64_t(st.st_dev);
    // Folds the 64-bit device number into 32 bits so that both halves count. Together with the
    // file index it serves to compare whether two handles mean the same file.
    information->dwVolumeSerialNumber = DWORD(device ^ (device >> 32));
    information->nFileSizeHigh = DWORD(uint64_t(st.st_size) >> 32);
    information->nFileSizeLow = DWORD(uint64_t(st.st_size));
    information->nNumberOfLinks = DWORD(st.st_nlink);
    information->nFileIndexHigh = DWORD(uint64_t(st.st_ino) >> 32);
    information->nFileIndexLow = DWORD(uint64_t(st.st_ino));
    return TRUE;
}

// ---- locks -------------------------------------------------------------------------

namespace
{
// Consulted when a lock is taken. On local Linux file systems the two kinds do not see each other,
// so programs that share a file have to use the same one.
std::atomic<int> gLockKind{MRV_FILE_LOCKS_FLOCK};

// A record lock of the open file over all its bytes (length 0: to the end,
// however the file grows).
int RecordLock(int fd, short type, bool wait)
{
    struct flock range
    {
    };
    range.l_type = type;
    range.l_whence = SEEK_SET;
    int r;
    while ((r = ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range)) != 0 && errno == EINTR)
    {
    }
    return r;
}

// flock also ties the lock to the open file description, so both kinds behave alike between
// handles.
int WholeFileLock(int fd, int operation)
{
    int r;
    while ((r = ::flock(fd, operation)) != 0 && errno == EINTR)
    {
    }
    return r;
}
} // namespace

// Returns the previous kind so that a caller can restore it. Locks already held are not converted.
MrvFileLockKind MrvSetFileLockKind(MrvFileLockKind kind)
{
    return MrvFileLockKind(gLockKind.exchange(kind));
}

MrvFileLockKind MrvGetFileLockKind()
{
    return MrvFileLockKind(gLockKind.load());
}

// The byte range is ignored: any lock covers the whole file, so two handles asking for separate
// ranges still collide. Without LOCKFILE_FAIL_IMMEDIATELY the call waits, and holds lockGuard
// while it does.
BOOL LockFileEx(HANDLE file, DWORD flags, DWORD, DWORD, DWORD, LPOVERLAPPED)
{
    std::shared_ptr<FileObject> f = Resolve(file);
    if (!f)
        return FALSE;
    std::lock_guard<std::mutex> g(f->lockGuard);
    // The system would accept a second request on the same descriptor and convert the lock it
    // holds. Refusing it here keeps one lock to one unlock.
    if (f->locked)
    {
        SetLastError(ERROR_LOCK_VIOLATION);
        return FALSE;
    }
    const bool exclusive = (flags & LOCKFILE_EXCLUSIVE_LOCK) != 0;
    const bool wait = (flags & LOCKFILE_FAIL_IMMEDIATELY) == 0;
    const bool record = gLockKind.load() == MRV_FILE_LOCKS_FCNTL;
    int r;
    if (record)
        r = RecordLock(f->fd, exclusive ? F_WRLCK : F_RDLCK, wait);
    else
        r = WholeFileLock(f->fd, (exclusive ? LOCK_EX : LOCK_SH) | (wait ? 0 : LOCK_NB));
    if (r != 0)
    {
        // The system calls report a lock held elsewhere with different errno values; they come
        // together here.
        const bool held = errno == EWOULDBLOCK || errno == EAGAIN || errno == EACCES;
        SetLastError(held             ? ERROR_LOCK_VIOLATION
                     : errno == EBADF ? ERROR_ACCESS_DENIED
                                      : ErrorFromErrno(errno));
        return FALSE;
    }
    f->locked = true;
    // Remembered per handle, so that UnlockFileEx releases the right kind even if
    // MrvSetFileLockKind was called in between.
    f->recordLock = record;
    return TRUE;
}

BOOL UnlockFileEx(HANDLE file, DWORD, DWORD, DWORD, LPOVERLAPPED)
{
    std::shared_ptr<FileObject> f = Resolve(file);
    if (!f)
        return FALSE;
    std::lock_guard<std::mutex> g(f->lockGuard);
    if (!f->locked)
    {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (f->recordLock)
        RecordLock(f->fd, F_UNLCK, false);
    else
        ::flock(f->fd, LOCK_UN);
    f->locked = false;
    return TRUE;
}

// ---- whole files ---------------------------------------------------------------------

BOOL DeleteFileA(LPCSTR path)
{
    if (!path || !*path)
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // Removes the name at once, even while the file is open; existing descriptors keep working.
    // For a link, the link itself goes.
    if (::unlink(path) != 0)
    {
        SetLastError(PathError(errno, path));
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR path)
{
    if (!path || !*path)
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // Succeeds only for an empty folder; otherwise the result is ERROR_DIR_NOT_EMPTY.
    if (::rmdir(path) != 0)
    {
        SetLastError(PathError(errno, path));
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR path, void*)
{
    if (!path || !*path)
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (::mkdir(path, 0777) != 0)
    {
        int error = errno;
        SetLastError(error == EEXIST ? ERROR_ALREADY_EXISTS : PathError(error, path));
        return FALSE;
    }
    return TRUE;
}

// Moves within one file system only: across two the result is ERROR_NOT_SAME_DEVICE, and nothing
// is copied. Without MOVEFILE_REPLACE_EXISTING an existing target gives ERROR_ALREADY_EXISTS.
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags)
{
    if (!from || !*from || !to || !*to)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int r;
    if (flags & MOVEFILE_REPLACE_EXISTING)
        r = ::rename(from, to);
    else
    {
        // The check for an existing target and the rename are one step in the kernel. A separate
        // check beforehand could miss a file made just after it.
        r = ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
        if (r != 0 && errno == EINVAL)
        {
            // A file system without the exclusive rename: a link cannot
            // replace anything either (files only).
            struct stat st;
            // link fails if the target exists, which keeps the promise not to replace. The lstat
            // calls change errno, so the branches below set it anew: EEXIST if the target is
            // there, EINVAL if the move cannot be done this way.
            if (::lstat(from, &st) == 0 && !S_ISDIR(st.st_mode) && ::link(from, to) == 0)
                r = ::unlink(from);
            else if (::lstat(to, &st) == 0)
                errno = EEXIST;
            else
                errno = EINVAL;
        }
    }
    if (r != 0)
    {
        int error = errno;
        if (error == ENOENT)
        {
            // rename gives ENOENT for either side. If the source is there, the target's folder
            // must be the missing part.
            struct stat st;
            SetLastError(::lstat(from, &st) != 0 ? PathError(error, from) : ERROR_PATH_NOT_FOUND);
        }
        else
            SetLastError(ErrorFromErrno(error));
        return FALSE;
    }
    return TRUE;
}

// ---- attributes ------------------------------------------------------------------------

DWORD GetFileAttributesA(LPCSTR path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttributesExA(path, GetFileExInfoStandard, &data) ? data.dwFileAttributes
                                                                    : INVALID_FILE_ATTRIBUTES;
}

// Follows links, so a link shows its target's attributes and a dangling one counts as not found.
// Folders report size 0 instead of the size of their directory data.
BOOL GetFileAttributesExA(LPCSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID information)
{
    if (!path || !*path || level != GetFileExInfoStandard || !information)
    {
        SetLastError(!path || !*path ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct stat st;
    if (::stat(path, &st) != 0)
    {
        SetLastError(PathError(errno, path));
        return FALSE;
    }
    auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(information);
    data->dwFileAttributes = Attributes(st, path);
    data->ftCreationTime = ToFileTime(st.st_ctim);
    data->ftLastAccessTime = ToFileTime(st.st_atim);
    data->ftLastWriteTime = ToFileTime(st.st_mtim);
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size);
    data->nFileSizeHigh = DWORD(size >> 32);
    data->nFileSizeLow = DWORD(size);
    return TRUE;
}

// ---- search ------------------------------------------------------------------------------

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data)
{
    if (!pattern || !*pattern || !data)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string whole = pattern;
    size_t slash = whole.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : whole.substr(0, slash + 1);
    std::string mask = whole.substr(folder.size());
    // A pattern ending in '/' names no entry to look for.
    if (mask.empty())
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
    {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                         : ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    auto found = std::make_unique<FindObject>();
    while (struct dirent* entry = ::readdir(dir))
    {
        const char* name = entry->d_name;
        // The length limit comes first because the name is later copied with strcpy into the fixed
        // cFileName field.
        if (std::strlen(name) >= MAX_PATH || !PathMatchSpecA(name, mask.c_str()))
            continue;
        WIN32_FIND_DATAA d{};
        struct stat st;
        // A dangling link is still an entry: a file of no size.
        if (::fstatat(dirfd(dir), name, &st, 0) != 0 &&
            ::fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        d.dwFileAttributes = Attributes(st, name);
        d.ftCreationTime = ToFileTime(st.st_ctim);
        d.ftLastAccessTime = ToFileTime(st.st_atim);
        d.ftLastWriteTime = ToFileTime(st.st_mtim);
        uint64_t size = S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size);
        d.nFileSizeHigh = DWORD(size >> 32);
        d.nFileSizeLow = DWORD(size);
        std::strcpy(d.cFileName, name);
        found->entries.push_back(d);
    }
    ::closedir(dir);
    if (found->entries.empty())
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *data = found->entries[0];
    // Entry 0 has just been handed out, so FindNextFileA goes on with entry 1.
    found->next = 1;
    HANDLE h = found.get();
    std::lock_guard<std::mutex> g(Table().lock);
    Table().finds.emplace(h, std::move(found));
    SetLastError(ERROR_SUCCESS);
    return h;
}

// Holds the table's lock throughout, so two threads on one search get different entries and
// FindClose cannot free it meanwhile. ERROR_NO_MORE_FILES marks the normal end and comes again on
// further calls.
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data)
{
    std::lock_guard<std::mutex> g(Table().lock);
    auto it = Table().finds.find(find);
    if (it == Table().finds.end() || !data)
    {
        SetLastError(data ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    FindObject& f = *it->second;
    if (f.next >= f.entries.size())
    {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = f.entries[f.next++];
    return TRUE;
}

// Ignores the case of ASCII letters and matches the whole name, not a part of it. A null argument
// matches nothing.
BOOL PathMatchSpecA(LPCSTR name, LPCSTR pattern)
{
    if (!name || !pattern)
        return FALSE;
    if (WildMatch(name, pattern))
        return TRUE;
    // "name.*" also stands for "name" without an extension.
    size_t n = std::strlen(pattern);
    // "*.*" therefore matches "readme": the name has no dot, and the pattern without its last two
    // characters is "*". A name with a dot gets no second try.
    return n >= 2 && pattern[n - 2] == '.' && pattern[n - 1] == '*' && !std::strchr(name, '.') &&
           WildMatch(name, std::string(pattern, n - 2).c_str());
}

// Erasing the table's entry frees the listing. It accepts search handles only; file handles live
// in the other map.
BOOL FindClose(HANDLE find)
{
    std::lock_guard<std::mutex> g(Table().lock);
    if (Table().finds.erase(find) == 0)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// ---- folders ---------------------------------------------------------------------------------

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer)
{
    std::vector<char> path(4096);
    // ERANGE means that the buffer was too small. It doubles from 4096 and the last try uses
    // 2097152 bytes, after which the call gives up and returns 0.
    while (!::getcwd(path.data(), path.size()))
    {
        if (errno != ERANGE || path.size() > (1u << 20))
        {
            SetLastError(ErrorFromErrno(errno));
            return 0;
        }
        path.resize(path.size() * 2);
    }
    return CopyOut(path.data(), size, buffer);
}

namespace
{
/// `name` made absolute and resolved by its text; empty when it cannot be.
std::string FullPath(LPCSTR name)
{
    if (!name || !*name)
        return {};
    std::string path = name;
    if (path[0] != '/')
    {
        char cwd[4096];
        DWORD n = GetCurrentDirectoryA(sizeof cwd, cwd);
        // Both a failure and a folder too long for cwd end here; in the second case cwd was not
        // filled.
        if (n == 0 || n >= sizeof cwd)
            return {};
        path = std::string(cwd) + "/" + path;
    }
    // Remembered now, since splitting drops empty parts and with them the final slash.
    bool trailing = path.back() == '/';
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < path.size())
    {
        size_t j = path.find('/', i);
        if (j == std::string::npos)
            j = path.size();
        std::string part = path.substr(i, j - i);
        // Works on the text alone, so nothing has to exist and links are not looked at. From
        // "/home/a", "../b/./c/" becomes "/home/b/c/". A ".." at the root has nothing to remove
        // and is dropped.
        if (part == "..")
        {
            if (!parts.empty())
                parts.pop_back();
        }
        else if (!part.empty() && part != ".")
            parts.push_back(part);
        i = j + 1;
    }
    std::string full;
    for (const std::string& part : parts)
        full += "/" + part;
    // No parts left means the root itself, which still needs its slash.
    if (full.empty() || (trailing && full != "/"))
        full += "/";
    return full;
}
} // namespace

DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* filePart)
{
    if (filePart)
        *filePart = nullptr;
    std::string full = FullPath(name);
    if (full.empty())
    {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    DWORD n = CopyOut(full, size, buffer);
    // Set only if the path was really copied. The buffer is tested as well because, without one,
    // CopyOut returns the needed size, which may be below size. A path ending in '/' has no file
    // part and leaves the pointer null.
    if (n < size && buffer && filePart && full.back() != '/')
        *filePart = buffer + full.rfind('/') + 1;
    return n;
}

// With a null buffer the result is allocated and the caller frees it with free; size is then
// ignored. A buffer too small gives null and stays untouched.
char* _fullpath(char* absolute, const char* relative, size_t size)
{
    std::string full = FullPath(relative);
    if (full.empty())
        return nullptr;
    if (!absolute)
        return ::strdup(full.c_str());
    if (full.size() + 1 > size)
        return nullptr;
    std::memcpy(absolute, full.c_str(), full.size() + 1);
    return absolute;
}

// Changes the folder of the whole process, so relative paths in all threads are affected.
BOOL SetCurrentDirectoryA(LPCSTR path)
{
    if (!path || !*path)
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (::chdir(path) != 0)
    {
        int error = errno;
        SetLastError(error == ENOENT || error == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                         : ErrorFromErrno(error));
        return FALSE;
    }
    return TRUE;
}

DWORD GetTempPathA(DWORD size, LPSTR buffer)
{
    return CopyOut(mrv::TemporaryFolder(), size, buffer);
}

BOOL GetDiskFreeSpaceExA(LPCSTR folder, PULARGE_INTEGER available, PULARGE_INTEGER total,
                         PULARGE_INTEGER free)
{
    struct statvfs fs;
    if (!folder || !*folder || ::statvfs(folder, &fs) != 0)
    {
        SetLastError(folder && *folder ? ErrorFromErrno(errno) : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The block counts are in units of f_frsize; f_bsize steps in if that is 0. Widening before
    // the multiplication keeps large disks from overflowing: 1000 blocks of 4096 give 4096000
    // bytes.
    const ULONGLONG unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    // f_bavail leaves out the blocks reserved for privileged users, while f_bfree below includes
    // them.
    if (available)
        available->QuadPart = ULONGLONG(fs.f_bavail) * unit;
    if (total)
        total->QuadPart = ULONGLONG(fs.f_blocks) * unit;
    if (free)
        free->QuadPart = ULONGLONG(fs.f_bfree) * unit;
    return TRUE;
}

// Builds names from at most three bytes of the prefix and a 16-bit number in hex: "/tmp", "backup"
// and 0x1234 give "/tmp/bac1234.tmp". A nonzero number only forms the name, without touching the
// disk; with 0 a free number is searched and the empty file is left for the caller. The name
// buffer must hold MAX_PATH bytes.
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR name)
{
    if (!path || !*path || !name)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string stem = path;
    if (stem.back() != '/')
        stem += '/';
    stem += std::string(prefix ? prefix : "").substr(0, 3);
    auto nameOf = [&stem](UINT n)
    {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%X.tmp", n & 0xFFFFu);
        return stem + digits;
    };
    auto copyOut = [name](const std::string& file) -> bool
    {
        if (file.size() >= MAX_PATH)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        std::memcpy(name, file.c_str(), file.size() + 1);
        return true;
    };
    if (unique != 0)
        return copyOut(nameOf(unique)) ? (unique & 0xFFFFu) : 0;
    // Numbers from a start of this process's own, each file made exclusively.
    static std::mutex lock;
    // Only the low 16 bits are used, so the product may wrap. They start 31153 apart for
    // neighbouring process ids, which keeps processes from trying the same names in turn.
    static UINT next = UINT(::getpid()) * 2654435761u;
    std::lock_guard<std::mutex> guard(lock);
    // 65536 steps visit each 16-bit number once. 0 is skipped because it is the failure result.
    for (UINT tries = 0; tries < 0x10000u; ++tries)
    {
        const UINT n = next++ & 0xFFFFu;
        if (n == 0)
            continue;
        const std::string file = nameOf(n);
        if (file.size() >= MAX_PATH)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // O_EXCL makes the file and claims the name in one step, against other processes too,
        // which the mutex does not cover. Only a taken name leads to another try.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
        {
            ::close(fd);
            copyOut(file);
            return n;
        }
        if (errno != EEXIST)
        {
            SetLastError(PathError(errno, file.c_str()));
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

// Writes the new folder's path with a trailing slash to name, which must hold MAX_PATH bytes.
// Unlike GetTempFileNameA it uses the whole prefix.
BOOL MrvCreatePrivateFolder(LPCSTR path, LPCSTR prefix, LPSTR name)
{
    if (!path || !*path || !name)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string folder = path;
    if (folder.back() != '/')
        folder += '/';
    folder += std::string(prefix ? prefix : "") + "XXXXXX";
    // Room is needed for the slash added later and the terminator, so folder.size() + 2 must not
    // exceed MAX_PATH.
    if (folder.size() + 1 >= MAX_PATH)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // mkdtemp replaces the six X in place and so needs a writable, terminated copy.
    std::vector<char> pattern(folder.begin(), folder.end());
    pattern.push_back('\0');
    // mkdtemp makes the folder with mode 0700.
    if (!::mkdtemp(pattern.data()))
    {
        SetLastError(PathError(errno, folder.c_str()));
        return FALSE;
    }
    const std::string made = std::string(pattern.data()) + "/";
    std::memcpy(name, made.c_str(), made.size() + 1);
    return TRUE;
}

// ---- environment -----------------------------------------------------------------------------

namespace
{
// Orders the environment calls here among themselves. Code that calls getenv or setenv directly
// does not take it.
std::mutex& EnvironmentLock()
{
    static std::mutex* lock = new std::mutex; // outlives every static destructor
    return *lock;
}
} // namespace

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size)
{
    if (!name || !*name)
    {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    std::lock_guard<std::mutex> g(EnvironmentLock());
    // The pointer leads into the environment itself and a later setenv may invalidate it, so the
    // value is copied while the lock is held.
    const char* value = std::getenv(name);
    if (!value)
    {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    // An empty value returns 0 like a missing one; only the missing one sets
    // ERROR_ENVVAR_NOT_FOUND.
    return CopyOut(value, size, buffer);
}

// A null value removes the variable, and removing one that is not set succeeds; an empty string
// sets it to empty. '=' is refused because it separates name and value.
BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value)
{
    if (!name || !*name || std::strchr(name, '='))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(EnvironmentLock());
    int r = value ? ::setenv(name, value, 1) : ::unsetenv(name);
    if (r != 0)
    {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

// Returns a copy that later changes do not reach; it is to be released with
// FreeEnvironmentStringsA. "A=1" and "B=2" become A=1, zero, B=2, zero, and a further zero that
// ends the list.
LPSTR GetEnvironmentStringsA()
{
    std::lock_guard<std::mutex> g(EnvironmentLock());
    std::string block;
    for (char** e = environ; e && *e; ++e)
    {
        block += *e;
        block += '\0';
    }
    block += '\0';
    auto* copy = static_cast<char*>(std::malloc(block.size() + 1));
    if (!copy)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::memcpy(copy, block.data(), block.size());
    // One zero beyond the block, so that an empty environment too ends in two zeros.
    copy[block.size()] = 0;
    return copy;
}

BOOL FreeEnvironmentStringsA(LPSTR block)
{
    // Matches the malloc in GetEnvironmentStringsA; null is allowed.
    std::free(block);
    return TRUE;
}

HANDLE MrvOpenForAppending(LPCSTR path)
{
    if (!path || !*path)
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const int fd = mrv::OpenOwnFileForAppending(path);
    if (fd < 0)
    {
        // ELOOP is what an open that refuses links reports. It is named here because
        // ErrorFromErrno would turn it into ERROR_INVALID_FUNCTION.
        SetLastError(errno == ELOOP || errno == EACCES ? ERROR_ACCESS_DENIED
                                                       : ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    return NewFileHandle(fd);
}
