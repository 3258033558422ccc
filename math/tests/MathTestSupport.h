// Helpers shared by the math tests: tolerant comparisons, byte fixtures
// and a check that every truncation of a record is refused.
#pragma once

#include "math/Matrix3D.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"

#include "base/GException.h"
#include "base/pstream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace mathtest
{
constexpr double kPi = 3.14159265358979323846;

inline ::testing::AssertionResult Near(const Vector3D& a, const Vector3D& b, double tol = 1e-9)
{
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

inline ::testing::AssertionResult Near(const Vector2D& a, const Vector2D& b, double tol = 1e-9)
{
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

inline ::testing::AssertionResult Near(const Matrix3D& a, const Matrix3D& b, double tol = 1e-9)
{
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tol))
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << a[i] << " vs " << b[i];
    return ::testing::AssertionSuccess();
}

using Bytes = std::vector<uint8_t>;

inline Bytes BytesOf(const ompstream& os)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(os.buffer());
    return Bytes(p, p + os.length());
}

/// Equal byte sequences; otherwise the first differing offset.
inline ::testing::AssertionResult SameBytes(const Bytes& actual, const Bytes& expected)
{
    size_t n = std::min(actual.size(), expected.size());
    for (size_t i = 0; i < n; ++i)
        if (actual[i] != expected[i])
            return ::testing::AssertionFailure()
                   << "byte " << i << ": " << int(actual[i]) << " vs " << int(expected[i]);
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure()
               << "length " << actual.size() << " vs " << expected.size();
    return ::testing::AssertionSuccess();
}

/// Little-endian pieces for hand-built fixtures.
inline void PutU8(Bytes& b, uint8_t v)
{
    b.push_back(v);
}
inline void PutU32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
inline void PutI32(Bytes& b, int32_t v)
{
    PutU32(b, uint32_t(v));
}
inline void PutF64(Bytes& b, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i)
        b.push_back(uint8_t(bits >> (8 * i)));
}
inline void PutF32(Bytes& b, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutU32(b, bits);
}
/// A vector in its current persistent form.
inline void PutVec(Bytes& b, double x, double y, double z)
{
    PutU32(b, 0x7F810000u);
    PutF64(b, x);
    PutF64(b, y);
    PutF64(b, z);
}
inline void PutVec2(Bytes& b, double x, double y)
{
    PutU32(b, 0x7F810000u);
    PutF64(b, x);
    PutF64(b, y);
}

/// Every proper prefix of a record must be refused with a library
/// exception by `read` (which reads one record from the stream).
inline void ExpectEveryTruncationRefused(const Bytes& full,
                                         const std::function<void(ipstream&)>& read)
{
    for (size_t n = 0; n < full.size(); ++n)
    {
        impstream is(full.data(), long(n));
        EXPECT_THROW(read(is), GLibraryException) << "prefix of " << n << " bytes";
    }
    impstream is(full.data(), long(full.size()));
    EXPECT_NO_THROW(read(is));
}

inline Vector3D RandomVector(std::mt19937& rng, double range = 1.0)
{
    std::uniform_real_distribution<double> d(-range, range);
    // z drawn first, then y and x, one a statement: arguments have no order
    // of their own.
    const double z = d(rng), y = d(rng), x = d(rng);
    return Vector3D(x, y, z);
}

inline Vector3D RandomUnit(std::mt19937& rng)
{
    for (;;)
    {
        Vector3D v = RandomVector(rng);
        double l = std::sqrt(v.sqlength());
        if (l > 0.1 && l < 1.0)
            return v / l;
    }
}
} // namespace mathtest
