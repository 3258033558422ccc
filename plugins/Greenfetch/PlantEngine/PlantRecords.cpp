#include "plugins/Greenfetch/PlantEngine/PlantRecords.h"

#include "base/pstream.h"

#include <algorithm>
#include <cstring>

namespace
{
// Streams of unknown length are read in blocks of this size, so that a
// damaged length costs no large allocation before the stream runs out.
constexpr size_t kReadBlock = 1 << 16;
constexpr uint64_t kUnknownLengthLimit = uint64_t(1) << 31;
const char* const kEndsEarly = "The plant record ends early";
const char* const kBadCount = "The plant record holds a count its bytes cannot hold";
} // namespace

void PlantRecordReader::fail(int line, const char* message) const
{
    throw VerifyException(message, m_source, line);
}

int64_t PlantRecordReader::left()
{
    return m_in.bytesLeft();
}

uint8_t PlantRecordReader::u8(int line)
{
    uint8_t b = 0;
    if (m_in.readBytes(&b, 1) != 1)
        fail(line, kEndsEarly);
    return b;
}

uint16_t PlantRecordReader::u16(int line)
{
    uint8_t b[2];
    if (m_in.readBytes(b, 2) != 2)
        fail(line, kEndsEarly);
    return uint16_t(b[0] | (b[1] << 8));
}

uint32_t PlantRecordReader::u32(int line)
{
    uint8_t b[4];
    if (m_in.readBytes(b, 4) != 4)
        fail(line, kEndsEarly);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

float PlantRecordReader::f32(int line)
{
    const uint32_t bits = u32(line);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

uint32_t PlantRecordReader::count(int64_t count, uint64_t size, int line)
{
    if (count < 0 || count > int64_t(UINT32_MAX))
        fail(line, kBadCount);
    // A stream that cannot tell its length still refuses counts no real
    // record could back.
    const int64_t rest = left();
    const uint64_t limit = rest >= 0 ? uint64_t(rest) : kUnknownLengthLimit;
    if (size > 0 && uint64_t(count) > limit / size)
        fail(line, kBadCount);
    return uint32_t(count);
}

std::string PlantRecordReader::bytes(uint64_t count, int line)
{
    const int64_t rest = left();
    if (rest >= 0 && count > uint64_t(rest))
        fail(line, kEndsEarly);
    std::string out;
    char block[kReadBlock];
    while (count > 0)
    {
        const size_t n = size_t(std::min<uint64_t>(count, kReadBlock));
        if (m_in.readBytes(block, n) != n)
            fail(line, kEndsEarly);
        out.append(block, n);
        count -= n;
    }
    return out;
}

void PlantRecordReader::skip(uint64_t count, int line)
{
    const int64_t rest = left();
    if (rest >= 0 && count > uint64_t(rest))
        fail(line, kEndsEarly);
    char block[kReadBlock];
    while (count > 0)
    {
        const size_t n = size_t(std::min<uint64_t>(count, kReadBlock));
        if (m_in.readBytes(block, n) != n)
            fail(line, kEndsEarly);
        count -= n;
    }
}

std::string PlantRecordReader::string(int line)
{
    std::string out = bytes(u32(line), line);
    const size_t zero = out.find('\0');
    if (zero != std::string::npos)
        out.resize(zero);
    return out;
}

namespace plantrecords
{
void writeU32(opstream& out, uint32_t v)
{
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    out.writeBytes(b, 4);
}

void writeF32(opstream& out, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    writeU32(out, bits);
}

void writeU8(opstream& out, uint8_t v)
{
    out.writeBytes(&v, 1);
}

void writeString(opstream& out, const std::string& text)
{
    writeU32(out, uint32_t(text.size()));
    out.writeBytes(text.data(), text.size());
}
} // namespace plantrecords
