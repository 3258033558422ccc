// Renderable objects: shaders, opacity, lights, passes and records.
#include "scene3d/tests/SceneTestSupport.h"

#include "render/GRendererInputOutput.h"
#include "render/RenderingQueue.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/ShadowsEvaluator.h"
#include "scene3d/shaders/StockShaders.h"

#include <gtest/gtest.h>

using namespace scenetest;

namespace
{
// Checks how a renderable object ties its shaders, opacity, lights and render passes together, and
// what its record carries. The small classes are probes: a shader and a light that note the calls
// they get, a renderer with no overrides and an output that drops its pixels. The tests drive an
// object through attach and detach, through must_render for the passes and through begin_render
// and end_render, then write its record and read it back.
class Renderable : public RenderableObject
{
public:
    Renderable() = default;
    explicit Renderable(StreamableInit init) : RenderableObject(init) {}
    G_DECLARE_META()
};

class NotingShader : public Shader
{
public:
    void attaching_to_object(G3D_Object* o, bool attach) override
    {
        // Logs 1 for an attach and 0 for a detach, so one of each in order leaves {1, 0}.
        events.push_back(attach ? 1 : 0);
        owner = attach ? o : nullptr;
    }
    void prepare_to_draw(G3D_Object*, GRenderer&) override { ++prepared; }
    std::vector<int> events;
    G3D_Object* owner = nullptr;
    int prepared = 0;
};

class NotingLight : public LightSource
{
public:
    NotingLight(std::vector<std::pair<int, G3D_Object*>>& log, int id) : m_log(log), m_id(id) {}
    void prepare_to_draw_object(G3D_Object* o, GRenderer&) override { m_log.emplace_back(m_id, o); }
    GFColor get_intensity(GRenderer&, const Vector3D&, const Vector3D&) override { return {}; }

private:
    // A reference, so that several lights append to one log and their order relative to each other
    // shows. The log has to outlive the lights.
    std::vector<std::pair<int, G3D_Object*>>& m_log;
    int m_id;
};

class PlainRenderer : public GRenderer
{
};

class NullOutput : public GRendererInputOutput
{
public:
    void set_pixel(int, int, float, const RGB_Color&) override {}
};
} // namespace
#include "scene3d/module/Scene3DMeta.h"
G3D_IMPLEMENT_ANIMATABLE_META(Renderable, RenderableObject, &::G3DStreamBuilder<Renderable>)

TEST(RenderableObject, ShadersAttachDetachAndDecideOpacity)
{
    Renderable o;
    EXPECT_TRUE(o.get_options() & GResponder::ofSelectable);
    EXPECT_EQ(o.get_shaders(), nullptr);
    EXPECT_TRUE(o.is_object_opaque());
    auto* a = new NotingShader;
    // The shader collection does not exist until the first shader arrives, and a shader without a
    // say in opacity leaves the object opaque.
    o + a;
    ASSERT_NE(o.get_shaders(), nullptr);
    EXPECT_EQ(a->owner, &o);
    EXPECT_TRUE(o.is_object_opaque());
    auto* opacity = new ConstantOpacityShader;
    o.attach(opacity);
    EXPECT_FALSE(o.is_object_opaque());
    o.detach(opacity);
    // A detached shader belongs to the caller again, so the test destroys it itself.
    GStreamable::destroy(opacity);
    EXPECT_TRUE(o.is_object_opaque());
    // Taking out the last shader brings the collection back to null instead of leaving an empty
    // one.
    o - a;
    EXPECT_EQ(o.get_shaders(), nullptr);
    EXPECT_TRUE(o.is_object_opaque());
    EXPECT_EQ(a->events, (std::vector<int>{1, 0}));
    GStreamable::destroy(a);

    // Translucent objects queue as kind 3.
    o.attach(new PictureOpacityShader);
    PlainRenderer r;
    RenderingQueue q(r);
    o.collect_objects_for_draw(q, r, RendererType::SoftwareVertex, 0);
    ASSERT_EQ(q.getCount(), 1);
    EXPECT_EQ(q.at(0)->get_type(), 3);
}

TEST(RenderableObject, MustRenderByPass)
{
    Renderable o;
    PlainRenderer r;
    // With neither evaluator nor output set, just the two software passes accept the object.
    for (int i = 0; i <= int(RendererType::AboveAll); ++i)
    {
        const RendererType type = RendererType(i);
        EXPECT_EQ(o.must_render(r, type),
                  type == RendererType::SoftwareVertex || type == RendererType::SoftwarePixel)
            << i;
    }
    r.setEvaluator(new ShadowsEvaluator, true);
    // A shadow pass needs an output too.
    EXPECT_FALSE(o.must_render(r, RendererType::BoundingBoxes));
    r.setIO(new NullOutput, true);
    EXPECT_TRUE(o.rendering_for_shadow_map(r, RendererType::BoundingBoxes));
    EXPECT_TRUE(o.must_render(r, RendererType::BoundingBoxes));
    // Switching shadow casting off also shuts the object out of SoftwareVertex, which it passed in
    // the loop above: with a shadows evaluator set, that pass counts as a shadow pass too.
    o.cast_shadow(0);
    EXPECT_FALSE(o.must_render(r, RendererType::SoftwareVertex));
}

TEST(RenderableObject, BeginRenderHandsTheShaderAndPreparesLightsLastFirst)
{
    std::vector<std::pair<int, G3D_Object*>> log;
    NotingLight one(log, 1), two(log, 2), off(log, 3);
    // The third light stays off and must not show up in the log.
    off.powerOn(false);
    one.powerOn(true);
    two.powerOn(true);
    Renderable o;
    auto* s = new NotingShader;
    o.attach(s);
    PlainRenderer r;
    auto* evaluator = new ShaderRendererEvaluator(nullptr, true);
    r.setEvaluator(evaluator, true);
    o.begin_render(r, 0);
    // The evaluator gets the object's whole collection, not the single shader; s is prepared once
    // as a member of it. end_render takes the collection out again.
    EXPECT_EQ(evaluator->get_shader(), o.get_shaders());
    EXPECT_EQ(s->prepared, 1);
    EXPECT_EQ(log, (std::vector<std::pair<int, G3D_Object*>>{{2, &o}, {1, &o}}));
    o.end_render(r);
    EXPECT_EQ(evaluator->get_shader(), nullptr);

    // A non-scenic object is lit as its lighting object while it has no parent.
    log.clear();
    NonScenicRenderableObject n;
    Renderable lamp;
    n.set_lighting_object(&lamp);
    n.begin_render(r, 0);
    EXPECT_EQ(log, (std::vector<std::pair<int, G3D_Object*>>{{2, &lamp}, {1, &lamp}}));
    Tree<G3D_Group> parent;
    auto* child = new NonScenicRenderableObject;
    parent.insert(child);
    child->set_lighting_object(&lamp);
    // Without this the front entry would still be the one that names the lamp. Now the child has a
    // parent, so it is lit as itself although its lighting object is still set.
    log.clear();
    child->begin_render(r, 0);
    EXPECT_EQ(log.front().second, child);
    EXPECT_TRUE(g_cast<NonScenicRenderableObject>(child));
}

TEST(RenderableObject, RecordKeepsShadersAndRefusesForeignOnes)
{
    Renderable o;
    o.attach(new ConstantOpacityShader);
    o.attach(new Shader(5));
    o.cast_shadow(0);
    auto back = std::unique_ptr<G3D_Object, void (*)(G3D_Object*)>(
        ReadRecord(WriteRecord(o)), [](G3D_Object* p) { GStreamable::destroy(p); });
    ASSERT_TRUE(back);
    auto* r = g_cast<Renderable>(back.get());
    ASSERT_TRUE(r);
    ASSERT_NE(r->get_shaders(), nullptr);
    EXPECT_EQ(r->get_shaders()->getCount(), 2);
    // Still translucent, so the opacity shader came back as its own class and not as a plain
    // shader.
    EXPECT_FALSE(r->is_object_opaque());
    EXPECT_EQ(r->cast_shadow(), 0);
    // A copy has its own clone of the shaders.
    Renderable copy(*r);
    ASSERT_NE(copy.get_shaders(), nullptr);
    EXPECT_NE(copy.get_shaders(), r->get_shaders());
    EXPECT_EQ(copy.get_shaders()->getCount(), 2);

    // A scene object where the shader belongs is refused.
    Renderable holder;
    Shader* root = new Shader(0);
    holder.new_shaders(root, true);
    auto* intruder = new G3D_Object;
    // Placed without the shaders' ordering, which reads the children's types.
    root->at_insert(0, static_cast<GStreamable*>(intruder));
    const std::string bytes = WriteRecord(holder);
    // The bytes are already taken. The intruder has to leave the collection before it is
    // destroyed, or root would keep a pointer to a dead object.
    root->at_remove(0);
    GStreamable::destroy(intruder);
    EXPECT_THROW(ReadRecord(bytes), InvalidPStream_Exception);
}
