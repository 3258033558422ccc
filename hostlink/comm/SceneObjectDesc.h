// Neutral descriptions of the objects that the host link exchanges:
// an object type, a name and a block of named parameters, each either one
// value or a set of key frames.
//
// Wire forms:
//   parameter    byte animated; animated: int32 n, n pairs (int32 frame,
//                value) in ascending frame order; static: the value at
//                frame 0
//   block        int32 n, n pairs (string name, parameter) in byte-wise
//                order of the names
//   description  int32 object type, string name, block
//
// Object descriptions, their parameter blocks (in byte order of the names), keyed parameters, typed
// values, the vector and matrix records, the unit factor (1.0 everywhere; a matrix always arrives
// with element (3, 3) equal to 1) and the standard parameter sets of each object type
// (`DefineObject`).
//
// A description is flat: its block's parameters, their names, keys and the
// objects of their values lie in one storage of the block, made in one
// allocation when a description is read or copied. A description whose
// bytes lie in one chunk of the message is read and written in place, in
// one pass over them; one over the end of a chunk, or one the wire holds in
// an unusual form (names or frames out of order or twice, a zero in a
// name), item by item, with the same result.
#pragma once

#include "hostlink/comm/MultiValue.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace comm
{
// The least bytes of a record on the wire, which bound counts read.
constexpr std::int64_t kKeyBytes = 8;        // frame, type id
constexpr std::int64_t kBlockEntryBytes = 9; // empty name, parameter

/// Object types; their display names are shown to users.
enum ObjectType : std::int32_t
{
    kUndefinedObject = 0,
    kAllObjects = 1,
    kAllKnownObjects = 2,
    kCamera = 3,
    kOmniLight = 4,
    kSpotlight = 5,
    kParallelLight = 6,
    kMesh = 7,
    kBoundingBox = 8,
    kViewport = 9,
    kNullObject = 10,
};

/// "Camera", "Omni light", ...; "Unknown object type" for other ids.
const char* ObjectTypeName(std::int32_t type);

/// The keys of a parameter: frames in ascending order, each with its value,
/// side by side in the storage of the parameter or of its block, with the
/// lookups of an ordered map. Adding or removing a key moves the keys
/// after it: iterators and references into them stay valid only until then.
class KeyFrames
{
public:
    using value_type = std::pair<std::int32_t, MultiValue>;
    using iterator = value_type*;
    using const_iterator = const value_type*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    KeyFrames(const KeyFrames&) = delete;
    KeyFrames& operator=(const KeyFrames&) = delete;
    /// These keys in place of all: a frame given twice keeps its first.
    KeyFrames& operator=(std::initializer_list<value_type> keys);
    ~KeyFrames() { clear(); }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    iterator begin() { return m_keys; }
    iterator end() { return m_keys + m_size; }
    const_iterator begin() const { return m_keys; }
    const_iterator end() const { return m_keys + m_size; }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    /// The first key at or after the frame, after it, at it (or end()).
    const_iterator lower_bound(std::int32_t frame) const;
    const_iterator upper_bound(std::int32_t frame) const;
    const_iterator find(std::int32_t frame) const;
    iterator lower_bound(std::int32_t frame)
    {
        return Mutable(std::as_const(*this).lower_bound(frame));
    }
    iterator upper_bound(std::int32_t frame)
    {
        return Mutable(std::as_const(*this).upper_bound(frame));
    }
    iterator find(std::int32_t frame) { return Mutable(std::as_const(*this).find(frame)); }
    std::size_t count(std::int32_t frame) const { return find(frame) != end() ? 1 : 0; }
    /// The value at the frame; throws std::out_of_range without one.
    MultiValue& at(std::int32_t frame);
    const MultiValue& at(std::int32_t frame) const;
    /// The value at the frame, made a Double of 0.0 when missing.
    MultiValue& operator[](std::int32_t frame);

    /// A key of the value at the frame, unless the frame has one. The value
    /// may be one of these keys' own.
    template <class V> std::pair<iterator, bool> emplace(std::int32_t frame, V&& value)
    {
        const_iterator at = lower_bound(frame);
        if (at != end() && at->first == frame)
            return {Mutable(at), false};
        if constexpr (std::is_same_v<std::decay_t<V>, MultiValue>)
            if (Holds(&value))
            {
                MultiValue copy(value); // the keys may move
                iterator made = Insert(at, frame);
                made->second = std::move(copy);
                return {made, true};
            }
        iterator made = Insert(at, frame);
        made->second = std::forward<V>(value);
        return {made, true};
    }
    /// The same, looking first at the place `hint`.
    template <class V> iterator emplace_hint(const_iterator hint, std::int32_t frame, V&& value)
    {
        return emplace(frame, std::forward<V>(value)).first;
    }
    iterator erase(const_iterator key);
    std::size_t erase(std::int32_t frame);
    void clear();

private:
    friend class SceneObjectParam;
    friend class SceneObjectParamBlock;
    friend class DescriptionStorage;
    explicit KeyFrames(ValueArena* arena) : m_arena(arena) {}
    iterator Mutable(const_iterator at) { return m_keys + (at - m_keys); }
    /// Whether the value lies among these keys.
    bool Holds(const MultiValue* value) const
    {
        const auto p = reinterpret_cast<std::uintptr_t>(value);
        const auto first = reinterpret_cast<std::uintptr_t>(m_keys);
        return p >= first && p < first + m_capacity * sizeof(value_type);
    }
    /// A key of a Double 0.0 at the frame before `at`, which keeps the order.
    iterator Insert(const_iterator at, std::int32_t frame);
    /// Room for `n` keys; the keys move into it.
    void Grow(std::size_t n);
    /// The other's keys in place of these, their objects in this storage.
    void Assign(const KeyFrames& other);

    value_type* m_keys = nullptr;
    std::uint32_t m_size = 0, m_capacity = 0;
    ValueArena* m_arena; // where the keys and their objects lie
};

class SceneObjectParam : public CStreamable
{
public:
    SceneObjectParam() : m_values(&m_own) {}
    explicit SceneObjectParam(bool animated) : m_animated(animated), m_values(&m_own) {}
    /// A parameter of its own with the other's keys.
    SceneObjectParam(const SceneObjectParam& other);
    SceneObjectParam(SceneObjectParam&& other);
    /// The other's flag and keys; the keys stay where this one's lie (in
    /// its block, for a parameter of a block).
    SceneObjectParam& operator=(const SceneObjectParam& other);
    SceneObjectParam& operator=(SceneObjectParam&& other);
    ~SceneObjectParam() override = default;

    bool IsAnimated() const { return m_animated; }
    void SetAnimated(bool animated) { m_animated = animated; }

    /// The value at a frame, made as a Double of 0.0 when missing. A static
    /// parameter keeps its one value at frame 0.
    MultiValue& ValueAt(std::int32_t frame) { return m_values[frame]; }
    /// The value that holds at a frame, adding nothing: the key at the
    /// frame, else the nearest key before it, else the first key (also for
    /// frames of 0 and less). Throws "Invalid frame index" when there is no
    /// key.
    const MultiValue& ValueForFrame(std::int32_t frame) const;

    const KeyFrames& Values() const { return m_values; }
    KeyFrames& Values() { return m_values; }

    /// A static parameter without a value gets a Double of 0.0 at frame 0,
    /// which is what is written.
    void Write(CMessageArchive& archive) const override;
    void Read(CMessageArchive& archive) override;
    /// The bytes Write puts.
    std::size_t WireBytes() const;

private:
    friend class SceneObjectParamBlock;
    friend class DescriptionStorage;
    bool OwnsKeys() const { return m_values.m_arena == &m_own; }

    bool m_animated = false;
    ValueArena m_own; // the keys of a parameter outside a block
    mutable KeyFrames m_values;
};

/// Named parameters in the byte-wise order of their names. The parameters,
/// their names, keys and value objects lie in one storage of the block; a
/// parameter keeps its place there while the block holds it.
class SceneObjectParamBlock : public CStreamable
{
public:
    using Entry = std::pair<std::string_view, SceneObjectParam>;
    /// The block's entries in order; each gives its name and parameter.
    class Entries
    {
    public:
        class iterator
        {
        public:
            using value_type = Entry;
            using difference_type = std::ptrdiff_t;
            using reference = const Entry&;
            using pointer = const Entry*;
            using iterator_category = std::forward_iterator_tag;
            iterator() = default;
            explicit iterator(Entry* const* at) : m_at(at) {}
            const Entry& operator*() const { return **m_at; }
            const Entry* operator->() const { return *m_at; }
            iterator& operator++()
            {
                ++m_at;
                return *this;
            }
            iterator operator++(int)
            {
                iterator was = *this;
                ++m_at;
                return was;
            }
            bool operator==(const iterator& other) const { return m_at == other.m_at; }

        private:
            Entry* const* m_at = nullptr;
        };
        iterator begin() const { return iterator(m_begin); }
        iterator end() const { return iterator(m_end); }
        std::size_t size() const { return std::size_t(m_end - m_begin); }
        bool empty() const { return m_begin == m_end; }

    private:
        friend class SceneObjectParamBlock;
        Entries(Entry* const* b, Entry* const* e) : m_begin(b), m_end(e) {}
        Entry* const* m_begin;
        Entry* const* m_end;
    };

    SceneObjectParamBlock() = default;
    SceneObjectParamBlock(const SceneObjectParamBlock& other);
    SceneObjectParamBlock(SceneObjectParamBlock&& other) noexcept;
    SceneObjectParamBlock& operator=(const SceneObjectParamBlock& other);
    SceneObjectParamBlock& operator=(SceneObjectParamBlock&& other) noexcept;
    ~SceneObjectParamBlock() override { Destroy(); }

    void Clear();
    /// A static parameter holding the value; replaces what the name held.
    void Set(std::string_view name, const MultiValue& value);
    void Set(std::string_view name, const SceneObjectParam& param);
    /// Throws "<name> :: Parameter not found" for a name the block lacks.
    SceneObjectParam& Param(std::string_view name);
    const SceneObjectParam& Param(std::string_view name) const;
    const SceneObjectParam* Find(std::string_view name) const;
    SceneObjectParam* Find(std::string_view name);

    Entries Params() const { return Entries(m_entries, m_entries + m_size); }
    std::size_t Size() const { return m_size; }

    void Write(CMessageArchive& archive) const override;
    void Read(CMessageArchive& archive) override;
    /// The bytes Write puts.
    std::size_t WireBytes() const;

private:
    friend class DescriptionStorage;
    /// The entry of the name, made (a static parameter without keys) in its
    /// place when the block has none.
    SceneObjectParam& Entered(std::string_view name);
    /// Read item by item, with every check.
    void ReadItems(CMessageArchive& archive);
    /// The place of the first name not before `name`.
    std::size_t LowerBound(std::string_view name) const;
    /// The parameter of the name, or null, changing nothing.
    SceneObjectParam* Lookup(std::string_view name) const;
    /// The parameters and their storage go.
    void Destroy();
    /// Another block's parameters taken over with their storage.
    void Take(SceneObjectParamBlock& other);

    Entry** m_entries = nullptr; // in order of their names
    std::uint32_t m_size = 0, m_capacity = 0;
    /// Set by reading and copying where no value holds anything beyond the
    /// storage, and cleared by any access that may change a value: the
    /// block then goes without a walk over its values. Threads reading a
    /// block through such an access may clear it at once.
    std::atomic<bool> m_plain{false};
    ValueArena m_arena;
};

/// One row of the standard parameters of an object type; a table ends
/// with a row without a name.
struct ParamDefinition
{
    const char* name;
    bool animated;
    std::int32_t kind;
    double byDefault;
};

/// The standard parameters of an object type, or null for a type without.
const ParamDefinition* DefinitionOf(std::int32_t objectType);

class SceneObjectDesc : public CStreamable
{
public:
    SceneObjectDesc() = default;
    explicit SceneObjectDesc(std::int32_t type, std::string name = std::string())
        : m_type(type), m_name(std::move(name))
    {
    }

    std::int32_t Type() const { return m_type; }
    void SetType(std::int32_t type) { m_type = type; }
    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    SceneObjectParamBlock& Block() { return m_block; }
    const SceneObjectParamBlock& Block() const { return m_block; }

    /// The display name of its type.
    std::string TypeName() const { return ObjectTypeName(m_type); }

    /// Sets the parameters of a definition table with their defaults,
    /// replacing those of the same names; the rows before a row whose kind
    /// cannot take a number stay set when it throws "DefineObject type
    /// conversion failed".
    void DefineObject(const ParamDefinition* table);
    /// The standard parameters of the description's own type.
    void DefineObject() { DefineObject(DefinitionOf(m_type)); }

    void SetParam(std::string_view name, const MultiValue& value) { m_block.Set(name, value); }
    void SetParam(std::string_view name, const SceneObjectParam& param)
    {
        m_block.Set(name, param);
    }

    void Write(CMessageArchive& archive) const override;
    void Read(CMessageArchive& archive) override;
    /// The bytes Write puts.
    std::size_t WireBytes() const;

private:
    std::int32_t m_type = kUndefinedObject;
    std::string m_name;
    SceneObjectParamBlock m_block;
};
} // namespace comm
