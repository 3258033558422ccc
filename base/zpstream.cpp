/*
 * Compresses on writing and decompresses on reading, as a layer on top of another GIO that takes
 * its direction from the first operation. Reading pulls blocks of up to 64 KiB from below, decides
 * from the first two bytes whether to inflate or pass through, and counts positions in the
 * uncompressed view. Writing runs deflate into an output block that Drain hands down. The mode in
 * State gates all these paths, and compressed output is complete only after finish(). The file and
 * memory streams at the end choose what lies below the layer and which direction it takes.
 */
#include "base/zpstream.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace
{
const size_t kBufferSize = 1 << 16;

// Two bytes give only a guess, and plain text can pass: "x^" is 0x78 0x5E, with low nibble 8, high
// nibble 7 and 0x785E = 30814 = 31 * 994. FlateReader::Inflate goes back to plain reading for such
// data.
bool LooksCompressed(const unsigned char* p, size_t n)
{
    if (n < 2)
        return false;
    if (p[0] == 0x1F && p[1] == 0x8B)
        return true; // gzip
    // zlib: deflate method, a window of at most 32 KiB, a valid check.
    return (p[0] & 0x0F) == 8 && (p[0] >> 4) <= 7 && ((p[0] << 8) | p[1]) % 31 == 0;
}
} // namespace

struct GFlateBufferedIO::State
{
    // Undecided becomes Reading, Plain or Writing on first use. Reading can still turn into Plain
    // when inflate rejects the data before any output, and Broken refuses further reads, writes
    // and seeks.
    enum Mode
    {
        Undecided,
        Reading,
        Plain,
        Writing,
        Broken,
    };
    Mode mode = Undecided;
    int level;
    // In Plain mode next_in and avail_in still describe the unread part of `in`, although no zlib
    // state exists then.
    z_stream z{};
    bool zReady = false;   // z holds zlib state...
    bool inflater = false; // ...of an inflater (else a deflater)
    std::vector<unsigned char> in;
    std::vector<unsigned char> out;
    long pos = 0;  // position in the uncompressed (or plain) view
    long base = 0; // where the data starts in the layer below
    bool streamEnd = false;
    bool finished = false;
    bool gzip = false;
    // Set before the first lookup of the gzip length, so a failed lookup is not repeated and
    // `size` stays -1.
    bool sizeDone = false;
    long size = -1;
};

GFlateBufferedIO::GFlateBufferedIO(GIO* below, int level)
    : GIO(below ? below->open_mode() : IO_None), m_state(new State), m_below(below)
{
    m_state->level = std::clamp(level, 0, 9);
    // The data may start in the middle of the layer below: pushed at offset 128, position 0 here
    // is byte 128 there. An unknown position (negative) counts as 0.
    long p = below ? below->gtell() : 0;
    m_state->base = p < 0 ? 0 : p;
}

GFlateBufferedIO::~GFlateBufferedIO()
{
    // finish() and the zlib cleanup need the state and the layer below, so both are deleted last.
    // A layer that is still Undecided writes nothing here, not even an empty gzip stream.
    State& s = *m_state;
    if (s.mode == State::Writing && !s.finished)
        finish();
    if (s.zReady)
    {
        if (s.inflater)
            inflateEnd(&s.z);
        else
            deflateEnd(&s.z);
    }
    delete m_state;
    delete m_below;
}

// --- reading ----------------------------------------------------------------------------

// Reading helpers; a friend of the layer, so they reach its state.
struct FlateReader
{
    using State = GFlateBufferedIO::State;

    static bool Refill(GIO* below, State& s)
    {
        // Allocated on the first read, so a layer that only writes never holds this block. The new
        // block replaces the old one, so callers must have used up avail_in first.
        if (s.in.size() < kBufferSize)
            s.in.resize(kBufferSize);
        long n = below->gread(s.in.data(), long(s.in.size()));
        if (n <= 0)
            return false;
        s.z.next_in = s.in.data();
        s.z.avail_in = uInt(n);
        return true;
    }

    // Decides between inflating and passing through from the first bytes.
    static bool Start(GIO* below, State& s)
    {
        // Empty or unreadable input leaves no bytes to look at, so LooksCompressed says no and the
        // layer becomes Plain.
        if (!Refill(below, s))
            s.z.avail_in = 0;
        if (LooksCompressed(s.z.next_in, s.z.avail_in))
        {
            s.gzip = s.z.next_in[0] == 0x1F;
            // 15 is the largest window, and adding 32 makes zlib detect a gzip or zlib header by
            // itself.
            if (inflateInit2(&s.z, 15 + 32) != Z_OK)
            {
                s.mode = State::Broken;
                return false;
            }
            s.zReady = true;
            s.inflater = true;
            s.mode = State::Reading;
        }
        else
            s.mode = State::Plain;
        return true;
    }

    // Back to the first byte of the data.
    static bool Restart(GIO* below, State& s)
    {
        if (below->gseek(s.base, IO_SeekBegin) < 0)
            return false;
        // The buffered bytes belong to the old position and would otherwise be read as the start
        // of the data.
        s.z.avail_in = 0;
        s.pos = 0;
        s.streamEnd = false;
        if (s.mode == State::Reading)
            inflateReset(&s.z);
        return true;
    }

    static long Plain(GIO* below, State& s, void* data, long count)
    {
        char* p = static_cast<char*>(data);
        long done = 0;
        // Start has already taken a block from below, so its remainder must go out first. Reading
        // 70000 bytes from the start of a longer plain file copies 65536 from a full block and
        // takes 4464 directly from below.
        if (s.z.avail_in > 0)
        {
            long n = std::min<long>(count, long(s.z.avail_in));
            std::memcpy(p, s.z.next_in, size_t(n));
            s.z.next_in += n;
            s.z.avail_in -= uInt(n);
            done = n;
        }
        if (done < count)
        {
            long n = below->gread(p + done, count - done);
            if (n > 0)
                done += n;
        }
        s.pos += done;
        return done;
    }

    static long Inflate(GIO* io, GIO* below, State& s, void* data, long count)
    {
        s.z.next_out = static_cast<Bytef*>(data);
        s.z.avail_out = uInt(std::min<long>(count, long(UINT_MAX)));
        uInt wanted = s.z.avail_out;
        while (s.z.avail_out > 0 && !s.streamEnd)
        {
            if (s.z.avail_in == 0 && !Refill(below, s))
                break; // cut short
            int r = inflate(&s.z, Z_NO_FLUSH);
            if (r == Z_STREAM_END)
            {
                // Another gzip member may follow.
                if (s.z.avail_in == 0 && !Refill(below, s))
                    s.z.avail_in = 0;
                // Only the first byte is tested. Other bytes after a gzip member, or whatever
                // follows a zlib stream, are ignored and the data ends here.
                if (s.gzip && s.z.avail_in > 0 && s.z.next_in[0] == 0x1F)
                {
                    // The reset keeps the input and output pointers, so the next member's bytes
                    // follow directly: members of 10 and 20 bytes read as 30.
                    inflateReset(&s.z);
                    continue;
                }
                s.streamEnd = true;
                break;
            }
            // No progress for lack of input is not damage; the loop refills or ends.
            if (r == Z_BUF_ERROR && s.z.avail_in == 0)
                continue;
            if (r != Z_OK)
            {
                // Not deflate data after all (nothing came out yet): read
                // it plain.
                if (s.pos == 0 && s.z.avail_out == wanted && Restart(below, s))
                {
                    // Restart has moved the layer below to the first byte and dropped the buffered
                    // input, so Plain reads everything again. Clearing zReady keeps the destructor
                    // from ending the inflater a second time.
                    inflateEnd(&s.z);
                    s.zReady = false;
                    s.mode = State::Plain;
                    return Plain(below, s, data, count);
                }
                io->set_error(IO_ReadError);
                s.mode = State::Broken;
                break;
            }
        }
        // Bytes decoded before an error still count: with 100 wanted and 40 left in avail_out, 60
        // are returned, and the error shows in the layer's state.
        long done = long(wanted - s.z.avail_out);
        s.pos += done;
        return done;
    }

    // Reads and drops bytes up to `target`; false when the data ends first.
    static bool Skip(GFlateBufferedIO* io, State& s, long target)
    {
        char scratch[4096];
        while (s.pos < target)
        {
            // Goes through gread, so a change to Plain on the way is handled too. From 0 to 10000
            // it reads 4096, 4096 and 1808 bytes.
            long n = std::min<long>(target - s.pos, long(sizeof scratch));
            if (io->gread(scratch, n) != n)
                return false;
        }
        return true;
    }
};

long GFlateBufferedIO::gread(void* data, long count)
{
    State& s = *m_state;
    if (!m_below || count < 0 || s.mode == State::Writing || s.mode == State::Broken)
    {
        set_error(IO_ReadError);
        return 0;
    }
    if (s.mode == State::Undecided && !FlateReader::Start(m_below, s))
    {
        set_error(IO_ReadError);
        return 0;
    }
    // Tested after Start, so a read of zero bytes still settles the mode.
    if (count == 0)
        return 0;
    if (s.mode == State::Plain)
        return FlateReader::Plain(m_below, s, data, count);
    return FlateReader::Inflate(this, m_below, s, data, count);
}

bool GFlateBufferedIO::is_plain()
{
    State& s = *m_state;
    // Start commits the layer to reading, so asking must not trigger it on a layer that could
    // still be written.
    if (s.mode == State::Undecided && is_readable() && !is_writable() && m_below)
        FlateReader::Start(m_below, s);
    return s.mode == State::Plain;
}

long GFlateBufferedIO::gtell()
{
    return m_state->pos;
}

long GFlateBufferedIO::gsize()
{
    State& s = *m_state;
    if (s.mode == State::Writing)
        return s.pos;
    if (s.mode == State::Undecided && m_below && !is_writable())
        FlateReader::Start(m_below, s);
    if (s.mode == State::Plain)
    {
        // The size below includes what precedes the data: 1000 bytes with a base of 128 give 872.
        long n = m_below->gsize();
        return n < 0 ? -1 : std::max(0L, n - s.base);
    }
    if (s.mode != State::Reading)
        return -1;
    if (!s.sizeDone)
    {
        s.sizeDone = true;
        // A single gzip member ends with its length modulo 2^32.
        long total = m_below->gsize();
        // The inflater goes on refilling from this place, so it must be restored after the trailer
        // is read; if that fails the layer is Broken. 18 bytes are the fixed gzip header (10) and
        // trailer (8).
        long here = m_below->gtell();
        if (s.gzip && total >= s.base + 18 && here >= 0 &&
            m_below->gseek(total - 4, IO_SeekBegin) >= 0)
        {
            unsigned char b[4];
            // The length is stored low byte first: 10 27 00 00 in hex is 0x2710 = 10000.
            if (m_below->gread(b, 4) == 4)
                s.size = long(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) |
                              (uint32_t(b[3]) << 24));
            if (m_below->gseek(here, IO_SeekBegin) < 0)
            {
                s.mode = State::Broken;
                return -1;
            }
        }
    }
    // A recorded length below the current position cannot be right, so it counts as unknown.
    return (s.size >= s.pos) ? s.size : -1;
}

long GFlateBufferedIO::gseek(long offset, IOSeekDirection direction)
{
    State& s = *m_state;
    if (!m_below || s.mode == State::Broken)
    {
        set_error(IO_SeekError);
        return -1;
    }
    // A layer that may read decides now; one that only writes stays
    // undecided (at position 0) until its first write.
    if (s.mode == State::Undecided && is_readable() && !FlateReader::Start(m_below, s))
    {
        set_error(IO_SeekError);
        return -1;
    }
    long target;
    if (direction == IO_SeekBegin)
        target = offset;
    else if (direction == IO_SeekCurrent)
        target = s.pos + offset;
    else
    {
        long size = gsize();
        // Once gread returns nothing more, pos equals the uncompressed length. A target before the
        // end then goes through Restart below.
        if (size < 0 && s.mode == State::Reading)
        {
            // Unknown: read to the end once to learn it.
            char scratch[4096];
            while (gread(scratch, sizeof scratch) > 0)
            {
            }
            if (s.mode == State::Broken)
                return -1;
            size = s.pos;
        }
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
    // Succeeds even while writing, so asking for the current place works: after 100 bytes written,
    // an offset of 0 from IO_SeekCurrent returns 100, while -1 fails.
    if (target == s.pos)
        return target;
    if (s.mode == State::Writing || s.mode == State::Undecided)
    {
        // Compressed output only moves forward as it is written.
        set_error(IO_SeekError);
        return -1;
    }
    // If the layer below refuses to seek, a forward move can still succeed by reading on through
    // Skip.
    if (s.mode == State::Plain && m_below->gseek(s.base + target, IO_SeekBegin) >= 0)
    {
        s.z.avail_in = 0;
        s.pos = target;
        return target;
    }
    // From 5000 to 1000, Restart sets pos to 0 and Skip decodes 1000 bytes; from 5000 to 9000,
    // Skip alone decodes 4000.
    if (target < s.pos && !FlateReader::Restart(m_below, s))
    {
        set_error(IO_SeekError);
        return -1;
    }
    if (!FlateReader::Skip(this, s, target))
    {
        set_error(IO_SeekError);
        return -1;
    }
    return target;
}

// --- writing ----------------------------------------------------------------------------

namespace
{
bool Drain(GIO* io, GIO* below, z_stream& z, std::vector<unsigned char>& out, int flush)
{
    for (;;)
    {
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        int r = deflate(&z, flush);
        // Z_BUF_ERROR is let through: it only means no progress, as happens when the previous
        // round filled the output block exactly.
        if (r == Z_STREAM_ERROR)
            return false;
        long n = long(out.size() - z.avail_out);
        if (n > 0 && below->gwrite(out.data(), n) != n)
        {
            io->set_error(IO_WriteError);
            return false;
        }
        // A full output block may hide pending output, so the loop runs again until space is left
        // over. With Z_FINISH only Z_STREAM_END shows that the gzip trailer is out.
        if (flush == Z_FINISH ? r == Z_STREAM_END : (z.avail_out != 0 && z.avail_in == 0))
            return true;
    }
}
} // namespace

long GFlateBufferedIO::gwrite(const void* data, long count)
{
    State& s = *m_state;
    if (!m_below || count < 0 || s.finished ||
        (s.mode != State::Undecided && s.mode != State::Writing))
    {
        set_error(IO_WriteError);
        return 0;
    }
    if (s.mode == State::Undecided)
    {
        // Adding 16 to the window bits makes zlib write a gzip header and trailer. A count of 0
        // gets this far too, which finish() uses to start an empty stream.
        if (deflateInit2(&s.z, s.level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        {
            s.mode = State::Broken;
            set_error(IO_WriteError);
            return 0;
        }
        s.zReady = true;
        s.mode = State::Writing;
        s.out.resize(kBufferSize);
    }
    const Bytef* p = static_cast<const Bytef*>(data);
    long done = 0;
    while (done < count)
    {
        // zlib counts input in a uInt, so large writes are split: 1.5 * 2^30 bytes go as 2^30 and
        // then 2^29.
        uInt n = uInt(std::min<long>(count - done, 1L << 30));
        s.z.next_in = const_cast<Bytef*>(p + done);
        s.z.avail_in = n;
        // The failed piece is left out of the returned count and of pos, though part of it may
        // have reached the layer below.
        if (!Drain(this, m_below, s.z, s.out, Z_NO_FLUSH))
        {
            s.mode = State::Broken;
            set_error(IO_WriteError);
            break;
        }
        done += long(n);
        s.pos += long(n);
    }
    return done;
}

bool GFlateBufferedIO::flush()
{
    State& s = *m_state;
    if (s.mode != State::Writing || s.finished)
        return s.mode != State::Broken;
    // The input was used up by gwrite; the sync flush pushes out what deflate still holds, at some
    // cost in compression.
    s.z.avail_in = 0;
    if (!Drain(this, m_below, s.z, s.out, Z_SYNC_FLUSH))
        return false;
    return m_below->flush();
}

bool GFlateBufferedIO::finish()
{
    State& s = *m_state;
    if (s.finished)
        return true;
    // Nothing written yet: still a valid (empty) gzip stream.
    if (s.mode == State::Undecided && is_writable())
        gwrite("", 0);
    if (s.mode != State::Writing)
        return false;
    // Set before draining, so later writes are refused and a repeated call or the destructor does
    // not end the stream again.
    s.finished = true;
    s.z.avail_in = 0;
    bool ok = Drain(this, m_below, s.z, s.out, Z_FINISH);
    deflateEnd(&s.z);
    s.zReady = false;
    // The flush comes first in the expression so that it runs even when Drain failed.
    return m_below->flush() && ok;
}

// --- file streams ----------------------------------------------------------------------

izpstream::izpstream() = default;

izpstream::izpstream(const char* name, int openMode)
{
    open(name, openMode);
}

izpstream::izpstream(const char* name, int openMode, int)
{
    open(name, openMode);
}

izpstream::izpstream(const char* name, int openMode, int createMode, int shareMode, int)
{
    open(name, openMode, createMode, shareMode);
}

izpstream::~izpstream() = default;

bool izpstream::open(const char* name, int openMode)
{
    // Reading only: a deflate layer does one direction.
    if (!fpbase::open(name, (openMode & ~IO_ReadWrite) | IO_Read))
        return false;
    push_layer(new GFlateBufferedIO(io()));
    return true;
}

bool izpstream::open(const char* name, int openMode, int createMode, int shareMode)
{
    if (!fpbase::open(name, IO_Read | (openMode & ~IO_ReadWrite), createMode, shareMode))
        return false;
    push_layer(new GFlateBufferedIO(io()));
    return true;
}

ozpstream::ozpstream() = default;

ozpstream::ozpstream(const char* name, int openMode, int compression)
{
    open(name, openMode, compression);
}

ozpstream::ozpstream(const char* name, int openMode, int createMode, int shareMode, int compression)
{
    open(name, openMode, createMode, shareMode, compression);
}

ozpstream::~ozpstream()
{
    close();
}

bool ozpstream::open(const char* name, int openMode, int compression)
{
    // Both direction bits are cleared before IO_Write is set, so a request for IO_ReadWrite opens
    // for writing only and the other flags stay.
    if (!fpbase::open(name, (openMode & ~IO_ReadWrite) | IO_Write))
        return false;
    push_layer(new GFlateBufferedIO(io(), compression));
    return true;
}

bool ozpstream::open(const char* name, int openMode, int createMode, int shareMode, int compression)
{
    if (!fpbase::open(name, IO_Write | (openMode & ~IO_ReadWrite), createMode, shareMode))
        return false;
    push_layer(new GFlateBufferedIO(io(), compression));
    return true;
}

// --- memory streams ----------------------------------------------------------------------

namespace
{
// The memory under a deflate layer, kept by the stream after the layer
// that owns it is gone.
class KeptMemoryIO : public GIO
{
public:
    // IO_Write keeps the deflate layer above from trying to read when it seeks or reports its
    // size. Deleting this object leaves m_memory alone, which ozmpstream deletes itself.
    explicit KeptMemoryIO(GMemoryIO* memory) : GIO(IO_Write), m_memory(memory) {}
    long gseek(long offset, IOSeekDirection direction) override
    {
        return m_memory->gseek(offset, direction);
    }
    long gtell() override { return m_memory->gtell(); }
    long gwrite(const void* data, long count) override { return m_memory->gwrite(data, count); }
    long gsize() override { return m_memory->gsize(); }

private:
    GMemoryIO* m_memory;
};
} // namespace

ozmpstream::ozmpstream(int compression) : m_memory(new GMemoryIO(IO_ReadWrite))
{
    m_flate = new GFlateBufferedIO(new KeptMemoryIO(m_memory), compression);
    init(m_flate);
}

ozmpstream::~ozmpstream()
{
    // Must precede the delete, since it writes the gzip trailer into m_memory. Afterwards the
    // layer is finished or Broken, so its own destructor writes nothing more.
    finish();
    delete m_memory;
}

void ozmpstream::finish()
{
    if (m_flate && !m_flate->finish())
        setstate(badbit);
}

const char* ozmpstream::buffer() const
{
    return m_memory->buffer();
}

long ozmpstream::length() const
{
    return m_memory->length();
}

izmpstream::izmpstream(const void* buffer, long length)
{
    // The caller's buffer is read in place, so it must outlive the stream.
    init(new GFlateBufferedIO(new GMemoryIO(buffer, length, IO_Read)));
}

izmpstream::~izmpstream() = default;
