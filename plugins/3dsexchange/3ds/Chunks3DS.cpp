/*
 * Reads and writes a tree of chunks, each a two-byte identifier and a four-byte length that counts
 * this header too, low byte first. The reader walks memory it is given: start() takes the main
 * chunk, next() and skip() move between chunks of one level, and enter() and leave() keep a stack
 * of chunk ends that must be used in pairs. The writer mirrors this with open() and close(),
 * gathering bytes in a buffer and filling in each length once the chunk's content is known.
 */
#include "plugins/3dsexchange/3ds/Chunks3DS.h"

#include "base/GSUSInfo.h"
#include "base/pstream.h"

#include <algorithm>
#include <cstring>

namespace _3DSExportImport
{
using namespace chunk3ds;

namespace
{
// Buffered bytes go out once there are this many.
constexpr size_t kWriteBlock = 1 << 20;

uint16_t Word(const uint8_t* b)
{
    return uint16_t(b[0] | b[1] << 8);
}

uint32_t DWord(const uint8_t* b)
{
    // The bytes are widened before shifting, since a high byte shifted by 24 as an int could run
    // into the sign bit.
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
} // namespace

// --- reading ----------------------------------------------------------------------------------

ChunkReader::ChunkReader(const uint8_t* data, size_t size)
    : m_data(data), m_size(data ? size : 0), m_main_end(m_size)
{
}

void ChunkReader::start()
{
    m_ends.clear();
    m_ended = false;
    m_pos = 0;
    m_main_end = m_size;
    m_damaged_at = NoDamage;
    m_main_length = 0;
    if (m_size < kHeader)
    {
        end_state(true);
        return;
    }
    m_id = Word(m_data);
    m_length = DWord(m_data + 2);
    m_body = kHeader;
    m_pos = kHeader;
    // A main chunk longer than the file is read as far as the file goes.
    m_main_length = m_length;
    // For example, a stated length of 100 in a 60-byte file gives an end of 60, and a stated
    // length of 3 gives kHeader, so the end never lies before m_pos.
    m_main_end = m_length < kHeader ? kHeader : std::min<size_t>(m_length, m_size);
}

void ChunkReader::end_state(bool all)
{
    m_id = kNone;
    m_length = kHeader;
    m_body = m_pos;
    if (all)
        m_ended = true;
}

void ChunkReader::next()
{
    size_t p = m_pos;
    for (;;)
    {
        const size_t limit = end();
        if (m_ended || p >= m_main_end)
            return end_state(true);
        // The min keeps the unsigned subtraction from wrapping when p is already past the limit.
        if (limit - std::min(p, limit) < kHeader)
            return end_state(false);
        const uint16_t id = Word(m_data + p);
        const uint32_t length = DWord(m_data + p + 2);
        // A length below the header size could stall the walk, and one beyond the limit would
        // leave the enclosing chunk.
        if (length < kHeader || length > limit - p)
        {
            if (m_damaged_at == NoDamage)
                m_damaged_at = p;
            m_pos = p;
            // An overrun of the main chunk ends all reading; damage inside a nested chunk ends
            // that level only, so leave() can go on with the parent's next sibling.
            return end_state(limit == m_main_end && length > limit - p);
        }
        if (id == kSkipped)
        {
            p += length;
            continue;
        }
        m_id = id;
        m_length = length;
        m_body = p + kHeader;
        m_pos = m_body;
        return;
    }
}

void ChunkReader::skip()
{
    if (m_id == kNone)
        return;
    // Continues from the chunk's stated end, however much of its body was read.
    m_pos = m_body + (m_length - kHeader);
    next();
}

void ChunkReader::enter()
{
    // With no current chunk an empty level is pushed, so the matching leave() still pops its own
    // entry.
    m_ends.push_back(m_id == kNone ? m_pos : m_body + (m_length - kHeader));
}

void ChunkReader::leave()
{
    if (m_ends.empty())
        return end_state(true);
    m_pos = m_ends.back();
    m_ends.pop_back();
    next();
}

size_t ChunkReader::left_in_chunk() const
{
    if (m_id == kNone)
        return 0;
    const size_t chunk_end = std::min(m_body + (m_length - kHeader), end());
    return chunk_end > m_pos ? chunk_end - m_pos : 0;
}

size_t ChunkReader::left() const
{
    return end() > m_pos ? end() - m_pos : 0;
}

bool ChunkReader::take(void* out, size_t n)
{
    // A value is read whole or not at all: a short read yields zeros and uses up what is left.
    if (left() < n)
    {
        std::memset(out, 0, n);
        m_pos = std::max(m_pos, end());
        return false;
    }
    std::memcpy(out, m_data + m_pos, n);
    m_pos += n;
    return true;
}

uint8_t ChunkReader::byte()
{
    uint8_t b;
    take(&b, 1);
    return b;
}

uint16_t ChunkReader::word()
{
    uint8_t b[2];
    take(b, 2);
    return Word(b);
}

uint32_t ChunkReader::dword()
{
    uint8_t b[4];
    take(b, 4);
    return DWord(b);
}

float ChunkReader::single()
{
    const uint32_t d = dword();
    float f;
    std::memcpy(&f, &d, sizeof f);
    return f;
}

GString ChunkReader::string()
{
    const size_t n = left();
    if (n == 0)
        return GString();
    const void* zero = std::memchr(m_data + m_pos, 0, n);
    // Without a terminator the text runs to the limit; with one, "AB" moves the position by three.
    const size_t count = zero ? size_t(static_cast<const uint8_t*>(zero) - (m_data + m_pos)) : n;
    GString text(std::string(reinterpret_cast<const char*>(m_data + m_pos), count).c_str());
    m_pos += zero ? count + 1 : count;
    return text;
}

Vector3D ChunkReader::floats3()
{
    // Separate declarators fix the reading order, which constructor arguments would not.
    const float x = single(), y = single(), z = single();
    return Vector3D(x, y, z);
}

Vector3D ChunkReader::point()
{
    return floats3() * GSUSInfo::InputScale();
}

// --- writing ----------------------------------------------------------------------------------

ChunkWriter::ChunkWriter(opstream& os) : m_os(os), m_base(uint64_t(std::max(0L, os.tellp())))
{
    m_buffer.reserve(kWriteBlock + 4096);
}

ChunkWriter::~ChunkWriter()
{
    try
    {
        flush();
    }
    catch (...)
    {
        // A stream that failed has said so to the writer's caller already.
    }
}

void ChunkWriter::open(uint16_t id)
{
    word(id);
    // Kept as a stream offset, not a buffer index, so it stays valid after a flush.
    m_open.push_back(m_base + m_buffer.size());
    dword(0);
}

void ChunkWriter::close()
{
    if (m_open.empty())
        return;
    const uint64_t at = m_open.back();
    m_open.pop_back();
    // From the identifier (two bytes before the length) to the end.
    patch(at, uint32_t(m_base + m_buffer.size() - at + 2));
    if (m_buffer.size() >= kWriteBlock)
        flush();
}

void ChunkWriter::patch(uint64_t at, uint32_t length)
{
    const uint8_t b[4] = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16),
                          uint8_t(length >> 24)};
    if (at >= m_base)
    {
        // The four bytes are never split, because flush() empties the whole buffer and open() adds
        // the field without flushing.
        std::memcpy(&m_buffer[size_t(at - m_base)], b, 4);
        return;
    }
    // Written out already: through the stream, and back to the end.
    flush();
    m_os.seekp(long(at));
    m_os.writeBytes(b, 4);
    m_os.seekp(0, IO_SeekEnd);
}

void ChunkWriter::word(uint16_t w)
{
    m_buffer.push_back(char(w & 0xFF));
    m_buffer.push_back(char(w >> 8));
}

void ChunkWriter::dword(uint32_t d)
{
    word(uint16_t(d & 0xFFFF));
    word(uint16_t(d >> 16));
}

void ChunkWriter::single(float f)
{
    uint32_t d;
    std::memcpy(&d, &f, sizeof d);
    dword(d);
}

void ChunkWriter::string(const char* text)
{
    if (text)
        m_buffer.append(text);
    m_buffer.push_back('\0');
}

void ChunkWriter::floats3(const Vector3D& v)
{
    single(float(v.x));
    single(float(v.y));
    single(float(v.z));
}

void ChunkWriter::flush()
{
    if (m_buffer.empty())
        return;
    m_os.writeBytes(m_buffer.data(), m_buffer.size());
    // Advanced only after the write returns, so if it throws, buffer and base still agree.
    m_base += m_buffer.size();
    m_buffer.clear();
}
} // namespace _3DSExportImport
