// The shadow opacity shader: its opacity only in shadow maps (a quad's
// lighter shadow on a floor in an A-buffer map), the surface record it
// lists and withdraws, the samples it leaves, and the shadow contents'
// record.
#include "plugins/Umbrasample/ShadowSamples.h"
#include "plugins/Umbrine/ShadowOpacity.h"
#include "plugins/Umbrine/ShadowShader.h"

#include "base/pstream.h"
#include "render/A_Buffer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/GRendererInputOutput.h"
#include "scene3d/lights/tests/ShadowScene.h"
#include "scene3d/shaders/ShadowsEvaluator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using shadowscene::BoxesScene;
using shadowscene::TestSpot;
using shadowscene::ThreadCount;

/// A horizontal square at height z whose shader takes part, handed over
/// around drawing as the scene's meshes do.
class ShadedQuad : public RenderableObject
{
public:
    ShadedQuad(double half, double z) : half(half), z(z) {}
    void draw(GRenderer& r, RendererType) override
    {
        begin_render(r, 0);
        const Vector3D c[4] = {
            {-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}};
        GRenderablePolygon poly(3);
        for (int t = 0; t < 2; ++t)
        {
            const int k[3] = {0, 1 + t, 2 + t};
            for (int i = 0; i < 3; ++i)
            {
                poly.at(i)->position = c[k[i]];
                poly.at(i)->normal = Vector3D(0, 0, 1);
            }
            r.putPolygon(poly, true, false);
        }
        end_render(r);
    }
    GBox bounding_box() override
    {
        return GBox(GBasicBox(Vector3D(-half, -half, z), Vector3D(half, half, z)));
    }
    double half, z;
};

long ListedTimes(const ABS_C* body)
{
    long n = 0;
    for (long i = 0; i < A_Buffer::GetABSCount(); ++i)
        n += A_Buffer::GetABS(i) == body;
    return n;
}

/// A renderer drawing a shadow map into an A-buffer, or a picture.
struct PassRenderer : GRenderer
{
    explicit PassRenderer(bool shadow) : buffer(4, 4)
    {
        buffer.initCaches();
        setIO(new GRendererABufferInputOutput(buffer), true);
        if (shadow)
            setEvaluator(&evaluator, false);
    }
    ~PassRenderer() override { setEvaluator(nullptr, false); }
    A_Buffer buffer;
    OpacityShadowEvaluator evaluator;
};

SurfaceLocalParameters QuadSample()
{
    SurfaceLocalParameters s;
    s.output.color = GFColor(0.2f, 0.4f, 0.6f);
    s.output.depth = 3.0f;
    s.output.min_depth = 2.5f;
    s.output.max_depth = 3.5f;
    s.output.mask = 0xFFFFu;
    s.output.coverage = 0.5f;
    s.output.surface_id = 7;
    return s;
}
} // namespace

TEST(ShadowOpacityThreads, AQuadCastsALighterShadowInAnABufferMap)
{
    // A thin quad of opacity 0.4 hangs over the floor under a light
    // straight above: the floor under it receives 0.6 of the light; the
    // floor beside it all of it.
    BoxesScene s({});
    auto* quad = new ShadedQuad(3, 4);
    s.scene.insert(quad);
    auto* shader = new ShadowOpacityShader;
    shader->set_opacity(0.4f);
    shader->fill_scene_record();
    quad->attach(shader);
    ThreadCount threads(2);
    TestSpot spot(Vector3D(0, 0, 30), Vector3D(0, 0, 0), float(60 * M_PI / 180));
    spot.powerOn(false);
    ShadowMaskCommon* mask = spot.shadowMap(0);
    mask->size(64);
    mask->a_buff_flag(true);
    mask->set_range(0.5);
    mask->use_shadow(1);
    Projector view;
    ASSERT_TRUE(mask->init_map(view, spot));
    const Vector3D N(0, 0, 1);
    EXPECT_NEAR(mask->get_intensity(Vector3D(0.5, -0.5, 0), N), 0.6, 0.02);
    EXPECT_NEAR(mask->get_intensity(Vector3D(8, 8, 0), N), 1.0, 1e-3);
}

TEST(ShadowOpacity, AppliesOnlyInShadowMapsAndKeepsAFilledSlot)
{
    ShadowOpacityShader shader;
    shader.set_opacity(0.4f);
    shader.fill_scene_record();
    scenetest::Tree<RenderableObject> quad;

    // A picture: the shader answers false and leaves the sample.
    PassRenderer picture(false);
    shader.prepare_to_draw(&quad, picture);
    SurfaceLocalParameters s = QuadSample();
    EXPECT_FALSE(shader.doit(s, picture));
    EXPECT_EQ(s.output.opacity, 1.0f);
    EXPECT_EQ(s.output.element, nullptr);

    // A shadow map: the opacity, and a shadow sample tied to the record
    // with the sample's attributes.
    PassRenderer shadow(true);
    shader.prepare_to_draw(&quad, shadow);
    EXPECT_TRUE(shader.is_shadow_pass(shadow));
    EXPECT_FALSE(shader.is_shadow_pass(picture)); // each renderer its own pass
    s = QuadSample();
    ASSERT_TRUE(shader.doit(s, shadow));
    EXPECT_FLOAT_EQ(s.output.opacity, 0.4f);
    ASSERT_NE(s.output.element, nullptr);
    auto* e = dynamic_cast<PixelUmbrasample*>(s.output.element);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->body, shader.scene_record());
    EXPECT_EQ(e->body->opacity, 0.4f);
    EXPECT_EQ(e->zmin, 2.5f);
    EXPECT_EQ(e->zmax, 3.5f);
    EXPECT_FLOAT_EQ(e->opacity, 0.4f);
    EXPECT_EQ(e->mask, 0xFFFFu);
    EXPECT_EQ(e->area, 0.5f);
    EXPECT_EQ(e->depth, 3.0f);
    EXPECT_EQ(e->surfID(), 7);
    // A slot that is already filled is kept.
    ABV_C* mine = s.output.element;
    s.output.opacity = 1.0f;
    ASSERT_TRUE(shader.doit(s, shadow));
    EXPECT_EQ(s.output.element, mine);
    mine->deleteThis(shadow.buffer.getPMR());
}

TEST(ShadowOpacity, ItsRecordIsListedOnceWhileEnabled)
{
    const SceneUmbrasample* record;
    {
        ShadowOpacityShader shader;
        record = shader.scene_record();
        EXPECT_EQ(ListedTimes(record), 1);
        shader.notifyShadik(true);
        EXPECT_EQ(ListedTimes(record), 1);
        shader.notifyShadik(false);
        EXPECT_EQ(ListedTimes(record), 0);
        shader.notifyShadik(true);
        EXPECT_EQ(ListedTimes(record), 1);
        // Its record reads back its opacity.
        shader.set_opacity(0.25f);
        ompstream os;
        shader.write(os);
        ShadowOpacityShader back;
        impstream is(os.buffer(), os.length());
        back.read(is);
        EXPECT_EQ(back.get_opacity(), 0.25f);
        EXPECT_EQ(back.scene_record()->opacity, 0.25f);
    }
    EXPECT_EQ(ListedTimes(record), 0);
}

TEST(ShadowContents, RecordRoundTripsAndDropsTheShaderItHolds)
{
    ShadowContents contents;
    ompstream os;
    contents.write(os);
    const std::string bytes(os.buffer(), size_t(os.length()));
    // Byte 0, the contents part (empty), byte 0, a null pointer.
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 0);
    ShadowContents back;
    impstream is(bytes.data(), long(bytes.size()));
    back.read(is);
    EXPECT_EQ(is.bytesLeft(), 0);
    ompstream again;
    back.write(again);
    EXPECT_EQ(std::string(again.buffer(), size_t(again.length())), bytes);

    // A record holding a shader: read, and destroyed (the leak check of
    // the sanitized run would find it kept).
    ompstream held;
    held.writeByte(0);
    held.writeByte(0);
    ShadowShader sh;
    held.writeStreamablePointer(&sh, true);
    ShadowContents withShader;
    impstream his(held.buffer(), held.length());
    withShader.read(his);
    EXPECT_EQ(his.bytesLeft(), 0);
}
