// Lattice noise over module-wide tables: 2-D and 3-D gradient noise, its
// vector- and colour-valued forms, octave sums (turbulence and fractal),
// a finite-difference gradient, and the bias and gain curves.
#pragma once

#include "math/Vector2D.h"
#include "math/Vector3D.h"

class GFColor;

/// A point of up to three dimensions.
class VectorND
{
public:
    double x = 0.0, y = 0.0, z = 0.0;

    VectorND() = default;
    VectorND(float v) : x(v) {}
    VectorND(double v) : x(v) {}
    VectorND(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
    VectorND(const Vector2D& v) : x(v.x), y(v.y) {}
    VectorND(const Vector3D& v) : x(v.x), y(v.y), z(v.z) {}
    explicit operator double() const { return x; }
    operator Vector2D() const { return Vector2D(x, y); }
};

class NoisyEffects
{
public:
    /// Builds the tables for 2^n cells per axis; nothing when they exist
    /// for that size. Seeds and advances the calling thread's generator.
    static void Init2D(int n);
    /// Releases the tables.
    static void Release();
    /// 2^n - 1 of the last build (0 before any).
    static int TableMask();

    static double noise(const Vector2D& p);
    static double noise(const Vector3D& p);
    static Vector2D noise2D(const Vector2D& p);
    static Vector2D noise2D(const Vector3D& p);
    static Vector3D noise3D(const Vector2D& p);
    static Vector3D noise3D(const Vector3D& p);
    static GFColor color_noise(const Vector2D& p);
    static GFColor color_noise(const Vector3D& p);

    /// Sums of |noise| (turbulence) or noise (fractal) over n octaves; the
    /// point is scaled and shifted from octave to octave.
    static double turbulence(Vector2D p, unsigned n);
    static double turbulence(Vector3D p, unsigned n);
    static double fractal(Vector2D p, unsigned n);
    static double fractal(Vector3D p, unsigned n);
    static Vector2D turbulence2D(const Vector2D& p, unsigned n);
    static Vector2D turbulence2D(const Vector3D& p, unsigned n);
    static Vector3D turbulence3D(const Vector2D& p, unsigned n);
    static Vector3D turbulence3D(const Vector3D& p, unsigned n);
    static GFColor color_turbulence(const Vector2D& p, unsigned n);
    static GFColor color_turbulence(const Vector3D& p, unsigned n);
    static Vector2D fractal2D(const Vector2D& p, unsigned n);
    static Vector2D fractal2D(const Vector3D& p, unsigned n);
    static Vector3D fractal3D(const Vector2D& p, unsigned n);
    static Vector3D fractal3D(const Vector3D& p, unsigned n);
    static GFColor color_fractal(const Vector2D& p, unsigned n);
    static GFColor color_fractal(const Vector3D& p, unsigned n);

    static Vector2D noise_gradient(const Vector2D& p);
    /// x and y differences; z is 1.
    static Vector3D noise_gradient(const Vector3D& p);

    /// b raised to ln a / ln 0.5.
    static double bias(double a, double b);
    static double gain(double g, double t);

    static const Vector2D O2;
    static const Vector3D O3;
    static constexpr double Lacunarity = 1.89489745;
};
