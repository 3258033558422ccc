#include "plugins/Vevuz/tests/RiverTestScene.h"

#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/RiverWaveKinds.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "math/GBox.h"
#include "math/Matrix3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using rivertest::RiverScene;

namespace
{
constexpr double kWaveTestPi = std::numbers::pi;

// An item at the origin in a flow along +x.
PerturbationItem WaveTestItem(double radius = 1.0)
{
    PerturbationItem item(Vector2D(0, 0), radius, 0.5, 0.5);
    item.flow_dir = Vector2D(1, 0);
    return item;
}

template <class Set> Set* AttachedWaveSet(RiverScene& s, Set* set)
{
    s.river->attach_behaviour(set);
    return set;
}

// The ring's height a (1 - cos phi) A, written out from the closed form.
double RingHeight(double rho, double speed, double length, double tau, double amplitude)
{
    const double k = 2 * kWaveTestPi / length;
    const double phi = (rho - speed * tau) * k;
    double a = 1 / (rho * k);
    if (1 / (2 * kWaveTestPi * a) < 1)
        a = 1 / (2 * kWaveTestPi);
    return amplitude * a * (1 - std::cos(phi));
}
} // namespace

// The fork: nothing on its centre line; its half opening held inside
// (0.01, 0.49 pi); angles change only by more than 0.01 radians.
TEST(RiverWaveKinds, ForkTraceShapes)
{
    RiverScene s;
    PerturbationItem item = WaveTestItem();
    const Vector2D uv(0.5, 0.5);
    auto* fork = AttachedWaveSet(s, new ForkTraceOnRiver);
    fork->set_wave_length(50);
    EXPECT_EQ(fork->add_perturbation(&item, Vector2D(4, 0), uv, 0).z, 0.0);
    EXPECT_GT(fork->add_perturbation(&item, Vector2D(4, 2.5), uv, 0).z, 0.0);

    fork->set_fork_angle(60.5);
    EXPECT_DOUBLE_EQ(fork->get_fork_angle(), 60.0);
    fork->set_fork_angle(61);
    EXPECT_DOUBLE_EQ(fork->get_fork_angle(), 61.0);

    // An opening beyond pi is drawn as one of 0.98 pi, none as one of 0.02.
    struct Case
    {
        double degrees, sameAsDegrees;
    };
    for (const Case& c : {Case{200, 0.98 * 180}, Case{0, 0.02 * 180 / kWaveTestPi}})
    {
        SCOPED_TRACE(c.degrees);
        auto make = [&](double degrees)
        {
            auto* set = AttachedWaveSet(s, new ForkTraceOnRiver);
            set->set_wave_length(50);
            set->set_oscillation_amp(0);
            set->set_enable_modulations(0);
            set->set_fork_angle(degrees);
            return set;
        };
        ForkTraceOnRiver *limited = make(c.degrees), *plain = make(c.sameAsDegrees);
        for (Vector2D p : {Vector2D(3, 1), Vector2D(-0.5, 1.2), Vector2D(6, -2)})
        {
            const double z = limited->add_perturbation(&item, p, uv, 0).z;
            EXPECT_TRUE(std::isfinite(z));
            EXPECT_NEAR(z, plain->add_perturbation(&item, p, uv, 0).z, 1e-12);
        }
    }
}

// Circular waves against the closed form: amplitude 1/(2 pi) within a wave
// length, decaying farther out and gone below 0.001; only inside the bursts.
TEST(RiverWaveKinds, CircularWavesFollowTheClosedForm)
{
    struct Case
    {
        const char* name;
        double length, rho, tau;
        bool drawn;
    };
    const std::vector<Case> cases = {
        {"within a wave length", 5, 2, 10, true},
        {"farther out", 5, 790, 801.25, true},
        {"weaker than 0.001", 5, 799, 801.25, false},
        {"in the current burst", 50, 2, 1020, true},
        {"between bursts", 50, 10, 1020, false},
        {"in the burst before", 50, 1010, 1020, true},
        {"just after the burst before", 50, 1000, 1020, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CircularWavesOnRiver rings(1.0, 1.0, c.length, 16, 1000, 1);
        const Vector3D w = rings.getCircularWave(Vector2D(c.rho, 0), c.rho, 2.0, c.tau);
        EXPECT_NEAR(w.z, c.drawn ? RingHeight(c.rho, 1, c.length, c.tau, 2.0) : 0.0, 1e-12);
        if (c.drawn)
            EXPECT_NE(w.z, 0.0);
    }
}

// Rings slower than the flow are drawn only when the flow is ignored, and
// then unshifted; still rings make nothing.
TEST(RiverWaveKinds, CircularWavesAndTheFlow)
{
    RiverScene s; // the flow's greatest speed is 0.8
    PerturbationItem item = WaveTestItem();
    item.start_time = 0;
    const Vector2D p(3, 1), uv(0.5, 0.5);
    const double t = 12, rho = std::sqrt(10.0);
    struct Case
    {
        double speed;
        int ignoreFlow;
        bool drawn, shifted;
    };
    for (const Case& c : {Case{0.5, 0, false, false}, Case{0.5, 1, true, false},
                          Case{2.0, 0, true, true}, Case{0.0, 1, false, false}})
    {
        SCOPED_TRACE(c.speed + c.ignoreFlow);
        auto* rings =
            AttachedWaveSet(s, new CircularWavesOnRiver(1.0, c.speed, 5, 100, 1000, c.ignoreFlow));
        rings->set_what_from(RiverPerturbations::kSuppliedItems);
        const Vector3D w = rings->add_perturbation(&item, p, uv, t);
        ASSERT_TRUE(std::isfinite(w.z));
        if (!c.drawn)
        {
            EXPECT_EQ(w.z, 0.0);
            continue;
        }
        const double tau = 0.5 * item.radius / c.speed + t;
        const double unshifted = RingHeight(rho, c.speed, 5, tau, 1.0);
        if (c.shifted)
            EXPECT_GT(std::abs(w.z - unshifted), 1e-6);
        else
            EXPECT_NEAR(w.z, unshifted, 1e-12);
    }
}

// The cavity: nothing upstream; on the axis at 3 dist / trace length = 0.5
// the full depth.
TEST(RiverWaveKinds, CavityBehindTheObject)
{
    IrregularWavesOnRiver cavity;
    PerturbationItem item = WaveTestItem();
    const Vector2D uv(0.5, 0.5);
    const double dist = 0.5 * cavity.get_trace_length() / 3;
    EXPECT_NEAR(cavity.add_perturbation(&item, Vector2D(dist, 0), uv, 0).z,
                -cavity.get_cavity_depth(), 1e-12);
    EXPECT_EQ(cavity.add_perturbation(&item, Vector2D(-dist, 0.1), uv, 0).z, 0.0);
    EXPECT_EQ(cavity.add_perturbation(&item, Vector2D(0, dist), uv, 0).z, 0.0);
}

// Sources along a lying log at -0.7, 0, +0.7 of the largest cut distance;
// in a cut polygon too thin to hit they fall back to its centre.
TEST(RiverWaveKinds, StretchedSourcesAlongTheObject)
{
    WavesFromStretchedSource sources;
    Vector2D centres[3];
    double radius = 0, area = 0;
    const GBox log(Vector3D(0, -1, -1), Vector3D(0, 2, 0), Vector3D(0, 0, 2), Vector3D(10, 0, 0));
    ASSERT_TRUE(sources.find_perturbation_center(log, Matrix3D(), radius, area, centres, 3));
    const double dmax = std::sqrt(26.0);
    EXPECT_NEAR(radius, dmax / 2, 1e-9);
    EXPECT_NEAR(area, 4 * 26.0, 1e-9);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(centres[i].x, 5 + (i - 1) * 0.7 * dmax, 1e-9) << i;
        EXPECT_NEAR(centres[i].y, 0, 1e-9) << i;
    }
    const GBox sliver(Vector3D(0, 0, -1), Vector3D(2, 0, 0), Vector3D(0, 1e-9, 0),
                      Vector3D(0, 0, 2));
    ASSERT_TRUE(sources.find_perturbation_center(sliver, Matrix3D(), radius, area, centres, 3));
    for (const Vector2D& c : centres)
    {
        EXPECT_NEAR(c.x, 1, 1e-9);
        EXPECT_NEAR(c.y, 0, 1e-9);
    }
}

// Records: a version-0 fork converts its width; hostile widths and source
// counts are refused.
TEST(RiverWaveKinds, RecordsReadAsStored)
{
    RiverPerturbations base; // wave length 5
    ompstream old;
    base.write(old);
    old.writeByte(0);
    old << 1.0 << 3.0 << 99.0 << 0.2;
    {
        impstream is(old.buffer(), old.length());
        ForkTraceOnRiver back;
        back.read(is);
        EXPECT_DOUBLE_EQ(back.get_fork_width(), 5 * 3 * 0.5);
        EXPECT_NEAR(back.get_fork_angle(), 1.0 * 180 / kWaveTestPi, 1e-9);
    }
    // A width whose conversion overflows would be written back unreadable.
    ompstream overflowing;
    base.write(overflowing);
    overflowing.writeByte(0);
    overflowing << 1.0 << 1e308 << 99.0 << 0.2;
    {
        impstream is(overflowing.buffer(), overflowing.length());
        ForkTraceOnRiver back;
        EXPECT_THROW(back.read(is), InvalidPStream_Exception);
    }

    WavesFromStretchedSource sources;
    ompstream written;
    sources.write(written);
    std::vector<char> bytes(written.buffer(), written.buffer() + written.length());
    const size_t countAt = bytes.size() - 8;
    for (uint32_t hostile : {0u, 0x7fffffffu})
    {
        for (int i = 0; i < 4; ++i)
            bytes[countAt + size_t(i)] = char((hostile >> (8 * i)) & 0xff);
        impstream is(bytes.data(), long(bytes.size()));
        WavesFromStretchedSource back;
        EXPECT_THROW(back.read(is), InvalidPStream_Exception);
    }
}
