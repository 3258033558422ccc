/*
 * Applies the haze to single samples of the A-buffer and moves the filter's parameters in and out
 * of a flat block of bytes. For each sample the projector supplies the eye and the world point,
 * and the segment between them is clipped and then hazed by either the volumetric or the flat
 * method. Packing and unpacking share one table of offsets, so a change to a field's type or place
 * must be made in the table, in both methods and in the packed size.
 */
#include "plugins/Hazesample/Hazesample.h"

#include "math/Projector.h"
#include "render/GRenderingFilter.h"

#include <cmath>
#include <cstring>

namespace
{
template <class T> void Put(char* out, unsigned at, const T& v)
{
    // The packed doubles start at odd offsets, so they are copied bytewise instead of through a
    // cast pointer, which would be misaligned. The size comes from T, so T must match the room
    // left in the table.
    std::memcpy(out + at, &v, sizeof v);
}

template <class T> T Get(const char* in, unsigned at)
{
    T v;
    std::memcpy(&v, in + at, sizeof v);
    return v;
}

// Offsets of the packed form.
enum : unsigned
{
    AtRed = 0,
    AtGreen = 4,
    AtBlue = 8,
    AtVolumetric = 12,
    // The one-byte flag before it makes this offset odd. Seven doubles follow without padding: 13
    // + 7 * 8 = 69, the packed size.
    AtMaxDistance = 13,
    AtHalfRed = 21,
    AtHalfGreen = 29,
    AtHalfBlue = 37,
    AtTop = 45,
    AtBottom = 53,
    AtIntensity = 61,
};
} // namespace

Hazesample::Hazesample(GClassID id) : ABE_Kind(id) {}

Hazesample::~Hazesample() = default;

// Carries over the haze parameters only, not the state of the filter base. The copy comes from
// plain new; neither the registry nor the body is used.
ABE* Hazesample::clone(FixedAlloc::PoolManagerRegistry*, ABS_C*) const
{
    auto* copy = new Hazesample;
    copy_parameters_to(*copy);
    return static_cast<ABF*>(copy);
}

unsigned Hazesample::SizeOf() const
{
    return PackedSize;
}

int Hazesample::Pack(char* out) const
{
    Put(out, AtRed, m_color.red);
    Put(out, AtGreen, m_color.green);
    Put(out, AtBlue, m_color.blue);
    out[AtVolumetric] = volumetric ? 1 : 0;
    Put(out, AtMaxDistance, maxdistance);
    Put(out, AtHalfRed, m_half_distance_red);
    Put(out, AtHalfGreen, m_half_distance_green);
    Put(out, AtHalfBlue, m_half_distance_blue);
    Put(out, AtTop, topHeight);
    Put(out, AtBottom, bottomHeight);
    Put(out, AtIntensity, m_intensity);
    return int(PackedSize);
}

int Hazesample::Unpack(char* in, ABS_C*)
{
    m_color = GFColor(Get<float>(in, AtRed), Get<float>(in, AtGreen), Get<float>(in, AtBlue));
    set_volumetric(in[AtVolumetric] != 0);
    set_maxdistance(Get<double>(in, AtMaxDistance));
    set_half_distance_red(Get<double>(in, AtHalfRed));
    set_half_distance_green(Get<double>(in, AtHalfGreen));
    set_half_distance_blue(Get<double>(in, AtHalfBlue));
    set_topHeight(Get<double>(in, AtTop));
    set_bottomHeight(Get<double>(in, AtBottom));
    set_intensity(Get<double>(in, AtIntensity));
    return int(PackedSize);
}

void Hazesample::modify(FilterLocalParameters& p) const
{
    const Projector* projector = p.projector;
    // Without a projector there is no world point to compute, and the sample stays as it is.
    if (!projector)
        return;
    Vector3D eye = projector->focusWorldPoint();
    Vector3D point = projector->fromZPixelToWorld(GPoint{int32_t(p.output.x), int32_t(p.output.y)},
                                                  double(p.output.distance));
    const GClippingVolume& clip = projector->clipping_volume();
    // With fewer than six entries in the volume the clipping is skipped altogether. A segment that
    // is rejected gets opacity 0 and keeps its colour.
    if (clip.getCount() >= 6 && !clip.clip_segment(eye, point))
    {
        p.output.opacity = 0.0f;
        return;
    }
    if (volumetric)
    {
        Volumetric2ColorFogBehavior(point, p.output.color, p.output.opacity, eye);
        return;
    }
    const Vector3D d = point - eye;
    const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The altitude is tested below the bottom in double, above the top in
    // float, as the samples' heights are kept.
    const double z = double(float(point.z));
    // flat_haze would refuse such a point too, but it cannot reach the opacity, so that is cleared
    // here.
    if (length > maxdistance || point.z < bottomHeight || z > topHeight)
    {
        p.output.opacity = 0.0f;
        return;
    }
    flat_haze(p.output.color, length, z);
}
