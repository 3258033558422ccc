// The road-on-mesh shader: ground under a road's carriageway is not drawn,
// in a picture compared pixel by pixel and on many rendering threads.
#include "scene3d/lines/RoadOnMeshShader.h"

#include "image/PixelMap.h"
#include "platform/program/ScreenComparison.h"
#include "render/A_Buffer.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/SurfaceParameters.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/meshes/poly/PolyMesh.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/terrain/RoadTemplateLine.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/vegetation/Road.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr int kRoadPicW = 240, kRoadPicH = 160;
constexpr double kGroundDepth = 100;
const RGB_Color kRoadPicBackground(30, 30, 60);
const RGB_Color kGroundColour(90, 160, 70);
// The road, straight across the picture, and its carriageway.
const Vector3D kRoadFrom(20, 130, kGroundDepth), kRoadTo(220, 30, kGroundDepth);
constexpr double kRoadHalfWidth = 12, kRoadSidewalk = 0.25;

// A scene with one straight road on a template line.
class RoadShadingScene
{
public:
    RoadShadingScene()
    {
        G3D_Object::SetScene(&scene);
        auto* line = new RoadTemplateLine();
        line->insert_last(kRoadFrom);
        line->insert_last(kRoadTo);
        scene.insert(line);
        auto* road = new Road(line);
        line->insert(road);
        road->set_width(kRoadHalfWidth);
        road->set_sidewalk_width(kRoadSidewalk);
        road->build();
    }
    ~RoadShadingScene() { G3D_Object::SetScene(nullptr); }
    RoadShadingScene(const RoadShadingScene&) = delete;
    RoadShadingScene& operator=(const RoadShadingScene&) = delete;

    scenetest::Tree<G3D_Scene> scene;
};

// Where the point lies from the road: its distance from the centreline and
// its share of the way along (0 to 1 on the road).
void RoadPlace(double x, double y, double& across, double& along)
{
    const Vector3D d = kRoadTo - kRoadFrom;
    const Vector3D p = Vector3D(x, y, kGroundDepth) - kRoadFrom;
    along = (p & d) / d.sqlength();
    across = (p - d * along).length();
}

// A ground quad over the whole picture wearing the given material.
void FillGround(PolyMesh& mesh)
{
    const Vector3D corners[4] = {{0, 0, kGroundDepth},
                                 {kRoadPicW, 0, kGroundDepth},
                                 {kRoadPicW, kRoadPicH, kGroundDepth},
                                 {0, kRoadPicH, kGroundDepth}};
    for (const Vector3D& c : corners)
    {
        mesh.vertices().append(c);
        mesh.normals().append(Vector3D(0, 0, -1));
    }
    PolygonData face;
    for (int k = 0; k < 4; ++k)
        face.add_corner(k, k, Vector2D(k == 1 || k == 2, k >= 2));
    face.m_normal = Vector3D(0, 0, -1);
    mesh.polygons().append(face);
    mesh.update_edges();
    mesh.update_box();
}
/// The picture's buffer cleared and a per-pixel renderer into it.
void SetUpRoadPicture(A_Buffer& a, GFilledPolygonRenderer& r)
{
    a.ClearBuffer(kRoadPicBackground);
    r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    r.setProjectorInfo(rendertest::PixelAlignedView(kRoadPicW, kRoadPicH));
    r.setIO(new GRendererABufferInputOutput(a), true);
    r.setEvaluator(new ShaderRendererEvaluator(nullptr, true), true);
}

/// The ground filled, its material of its own colour with the road shader
/// on it; the material.
Shader* RoadGround(PolyMesh& ground)
{
    FillGround(ground);
    auto* material = new Shader(Shader::MaterialShader, nullptr);
    material->insert(new ConstantColorShader(kGroundColour));
    material->insert(new RoadOnMeshShader);
    ground.new_shaders(material, true);
    return material;
}
} // namespace

// The ground is drawn everywhere but on the carriageway, where the
// background shows; pixels within a pixel and a half of the carriageway's
// edge or ends are left out of the comparison.
TEST(RoadShadingPicture, GroundUnderTheCarriagewayIsNotDrawn)
{
    RoadShadingScene s;
    A_Buffer a(kRoadPicW, kRoadPicH);
    GFilledPolygonRenderer r;
    SetUpRoadPicture(a, r);
    scenetest::Tree<PolyMesh> ground;
    RoadGround(ground);
    r.setLocalCSMatrix(ground.make_global());
    ground.draw(r, RendererType::SoftwarePixel);

    const double carriageway = (1 - kRoadSidewalk) * kRoadHalfWidth;
    const double endMargin = 1.5 / (kRoadTo - kRoadFrom).length();
    int road = 0, compared = 0;
    for (int y = 0; y < kRoadPicH; ++y)
        for (int x = 0; x < kRoadPicW; ++x)
        {
            double across = 0, along = 0;
            RoadPlace(x + 0.5, y + 0.5, across, along);
            if (std::abs(across - carriageway) < 1.5 || std::abs(along) < endMargin ||
                std::abs(along - 1) < endMargin)
                continue;
            const bool onRoad = across < carriageway && along > 0 && along < 1;
            ++compared;
            road += onRoad;
            const RGB_Color expected = onRoad ? kRoadPicBackground : kGroundColour;
            ASSERT_EQ(a.GetPixel(x, y), expected) << x << "," << y;
        }
    EXPECT_GT(road, 3000);
    EXPECT_GT(compared, kRoadPicW * kRoadPicH * 9 / 10);
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(a, "road-on-mesh"));
}

// A road drawn by the plant machinery over ground that wears the shader:
// the carriageway of its straight leg is road throughout, the ground
// beside it is drawn, and the leg after the bend is drawn too.
TEST(RoadShadingPicture, ABentRoadCoversItsGround)
{
    LightSource::Ambient(GFColor(0.5f, 0.5f, 0.5f));
    PositionalLight sun(Vector3D(120, 80, -300), GFColor(0.8f, 0.8f, 0.8f), 1.0, true);
    scenetest::Tree<G3D_Scene> scene;
    G3D_Object::SetScene(&scene);
    const double roadDepth = kGroundDepth - 1;
    const Vector3D corner(200, 120, roadDepth);
    const Vector3D points[] = {{30, 120, roadDepth}, corner, {200, 20, roadDepth}};
    auto* line = new RoadTemplateLine();
    for (const Vector3D& p : points)
        line->insert_last(p);
    scene.insert(line);
    auto* road = new Road(line);
    line->insert(road);
    road->set_width(kRoadHalfWidth);
    road->set_sidewalk_width(kRoadSidewalk);
    road->build();
    road->prepare_cell_materials();

    A_Buffer a(kRoadPicW, kRoadPicH);
    GFilledPolygonRenderer r;
    SetUpRoadPicture(a, r);
    scenetest::Tree<PolyMesh> ground;
    Shader* material = RoadGround(ground);
    r.setLocalCSMatrix(ground.make_global());
    material->prepare_to_draw(&ground, r);
    ground.draw(r, RendererType::SoftwarePixel);
    r.setLocalCSMatrix(road->make_global());
    road->begin_render(r, 0);
    road->draw(r, RendererType::SoftwarePixel);
    road->end_render(r);
    G3D_Object::SetScene(nullptr);

    auto isRoad = [&](int x, int y)
    {
        const RGB_Color c = a.GetPixel(x, y);
        return !(c == kRoadPicBackground) && !(c == kGroundColour);
    };
    // The first leg, away from the bend and the start: road over the whole
    // carriageway, ground beside it.
    for (int x = 45; x < 180; ++x)
    {
        for (int y = 113; y <= 127; ++y)
            ASSERT_TRUE(isRoad(x, y)) << x << "," << y;
        EXPECT_EQ(a.GetPixel(x, 100), kGroundColour) << x;
        EXPECT_EQ(a.GetPixel(x, 140), kGroundColour) << x;
    }
    // The second leg turns up from the bend: its tape, a Hermite curve whose
    // tangents are the two headings, swings out beyond the corner on its way.
    int second = 0;
    for (int y = 20; y < 100; ++y)
        for (int x = 185; x < kRoadPicW; ++x)
            second += isRoad(x, y);
    EXPECT_GT(second, 600);
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(a, "roads"));
}

// Eight renderers on eight threads shade the same samples as one renderer
// does alone: each probes with a detector of its own, and a preparation
// between drawings gives every renderer a new one.
TEST(RoadShadingThreads, EightRenderersShadeAsOne)
{
    RoadShadingScene s;
    RoadOnMeshShader shader;
    auto shadeRows = [&](GRenderer& renderer, int from, int to, std::vector<float>& out)
    {
        for (int y = from; y < to; ++y)
            for (int x = 0; x < kRoadPicW; ++x)
            {
                SurfaceLocalParameters sample;
                sample.position = Vector3D(x + 0.5, y + 0.5, kGroundDepth);
                sample.output.opacity = 1;
                shader.doit(sample, renderer);
                out[size_t(y * kRoadPicW + x)] = sample.output.opacity;
            }
    };
    std::vector<float> alone(size_t(kRoadPicW * kRoadPicH), -1);
    {
        GRenderer renderer;
        shader.prepare_to_draw(nullptr, renderer);
        shadeRows(renderer, 0, kRoadPicH, alone);
    }
    int transparent = 0;
    for (float o : alone)
        transparent += o == 0;
    ASSERT_GT(transparent, 3000);

    constexpr int kRoadThreads = 8;
    for (int pass = 0; pass < 2; ++pass)
    {
        std::vector<float> together(alone.size(), -1);
        GRenderer preparing;
        shader.prepare_to_draw(nullptr, preparing);
        std::vector<std::thread> threads;
        for (int t = 0; t < kRoadThreads; ++t)
            threads.emplace_back(
                [&, t]
                {
                    GRenderer renderer;
                    shadeRows(renderer, kRoadPicH * t / kRoadThreads,
                              kRoadPicH * (t + 1) / kRoadThreads, together);
                });
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(together, alone) << "pass " << pass;
    }
}

// Copies make detectors of their own; with no road every sample is left.
TEST(RoadShading, NoRoadLeavesSamplesAndCopiesStandAlone)
{
    scenetest::Tree<G3D_Scene> scene;
    G3D_Object::SetScene(&scene);
    RoadOnMeshShader shader;
    EXPECT_TRUE(shader.isTranslucent());
    EXPECT_STREQ(shader.get_label().c_str(), "RoadOnMeshShader");
    GRenderer renderer;
    shader.prepare_to_draw(nullptr, renderer);
    RoadOnMeshShader copy(shader);
    SurfaceLocalParameters sample;
    sample.output.opacity = 0.75f;
    EXPECT_TRUE(copy.doit(sample, renderer));
    EXPECT_TRUE(shader.doit(sample, renderer));
    EXPECT_EQ(sample.output.opacity, 0.75f);
    G3D_Object::SetScene(nullptr);
}
