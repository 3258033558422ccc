// Byte layers: files, memory blocks and buffers.
#include "base/pstream.h"

#include "platform/fileapi.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

GIO::~GIO() = default;

// The defaults of the base class refuse: a layer overrides what it can do, and the rest reports an
// error and moves no bytes. gtell and gsize answer -1 for "not known" without setting an error,
// which callers such as GBufferedIO test for.
long GIO::gseek(long, IOSeekDirection)
{
    set_error(IO_SeekError);
    return -1;
}

long GIO::gtell()
{
    return -1;
}

long GIO::gwrite(const void*, long)
{
    set_error(IO_WriteError);
    return 0;
}

long GIO::gread(void*, long)
{
    set_error(IO_ReadError);
    return 0;
}

bool GIO::flush()
{
    return true;
}

long GIO::gsize()
{
    return -1;
}

// --- GFileIO --------------------------------------------------------------

namespace
{
OVERLAPPED At(long position)
{
    OVERLAPPED at{};
    // The offset is handed over in two 32-bit halves. Widening to 64 bits first keeps the shift by
    // 32 defined where long has only 32 bits.
    at.Offset = DWORD(uint64_t(position));
    at.OffsetHigh = DWORD(uint64_t(position) >> 32);
    return at;
}
} // namespace

GFileIO::~GFileIO()
{
    close();
}

bool GFileIO::open(const char* path, int openMode, int createMode, int shareMode)
{
    // An object can be opened again: the old handle is closed first, and stays closed even when
    // the new open fails.
    close();
    clear_error();
    if (!path || !*path)
    {
        set_error(IO_OpenError);
        return false;
    }
    int access = openMode & IO_ReadWrite;
    DWORD rights = (access & IO_Read ? GENERIC_READ : 0) | (access & IO_Write ? GENERIC_WRITE : 0);
    DWORD creation = OPEN_EXISTING;
    switch (createMode)
    {
    case IO_CreateNew:
        creation = CREATE_NEW;
        break;
    case IO_OpenAlways:
        creation = OPEN_ALWAYS;
        break;
    case IO_CreateAlways:
        creation = CREATE_ALWAYS;
        break;
    default:
        break;
    }
    // This check stands before CreateFileA because some creation modes would otherwise create or
    // empty a file that could then be neither read nor written.
    if (access == IO_None)
    {
        set_error(IO_OpenError);
        return false;
    }
    // Folders are refused by the platform.
    HANDLE file = CreateFileA(path, rights, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, creation,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        set_error(IO_OpenError);
        return false;
    }
    // Share mode 0 asks for exclusive use, as far as advisory locks go.
    if (shareMode == 0 && (access & IO_Write))
        LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                   nullptr);
    m_handle = file;
    m_owned = true;
    m_position = 0;
    store_open_mode(access);
    return true;
}

bool GFileIO::attach(void* handle, int openMode, bool owned)
{
    close();
    clear_error();
    if (!handle || handle == INVALID_HANDLE_VALUE)
    {
        set_error(IO_OpenError);
        return false;
    }
    // Counting starts at 0 whatever position the handle had before, since reads and writes pass
    // their own offset. With owned false, close only forgets the handle and the caller remains
    // responsible for closing it.
    m_handle = handle;
    m_owned = owned;
    m_position = 0;
    store_open_mode(openMode & IO_ReadWrite);
    return true;
}

void GFileIO::close()
{
    if (m_handle && m_owned)
        CloseHandle(m_handle);
    // Clearing the handle makes a second close harmless, as when the destructor follows an
    // explicit close.
    m_handle = nullptr;
}

bool GFileIO::truncate(long length)
{
    if (!m_handle || length < 0)
        return false;
    LARGE_INTEGER at;
    // The system's own file pointer is used just to mark the new end. m_position is not changed,
    // so after shortening a file it may lie beyond the end.
    at.QuadPart = length;
    return SetFilePointerEx(m_handle, at, nullptr, FILE_BEGIN) && SetEndOfFile(m_handle);
}

long GFileIO::gseek(long offset, IOSeekDirection direction)
{
    long base = 0;
    if (m_handle && direction == IO_SeekCurrent)
        base = m_position;
    else if (m_handle && direction == IO_SeekEnd)
        base = gsize();
    // Seeking only changes m_position and makes no move in the file. In a file of 100 bytes, -20
    // from the end gives 80, and -120 is refused. A base below 0 is a failed gsize. The upper
    // limit is tested by subtraction because the sum itself could overflow. Positions past the end
    // are accepted.
    if (!m_handle || base < 0 || (offset < 0 && base + offset < 0) ||
        (offset > 0 && base > LONG_MAX - offset))
    {
        set_error(IO_SeekError);
        return -1;
    }
    m_position = base + offset;
    return m_position;
}

long GFileIO::gtell()
{
    return m_handle ? m_position : -1;
}

long GFileIO::gwrite(const void* data, long count)
{
    if (!m_handle || !is_writable())
    {
        set_error(IO_WriteError);
        return 0;
    }
    if (count <= 0)
        return 0;
    const char* p = static_cast<const char*>(data);
    long done = 0;
    while (done < count)
    {
        // A single call takes a 32-bit count, so large blocks go out in parts of at most 1 GiB:
        // 2.5 GiB takes three rounds.
        DWORD part = DWORD(std::min<long>(count - done, 1L << 30));
        DWORD n = 0;
        OVERLAPPED at = At(m_position);
        bool ok = WriteFile(m_handle, p + done, part, &n, &at);
        done += long(n);
        m_position += long(n);
        // A call that succeeds but writes nothing must end the loop too, or it would never finish.
        // The count returned covers what went out before, and m_position has moved by the same
        // amount.
        if (!ok || n == 0)
        {
            set_error(IO_WriteError);
            break;
        }
    }
    return done;
}

long GFileIO::gread(void* data, long count)
{
    if (!m_handle || !is_readable())
    {
        set_error(IO_ReadError);
        return 0;
    }
    if (count <= 0)
        return 0;
    char* p = static_cast<char*>(data);
    long done = 0;
    while (done < count)
    {
        DWORD part = DWORD(std::min<long>(count - done, 1L << 30));
        DWORD n = 0;
        OVERLAPPED at = At(m_position);
        bool ok = ReadFile(m_handle, p + done, part, &n, &at);
        // Count and position advance before the result is looked at, so bytes delivered along with
        // a failure are not lost.
        done += long(n);
        m_position += long(n);
        if (!ok && GetLastError() == ERROR_BROKEN_PIPE)
            break; // the writer has gone: the end
        if (!ok)
        {
            set_error(IO_ReadError);
            break;
        }
        if (n == 0)
            break; // the end of the file
    }
    return done;
}

bool GFileIO::flush()
{
    // This class holds no bytes back, so there is nothing to write; the answer only tells whether
    // a file is open.
    return m_handle != nullptr;
}

long GFileIO::gsize()
{
    LARGE_INTEGER size;
    // The -1 for a closed file is what gseek from the end recognises as a failure.
    if (!m_handle || !GetFileSizeEx(m_handle, &size))
        return -1;
    return long(size.QuadPart);
}

// --- GMemoryIO ------------------------------------------------------------

GMemoryIO::GMemoryIO(int openMode) : GIO(openMode)
{
    set_memory_block(&m_mem);
}

GMemoryIO::GMemoryIO(const void* buffer, long length, int openMode) : GIO(openMode), m_owned(false)
{
    // The caller's buffer is used in place, so it must outlive this object. With m_owned false it
    // is neither freed nor reallocated, and the open mode alone decides whether gwrite may change
    // it despite the cast.
    m_mem.data = const_cast<char*>(static_cast<const char*>(buffer));
    m_mem.length = m_mem.capacity = buffer ? std::max(length, 0L) : 0;
    set_memory_block(&m_mem);
}

GMemoryIO::~GMemoryIO()
{
    if (m_owned)
        std::free(m_mem.data);
}

bool GMemoryIO::reserve(long capacity)
{
    if (capacity <= m_mem.capacity)
        return true;
    if (!m_owned)
        return false;
    // Growing by half keeps many small writes from reallocating each time: the first request for
    // 10 bytes gives 1024, and a request for 1025 then gives 1536.
    long grown =
        std::max(capacity, m_mem.capacity < 1024 ? 1024L : m_mem.capacity + m_mem.capacity / 2);
    char* p = static_cast<char*>(std::realloc(m_mem.data, size_t(grown)));
    // When realloc fails the old block is still valid, so data and capacity stay as they were.
    if (!p)
        return false;
    m_mem.data = p;
    m_mem.capacity = grown;
    return true;
}

long GMemoryIO::gseek(long offset, IOSeekDirection direction)
{
    long base =
        direction == IO_SeekCurrent ? m_mem.position : (direction == IO_SeekEnd ? m_mem.length : 0);
    long target = base + offset;
    if (target < 0 || (offset > 0 && target < base))
    {
        set_error(IO_SeekError);
        return -1;
    }
    m_mem.position = target;
    return m_mem.position;
}

long GMemoryIO::gwrite(const void* data, long count)
{
    if (!is_writable() || count < 0)
    {
        set_error(IO_WriteError);
        return 0;
    }
    // Tested before the addition, which could otherwise overflow.
    if (count > LONG_MAX - m_mem.position)
    {
        set_error(IO_WriteError);
        return 0;
    }
    long end = m_mem.position + count;
    if (end > m_mem.capacity && !reserve(end))
    {
        // A foreign buffer is never grown: write what fits.
        end = m_mem.capacity;
        set_error(IO_WriteError);
    }
    // With a foreign buffer of 10 bytes, position 8 and count 5, end drops from 13 to 10: two
    // bytes are copied, the error is set and 2 is returned.
    long n = std::max(0L, end - m_mem.position);
    if (m_mem.position > m_mem.length)
        std::memset(m_mem.data + m_mem.length, 0, size_t(m_mem.position - m_mem.length));
    if (n > 0)
        std::memcpy(m_mem.data + m_mem.position, data, size_t(n));
    m_mem.position += n;
    m_mem.length = std::max(m_mem.length, m_mem.position);
    return n;
}

long GMemoryIO::gread(void* data, long count)
{
    if (!is_readable() || count < 0)
    {
        set_error(IO_ReadError);
        return 0;
    }
    // At or beyond the end the difference is 0 or negative and nothing is read. That is no error;
    // the short count tells the caller.
    long n = std::max(0L, std::min(count, m_mem.length - m_mem.position));
    if (n > 0)
        std::memcpy(data, m_mem.data + m_mem.position, size_t(n));
    m_mem.position += n;
    return n;
}

void GMemoryIO::truncate(long length)
{
    if (length < 0)
        return;
    // This can also lengthen the block, and the new bytes are zero. If the room cannot be had, the
    // length stays unchanged. The position is not moved in either direction.
    if (length > m_mem.length)
    {
        if (!reserve(length))
            return;
        std::memset(m_mem.data + m_mem.length, 0, size_t(length - m_mem.length));
    }
    m_mem.length = length;
}

// --- GPlacedMemoryIO -------------------------------------------------------

GPlacedMemoryIO::GPlacedMemoryIO(long base)
    : GIO(IO_ReadWrite), m_memory(IO_ReadWrite), m_base(base)
{
}

GPlacedMemoryIO::GPlacedMemoryIO(const char* data, long length, long base)
    : GIO(IO_Read), m_memory(data, length, IO_Read), m_base(base)
{
}

GPlacedMemoryIO::~GPlacedMemoryIO() = default;

long GPlacedMemoryIO::gseek(long offset, IOSeekDirection direction)
{
    long r;
    // Callers see positions that start at m_base: with base 100, a seek to 130 goes to 30 in the
    // block and returns 130, and a seek to 90 fails. Offsets from the current place or the end
    // need no shift, only the result does.
    if (direction == IO_SeekBegin)
        r = offset >= m_base ? m_memory.gseek(offset - m_base, IO_SeekBegin) : -1;
    else
        r = m_memory.gseek(offset, direction);
    if (r < 0)
    {
        set_error(IO_SeekError);
        return -1;
    }
    return r + m_base;
}

// --- GBufferedIO ----------------------------------------------------------
// One buffer serves both directions: it holds bytes of the layer below
// starting at m_start; dirty bytes are written back before it moves.

GBufferedIO::GBufferedIO(GIO* below, long size)
    : GIO(below ? below->open_mode() : IO_None), m_below(below), m_size(std::max(size, 16L))
{
    // m_start is the place of the first buffer byte in the layer below, m_fill the number of valid
    // bytes and m_pos the current place among them, so 0 <= m_pos <= m_fill <= m_size holds.
    // m_belowPos remembers where the layer below stands, to avoid needless seeks. A layer that
    // cannot tell its position counts as standing at 0.
    m_buffer = new char[size_t(m_size)];
    m_start = below ? std::max(0L, below->gtell()) : 0;
    m_belowPos = m_start;
}

GBufferedIO::~GBufferedIO()
{
    // The last bytes must go out while buffer and layer still exist. A failure cannot be returned
    // from here, so a caller who needs to know calls flush first. The layer below belongs to this
    // object and is deleted with it.
    flushWrite();
    delete[] m_buffer;
    delete m_below;
}

bool GBufferedIO::flushWrite()
{
    if (!m_dirty || !m_below)
        return true;
    m_dirty = false;
    // Layers that cannot seek (archives) work as long as the buffer moves
    // forward only.
    if (m_belowPos != m_start && m_below->gseek(m_start, IO_SeekBegin) < 0)
    {
        set_error(IO_WriteError);
        return false;
    }
    // All valid bytes are written, including those only read. After reading 50 bytes at 100 and
    // changing some, the layer stands at 150, goes back to 100, takes all 50 and stands at 150
    // again.
    long written = m_below->gwrite(m_buffer, m_fill);
    m_belowPos = m_start + std::max(0L, written);
    if (written != m_fill)
    {
        set_error(IO_WriteError);
        return false;
    }
    // Writing at the end goes on after what went out, so that the layer
    // below never has to go back.
    if (m_pos == m_fill)
    {
        m_start += m_fill;
        m_fill = m_pos = 0;
    }
    return true;
}

long GBufferedIO::gseek(long offset, IOSeekDirection direction)
{
    if (!m_below)
        return -1;
    long target;
    if (direction == IO_SeekBegin)
        target = offset;
    else if (direction == IO_SeekCurrent)
        target = m_start + m_pos + offset;
    else
    {
        // gsize includes bytes still waiting in the buffer, so a seek from the end is right
        // without flushing first.
        long size = gsize();
        if (size < 0)
        {
            set_error(IO_SeekError);
            return -1;
        }
        target = size + offset;
    }
    if (target < 0)
    {
        set_error(IO_SeekError);
        return -1;
    }
    // Inside the buffer only m_pos moves and dirty bytes stay where they are. The end of the valid
    // bytes counts as inside, so writing can go on there.
    if (target >= m_start && target <= m_start + m_fill)
    {
        m_pos = target - m_start;
        return target;
    }
    if (!flushWrite())
        return -1;
    // A layer already standing at the target is not asked to seek, which lets forward-only layers
    // work.
    if (target != m_belowPos)
    {
        if (m_below->gseek(target, IO_SeekBegin) < 0)
        {
            set_error(IO_SeekError);
            return -1;
        }
        m_belowPos = target;
    }
    m_start = target;
    m_fill = m_pos = 0;
    return target;
}

long GBufferedIO::gtell()
{
    return m_start + m_pos;
}

long GBufferedIO::gwrite(const void* data, long count)
{
    if (!m_below || !is_writable())
    {
        set_error(IO_WriteError);
        return 0;
    }
    const char* p = static_cast<const char*>(data);
    long done = 0;
    while (done < count)
    {
        if (m_pos == m_size)
        {
            // Taken before the flush, because flushWrite may move m_start itself; a clean buffer
            // that was only read does not move. Assigning next afterwards suits both cases.
            long next = m_start + m_pos;
            if (!flushWrite())
                return done;
            m_start = next;
            m_fill = m_pos = 0;
        }
        long n = std::min(count - done, m_size - m_pos);
        std::memcpy(m_buffer + m_pos, p + done, size_t(n));
        m_pos += n;
        // Overwriting in the middle leaves m_fill alone; only writing past the valid bytes extends
        // it.
        m_fill = std::max(m_fill, m_pos);
        m_dirty = true;
        done += n;
    }
    return done;
}

long GBufferedIO::gread(void* data, long count)
{
    if (!m_below || !is_readable())
    {
        set_error(IO_ReadError);
        return 0;
    }
    char* p = static_cast<char*>(data);
    long done = 0;
    while (done < count)
    {
        // The valid bytes are used up. Dirty ones must be written before the buffer is refilled,
        // or the read would overwrite them.
        if (m_pos == m_fill)
        {
            long next = m_start + m_pos;
            if (!flushWrite())
                return done;
            if (next != m_belowPos)
            {
                if (m_below->gseek(next, IO_SeekBegin) < 0)
                    return done;
                m_belowPos = next;
            }
            m_start = next;
            m_pos = 0;
            m_fill = m_below->gread(m_buffer, m_size);
            if (m_fill <= 0)
            {
                // An empty buffer keeps the invariant, and a later read will ask the layer below
                // again.
                m_fill = 0;
                break;
            }
            m_belowPos = next + m_fill;
        }
        long n = std::min(count - done, m_fill - m_pos);
        std::memcpy(p + done, m_buffer + m_pos, size_t(n));
        m_pos += n;
        done += n;
    }
    return done;
}

bool GBufferedIO::flush()
{
    // The order matters: the layer below can only pass on bytes it has already been given.
    return flushWrite() && (!m_below || m_below->flush());
}

long GBufferedIO::gsize()
{
    if (!m_below)
        return -1;
    long size = m_below->gsize();
    if (size < 0)
        return -1;
    // Bytes written past the end may not have reached the layer yet: with 100 bytes below and 20
    // waiting from 100 on, the size is 120.
    return std::max(size, m_start + m_fill);
}
