/*
 * Checks a particle engine against closed forms, a numerical integration and hand-computed states,
 * using a floor, emitters and callbacks whose behaviour is fully known. A test hands an emitter
 * and sometimes floors to an engine, calls eval for a frame, or settle, respond and advance_steps
 * on a single particle, and then compares the records. The floor and emitter also count what the
 * engine asks of them, so a test can tell recomputation from reuse and deaths from births.
 * Repeatable results hang on the thread's random generator, which first_frame reseeds, so nothing
 * else may draw from it during an evaluation.
 */
#include "plugins/Cataract/psys/PSys.h"

#include "math/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The floor z = 0 with its normal up, as a collision object would map it:
// a contact when the end point lies within the distance above it, a
// crossing when the segment goes below it.
class EngineTestFloor : public BCObject
{
public:
    int intersect(float distance, const BaseParticle& from, const BaseParticle& to, float& t,
                  vec3f& push, vec3f& normal, int modes) override
    {
        // Written before any test, so both vectors are set even when the answer is kBCNothing.
        push = normal = {0, 0, 1};
        // Crossing is tried first: a segment that ends below the floor also satisfies the contact
        // test, and would otherwise be reported as a contact when both modes are sought.
        if ((modes & kBCSeekCrossing) && from.pos.z >= 0 && to.pos.z < 0)
        {
            // The fraction of the segment flown before the plane. From z = 4 to z = -4 it is 4 / 8
            // = 0.5. The condition above keeps the divisor positive.
            t = from.pos.z / (from.pos.z - to.pos.z);
            return kBCCrossing;
        }
        if ((modes & kBCSeekContact) && to.pos.z < distance)
        {
            // For a contact t is a distance, not a fraction. It is clamped at zero for an end
            // point already under the floor, as when the segment also started there.
            t = std::max(to.pos.z, 0.0f);
            return kBCContact;
        }
        return kBCNothing;
    }
    bool is_inside(const BaseParticle& p) override { return p.pos.z < inside_below; }
    bool absorbs(float, BaseParticle& p, float, const vec3f&, bool) override
    {
        const bool swallowed = absorbing || p.pos.x > absorb_beyond_x;
        // Adds one for a true answer, so this counts answers rather than particles. It equals the
        // number of deaths as long as a swallowed particle is not asked about again.
        absorbed += swallowed;
        return swallowed;
    }
    void reset_to_frame(int32_t frame) override { resets.push_back(frame); }
    void update_transform(int32_t) override {}

    // The two extreme defaults switch off the inside test and the absorbing by position until a
    // test sets them.
    float inside_below = -1e30f;
    float absorb_beyond_x = 1e30f;
    int absorbed = 0;
    std::vector<int32_t> resets;
};

// Particles from a line at height 10, sideways speeds drawn from the
// thread's generator, which first_frame reseeds.
template <class P> class EngineTestEmitter : public PSysGeneratorT<P>
{
public:
    int32_t first_frame() override
    {
        // Reseeding here makes a restarted evaluation replay the same births. Without it, going
        // back to an earlier frame could not match a fresh engine.
        Math::SetRand(seed);
        return first;
    }
    int32_t count(int32_t frame) override { return frame <= last ? per_frame : 0; }
    float init(P& p) override
    {
        // Runs on across restarts and is not reset by first_frame, so an unchanged value shows
        // that no birth was recomputed.
        ++births;
        // Braced initialisers are evaluated from left to right, which fixes the order of the
        // draws. Adding, removing or reordering a draw in init changes the particles that follow.
        p.pos = {float(Math::Rand(1.0)), float(Math::Rand(5.0)), height};
        p.vel = {float(speed * Math::Rand()), 0, float(Math::Rand(2.0))};
        p.size = float(0.5 + Math::Rand());
        if constexpr (std::is_same_v<P, ZivaParticle>)
        {
            // With the other three components zero this is the unit quaternion of no rotation.
            p.orientation[0] = 1;
            p.spin = float(3 * Math::Rand());
            const float a = float(6.283185307 * Math::Rand());
            // Of unit length for any angle a, because 0.6 squared plus 0.8 squared is 1.
            p.spin_axis = {std::cos(a) * 0.6f, std::sin(a) * 0.6f, 0.8f};
        }
        return float(Math::Rand());
    }

    long seed = 1234;
    int32_t first = 0;
    int32_t last = 1000;
    int32_t per_frame = 10;
    float height = 10;
    double speed = 10;
    int64_t births = 0;
};

// The engine keeps a pointer to the generator, so the callers declare the generator first and it
// outlives the engine.
template <class P> void SetUpEngine(PSysT<P>& engine, PSysGeneratorT<P>& generator)
{
    engine.gravity = {0, 0, -10};
    engine.wind = {1, 0, 0};
    engine.generator = &generator;
}

template <class P> bool SameRecords(const ParticleArrayT<P>& a, const ParticleArrayT<P>& b)
{
    // The counts are compared first, so memcmp never reads past the shorter array. Comparing bytes
    // is stricter than comparing floats: 0 and -0 differ, and padding counts too.
    return a.count == b.count && a.frame == b.frame &&
           std::memcmp(a.records, b.records, sizeof(P) * size_t(a.count)) == 0;
}

// dv/dt = a - k v by classical Runge-Kutta in double with small steps: an
// independent route to the flight's end state.
void RungeKuttaFlight(double k, const double a[3], double v[3], double p[3], double h)
{
    const int n = 20000;
    const double s = h / n;
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
        {
            auto f = [&](double vel) { return a[c] - k * vel; };
            const double k1 = f(v[c]), k2 = f(v[c] + s / 2 * k1), k3 = f(v[c] + s / 2 * k2),
                         k4 = f(v[c] + s * k3);
            // The position must advance before the velocity, since it needs v at the start of the
            // step. The three slopes are what remains of the four Runge-Kutta stages when the
            // position's derivative is v itself.
            p[c] += s * (v[c] + s / 6 * (k1 + k2 + k3)); // exact for the linear velocity
            v[c] += s / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
        }
}

TEST(ParticleFlight, MatchesTheMotionUnderConstantAccelerationAndLinearDrag)
{
    struct Case
    {
        float drag, h;
    } cases[] = {{0.0f, 0.02f}, {0.0f, 1.5f}, {0.4f, 0.02f}, {0.4f, 2.0f}, {3.0f, 0.5f}};
    for (const Case& c : cases)
    {
        BaseParticle from;
        from.pos = {1, -2, 30};
        from.vel = {4, 0.5f, 3};
        from.acc = {0.3f, 0, -10};
        from.drag = c.drag;
        BaseParticle to;
        PSys::integrate(c.h, from, to);
        double a[3] = {0.3, 0, -10}, v[3] = {4, 0.5, 3}, p[3] = {1, -2, 30};
        if (c.drag == 0)
            for (int i = 0; i < 3; ++i)
            {
                // The closed form, again with the position first because it uses the old velocity.
                // For h = 1.5, z goes from 30 to 30 + 4.5 - 11.25 = 23.25 and its speed from 3 to
                // -12.
                p[i] += v[i] * c.h + a[i] * c.h * c.h / 2;
                v[i] += a[i] * c.h;
            }
        else
            RungeKuttaFlight(c.drag, a, v, p, c.h);
        const float got[6] = {to.pos.x, to.pos.y, to.pos.z, to.vel.x, to.vel.y, to.vel.z};
        const double want[6] = {p[0], p[1], p[2], v[0], v[1], v[2]};
        // The tolerance grows with the expected value, so it is absolute near zero and relative
        // for large components, in keeping with float precision.
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(got[i], want[i], 4e-6 * (1 + std::fabs(want[i])))
                << "drag " << c.drag << " h " << c.h << " component " << i;
    }
}

TEST(ParticleFlight, RelaxesTowardsTheWindPlusGravityOverTheDrag)
{
    for (float k : {0.25f, 0.5f, 2.0f})
    {
        PSys engine;
        engine.air_drag = k;
        engine.gravity = {0, 0, -10};
        engine.wind = {3, -1, 0};
        // Longer than the 100 seconds flown below, so the particle does not reach the end of its
        // life.
        engine.life_time = 1000;
        WF2Particle p;
        p.size = 1;
        p.vel = {-20, 7, 40};
        engine.settle(0, p, false);
        PSysCallBackData data;
        // 5000 steps of 0.02 make 100 seconds. Even at k = 0.25 the starting speed has faded by
        // exp(-25), far below the tolerance, leaving wind + gravity / k: for k = 0.5 that is (3,
        // -1, -20).
        engine.advance_steps(5000, 0, 0.02, p, nullptr, data);
        EXPECT_NEAR(p.age, 100.0f, 0.05f);
        EXPECT_NEAR(p.vel.x, 3.0f, 1e-3f) << k;
        EXPECT_NEAR(p.vel.y, -1.0f, 1e-3f) << k;
        EXPECT_NEAR(p.vel.z, -10.0f / k, 1e-3f) << k;
    }
}

TEST(ParticleResponse, BouncesSlidesLeavesAbsorbsAndBrakes)
{
    // Floor contact with bounce 0.5, friction 2, contact distance 1 and rest
    // speed 1; gravity presses the particle onto the floor.
    struct Case
    {
        const char* what;
        // The normal speed decides the outcome. At -3 the bounce gives 1.5, above the rest speed
        // 1, and the particle leaves; at -1.5 it gives 0.75, below it, so the normal speed becomes
        // 0 and z half the contact distance, 0.5.
        float normal_speed, distance;
        bool absorbing;
        bool alive;
        float want_vz, want_z;
        bool foam_rises;
    } cases[] = {
        {"hard impact bounces away at half the speed", -3.0f, 0.8f, false, true, 1.5f, 0.8f, true},
        {"weak bounce ends sliding at half the zone", -1.5f, 0.8f, false, true, 0.0f, 0.5f, true},
        {"a particle below half the zone is pushed out", -0.5f, 0.2f, false, true, 0.0f, 0.5f,
         false},
        {"leaving faster than the rest speed is left alone", 2.0f, 0.7f, false, true, 2.0f, 0.7f,
         false},
        {"an absorbing object kills", -0.5f, 0.7f, true, false, -0.5f, 0.7f, false},
    };
    for (const Case& c : cases)
    {
        PSys engine;
        engine.gravity = {0, 0, -10};
        engine.air_drag = 0.1f;
        // Reached through the contact's object pointer and not through bc_objects, so a local is
        // enough here.
        EngineTestFloor floor;
        floor.bounce = 0.5f;
        floor.friction = 2.0f;
        floor.absorbing = c.absorbing;
        WF2Particle p;
        p.size = 1;
        p.pos = {0, 0, c.distance};
        p.vel = {1, 0, c.normal_speed};
        p.foam = 0.25f;
        const BCContact contact{c.distance, {0, 0, 1}, {0, 0, 1}, &floor};
        EXPECT_EQ(engine.respond(0, p, contact, false), c.alive) << c.what;
        EXPECT_FLOAT_EQ(p.vel.z, c.want_vz) << c.what;
        EXPECT_FLOAT_EQ(p.pos.z, c.want_z) << c.what;
        // The speed along the floor is unchanged by the response itself. Friction shows up in the
        // drag and so acts during the next flight.
        EXPECT_FLOAT_EQ(p.vel.x, 1.0f) << c.what;
        // Death is marked by setting the age to the full life time; position and velocity keep
        // their values.
        if (!c.alive)
            EXPECT_EQ(p.age, engine.life_time) << c.what;
        // The gap between foam and 1 shrinks with the impact speed, so foam approaches 1 without
        // passing it. From 0.25, an impact at 3 gives 1 - 0.75 x 0.301 = 0.774.
        if (c.foam_rises)
            EXPECT_FLOAT_EQ(p.foam, 1 - 0.75f * std::exp(0.4f * c.normal_speed)) << c.what;
        else
            EXPECT_EQ(p.foam, 0.25f) << c.what;
        // An expected normal speed of exactly zero singles out the sliding cases.
        const bool sliding = c.alive && c.want_vz == 0;
        // Sliding: the floor carries gravity and the drag grows by 10 x 2.
        EXPECT_FLOAT_EQ(p.acc.z, sliding ? 0.0f : -10.0f) << c.what;
        EXPECT_FLOAT_EQ(p.drag, sliding ? 0.1f + 20.0f : 0.1f) << c.what;
    }
}

TEST(ParticleResponse, AStepIsSplitAtTheFirstCrossingOfTheListedObjects)
{
    PSys engine;
    engine.bc_objects.append(new EngineTestFloor);
    BaseParticle from, to;
    from.pos = {0, 0, 4};
    to.pos = {2, 0, -4};
    from.vel = {1, 0, 0};
    to.vel = {1, 0, -8};
    float t = 0;
    BCContact c;
    // On a crossing find_contact moves the end state back to the crossing itself. At t = 0.5
    // position and velocity lie halfway between the two states: x = 1, z = 0, and a vertical speed
    // of -4 between 0 and -8.
    ASSERT_EQ(engine.find_contact(from, to, t, c, kBCSeekBoth), kBCCrossing);
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FLOAT_EQ(to.pos.x, 1.0f);
    EXPECT_FLOAT_EQ(to.pos.z, 0.0f);
    EXPECT_FLOAT_EQ(to.vel.z, -4.0f);
    EXPECT_EQ(c.distance, 0.0f);
    EXPECT_EQ(c.object, engine.bc_objects.first());
}

TEST(ParticleEvaluation, TheSameFrameTwiceChangesNothingAndAnEarlierFrameRestarts)
{
    EngineTestEmitter<WF2Particle> emitter;
    emitter.first = -5;
    PSys engine;
    SetUpEngine(engine, emitter);
    auto* a = new EngineTestFloor;
    auto* b = new EngineTestFloor;
    engine.bc_objects.append(a);
    engine.bc_objects.append(b);
    ParticleArray arr;
    PSysCallBackData data;
    engine.eval(20, arr, nullptr, data);
    ASSERT_GT(arr.count, 0);
    // A copy is needed because the next eval works on the same array.
    std::vector<WF2Particle> before(arr.records, arr.records + arr.count);
    const int64_t births = emitter.births;
    // False alone does not show that nothing was done, since eval also returns it after a full
    // run. The birth count and the bytes below do.
    EXPECT_FALSE(engine.eval(20, arr, nullptr, data));
    EXPECT_EQ(emitter.births, births);
    EXPECT_EQ(std::memcmp(before.data(), arr.records, sizeof(WF2Particle) * before.size()), 0);

    engine.eval(8, arr, nullptr, data);
    // One reset belongs to the first evaluation and one to the restart at frame 8. The repeated
    // frame 20 adds none, and both objects in the list are told.
    for (EngineTestFloor* o : {a, b})
        EXPECT_EQ(o->resets, (std::vector<int32_t>{-5, -5}));
    EngineTestEmitter<WF2Particle> emitter2;
    emitter2.first = -5;
    PSys fresh;
    SetUpEngine(fresh, emitter2);
    fresh.bc_objects.append(new EngineTestFloor);
    fresh.bc_objects.append(new EngineTestFloor);
    ParticleArray direct;
    fresh.eval(8, direct, nullptr, data);
    EXPECT_TRUE(SameRecords(arr, direct));
}

TEST(ParticleEvaluation, AParticleBornInsideAnObjectDiesAndIsRemoved)
{
    EngineTestEmitter<WF2Particle> emitter;
    emitter.height = -3;
    PSys engine;
    SetUpEngine(engine, emitter);
    auto* floor = new EngineTestFloor;
    floor->inside_below = 0;
    engine.bc_objects.append(floor);
    ParticleArray arr;
    PSysCallBackData data;
    engine.eval(4, arr, nullptr, data);
    // Ten births in each of four frames. They are counted although none survives.
    EXPECT_EQ(emitter.births, 40);
    EXPECT_EQ(arr.count, 0);
    EXPECT_EQ(arr.frame, 4);
    // Progress still reaches the total when particles die early, so their unflown steps are
    // counted as done.
    EXPECT_EQ(data.done, data.total);
}

TEST(ParticleEvaluation, TheTraceRingHoldsTheTraceTimesTheFrameRatePlusOnePositions)
{
    // With 25 frames a second, 0.2 gives 5 + 1 = 6 and 0.97 gives 24 + 1 = 25. A time of 3 would
    // need 76 but stays at 25, the ring's capacity, and zero keeps no trace at all.
    struct Case
    {
        float trace_time;
        int32_t want;
    } cases[] = {{0.0f, 0}, {0.2f, 6}, {0.97f, 25}, {3.0f, 25}};
    for (const Case& c : cases)
    {
        EngineTestEmitter<WF2Particle> emitter;
        emitter.per_frame = 1;
        PSys engine;
        SetUpEngine(engine, emitter);
        engine.trace_time = c.trace_time;
        ParticleArray arr;
        PSysCallBackData data;
        // Forty frames are more than the largest ring holds, so the oldest particle has had time
        // to fill it.
        engine.eval(40, arr, nullptr, data);
        ASSERT_EQ(arr.count, 40);
        const WF2Particle& oldest = arr.records[0];
        EXPECT_EQ(oldest.trace_count, c.want) << c.trace_time;
        // trace_head is the index of the newest position, which must equal where the particle is
        // now.
        if (c.want > 0)
            EXPECT_EQ(oldest.trace[oldest.trace_head], oldest.pos) << c.trace_time;
        // A copy carries the ring.
        WF2Particle copy = oldest;
        EXPECT_EQ(std::memcmp(&copy, &oldest, sizeof copy), 0);
    }
}

TEST(ParticleEvaluation, BirthsLessDeathsAreTheLiveRecordsAndFoamStaysAFraction)
{
    EngineTestEmitter<WF2Particle> emitter;
    emitter.per_frame = 20;
    emitter.speed = 20;
    PSys engine;
    SetUpEngine(engine, emitter);
    engine.foam_gain = 2.0f;
    auto* floor = new EngineTestFloor;
    floor->bounce = 0.6f;
    floor->friction = 0.3f;
    floor->absorb_beyond_x = 25;
    engine.bc_objects.append(floor);
    ParticleArray arr;
    PSysCallBackData data;
    float most_foam = 0;
    for (int32_t frame = 1; frame <= 60; ++frame)
    {
        engine.eval(frame, arr, nullptr, data);
        // Holds because the frames only rise: a restart would add to births again while the array
        // began anew. It also needs no particle to die of age within the 60 frames.
        EXPECT_EQ(emitter.births - floor->absorbed, arr.count) << frame;
        for (int32_t i = 0; i < arr.count; ++i)
        {
            ASSERT_GE(arr.records[i].foam, 0.0f);
            ASSERT_LE(arr.records[i].foam, 1.0f);
            most_foam = std::max(most_foam, arr.records[i].foam);
        }
    }
    // These two make sure that the loop above really met deaths and strong foam; with neither, its
    // checks would pass without testing much.
    EXPECT_GT(floor->absorbed, 0);
    EXPECT_GT(most_foam, 0.5f);
}

TEST(ParticleEvaluation, EqualInputsGiveBitwiseEqualArraysInOneJumpOrFrameByFrame)
{
    auto run = [](bool by_frames, ParticleArray& arr)
    {
        EngineTestEmitter<WF2Particle> emitter;
        emitter.first = -10;
        PSys engine;
        SetUpEngine(engine, emitter);
        engine.trace_time = 0.3f;
        auto* floor = new EngineTestFloor;
        floor->bounce = 0.4f;
        floor->friction = 0.5f;
        engine.bc_objects.append(floor);
        PSysCallBackData data;
        // Stepping covers frames -9 to 29 and leaves the last to the shared call below. The births
        // must draw their random numbers in the same order either way for the bytes to agree.
        if (by_frames)
            for (int32_t f = -9; f < 30; ++f)
                engine.eval(f, arr, nullptr, data);
        engine.eval(30, arr, nullptr, data);
    };
    ParticleArray a, b, c;
    run(false, a);
    run(false, b);
    run(true, c);
    // At most 400 particles are born in the 40 frames, so this asks that most of them are still
    // there to be compared.
    ASSERT_GT(a.count, 300);
    EXPECT_TRUE(SameRecords(a, b));
    EXPECT_TRUE(SameRecords(a, c));
}

// Counts the segments of flight the engine reports.
class EngineTestSegments : public PSysCallBack
{
public:
    void psysDrawSeg(const WF2Particle&, const WF2Particle&, float h, PSysCallBackData&) override
    {
        segments.push_back(h);
    }
    bool psysEvalEnd(PSysCallBackData&) override { return false; }
    std::vector<float> segments;
};

TEST(ParticleFlight, AStepWithoutACrossingIsOneSegmentEndingAtItsEnd)
{
    PSys engine;
    engine.gravity = {0, 0, -10};
    WF2Particle p;
    p.size = 1;
    engine.settle(0, p, true);
    EngineTestSegments segments;
    PSysCallBackData data;
    // Steps whose ends are no sums of float steps.
    engine.advance_steps(50, 0.7, 1.0 / 50, p, &segments, data);
    // 1 / 50 has no exact binary form, so rounding at a step's end could leave a sliver of time
    // and an extra segment. Exactly one segment per step rules that out.
    EXPECT_EQ(segments.segments.size(), 50u);
    EXPECT_NEAR(p.age, 1.0f, 1e-5f);
}

class EngineTestStopper : public PSysCallBack
{
public:
    void psysDrawSeg(const WF2Particle&, const WF2Particle&, float, PSysCallBackData&) override {}
    // Asks for an exact match, so it relies on being called at each value of done and not after a
    // larger jump.
    bool psysEvalEnd(PSysCallBackData& data) override { return data.done == stop_at; }
    int64_t stop_at = 5;
};

TEST(ParticleEvaluation, AnAnsweredStopEndsTheEvaluationWithTheFrameSet)
{
    EngineTestEmitter<WF2Particle> emitter;
    PSys engine;
    SetUpEngine(engine, emitter);
    EngineTestStopper stopper;
    ParticleArray arr;
    PSysCallBackData data;
    // True reports that the callback stopped the run. The frame is set all the same, although only
    // 5 units of work were done.
    EXPECT_TRUE(engine.eval(10, arr, &stopper, data));
    EXPECT_EQ(arr.frame, 10);
    EXPECT_EQ(data.done, 5);
    // The work is counted in particle steps. Ten groups of ten particles fly 10, 9, down to 1
    // steps, so 55 x 10 = 550.
    EXPECT_EQ(data.total, 10 * 11 / 2 * 10);
}

// A generator whose births would overflow 32-bit counts and the memory.
class EngineTestFlood : public PSysGenerator
{
public:
    int32_t first_frame() override { return 0; }
    // Fits 32 bits for one frame, but three frames add up to more than a signed 32-bit count can
    // hold.
    int32_t count(int32_t) override { return 1 << 30; }
    float init(WF2Particle&) override { return 0; }
};

TEST(ParticleEvaluation, BirthsBeyondTheMemoryBudgetLeaveTheArrayEmptyAndUncomputed)
{
    EngineTestFlood flood;
    PSys engine;
    engine.generator = &flood;
    ParticleArray arr;
    PSysCallBackData data;
    // A refused evaluation is not a stop, so it returns false. The caller recognises it by
    // kNoFrame and the null records.
    EXPECT_FALSE(engine.eval(3, arr, nullptr, data));
    EXPECT_EQ(arr.count, 0);
    EXPECT_EQ(arr.records, nullptr);
    EXPECT_EQ(arr.frame, ParticleArray::kNoFrame);
    // The groups fly 3, 2 and 1 steps, hence six times 2 to the 30th. The cast comes before the
    // shift because the result does not fit 32 bits.
    EXPECT_EQ(data.total, int64_t(6) << 30);
}

TEST(FlakeEngine, BrakesByTheFlakeNormalAndKeepsOrientationsUnit)
{
    struct Case
    {
        // A quaternion (w, x, 0, 0) turns the flake about the x axis by twice the arc cosine of w,
        // so w = 0.9239 is 45 degrees. The drag is then 0.4 x 0.7071 = 0.2828. At 90 degrees the
        // cosine vanishes and the lower limit 0.001 remains.
        float w, x;
        float want_drag;
    } cases[] = {
        {1, 0, 0.4f},                           // facing the fall: full drag
        {0.70710678f, 0.70710678f, 0.001f},     // edge on: the least drag
        {0.92387953f, 0.38268343f, 0.28284271f} // turned 45 degrees: cos 45
    };
    for (const Case& c : cases)
    {
        ZivaPSys engine;
        engine.mode = ZivaEngineFields::kFlakes;
        engine.air_drag = 0.4f;
        engine.gravity = {0, 0, -10};
        ZivaParticle p;
        p.size = 7; // flakes brake by their face, not their size
        p.orientation[0] = c.w;
        p.orientation[1] = c.x;
        p.vel = {0, 0, -5};
        // A contact without an object, at the full contact distance, stands for free flight, so
        // this sets drag and acceleration without any bounce.
        engine.respond(0, p, BCContact{engine.contact_distance, {}, {}, nullptr}, false);
        EXPECT_NEAR(p.drag, c.want_drag, 1e-6f);
        EXPECT_FLOAT_EQ(p.acc.z, -10.0f);
    }

    EngineTestEmitter<ZivaParticle> emitter;
    emitter.per_frame = 5;
    emitter.height = 100;
    ZivaPSys engine;
    SetUpEngine(engine, emitter);
    engine.mode = ZivaEngineFields::kFlakes;
    ZivaParticleArray arr;
    PSysCallBackData data;
    engine.eval(200, arr, nullptr, data);
    // Five births in each of 200 frames with no loss. There is no floor in this engine, so nothing
    // can absorb a flake.
    ASSERT_EQ(arr.count, 1000);
    for (int32_t i = 0; i < arr.count; ++i)
    {
        const float* q = arr.records[i].orientation;
        // The squared length is checked after up to 200 frames of turning, where small errors of
        // the single steps would have added up.
        EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0f, 1e-4f);
    }
    int turned = 0;
    // Flakes start with a first component of 1, and below 0.99 they have turned by more than about
    // 16 degrees. Requiring this of over half of them shows that the unit lengths above come from
    // flakes that really spun.
    for (int32_t i = 0; i < arr.count; ++i)
        turned += arr.records[i].orientation[0] < 0.99f;
    EXPECT_GT(turned, arr.count / 2);
}
} // namespace
