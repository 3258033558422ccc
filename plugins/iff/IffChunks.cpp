/*
 * Walks nested IFF chunks and hands each one to the function registered for its identifier, and
 * does the same in reverse when writing. Groups are handlers too, so reading recurses:
 * IffReadChunk finds ReadGroup, which loops over the contents and calls IffReadChunk again, with
 * one IffContext carrying what earlier chunks set for later ones. That makes order matter: the
 * tile header has to be read before the TBMP group that needs its size. Each chunk charges its
 * bytes to its parent's unread count, so a chunk must be closed before its next sibling is read.
 * The run-length coder at the end works on plain memory and knows nothing of chunks.
 */
#include "plugins/iff/IffChunks.h"

#include "base/pstream.h"
#include "image/ImageReaderWriter.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
constexpr int kHeaderBytes = 8;
constexpr int kMaxPacket = 128;
constexpr long long kChunkMaxSide = 0xFFFF; // tile corners are 16-bit

// Rounds up to a multiple of 2^alignment bytes: size 5 gives 6 at level 1 and 8 at levels 2 and 3.
long long Padded(long long size, int alignment)
{
    const long long unit = 1LL << alignment;
    return (size + unit - 1) / unit * unit;
}

bool ReadContents(IffChunk& group, IffContext& context)
{
    // Fewer than 8 bytes cannot hold an identifier and a size, so such a tail is left for the
    // group's own close() to skip.
    while (group.left() > kHeaderBytes - 1)
    {
        IffChunk chunk(group.stream(), &group, group.alignment());
        if (!chunk.read_header())
            return false;
        const bool ok = IffReadChunk(chunk, context);
        // Closed before the result is looked at, because this is what moves the stream to the next
        // chunk and lowers group.left(), which ends the loop.
        chunk.close();
        if (!ok)
            return false;
    }
    return true;
}

// Enters CIMG and ILBM groups directly, and a TBMP group only after preparing the reader for its
// tiles. Any other form type succeeds unread, and the caller's close() skips it.
bool ReadGroup(IffChunk& group, IffContext& context)
{
    if (group.left() < 4)
        return true;
    if (context.depth >= kIffMaxNesting)
        return false;
    uint32_t type = 0;
    group.get(type);
    // The destructor lowers the depth again on each way out, so sibling groups do not add up
    // towards the nesting limit.
    struct Depth
    {
        int& d;
        explicit Depth(int& depth) : d(++depth) {}
        ~Depth() { --d; }
    } nesting(context.depth);
    if (type == IffId("CIMG") || type == IffId("ILBM"))
        return ReadContents(group, context);
    if (type != IffId("TBMP"))
        return true;
    // A caller that wants only the header has it by now. A reader that already exists means a TBMP
    // group was entered before, so a further one is skipped.
    if (context.infoOnly || context.reader)
        return true;
    // Colour is required and alpha is optional: alpha or depth without colour is refused.
    const uint32_t layout = context.tiles.flags & (CimgHeader::HasRgb | CimgHeader::HasAlpha);
    if (!context.tilesRead ||
        (layout != CimgHeader::HasRgb && layout != (CimgHeader::HasRgb | CimgHeader::HasAlpha)))
        return false;
    // Widened to 64 bits so that the product cannot overflow; both sides are limited first.
    const long long w = context.tiles.width, h = context.tiles.height;
    if (w <= 0 || h <= 0 || w > kChunkMaxSide || h > kChunkMaxSide || w * h > kIffMaxPixels)
        return false;
    const long long channels = layout & CimgHeader::HasAlpha ? 4 : 3;
    // The run-length minimum is the weakest bound, so it holds for raw tiles as well. A 256 x 256
    // picture with alpha has 262144 channel bytes and needs at least 2048 packets of 2 bytes, 4096
    // in all.
    if (group.available() < IffLeastCodedBytes(IffCoding::Maya, w * h * channels))
        return false; // too short to hold its tiles
    context.reader =
        std::make_unique<ImageReadHelper>(context.image, AbstractImage::RGBAlpha, int(w), int(h),
                                          nullptr, context.origin, context.size);
    return ReadContents(group, context);
}

// These have no write operation, so IffWriteChunk returns false for them; groups are written with
// IffChunkWriter directly.
const IffChunkHandler kGroupHandlers[] = {
    {IffId("FOR#"), ReadGroup, nullptr},
    {IffId("FOR4"), ReadGroup, nullptr},
    {IffId("FOR8"), ReadGroup, nullptr},
    {IffId("FORM"), ReadGroup, nullptr},
};

/// Every handler, sorted by identifier for the binary search.
const std::vector<IffChunkHandler>& Registry()
{
    // Built on the first call and unchanged afterwards, so pointers into it, as IffFindHandler
    // returns, stay valid.
    static const std::vector<IffChunkHandler> registry = []
    {
        std::vector<IffChunkHandler> all(std::begin(kGroupHandlers), std::end(kGroupHandlers));
        all.insert(all.end(), std::begin(kIlbmHandlers), std::end(kIlbmHandlers));
        all.insert(all.end(), std::begin(kCimgHandlers), std::end(kCimgHandlers));
        std::sort(all.begin(), all.end(),
                  [](const IffChunkHandler& a, const IffChunkHandler& b) { return a.id < b.id; });
        return all;
    }();
    return registry;
}

/// The alignment level a group of this identifier sets for its contents.
int GroupAlignment(uint32_t id, int enclosing)
{
    if (id == IffId("FORM"))
        return 1;
    if (id == IffId("FOR4"))
        return 2;
    if (id == IffId("FOR8"))
        return 3;
    // FOR# names no alignment of its own and keeps the one around it.
    return enclosing;
}

bool IsGroup(uint32_t id)
{
    return id == IffId("FORM") || id == IffId("FOR4") || id == IffId("FOR8") || id == IffId("FOR#");
}

#if defined(__SSE2__)
// A packet's bytes, at most one packet long, written exactly: a few wide
// stores (the last ones overlapping) are cheaper than a library call or a
// string instruction for such short stretches.
template <class Word> void PutWord(uint8_t* out, Word w)
{
    std::memcpy(out, &w, sizeof w);
}

template <class Word> Word GetWord(const uint8_t* in)
{
    Word w;
    std::memcpy(&w, in, sizeof w);
    return w;
}

/// Up to 16 bytes of `in` (or of the repeated byte, with `in` null).
void PutShort(uint8_t* out, const uint8_t* in, uint8_t value, size_t count)
{
    // The multiplication puts the byte in all eight positions: 0xAB becomes 0xABABABABABABABAB.
    const uint64_t repeated = 0x0101010101010101ULL * value;
    // Two stores cover each size class, one from the front and one ending at the last byte. For 11
    // bytes they fill 0 to 7 and 3 to 10, so nothing past count is touched.
    if (count >= 8)
    {
        PutWord(out, in ? GetWord<uint64_t>(in) : repeated);
        PutWord(out + count - 8, in ? GetWord<uint64_t>(in + count - 8) : repeated);
    }
    else if (count >= 4)
    {
        PutWord(out, in ? GetWord<uint32_t>(in) : uint32_t(repeated));
        PutWord(out + count - 4, in ? GetWord<uint32_t>(in + count - 4) : uint32_t(repeated));
    }
    else if (count >= 2)
    {
        PutWord(out, in ? GetWord<uint16_t>(in) : uint16_t(repeated));
        PutWord(out + count - 2, in ? GetWord<uint16_t>(in + count - 2) : uint16_t(repeated));
    }
    else if (count == 1)
        out[0] = in ? in[0] : value;
}
#endif

void Repeat(uint8_t* out, uint8_t value, size_t count)
{
#if defined(__SSE2__)
    if (count >= 16)
    {
        const __m128i v = _mm_set1_epi8(char(value));
        // The comparison is strict because the store after the loop covers the last 16 bytes. For
        // 40 bytes the loop writes at 0 and 16 and the last store at 24; for 32 it writes at 0 and
        // the last at 16.
        for (size_t i = 0; i + 16 < count; i += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + count - 16), v);
        return;
    }
    PutShort(out, nullptr, value, count);
#else
    std::memset(out, value, count);
#endif
}

void Copy(uint8_t* out, const uint8_t* in, size_t count)
{
#if defined(__SSE2__)
    if (count >= 16)
    {
        for (size_t i = 0; i + 16 < count; i += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + count - 16),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + count - 16)));
        return;
    }
    PutShort(out, in, 0, count);
#else
    std::memcpy(out, in, count);
#endif
}

/// Bytes from i before `end` equal to data[i] (at least 1).
size_t RunLength(const uint8_t* data, size_t i, size_t end)
{
    size_t j = i + 1;
#if defined(__SSE2__)
    // Sixteen bytes compared at a time; the first that differs ends it.
    const __m128i v = _mm_set1_epi8(char(data[i]));
    for (; j + 16 <= end; j += 16)
    {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + j));
        const unsigned same = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(in, v)));
        // Bits 16 and up of ~same are set, but a mismatch leaves a lower bit set too, so the count
        // is the offset, 0 to 15, of the first differing byte.
        if (same != 0xFFFF)
            return j + size_t(__builtin_ctz(~same)) - i;
    }
#endif
    while (j < end && data[j] == data[i])
        ++j;
    return j - i;
}

/// Bytes from i (at most one packet, none past n) before the first that
/// equals its successor.
size_t LiteralLength(const uint8_t* data, size_t i, size_t n)
{
    // The packet limit ends the literal, while n alone bounds the look at the successor. A pair
    // that straddles the 128-byte limit is therefore still noticed.
    const size_t end = std::min(n, i + kMaxPacket);
    size_t j = i;
#if defined(__SSE2__)
    // Each byte beside its successor, sixteen at a time.
    for (; j + 16 <= end && j + 17 <= n; j += 16)
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + j));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + j + 1));
        const unsigned pair = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
        if (pair)
            return j + size_t(__builtin_ctz(pair)) - i;
    }
#endif
    // The last byte of the data has no successor and counts as a literal. The result is 0 when a
    // pair starts right at i.
    while (j < end && !(j + 1 < n && data[j] == data[j + 1]))
        ++j;
    return j - i;
}
} // namespace

// ---- reading

IffChunk::IffChunk(ipstream& s, IffChunk* parent, int alignment)
    : m_stream(s), m_parent(parent), m_alignment(alignment)
{
}

bool IffChunk::read_header()
{
    uint8_t b[4];
    if (m_stream.readBytes(b, 4) != 4)
        return false;
    m_id = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    // The header is read from the stream and not through the parent's read(), so its bytes are
    // charged to the parent by hand.
    if (m_parent)
        m_parent->m_left -= 4;
    // Without room for a size the chunk keeps size 0 and counts as empty.
    if (!m_parent || m_parent->m_left >= 4)
    {
        if (m_stream.readBytes(b, 4) != 4)
            return false;
        m_size = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
        if (m_parent)
            m_parent->m_left -= 4;
    }
    m_left = m_size;
    // A group sets the alignment of what it holds.
    if (IsGroup(m_id))
        m_alignment = GroupAlignment(m_id, m_alignment);
    return true;
}

void IffChunk::close()
{
    // By now a group's own m_alignment describes its contents, so its padding comes from the
    // parent's level, or 2 bytes at the top.
    const int outer = m_parent ? m_parent->m_alignment : 1;
    const long long padded = Padded(m_size, IsGroup(m_id) ? outer : m_alignment);
    // With size 5, level 1 and 2 bytes read, 3 are unread and 1 is padding, so 4 are skipped and
    // the parent is charged 6. A child that claimed more than its group held can leave m_left
    // negative, hence the clamp.
    const long long skip = std::max(0LL, m_left) + (padded - m_size);
    if (skip > 0 && !m_stream.fail())
    {
        // A cut-off file may lack the rest or the padding, so the seek stops at the end. A
        // negative count is taken as unknown and the skip is made as it stands.
        const long left = m_stream.bytesLeft();
        if (left >= 0 && skip > left)
            m_stream.seekg(0, IO_SeekEnd);
        else
            m_stream.seekg(long(skip), IO_SeekCurrent);
    }
    m_left = 0;
    if (m_parent)
        m_parent->m_left -= padded;
}

bool IffChunk::read(void* data, size_t n)
{
    if (m_left < static_cast<long long>(n) || m_stream.fail())
        return false;
    if (m_stream.readBytes(data, n) != n)
    {
        // Once the stream falls short, the chunk counts as used up, so later reads of a byte or
        // more fail without trying the stream again.
        m_left = 0;
        return false;
    }
    m_left -= static_cast<long long>(n);
    return true;
}

void IffChunk::get(uint8_t& value)
{
    read(&value, 1);
}

void IffChunk::get(uint16_t& value)
{
    uint8_t b[2];
    if (read(b, 2))
        value = uint16_t(b[0] << 8 | b[1]);
}

void IffChunk::get(uint32_t& value)
{
    uint8_t b[4];
    if (read(b, 4))
        value = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

void IffChunk::get(float& value)
{
    uint32_t bits = 0;
    uint8_t b[4];
    if (!read(b, 4))
        return;
    bits = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    std::memcpy(&value, &bits, 4);
}

long long IffChunk::available() const
{
    const long long n = std::max(0LL, m_left);
    const long stream = m_stream.bytesLeft();
    return stream >= 0 ? std::min<long long>(n, stream) : n;
}

bool IffChunk::read_rest(std::vector<uint8_t>& bytes)
{
    // Sized by what the stream still holds where that is known, not by the declared size alone. A
    // truncated chunk thus yields the bytes that exist.
    const long long n = available();
    // Chunks of pictures within the budget: four bytes of colour and four
    // of depth a pixel, and the run-length headers.
    if (n > 9 * kIffMaxPixels)
        return false;
    bytes.resize(size_t(n));
    return read(bytes.data(), bytes.size());
}

// ---- writing

IffChunkWriter::IffChunkWriter(opstream& s, int alignment, uint32_t id)
    : m_stream(s), m_alignment(alignment)
{
    // The zero holds the place of the size, which close() writes at m_start - 4. A group's form
    // type is put after m_start and so counts towards its size.
    put(id);
    put(uint32_t(0));
    m_start = s.tellp();
}

IffChunkWriter::IffChunkWriter(opstream& s, int alignment, uint32_t id, uint32_t type)
    : IffChunkWriter(s, alignment, id)
{
    put(type);
}

// Inner chunks must be closed before outer ones, since the size is whatever lies between m_start
// and the current end. Padding stays out of the chunk's own size but counts in the enclosing one:
// 5 bytes at level 2 record size 5, then 3 zeros follow. The stream has to be seekable.
void IffChunkWriter::close()
{
    const long end = m_stream.tellp();
    const long size = end - m_start;
    m_stream.seekp(m_start - 4);
    put(uint32_t(size));
    m_stream.seekp(end);
    for (long long n = Padded(size, m_alignment) - size; n > 0; --n)
        m_stream.writeByte(0);
}

void IffChunkWriter::put(uint8_t v)
{
    m_stream.writeByte(v);
}

void IffChunkWriter::put(uint16_t v)
{
    const uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
    m_stream.writeBytes(b, 2);
}

void IffChunkWriter::put(uint32_t v)
{
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    m_stream.writeBytes(b, 4);
}

void IffChunkWriter::put(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    put(bits);
}

// ---- context and registry

IffContext::IffContext() = default;
// Defined here, where ImageReadHelper is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
IffContext::~IffContext() = default;

const IffChunkHandler* IffFindHandler(uint32_t id)
{
    const std::vector<IffChunkHandler>& r = Registry();
    auto it = std::lower_bound(r.begin(), r.end(), id,
                               [](const IffChunkHandler& h, uint32_t key) { return h.id < key; });
    // lower_bound gives the first identifier not below the key, which may be a different one.
    return it != r.end() && it->id == id ? &*it : nullptr;
}

bool IffReadChunk(IffChunk& chunk, IffContext& context)
{
    const IffChunkHandler* handler = IffFindHandler(chunk.id());
    return !handler || !handler->read || handler->read(chunk, context);
}

bool IffWriteChunk(opstream& s, int alignment, uint32_t id, IffContext& context)
{
    const IffChunkHandler* handler = IffFindHandler(id);
    // Checked before the writer is made, so an identifier that cannot be written leaves no bytes
    // in the stream.
    if (!handler || !handler->write)
        return false;
    IffChunkWriter chunk(s, alignment, id);
    const bool ok = handler->write(chunk, context);
    chunk.close();
    return ok;
}

// ---- run-length coding

long long IffLeastCodedBytes(IffCoding coding, long long n)
{
    if (coding == IffCoding::Raw)
        return n;
    // Holds for both codings, whose longest run is 128: 128 bytes need at least 2 coded bytes, 129
    // need 4.
    return (n + kMaxPacket - 1) / kMaxPacket * 2; // a header and a byte per longest run
}

bool IffDecode(IffCoding coding, const uint8_t*& p, const uint8_t* end, uint8_t* out, size_t n)
{
    if (coding == IffCoding::Raw)
    {
        const size_t have = std::min(n, size_t(end - p));
        if (have)
            std::memcpy(out, p, have);
        p += have;
        return have == n;
    }
    size_t done = 0;
    while (done < n)
    {
        if (p >= end)
            return false;
        const uint8_t h = *p++;
        size_t count;
        bool run;
        if (coding == IffCoding::ByteRun1)
        {
            // The header is signed here: 3 means 4 literal bytes, -3 (253) means the next byte 4
            // times, and -128 is a filler without data.
            const int8_t s = int8_t(h);
            if (s == -128)
                continue;
            run = s < 0;
            count = run ? size_t(1 - s) : size_t(s + 1);
        }
        else
        {
            // Above 127 a run of h - 127 (128 repeats once).
            run = h >= kMaxPacket;
            count = run ? size_t(h - 127) : size_t(h + 1);
        }
        // Repeat and Copy check nothing themselves, so this test and the input tests below must
        // come before them.
        if (done + count > n)
            return false;
        if (run)
        {
            if (p >= end)
                return false;
            Repeat(out + done, *p++, count);
        }
        else
        {
            if (size_t(end - p) < count)
                return false;
            Copy(out + done, p, count);
            p += count;
        }
        done += count;
    }
    return true;
}

// Alternates a run and a literal stretch, each at most 128 bytes. In Maya coding A A A B C C
// becomes 130 A, 0 B, 129 C; ByteRun1 writes the first header as 254 (-2) and the last as 255
// (-1).
void IffEncode(IffCoding coding, const uint8_t* data, size_t n, std::vector<uint8_t>& out)
{
    if (coding == IffCoding::Raw)
    {
        out.insert(out.end(), data, data + n);
        return;
    }
    size_t i = 0;
    while (i < n)
    {
        const size_t run = RunLength(data, i, std::min(n, i + kMaxPacket));
        // Runs start at 2, so the Maya header is at least 129, and the ByteRun1 header lies
        // between -127 and -1 and never hits the filler -128.
        if (run >= 2)
        {
            out.push_back(coding == IffCoding::ByteRun1 ? uint8_t(int8_t(1 - int(run)))
                                                        : uint8_t(run + 127));
            out.push_back(data[i]);
            i += run;
        }
        // Also tried right after a run, where it may give 0 at the end of the data or when another
        // pair follows. If no run was found, the byte at i differs from its successor or is the
        // last, so the literal is at least 1 and the loop advances.
        const size_t literal = LiteralLength(data, i, n);
        if (literal > 0)
        {
            out.push_back(uint8_t(literal - 1));
            out.insert(out.end(), data + i, data + i + literal);
            i += literal;
        }
    }
}
