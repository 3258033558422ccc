/*
 * Checks the building blocks of the filled drawing without a scene: the opacity profile of one
 * round spot, the easing of a particle's appearance, and the discs laid along a segment or for a
 * splash. Each test runs a table of cases against numbers worked out by hand. The disc functions
 * hand back their result in a vector that the caller passes.
 */
#include "plugins/Cataract/WaterFall2.h"
#include "plugins/Cataract/WaterFall2Drawing.h"

#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"

#include <gtest/gtest.h>

#include <vector>

TEST(WaterfallDiscs, TheSpotIsOpaqueInTheMiddleAndFadesSmoothlyToTheRim)
{
    WaterFall2Shader spot;
    spot.color = GFColor(0.2f, 0.4f, 0.6f);
    spot.opacity = 0.8f;
    GRenderer renderer;
    struct Case
    {
        float u, v, opacity;
    } cases[] = {
        {0.5f, 0.5f, 0.8f},
        {0.75f, 0.5f, 0.4f},             // halfway out: 3/4 - 1/4 of the way eased
        {0.5f, 0.625f, 0.8f * 0.84375f}, // a quarter out: 0.75^2 (3 - 1.5)
        {1.0f, 0.5f, 0.0f},
        {0.0f, 0.0f, 0.0f}, // beyond the rim
    };
    for (const Case& c : cases)
    {
        SurfaceLocalParameters s;
        s.u = c.u;
        s.v = c.v;
        EXPECT_TRUE(spot.doit(s, renderer));
        EXPECT_NEAR(s.output.opacity, c.opacity, 1e-6) << c.u << ", " << c.v;
        EXPECT_EQ(s.output.color.green, 0.4f);
    }
}

TEST(WaterfallDiscs, AParticleAppearsAfterItsPeriodEasedIn)
{
    struct Case
    {
        // The expected values follow x = (age + period) / period, clamped to 0..1 and eased by x^2
        // (3 - 2x): age -0.75 with period 1 gives x = 0.25 and 0.0625 * 2.5 = 0.15625. With period
        // 0 it is a step, still 0 at age 0 and 1 just after.
        float age, period, vis;
    } cases[] = {
        {-1.5f, 1, 0}, {-1, 1, 0}, {-0.75f, 1, 0.15625f}, {-0.5f, 1, 0.5f}, {0, 1, 1},
        {3, 1, 1},     {0, 0, 0},  {0.01f, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(WF2Discs::Appearance(c.age, c.period), c.vis, 1e-6)
            << "age " << c.age << " period " << c.period;
}

TEST(WaterfallDiscs, ASegmentGetsADiscPerDiscSizeSharingItsOpacity)
{
    const WF2DiscEnd a{Vector3D(0, 0, 0), 5, GFColor(0, 0, 0), 0.8f};
    const WF2DiscEnd b{Vector3D(10, 0, 0), 5, GFColor(1, 1, 1), 0.8f};
    struct Case
    {
        const char* what;
        // screen is the segment's length in pixels. 100 pixels over discs of 10 give ten steps and
        // one disc more, 11; half a pixel still gets one.
        double size, screen;
        size_t discs;
        double disc_size;
        float total_opacity;
    } cases[] = {
        // Discs 10 pixels across (size 1 at 0.1 a pixel).
        {"half a pixel long", 1, 0.5, 1, 1, 0.8f},
        {"ten disc sizes long", 1, 100, 11, 1, 0.8f},
        // One pixel across: drawn at two with a quarter of the opacity.
        {"a sub-pixel disc", 0.1, 0.5, 1, 0.2, 0.2f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<WF2Disc> discs;
        WF2Discs::Pair(a, b, c.size, 0.1, c.screen, 1, discs);
        ASSERT_EQ(discs.size(), c.discs);
        float total = 0;
        for (size_t i = 0; i < discs.size(); ++i)
        {
            // Discs sit at the middles of equal parts, not on the ends: of 11, the first is at 10
            // * 0.5 / 11, about 0.45, and its color is blended by the same share.
            const double middle = (double(i) + 0.5) / double(c.discs);
            EXPECT_NEAR(discs[i].position.x, 10 * middle, 1e-5);
            EXPECT_NEAR(discs[i].color.red, middle, 1e-5);
            EXPECT_DOUBLE_EQ(discs[i].size, c.disc_size);
            total += discs[i].opacity;
        }
        EXPECT_NEAR(total, c.total_opacity, 1e-5);
    }
    std::vector<WF2Disc> hidden;
    WF2Discs::Pair({a.position, -2}, {b.position, -2}, 1, 0.1, 100, 1, hidden);
    EXPECT_TRUE(hidden.empty()) << "a particle not yet appeared";
}

TEST(WaterfallDiscs, SplashesGrowRiseAndFadeOverTheirLife)
{
    const std::vector<WF2Splash> splashes = {{1.0f, {0, 0, 2}, {0, 0, 1}}};
    struct Case
    {
        // The splash is made at 1 and lives for 25, both ends included. At 13.5 half its life is
        // gone: the size is halfway from 15 to 25, the opacity is half of 0.05, and it has risen
        // by 12.5.
        double t;
        bool drawn;
        double z, size;
        float opacity;
    } cases[] = {
        {0.5, false, 0, 0, 0}, // made after the time drawn
        {1.0, true, 2, 15, 0.05f},      {13.5, true, 2 + 12.5, 20, 0.025f},
        {26.0, true, 2 + 25, 25, 0.0f}, // the end of its life
        {26.5, false, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.t);
        std::vector<WF2Disc> discs;
        WF2Discs::Splashes(splashes, c.t, 25, 25, 0.05f, 15, 25, discs);
        ASSERT_EQ(discs.size(), c.drawn ? 1u : 0u);
        if (!c.drawn)
            continue;
        EXPECT_NEAR(discs[0].position.z, c.z, 1e-5);
        EXPECT_NEAR(discs[0].size, c.size, 1e-5);
        EXPECT_NEAR(discs[0].opacity, c.opacity, 1e-7);
        EXPECT_EQ(discs[0].color.red, 1.0f);
    }
}
