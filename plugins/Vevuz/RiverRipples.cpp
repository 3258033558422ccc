/*
 * Lays moving ripples into a river's mesh, one rebuild at a time. A set of working arrays is
 * filled from the noise, then rectangular_stream turns amplitudes and phases into heights at one
 * moment, carries them downstream column by column and smooths them. The waves of the river's
 * perturbation sets join the same heights before recalculate raises the vertices. The grid of the
 * last BuildRiverMesh and its normals must be in place beforehand, since heights are matched to
 * vertices by index and filtered by the normal.
 */
#include "plugins/Vevuz/RiverRipples.h"

#include "plugins/Vevuz/RiverPerturbations.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/VevuzModule.h"
#include "plugins/Vevuz/VevuzResource.h"

#include "base/GString.h"
#include "gui/dialogs/MsgBox.h"
#include "image/GTools.h"
#include "math/DiffusionSolver.h"
#include "math/Vector2D.h"
#include "plugins/Patterna/ValueNoise.h"

#include <cmath>
#include <numbers>

namespace
{
// The noise is read at grid points this far apart, so neighbours are
// unrelated.
constexpr double kRippleNoiseStep = 1000 * std::numbers::pi;
// A noise value becomes a phase by this factor.
constexpr double kRipplePhaseScale = 100;
constexpr double kRippleTwoPi = 2 * std::numbers::pi;
constexpr double kRippleEpsilon = 1e-12;
// The diffusion that smooths the heights: grid spacing and time step.
constexpr double kSmoothingSpacing = 1.0;
constexpr double kSmoothingStep = 0.5;

// The status line of a column loop, cleared on every way out.
class RippleColumnStatus
{
public:
    explicit RippleColumnStatus(unsigned id) { m_text.loadString(g_hVevuzModule, id); }
    ~RippleColumnStatus() { MsgBox::put_information(); }
    void show(int column, int columns) const
    {
        MsgBox::put_information(m_text.c_str(), 100 * column / columns);
    }

private:
    GString m_text;
};
} // namespace

// Column 0 is read at x = 0 and column nx - 1 at x = 1; a single column is read at 0, which avoids
// dividing by zero. Amplitude and phase of a point come from the same noise value, so the same
// seed and amplitude give the same ripples again.
RiverInternalArrays::RiverInternalArrays(int nx, int ny, long seed, double amplitude,
                                         double max_speed, const SimpleSpline* speedProfile)
    : columns(nx), rows(ny), column_spline(ny), heights(nx, ny), amplitudes(nx, ny), phases(nx, ny),
      speeds(size_t(nx)), profile(size_t(nx) + 1)
{
    heights.zero();
    profile[size_t(nx)] = 1;
    double sum = 0;
    for (int i = 0; i < nx; ++i)
    {
        const double p = ProfileValue(speedProfile, nx > 1 ? double(i) / (nx - 1) : 0.0);
        profile[size_t(i)] = p;
        speeds[size_t(i)] = p * max_speed;
        sum += p;
        for (int j = 0; j < ny; ++j)
        {
            const double v = VNoise2D::value(i * kRippleNoiseStep, j * kRippleNoiseStep, seed, 0);
            amplitudes[i][j] = float(amplitude * v);
            // With v = 0.5 the phase starts at 50 and loses seven turns, leaving about 6.02. A
            // negative phase is kept, and the cosine takes it as well.
            double phase = kRipplePhaseScale * v;
            while (phase > kRippleTwoPi) // at most 16 turns: v is below 1
                phase -= kRippleTwoPi;
            phases[i][j] = float(phase);
        }
    }
    const double mean = nx > 0 ? sum / nx : 0.0;
    if (mean > kRippleEpsilon)
        profile[size_t(nx)] = mean;
}

double RiverInternalArrays::ProfileValue(const SimpleSpline* profile, double x)
{
    if (!profile || !(x >= 0 && x <= 1))
        return 0;
    int hint = 0;
    return profile->get(x, hint);
}

void RiverSurface::add_mesh_ripples()
{
    // Below three columns or rows there is no inner point, and the border gets no ripples.
    if (m_builtNx < 3 || m_builtNy < 3)
        return;
    RiverInternalArrays arrays(m_builtNx, m_builtNy, m_randomSeed, m_ripplesAmp, m_maxSpeed,
                               m_speedProfile.get());
    rectangular_stream(get_time(), arrays);
}

void RiverSurface::rectangular_stream(double time, RiverInternalArrays& arrays)
{
    const int nx = arrays.columns, ny = arrays.rows;
    // A period near zero stops the oscillation but not the flow: omega is 0 while the shift below
    // still grows with time.
    const double omega = m_ripplesPeriod > kRippleEpsilon ? kRippleTwoPi / m_ripplesPeriod : 0.0;
    {
        RippleColumnStatus status(IDS_VEVUZ_RIPPLES_PROGRESS);
        for (int i = 1; i + 1 < nx; ++i)
        {
            status.show(i, nx);
            SimpleSpline& spline = arrays.column_spline;
            for (int k = 0; k < ny; ++k)
                spline.set_point(k, double(k) / (ny - 1),
                                 arrays.amplitudes[i][k] *
                                     std::cos(omega * time + arrays.phases[i][k]));
            // The coefficients must follow the last set_point and precede the first get.
            spline.coeff();
            // The part of the channel travelled so far: speed 0.8, time 300, step 15 and 40 rows
            // give 240 / 600 = 0.4.
            const double shift = arrays.speeds[size_t(i)] * time / (m_riverMeshStep * ny);
            int hint = 0;
            for (int k = 1; k + 1 < ny; ++k)
            {
                double a = double(k) / (ny - 1) - shift;
                // What flows past the end comes in again at the start: -2.3 gains ceil(2.3) = 3
                // and becomes 0.7, and -2 becomes 0.
                if (a < 0)
                    a += std::ceil(-a);
                arrays.heights[i][k] = float(spline.get(a, hint) * arrays.profile[size_t(i)]);
            }
        }
    }
    if (m_ripplesSmoothing >= kRippleEpsilon)
    {
        Diffusion diffusion(nx, ny, false);
        diffusion.set_conditions(nullptr, &arrays.heights);
        diffusion.diffuse(m_ripplesSmoothing, kSmoothingSpacing, kSmoothingStep);
        diffusion.get_results(&arrays.heights);
    }
    addExternalPerturbations(time, arrays);
    recalculate(arrays);
}

void RiverSurface::addExternalPerturbations(double time, RiverInternalArrays& arrays)
{
    if (m_perturbationsType == kShaderWaves || !checkExternalPerturbations())
        return;
    const int nx = arrays.columns, ny = arrays.rows;
    const std::vector<RiverPerturbations*> sets = get_perturbation_sets();
    RippleColumnStatus status(IDS_VEVUZ_EXTERNAL_PROGRESS);
    for (int i = 1; i + 1 < nx; ++i)
    {
        // An interrupt keeps the waves of the columns already done; recalculate still runs
        // afterwards.
        if (GTools::InterruptedByKey())
            return;
        status.show(i, nx);
        for (int j = 1; j < ny; ++j)
        {
            const Vector3D& p = ivector(long(j) * nx + i);
            const Vector2D point(p.x, p.y), uv(double(i) / (nx - 1), double(j) / (ny - 1));
            double sum = 0;
            for (RiverPerturbations* set : sets)
                if (set->get_on_off())
                    sum += set->add_wave(point, uv, time).z;
            arrays.heights[i][j] += float(sum);
        }
    }
}

// Heights are added to z, not assigned, so a second run on the same mesh would stack them. Border
// vertices and those whose normal does not point up stay where they are.
void RiverSurface::recalculate(const RiverInternalArrays& arrays)
{
    const int nx = arrays.columns, ny = arrays.rows;
    if (n_vertices() < long(nx) * ny)
        return;
    for (int j = 1; j + 1 < ny; ++j)
        for (int i = 1; i + 1 < nx; ++i)
        {
            const long v = long(j) * nx + i;
            if (normal(v).z > 0)
                ivector(v).z += arrays.heights[i][j];
        }
}
