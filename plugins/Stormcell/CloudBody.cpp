// The body of a cumulonimbus, built from its parameters by one seeded
// random stream: a profiled ellipsoid (a flat ellipsoid below its centre,
// a column whose height follows the profile above it), then cloud elements
// on its surface, each a sphere with thirty smaller ones, blended into the
// grid by coverage weight. A swirl turns the random directions with the
// frame, so that a cloud rebuilt each frame boils.
#include "plugins/Stormcell/Cumulonimbus.h"
#include "plugins/Stormcell/StormcellModule.h"

#include "animation/MovieController.h"
#include "base/GString.h"
#include "math/Math.h"

#include <algorithm>
#include <cmath>

namespace
{
// Fills the voxel grid of a cloud in two passes and keeps the result in m_shader. build_cloud
// sizes the grid and the weights, seeds the random stream and calls add_ellipsoid, which writes a
// soft core and then scatters elements over its surface. Each element becomes a group of spheres,
// and add_sphere averages these into the voxels using m_weights. The passes share one random
// stream, so adding, dropping or reordering a draw changes the cloud that a seed gives.
constexpr double kBodyEps = 1e-12;
// Density well inside an element's sphere; the core body reaches half of it, 5.
constexpr double kCoreDensity = 10.0;

// Eases from 0 to 1 with a flat slope at both ends and clamps outside them: 0.25 gives 0.15625 and
// 0.5 gives 0.5.
double Smooth(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

/// The shape quantities of a box.
struct BodyShape
{
    // A and B are half-widths in x and y. T and D are squared heights above and below the centre
    // O, kept squared because the ellipsoid equations divide by them.
    double A, B, H, c, T, D;
    Vector3D O;

    explicit BodyShape(const GBox& box)
    {
        A = 0.45 * box.getX().length();
        B = 0.45 * box.getY().length();
        H = box.getZ().length();
        c = 0.35 * H;
        T = (1.6 * c) * (1.6 * c);
        D = (0.4 * c) * (0.4 * c);
        O = box.getCenter();
        // Places the base at 0.15 H and the highest top at 0.85 H, counted from z = 0. With H =
        // 100, c is 35, the centre lies at 29, the base at 15 and the top at 85.
        O.z = 0.15000000000000002 * H + 0.4 * c;
    }
};
} // namespace

void Cumulonimbus::build_cloud()
{
    if (!m_shader.allocate(Index3D(m_imax, m_jmax, m_kmax), VoxelStep))
        return; // a grid beyond the budget stays empty
    // One weight per voxel, so this must follow the allocation. add_sphere indexes the array,
    // which exists only until the elements are done.
    m_weights.assign(size_t(m_shader.get_mngr().get_count()), 0.0f);
    Math::SetRand(m_seed);
    add_ellipsoid();
    m_weights.clear();
    m_weights.shrink_to_fit();
}

void Cumulonimbus::add_ellipsoid()
{
    const FloatArray3DManager& grid = m_shader.get_mngr();
    const BodyShape s(bounding_box());
    const Index3D size = grid.get_ijk_max();
    int hint = 0;
    for (int i = 0; i < size.i - 1; ++i)
        for (int j = 0; j < size.j - 1; ++j)
            for (int k = 0; k < size.k - 1; ++k)
            {
                const Vector3D d = grid.get_pos(i, j, k) - s.O;
                const double u = d.x / s.A;
                // The profile is looked up over -1 to 1 along x, so columns beyond that are left
                // out first.
                if (std::fabs(u) > 1.0)
                    continue;
                const double P = m_spline.get(u, hint);
                const double P4 = P * P * P * P;
                const double r2 = d.x * d.x / (s.A * s.A) + d.y * d.y / (s.B * s.B);
                // Keeps the division by 1 - r2 below away from zero at the rim.
                if (r2 > 1.0 - kBodyEps)
                    continue;
                // Above the centre the factor 1 - r2 cancels out of the test q <= 1, leaving z <=
                // 1.6 c P^2. The top therefore depends on x alone: with c = 35 and P = 0.5 it lies
                // 14 above the centre.
                const double C2 = d.z > 0.0 ? s.T * P4 / (1.0 - r2) : s.D;
                const double q = r2 + d.z * d.z / C2;
                if (q > 1.0)
                    continue;
                // Full strength up to q = 0.5, then a fade to nothing at q = 1. At q = 0.75 v is
                // 0.5, which stores a density of 2.5.
                const double v = q < 0.5 ? 1.0 : 1.0 - Smooth(2.0 * (q - 0.5));
                m_shader.set_density(grid.get_index(i, j, k), float(v * kCoreDensity * 0.5));
            }

    // Where c is the smallest of the three, this is 0.18 H: for H = 100 the element radii run from
    // 3.6 to 18.
    const double Rmax = std::min({s.A, s.B, s.c}) * 0.5142857142857143;
    const double Rmin = 0.2 * Rmax;
    const int n = m_spheres;
    const GString format = StormcellText(IDS_STORMCELL_BUILT, "Built %d percent of %s.");
    for (int m = 0; m < n; ++m)
    {
        StormcellStatus(GString::Format(format.c_str(), int(100LL * (m + 1) / n), get_label()));
        double azimuth = Math::Rand() * 2.0 * M_PI;
        // The factor is 0.8 pi, or 144 degrees from straight up, which leaves the middle of the
        // underside without elements unless the swirl moves one there.
        double polar = Math::Rand() * 2.5132741228718345;
        if (m_swirl > kBodyEps)
            apply_swirling(azimuth, polar);
        const double cp = std::cos(polar), sp = std::sin(polar);
        const double ca = std::cos(azimuth), sa = std::sin(azimuth);
        const double C2 = cp > 0.0 ? s.T : s.D;
        // Distance from the centre to the ellipsoid along the drawn direction; straight up it is
        // 1.6 c.
        const double rho = 1.0 / std::sqrt(sp * sp * ca * ca / (s.A * s.A) +
                                           sp * sp * sa * sa / (s.B * s.B) + cp * cp / C2);
        double x = rho * sp * ca, y = rho * sp * sa, z = rho * cp;
        if (std::fabs(x / s.A) < 1.0 && cp > 0.0)
        {
            const double q = y * y / (s.B * s.B) + x * x / (s.A * s.A);
            if (q > 1.0 - kBodyEps)
                continue;
            const double P = m_spline.get(x / s.A, hint);
            // On the ellipsoid z equals 1.6 c sqrt(1 - q), so the division leaves 1.6 c P^2, the
            // same top as the core's column.
            z = z * P * P / std::sqrt(1.0 - q);
        }
        // Pulled 15 percent towards the centre, so that the element overlaps the core instead of
        // sitting on its surface.
        const Vector3D centre = s.O + Vector3D(x, y, z) * 0.85;
        const double R = Rmin + Math::Rand() * (Rmax - Rmin);
        add_cloud_element(centre, R);
    }
    StormcellStatus(GString());
}

// The small spheres sit 0.56 R from the centre and stick out of the large one, yet stay within R.
// For R = 10 the large radius is 7, the small ones 2.625 to 3.75, and the farthest reach is 9.35.
void Cumulonimbus::add_cloud_element(const Vector3D& centre, double R)
{
    const double r = 0.7 * R;
    add_sphere(centre, r);
    for (int n = 0; n < 30; ++n)
    {
        double azimuth = Math::Rand() * 2.0 * M_PI;
        double polar = Math::Rand() * M_PI;
        if (m_swirl > kBodyEps)
            apply_swirling(azimuth, polar);
        const Vector3D p = centre + Vector3D(std::sin(polar) * std::cos(azimuth),
                                             std::sin(polar) * std::sin(azimuth), std::cos(polar)) *
                                        (0.8 * r);
        add_sphere(p, R * (0.2625 + Math::Rand() * 0.11250000000000004));
    }
}

// Blends one sphere into the voxels as a running weighted average. The core left its voxels at
// weight 0, so the first sphere with some weight replaces the core's density there. After a
// density of 10 at weight 0.5, a sphere giving 4 at weight 1 makes (5 + 4) / 1.5 = 6.
void Cumulonimbus::add_sphere(const Vector3D& centre, double R)
{
    const FloatArray3DManager& grid = m_shader.get_mngr();
    const double m = 2.0 * grid.get_step() + R;
    const Index3D lo = grid.get_index_3d(centre - Vector3D(m, m, m));
    const Index3D hi = grid.get_index_3d(centre + Vector3D(m, m, m));
    if (lo.i > hi.i)
        return;
    for (int i = lo.i; i <= hi.i; ++i)
        for (int j = lo.j; j <= hi.j; ++j)
            for (int k = lo.k; k <= hi.k; ++k)
            {
                const Index3D c(i, j, k);
                if (!grid.valid_index_3d(c))
                    continue;
                float w = 0.0f;
                const double v = dens_in_sphere(grid.get_pos(c), centre, R, w);
                if (v == -1.0)
                    continue;
                const long n = grid.get_index(c);
                const double d0 = m_shader.get_density(n);
                const double W0 = m_weights[size_t(n)];
                const double W = W0 + w;
                m_weights[size_t(n)] = float(W);
                // No weight at all gives no density, never 0 / 0.
                m_shader.set_density(n, W > 0.0 ? float((d0 * W0 + v * w) / W) : 0.0f);
            }
}

// Returns the density at p and sets w to the share of the voxel the sphere covers. The result -1
// means out of reach and leaves w alone; it cannot be mistaken for a density, as those run from 0
// to 10.
double Cumulonimbus::dens_in_sphere(const Vector3D& p, const Vector3D& centre, double R,
                                    float& w) const
{
    const double h = VoxelHalfDiagonal;
    const double d = (p - centre).length();
    if (d > R + h)
        return -1.0;
    w = 1.0f;
    // Coverage falls from 1 at R - h through 0.5 at R to 0 at R + h. A voxel centred just outside
    // R thus has weight but no density, and thins what earlier spheres left.
    if (d >= R - h)
        w = float(Smooth((R - (d - h)) * 0.5 / h));
    const double q = d / R;
    if (q <= 0.85)
        return kCoreDensity;
    // Fades over the outer 15 percent of the radius: q = 0.925 gives 5, and q = 1 or more gives 0.
    return kCoreDensity * (1.0 - Smooth((q - 0.85) * 6.666666666666666));
}

// Turns a direction by an amount that grows with the frames since the first. It takes two random
// numbers whatever the frame, and at frame 0 leaves both angles as they were.
void Cumulonimbus::apply_swirling(double& azimuth, double& polar) const
{
    const double s = m_swirl;
    const MovieController* movie = MovieController::Get();
    const double f =
        movie ? double(movie->getCurrentFrame() - movie->getFirstFrame()) : double(m_frame);
    // The rate is up to pi / 200 per frame for a swirl of 1, so 100 frames can turn a point by a
    // quarter circle either way.
    azimuth += f * 0.015707963267948967 * (-s + Math::Rand() * 2.0 * s);
    const double t = 0.007853981633974483 * (-s + Math::Rand() * 2.0 * s);
    // Draws that are not positive leave the polar angle still, so such points just circle.
    if (t > kBodyEps)
    {
        const bool upper = polar >= M_PI / 2.0;
        const double x = upper ? 4.0 * polar / M_PI - 3.0 : 4.0 * polar / M_PI - 1.0;
        // The angle swings as a cosine within its own quarter turn, so a point above the centre
        // does not cross below it. `upper` means the larger angles, those from the horizontal
        // down. For polar = pi / 4, x is 0, and once f * t reaches pi / 2 the angle has moved to
        // 0.
        polar = (std::cos(f * t + Math::acos(x)) + 1.0) * M_PI / 4.0 + (upper ? M_PI / 2.0 : 0.0);
    }
}
