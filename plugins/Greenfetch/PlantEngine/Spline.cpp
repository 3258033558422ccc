/*
 * Evaluates smooth curves in space and in the plane, and functions given by knots, from points and
 * slopes copied out of Python objects. For the two curve classes, load reads the lists, assign
 * checks their sizes and stores them, and setUp builds the arc length table from the derivative.
 * The curve parameter t advances by 1 per segment, and arcToParam turns a fraction of the length
 * into such a t by that table. Evaluation indexes the points without further checks, so it relies
 * on assign having succeeded. Bad input is reported by throwing VerifyException.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "plugins/Greenfetch/PlantEngine/Spline.h"

#include "plugins/Greenfetch/PlantEngine/PyValues.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
const char* const kSource = "PlantEngine/Spline";
// This is a macro so that __LINE__ gives the line of each use; a constant or function would report
// its own line.
#define SPLINE_SITE (pyvalues::Site{kSource, __LINE__})

constexpr float kTinyLength = 1e-6f;
constexpr float kHalfPi = 1.5707964f;
constexpr int kArcSamplesPerSegment = 5;
// Directions closer to the vertical than this take their side from the y axis.
constexpr float kSideMinAngle = 0.2f;
constexpr float kSideMaxAngle = 2.9f;
// About 2.6 degrees: isStraight tolerates bends up to this angle.
constexpr float kStraightCosine = 0.999f;
const Vec3f kAxisY(0, 1, 0);
const Vec3f kAxisZ(0, 0, 1);

// A cubic Hermite segment: u = 0 gives A, u = 1 gives B, and TA and TB are the derivatives there.
// At u = 0.5 it is (A + B) / 2 + (TA - TB) / 8. Values of u outside 0 to 1 continue the same
// cubic.
template <class V> V hermitePosition(const V& A, const V& B, const V& TA, const V& TB, float u)
{
    const float u2 = u * u, u3 = u2 * u;
    return A * (1 - 3 * u2 + 2 * u3) + B * (u2 * (3 - 2 * u)) + TA * (u * (1 - u) * (1 - u)) -
           TB * (u2 * (1 - u));
}

// The derivative by u of hermitePosition; it is TA at u = 0 and TB at u = 1, so segments that
// share a tangent join smoothly.
template <class V> V hermiteDerivative(const V& A, const V& B, const V& TA, const V& TB, float u)
{
    return (B - A) * (6 * (u - u * u)) + TA * (1 - 4 * u + 3 * u * u) - TB * (u * (2 - 3 * u));
}

/// Segment index and local parameter of an open curve.
void openSegment(float t, int numSegm, int& d, float& u)
{
    // The segment is clamped but u is not. With 3 segments, t = 2.5 gives d = 2, u = 0.5, and the
    // end t = 3 gives d = 2, u = 1 instead of a fourth segment. A t of 3.2 or below 0 extends the
    // last or first segment.
    d = t < 0 ? 0 : int(t);
    if (d > numSegm - 1)
        d = numSegm - 1;
    u = t - float(d);
}

/// The arc table by the trapezoid rule, 5 samples per segment; answers the
/// total length.
template <class Derivative>
float buildArcTable(int numSegm, std::vector<ArcEntry>& table, Derivative derivative, int line)
{
    const int count = kArcSamplesPerSegment * numSegm;
    const float step = float(numSegm) / float(count);
    table.assign(size_t(count), ArcEntry{0, 0});
    float t = 0, acc = 0;
    float prev = length(derivative(0.0f));
    for (int i = 0; i < count; ++i)
    {
        t += step;
        const float cur = length(derivative(t));
        // The sum leaves out the step, which cancels in the fractions and is multiplied in for the
        // total. One segment at constant speed 3 sums to 15, giving s = 0.2, 0.4 ... 1 and the
        // length 0.2 * 15 = 3. No entry is stored for t = 0; lookUpArc supplies it.
        acc += (cur + prev) * 0.5f;
        prev = cur;
        table[size_t(i)] = ArcEntry{acc, t};
    }
    // Written as a negation so that a NaN sum is refused as well as zero; the division below needs
    // a positive one.
    if (!(acc > 0))
        throw VerifyException("The curve has no length", kSource, line);
    for (ArcEntry& e : table)
        e.s /= acc;
    return step * acc;
}

float lookUpArc(const std::vector<ArcEntry>& table, int numSegm, float s)
{
    // The binary search needs s in ascending order, which holds because speeds are never negative.
    // At constant speed on one segment, s = 0.5 finds the entry 0.6 and its predecessor 0.4, and
    // interpolates to t = 0.5.
    auto it = std::lower_bound(table.begin(), table.end(), s,
                               [](const ArcEntry& e, float v) { return e.s < v; });
    if (it == table.end())
        return float(numSegm); // past the end of the curve
    const ArcEntry prev = it == table.begin() ? ArcEntry{0, 0} : *(it - 1);
    float t = it->t;
    // Guards the division when the curve stands still over its first sample, where the first
    // entry's s equals the implied 0.
    if (it->s != prev.s)
        t = prev.t + (s - prev.s) * (it->t - prev.t) / (it->s - prev.s);
    // t was summed in float steps, so the last entry may lie slightly past the curve's end.
    return std::min(t, float(numSegm));
}

Vec3f readVec3(PyObject* item, pyvalues::Site site)
{
    return Vec3f(float(pyvalues::toDouble(pyvalues::attribute(item, "x", site).get(), "x", site)),
                 float(pyvalues::toDouble(pyvalues::attribute(item, "y", site).get(), "y", site)),
                 float(pyvalues::toDouble(pyvalues::attribute(item, "z", site).get(), "z", site)));
}

Vec2f readVec2(PyObject* item, pyvalues::Site site)
{
    return Vec2f(float(pyvalues::toDouble(pyvalues::attribute(item, "x", site).get(), "x", site)),
                 float(pyvalues::toDouble(pyvalues::attribute(item, "y", site).get(), "y", site)));
}

/// The list attribute `name` of `curve`, each item read by `read`.
template <class V, class Read>
std::vector<V> readList(PyObject* curve, const char* name, Read read, pyvalues::Site site)
{
    PyObjectRef list = pyvalues::attribute(curve, name, site);
    if (!PyList_Check(list.get()))
        throw VerifyException(std::string("\"") + name + "\" is not a list", site.file, site.line);
    std::vector<V> out;
    const Py_ssize_t n = PyList_Size(list.get());
    out.reserve(size_t(n));
    // PyList_GetItem only lends its reference, so nothing is released here; the list itself is
    // held by `list` during the loop.
    for (Py_ssize_t i = 0; i < n; ++i)
        out.push_back(read(PyList_GetItem(list.get(), i), site));
    return out;
}

int32_t callNumSegm(PyObject* curve, pyvalues::Site site)
{
    PyObject* result = PyObject_CallMethod(curve, "numSegm", nullptr);
    if (!result)
        throw VerifyException("Failed to call \"numSegm\"", site.file, site.line);
    // The call returned a new reference; handing it to hold releases it even when toInt throws.
    PyObjectRef hold = PyObjectRef::steal(result);
    return pyvalues::toInt(result, "numSegm", site);
}

void checkCounts(int numSegm, size_t pCount, size_t qCount, size_t pNeeded, size_t qNeeded,
                 int line)
{
    // This test has to come first: the needed counts were computed through size_t, where a
    // negative numSegm becomes a huge number. Surplus points and tangents are accepted.
    if (numSegm < 1)
        throw VerifyException("The curve has no segments", kSource, line);
    if (pCount < pNeeded)
        throw VerifyException("The curve has too few points in \"P\"", kSource, line);
    if (qCount < qNeeded)
        throw VerifyException("The curve has too few tangents in \"Q\"", kSource, line);
}
} // namespace

float dot(const Vec3f& a, const Vec3f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3f cross(const Vec3f& a, const Vec3f& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float length(const Vec3f& v)
{
    const float l = std::sqrt(dot(v, v));
    // Vectors no longer than kTinyLength count as zero here, and normalize answers the zero vector
    // for them instead of dividing by almost nothing.
    return l > kTinyLength ? l : 0.0f;
}

Vec3f normalize(const Vec3f& v)
{
    const float l = std::sqrt(dot(v, v));
    return l > kTinyLength ? v * (1.0f / l) : Vec3f();
}

float angle(const Vec3f& a, const Vec3f& b)
{
    const float ll = std::sqrt(dot(a, a)) * std::sqrt(dot(b, b));
    if (ll <= FLT_MIN)
        return 0;
    // Rounding can push the cosine of parallel vectors slightly past 1, where acos gives NaN. The
    // result lies between 0 and pi, and a zero vector gives 0 above.
    return std::acos(std::clamp(dot(a, b) / ll, -1.0f, 1.0f));
}

float dot(const Vec2f& a, const Vec2f& b)
{
    return a.x * b.x + a.y * b.y;
}

float length(const Vec2f& v)
{
    const float l = std::sqrt(dot(v, v));
    return l > kTinyLength ? l : 0.0f;
}

Vec2f normalize(const Vec2f& v)
{
    const float l = std::sqrt(dot(v, v));
    return l > kTinyLength ? v * (1.0f / l) : Vec2f();
}

float angle(const Vec2f& a, const Vec2f& b)
{
    const float ll = std::sqrt(dot(a, a)) * std::sqrt(dot(b, b));
    if (ll <= FLT_MIN)
        return 0;
    return std::acos(std::clamp(dot(a, b) / ll, -1.0f, 1.0f));
}

Basis3f Basis3f::identity()
{
    Basis3f b;
    b.rows[0] = Vec3f(1, 0, 0);
    b.rows[1] = Vec3f(0, 1, 0);
    b.rows[2] = Vec3f(0, 0, 1);
    return b;
}

void Basis3f::rotate(const Vec3f& axis, float radians)
{
    // The unit axis is copied before the rows change, so one of the frame's own rows may be passed
    // as axis. It must not be a zero vector. A quarter turn about z takes (1, 0, 0) to (0, 1, 0).
    const Vec3f k = normalize(axis);
    const float c = std::cos(radians), s = std::sin(radians);
    for (Vec3f& v : rows) // Rodrigues' formula
        v = v * c + cross(k, v) * s + k * (dot(k, v) * (1 - c));
}

// ---- SplineCurve3D ----

void SplineCurve3D::load(PyObject* curve)
{
    m_pyObject = PyObjectRef::borrow(curve);
    const int32_t numSegm = callNumSegm(curve, SPLINE_SITE);
    std::vector<Vec3f> P = readList<Vec3f>(curve, "P", readVec3, SPLINE_SITE);
    std::vector<Vec3f> Q = readList<Vec3f>(curve, "Q", readVec3, SPLINE_SITE);
    // assign clears m_pyObject, so the reference is kept aside and put back afterwards.
    PyObjectRef keep = m_pyObject;
    assign(numSegm, std::move(P), std::move(Q));
    m_pyObject = keep;
}

void SplineCurve3D::assign(int numSegm, std::vector<Vec3f> P, std::vector<Vec3f> Q)
{
    // Segment d reads P[d + 1], P[d + 2], Q[d] and Q[d + 1], so 3 segments need 5 points and 4
    // tangents. The check runs before any member changes.
    checkCounts(numSegm, P.size(), Q.size(), size_t(numSegm) + 2, size_t(numSegm) + 1, __LINE__);
    m_pyObject.reset();
    m_numSegm = numSegm;
    m_P = std::move(P);
    m_Q = std::move(Q);
    setUp();
}

void SplineCurve3D::setUp()
{
    // The table has to be built before the loop below, which calls arcToParam.
    m_length = buildArcTable(
        m_numSegm, m_arcTable, [this](float t) { return derivative(t); }, __LINE__);
    m_refNormals.clear();
    Vec3f T = derivative(0);
    // The part of the z axis perpendicular to T, so for T along x it points to z. On an exactly
    // vertical start it is zero; angle then answers 0 and the next side vector is taken without a
    // flip.
    Vec3f N = cross(T, cross(kAxisZ, T));
    m_refNormals.push_back(N);
    for (int k = 1; k < kReferenceCount; ++k)
    {
        T = derivative(arcToParam(0.05f * float(k)));
        Vec3f E = sideRule(T);
        // Each side vector is turned to agree with the one before it, so the references do not
        // jump to the opposite side along the curve. They are taken at arc fractions 0.05 apart.
        if (angle(E, N) > kHalfPi)
            E = -E;
        m_refNormals.push_back(normalize(E));
        N = E;
    }
}

Vec3f SplineCurve3D::position(float t) const
{
    int d;
    float u;
    openSegment(t, m_numSegm, d, u);
    return hermitePosition(m_P[size_t(d) + 1], m_P[size_t(d) + 2], m_Q[size_t(d)],
                           m_Q[size_t(d) + 1], u);
}

Vec3f SplineCurve3D::derivative(float t) const
{
    int d;
    float u;
    openSegment(t, m_numSegm, d, u);
    return hermiteDerivative(m_P[size_t(d) + 1], m_P[size_t(d) + 2], m_Q[size_t(d)],
                             m_Q[size_t(d) + 1], u);
}

Vec3f SplineCurve3D::tangent(float t) const
{
    return normalize(derivative(t));
}

float SplineCurve3D::arcToParam(float s) const
{
    return lookUpArc(m_arcTable, m_numSegm, s);
}

Vec3f SplineCurve3D::sideRule(const Vec3f& T) const
{
    // Near the vertical, cross(kAxisZ, T) shrinks towards zero and its direction becomes unstable,
    // so the y axis takes over: T = (0, 0, 1) gives (1, 0, 0). The result is not normalized.
    const float a = angle(T, kAxisZ);
    if (a > kSideMinAngle && a < kSideMaxAngle)
        return cross(T, cross(kAxisZ, T));
    return cross(kAxisY, T);
}

Vec3f SplineCurve3D::sideVector(float t, Vec3f direction) const
{
    // A zero direction asks for the curve's own direction at t.
    if (direction == Vec3f())
        direction = derivative(t);
    Vec3f E = sideRule(direction);
    // The reference index comes from t, not from the arc fraction.
    int k = m_numSegm > 0 ? int(float(kReferenceCount) * t / float(m_numSegm)) : 0;
    // The end of the curve, t = m_numSegm, would give kReferenceCount itself, one past the last
    // reference.
    k = std::clamp(k, 0, kReferenceCount - 1);
    if (size_t(k) < m_refNormals.size() && angle(E, m_refNormals[size_t(k)]) > kHalfPi)
        E = -E;
    return normalize(E);
}

bool SplineCurve3D::isStraight() const
{
    if (m_P.size() < 2)
        return true;
    // Every step is compared with the first one, not with its neighbour, so a slow steady bend is
    // noticed too. Two coinciding points give a zero direction and make the curve count as not
    // straight. The tangents are not considered.
    const Vec3f D0 = normalize(m_P[1] - m_P[0]);
    for (size_t i = 2; i < m_P.size(); ++i)
        if (dot(normalize(m_P[i] - m_P[i - 1]), D0) < kStraightCosine)
            return false;
    return true;
}

// ---- SplineCurve2D ----

void SplineCurve2D::load(PyObject* curve)
{
    PyObjectRef keep = PyObjectRef::borrow(curve);
    std::vector<Vec2f> P = readList<Vec2f>(curve, "P", readVec2, SPLINE_SITE);
    std::vector<Vec2f> Q = readList<Vec2f>(curve, "Q", readVec2, SPLINE_SITE);
    PyObject* closed = PyObject_CallMethod(curve, "isClosed", nullptr);
    if (!closed)
        throw VerifyException("Failed to call \"isClosed\"", kSource, __LINE__);
    // Only the object True counts as closed; another true value such as 1 leaves the curve open.
    const bool isClosed = closed == Py_True;
    Py_DECREF(closed);
    const int32_t numSegm = callNumSegm(curve, SPLINE_SITE);
    assign(isClosed, numSegm, std::move(P), std::move(Q));
    m_pyObject = keep;
}

void SplineCurve2D::assign(bool closed, int numSegm, std::vector<Vec2f> P, std::vector<Vec2f> Q)
{
    // A closed curve wraps its indices and has no extra end points, so 3 segments need just 3
    // points and 3 tangents.
    if (closed)
        checkCounts(numSegm, P.size(), Q.size(), size_t(numSegm), size_t(numSegm), __LINE__);
    else
        checkCounts(numSegm, P.size(), Q.size(), size_t(numSegm) + 2, size_t(numSegm) + 1,
                    __LINE__);
    m_pyObject.reset();
    m_closed = closed;
    m_numSegm = numSegm;
    m_P = std::move(P);
    m_Q = std::move(Q);
    setUp();
}

void SplineCurve2D::setUp()
{
    m_length = buildArcTable(
        m_numSegm, m_arcTable, [this](float t) { return derivative(t); }, __LINE__);
}

namespace
{
/// The end points and tangents of the segment at t, and the local u.
struct Segment2
{
    Vec2f A, B, TA, TB;
    float u;
};

Segment2 segment2(bool closed, int numSegm, const std::vector<Vec2f>& P,
                  const std::vector<Vec2f>& Q, float t)
{
    if (!closed)
    {
        int d;
        float u;
        openSegment(t, numSegm, d, u);
        return {P[size_t(d) + 1], P[size_t(d) + 2], Q[size_t(d)], Q[size_t(d) + 1], u};
    }
    const int d = int(t);
    const float u = t - float(d);
    // The double remainder keeps the index in range for a negative d as well. With 3 segments, t =
    // 2.5 runs from point 2 back to point 0, and t = 3 gives point 0 again.
    const int a = ((d % numSegm) + numSegm) % numSegm;
    const int b = (a + 1) % numSegm;
    return {P[size_t(a)], P[size_t(b)], Q[size_t(a)], Q[size_t(b)], u};
}
} // namespace

Vec2f SplineCurve2D::position(float t) const
{
    const Segment2 s = segment2(m_closed, m_numSegm, m_P, m_Q, t);
    return hermitePosition(s.A, s.B, s.TA, s.TB, s.u);
}

Vec2f SplineCurve2D::derivative(float t) const
{
    const Segment2 s = segment2(m_closed, m_numSegm, m_P, m_Q, t);
    return hermiteDerivative(s.A, s.B, s.TA, s.TB, s.u);
}

Vec2f SplineCurve2D::tangent(float t) const
{
    return normalize(derivative(t));
}

float SplineCurve2D::arcToParam(float s) const
{
    return lookUpArc(m_arcTable, m_numSegm, s);
}

// ---- SplineFunction ----

void SplineFunction::load(PyObject* curve)
{
    PyObjectRef P = pyvalues::attribute(curve, "P", SPLINE_SITE);
    PyObjectRef z = pyvalues::attribute(curve, "z", SPLINE_SITE);
    if (!PyList_Check(P.get()) || !PyList_Check(z.get()) ||
        PyList_Size(P.get()) != PyList_Size(z.get()))
        throw VerifyException("\"P\" and \"z\" are not lists of one length", kSource, __LINE__);
    // The knots are gathered aside and moved in at the end, so a bad item leaves the former ones
    // in place. Their order is kept as listed, and evaluate needs x ascending.
    std::vector<Knot> knots;
    for (Py_ssize_t j = 0; j < PyList_Size(P.get()); ++j)
    {
        const Vec2f p = readVec2(PyList_GetItem(P.get(), j), SPLINE_SITE);
        const float slope = float(pyvalues::toDouble(PyList_GetItem(z.get(), j), "z", SPLINE_SITE));
        knots.push_back(Knot{p.x, p.y, slope});
    }
    m_knots = std::move(knots);
}

float SplineFunction::evaluate(float x) const
{
    if (m_knots.size() < 2)
        return 0;
    auto it = std::lower_bound(m_knots.begin(), m_knots.end(), x,
                               [](const Knot& k, float v) { return k.x < v; });
    // Steps back to the knot that begins the segment. For knots at 0, 1 and 2, x = 1.5 finds 2 and
    // goes back to 1; x past 2 goes back twice and extends the last segment, and x below 0 extends
    // the first.
    if (it == m_knots.end())
        --it;
    if (it != m_knots.begin())
        --it;
    const Knot& k0 = *it;
    const Knot& k1 = *(it + 1);
    const float h = x - k0.x, w = k1.x - k0.x;
    // Two knots at the same x would divide by zero; the earlier one's y is used.
    if (w == 0)
        return k0.y;
    // The same cubic as hermitePosition, written in powers of u with m as the mean slope. For
    // knots (0, 0) and (1, 1) with slopes 0, m = 1 and c = -2, and x = 0.25 gives 0.25 * 0.25 * (3
    // - 0.5) = 0.15625.
    const float u = h / w, m = (k1.y - k0.y) / w, c = k1.slope - 2 * m + k0.slope;
    return k0.y + h * (k0.slope + u * (m - c - k0.slope + u * c));
}
