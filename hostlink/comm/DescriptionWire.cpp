// Descriptions' blocks read, written and copied in place.
#include "hostlink/comm/DescriptionWire.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <tuple>

namespace comm
{
namespace
{
using Key = KeyFrames::value_type;
using Entry = SceneObjectParamBlock::Entry;

constexpr std::size_t Rounded(std::size_t n)
{
    return (n + 7) & ~std::size_t(7);
}

constexpr std::uint64_t kOneBits = 0x3FF0000000000000u; // 1.0
/// A guess of the storage of a block read, per parameter: its entry and
/// name, three keys and about a matrix.
constexpr std::size_t kStoragePerParameter = 256;
constexpr std::size_t kGuessedParameters = 64;

/// The bytes of the payload of a value of `type` at `p` (whole before
/// `end`), or -1 when it is not whole there; `asWritten` is cleared for a
/// payload that writing would not give again.
inline std::ptrdiff_t PayloadBytes(std::int32_t type, const std::uint8_t* p,
                                   const std::uint8_t* end, bool& asWritten)
{
    const std::size_t left = std::size_t(end - p);
    std::size_t payload = 0;
    switch (type)
    {
    case MultiValue::Dimension:
    case MultiValue::Scalar:
    case MultiValue::Double:
        payload = 8;
        break;
    case MultiValue::Matrix3D:
        payload = kMatrixBytes;
        if (left >= payload && LoadUInt64(p + kMatrixBytes - 8) != kOneBits)
            asWritten = false;
        break;
    case MultiValue::Vector3D:
        payload = kVectorBytes;
        break;
    case MultiValue::PointArray:
    case MultiValue::TriangleArray:
    {
        if (left < 4)
            return -1;
        const std::int32_t n = LoadInt32(p);
        const std::size_t each =
            std::size_t(type == MultiValue::PointArray ? kPointBytes : kTriangleBytes);
        if (n < 0 || std::size_t(n) > (left - 4) / each)
            return -1;
        return std::ptrdiff_t(4 + std::size_t(n) * each);
    }
    case MultiValue::Int:
    case MultiValue::UInt:
        payload = 4;
        break;
    case MultiValue::Bool:
        payload = 1;
        if (left >= 1 && *p > 1)
            asWritten = false;
        break;
    default:
        break;
    }
    return left < payload ? -1 : std::ptrdiff_t(payload);
}

/// A parameter of a block made in `arena`, without keys, its name after it.
Entry* MakeEntry(ValueArena& arena, const char* name, std::size_t length)
{
    void* at = arena.Allocate(sizeof(Entry) + length);
    char* text = static_cast<char*>(at) + sizeof(Entry);
    if (length)
        std::memcpy(text, name, length);
    Entry* entry = new (at) Entry(std::piecewise_construct, std::forward_as_tuple(text, length),
                                  std::forward_as_tuple());
    return entry;
}
} // namespace

std::size_t BlockAsWritten(const std::uint8_t* at, std::size_t n)
{
    const std::uint8_t* p = at;
    const std::uint8_t* const end = at + n;
    if (n < 4)
        return 0;
    const std::int32_t count = LoadInt32(p);
    p += 4;
    if (count < 0 || std::size_t(count) > (n - 4) / std::size_t(kBlockEntryBytes))
        return 0;
    bool asWritten = true;
    std::string_view previous;
    for (std::int32_t i = 0; i < count; ++i)
    {
        if (end - p < 4)
            return 0;
        const std::int32_t length = LoadInt32(p);
        p += 4;
        if (length < 0 || std::size_t(length) + 1 > std::size_t(end - p))
            return 0;
        const std::string_view name(reinterpret_cast<const char*>(p), std::size_t(length));
        if (HoldsZero(name) || (i > 0 && !NameBefore(previous, name)))
            return 0;
        previous = name;
        p += length;
        const std::uint8_t flag = *p++;
        std::int32_t keys = 1;
        if (flag != 0)
        {
            if (flag > 1)
                asWritten = false;
            if (end - p < 4)
                return 0;
            keys = LoadInt32(p);
            p += 4;
            if (keys < 0 || std::size_t(keys) > std::size_t(end - p) / std::size_t(kKeyBytes))
                return 0;
        }
        std::int32_t last = 0;
        for (std::int32_t k = 0; k < keys; ++k)
        {
            if (flag != 0)
            {
                if (end - p < 4)
                    return 0;
                const std::int32_t frame = LoadInt32(p);
                p += 4;
                if (k > 0 && frame <= last)
                    return 0;
                last = frame;
            }
            if (end - p < 4)
                return 0;
            const std::int32_t type = LoadInt32(p);
            p += 4;
            const std::ptrdiff_t payload = PayloadBytes(type, p, end, asWritten);
            if (payload < 0)
                return 0;
            p += payload;
        }
    }
    return asWritten ? std::size_t(p - at) : 0;
}

std::size_t DescriptionStorage::Parse(SceneObjectParamBlock& to, const std::uint8_t* at,
                                      std::size_t n)
{
    const std::uint8_t* p = at;
    const std::uint8_t* const end = at + n;
    if (n < 4)
        return 0;
    const std::int32_t count = LoadInt32(p);
    p += 4;
    if (count < 0 || std::size_t(count) > (n - 4) / std::size_t(kBlockEntryBytes))
        return 0;
    if (count == 0)
        return 4;
    ValueArena& arena = to.m_arena;
    // What a block of many parameters takes more comes in larger pieces.
    arena.Reserve(Rounded(std::size_t(count) * sizeof(Entry*)) +
                  std::min<std::size_t>(std::size_t(count), kGuessedParameters) *
                      kStoragePerParameter);
    to.m_entries = static_cast<Entry**>(arena.Allocate(std::size_t(count) * sizeof(Entry*)));
    to.m_capacity = std::uint32_t(count);
    const auto refuse = [&]
    {
        to.Destroy();
        return std::size_t(0);
    };
    std::string_view previous;
    for (std::int32_t i = 0; i < count; ++i)
    {
        if (end - p < 4)
            return refuse();
        const std::int32_t length = LoadInt32(p);
        p += 4;
        if (length < 0 || std::size_t(length) + 1 > std::size_t(end - p))
            return refuse();
        const std::string_view name(reinterpret_cast<const char*>(p), std::size_t(length));
        if (HoldsZero(name) || (i > 0 && !NameBefore(previous, name)))
            return refuse();
        p += length;
        Entry* entry = MakeEntry(arena, name.data(), name.size());
        previous = entry->first;
        to.m_entries[to.m_size++] = entry;
        SceneObjectParam& param = entry->second;
        KeyFrames& keys = param.m_values;
        keys.m_arena = &arena;
        param.m_animated = *p++ != 0;
        std::int32_t wanted = 1;
        if (param.m_animated)
        {
            if (end - p < 4)
                return refuse();
            wanted = LoadInt32(p);
            p += 4;
            if (wanted < 0 || std::size_t(wanted) > std::size_t(end - p) / std::size_t(kKeyBytes))
                return refuse();
            if (wanted == 0)
                continue;
        }
        keys.m_keys = static_cast<Key*>(arena.Allocate(std::size_t(wanted) * sizeof(Key)));
        keys.m_capacity = std::uint32_t(wanted);
        for (std::int32_t k = 0; k < wanted; ++k)
        {
            std::int32_t frame = 0;
            if (param.m_animated)
            {
                if (end - p < 4)
                    return refuse();
                frame = LoadInt32(p);
                p += 4;
                if (k > 0 && frame <= keys.m_keys[k - 1].first)
                    return refuse();
            }
            Key* key = new (keys.m_keys + k) Key(
                std::piecewise_construct, std::forward_as_tuple(frame), std::forward_as_tuple());
            keys.m_size = std::uint32_t(k + 1);
            if (!(p = key->second.Decode(p, end, &arena)))
                return refuse();
        }
    }
    return std::size_t(p - at);
}

void DescriptionStorage::MakeKey(Key* slot, std::int32_t frame, const MultiValue& value,
                                 ValueArena* arena)
{
    new (slot) Key(std::piecewise_construct, std::forward_as_tuple(frame), std::forward_as_tuple());
    slot->second.CopyPayload(value, arena);
}

std::size_t DescriptionStorage::StorageOf(const SceneObjectParamBlock& block)
{
    std::size_t bytes = Rounded(block.m_size * sizeof(Entry*));
    for (const Entry& entry : block.Params())
    {
        const KeyFrames& keys = entry.second.m_values;
        bytes += Rounded(sizeof(Entry)) + Rounded(entry.first.size()) +
                 Rounded(keys.size() * sizeof(Key));
        for (const Key& key : keys)
            bytes += Rounded(key.second.ArenaBytes());
    }
    return bytes;
}

void DescriptionStorage::Copy(SceneObjectParamBlock& to, const SceneObjectParamBlock& from)
{
    if (from.m_size == 0)
        return;
    ValueArena& arena = to.m_arena;
    arena.Reserve(StorageOf(from));
    to.m_entries = static_cast<Entry**>(arena.Allocate(from.m_size * sizeof(Entry*)));
    to.m_capacity = from.m_size;
    for (const Entry& source : from.Params())
    {
        Entry* entry = MakeEntry(arena, source.first.data(), source.first.size());
        to.m_entries[to.m_size++] = entry;
        SceneObjectParam& param = entry->second;
        param.m_animated = source.second.m_animated;
        KeyFrames& keys = param.m_values;
        keys.m_arena = &arena;
        const KeyFrames& sourceKeys = source.second.m_values;
        if (sourceKeys.empty())
            continue;
        keys.m_keys = static_cast<Key*>(arena.Allocate(sourceKeys.size() * sizeof(Key)));
        keys.m_capacity = sourceKeys.m_size;
        for (const Key& key : sourceKeys)
            MakeKey(keys.m_keys + keys.m_size++, key.first, key.second, &arena);
    }
}

std::size_t DescriptionStorage::EncodeWithin(const SceneObjectParamBlock& block, std::uint8_t* at,
                                             std::size_t room)
{
    std::uint8_t* const start = at;
    std::uint8_t* const end = at + room;
    if (room < 4)
        return 0;
    StoreUInt32(at, block.m_size);
    at += 4;
    for (const Entry& entry : block.Params())
    {
        const std::string_view name = entry.first;
        const SceneObjectParam& param = entry.second;
        KeyFrames& keys = param.m_values;
        if (std::size_t(end - at) < 4 + name.size() + 1 + 4)
            return 0;
        StoreUInt32(at, std::uint32_t(name.size()));
        if (!name.empty())
            std::memcpy(at + 4, name.data(), name.size());
        at += 4 + name.size();
        *at++ = param.m_animated ? 1 : 0;
        if (!param.m_animated)
        {
            // What writing a static parameter writes: its value at frame 0,
            // made a Double of 0.0 when it has none.
            const MultiValue& value =
                keys.m_size > 0 && keys.m_keys[0].first == 0 ? keys.m_keys[0].second : keys[0];
            if (std::size_t(end - at) < value.WireBytes())
                return 0;
            at = value.Encode(at);
            continue;
        }
        StoreUInt32(at, keys.m_size);
        at += 4;
        for (const Key& key : keys)
        {
            if (std::size_t(end - at) < 4 + key.second.WireBytes())
                return 0;
            StoreInt32(at, key.first);
            at = key.second.Encode(at + 4);
        }
    }
    return std::size_t(at - start);
}
} // namespace comm
