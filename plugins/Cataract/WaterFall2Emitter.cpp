/*
 * Supplies the births of a frame and the starting state of each particle. For each frame count
 * comes first, as it moves the owner and seeds the random numbers; init then draws one particle
 * per call from that sequence. planned answers how many births to expect without moving or seeding
 * anything.
 */
#include "plugins/Cataract/WaterFall2Emitter.h"

#include "plugins/Cataract/WaterFall2.h"

#include "math/Math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

int32_t WaterFall2Emitter::count(int32_t frame)
{
    if (owner)
    {
        owner->go_to_frame(frame, GAnimationTrack::Field(0));
        width = float(owner->get_loc_matr().get_scale().y);
    }
    if (frame < m_first_frame || frame > m_last_frame)
        return 0;
    // Unsigned arithmetic lets the cube wrap instead of overflowing. Frame 2 with seed 5 gives 13.
    const uint32_t f = uint32_t(frame);
    Math::SetRand(long(int32_t(f * f * f + uint32_t(m_seed))));
    return std::clamp(m_psg_num, 0, kMostBirthsPerFrame);
}

int32_t WaterFall2Emitter::planned(int32_t frame)
{
    if (frame < m_first_frame || frame > m_last_frame)
        return 0;
    if (owner)
    {
        auto& track = owner->m_psg_num_track;
        decltype(WaterFall2::m_psg_num_track)::Key key(0);
        if (track.is_enabled() && !track.isEmpty() &&
            track.get_parameter_for_frame(frame, key, GAnimationTrack::Field(0)))
            return BirthsOf(key.value);
    }
    return std::clamp(m_psg_num, 0, kMostBirthsPerFrame);
}

int32_t WaterFall2Emitter::BirthsOf(double number)
{
    const double rounded = std::floor(number + 0.5);
    // Clamped before the conversion, so 3e9 becomes 1000000 instead of an int out of range.
    return int32_t(std::clamp(rounded, 0.0, double(kMostBirthsPerFrame)));
}

float WaterFall2Emitter::init(WF2Particle& p)
{
    // The order of the draws is part of the result: moving one changes the values that follow it.
    auto r = [] { return float(Math::Rand()); };
    constexpr float kDegree = float(std::numbers::pi / 180);
    p.pos = {0, r() * width - width / 2, 0};
    const float a = (r() * m_psg_a0v - m_psg_a0v / 2) * kDegree;
    const float b = (r() * m_psg_a0h - m_psg_a0h / 2) * kDegree;
    const vec3f dir{std::cos(a) * std::cos(b), std::sin(b), std::sin(a) * std::cos(b)};
    // The floor keeps speeds from turning negative: 2 with a spread of 5 gives 0 to 7.
    const float lo = std::max(m_psg_v0 - m_psg_dv0, 0.0f);
    p.vel = dir * (lo + r() * (m_psg_v0 + m_psg_dv0 - lo));
    p.foam = 0;
    p.age = -m_appear_period - r() * m_creation_offset;
    // Sizes on [lo, 1] with density s^-3, by rejection.
    const float least = std::clamp(m_psg_msv, kLeastSizeVariation, 1.0f);
    const float most = std::max(std::pow(least, -3.0f), 1.0f);
    float s = least;
    // With least = 0.5, most is 8: size 0.5 always passes, while size 1 passes about once in 8
    // tries.
    for (;;)
    {
        const float y = r() * most;
        s = least + r() * (1.0f - least);
        if (std::pow(s, -3.0f) >= y)
            break;
    }
    p.size = s;
    return r();
}
