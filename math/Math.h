// Math: static helpers of the library (interpolation, a safe arc cosine,
// grid resampling, polygons) and the global random generator, which keeps
// one state per thread.
#pragma once

class Vector2D;
class Vector3D;
class FMatrix;
template <class T> class TGVector;

class Math
{
public:
    /// Every double of at least this size is an integer.
    static constexpr double kIntegral = 4503599627370496.0; // 2^52

    /// The generator's recurrence: (843314861 x + 453816693) mod 2^31,
    /// in wrapping 32-bit arithmetic; any 32-bit state is accepted.
    static long RandomStep(long x);

    /// Sets the calling thread's state. Until a thread calls it, the
    /// library's loading thread starts at 1 and every other thread at 0.
    static void SetRand(long seed);
    /// Advances the calling thread's state and returns it (0 .. 2^31 - 1).
    static long LRand();
    /// LRand() * 2^-31, in [0, 1).
    static double Rand();
    /// (2 Rand() - 1) * x, in [-x, x).
    static double Rand(double x);
    /// One Box-Muller value from two draws (the first feeds the radius).
    static double Gauss();

    /// std::floor and std::ceil, the same value bit for bit (the sign of a
    /// zero, infinities and not-a-number included), worked out in line
    /// without the library's call.
    static double Floor(double v)
    {
        if (!(v > -kIntegral && v < kIntegral))
            return v + 0.0; // integral already, infinite or not a number
        const double t = double(static_cast<long long>(v));
        return __builtin_copysign(t > v ? t - 1.0 : t, v);
    }
    static double Ceil(double v)
    {
        if (!(v > -kIntegral && v < kIntegral))
            return v + 0.0;
        const double t = double(static_cast<long long>(v));
        return __builtin_copysign(t < v ? t + 1.0 : t, v);
    }

    /// The arc cosine clamped: pi for x <= -1 or not a number, 0 for x >= 1.
    static double acos(double x);

    /// The cubic Hermite curve between p0 and p1 with tangents t0, t1,
    /// t in [0, 1].
    static double HermitSpline(double p0, double p1, double t0, double t1, double t);

    /// False when a and b are equal; otherwise true when |a - b| relative to
    /// the longer of the two is at least eps.
    static bool DifVect(const Vector3D& a, const Vector3D& b, double eps);
    /// One midpoint-displacement step for the height of p from its four
    /// neighbours (inverse-square distance weights); draws one number.
    static Vector3D Fract(const Vector3D& p, const Vector3D& a, const Vector3D& b,
                          const Vector3D& c, const Vector3D& d);

    /// True when p lies inside the closed polygon or on its boundary
    /// (crossing count in single precision).
    static bool PolygonContainsPoint(const Vector2D* points, int n, const Vector2D& p);
    /// The polygon's points in a frame of its own plane (distances kept);
    /// false when no frame can be built (out unchanged).
    static bool Make2DPolygon(const TGVector<Vector3D>& in, TGVector<Vector2D>& out);
    /// Ear clipping: appends index triples (each oriented as the polygon)
    /// to triangles; false when no ear is found before the polygon is used up.
    static bool TriangulatePolygon(const TGVector<Vector2D>& polygon, TGVector<long>& triangles);
    static bool TriangulatePolygon(const TGVector<Vector3D>& polygon, TGVector<long>& triangles);
    /// Ear clipping, else ears that may hold the repeated corners of a
    /// bridge to a hole, else ears as far as found and a fan of the rest (of
    /// the whole outline when it spans no plane). False when a fan was made.
    static bool TriangulatePolygonOrFan(const TGVector<Vector3D>& polygon,
                                        TGVector<long>& triangles);

    /// Resamples src bilinearly over the whole of dst (corners onto corners).
    /// A destination smaller than 2 x 2 or an empty source throws
    /// InvalidMatrixSize_Exception.
    static void bilinear(FMatrix* src, FMatrix* dst);
};
