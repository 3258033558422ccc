/*
 * Computes a CRC-32 by whichever of three ways suits the length and the processor. g_mem_CRC32
 * gives the largest multiple of 16 bytes to the folding code when the processor supports it, and
 * the rest, or everything, to TableCrc. TableCrc uses its own table below 64 bytes and zlib from
 * there on. The running value passes from one stage to the next, so every way must yield the same
 * CRC.
 */
#include "base/CRC.h"

#include "base/Processor.h"

#include <zlib.h>

#include <array>
#include <climits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MRV_CRC_FOLD 1
#endif

namespace
{
// Entry i is the remainder of byte i after eight shifts, with the polynomial xored in whenever a 1
// bit drops out. Entry 128 shifts down to 1 in seven steps, and the eighth leaves 0xEDB88320.
constexpr std::array<uint32_t, 256> kByteTable = []
{
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
        t[i] = c;
    }
    return t;
}();

// Takes and returns the finished CRC, not the inverted one; with length 0 the two inversions
// cancel and crc comes back unchanged.
uint32_t TableCrc(uint32_t crc, const unsigned char* p, size_t length)
{
    if (length < 64)
    {
        // Short pieces byte by byte, without a call.
        crc = ~crc;
        while (length--)
            crc = kByteTable[(crc ^ *p++) & 0xFF] ^ (crc >> 8);
        return ~crc;
    }
    while (length > 0)
    {
        // zlib's length type can be narrower than size_t, so a very long block goes in pieces,
        // each continuing from the last result.
        const uInt piece = length > UINT_MAX ? UINT_MAX : uInt(length);
        crc = uint32_t(crc32(crc, p, piece));
        p += piece;
        length -= piece;
    }
    return crc;
}

#ifdef MRV_CRC_FOLD
// Folding by carry-less multiplication: 64 bytes a step, then 16, then a
// Barrett reduction to 32 bits. The constants are powers of x modulo the
// reflected polynomial 0xEDB88320. Takes and gives the inverted CRC of
// `length` bytes (at least 16, a multiple of 16).
#define MRV_CRC_TARGET __attribute__((target("pclmul,sse4.1")))

MRV_CRC_TARGET inline __m128i Load(const unsigned char* q)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
}

/// x folded over the next 128 bits.
MRV_CRC_TARGET inline __m128i Fold(__m128i x, __m128i k, __m128i next)
{
    const __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
    const __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(hi, lo), next);
}

// Compiled for instructions that not every x86 processor has, so the caller must test for them
// first.
MRV_CRC_TARGET uint32_t FoldedCrc(uint32_t crc, const unsigned char* p, size_t length)
{
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i k5k0 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    // The running CRC enters by being xored into the first four bytes of data.
    __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(int(crc)));
    if (length >= 64)
    {
        // Four lanes advance 64 bytes at a time without depending on one another, which lets the
        // processor overlap their multiplications.
        __m128i x2 = Load(p + 16), x3 = Load(p + 32), x4 = Load(p + 48);
        p += 64;
        length -= 64;
        while (length >= 64)
        {
            x1 = Fold(x1, k1k2, Load(p));
            x2 = Fold(x2, k1k2, Load(p + 16));
            x3 = Fold(x3, k1k2, Load(p + 32));
            x4 = Fold(x4, k1k2, Load(p + 48));
            p += 64;
            length -= 64;
        }
        // The lanes lie 16 bytes apart, so they merge in data order with the constants for a
        // 16-byte step.
        x1 = Fold(x1, k3k4, x2);
        x1 = Fold(x1, k3k4, x3);
        x1 = Fold(x1, k3k4, x4);
    }
    else
    {
        p += 16;
        length -= 16;
    }
    // For 112 bytes, 64 are loaded above and the remaining 48 are folded here in three steps.
    while (length >= 16)
    {
        x1 = Fold(x1, k3k4, Load(p));
        p += 16;
        length -= 16;
    }

    // 128 bits to 64.
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    __m128i x2 = _mm_clmulepi64_si128(x1, k3k4, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5k0, 0x00), x2);

    // Barrett reduction to 32 bits.
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x2, low32), poly, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    // The remainder ends up in the second 32-bit element, still inverted.
    return uint32_t(_mm_extract_epi32(x1, 1));
}

#endif
} // namespace

uint32_t g_mem_CRC32(const void* data, size_t length, uint32_t start)
{
    // Null data leaves the running value as it was, whatever the length.
    if (!data)
        return start;
    const unsigned char* p = static_cast<const unsigned char*>(data);
#ifdef MRV_CRC_FOLD
    if (length >= 16 && ProcessorHasCarrylessMultiply())
    {
        // Of 100 bytes, 96 are folded and 4 are left for TableCrc.
        const size_t folded = length & ~size_t(15);
        // FoldedCrc works on inverted values, so the CRC is inverted on the way in and back on the
        // way out, ready for TableCrc to continue.
        start = ~FoldedCrc(~start, p, folded);
        p += folded;
        length -= folded;
    }
#endif
    return TableCrc(start, p, length);
}
