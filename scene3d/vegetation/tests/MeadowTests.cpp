// Meadows: the clump positions tried inside the patch (counted here over
// the same lattice), the cap on positions along a side, a blade recorded
// segment by segment against the ballistic path worked out here, the first
// blades of clumps alike without reseeding, the colour clamp, a road that
// keeps clumps and blade roots off it unless its flag allows roads, and the
// picture of a meadow contents on a terrain area, with a wind that leans
// the blades one way (build/screenshots/vegetation-meadow.png).
#include "scene3d/vegetation/Meadow.h"

#include "base/Geometry.h"
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "math/Math.h"
#include "math/Projector.h"
#include "platform/program/ScreenComparison.h"
#include "platform/program/TestSupport.h"
#include "render/A_Buffer.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererABufferInputOutput.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/PlacingConditions.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/RoadDetector.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/shaders/TextureShader.h"
#include "scene3d/terrain/RoadTemplateLine.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/vegetation/MeadowContents.h"
#include "scene3d/vegetation/Road.h"
#include "scene3d/vegetation/WindInTheGrass.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace
{
struct MeadowSegment
{
    Vector3D a, b;
    float w1, w2;
    GFColor c;
    long id;
};

// A renderer into a small A-buffer that keeps every antialiased segment.
class SegmentRecorder : public GRenderer
{
public:
    SegmentRecorder() : m_buffer(8, 8) { setIO(new GRendererABufferInputOutput(m_buffer), true); }
    using GRenderer::putAALine2;
    void putAALine2(const Vector3D& a, const Vector3D& b, float w1, float w2, const GFColor& c,
                    float, SLineHist*, long id) override
    {
        segments.push_back({a, b, w1, w2, c, id});
    }
    std::vector<MeadowSegment> segments;

private:
    A_Buffer m_buffer;
};

// Looking straight down on the plane z = 0 over [-w/2, w/2]², parallel.
ProjectorInfo MeadowTopView(double w, int pixels)
{
    GViewportInfo v(GViewportPlaneInfo(Vector3D(0, 0, 10), Vector3D(0, 0, -1), Vector3D(0, 1, 0)),
                    GViewportWindowInfo(Vector2D(-w / 2, -w / 2), Vector2D(w, w)), 0, 0.0f);
    v.setEyePosition(Vector3D(0, 0, 1));
    return ProjectorInfo(v, GPoint(pixels, pixels));
}

// The clumps a meadow makes while it draws (in a line mode, which no view
// culls).
uint32_t ClumpsMadeBy(Meadow& meadow, GRenderer& renderer)
{
    const uint32_t before = Clump::get_id();
    meadow.draw(renderer, RendererType::Wireframe);
    return Clump::get_id() - before;
}
} // namespace

TEST(Meadows, ClumpPositionsAreTheLatticePointsInsideThePatch)
{
    struct Case
    {
        float radius;
        Vector2D centre;
        float density;
    };
    for (const Case& c : {Case{3.0f, Vector2D(0.3, -0.2), 4.0f}, Case{1.7f, Vector2D(5, 5), 9.0f}})
    {
        GrassDialogData grass;
        grass.clumpsDensity = c.density;
        Meadow meadow(c.radius, c.centre, &grass, nullptr);
        const double spacing = std::sqrt(1.0 / c.density);
        const int n = int(std::floor(2 * c.radius / spacing));
        long inside = 0;
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j)
            {
                const double x = c.centre.x - c.radius + i * spacing - c.centre.x;
                const double y = c.centre.y - c.radius + j * spacing - c.centre.y;
                inside += x * x + y * y <= double(c.radius) * c.radius;
            }
        GRenderer renderer; // no output: clumps are tried, none draws
        EXPECT_EQ(meadow.get_count(), n);
        EXPECT_EQ(long(ClumpsMadeBy(meadow, renderer)), inside);
    }

    // So dense that the grid would hold 20000 positions a side: 1001 are
    // tried, spread over the whole patch.
    GrassDialogData dense;
    dense.clumpsDensity = 1e8f;
    Meadow capped(1.0f, Vector2D(0, 0), &dense, nullptr);
    EXPECT_EQ(capped.get_count(), 1000);
    EXPECT_FLOAT_EQ(capped.get_spacing(), 0.002f);
    EXPECT_NEAR(capped.grid_point(1000, 1000).x, 1.0, 1e-6);
}

TEST(Meadows, BladeFollowsTheBallisticPathWithoutWind)
{
    LightSource::Ambient(GFColor(1, 1, 1));
    GrassDialogData grass;
    grass.clumpsRadius = 2;
    BladeData data(&grass);
    data.bladeColor = GFColor(0.2f, 0.6f, 0.1f);
    data.rootColor = GFColor(0.2f, 0.2f, 0.1f);
    SegmentRecorder recorder;
    recorder.setProjectorInfo(MeadowTopView(4, 64));
    const float N = 7.5f;
    Blade blade(data, Vector2D(0.5, 0.25), N, grass.compute_mean_height());
    Math::SetRand(4242);
    blade.draw(recorder, RendererType::SoftwarePixel, 9);

    // The same draws, in the same order, and the path under unit gravity.
    Math::SetRand(4242);
    const double tau = (Math::Rand(0.8 * 0.2) + 0.8) / N;
    double w = (Math::Rand(0.8 * 0.2) + 0.8) * (1 + 0.25 / N);
    const double dx = Math::Rand(0.8 * 0.2), dy = Math::Rand(0.8 * 0.2);
    Vector3D P(1.0, 0.5, 0); // the place times the clump radius
    ASSERT_EQ(recorder.segments.size(), 8u);
    for (size_t k = 0; k < recorder.segments.size(); ++k)
    {
        w -= tau;
        const Vector3D next = P + Vector3D(tau * dx, tau * dy, tau * w);
        const MeadowSegment& s = recorder.segments[k];
        EXPECT_NEAR(s.a.x, P.x, 1e-6);
        EXPECT_NEAR(s.a.y, P.y, 1e-6);
        EXPECT_NEAR(s.a.z, P.z, 1e-6);
        EXPECT_NEAR(s.b.x, next.x, 1e-6);
        EXPECT_NEAR(s.b.y, next.y, 1e-6);
        EXPECT_NEAR(s.b.z, next.z, 1e-6);
        EXPECT_EQ(s.id, 9);
        EXPECT_GE(s.w2, 0.0f);
        if (k > 0)
            EXPECT_FLOAT_EQ(s.w1, recorder.segments[k - 1].w2);
        P = next;
    }
    // The last step goes past the flight's end: it narrows to 0, not below.
    EXPECT_EQ(recorder.segments.back().w2, 0.0f);
    // The root is the root colour, the tip the blade colour (both lit).
    EXPECT_GT(recorder.segments.back().c.green, recorder.segments.front().c.green);
}

TEST(Meadows, RibbonRailsFollowThePathAndMeetAtTheTip)
{
    struct RibbonRecorder : GRenderer
    {
        using GRenderer::putTriangle;
        void putTriangle(const Vector3D& a, const Vector3D& b, const Vector3D& c,
                         const RGB_Color&) override
        {
            corners.push_back({a, b, c});
        }
        std::vector<std::array<Vector3D, 3>> corners;
    };
    GrassDialogData grass;
    BladeData data(&grass);
    RibbonRecorder recorder;
    recorder.setProjectorInfo(MeadowTopView(4, 64));
    const float N = 8;
    const float mean = grass.compute_mean_height();
    Blade blade(data, Vector2D(0.5, 0.25), N, mean);
    Math::SetRand(99);
    blade.draw_3d(recorder, RendererType::SoftwarePixel);

    // The centre rail is the blade's ballistic path from the same draws.
    Math::SetRand(99);
    const double tau = (Math::Rand(0.8 * 0.2) + 0.8) / N;
    double w = (Math::Rand(0.8 * 0.2) + 0.8) * (1 + 0.25 / N);
    const double dx = Math::Rand(0.8 * 0.2), dy = Math::Rand(0.8 * 0.2);
    ASSERT_EQ(recorder.corners.size(), size_t(4 * N));
    Vector3D P(0.5, 0.25, 0);
    const double c = mean * 0.005;
    // The side rail A starts c along x from the root.
    EXPECT_NEAR(recorder.corners[1][1].x, P.x + c, 1e-6);
    for (int k = 0; k < int(N); ++k)
    {
        w -= tau;
        const Vector3D next = P + Vector3D(tau * dx, tau * dy, tau * w);
        const auto& t = recorder.corners[size_t(4 * k)]; // (P, P', A')
        EXPECT_NEAR(t[0].z, P.z, 1e-6) << k;
        EXPECT_NEAR(t[1].x, next.x, 1e-6) << k;
        EXPECT_NEAR(t[1].z, next.z, 1e-6) << k;
        P = next;
    }
    // At the last step the side rails are drawn into the tip.
    const auto& last = recorder.corners[size_t(4 * (N - 1))];
    EXPECT_NEAR((last[2] - last[1]).length(), 0.0, 1e-12);
    EXPECT_NEAR((recorder.corners.back()[2] - last[1]).length(), 0.0, 1e-12);
}

// With a renderer that antialiases polygons the ribbon's triangles are
// polygons shaded by the renderer's colour shader: they cover the pixels
// the plain triangles cover, in the blade's colours, and the renderer's
// shader is let go after the drawing.
TEST(Meadows, RibbonsAreColouredPolygonsWhenTheRendererAntialiasesThem)
{
    const GFColor ambient = LightSource::Ambient();
    LightSource::Ambient(GFColor(0.5f, 0.5f, 0.5f));
    PositionalLight sun(Vector3D(-20, -25, 30), GFColor(1, 1, 1), 1.0, true);
    GrassDialogData grass;
    grass.bladesWidth = 0.4f;
    BladeData data(&grass);
    data.bladeColor = GFColor(0.3f, 0.9f, 0.2f);
    data.rootColor = GFColor(0.2f, 0.6f, 0.1f);
    const float mean = grass.compute_mean_height();
    constexpr int kSide = 48;
    const RGB_Color sky(0, 0, 80);
    GViewportInfo v(GViewportPlaneInfo(Vector3D(0, -10, 0.3), Vector3D(0, 1, 0), Vector3D(0, 0, 1)),
                    GViewportWindowInfo(Vector2D(-0.6, -0.6), Vector2D(1.2, 1.2)), 0, 0.0f);
    v.setEyePosition(Vector3D(0, 0, 1));
    const ProjectorInfo side(v, GPoint(kSide, kSide));
    auto draw = [&](int scheme, const Shader** left)
    {
        A_Buffer buffer(kSide, kSide);
        buffer.ClearBuffer(sky);
        GFilledPolygonRenderer r;
        r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
        r.set_antialiasing_scheme(scheme);
        r.setProjectorInfo(side);
        r.setIO(new GRendererABufferInputOutput(buffer), true);
        auto* evaluator = new ShaderRendererEvaluator(nullptr, true);
        r.setEvaluator(evaluator, true);
        grass.check_antialiasing_scheme(&r);
        Meadow meadow(1.0f, Vector2D(0, 0), &grass, nullptr);
        meadow.begin_render(r, 1);
        Blade blade(data, Vector2D(0, 0), 12, mean);
        Math::SetRand(7);
        blade.draw_3d(r, RendererType::SoftwarePixel);
        meadow.end_render(r);
        meadow.end_blades(r);
        *left = evaluator->get_shader();
        std::vector<RGB_Color> out;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                out.push_back(buffer.GetPixel(x, y));
        return out;
    };
    const Shader* left = nullptr;
    const std::vector<RGB_Color> plain = draw(0, &left);
    EXPECT_FALSE(grass.polygon_blades());
    const std::vector<RGB_Color> polygons = draw(1, &left);
    LightSource::Ambient(ambient);
    EXPECT_TRUE(grass.polygon_blades());
    EXPECT_EQ(left, nullptr) << "the blade shader outlived the drawing";
    // Antialiasing adds partly covered pixels along the edges.
    long both = 0, either = 0, lines = 0, green = 0;
    for (size_t i = 0; i < plain.size(); ++i)
    {
        const bool a = !(plain[i] == sky), b = !(polygons[i] == sky);
        both += a && b;
        either += a || b;
        lines += a;
        green += b && polygons[i].green > polygons[i].red && polygons[i].green > polygons[i].blue;
    }
    ASSERT_GT(lines, 40);
    EXPECT_GE(double(both), 0.95 * double(lines));
    EXPECT_LE(double(either), 1.5 * double(both));
    EXPECT_GE(double(green), 0.8 * double(both));
}

// The grass material of a mesh export holds a copy of the grass's Phong,
// the blades' texture and their mask, and is one material for every call.
TEST(Meadows, TheExportMaterialIsMadeOnceWithTheBladesPictures)
{
    GrassDialogData grass;
    BladeData data(&grass);
    Shader* material = Meadow::get_material_for_3ds(&data);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(Meadow::get_material_for_3ds(&data), material);
    EXPECT_STREQ(material->get_label(), "grass");
    ASSERT_EQ(material->getCount(), 3);
    const PhongPhotometricShader* phong = nullptr;
    const TextureShader* texture = nullptr;
    const PictureOpacityShader* mask = nullptr;
    for (long i = 0; i < material->getCount(); ++i)
    {
        Shader* child = material->at(i);
        phong = phong ? phong : dynamic_cast<PhongPhotometricShader*>(child);
        texture = texture ? texture : dynamic_cast<TextureShader*>(child);
        mask = mask ? mask : dynamic_cast<PictureOpacityShader*>(child);
    }
    ASSERT_NE(phong, nullptr);
    EXPECT_NE(phong, data.get_phong()) << "a copy";
    EXPECT_NE(texture, nullptr);
    EXPECT_NE(mask, nullptr);
    EXPECT_STREQ(Meadow::DefaultTextureMap.c_str(), "grasstxr.bmp");
    EXPECT_STREQ(Meadow::DefaultBladesMask.c_str(), "grassmsk.tif");
}

TEST(Meadows, FirstBladesOfClumpsAreAlikeAndADrawingRepeats)
{
    GrassDialogData grass;
    grass.clumpsDensity = 4;
    // Enough blades that every clump draws whole ones before the last.
    grass.clumpNBlades = 40;
    grass.clumpDeltaNBlades = 0;
    auto drawn = [&]()
    {
        SegmentRecorder recorder;
        recorder.setProjectorInfo(MeadowTopView(8, 64));
        Meadow meadow(2.0f, Vector2D(0, 0), &grass, nullptr);
        meadow.draw(recorder, RendererType::SoftwarePixel);
        return recorder.segments;
    };
    const std::vector<MeadowSegment> one = drawn(), two = drawn();
    ASSERT_EQ(one.size(), two.size());
    ASSERT_GT(one.size(), 20u);
    for (size_t i = 0; i < one.size(); ++i)
    {
        EXPECT_EQ(one[i].a.x, two[i].a.x);
        EXPECT_EQ(one[i].b.z, two[i].b.z);
        EXPECT_EQ(one[i].c.red, two[i].c.red);
    }
    // The first segment of each clump: the first blade's shape and
    // colours come from seed 0 in every clump, only its place differs.
    std::map<long, MeadowSegment> first;
    for (const MeadowSegment& s : one)
        first.emplace(s.id, s);
    ASSERT_GT(first.size(), 3u);
    const MeadowSegment& ref = first.begin()->second;
    for (const auto& [id, s] : first)
    {
        EXPECT_NEAR((s.b - s.a).x, (ref.b - ref.a).x, 1e-6) << id;
        EXPECT_NEAR((s.b - s.a).z, (ref.b - ref.a).z, 1e-6) << id;
        EXPECT_EQ(s.c.green, ref.c.green) << id;
    }
}

TEST(Meadows, PerturbedChannelAboveOneBecomesFourFifths)
{
    int above = 0;
    for (long seed : {1L, 2L, 3L, 4L, 5L, 6L, 7L, 8L})
    {
        Math::SetRand(seed);
        const double r = 0.95 + Math::Rand(0.5), g = 0.5 + Math::Rand(0.1),
                     b = 0.02 + Math::Rand(0.5);
        Math::SetRand(seed);
        GFColor c(0.95f, 0.5f, 0.02f);
        Clump::color_perturbation(c, GFColor(0.5f, 0.1f, 0.5f));
        EXPECT_FLOAT_EQ(c.red, r > 1 ? 0.8f : float(r)) << seed;
        EXPECT_NEAR(c.green, g, 1e-6) << seed;
        EXPECT_FLOAT_EQ(c.blue, b < 0 ? 0.0f : float(b)) << seed;
        above += r > 1;
    }
    EXPECT_GT(above, 0);
}

// A road along y = 0 across a flat 8 x 8 terrain about the origin: the
// meadow on it keeps its clumps and blade roots off the road, and the
// placing conditions' roads flag brings every clump back.
TEST(Meadows, NothingGrowsOnARoadUnlessRoadsAreAllowed)
{
    LightSource::Ambient(GFColor(1, 1, 1));
    ProjectableMesh mesh(2, 2, -4.0f, -4.0f, 8.0f, 8.0f);
    GrassDialogData grass;
    grass.set_mesh(&mesh);
    grass.clumpsDensity = 6;
    grass.clumpNBlades = 12;
    grass.clumpDeltaNBlades = 0;
    grass.avoidRoads = true; // blades of clumps beside the road are probed too
    const float radius = float(3.0 / grass.meshScale);
    const Vector2D centre(0.5, 0.5);
    scenetest::Tree<G3D_Scene> scene;
    G3D_Object::SetScene(&scene);
    auto clumps = [&]
    {
        RoadDetector detector;
        Meadow meadow(radius, centre, &grass, &detector);
        GRenderer renderer; // no output: clumps are made, none draws
        return ClumpsMadeBy(meadow, renderer);
    };
    const uint32_t open = clumps();

    auto* line = new RoadTemplateLine();
    line->insert_last(Vector3D(-5, 0, 0));
    line->insert_last(Vector3D(5, 0, 0));
    scene.insert(line);
    auto* road = new Road(line);
    line->insert(road);
    road->set_width(1);
    road->build();
    RoadDetector detector;
    ASSERT_NE(detector.probe(Vector3D(0, 0, 0)), 0.0f);

    const uint32_t beside = clumps();
    EXPECT_GT(beside, 0u);
    EXPECT_LT(beside, open);

    SegmentRecorder recorder;
    recorder.setProjectorInfo(MeadowTopView(8, 64));
    {
        Meadow meadow(radius, centre, &grass, &detector);
        meadow.draw(recorder, RendererType::SoftwarePixel);
    }
    // A blade's first segment starts where the one before it does not end.
    long roots = 0, north = 0, south = 0;
    for (size_t k = 0; k < recorder.segments.size(); ++k)
    {
        const MeadowSegment& s = recorder.segments[k];
        if (k > 0 && (s.a - recorder.segments[k - 1].b).length() < 1e-9)
            continue;
        ++roots;
        EXPECT_EQ(detector.probe(s.a), 0.0f) << s.a.x << "," << s.a.y;
        north += s.a.y > 0 && s.a.y < 2;
        south += s.a.y < 0 && s.a.y > -2;
    }
    EXPECT_GT(north, 0);
    EXPECT_GT(south, 0);
    EXPECT_GT(roots, long(beside));

    PlacingConditions& placing = grass.get_placing_conditions();
    placing.m_Ignore |= kMeadowRoadsAllowed;
    EXPECT_EQ(clumps(), open);
    placing.m_Ignore &= ~kMeadowRoadsAllowed;
    G3D_Object::SetScene(nullptr);
}

namespace
{
constexpr int kMeadowW = 240, kMeadowH = 180;
const RGB_Color kMeadowSky(30, 40, 70);

// A view from the south and above onto the middle of an 8 x 8 terrain.
ProjectorInfo MeadowSouthView()
{
    const Vector3D target(4, 4, 0.2), eye(4, -4, 5);
    const Vector3D forward = (target - eye).normalized();
    const Vector3D up = (Vector3D(0, 0, 1) - forward * forward.z).normalized();
    GViewportInfo v(GViewportPlaneInfo(eye, forward, up),
                    GViewportWindowInfo(Vector2D(-3.2, -2.4), Vector2D(6.4, 4.8)), 0, 0.0f);
    v.setEyePosition(Vector3D(0, 0, 1));
    return ProjectorInfo(v, GPoint(kMeadowW, kMeadowH));
}

struct MeadowPicture
{
    PixelMap picture{kMeadowW, kMeadowH, AbstractImage::RGB};
    long grass = 0;
    double mean_x = 0;
    int left = kMeadowW, right = -1;
};

// A meadow contents on the area x, y in [2, 6] of the terrain, drawn by
// one software renderer; wind 0 leaves the blades as they grow.
MeadowPicture DrawMeadowOnTerrain(double wind)
{
    ProjectableMesh mesh(2, 2, 0.0f, 0.0f, 8.0f, 8.0f);
    auto* region = new Polyangle(RGB_Color(0, 0, 0), 0);
    for (Vector2D p :
         {Vector2D(0.25, 0.25), Vector2D(0.75, 0.25), Vector2D(0.75, 0.75), Vector2D(0.25, 0.75)})
        region->add_point_data(p);
    std::unique_ptr<Area> area(new Area(region));
    MeadowContents meadow;
    meadow.set_distance(1.5f);
    meadow.set_patch_radius(1.2);
    GrassDialogData& grass = meadow.get_grass();
    grass.clumpsDensity = 10;
    grass.bladesWidth = 0.06f;
    // Blades thrown well sideways, so that the wind's turn shows.
    grass.deltaHVelocity = 0.8f;
    grass.clipToArea = true;
    grass.get_wind()->switch_on(wind != 0);
    grass.get_wind()->set_bias(wind);
    grass.get_wind()->set_local_time(0);
    meadow.set_area(area.get());

    A_Buffer buffer(kMeadowW, kMeadowH);
    buffer.ClearBuffer(kMeadowSky);
    {
        GFilledPolygonRenderer r;
        r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
        r.setProjectorInfo(MeadowSouthView());
        r.setIO(new GRendererABufferInputOutput(buffer), true);
        r.setEvaluator(new ShaderRendererEvaluator(nullptr, true), true);
        meadow.draw_garden(r, RendererType::SoftwarePixel, &mesh, area.get());
    }
    MeadowPicture out;
    for (int y = 0; y < kMeadowH; ++y)
        for (int x = 0; x < kMeadowW; ++x)
        {
            const RGB_Color c = buffer.GetPixel(x, y);
            out.picture.set_pixel(x, y, c);
            if (c == kMeadowSky)
                continue;
            ++out.grass;
            out.mean_x += x;
            out.left = std::min(out.left, x);
            out.right = std::max(out.right, x);
        }
    if (out.grass)
        out.mean_x /= double(out.grass);
    return out;
}
} // namespace

TEST(MeadowPictures, GrassGrowsInsideTheAreaAndLeansWithTheWind)
{
    LightSource::Ambient(GFColor(0.5f, 0.5f, 0.5f));
    PositionalLight sun(Vector3D(-20, -25, 30), GFColor(1, 0.95f, 0.85f), 1.0, true);
    const MeadowPicture calm = DrawMeadowOnTerrain(0);
    const MeadowPicture windy = DrawMeadowOnTerrain(1);
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(windy.picture, "vegetation-meadow"));

    // Where the area's west and east edges and the wind's way land.
    Projector view;
    view.setProjectorInfo(MeadowSouthView());
    const double west = view.getPoint(Vector3D(2, 4, 0)).x;
    const double east = view.getPoint(Vector3D(6, 4, 0)).x;
    const double reach = 0.8 * 0.8 * 0.8 * 1.2 * std::fabs(east - west) / 4; // a blade's lean
    ASSERT_GT(calm.grass, 2000);
    ASSERT_GT(windy.grass, 2000);
    EXPECT_GE(calm.left, std::min(west, east) - reach);
    EXPECT_LE(calm.right, std::max(west, east) + reach);
    // A wind along +x turns the blades that way.
    const double way = east > west ? 1 : -1;
    EXPECT_GT(way * (windy.mean_x - calm.mean_x), 2.0);
}

// A meadow contents pictures its grass's icon; without one it draws grass
// strokes on a dark blue ground; an icon file that cannot be found gives
// no icon and keeps none.
TEST(MeadowContentsPicture, TheGrassIconElseStrokesOfGrass)
{
    MeadowContents meadow;
    ASSERT_EQ(meadow.get_representation_map(), nullptr) << "no icon file";
    EXPECT_EQ(meadow.get_grass().get_icon_copy(GRect(0, 0, 4, 4)), nullptr);
    std::unique_ptr<PixelMap> drawn(meadow.create_representation_map(GPoint(32, 32)));
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->get_pixel(0, 0), RGB_Color(0, 0, 128));
    int green = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const RGB_Color c = drawn->get_pixel(x, y);
            green += c.green >= 128 && c.red >= 64 && c.red < 128 && c.blue == 0;
        }
    EXPECT_GT(green, 15);

    mrvtest::ScratchFolder folder;
    PixelMap icon(8, 8, AbstractImage::RGB);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            icon.set_pixel(x, y, RGB_Color(30, 160, 40));
    const std::string file = folder.file("lawn.bmp");
    ASSERT_TRUE(PixelMapTools::SaveToFile(icon, file.c_str(), false));
    meadow.set_representation_map(PixelMapTools::LoadFromFile(file.c_str()));
    ASSERT_NE(meadow.get_representation_map(), nullptr);
    PixelMap* sized = meadow.get_representation_map(GPoint(4, 4));
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->get_width(), 4);
    EXPECT_EQ(sized->get_pixel(2, 2), RGB_Color(30, 160, 40));
    std::unique_ptr<PixelMap> copy(meadow.get_grass().get_icon_copy(GRect(0, 0, 2, 3)));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->get_height(), 3);
    meadow.clear_representation_map();
    EXPECT_EQ(meadow.get_representation_map(), nullptr);
}
