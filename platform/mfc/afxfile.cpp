/*
 * Reads, writes and sizes files through one interface, over a POSIX descriptor or over a memory
 * block. CFile::Open turns MFC flags into open(2) flags and stores the descriptor in m_hFile for
 * the calls that follow; hFileNull there means closed, and m_bCloseOnDelete tells whether the
 * destructor may close it. Failures in reading, writing and sizing are thrown as CFileException,
 * while Open reports through its error argument. CMemFile keeps a position, a length and a block
 * size instead, and its Write and SetLength go through Grow, which enlarges the block or refuses.
 */
#include "platform/mfc/afxfile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CMemFile, CFile)

namespace
{
int Fd(UINT_PTR h)
{
    return int(h);
}
} // namespace

// ---- CFile --------------------------------------------------------------------------------

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

// The descriptor stays the caller's: with m_bCloseOnDelete FALSE the destructor leaves it open,
// though an explicit Close or Abort does close it.
CFile::CFile(int fd) : m_hFile(UINT_PTR(fd)), m_bCloseOnDelete(FALSE) {}

CFile::CFile(LPCSTR fileName, UINT openFlags) : m_hFile(hFileNull), m_bCloseOnDelete(FALSE)
{
    CFileException error;
    if (!Open(fileName, openFlags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile()
{
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        Abort();
}

BOOL CFile::Open(LPCSTR fileName, UINT openFlags, CFileException* error)
{
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        Abort();
    m_hFile = hFileNull;
    m_strFileName = fileName;
    int flags = O_CLOEXEC;
    // The low two bits hold the access mode. The values 0, 1 and 2 are valid; 3, which is
    // modeWrite | modeReadWrite, ends in the default branch with EINVAL.
    switch (openFlags & 3)
    {
    case modeRead:
        flags |= O_RDONLY;
        break;
    case modeWrite:
        flags |= O_WRONLY;
        break;
    case modeReadWrite:
        flags |= O_RDWR;
        break;
    default:
        if (error)
        {
            error->m_cause = CFileException::generic;
            error->m_lOsError = EINVAL;
            error->m_strFileName = fileName;
        }
        return FALSE;
    }
    if (openFlags & modeCreate)
    {
        flags |= O_CREAT;
        if (!(openFlags & modeNoTruncate))
            flags |= O_TRUNC;
    }
    int fd = fileName && *fileName ? ::open(fileName, flags, 0666) : -1;
    if (fd < 0)
    {
        // errno is read before another call can overwrite it. A null or empty name never reached
        // open, so it is given ENOENT by hand.
        int e = fileName && *fileName ? errno : ENOENT;
        int cause = CFileException::OsErrorToException(e);
        if (e == ENOENT && fileName && *fileName)
        {
            // A missing folder is a bad path, a missing file in a folder is not found.
            CString folder(fileName);
            int slash = folder.ReverseFind('/');
            struct stat st;
            // slash > 0 leaves out names without a folder (-1) and those directly under the root
            // (0). For "/x/y.txt" slash is 2 and "/x" is tested.
            if (slash > 0 && (stat(folder.Left(slash), &st) != 0 || !S_ISDIR(st.st_mode)))
                cause = CFileException::badPath;
        }
        if (error)
        {
            error->m_cause = cause;
            error->m_lOsError = e;
            error->m_strFileName = fileName;
        }
        return FALSE;
    }
    struct stat st;
    // open succeeds on a folder in read-only mode, so folders have to be turned away here.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
    {
        ::close(fd);
        if (error)
        {
            error->m_cause = CFileException::accessDenied;
            error->m_lOsError = EISDIR;
            error->m_strFileName = fileName;
        }
        return FALSE;
    }
    // Set only now, so a failed Open leaves the object closed and owning nothing.
    m_hFile = UINT_PTR(fd);
    m_bCloseOnDelete = TRUE;
    return TRUE;
}

void CFile::Close()
{
    int result = 0;
    int e = 0;
    if (m_hFile != hFileNull)
    {
        result = ::close(Fd(m_hFile));
        e = errno;
    }
    // The object counts as closed before anything is thrown, so a caller that catches the error
    // cannot close the same descriptor number twice. EINTR is accepted because Linux has already
    // released the descriptor by then.
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    if (result != 0 && e != EINTR)
        CFileException::ThrowOsError(e, m_strFileName);
}

void CFile::Abort()
{
    if (m_hFile != hFileNull)
        ::close(Fd(m_hFile));
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
}

void CFile::Flush()
{
    if (m_hFile == hFileNull)
        return;
    if (::fdatasync(Fd(m_hFile)) != 0 && errno != EINVAL && errno != EROFS)
        CFileException::ThrowOsError(errno, m_strFileName);
}

UINT CFile::Read(void* buffer, UINT count)
{
    if (count == 0)
        return 0;
    if (m_hFile == hFileNull)
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    BYTE* p = static_cast<BYTE*>(buffer);
    UINT done = 0;
    // read may return less than asked for before the end, for example from a pipe, so it is
    // repeated until count is reached or it returns 0. An error after some bytes throws, and the
    // number already read is lost to the caller.
    while (done < count)
    {
        ssize_t n = ::read(Fd(m_hFile), p + done, count - done);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            CFileException::ThrowOsError(errno, m_strFileName);
        }
        if (n == 0)
            break;
        done += UINT(n);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count)
{
    if (count == 0)
        return;
    if (m_hFile == hFileNull)
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    const BYTE* p = static_cast<const BYTE*>(buffer);
    UINT done = 0;
    while (done < count)
    {
        ssize_t n = ::write(Fd(m_hFile), p + done, count - done);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            CFileException::ThrowOsError(errno, m_strFileName);
        }
        // A result of zero for a non-zero request could repeat forever, so it is reported as a
        // full disk.
        if (n == 0)
            AfxThrowFileException(CFileException::diskFull, ENOSPC, m_strFileName);
        done += UINT(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    if (m_hFile == hFileNull)
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    off_t pos = ::lseek(Fd(m_hFile), off_t(offset), whence);
    if (pos < 0)
        AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
    return ULONGLONG(pos);
}

ULONGLONG CFile::GetPosition() const
{
    if (m_hFile == hFileNull)
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    off_t pos = ::lseek(Fd(m_hFile), 0, SEEK_CUR);
    if (pos < 0)
        AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
    return ULONGLONG(pos);
}

ULONGLONG CFile::GetLength() const
{
    if (m_hFile == hFileNull)
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    struct stat st;
    if (fstat(Fd(m_hFile), &st) != 0)
        CFileException::ThrowOsError(errno, m_strFileName);
    return ULONGLONG(st.st_size);
}

void CFile::SetLength(ULONGLONG length)
{
    if (m_hFile == hFileNull)
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    // The range test comes first, since a larger value would turn negative as off_t. ftruncate is
    // not called then and errno says nothing, so the same test picks EFBIG.
    if (length > ULONGLONG(LLONG_MAX) || ::ftruncate(Fd(m_hFile), off_t(length)) != 0)
        CFileException::ThrowOsError(length > ULONGLONG(LLONG_MAX) ? EFBIG : errno, m_strFileName);
}

CString CFile::GetFileName() const
{
    int slash = std::max(m_strFileName.ReverseFind('/'), m_strFileName.ReverseFind('\\'));
    return m_strFileName.Mid(slash + 1);
}

CString CFile::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    // Only a dot after the first character starts an extension: "a.tar.gz" gives "a.tar", while
    // ".profile" stays whole.
    return dot > 0 ? name.Left(dot) : name;
}

void CFile::Rename(LPCSTR oldName, LPCSTR newName)
{
    if (!oldName || !newName || ::rename(oldName, newName) != 0)
        CFileException::ThrowOsError(oldName && newName ? errno : EINVAL, oldName);
}

void CFile::Remove(LPCSTR fileName)
{
    if (!fileName || ::unlink(fileName) != 0)
        CFileException::ThrowOsError(fileName ? errno : EINVAL, fileName);
}

// ---- CMemFile -----------------------------------------------------------------------------

CMemFile::CMemFile(UINT growBytes)
    : m_nGrowBytes(growBytes ? growBytes : 1024), m_nPosition(0), m_nBufferSize(0), m_nFileSize(0),
      m_lpBuffer(nullptr), m_bAutoDelete(TRUE)
{
    // Any value but hFileNull marks the file open. m_bCloseOnDelete is FALSE from CFile's
    // constructor, so the base destructor does not close descriptor 0. A growBytes of 0 became
    // 1024 above, because 0 means a fixed block.
    m_hFile = 0; // open
}

CMemFile::CMemFile(BYTE* buffer, UINT size, UINT growBytes)
    : m_nGrowBytes(0), m_nPosition(0), m_nBufferSize(0), m_nFileSize(0), m_lpBuffer(nullptr),
      m_bAutoDelete(FALSE)
{
    Attach(buffer, size, growBytes);
}

CMemFile::~CMemFile()
{
    FreeBlock();
}

void CMemFile::FreeBlock()
{
    if (m_bAutoDelete)
        free(m_lpBuffer);
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
}

void CMemFile::Attach(BYTE* buffer, UINT size, UINT growBytes)
{
    FreeBlock();
    m_lpBuffer = buffer;
    m_nBufferSize = size;
    // A growable attached block is read as holding nothing yet.
    m_nFileSize = growBytes == 0 ? size : 0;
    m_nGrowBytes = growBytes;
    m_bAutoDelete = FALSE;
    m_hFile = 0;
}

BYTE* CMemFile::Detach()
{
    BYTE* block = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    // With a null block, ownership can be set at once: a later Grow calls realloc on null, which
    // allocates a fresh block for the file to free.
    m_bAutoDelete = TRUE;
    return block;
}

BOOL CMemFile::Open(LPCSTR, UINT, CFileException* error)
{
    if (error)
        error->m_cause = CFileException::generic;
    return FALSE;
}

void CMemFile::Close()
{
    FreeBlock();
    m_hFile = hFileNull;
}

void CMemFile::Abort()
{
    Close();
}

void CMemFile::Grow(size_t needed)
{
    if (needed <= m_nBufferSize)
        return;
    if (m_nGrowBytes == 0)
        AfxThrowFileException(CFileException::diskFull, ENOSPC, m_strFileName);
    size_t size = m_nBufferSize;
    while (size < needed)
    {
        if (size > SIZE_MAX / 2)
            AfxThrowMemoryException();
        // Adds m_nGrowBytes or half the size, whichever is more. From an empty file with 1024, a
        // request for 5000 goes through 1024, 2048, 3072 and 4608 to 6912.
        size = std::max(size + m_nGrowBytes, size + size / 2);
    }
    BYTE* block;
    if (m_bAutoDelete)
        block = static_cast<BYTE*>(realloc(m_lpBuffer, size));
    else
    {
        // A caller's block must not go to realloc, so the file moves to a block of its own and
        // copies the m_nFileSize bytes in use. Later writes no longer reach the caller's buffer.
        block = static_cast<BYTE*>(malloc(size));
        if (block && m_nFileSize)
            memcpy(block, m_lpBuffer, m_nFileSize);
    }
    // On failure the members still describe the old block, which realloc leaves valid, so the
    // content survives the exception.
    if (!block)
        AfxThrowMemoryException();
    m_lpBuffer = block;
    m_nBufferSize = size;
    m_bAutoDelete = TRUE;
}

UINT CMemFile::Read(void* buffer, UINT count)
{
    if (m_nPosition >= m_nFileSize || count == 0)
        return 0;
    size_t n = std::min(size_t(count), m_nFileSize - m_nPosition);
    memcpy(buffer, m_lpBuffer + m_nPosition, n);
    m_nPosition += n;
    return UINT(n);
}

void CMemFile::Write(const void* buffer, UINT count)
{
    if (count == 0)
        return;
    if (m_nPosition > SIZE_MAX - count)
        AfxThrowMemoryException();
    size_t end = m_nPosition + count;
    Grow(end);
    // Zeroes the gap left by a seek past the end. With length 10 and position 15, writing 5 bytes
    // clears 10 to 14, fills 15 to 19 and makes the length 20.
    if (m_nPosition > m_nFileSize)
        memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
    memcpy(m_lpBuffer + m_nPosition, buffer, count);
    m_nPosition = end;
    if (end > m_nFileSize)
        m_nFileSize = end;
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from)
{
    LONGLONG base = from == begin     ? 0
                    : from == current ? LONGLONG(m_nPosition)
                                      : LONGLONG(m_nFileSize);
    LONGLONG pos = base + offset;
    if (pos < 0)
        AfxThrowFileException(CFileException::badSeek, EINVAL, m_strFileName);
    // A position past the end is allowed and does not change the length: Read returns 0 there.
    m_nPosition = size_t(pos);
    return ULONGLONG(pos);
}

void CMemFile::SetLength(ULONGLONG length)
{
    if (length > SIZE_MAX / 2)
        AfxThrowMemoryException();
    size_t n = size_t(length);
    Grow(n);
    if (n > m_nFileSize)
        memset(m_lpBuffer + m_nFileSize, 0, n - m_nFileSize);
    m_nFileSize = n;
    // Shrinking pulls the position back to the new end, whereas ftruncate on a real file leaves
    // the offset alone. The block keeps its size.
    if (m_nPosition > n)
        m_nPosition = n;
}
