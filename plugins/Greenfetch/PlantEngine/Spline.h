// The engine's float vectors and its native evaluators of the plant
// package's curves: each curve's control data is copied once and evaluated
// without calling Python.
#pragma once

#include "plugins/Greenfetch/PlantEngine/PlantEngine.h"

#include <vector>

struct Vec3f
{
    float x = 0, y = 0, z = 0;

    Vec3f() = default;
    Vec3f(float x, float y, float z) : x(x), y(y), z(z) {}
    Vec3f operator+(const Vec3f& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3f operator-(const Vec3f& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3f operator-() const { return {-x, -y, -z}; }
    Vec3f operator*(float s) const { return {x * s, y * s, z * s}; }
    bool operator==(const Vec3f& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vec3f& o) const { return !(*this == o); }
};

struct Vec2f
{
    float x = 0, y = 0;

    Vec2f() = default;
    Vec2f(float x, float y) : x(x), y(y) {}
    Vec2f operator+(const Vec2f& o) const { return {x + o.x, y + o.y}; }
    Vec2f operator-(const Vec2f& o) const { return {x - o.x, y - o.y}; }
    Vec2f operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const Vec2f& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2f& o) const { return !(*this == o); }
};

float dot(const Vec3f& a, const Vec3f& b);
Vec3f cross(const Vec3f& a, const Vec3f& b);
/// |v| above 1e-6, else 0.
float length(const Vec3f& v);
/// v / |v|, the zero vector for |v| up to 1e-6.
Vec3f normalize(const Vec3f& v);
/// The angle between a and b in radians; 0 when |a| |b| is not above the
/// smallest normal float.
float angle(const Vec3f& a, const Vec3f& b);

float dot(const Vec2f& a, const Vec2f& b);
float length(const Vec2f& v);
Vec2f normalize(const Vec2f& v);
float angle(const Vec2f& a, const Vec2f& b);

/// The three local axes of a component's frame, one per row.
struct Basis3f
{
    Vec3f rows[3];

    static Basis3f identity();
    /// Each row turned about `axis` by `radians` (right-handed).
    void rotate(const Vec3f& axis, float radians);
};

/// One entry of a curve's arc table: the normalised arc length s reached at
/// the curve parameter t.
struct ArcEntry
{
    float s;
    float t;
};

/// A space curve (PE.Spline3D): Hermite segments through P with tangents Q.
/// Segment d joins P[d + 1] and P[d + 2] with Q[d] and Q[d + 1].
class SplineCurve3D
{
public:
    static constexpr int kReferenceCount = 20;

    SplineCurve3D() = default;
    /// Reads the curve from a PE.Spline3D; raises on missing or short data.
    void load(PyObject* curve);
    /// Takes the control data directly; raises when P or Q is short.
    void assign(int numSegm, std::vector<Vec3f> P, std::vector<Vec3f> Q);

    Vec3f position(float t) const;
    Vec3f derivative(float t) const;
    Vec3f tangent(float t) const;
    float arcToParam(float s) const;
    /// A unit vector across the curve, oriented along it; `direction` zero
    /// means the curve's own derivative.
    Vec3f sideVector(float t, Vec3f direction) const;
    bool isStraight() const;

    int numSegm() const { return m_numSegm; }
    float length() const { return m_length; }
    const std::vector<ArcEntry>& arcTable() const { return m_arcTable; }
    const std::vector<Vec3f>& refNormals() const { return m_refNormals; }
    const std::vector<Vec3f>& P() const { return m_P; }
    const std::vector<Vec3f>& Q() const { return m_Q; }

private:
    void setUp();
    Vec3f sideRule(const Vec3f& T) const;

    PyObjectRef m_pyObject;
    int32_t m_numSegm = 0;
    float m_length = 0;
    std::vector<ArcEntry> m_arcTable;
    std::vector<Vec3f> m_refNormals;
    std::vector<Vec3f> m_P;
    std::vector<Vec3f> m_Q;
};

/// A plane curve (PE.Spline2D), open as the space curve or closed: segment d
/// of a closed curve joins P[d] and P[(d + 1) mod numSegm].
class SplineCurve2D
{
public:
    SplineCurve2D() = default;
    void load(PyObject* curve);
    void assign(bool closed, int numSegm, std::vector<Vec2f> P, std::vector<Vec2f> Q);

    Vec2f position(float t) const;
    Vec2f derivative(float t) const;
    Vec2f tangent(float t) const;
    float arcToParam(float s) const;

    bool closed() const { return m_closed; }
    int numSegm() const { return m_numSegm; }
    float length() const { return m_length; }
    const std::vector<ArcEntry>& arcTable() const { return m_arcTable; }

private:
    void setUp();

    PyObjectRef m_pyObject;
    bool m_closed = false;
    int32_t m_numSegm = 0;
    float m_length = 0;
    std::vector<ArcEntry> m_arcTable;
    std::vector<Vec2f> m_P;
    std::vector<Vec2f> m_Q;
};

/// A function curve y = f(x) (PE.Spline): cubic Hermite through its knots
/// with their slopes.
class SplineFunction
{
public:
    struct Knot
    {
        float x, y, slope;
    };

    void load(PyObject* curve);
    void assign(std::vector<Knot> knots) { m_knots = std::move(knots); }
    /// Fewer than two knots answer 0; outside the knots the first or last
    /// segment's cubic goes on.
    float evaluate(float x) const;

private:
    std::vector<Knot> m_knots;
};
