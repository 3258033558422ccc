// The waterfall's emitter: particles leave a line along the local Y axis,
// heading along +X within a horizontal and a vertical spread, with a speed
// spread, a negative starting age and sizes drawn with density s^-3. Each
// frame's births come from the thread's generator seeded by the frame, so
// a frame's particles never depend on what was computed before.
#pragma once

#include "plugins/Cataract/psys/PSys.h"

class WaterFall2;

class WaterFall2Emitter : public PSysGenerator
{
public:
    /// The least size variation: the engine divides by particle sizes.
    static constexpr float kLeastSizeVariation = 0.1f;
    /// The most particles born in one frame.
    static constexpr int32_t kMostBirthsPerFrame = 1000000;

    int32_t first_frame() override { return m_first_frame; }
    /// Moves the owner to the frame, takes its width, and within the
    /// emission frames seeds the generator with f^3 + seed and answers the
    /// births per frame.
    int32_t count(int32_t frame) override;
    /// The births of the frame from the particle-number track's value
    /// there (or the present number), without moving the owner.
    int32_t planned(int32_t frame) override;
    float init(WF2Particle& p) override;
    /// The births per frame of a particle number: rounded, within 0 and
    /// kMostBirthsPerFrame.
    static int32_t BirthsOf(double number);

    /// Length of the emitter line (the owner's Y scale).
    float width = 100.0f;
    WaterFall2* owner = nullptr;
    float m_psg_v0 = 10.0f;
    float m_psg_dv0 = 0.0f;
    /// Full spreads in degrees.
    float m_psg_a0h = 20.0f;
    float m_psg_a0v = 10.0f;
    int32_t m_first_frame = -200;
    int32_t m_last_frame = 1000;
    int32_t m_seed = 0xA5A5A5;
    int32_t m_psg_num = 100;
    float m_creation_offset = 1.0f;
    float m_appear_period = 1.0f;
    /// The smallest size factor, in [kLeastSizeVariation, 1].
    float m_psg_msv = 0.5f;
};
