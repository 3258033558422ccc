// Depth passes from a light: the evaluator each map kind shades with, the
// casters' shaders switched off once around the pass on the preparing
// thread (never from the bands) and given back as they were, and the
// displaced geometry the map sees.
#include "scene3d/lights/ShadowMap.h"
#include "scene3d/lights/tests/ShadowScene.h"
#include "scene3d/shaders/ShadowsEvaluator.h"

#include "math/FMatrix.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace shadowscene;

namespace
{
/// A leaf shader that notes every switch of its disabled word and the
/// thread that made it.
class NotingLeaf : public Shader
{
public:
    NotingLeaf(unsigned short type, bool translucent = false)
        : Shader(type), translucent(translucent)
    {
    }
    bool isTranslucent() override { return translucent; }
    bool doit(SurfaceLocalParameters& s, GRenderer&) override
    {
        s.position.z += lift;
        return true;
    }
    std::vector<std::pair<std::thread::id, bool>> switches()
    {
        std::lock_guard<std::mutex> l(lock);
        return log;
    }
    bool translucent;
    double lift = 0.0;

protected:
    void DisableShadik(bool disable) override
    {
        std::lock_guard<std::mutex> l(lock);
        log.emplace_back(std::this_thread::get_id(), disable);
    }

private:
    std::mutex lock;
    std::vector<std::pair<std::thread::id, bool>> log;
};

/// A box that notes, from every band that draws it, what the pass hands
/// it: the evaluator's kind and shader, and the state of two leaves.
class ObservingBox : public SolidBox
{
public:
    using SolidBox::SolidBox;
    void draw(GRenderer& r, RendererType type) override
    {
        // As the scene's meshes do: the shader is handed over around drawing.
        begin_render(r, 0);
        ++draws;
        GRendererEvaluator* e = r.getEvaluator();
        opacity += e && e->cast_to_(OpacityShadowEvaluator::gTypeInfo_) != nullptr;
        auto* se = e ? static_cast<ShaderRendererEvaluator*>(
                           e->cast_to_(ShaderRendererEvaluator::gTypeInfo_))
                     : nullptr;
        handed += se && se->get_shader() == get_shaders() && !se->get_WithGlobals();
        plainOn += plain && !plain->isDisabled();
        translucentOn += translucent && !translucent->isDisabled();
        SolidBox::draw(r, type);
        end_render(r);
    }
    NotingLeaf* plain = nullptr;
    NotingLeaf* translucent = nullptr;
    std::atomic<int> draws{0}, opacity{0}, handed{0}, plainOn{0}, translucentOn{0};
};

struct Leaves
{
    NotingLeaf* plain;
    NotingLeaf* off;
    NotingLeaf* lift;
    NotingLeaf* translucent;
};

Leaves AttachTree(ObservingBox& box)
{
    Leaves l{new NotingLeaf(Shader::MappingShader), new NotingLeaf(Shader::BumpingShader),
             new NotingLeaf(Shader::DisplacementShader), new NotingLeaf(0x5000, true)};
    for (Shader* s : {l.plain, l.off, l.lift, l.translucent})
        box.attach_shader(s);
    l.off->Disable(1);
    box.plain = l.plain;
    box.translucent = l.translucent;
    return l;
}
} // namespace

TEST(ShadowThreads, ShadersAreSwitchedOnceAroundThePassOnThePreparingThread)
{
    for (bool abuffer : {false, true})
    {
        BoxesScene s({});
        ThreadCount threads(3);
        auto* box = new ObservingBox(Vector3D(-2, -2, 0), Vector3D(2, 2, 3));
        s.scene.insert(box);
        const Leaves l = AttachTree(*box);
        for (NotingLeaf* leaf : {l.plain, l.off, l.lift, l.translucent})
            EXPECT_EQ(leaf->switches().size(), leaf == l.off ? 1u : 0u);

        PositionalLight light(Vector3D(3, 2, 30), GFColor(1, 1, 1), 1.0, true);
        auto* map = static_cast<ShadowMap*>(light.shadowMap(0));
        map->initial_view(light.get_camera_info());
        map->size(64);
        map->a_buff_flag(abuffer);
        Render(light, 0.5);
        ASSERT_TRUE(map->has_map());

        const std::thread::id me = std::this_thread::get_id();
        using Log = std::vector<std::pair<std::thread::id, bool>>;
        EXPECT_GE(box->draws.load(), 2) << "one draw per band";
        EXPECT_EQ(box->opacity.load(), abuffer ? box->draws.load() : 0);
        EXPECT_EQ(box->handed.load(), box->draws.load());
        EXPECT_EQ(box->plainOn.load(), 0);
        EXPECT_EQ(box->translucentOn.load(), abuffer ? box->draws.load() : 0);
        const Log once{{me, true}, {me, false}};
        EXPECT_EQ(l.plain->switches(), once) << abuffer;
        EXPECT_EQ(l.translucent->switches(), abuffer ? Log() : once);
        EXPECT_TRUE(l.lift->switches().empty());
        EXPECT_FALSE(l.plain->isDisabled());
        EXPECT_FALSE(l.translucent->isDisabled());
        EXPECT_FALSE(l.lift->isDisabled());
        // Switched off by its user before the pass: it stays off.
        EXPECT_TRUE(l.off->isDisabled());
        for (const auto& [thread, on] : l.off->switches())
            EXPECT_EQ(thread, me);
    }
}

TEST(ShadowPass, APlainMapSeesTheDisplacedGeometry)
{
    // Straight down onto a box 3 high: the map holds the depth of its top,
    // lifted by the displacement shader when there is one.
    double depth[2];
    for (int lifted = 0; lifted < 2; ++lifted)
    {
        BoxesScene s({});
        ThreadCount threads(2);
        auto* box = new ObservingBox(Vector3D(-4, -4, 0), Vector3D(4, 4, 3));
        s.scene.insert(box);
        const Leaves l = AttachTree(*box);
        l.lift->lift = lifted ? 2.0 : 0.0;
        PositionalLight light(Vector3D(0.5, 0.25, 30), GFColor(1, 1, 1), 1.0, true);
        auto* map = static_cast<ShadowMap*>(light.shadowMap(0));
        map->initial_view(light.get_camera_info());
        map->size(64);
        Render(light, 0.5);
        ASSERT_TRUE(map->has_map());
        const Projector& p = map->getProjector();
        const Vector2D c = p.getPoint(Vector3D(0, 0, 3));
        const FMatrix& m = *map->getDepthBuffer();
        depth[lifted] = m[int(c.x)][int(c.y)];
        EXPECT_NEAR(depth[lifted], p.getWorldDepth(Vector3D(0, 0, 3 + 2.0 * lifted)), 0.05);
    }
    EXPECT_NEAR(depth[0] - depth[1], 2.0, 0.05);
}
