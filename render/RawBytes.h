// Copies of plain values into and out of the A-buffer's byte records.
// Not part of the public interface.
#pragma once

#include <cstring>

namespace mrv_rawbytes
{
/// Writes `v` at `out` and moves past it.
template <class T> void put(char*& out, const T& v)
{
    std::memcpy(out, &v, sizeof(T));
    out += sizeof(T);
}

/// Reads a `T` at `in` and moves past it.
template <class T> T get(const char*& in)
{
    T v;
    std::memcpy(&v, in, sizeof(T));
    in += sizeof(T);
    return v;
}

/// Reads `v` at `in` and moves past it.
template <class T> void get(const char*& in, T& v)
{
    std::memcpy(&v, in, sizeof(T));
    in += sizeof(T);
}

/// Four bytes from `v` to `out`, in place.
inline void put32(char* out, const void* v)
{
    std::memcpy(out, v, 4);
}

/// Four bytes from `in` to `v`, in place.
inline void get32(void* v, const char* in)
{
    std::memcpy(v, in, 4);
}
} // namespace mrv_rawbytes
