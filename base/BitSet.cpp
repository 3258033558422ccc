/*
 * Keeps bits in 32-bit words and streams them as a count followed by packed bytes. Adding a bit
 * may enlarge the set, while testing or clearing one never does. The methods that change the size
 * or fill whole words end in trim, which keeps the unused bits of the last word clear; count and
 * operator== rely on that.
 */
#include "base/BitSet.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"

#include <bit>
#include <climits>

BitSet::BitSet(long bits)
{
    resize(bits);
}

void BitSet::resize(long bits)
{
    if (bits < 0)
        bits = 0;
    // Rounds up to whole words: 33 bits take (33 + 31) / 32 = 2.
    m_words.resize((size_t(bits) + 31) / 32, 0);
    m_bits = bits;
    // Shrinking from 40 to 35 bits keeps both words, so bits 35 to 39 must be cleared here or they
    // would reappear when the set grows.
    trim();
}

// Bits past the size stay clear, so that words compare and count as they are.
void BitSet::trim()
{
    // A multiple of 32 has no partly used word, and size 0 has no last word to touch.
    if (m_bits & 31)
        m_words.back() &= (1u << (m_bits & 31)) - 1;
}

BitSet& BitSet::operator+=(long i)
{
    if (i < 0)
        return *this;
    if (i >= m_bits)
        resize(i + 1);
    // Bit 37 is bit 5 of word 1.
    m_words[size_t(i) >> 5] |= 1u << (i & 31);
    return *this;
}

BitSet& BitSet::operator-=(long i)
{
    if (i >= 0 && i < m_bits)
        m_words[size_t(i) >> 5] &= ~(1u << (i & 31));
    return *this;
}

void BitSet::set(long i, bool value)
{
    if (value)
        *this += i;
    else
        *this -= i;
}

void BitSet::disable_all()
{
    for (uint32_t& w : m_words)
        w = 0;
}

void BitSet::enable_all()
{
    for (uint32_t& w : m_words)
        w = ~0u;
    trim();
}

long BitSet::count() const
{
    long n = 0;
    for (uint32_t w : m_words)
        n += std::popcount(w);
    return n;
}

bool BitSet::operator==(const BitSet& other) const
{
    // Sets with the same bits set but different sizes are unequal.
    return m_bits == other.m_bits && m_words == other.m_words;
}

opstream& operator<<(opstream& os, const BitSet& bits)
{
    os.writeDWord(uint32_t(bits.size()));
    uint8_t byte = 0;
    for (long i = 0; i < bits.size(); ++i)
    {
        if (bits.test(i))
            byte |= uint8_t(1u << (i & 7));
        // Ten bits give two bytes, written after bits 7 and 9; an empty set writes its count
        // alone.
        if ((i & 7) == 7 || i == bits.size() - 1)
        {
            os.writeByte(byte);
            byte = 0;
        }
    }
    return os;
}

ipstream& operator>>(ipstream& is, BitSet& bits)
{
    uint32_t n = is.readDWord();
    if (is.fail())
        return is;
    // Widened first, since adding 7 to a count near the 32-bit limit would wrap.
    uint64_t bytes = (uint64_t(n) + 7) / 8;
    is.checkCount(bytes);
    if (n > uint32_t(LONG_MAX))
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    // Drops the old contents, because the loop below only sets bits and resize keeps existing
    // ones.
    bits.resize(0);
    bits.resize(long(n));
    for (uint64_t b = 0; b < bytes; ++b)
    {
        uint8_t byte = is.readByte();
        for (int k = 0; k < 8; ++k)
            if (byte & (1u << k))
            {
                long i = long(b * 8 + uint64_t(k));
                // Padding bits set in the last byte are skipped; += would otherwise grow the set
                // past n.
                if (i < long(n))
                    bits += i;
            }
    }
    return is;
}
