#include "plugins/Cataract/WaterFall2.h"

#include "animation/MovieController.h"
#include "image/GTools.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
// A waterfall at the world's origin over a 32 x 32 pixel-aligned view
// (local x, y on the pixels, z the depth) with two computed particles that
// cross a pixel during the frame, a splash, and no births.
struct FilledStage
{
    MovieController* before = MovieController::Get();
    MovieController movie;
    scenetest::Tree<G3D_Scene> scene;
    std::unique_ptr<WaterFall2> fall;

    FilledStage()
    {
        MovieController::Set(&movie);
        G3D_Object::SetScene(&scene);
        fall = std::make_unique<WaterFall2>();
        WaterFall2& w = *fall;
        w.m_psg.m_first_frame = 100;
        w.m_grav = 0;
        w.m_state.reset(2, 0);
        const vec3f places[2] = {{16, 16, 10}, {6, 6, 10}};
        for (int i = 0; i < 2; ++i)
        {
            WF2Particle& p = w.m_state.records[i];
            p.pos = places[i];
            p.vel = {25, 0, 0};
            p.size = 1;
            p.age = 5;
        }
        w.m_splash_size0 = 4;
        w.add_splash(0, {26, 26, 10}, {0, 0, 0});
    }
    ~FilledStage()
    {
        fall.reset();
        G3D_Object::SetScene(nullptr);
        MovieController::Set(before);
    }
};
} // namespace

TEST(WaterfallFilledDrawing, DrawsEachPathAndSplashAsRoundSpotsAndStopsAtEsc)
{
    for (const bool esc : {false, true})
    {
        SCOPED_TRACE(esc ? "Esc pressed" : "drawn through");
        FilledStage stage;
        WaterFall2& w = *stage.fall;
        const WF2Particle kept[2] = {w.m_state.records[0], w.m_state.records[1]};
        rendertest::TestRenderer r(32, 32);
        ShaderRendererEvaluator materials(nullptr, false);
        r.setEvaluator(&materials, false);
        const Matrix3D local = r.fromLocalToWorld().forward();
        // Nothing prepared, nothing drawn: the strips never simulate.
        w.draw(r, RendererType::SoftwarePixel);
        EXPECT_TRUE(r.sink().of(rendertest::SinkRecord::Point).empty());
        if (esc)
            GTools::Interrupt();
        EXPECT_EQ(w.prepare_drawing(), esc);
        EXPECT_EQ(GTools::GetFlag(), esc) << "the preparation leaves the interruption as it is";
        GTools::ResetInterrupt();
        w.draw(r, RendererType::SoftwarePixel);

        // Each particle moves one pixel along x during the frame; its discs
        // are 5 pixels across, the splash's 4.
        struct Region
        {
            double x, y;
            int points = 0;
            float most = 0;
        } regions[3] = {{16.5, 16}, {6.5, 6}, {26, 26}};
        for (const auto& p : r.sink().of(rendertest::SinkRecord::Point))
        {
            Region* in = nullptr;
            for (Region& g : regions)
                if (std::hypot(double(p.x) + 0.5 - g.x, double(p.y) + 0.5 - g.y) <= 4)
                    in = &g;
            ASSERT_TRUE(in) << "a sample at " << p.x << ", " << p.y;
            ++in->points;
            in->most = std::max(in->most, p.sample.opacity);
            EXPECT_NEAR(p.sample.depth, 10, 1e-6);
        }
        EXPECT_GT(regions[0].points, 0);
        EXPECT_EQ(regions[1].points > 0, !esc) << "the second particle";
        EXPECT_EQ(regions[2].points > 0, !esc) << "the splash";
        // Opaque in the middle up to the water's opacity, shared by the
        // frame's two steps.
        EXPECT_GT(regions[0].most, 0.5f * w.m_opacity);
        EXPECT_LE(regions[0].most, w.m_opacity);
        if (!esc)
            EXPECT_LE(regions[2].most, w.m_splash_opacity);

        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(std::memcmp(&w.m_state.records[i], &kept[i], sizeof(BaseParticle)), 0);
        EXPECT_EQ(r.fromLocalToWorld().forward(), local);
    }
}

TEST(WaterfallFilledDrawing, AParticleWithATraceIsDrawnAsAFadingTail)
{
    FilledStage stage;
    WaterFall2& w = *stage.fall;
    w.m_splashes_on = 0;
    w.m_state.count = 1; // the particle at (16, 16) alone
    w.m_psys.trace_time = 1;
    WF2Particle& p = w.m_state.records[0];
    // A ring of a second at 25 frames a second, filled from (4, 16) to
    // (14, 16), two disc sizes apart; the frame's steps come after them.
    const float trail[] = {4, 9, 14};
    for (int i = 0; i < 3; ++i)
        p.trace[i] = {trail[i], 16, 10};
    p.trace_count = WF2Particle::kTraceCapacity;
    p.trace_head = 2;

    rendertest::TestRenderer r(32, 32);
    ShaderRendererEvaluator materials(nullptr, false);
    r.setEvaluator(&materials, false);
    ASSERT_FALSE(w.prepare_drawing());
    w.draw(r, RendererType::SoftwarePixel);
    float most[3] = {0, 0, 0};
    for (const auto& s : r.sink().of(rendertest::SinkRecord::Point))
        for (int i = 0; i < 3; ++i)
            if (std::hypot(double(s.x) + 0.5 - trail[i], double(s.y) + 0.5 - 16) <= 1)
                most[i] = std::max(most[i], s.sample.opacity);
    // The oldest positions, far behind the frame's own path, are drawn, the
    // older the fainter.
    EXPECT_GT(most[0], 0);
    EXPECT_GT(most[1], most[0]);
    EXPECT_GT(most[2], most[1]);
}
