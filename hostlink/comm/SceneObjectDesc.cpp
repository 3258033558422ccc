// Object descriptions, their parameters and the standard parameter sets.
#include "hostlink/comm/SceneObjectDesc.h"

#include "hostlink/comm/DescriptionWire.h"
#include "hostlink/comm/SceneException.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <tuple>
#include <utility>

#include <cmath>
#include <iterator>

namespace comm
{
namespace
{
using K = MultiValue::Kind;

// A row gives the name, whether the parameter is animated, its kind and its default number; the
// row with a null name ends the table, and DefineObject runs on until it meets one. The order of
// rows has no effect on a block, which sorts by name. For matrices, vectors and arrays the number
// is not used.
const ParamDefinition kCameraParams[] = {
    {"WCSMatrix", true, K::Matrix3D, 0},
    {"FOV", true, K::Double, 0.84},
    {"AspectRatio", true, K::Double, 1.333},
    {"Hither", false, K::Dimension, 1.0},
    {"Yon", false, K::Dimension, 10000.0},
    {"Target", true, K::Vector3D, 0},
    {"Ortho", false, K::Bool, 1},
    {nullptr, false, 0, 0},
};

// Rows shared by the light tables. The last row has no comma after it, so the table that uses the
// macro supplies one.
#define MRV_LIGHT_SOURCE_PARAMS                                                                    \
    {"RGBColor", true, K::Vector3D, 0}, {"Intensity", true, K::Double, 1.0},                       \
        {"Contrast", true, K::Double, 1.0}, {"CastShadows", false, K::Bool, 1},                    \
        {"AffectDiffuse", false, K::Bool, 1},                                                      \
    {                                                                                              \
        "AffectSpecular", false, K::Bool, 1                                                        \
    }
#define MRV_ATTENUATION_PARAMS                                                                     \
    {"NearAttenStart", false, K::Dimension, 0.0}, {"FarAttenStart", false, K::Dimension, 0.0},     \
        {"NearAttenEnd", false, K::Dimension, 0.0},                                                \
    {                                                                                              \
        "FarAttenEnd", false, K::Dimension, 0.0                                                    \
    }

const ParamDefinition kOmniLightParams[] = {
    {"WCSMatrix", true, K::Matrix3D, 0},
    MRV_ATTENUATION_PARAMS,
    MRV_LIGHT_SOURCE_PARAMS,
    {nullptr, false, 0, 0},
};

const ParamDefinition kSpotlightParams[] = {
    {"WCSMatrix", true, K::Matrix3D, 0},
    {"Target", true, K::Vector3D, 0},
    MRV_ATTENUATION_PARAMS,
    MRV_LIGHT_SOURCE_PARAMS,
    {"Hotspot", true, K::Double, 0.524},
    {"Falloff", true, K::Double, 0.785},
    {nullptr, false, 0, 0},
};

const ParamDefinition kParallelLightParams[] = {
    {"WCSMatrix", true, K::Matrix3D, 0},
    {"Target", true, K::Vector3D, 0},
    MRV_LIGHT_SOURCE_PARAMS,
    {nullptr, false, 0, 0},
};

#undef MRV_LIGHT_SOURCE_PARAMS
#undef MRV_ATTENUATION_PARAMS

const ParamDefinition kMeshParams[] = {
    {"WCSMatrix", true, K::Matrix3D, 0},
    {"VertexArray", false, K::PointArray, 0},
    {"FaceArray", false, K::TriangleArray, 0},
    {"FaceNormalArray", false, K::PointArray, 0},
    {nullptr, false, 0, 0},
};

const ParamDefinition kPlacedObjectParams[] = {
    {"WCSMatrix", true, K::Matrix3D, 0},
    {nullptr, false, 0, 0},
};

const ParamDefinition kViewportParams[] = {
    {"WCSMatrix", true, K::Matrix3D, 0},
    {"FOV", true, K::Double, 0.84},
    {"Hither", false, K::Dimension, 1.0},
    {"Yon", false, K::Dimension, 1000.0},
    {"Ortho", false, K::Bool, 1},
    {"XRes", false, K::Int, 320},
    {"YRes", false, K::Int, 240},
    {"XShadowRes", false, K::Int, 320},
    {"YShadowRes", false, K::Int, 240},
    {"Target", true, K::Vector3D, 0},
    {nullptr, false, 0, 0},
};

/// The default value of a row, or false when its kind takes no number.
bool DefaultValue(const ParamDefinition& row, MultiValue* value)
{
    // The tables hold their defaults as doubles, whatever the kind, so a number has to be brought
    // into the row's kind here.
    const double d = row.byDefault;
    switch (row.kind)
    {
    case K::Dimension:
    case K::Scalar:
    case K::Double:
        *value = MultiValue::OfNumber(row.kind, d);
        return true;
    case K::Int:
        // Checked before the cast, since converting a double outside the target's range is
        // undefined. The test is on the truncated value, so 2147483647.5 passes and becomes
        // 2147483647; written as a negated "in range", it also turns away a NaN.
        if (!(std::trunc(d) >= -2147483648.0 && std::trunc(d) <= 2147483647.0))
            return false;
        *value = MultiValue::OfInt(std::int32_t(d));
        return true;
    case K::UInt:
        // The same test for 32 unsigned bits: -0.5 truncates to zero and passes as 0, while -1.0
        // is refused.
        if (!(std::trunc(d) >= 0.0 && std::trunc(d) <= 4294967295.0))
            return false;
        *value = MultiValue::OfUInt(std::uint32_t(d));
        return true;
    case K::Bool:
        *value = MultiValue::OfBool(d != 0.0);
        return true;
    // These kinds start from their empty payload: a zero matrix, not the identity, a zero vector
    // or an empty array.
    case K::Matrix3D:
    case K::Vector3D:
    case K::PointArray:
    case K::TriangleArray:
        *value = MultiValue(row.kind);
        return true;
    default:
        // DefineObject turns this into an exception.
        return false;
    }
}
} // namespace

const char* ObjectTypeName(std::int32_t type)
{
    // Indexed by the type's number, so the order of the names has to follow the numbering of the
    // object types.
    static const char* const kNames[] = {
        "Undefined",    "All objects", "All known objects", "Camera",
        "Omni light",   "Spotlight",   "Parallel light",    "Mesh",
        "Bounding box", "Viewport",    "Null Object",
    };
    if (type < 0 || type >= std::int32_t(std::size(kNames)))
        return "Unknown object type";
    return kNames[type];
}

// The returned table is static and ends with a null name. Types without a table give null, which
// DefineObject takes as a table without rows.
const ParamDefinition* DefinitionOf(std::int32_t objectType)
{
    switch (objectType)
    {
    case kCamera:
        return kCameraParams;
    case kOmniLight:
        return kOmniLightParams;
    case kSpotlight:
        return kSpotlightParams;
    case kParallelLight:
        return kParallelLightParams;
    case kMesh:
        return kMeshParams;
    case kBoundingBox:
    case kNullObject:
        return kPlacedObjectParams;
    case kViewport:
        return kViewportParams;
    default:
        return nullptr;
    }
}

// ---- keys --------------------------------------------------------------------------

namespace
{
using Key = KeyFrames::value_type;

} // namespace

// The keys lie in one array sorted by frame, one key to a frame; the searches depend on that
// order, and insertion keeps it. This gives the first key at or after the frame: with keys at 0,
// 10 and 20, frame 10 gives the key at 10 and frame 11 the key at 20.
KeyFrames::const_iterator KeyFrames::lower_bound(std::int32_t frame) const
{
    return std::lower_bound(begin(), end(), frame,
                            [](const value_type& key, std::int32_t f) { return key.first < f; });
}

// The first key strictly after the frame: with keys at 0, 10 and 20, frame 10 gives the key at 20,
// and frame 20 gives end().
KeyFrames::const_iterator KeyFrames::upper_bound(std::int32_t frame) const
{
    return std::upper_bound(begin(), end(), frame,
                            [](std::int32_t f, const value_type& key) { return f < key.first; });
}

KeyFrames::const_iterator KeyFrames::find(std::int32_t frame) const
{
    const const_iterator at = lower_bound(frame);
    // The search may stop at a later frame, or at end(), which must not be read; both mean that
    // the frame has no key.
    return at != end() && at->first == frame ? at : end();
}

// Unlike operator[], this makes no key for a missing frame but throws.
MultiValue& KeyFrames::at(std::int32_t frame)
{
    const iterator key = find(frame);
    if (key == end())
        throw std::out_of_range("KeyFrames::at: no key at the frame");
    return key->second;
}

const MultiValue& KeyFrames::at(std::int32_t frame) const
{
    return const_cast<KeyFrames*>(this)->at(frame);
}

// A missing frame gets a new key holding a Double of 0.0, placed where the search stopped so that
// the order holds. The reference lasts until the next insertion or erasure, which may move the
// keys.
MultiValue& KeyFrames::operator[](std::int32_t frame)
{
    const const_iterator at = lower_bound(frame);
    if (at != end() && at->first == frame)
        return Mutable(at)->second;
    return Insert(at, frame)->second;
}

KeyFrames::iterator KeyFrames::Insert(const_iterator at, std::int32_t frame)
{
    // Kept as an index, because Grow puts the keys into another array and the iterator would still
    // point into the old one.
    const std::size_t place = std::size_t(at - m_keys);
    if (m_size == m_capacity)
        Grow(std::max<std::size_t>(4, 2 * std::size_t(m_capacity)));
    Key* keys = m_keys;
    // The slot past the last key is raw storage, so a key is constructed there before the shift
    // assigns to it. Inserting 5 into 0, 10, 20 builds slot 3, moves 20 to slot 3 and 10 to slot
    // 2, and leaves slot 1 for the new frame.
    new (keys + m_size)
        Key(std::piecewise_construct, std::forward_as_tuple(frame), std::forward_as_tuple());
    for (std::size_t i = m_size; i > place; --i)
    {
        keys[i].first = keys[i - 1].first;
        // Relocate overwrites its target without releasing it. That works from the top down: the
        // target is the newly built key or one whose value has just been moved out. The slot left
        // at the end holds a Double of 0.0, the value of a new key.
        DescriptionStorage::Relocate(keys[i].second, keys[i - 1].second);
    }
    keys[place].first = frame;
    ++m_size;
    return keys + place;
}

// Needs n to be at least the present size. The old array is not given back, as the arena frees its
// pieces together; doubling the capacity keeps such leftovers few.
void KeyFrames::Grow(std::size_t n)
{
    Key* keys = static_cast<Key*>(m_arena->Allocate(n * sizeof(Key)));
    for (std::uint32_t i = 0; i < m_size; ++i)
    {
        new (keys + i) Key(std::piecewise_construct, std::forward_as_tuple(m_keys[i].first),
                           std::forward_as_tuple());
        DescriptionStorage::Relocate(keys[i].second, m_keys[i].second);
        // By now the old key's value has handed its object over, so destroying the key does not
        // free that object a second time.
        m_keys[i].~Key();
    }
    m_keys = keys;
    m_capacity = std::uint32_t(n);
}

// Gives the position of the key that followed, or end() when the last key went. Iterators to later
// keys then refer to their successors.
KeyFrames::iterator KeyFrames::erase(const_iterator key)
{
    const std::size_t place = std::size_t(key - m_keys);
    Key* keys = m_keys;
    // Has to come before the shift, which overwrites this value without releasing it; the object
    // would otherwise be lost.
    DescriptionStorage::Release(keys[place].second);
    for (std::size_t i = place; i + 1 < m_size; ++i)
    {
        keys[i].first = keys[i + 1].first;
        DescriptionStorage::Relocate(keys[i].second, keys[i + 1].second);
    }
    // After the shift the last slot is a leftover whose value was moved out, or, when the last key
    // itself was erased, one already released.
    keys[--m_size].~Key();
    return keys + place;
}

std::size_t KeyFrames::erase(std::int32_t frame)
{
    const const_iterator key = find(frame);
    if (key == end())
        return 0;
    erase(key);
    return 1;
}

void KeyFrames::clear()
{
    for (std::uint32_t i = 0; i < m_size; ++i)
        m_keys[i].~Key();
    // The array and its capacity stay for the next keys. The arena does not get back the pieces
    // that the values' objects took.
    m_size = 0;
}

KeyFrames& KeyFrames::operator=(std::initializer_list<value_type> keys)
{
    clear();
    for (const value_type& key : keys)
        emplace(key.first, key.second);
    return *this;
}

void KeyFrames::Assign(const KeyFrames& other)
{
    // Without this test, clear() would destroy the keys about to be copied.
    if (this == &other)
        return;
    clear();
    // An array that is large enough is used again; a new one is made to the exact size. Replacing
    // the pointer loses nothing, as clear() has already ended the old keys.
    if (other.m_size > m_capacity)
    {
        m_keys = static_cast<Key*>(m_arena->Allocate(other.m_size * sizeof(Key)));
        m_capacity = other.m_size;
    }
    // The other's keys are sorted already, so they are appended without a search. Their objects go
    // into this side's arena, which makes the copy independent of the other's storage.
    for (const Key& key : other)
        DescriptionStorage::MakeKey(m_keys + m_size++, key.first, key.second, m_arena);
}

// ---- parameters --------------------------------------------------------------

namespace
{
/// The storage a parameter's copy of the keys takes.
std::size_t StorageOfKeys(const KeyFrames& keys)
{
    // Adds up the key array and the values' objects, rounded up to 8 as ValueArena::Allocate
    // rounds them, so that one Reserve covers the whole copy. The elements of point and triangle
    // arrays are not counted: their vectors keep them on the heap.
    std::size_t bytes = keys.size() * sizeof(Key);
    for (const Key& key : keys)
        bytes += (key.second.ArenaBytes() + 7) & ~std::size_t(7);
    return bytes;
}
} // namespace

SceneObjectParam::SceneObjectParam(const SceneObjectParam& other)
    : CStreamable(other), m_animated(other.m_animated), m_values(&m_own)
{
    // Reserved first, so that the key array and the objects come from one allocation.
    m_own.Reserve(StorageOfKeys(other.m_values));
    m_values.Assign(other.m_values);
}

SceneObjectParam::SceneObjectParam(SceneObjectParam&& other)
    : m_animated(other.m_animated), m_values(&m_own)
{
    // Keys that lie in a block's storage cannot be taken from it, so they are copied and the other
    // parameter stays as it was.
    if (!other.OwnsKeys())
    {
        m_own.Reserve(StorageOfKeys(other.m_values));
        m_values.Assign(other.m_values);
        return;
    }
    // The arena's pieces do not move when it changes hands, so the key pointers stay valid. Three
    // fields are swapped and not the whole KeyFrames, because its arena pointer has to go on
    // naming this object's own m_own.
    m_own = std::move(other.m_own);
    std::swap(m_values.m_keys, other.m_values.m_keys);
    std::swap(m_values.m_size, other.m_values.m_size);
    std::swap(m_values.m_capacity, other.m_values.m_capacity);
}

SceneObjectParam& SceneObjectParam::operator=(const SceneObjectParam& other)
{
    if (this == &other)
        return *this;
    m_animated = other.m_animated;
    // Assigning in place would leave the old pieces in the arena with each assignment. The copy
    // has storage of its own too, so the move below takes it over and does not come back here.
    if (OwnsKeys())
    {
        // A parameter of its own starts its storage again.
        SceneObjectParam copy(other);
        return *this = std::move(copy);
    }
    // Inside a block the keys have to stay in the block's arena, so they are copied there, into
    // the present array if it is large enough.
    m_values.Assign(other.m_values);
    return *this;
}

SceneObjectParam& SceneObjectParam::operator=(SceneObjectParam&& other)
{
    if (this == &other)
        return *this;
    // Storage can change hands only between two parameters that own theirs. The cast to const
    // selects the copying assignment; without it this operator would call itself without end.
    if (!OwnsKeys() || !other.OwnsKeys())
        return *this = static_cast<const SceneObjectParam&>(other);
    m_animated = other.m_animated;
    // The keys are destroyed while their storage still exists. The pointer and capacity are then
    // zeroed, so that the swap below leaves the other parameter with an empty key array.
    m_values.clear();
    m_values.m_keys = nullptr;
    m_values.m_capacity = 0;
    m_own = std::move(other.m_own);
    std::swap(m_values.m_keys, other.m_values.m_keys);
    std::swap(m_values.m_size, other.m_values.m_size);
    std::swap(m_values.m_capacity, other.m_values.m_capacity);
    return *this;
}

// Values hold from key to key and are not interpolated. With keys at 10 and 20, frame 15 gives the
// value at 10, frame 30 the one at 20, and frame 5, before the first key, the one at 10. A frame
// of 0 or less without a key of its own gives the first key's value. The reference lies in the
// parameter and changes with its keys.
const MultiValue& SceneObjectParam::ValueForFrame(std::int32_t frame) const
{
    if (m_values.empty())
        throw ESceneException("Invalid frame index");
    const KeyFrames::const_iterator at = m_values.find(frame);
    if (at != m_values.end())
        return at->second;
    if (frame > 0)
    {
        const KeyFrames::const_iterator after = m_values.upper_bound(frame);
        if (after != m_values.begin())
            return std::prev(after)->second;
    }
    return m_values.begin()->second;
}

// Has to agree with Write byte for byte. A Double that is not animated takes 1 + 12 = 13 bytes;
// animated with two Double keys it takes 1 + 4 + 2 x (4 + 12) = 37.
std::size_t SceneObjectParam::WireBytes() const
{
    if (!m_animated)
    {
        // Its one key is at frame 0, or a Double of 0.0 will be.
        const KeyFrames::const_iterator at = m_values.size() == 1 && m_values.begin()->first == 0
                                                 ? m_values.begin()
                                                 : m_values.find(0);
        return 1 + (at != m_values.end() ? at->second.WireBytes() : MultiValue().WireBytes());
    }
    std::size_t bytes = 1 + 4;
    for (const Key& key : m_values)
        bytes += 4 + key.second.WireBytes();
    return bytes;
}

void SceneObjectParam::Write(CMessageArchive& archive) const
{
    // The flag decides the form of what follows: a count and the keys with their frames, or the
    // bare value at frame 0. Keys at other frames are not sent for a parameter that is not
    // animated.
    archive.WriteByte(m_animated ? 1 : 0);
    if (m_animated)
    {
        archive.WriteInt32(std::int32_t(m_values.size()));
        for (const auto& [frame, value] : m_values)
        {
            archive.WriteInt32(frame);
            archive.WriteObject(value);
        }
    }
    else
        archive.WriteObject(m_values[0]);
}

void SceneObjectParam::Read(CMessageArchive& archive)
{
    m_values.clear();
    // A byte other than 0 means animated, not just the 1 that Write sends.
    m_animated = archive.ReadByte() != 0;
    if (!m_animated)
    {
        archive.ReadObject(m_values[0]);
        return;
    }
    const std::int32_t n = archive.ReadInt32();
    archive.CheckCount(n, kKeyBytes);
    for (std::int32_t i = 0; i < n; ++i)
    {
        const std::int32_t frame = archive.ReadInt32();
        // Frames come in order, each read in its place; one that comes
        // twice keeps the last.
        if (m_values.empty() || std::prev(m_values.end())->first < frame)
        {
            // The frame is beyond the last key, so the key goes in at the end without a search,
            // and its value is read where it will stay.
            const KeyFrames::iterator key = m_values.Insert(m_values.end(), frame);
            try
            {
                archive.ReadObject(key->second);
            }
            catch (...)
            {
                // Takes the partly read key out again, so that the keys left are those read whole.
                m_values.erase(key);
                throw;
            }
        }
        else
        {
            // Reached when a frame is not above the last one, as the second 5 in 5, 8, 5. The
            // value is read aside first, so a failing read leaves the earlier key untouched; the
            // assignment then overwrites it or inserts in order.
            MultiValue value;
            archive.ReadObject(value);
            m_values[frame] = std::move(value);
        }
    }
}

// ---- parameter blocks ----------------------------------------------------------

SceneObjectParamBlock::SceneObjectParamBlock(const SceneObjectParamBlock& other)
    : CStreamable(other)
{
    DescriptionStorage::Copy(*this, other);
}

SceneObjectParamBlock::SceneObjectParamBlock(SceneObjectParamBlock&& other) noexcept
{
    Take(other);
}

SceneObjectParamBlock& SceneObjectParamBlock::operator=(const SceneObjectParamBlock& other)
{
    if (this != &other)
    {
        // Copied before the old content goes: should the copy throw, this block is unchanged.
        SceneObjectParamBlock copy(other);
        Destroy();
        Take(copy);
    }
    return *this;
}

SceneObjectParamBlock& SceneObjectParamBlock::operator=(SceneObjectParamBlock&& other) noexcept
{
    if (this != &other)
    {
        Destroy();
        Take(other);
    }
    return *this;
}

// Overwrites the fields without freeing anything, so this block has to be empty, which the
// assignments ensure by calling Destroy first. The other is left an empty block that can be filled
// again.
void SceneObjectParamBlock::Take(SceneObjectParamBlock& other)
{
    m_entries = std::exchange(other.m_entries, nullptr);
    m_size = std::exchange(other.m_size, 0);
    m_capacity = std::exchange(other.m_capacity, 0);
    m_plain.store(other.m_plain.exchange(false, std::memory_order_relaxed),
                  std::memory_order_relaxed);
    m_arena = std::move(other.m_arena);
    // The parameters stay where they lie; their keys now belong here.
    for (std::uint32_t i = 0; i < m_size; ++i)
        m_entries[i]->second.m_values.m_arena = &m_arena;
}

void SceneObjectParamBlock::Destroy()
{
    // The entries end with their storage: only the values' objects that
    // live on the heap or hold arrays are let go first.
    if (!m_plain.load(std::memory_order_relaxed))
        for (std::uint32_t i = 0; i < m_size; ++i)
            for (Key& key : m_entries[i]->second.m_values)
                DescriptionStorage::Release(key.second);
    // The flag lets the walk above be skipped, so true promises that no value in the block needs
    // releasing. An empty block starts from false, and what hands out a parameter for change sets
    // it back to false.
    m_plain.store(false, std::memory_order_relaxed);
    m_entries = nullptr;
    m_size = m_capacity = 0;
    m_arena.Free();
}

void SceneObjectParamBlock::Clear()
{
    Destroy();
}

// Gives the number of names that sort before this one, which is where it stands or would be
// inserted. Names compare byte by byte, so capitals come before small letters. With AspectRatio,
// FOV and Hither, "Hither" gives 2 and "Yon" gives 3, the size, so a caller checks the index
// before reading the entry.
std::size_t SceneObjectParamBlock::LowerBound(std::string_view name) const
{
    std::size_t low = 0, high = m_size;
    while (low < high)
    {
        const std::size_t mid = (low + high) / 2;
        if (m_entries[mid]->first < name)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

// Finds the parameter or makes a new one without keys at its place in the order. The result may be
// changed by the caller, hence the flag is lowered even when the name exists.
SceneObjectParam& SceneObjectParamBlock::Entered(std::string_view name)
{
    m_plain.store(false, std::memory_order_relaxed);
    const std::size_t at = LowerBound(name);
    if (at < m_size && m_entries[at]->first == name)
        return m_entries[at]->second;
    if (m_size == m_capacity)
    {
        // The list holds pointers, so growing and shifting it leave the entries where they are: a
        // reference to one parameter stays good while others are entered.
        const std::size_t capacity = std::max<std::size_t>(8, 2 * std::size_t(m_capacity));
        Entry** entries = static_cast<Entry**>(m_arena.Allocate(capacity * sizeof(Entry*)));
        if (m_size)
            std::memcpy(entries, m_entries, m_size * sizeof(Entry*));
        m_entries = entries;
        m_capacity = std::uint32_t(capacity);
    }
    // The entry keeps a view of its name, so the text is copied into the arena; a view of the
    // caller's string could outlive it.
    char* text = static_cast<char*>(m_arena.Allocate(name.size()));
    if (!name.empty())
        std::memcpy(text, name.data(), name.size());
    Entry* entry = new (m_arena.Allocate(sizeof(Entry)))
        Entry(std::piecewise_construct, std::forward_as_tuple(text, name.size()),
              std::forward_as_tuple());
    // Done before the first key exists, so that the keys go into the block's storage. Destroy
    // counts on this, as it ends the entries without running their destructors.
    entry->second.m_values.m_arena = &m_arena;
    // Source and target overlap, which memmove allows and memcpy does not.
    std::memmove(m_entries + at + 1, m_entries + at, (m_size - at) * sizeof(Entry*));
    m_entries[at] = entry;
    ++m_size;
    return entry->second;
}

void SceneObjectParamBlock::Set(std::string_view name, const MultiValue& value)
{
    SceneObjectParam& param = Entered(name);
    // An existing parameter loses its animation and its former keys, and keeps a single key at
    // frame 0.
    param.m_animated = false;
    param.m_values.clear();
    param.m_values[0] = value;
}

void SceneObjectParamBlock::Set(std::string_view name, const SceneObjectParam& param)
{
    // The parameter in the block does not own its storage, so this assignment copies the keys into
    // the block's arena.
    Entered(name) = param;
}

SceneObjectParam* SceneObjectParamBlock::Lookup(std::string_view name) const
{
    const std::size_t at = LowerBound(name);
    return at < m_size && m_entries[at]->first == name ? &m_entries[at]->second : nullptr;
}

SceneObjectParam* SceneObjectParamBlock::Find(std::string_view name)
{
    // What is handed out may be changed.
    m_plain.store(false, std::memory_order_relaxed);
    return Lookup(name);
}

const SceneObjectParam* SceneObjectParamBlock::Find(std::string_view name) const
{
    return Lookup(name);
}

SceneObjectParam& SceneObjectParamBlock::Param(std::string_view name)
{
    m_plain.store(false, std::memory_order_relaxed);
    // Goes through the const overload, so that the search and the exception for a missing name
    // exist once.
    return const_cast<SceneObjectParam&>(std::as_const(*this).Param(name));
}

const SceneObjectParam& SceneObjectParamBlock::Param(std::string_view name) const
{
    if (const SceneObjectParam* param = Lookup(name))
        return *param;
    throw ESceneException(std::string(name) + " :: Parameter not found");
}

std::size_t SceneObjectParamBlock::WireBytes() const
{
    // Starts with the int32 count of parameters; to that each adds its name's length, the name,
    // and the parameter. A block with just FOV, a Double that is not animated, takes 4 + 4 + 3 + 1
    // + 12 = 24 bytes. The sums repeat SceneObjectParam::WireBytes, so a change of the form
    // belongs in both.
    std::size_t bytes = 4;
    for (const Entry& entry : Params())
    {
        const SceneObjectParam& param = entry.second;
        const KeyFrames& keys = param.m_values;
        bytes += 4 + entry.first.size();
        if (param.m_animated)
        {
            // In line: a block's walk is most of the size of a message.
            bytes += 1 + 4 + 4 * keys.m_size;
            for (std::uint32_t k = 0; k < keys.m_size; ++k)
                bytes += keys.m_keys[k].second.WireBytes();
        }
        else if (keys.m_size > 0 && keys.m_keys[0].first == 0)
            bytes += 1 + keys.m_keys[0].second.WireBytes();
        else
            bytes += param.WireBytes();
    }
    return bytes;
}

void SceneObjectParamBlock::Write(CMessageArchive& archive) const
{
    // The block is first tried as one piece, encoded straight into the room at hand. Both ways
    // have to give the same bytes, since the reader is not told which was used.
    if (archive.WriteWithin([&](std::uint8_t* at, std::size_t room)
                            { return DescriptionStorage::EncodeWithin(*this, at, room); }))
        return;
    // Over the end of a chunk: item by item.
    archive.WriteInt32(std::int32_t(m_size));
    for (const auto& [name, param] : Params())
    {
        archive.WriteInt32(std::int32_t(name.size())).WriteRaw(name.data(), name.size());
        archive.WriteObject(param);
    }
}

void SceneObjectParamBlock::Read(CMessageArchive& archive)
{
    Clear();
    // Two readers of one wire form are handed over: Parse works directly on bytes in memory,
    // ReadItems takes the items from the archive one at a time. A change of the form has to reach
    // both.
    archive.ReadSequence(
        1,
        [&](const std::uint8_t* at, std::size_t there, std::size_t)
        { return DescriptionStorage::Parse(*this, at, there); },
        [&](std::size_t) { ReadItems(archive); });
}

void SceneObjectParamBlock::ReadItems(CMessageArchive& archive)
{
    const std::int32_t n = archive.ReadInt32();
    archive.CheckCount(n, kBlockEntryBytes);
    for (std::int32_t i = 0; i < n; ++i)
    {
        const std::string name = archive.ReadString();
        // Names come in order, each read in its place; one that comes
        // twice keeps the last.
        if (m_size == 0 || m_entries[m_size - 1]->first < name)
        {
            // The name sorts after the last one, so the new entry becomes the last.
            SceneObjectParam& param = Entered(name);
            try
            {
                archive.ReadObject(param);
            }
            catch (...)
            {
                // Being the last, the entry is removed by lowering the count. Its destructor ends
                // the keys read so far, while its piece of the arena stays until the block is
                // emptied.
                m_entries[--m_size]->~Entry();
                throw;
            }
        }
        else
        {
            // A name out of order or repeated, as the second FOV in FOV, Hither, FOV. It is read
            // into a parameter with storage of its own, so a failing read leaves the earlier one
            // as it was.
            SceneObjectParam param;
            archive.ReadObject(param);
            Entered(name) = param;
        }
    }
}

// ---- descriptions --------------------------------------------------------------

void SceneObjectDesc::DefineObject(const ParamDefinition* table)
{
    // Parameters of the same name are set back to their default, and others in the block stay.
    // Rows before one that fails have already been entered when the exception leaves.
    for (const ParamDefinition* row = table; row && row->name; ++row)
    {
        MultiValue value;
        if (!DefaultValue(*row, &value))
            throw ESceneException("DefineObject type conversion failed");
        m_block.Set(row->name, value);
        // Has to follow Set, which marks the parameter as not animated.
        if (row->animated)
            m_block.Param(row->name).SetAnimated(true);
    }
}

void SceneObjectDesc::Write(CMessageArchive& archive) const
{
    archive.WriteInt32(m_type);
    archive.WriteString(m_name);
    archive.WriteObject(m_block);
}

std::size_t SceneObjectDesc::WireBytes() const
{
    // The type, the name's length, the name and the block. With an empty name and block this is 4
    // + 4 + 0 + 4 = 12 bytes.
    return 4 + 4 + m_name.size() + m_block.WireBytes();
}

void SceneObjectDesc::Read(CMessageArchive& archive)
{
    // The type is taken as it comes, without a check against the known types. The block empties
    // itself before it reads, so parameters of an earlier description do not remain.
    m_type = archive.ReadInt32();
    archive.ReadString(m_name);
    archive.ReadObject(m_block);
}
} // namespace comm
