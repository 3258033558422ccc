// Streams: state, primitive values, file and memory streams.
#include "base/pstream.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/GString.h"

#include <climits>
#include <cmath>
#include <cstring>

// --- pstream ----------------------------------------------------------------

PStreamObjectTable::~PStreamObjectTable() = default;

// As a virtual base this is destroyed after the stream classes built on it, so their destructors
// can still use the layer.
pstream::~pstream()
{
    delete m_io;
}

void pstream::init(GIO* io)
{
    // Passing the present layer again keeps it and only resets the state. This is also the way out
    // of badbit, which clear() leaves standing.
    if (io != m_io)
        delete m_io;
    m_io = io;
    m_state = io ? goodbit : badbit;
}

void pstream::release_io()
{
    delete m_io;
    m_io = nullptr;
    m_state = badbit;
}

void pstream::clear(int state)
{
    // Only badbit survives from the old state: failbit | badbit (6) cleared with goodbit becomes
    // 4, while eofbit | failbit (3) becomes 0.
    m_state = (m_state & badbit) | state;
    if (!m_io)
        m_state |= badbit;
}

void pstream::setstate(int bits)
{
    // The bits are stored before any throw, so whoever catches the exception still finds them in
    // the state.
    m_state |= bits;
    if (bits & m_exceptionMask)
    {
        // The truncation message needs eofbit in the mask. A short read sets 3: with mask 6 only
        // failbit meets it and the general message is thrown, with mask 7 the truncation one.
        if (bits & eofbit & m_exceptionMask)
            throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    }
}

void pstream::generate_exception_on(int mask)
{
    m_exceptionMask = mask;
}

// --- opstream ---------------------------------------------------------------

opstream::opstream(GIO* io)
{
    if (io)
        init(io);
}

opstream::~opstream()
{
    delete m_objects;
}

// The path of writeBytes when roomFor finds no memory block with enough room, or the stream is
// bad.
opstream& opstream::writeBytesOut(const void* data, size_t count)
{
    if (count == 0)
        return *this;
    if (!io() || bad())
    {
        setstate(badbit);
        return *this;
    }
    // The layer counts in long, so a larger count is refused before the cast. A partial write is a
    // hard error too, and later writes are then refused.
    if (count > size_t(LONG_MAX) || io()->gwrite(data, long(count)) != long(count))
        setstate(badbit);
    return *this;
}

opstream& opstream::compat_writeDWord(uint32_t value)
{
    return writeDWord(value);
}

// Strings: a 32-bit length, then the bytes; 0xFFFFFFFF is the null string.
static const uint32_t kNullString = 0xFFFFFFFFu;

opstream& opstream::writeString(const char* text)
{
    // Null and empty stay distinct: null is FF FF FF FF alone, "" is four zero bytes, "ab" is 02
    // 00 00 00 61 62.
    if (!text)
        return writeDWord(kNullString);
    size_t n = std::strlen(text);
    writeDWord(uint32_t(n));
    return writeBytes(text, n);
}

opstream& opstream::operator<<(const GString& text)
{
    writeDWord(uint32_t(text.length()));
    return writeBytes(text.c_str(), text.length());
}

long opstream::tellOut()
{
    return io() ? io()->gtell() : -1;
}

opstream& opstream::seekp(long offset, IOSeekDirection direction)
{
    if (!io() || io()->gseek(offset, direction) < 0)
        setstate(failbit);
    return *this;
}

opstream& opstream::flush()
{
    if (io() && !io()->flush())
        setstate(badbit);
    return *this;
}

// --- ipstream ---------------------------------------------------------------

ipstream::ipstream(GIO* io) : m_scale(streamscale::Open())
{
    if (io)
        init(io);
}

ipstream::~ipstream()
{
    delete m_objects;
    // Pairs with streamscale::Open in the constructor.
    streamscale::Close(m_scale);
}

double ipstream::inputScale() const
{
    return streamscale::Factor(m_scale);
}

void ipstream::inputScale(double unitInMetres)
{
    streamscale::Set(m_scale, unitInMetres);
}

size_t ipstream::readBytesIn(void* data, size_t count)
{
    if (count == 0)
        return 0;
    if (!io() || fail())
    {
        // Failed reads give defined bytes, all 0xFF. A count read this way equals kNullString and
        // a bool reads as true, so callers must look at the state, not the value.
        std::memset(data, 0xFF, count);
        setstate(failbit | eofbit);
        return 0;
    }
    // Inside an object record, reading stops at the record's end.
    size_t wanted = count;
    // With the record's end at 100 and the position at 98, a 4-byte read takes 2 bytes, fills the
    // other 2 with 0xFF, sets eofbit and failbit and returns 2.
    if (m_limit >= 0)
    {
        long pos = io()->gtell();
        if (pos >= 0)
        {
            long avail = m_limit > pos ? m_limit - pos : 0;
            if (size_t(avail) < wanted)
                wanted = size_t(avail);
        }
    }
    long n = 0;
    if (wanted > 0)
        n = wanted > size_t(LONG_MAX) ? 0 : io()->gread(data, long(wanted));
    if (n < 0)
        n = 0;
    if (size_t(n) < count)
    {
        std::memset(static_cast<char*>(data) + n, 0xFF, count - size_t(n));
        setstate(eofbit | failbit);
    }
    return size_t(n);
}

uint32_t ipstream::compat_readDWord()
{
    return readDWord();
}

char* ipstream::readString()
{
    uint32_t n = readDWord();
    if (fail() || n == kNullString)
        return nullptr;
    // Checked before allocating, so a damaged length throws instead of asking for gigabytes. The
    // caller frees the result with delete[].
    checkCount(n);
    char* text = new char[size_t(n) + 1];
    readBytes(text, n);
    text[n] = 0;
    return text;
}

GString& ipstream::readString(GString& text)
{
    uint32_t n = readDWord();
    // Cleared first, so a failed read leaves no old text. A null string also comes back empty;
    // only the char* form tells the two apart.
    text.clear();
    if (fail() || n == kNullString)
        return text;
    checkCount(n);
    text.str().resize(n);
    if (n)
        readBytes(text.str().data(), n);
    return text;
}

ipstream& ipstream::operator>>(GString& text)
{
    readString(text);
    return *this;
}

ipstream& ipstream::operator>>(char& v)
{
    v = char(readByte());
    return *this;
}

ipstream& ipstream::operator>>(signed char& v)
{
    v = static_cast<signed char>(readByte());
    return *this;
}

ipstream& ipstream::operator>>(unsigned char& v)
{
    v = readByte();
    return *this;
}

ipstream& ipstream::operator>>(bool& v)
{
    v = readByte() != 0;
    return *this;
}

ipstream& ipstream::operator>>(short& v)
{
    v = short(readWord());
    return *this;
}

ipstream& ipstream::operator>>(unsigned short& v)
{
    v = readWord();
    return *this;
}

long ipstream::tellIn()
{
    return io() ? io()->gtell() : -1;
}

ipstream& ipstream::seekg(long position)
{
    return seekg(position, IO_SeekBegin);
}

ipstream& ipstream::seekg(long offset, IOSeekDirection direction)
{
    if (!io() || io()->gseek(offset, direction) < 0)
    {
        setstate(failbit);
        return *this;
    }
    // A successful seek forgets an earlier end of file.
    clear(rdstate() & ~(eofbit | failbit));
    return *this;
}

// The end is the nearer of the layer's end and the record's. With size 1000, record end 300 and
// position 250 the answer is 50, and the same when the size is unknown.
long ipstream::bytesLeftOut()
{
    if (!io())
        return 0;
    long size = io()->gsize();
    long pos = io()->gtell();
    if (m_limit >= 0 && pos >= 0 && (size < 0 || m_limit < size))
        size = m_limit;
    if (size < 0 || pos < 0)
        return -1;
    return size > pos ? size - pos : 0;
}

void ipstream::checkCountOut(uint64_t count, uint64_t elementSize)
{
    long left = bytesLeft();
    // Streams of unknown length still refuse counts no real record could
    // hold.
    uint64_t limit = left >= 0 ? uint64_t(left) : (uint64_t(1) << 31);
    if (elementSize == 0)
        elementSize = 1;
    // Dividing avoids the overflow that count * elementSize could have. With 100 bytes left and
    // 8-byte elements the limit is 12, so 13 is refused.
    if (count > limit / elementSize)
    {
        // If failbit is in the exception mask, this call throws first, with the general message
        // instead of the count.
        setstate(failbit);
        throw InvalidPStream_Exception(GString().format(BASE_MSG_BAD_COUNT, long(count)));
    }
}

void ipstream::check()
{
    if (rdstate() != goodbit)
        throw InvalidPStream_Exception(eof() ? BASE_MSG_STREAM_TRUNCATED : BASE_MSG_INVALID_STREAM);
}

void ipstream::checkFinite(std::initializer_list<double> numbers)
{
    // Comes first so that a short read is reported as such: its 0xFF fill makes a double that is
    // not a number, which the loop would report as merely invalid.
    check();
    for (double n : numbers)
        if (!std::isfinite(n))
            throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
}

// --- iopstream ----------------------------------------------------------------

iopstream::iopstream(GIO* io)
{
    // Both bases were built without a layer and share one pstream, so the layer is set once, here.
    if (io)
        init(io);
}

iopstream::~iopstream() = default;

// --- files --------------------------------------------------------------------

fpbase::fpbase() = default;

fpbase::~fpbase()
{
    delete m_name;
}

// 0x12 creates or replaces the file for writing, 0x21 opens only an existing one for reading, and
// a plain IO_Write opens or creates. IO_Create wins over IO_MustExist.
bool fpbase::open(const char* name, int openMode)
{
    int create = IO_OpenExisting;
    if (openMode & IO_Create)
        create = IO_CreateAlways;
    else if ((openMode & IO_MustExist) == 0 && (openMode & IO_Write))
        create = IO_OpenAlways;
    return open(name, openMode & IO_ReadWrite, create, (openMode & IO_Write) ? 0 : 1);
}

bool fpbase::open(const char* name, int openMode, int createMode, int shareMode)
{
    close();
    delete m_name;
    m_name = new GString(name);
    GFileIO* file = new GFileIO;
    if (!file->open(name, openMode, createMode, shareMode))
    {
        // No layer owns the file yet, so it is deleted here, before setstate, which may throw.
        delete file;
        release_io();
        setstate(failbit | badbit);
        return false;
    }
    // Buffered: codecs and records read a few bytes at a time.
    m_file = file;
    // The buffer owns the file and the stream owns the buffer; m_file is only a borrowed pointer
    // for is_open and truncate.
    init(new GBufferedIO(file, 1 << 16));
    return true;
}

void fpbase::close()
{
    if (io())
    {
        io()->flush();
        release_io();
    }
    // The file went with the layers above it, so the borrowed pointer must not outlive them.
    m_file = nullptr;
}

bool fpbase::is_open() const
{
    return m_file != nullptr && m_file->is_open();
}

const char* fpbase::get_name() const
{
    return m_name ? m_name->c_str() : "";
}

bool fpbase::truncate(long length)
{
    if (!m_file || !io())
        return false;
    // Buffered bytes must reach the file before the cut, or a later flush could write them past
    // the new end.
    io()->flush();
    bool ok = m_file->truncate(length);
    // Reposition through the buffer so that it forgets cut-off bytes.
    long pos = io()->gtell();
    io()->gseek(pos > length ? length : pos, IO_SeekBegin);
    return ok;
}

ifpstream::ifpstream() = default;
ifpstream::ifpstream(const char* name, int openMode)
{
    open(name, openMode);
}
ifpstream::ifpstream(const char* name, int openMode, int createMode, int shareMode)
{
    open(name, openMode, createMode, shareMode);
}
ifpstream::~ifpstream() = default;

ofpstream::ofpstream() = default;
ofpstream::ofpstream(const char* name, int openMode)
{
    open(name, openMode);
}
ofpstream::ofpstream(const char* name, int openMode, int createMode, int shareMode)
{
    open(name, openMode, createMode, shareMode);
}
ofpstream::~ofpstream()
{
    // Flushes what is still buffered while the stream is whole.
    close();
}

fpstream::fpstream() = default;
fpstream::fpstream(const char* name, int openMode)
{
    open(name, openMode);
}
fpstream::fpstream(const char* name, int openMode, int createMode, int shareMode)
{
    open(name, openMode, createMode, shareMode);
}
fpstream::~fpstream()
{
    close();
}

// --- memory -------------------------------------------------------------------

mpbase::mpbase() = default;
mpbase::~mpbase() = default;

// The stream owns the memory through init; m_memory keeps its type for buffer() and length().
void mpbase::attach_memory(GMemoryIO* memory)
{
    m_memory = memory;
    init(memory);
}

const char* mpbase::buffer() const
{
    return m_memory ? m_memory->buffer() : nullptr;
}

long mpbase::length() const
{
    return m_memory ? m_memory->length() : 0;
}

impstream::impstream(const void* buffer, long length, int openMode)
{
    // IO_Read is added whatever the caller passes, since in-place reads need a readable layer. The
    // buffer must outlive the stream.
    attach_memory(new GMemoryIO(buffer, length, openMode | IO_Read));
}
impstream::~impstream() = default;

ompstream::ompstream()
{
    attach_memory(new GMemoryIO(IO_ReadWrite));
}
ompstream::~ompstream() = default;

mpstream::mpstream()
{
    attach_memory(new GMemoryIO(IO_ReadWrite));
}
mpstream::mpstream(void* buffer, long length, int openMode)
{
    attach_memory(new GMemoryIO(buffer, length, openMode));
}
mpstream::~mpstream() = default;
