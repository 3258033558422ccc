/*
 * Tilts the shading normal, and for perturbations also lifts the surface, by a river's small
 * waves. Preparation comes first: the base step binds the river, then asks the subclass through a
 * virtual call for its wave length and turns that into a pixel scale. doit reads these stored
 * values for its sample, fading the waves by detail_weight_at. Without a bound river neither
 * shader changes the sample. The ripples take the river's settings again at each prepare that
 * finds one, while the perturbations stop refreshing once their sets are bound.
 */
#include "plugins/Vevuz/WaveShaders.h"

#include "plugins/Vevuz/RiverPerturbations.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/VevuzModule.h"

#include "math/Vector2D.h"
#include "math/ViewportRecords.h"
#include "plugins/Patterna/ValueNoise.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"

#include <algorithm>
#include <cmath>

G_IMPLEMENT_META(GeneralWaveShader, Shader, &g_hVevuzModule)
G_IMPLEMENT_META(FlowingRipplesShader, GeneralWaveShader, &g_hVevuzModule)
G_IMPLEMENT_META(ExternalPerturbationsShader, GeneralWaveShader, &g_hVevuzModule)

namespace
{
constexpr double kWaveEpsilon = 1e-12;
// A wave covering this many pixels or fewer is not drawn; one covering
// kFullDetailPixels or more is drawn in full.
constexpr double kLeastDetailPixels = 0.3;
constexpr double kFullDetailPixels = 10.0;
// The river's wave lengths scale to noise spacings by different factors.
constexpr double kAcrossSpacingScale = 0.01;
constexpr double kAlongSpacingScale = 0.001;
// Each octave: time runs 1.2 times faster, space 2.3 times finer, the
// amplitude falls to 0.7; the first drifts at 0.1 of the river's time.
constexpr int kRippleOctaves = 3;
constexpr double kOctaveTimeGrowth = 1.2;
constexpr double kOctaveSpaceGrowth = 2.3;
constexpr double kOctaveAmplitudeFall = 0.7;
constexpr double kRippleTimeScale = 0.1;
constexpr double kRippleWaveLengthShare = 0.3;
constexpr double kPerturbationWaveLengthShare = 0.7;

// Each strip of a rendering prepares the material again while other strips
// shade with it; the values are the same, so a field is written only when
// it changes and the strips never race.
template <class T> void StoreWhenChanged(T& field, const T& value)
{
    if (!(field == value))
        field = value;
}
} // namespace

// --- GeneralWaveShader ---------------------------------------------------------------

GeneralWaveShader::GeneralWaveShader() : Shader(MaterialShader, nullptr) {}

void GeneralWaveShader::prepare_to_draw(G3D_Object* object, GRenderer& renderer)
{
    RiverSurface* river = g_cast<RiverSurface>(object);
    if (m_river.get() != river)
        m_river = river;
    // Must follow the binding: the overrides of this virtual call read m_river and would otherwise
    // measure the previous river.
    const double waveLength = characteristic_wave_length();
    StoreWhenChanged(m_waveLength, waveLength);
    StoreWhenChanged(m_riverTime, river ? river->get_time() : 0.0);
    Vector3D eye;
    double scale = -1;
    const ProjectorInfo& view = renderer.getProjectorInfo();
    const double focus = view.focus_distance();
    if (focus > kWaveEpsilon)
    {
        // A wave at distance d covers scale / d pixels. With focus 50, wave length 10 and pixel
        // height 0.025 the scale is 20000, so the wave covers 10 pixels at distance 2000 and 5 at
        // 4000. A wave length of 0 or -1 gives a scale that is not positive, and the fade then
        // treats the view like a parallel one.
        scale = focus * waveLength / view.getPixelHeight();
        eye = renderer.focusLocalPoint();
    }
    StoreWhenChanged(m_pixelScale, scale);
    StoreWhenChanged(m_eyePoint, eye);
}

double GeneralWaveShader::characteristic_wave_length()
{
    return -1;
}

double GeneralWaveShader::detail_weight_at(const Vector3D& position) const
{
    // A parallel view has no scale: full detail, and no distance to take.
    if (m_pixelScale <= kWaveEpsilon)
        return detail_weight(0);
    return detail_weight((m_eyePoint - position).length());
}

double GeneralWaveShader::detail_weight(double distance) const
{
    // Full detail stays when there is no scale or the sample lies at the eye, where the division
    // would fail. Otherwise 5 pixels, for example, give (5 - 0.3) / 9.7, about 0.48.
    double pixels = kFullDetailPixels;
    if (m_pixelScale > kWaveEpsilon && distance > kWaveEpsilon)
        pixels = m_pixelScale / distance;
    const double weight = (pixels - kLeastDetailPixels) / (kFullDetailPixels - kLeastDetailPixels);
    return std::clamp(weight, 0.0, 1.0);
}

// --- FlowingRipplesShader ------------------------------------------------------------

FlowingRipplesShader::FlowingRipplesShader()
{
    setType(BumpingShader);
    set_default();
}

void FlowingRipplesShader::set_default()
{
    m_amplitude = 0.5;
    m_acrossSpacing = 0.007;
    m_alongSpacing = 0.002;
    m_flowRate = 0;
    m_seed = 15021991;
}

void FlowingRipplesShader::prepare_to_draw(G3D_Object* object, GRenderer& renderer)
{
    // The base must run first, as it sets m_river. Without a river the old settings stay, but doit
    // then returns before reading them.
    GeneralWaveShader::prepare_to_draw(object, renderer);
    RiverSurface* river = m_river.get();
    if (!river)
        return;
    StoreWhenChanged(m_amplitude, river->get_ripples_amp());
    StoreWhenChanged(m_acrossSpacing, kAcrossSpacingScale * river->get_x_wave_length());
    StoreWhenChanged(m_alongSpacing, kAlongSpacingScale * river->get_y_wave_length());
    StoreWhenChanged(m_seed, int32_t(river->get_random_seed()));
    // Turns the speed into a share of v per unit of time, because drifted_v subtracts it from v:
    // speed 2 on a river 100 long gives 0.02. A river without length gets no drift instead of a
    // division by zero.
    const double length = river->getAverageLength();
    StoreWhenChanged(m_flowRate, length > kWaveEpsilon ? river->get_max_speed() / length : 0.0);
}

double FlowingRipplesShader::characteristic_wave_length()
{
    RiverSurface* river = m_river.get();
    if (!river)
        return -1;
    return kRippleWaveLengthShare * (river->get_y_wave_length() + river->get_x_wave_length());
}

std::pair<double, double> FlowingRipplesShader::ripple_gradient(double u, double v) const
{
    double gx = 0, gy = 0;
    double timeScale = kRippleTimeScale, spaceScale = 1, amplitude = m_amplitude;
    for (int octave = 0; octave < kRippleOctaves; ++octave)
    {
        double n = 0;
        Vector2D grad;
        VNoise2D::get_value_and_grad(timeScale * m_riverTime, spaceScale * u / m_acrossSpacing,
                                     spaceScale * v / m_alongSpacing, m_seed, n, grad, 0);
        // n * (n * n + 1) is the derivative of n^2/2 + n^4/4. A normal leans against the slope,
        // hence the minus: the tilt is that of a height which is lowest where the noise crosses
        // zero.
        const double k = -amplitude * n * (n * n + 1);
        gx += k * grad.x;
        gy += k * grad.y;
        timeScale *= kOctaveTimeGrowth;
        spaceScale *= kOctaveSpaceGrowth;
        amplitude *= kOctaveAmplitudeFall;
    }
    return {gx, gy};
}

double RaisedByWholeUnits(double v)
{
    // -2.3 is raised by ceil(2.3) = 3 to 0.7, and -2 by 2 to 0. Values from 0 up pass unchanged,
    // so 3.4 stays 3.4 and the result is not confined to one unit.
    if (v < 0)
        v += std::ceil(-v);
    return v;
}

double FlowingRipplesShader::drifted_v(double v) const
{
    // With a flow rate of 0.02 and a river time of 30 the drift is 0.6, so v = 0.5 becomes -0.1
    // and is raised to 0.9.
    return RaisedByWholeUnits(v - m_flowRate * m_riverTime);
}

bool FlowingRipplesShader::doit(SurfaceLocalParameters& s, GRenderer&)
{
    RiverSurface* river = m_river.get();
    if (!river || m_amplitude < kWaveEpsilon)
        return false;
    const double k = river->getSpeedCoefficient(s.u) * detail_weight_at(s.position);
    // No tilt to add: the normal stays as it is.
    if (k == 0)
        return true;
    const double v = drifted_v(s.v);
    const Vector3D tu = s.dPdu.normalized();
    const Vector3D tv = s.dPdv.normalized();
    const auto [gx, gy] = ripple_gradient(s.u, v);
    s.normal += (tu * gx + tv * gy) * k;
    s.normal.normalize();
    return true;
}

// --- ExternalPerturbationsShader -----------------------------------------------------

ExternalPerturbationsShader::ExternalPerturbationsShader() = default;

void ExternalPerturbationsShader::prepare_to_draw(G3D_Object* object, GRenderer& renderer)
{
    // Returns before the base call too, so time, eye and pixel scale stay those of the prepare
    // that bound the sets. While no set is on, the shader stays unbound and the next prepare tries
    // again.
    if (m_perturbationSets)
        return;
    GeneralWaveShader::prepare_to_draw(object, renderer);
    RiverSurface* river = m_river.get();
    if (river && river->checkExternalPerturbations())
        m_perturbationSets = &river->perturbation_set_list();
}

double ExternalPerturbationsShader::characteristic_wave_length()
{
    RiverSurface* river = m_river.get();
    if (!river)
        return 0;
    const std::vector<RiverPerturbations*> sets = river->get_perturbation_sets();
    if (sets.empty())
        return 0;
    double sum = 0;
    for (RiverPerturbations* set : sets)
        sum += set->get_wave_length();
    if (sets.size() >= 2)
        sum /= double(sets.size());
    return sum * kPerturbationWaveLengthShare;
}

bool ExternalPerturbationsShader::doit(SurfaceLocalParameters& s, GRenderer&)
{
    // The sets belong to the river: a river gone leaves nothing to read.
    if (!m_perturbationSets || !m_river.get())
        return true;
    const Vector2D point(s.position.x, s.position.y);
    const Vector2D uv(double(s.u), double(s.v));
    Vector3D sum;
    for (const TGPointer<RiverPerturbations>& set : *m_perturbationSets)
        if (RiverPerturbations* live = set.get(); live && live->get_on_off())
            sum += live->add_wave(point, uv, m_riverTime);
    // The sum carries the height in z and the slopes in x and y. The height goes in unfaded; the
    // weight is taken at the raised position and applies to the tilt alone.
    s.position.z += sum.z;
    const double w = detail_weight_at(s.position);
    // Adds the waves' own normal (w * x, w * y, 1) to the one already there, so an earlier tilt
    // partly remains: (0, 0, 1) with a weighted x of 0.4 becomes (0.4, 0, 2), about (0.2, 0, 0.98)
    // once normalized.
    s.normal.x += w * sum.x;
    s.normal.y += w * sum.y;
    s.normal.z += 1;
    s.normal.normalize();
    return true;
}
