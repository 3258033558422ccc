/*
 * Gives birth to the rain's particles: count moves the owner to a frame and seeds the thread's
 * generator, and init then draws the particles one by one. The sequence of draws is part of the
 * result, so one draw more or less in init changes every particle born after it in that frame.
 * init uses the plane size that count takes and the outlines that update_areas collects, so both
 * come first.
 */
#include "plugins/Ziva/ZivaEmitter.h"

#include "plugins/Ziva/Ziva.h"

#include "math/Math.h"
#include "scene3d/areas/Area.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/PointArray.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
float ZivaDraw()
{
    return float(Math::Rand());
}
constexpr float kZivaDegree = float(std::numbers::pi / 180);
} // namespace

ZivaEmitter::ZivaEmitter() = default;
ZivaEmitter::~ZivaEmitter() = default;

int32_t ZivaEmitter::first_frame()
{
    return owner ? owner->m_first_frame : 0;
}

int32_t ZivaEmitter::count(int32_t frame)
{
    if (!owner)
        return 0;
    owner->go_to_frame(frame, GAnimationTrack::Field(0));
    const Vector3D scale = owner->get_loc_matr().get_scale();
    size_x = float(scale.x);
    size_y = float(scale.y);
    if (frame < owner->m_first_frame || frame > owner->m_last_frame)
        return 0;
    // Unsigned arithmetic wraps where a signed cube would overflow: with seed 5, frame 2 gives 8 +
    // 5 = 13 and frame -1 gives -1 + 5 = 4.
    const uint32_t f = uint32_t(frame);
    Math::SetRand(long(int32_t(f * f * f + uint32_t(owner->m_seed))));
    return std::clamp(owner->m_psg_num, 0, kMostBirthsPerFrame);
}

// Reads the particle number's curve directly, so the generator is not reseeded either; without a
// usable curve value the plain number counts.
int32_t ZivaEmitter::planned(int32_t frame)
{
    if (!owner || frame < owner->m_first_frame || frame > owner->m_last_frame)
        return 0;
    auto& track = owner->m_psg_num_track;
    decltype(Ziva::m_psg_num_track)::Key key(0);
    if (track.is_enabled() && !track.isEmpty() &&
        track.get_parameter_for_frame(frame, key, GAnimationTrack::Field(0)))
        return BirthsOf(key.value);
    return std::clamp(owner->m_psg_num, 0, kMostBirthsPerFrame);
}

int32_t ZivaEmitter::BirthsOf(double number)
{
    // Halves go up, 2.5 to 3, and the clamp precedes the conversion because a double outside
    // int32_t's range must not be converted.
    const double rounded = std::floor(number + 0.5);
    return int32_t(std::clamp(rounded, 0.0, double(kMostBirthsPerFrame)));
}

vec3f ZivaEmitter::RandomAxis()
{
    const float x = ZivaDraw(), y = ZivaDraw(), z = ZivaDraw();
    const float l = std::sqrt(x * x + y * y + z * z);
    // Three zero draws leave no direction: the axis is then z.
    return l > 0 ? vec3f{x / l, y / l, z / l} : vec3f{0, 0, 1};
}

int64_t ZivaEmitter::take_unplaced()
{
    const int64_t n = m_unplaced;
    m_unplaced = 0;
    return n;
}

float ZivaEmitter::init(ZivaParticle& p)
{
    p = ZivaParticle{};
    float u = ZivaDraw(), v = ZivaDraw();
    if (!areas.empty())
    {
        bool placed = false;
        // An accepted pair leaves by break, before the loop's step could replace it.
        for (int draws = 0; !placed; u = ZivaDraw(), v = ZivaDraw())
        {
            for (const auto& area : areas)
                if (area->contains(u, v))
                {
                    placed = true;
                    break;
                }
            if (placed)
                break;
            if (++draws == kMostPlaceDraws)
            {
                ++m_unplaced;
                return -1.0f;
            }
        }
    }
    p.pos = {(u - 0.5f) * size_x, (v - 0.5f) * size_y, 0};
    const float a0 = owner ? owner->m_psg_a0 : 0.0f;
    // The tilt from straight down is at most a0 / 2: with a0 = 30, a draw of 0.75 gives 22.5 - 15
    // = 7.5 degrees.
    const float theta = (ZivaDraw() * a0 - a0 / 2) * kZivaDegree;
    const float phi = (ZivaDraw() * 360.0f - 180.0f) * kZivaDegree;
    const vec3f dir{std::cos(phi) * std::sin(theta), std::sin(phi) * std::sin(theta),
                    -std::cos(theta)};
    const float v0 = owner ? owner->m_psg_v0 : 0.0f, dv0 = owner ? owner->m_psg_dv0 : 0.0f;
    // With v0 = 5 and dv0 = 8 speeds run from 0 to 13, not from -3.
    const float lo = std::max(0.0f, v0 - dv0), hi = v0 + dv0;
    p.vel = dir * (ZivaDraw() * (hi - lo) + lo);
    const float msv = owner ? owner->m_psg_msv : 0.5f;
    p.size = ZivaDraw() * (1 - msv) + msv;
    const vec3f axis = RandomAxis();
    const float alpha = ZivaDraw() * 2 * float(std::numbers::pi);
    const float s = std::sin(alpha / 2);
    p.orientation[0] = std::cos(alpha / 2);
    p.orientation[1] = s * axis.x;
    p.orientation[2] = s * axis.y;
    p.orientation[3] = s * axis.z;
    p.spin_axis = RandomAxis();
    const float w0 = owner ? owner->m_psg_w0 : 0.0f, dw0 = owner ? owner->m_psg_dw0 : 0.0f;
    p.spin = (ZivaDraw() * 2 * dw0 + w0 - dw0) * kZivaDegree;
    return ZivaDraw();
}

bool ZivaEmitter::update_areas(bool force)
{
    AreaCollection* list = owner ? owner->get_areas_list() : nullptr;
    if (!list)
        return force;
    if (!list->was_changed() && !force)
        return false;
    areas.clear();
    for (long i = 0; i < list->getCount(); ++i)
    {
        Polyangle* region = list->region_at(int(i));
        // When all areas are full, no outline remains and init uses the whole plane.
        if (region && !region->is_full())
            if (PointArray* outline = region->get_point_array())
                areas.emplace_back(outline);
    }
    return true;
}
