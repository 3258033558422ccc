/*
 * Bends grass blades and tilts the ground's normal by adding a steady wind to the slope of a
 * moving ripple field. Both deflections of LightBreezeInTheGrass go through field_gradient, which
 * samples the renderer's own Ripples at the surface's u, v and at the scaled time. The steady part
 * is kept ready in constant_wind and is made from azimuth and bias by the constructor,
 * reset_wind_field and read. The setters of those two values do not remake it, so reset_wind_field
 * has to follow them before a blade feels the change.
 */
#include "scene3d/vegetation/WindInTheGrass.h"

#include "animation/MovieController.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "math/Matrix3D.h"
#include "render/SurfaceParameters.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/shaders/Ripples.h"

#include <cmath>
#include <numbers>

G3D_IMPLEMENT_ANIMATABLE_META(WindInTheGrass, GStreamable, &::GDefaultBuilder<WindInTheGrass>)
G3D_IMPLEMENT_ANIMATABLE_META(LightBreezeInTheGrass, WindInTheGrass,
                              &::GDefaultBuilder<LightBreezeInTheGrass>)

namespace
{
// A turn axis shorter than this turns nothing.
constexpr double kGrassWindTinyAxis = 1e-20;
} // namespace

// --- WindInTheGrass -------------------------------------------------------------------------

WindInTheGrass::WindInTheGrass()
{
    make_const_wind();
}

WindInTheGrass::~WindInTheGrass() = default;

void WindInTheGrass::make_const_wind()
{
    // With the default bias of 0.1, azimuth 0 gives (0.1, 0) and azimuth 180 gives (-0.1, 0) up to
    // rounding. The turn is about z, so the wind stays horizontal and x and y hold all of it.
    const Vector3D wind =
        Matrix3D::rot(Vector3D(0, 0, 1), azimuth * (std::numbers::pi / 180)) & Vector3D(bias, 0, 0);
    // Written only when it changes: drawings of one frame on several
    // threads reset it to the same value while others read it.
    if (wind.x != constant_wind.x || wind.y != constant_wind.y)
        constant_wind = Vector2D(wind.x, wind.y);
}

void WindInTheGrass::reset_wind_field()
{
    make_const_wind();
}

void WindInTheGrass::deflect_blade(GRenderer&, SurfaceLocalParameters&, Vector3D&) {}

void WindInTheGrass::deflect_normal(GRenderer&, SurfaceLocalParameters&) {}

double WindInTheGrass::get_time()
{
    if (!global_time)
        return local_time;
    // Without a controller the time is 0, so the field stands still instead of falling back on
    // local_time.
    const MovieController* controller = MovieController::Get();
    return controller ? controller->getCurrentProcTime() : 0.0;
}

void WindInTheGrass::write(opstream& os)
{
    os.writeByte(version);
    os << blade_amplitude << normal_amplitude << azimuth << bias;
    os.writeByte(on);
    os << m_blade_amplitude_track << m_normal_amplitude_track << m_azimuth_track << m_bias_track;
}

void WindInTheGrass::read(ipstream& is)
{
    // The version is checked before anything else is taken, because it decides the layout that
    // follows. A version 0 record ends after the switch, and the tracks then keep what they held.
    const uint8_t stored = is.readByte();
    is.check();
    if (stored > version)
        throw OldVersionOfClass_Exception(stored, "WindInTheGrass");
    is >> blade_amplitude >> normal_amplitude >> azimuth >> bias;
    on = is.readByte();
    if (stored >= 1)
        is >> m_blade_amplitude_track >> m_normal_amplitude_track >> m_azimuth_track >>
            m_bias_track;
    is.check();
    // constant_wind is not in the record, so it is derived again from the azimuth and bias just
    // read.
    make_const_wind();
}

// --- LightBreezeInTheGrass ------------------------------------------------------------------

LightBreezeInTheGrass::LightBreezeInTheGrass() = default;

LightBreezeInTheGrass::~LightBreezeInTheGrass() = default;

Ripples* LightBreezeInTheGrass::wind_field(GRenderer& renderer)
{
    auto* field = static_cast<Ripples*>(m_field_slot.get(renderer));
    if (!field)
    {
        // A negative source count makes a field with no sources. Length, velocity and seed are
        // fixed into the field here, while time_scale and the amplitudes are applied outside it
        // and count from the next call on.
        field = new Ripples(std::max(0, int(n_sources)), length, velocity, long(seed));
        m_field_slot.set(renderer, field);
    }
    return field;
}

Vector2D LightBreezeInTheGrass::field_gradient(GRenderer& renderer,
                                               const SurfaceLocalParameters& surface)
{
    const Vector2D p(surface.u, surface.v);
    return wind_field(renderer)->gradient_at(p, get_time() * time_scale);
}

void LightBreezeInTheGrass::deflect_blade(GRenderer& renderer, SurfaceLocalParameters& surface,
                                          Vector3D& direction)
{
    if (!on)
        return;
    const Vector2D g = field_gradient(renderer, surface);
    const Vector3D w(blade_amplitude * g.x + constant_wind.x,
                     blade_amplitude * g.y + constant_wind.y, 0);
    // A blade parallel to the wind, or no wind at all, gives a cross product of length zero and so
    // no axis to turn about. The negated test below also stops a NaN before the division by n.
    const Vector3D axis = direction * w;
    const double n = axis.length();
    if (!(n > kGrassWindTinyAxis))
        return;
    const double strength = std::hypot(w.x, w.y);
    // The angle grows with the wind but stays below a half turn: strength 0.1 gives π·0.1/1.1,
    // about 16 degrees, and strength 1 gives 90 degrees. A rotation keeps the length of direction,
    // so it needs no normalizing.
    const double angle = std::numbers::pi * strength / (strength + 1);
    direction = Matrix3D::rot(axis / n, angle) & direction;
}

void LightBreezeInTheGrass::deflect_normal(GRenderer& renderer, SurfaceLocalParameters& surface)
{
    if (!on)
        return;
    // Only the ripples tilt the normal; the steady wind is left out. With amplitude 0.5 and slope
    // (0.2, 0), the normal (0, 0, 1) becomes (0.1, 0, 1) and then about (0.0995, 0, 0.995). A sum
    // of length zero leaves the old normal.
    const Vector2D g = field_gradient(renderer, surface);
    Vector3D n(surface.normal.x + normal_amplitude * g.x, surface.normal.y + normal_amplitude * g.y,
               surface.normal.z);
    const double len = n.length();
    if (len > 0)
        surface.normal = n / len;
}

void LightBreezeInTheGrass::write(opstream& os)
{
    // This class's version byte stands before the base's block, which begins with a version byte
    // of its own. The two count separately, and read has to take them in the same order.
    os.writeByte(version);
    WindInTheGrass::write(os);
    os << int(n_sources) << length << velocity << int(seed) << time_scale;
    os << m_length_track << m_velocity_track << m_time_scale_track;
}

void LightBreezeInTheGrass::read(ipstream& is)
{
    const uint8_t stored = is.readByte();
    is.check();
    if (stored > version)
        throw OldVersionOfClass_Exception(stored, "LightBreezeInTheGrass");
    WindInTheGrass::read(is);
    // Count and seed go through locals, so n_sources and seed change only after the count has
    // passed its test. The other values are already replaced when a bad count throws.
    int sources = 0, seeded = 0;
    is >> sources >> length >> velocity >> seeded >> time_scale;
    if (stored >= 1)
        is >> m_length_track >> m_velocity_track >> m_time_scale_track;
    is.check();
    if (!Ripples::StoredSourcesValid(sources))
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    n_sources = sources;
    seed = seeded;
}
