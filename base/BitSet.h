// A resizable set of bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class opstream;
class ipstream;

class BitSet
{
public:
    explicit BitSet(long bits = 0);

    /// Number of bits.
    long size() const { return m_bits; }
    long getSize() const { return m_bits; }
    /// Changes the number of bits; those kept keep their value, new ones
    /// are clear.
    void resize(long bits);

    /// Bit i; false outside the set.
    bool test(long i) const
    {
        return i >= 0 && i < m_bits && (m_words[size_t(i) >> 5] >> (i & 31)) & 1u;
    }
    bool operator[](long i) const { return test(i); }
    bool contains(long i) const { return test(i); }
    /// Sets bit i; the set grows to hold it. Negative i is ignored.
    BitSet& operator+=(long i);
    /// Clears bit i (nothing outside the set).
    BitSet& operator-=(long i);
    void set(long i, bool value = true);
    void clear(long i) { *this -= i; }
    void disable_all();
    void enable_all();
    /// Number of bits set.
    long count() const;
    bool isEmpty() const { return count() == 0; }

    bool operator==(const BitSet& other) const;
    bool operator!=(const BitSet& other) const { return !(*this == other); }

private:
    void trim();
    std::vector<uint32_t> m_words;
    long m_bits = 0;
};

/// The bit count (32 bits), then the bits, eight to a byte, lowest first.
opstream& operator<<(opstream& os, const BitSet& bits);
ipstream& operator>>(ipstream& is, BitSet& bits);
