// The typed value of a parameter of an object description: a type id and
// its payload. On the wire the int32 type id comes first, then:
//
//   0 Dimension      double, converted as a length
//   1 Scalar         double
//   2 Double         double
//   3 Matrix3D       16 doubles, row after row, converted as a matrix
//   4 Vector3D       3 doubles
//   5 PointArray     int32 n, n times 3 doubles
//   6 TriangleArray  int32 n, n times 3 int32
//   7 Int            int32
//   8 Bool           1 byte
//   9 UInt           int32
//   other            nothing
//
// A new value is a Double of 0.0. Reading a value of another type first
// makes the empty payload of the incoming type; an array read replaces the
// array's content. Copies are deep.
//
// Numbers are held in the value; a matrix, a vector or an array is an
// object of its own, on the heap for a value by itself, in the storage of
// its description (a ValueArena) for the values of a description read or
// copied, so that a description's values cost no allocation each.
#pragma once

#include "hostlink/comm/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace comm
{
/// Bytes of one array element, a matrix and a vector on the wire.
constexpr std::int64_t kPointBytes = 24;
constexpr std::int64_t kTriangleBytes = 12;
constexpr std::size_t kMatrixBytes = 16 * 8;
constexpr std::size_t kVectorBytes = 3 * 8;

/// A matrix's 16 doubles on the wire, row after row, element (3, 3) as it
/// is (the unit support's own conversion) or as 1.
inline void StoreMatrixBytes(std::uint8_t* at, const uniMatrix3D& m, bool lastAsOne)
{
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i)
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j)
            StoreDouble(at + 32 * i + 8 * j, m[i][j]);
    if (lastAsOne)
        StoreDouble(at + 120, 1.0);
}
inline void LoadMatrixBytes(const std::uint8_t* at, uniMatrix3D& m, bool lastAsOne)
{
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i)
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j)
            m[i][j] = LoadDouble(at + 32 * i + 8 * j);
    if (lastAsOne)
        m[3][3] = 1.0;
}

/// Storage handed out in pieces that never move, freed all at once: the
/// parameters, keys, names and value objects of one description.
class ValueArena
{
public:
    ValueArena() = default;
    ~ValueArena() { Free(); }
    ValueArena(ValueArena&& other) noexcept : m_chunk(other.m_chunk) { other.m_chunk = nullptr; }
    ValueArena& operator=(ValueArena&& other) noexcept;
    ValueArena(const ValueArena&) = delete;
    ValueArena& operator=(const ValueArena&) = delete;

    /// `bytes` of storage aligned for any value object.
    void* Allocate(std::size_t bytes)
    {
        bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
        Chunk* c = m_chunk;
        if (c && c->size - c->used >= bytes)
        {
            void* at = reinterpret_cast<std::byte*>(c + 1) + c->used;
            c->used += bytes;
            return at;
        }
        return AllocateAnew(bytes);
    }
    /// The next pieces, `bytes` together, come from one allocation.
    void Reserve(std::size_t bytes);
    /// Every piece goes.
    void Free();
    /// The bytes handed out.
    std::size_t Used() const;

private:
    static constexpr std::size_t kAlign = 8; // doubles, pointers, the objects' tables
    struct alignas(8) Chunk
    {
        Chunk* next;
        std::size_t size, used;
    };
    void* AllocateAnew(std::size_t bytes);
    Chunk* m_chunk = nullptr; // the newest, the older ones after it
};

class MultiValue : public CStreamable
{
public:
    enum Kind : std::int32_t
    {
        Dimension = 0,
        Scalar = 1,
        Double = 2,
        Matrix3D = 3,
        Vector3D = 4,
        PointArray = 5,
        TriangleArray = 6,
        Int = 7,
        Bool = 8,
        UInt = 9,
    };

    MultiValue() : m_type(Double) { m_u.number = 0.0; }
    /// The empty payload of a kind: zero numbers, a zero matrix or vector,
    /// empty arrays; an unknown kind has none.
    explicit MultiValue(std::int32_t kind);
    MultiValue(const MultiValue& other) : MultiValue(other, nullptr) {}
    /// Takes the other's object, or copies it where the other's lies in
    /// the storage of a description.
    MultiValue(MultiValue&& other);
    MultiValue& operator=(const MultiValue& other);
    MultiValue& operator=(MultiValue&& other);
    ~MultiValue() override
    {
        if (m_place != kNone)
            Release();
    }

    static MultiValue OfNumber(std::int32_t kind, double value);
    static MultiValue OfInt(std::int32_t value);
    static MultiValue OfUInt(std::uint32_t value);
    static MultiValue OfBool(bool value);
    static MultiValue OfMatrix(const uniMatrix3D& value);
    static MultiValue OfVector(const uniVector3D& value);
    static MultiValue OfPoints(std::vector<uniPoint3D> value);
    static MultiValue OfTriangles(std::vector<uniTriangle> value);

    std::int32_t Type() const { return m_type; }

    // Setters: the previous payload goes, the new type and value stay.
    void SetFlag(bool value) { *this = OfBool(value); }
    void SetInteger(std::int32_t value) { *this = OfInt(value); }
    void SetDouble(double value) { *this = OfNumber(Double, value); }
    /// Kind 9, the int32 kept as its unsigned 32 bits.
    void SetInteger9(std::int32_t value) { *this = OfUInt(std::uint32_t(value)); }
    /// Changes the type in place: the same kind always; kinds 0, 1 and 2
    /// from each other, from an Int and from a UInt (read unsigned) as a
    /// double. False, leaving the value as it was, for every other pair.
    bool ConvertTo(std::int32_t kind);
    /// The same kind and payload, numbers compared exactly.
    bool operator==(const MultiValue& other) const;

    void Write(CMessageArchive& archive) const override;
    void Read(CMessageArchive& archive) override;

    // Typed access; each throws ESceneException when the kind differs.
    double AsDimension() const;
    double AsDouble() const;
    std::int32_t AsInt() const;
    bool AsBool() const;
    uniMatrix3D* AsMatrix3DPtr();
    const uniMatrix3D* AsMatrix3DPtr() const;
    uniVector3D* AsVector3DPtr();
    const uniVector3D* AsVector3DPtr() const;
    std::vector<uniPoint3D>* AsP3ArrayPtr();
    const std::vector<uniPoint3D>* AsP3ArrayPtr() const;
    std::vector<uniTriangle>* AsI3ArrayPtr();
    const std::vector<uniTriangle>* AsI3ArrayPtr() const;

    /// The bytes of the value on the wire: its type id and payload.
    std::size_t WireBytes() const
    {
        // The fixed sizes of the kinds (0 for the arrays), unknown kinds 4.
        constexpr std::size_t kBytes[] = {12, 12, 12, 4 + kMatrixBytes, 4 + kVectorBytes, 0, 0,
                                          8,  5,  8};
        if (std::uint32_t(m_type) >= std::size(kBytes))
            return 4;
        const std::size_t bytes = kBytes[m_type];
        return bytes ? bytes : ArrayWireBytes();
    }
    /// WireBytes of an array.
    std::size_t ArrayWireBytes() const;
    /// The storage the value's object takes in a ValueArena; 0 for a number.
    std::size_t ArenaBytes() const { return ArenaBytesOf(m_type); }
    static std::size_t ArenaBytesOf(std::int32_t kind)
    {
        constexpr std::size_t kBytes[] = {0,
                                          0,
                                          0,
                                          sizeof(uniMatrix3D),
                                          sizeof(uniVector3D),
                                          sizeof(std::vector<uniPoint3D>),
                                          sizeof(std::vector<uniTriangle>)};
        return std::uint32_t(kind) < std::size(kBytes) ? kBytes[kind] : 0;
    }

private:
    friend class DescriptionStorage;
    /// Where the object of a matrix, vector or array lies.
    enum Place : std::uint8_t
    {
        kNone,  // a number, or a kind without payload
        kHeap,  // owned, freed with the value
        kArena, // in a description's storage: only destroyed
    };
    /// A copy whose object, if any, lies in `arena` (on the heap without).
    MultiValue(const MultiValue& other, ValueArena* arena);
    /// The other's payload copied into a value that holds none.
    void CopyPayload(const MultiValue& other, ValueArena* arena);
    /// The empty payload of a kind, its object in `arena` (or the heap).
    void MakeEmpty(std::int32_t kind, ValueArena* arena);
    /// Frees or destroys the object; the value then holds no payload. A
    /// matrix or vector in a description's storage needs no destruction:
    /// the storage ends it.
    void Release();
    /// Takes the other's fields as they are, leaving it a Double 0.0: the
    /// move of a value inside one description's storage.
    void Relocate(MultiValue& other)
    {
        m_type = other.m_type;
        m_place = other.m_place;
        m_u = other.m_u;
        other.m_type = Double;
        other.m_place = kNone;
        other.m_u.number = 0.0;
    }
    /// The value's type id and payload as they go on the wire, unconverted
    /// but for the unit support's; the end of what it wrote. `at` holds
    /// WireBytes().
    std::uint8_t* Encode(std::uint8_t* at) const;
    /// Takes the value at `at` (its type id and payload, as Read takes them),
    /// its object into `arena`; the end of what it read, or null when the
    /// value does not lie whole before `end`. The value holds no payload
    /// before.
    const std::uint8_t* Decode(const std::uint8_t* at, const std::uint8_t* end, ValueArena* arena);
    template <class T> T* Object() const { return static_cast<T*>(m_u.object); }
    /// The payload of a value of the kind; throws `message` for another.
    template <class T> T* ObjectOf(std::int32_t kind, const char* message) const;

    std::int32_t m_type;
    Place m_place = kNone;
    union Payload
    {
        double number;
        std::int32_t integer;
        std::uint32_t unsignedInteger;
        bool flag;
        void* object;
    } m_u;
};
} // namespace comm
