// Fractal relief: termination for every period, no read of a node before
// it is computed, reproducible seeded results, periodic borders, and
// interpolation that does not depend on the grid's origin.
#include "scene3d/terrain/Fractal.h"

#include "base/pstream.h"
#include "gui/responders/GEvent.h"
#include "math/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
struct Shape
{
    short period;
    short levels; // start of do_fractal(FractData)
};

std::unique_ptr<Fractal> Make(short period, float x0 = 0, float y0 = 0)
{
    return std::make_unique<Fractal>(period, period, x0, y0, 2.5f, 2.5f);
}

FractData Data(short method, short levels, double roughness = 200.0)
{
    FractData d;
    d.method = method;
    d.levels = levels;
    d.roughness = roughness;
    d.seed = 77;
    return d;
}

int FloorPowerOfTwo(int n)
{
    int p = 1;
    while (p <= n / 2)
        p *= 2;
    return n < 1 ? 0 : p;
}
} // namespace

// Every node below the period is computed from computed nodes only: all
// nodes but the starting lattice begin as NaN and none is left or made so.
TEST(Fractal, EveryPeriodTerminatesAndReadsOnlyComputedNodes)
{
    const Shape shapes[] = {{1, 1},  {2, 1},  {7, 1},  {15, 1}, {16, 1}, {20, 1},
                            {20, 2}, {31, 2}, {32, 1}, {33, 2}, {64, 3}, {63, 0}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Shape& shape : shapes)
        for (short method = 0; method < 3; ++method)
        {
            SCOPED_TRACE(testing::Message() << "period " << shape.period << " start "
                                            << shape.levels << " method " << method);
            auto f = Make(shape.period);
            const int F = shape.period;
            const long long h0 = std::max(1LL << shape.levels, 2LL);
            const int s0 = FloorPowerOfTwo(int(F / h0));
            const int known = s0 ? 2 * s0 : F;
            for (int i = 0; i <= F; ++i)
                for (int j = 0; j <= F; ++j)
                    f->set(i, j, (i % known == 0 && j % known == 0) ? float(i + j) : nan);
            f->do_fractal(Data(method, shape.levels));
            if (s0 == 0)
                continue; // no level runs: the heights stay as they are
            for (int i = 0; i <= F; ++i)
                for (int j = 0; j <= F; ++j)
                    ASSERT_TRUE(std::isfinite(f->get_z(i, j))) << i << ", " << j;
        }
}

TEST(Fractal, SeededRunsRepeatAndTile)
{
    for (short method = 0; method < 3; ++method)
    {
        auto a = Make(32), b = Make(32);
        Math::SetRand(5);
        a->do_fractal(Data(method, 1));
        Math::SetRand(999); // the seed of the data decides, not the state before
        b->do_fractal(Data(method, 1));
        float lo = 1e30f, hi = -1e30f;
        for (int i = 0; i <= 32; ++i)
        {
            for (int j = 0; j <= 32; ++j)
            {
                ASSERT_EQ(a->get_z(i, j), b->get_z(i, j));
                lo = std::min(lo, a->get_z(i, j));
                hi = std::max(hi, a->get_z(i, j));
            }
            EXPECT_EQ(a->get_z(32, i), a->get_z(0, i));
            EXPECT_EQ(a->get_z(i, 32), a->get_z(i, 0));
        }
        EXPECT_GT(hi - lo, 1.0f) << "method " << method; // relief, not a plane
        auto c = Make(32);
        FractData other = Data(method, 1);
        other.seed = 78;
        c->do_fractal(other);
        EXPECT_NE(a->get_z(5, 7), c->get_z(5, 7));
    }
}

// The quadratic and cubic curves take positions relative to the grid, so a
// grid laid elsewhere gives the same heights (to rounding of the floats).
TEST(Fractal, InterpolationHonoursTheOrigin)
{
    for (short method = 0; method < 3; ++method)
    {
        auto a = Make(32), b = Make(32, 1000.0f, -740.0f);
        a->do_fractal(Data(method, 1));
        b->do_fractal(Data(method, 1));
        for (int i = 0; i <= 32; ++i)
            for (int j = 0; j <= 32; ++j)
                ASSERT_NEAR(a->get_z(i, j), b->get_z(i, j), 1e-3 * (1 + std::fabs(a->get_z(i, j))))
                    << "method " << method << " at " << i << ", " << j;
    }
}

// Without roughness a constant start lattice stays constant under every
// interpolation; the first row and column are zeroed on request.
TEST(Fractal, ConstantsAndZeroedBorders)
{
    for (short method = 0; method < 3; ++method)
    {
        auto f = Make(16);
        for (int i = 0; i <= 16; ++i)
            for (int j = 0; j <= 16; ++j)
                f->set(i, j, 3.0f);
        f->do_fractal(Data(method, 1, 0.0));
        for (int i = 0; i <= 16; ++i)
            for (int j = 0; j <= 16; ++j)
                ASSERT_NEAR(f->get_z(i, j), 3.0f, 1e-4) << method;
        auto g = Make(16);
        FractData d = Data(method, 1);
        d.border_flags = 3;
        g->do_fractal(d);
        // The last level's displacement lands on the zeroed lines too, so
        // they hold one level's displacement only: small against the relief.
        float relief = 0, border = 0;
        for (int j = 0; j < 16; ++j)
        {
            border = std::max({border, std::fabs(g->get_z(0, j)), std::fabs(g->get_z(j, 0))});
            for (int i = 1; i < 16; ++i)
                relief = std::max(relief, std::fabs(g->get_z(i, j)));
        }
        EXPECT_LT(border, relief) << method;
    }
}

TEST(Fractal, CommandRegeneratesAndCopiesFromAMesh)
{
    ProjectableMesh source(17, 17, 10.0f, 20.0f, 2.0f, 3.0f);
    for (int i = 0; i < 17; ++i)
        for (int j = 0; j < 17; ++j)
            source.set(i, j, float(i * 100 + j));
    Fractal copy(&source);
    EXPECT_EQ(copy.get_period(), 16);
    EXPECT_EQ(copy.get_nu(), 16);
    EXPECT_FLOAT_EQ(copy.get_x(0), 0.0f);
    EXPECT_FLOAT_EQ(copy.get_dy(), 3.0f);
    EXPECT_FLOAT_EQ(copy.get_z(15, 4), 1504.0f);

    // Counts that do not make a grid give one point and generate nothing.
    Fractal none(-3, -7, 0, 0, 1, 1);
    EXPECT_EQ(none.get_nu(), 1);
    EXPECT_EQ(none.get_period(), 0);
    none.do_fractal(FractData());
    Fractal fromNothing(nullptr);
    EXPECT_EQ(fromNothing.get_nu(), 1);

    auto f = Make(32);
    GEvent event;
    event.what = GEvent::evCommand;
    event.command = Fractal::CommandRegenerate;
    f->handle_event(event);
    EXPECT_EQ(event.what, 0u);
    float hi = 0;
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j)
            hi = std::max(hi, std::fabs(f->get_z(i, j)));
    EXPECT_GT(hi, 0.0f);
}

TEST(FractalizerContents, StreamsItsEnabledFlag)
{
    FractalizerContents a(nullptr);
    EXPECT_STREQ(a.get_name().c_str(), "FractalizerContents");
    a.set_enabled(false);
    iopstream stream(new GMemoryIO);
    a.write(stream);
    ASSERT_EQ(stream.tellp(), 2);
    stream.seekg(0);
    EXPECT_EQ(stream.readByte(), 1); // version
    stream.seekg(0);
    FractalizerContents b("x");
    b.read(stream);
    EXPECT_FALSE(b.get_enabled());
}
