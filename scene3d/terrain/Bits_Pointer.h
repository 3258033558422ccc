// Bits_Pointer: a growable array of bits with counts, nearest searches,
// shifting and iterators over its set bits, its clear bits and its runs of
// set bits. Bit b is bit (b mod 8) of byte b / 8, least significant first;
// the array always holds size / 8 + 1 bytes, and records and files keep
// that many (8 bits take 2 bytes). The line fitting marks a line's
// vertices with it.
#pragma once

#include "base/GObject.h"

#include <cstdint>
#include <cstdio>
#include <vector>

class Bits_Pointer : public GStreamable
{
public:
    Bits_Pointer() : m_bits(ArraySize(0), 0) {}
    /// n bits, all clear.
    explicit Bits_Pointer(unsigned long n);
    Bits_Pointer(const Bits_Pointer& other) = default;
    Bits_Pointer& operator=(const Bits_Pointer& other) = default;
    ~Bits_Pointer() override;

    unsigned long bits_number() const { return m_bitCount; }
    /// False for b at or beyond the size.
    bool operator[](unsigned long b) const
    {
        return b < m_bitCount && (m_bits[ArrayIndex(b)] & Mask(b)) != 0;
    }
    /// Both do nothing at or beyond the size.
    void set_1(unsigned long b);
    void set_0(unsigned long b);
    void set_all_0();
    /// Sets every bit of the size.
    void set_all_1();
    /// Sets bit b, then clears bit a; a = b leaves the bit clear.
    void replace(unsigned long a, unsigned long b);
    /// The first min(old, new) bits stay; new bits are clear.
    void resize(unsigned long n);

    /// What copy answers.
    enum CopyResult : uint16_t
    {
        copied = 0,
        no_source = 3,
        sizes_differ = 4,
    };
    /// Nothing changes unless the sizes agree.
    uint16_t copy(const Bits_Pointer* source);

    unsigned long quantity_1() const;
    unsigned long quantity_0() const { return m_bitCount - quantity_1(); }
    /// Counted over the positions up to a.
    unsigned long quantity_1(unsigned long a) const;
    unsigned long quantity_0(unsigned long a) const;

    /// The greatest set position below a, else the size.
    unsigned long get_left_nearest_1(unsigned long a) const;
    /// The smallest set position above a, else the size.
    unsigned long get_right_nearest_1(unsigned long a) const;

    /// Moves every set bit by d; false, changing nothing, when a bit would
    /// fall below 0 or reach the size. d = 0 changes nothing.
    bool shift(long d);

    /// The size as a dword, then the bytes; no version byte.
    void write(opstream& os) override;
    /// Refuses a size the record cannot hold with the stream error.
    void read(ipstream& is) override;
    /// The same layout, the size in the machine's byte order.
    void write(FILE* file) const;
    /// What read(FILE*) answers; the bits are replaced only on success.
    enum FileResult
    {
        file_read = 0,
        no_size = 1,
        bytes_incomplete = 2,
    };
    int read(FILE* file);

    G_DECLARE_META()

private:
    friend class Bits_PointerScan;
    static unsigned long ArrayIndex(unsigned long b) { return b >> 3; }
    static unsigned long ArraySize(unsigned long n) { return n / 8 + 1; }
    static uint8_t Mask(unsigned long b) { return uint8_t(1u << (b & 7)); }
    /// The first position at or after from whose bit equals value, else the size.
    long find_forward(long from, bool value) const;
    /// The last position at or before from whose bit equals value, else -1.
    long find_backward(long from, bool value) const;

    uint32_t m_bitCount = 0;
    std::vector<uint8_t> m_bits;
};

/// Searches for the iterators; they hold the array without owning it.
class Bits_PointerScan
{
protected:
    explicit Bits_PointerScan(const Bits_Pointer& bits) : m_array(bits) {}
    long size() const { return long(m_array.bits_number()); }
    long forward(long from, bool value) const { return m_array.find_forward(from, value); }
    long backward(long from, bool value) const { return m_array.find_backward(from, value); }
    const Bits_Pointer& m_array;
};

/// The set bits upwards; exhausted at the size.
class Bits_Pointer_One_Iterator : private Bits_PointerScan
{
public:
    explicit Bits_Pointer_One_Iterator(const Bits_Pointer& bits) : Bits_PointerScan(bits)
    {
        restart();
    }
    Bits_Pointer_One_Iterator(const Bits_Pointer& bits, long a) : Bits_PointerScan(bits)
    {
        restart(a);
    }
    void restart() { restart(0); }
    void restart(long a) { m_position = forward(a, true); }
    bool operator()() const { return m_position < size(); }
    operator long() const { return m_position; }
    Bits_Pointer_One_Iterator& operator++()
    {
        if (m_position < size())
            m_position = forward(m_position + 1, true);
        return *this;
    }
    Bits_Pointer_One_Iterator& operator++(int) { return ++*this; }

private:
    long m_position = 0;
};

/// The set bits downwards from below the start; exhausted at -1.
class Bits_Pointer_One_ReverseIterator : private Bits_PointerScan
{
public:
    explicit Bits_Pointer_One_ReverseIterator(const Bits_Pointer& bits)
        : Bits_PointerScan(bits), m_position(backward(size() - 1, true))
    {
    }
    Bits_Pointer_One_ReverseIterator(const Bits_Pointer& bits, long a)
        : Bits_PointerScan(bits), m_position(backward(a - 1, true))
    {
    }
    bool operator()() const { return m_position >= 0; }
    operator long() const { return m_position; }
    Bits_Pointer_One_ReverseIterator& operator--()
    {
        if (m_position >= 0)
            m_position = backward(m_position - 1, true);
        return *this;
    }
    Bits_Pointer_One_ReverseIterator& operator--(int) { return --*this; }

private:
    long m_position;
};

/// The clear bits upwards; exhausted at the size.
class Bits_Pointer_Zero_Iterator : private Bits_PointerScan
{
public:
    explicit Bits_Pointer_Zero_Iterator(const Bits_Pointer& bits)
        : Bits_PointerScan(bits), m_position(forward(0, false))
    {
    }
    bool operator()() const { return m_position < size(); }
    operator long() const { return m_position; }
    Bits_Pointer_Zero_Iterator& operator++()
    {
        if (m_position < size())
            m_position = forward(m_position + 1, false);
        return *this;
    }
    Bits_Pointer_Zero_Iterator& operator++(int) { return ++*this; }

private:
    long m_position;
};

/// The clear bits downwards; exhausted at -1.
class Bits_Pointer_Zero_ReverseIterator : private Bits_PointerScan
{
public:
    explicit Bits_Pointer_Zero_ReverseIterator(const Bits_Pointer& bits)
        : Bits_PointerScan(bits), m_position(backward(size() - 1, false))
    {
    }
    bool operator()() const { return m_position >= 0; }
    operator long() const { return m_position; }
    Bits_Pointer_Zero_ReverseIterator& operator--()
    {
        if (m_position >= 0)
            m_position = backward(m_position - 1, false);
        return *this;
    }
    Bits_Pointer_Zero_ReverseIterator& operator--(int) { return --*this; }

private:
    long m_position;
};

/// The runs of set bits upwards: the position is a run's start and
/// number() its length; exhausted at the size (length 1).
class Bits_Pointer_Group1_Iterator : private Bits_PointerScan
{
public:
    explicit Bits_Pointer_Group1_Iterator(const Bits_Pointer& bits) : Bits_PointerScan(bits)
    {
        restart();
    }
    Bits_Pointer_Group1_Iterator(const Bits_Pointer& bits, long a) : Bits_PointerScan(bits)
    {
        restart(a);
    }
    void restart() { restart(0); }
    /// Searches from a itself.
    void restart(long a) { measure(a); }
    bool operator()() const { return m_start + m_length - 1 < size(); }
    operator long() const { return m_start; }
    long number() const { return m_length; }
    Bits_Pointer_Group1_Iterator& operator++()
    {
        if ((*this)())
            measure(m_start + m_length + 1);
        return *this;
    }
    Bits_Pointer_Group1_Iterator& operator++(int) { return ++*this; }

private:
    void measure(long from)
    {
        m_start = forward(from, true);
        if (m_start >= size())
        {
            m_start = size();
            m_length = 1;
            return;
        }
        m_length = forward(m_start, false) - m_start;
    }
    long m_start = 0;
    long m_length = 0;
};
