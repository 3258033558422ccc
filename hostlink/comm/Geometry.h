// The small vector and matrix records of the host link.
//
// `uniPoint<T, N>` holds N values, zero when made, and travels as them in
// order: doubles as doubles, ints as int32, nested points by their own
// Write. `uniMatrix3D` is a 4 x 4 matrix of rows in the row-vector
// convention: a point (x, y, z) maps to (x, y, z, 1) times the matrix, so
// the translation is row 3, columns 0 to 2. A new matrix is all zeros, not
// the identity. A point made with `ValuesUnset` leaves its values for its
// maker to write, as a reader does that fills every one of them next.
#pragma once

#include "hostlink/comm/MessageArchive.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace comm
{
namespace wire
{
inline void Put(CMessageArchive& a, double v)
{
    a.WriteDouble(v);
}
inline void Put(CMessageArchive& a, int v)
{
    a.WriteInt32(std::int32_t(v));
}
inline void Put(CMessageArchive& a, const CStreamable& v)
{
    a.WriteObject(v);
}
inline void Get(CMessageArchive& a, double& v)
{
    a.ReadDouble(v);
}
inline void Get(CMessageArchive& a, int& v)
{
    std::int32_t i;
    a.ReadInt32(i);
    v = int(i);
}
inline void Get(CMessageArchive& a, CStreamable& v)
{
    a.ReadObject(v);
}
} // namespace wire

/// Asks for a point whose values the maker writes next: they are left
/// unset, not zeroed.
struct ValuesUnset
{
};

template <class T, int N> class uniPoint : public CStreamable
{
public:
    uniPoint() { SetZero(); }
    explicit uniPoint(ValuesUnset unset) : uniPoint(unset, std::make_index_sequence<N>()) {}
    void Write(CMessageArchive& archive) const override
    {
        for (const T& v : m_values)
            wire::Put(archive, v);
    }
    void Read(CMessageArchive& archive) override
    {
        for (T& v : m_values)
            wire::Get(archive, v);
    }
    void SetZero()
    {
        for (T& v : m_values)
            v = T();
    }
    T& operator[](int i) { return m_values[i]; }
    const T& operator[](int i) const { return m_values[i]; }
    bool operator==(const uniPoint& other) const
    {
        for (int i = 0; i < N; ++i)
            if (!(m_values[i] == other.m_values[i]))
                return false;
        return true;
    }

private:
    template <std::size_t... I>
    uniPoint(ValuesUnset unset, std::index_sequence<I...>) requires(!std::is_arithmetic_v<T>)
        : m_values{((void)I, T(unset))...}
    {
    }
    template <std::size_t... I>
    uniPoint(ValuesUnset, std::index_sequence<I...>) requires std::is_arithmetic_v<T>
    {
    }

    T m_values[N];
};

using uniPoint3D = uniPoint<double, 3>;
using uniTriangle = uniPoint<int, 3>;

class uniVector3D : public uniPoint<double, 3>
{
public:
    uniVector3D() = default;
    explicit uniVector3D(ValuesUnset unset) : uniPoint(unset) {}
    uniVector3D(double x, double y, double z)
    {
        (*this)[0] = x;
        (*this)[1] = y;
        (*this)[2] = z;
    }
};

class uniMatrix3D : public uniPoint<uniPoint<double, 4>, 4>
{
public:
    uniMatrix3D() = default;
    explicit uniMatrix3D(ValuesUnset unset) : uniPoint(unset) {}
    void SetIdentity()
    {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                (*this)[i][j] = i == j ? 1.0 : 0.0;
    }
    /// Row 3, columns 0 to 2.
    void SetTranslation(double x, double y, double z)
    {
        (*this)[3][0] = x;
        (*this)[3][1] = y;
        (*this)[3][2] = z;
    }
};
} // namespace comm
