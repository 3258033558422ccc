// Detail patches of the mesh modifier shader: filling from a refined
// matrix, look-up, and the fine triangles that replace each half of a
// patched cell.
#include "scene3d/terrain/MeshModifierShader.h"

#include "base/Geometry.h"
#include "math/FMatrix.h"
#include "math/GBox.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct Fixture
{
    // A terrain of 9 x 9 points from (10, -4) with steps 2 and 3; patches
    // of factor f over the cells of the rectangle (2, 3, 4, 3) whose
    // points are marked, from a refined matrix with heights r + 0.01 c.
    explicit Fixture(unsigned short f)
        : terrain(new ZMatrix(3, 10.0f, -4.0f, 2.0f, 3.0f)), factor(f)
    {
        shader.attaching_to_object(terrain, true);
        BitMatrix bits(9, 9);
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 9; ++j)
                if ((i + j) % 2 == 0 || i == 3)
                    bits.set_bit(i, j);
        FMatrix refined(4 * f + 1, 3 * f + 1);
        for (int r = 0; r < refined.getRows(); ++r)
            for (int c = 0; c < refined.getCols(); ++c)
                refined[r][c] = float(r + 0.01 * c);
        shader.allocate_fmatrices_collection(16);
        shader.fill_fmatrices_collection(refined, f, GRect(2, 3, 4, 3), bits);
        shader.sort_fmatrices_collection();
    }
    ~Fixture()
    {
        shader.attaching_to_object(terrain, false);
        terrain->shut_down();
        delete terrain;
    }
    // A half of cell (i, j) with the given corners (0 BL, 1 BR, 2 TR, 3 TL).
    GRenderablePolygon Half(int i, int j, std::initializer_list<int> corners)
    {
        GRenderablePolygon p(3);
        int k = 0;
        for (int c : corners)
        {
            auto* s = static_cast<SurfaceLocalParameters*>(p.items()[k++]);
            const int ci = i + (c == 1 || c == 2), cj = j + (c >= 2);
            s->position = terrain->get_vertex(static_cast<unsigned short>(ci),
                                              static_cast<unsigned short>(cj));
            s->normal = Vector3D(0, 0, 1);
            s->u = float(ci / 8.0);
            s->v = float(cj / 8.0);
        }
        return p;
    }
    ZMatrix* terrain;
    MeshModifierShader shader;
    unsigned short factor;
};
} // namespace

TEST(MeshModifierShader, PatchesComeFromTheMarkedPointsOfTheRefinedMatrix)
{
    Fixture fx(3);
    // Cells i = 2..4, j = 3..4; marked where i + j is even or i = 3.
    EXPECT_EQ(fx.shader.patch_count(), 4);
    ASSERT_NE(fx.shader.get_fmatrix(3, 3), nullptr);
    EXPECT_EQ(fx.shader.get_fmatrix(2, 3), nullptr);
    const FMatrix& p = *fx.shader.get_fmatrix(4, 4);
    ASSERT_EQ(p.getRows(), 5);
    // Fine row r of cell (4, 4) is refined row (4 - 2) 3 + r, clamped.
    EXPECT_FLOAT_EQ(p[0][0], 6 + 0.03f);
    EXPECT_FLOAT_EQ(p[4][4], 10 + 0.07f);
    EXPECT_EQ(fx.shader.get_patch_type(3, 3), 1 | 4 | 8);
    EXPECT_TRUE(fx.shader.displacement_shaders_exist());
}

// Each half yields f^2 fine triangles whose footprints cover it exactly;
// the two halves of either diagonal cover the cell.
TEST(MeshModifierShader, HalvesOfAPatchedCellBecomeFineTriangles)
{
    for (unsigned short f : {1, 2, 5})
    {
        Fixture fx(f);
        const double cellArea = 2.0 * 3.0;
        const struct
        {
            std::initializer_list<int> corners;
        } halves[] = {{{0, 1, 3}}, {{1, 2, 3}}, {{0, 1, 2}}, {{0, 2, 3}}};
        double total = 0;
        for (const auto& half : halves)
        {
            GRenderablePolygon poly = fx.Half(3, 3, half.corners);
            GRenderablePolygonArray out;
            GRenderer renderer;
            GBox box;
            ASSERT_TRUE(fx.shader.subdivide_polygon(poly, out, renderer, box)) << f;
            ASSERT_EQ(out.getCount(), long(f) * f);
            double area = 0;
            for (long k = 0; k < out.getCount(); ++k)
            {
                const GRenderablePolygon& t = *out.at(k);
                const auto P = [&](int n)
                { return static_cast<const SurfaceLocalParameters*>(t.items()[n])->position; };
                const double a = ((P(1) - P(0)) * (P(2) - P(0))).z / 2;
                EXPECT_GT(a, 0); // counter-clockwise, not degenerate
                area += a;
                // Heights are the patch's at the fine points.
                for (int n = 0; n < 3; ++n)
                {
                    const double r = (P(n).x - 16.0) / 2.0 * f, c = (P(n).y - 5.0) / 3.0 * f;
                    EXPECT_NEAR(P(n).z, (1 * f + r) + 0.01 * c, 1e-5);
                }
            }
            EXPECT_NEAR(area, cellArea / 2, 1e-9);
            total += area;
        }
        EXPECT_NEAR(total, 2 * cellArea, 1e-9);
    }
}

TEST(MeshModifierShader, OnlyExactHalvesOfPatchedCellsAreSubdivided)
{
    Fixture fx(2);
    GRenderer renderer;
    GBox box;
    GRenderablePolygonArray out;
    // A cell without a patch.
    GRenderablePolygon bare = fx.Half(2, 3, {0, 1, 3});
    EXPECT_FALSE(fx.shader.subdivide_polygon(bare, out, renderer, box));
    // A triangle over two cells.
    GRenderablePolygon wide(3);
    for (int k = 0; k < 3; ++k)
    {
        auto* s = static_cast<SurfaceLocalParameters*>(wide.items()[k]);
        s->position = fx.terrain->get_vertex(static_cast<unsigned short>(3 + 2 * (k == 1)),
                                             static_cast<unsigned short>(3 + (k == 2)));
    }
    EXPECT_FALSE(fx.shader.subdivide_polygon(wide, out, renderer, box));
    EXPECT_EQ(out.getCount(), 0);
    // Detached, nothing is subdivided.
    fx.shader.attaching_to_object(fx.terrain, false);
    GRenderablePolygon half = fx.Half(3, 3, {0, 1, 3});
    EXPECT_FALSE(fx.shader.subdivide_polygon(half, out, renderer, box));
    EXPECT_FALSE(fx.shader.displacement_shaders_exist());
}
