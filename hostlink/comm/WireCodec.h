// The little-endian codecs of every value on the host link. Values are
// put together and taken apart byte by byte, never copied from memory, so
// the wire is the same whatever the machine's own byte order.
//
// Namespace `comm`; the standard library only, none of our libraries. Every value is put together
// and taken apart byte by byte, little-endian (`WireCodec.h`), never copied from memory.
#pragma once

#include <bit>
#include <cstdint>

namespace comm
{
inline void StoreUInt32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

inline std::uint32_t LoadUInt32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

inline void StoreInt32(std::uint8_t* p, std::int32_t v)
{
    StoreUInt32(p, std::uint32_t(v));
}

inline std::int32_t LoadInt32(const std::uint8_t* p)
{
    return std::int32_t(LoadUInt32(p));
}

inline void StoreUInt64(std::uint8_t* p, std::uint64_t v)
{
    StoreUInt32(p, std::uint32_t(v));
    StoreUInt32(p + 4, std::uint32_t(v >> 32));
}

inline std::uint64_t LoadUInt64(const std::uint8_t* p)
{
    return std::uint64_t(LoadUInt32(p)) | std::uint64_t(LoadUInt32(p + 4)) << 32;
}

/// IEEE-754 binary64.
inline void StoreDouble(std::uint8_t* p, double v)
{
    StoreUInt64(p, std::bit_cast<std::uint64_t>(v));
}

inline double LoadDouble(const std::uint8_t* p)
{
    return std::bit_cast<double>(LoadUInt64(p));
}

/// IEEE-754 binary32, as the int32 writer puts its 4 bytes.
inline void StoreFloat(std::uint8_t* p, float v)
{
    StoreUInt32(p, std::bit_cast<std::uint32_t>(v));
}

inline float LoadFloat(const std::uint8_t* p)
{
    return std::bit_cast<float>(LoadUInt32(p));
}
} // namespace comm
