// Packed fields of the sky geometries: little-endian, back to back, no
// alignment. The reader refuses to step past the bytes it was given.
#pragma once

#include <cstring>

namespace skysample
{
class PackWriter
{
public:
    explicit PackWriter(char* out) : m_out(out) {}
    template <class T> void put(const T& v)
    {
        std::memcpy(m_out + m_at, &v, sizeof v);
        m_at += long(sizeof v);
    }
    void putBool(bool b) { put(static_cast<char>(b ? 1 : 0)); }
    long written() const { return m_at; }

private:
    char* m_out;
    long m_at = 0;
};

class PackReader
{
public:
    PackReader(const char* in, long available) : m_in(in), m_left(available) {}
    /// False (and nothing read) when fewer bytes are left.
    template <class T> bool get(T& v)
    {
        if (m_left < long(sizeof v))
        {
            m_ok = false;
            return false;
        }
        std::memcpy(&v, m_in + m_read, sizeof v);
        m_read += long(sizeof v);
        m_left -= long(sizeof v);
        return true;
    }
    bool getBool(bool& b)
    {
        char c = 0;
        if (!get(c))
            return false;
        b = c != 0;
        return true;
    }
    bool ok() const { return m_ok; }
    long read() const { return m_read; }
    long left() const { return m_left; }
    const char* here() const { return m_in + m_read; }
    /// Skips bytes read elsewhere.
    void advance(long n)
    {
        m_read += n;
        m_left -= n;
    }

private:
    const char* m_in;
    long m_left;
    long m_read = 0;
    bool m_ok = true;
};
} // namespace skysample
