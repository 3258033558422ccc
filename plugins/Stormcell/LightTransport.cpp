// Light transport through a cloud's voxels: the extinction from the fading
// and the mean density, the flux that reaches every voxel from each light
// (Beer's law along a march towards the light), view rays marched with a
// small sideways jitter and the Cornette-Shanks phase function, and shadow
// rays. Positions are in the cloud's frame.
#include "plugins/Stormcell/MultipleScatteringShader.h"
#include "plugins/Stormcell/StormcellModule.h"

#include "base/GString.h"
#include "math/Math.h"

#include <cmath>

namespace
{
// One threshold serves as zero for lengths, optical depths, light intensities and the margin below
// a fading of 1.
constexpr double kTransportEps = 1e-12;
/// View rays step 0.6 voxel, jittered sideways by 0.07 of a step.
constexpr double kViewStep = 0.6;
// With a voxel step of 3, samples lie 1.8 apart and are moved sideways by 0.126.
constexpr double kJitter = 0.07;
} // namespace

// average_density must come first, because it sets the m_extinction that the flux march multiplies
// by. With a fading below 1 the flux is not computed; valid_conditions applies the same test, so
// no ray reads it.
void MultipleScatteringShader::begin_render()
{
    average_density();
    if (m_fading >= 1.0 - kTransportEps)
        init_voxel_data();
}

void MultipleScatteringShader::average_density()
{
    const long count = m_grid.get_count();
    float sum = 0.0f;
    if (m_density)
        for (long n = 0; n < count; ++n)
            sum += m_density[size_t(n)];
    // An empty grid has mean 0 instead of a division by zero.
    m_mean_density = count > 0 ? sum / float(count) : 0.0f;
    const GBox& box = m_grid.get_box();
    // Here x is half the mean box edge times the mean density, and the extinction is scaled so
    // that such a path dims light by exactly m_fading. For edges 147, 147 and 102 and a mean
    // density of 0.1, x is 66 * 0.1 = 6.6; a fading of 3 gives ln 3 / 6.6, about 0.166, and 66
    // units at mean density let exp(-ln 3), one third, through.
    const double x = (box.getX().length() + box.getY().length() + box.getZ().length()) *
                     0.16666666666666666 * double(m_mean_density);
    m_extinction = x < kTransportEps ? Infinite : std::log(m_fading) / x;
}

// Cost grows with voxels times lights times steps to the box face, which is why progress is
// reported for each i slice. Needs dir_to_light in the cloud's frame and of unit length, as
// set_light_dir leaves it.
void MultipleScatteringShader::init_voxel_data()
{
    if (!m_density || !m_flux)
        return;
    const Index3D size = m_grid.get_ijk_max();
    const double step = m_grid.get_step();
    const GBox& box = m_grid.get_box();
    const GString format =
        StormcellText(IDS_STORMCELL_FLUX, "Initializing Cloud Shader %d percent.");
    GString text;
    for (int i = 0; i < size.i; ++i)
    {
        // The product is taken in 64 bits, so it cannot overflow before the division.
        text = GString::Format(format.c_str(), int(100LL * (i + 1) / size.i));
        StormcellStatus(text);
        for (int j = 0; j < size.j; ++j)
            for (int k = 0; k < size.k; ++k)
            {
                const Vector3D p = m_grid.get_pos(i, j, k);
                float& flux = m_flux[size_t(m_grid.get_index(i, j, k))];
                flux = 0.0f;
                double sum = 0.0;
                for (const ScatteringLight& r : m_lights)
                {
                    const double intensity = r.intensity();
                    if (intensity < kTransportEps)
                        continue;
                    Vector3D q, unused;
                    // A result of 1 means that p is inside the box and q is where the ray leaves
                    // it.
                    if (box.intersect(p, r.dir_to_light, q, unused) != 1)
                        continue;
                    const double length = (q - p).length();
                    if (length < kTransportEps)
                        continue;
                    // Density is sampled at the middle of whole steps, and a last part shorter
                    // than a step is not sampled: a length of 10 with step 3 gives samples at 1.5,
                    // 4.5 and 7.5.
                    const int n = int(length / step);
                    double tau = 0.0;
                    for (int s = 0; s < n; ++s)
                        tau += double(get_dens(p + r.dir_to_light * ((s + 0.5) * step))) * step *
                               m_extinction;
                    // Beer's law: with an initial flux of 10 and intensity 1, an optical depth of
                    // ln 3 leaves 3.33.
                    sum += std::exp(-tau) * m_initial_flux * intensity;
                }
                flux = float(double(flux) + sum);
            }
    }
    if (size.i > 0)
        StormcellStatus(text);
}

// Here c is the cosine between the view ray and the direction to the light, so c = 1 is looking
// straight at the light. With g = 0.2, b is 0.64 there and 1.44 at c = -1, which makes forward
// scattering 3.375 times as strong as backward. At c = 1, b is (1 - g) squared, so the guard
// catches g = 1.
double MultipleScatteringShader::phase_function(double c) const
{
    const double g = m_asymmetry;
    const double b = 1.0 + g * g - 2.0 * g * c;
    if (b < kTransportEps)
        return Infinite;
    return (1.0 + c * c) * m_phase_constant / (b * std::sqrt(b));
}

double MultipleScatteringShader::scattered_light(const Vector3D& v, const Vector3D& p) const
{
    // A scatter order of 0 switches the lights off, and shade then returns the ambient colour
    // alone.
    if (m_scatter_order == 0 || !m_flux)
        return 0.0;
    const double step = m_grid.get_step();
    Index3D cell = m_grid.get_index_3d(p);
    if (cell == Index3D::Invalid)
        return 0.0;
    const Index3D size = m_grid.get_ijk_max();
    // A cell needs a neighbour on each axis, so a grid one sample thick scatters nothing.
    if (size.i < 2 || size.j < 2 || size.k < 2)
        return 0.0;
    // A far face is reached by the last cell, as in every lookup.
    cell.i = std::min(cell.i, size.i - 2);
    cell.j = std::min(cell.j, size.j - 2);
    cell.k = std::min(cell.k, size.k - 2);
    // Position inside the cell as a fraction. With 50 samples at step 3, x = 147 uses cell 48 with
    // fraction (147 - 144) / 3 = 1, so the cell's far neighbour still exists.
    const Vector3D frac((p.x - cell.i * step) / step, (p.y - cell.j * step) / step,
                        (p.z - cell.k * step) / step);
    double sum = 0.0;
    float flux = 0.0f;
    bool fluxRead = false;
    for (const ScatteringLight& r : m_lights)
    {
        const double intensity = r.intensity();
        if (intensity < kTransportEps)
            continue;
        // The flux at p is the same for each light in the loop, so it is looked up once, and not
        // at all when every light is too weak.
        if (!fluxRead)
        {
            flux = m_grid.get_value_of(m_flux.get(), cell, frac);
            fluxRead = true;
        }
        sum += phase_function(r.dir_to_light & v) * intensity * double(flux);
    }
    return sum;
}

// Clips the segment to the box and returns false when nothing is left to march; the outputs are
// meaningful only on true. With a segment of 10, a box entered at 4 and left at 15 gives exit = to
// and a length of 6.
bool MultipleScatteringShader::valid_conditions(const Vector3D& from, const Vector3D& to,
                                                Vector3D& entry, Vector3D& exit, Vector3D& dir,
                                                double& len) const
{
    if (m_fading < 1.0 - kTransportEps || !m_density)
        return false;
    const Vector3D d = to - from;
    const double L = d.length();
    if (L < kTransportEps)
        return false;
    dir = d / L;
    Vector3D a, b;
    // One hit means the ray starts inside, so the march begins at from; two hits are the entry and
    // the exit.
    switch (m_grid.get_box().intersect(from, dir, a, b))
    {
    case 1:
        entry = from;
        exit = a;
        break;
    case 2:
        entry = a;
        exit = b;
        break;
    default:
        return false;
    }
    // The box begins at or behind the end point, so whatever lies there hides the cloud.
    if ((entry - from).length() >= L)
        return false;
    if ((exit - from).length() > L)
        exit = to;
    len = (exit - entry).length();
    return len >= kTransportEps;
}

// On vectors, * is the cross product. The cross with the Y axis vanishes for a vertical ray, so X
// is used there. For d along Z, u is X and w is Y.
void MultipleScatteringShader::get_aux_orts(const Vector3D& d, Vector3D& u, Vector3D& w)
{
    u = Vector3D(0, 1, 0) * d;
    if (u.length() < kTransportEps)
        u = Vector3D(1, 0, 0);
    else
        u.normalize();
    w = (d * u).normalized();
}

Vector3D MultipleScatteringShader::random_dir(const Vector3D& u, const Vector3D& w)
{
    const double r1 = 2.0 * Math::Rand() - 1.0;
    const double r2 = 2.0 * Math::Rand() - 1.0;
    // Normalising gives the offsets one length, so only their angle around the ray is random.
    return (u * r2 + w * r1).normalized();
}

bool MultipleScatteringShader::shade(const Vector3D& from, const Vector3D& to, GFColor& color,
                                     double& transparency) const
{
    Vector3D entry, exit, dir;
    double len = 0.0;
    if (!valid_conditions(from, to, entry, exit, dir, len))
        return false;
    const double s = kViewStep * m_grid.get_step();
    const double kd = s * m_extinction;
    // Only whole steps are marched. A segment shorter than one step yields n = 0, transparency 1
    // and the ambient colour, which draw_cloud blends with weight 0.
    const long n = long(len / s);
    Vector3D u, w;
    get_aux_orts(dir, u, w);
    const double jitter = kJitter * s;
    double tau = 0.0, acc = 0.0;
    for (long i = 0; i < n; ++i)
    {
        const Vector3D r = random_dir(u, w);
        const Vector3D p = entry + dir * ((double(i) + 0.5) * s) + r * jitter;
        const double dtau = double(get_dens(p)) * kd;
        // The depth grows before the light is added, so a sample is also dimmed by its own layer.
        // A density of 0.5 with a step of 1.8 and an extinction of 0.166 adds about 0.15.
        tau += dtau;
        if (dtau > 0.0)
            acc += std::exp(-tau) * m_albedo * scattered_light(dir, p) * dtau;
    }
    color = GFColor(float(acc * m_color.red + m_ambient.red),
                    float(acc * m_color.green + m_ambient.green),
                    float(acc * m_color.blue + m_ambient.blue));
    transparency = std::exp(-tau);
    return true;
}

// Marches whole voxel steps without jitter, since just the total depth and the first occupied
// sample count. A ray that crosses the box but meets no density still returns true, with distance
// Infinite and transparency 1.
bool MultipleScatteringShader::shadow(const Vector3D& from, const Vector3D& to, double& distance,
                                      double& transparency) const
{
    Vector3D entry, exit, dir;
    double len = 0.0;
    if (!valid_conditions(from, to, entry, exit, dir, len))
        return false;
    const double step = m_grid.get_step();
    const long n = long(len / step);
    const double kd = step * m_extinction;
    double tau = 0.0;
    distance = Infinite;
    bool found = false;
    for (long i = 0; i < n; ++i)
    {
        const Vector3D p = entry + dir * ((double(i) + 0.5) * step);
        tau += double(get_dens(p)) * kd;
        if (!found && tau > kTransportEps)
        {
            distance = (p - entry).length();
            found = true;
        }
    }
    transparency = std::exp(-tau);
    return true;
}
