/*
 * Raises a sea's mesh into waves that run towards column 0 and throws spray where their crests
 * break. An apply first derives the frame's constants, then moves the droplets through the frames
 * since the last apply, and last writes the shown frame into the mesh. That order matters, because
 * the full pass adds its heights to whatever the mesh holds. The setters and the apply share the
 * droplet manager, whose restart flag asks for the spray to be simulated anew.
 */
#include "plugins/Vevuz/SurfOnSea.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/VevuzModule.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "image/GTools.h"
#include "math/Math.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <cmath>
#include <numbers>

G_IMPLEMENT_META(SurfOnSea, RiverSurfaceModifier, &g_hVevuzModule)

namespace
{
constexpr double kSeaPi = std::numbers::pi;
// Below this a divisor counts as none: the node keeps its height.
constexpr double kSeaTiny = 1e-12;
// Fronts and weights below this are quiet.
constexpr double kSeaQuiet = 0.01;
// The amplitude swings over nine waves.
constexpr double kSeaSwingWaves = 9.0;
// The breaking zone and the reach of the lean, in half turns of the wave
// across the sea.
constexpr double kSeaZoneTurns = 0.6;
constexpr double kSeaReachTurns = 1.0;
// The crest leans forward by this part of the wave length.
constexpr double kSeaLean = 0.2;
// The frames of a catch-up end this short of the frame shown.
constexpr double kSeaFrameSlack = 0.001;
// The seed of a frame moves by this per frame.
constexpr double kSeaSeedPerFrame = 1502.0;
constexpr int32_t kSeaMaxHarmonics = 4096;
constexpr const char* kSeaProgress = "Computing Surf Waves %d percent. Press ESC to interrupt.";

// Binds the surf to seas (rivers are seas too).
GModifierRegistrator gSurfOnSeas(&SurfOnSea::gMetaClass_, &RiverSurface::gMetaClass_, false);

double SeaSmooth(double x)
{
    return x * x * (3 - 2 * x);
}

// (y - from) / (to - from) within [0, 1]; a step at from when to equals it.
double SeaRamp(double y, double from, double to)
{
    if (to == from)
        return y > from ? 1.0 : 0.0;
    return std::clamp((y - from) / (to - from), 0.0, 1.0);
}
} // namespace

// The default frequency lets a wave pass every 2 pi / (pi / 15) = 30 frames. The tracks work
// through the getter and setter pairs, and those setters mark the sea.
SurfOnSea::SurfOnSea()
    : angular_frequency(kSeaPi / 15),
      m_amplVarTrack(*this, "SurfOnSea_m_ampl_var_track",
                     TrackAccessors<&SurfOnSea::get_ampl_var, &SurfOnSea::set_ampl_var>()),
      m_amplitudeTrack(*this, "SurfOnSea_m_amplitude_track",
                       TrackAccessors<&SurfOnSea::get_amplitude, &SurfOnSea::set_amplitude>()),
      m_frontWidthTrack(*this, "SurfOnSea_m_front_width_track",
                        TrackAccessors<&SurfOnSea::get_front_width, &SurfOnSea::set_front_width>()),
      m_quietWidthTrack(*this, "SurfOnSea_m_quiet_width_track",
                        TrackAccessors<&SurfOnSea::get_quiet_width, &SurfOnSea::set_quiet_width>())
{
}

SurfOnSea::~SurfOnSea() = default;

RiverSurface* SurfOnSea::bind_sea()
{
    if (!get_river())
        set_river(owner_river());
    return get_river();
}

void SurfOnSea::take(double& field, double value)
{
    take_value(field, value);
}

void SurfOnSea::take(int32_t& field, int32_t value)
{
    take_value(field, value);
}

template <class T> void SurfOnSea::take_value(T& field, T value)
{
    RiverSurface* sea = bind_sea();
    // Equal values stop here, so writing back an untouched page does not set off a new run of the
    // spray from frame -30.
    if (!sea || field == value)
        return;
    field = value;
    sea->set_mesh_changed();
    m_manager.restart = true;
}

void SurfOnSea::set_amplitude(double v)
{
    take(m_amplitude, v);
}

void SurfOnSea::set_ampl_var(double v)
{
    take(m_amplVar, v);
}

void SurfOnSea::set_front_width(double v)
{
    take(m_frontWidth, v);
}

void SurfOnSea::set_quiet_width(double v)
{
    take(m_quietWidth, v);
}

void SurfOnSea::attach_to_object(G3D_Object* object, int attach)
{
    RiverSurfaceModifier::attach_to_object(object, attach);
    if (attach)
    {
        set_river(g_cast<RiverSurface>(object));
        if (RiverSurface* sea = get_river())
            sea->set_mesh_changed();
        return;
    }
    // The sea is marked while the link to it still stands; after set_river(nullptr) it could no
    // longer be told to rebuild without the waves.
    if (RiverSurface* sea = get_river())
        sea->set_mesh_changed();
    set_river(nullptr);
}

int SurfOnSea::valid()
{
    set_river(owner_river());
    RiverSurface* sea = get_river();
    if (!sea || !sea->get_state(GResponder::sfVisible))
        return 0;
    if (!sea->get_land())
        sea->setDefaultLandscape();
    return sea->get_land() ? 1 : 0;
}

void SurfOnSea::rescale(double factor)
{
    // A factor of 2 turns a period of 30 frames into 60. Zero and negative factors leave the
    // frequency as it is.
    if (factor > kSeaTiny)
        angular_frequency /= factor;
}

void SurfOnSea::set_area(Area* area)
{
    bind_sea();
    RiverSurfaceModifier::set_area(area);
}

void SurfOnSea::post_draw(GRenderer* renderer)
{
    if (renderer)
        m_manager.draw(*renderer, RendererType::SoftwarePixel);
}

bool SurfOnSea::interrupted()
{
    return GTools::InterruptedByKey();
}

// --- the shape of the waves ----------------------------------------------------------------

bool SurfOnSea::front_coefficients()
{
    const int n = std::max(0, int(harmonics));
    m_a.assign(size_t(n) + 1, 0.0);
    m_b.assign(size_t(n) + 1, 0.0);
    // No harmonics, or a front longer than the shore, means endless fronts. The coefficients are
    // all zero then and front_profile would return 0, so the caller has to go by the result.
    if (n == 0 || m_frontWidth > m_length)
        return false;
    const double d = std::min(m_frontWidth + m_quietWidth, m_length);
    if (d < kSeaTiny)
        return false;
    // The Fourier series of a box that is 1 over the front and 0 over the quiet water, with d as
    // its period. With both widths 150 on a long shore, d is 300, m_a[0] is 0.5, m_b[1] is 2 / pi
    // = 0.637 and m_b[2] is 0.
    m_a[0] = m_frontWidth / d;
    for (int i = 1; i <= n; ++i)
    {
        const double theta = i * 2 * kSeaPi * m_frontWidth / d;
        m_a[size_t(i)] = std::sin(theta) / (i * kSeaPi);
        m_b[size_t(i)] = (1 - std::cos(theta)) / (i * kSeaPi);
    }
    return true;
}

double SurfOnSea::front_profile(double x) const
{
    if (m_a.empty())
        return 1;
    double sum = m_a[0];
    for (size_t i = 1; i < m_a.size(); ++i)
        sum += m_b[i] * std::sin(double(i) * x) + m_a[i] * std::cos(double(i) * x);
    // A short series ripples around 0 in the quiet water; this cut also takes its negative values.
    // Overshoot above 1 is clamped by apply_at.
    return sum < kSeaQuiet ? 0 : sum;
}

// Numbers rise as the phase falls: phase -10 gives floor(-1.09) = -2 and so wave 2. The second
// remainder is needed because % keeps the sign: phase 7 gives -1, which becomes 9, a valid index
// into the ten offsets.
int SurfOnSea::wave_index(double phase)
{
    const long turns = -long(std::floor((phase + kSeaPi) / (2 * kSeaPi)));
    return int(((turns % 10) + 10) % 10);
}

Vector3D SurfOnSea::row_direction(int i) const
{
    Vector2D a, b;
    get_river()->get_st_dir(i, a, b);
    Vector3D dir(-(a.x * m_cos + a.y * m_sin), -(a.y * m_cos - a.x * m_sin), 0);
    dir.normalize();
    return dir;
}

// q is the place within the wave in half wave lengths, 0 at the crest and positive on its
// shoreward side. Spray therefore leaves from 0.4 behind the crest to 0.1 ahead of it, and not
// near the ends of a front.
bool SurfOnSea::is_breaking(double q, double front, double growth)
{
    return growth >= 0.01 && front >= 0.4 && q >= -0.4 && q <= 0.1;
}

// --- an apply ----------------------------------------------------------------------------------

double SurfOnSea::find_shore_limits()
{
    RiverSurface* sea = get_river();
    ZMatrix* land = sea ? sea->get_land() : nullptr;
    m_shoreLimits.clear();
    if (!land || land->get_nu() < 2 || land->get_nv() < 2)
        return 0;
    int nx = 0, ny = 0;
    sea->getNxNyNumber(nx, ny);
    if (nx < 2 || ny < 1 || sea->get_vertices_count() < long(nx) * ny)
        return 0;
    m_shoreLimits.assign(size_t(ny), -1.0);
    const double x0 = land->get_x(0), x1 = land->get_x_last();
    const double y0 = land->get_y(0), y1 = land->get_y_last();
    auto inside = [&](const Vector3D& p)
    {
        return p.x >= std::min(x0, x1) && p.x <= std::max(x0, x1) && p.y >= std::min(y0, y1) &&
               p.y <= std::max(y0, y1);
    };
    double sum = 0;
    int count = 0;
    for (int i = 0; i < ny; ++i)
        for (int j = 0; j + 1 < nx; ++j)
        {
            const Vector3D a = m_riverToGround * sea->ivector(long(i) * nx + j);
            const Vector3D b = m_riverToGround * sea->ivector(long(i) * nx + j + 1);
            if (!inside(a) && !inside(b))
                continue;
            const double fa = double(j) / (nx - 1), fb = double(j + 1) / (nx - 1);
            const double za = land->make_z(a.x, a.y), zb = land->make_z(b.x, b.y);
            const double level = a.z;
            // Open water before any shoreline: the row keeps its -1 and gets the mean below.
            if (za < level && zb < level)
                break;
            if (za > level && zb < level)
            {
                // Straight-line crossing of the water level. With fa 0.2, fb 0.3, the ground 1
                // above at a and 3 below at b, u is (1 * 0.3 + 3 * 0.2) / 4 = 0.225.
                const double den = (za - level) + (level - zb);
                const double u =
                    den > kSeaTiny ? ((za - level) * fb + (level - zb) * fa) / den : fb;
                if (u >= 0)
                {
                    m_shoreLimits[size_t(i)] = u;
                    sum += u;
                    ++count;
                }
                break;
            }
        }
    const double mean = count > 0 ? sum / count : 0;
    for (double& limit : m_shoreLimits)
        if (limit < 0)
            limit = mean;
    return mean;
}

void SurfOnSea::prepare_surf()
{
    RiverSurface* sea = get_river();
    ZMatrix* land = sea->get_land();
    const double c = angular_frequency * wave_length / (2 * kSeaPi);
    m_riverToGround = land ? land->make_local() * sea->make_global() : Matrix3D();
    m_groundToRiver = m_riverToGround.inversed();
    m_sin = std::sin(azimuth);
    m_cos = std::cos(azimuth);
    m_width = sea->getAverageWidth();
    m_length = sea->getAverageLength();
    const bool lengthy = wave_length > kSeaTiny;
    // The phase gained over the full width. A width of 200 at azimuth 0 and wave length 40 holds
    // five waves, 31.4 radians, which makes m_zone 0.06 and m_reach 0.1 of the width.
    m_kAcross = lengthy ? 2 * kSeaPi * m_width * m_cos / wave_length : 0;
    m_kAlong = lengthy ? 2 * kSeaPi * m_sin * m_length / wave_length : 0;
    m_frontPeriod =
        m_length > kSeaTiny ? std::min((m_quietWidth + m_frontWidth) / m_length, 1.0) : 1.0;
    m_frontScale = m_frontPeriod > kSeaTiny ? 2 * kSeaPi / m_frontPeriod : 0;
    // The same seed on each apply gives the same offsets, so the segments of a front do not jump
    // about from frame to frame.
    Math::SetRand(seed);
    for (double& offset : m_phaseOffsets)
        offset = Math::Rand() * m_frontPeriod;
    if (get_river_mesh_changed())
        m_meanShoreLimit = find_shore_limits();
    const bool across = std::fabs(m_kAcross) >= kSeaTiny;
    m_zone = across ? kSeaZoneTurns * kSeaPi / m_kAcross : 0;
    m_reach = across ? kSeaReachTurns * kSeaPi / m_kAcross : 0;

    SurfModelState& state = SurfModelState::Get();
    state.water_level = sea->get_shift_vector().z;
    const double travel = c * m_cos;
    // The frames a wave needs to cross the breaking zone; gravity is then chosen so that a fall
    // through the amplitude takes as long. A zone of 12 units at 1.33 units per frame takes 9
    // frames, and amplitude 2 gives 4 / 81 = 0.049.
    const double o = std::fabs(travel) >= kSeaTiny ? m_width * m_zone / travel : 0;
    state.gravity = std::fabs(o) >= kSeaTiny ? 2 * m_amplitude / (o * o) : 0;
    state.sliding_acceleration = m_manager.ground_acceleration;
    state.ground = land;
    state.ground_to_world = land ? land->make_global() : Matrix3D();
    state.world_to_ground = state.ground_to_world.inversed();

    m_manager.phase_speed = c;
    m_manager.emission_spread = sea->get_river_mesh_step();
    if (WorldViewPort* camera = sea->get_projector())
    {
        m_manager.eye_position = camera->focusWorldPoint();
        m_manager.view_direction = camera->getWorldDir();
        m_manager.set_view_projector(*camera);
    }
}

bool SurfOnSea::apply_at(double t, Mode mode)
{
    RiverSurface* sea = get_river();
    m_manager.update_droplets(t);
    m_manager.remove_faded();
    // Seeding again per frame makes the numbers drawn while emitting depend on the frame, not on
    // how many were drawn before it.
    Math::SetRand(long(seed + kSeaSeedPerFrame * t));
    int nx = 0, ny = 0;
    sea->getNxNyNumber(nx, ny);
    const bool full = mode == Mode::kFull;
    // An azimuth along the shore, or no width or wave: the sea keeps its
    // heights.
    const double across = m_width * m_cos;
    if (nx < 2 || ny < 2 || sea->get_vertices_count() < long(nx) * ny ||
        std::fabs(across) < kSeaTiny || std::fabs(m_kAcross) < kSeaTiny)
    {
        if (full)
            clear_river_mesh_changed();
        return true;
    }
    const double halfStep = 0.5 * wave_length / across;
    const bool finite = front_coefficients();
    const bool emitting = m_manager.breakers_enabled && sea->get_projector();
    const Vector3D shift = sea->get_shift_vector();
    for (int i = 0; i < ny; ++i)
    {
        if (full)
        {
            MsgBox::put_information(kSeaProgress, int(i * 100 / ny));
            if (interrupted())
            {
                MsgBox::put_information();
                return false;
            }
        }
        const double s = double(float(double(i) / (ny - 1)));
        const Vector3D dir = row_direction(i);
        const Vector3D lean = dir * (-kSeaLean * wave_length);
        const double limit = m_shoreLimits.empty() ? 1.0 : m_shoreLimits[size_t(i)];
        const double zoneEnd = limit + m_zone;
        const double reachEnd = limit + m_reach;
        for (int j = 0; j < nx; ++j)
        {
            const double fj = double(float(double(j) / (nx - 1)));
            if (!full && fj > zoneEnd)
                continue;
            // The phase falls with time, so a crest keeps its phase by moving to a smaller fj,
            // towards column 0.
            const double phase = s * m_kAlong - fj * m_kAcross - t * angular_frequency;
            double a = std::cos(phase / kSeaSwingWaves) * m_amplVar + m_amplitude;
            const double wrapped = phase - 2 * kSeaPi * std::floor((phase + kSeaPi) / (2 * kSeaPi));
            const double q = wrapped / kSeaPi;
            double x = 1;
            if (fj > m_meanShoreLimit)
            {
                // With the default decay of 25, a node 0.2 of the width beyond the mean limit
                // keeps 1 / 6 of its height.
                x = 1 / ((fj - m_meanShoreLimit) * seaward_decay + 1);
                if (x < kSeaQuiet)
                    continue;
            }
            a *= x;
            double front = 1;
            if (finite)
            {
                // Each wave shifts its segments by its own offset, repeating after ten waves, so
                // the gaps need not line up. A true finite also means that m_frontPeriod is not
                // zero here.
                const double along =
                    (fj * m_sin + m_phaseOffsets[size_t(wave_index(phase))] + s * m_cos) * 2 *
                    kSeaPi / m_frontPeriod;
                front = SeaSmooth(std::clamp(front_profile(along), 0.0, 1.0));
                a *= front;
            }
            // The column fraction of the crest this node belongs to. It is the same for all nodes
            // of one wave in the row, so a wave grows as a whole. With halfStep 0.1, a node at
            // 0.30 with q 0.5 has its crest at 0.35.
            const double y = q * halfStep + fj;
            const double growth = SeaSmooth(SeaRamp(y, limit, zoneEnd));
            const long v = long(i) * nx + j;
            Vector3D p = sea->ivector(v);
            // The cube is 1 at the crest and flattens to 0 at both troughs, so neighbouring waves
            // join without a kink. At q 0.5 it is 0.42.
            const double lift = 1 - q * q;
            p.z += lift * lift * lift * growth * a;
            if (emitting && fj >= limit && fj <= zoneEnd && is_breaking(q, front, growth))
                m_manager.emit(p + shift, dir, front, q, growth, t);
            if (!full)
                continue;
            // Only the shoreward face is shifted. The hump is 0 at crest and trough and 1 at q
            // 0.5, so both ends stay in place while the middle moves by up to 0.2 wave lengths,
            // and it fades out towards reachEnd.
            if (q >= 0 && y <= reachEnd)
            {
                const double g = SeaRamp(y, limit, reachEnd);
                const double hump = 16 * q * q * (1 - q) * (1 - q) * (1 - SeaSmooth(g));
                p += lean * (front * front * hump * hump * x);
            }
            sea->ivector(v) = p;
        }
    }
    if (full)
    {
        m_manager.sort_by_depth();
        clear_river_mesh_changed();
        MsgBox::put_information();
    }
    return true;
}

void SurfOnSea::do_apply()
{
    if (!valid())
        return;
    prepare_surf();
    RiverSurface* sea = get_river();
    const double t = sea->get_time();
    // The droplets are only ever moved forward, so an earlier frame needs a fresh run. A negative
    // last time counts as no run.
    if (t < m_manager.last_simulated_time || m_manager.last_simulated_time < 0)
        m_manager.restart = true;
    if (m_manager.breakers_enabled)
    {
        double start = m_manager.last_simulated_time + 1;
        if (m_manager.restart)
        {
            m_manager.droplets().clear();
            start = -kRunIn;
        }
        // Going from frame 10 to 15 runs 11 to 14 here and leaves 15 to the full pass. The slack
        // keeps a rounding error from simulating the shown frame twice.
        for (double g = start; g < t - kSeaFrameSlack; g += 1)
        {
            MsgBox::put_information(kSeaProgress, int((g - start) * 100 / (t - start)));
            if (interrupted())
            {
                MsgBox::put_information();
                return;
            }
            apply_at(g, Mode::kPast);
            // The droplets stand at g now: a later catch-up goes on from it.
            m_manager.last_simulated_time = g;
        }
        MsgBox::put_information();
    }
    apply_at(t, Mode::kFull);
    m_manager.restart = false;
    m_manager.last_simulated_time = t;
}

// --- the record -------------------------------------------------------------------------------

void SurfOnSea::write(opstream& os)
{
    os.writeByte(kRecordVersion);
    RiverSurfaceModifier::write(os);
    os << azimuth << m_amplitude << m_amplVar << angular_frequency << wave_length << m_frontWidth
       << m_quietWidth << seaward_decay;
    os.writeDWord(uint32_t(harmonics));
    os.writeDWord(uint32_t(seed));
    os << m_amplVarTrack << m_amplitudeTrack << m_frontWidthTrack << m_quietWidthTrack;
    m_manager.write(os);
}

void SurfOnSea::read(ipstream& is)
{
    is.readByte();
    RiverSurfaceModifier::read(is);
    is >> azimuth >> m_amplitude >> m_amplVar >> angular_frequency >> wave_length >> m_frontWidth >>
        m_quietWidth >> seaward_decay;
    is.checkFinite({azimuth, m_amplitude, m_amplVar, angular_frequency, wave_length, m_frontWidth,
                    m_quietWidth, seaward_decay});
    harmonics = int32_t(is.readDWord());
    seed = int32_t(is.readDWord());
    // front_coefficients sizes its tables by this number and front_profile walks them for each
    // node, so a damaged record must not bring in a huge or negative count.
    if (harmonics < 0 || harmonics > kSeaMaxHarmonics)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    is >> m_amplVarTrack >> m_amplitudeTrack >> m_frontWidthTrack >> m_quietWidthTrack;
    m_manager.read(is);
    is.check();
}
