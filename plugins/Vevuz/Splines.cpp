/*
 * Evaluates curves through control points by their arc-length fraction. set_point and remove_point
 * change the points alone; coefficients then fills the cumulative lengths in m_L and, for the
 * cubic, the polynomials of the segments. An evaluation turns x into a segment k through interval,
 * and the cubic also solves for the local t in get_natural_parameter. Segment k runs from point k
 * - 1 to point k, so 0 is free to mean no segment. coefficients is virtual, so the linear code
 * that calls it recomputes the cubic data too.
 */
#include "plugins/Vevuz/Splines.h"

#include "plugins/Vevuz/VevuzModule.h"

#include "base/GException.h"
#include "base/pstream.h"

#include <cmath>

G_IMPLEMENT_ABSTRACT_META(CommonSpline, GStreamable, &g_hVevuzModule)
G_IMPLEMENT_META(LinearSpline, CommonSpline, &g_hVevuzModule)
G_IMPLEMENT_META(CubicSpline, LinearSpline, &g_hVevuzModule)

namespace
{
// A point is written as three doubles.
constexpr uint64_t kPointBytes = 3 * sizeof(double);
// Simpson's rule starts with this many double panels and doubles them until
// two estimates agree within the relative tolerance; an estimate that is not
// finite ends it at once, and the cap bounds the rest.
constexpr int kFirstPanels = 10;
constexpr int kMaxPanels = kFirstPanels << 16;
constexpr double kLengthTolerance = 0.01;
// A length below this counts as none.
constexpr double kTinyLength = 1e-12;
// The arc-fraction search of a segment.
constexpr double kFractionTolerance = 0.001;
constexpr int kMaxRefinements = 100;
constexpr int kBisections = 2;

void WriteVector(opstream& os, const Vector3D& v)
{
    os << v.x << v.y << v.z;
}

Vector3D ReadVector(ipstream& is)
{
    Vector3D v;
    is >> v.x >> v.y >> v.z;
    return v;
}
} // namespace

// ---------------------------------------------------------------- CommonSpline

CommonSpline::CommonSpline() = default;
CommonSpline::~CommonSpline() = default;

void CommonSpline::set_point(int index, const Vector3D& p)
{
    m_points.insert(index, p);
}

void CommonSpline::remove_point(int index)
{
    m_points.remove(index);
}

void CommonSpline::write(opstream& os)
{
    os.writeByte(0);
    os.writeDWord(uint32_t(m_points.getCount()));
    for (const Vector3D& p : m_points)
        WriteVector(os, p);
}

void CommonSpline::read(ipstream& is)
{
    is.readByte(); // the version, not checked
    const uint32_t n = is.readDWord();
    is.check();
    // A point takes 24 bytes, so a count the stream cannot hold is refused before reserve
    // allocates memory for it.
    is.checkCount(n, kPointBytes);
    TGVector<Vector3D> points(4);
    points.reserve(long(n));
    for (uint32_t i = 0; i < n; ++i)
        points.append(ReadVector(is));
    is.check();
    m_points = std::move(points);
}

// ---------------------------------------------------------------- LinearSpline

LinearSpline::LinearSpline() = default;
LinearSpline::~LinearSpline() = default;

void LinearSpline::allocate_arrays(int n)
{
    m_L.assign(size_t(n), 0.0);
}

bool LinearSpline::has_lengths() const
{
    const int n = get_number_points();
    // A different size means the point count changed without coefficients, and interval then
    // answers 0. A point moved in place through get_point keeps the count, so this test does not
    // notice it and the caller has to run coefficients.
    return n >= 2 && m_L.size() == size_t(n);
}

void LinearSpline::coefficients()
{
    const int n = get_number_points();
    if (n < 2)
        return;
    allocate_arrays(n);
    // Points 3 and then 4 apart give m_L = {0, 3, 7} and m_length = 7.
    for (int i = 1; i < n; ++i)
        m_L[size_t(i)] = m_L[size_t(i - 1)] + (m_points[i] - m_points[i - 1]).length();
    m_length = m_L[size_t(n - 1)];
}

double LinearSpline::get_length_at(int i) const
{
    return i >= 0 && size_t(i) < m_L.size() ? m_L[size_t(i)] : 0.0;
}

int LinearSpline::interval(double x, int hint) const
{
    if (!has_lengths())
        return 0;
    const int n = get_number_points();
    // At the very end x * m_length equals the last length, which the half-open test below rejects,
    // hence the separate case.
    if (x == 1.0)
        return n - 1;
    const double at = x * m_length;
    // With m_L = {0, 3, 7}, x = 0.5 asks for length 3.5, which segment 2 holds. Two equal
    // neighbouring points give equal lengths, so the segment between them holds nothing and is
    // passed over.
    auto holds = [&](int k) { return m_L[size_t(k - 1)] <= at && at < m_L[size_t(k)]; };
    if (hint > 0 && hint <= n - 1)
    {
        if (holds(hint))
            return hint;
        if (hint + 1 <= n - 1 && holds(hint + 1))
            return hint + 1;
        if (hint >= 2 && holds(hint - 1))
            return hint - 1;
    }
    for (int k = 1; k < n; ++k)
        if (holds(k))
            return k;
    return 0;
}

Vector3D LinearSpline::interpolate(double x, int& hint)
{
    const int k = interval(x, hint);
    hint = k;
    if (k == 0)
        return gNoPoint;
    // Continuing with m_L = {0, 3, 7} and x = 0.5: span is 4 and h = (3.5 - 3) / 4 = 0.125.
    const double span = m_L[size_t(k)] - m_L[size_t(k - 1)];
    // A zero-length last segment is reached only at x = 1: its end point.
    const double h = span > 0.0 ? (x * m_length - m_L[size_t(k - 1)]) / span : 1.0;
    return m_points[k - 1] + h * (m_points[k] - m_points[k - 1]);
}

Vector3D LinearSpline::assign_point(double x)
{
    int hint = 0;
    const Vector3D p = interpolate(x, hint);
    if (hint == 0)
        return gNoPoint;
    // The hint is now the index of the segment's end point, so inserting there puts p between the
    // two ends. At x = 1 this doubles the last point and leaves a zero-length last segment.
    set_point(hint, p);
    coefficients();
    return p;
}

void LinearSpline::write(opstream& os)
{
    os.writeByte(0);
    CommonSpline::write(os);
}

void LinearSpline::read(ipstream& is)
{
    is.readByte(); // the version, not checked
    CommonSpline::read(is);
    coefficients();
}

// ----------------------------------------------------------------- CubicSpline

CubicSpline::CubicSpline() = default;
CubicSpline::~CubicSpline() = default;

void CubicSpline::set_tension(double tension)
{
    // coefficients divides the node tangents by the tension, so a zero would make the polynomials
    // infinite.
    if (!std::isfinite(tension) || tension == 0.0)
        throw GLibraryException("A spline tension must be a non-zero number");
    m_tension = tension;
}

void CubicSpline::set_bound_cond(const Vector3D& start, const Vector3D& end, bool use)
{
    m_startTangent = start;
    m_endTangent = end;
    m_bound = use;
}

void CubicSpline::allocate_arrays(int n)
{
    LinearSpline::allocate_arrays(n);
    for (std::vector<Vector3D>* a : {&m_D, &m_b, &m_c, &m_d, &m_delta})
        a->assign(size_t(n), Vector3D());
    m_gamma.assign(size_t(n), 0.0);
}

void CubicSpline::boundary_conditions(int n)
{
    // Needs at least two points, which coefficients checks before the call. Without given tangents
    // the first and last chords stand in.
    if (m_bound)
    {
        m_D[0] = m_startTangent;
        m_D[size_t(n - 1)] = m_endTangent;
    }
    else
    {
        m_D[0] = m_points[1] - m_points[0];
        m_D[size_t(n - 1)] = m_points[n - 1] - m_points[n - 2];
    }
}

void CubicSpline::coefficients()
{
    const int n = get_number_points();
    if (n < 2)
        return;
    allocate_arrays(n);
    boundary_conditions(n);
    const TGVector<Vector3D>& P = m_points;
    // D[k-1] + 4 D[k] + D[k+1] = 3 (P[k+1] - P[k-1]) for the inner nodes.
    m_gamma[0] = 0.0;
    m_delta[0] = m_D[0];
    // Forward sweep of the tridiagonal solve: afterwards D[k] = delta[k] + gamma[k] * D[k+1].
    // gamma stays between -0.27 and 0, so the divisor keeps well away from zero. Nodes at 0, 1 and
    // 3 on one axis, without given tangents: D[0] = 1, D[2] = 2, gamma[1] = -0.25, delta[1] = 2,
    // and the sweep back gives D[1] = 1.5.
    for (int k = 1; k <= n - 2; ++k)
    {
        const size_t i = size_t(k);
        m_gamma[i] = -1.0 / (m_gamma[i - 1] + 4.0);
        m_delta[i] = (m_delta[i - 1] - 3.0 * (P[k + 1] - P[k - 1])) * m_gamma[i];
    }
    // Runs backwards because each tangent needs the one after it; the last is known from the
    // boundary.
    for (int k = n - 2; k >= 1; --k)
        m_D[size_t(k)] = m_delta[size_t(k)] + m_gamma[size_t(k)] * m_D[size_t(k + 1)];
    const double T = m_tension;
    for (int k = 1; k < n; ++k)
    {
        const size_t i = size_t(k);
        const Vector3D dP = P[k] - P[k - 1];
        // b + c + d equals dP whatever T is, so t = 1 lands on the end point. In the example
        // above, segment 1 with T = 2 gets 0.5, 1.25 and -0.75, which sum to its chord of 1.
        m_b[i] = m_D[i - 1] / T;
        m_c[i] = 3.0 * dP - (2.0 * m_D[i - 1] + m_D[i]) / T;
        m_d[i] = (m_D[i - 1] + m_D[i]) / T - 2.0 * dP;
    }
    m_L[0] = 0.0;
    // Comes last because copmute_length reads b, c and d of the segment.
    for (int k = 1; k < n; ++k)
        m_L[size_t(k)] = m_L[size_t(k - 1)] + copmute_length(k, 1.0f);
    m_length = m_L[size_t(n - 1)];
}

double CubicSpline::Func(int k, double t) const
{
    const size_t i = size_t(k);
    return (m_b[i] + 2.0 * t * m_c[i] + 3.0 * t * t * m_d[i]).length();
}

double CubicSpline::copmute_length(int k, float x) const
{
    double previous = 0.0;
    double estimate = 0.0;
    // previous starts at 0, so a first estimate of ordinary size fails the relative test and at
    // least the rounds with 10 and 20 double panels are run. The test for a tiny estimate stands
    // before the division and keeps it from dividing by zero.
    for (int m = kFirstPanels; m <= kMaxPanels; m *= 2)
    {
        const double h = double(x) / (2.0 * m);
        double sum = 0.0;
        for (int i = 1; i <= m; ++i)
            sum += Func(k, (2 * i - 2) * h) + 4.0 * Func(k, (2 * i - 1) * h) + Func(k, 2 * i * h);
        estimate = sum * h / 3.0;
        if (!std::isfinite(estimate) || estimate < kTinyLength ||
            std::fabs(estimate - previous) / estimate <= kLengthTolerance)
            return estimate;
        previous = estimate;
    }
    return estimate;
}

double CubicSpline::get_natural_parameter(int k, double x) const
{
    const double span = m_L[size_t(k)] - m_L[size_t(k - 1)];
    if (!(span > 0.0))
        return 1.0; // a zero-length last segment, reached only at x = 1
    const double s = (x * m_length - m_L[size_t(k - 1)]) / span;
    if (s < kTinyLength || s > 1.0 - kTinyLength)
        return s;
    double lo = 0.0, vlo = 0.0, hi = 1.0, vhi = 1.0;
    double t = 0.5;
    // v is the share of the segment's length reached at t; the search moves t until v matches s.
    double v = copmute_length(k, float(t)) / span;
    for (int refinements = 0;
         std::fabs(v - s) > kFractionTolerance && refinements < kMaxRefinements; ++refinements)
    {
        // The bracket keeps vlo <= s < vhi from its start at 0 and 1.
        if (v > s)
        {
            hi = t;
            vhi = v;
        }
        else
        {
            lo = t;
            vlo = v;
        }
        if (refinements < kBisections)
            t = 0.5 * (lo + hi);
        else
        {
            if (std::fabs(vhi - vlo) < kTinyLength)
                break;
            // Interpolates linearly between the ends of the bracket: lo = 0.25 with vlo = 0.2, hi
            // = 0.375 with vhi = 0.3 and s = 0.25 give t = 0.3125.
            t = lo + (s - vlo) * (hi - lo) / (vhi - vlo);
        }
        v = copmute_length(k, float(t)) / span;
    }
    return t;
}

bool CubicSpline::segment_at(double x, int& hint, int& k, double& t) const
{
    k = interval(x, hint);
    hint = k;
    if (k == 0)
        return false;
    t = get_natural_parameter(k, x);
    return true;
}

Vector3D CubicSpline::interpolate(double x, int& hint)
{
    int k = 0;
    double t = 0.0;
    if (!segment_at(x, hint, k, t))
        return gNoPoint;
    const size_t i = size_t(k);
    return ((m_d[i] * t + m_c[i]) * t + m_b[i]) * t + m_points[k - 1];
}

Vector3D CubicSpline::tangent(double x, int& hint)
{
    int k = 0;
    double t = 0.0;
    if (!segment_at(x, hint, k, t))
        return gNoPoint;
    const size_t i = size_t(k);
    return m_b[i] + 2.0 * t * m_c[i] + 3.0 * t * t * m_d[i];
}

Vector3D CubicSpline::second_derivative(int k, double t) const
{
    const size_t i = size_t(k);
    return 2.0 * m_c[i] + 6.0 * t * m_d[i];
}

Vector3D CubicSpline::normal(double x)
{
    int hint = 0, k = 0;
    double t = 0.0;
    if (!segment_at(x, hint, k, t))
        return gNoPoint;
    return (-second_derivative(k, t)).normalized();
}

Vector3D CubicSpline::binormal(double x)
{
    int hint = 0, k = 0;
    double t = 0.0;
    if (!segment_at(x, hint, k, t))
        return gNoPoint;
    const size_t i = size_t(k);
    const Vector3D tan = m_b[i] + 2.0 * t * m_c[i] + 3.0 * t * t * m_d[i];
    // The tangent's own length drops out in the final normalising.
    return (tan * -second_derivative(k, t)).normalized();
}

void CubicSpline::write(opstream& os)
{
    // Each class writes its version byte before calling its base, so the record opens with three
    // of them: 1, 0, 0.
    os.writeByte(1);
    LinearSpline::write(os);
    os << m_tension;
    os.writeDWord(m_bound ? 1u : 0u);
    WriteVector(os, m_startTangent);
    WriteVector(os, m_endTangent);
}

void CubicSpline::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    const TGVector<Vector3D> kept = m_points;
    try
    {
        // This already replaces the points and, through the virtual coefficients, computes with
        // the old tension. Hence the copy taken above and the second run at the end.
        LinearSpline::read(is);
        double tension = 0.0;
        is >> tension;
        is.checkFinite({tension});
        if (tension == 0.0)
            throw InvalidPStream_Exception("A spline record with a zero tension");
        bool bound = m_bound;
        Vector3D start = m_startTangent, end = m_endTangent;
        if (version >= 1)
        {
            const uint32_t flag = is.readDWord();
            start = ReadVector(is);
            end = ReadVector(is);
            is.checkFinite({start.x, start.y, start.z, end.x, end.y, end.z});
            if (flag > 1)
                throw InvalidPStream_Exception(GString().format(
                    "A spline record with a boundary flag of %lu", (unsigned long)flag));
            bound = flag == 1;
        }
        // Tension and tangents are stored after the last check, so the handler below has the
        // points to put back and the rest to recompute.
        m_tension = tension;
        set_bound_cond(start, end, bound);
    }
    catch (...)
    {
        m_points = kept;
        coefficients();
        throw;
    }
    coefficients();
}
