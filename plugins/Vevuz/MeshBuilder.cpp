/*
 * Turns each shore into an increasing list of spline parameters. The constructor finds which side
 * the right shore lies on and calls sample once per shore with opposite signs. For each step,
 * sample feeds three flattened points to SignedTurn, compares the result with the shore's MeanTurn
 * and stretches or shrinks the step. Both runs share the work buffer, so they must run one after
 * the other.
 */
#include "plugins/Vevuz/MeshBuilder.h"

#include "plugins/Vevuz/Splines.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kTinyStep = 1e-12;
// The mean turn of a shore is taken over this many points.
constexpr int kTurnPoints = 30;
// The turn's response grows with this fraction of the river's size.
constexpr double kResponseOfSize = 0.1;
constexpr double kMinFactor = 0.4;
constexpr double kMaxFactor = 2.5;
// The summed steps fall short of 1 by rounding; this close counts as 1.
constexpr double kEndSlack = 1e-9;
// Smoothing averages this many neighbouring parameters.
constexpr int kSmoothingWidth = 5;

Vector3D Flat(const Vector3D& p)
{
    return Vector3D(p.x, p.y, 0.0);
}

// The shore's point at t; a fresh hint per shore walks it in increasing t.
struct ShoreWalker
{
    LinearSpline& shore;
    int hint = 0;
    Vector3D at(double t) { return shore.interpolate(t, hint); }
};

// The mean covers the 28 interior points of 30 evenly spaced ones, since an end point has no turn.
double MeanTurn(ShoreWalker& walker, double sigma)
{
    Vector3D p[kTurnPoints];
    for (int i = 0; i < kTurnPoints; ++i)
        p[i] = walker.at(double(i) / (kTurnPoints - 1));
    double sum = 0.0;
    for (int i = 1; i + 1 < kTurnPoints; ++i)
        sum += SignedTurn(p[i - 1], p[i], p[i + 1], sigma);
    return sum / (kTurnPoints - 2);
}
} // namespace

double SignedTurn(const Vector3D& a, const Vector3D& b, const Vector3D& c, double sigma)
{
    const Vector3D u = Flat(b) - Flat(a);
    const Vector3D w = Flat(c) - Flat(b);
    const double d = std::hypot(u.x, u.y);
    const double e = std::hypot(w.x, w.y);
    if (d < kTinyStep || e < kTinyStep)
        return 0.0;
    const Vector3D uu = u / d, ww = w / e;
    const double g = d / e;
    // With sigma 1 a clockwise turn is positive. For (0,0), (1,0), (1,-1), f is 1 and the result
    // is 2 / sqrt(2) = 1.41, one over the radius 0.71.
    const double f = ww.x * uu.y - ww.y * uu.x;
    const double cosine = std::sqrt(std::max(0.0, 1.0 - f * f));
    return sigma * 2.0 * f * g / std::sqrt(g * (g + 2.0 * cosine) + 1.0) / d;
}

MeshBuilder::MeshBuilder(LinearSpline& left, LinearSpline& right, int n, double size)
    : m_n(n), m_size(size)
{
    // The right shore needs two points because r1 decides the orientation below.
    if (n <= 1 || left.get_number_points() < 1 || right.get_number_points() < 2)
        return;
    int hint = 0;
    if (left.interpolate(0.0, hint) == gNoPoint || right.interpolate(0.0, hint) == gNoPoint)
        return;
    const Vector3D l0 = Flat(left.get_point(0));
    const Vector3D r0 = Flat(right.get_point(0)), r1 = Flat(right.get_point(1));
    const double turn = ((r0 - l0) * (r1 - l0)).normalized().z;
    const double D = turn > 0.0 ? 1.0 : -1.0;
    sample(left, D, left_params);
    sample(right, -D, right_params);
    m_count = int(std::min(left_params.getCount(), right_params.getCount()));
}

double MeshBuilder::param(const TGVector<double>& list, int i)
{
    if (i < 0)
        return 0.0;
    if (i >= list.getCount())
        return 1.0;
    return list[i];
}

void MeshBuilder::sample(LinearSpline& shore, double sigma, TGVector<double>& out)
{
    ShoreWalker walker{shore};
    const double k = kResponseOfSize * m_size;
    const double m = MeanTurn(walker, sigma);
    const double dt = 1.0 / (m_n - 1);
    // MeanTurn has walked the hint to the far end, so the second walk starts over.
    walker.hint = 0;
    work.clear();
    work.append(0.0);
    work.append(dt);
    Vector3D previous = walker.at(0.0);
    Vector3D current = walker.at(dt);
    double t = dt;
    while (t <= 1.0)
    {
        const Vector3D probe = walker.at(std::min(t + dt, 1.0));
        const double tau = SignedTurn(previous, current, probe, sigma);
        // Only the deviation from the mean counts, so a shore of even curvature keeps steps near
        // dt. With size 20, k is 2: a deviation of 0.3 gives exp(0.6) = 1.82, and 0.5 gives 2.72,
        // cut to 2.5.
        const double factor = std::clamp(std::exp((tau - m) * k), kMinFactor, kMaxFactor);
        t += factor * dt;
        if (std::fabs(t - 1.0) <= kEndSlack)
            t = 1.0;
        // An overshooting step is dropped, so the list may end short of 1; param then supplies the
        // 1.
        if (t > 1.0)
            break;
        work.append(t);
        previous = current;
        current = walker.at(t);
    }
    const long len = work.getCount();
    out = work;
    if (len >= kSmoothingWidth)
    {
        const int half = kSmoothingWidth / 2;
        // The sums read the raw values in work, not the averages already written to out. The first
        // two and last two parameters stay unsmoothed, which keeps the start at 0.
        for (long j = half; j < len - half; ++j)
        {
            double sum = 0.0;
            for (long i = j - half; i <= j + half; ++i)
                sum += work[i];
            out[j] = sum / kSmoothingWidth;
        }
    }
}
