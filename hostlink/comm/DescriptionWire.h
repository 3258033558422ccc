// Descriptions' blocks taken apart and put together in place: a block whose
// bytes lie side by side in a chunk is read in one pass over them into one
// allocation of storage, written in one, and passed on unchanged where its
// bytes are as writing leaves them. Anything unusual is left to the
// item-by-item reading, which the passes answer "not here" for.
#pragma once

#include "hostlink/comm/SceneObjectDesc.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace comm
{
/// Whether a name holds a zero byte, eight bytes at a time.
inline bool HoldsZero(std::string_view text)
{
    const char* p = text.data();
    std::size_t n = text.size();
    const auto zeroIn = [](const char* at)
    {
        std::uint64_t v;
        std::memcpy(&v, at, 8);
        return ((v - 0x0101010101010101u) & ~v & 0x8080808080808080u) != 0;
    };
    if (n >= 8)
    {
        for (; n >= 8; p += 8, n -= 8)
            if (zeroIn(p))
                return true;
        // The last eight bytes, over some seen already.
        return n != 0 && zeroIn(p + n - 8);
    }
    for (; n; ++p, --n)
        if (*p == '\0')
            return true;
    return false;
}

/// The byte-wise order of two names, as std::string orders them.
inline bool NameBefore(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        std::uint64_t x, y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y)
            return __builtin_bswap64(x) < __builtin_bswap64(y);
    }
    for (; i < n; ++i)
        if (a[i] != b[i])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    return a.size() < b.size();
}

/// The length of the block at `at` if it lies whole in the `n` bytes, is in
/// the form a block is written in (its names in order, each once, without a
/// zero byte; each parameter's frames in order, each once) and holds the
/// bytes reading and writing it again gives without unit support (every
/// flag byte 0 or 1, every matrix's element (3, 3) 1.0); 0 for another.
std::size_t BlockAsWritten(const std::uint8_t* at, std::size_t n);

/// The storage work of descriptions, with access to their parts.
class DescriptionStorage
{
public:
    /// Moves a value inside one storage; `to` holds no payload.
    static void Relocate(MultiValue& to, MultiValue& from) { to.Relocate(from); }
    static void Release(MultiValue& value)
    {
        if (value.m_place != MultiValue::kNone)
            value.Release();
    }
    /// Whether the value holds more than its description's storage: an
    /// object of its own, or an array's elements.
    static bool Holds(const MultiValue& value)
    {
        return value.m_place == MultiValue::kHeap ||
               (value.m_place == MultiValue::kArena && (value.m_type == MultiValue::PointArray ||
                                                        value.m_type == MultiValue::TriangleArray));
    }
    /// A key of the frame at `slot`, its value a copy of `value` whose
    /// object lies in `arena`.
    static void MakeKey(KeyFrames::value_type* slot, std::int32_t frame, const MultiValue& value,
                        ValueArena* arena);

    /// Fills an empty block with a copy of another, in one allocation for a
    /// block read or copied.
    static void Copy(SceneObjectParamBlock& to, const SceneObjectParamBlock& from);
    /// Fills an empty block from the block at `at`, whole in the `n` bytes
    /// and in the form a block is written in (as BlockAsWritten asks, but
    /// for the flag bytes and matrices); the bytes it used, or 0, leaving
    /// the block empty, for one that is not so.
    static std::size_t Parse(SceneObjectParamBlock& to, const std::uint8_t* at, std::size_t n);
    /// Puts the block's bytes at `at`, in `room` bytes: how many it put
    /// there, or 0 when they do not fit. A static parameter without a value
    /// at frame 0 gets a Double of 0.0 there, which is what is written.
    static std::size_t EncodeWithin(const SceneObjectParamBlock& block, std::uint8_t* at,
                                    std::size_t room);

private:
    /// The value made an empty object of its kind, of type T: made in the
    /// arena in place, as MakeEmpty makes it.
    template <class T> static T* Made(MultiValue& value, std::int32_t type, ValueArena* arena);
    /// A value taken from `at` as MultiValue::Decode takes it, those of a
    /// fixed size without a call where no unit support converts them.
    static const std::uint8_t* DecodeValue(MultiValue& value, const std::uint8_t* at,
                                           const std::uint8_t* end, ValueArena* arena,
                                           bool converted);
    /// A value put at `at` as MultiValue::Encode puts it, in `room` bytes;
    /// null when it does not fit.
    static std::uint8_t* EncodeValue(const MultiValue& value, std::uint8_t* at, std::size_t room,
                                     bool converted);
};
} // namespace comm
