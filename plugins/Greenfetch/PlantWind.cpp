/*
 * Animates a plant by rewriting its joint matrices and skinning its vertices again. Setters store
 * a setting and refresh the numbers derived from it, so that apply() only has to read them. For
 * each joint apply() draws a phase, gets an angle from bend_angle() and a rotation from
 * bend_rotation(), and multiplies that onto the captured rest matrix. Because each application
 * starts from the rest pose, bends do not add up from frame to frame. The rest pose must therefore
 * be captured while the plant is unbent.
 */
#include "plugins/Greenfetch/PlantWind.h"

#include "animation/MovieController.h"
#include "base/pstream.h"
#include "math/Math.h"
#include "plugins/Greenfetch/GreenfetchModule.h"
#include "plugins/Greenfetch/PlantEngine/PlantGeom.h"
#include "plugins/Greenfetch/PlantObject.h"
#include "scene3d/G3D_Object.h"

#include <algorithm>
#include <cmath>
#include <numbers>

G_IMPLEMENT_META(PyPlantWind, ExternalObjectModifier, &g_hGreenfetchModule)

namespace
{
constexpr uint8_t kWindVersion = 0;
constexpr double kWindTiny = 1e-12;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kHalfPi = std::numbers::pi / 2;
// The largest amplitude unit, at strength 1.
constexpr double kWindAmplitudeScale = 0.1;
// The small plant's waves and their weight.
constexpr int kSmallWaves = 4;
constexpr double kSmallWaveWeight = 1.5;
constexpr double kSmallBendScale = 10.0;

// Scene axes into engine axes: a quarter turn back about x.
const Matrix3D gSceneToEngine = Matrix3D::rot(Vector3D(1, 0, 0), -kHalfPi);

// Takes the first three rows of four and sets the last row to 0 0 0 1, so only affine matrices
// survive the trip; WindPlantMatrix() does the same the other way.
Matrix3D WindMatrix(const PlantMatrix& p)
{
    const float* e = p.elements();
    return Matrix3D(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8], e[9], e[10], e[11], 0, 0,
                    0, 1);
}

PlantMatrix WindPlantMatrix(const Matrix3D& m)
{
    float e[16];
    for (int i = 0; i < 12; ++i)
        e[i] = float(m[i]);
    e[12] = e[13] = e[14] = 0;
    e[15] = 1;
    PlantMatrix p(e);
    p.classify();
    return p;
}

// The wind's own generator: the recurrence of the library's, with a state
// of its own, so that threads bending their own plants draw the same
// phases.
class WindPhases
{
public:
    explicit WindPhases(int32_t seed) : m_state(seed) {}
    double next()
    {
        // The signed 32-bit state is divided by 2^31 and multiplied by two pi, so a phase lies
        // between -2 pi and 2 pi: a state of 2^30 gives pi.
        m_state = int32_t(Math::RandomStep(m_state));
        return double(m_state) * (1.0 / 2147483648.0) * kTwoPi;
    }

private:
    int32_t m_state;
};
} // namespace

#define PLANT_WIND_TRACK                                                                           \
    m_wind_strength_track(*this, "PyPlantWind_m_wind_strength_track",                              \
                          TrackAccessors<&PyPlantWind::strength, &PyPlantWind::set_strength>())

PyPlantWind::PyPlantWind() : PLANT_WIND_TRACK
{
    update_direction();
    update_amplitudes();
    update_cycle_duration();
    update_frequencies();
    G3D_Object::RegisterCallback(G3D_Object::project_read, &ProjectRead, this);
}

// The rest pose is not copied: the new wind captures its own when it is attached or when apply()
// finds other counts. It also needs its own callback, registered with its own address.
PyPlantWind::PyPlantWind(const PyPlantWind& other) : ExternalObjectModifier(other), PLANT_WIND_TRACK
{
    copy_settings(other);
    m_time_offset = other.m_time_offset;
    G3D_Object::RegisterCallback(G3D_Object::project_read, &ProjectRead, this);
}

PyPlantWind::~PyPlantWind()
{
    // Must name the same function and data as the registration, or a later project read would call
    // into a destroyed wind.
    G3D_Object::UnRegisterCallback(G3D_Object::project_read, &ProjectRead, this);
}

PyPlantObject* PyPlantWind::plant() const
{
    return g_cast<PyPlantObject>(get_owner());
}

// --- settings -----------------------------------------------------------------------------

void PyPlantWind::set_azimuth(double radians)
{
    m_azimuth = radians;
    update_direction();
}

void PyPlantWind::set_strength(double strength)
{
    m_strength = strength;
    update_amplitudes();
}

// With update false the old frequencies stay in force until update_frequencies() runs, which lets
// a caller change several settings and recompute once. While the cycle is on, the main period has
// no effect on omega.
void PyPlantWind::set_main_period(double seconds, bool update)
{
    m_main_period = seconds;
    if (update)
        update_frequencies();
}

void PyPlantWind::set_cycle(bool on, bool update)
{
    m_cycle = on;
    update_cycle_duration();
    if (update)
        update_frequencies();
}

void PyPlantWind::set_cycle_period(int32_t frames, bool update)
{
    m_cycle_period = frames;
    update_cycle_duration();
    if (update)
        update_frequencies();
}

// The time offset is left as it is. The cycle duration is renewed before the frequencies, which
// are derived from it when the cycle is on.
void PyPlantWind::copy_settings(const PyPlantWind& other)
{
    m_seed = other.m_seed;
    set_strength(other.m_strength);
    m_main_period = other.m_main_period;
    m_level_only = other.m_level_only;
    m_branch_level = other.m_branch_level;
    set_azimuth(other.m_azimuth);
    m_cycle = other.m_cycle;
    m_cycle_period = other.m_cycle_period;
    update_cycle_duration();
    update_frequencies();
}

void PyPlantWind::update_direction()
{
    // Azimuth 0 points along +y and a quarter turn points along -x; z stays 0, so the wind is
    // level.
    m_direction = Vector3D(-std::sin(m_azimuth), std::cos(m_azimuth), 0);
}

void PyPlantWind::update_amplitudes()
{
    // A parabola with its top at strength 1 and zeros at 0 and 2. The default 0.2 gives 0.1 * (1 -
    // 0.64) = 0.036, and so amplitudes from 0.036 to 0.18.
    const double off = m_strength - 1;
    m_amplitude_unit = kWindAmplitudeScale * (1 - off * off);
    for (int k = 0; k < kWaves; ++k)
        m_amplitudes[k] = (k + 1) * m_amplitude_unit;
}

void PyPlantWind::update_cycle_duration()
{
    const MovieController* controller = MovieController::Get();
    const double scale = controller ? controller->getProcTimeScale() : 1.0;
    // The default 50 frames give 51 / 30 = 1.7 seconds at a time scale of 1. The scale is read
    // here, so a later change of it counts only after the next call.
    m_cycle_duration = scale * (m_cycle_period + 1) * (1.0 / kFramesPerSecond);
}

void PyPlantWind::update_frequencies()
{
    // Each wave runs at a whole multiple of omega, so their sum repeats after one base period and
    // a cycle closes without a jump.
    m_omega = kTwoPi / (m_cycle ? m_cycle_duration : m_main_period);
    for (int k = 0; k < kWaves; ++k)
        m_frequencies[k] = (k + 1) * m_omega;
}

double PyPlantWind::wind_time()
{
    const MovieController* controller = MovieController::Get();
    return controller ? controller->getCurrentProcTime() * (1.0 / kFramesPerSecond) : 0.0;
}

// --- the pose -----------------------------------------------------------------------------

void PyPlantWind::attach_to_object(G3D_Object* object, int attach)
{
    ExternalObjectModifier::attach_to_object(object, attach);
    if (attach)
        capture_rest_pose();
}

// Takes the pose as it stands, bent or not. A plant without vertices leaves the old capture
// untouched; one without joints renews only the positions.
void PyPlantWind::capture_rest_pose()
{
    PyPlantObject* owner = plant();
    PlantGeom* g = owner ? owner->geometry() : nullptr;
    if (!g || g->vertices.empty())
        return;
    m_rest_positions.clear();
    for (const PlantVertex& v : g->vertices)
        m_rest_positions.push_back(v.position());
    if (g->joints.empty())
        return;
    m_rest_joints.clear();
    for (const PlantJoint& joint : g->joints)
        m_rest_joints.push_back(WindMatrix(joint.local));
}

void PyPlantWind::restore_rest_pose()
{
    PyPlantObject* owner = plant();
    PlantGeom* g = owner ? owner->geometry() : nullptr;
    if (!g)
        return;
    // The two counts can differ after a rebuild, so only joints present in both are written.
    const size_t n = std::min(m_rest_joints.size(), g->joints.size());
    for (size_t i = 0; i < n; ++i)
        g->setJointLocal(WindPlantMatrix(m_rest_joints[i]), int(i));
    Vec3f lo, hi;
    g->deform(m_rest_positions, lo, hi);
    owner->compute_box();
    owner->gl_set_dirty();
}

double PyPlantWind::bend_angle(const PlantJoint& joint, double t, double phase, bool small) const
{
    const double s2 = m_strength * m_strength;
    const int sc = std::max(joint.segmentCount, 1);
    if (small)
    {
        // Four waves weighted 1.5, 1.5/4, 1.5/9 and 1.5/16 swing to both sides of the constant
        // lean s2. Dividing by the segment count shares the bend among the joints of a branch.
        double sum = 0;
        for (int k = 1; k <= kSmallWaves; ++k)
            sum += std::cos(t * m_frequencies[k - 1] + phase * k) * kSmallWaveWeight / (k * k);
        return m_amplitudes[0] * kSmallBendScale / sc * (s2 + sum);
    }
    const int L = joint.level;
    // Either exactly the chosen level moves, or that level and all deeper ones.
    if (m_level_only ? L != m_branch_level : L < m_branch_level)
        return 0;
    // Level 0 sums five waves, level 4 only the fastest. The added 1 keeps each term from going
    // negative, so the branch sways on one side of its rest pose. At strength 1, the last segment
    // of a level 4 branch peaks at 1 * 0.5 * (1 + 2) = 1.5 radians.
    const int q = std::clamp(L, 0, kDeepestLevel);
    double sum = 0;
    for (int k = q; k <= kDeepestLevel; ++k)
    {
        const int l = k - q + 1;
        sum += (std::cos(t * m_frequencies[k] + phase * l) + 1) / (l * l);
    }
    return double(joint.segmentIndex + 1) / sc * m_amplitudes[q] * (s2 + sum);
}

Matrix3D PyPlantWind::bend_rotation(const Vector3D& d, const Vector3D& wj, double b)
{
    // The cross product is the axis. It vanishes when the segment lies along or against the wind,
    // where no axis exists, and the identity is returned.
    Vector3D a = d * wj;
    if (a.length() < kWindTiny)
        return Matrix3D();
    a = a.normalized();
    const double dl = d.length(), wl = wj.length();
    const double phi = dl < kWindTiny || wl < kWindTiny ? 0.0 : Math::acos((d & wj) / (dl * wl));
    double e;
    // The share of b rises smoothly from 0 at angle 0 to 1 at a right angle and falls back to 0 at
    // pi. Both 45 and 135 degrees give 0.5, and the two branches meet at 1, so there is no jump
    // between them.
    if (phi >= kHalfPi)
    {
        const double g = std::clamp((phi - kHalfPi) / (std::numbers::pi - kHalfPi), 0.0, 1.0);
        e = 1 - g * g * (3 - 2 * g);
    }
    else
    {
        e = std::clamp(phi / kHalfPi, 0.0, 1.0);
        e = e * e * (3 - 2 * e);
    }
    return Matrix3D::rot(a, e * b);
}

int PyPlantWind::apply()
{
    PyPlantObject* owner = plant();
    PlantGeom* g = owner ? owner->geometry() : nullptr;
    if (!isEnable() || !g)
        return 0;
    // A plant rebuilt with another skeleton is captured again.
    if (g->joints.size() != m_rest_joints.size() || g->vertices.size() != m_rest_positions.size())
        capture_rest_pose();
    // The capture may have returned early, so the counts can still differ here.
    const int J = int(std::min(g->joints.size(), m_rest_joints.size()));
    if (J == 0)
        return 0;
    // Starting again from the seed gives each joint the same phase at each application; otherwise
    // the motion would jump between frames.
    WindPhases phases(m_seed);
    const double t = wind_time() + m_time_offset;
    // The direction is taken through the plant's make_local() matrix, so turning the plant does
    // not turn the wind with it. Scaling can change the length, hence the normalizing.
    Vector3D w = owner->make_local() & m_direction;
    if (w.length() > kWindTiny)
        w = w.normalized();
    const bool small = int(g->joints.size()) < kSmallPlantJoints;
    for (int i = small ? 0 : 1; i < J; ++i)
    {
        PlantJoint& joint = g->joints[size_t(i)];
        // The phase is drawn even for joints whose level is left out, so changing the branch level
        // does not shift the phases of the others.
        const double b = bend_angle(joint, t, phases.next(), small);
        // A joint without bend is still written, since the previous application may have left it
        // bent.
        if (std::fabs(b) >= kWindTiny)
        {
            // Scene z becomes engine y, then the inverse bind matrix carries the wind into the
            // joint's own axes, the ones its segment is given in. The bind pose is used, so bends
            // of parent joints do not alter wj.
            const Vector3D wj = (WindMatrix(joint.inverseBind) * gSceneToEngine) & w;
            const Vector3D d(joint.segment.x, joint.segment.y, joint.segment.z);
            // The rotation stands on the right, so it acts in the joint's axes before the rest
            // matrix places it.
            g->setJointLocal(WindPlantMatrix(m_rest_joints[size_t(i)] * bend_rotation(d, wj, b)),
                             i);
        }
        else
            g->setJointLocal(WindPlantMatrix(m_rest_joints[size_t(i)]), i);
    }
    Vec3f lo, hi;
    g->deform(m_rest_positions, lo, hi);
    owner->compute_box();
    owner->gl_set_dirty();
    return 1;
}

void PyPlantWind::ProjectRead(GCallBackReason, void*, void* data)
{
    auto* wind = static_cast<PyPlantWind*>(data);
    PyPlantObject* owner = wind->plant();
    // A plant whose script waits for consent is not built by this road.
    if (!owner || !owner->script_allowed())
        return;
    // Geometry has to exist before the capture. The capture is explicit because apply() makes one
    // only when the counts differ.
    if (!owner->geometry())
        owner->build_plant();
    wind->capture_rest_pose();
    wind->apply();
}

// --- streams ------------------------------------------------------------------------------

void PyPlantWind::write(opstream& os)
{
    // read() must take the fields in exactly this order and width. Time offset, rest pose and
    // derived numbers are not stored.
    os.writeByte(kWindVersion);
    ExternalObjectModifier::write(os);
    os << m_azimuth << m_strength << m_main_period;
    os.writeDWord(uint32_t(m_branch_level));
    os.writeDWord(m_level_only ? 1u : 0u);
    os.writeDWord(uint32_t(m_seed));
    os.writeDWord(m_cycle ? 1u : 0u);
    os.writeDWord(uint32_t(m_cycle_period));
    os << m_wind_strength_track;
}

void PyPlantWind::read(ipstream& is)
{
    is.readByte();
    ExternalObjectModifier::read(is);
    is >> m_azimuth >> m_strength >> m_main_period;
    m_branch_level = int32_t(is.readDWord());
    m_level_only = is.readDWord() != 0;
    m_seed = int32_t(is.readDWord());
    m_cycle = is.readDWord() != 0;
    m_cycle_period = int32_t(is.readDWord());
    is >> m_wind_strength_track;
    // The fields were filled past the setters, so everything derived is computed here, the cycle
    // duration again before the frequencies.
    update_direction();
    update_amplitudes();
    update_cycle_duration();
    update_frequencies();
}
