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
#pragma once

#include "hostlink/comm/Geometry.h"

#include <cstdint>
#include <variant>
#include <vector>

namespace comm
{
/// Bytes of one array element on the wire.
constexpr std::int64_t kPointBytes = 24;
constexpr std::int64_t kTriangleBytes = 12;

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

    MultiValue() : m_type(Double), m_payload(0.0) {}
    /// The empty payload of a kind: zero numbers, a zero matrix or vector,
    /// empty arrays; an unknown kind has none.
    explicit MultiValue(std::int32_t kind);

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
    bool operator==(const MultiValue& other) const
    {
        return m_type == other.m_type && m_payload == other.m_payload;
    }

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

private:
    using Payload =
        std::variant<std::monostate, double, std::int32_t, std::uint32_t, bool, uniMatrix3D,
                     uniVector3D, std::vector<uniPoint3D>, std::vector<uniTriangle>>;
    static Payload EmptyPayload(std::int32_t kind);
    /// The payload of a value of the kind; throws `message` for another.
    template <class T> const T& ValueOf(std::int32_t kind, const char* message) const;

    std::int32_t m_type;
    Payload m_payload;
};
} // namespace comm
