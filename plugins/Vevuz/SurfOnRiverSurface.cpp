/*
 * Raises travelling waves on a river's mesh and wets the sand beside it. The setters store the
 * wave's parameters and mark the mesh changed; do_apply picks the frames to compute and calls surf
 * for each. surf starts with set_constants and compute_fourier_coeff, moves the mesh vertices in
 * place and, with the wet sand enabled, ends in build_backward_flow. The sand keeps its earlier
 * water lines, so its frames have to be computed in order, and a jump in time is replayed.
 * smooth_surf_area works apart from this, on the landscape under the river.
 */
#include "plugins/Vevuz/SurfOnRiverSurface.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/RiverWarnings.h"
#include "plugins/Vevuz/RiverWizard.h"
#include "plugins/Vevuz/VevuzModule.h"
#include "plugins/Vevuz/VevuzResource.h"
#include "plugins/Vevuz/WetSandBesideRiver.h"

#include "app/commands/ActionFrame.h"
#include "app/commands/GeneralCommand.h"

#include "animation/MovieController.h"
#include "base/CLog.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "image/GTools.h"
#include "math/FMatrix.h"
#include "math/Math.h"
#include "math/Matrix3D.h"
#include "scene3d/ExternalObjectModifier.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/terrain/ZMatrix.h"

#include <algorithm>
#include <cmath>
#include <numbers>

G_IMPLEMENT_META(SurfOnRiverSurface, RiverSurfaceModifier, &g_hVevuzModule)

namespace
{
constexpr double kSurfPi = std::numbers::pi;
// Below this a divisor or a length counts as none.
constexpr double kSurfTiny = 1e-12;
// Changes of the angular frequency or the azimuth that ask for a rebuild.
constexpr double kSurfAngleStep = 0.01;
// The phase where the crest's front starts to lean, and the middle of the
// leaning part.
constexpr double kSurfLeanStart = 0.1667;
// (0.1667 + 1) / 2 = 0.58335, where both halves of the dull crest meet.
constexpr double kSurfLeanMiddle = (kSurfLeanStart + 1.0) / 2.0;
// The sharp crest's scale: 0.45 (1 - 0.1667)^2, which peaks it at 5/9.
constexpr double kSurfSharpScale = 0.3124750005;
// The dull crest's peak.
constexpr double kSurfDullPeak = 0.56;
// Weights below this leave a vertex alone, and fronts below it are quiet.
constexpr double kSurfQuiet = 0.01;
// The amplitude swings over nine waves.
constexpr double kSurfSwingWaves = 9.0;
constexpr int kSurfFrontOffsets = 10;
// More harmonics than a record may hold.
constexpr int32_t kMaxHarmonics = 4096;

// A vertex whose ground lies this far above it is dry.
constexpr double kSurfDryMargin = 0.1;
// The seven sample rows of the surf bands are k ny / 8.
constexpr int kSurfBandSamples = 8;
// Start value of the search for the highest wet ground, low enough to lose against ordinary
// heights.
constexpr double kSurfNoHeight = -1e10;
// The 3 x 3 mean of the smoothing.
constexpr double kSurfNineth = 0.11111;

// Binds the surf to rivers.
GModifierRegistrator gSurfOnRivers(&SurfOnRiverSurface::gMetaClass_, &RiverSurface::gMetaClass_,
                                   false);

// phi wrapped into [-pi, pi).
double SurfWrapped(double phi)
{
    // phi = 4 lies floor(1.137) = 1 turn up, so the result is 4 - 6.283 = -2.283.
    return phi - 2 * kSurfPi * std::floor((phi + kSurfPi) / (2 * kSurfPi));
}

// The unit direction of v, or none.
Vector2D SurfUnit(const Vector2D& v)
{
    const double n = std::hypot(v.x, v.y);
    // A zero vector stays zero. surf depends on this for the middle column, whose bank normal is
    // zero.
    return n < kSurfTiny ? Vector2D(0, 0) : Vector2D(v.x / n, v.y / n);
}
} // namespace

// The last computed frame starts one before the movie's first, so the first frame counts as the
// next in line and needs no replay. m_ownedSand holds the new sand until a landscape takes it
// over; m_wetSand goes on pointing at it afterwards.
SurfOnRiverSurface::SurfOnRiverSurface()
    : m_angularFrequency(2 * kSurfPi / 30.0),
      m_lastComputedFrame((MovieController::Get() ? MovieController::Get()->getFirstFrame() : 0) -
                          1),
      m_ampVarTrack(
          *this, "SurfOnRiverSurface_m_AmplVar_track",
          TrackAccessors<&SurfOnRiverSurface::get_amp_var, &SurfOnRiverSurface::set_amp_var>()),
      m_averageAmpTrack(*this, "SurfOnRiverSurface_m_AverageAmplitude_track",
                        TrackAccessors<&SurfOnRiverSurface::get_average_amp,
                                       &SurfOnRiverSurface::set_average_amp>()),
      m_breakersAppearTrack(*this, "SurfOnRiverSurface_m_BreakersAppear_track",
                            TrackAccessors<&SurfOnRiverSurface::get_breakers_appear,
                                           &SurfOnRiverSurface::set_breakers_appear>()),
      m_overturnTrack(*this, "SurfOnRiverSurface_m_OverturnWave_track",
                      TrackAccessors<&SurfOnRiverSurface::get_overturn_dist,
                                     &SurfOnRiverSurface::set_overturn_dist>()),
      m_frontWidthTrack(*this, "SurfOnRiverSurface_m_FrontWidth_track",
                        TrackAccessors<&SurfOnRiverSurface::get_front_width,
                                       &SurfOnRiverSurface::set_front_width>()),
      m_quietWidthTrack(*this, "SurfOnRiverSurface_m_QuietWidth_track",
                        TrackAccessors<&SurfOnRiverSurface::get_quiet_width,
                                       &SurfOnRiverSurface::set_quiet_width>()),
      m_wizard(new SurfWizard(this)), m_ownedSand(new WetSandBesideRiver)
{
    m_wetSand = m_ownedSand.get();
}

SurfOnRiverSurface::~SurfOnRiverSurface()
{
    // A sand that a landscape took up meanwhile (a project read) is the
    // landscape's.
    if (m_ownedSand && m_ownedSand->get_owner())
        (void)m_ownedSand.release();
}

int SurfOnRiverSurface::need_attach(const GMetaClass& objectClass)
{
    return objectClass.isKindOf(GMetaClass::FindByName("SeaSurface")) ? 0 : 1;
}

RiverSurface* SurfOnRiverSurface::bind_river()
{
    // Binds on first use, so that the setters also work before anyone has named the river.
    if (!get_river())
        set_river(owner_river());
    return get_river();
}

template <class T> void SurfOnRiverSurface::change(T& field, T value)
{
    // An equal value asks for no rebuild. Without a river the value is stored all the same.
    RiverSurface* river = bind_river();
    if (field != value && river)
        river->set_mesh_changed();
    field = value;
}

void SurfOnRiverSurface::set_average_amp(double amplitude)
{
    change(m_averageAmp, amplitude);
}

void SurfOnRiverSurface::set_amp_var(double variation)
{
    change(m_ampVar, variation);
}

void SurfOnRiverSurface::set_wave_length(double length)
{
    change(m_waveLength, length);
}

void SurfOnRiverSurface::set_front_width(double width)
{
    change(m_frontWidth, width);
}

void SurfOnRiverSurface::set_quiet_width(double width)
{
    change(m_quietWidth, width);
}

void SurfOnRiverSurface::set_breakers_appear(double fraction)
{
    change(m_breakersAppear, fraction);
}

void SurfOnRiverSurface::set_overturn_dist(double fraction)
{
    change(m_overturnDist, fraction);
}

void SurfOnRiverSurface::set_wave_decay_factor(double factor)
{
    change(m_waveDecayFactor, factor);
}

void SurfOnRiverSurface::set_garm_number(int harmonics)
{
    change(m_garmNumber, int32_t(harmonics));
}

void SurfOnRiverSurface::set_random_seed(int seed)
{
    change(m_randomSeed, int32_t(seed));
}

void SurfOnRiverSurface::set_wave_form(int form)
{
    change(m_waveForm, int32_t(form));
}

void SurfOnRiverSurface::set_overturn_wave_flag(int flag)
{
    change(m_overturnWaveFlag, int32_t(flag));
}

void SurfOnRiverSurface::set_wave_period(double frames)
{
    RiverSurface* river = bind_river();
    // Written as a negation so that NaN is refused together with zero and negative periods; the
    // division below needs a positive one.
    if (!(frames >= kSurfTiny))
        return;
    const double omega = 2 * kSurfPi / frames;
    // From 30 to 31 frames omega changes by 0.0068, which is stored without marking the mesh; from
    // 30 to 32 it changes by 0.0131 and the mesh is marked.
    if (river && std::fabs(omega - m_angularFrequency) > kSurfAngleStep)
        river->set_mesh_changed();
    m_angularFrequency = omega;
}

void SurfOnRiverSurface::set_azimuth(double degrees)
{
    RiverSurface* river = bind_river();
    const double radians = degrees * kSurfPi / 180.0;
    // The step of 0.01 radian is about 0.57 degrees.
    if (river && std::fabs(radians - m_azimuth) > kSurfAngleStep)
        river->set_mesh_changed();
    m_azimuth = radians;
}

double SurfOnRiverSurface::get_wave_period() const
{
    return 2 * kSurfPi / m_angularFrequency;
}

double SurfOnRiverSurface::get_azimuth() const
{
    return m_azimuth * 180.0 / kSurfPi;
}

void SurfOnRiverSurface::rescale(double factor)
{
    if (!(factor > kSurfTiny))
        return;
    // Stretches time: a factor of 2 turns a period of 30 frames into 60 and halves the sand's
    // speeds to match.
    m_angularFrequency /= factor;
    if (WetSandBesideRiver* sand = get_wet_sand())
    {
        sand->set_speed(sand->get_speed() / factor);
        sand->set_speed_var(sand->get_speed_var() / factor);
    }
}

WetSandBesideRiver* SurfOnRiverSurface::get_wet_sand() const
{
    return m_wetSand.get();
}

bool SurfOnRiverSurface::backward_flow_enabled() const
{
    const WetSandBesideRiver* sand = get_wet_sand();
    return sand && sand->get_enabled();
}

int SurfOnRiverSurface::valid()
{
    RiverSurface* river = bind_river();
    if (!river)
        return 0;
    // A river without a landscape is first given the default one; the warning comes when it still
    // has none after that.
    if (!river->get_land())
        river->setDefaultLandscape();
    if (river->get_land())
        return 1;
    RiverWarnings::Warn(*river, IDS_VEVUZ_NO_LANDSCAPE);
    return 0;
}

// --- the wave's shape -------------------------------------------------------------------------

double SurfOnRiverSurface::get_horizontal_displacement(double u) const
{
    switch (m_waveForm)
    {
    case kSharpWave:
        // u is the phase divided by pi: 0 at the crest, 1 at the trough ahead of it. The product
        // is zero at both ends of the leaning part, 0.1667 and 1, so the lean starts and ends
        // without a step.
        return (u - kSurfLeanStart) * (1 - u) / kSurfSharpScale;
    case kDullWave:
        if (u <= kSurfLeanMiddle)
        {
            // Rises smoothly from 0 at s = 0 to 0.56 at s = 1; the parabola below falls from the
            // same 0.56 to 0 at u = 1, so the halves join.
            const double s = (u - kSurfLeanStart) / (kSurfLeanMiddle - kSurfLeanStart);
            return kSurfDullPeak * (3 * s * s - 2 * s * s * s);
        }
        if (u <= 1)
        {
            const double t = (1 - u) / (1 - kSurfLeanMiddle);
            return kSurfDullPeak * (2 * t - t * t);
        }
        return 0;
    default:
        return 0;
    }
}

double SurfOnRiverSurface::get_hor_vert_shift(double u)
{
    const double a = 1 - u * u;
    // Gives -0.5 at the crest (u = 0), -0.28125 at u = 0.5 and 0 at the troughs (u = 1 or -1), so
    // neighbouring waves meet unshifted.
    return -0.5 * a * a;
}

double SurfOnRiverSurface::get_amplitude_modulation(double x, double c)
{
    // x runs from 0 at the bank to 1 at the overturn distance and c is the cosine between wave and
    // bank normal. At x = 1 the result is 1 for any c. At x = 0 it is c^4: a wave that meets the
    // bank head-on keeps its height, one that runs along it dies out. For c = 0 and x = 0.5 it is
    // 0.125 * 2.5 = 0.3125.
    const double c4 = c * c * c * c;
    return c4 + x * x * x * (4 - 3 * x) * (1 - c4);
}

double SurfOnRiverSurface::get_wave_decay(double f, double h2, double j) const
{
    // The distance is f for a negative cosine and 1 - f otherwise. Up to h2 nothing decays; with
    // h2 = 0.15, a distance of 0.65 and a factor of 2 the result is 1 / (0.5 * 2 + 1) = 0.5.
    const double d = j >= 0 ? 1 - f : f;
    return d >= h2 ? 1 / ((d - h2) * m_waveDecayFactor + 1) : 1;
}

bool SurfOnRiverSurface::compute_fourier_coeff()
{
    const int n = std::max(0, int(m_garmNumber));
    m_a.assign(size_t(n) + 1, 0.0);
    m_b.assign(size_t(n) + 1, 0.0);
    RiverSurface* river = get_river();
    const double lr = river ? river->getAverageLength() : 0;
    // False means endless crests: surf then leaves the front amplitude out. This happens when a
    // front is longer than the river or no harmonics are asked for.
    if (m_frontWidth > lr || n == 0)
        return false;
    const double p = std::min(m_frontWidth + m_quietWidth, lr);
    if (p < kSurfTiny)
        return false;
    // Fourier series of a pulse that is 1 along the front and 0 along the quiet stretch, repeated
    // with period p. Front and quiet widths of 20 on a river of 40 or more give p = 40, a[0] =
    // 0.5, a[1] = 0 and b[1] = 2 / pi = 0.637.
    m_a[0] = m_frontWidth / p;
    for (int i = 1; i <= n; ++i)
    {
        const double theta = 2 * kSurfPi * i * m_frontWidth / p;
        m_a[size_t(i)] = std::sin(theta) / (i * kSurfPi);
        m_b[size_t(i)] = (1 - std::cos(theta)) / (i * kSurfPi);
    }
    return true;
}

double SurfOnRiverSurface::get_front_amplitude(double t) const
{
    if (m_a.empty())
        return 1;
    double sum = m_a[0];
    for (size_t i = 1; i < m_a.size(); ++i)
        sum += m_a[i] * std::cos(double(i) * t) + m_b[i] * std::sin(double(i) * t);
    // A cut-off series ripples around zero in the quiet stretch, below zero too; this flattens
    // those values, so the water there stays calm.
    return sum < kSurfQuiet ? 0 : sum;
}

int SurfOnRiverSurface::get_front_number(double phi)
{
    const double turns = std::floor((phi + kSurfPi) / (2 * kSurfPi));
    // Uses the same floor as SurfWrapped, so the number changes at a trough, where the wave adds
    // no height and a new offset makes no step. A crest keeps its phase as it travels and so keeps
    // its number. phi = 7 gives one turn, n = -1 and the result 9; the second remainder is there
    // because % keeps the sign in C++.
    const long n = -long(turns);
    return int(((n % kSurfFrontOffsets) + kSurfFrontOffsets) % kSurfFrontOffsets);
}

Vector2D SurfOnRiverSurface::get_normal_to_bank(double m, double w)
{
    RiverSurface* river = get_river();
    CubicSpline& left = river->get_left_spline();
    CubicSpline& right = river->get_right_spline();
    const int i0 = left.interval(w, 0), i1 = right.interval(w, 0);
    if (m < 0.5 && i0 >= 1)
    {
        // The left chord is taken backwards and the right one, below, forwards, so the normals of
        // the two banks face opposite ways: for banks that run along +y they are along +x and -x.
        // Callers need both splines computed, since interval answers 0 otherwise and the result is
        // then the zero vector.
        const Vector3D d = left.get_point(i0 - 1) - left.get_point(i0);
        return Vector2D(-d.y, d.x);
    }
    if (m > 0.5 && i1 >= 1)
    {
        const Vector3D d = right.get_point(i1) - right.get_point(i1 - 1);
        return Vector2D(-d.y, d.x);
    }
    return Vector2D(0, 0);
}

void SurfOnRiverSurface::set_constants()
{
    RiverSurface* river = get_river();
    const double s = std::sin(m_azimuth), c = std::cos(m_azimuth);
    const double k0 = m_waveLength > kSurfTiny ? 2 * kSurfPi / m_waveLength : 0;
    const Matrix3D local = river->make_local();
    // Subtracting the image of the origin removes the river's translation, so a direction is
    // turned and not a point.
    const Vector3D turned = local * Vector3D(-s * k0, c * k0, 0) - local * Vector3D();
    const Vector2D unit = SurfUnit(Vector2D(turned.x, turned.y));
    // Scaled from the unit vector, so that the wave number stays 2 pi / length even if the river's
    // matrix contains a scale.
    m_k = Vector2D(unit.x * k0, unit.y * k0);
    // Half a wavelength against the direction of travel. Negative multiples of it therefore move a
    // vertex forwards and positive ones backwards.
    m_axis = Vector3D(unit.x, unit.y, 0) * (-m_waveLength / 2);
    // Must be the same period as p in compute_fourier_coeff, or the fronts would not fit their
    // series.
    const double period = std::min(river->getAverageLength(), m_frontWidth + m_quietWidth);
    m_frontQ = period > kSurfTiny ? 2 * kSurfPi / period : 0;
    // Seeded anew on each call, so the offsets are the same in each frame; otherwise the fronts
    // would jump from frame to frame.
    Math::SetRand(m_randomSeed);
    for (double& offset : m_frontOffsets)
        offset = Math::Rand() * period;
}

bool SurfOnRiverSurface::surf(long frame, int nx, int ny, bool intermediate)
{
    RiverSurface* river = get_river();
    // The vertices lie in rows of nx, with vertex (i, j) at j * nx + i; i runs across the river
    // and j along it. Two columns and two rows are the least that nx - 1 and ny - 1 can divide by.
    if (!river || nx < 2 || ny < 2 || river->get_vertices_count() < long(nx) * ny)
        return false;
    set_constants();
    // h2 is the middle between the overturn distance and the distance where breakers appear, and
    // h1 is half the gap. With 0.1 and 0.2 they are 0.15 and 0.05.
    const double h1 = (m_breakersAppear - m_overturnDist) / 2;
    const double h2 = (m_overturnDist + m_breakersAppear) / 2;
    const double dir = river->check_directions();
    const bool finite = compute_fourier_coeff();
    const double width = river->getAverageWidth();
    if (!(width >= kSurfTiny))
        return false;
    const Vector2D kUnit = SurfUnit(m_k);
    // The shores' normals depend only on the row and the side: per row the
    // wave's angle to the normal (B') and the cosine J, for the left side,
    // the right side and the middle column.
    struct BankAngles
    {
        double b, j, cos_b;
    };
    std::vector<std::array<BankAngles, 3>> banks(static_cast<size_t>(ny));
    for (int j = 0; j < ny; ++j)
    {
        const double w = double(j) / (ny - 1);
        const double sides[3] = {0.0, 1.0, 0.5};
        for (int side = 0; side < 3; ++side)
        {
            const Vector2D bank = get_normal_to_bank(sides[side], w);
            const Vector2D n(dir * bank.x, dir * bank.y);
            double b = n ^ m_k;
            // Folds the angle to a quarter turn, so its cosine is not negative whichever way the
            // wave runs.
            if (b > kSurfPi / 2)
                b = kSurfPi - b;
            const Vector2D nUnit = SurfUnit(n);
            banks[size_t(j)][size_t(side)] = {b, kUnit.x * nUnit.x + kUnit.y * nUnit.y,
                                              std::cos(b)};
        }
    }
    // The fronts run across the azimuth.
    const double cosAzimuth = std::cos(m_azimuth), sinAzimuth = std::sin(m_azimuth);
    GString progress;
    progress.loadString(g_hVevuzModule, IDS_VEVUZ_SURF_PROGRESS);
    int shown = -1;
    for (int i = 0; i < nx; ++i)
    {
        // A false return makes do_apply leave m_lastComputedFrame alone, so an interrupted frame
        // is not taken as done.
        if (GTools::InterruptedByKey())
        {
            MsgBox::put_information();
            return false;
        }
        const int percent = i * 100 / nx;
        if (percent != shown)
        {
            const long cycle = backward_flow_enabled() ? std::max(1L, frame - m_cycleBase) : 1;
            MsgBox::put_information(progress.c_str(), shown = percent, int(cycle),
                                    int(m_cycleCount));
        }
        // A replayed frame matters for the sand alone, so columns outside the two shore bands are
        // skipped to save time.
        if (intermediate && !inside_region(i))
            continue;
        const double m = double(i) / (nx - 1);
        const size_t side = m < 0.5 ? 0 : m > 0.5 ? 1 : 2;
        for (int j = 0; j < ny; ++j)
        {
            const long v = long(j) * nx + i;
            Vector3D p = river->ivector(v);
            // k.p - omega t: a crest, where phi is a multiple of 2 pi, travels along m_k as the
            // frame grows.
            const double phi = m_k.x * p.x + m_k.y * p.y - m_angularFrequency * double(frame);
            // With an average of 1 and a variation of 0.3, the amplitude swings between 0.7 and
            // 1.3.
            double a = m_averageAmp + m_ampVar * std::cos(phi / kSurfSwingWaves);
            const double u = SurfWrapped(phi) / kSurfPi;
            const BankAngles& bank = banks[size_t(j)][side];
            // The vertex's distance from its crest, measured towards the bank as a share of the
            // river's width. Adding it below gives the distance of the crest from the bank, so the
            // vertices of one wave are treated nearly alike. With a wavelength of 20, a width of
            // 100, cos_b = 1 and u = 0.5 it is 0.05: a vertex at m = 0.1 belongs to a crest at
            // 0.15.
            const double e = u * m_waveLength * bank.cos_b * 0.5 / width;
            const double nearer = m < 0.5 ? m : 1 - m;
            const double f = std::clamp(nearer + e, 0.0, 1.0);
            const double jdot = bank.j;
            const double k = f < m_overturnDist && m_overturnDist > kSurfTiny
                                 ? get_amplitude_modulation(f / m_overturnDist, jdot)
                                 : 1;
            const double decay = get_wave_decay(f, h2, jdot);
            // The vertex keeps the height the mesh was built with.
            if (k * decay < kSurfQuiet)
                continue;
            double front = 1;
            a *= k * decay;
            if (finite)
            {
                // The position along the crest, since the azimuth's direction is at right angles
                // to the wave's. The offset then shifts the fronts of this wave against those of
                // its neighbours.
                const double r = p.x * cosAzimuth + p.y * sinAzimuth;
                front = get_front_amplitude((r + m_frontOffsets[size_t(get_front_number(phi))]) *
                                            m_frontQ);
                a *= front;
            }
            // Adds nothing at a trough and the full amplitude at the crest, so the water is lifted
            // from its level and not lowered.
            p.z += a * (1 + std::cos(phi)) / 2;
            // Far from the bank, or where the wave does not run towards it, lifting is all. The
            // middle column ends here too, because its zero normal makes the cosine 0.
            if (f > m_breakersAppear || jdot > -kSurfTiny)
            {
                river->ivector(v) = p;
                continue;
            }
            // Fades the leaning out between h2 and m_breakersAppear: with 0.15 and 0.2, f = 0.175
            // gives 0.025 / 0.05 = 0.5. At h2 the quotient is 1, so the parts join.
            const double q = f > h2 && std::fabs(h1) > kSurfTiny ? (m_breakersAppear - f) / h1 : 1;
            const double rr = q * front;
            // The shift is negative and m_axis points backwards, so the crest moves ahead, by a
            // quarter wavelength when rr is 1.
            p += m_axis * (get_hor_vert_shift(u) * rr);
            if (u < -kSurfLeanStart)
            {
                river->ivector(v) = p;
                continue;
            }
            if (u > kSurfLeanStart)
            {
                const double shift = get_horizontal_displacement(u);
                // Positive, so the water ahead of the crest is drawn back under it and the front
                // steepens.
                p += m_axis * (shift * shift * rr);
            }
            // Curling over is limited to the first half of the slope ahead of the crest, inside h2
            // and where the front is not quiet.
            if (!(m_overturnWaveFlag && f < h2 && u > 0 && u <= 0.5 && front > kSurfQuiet))
            {
                river->ivector(v) = p;
                continue;
            }
            // The point of rotation lies u half wavelengths behind the vertex, at half the wave's
            // height. The axis below is level and runs along the crest.
            const Vector3D pivot = Vector3D(p.x, p.y, 0) + m_axis * u + Vector3D(0, 0, a / 2);
            const Vector3D turnAxis = m_axis * Vector3D(0, 0, 1);
            // Zero at u = 0 and u = 0.5, so the curl joins the rest of the wave. The largest value
            // is at u = 0.25: pi / 8, or 22.5 degrees, for a full front.
            double angle = 2 * u * (0.5 - u) * front * kSurfPi;
            if (f > m_overturnDist && std::fabs(h1) > kSurfTiny)
            {
                // h1 is also the distance from m_overturnDist to h2, so g falls from 1 to 0 on the
                // way. With 0.1 and 0.15, f = 0.125 gives g = 0.5 and a quarter of the angle.
                const double g = 1 - (f - m_overturnDist) / h1;
                angle *= g * g;
            }
            if (turnAxis.length() > kSurfTiny)
                p = Matrix3D::rot(pivot, turnAxis, angle) * p;
            river->ivector(v) = p;
        }
    }
    // Runs after the last column, because it reads the finished wave from the mesh.
    if (backward_flow_enabled())
        build_backward_flow(river->get_land(), nx, ny, frame);
    MsgBox::put_information();
    return true;
}

void SurfOnRiverSurface::do_apply()
{
    if (!valid())
        return;
    RiverSurface* river = get_river();
    WetSandBesideRiver* sand = get_wet_sand();
    const bool visible = river->get_state(GResponder::sfVisible);
    // The sand follows the river's visibility, but not before it has an owner.
    if (sand && sand->get_owner() && sand->is_shown() != visible)
        visible ? sand->show() : sand->hide();
    if (!visible)
        return;
    int nx = 0, ny = 0;
    river->getNxNyNumber(nx, ny);
    MovieController* movie = MovieController::Get();
    const long frame = movie ? movie->getCurrentFrame() : 0;
    const long first = movie ? movie->getFirstFrame() : 0;
    long last = m_lastComputedFrame;
    const bool backward = backward_flow_enabled();
    m_cycleBase = last;
    // These two values feed the progress text; surf does not compute with them.
    m_cycleCount = backward && frame != last ? std::labs(frame - last) : 1;
    if (backward && frame != last && frame != last + 1)
    {
        // Needs the mesh before waves are added, since it samples the vertices' plan positions.
        get_limits(nx, ny);
        // A jump back replays the surf from the movie's first frame.
        if (frame < last)
            last = first - 1;
        m_cycleBase = last;
        m_cycleCount = std::max(1L, frame - last);
        // From last = 10 to frame = 14 this replays 11, 12 and 13 and leaves 14 for the full pass.
        // From 10 back to 5, with the movie starting at 0, it replays 0 to 4.
        for (long i = last + 1; i < frame; ++i)
        {
            if (!surf(i, nx, ny, true))
                return;
            // surf adds to the vertices in place, so the mesh is rebuilt before the next frame, or
            // the waves would pile up.
            river->BuildRiverMesh(nx, ny);
        }
    }
    if (surf(frame, nx, ny))
        m_lastComputedFrame = frame;
}

// --- the backward flow ----------------------------------------------------------------------

int SurfOnRiverSurface::try_point(const Vector3D& p) const
{
    ZMatrix* land = get_river() ? get_river()->get_land() : nullptr;
    // Results: -1 off the landscape, 1 wet, 0 dry.
    if (!land || land->get_nu() < 2 || land->get_nv() < 2)
        return -1;
    const double u = (p.x - land->get_x(0)) / (land->get_x_last() - land->get_x(0));
    const double v = (p.y - land->get_y(0)) / (land->get_y_last() - land->get_y(0));
    // The negated form also sends NaN to the outside answer, as from a landscape of zero extent.
    if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1))
        return -1;
    return land->make_z(p.x, p.y) <= p.z ? 1 : 0;
}

bool SurfOnRiverSurface::cross_section(int row, double level, int nx, int& first, int& last)
{
    RiverSurface* river = get_river();
    ZMatrix* land = river->get_land();
    if (!land)
        return false;
    const Matrix3D toLand = land->make_local() * river->make_global();
    auto at = [&](int i)
    {
        Vector3D p = river->ivector(long(row) * nx + i);
        // Replaces the wave's height by a flat level, set in the river's frame before the change
        // to the landscape's.
        p.z = level;
        return try_point(toLand * p);
    };
    // If no column is wet, the whole row from 0 to nx - 1 stands. If columns 3 to 16 are wet, the
    // two scans stop at 3 and 16. A sample off the landscape met before that makes the row fail.
    first = 0;
    last = nx - 1;
    for (int i = 0; i < nx; ++i)
    {
        const int r = at(i);
        if (r < 0)
            return false;
        if (r == 1)
        {
            first = i;
            break;
        }
    }
    for (int i = nx - 1; i >= 0; --i)
    {
        const int r = at(i);
        if (r < 0)
            return false;
        if (r == 1)
        {
            last = i;
            break;
        }
    }
    return true;
}

void SurfOnRiverSurface::get_limits(int nx, int ny)
{
    std::array<double, 4> sum{};
    int rows = 0;
    RiverSurface* river = get_river();
    if (river && nx >= 1 && river->get_vertices_count() >= long(nx) * ny)
        for (int k = 1; k < kSurfBandSamples; ++k)
        {
            // With ny = 40 these are rows 5, 10 and so on to 35, which leaves out the river's two
            // ends.
            const int row = k * ny / kSurfBandSamples;
            int first = 0, last = 0;
            // Crest level first, for the outer edges of the bands; level 0 below gives the inner
            // edges. The ground between the two is what the waves wet and leave again.
            if (!cross_section(row, m_averageAmp + m_ampVar, nx, first, last))
                continue;
            sum[0] += first;
            sum[3] += last;
            if (!cross_section(row, 0, nx, first, last))
                continue;
            sum[1] += first;
            sum[2] += last;
            ++rows;
        }
    for (size_t i = 0; i < 4; ++i)
        m_limits[i] = rows ? int(sum[i] / rows) : 0;
}

bool SurfOnRiverSurface::inside_region(int i) const
{
    // Limits of 2, 5, 14 and 17 let through columns 2 to 5 on one side and 14 to 17 on the other.
    return (m_limits[0] <= i && i <= m_limits[1]) || (m_limits[2] <= i && i <= m_limits[3]);
}

void SurfOnRiverSurface::build_backward_flow(ZMatrix* land, int nx, int ny, long frame)
{
    WetSandBesideRiver* sand = get_wet_sand();
    RiverSurface* river = get_river();
    if (!sand || !land || !river || nx < 2 || ny < 2)
        return;
    // The same frame always gives the same sand.
    Math::SetRand(long(m_randomSeed) + frame);
    sand->set_visible_band(m_overturnDist);
    if (!sand->get_landscape())
    {
        sand->set_landscape(land);
        land->silent_insert(sand, false);
    }
    // From here the landscape deletes the sand. Without the release it would be deleted twice.
    if (m_ownedSand.get() == sand && sand->get_owner())
        (void)m_ownedSand.release();
    WetSandBesideRiver::WaterLine& inner = sand->inner_line();
    WetSandBesideRiver::WaterLine& outer = sand->outer_line();
    MovieController* movie = MovieController::Get();
    // A fresh start forgets the earlier water lines. The movie's first frame is one, so a replay
    // from there gives the same result each time.
    const bool fresh =
        m_reset || inner.empty() || outer.empty() || frame == (movie ? movie->getFirstFrame() : 0);
    if (fresh)
    {
        inner.assign(size_t(ny), {});
        outer.assign(size_t(ny), {});
    }
    // The stored lines may come from a mesh with another number of rows, so the smallest count
    // bounds the loop.
    const int rows = std::min({ny, int(inner.size()), int(outer.size())});
    const Matrix3D toLand = land->make_local() * river->make_global();
    // The width of the searched band in columns: nx = 40 and an overturn distance of 0.25 give 11.
    const int d = int(nx * m_overturnDist) + 1;
    auto keep = [&](WetSandBesideRiver::WaterLine& line, int i, const Vector3D& p, double h)
    {
        WetSandBesideRiver::LinePoint& slot = line[size_t(i)];
        // A stored point gives way when its ground is lower than the new one, so the line keeps
        // the highest reach of the water over the frames.
        if (fresh || !slot.set || land->make_z(slot.p.x, slot.p.y) < h)
            slot = {p, true};
    };
    for (int i = 0; i < rows; ++i)
    {
        const double v = double(i) / (ny - 1);
        auto search = [&](int from, int to, int step, WetSandBesideRiver::WaterLine& line)
        {
            double best = kSurfNoHeight;
            // Armed means that the last shoreline has been left behind. A wet column is taken when
            // armed, and dry ground arms the search again, so each stretch of water offers its
            // first column. The start counts as armed, so a bank column already under water
            // qualifies.
            bool armed = true, found = false;
            Vector3D candidate;
            for (int c = from; step > 0 ? c <= to : c >= to; c += step)
            {
                // A large overturn distance can make d reach past the mesh.
                if (c < 0 || c >= nx)
                    continue;
                const Vector3D p = toLand * river->ivector(long(i) * nx + c);
                const double h = land->make_z(p.x, p.y);
                if (h - kSurfDryMargin > p.z)
                    armed = true;
                else if (armed && h >= best)
                {
                    best = h;
                    // The third component carries the row's fraction along the river, not a
                    // height; the height is looked up again from x and y.
                    candidate = Vector3D(p.x, p.y, v);
                    armed = false;
                    found = true;
                }
            }
            if (found)
                keep(line, i, candidate, best);
        };
        // Both searches walk from the bank towards the middle, so the first wet column met is the
        // water's edge.
        search(0, d, 1, inner);
        search(nx - 1, nx - d, -1, outer);
    }
    m_reset = false;
    const int count = int(std::min(inner.size(), outer.size()));
    // Three rows and a band of three columns are the least for a mesh of sand.
    if (count > 2 && d > 2)
        sand->build_mesh(2 * d, count, nx, river->check_directions());
    else
        sand->Free(); // no band: no sand left from wider ones
}

bool SurfOnRiverSurface::get_river_region(Polyangle& region)
{
    RiverSurface* river = bind_river();
    ZMatrix* land = river ? river->get_land() : nullptr;
    CubicSpline* shores[2] = {river ? &river->get_left_spline() : nullptr,
                              river ? &river->get_right_spline() : nullptr};
    // Without a river the land is null as well, so the test ends before the null shores are used.
    if (!land || shores[0]->get_number_points() < 2 || shores[1]->get_number_points() < 2)
        return false;
    const Matrix3D toLand = river->transform_to(*land);
    const double x0 = land->get_x(0), x1 = land->get_x_last();
    const double y0 = land->get_y(0), y1 = land->get_y_last();
    auto add = [&](const Vector3D& q)
    {
        const Vector3D p = toLand * q;
        // Scaled to the landscape's extent: 0 to 1 in both directions is the whole landscape.
        region.add_point_data(Vector2D((p.x - x0) / (x1 - x0), (p.y - y0) / (y1 - y0)));
    };
    for (int i = 0; i < shores[0]->get_number_points(); ++i)
        add(shores[0]->get_point(i));
    // The right shore is walked backwards, so that the outline goes down one bank and returns
    // along the other without crossing itself.
    for (int i = shores[1]->get_number_points() - 1; i >= 0; --i)
        add(shores[1]->get_point(i));
    return true;
}

/// The smoothing of the landscape under a surf: the heights before and
/// after are kept for undo and redo.
class SmoothSurfAreaCommand : public GeneralCommand
{
public:
    SmoothSurfAreaCommand() = default;
    // Copies the present heights for undo, so the command must be made before the landscape is
    // changed.
    SmoothSurfAreaCommand(ZMatrix* land, FMatrix after) : m_land(land), m_after(std::move(after))
    {
        m_before = *static_cast<FMatrix*>(land);
    }
    bool execute_command() override { return put(m_after); }
    bool Undo() override { return put(m_before); }
    bool Redo() override { return put(m_after); }

    APP_ACTION_FRAME()

private:
    bool put(const FMatrix& heights)
    {
        ZMatrix* land = m_land.get();
        // The pointer is null once the landscape is gone; undo and redo then report failure.
        if (!land)
            return false;
        *static_cast<FMatrix*>(land) = heights;
        // The heights were replaced as a block, so the old box no longer fits them.
        land->reset_bounding_box();
        return true;
    }

    TGPointer<ZMatrix> m_land;
    FMatrix m_before, m_after;
};

G_IMPLEMENT_META(SmoothSurfAreaCommand, GeneralCommand, &g_hVevuzModule)
ACTION_IMPLEMENT_INFO(SmoothSurfAreaCommand)

bool SurfOnRiverSurface::smooth_surf_area()
{
    RiverSurface* river = bind_river();
    ZMatrix* land = river ? river->get_land() : nullptr;
    if (!land)
        return false;
    Polyangle region(RGB_Color(255, 255, 255), 0);
    if (!get_river_region(region))
        return false;
    std::vector<Vector2D> outline;
    for (int k = 0; k < region.count(); ++k)
        outline.push_back(region.get_point_data(k));
    const int nu = land->get_nu(), nv = land->get_nv();
    FMatrix after = *static_cast<FMatrix*>(land);
    const double x0 = land->get_x(0), x1 = land->get_x_last();
    const double y0 = land->get_y(0), y1 = land->get_y_last();
    // The border is left out because the mean needs a neighbour on each side.
    for (int i = 1; i + 1 < nu; ++i)
        for (int j = 1; j + 1 < nv; ++j)
        {
            const Vector2D uv((land->get_x((unsigned short)i) - x0) / (x1 - x0),
                              (land->get_y((unsigned short)j) - y0) / (y1 - y0));
            if (!Math::PolygonContainsPoint(outline.data(), int(outline.size()), uv))
                continue;
            double sum = 0;
            // Reads from the landscape and writes to the copy, so a smoothed height does not enter
            // its neighbour's mean and the order of the loops does not matter.
            for (int a = -1; a <= 1; ++a)
                for (int b = -1; b <= 1; ++b)
                    sum += land->get_z((unsigned short)(i + a), (unsigned short)(j + b));
            after[i][j] = float(sum * kSurfNineth);
        }
    auto* command = new SmoothSurfAreaCommand(land, std::move(after));
    // The landscape changes through the command's execution, which makes the step undoable.
    return command->Do();
}

// --- the record -------------------------------------------------------------------------------

void SurfOnRiverSurface::write(opstream& os)
{
    // The order here is the format: read takes the fields in the same sequence, and a new one
    // needs a higher version and its own test there.
    ExternalObjectModifier::write(os);
    os.writeByte(kRecordVersion);
    RiverSurfaceModifier::write(os);
    os << m_azimuth << m_averageAmp << m_ampVar << m_angularFrequency << m_waveLength
       << m_breakersAppear << m_overturnDist;
    os.writeDWord(uint32_t(m_overturnWaveFlag));
    os << m_frontWidth << m_quietWidth;
    os.writeDWord(uint32_t(m_randomSeed));
    os.writeDWord(uint32_t(m_garmNumber));
    os.writeStreamablePointer(get_wet_sand(), false);
    os.writeDWord(uint32_t(m_waveForm));
    os << m_ampVarTrack << m_averageAmpTrack << m_breakersAppearTrack << m_overturnTrack
       << m_frontWidthTrack << m_quietWidthTrack;
    os.writeStreamablePointer(m_wizard.get(), false);
    os << m_waveDecayFactor;
}

void SurfOnRiverSurface::read(ipstream& is)
{
    ExternalObjectModifier::read(is);
    int v = is.readByte();
    if (v > kRecordVersion)
    {
        if (CLog::getEnabled() && CLog::setFileName(__FILE__, __LINE__))
            CLog::output("A surf record of version %d is read as version %d", v,
                         int(kRecordVersion));
        // Fields of a later version are not known here, so the record is read as far as the
        // current layout goes.
        v = kRecordVersion;
    }
    // Records up to version 7 lack this part; reading it from them would shift everything that
    // follows.
    if (v > 7)
        RiverSurfaceModifier::read(is);
    const double scale = GSUSInfo::InputScale();
    auto readDouble = [&is]
    {
        double x = 0;
        is >> x;
        is.checkFinite({x});
        return x;
    };
    // Lengths are kept scaled: one that overflows would be written back
    // unreadable.
    auto readLength = [&]
    {
        const double x = readDouble() * scale;
        is.checkFinite({x});
        return x;
    };
    m_azimuth = readDouble();
    m_averageAmp = readLength();
    m_ampVar = readLength();
    m_angularFrequency = readDouble();
    m_waveLength = readLength();
    m_breakersAppear = readDouble();
    m_overturnDist = readDouble();
    m_overturnWaveFlag = int32_t(is.readDWord());
    m_frontWidth = readLength();
    m_quietWidth = readLength();
    m_randomSeed = int32_t(is.readDWord());
    m_garmNumber = int32_t(is.readDWord());
    // The harmonics size the coefficient arrays and the loops of surf, and the wave period is
    // found by dividing by the frequency, so both are limited before use.
    if (m_garmNumber < 0 || m_garmNumber > kMaxHarmonics || !(m_angularFrequency > kSurfTiny))
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    if (v >= 1)
    {
        // The wet sand lives under the landscape; one that nothing holds
        // yet stays the surf's.
        if (auto* sand = g_cast<WetSandBesideRiver>(is.readPointer()))
        {
            m_wetSand = sand;
            // Resetting to the sand already held would delete it, hence the second test. Otherwise
            // the former sand is deleted here, after m_wetSand has moved to the new one.
            if (!sand->get_owner() && sand != m_ownedSand.get())
                m_ownedSand.reset(sand);
        }
    }
    if (v <= 1)
    {
        // Replaces the two values just read; they had to be read all the same, to keep the place
        // in the stream.
        m_breakersAppear = 0.2;
        m_overturnDist = 0.1;
    }
    if (v >= 3)
        m_waveForm = int32_t(is.readDWord());
    if (v >= 4)
        is >> m_ampVarTrack >> m_averageAmpTrack >> m_breakersAppearTrack >> m_overturnTrack >>
            m_frontWidthTrack >> m_quietWidthTrack;
    if (v >= 5)
        if (auto* wizard = is.readOwnedPointer<SurfWizard>())
        {
            m_wizard.reset(wizard);
            // The wizard made in the constructor got this pointer there; one from the stream has
            // to be given it.
            m_wizard->set_surf(this);
        }
    if (v == 6)
    {
        // Version 6 has a pointer and a number here that are read past and dropped.
        is.readPointer();
        is.readDWord();
    }
    if (v >= 7)
        m_waveDecayFactor = readDouble();
    is.check();
}
