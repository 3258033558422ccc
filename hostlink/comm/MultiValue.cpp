// Typed values of object descriptions.
#include "hostlink/comm/MultiValue.h"

#include "hostlink/comm/SceneException.h"
#include "hostlink/comm/StorageStore.h"
#include "hostlink/comm/UnitSupport.h"

#include <algorithm>
#include <new>
#include <utility>

namespace comm
{
// ---- storage ----------------------------------------------------------------------

namespace
{
/// The first chunk of an arena that was not told what it holds.
constexpr std::size_t kFirstChunk = 1024;

/// The chunks of arenas let go, kept by size (multiples of kStep up to
/// kLargest) for the next arenas: a description read or copied then takes
/// no allocation. `gArenasDrain` frees them when the program or module ends.
constexpr std::size_t kStep = 512;
// Sizes up to kLargest fall into 16384 / 512 = 32 classes. A chunk of `size` bytes belongs to
// class size / kStep - 1, so 512 is class 0 and 16384 is class 31; Reserve and Free must compute
// it alike.
constexpr std::size_t kLargest = 16384;
constexpr std::size_t kMostKept = 8u << 20;
// constinit has the store ready before any dynamic initializer runs, so an arena used by another
// static object's constructor finds it usable.
constinit StorageStore<kLargest / kStep> gArenas(kMostKept);

struct ArenasDrain
{
    ~ArenasDrain()
    {
        // Chunks are raw memory from `::operator new` and Free has already ended their Chunk
        // header, so the matching `::operator delete` is all that is left to do.
        gArenas.Drain([](void* chunk) { ::operator delete(chunk); });
    }
} gArenasDrain;

/// The bytes a chunk of at least `n` bytes is made with.
std::size_t ChunkBytes(std::size_t n)
{
    // Rounds up to a step so that chunks of nearly the same size can stand in for each other: 1040
    // becomes 1551 / 512 * 512 = 1536. Above kLargest the size stays exact, since such a chunk is
    // not kept.
    return n <= kLargest ? (n + kStep - 1) / kStep * kStep : n;
}
} // namespace

// Takes over the whole chain of chunks, so objects in `other` keep their addresses. Objects that
// lay in this arena lose their memory here and must have been released before.
ValueArena& ValueArena::operator=(ValueArena&& other) noexcept
{
    if (this != &other)
    {
        Free();
        m_chunk = other.m_chunk;
        other.m_chunk = nullptr;
    }
    return *this;
}

// Makes sure the newest chunk has `bytes` free. Only that chunk is looked at: when it is too full,
// a new one goes in front of it and its unused rest stays unused. Older chunks are neither moved
// nor grown, so pointers into them remain valid.
void ValueArena::Reserve(std::size_t bytes)
{
    Chunk* c = m_chunk;
    if (c && c->size - c->used >= bytes)
        return;
    const std::size_t size = ChunkBytes(sizeof(Chunk) + bytes);
    // The size test comes first because a larger size would give a class index past the end of the
    // store.
    void* raw = size <= kLargest ? gArenas.Take(size / kStep - 1, size) : nullptr;
    if (!raw)
        raw = ::operator new(size);
    // The new chunk links to the former newest one. Its `size` counts only the room behind the
    // header, including what rounding added.
    m_chunk = new (raw) Chunk{m_chunk, size - sizeof(Chunk), 0};
}

void* ValueArena::AllocateAnew(std::size_t bytes)
{
    // Each chunk at least doubles what the arena held.
    std::size_t held = 0;
    for (const Chunk* c = m_chunk; c; c = c->next)
        held += c->size;
    // Example: an empty arena asked for 40 bytes reserves 1024, which with the header rounds up to
    // a 1536-byte chunk. Once that is full, `held` is 1536 less the header, so the next chunk
    // comes to 1536 again and the room has doubled. A single request larger than both still gets
    // its full size.
    Reserve(std::max({bytes, held, kFirstChunk}));
    return Allocate(bytes);
}

std::size_t ValueArena::Used() const
{
    std::size_t used = 0;
    for (const Chunk* c = m_chunk; c; c = c->next)
        used += c->used;
    return used;
}

// Gives back the memory only; no destructor of an object in the arena runs. A MultiValue whose
// array lies here must be released first, as its vector owns a heap buffer of its own and Release
// has to reach the vector through this memory.
void ValueArena::Free()
{
    for (Chunk* c = m_chunk; c;)
    {
        Chunk* next = c->next;
        // Restores the full size Reserve allocated. Up to kLargest it is a multiple of kStep, so
        // the chunk returns to the class it is taken from.
        const std::size_t size = sizeof(Chunk) + c->size;
        c->~Chunk();
        // A chunk goes to the heap when it is too large to be kept or when the store declines it.
        if (size > kLargest || !gArenas.Keep(c, size / kStep - 1, size))
            ::operator delete(static_cast<void*>(c));
        c = next;
    }
    m_chunk = nullptr;
}

// ---- values --------------------------------------------------------------------------

namespace
{
// Builds a payload object in the arena, or on the heap when `arena` is null. The result is
// untyped, so the caller must record the kind and the place that let Release destroy it correctly.
template <class T, class... Args> void* Make(ValueArena* arena, Args&&... args)
{
    if (arena)
        return new (arena->Allocate(sizeof(T))) T(std::forward<Args>(args)...);
    return new T(std::forward<Args>(args)...);
}
} // namespace

// Sets kind, place and an empty payload without looking at what the value held. A value that may
// own an object must go through Release first, or that object is lost.
void MultiValue::MakeEmpty(std::int32_t kind, ValueArena* arena)
{
    m_type = kind;
    m_place = arena ? kArena : kHeap;
    switch (kind)
    {
    case Matrix3D:
        m_u.object = Make<uniMatrix3D>(arena);
        return;
    case Vector3D:
        m_u.object = Make<uniVector3D>(arena);
        return;
    case PointArray:
        m_u.object = Make<std::vector<uniPoint3D>>(arena);
        return;
    case TriangleArray:
        m_u.object = Make<std::vector<uniTriangle>>(arena);
        return;
    default:
        break;
    }
    // Numbers and kinds without a payload: all bits zero is 0, 0.0, false.
    m_place = kNone;
    // The place is back to kNone because the number lies in the union itself; Release then has
    // nothing to destroy, whatever the arena argument was.
    m_u.number = 0.0;
}

// Destroys an object payload according to where it lies. The kind stays as it was while the
// pointer is gone, so a caller that goes on using the value must give it a new payload at once, as
// Read does with MakeEmpty.
void MultiValue::Release()
{
    if (m_place == kNone)
        return;
    const bool heap = m_place == kHeap;
    switch (m_type)
    {
    case Matrix3D:
        // In an arena nothing is done for a matrix or a vector: their bytes go back with the
        // arena's chunks.
        if (heap)
            delete Object<uniMatrix3D>();
        break;
    case Vector3D:
        if (heap)
            delete Object<uniVector3D>();
        break;
    case PointArray:
        // An array needs its destructor even in an arena, since only the vector object lies there
        // and its elements are on the heap.
        heap ? delete Object<std::vector<uniPoint3D>>()
             : Object<std::vector<uniPoint3D>>()->~vector();
        break;
    case TriangleArray:
        heap ? delete Object<std::vector<uniTriangle>>()
             : Object<std::vector<uniTriangle>>()->~vector();
        break;
    default:
        break;
    }
    // With the place at kNone a second Release does nothing.
    m_place = kNone;
    m_u.number = 0.0;
}

MultiValue::MultiValue(std::int32_t kind)
{
    MakeEmpty(kind, nullptr);
}

MultiValue::MultiValue(const MultiValue& other, ValueArena* arena)
{
    CopyPayload(other, arena);
}

// Fills a value that owns nothing yet; like MakeEmpty it does not release an old payload.
void MultiValue::CopyPayload(const MultiValue& other, ValueArena* arena)
{
    m_type = other.m_type;
    // The place follows the destination: a heap value copied with an arena lands in the arena, and
    // an arena value copied without one lands on the heap. A payload held in the union stays there
    // either way.
    m_place = other.m_place == kNone ? kNone : arena ? kArena : kHeap;
    // A value without an object is sent to the default branch by -1, whatever its kind, and its
    // union is copied whole. The object branches thus run only when there is an object to read.
    switch (other.m_place == kNone ? -1 : m_type)
    {
    case Matrix3D:
        m_u.object = Make<uniMatrix3D>(arena, *other.Object<uniMatrix3D>());
        break;
    case Vector3D:
        m_u.object = Make<uniVector3D>(arena, *other.Object<uniVector3D>());
        break;
    case PointArray:
        m_u.object = Make<std::vector<uniPoint3D>>(arena, *other.Object<std::vector<uniPoint3D>>());
        break;
    case TriangleArray:
        m_u.object =
            Make<std::vector<uniTriangle>>(arena, *other.Object<std::vector<uniTriangle>>());
        break;
    default:
        m_u = other.m_u;
        break;
    }
}

// An object in an arena belongs to that arena's memory and cannot be handed over, so it is copied
// to the heap and `other` keeps its own. The new value therefore does not depend on how long the
// arena lives.
MultiValue::MultiValue(MultiValue&& other)
{
    if (other.m_place == kArena)
        CopyPayload(other, nullptr);
    else
    {
        m_type = Double;
        Relocate(other);
    }
}

MultiValue& MultiValue::operator=(const MultiValue& other)
{
    // Assigning to itself must stop here; further down the value would be copied and rebuilt for
    // nothing.
    if (this == &other)
        return *this;
    // An object of the same kind takes the other's in place, wherever it lies.
    if (m_type == other.m_type && m_place != kNone && other.m_place != kNone)
    {
        // Assigning in place keeps pointers from the As...Ptr methods valid, leaves an arena
        // object in its arena and lets a vector reuse its capacity.
        switch (m_type)
        {
        case Matrix3D:
            *Object<uniMatrix3D>() = *other.Object<uniMatrix3D>();
            return *this;
        case Vector3D:
            *Object<uniVector3D>() = *other.Object<uniVector3D>();
            return *this;
        case PointArray:
            *Object<std::vector<uniPoint3D>>() = *other.Object<std::vector<uniPoint3D>>();
            return *this;
        case TriangleArray:
            *Object<std::vector<uniTriangle>>() = *other.Object<std::vector<uniTriangle>>();
            return *this;
        default:
            break;
        }
    }
    // The copy is made before Release, so an allocation that fails leaves this value as it was.
    // The new payload lies on the heap even if the old one lay in an arena.
    MultiValue copy(other, nullptr);
    Release();
    Relocate(copy);
    return *this;
}

MultiValue& MultiValue::operator=(MultiValue&& other)
{
    if (this == &other)
        return *this;
    // As in the move constructor, an arena payload is copied rather than taken, and `other` keeps
    // it.
    if (other.m_place == kArena)
        return *this = static_cast<const MultiValue&>(other);
    Release();
    Relocate(other);
    return *this;
}

// Kinds must match before contents count: Int 2 and Double 2.0 differ. Numbers are compared
// exactly, without tolerance, so a NaN does not even equal itself.
bool MultiValue::operator==(const MultiValue& other) const
{
    if (m_type != other.m_type)
        return false;
    switch (m_type)
    {
    case Dimension:
    case Scalar:
    case Double:
        return m_u.number == other.m_u.number;
    case Matrix3D:
        return *Object<uniMatrix3D>() == *other.Object<uniMatrix3D>();
    case Vector3D:
        return *Object<uniVector3D>() == *other.Object<uniVector3D>();
    case PointArray:
        return *Object<std::vector<uniPoint3D>>() == *other.Object<std::vector<uniPoint3D>>();
    case TriangleArray:
        return *Object<std::vector<uniTriangle>>() == *other.Object<std::vector<uniTriangle>>();
    case Int:
        return m_u.integer == other.m_u.integer;
    case Bool:
        return m_u.flag == other.m_u.flag;
    case UInt:
        return m_u.unsignedInteger == other.m_u.unsignedInteger;
    default:
        // Kinds without a payload are equal as soon as their type numbers are.
        return true;
    }
}

// Changes the value to one of the three kinds held as a double, from one of them or from Int or
// UInt. Asking for the kind it already has succeeds for every kind. On false the value is
// unchanged.
bool MultiValue::ConvertTo(std::int32_t kind)
{
    if (kind == m_type)
        return true;
    const bool toNumber = kind == Dimension || kind == Scalar || kind == Double;
    if (!toNumber)
        return false;
    // Only the label changes. A Double 2.5 turned into a Dimension still holds 2.5, but from then
    // on Encode passes it through ConvertLength.
    if (m_type == Dimension || m_type == Scalar || m_type == Double)
        m_type = kind;
    else if (m_type == Int)
        *this = OfNumber(kind, double(m_u.integer));
    else if (m_type == UInt)
        *this = OfNumber(kind, double(m_u.unsignedInteger));
    else
        return false;
    return true;
}

// `kind` must be Dimension, Scalar or Double: for an object kind the number would overwrite the
// pointer that MakeEmpty put into the union.
MultiValue MultiValue::OfNumber(std::int32_t kind, double value)
{
    MultiValue v(kind);
    v.m_u.number = value;
    return v;
}

MultiValue MultiValue::OfInt(std::int32_t value)
{
    MultiValue v(Int);
    v.m_u.integer = value;
    return v;
}

MultiValue MultiValue::OfUInt(std::uint32_t value)
{
    MultiValue v(UInt);
    v.m_u.unsignedInteger = value;
    return v;
}

MultiValue MultiValue::OfBool(bool value)
{
    MultiValue v(Bool);
    v.m_u.flag = value;
    return v;
}

MultiValue MultiValue::OfMatrix(const uniMatrix3D& value)
{
    MultiValue v(Matrix3D);
    *v.Object<uniMatrix3D>() = value;
    return v;
}

MultiValue MultiValue::OfVector(const uniVector3D& value)
{
    MultiValue v(Vector3D);
    *v.Object<uniVector3D>() = value;
    return v;
}

// The vector comes by value and is moved in, so a caller that passes a temporary or std::move
// copies no elements.
MultiValue MultiValue::OfPoints(std::vector<uniPoint3D> value)
{
    MultiValue v(PointArray);
    *v.Object<std::vector<uniPoint3D>>() = std::move(value);
    return v;
}

MultiValue MultiValue::OfTriangles(std::vector<uniTriangle> value)
{
    MultiValue v(TriangleArray);
    *v.Object<std::vector<uniTriangle>>() = std::move(value);
    return v;
}

// The 8 bytes are the type word and the count. Two points of three doubles take 8 + 2 * 24 = 56
// bytes, two triangles of three int32 take 8 + 2 * 12 = 32. Any kind but PointArray is read as a
// triangle array, so the caller must have checked the kind.
std::size_t MultiValue::ArrayWireBytes() const
{
    if (m_type == PointArray)
        return 8 + Object<std::vector<uniPoint3D>>()->size() * std::size_t(kPointBytes);
    return 8 + Object<std::vector<uniTriangle>>()->size() * std::size_t(kTriangleBytes);
}

// Puts the type word and the payload at `at` and returns the position behind them. Nothing is
// checked against an end: the caller must provide room for the whole value.
std::uint8_t* MultiValue::Encode(std::uint8_t* at) const
{
    StoreInt32(at, m_type);
    at += 4;
    switch (m_type)
    {
    case Dimension:
        // `false` is the direction used for writing; Decode and Read pass `true`. Only Dimension
        // and Matrix3D go through unit support, while vectors, points and plain numbers travel as
        // they are.
        StoreDouble(at, ConvertLength(m_u.number, false));
        return at + 8;
    case Scalar:
    case Double:
        StoreDouble(at, m_u.number);
        return at + 8;
    case Matrix3D:
    {
        const uniMatrix3D& m = *Object<uniMatrix3D>();
        // The last argument of StoreMatrixBytes is false exactly when the matrix is converted, the
        // same pairing Decode uses for LoadMatrixBytes.
        if (SUSSupport::Instance())
            StoreMatrixBytes(at, ConvertMatrix(m, false), false);
        else
            StoreMatrixBytes(at, m, true);
        return at + kMatrixBytes;
    }
    case Vector3D:
    {
        const uniVector3D& v = *Object<uniVector3D>();
        for (int i = 0; i < 3; ++i)
            StoreDouble(at + 8 * i, v[i]);
        return at + kVectorBytes;
    }
    case PointArray:
    {
        const auto& points = *Object<std::vector<uniPoint3D>>();
        StoreInt32(at, std::int32_t(points.size()));
        at += 4;
        for (const uniPoint3D& p : points)
            for (int k = 0; k < 3; ++k, at += 8)
                StoreDouble(at, p[k]);
        return at;
    }
    case TriangleArray:
    {
        const auto& triangles = *Object<std::vector<uniTriangle>>();
        StoreInt32(at, std::int32_t(triangles.size()));
        at += 4;
        for (const uniTriangle& t : triangles)
            for (int k = 0; k < 3; ++k, at += 4)
                StoreInt32(at, std::int32_t(t[k]));
        return at;
    }
    case Int:
        StoreInt32(at, m_u.integer);
        return at + 4;
    case Bool:
        *at = m_u.flag ? 1 : 0;
        // A flag takes a single byte, so a Bool value is 5 bytes long and what follows it may be
        // unaligned.
        return at + 1;
    case UInt:
        StoreUInt32(at, m_u.unsignedInteger);
        return at + 4;
    default:
        return at;
    }
}

// Takes one value from the bytes up to `end` and returns the position behind it, or null when they
// do not hold it whole. It must be called on a value that owns no object, because MakeEmpty would
// drop one without freeing it. Read is the counterpart that works through an archive and throws
// instead.
const std::uint8_t* MultiValue::Decode(const std::uint8_t* at, const std::uint8_t* end,
                                       ValueArena* arena)
{
    // The value keeps its Double of 0.0 until its payload is whole.
    if (end - at < 4)
        return nullptr;
    const std::int32_t type = LoadInt32(at);
    at += 4;
    const std::size_t left = std::size_t(end - at);
    switch (type)
    {
    case Dimension:
    case Scalar:
    case Double:
        if (left < 8)
            return nullptr;
        // The number is stored while the kind is still Double; the kind follows at the end, once
        // the payload is known to be there.
        m_u.number = type == Dimension ? ConvertLength(LoadDouble(at), true) : LoadDouble(at);
        at += 8;
        break;
    case Matrix3D:
    {
        // The length is checked before MakeEmpty, so a refused matrix costs no allocation and
        // leaves the value untouched.
        if (left < kMatrixBytes)
            return nullptr;
        MakeEmpty(type, arena);
        uniMatrix3D& m = *Object<uniMatrix3D>();
        // With unit support every element is converted, as read item by item.
        const bool converted = SUSSupport::Instance() != nullptr;
        LoadMatrixBytes(at, m, !converted);
        if (converted)
            m = ConvertMatrix(m, true);
        return at + kMatrixBytes;
    }
    case Vector3D:
    {
        if (left < kVectorBytes)
            return nullptr;
        MakeEmpty(type, arena);
        uniVector3D& v = *Object<uniVector3D>();
        for (int i = 0; i < 3; ++i)
            v[i] = LoadDouble(at + 8 * i);
        return at + kVectorBytes;
    }
    case PointArray:
    case TriangleArray:
    {
        const bool points = type == PointArray;
        const std::size_t each = std::size_t(points ? kPointBytes : kTriangleBytes);
        // The count word must be there before it is read, and dividing the bytes left avoids an
        // overflow in count * each. With 64 bytes left, (64 - 4) / 24 = 2 points fit, so a count
        // of 3 is refused.
        if (left < 4 || LoadInt32(at) < 0 || std::size_t(LoadInt32(at)) > (left - 4) / each)
            return nullptr;
        const std::size_t n = std::size_t(LoadInt32(at));
        at += 4;
        MakeEmpty(type, arena);
        if (points)
        {
            auto& array = *Object<std::vector<uniPoint3D>>();
            // The count was checked against the bytes at hand, so the array cannot be made larger
            // than they can fill. Its elements lie on the heap even when the vector itself is in
            // the arena.
            array.resize(n);
            for (uniPoint3D& p : array)
                for (int k = 0; k < 3; ++k, at += 8)
                    p[k] = LoadDouble(at);
        }
        else
        {
            auto& array = *Object<std::vector<uniTriangle>>();
            array.resize(n);
            for (uniTriangle& t : array)
                for (int k = 0; k < 3; ++k, at += 4)
                    t[k] = int(LoadInt32(at));
        }
        return at;
    }
    case Int:
        if (left < 4)
            return nullptr;
        m_u.integer = LoadInt32(at);
        at += 4;
        break;
    case UInt:
        if (left < 4)
            return nullptr;
        m_u.unsignedInteger = LoadUInt32(at);
        at += 4;
        break;
    case Bool:
        if (left < 1)
            return nullptr;
        m_u.flag = *at++ != 0;
        break;
    // A kind without a payload, or a type number not listed here, uses up its type word only; the
    // next item is expected right behind it.
    default:
        break;
    }
    // Reached by the kinds held in the union only; the object kinds got their type from MakeEmpty
    // and have returned already.
    m_type = type;
    return at;
}

void MultiValue::Write(CMessageArchive& archive) const
{
    switch (m_type)
    {
    case PointArray:
    {
        // Arrays go out in records, however long they are.
        const auto& points = *Object<std::vector<uniPoint3D>>();
        archive.WriteInt32(m_type).WriteInt32(std::int32_t(points.size()));
        // Record by record, an array longer than a chunk needs no second buffer of its full size;
        // at most one record at a time goes through a copy.
        archive.WriteRecords(points.size(), kPointBytes,
                             [&](std::uint8_t* at, std::size_t i)
                             {
                                 for (int k = 0; k < 3; ++k)
                                     StoreDouble(at + 8 * k, points[i][k]);
                             });
        break;
    }
    case TriangleArray:
    {
        const auto& triangles = *Object<std::vector<uniTriangle>>();
        archive.WriteInt32(m_type).WriteInt32(std::int32_t(triangles.size()));
        archive.WriteRecords(triangles.size(), kTriangleBytes,
                             [&](std::uint8_t* at, std::size_t i)
                             {
                                 for (int k = 0; k < 3; ++k)
                                     StoreInt32(at + 4 * k, std::int32_t(triangles[i][k]));
                             });
        break;
    }
    default:
        // WriteInPlace commits exactly WireBytes() bytes, so that must equal what Encode puts for
        // every kind that gets here. A new kind has to be added to both.
        archive.WriteInPlace(WireBytes(), [&](std::uint8_t* at) { Encode(at); });
        break;
    }
}

// Reads the value item by item and throws ESceneException when the message is too short. By then
// the value already has the new kind and may hold empty or partly read contents.
void MultiValue::Read(CMessageArchive& archive)
{
    const std::int32_t type = archive.ReadInt32();
    // When the kind stays the same, the object is kept where it lies and a vector can reuse its
    // capacity. Otherwise the new object goes on the heap, even if the old one was in an arena.
    if (type != m_type)
    {
        Release();
        MakeEmpty(type, nullptr);
    }
    switch (m_type)
    {
    case Dimension:
        m_u.number = ConvertLength(archive.ReadDouble(), true);
        break;
    case Scalar:
    case Double:
        m_u.number = archive.ReadDouble();
        break;
    case Matrix3D:
    {
        uniMatrix3D& m = *Object<uniMatrix3D>();
        if (SUSSupport::Instance())
        {
            // The matrix is read whole into a local one first, so `m` changes only after the read
            // has succeeded.
            uniMatrix3D read;
            archive.ReadObject(read);
            m = ConvertMatrix(read, true);
        }
        else
            archive.ReadInPlace(kMatrixBytes,
                                [&](const std::uint8_t* at) { LoadMatrixBytes(at, m, true); });
        break;
    }
    case Vector3D:
    {
        uniVector3D& v = *Object<uniVector3D>();
        archive.ReadInPlace(kVectorBytes,
                            [&](const std::uint8_t* at)
                            {
                                for (int i = 0; i < 3; ++i)
                                    v[i] = LoadDouble(at + 8 * i);
                            });
        break;
    }
    case PointArray:
    {
        const std::int32_t n = archive.ReadInt32();
        // Must come before the vector is sized: a count of 1000 points with 100 bytes left throws
        // here instead of allocating 24000 bytes.
        archive.CheckCount(n, kPointBytes);
        auto& points = *Object<std::vector<uniPoint3D>>();
        points.assign(std::size_t(n), uniPoint3D());
        archive.ReadRecords(points.size(), kPointBytes,
                            [&](const std::uint8_t* at, std::size_t i)
                            {
                                for (int k = 0; k < 3; ++k)
                                    points[i][k] = LoadDouble(at + 8 * k);
                            });
        break;
    }
    case TriangleArray:
    {
        const std::int32_t n = archive.ReadInt32();
        // The same check as for points, with the smaller size of a triangle.
        archive.CheckCount(n, kTriangleBytes);
        auto& triangles = *Object<std::vector<uniTriangle>>();
        triangles.assign(std::size_t(n), uniTriangle());
        archive.ReadRecords(triangles.size(), kTriangleBytes,
                            [&](const std::uint8_t* at, std::size_t i)
                            {
                                for (int k = 0; k < 3; ++k)
                                    triangles[i][k] = int(LoadInt32(at + 4 * k));
                            });
        break;
    }
    case Int:
        m_u.integer = archive.ReadInt32();
        break;
    case Bool:
        m_u.flag = archive.ReadByte() != 0;
        break;
    case UInt:
        // The cast brings back the unsigned value from the same four bytes: FF FF FF FF is read as
        // -1 and becomes 4294967295.
        m_u.unsignedInteger = std::uint32_t(archive.ReadInt32());
        break;
    default:
        break;
    }
}

// Gives the payload object after checking the kind; `message` names the accessor that was called.
// The result is not const even though the method is, so the const accessors add that in their
// return type.
template <class T> T* MultiValue::ObjectOf(std::int32_t kind, const char* message) const
{
    if (m_type != kind)
        throw ESceneException(message);
    return Object<T>();
}

// The As... methods do not convert: a Double or a Scalar throws here until ConvertTo(Dimension)
// has been called. The number is the one held in memory, as ConvertLength left it on reading.
double MultiValue::AsDimension() const
{
    if (m_type != Dimension)
        throw ESceneException("AsDimension: Invalid type");
    return m_u.number;
}

double MultiValue::AsDouble() const
{
    if (m_type != Double)
        throw ESceneException("AsDouble: Invalid type");
    return m_u.number;
}

// A UInt throws as well, even when its number would fit.
std::int32_t MultiValue::AsInt() const
{
    if (m_type != Int)
        throw ESceneException("AsInt: Invalid type");
    return m_u.integer;
}

bool MultiValue::AsBool() const
{
    if (m_type != Bool)
        throw ESceneException("AsBool: Invalid type");
    return m_u.flag;
}

// The pointer leads into the value, which keeps owning the object. It stays good until the value
// is released or changes its kind; writing through it changes the value itself.
uniMatrix3D* MultiValue::AsMatrix3DPtr()
{
    return ObjectOf<uniMatrix3D>(Matrix3D, "AsMatrix3DPtr: Invalid type");
}

const uniMatrix3D* MultiValue::AsMatrix3DPtr() const
{
    return ObjectOf<uniMatrix3D>(Matrix3D, "AsMatrix3DPtr: Invalid type");
}

uniVector3D* MultiValue::AsVector3DPtr()
{
    return ObjectOf<uniVector3D>(Vector3D, "AsVector3DPtr: Invalid type");
}

const uniVector3D* MultiValue::AsVector3DPtr() const
{
    return ObjectOf<uniVector3D>(Vector3D, "AsVector3DPtr: Invalid type");
}

// The caller may also resize the vector through this pointer, as ArrayWireBytes, Encode and Write
// take the size afresh at each call.
std::vector<uniPoint3D>* MultiValue::AsP3ArrayPtr()
{
    return ObjectOf<std::vector<uniPoint3D>>(PointArray, "AsP3ArrayPtr: Invalid type");
}

const std::vector<uniPoint3D>* MultiValue::AsP3ArrayPtr() const
{
    return ObjectOf<std::vector<uniPoint3D>>(PointArray, "AsP3ArrayPtr: Invalid type");
}

std::vector<uniTriangle>* MultiValue::AsI3ArrayPtr()
{
    return ObjectOf<std::vector<uniTriangle>>(TriangleArray, "AsI3ArrayPtr: Invalid type");
}

const std::vector<uniTriangle>* MultiValue::AsI3ArrayPtr() const
{
    return ObjectOf<std::vector<uniTriangle>>(TriangleArray, "AsI3ArrayPtr: Invalid type");
}
} // namespace comm
