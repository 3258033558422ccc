// The rain's emitter: particles are born on the emission plane, anywhere or
// inside the areas drawn on it, heading down within a cone, with a speed,
// size, attitude and spin drawn from the thread's generator, which each
// frame seeds with frame^3 + seed.
#pragma once

#include "plugins/Cataract/psys/PSys.h"

#include <memory>
#include <vector>

class PointArray;
class Ziva;

class ZivaEmitter : public ZivaPSysGenerator
{
public:
    /// The most (u, v) pairs drawn for one particle before it is given up.
    static constexpr int kMostPlaceDraws = 1000;
    /// The most particles born in one frame.
    static constexpr int32_t kMostBirthsPerFrame = 1000000;

    ZivaEmitter();
    ~ZivaEmitter() override;
    ZivaEmitter(const ZivaEmitter&) = delete;
    ZivaEmitter& operator=(const ZivaEmitter&) = delete;

    int32_t first_frame() override;
    /// Moves the owner to the frame, takes the plane's size, and within the
    /// emission frames seeds the generator and answers the births.
    int32_t count(int32_t frame) override;
    /// The births of the frame without moving the owner.
    int32_t planned(int32_t frame) override;
    /// A particle that finds no place in an area after kMostPlaceDraws
    /// draws is not born (the answer is negative) and counted.
    float init(ZivaParticle& p) override;
    /// Refreshes the outlines of the areas drawn on the plane (full areas
    /// add none); true when they were rebuilt or force was set.
    bool update_areas(bool force);
    /// Particles given up since the counter was last taken.
    int64_t take_unplaced();

    /// The births per frame of a particle number: rounded, within 0 and
    /// kMostBirthsPerFrame.
    static int32_t BirthsOf(double number);
    /// A unit vector of three draws (every component non-negative).
    static vec3f RandomAxis();

    Ziva* owner = nullptr;
    float size_x = 1000.0f;
    float size_y = 1000.0f;
    std::vector<std::unique_ptr<PointArray>> areas;

private:
    int64_t m_unplaced = 0;
};
