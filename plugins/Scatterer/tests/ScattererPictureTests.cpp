// A picture of a hilly terrain with trees planted along two skeleton lines
// and clusters of rocks, drawn as boxes at their seedlings, over a meadow
// area whose edge, altitudes and exposures the three fractalizers roughen;
// rendered by the software renderer through the terrain's mesh shader and
// kept as build/screenshots/scatterer.png. Beside it the same picture
// without the fractalizers: they change the meadow only.
#include "plugins/Scatterer/PlacedContents.h"
#include "plugins/Scatterer/tests/ScattererScene.h"
#include "plugins/Scatterer/tests/ScattererTestSupport.h"

#include "image/PixelMap.h"
#include "platform/program/ScreenComparison.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererInputOutput.h"
#include "scene3d/meshes/ParametricMeshRenderer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace scatterertest;

namespace
{
constexpr int kScattererPictureW = 480, kScattererPictureH = 320;

/// Every sample through the terrain's mesh shader.
class ThroughMeshShader : public GRendererEvaluator
{
public:
    explicit ThroughMeshShader(MeshShader& shader) : m_shader(shader) {}
    void calculate_color(SurfaceLocalParameters& s, GRenderer& renderer) override
    {
        // Black is set first, so a sample to which the shader adds nothing still has a defined
        // colour.
        s.output.color = GFColor(0, 0, 0);
        m_shader.doit(s, renderer);
    }

private:
    MeshShader& m_shader;
};

/// Boxes of one colour lit as the ground is.
class BoxPaint : public GRendererEvaluator
{
public:
    BoxPaint(float r, float g, float b) : m_paint(r, g, b) {}
    void calculate_color(SurfaceLocalParameters& s, GRenderer& renderer) override
    {
        m_paint.doit(s, renderer);
    }

private:
    SunlitPaint m_paint;
};

/// A box standing on its base: the corner, the three edge lengths.
struct ScattererBox
{
    Vector3D corner, size;
};

struct ScattererPictureBoxes
{
    std::vector<ScattererBox> trees, rocks;
};

/// The six faces of the box as shaded quadrilaterals.
void ScattererPutBox(GRenderer& r, const ScattererBox& b)
{
    // Turns corner flags of 0 or 1 into a point: (1, 0, 1) is the corner moved by size.x and
    // size.z.
    auto at = [&](int i, int j, int k)
    { return b.corner + Vector3D(i * b.size.x, j * b.size.y, k * b.size.z); };
    // Holds the top and the four sides with outward normals; no row describes the underside. The
    // corners run round the faces in differing directions, which is why the quadrilaterals are put
    // with kBothSides.
    const struct
    {
        int corners[4][3];
        Vector3D normal;
    } faces[] = {{{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, {0, 0, 1}},
                 {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {0, -1, 0}},
                 {{{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}}, {0, 1, 0}},
                 {{{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {-1, 0, 0}},
                 {{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}, {1, 0, 0}}};
    for (const auto& f : faces)
    {
        GRenderablePolygon quad(4);
        for (int k = 0; k < 4; ++k)
        {
            quad.at(k)->position = at(f.corners[k][0], f.corners[k][1], f.corners[k][2]);
            quad.at(k)->normal = f.normal;
        }
        r.putPolygon(quad, GRenderer::kClipToView, GRenderer::kBothSides);
    }
}

PixelMap ScattererRender(FractalizedTerrain& t, const ScattererPictureBoxes& boxes)
{
    PixelMap picture(kScattererPictureW, kScattererPictureH, AbstractImage::RGB);
    for (int y = 0; y < kScattererPictureH; ++y)
        for (int x = 0; x < kScattererPictureW; ++x)
            picture.set_pixel(x, y, RGB_Color(30, 40, 70));
    GFilledPolygonRenderer r;
    r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    r.setProjectorInfo(SceneView(kScattererPictureW, kScattererPictureH));
    r.setIO(new GRendererPixelMapInputOutput(picture, true), true);
    ThroughMeshShader ground(*t.shader);
    // The shader is prepared before the mesh is run and relaxed after it; the samples taken in
    // between go through ground to this same shader.
    t.shader->prepare_to_draw(t.z, r);
    r.setEvaluator(&ground, false);
    ParametricMeshRenderer(*t.z, r).run();
    t.shader->relax_after_draw(t.z, r);
    BoxPaint treePaint(0.1f, 0.35f, 0.1f), rockPaint(0.45f, 0.42f, 0.4f);
    // The corners of the boxes are already scene coordinates, so the local system is set back to a
    // default matrix before they are put.
    r.setLocalCSMatrix(Matrix3D());
    r.setEvaluator(&treePaint, false);
    for (const ScattererBox& b : boxes.trees)
        ScattererPutBox(r, b);
    r.setEvaluator(&rockPaint, false);
    for (const ScattererBox& b : boxes.rocks)
        ScattererPutBox(r, b);
    // The three evaluators are locals declared after the renderer and are destroyed before it, so
    // its pointer to the last one is cleared first.
    r.setEvaluator(nullptr, false);
    return picture;
}

// Compares pixel by pixel, counting a pixel once however much its colour differs. Both pictures
// must have the common size of 480 by 320, which makes 153600 the highest result.
int ScattererDifferingPixels(const PixelMap& a, const PixelMap& b)
{
    int n = 0;
    for (int y = 0; y < kScattererPictureH; ++y)
        for (int x = 0; x < kScattererPictureW; ++x)
            n += !(a.get_pixel(x, y) == b.get_pixel(x, y));
    return n;
}
} // namespace

TEST(ScattererPicture, TreesAlongLinesRockClustersAndARoughenedMeadow)
{
    FractalizedTerrain t;
    Area whole(RegionOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));

    // Trees at the nodes of two skeleton lines across the hill.
    TreesArrayInArea trees;
    // Node coordinates are in the terrain's own units here. The five nodes of this line and the
    // seven of the other give the 12 seedlings checked below.
    auto west = LineThrough(
        {{-350, -300, 0}, {-300, -150, 0}, {-260, 0, 0}, {-220, 150, 0}, {-200, 300, 0}});
    auto east = LineThrough({{150, -350, 0},
                             {220, -250, 0},
                             {280, -120, 0},
                             {320, 0, 0},
                             {330, 130, 0},
                             {320, 260, 0},
                             {300, 380, 0}});
    trees.add_line(west.get());
    trees.add_line(east.get());
    Garden treeGarden(t.z, &trees);
    // The height option is left off, so the trees take their roots from the terrain and the nodes'
    // zero heights have no effect.
    ASSERT_TRUE(
        trees.Scatterer::build_garden(&treeGarden, t.z, &whole, new CountingGenerator(true)));
    ASSERT_EQ(treeGarden.get_seedlings_count(), 12);

    // Rock clusters over the meadow's rectangle.
    RenderableObjectsClustersInArea rocks;
    rocks.set_distance(180);
    rocks.set_diam_min(30);
    rocks.set_diam_max(70);
    rocks.set_n_obj_min(6);
    rocks.set_n_obj_max(14);
    rocks.set_boundary_scale(0.4);
    Garden rockGarden(t.z, &rocks);
    // The generator makes object seedlings, as the cast to ObjectSeedling& further down needs: it
    // would throw std::bad_cast on another kind.
    ASSERT_TRUE(rocks.ScatteredObjectsClusters::build_garden(&rockGarden, t.z, t.meadow,
                                                             new CountingGenerator(true)));
    ASSERT_GT(rockGarden.get_seedlings_count(), 10);

    ScattererPictureBoxes boxes;
    for (int i = 0; i < treeGarden.get_seedlings_count(); ++i)
    {
        const Vector3D root = treeGarden.get_seedling(i).getRoot();
        // Centres a box of 16 by 16 on the root and sinks it by 2, which covers small gaps on a
        // slope; of the 60 in height 58 stand above the root.
        boxes.trees.push_back({root + Vector3D(-8, -8, -2), Vector3D(16, 16, 60)});
    }
    for (int i = 0; i < rockGarden.get_seedlings_count(); ++i)
    {
        Seedling& s = rockGarden.get_seedling(i);
        // A scaleX of 1.5 gives a rock 39 wide and 23.4 high, of which 21.4 stand above the root.
        const double size = 26 * dynamic_cast<ObjectSeedling&>(s).data().scaleX;
        const Vector3D root = s.getRoot();
        boxes.rocks.push_back(
            {root + Vector3D(-size / 2, -size / 2, -2), Vector3D(size, size, size * 0.6)});
    }

    // Must come before the loop, which switches the fractalizers off in the terrain that both
    // renderings share. The boxes are computed once and passed twice, so they add nothing to the
    // difference.
    const PixelMap rough = ScattererRender(t, boxes);
    for (AreaFractalizer* f :
         {static_cast<AreaFractalizer*>(t.boundary), static_cast<AreaFractalizer*>(t.altitude),
          static_cast<AreaFractalizer*>(t.exposure)})
        f->set_enabled(false);
    const PixelMap smooth = ScattererRender(t, boxes);
    // 2000 is about 1.3 percent of the 153600 pixels.
    EXPECT_GT(ScattererDifferingPixels(rough, smooth), 2000) << "the fractalizers show";
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(rough, "scatterer"));
}
