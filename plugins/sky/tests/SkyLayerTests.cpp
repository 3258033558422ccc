// The sky layer base with stub layers: blending, the depth-buffer and
// A-buffer paths, parallel views, the counter of labels and depths, the
// order of the scene's layers, the queue distance, the background threshold
// and the stored form.
#include "plugins/Skysample/RampGeometry.h"
#include "plugins/Skysample/StarsGeometry.h"
#include "plugins/Skysample/SunGeometries.h"
#include "plugins/sky/CompoundSky.h"
#include "plugins/sky/SkyLayer.h"
#include "plugins/sky/tests/SkyTestSupport.h"

#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "math/ViewportRecords.h"
#include "platform/program/TestSupport.h"
#include "render/ABE_Stock.h"
#include "render/A_Buffer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/RenderingQueue.h"
#include "render/SurfaceParameters.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>

using skytest::DrawLayer;
using skytest::PinholeView;
using skytest::PixelsOf;

namespace
{
/// A layer that shows a geometry's samples, or one fixed sample.
class StubLayer : public SkyLayer
{
public:
    StubLayer() = default;
    // The layer takes ownership of the geometry and deletes it with itself, so it must be handed a
    // freshly allocated one, as Ramp returns.
    explicit StubLayer(ABG_SkyLayer* g) : geometry(g) {}

    // Counts its calls before choosing a source, so the tests can tell from `samples` whether a
    // layer drew at all and how many samples a drawing took.
    void compute_sample(GRenderer& r, SurfaceLocalParameters& s) override
    {
        ++samples;
        if (geometry)
        {
            geometry->shade(r, s);
            return;
        }
        // The fixed sample takes its depth from the layer, so set_depth alone moves a stub nearer
        // or farther. With a geometry these lines are skipped and `color` and `opacity` have no
        // effect.
        s.output.color = color;
        s.output.opacity = opacity;
        s.output.depth = float(m_depth);
    }
    void cover(bool on) { m_cover_background = on; }
    void draw_without_evaluator(bool on) { m_draw_without_evaluator = on; }

    std::unique_ptr<ABG_SkyLayer> geometry;
    GFColor color{0.2f, 0.4f, 0.8f};
    float opacity = 1.0f;
    int samples = 0;
};

struct SceneTree : G3D_Scene
{
    // The scene is shut down here, while the object is still a whole SceneTree and before the base
    // destructors run.
    ~SceneTree() override { shut_down(); }
};

/// A scene made current for a test's life.
struct CurrentScene
{
    // The member is built before the constructor's body and destroyed after the destructor's body,
    // so the current scene pointer is set only while the scene lives.
    SceneTree scene;
    CurrentScene() { G3D_Object::SetScene(&scene); }
    ~CurrentScene() { G3D_Object::SetScene(nullptr); }
};

// Gives a new ramp geometry that the caller must hand to an owner: a StubLayer, or an A-buffer
// through putABG.
ABG_RampLayer* Ramp(double depth, float alpha)
{
    // Made only to lend its default ramp; the depth, the opacity and the other settings come from
    // the call below.
    ABG_RampLayer defaults;
    return new ABG_RampLayer(depth, 0, 0.5f, 0.0f, 0.2f, 0.5f, alpha, false, defaults.ramp());
}
} // namespace

TEST(SkyLayerBlend, ModesOverTheImage)
{
    struct Row
    {
        // The layer's blend mode, its opacity `a` and colour `c`, the colour `o` already in the
        // image, and the colour expected after blending.
        int32_t mode;
        float a;
        GFColor c, o, want;
    };
    const GFColor grey(0.4f, 0.4f, 0.4f), orange(1.0f, 0.5f, 0.0f);
    // With s = a * c, mixing gives s + (1 - a) * o: for red 0.25 + 0.75 * 0.4 = 0.55. Adding gives
    // s + o - s * o, which cannot pass 1: for red 0.5 + 0.4 - 0.2 = 0.7. The brighter mode takes
    // the larger value channel by channel, so orange over grey keeps the grey's 0.4 in blue. Mode
    // 7 is none of the three and is expected to mix.
    const Row rows[] = {
        {SkyLayer::MixUsingOpacity, 0.25f, orange, grey,
         GFColor(0.25f + 0.3f, 0.125f + 0.3f, 0.3f)},
        {SkyLayer::AddUsingOpacity, 0.5f, orange, grey,
         GFColor(0.5f + 0.4f - 0.2f, 0.25f + 0.4f - 0.1f, 0.4f)},
        {SkyLayer::AddUsingOpacity, 1.0f, GFColor(1, 1, 1), orange, GFColor(1, 1, 1)},
        {SkyLayer::ApplyIfBrighter, 1.0f, orange, grey, GFColor(1.0f, 0.5f, 0.4f)},
        {SkyLayer::ApplyIfBrighter, 0.5f, GFColor(0.2f, 0.2f, 0.2f), grey, grey},
        {7, 0.25f, orange, grey, GFColor(0.25f + 0.3f, 0.125f + 0.3f, 0.3f)},
    };
    for (const Row& r : rows)
    {
        rendertest::TestRenderer renderer(4, 4, true);
        renderer.sink().set_color(1, 2, RGB_Color(r.o));
        // The stored depth must lie beyond the sample's 500, since a sample behind the stored
        // surface is not blended at all.
        renderer.sink().set_depth(1, 2, 1e30f);
        StubLayer layer;
        layer.set_blend_mode(r.mode);
        SurfaceLocalParameters s;
        s.output.x = 1;
        s.output.y = 2;
        s.output.depth = 500.0f;
        s.output.opacity = r.a;
        s.output.color = r.c;
        layer.blend_over_image(renderer, s);
        // The result already contains the image's colour, so it counts as opaque; keeping the
        // layer's opacity would let a later step mix the image in twice.
        EXPECT_EQ(s.output.opacity, 1.0f) << r.mode;
        // The image holds whole bytes per channel, so 0.5 cannot be stored exactly (127.5 of 255).
        // The tolerance of two steps absorbs that rounding.
        EXPECT_NEAR(s.output.color.red, r.want.red, 2.0 / 255) << r.mode;
        EXPECT_NEAR(s.output.color.green, r.want.green, 2.0 / 255) << r.mode;
        EXPECT_NEAR(s.output.color.blue, r.want.blue, 2.0 / 255) << r.mode;
    }
}

TEST(SkyLayerBlend, NearerStoredDepthAndTransparentSamplesAreKept)
{
    rendertest::TestRenderer renderer(4, 4, true);
    renderer.sink().set_color(0, 0, RGB_Color(10, 20, 30));
    renderer.sink().set_depth(0, 0, 100.0f);
    StubLayer layer;
    // Each pair has one reason to be left alone: the first is half opaque but lies behind the
    // stored depth of 100, the second lies in front of it but is fully transparent. Both must come
    // back with opacity and colour untouched.
    for (const auto& [depth, opacity] : {std::pair(200.0f, 0.5f), std::pair(50.0f, 0.0f)})
    {
        SurfaceLocalParameters s;
        s.output.depth = depth;
        s.output.opacity = opacity;
        s.output.color = GFColor(1, 1, 1);
        layer.blend_over_image(renderer, s);
        EXPECT_EQ(s.output.opacity, opacity);
        EXPECT_EQ(s.output.color.red, 1.0f);
    }

    // Drawn per pixel into a depth buffer, a layer behind a surface leaves
    // it alone.
    PixelMap picture(6, 4);
    auto* sink = new GRendererPixelMapInputOutput(picture, true);
    // The left three columns hold a surface at 10 and the right three are as good as empty, so the
    // layer at 1000 falls between the two depths and may colour only the right half.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            sink->set_pixel(x, y, x < 3 ? 10.0f : 1e30f, RGB_Color(5, 5, 5));
    StubLayer far;
    far.set_depth(1000.0);
    DrawLayer(far, PinholeView(6, 4, Vector3D(0, 1, 0), 5), sink);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(picture.get_pixel(x, y), x < 3 ? RGB_Color(5, 5, 5) : RGB_Color(far.color))
                << x << "," << y;
}

TEST(SkyLayerDrawing, DepthBufferAndABufferRenderingsOfAnOpaqueLayerAgree)
{
    constexpr int W = 48, H = 32;
    const ProjectorInfo view = PinholeView(W, H, Vector3D(0.3, 1, 0.2), 30);

    // Per pixel into a depth buffer.
    PixelMap depthBuffer(W, H);
    StubLayer viaDepth(Ramp(5e7, 1.0f));
    viaDepth.set_depth(5e7);
    DrawLayer(viaDepth, view, new GRendererPixelMapInputOutput(depthBuffer, true));
    // One sample for each of the 48 * 32 = 1536 pixels: on this path the layer neither skips
    // pixels nor samples them again.
    EXPECT_EQ(viaDepth.samples, W * H);

    // Per pixel into an A-buffer, and the layer's geometry as a background
    // of another.
    auto resolve = [&](auto&& fill)
    {
        A_Buffer a(W, H);
        // Magenta at the largest float depth lies behind everything. A pixel that the layer failed
        // to cover would stay magenta and break the comparison below instead of passing unnoticed.
        a.set_fill(GFColor(1, 0, 1), 1.0f, 3.4028235e38f);
        a.initCaches();
        a.set_projector_info(view, nullptr);
        fill(a);
        // The flush spans all columns, 0 to W - 1, and comes after the filling and before the
        // pixels are read back.
        a.flushCaches(0, W - 1);
        PixelMap out(W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                const RGBA_Color c = a.get_rgba(x, y);
                out.set_pixel(x, y, RGB_Color(c.red, c.green, c.blue));
            }
        return out;
    };
    StubLayer viaSink(Ramp(5e7, 1.0f));
    viaSink.set_depth(5e7);
    const PixelMap sinkPicture =
        resolve([&](A_Buffer& a) { DrawLayer(viaSink, view, new GRendererABufferInputOutput(a)); });
    int owner = 0;
    // An ASSERT in a lambda leaves only the lambda, so after a failed putABG the picture is still
    // resolved and the comparison below runs as well.
    const PixelMap geometryPicture =
        resolve([&](A_Buffer& a) { ASSERT_TRUE(a.putABG(&owner, Ramp(5e7, 1.0f))); });

    // The pictures must match exactly, without the tolerance used for blending: with an opaque
    // layer nothing of the magenta fill may mix in.
    EXPECT_EQ(PixelsOf(sinkPicture), PixelsOf(depthBuffer));
    EXPECT_EQ(PixelsOf(geometryPicture), PixelsOf(depthBuffer));
}

TEST(SkyLayerDrawing, TranslucentSamplesGoToTheABufferOnly)
{
    constexpr int W = 8, H = 6;
    const ProjectorInfo view = PinholeView(W, H, Vector3D(0, 1, 0), 6);
    struct Row
    {
        float opacity;
        int32_t mode;
        const std::type_info* sample; // null: blended into the depth buffer
    };
    // Each blend mode leaves its own type of sample in the A-buffer, so the mixing can wait until
    // the pixel is resolved. An opacity of 0.99995 is close enough to 1 to be treated as opaque:
    // the pixel then gets a plain depth and no separate sample.
    const Row rows[] = {{0.5f, SkyLayer::MixUsingOpacity, &typeid(ABV_C)},
                        {0.5f, SkyLayer::AddUsingOpacity, &typeid(ABV_M_ADD)},
                        {0.5f, SkyLayer::ApplyIfBrighter, &typeid(ABV_M_MAX)},
                        {0.99995f, SkyLayer::MixUsingOpacity, nullptr}};
    for (const Row& r : rows)
    {
        A_Buffer a(W, H);
        a.initCaches();
        StubLayer layer;
        layer.opacity = r.opacity;
        layer.set_blend_mode(r.mode);
        layer.set_depth(300.0);
        DrawLayer(layer, view, new GRendererABufferInputOutput(a));
        const pixelInfo* p = a.getPixelInfo(3, 2);
        if (r.sample)
        {
            // Must stop the test on failure, because the next lines read the first element.
            ASSERT_EQ(p->count, 1);
            EXPECT_EQ(typeid(*p->elements[0]), *r.sample);
            EXPECT_FLOAT_EQ(p->elements[0]->opacity, r.opacity);
            EXPECT_EQ(p->elements[0]->zmin, 300.0f);
        }
        else
            EXPECT_EQ(a.GetDepth(3, 2), 300.0f);
    }
    // Without an A-buffer a translucent sample is blended.
    PixelMap picture(W, H);
    auto* sink = new GRendererPixelMapInputOutput(picture, true);
    sink->clear_color(RGB_Color(0, 0, 0));
    StubLayer half;
    half.opacity = 0.5f;
    half.color = GFColor(1, 1, 1);
    DrawLayer(half, view, sink);
    // Half of white over black is 127.5, which rounds up to 128.
    EXPECT_EQ(picture.get_pixel(3, 2), RGB_Color(128, 128, 128));
}

TEST(SkyLayerDrawing, ParallelViewFillsRowsWithOneSample)
{
    rendertest::TestRenderer r(10, 7);
    rendertest::ConstantEvaluator evaluator;
    r.setEvaluator(&evaluator, false);
    StubLayer layer;
    layer.opacity = 0.0f; // even a transparent sample fills the rows
    layer.set_depth(250.0);
    layer.draw(r, RendererType::SoftwarePixel);
    // In a parallel view one sample serves the whole picture: 10 * 7 = 70 pixels are filled from a
    // single call, as seven lines running from column 0 to 9.
    EXPECT_EQ(layer.samples, 1);
    const auto lines = r.sink().of(rendertest::SinkRecord::Line);
    ASSERT_EQ(lines.size(), 7u);
    for (size_t y = 0; y < lines.size(); ++y)
    {
        EXPECT_EQ(lines[y].y, long(y));
        EXPECT_EQ(lines[y].x, 0);
        EXPECT_EQ(lines[y].x2, 9);
        EXPECT_EQ(lines[y].depth, 250.0f);
        EXPECT_EQ(lines[y].rgb, lines[0].rgb);
    }
    // The evaluator is declared after the renderer and so is destroyed first; the renderer must
    // let go of it before the scope ends.
    r.setEvaluator(nullptr, false);
}

TEST(SkyLayerDrawing, WhatStopsALayerFromDrawing)
{
    const ProjectorInfo view = PinholeView(4, 4, Vector3D(0, 1, 0), 4);
    struct Row
    {
        RendererType type;
        bool evaluator, withoutEvaluator, auxiliary;
        bool draws;
    };
    // In order: wireframe draws no sky even with an evaluator; OpenGL draws it; without an
    // evaluator a layer draws only if its own flag allows it; an auxiliary layer does not draw
    // even when everything else is in place.
    const Row rows[] = {
        {RendererType::Wireframe, true, false, false, false},
        {RendererType::OpenGL, true, false, false, true},
        {RendererType::SoftwarePixel, false, false, false, false},
        {RendererType::SoftwarePixel, false, true, false, true},
        {RendererType::SoftwarePixel, true, false, true, false},
    };
    for (const Row& row : rows)
    {
        GRenderer r;
        r.setProjectorInfo(view);
        r.setIO(new rendertest::RecordingSink(4, 4), true);
        rendertest::ConstantEvaluator evaluator;
        if (row.evaluator)
            r.setEvaluator(&evaluator, false);
        StubLayer layer;
        layer.draw_without_evaluator(row.withoutEvaluator);
        layer.auxiliary(row.auxiliary);
        layer.draw(r, row.type);
        EXPECT_EQ(layer.samples > 0, row.draws) << int(row.type);
        r.setEvaluator(nullptr, false);
    }
}

TEST(SkyLayerCounter, LabelsAndDefaultDepthsFollowTheCounter)
{
    // The counter is shared by everything in the process and may have been moved by other tests,
    // so all expectations are relative to the value found here.
    const int32_t n = SkyLayer::layer_counter();
    StubLayer first;
    EXPECT_EQ(first.get_depth(), 1e8 - 100.0 * n);
    // A label reads as words numbered from the scene's objects, the
    // counter only places the layers.
    const GString name = SkyLayer::make_layer_name("Stars");
    EXPECT_STREQ(name.c_str(), "Stars 1");
    EXPECT_EQ(SkyLayer::layer_counter(), n + 1);
    // Creating a layer reads the counter without moving it, so two layers made in a row share one
    // depth. Only make_layer_name steps it, and each step brings later layers 100 nearer.
    StubLayer second, third;
    EXPECT_EQ(second.get_depth(), 1e8 - 100.0 * (n + 1));
    EXPECT_EQ(third.get_depth(), second.get_depth());
    SkyLayer::make_layer_name("a");
    SkyLayer::make_layer_name("b");
    StubLayer fourth;
    EXPECT_EQ(fourth.get_depth(), 1e8 - 100.0 * (n + 3));
    SkyLayer::make_layer_name("");
    EXPECT_EQ(SkyLayer::layer_counter(), n + 4);
}

TEST(SkyLayerScene, LayersInDepthOrderTiesByCreation)
{
    CurrentScene current;
    auto* group = new G3D_Group;
    StubLayer* layers[5];
    const double depths[5] = {300, 100, 300, 200, 100};
    // Layers with odd indices go into the group and the others straight into the scene, so the
    // collection has to descend into groups to find all five.
    for (int i = 0; i < 5; ++i)
    {
        layers[i] = new StubLayer;
        layers[i]->set_depth(depths[i]);
        (i % 2 ? static_cast<G3D_Object&>(*group) : current.scene).insert(layers[i]);
    }
    current.scene.insert(group);
    SkyLayerCollection sorted;
    collect_sky_layers(sorted);
    ASSERT_EQ(sorted.getCount(), 5);
    // Nearest first: 100 (layers 1 and 4), 200 (layer 3), 300 (layers 0 and 2). Layer 1 sits in
    // the group and layer 4 does not, yet the tie still goes to the one created first.
    const int order[5] = {1, 4, 3, 0, 2};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sorted.at(i), layers[order[i]]) << i;
    // Swapping the arguments must flip the sign, for equal depths too; otherwise the order would
    // depend on which layer the sort passes first.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            if (i != j)
            {
                EXPECT_EQ(sorted.compare(layers[i], layers[j]),
                          -sorted.compare(layers[j], layers[i]));
            }
}

TEST(SkyLayerScene, BackgroundThresholdLeavesCompoundSkiesOut)
{
    CurrentScene current;
    current.scene.insert(new CompoundSky);
    // Nothing but skies: beyond every stored depth.
    EXPECT_GT(SkyLayer::scene_extent(), 1e38);

    auto* box = new G3D_Object;
    box->set_loc_matr(Matrix3D::scale(3, 4, 12));
    current.scene.insert(box);
    // The scale of 3, 4, 12 gives sqrt(9 + 16 + 144) = 13. The compound sky is still in the scene
    // and adds nothing.
    EXPECT_NEAR(SkyLayer::scene_extent(), 13.0, 1e-9);
    EXPECT_EQ(SkyLayer::background_threshold(), 13.0f);

    // Covering the background moves only the pixels at or beyond it.
    PixelMap picture(3, 1);
    auto* sink = new GRendererPixelMapInputOutput(picture, true);
    sink->set_depth(0, 0, 12.0f);
    sink->set_depth(1, 0, 13.0f);
    sink->set_depth(2, 0, 1e30f);
    StubLayer layer;
    layer.cover(true);
    layer.set_depth(40.0);
    // A transparent sample changes no pixel by itself, so the depths that move below are moved by
    // the covering alone.
    layer.opacity = 0.0f;
    GRenderer r;
    r.setProjectorInfo(PinholeView(3, 1, Vector3D(0, 1, 0), 3));
    r.setIO(sink, true);
    rendertest::ConstantEvaluator evaluator;
    r.setEvaluator(&evaluator, false);
    layer.draw(r, RendererType::SoftwarePixel);
    // 12 is nearer than the threshold of 13 and stays. The pixel at exactly 13 already counts as
    // background and moves like the one at 1e30.
    EXPECT_EQ(sink->get_depth(0, 0), 12.0f);
    EXPECT_EQ(sink->get_depth(1, 0), 82.0f);
    EXPECT_EQ(sink->get_depth(2, 0), 82.0f);
    r.setEvaluator(nullptr, false);
}

TEST(SkyLayerQueue, FartherLayersDrawFirst)
{
    CurrentScene current;
    StubLayer* near = new StubLayer;
    StubLayer* far = new StubLayer;
    near->set_depth(1000.0);
    far->set_depth(1e6);
    current.scene.insert(near);
    current.scene.insert(far);
    rendertest::TestRenderer r(4, 4);
    for (StubLayer* l : {near, far})
    {
        SkyLayerQueueElement e(l, RendererType::SoftwarePixel, 0, 1);
        e.calculate_params(r);
        // The distance is the reciprocal of the depth, so the farther layer gets the smaller one:
        // 1e-6 for a depth of 1e6 against 0.001 for 1000.
        EXPECT_EQ(e.get_distance(), float(1.0 / l->get_depth()));
        EXPECT_EQ(e.get_type(), 1);
    }
}

TEST(SkyLayerStream, DepthScaledTrackKeysNot)
{
    StubLayer layer;
    layer.set_depth(2500.0);
    layer.set_blend_mode(SkyLayer::ApplyIfBrighter);
    layer.get_depth_track().insert_key(new GSUSDoubleAnimatableParameter(10, 777.0));
    // Written in a unit twice the reader's.
    GSUSInfo::SUSInfo units;
    GSUSInfo::GetInfo(units);
    GSUSInfo::SetInfo(units.unit, units.ratio * 2, false);
    ompstream os;
    layer.write(os);
    // The units are process-wide and must be back in place before reading, or reader and writer
    // would agree and nothing would be scaled.
    GSUSInfo::SetInfo(units);
    StubLayer back;
    // The input stream works on the output stream's buffer, so `os` has to outlive the reading.
    impstream is(os.buffer(), os.length());
    back.read(is);
    EXPECT_EQ(GSUSInfo::InputScale(), 2.0);
    // Reading leaves the writer's scale of 2 behind as global state; it is put back so that later
    // reads are not scaled by it.
    GSUSInfo::InputScale(GSUSInfo::Scale());
    // The depth is a length and is converted, 2500 * 2 = 5000, while the key in the depth track
    // keeps its 777 as written.
    EXPECT_EQ(back.get_depth(), 5000.0);
    EXPECT_EQ(back.get_blend_mode(), SkyLayer::ApplyIfBrighter);
    ASSERT_EQ(back.get_depth_track().getCount(), 1);
    auto* key = static_cast<GSUSDoubleAnimatableParameter*>(back.get_depth_track().at(0));
    EXPECT_EQ(key->value, 777.0);
}
