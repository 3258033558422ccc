// Descriptions' blocks read, written and copied in place.
#include "hostlink/comm/DescriptionWire.h"

#include "hostlink/comm/UnitSupport.h"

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

// Rounds up to the next multiple of 8: 0 stays 0, 12 gives 16 and 16 stays 16.
constexpr std::size_t Rounded(std::size_t n)
{
    return (n + 7) & ~std::size_t(7);
}

constexpr std::uint64_t kOneBits = 0x3FF0000000000000u; // 1.0
/// A guess of the storage of a block read, per parameter: its entry and
/// name, three keys and about a matrix.
constexpr std::size_t kStoragePerParameter = 256;
// Caps the guess that Parse reserves. A block of 1000 parameters reserves 64 x 256 = 16384 bytes
// besides its array of entry pointers, not 256000.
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
        // The last eight bytes are compared as bits, not as a number. Any other pattern there
        // still leaves the matrix readable, so only the flag changes and the length stands.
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
        // The sign is tested before the cast, and the room is divided rather than the count
        // multiplied, so a huge count cannot wrap round and pass. With room for two items and a
        // few bytes over, 2 passes and 3 does not.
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
        // Reading takes any byte but 0 as true and writing gives 1, so a 2 here would come back as
        // 1.
        if (left >= 1 && *p > 1)
            asWritten = false;
        break;
    // Types not listed carry nothing after their type word: the payload stays 0, which is a valid
    // result and differs from the -1 of a payload cut short.
    default:
        break;
    }
    return left < payload ? -1 : std::ptrdiff_t(payload);
}

/// Where both passes over a block's bytes stand, and the checks they share:
/// each false where the bytes end or are not as a block is written.
struct BlockCursor
{
    // Moves only over bytes already found to be there, so it never passes `end`. A check that
    // fails may have moved it already, so callers give up the whole block then and do not try
    // again from here.
    const std::uint8_t* p;
    const std::uint8_t* end;

    /// A count of items of at least `each` bytes that the bytes left hold.
    [[gnu::always_inline]] bool Count(std::int32_t& n, std::size_t each)
    {
        if (end - p < 4)
            return false;
        n = LoadInt32(p);
        p += 4;
        // Bounds the count by the bytes left before anybody allocates or loops by it. With 100
        // bytes left and items of at least 9, a count of 11 passes and 12 is refused.
        return n >= 0 && std::size_t(n) <= std::size_t(end - p) / each;
    }
    /// A parameter's name, after `previous` unless it is the first, and
    /// room for its flag byte.
    [[gnu::always_inline]] bool Name(std::string_view& name, std::string_view previous, bool first)
    {
        if (end - p < 4)
            return false;
        const std::int32_t length = LoadInt32(p);
        p += 4;
        // The one byte more is the flag, which both passes then read without a check of their own.
        // The sum is made in size_t, so the largest int32 length does not overflow.
        if (length < 0 || std::size_t(length) + 1 > std::size_t(end - p))
            return false;
        // The view points into the bytes being read and copies nothing; it lasts only as long as
        // they do.
        name = std::string_view(reinterpret_cast<const char*>(p), std::size_t(length));
        p += length;
        return !HoldsZero(name) && (first || NameBefore(previous, name));
    }
    /// A key's frame, after `last` unless it is the first.
    [[gnu::always_inline]] bool Frame(std::int32_t& frame, std::int32_t last, bool first)
    {
        if (end - p < 4)
            return false;
        frame = LoadInt32(p);
        p += 4;
        // Frames rise strictly, so a repeated one is refused: 0, 5, 5 fails at the third key. The
        // first may be any value, negative ones included.
        return first || frame > last;
    }
};

/// A parameter's name of `length` bytes copied to `to`.
[[gnu::always_inline]] inline void CopyName(void* to, const char* name, std::size_t length)
{
    auto* text = static_cast<std::uint8_t*>(to);
    // For 11 bytes the words cover 0 to 7 and 3 to 10, and bytes 3 to 7 are stored twice with the
    // same content. At 8 the words coincide and at 16 they just meet. Below 8 the second word
    // would begin before the name, and above 16 a gap would be left between them.
    if (length >= 8 && length <= 16)
    {
        // Names are short: two words over each other, no call.
        std::uint64_t first, last;
        std::memcpy(&first, name, 8);
        std::memcpy(&last, name + length - 8, 8);
        std::memcpy(text, &first, 8);
        std::memcpy(text + length - 8, &last, 8);
    }
    else if (length)
        std::memcpy(text, name, length);
}

/// A parameter of a block made in `arena`, without keys, its name after it.
Entry* MakeEntry(ValueArena& arena, const char* name, std::size_t length)
{
    // Entry and name share one allocation, so the name lives as long as its entry. No zero follows
    // the text; the length is kept with it.
    void* at = arena.Allocate(sizeof(Entry) + length);
    char* text = static_cast<char*>(at) + sizeof(Entry);
    CopyName(text, name, length);
    Entry* entry = new (at) Entry(std::piecewise_construct, std::forward_as_tuple(text, length),
                                  std::forward_as_tuple());
    return entry;
}
} // namespace

// Walks the block without building anything and gives its length in bytes, 4 for a block without
// parameters. Bytes after the block are allowed and not counted. A result of 0 means either that
// the block is malformed or that writing it again would give other bytes.
std::size_t BlockAsWritten(const std::uint8_t* at, std::size_t n)
{
    BlockCursor c{at, at + n};
    std::int32_t count = 0;
    if (!c.Count(count, std::size_t(kBlockEntryBytes)))
        return 0;
    bool asWritten = true;
    std::string_view name, previous;
    for (std::int32_t i = 0; i < count; ++i, previous = name)
    {
        if (!c.Name(name, previous, i == 0))
            return 0;
        const std::uint8_t flag = *c.p++;
        // A static parameter has neither a key count nor a frame on the wire, just one value, so
        // the loop below runs once and skips the frame check.
        std::int32_t keys = 1;
        if (flag != 0)
        {
            // Any flag but 0 reads as animated, yet writing gives 1. A block with a flag of 2 is
            // therefore still walked as animated, but ends with the result 0.
            asWritten = asWritten && flag == 1;
            if (!c.Count(keys, std::size_t(kKeyBytes)))
                return 0;
        }
        std::int32_t frame = 0;
        for (std::int32_t k = 0; k < keys; ++k)
        {
            // `frame` is passed both as the result and as the last frame. The last one goes by
            // value, so it is taken before the new frame overwrites it.
            if (flag != 0 && !c.Frame(frame, frame, k == 0))
                return 0;
            if (c.end - c.p < 4)
                return 0;
            const std::int32_t type = LoadInt32(c.p);
            c.p += 4;
            const std::ptrdiff_t payload = PayloadBytes(type, c.p, c.end, asWritten);
            if (payload < 0)
                return 0;
            c.p += payload;
        }
    }
    return asWritten ? std::size_t(c.p - at) : 0;
}

// Gives the object for a value of `type`, whose contents the caller must then fill completely. On
// the arena path nothing that the value held before is released, so it has to be a newly made
// value, as in Parse.
template <class T>
inline T* DescriptionStorage::Made(MultiValue& value, std::int32_t type, ValueArena* arena)
{
    if (!arena)
    {
        value.MakeEmpty(type, nullptr);
        return value.Object<T>();
    }
    // Made here, its values unset: the bytes read next are them.
    T* made = new (arena->Allocate(sizeof(T))) T(ValuesUnset());
    value.m_type = type;
    value.m_place = MultiValue::kArena;
    value.m_u.object = made;
    return made;
}

// Reads a type word and its payload and returns the place after them, or null when the general
// decoder refuses them.
inline const std::uint8_t* DescriptionStorage::DecodeValue(MultiValue& value,
                                                           const std::uint8_t* at,
                                                           const std::uint8_t* end,
                                                           ValueArena* arena, bool converted)
{
    // One check covers the largest fixed payload, so the cases below need none of their own. Near
    // the end of the bytes even a Bool, which needs only 5, goes to the general decoder, which is
    // given `end`.
    if (std::size_t(end - at) >= 4 + kMatrixBytes)
    {
        const std::int32_t type = LoadInt32(at);
        switch (type)
        {
        case MultiValue::Dimension:
            // Dimensions and matrices are left to the general decoder when conversion is on. The
            // other types here read the same either way.
            if (converted)
                break;
            [[fallthrough]];
        case MultiValue::Scalar:
        case MultiValue::Double:
            value.m_type = type;
            value.m_u.number = LoadDouble(at + 4);
            return at + 12;
        case MultiValue::Matrix3D:
            if (converted)
                break;
            LoadMatrixBytes(at + 4, *Made<uniMatrix3D>(value, type, arena), true);
            return at + 4 + kMatrixBytes;
        case MultiValue::Vector3D:
        {
            uniVector3D& v = *Made<uniVector3D>(value, type, arena);
            for (int i = 0; i < 3; ++i)
                v[i] = LoadDouble(at + 4 + 8 * i);
            return at + 4 + kVectorBytes;
        }
        case MultiValue::Int:
            value.m_type = type;
            value.m_u.integer = LoadInt32(at + 4);
            return at + 8;
        case MultiValue::UInt:
            value.m_type = type;
            value.m_u.unsignedInteger = LoadUInt32(at + 4);
            return at + 8;
        case MultiValue::Bool:
            value.m_type = type;
            value.m_u.flag = at[4] != 0;
            return at + 5;
        default:
            break;
        }
    }
    return value.Decode(at, end, arena);
}

inline std::uint8_t* DescriptionStorage::EncodeValue(const MultiValue& value, std::uint8_t* at,
                                                     std::size_t room, bool converted)
{
    constexpr std::size_t kMostFixed = 4 + kMatrixBytes;
    // WireBytes is asked for only when the room is below the largest fixed size, which spares the
    // common case the call. Arrays can be larger than that, so they are checked again before the
    // general encoder runs.
    if (room < kMostFixed && room < value.WireBytes())
        return nullptr;
    switch (value.m_type)
    {
    case MultiValue::Dimension:
        if (converted)
            break;
        [[fallthrough]];
    case MultiValue::Scalar:
    case MultiValue::Double:
        StoreInt32(at, value.m_type);
        StoreDouble(at + 4, value.m_u.number);
        return at + 12;
    case MultiValue::Matrix3D:
        if (converted)
            break;
        StoreInt32(at, value.m_type);
        StoreMatrixBytes(at + 4, *value.Object<uniMatrix3D>(), true);
        return at + 4 + kMatrixBytes;
    case MultiValue::Vector3D:
    {
        StoreInt32(at, value.m_type);
        const uniVector3D& v = *value.Object<uniVector3D>();
        for (int i = 0; i < 3; ++i)
            StoreDouble(at + 4 + 8 * i, v[i]);
        return at + 4 + kVectorBytes;
    }
    case MultiValue::Int:
    case MultiValue::UInt:
        StoreInt32(at, value.m_type);
        StoreUInt32(at + 4, value.m_u.unsignedInteger);
        return at + 8;
    case MultiValue::Bool:
        StoreInt32(at, value.m_type);
        at[4] = value.m_u.flag ? 1 : 0;
        return at + 5;
    default:
        break;
    }
    if (room < value.WireBytes())
        return nullptr;
    return value.Encode(at);
}

// Fills `to`, which must be empty, and returns the bytes used, which may be fewer than `n`. On 0
// nothing is left in it: either nothing had been made yet or `refuse` has destroyed what was.
std::size_t DescriptionStorage::Parse(SceneObjectParamBlock& to, const std::uint8_t* at,
                                      std::size_t n)
{
    BlockCursor c{at, at + n};
    std::int32_t count = 0;
    if (!c.Count(count, std::size_t(kBlockEntryBytes)))
        return 0;
    if (count == 0)
        return 4;
    // Looked up once and handed to each value, so that the whole block is read under one setting.
    const bool converted = SUSSupport::Instance() != nullptr;
    ValueArena& arena = to.m_arena;
    // What a block of many parameters takes more comes in larger pieces.
    arena.Reserve(Rounded(std::size_t(count) * sizeof(Entry*)) +
                  std::min<std::size_t>(std::size_t(count), kGuessedParameters) *
                      kStoragePerParameter);
    // The count is known and already bounded, so the pointer array is allocated at its final size
    // and the loop appends without growing it.
    to.m_entries = static_cast<Entry**>(arena.Allocate(std::size_t(count) * sizeof(Entry*)));
    to.m_capacity = std::uint32_t(count);
    const auto refuse = [&]
    {
        to.Destroy();
        return std::size_t(0);
    };
    bool held = false; // a value holding more than the storage
    std::string_view name, previous;
    for (std::int32_t i = 0; i < count; ++i)
    {
        if (!c.Name(name, previous, i == 0))
            return refuse();
        Entry* entry = MakeEntry(arena, name.data(), name.size());
        previous = entry->first;
        to.m_entries[to.m_size++] = entry;
        SceneObjectParam& param = entry->second;
        KeyFrames& keys = param.m_values;
        keys.m_arena = &arena;
        param.m_animated = *c.p++ != 0;
        std::int32_t wanted = 1;
        if (param.m_animated && !c.Count(wanted, std::size_t(kKeyBytes)))
            return refuse();
        // An animated parameter may have no keys at all; it keeps its flag and an empty list.
        if (wanted == 0)
            continue;
        keys.m_keys = static_cast<Key*>(arena.Allocate(std::size_t(wanted) * sizeof(Key)));
        keys.m_capacity = std::uint32_t(wanted);
        // Stays 0 for a static parameter, whose single value thus becomes the key at frame 0,
        // where EncodeWithin looks for it.
        std::int32_t frame = 0;
        for (std::int32_t k = 0; k < wanted; ++k)
        {
            if (param.m_animated && !c.Frame(frame, frame, k == 0))
                return refuse();
            Key* key = new (keys.m_keys + k) Key(
                std::piecewise_construct, std::forward_as_tuple(frame), std::forward_as_tuple());
            // The size is raised once the key is constructed and before its value is decoded, so
            // that a refusal in the middle finds the sizes counting exactly the keys that exist.
            keys.m_size = std::uint32_t(k + 1);
            if (!(c.p = DecodeValue(key->second, c.p, c.end, &arena, converted)))
                return refuse();
            held = held || Holds(key->second);
        }
    }
    // Cleared by a single value that holds more than the arena's storage. The relaxed store orders
    // no other memory, so it does not by itself publish the block to another thread.
    to.m_plain.store(!held, std::memory_order_relaxed);
    return std::size_t(c.p - at);
}

// The slot must be raw storage: a key is constructed in it without destroying one that was there,
// and the payload is copied in afterwards.
void DescriptionStorage::MakeKey(Key* slot, std::int32_t frame, const MultiValue& value,
                                 ValueArena* arena)
{
    new (slot) Key(std::piecewise_construct, std::forward_as_tuple(frame), std::forward_as_tuple());
    slot->second.CopyPayload(value, arena);
}

// Makes a deep copy into an empty `to`: entries, names, keys and payloads all get their own place,
// so nothing points into the arena of `from`. An empty source leaves `to` untouched.
void DescriptionStorage::Copy(SceneObjectParamBlock& to, const SceneObjectParamBlock& from)
{
    if (from.m_size == 0)
        return;
    // A block read or copied is compact: its storage is the copy's.
    ValueArena& arena = to.m_arena;
    // Reserves what the source has used, so that the allocations below need not each ask for more.
    arena.Reserve(from.m_arena.Used());
    to.m_entries = static_cast<Entry**>(arena.Allocate(from.m_size * sizeof(Entry*)));
    to.m_capacity = from.m_size;
    bool held = false; // a value holding more than the storage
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
        {
            Key* made = new (keys.m_keys + keys.m_size++)
                Key(std::piecewise_construct, std::forward_as_tuple(key.first),
                    std::forward_as_tuple());
            const MultiValue& value = key.second;
            // A value kept in place is copied as its type and its word, without an allocation. It
            // owns nothing elsewhere, so only the other branch needs to ask whether the copy holds
            // more than the storage.
            if (value.m_place == MultiValue::kNone)
            {
                made->second.m_type = value.m_type;
                made->second.m_u = value.m_u;
            }
            else
            {
                made->second.CopyPayload(value, &arena);
                held = held || Holds(made->second);
            }
        }
    }
    to.m_plain.store(!held, std::memory_order_relaxed);
}

// Returns the bytes written, or 0 when the room does not suffice; part of the block may then
// already stand at `at`. An empty block gives 4, so 0 is never a success.
std::size_t DescriptionStorage::EncodeWithin(const SceneObjectParamBlock& block, std::uint8_t* at,
                                             std::size_t room)
{
    std::uint8_t* const start = at;
    std::uint8_t* const end = at + room;
    const bool converted = SUSSupport::Instance() != nullptr;
    if (room < 4)
        return 0;
    StoreUInt32(at, block.m_size);
    at += 4;
    for (const Entry& entry : block.Params())
    {
        const std::string_view name = entry.first;
        const SceneObjectParam& param = entry.second;
        // Not const although the block is: for a static parameter without a key at frame 0,
        // keys[0] below adds one, so writing can change the parameter.
        KeyFrames& keys = param.m_values;
        // Length word, name, flag and four bytes more, which are either the key count or the type
        // word of a static value. A name of 5 bytes needs 14. The key count further down relies on
        // this check.
        if (std::size_t(end - at) < 4 + name.size() + 1 + 4)
            return 0;
        StoreUInt32(at, std::uint32_t(name.size()));
        CopyName(at + 4, name.data(), name.size());
        at += 4 + name.size();
        *at++ = param.m_animated ? 1 : 0;
        if (!param.m_animated)
        {
            // What writing a static parameter writes: its value at frame 0,
            // made a Double of 0.0 when it has none.
            const MultiValue& value =
                keys.m_size > 0 && keys.m_keys[0].first == 0 ? keys.m_keys[0].second : keys[0];
            if (!(at = EncodeValue(value, at, std::size_t(end - at), converted)))
                return 0;
            continue;
        }
        StoreUInt32(at, keys.m_size);
        at += 4;
        for (const Key& key : keys)
        {
            // Makes room for the frame word and keeps the subtraction below from wrapping, since
            // the room handed on is what is left after that word.
            if (end - at < 4)
                return 0;
            StoreInt32(at, key.first);
            if (!(at = EncodeValue(key.second, at + 4, std::size_t(end - at) - 4, converted)))
                return 0;
        }
    }
    return std::size_t(at - start);
}
} // namespace comm
