/*
 * Implements a bit array packed into bytes, together with its stream and file forms. Single-bit
 * changes go through set_1 and set_0, which ignore positions outside the size, and replace, resize
 * and shift build on them. The searches for the nearest set bit and shift rest on find_forward and
 * find_backward, which test one position at a time. Both read methods fill a local vector first
 * and swap it in at the end, so the bit count and the bytes change together.
 */
#include "scene3d/terrain/Bits_Pointer.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "scene3d/module/Scene3DModule.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

G_IMPLEMENT_META(Bits_Pointer, GStreamable, &g_h3DModule)

Bits_Pointer::Bits_Pointer(unsigned long n) : m_bitCount(uint32_t(n)), m_bits(ArraySize(n), 0) {}

Bits_Pointer::~Bits_Pointer() = default;

void Bits_Pointer::set_1(unsigned long b)
{
    if (b < m_bitCount)
        m_bits[ArrayIndex(b)] |= Mask(b);
}

void Bits_Pointer::set_0(unsigned long b)
{
    if (b < m_bitCount)
        m_bits[ArrayIndex(b)] &= uint8_t(~Mask(b));
}

void Bits_Pointer::set_all_0()
{
    std::fill(m_bits.begin(), m_bits.end(), 0);
}

void Bits_Pointer::set_all_1()
{
    // Clearing first leaves the spare bits of the last byte at zero, since set_1 reaches only
    // positions below the size.
    set_all_0();
    for (unsigned long b = 0; b < m_bitCount; ++b)
        set_1(b);
}

void Bits_Pointer::replace(unsigned long a, unsigned long b)
{
    set_1(b);
    set_0(a);
}

void Bits_Pointer::resize(unsigned long n)
{
    const unsigned long kept = std::min<unsigned long>(n, m_bitCount);
    std::vector<uint8_t> bits(ArraySize(n), 0);
    std::copy_n(m_bits.begin(), std::min(bits.size(), m_bits.size()), bits.begin());
    m_bits.swap(bits);
    // The new size must be in place before the loop below, because set_0 ignores positions beyond
    // the size. Growing from 3 to 10 bits clears bits 3 to 7 there; shrinking clears nothing, and
    // a later growth removes what was left over.
    m_bitCount = uint32_t(n);
    // Bits of the last kept byte beyond the kept count go, so that a grown
    // array's new bits are clear.
    for (unsigned long b = kept; b < std::min<unsigned long>(n, (kept / 8 + 1) * 8); ++b)
        set_0(b);
}

uint16_t Bits_Pointer::copy(const Bits_Pointer* source)
{
    if (!source)
        return no_source;
    if (source->m_bitCount != m_bitCount)
        return sizes_differ;
    m_bits = source->m_bits;
    return copied;
}

unsigned long Bits_Pointer::quantity_1() const
{
    return m_bitCount ? quantity_1(m_bitCount - 1) : 0;
}

unsigned long Bits_Pointer::quantity_1(unsigned long a) const
{
    if (m_bitCount == 0)
        return 0;
    a = std::min<unsigned long>(a, m_bitCount - 1);
    unsigned long count = 0;
    for (unsigned long i = 0; i < ArrayIndex(a); ++i)
        count += unsigned(std::popcount(m_bits[i]));
    // Position a itself counts. With a = 10, byte 0 is counted whole and keep is 3, so the mask 7
    // admits bits 8 to 10 of byte 1.
    const unsigned keep = unsigned(a & 7) + 1;
    count += unsigned(std::popcount(uint8_t(m_bits[ArrayIndex(a)] & ((1u << keep) - 1))));
    return count;
}

unsigned long Bits_Pointer::quantity_0(unsigned long a) const
{
    if (m_bitCount == 0)
        return 0;
    return std::min<unsigned long>(a, m_bitCount - 1) + 1 - quantity_1(a);
}

long Bits_Pointer::find_forward(long from, bool value) const
{
    for (long b = std::max(from, 0L); b < long(m_bitCount); ++b)
        if ((*this)[static_cast<unsigned long>(b)] == value)
            return b;
    return long(m_bitCount);
}

long Bits_Pointer::find_backward(long from, bool value) const
{
    for (long b = std::min(from, long(m_bitCount) - 1); b >= 0; --b)
        if ((*this)[static_cast<unsigned long>(b)] == value)
            return b;
    return -1;
}

unsigned long Bits_Pointer::get_left_nearest_1(unsigned long a) const
{
    // Capping a at the size lets a larger a start from the last bit. With a = 0 the search starts
    // at -1, finds nothing and the size is returned.
    const long b = find_backward(long(std::min<unsigned long>(a, m_bitCount)) - 1, true);
    return b < 0 ? m_bitCount : static_cast<unsigned long>(b);
}

unsigned long Bits_Pointer::get_right_nearest_1(unsigned long a) const
{
    if (a >= m_bitCount)
        return m_bitCount;
    return static_cast<unsigned long>(find_forward(long(a) + 1, true));
}

bool Bits_Pointer::shift(long d)
{
    const long first = find_forward(0, true);
    if (d == 0 || first >= long(m_bitCount))
        return true;
    const long last = find_backward(long(m_bitCount) - 1, true);
    // Testing the outermost set bits covers those between them, so a refusal comes before a bit
    // has moved.
    if (first + d < 0 || last + d >= long(m_bitCount))
        return false;
    if (d < 0)
    {
        for (long b = first; b <= last; ++b)
            if ((*this)[static_cast<unsigned long>(b)])
                replace(static_cast<unsigned long>(b), static_cast<unsigned long>(b + d));
    }
    else
    {
        // Moving up starts at the top so that no target still holds an unmoved bit. For bits 2 and
        // 3 with d = 1, 3 goes to 4, then 2 to 3; the other order would merge them.
        for (long b = last; b >= first; --b)
            if ((*this)[static_cast<unsigned long>(b)])
                replace(static_cast<unsigned long>(b), static_cast<unsigned long>(b + d));
    }
    return true;
}

void Bits_Pointer::write(opstream& os)
{
    os.writeDWord(m_bitCount);
    os.writeBytes(m_bits.data(), m_bits.size());
}

void Bits_Pointer::read(ipstream& is)
{
    const uint32_t count = is.readDWord();
    is.check();
    const unsigned long bytes = ArraySize(count);
    // The byte count is checked against the stream before memory is allocated for it.
    is.checkCount(bytes);
    std::vector<uint8_t> bits(bytes, 0);
    is.readBytes(bits.data(), bytes);
    is.check();
    m_bitCount = count;
    m_bits.swap(bits);
}

void Bits_Pointer::write(FILE* file) const
{
    std::fwrite(&m_bitCount, sizeof m_bitCount, 1, file);
    std::fwrite(m_bits.data(), 1, m_bits.size(), file);
}

int Bits_Pointer::read(FILE* file)
{
    uint32_t count = 0;
    if (std::fread(&count, sizeof count, 1, file) != 1)
        return no_size;
    // The bytes are read in pieces, so that a damaged size costs no more
    // memory than the file holds.
    const unsigned long bytes = ArraySize(count);
    std::vector<uint8_t> bits;
    uint8_t piece[4096];
    while (bits.size() < bytes)
    {
        // A size of 40000 bits needs 5001 bytes, read as 4096 and then 905.
        const size_t want = std::min<size_t>(sizeof piece, bytes - bits.size());
        if (std::fread(piece, 1, want, file) != want)
            return bytes_incomplete;
        bits.insert(bits.end(), piece, piece + want);
    }
    m_bitCount = count;
    m_bits.swap(bits);
    return file_read;
}
