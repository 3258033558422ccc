// The shadow opacity shader: its opacity only in shadow maps (a quad's
// lighter shadow on a floor in an A-buffer map), the surface record it
// lists and withdraws, the samples it leaves, and the shadow contents'
// record.
#include "plugins/Umbrasample/ShadowSamples.h"
#include "plugins/Umbrine/ShadowOpacity.h"
#include "plugins/Umbrine/ShadowShader.h"

#include "base/pstream.h"
#include "image/PixelMap.h"
#include "platform/program/ScreenComparison.h"
#include "render/A_Buffer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/GRendererInputOutput.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/lights/tests/ShadowScene.h"
#include "scene3d/shaders/ShadowsEvaluator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using shadowscene::BoxesScene;
using shadowscene::TestSpot;
using shadowscene::ThreadCount;

/// A horizontal square at height z around (cx, cy) whose shader takes
/// part, handed over around drawing as the scene's meshes do.
class ShadedQuad : public RenderableObject
{
public:
    ShadedQuad(double half, double z, double cx = 0, double cy = 0)
        : half(half), z(z), cx(cx), cy(cy)
    {
    }
    void draw(GRenderer& r, RendererType) override
    {
        begin_render(r, 0);
        const Vector3D c[4] = {{cx - half, cy - half, z},
                               {cx + half, cy - half, z},
                               {cx + half, cy + half, z},
                               {cx - half, cy + half, z}};
        GRenderablePolygon poly(3);
        for (int t = 0; t < 2; ++t)
        {
            const int k[3] = {0, 1 + t, 2 + t};
            for (int i = 0; i < 3; ++i)
            {
                poly.at(i)->position = c[k[i]];
                poly.at(i)->normal = Vector3D(0, 0, 1);
            }
            r.putPolygon(poly, GRenderer::kClipToView, GRenderer::kBothSides);
        }
        end_render(r);
    }
    GBox bounding_box() override
    {
        return GBox(
            GBasicBox(Vector3D(cx - half, cy - half, z), Vector3D(cx + half, cy + half, z)));
    }
    bool over(double x, double y) const
    {
        return std::fabs(x - cx) <= half && std::fabs(y - cy) <= half;
    }
    double half, z, cx, cy;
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

// A plain seen from above under a light from the left: its colour lit
// through an A-buffer shadow map of two quads, the left one of shadow
// opacity 0.4, the right one opaque, then darkened by the noise shadow
// shader's soft patches. Kept as build/screenshots/umbrine-shadows.png.
TEST(ShadowOpacityThreads, APictureOfCloudPatchesAndALighterShadow)
{
    constexpr int Side = 240;
    constexpr double Half = 12.0, Ambient = 0.35;
    const GFColor plain(0.55f, 0.62f, 0.35f), grey(0.85f, 0.85f, 0.85f);
    BoxesScene s({});
    auto* thin = new ShadedQuad(2, 6, -5, 4);
    auto* opaque = new ShadedQuad(2, 6, -5, -4);
    s.scene.insert(thin);
    s.scene.insert(opaque);
    auto* shader = new ShadowOpacityShader;
    shader->set_opacity(0.4f);
    shader->fill_scene_record();
    thin->attach(shader);
    ThreadCount threads(2);
    TestSpot spot(Vector3D(-24, 0, 30), Vector3D(0, 0, 0), float(100 * M_PI / 180));
    spot.powerOn(false);
    ShadowMaskCommon* mask = spot.shadowMap(0);
    mask->size(512);
    mask->a_buff_flag(true);
    mask->set_range(0.5);
    mask->use_shadow(1);
    Projector view;
    ASSERT_TRUE(mask->init_map(view, spot));

    ShadowShader clouds; // broad, soft patches
    clouds.set_frequence(0.06f);
    clouds.set_shadowness(0.5f);
    rendertest::TestRenderer r(Side, Side);
    const Vector3D N(0, 0, 1);
    PixelMap picture(Side, Side, AbstractImage::RGB);
    double lightest = 0, darkest = 1;
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
        {
            const Vector3D p(-Half + 2 * Half * (x + 0.5) / Side,
                             Half - 2 * Half * (y + 0.5) / Side, 0);
            SurfaceLocalParameters sample;
            sample.position = p;
            if (thin->over(p.x, p.y))
                sample.output.color = grey * 0.4f + plain * 0.6f; // seen through the thin quad
            else if (opaque->over(p.x, p.y))
                sample.output.color = grey;
            else
                sample.output.color =
                    plain * float(Ambient + (1 - Ambient) * mask->get_intensity(p, N));
            const float before = sample.output.color.green;
            ASSERT_TRUE(clouds.doit(sample, r));
            lightest = std::max(lightest, double(sample.output.color.green / before));
            darkest = std::min(darkest, double(sample.output.color.green / before));
            picture.set_pixel(x, y, RGB_Color(sample.output.color));
        }
    // The light reaching the middles of the two shadows, 5 to the right of
    // the quads at height 6 under the light from (-24, 0, 30).
    EXPECT_NEAR(mask->get_intensity(Vector3D(0, 4, 0), N), 0.6, 0.03);
    EXPECT_NEAR(mask->get_intensity(Vector3D(0, -4, 0), N), 0.0, 0.03);
    // The patches run from no shadow to nearly the full shadowness.
    EXPECT_GT(lightest, 0.99);
    EXPECT_LT(darkest, 1.0 - 0.9 * clouds.get_shadowness());
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(picture, "umbrine-shadows"));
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
