/*
 * Computes SHA-256 over bytes that may arrive in pieces of any size. Input collects in a 64-byte
 * buffer that is folded into an eight-word state whenever it fills, so between calls the buffer
 * holds 0 to 63 bytes. Finishing sends its padding through the same path, reads the digest from
 * the state and starts the object over for the next message.
 */
#include "base/Sha256.h"

#include <algorithm>
#include <cstring>

namespace
{
const uint32_t kSha256Rounds[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

const uint32_t kSha256Start[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

constexpr size_t kSha256Block = 64;
/// The length field at the end of the last block.
constexpr size_t kSha256LengthBytes = 8;

// `n` must be 1 to 31: 0 would shift a 32-bit value by 32, which is undefined.
inline uint32_t Sha256Rotr(uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}
} // namespace

Sha256::Sha256()
{
    reset();
}

void Sha256::reset()
{
    std::memcpy(m_state, kSha256Start, sizeof m_state);
    m_filled = 0;
    m_length = 0;
}

void Sha256::compress(const uint8_t* block)
{
    uint32_t w[64];
    // Shifts build big-endian words whatever the host's byte order: 61 62 63 80 (hex) becomes
    // 0x61626380.
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 |
               uint32_t(block[4 * i + 2]) << 8 | uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 64; ++i)
    {
        const uint32_t s0 = Sha256Rotr(w[i - 15], 7) ^ Sha256Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = Sha256Rotr(w[i - 2], 17) ^ Sha256Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    uint32_t e = m_state[4], f = m_state[5], g = m_state[6], h = m_state[7];
    for (int i = 0; i < 64; ++i)
    {
        const uint32_t s1 = Sha256Rotr(e, 6) ^ Sha256Rotr(e, 11) ^ Sha256Rotr(e, 25);
        const uint32_t choice = (e & f) ^ (~e & g);
        const uint32_t t1 = h + s1 + choice + kSha256Rounds[i] + w[i];
        const uint32_t s0 = Sha256Rotr(a, 2) ^ Sha256Rotr(a, 13) ^ Sha256Rotr(a, 22);
        const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const uint32_t t2 = s0 + majority;
        // Shifted from `h` down to `a`, so that each variable takes its neighbour's value before
        // that is overwritten.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Added to the old state, not assigned, so that the result depends on all earlier blocks; the
    // sums wrap at 32 bits.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
    m_state[4] += e;
    m_state[5] += f;
    m_state[6] += g;
    m_state[7] += h;
}

void Sha256::update(const void* data, size_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_length += length;
    while (length > 0)
    {
        // At least 1, since a full buffer is emptied at once. With 60 bytes held, 100 new ones go
        // in as 4, 64 and 32.
        const size_t take = std::min(length, kSha256Block - m_filled);
        std::memcpy(m_block + m_filled, bytes, take);
        m_filled += take;
        bytes += take;
        length -= take;
        if (m_filled == kSha256Block)
        {
            compress(m_block);
            m_filled = 0;
        }
    }
}

Sha256::Digest Sha256::finish()
{
    // Taken before the padding, because `update` counts padding bytes in `m_length` too.
    const uint64_t bits = m_length * 8;
    const uint8_t one = 0x80;
    update(&one, 1);
    const uint8_t zero = 0;
    // Runs into another block when the length no longer fits: a 60-byte message stands at 61 after
    // the marker, so 3 zeros complete that block and 56 more follow. A 55-byte message needs none.
    while (m_filled != kSha256Block - kSha256LengthBytes)
        update(&zero, 1);
    uint8_t tail[kSha256LengthBytes];
    for (size_t i = 0; i < kSha256LengthBytes; ++i)
        tail[i] = uint8_t(bits >> (8 * (kSha256LengthBytes - 1 - i)));
    // Fills the block exactly, so `compress` has run before the state is read.
    update(tail, sizeof tail);
    Digest digest;
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 4; ++k)
            digest[size_t(4 * i + k)] = uint8_t(m_state[i] >> (24 - 8 * k));
    reset();
    return digest;
}

std::string Sha256::Hex(const Digest& digest)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * digest.size());
    for (uint8_t byte : digest)
    {
        out += kDigits[byte >> 4];
        out += kDigits[byte & 15];
    }
    return out;
}

std::string Sha256::Hex(const void* data, size_t length)
{
    Sha256 sum;
    sum.update(data, length);
    return Hex(sum.finish());
}
