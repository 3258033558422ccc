// The structure-of-arrays reference of the particle benchmarks: the births
// of every frame drawn once from an emitter, then flown with the engine's
// exact-drag formulas step for step (no wind), each step optionally followed
// by a ground test on a height grid (a bilinear height under the step's
// end; a bounce of the vertical speed, or the particle's death). The same
// work as the engine's evaluation without its records and bookkeeping.
#pragma once

#include "plugins/Cataract/psys/PSys.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace plainflights
{
struct Births
{
    std::vector<int32_t> first_of_frame;
    std::vector<float> px, py, pz, vx, vy, vz, drag, age, tau;
};

/// The births of frames first to end - 1 of the emitter, in its order;
/// drag is air_drag / size, as the engine sets it.
template <class Particle, class Emitter>
Births Draw(Emitter& emitter, int32_t first, int32_t end, float air_drag)
{
    Births b;
    for (int32_t g = first; g < end; ++g)
    {
        b.first_of_frame.push_back(int32_t(b.px.size()));
        const int32_t n = emitter.count(g);
        for (int32_t i = 0; i < n; ++i)
        {
            Particle p;
            b.tau.push_back(emitter.init(p));
            b.px.push_back(p.pos.x);
            b.py.push_back(p.pos.y);
            b.pz.push_back(p.pos.z);
            b.vx.push_back(p.vel.x);
            b.vy.push_back(p.vel.y);
            b.vz.push_back(p.vel.z);
            b.drag.push_back(air_drag / p.size);
            b.age.push_back(p.age);
        }
    }
    b.first_of_frame.push_back(int32_t(b.px.size()));
    return b;
}

struct Flights
{
    std::vector<float> px, py, pz, vx, vy, vz, drag, age;
    float gz = -10;

    explicit Flights(const Births& b, float gravity_z)
        : px(b.px), py(b.py), pz(b.pz), vx(b.vx), vy(b.vy), vz(b.vz), drag(b.drag), age(b.age),
          gz(gravity_z)
    {
    }
    bool alive(size_t i) const { return age[i] < std::numeric_limits<float>::max(); }
    void kill(size_t i) { age[i] = std::numeric_limits<float>::max(); }
    void fly(size_t i, float h)
    {
        const float k = drag[i];
        const float e = std::exp(-k * h);
        const float wz = gz / k; // the wind is 0: the terminal velocity
        const float c = (1.0f - e) / k;
        px[i] += vx[i] * c;
        py[i] += vy[i] * c;
        pz[i] += (vz[i] - wz) * c + wz * h;
        vx[i] *= e;
        vy[i] *= e;
        vz[i] = (vz[i] - wz) * e + wz;
        age[i] += h;
    }
};

/// A square height grid one unit apart from (x0, y0).
struct Ground
{
    std::vector<float> heights;
    int side = 0;
    float x0 = 0, y0 = 0;
    /// Bounce factor of the vertical speed; a negative one kills instead.
    float bounce = 0.1f;

    void operator()(Flights& f, size_t i) const
    {
        const float gx = f.px[i] - x0, gy = f.py[i] - y0;
        if (!(gx >= 0 && gy >= 0 && gx <= float(side - 1) && gy <= float(side - 1)))
            return;
        const int iu = std::min(int(gx), side - 2), iv = std::min(int(gy), side - 2);
        const float fu = gx - float(iu), fv = gy - float(iv);
        const float* r0 = &heights[size_t(iu) * size_t(side) + size_t(iv)];
        const float* r1 = r0 + side;
        const float a = r0[0] + (r1[0] - r0[0]) * fu, c = r0[1] + (r1[1] - r0[1]) * fu;
        const float h = a + (c - a) * fv;
        if (f.pz[i] < h)
        {
            if (bounce < 0)
                return f.kill(i);
            f.pz[i] = h;
            if (f.vz[i] < 0)
                f.vz[i] *= -bounce;
        }
    }
};

/// Flies the births from frame first on, substeps steps a frame at fps,
/// after_step(flights, i) after every step; the particle-frames made. The
/// sum of the final heights goes to checksum, so that nothing is left out.
template <class AfterStep>
int64_t Run(const Births& b, int32_t first, int substeps, int fps, float gravity_z,
            AfterStep after_step, float& checksum)
{
    Flights f(b, gravity_z);
    const double dt = 1.0 / (double(fps) * substeps);
    int64_t frames = 0;
    size_t live = 0;
    auto step = [&](size_t i, float h)
    {
        if (!f.alive(i))
            return;
        f.fly(i, h);
        after_step(f, i);
    };
    for (size_t g = 0; g + 1 < b.first_of_frame.size(); ++g)
    {
        const double tg = double(first + int32_t(g)) / fps;
        for (size_t i = 0; i < live; ++i)
            for (int k = 0; k < substeps; ++k)
                step(i, float(dt));
        frames += int64_t(live);
        const size_t end = size_t(b.first_of_frame[g + 1]);
        for (size_t i = live; i < end; ++i)
        {
            const float tau = b.tau[i];
            const int kb = int(std::ceil(double(substeps) * tau));
            const double tb = double(tau) / fps + tg, tend = kb * dt + tg;
            if (tend > tb)
                step(i, float(tend - tb));
            for (int k = 0; k < substeps - kb; ++k)
                step(i, float(dt));
        }
        frames += int64_t(end - live);
        live = end;
    }
    checksum = 0;
    for (float z : f.pz)
        checksum += z;
    return frames;
}

/// No test after a step.
inline void NoGround(Flights&, size_t) {}
} // namespace plainflights
