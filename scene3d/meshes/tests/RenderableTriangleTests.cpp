// Renderable triangles: culling, clipping need, the increase, the size test
// on screen, outlines and clipped fans.
#include "scene3d/meshes/RenderableTriangle.h"

#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/tests/PolygonRecorder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace scenetest;

namespace
{
constexpr int W = 64, H = 40;

// The default normals point along -z, towards the eye, so a triangle is not culled unless a test
// changes them.
struct Corners
{
    Vector3D p[3];
    Vector3D n[3] = {Vector3D(0, 0, -1), Vector3D(0, 0, -1), Vector3D(0, 0, -1)};
    Vector2D c[3] = {Vector2D(0, 0), Vector2D(1, 0), Vector2D(0, 1)};
};

// x and y are pixel positions in the W by H view, all at depth 10, so a test can place corners on
// pixel centres or beyond the border.
Corners At(double x0, double y0, double x1, double y1, double x2, double y2)
{
    Corners t;
    t.p[0] = Vector3D(x0, y0, 10);
    t.p[1] = Vector3D(x1, y1, 10);
    t.p[2] = Vector3D(x2, y2, 10);
    return t;
}

/// The shaded samples of the drawing of an outline.
size_t OutlineSamples(RenderableTriangle& t,
                      void (RenderableTriangle::*draw)(GRenderer&, RendererType), RendererType type,
                      size_t* polygons = nullptr)
{
    PolygonRecorder r(W, H, true);
    rendertest::ConstantEvaluator white;
    r.setEvaluator(&white, false);
    (t.*draw)(r, type);
    if (polygons)
        *polygons = r.corners.size();
    // The recorded pieces leave no points of their own here, so the count is that of the outline
    // alone; the test below gets 0 samples together with 3 pieces.
    return r.sink().of(rendertest::SinkRecord::Point).size();
}
} // namespace

TEST(RenderableTriangle, CullingAndClippingNeed)
{
    Corners t = At(10, 10, 30, 12, 12, 30);
    struct Case
    {
        const char* what;
        // A triangle is dropped only if all three normals face away, it is single-sided and the
        // renderer has an output. Changing one of these is enough to have it drawn.
        Vector3D normals[3];
        bool double_sided, output, drawn;
    } const cases[] = {
        {"facing away", {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, false, true, false},
        {"facing away, no output", {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, false, false, true},
        {"facing away, double-sided", {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, true, true, true},
        {"one corner faces the eye", {{0, 0, 1}, {0, 0, -1}, {0, 0, 1}}, false, true, true},
    };
    for (const Case& c : cases)
    {
        for (int k = 0; k < 3; ++k)
            t.n[k] = c.normals[k];
        RenderableTriangle triangle(t.p, t.n, t.c, RGB_Color(), c.double_sided, false);
        PolygonRecorder r(W, H, c.output);
        triangle.draw(r, RendererType::SoftwareVertex);
        EXPECT_EQ(r.corners.size(), c.drawn ? 1u : 0u) << c.what;
        // The polygon is put with an increase of 1, as recorded below, yet the renderer must be
        // left at 2.5 afterwards, whether or not anything was drawn.
        EXPECT_EQ(r.get_increase(), 2.5) << c.what;
        if (c.drawn)
        {
            EXPECT_EQ(r.increases, (std::vector<double>{1.0})) << c.what;
            EXPECT_EQ(r.clipped, (std::vector<bool>{false})) << c.what;
            EXPECT_FLOAT_EQ(r.first[0].u, 0.0f);
        }
    }
    Corners out = At(-10, 10, 30, 12, 12, 30);
    RenderableTriangle partly(out.p, out.n, out.c, RGB_Color(), false, false);
    // Differs from the one before only in the last flag, which says that no clipping is needed.
    // The corner at x = -10 lies outside, but the flag is believed and the corners are not tested.
    RenderableTriangle trusted(out.p, out.n, out.c, RGB_Color(), false, true);
    PolygonRecorder r(W, H, true);
    partly.draw(r, RendererType::SoftwareVertex);
    trusted.draw(r, RendererType::SoftwareVertex);
    EXPECT_EQ(r.clipped, (std::vector<bool>{true, false}));
}

TEST(RenderableTriangle, SingularOnScreen)
{
    // The cases bracket the limit: a shortest edge of squared length 1 or 2 is too small, one of 4
    // is not. Collinear corners have long enough edges, 4, 4 and 8, but no area.
    struct Case
    {
        const char* what;
        Corners t;
        bool singular;
    } const cases[] = {
        {"an edge of one pixel", At(10.5, 10.5, 11.5, 10.5, 10.5, 20.5), true},
        {"collinear corners", At(10.5, 10.5, 14.5, 10.5, 18.5, 10.5), true},
        {"two by two at right angles", At(10.5, 10.5, 12.5, 10.5, 10.5, 12.5), false},
        {"one pixel diagonal (2)", At(10.5, 10.5, 11.5, 11.5, 10.5, 20.5), true},
        {"large", At(1.5, 1.5, 50.5, 3.5, 20.5, 30.5), false},
    };
    rendertest::TestRenderer r(W, H);
    for (const Case& c : cases)
    {
        RenderableTriangle t(c.t.p, c.t.n, c.t.c, RGB_Color(), false, false);
        EXPECT_EQ(t.singular(r), c.singular) << c.what;
    }
}

TEST(RenderableTriangle, OutlinesAndFans)
{
    Corners t = At(10.5, 10.5, 40.5, 12.5, 12.5, 30.5);
    RenderableTriangle triangle(t.p, t.n, t.c, RGB_Color(), false, false);
    EXPECT_EQ(
        OutlineSamples(triangle, &RenderableTriangle::drawAsLines, RendererType::SoftwareVertex),
        0u)
        << "only a final rendering draws outlines";
    const size_t outline =
        OutlineSamples(triangle, &RenderableTriangle::drawAsLines, RendererType::SoftwarePixel);
    // The longer extents of the three edges are 30, 28 and 20 pixels, about 78 samples together,
    // so 60 leaves room for how the line drawing treats ends and corners.
    EXPECT_GT(outline, 60u);

    // Wholly inside: three fan triangles round the centre, with the whole
    // outline drawn once per piece.
    size_t pieces = 0;
    EXPECT_EQ(OutlineSamples(triangle, &RenderableTriangle::clipAndDraw,
                             RendererType::SoftwarePixel, &pieces),
              3 * outline);
    EXPECT_EQ(pieces, 3u);
    // In a preview the pieces are still put, but without outlines. The helper overwrites pieces on
    // each call, so the count below belongs to this drawing.
    EXPECT_EQ(OutlineSamples(triangle, &RenderableTriangle::clipAndDraw,
                             RendererType::SoftwareVertex, &pieces),
              0u);
    EXPECT_EQ(pieces, 3u);

    // Cut by the left border: a quadrilateral, four pieces; wholly outside,
    // none.
    Corners cut = At(-10, 20, 30, 10, 30, 30);
    // The border x = 0 cuts off the corner at x = -10 and puts two new corners in its place. The
    // fan has one piece for each corner of the clipped polygon, hence four.
    RenderableTriangle left(cut.p, cut.n, cut.c, RGB_Color(), false, false);
    OutlineSamples(left, &RenderableTriangle::clipAndDraw, RendererType::SoftwareVertex, &pieces);
    EXPECT_EQ(pieces, 4u);
    Corners gone = At(-30, 10, -20, 10, -30, 30);
    RenderableTriangle away(gone.p, gone.n, gone.c, RGB_Color(), false, false);
    OutlineSamples(away, &RenderableTriangle::clipAndDraw, RendererType::SoftwarePixel, &pieces);
    EXPECT_EQ(pieces, 0u);
}
