/*
 * Serves the mmio calls by sending messages to I/O procedures, each working on the MMIOINFO inside
 * a heap-allocated File. An open picks a procedure, sends it MMIOM_OPEN and, once that succeeds,
 * enters the File in a set; later calls look the handle up there and forward through Send. Two
 * procedures are built in, one over POSIX descriptors and one over a caller's buffer, and both
 * keep their position in lDiskOffset. One mutex guards the set and the list of installed
 * procedures. It is released before a procedure runs, so a procedure may call back into these
 * functions.
 */
#include "platform/mmio.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace
{
// ---- plain files ---------------------------------------------------------------

UINT OpenErrorOf(int error)
{
    switch (error)
    {
    case ENOENT:
        return MMIOERR_FILENOTFOUND;
    case ENOTDIR:
        return MMIOERR_PATHNOTFOUND;
    case EACCES:
    case EPERM:
    case EROFS:
        return MMIOERR_ACCESSDENIED;
    case ENOMEM:
        return MMIOERR_OUTOFMEMORY;
    default:
        return MMIOERR_CANNOTOPEN;
    }
}

// Deletions and queries finish without a descriptor. Only the last path stores one, in adwInfo[0],
// where DosProc finds it for later messages.
LRESULT DosOpen(MMIOINFO* info, const char* name)
{
    if (!name || !*name)
        return MMIOERR_FILENOTFOUND;
    DWORD flags = info->dwFlags;
    if (flags & MMIO_DELETE)
        return unlink(name) == 0 ? 0 : LRESULT(OpenErrorOf(errno));
    if (flags & (MMIO_EXIST | MMIO_PARSE | MMIO_GETTEMP))
    {
        if (flags & MMIO_GETTEMP)
            return MMIOERR_CANNOTOPEN;
        struct stat st;
        // MMIO_PARSE alone skips the stat, so a name that doesn't exist still succeeds.
        if ((flags & MMIO_EXIST) && stat(name, &st) != 0)
            return OpenErrorOf(errno);
        return 0;
    }
    int mode;
    switch (flags & MMIO_RWMODE)
    {
    case MMIO_WRITE:
        mode = O_WRONLY;
        break;
    case MMIO_READWRITE:
        mode = O_RDWR;
        break;
    default:
        mode = O_RDONLY;
        break;
    }
    if (flags & MMIO_CREATE)
        mode |= O_CREAT | O_TRUNC;
    int fd = open(name, mode | O_CLOEXEC, 0666);
    if (fd < 0)
        return OpenErrorOf(errno);
    struct stat st;
    // A read-only open() succeeds on a directory, so the type is checked here. The descriptor
    // isn't in info yet, so it must be closed before leaving.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))
    {
        close(fd);
        return MMIOERR_CANNOTOPEN;
    }
    info->adwInfo[0] = DWORD_PTR(fd);
    info->lDiskOffset = 0;
    return 0;
}

LRESULT CALLBACK DosProc(LPSTR raw, UINT message, LPARAM lParam1, LPARAM lParam2)
{
    auto* info = reinterpret_cast<MMIOINFO*>(raw);
    int fd = int(info->adwInfo[0]);
    switch (message)
    {
    case MMIOM_OPEN:
        return DosOpen(info, reinterpret_cast<const char*>(lParam1));
    case MMIOM_CLOSE:
        return close(fd) == 0 ? 0 : MMIOERR_CANNOTCLOSE;
    case MMIOM_READ:
    {
        char* buffer = reinterpret_cast<char*>(lParam1);
        LONG count = LONG(lParam2);
        if (count < 0)
            return -1;
        LONG done = 0;
        // Short reads are continued and interrupted ones retried, so a count below the request
        // means end of file: asking for 100 bytes with 60 left returns 60.
        while (done < count)
        {
            ssize_t n = read(fd, buffer + done, size_t(count - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return -1;
            if (n == 0)
                break;
            done += LONG(n);
        }
        info->lDiskOffset += done;
        return done;
    }
    case MMIOM_WRITE:
    case MMIOM_WRITEFLUSH:
    {
        const char* data = reinterpret_cast<const char*>(lParam1);
        LONG count = LONG(lParam2);
        // The position must stay within a LONG. At offset 2147483600 there is room for 47 more
        // bytes, so a write of 48 is refused before anything is written.
        if (count < 0 || LONG(INT32_MAX - info->lDiskOffset) < count)
            return -1;
        LONG done = 0;
        while (done < count)
        {
            ssize_t n = write(fd, data + done, size_t(count - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return -1;
            done += LONG(n);
        }
        info->lDiskOffset += done;
        return done;
    }
    case MMIOM_SEEK:
    {
        int whence = lParam2 == SEEK_CUR ? SEEK_CUR : lParam2 == SEEK_END ? SEEK_END : SEEK_SET;
        off_t at = lseek(fd, off_t(LONG(lParam1)), whence);
        if (at < 0)
            return -1;
        // Such a position can't be returned as a LONG. The descriptor goes back to lDiskOffset so
        // that the two still agree after the failure.
        if (at > INT32_MAX)
        {
            lseek(fd, off_t(info->lDiskOffset), SEEK_SET);
            return -1;
        }
        info->lDiskOffset = LONG(at);
        return LONG(at);
    }
    default:
        return 0;
    }
}

// ---- memory files ---------------------------------------------------------------

LRESULT CALLBACK MemProc(LPSTR raw, UINT message, LPARAM lParam1, LPARAM lParam2)
{
    auto* info = reinterpret_cast<MMIOINFO*>(raw);
    // The size is fixed by the caller's buffer; a memory file never grows.
    LONG size = info->cchBuffer;
    switch (message)
    {
    case MMIOM_OPEN:
        if (!info->pchBuffer || info->cchBuffer < 0)
            return MMIOERR_CANNOTOPEN;
        info->lDiskOffset = 0;
        return 0;
    case MMIOM_CLOSE:
        // The buffer stays the caller's, so nothing is freed.
        return 0;
    case MMIOM_READ:
    {
        LONG count = LONG(lParam2);
        if (count < 0)
            return -1;
        // Reads are cut at the end of the buffer: with size 10 and position 8, a request for 5
        // gives 2, and at position 10 it gives 0.
        LONG n = std::min(count, std::max<LONG>(0, size - info->lDiskOffset));
        std::memcpy(reinterpret_cast<char*>(lParam1), info->pchBuffer + info->lDiskOffset,
                    size_t(n));
        info->lDiskOffset += n;
        return n;
    }
    case MMIOM_WRITE:
    case MMIOM_WRITEFLUSH:
    {
        LONG count = LONG(lParam2);
        if (count < 0 || (info->dwFlags & MMIO_RWMODE) == MMIO_READ)
            return -1;
        // A write that doesn't fit is refused whole: with size 10 and position 8, 3 bytes give -1
        // and nothing is copied. Subtracting avoids the overflow that adding count to the position
        // could cause.
        if (count > size - info->lDiskOffset)
            return -1;
        std::memcpy(info->pchBuffer + info->lDiskOffset, reinterpret_cast<const char*>(lParam1),
                    size_t(count));
        info->lDiskOffset += count;
        return count;
    }
    case MMIOM_SEEK:
    {
        // The sum is formed in 64 bits so that it can't wrap before the range check. Landing
        // exactly on size is allowed; from position 40, an offset of -50 gives -10 and leaves the
        // position alone.
        long long at = lParam2 == SEEK_CUR   ? (long long)info->lDiskOffset + LONG(lParam1)
                       : lParam2 == SEEK_END ? (long long)size + LONG(lParam1)
                                             : (long long)LONG(lParam1);
        if (at < 0 || at > size)
            return -1;
        info->lDiskOffset = LONG(at);
        return LONG(at);
    }
    default:
        return 0;
    }
}

// ---- installed procedures and open files ----------------------------------------

struct Installed
{
    FOURCC code;
    LPMMIOPROC proc;
};

struct File
{
    // The address of this member is what procedures receive, and the address of the File is the
    // handle, so a File must not move while open.
    MMIOINFO info;
};

// The mutex isn't recursive: code holding it must not call FindProc, IsInstalled or Get, which
// lock it themselves.
std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

// Callers must hold Lock() for as long as they use the returned list.
std::vector<Installed>& Procs()
{
    static auto* procs = new std::vector<Installed>();
    return *procs;
}

std::unordered_set<File*>& Files()
{
    static auto* files = new std::unordered_set<File*>();
    return *files;
}

// Searches from the newest entry back, so a later installation hides an earlier one with the same
// code, and any installed entry hides a built-in.
LPMMIOPROC FindProc(FOURCC code)
{
    std::lock_guard<std::mutex> guard(Lock());
    auto& procs = Procs();
    for (auto it = procs.rbegin(); it != procs.rend(); ++it)
        if (it->code == code)
            return it->proc;
    if (code == FOURCC_DOS)
        return DosProc;
    if (code == FOURCC_MEM)
        return MemProc;
    return nullptr;
}

/// The procedure code of the extension of `file`, or 0 when it has none.
FOURCC ExtensionCode(const std::string& file)
{
    size_t slash = file.find_last_of('/');
    size_t dot = file.find_last_of('.');
    // A dot before the last slash belongs to a folder, so "my.dir/file" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return 0;
    return mmioStringToFOURCCA(file.c_str() + dot + 1, MMIO_TOUPPER);
}

// Unlike FindProc, this leaves out the built-in procedures.
bool IsInstalled(FOURCC code)
{
    std::lock_guard<std::mutex> guard(Lock());
    for (const Installed& i : Procs())
        if (i.code == code)
            return true;
    return false;
}

/// The procedure of a compound name "file.ext+element", or null. The name
/// ends at the first '+' whose preceding name has an extension with a
/// procedure, so that folder names may hold '+' ("my+dir/lib.odb+x"). A
/// name whose first '+' leads nowhere and that names an existing file stays
/// a plain file, as it always was.
LPMMIOPROC CompoundProc(const char* name, FOURCC* code)
{
    const char* first = std::strchr(name, '+');
    if (!first)
        return nullptr;
    // For "file.odb+x" this looks up "file.odb", giving the code 'ODB '. For "my+dir/lib.odb+x" it
    // sees only "my", gets 0, and the loop below tries the next '+'.
    FOURCC c = ExtensionCode(std::string(name, first));
    if (c)
        if (LPMMIOPROC proc = FindProc(c))
        {
            *code = c;
            return proc;
        }
    struct stat st;
    if (stat(name, &st) == 0)
        return nullptr;
    for (const char* plus = std::strchr(first + 1, '+'); plus; plus = std::strchr(plus + 1, '+'))
    {
        c = ExtensionCode(std::string(name, plus));
        if (c && IsInstalled(c))
        {
            *code = c;
            return FindProc(c);
        }
    }
    return nullptr;
}

// The handle is only compared as a pointer until it is found, so a closed or made-up one gives
// null. The lock ends with the lookup, so callers must not close a handle that another thread is
// still using.
File* Get(HMMIO handle)
{
    auto* file = reinterpret_cast<File*>(handle);
    std::lock_guard<std::mutex> guard(Lock());
    return Files().count(file) ? file : nullptr;
}

LRESULT Send(File* file, UINT message, LPARAM lParam1, LPARAM lParam2)
{
    return file->info.pIOProc(reinterpret_cast<LPSTR>(&file->info), message, lParam1, lParam2);
}
} // namespace

FOURCC mmioStringToFOURCCA(LPCSTR text, UINT flags)
{
    // Short text is padded with blanks and anything past four characters is ignored: "wav" with
    // MMIO_TOUPPER becomes 'WAV '. Null text gives four blanks.
    char c[4] = {' ', ' ', ' ', ' '};
    for (int i = 0; text && i < 4 && text[i]; ++i)
        c[i] = (flags & MMIO_TOUPPER) ? char(std::toupper((unsigned char)text[i])) : text[i];
    return mmioFOURCC(c[0], c[1], c[2], c[3]);
}

LPMMIOPROC mmioInstallIOProcA(FOURCC code, LPMMIOPROC proc, DWORD flags)
{
    // Must come before the lock is taken, since FindProc takes it too.
    if (flags & MMIO_FINDPROC)
        return FindProc(code);
    std::lock_guard<std::mutex> guard(Lock());
    auto& procs = Procs();
    if (flags & MMIO_INSTALLPROC)
    {
        if (!proc)
            return nullptr;
        procs.push_back({code, proc});
        return proc;
    }
    if (flags & MMIO_REMOVEPROC)
    {
        // Removes the newest match; a null proc matches any procedure with this code. The
        // built-ins aren't in the list and can't be removed.
        for (auto it = procs.rbegin(); it != procs.rend(); ++it)
            if (it->code == code && (!proc || it->proc == proc))
            {
                LPMMIOPROC removed = it->proc;
                // base() of a reverse iterator points one element further on, so it is advanced
                // first: for the last of three entries, next(it).base() is index 2. Erasing
                // invalidates the iterator, hence the copy above.
                procs.erase(std::next(it).base());
                return removed;
            }
    }
    return nullptr;
}

HMMIO mmioOpenA(LPSTR name, LPMMIOINFO given, DWORD flags)
{
    auto fail = [given](UINT error) -> HMMIO
    {
        if (given)
            given->wErrorRet = error;
        return nullptr;
    };
    auto* file = new File();
    MMIOINFO& info = file->info;
    std::memset(&info, 0, sizeof info);
    if (given)
    {
        // Only these fields are taken from the caller; the others start at zero.
        info.fccIOProc = given->fccIOProc;
        info.pIOProc = given->pIOProc;
        info.pchBuffer = given->pchBuffer;
        info.cchBuffer = given->cchBuffer;
        std::memcpy(info.adwInfo, given->adwInfo, sizeof info.adwInfo);
        given->wErrorRet = 0;
    }
    info.dwFlags = flags;
    // A procedure passed in by the caller wins, then fccIOProc, then a compound name, then a plain
    // file. An unknown fccIOProc is an error and doesn't fall back to the name.
    if (!info.pIOProc)
    {
        FOURCC code = 0;
        LPMMIOPROC proc = nullptr;
        if (info.fccIOProc)
        {
            code = info.fccIOProc;
            proc = FindProc(code);
        }
        else if (name && (proc = CompoundProc(name, &code)) != nullptr)
        {
        }
        else if (name)
        {
            code = FOURCC_DOS;
            // Taken directly, so plain names reach DosProc even when another procedure is
            // installed under FOURCC_DOS.
            proc = DosProc;
        }
        if (!proc)
        {
            delete file;
            return fail(MMIOERR_CANNOTOPEN);
        }
        info.fccIOProc = code;
        info.pIOProc = proc;
    }
    // Set before MMIOM_OPEN so the procedure can see it, though Get doesn't accept the handle
    // until the open has succeeded.
    info.hmmio = reinterpret_cast<HMMIO>(file);
    LRESULT result = Send(file, MMIOM_OPEN, reinterpret_cast<LPARAM>(name), 0);
    if (flags & (MMIO_PARSE | MMIO_EXIST | MMIO_DELETE | MMIO_GETTEMP))
    {
        // Only a question: no file stays open.
        if (result == 0 && (flags & MMIO_PARSE) && name && info.pIOProc == DosProc)
        {
            // The full path replaces the name in place, so the caller's buffer needs room for up
            // to 128 bytes with the terminator. If realpath fails or the path is longer, the name
            // is unchanged.
            char* full = realpath(name, nullptr);
            if (full && std::strlen(full) < 128)
                std::strcpy(name, full);
            std::free(full);
        }
        delete file;
        if (result != 0)
            return fail(UINT(result));
        // A non-null answer meaning yes, not a usable handle. No MMIOM_CLOSE is sent for these
        // queries.
        return reinterpret_cast<HMMIO>(uintptr_t(TRUE));
    }
    if (result != 0)
    {
        // No MMIOM_CLOSE follows a failed open, so the procedure must release what it acquired
        // before returning the error.
        delete file;
        return fail(UINT(result));
    }
    std::lock_guard<std::mutex> guard(Lock());
    Files().insert(file);
    return info.hmmio;
}

MMRESULT mmioClose(HMMIO handle, UINT flags)
{
    File* file = Get(handle);
    if (!file)
        return MMSYSERR_INVALHANDLE;
    {
        // Leaving the set first makes a second close return MMSYSERR_INVALHANDLE. The block ends
        // the lock before the procedure is called.
        std::lock_guard<std::mutex> guard(Lock());
        Files().erase(file);
    }
    LRESULT result = Send(file, MMIOM_CLOSE, LPARAM(flags), 0);
    // The File goes even when the procedure reports an error, so a failed close can't be retried.
    delete file;
    return MMRESULT(result);
}

LONG mmioRead(HMMIO handle, HPSTR buffer, LONG count)
{
    File* file = Get(handle);
    if (!file || count < 0 || (count > 0 && !buffer))
        return -1;
    if (count == 0)
        return 0;
    LRESULT n = Send(file, MMIOM_READ, reinterpret_cast<LPARAM>(buffer), count);
    // An installed procedure may return anything; a result outside 0 to count is turned into -1.
    return n < 0 || n > count ? -1 : LONG(n);
}

LONG mmioWrite(HMMIO handle, const char* data, LONG count)
{
    File* file = Get(handle);
    if (!file || count < 0 || (count > 0 && !data))
        return -1;
    if (count == 0)
        return 0;
    LRESULT n = Send(file, MMIOM_WRITE, reinterpret_cast<LPARAM>(data), count);
    return n < 0 || n > count ? -1 : LONG(n);
}

LONG mmioSeek(HMMIO handle, LONG offset, int origin)
{
    File* file = Get(handle);
    if (!file)
        return -1;
    LRESULT at = Send(file, MMIOM_SEEK, offset, origin);
    return at < 0 || at > INT32_MAX ? -1 : LONG(at);
}

// Hands out a copy, so changes the caller makes to it don't affect the open file.
MMRESULT mmioGetInfo(HMMIO handle, LPMMIOINFO info, UINT)
{
    File* file = Get(handle);
    if (!file || !info)
        return MMSYSERR_INVALHANDLE;
    *info = file->info;
    return MMSYSERR_NOERROR;
}

LRESULT mmioSendMessage(HMMIO handle, UINT message, LPARAM lParam1, LPARAM lParam2)
{
    File* file = Get(handle);
    // Messages below MMIOM_USER are refused, so MMIOM_CLOSE, for one, can't reach a procedure
    // while the File stays registered.
    if (!file || message < MMIOM_USER)
        return 0;
    return Send(file, message, lParam1, lParam2);
}
