// Hidden-vertex shielding of height grids: scan order, steep and flat
// views, and a rough grid rendered with and without the pass.
#include "scene3d/meshes/ProjectableMeshShielding.h"

#include "math/FMatrix.h"
#include "math/ViewportRecords.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"
#include "scene3d/meshes/ParametricMeshRenderer.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
constexpr int kW = 320, kH = 240;

class ShieldingWhite : public GRendererEvaluator
{
public:
    void calculate_color(SurfaceLocalParameters& s, GRenderer&) override
    {
        s.output.color = GFColor(1, 1, 1);
        s.output.opacity = 1;
    }
};

// Renders into a depth image and counts the triangles it is given.
class DepthRenderer : public GFilledPolygonRenderer
{
public:
    DepthRenderer(const Vector3D& eye, const Vector3D& dir) : depth(kW, kH)
    {
        set_resolution(GPoint(kW, kH), true);
        const Vector3D n = dir / dir.length();
        setCameraInfo(CameraParameters_Info(eye + n, n, Vector3D(0, 1, 0), 1.0f, 0.9f));
        depth = 1e30f;
        setIO(new GRendererFMatrixInputOutput(depth), true);
        setEvaluator(&white, false);
    }
    ~DepthRenderer() override { setEvaluator(nullptr, false); }
    void putPolygon(GRenderablePolygon& poly, bool clip, bool strip) override
    {
        ++triangles;
        GFilledPolygonRenderer::putPolygon(poly, clip, strip);
    }
    FMatrix depth;
    ShieldingWhite white;
    long triangles = 0;
};

ProjectableMesh* Rough(int n, std::mt19937& rng, double amplitude)
{
    auto* m = new ProjectableMesh(static_cast<unsigned short>(n), static_cast<unsigned short>(n),
                                  -64, -64, 128.0f / float(n - 1), 128.0f / float(n - 1));
    std::uniform_real_distribution<> noise(-1, 1);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            const double x = m->get_x(static_cast<unsigned short>(i));
            const double y = m->get_y(static_cast<unsigned short>(j));
            // Ridges across the view with noise on them.
            m->set(
                i, j,
                float(amplitude * (std::sin(y * 0.3) * 6 + std::cos(x * 0.11) * 3 + noise(rng))));
        }
    m->set_double_sided(1);
    return m;
}

void DestroyMesh(ProjectableMesh* m)
{
    m->shut_down();
    delete m;
}
} // namespace

TEST(ProjectableMeshShielding, ScanOrderAndFlatGrids)
{
    std::mt19937 rng(1);
    ProjectableMesh* flat = Rough(65, rng, 0);
    // Straight down: the pass runs and hides nothing of a flat grid.
    DepthRenderer down(Vector3D(0.5, 0.25, 200), Vector3D(0.001, 0.002, -1));
    ProjectableMeshShielding straight(flat, down);
    EXPECT_EQ(straight.hidden_count(), 0);
    // A flat grid seen steeply loses nothing either.
    DepthRenderer steep(Vector3D(0, -120, 90), Vector3D(0, 1, -1));
    EXPECT_EQ(ProjectableMeshShielding(flat, steep).hidden_count(), 0);

    // Along the diagonal (scan direction x = y > 0): lines along x.
    DepthRenderer diagonal(Vector3D(80, 80, 100), Vector3D(-1, -1, -2));
    EXPECT_TRUE(ProjectableMeshShielding(flat, diagonal).get_lines_along_x());
    DepthRenderer north(Vector3D(0, -80, 100), Vector3D(0.1, 1, -2));
    EXPECT_FALSE(ProjectableMeshShielding(flat, north).get_lines_along_x());

    // Only one seen corner is enough for a triangle.
    ProjectableMeshShielding none(nullptr, down);
    EXPECT_TRUE(none.triangle_is_seen(GPoint(0, 0), GPoint(1, 0), GPoint(1, 1)));
    DestroyMesh(flat);

    // An almost horizontal view leaves every vertex seen.
    ProjectableMesh* rough = Rough(65, rng, 3);
    DepthRenderer low(Vector3D(0, -200, 20), Vector3D(0, 1, -0.2));
    EXPECT_EQ(ProjectableMeshShielding(rough, low).hidden_count(), 0);
    DestroyMesh(rough);
}

TEST(ProjectableMeshShielding, RoughGridDrawsFewerTrianglesAndTheSamePicture)
{
    std::mt19937 rng(7);
    ProjectableMesh* m = Rough(129, rng, 2);
    const Vector3D eye(0, -110, 70), dir(0, 1, -0.8);
    DepthRenderer plain(eye, dir), shielded(eye, dir);
    ParametricMeshRenderer(*m, plain).run();
    m->set_calculate_shielding(true);
    ParametricMeshRenderer(*m, shielded).run();
    ProjectableMeshShielding pass(m, shielded);
    EXPECT_GT(pass.hidden_count(), 129 * 129 / 50);
    EXPECT_LT(shielded.triangles, plain.triangles);
    long differ = 0, covered = 0;
    for (int x = 0; x < kW; ++x)
        for (int y = 0; y < kH; ++y)
        {
            covered += plain.depth[x][y] < 1e29f;
            differ += std::fabs(plain.depth[x][y] - shielded.depth[x][y]) >
                      1e-4f * std::fabs(plain.depth[x][y]);
        }
    EXPECT_GT(covered, kW * kH / 2);
    EXPECT_LT(double(differ), 0.005 * kW * kH);
    std::printf("triangles %ld -> %ld, hidden vertices %ld, pixels differing %ld\n",
                plain.triangles, shielded.triangles, pass.hidden_count(), differ);
    DestroyMesh(m);
}

// A translucent shader sees through the ridges: every cell is drawn, as
// without the pass; an opaque one leaves the hidden cells out.
TEST(ProjectableMeshShielding, TranslucentGridsAreNotShielded)
{
    std::mt19937 rng(7);
    ProjectableMesh* m = Rough(65, rng, 2);
    const Vector3D eye(0, -110, 70), dir(0, 1, -0.8);
    struct Case
    {
        const char* name;
        Shader* shader;
        bool shielded;
    };
    Shader opaque, seeThrough;
    seeThrough.insert(new ConstantOpacityShader(0.5f));
    for (const Case& c : {Case{"opaque", &opaque, true}, Case{"translucent", &seeThrough, false}})
    {
        SCOPED_TRACE(c.name);
        long triangles[2] = {};
        for (bool shielding : {false, true})
        {
            m->set_calculate_shielding(shielding);
            DepthRenderer r(eye, dir);
            ShaderRendererEvaluator evaluator(c.shader, false);
            r.setEvaluator(&evaluator, false);
            ParametricMeshRenderer(*m, r).run();
            r.setEvaluator(&r.white, false);
            triangles[shielding] = r.triangles;
        }
        if (c.shielded)
            EXPECT_LT(triangles[1], triangles[0]);
        else
            EXPECT_EQ(triangles[1], triangles[0]);
    }
    DestroyMesh(m);
}
