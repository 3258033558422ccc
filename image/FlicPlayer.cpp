/*
 * Plays a FLIC animation by turning each frame chunk into changes on one persistent 8-bit buffer
 * and palette. The constructors read the header, and in preload mode also the whole body; after
 * that, read_next_frame fetches a frame chunk through get_next_frame_code and passes each of its
 * sub-chunks to read_chunk, which picks the decoder. Delta decoders write only the pixels that
 * changed, so frames have to be decoded in order from the first. A non-zero m_state ends decoding,
 * and the public get_next_frame overloads differ only in how they hand over the finished buffer.
 */
#include "image/FlicPlayer.h"

#include "base/pstream.h"
#include "image/PixelMap.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace
{
constexpr unsigned short kMagicFLI = 0xAF11;
constexpr unsigned short kMagicFLC = 0xAF12;
constexpr long kHeaderSize = 128;
// Frames above this many pixels are refused as out of memory.
constexpr long kMaxFramePixels = long(1) << 26;

// Builds the value byte by byte, so neither the host's byte order nor the alignment of p matters:
// the bytes 12 AF (hex) give 0xAF12. The caller must have checked that two bytes are there.
inline unsigned U16(const unsigned char* p)
{
    return unsigned(p[0]) | (unsigned(p[1]) << 8);
}

inline unsigned long U32(const unsigned char* p)
{
    return (unsigned long)p[0] | ((unsigned long)p[1] << 8) | ((unsigned long)p[2] << 16) |
           ((unsigned long)p[3] << 24);
}
} // namespace

FlicPlayer::FlicPlayer(const char* file, unsigned char preload, unsigned char loop)
    : m_palette(256, 0), m_loop(loop), m_preload(preload)
{
    auto* stream = new ifpstream(file ? file : "", IO_Read | IO_MustExist);
    if (!stream->good())
    {
        // m_stream is still null here, so the destructor has nothing to release and the failed
        // stream must be deleted on the spot.
        delete stream;
        m_state = -1;
        return;
    }
    m_stream = stream;
    m_ownsStream = 1;
    read_header();
}

FlicPlayer::FlicPlayer(ipstream& stream, unsigned char preload, unsigned char loop)
    : m_palette(256, 0), m_loop(loop), m_preload(preload), m_stream(&stream)
{
    // m_ownsStream stays 0 on this path, which is what keeps the destructor from deleting the
    // caller's stream.
    read_header();
}

FlicPlayer::~FlicPlayer()
{
    free_data();
    delete[] m_frame;
    if (m_ownsStream)
        delete m_stream;
}

// The size has to drop to zero together with the pointer: stream mode compares m_dataSize with the
// next chunk's size to decide whether the buffer can be reused.
void FlicPlayer::free_data()
{
    delete[] m_data;
    m_data = nullptr;
    m_dataSize = 0;
    m_cursor = 0;
}

void FlicPlayer::update_frame(const unsigned char*, const GPalette&, unsigned char) {}

bool FlicPlayer::read_header()
{
    if (!m_stream || !m_stream->good())
    {
        // Keeps an earlier, more specific error code if one is already set.
        if (m_state == 0)
            m_state = -1;
        return false;
    }
    unsigned char h[kHeaderSize];
    const size_t got = m_stream->readBytes(h, sizeof h);
    const unsigned magic = U16(h + 4);
    if (got != sizeof h || (magic != kMagicFLC && magic != kMagicFLI) || U16(h + 14) != 3)
    {
        m_state = -2;
        return false;
    }
    // Header fields are little-endian at fixed offsets: file size at 0, magic at 4, frame count at
    // 6, width at 8 and height at 10.
    const unsigned long fileSize = U32(h);
    const int frames = int(U16(h + 6));
    const int width = int(U16(h + 8));
    const int height = int(U16(h + 10));
    if (width == 0 || height == 0)
    {
        m_state = -2;
        return false;
    }
    const long pixels = long(width) * height;
    if (pixels > kMaxFramePixels)
    {
        m_state = -3;
        return false;
    }
    m_frame = new (std::nothrow) unsigned char[size_t(pixels)];
    if (!m_frame)
    {
        m_state = -3;
        return false;
    }
    // The first frame may leave pixels untouched, and those must read as index 0 rather than as
    // leftover memory.
    std::memset(m_frame, 0, size_t(pixels));
    // The stream now stands just behind the header. make_loop seeks back to this spot, so it must
    // be taken before any frame data is read; being a stream position, it also fits a FLIC that
    // starts partway into a caller's stream.
    m_firstFramePosition = m_stream->tellg();
    m_frameCount = frames;
    m_width = width;
    m_height = height;
    m_lastFrame = -1;
    if (!m_preload)
        return true;

    // The body as the file really holds it; the header's size only counts
    // when the stream cannot tell.
    long body = m_stream->bytesLeft();
    if (body < 0)
        body = fileSize > (unsigned long)kHeaderSize ? long(fileSize - kHeaderSize) : 0;
    m_data = new (std::nothrow) unsigned char[size_t(body > 0 ? body : 1)];
    if (!m_data)
    {
        // Too little memory for the whole body is not treated as an error: m_state stays 0 and
        // nothing of the body has been read yet, so clearing m_preload lets playback go on chunk
        // by chunk from the stream.
        m_preload = 0;
        return false;
    }
    m_dataSize = body;
    m_cursor = 0;
    if (long(m_stream->readBytes(m_data, size_t(body))) != body)
    {
        m_state = -2;
        return false;
    }
    return true;
}

// Chunks of other types between frames are passed over in both modes. The returned pointer leads
// into m_data; in stream mode the next call overwrites or frees that buffer, so a chunk must be
// fully decoded before another is fetched.
unsigned char* FlicPlayer::get_next_frame_code(long& size)
{
    if (m_preload)
    {
        for (;;)
        {
            if (!m_data || m_cursor < 0 || m_dataSize - m_cursor < 6)
                return nullptr;
            unsigned char* chunk = m_data + m_cursor;
            const unsigned long chunkSize = U32(chunk);
            // A chunk's size includes its own 6-byte head. Anything smaller is nonsense, and a
            // size of 0 would keep the cursor in place and loop forever.
            if (chunkSize < 6)
                return nullptr;
            // This is everything left in the body, not the chunk's own size. An oversized chunk
            // moves the cursor to the end and is still returned; read_next_frame then sees that
            // size is below the chunk's stated size and marks the file as damaged.
            size = m_dataSize - m_cursor;
            m_cursor = chunkSize > (unsigned long)(m_dataSize - m_cursor)
                           ? m_dataSize
                           : m_cursor + long(chunkSize);
            if (U16(chunk + 4) == FrameChunk)
                return chunk;
        }
    }
    if (!m_stream)
        return nullptr;
    for (;;)
    {
        unsigned char head[4];
        // Running out of data here is the ordinary end of the file, so m_state is left alone and
        // the caller may loop or hold the last frame.
        if (m_stream->readBytes(head, 4) != 4)
            return nullptr;
        const unsigned long chunkSize = U32(head);
        if (chunkSize < 6)
            return nullptr;
        // A chunk cannot be larger than what is left of the file.
        const long left = m_stream->bytesLeft();
        // Checked before the allocation, so a corrupt size field cannot request a huge buffer. The
        // 4 size bytes are already consumed, hence the subtraction; a negative left means the
        // stream cannot tell.
        if (left >= 0 && chunkSize - 4 > (unsigned long)left)
        {
            m_state = -2;
            return nullptr;
        }
        // The buffer only grows, so after a few large chunks most frames need no allocation.
        // m_dataSize is therefore the capacity here, while the chunk's real length goes out
        // through size.
        if ((unsigned long)m_dataSize < chunkSize)
        {
            free_data();
            m_data = new (std::nothrow) unsigned char[chunkSize];
            if (!m_data)
            {
                m_state = -3;
                return nullptr;
            }
            m_dataSize = long(chunkSize);
        }
        // The size field is put back in front so that the buffer holds a complete chunk, laid out
        // as in preload mode.
        std::memcpy(m_data, head, 4);
        if (m_stream->readBytes(m_data + 4, chunkSize - 4) != chunkSize - 4)
        {
            m_state = -2;
            return nullptr;
        }
        if (U16(m_data + 4) == FrameChunk)
        {
            size = long(chunkSize);
            return m_data;
        }
    }
}

bool FlicPlayer::read_next_frame()
{
    // A damaged file stops where the damage was found.
    if (m_state != 0 || !m_frame)
        return false;
    long size = 0;
    unsigned char* chunk = get_next_frame_code(size);
    // The frame count decides the end even if chunks remain, since a FLIC usually carries an extra
    // ring frame that leads back to the first. With 3 frames, m_lastFrame is 2 after the third,
    // and the fourth chunk fetched is dropped.
    if (!chunk || m_lastFrame >= m_frameCount - 1)
    {
        // A null chunk has two meanings: with m_state set it is damage, otherwise it is the end of
        // the data.
        if (m_state != 0)
            return false;
        if (!make_loop())
            return true; // the last frame is held
        chunk = get_next_frame_code(size);
        if (!chunk)
            return false;
    }
    m_paletteChanged = 0;
    // Counted before decoding, so when a sub-chunk fails m_lastFrame already names the damaged
    // frame.
    ++m_lastFrame;

    bool ok = true;
    const unsigned long chunkSize = U32(chunk);
    if ((unsigned long)size < chunkSize || chunkSize < 8)
        ok = false;
    else
    {
        // Read as signed, so a count with the top bit set is negative and the frame is taken as
        // having no sub-chunks. Such a frame is valid and simply repeats the previous picture.
        const int subChunks = int(int16_t(U16(chunk + 6)));
        if (subChunks > 0)
        {
            // Sub-chunks begin 16 bytes into the frame chunk, so a frame that claims to have some
            // must be at least that long; an empty one passes with 8.
            if (chunkSize < 16)
                ok = false;
            const unsigned char* p = chunk + 16;
            const unsigned char* bound = chunk + chunkSize;
            for (int i = 0; ok && i < subChunks; ++i)
            {
                const long r = read_chunk(p, bound);
                // Since r is at least 6 and at most the distance to bound, p moves forward each
                // time and never passes the end of the chunk.
                if (r < 6 || r > bound - p)
                    ok = false;
                else
                    p += r;
            }
        }
    }
    if (!ok)
    {
        if (m_state == 0)
            m_state = -2;
        return false;
    }
    return true;
}

long FlicPlayer::read_chunk(const unsigned char* chunk, const unsigned char* bound)
{
    if (bound - chunk < 6)
        return -1;
    const unsigned long chunkSize = U32(chunk);
    if (chunkSize < 6 || chunkSize > (unsigned long)(bound - chunk))
        return -1;
    const unsigned char* p = chunk + 6;
    const long size = long(chunkSize) - 6;
    bool ok = true;
    switch (U16(chunk + 4))
    {
    case Color256:
        ok = read_FLC_COLOR256(p, size);
        break;
    case DeltaFLC:
        ok = read_FLC_SS2(p, size);
        break;
    case Color64:
        ok = read_FLC_COLOR(p, size);
        break;
    case DeltaFLI:
        ok = read_FLC_LC(p, size);
        break;
    case Black:
        ok = read_FLC_BLACK(p, size);
        break;
    case ByteRun:
        ok = read_FLC_BRUN(p, size);
        break;
    case Copy:
        ok = read_FLC_COPY(p, size);
        break;
    case PStamp:
        ok = read_FLC_PSTAMP(p, size);
        break;
    // Unknown types count as decoded, so their size is returned and the frame carries on with the
    // next sub-chunk.
    default:
        break;
    }
    return ok ? long(chunkSize) : -1;
}

// Each packet holds a number of entries to skip, a number to set, and then that many RGB triples.
// The scale maps the stored range to 8 bits: with 4, a 6-bit component of 63 becomes 252; with 1,
// values are taken as they are.
bool FlicPlayer::read_palette(const unsigned char* p, long size, int scale)
{
    if (size == 0)
        return true;
    if (size < 2)
        return false;
    const unsigned packets = U16(p);
    if (packets != 0)
        m_paletteChanged = 1;
    long pos = 2;
    unsigned index = 0;
    for (unsigned k = 0; k < packets; ++k)
    {
        if (size - pos < 2)
            return false;
        // The skip is relative to the end of the previous packet, so index has to carry over
        // between packets.
        index += p[pos];
        // A count byte of 0 stands for 256, which one byte cannot express.
        unsigned count = p[pos + 1] ? p[pos + 1] : 256;
        pos += 2;
        // Cuts the run at the end of the palette: at index 250 a count of 10 becomes 6. This also
        // keeps index + i within 255 for the cast below.
        count = index >= 256 ? 0 : (index + count > 256 ? 256 - index : count);
        if (size - pos < long(3 * count))
            return false;
        for (unsigned i = 0; i < count; ++i, pos += 3)
            m_palette.set_color(static_cast<unsigned char>(index + i),
                                RGB_Color(static_cast<unsigned char>(p[pos] * scale),
                                          static_cast<unsigned char>(p[pos + 1] * scale),
                                          static_cast<unsigned char>(p[pos + 2] * scale)));
        index += count;
    }
    return true;
}

bool FlicPlayer::read_FLC_COLOR256(const unsigned char* p, long size)
{
    return read_palette(p, size, 1);
}

bool FlicPlayer::read_FLC_COLOR(const unsigned char* p, long size)
{
    return read_palette(p, size, 4);
}

// Byte-wise delta: a first row and a row count, then per row a packet count and packets of skip,
// signed count and data. Pixels that are skipped keep the value of the previous frame.
bool FlicPlayer::read_FLC_LC(const unsigned char* p, long size)
{
    if (!m_frame || size < 4)
        return false;
    const long frameSize = long(m_width) * m_height;
    const int first = int(U16(p));
    int lines = int(U16(p + 2));
    if (first >= m_height)
        return lines == 0;
    if (first + lines > m_height)
        lines = m_height - first;
    long pos = 4;
    for (int line = 0; line < lines && size - pos >= 2; ++line)
    {
        const unsigned packets = p[pos++];
        long x = long(first + line) * m_width;
        const long lineEnd = x + m_width;
        for (unsigned k = 0; k < packets && x < lineEnd; ++k)
        {
            if (size - pos < 2)
                return false;
            x += p[pos];
            const int count = int(static_cast<signed char>(p[pos + 1]));
            pos += 2;
            // A negative count repeats one byte: -5 writes 5 copies, and subtracting it moves x
            // forward by 5. A positive count is followed by that many literal bytes. The limit is
            // the end of the frame, so a packet may run on into the next row.
            if (count < 0)
            {
                if (size - pos < 1 || x - count > frameSize)
                    return false;
                std::memset(m_frame + x, p[pos], size_t(-count));
                pos += 1;
                x -= count;
            }
            else
            {
                if (size - pos < count || x + count > frameSize)
                    return false;
                std::memcpy(m_frame + x, p + pos, size_t(count));
                pos += count;
                x += count;
            }
        }
    }
    return true;
}

// Word-wise delta: lines counts only rows that carry packets, while line is the actual row, which
// control words can push further down. Packet counts are in 16-bit units, so one unit covers two
// pixels.
bool FlicPlayer::read_FLC_SS2(const unsigned char* p, long size)
{
    if (!m_frame || size < 2)
        return false;
    const long frameSize = long(m_width) * m_height;
    int lines = int(int16_t(U16(p)));
    if (lines < 0)
        lines = 0;
    if (lines > m_height)
        lines = m_height;
    long pos = 2;
    long line = 0;
    for (int i = 0; i < lines; ++i)
    {
        if (size - pos < 2 || line >= m_height)
            break;
        unsigned packets = 0;
        // Any number of control words may come before a row's packet count, and the top two bits
        // tell them apart. With both set, the word is a negative row skip: 0xFFFE is -2, so line
        // grows by 2. With just one set, the low byte becomes the row's last pixel, which
        // two-pixel units cannot reach alone at odd widths. With neither, the word is the packet
        // count.
        for (;;)
        {
            if (size - pos < 2)
                return false;
            const unsigned word = U16(p + pos);
            pos += 2;
            const unsigned top = word >> 14;
            if (top == 3)
                line -= long(int16_t(word));
            else if (top != 0)
            {
                if (line >= m_height)
                    return false;
                m_frame[line * m_width + m_width - 1] = static_cast<unsigned char>(word & 0xFF);
            }
            else
            {
                packets = word;
                break;
            }
        }
        // A row skip may have moved line past the bottom; this stops it before a pixel offset is
        // used.
        if (packets > 0 && line >= m_height)
            return false;
        long x = line * m_width;
        const long lineEnd = x + m_width;
        for (unsigned k = 0; k < packets && x < lineEnd; ++k)
        {
            if (size - pos < 2)
                return false;
            x += p[pos];
            const int count = int(static_cast<signed char>(p[pos + 1]));
            pos += 2;
            if (count < 0)
            {
                // A count of -3 repeats one byte pair three times and so writes 6 pixels from 2
                // bytes of data.
                const long bytes = -2L * count;
                if (size - pos < 2 || x + bytes > frameSize)
                    return false;
                for (long j = 0; j < bytes; j += 2)
                {
                    m_frame[x + j] = p[pos];
                    m_frame[x + j + 1] = p[pos + 1];
                }
                pos += 2;
                x += bytes;
            }
            else
            {
                const long bytes = 2L * count;
                if (size - pos < bytes || x + bytes > frameSize)
                    return false;
                std::memcpy(m_frame + x, p + pos, size_t(bytes));
                pos += bytes;
                x += bytes;
            }
        }
        ++line;
    }
    return true;
}

bool FlicPlayer::read_FLC_BLACK(const unsigned char*, long)
{
    if (m_frame)
        std::memset(m_frame, 0, size_t(m_width) * size_t(m_height));
    return true;
}

// Rebuilds the full picture without relying on the previous frame, so data that ends before the
// last row is an error, unlike in the delta decoders.
bool FlicPlayer::read_FLC_BRUN(const unsigned char* p, long size)
{
    if (!m_frame)
        return false;
    const long frameSize = long(m_width) * m_height;
    long pos = 0;
    for (int line = 0; line < m_height; ++line)
    {
        if (pos >= size)
            return false; // lines left undecoded
        // Ignored because a single byte cannot count the packets of a wide row; a row ends when
        // its width is filled.
        ++pos;            // the old packet count
        long x = long(line) * m_width;
        const long lineEnd = x + m_width;
        while (x < lineEnd)
        {
            if (size - pos < 1)
                return false;
            const int count = int(static_cast<signed char>(p[pos++]));
            // The sign works the other way round from the delta decoders: negative means literal
            // bytes, positive means a repeated byte. Swapping the two branches would garble every
            // run-length frame.
            if (count < 0)
            {
                if (size - pos < -count || x - count > frameSize)
                    return false;
                std::memcpy(m_frame + x, p + pos, size_t(-count));
                pos -= count;
                x -= count;
            }
            else
            {
                if (size - pos < 1 || x + count > frameSize)
                    return false;
                std::memset(m_frame + x, p[pos], size_t(count));
                pos += 1;
                x += count;
            }
        }
    }
    return true;
}

bool FlicPlayer::read_FLC_COPY(const unsigned char* p, long size)
{
    if (!m_frame)
        return false;
    const long frameSize = long(m_width) * m_height;
    // A short chunk replaces only the top of the picture, and surplus bytes are ignored.
    std::memcpy(m_frame, p, size_t(size < frameSize ? size : frameSize));
    return true;
}

bool FlicPlayer::read_FLC_PSTAMP(const unsigned char*, long)
{
    return true;
}

bool FlicPlayer::make_loop()
{
    if (!m_loop)
        return false;
    // The frame buffer and palette stay as they are here; go_start clears them itself.
    m_lastFrame = -1;
    if (m_preload)
    {
        m_cursor = 0;
        return true;
    }
    if (!m_stream)
        return false;
    // Reading up to the end may have left an error state on the stream, so it is cleared before
    // the seek.
    m_stream->clear();
    m_stream->seekg(m_firstFramePosition);
    return m_stream->good();
}

const unsigned char* FlicPlayer::skip_till_chunk(unsigned short type, const unsigned char* from,
                                                 const unsigned char* end) const
{
    while (from && end - from >= 6)
    {
        if (U16(from + 4) == type)
            return from;
        const unsigned long size = U32(from);
        if (size < 6 || size > (unsigned long)(end - from))
            return nullptr;
        from += size;
    }
    return nullptr;
}

int FlicPlayer::get_next_frame()
{
    if (!read_next_frame())
        return -1;
    // Also called when the last frame is being held, so an override can receive the same frame
    // number repeatedly.
    update_frame(m_frame, m_palette, m_paletteChanged);
    return m_lastFrame;
}

int FlicPlayer::get_next_frame(unsigned char* out, unsigned char& palette_changed)
{
    if (!read_next_frame())
        return -1;
    copy_current_frame(out);
    palette_changed = m_paletteChanged;
    return m_lastFrame;
}

int FlicPlayer::get_next_frame(PixelMap& image)
{
    if (!read_next_frame())
        return -1;
    copy_current_frame(image);
    return m_lastFrame;
}

void FlicPlayer::copy_current_frame(unsigned char* out) const
{
    if (out && m_frame)
        std::memcpy(out, m_frame, size_t(m_width) * size_t(m_height));
}

void FlicPlayer::copy_current_frame(PixelMap& image) const
{
    if (!m_frame)
        return;
    const int w = m_width < image.get_width() ? m_width : image.get_width();
    const int h = m_height < image.get_height() ? m_height : image.get_height();
    for (int y = 0; y < h; ++y)
    {
        // Widened to long before multiplying, as the row offset is y times the frame's width, not
        // the clipped width w.
        const unsigned char* row = m_frame + long(y) * m_width;
        for (int x = 0; x < w; ++x)
            image.set_pixel(x, y, m_palette.get_color(row[x]));
    }
}

bool FlicPlayer::go_start()
{
    // make_loop refuses to rewind unless looping is on, so the flag is raised for this one call
    // and then restored, whether or not the rewind worked.
    const unsigned char loop = m_loop;
    m_loop = 1;
    const bool ok = make_loop();
    m_loop = loop;
    if (ok)
    {
        // As freshly opened, so that a frame reads the same however it
        // was reached.
        if (m_frame)
            std::memset(m_frame, 0, size_t(m_width) * size_t(m_height));
        m_palette.set(GPalette(256, 0));
        m_paletteChanged = 0;
    }
    return ok;
}
