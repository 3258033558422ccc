// The rendering's progress reporter, the sphere test of vertices and the
// axis frame.
#include "base/pstream.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <gtest/gtest.h>

#include <cmath>

// Runs the reporter at two extremes of its period: 60000, where repeated calls fall within one
// period, and 0, where no wait hides an interruption. Each inner scope destroys the progress
// object before its renderer.
TEST(RenderingProgress, ProgressDisplaysOncePerPeriod)
{
    // The period is static state shared with other tests, so it is saved here and put back at the
    // end; EXPECT failures do not leave the function early.
    const unsigned saved = RenderingProgress::GetTimePeriodToTest();
    RenderingProgress::SetTimePeriodToTest(60000);
    struct Log
    {
        int calls = 0;
        static void Record(GCallBackReason, void*, void* data) { ++static_cast<Log*>(data)->calls; }
    } log;
    // The callback gets a raw pointer to a local, so the same function and data pair must be
    // unregistered before log goes out of scope.
    RenderingProgress::RegisterCallback(RenderingProgress::Reason_RenderingInformationRefresh,
                                        &Log::Record, &log);
    {
        rendertest::TestRenderer r(2, 2);
        RenderingProgress progress(GString("Step %2.1lf%% of %s"), &r);
        const int shown = log.calls; // the 0 % of the constructor
        progress.info(0.1);          // at most one of these two displays
        progress.info(0.2);
        EXPECT_LE(log.calls - shown, 1);
        r.interrupt_rendering(true);
        // The renderer is already interrupted, yet info still returns true because the period has
        // not run out.
        EXPECT_TRUE(progress.info(0.3)) << "within the period the answer stays";
    }
    RenderingProgress::UnRegisterCallback(RenderingProgress::Reason_RenderingInformationRefresh,
                                          &Log::Record, &log);
    RenderingProgress::SetTimePeriodToTest(0);
    {
        rendertest::TestRenderer r(2, 2);
        RenderingProgress progress(GString("x"), &r);
        r.interrupt_rendering(true);
        EXPECT_FALSE(progress.info(0.5));
        EXPECT_TRUE(progress.interrupted());
    }
    RenderingProgress::SetTimePeriodToTest(saved);
}

TEST(RendererGlobals, SphereTestOfVertices)
{
    // A renderer with no setup counts the points as inside, while a set up one reports outside for
    // a zero count or a null array.
    GRenderer bare;
    Vector3D points[2] = {Vector3D(0, 0, 1), Vector3D(1, 1, 1)};
    EXPECT_EQ(RendererGlobals::checkVertices(2, points, bare), GClippedSphereInside);
    rendertest::TestRenderer r(4, 4);
    EXPECT_EQ(RendererGlobals::checkVertices(0, points, r), GClippedSphereOutside);
    EXPECT_EQ(RendererGlobals::checkVertices(2, nullptr, r), GClippedSphereOutside);
}

TEST(AxisFrame, TurnsAndStreams)
{
    Axis a;
    EXPECT_EQ(a.Vector(1, 2, 3), Vector3D(1, 2, 3));
    // A quarter turn brings the x axis onto the y line; fabs accepts either direction of turn, and
    // the tolerance absorbs the rounding of M_PI / 2.
    a.ZRot(M_PI / 2);
    EXPECT_NEAR(std::fabs(a.x.y), 1.0, 1e-12);
    EXPECT_NEAR(a.x.x, 0.0, 1e-12);
    EXPECT_NEAR(a.z.z, 1.0, 1e-12);
    ompstream os;
    a.save(os);
    Axis b;
    impstream is(os.buffer(), os.length());
    b.load(is);
    EXPECT_EQ(b.x, a.x);
    EXPECT_EQ(b.y, a.y);
}
