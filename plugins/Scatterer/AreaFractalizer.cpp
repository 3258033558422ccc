/*
 * Computes the noise shifts applied to shaded samples and streams the settings behind them. In
 * each class apply takes a scaled point from noise_point and a bounded count from octaves, then
 * adds noise times amplitude to one part of the sample. The two derived kinds add no fields; their
 * records are the base record behind one more version byte. For that reason each write and its
 * read must keep the same order.
 */
#include "plugins/Scatterer/AreaFractalizer.h"

#include "base/CLog.h"
#include "base/pstream.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"
#include "plugins/Scatterer/ScattererModule.h"
#include "render/SurfaceParameters.h"
#include "scene3d/shaders/NoisyEffects.h"

#include <algorithm>
#include <cmath>

G_IMPLEMENT_META(AreaFractalizer, FractalizerContents, &g_hScattererModule)
G_IMPLEMENT_META(LocationFractalizer, AreaFractalizer, &g_hScattererModule)
G_IMPLEMENT_META(NormalFractalizer, AreaFractalizer, &g_hScattererModule)

namespace
{
const uint8_t kFractalizerVersion = 0;
const uint8_t kFractalizerKindVersion = 0;

/// Skips the version byte that the two derived kinds write ahead of the
/// whole record, logging a newer one.
void ReadFractalizerKindVersion(ipstream& is, const char* kind)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > kFractalizerKindVersion)
        MRV_LOG("%s record of version %d read as version %d", kind, int(version),
                int(kFractalizerKindVersion));
}
} // namespace

// One field name yields the track member, its name string and the accessors: scale gives
// m_scale_track, AreaFractalizer_m_scale_track and m_scale.
#define AREA_FRACTALIZER_TRACK(field)                                                              \
    m_##field##_track(*this, "AreaFractalizer_m_" #field "_track",                                 \
                      TrackAccessors<&AreaFractalizer::m_##field, &AreaFractalizer::m_##field>())

AreaFractalizer::AreaFractalizer()
    : FractalizerContents(nullptr), AREA_FRACTALIZER_TRACK(scale), AREA_FRACTALIZER_TRACK(amplitude)
{
}

AreaFractalizer::~AreaFractalizer() = default;

Vector2D AreaFractalizer::noise_point(const SurfaceLocalParameters& p) const
{
    // With the default scale of 100 the parameters (0.25, 0.5) give the noise point (25, 50).
    return Vector2D(double(p.u) * m_scale, double(p.v) * m_scale);
}

// A stored -3 gives 0 and 12 gives 7. The clamp must come before the cast, which would turn -3
// into a huge count.
unsigned AreaFractalizer::octaves() const
{
    // Stored records may hold any count; the noise loops once per octave.
    return unsigned(std::clamp<int32_t>(m_details, 0, int32_t{MaxDetails}));
}

void AreaFractalizer::apply(SurfaceLocalParameters& p)
{
    // The noise is read once, before u or v changes, so both shifts belong to the unshifted point.
    // At amplitude 0.05, noise of (0.4, -0.2) moves the sample by (0.02, -0.01).
    const Vector2D q = NoisyEffects::fractal2D(noise_point(p), octaves());
    p.u = float(p.u + m_amplitude * q.x);
    p.v = float(p.v + m_amplitude * q.y);
}

void AreaFractalizer::write(opstream& os)
{
    os.writeByte(kFractalizerVersion);
    FractalizerContents::write(os);
    os << m_scale << m_amplitude << m_details;
    os << m_scale_track << m_amplitude_track;
}

void AreaFractalizer::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > kFractalizerVersion)
        MRV_LOG("AreaFractalizer record of version %d read as version %d", int(version),
                int(kFractalizerVersion));
    FractalizerContents::read(is);
    // The three plain values wait in locals, so a record refused by a check leaves those fields as
    // they were.
    double scale = 0, amplitude = 0;
    int32_t details = 0;
    is >> scale >> amplitude >> details;
    is.checkFinite({scale, amplitude});
    is >> m_scale_track >> m_amplitude_track;
    is.check();
    m_scale = scale;
    m_amplitude = amplitude;
    m_details = details;
}

void LocationFractalizer::apply(SurfaceLocalParameters& p)
{
    // The noise depends on the mesh parameters and not on the position, so moving the point does
    // not change the noise it gets.
    p.position += NoisyEffects::fractal3D(noise_point(p), octaves()) * get_amplitude();
}

void LocationFractalizer::write(opstream& os)
{
    // Two version bytes follow each other in the stream, this one and then the base's, so either
    // layout can change by itself.
    os.writeByte(kFractalizerKindVersion);
    AreaFractalizer::write(os);
}

void LocationFractalizer::read(ipstream& is)
{
    ReadFractalizerKindVersion(is, "LocationFractalizer");
    AreaFractalizer::read(is);
}

void NormalFractalizer::apply(SurfaceLocalParameters& p)
{
    Vector3D n = p.normal;
    n += NoisyEffects::fractal3D(noise_point(p), octaves()) * get_amplitude();
    // NaN fails the first test and infinity the second, so the normal is replaced only by a
    // quotient with a usable length.
    const double length = n.length();
    // A shift that cancels the normal leaves it as it was.
    if (length > 0 && std::isfinite(length))
        p.normal = n / length;
}

void NormalFractalizer::write(opstream& os)
{
    os.writeByte(kFractalizerKindVersion);
    AreaFractalizer::write(os);
}

void NormalFractalizer::read(ipstream& is)
{
    ReadFractalizerKindVersion(is, "NormalFractalizer");
    AreaFractalizer::read(is);
}
