// Typed values of object descriptions.
#include "hostlink/comm/MultiValue.h"

#include "hostlink/comm/SceneException.h"
#include "hostlink/comm/UnitSupport.h"

namespace comm
{
namespace
{
template <class T, class V>
auto PayloadOf(V& payload, const char* message) -> decltype(std::get_if<T>(&payload))
{
    if (auto* p = std::get_if<T>(&payload))
        return p;
    throw ESceneException(message);
}

constexpr std::size_t kMatrixBytes = 16 * 8;
constexpr std::size_t kVectorBytes = 3 * 8;

/// A matrix as it goes on the wire without unit support: its rows, with
/// element (3, 3) as 1.
void StoreMatrix(std::uint8_t* at, const uniMatrix3D& m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j, at += 8)
            StoreDouble(at, i == 3 && j == 3 ? 1.0 : m[i][j]);
}

void LoadMatrix(const std::uint8_t* at, uniMatrix3D& m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j, at += 8)
            m[i][j] = LoadDouble(at);
    m[3][3] = 1.0;
}
} // namespace

MultiValue::Payload MultiValue::EmptyPayload(std::int32_t kind)
{
    switch (kind)
    {
    case Dimension:
    case Scalar:
    case Double:
        return 0.0;
    case Matrix3D:
        return uniMatrix3D();
    case Vector3D:
        return uniVector3D();
    case PointArray:
        return std::vector<uniPoint3D>();
    case TriangleArray:
        return std::vector<uniTriangle>();
    case Int:
        return std::int32_t(0);
    case Bool:
        return false;
    case UInt:
        return std::uint32_t(0);
    default:
        return std::monostate();
    }
}

MultiValue::MultiValue(std::int32_t kind) : m_type(kind), m_payload(EmptyPayload(kind)) {}

bool MultiValue::ConvertTo(std::int32_t kind)
{
    if (kind == m_type)
        return true;
    const bool toNumber = kind == Dimension || kind == Scalar || kind == Double;
    if (!toNumber)
        return false;
    if (m_type == Dimension || m_type == Scalar || m_type == Double)
        m_type = kind;
    else if (m_type == Int)
        *this = OfNumber(kind, double(std::get<std::int32_t>(m_payload)));
    else if (m_type == UInt)
        *this = OfNumber(kind, double(std::get<std::uint32_t>(m_payload)));
    else
        return false;
    return true;
}

MultiValue MultiValue::OfNumber(std::int32_t kind, double value)
{
    MultiValue v(kind);
    v.m_payload = value;
    return v;
}

MultiValue MultiValue::OfInt(std::int32_t value)
{
    MultiValue v(Int);
    v.m_payload = value;
    return v;
}

MultiValue MultiValue::OfUInt(std::uint32_t value)
{
    MultiValue v(UInt);
    v.m_payload = value;
    return v;
}

MultiValue MultiValue::OfBool(bool value)
{
    MultiValue v(Bool);
    v.m_payload = value;
    return v;
}

MultiValue MultiValue::OfMatrix(const uniMatrix3D& value)
{
    MultiValue v(Matrix3D);
    v.m_payload = value;
    return v;
}

MultiValue MultiValue::OfVector(const uniVector3D& value)
{
    MultiValue v(Vector3D);
    v.m_payload = value;
    return v;
}

MultiValue MultiValue::OfPoints(std::vector<uniPoint3D> value)
{
    MultiValue v(PointArray);
    v.m_payload = std::move(value);
    return v;
}

MultiValue MultiValue::OfTriangles(std::vector<uniTriangle> value)
{
    MultiValue v(TriangleArray);
    v.m_payload = std::move(value);
    return v;
}

void MultiValue::Write(CMessageArchive& archive) const
{
    archive.WriteInt32(m_type);
    switch (m_type)
    {
    case Dimension:
        archive.WriteDouble(ConvertLength(std::get<double>(m_payload), false));
        break;
    case Scalar:
    case Double:
        archive.WriteDouble(std::get<double>(m_payload));
        break;
    case Matrix3D:
    {
        const uniMatrix3D& m = std::get<uniMatrix3D>(m_payload);
        if (SUSSupport::Instance())
            archive.WriteObject(ConvertMatrix(m, false));
        else
            archive.WriteInPlace(kMatrixBytes, [&](std::uint8_t* at) { StoreMatrix(at, m); });
        break;
    }
    case Vector3D:
    {
        const uniVector3D& v = std::get<uniVector3D>(m_payload);
        archive.WriteInPlace(kVectorBytes,
                             [&](std::uint8_t* at)
                             {
                                 for (int i = 0; i < 3; ++i)
                                     StoreDouble(at + 8 * i, v[i]);
                             });
        break;
    }
    case PointArray:
    {
        const auto& points = std::get<std::vector<uniPoint3D>>(m_payload);
        archive.WriteInt32(std::int32_t(points.size()));
        for (const uniPoint3D& p : points)
            archive.WriteObject(p);
        break;
    }
    case TriangleArray:
    {
        const auto& triangles = std::get<std::vector<uniTriangle>>(m_payload);
        archive.WriteInt32(std::int32_t(triangles.size()));
        for (const uniTriangle& t : triangles)
            archive.WriteObject(t);
        break;
    }
    case Int:
        archive.WriteInt32(std::get<std::int32_t>(m_payload));
        break;
    case Bool:
        archive.WriteByte(std::get<bool>(m_payload) ? 1 : 0);
        break;
    case UInt:
        archive.WriteInt32(std::int32_t(std::get<std::uint32_t>(m_payload)));
        break;
    default:
        break;
    }
}

void MultiValue::Read(CMessageArchive& archive)
{
    const std::int32_t type = archive.ReadInt32();
    if (type != m_type)
    {
        m_payload = EmptyPayload(type);
        m_type = type;
    }
    switch (m_type)
    {
    case Dimension:
        m_payload = ConvertLength(archive.ReadDouble(), true);
        break;
    case Scalar:
    case Double:
        m_payload = archive.ReadDouble();
        break;
    case Matrix3D:
    {
        if (SUSSupport::Instance())
        {
            uniMatrix3D m;
            archive.ReadObject(m);
            m_payload = ConvertMatrix(m, true);
        }
        else
        {
            uniMatrix3D& m = std::get<uniMatrix3D>(m_payload);
            archive.ReadInPlace(kMatrixBytes, [&](const std::uint8_t* at) { LoadMatrix(at, m); });
        }
        break;
    }
    case Vector3D:
    {
        uniVector3D& v = std::get<uniVector3D>(m_payload);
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
        archive.CheckCount(n, kPointBytes);
        auto& points = std::get<std::vector<uniPoint3D>>(m_payload);
        points.assign(std::size_t(n), uniPoint3D());
        for (uniPoint3D& p : points)
            archive.ReadObject(p);
        break;
    }
    case TriangleArray:
    {
        const std::int32_t n = archive.ReadInt32();
        archive.CheckCount(n, kTriangleBytes);
        auto& triangles = std::get<std::vector<uniTriangle>>(m_payload);
        triangles.assign(std::size_t(n), uniTriangle());
        for (uniTriangle& t : triangles)
            archive.ReadObject(t);
        break;
    }
    case Int:
        m_payload = archive.ReadInt32();
        break;
    case Bool:
        m_payload = archive.ReadByte() != 0;
        break;
    case UInt:
        m_payload = std::uint32_t(archive.ReadInt32());
        break;
    default:
        break;
    }
}

template <class T> const T& MultiValue::ValueOf(std::int32_t kind, const char* message) const
{
    if (m_type != kind)
        throw ESceneException(message);
    return std::get<T>(m_payload);
}

double MultiValue::AsDimension() const
{
    return ValueOf<double>(Dimension, "AsDimension: Invalid type");
}

double MultiValue::AsDouble() const
{
    return ValueOf<double>(Double, "AsDouble: Invalid type");
}

std::int32_t MultiValue::AsInt() const
{
    return ValueOf<std::int32_t>(Int, "AsInt: Invalid type");
}

bool MultiValue::AsBool() const
{
    return ValueOf<bool>(Bool, "AsBool: Invalid type");
}

uniMatrix3D* MultiValue::AsMatrix3DPtr()
{
    return PayloadOf<uniMatrix3D>(m_payload, "AsMatrix3DPtr: Invalid type");
}

const uniMatrix3D* MultiValue::AsMatrix3DPtr() const
{
    return PayloadOf<uniMatrix3D>(m_payload, "AsMatrix3DPtr: Invalid type");
}

uniVector3D* MultiValue::AsVector3DPtr()
{
    return PayloadOf<uniVector3D>(m_payload, "AsVector3DPtr: Invalid type");
}

const uniVector3D* MultiValue::AsVector3DPtr() const
{
    return PayloadOf<uniVector3D>(m_payload, "AsVector3DPtr: Invalid type");
}

std::vector<uniPoint3D>* MultiValue::AsP3ArrayPtr()
{
    return PayloadOf<std::vector<uniPoint3D>>(m_payload, "AsP3ArrayPtr: Invalid type");
}

const std::vector<uniPoint3D>* MultiValue::AsP3ArrayPtr() const
{
    return PayloadOf<std::vector<uniPoint3D>>(m_payload, "AsP3ArrayPtr: Invalid type");
}

std::vector<uniTriangle>* MultiValue::AsI3ArrayPtr()
{
    return PayloadOf<std::vector<uniTriangle>>(m_payload, "AsI3ArrayPtr: Invalid type");
}

const std::vector<uniTriangle>* MultiValue::AsI3ArrayPtr() const
{
    return PayloadOf<std::vector<uniTriangle>>(m_payload, "AsI3ArrayPtr: Invalid type");
}

} // namespace comm
