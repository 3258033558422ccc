// Polygon-mesh tools: pieces of a grid cut by a region (whole, a disc, a
// half-plane) and by the colours of a picture.
#include "scene3d/meshes/poly/PolyMeshTools.h"

#include "image/PixelMap.h"
#include "math/Matrix3D.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/meshes/poly/PolyMesh.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace scenetest;

namespace
{
/// A flat nu x nv grid over [0, 10] x [0, 20] at height 1.
std::unique_ptr<Tree<BilinearMesh>> Grid(int nu, int nv)
{
    auto grid = std::make_unique<Tree<BilinearMesh>>(static_cast<unsigned short>(nu),
                                                     static_cast<unsigned short>(nv));
    // Both counts must be at least 2, since nu = 1 divides by zero and gives NaN coordinates.
    // Grid(5, 3) puts its columns at x = 0, 2.5, 5, 7.5 and 10 and its rows at y = 0, 10 and 20.
    for (int u = 0; u < nu; ++u)
        for (int v = 0; v < nv; ++v)
            grid->set_vertex(static_cast<unsigned short>(u), static_cast<unsigned short>(v),
                             Vector3D(10.0 * u / (nu - 1), 20.0 * v / (nv - 1), 1));
    grid->collect_triangles();
    return grid;
}

/// A region given by its inside test and its border on a segment.
class Region : public SetIndicator
{
public:
    // Both functions get points in parameter space, with (u, v) in x and y. `border` returns how
    // far along the segment the border lies, 0 at p and 1 at q.
    Region(std::function<bool(const Vector3D&)> in,
           std::function<double(const Vector3D&, const Vector3D&)> border)
        : m_in(std::move(in)), m_border(std::move(border))
    {
    }
    bool contains(const Vector3D& p) override { return m_in(p); }
    double boundary(Vector3D p, Vector3D q, int iterations) override
    {
        // An EXPECT, because the ASSERT macros return without a value and do not compile in a
        // function that returns double.
        EXPECT_EQ(iterations, PolyMeshTools::kBoundaryIterations);
        return m_border(p, q);
    }

private:
    std::function<bool(const Vector3D&)> m_in;
    std::function<double(const Vector3D&, const Vector3D&)> m_border;
};

/// The area of the faces in parameter space (their texture coordinates).
double ParameterArea(const PolyMesh& mesh)
{
    double area = 0;
    for (const PolygonData& p : mesh.get_polygons())
    {
        // The shoelace sum gives twice the signed area of one face; the modulo below pairs the
        // last corner with the first to close the outline.
        double twice = 0;
        for (long k = 0; k < p.corners(); ++k)
        {
            const Vector2D& a = p.m_texture_coordinates[k];
            const Vector2D& b = p.m_texture_coordinates[(k + 1) % p.corners()];
            twice += a.x * b.y - b.x * a.y;
        }
        // The absolute value is taken face by face, so faces wound in opposite ways add up instead
        // of cancelling. Overlapping faces count twice.
        area += std::fabs(twice) / 2;
    }
    return area;
}

// Keeps the order of the mesh's faces, so comparing with a fixed vector checks that order as well
// as the counts.
std::vector<long> CornerCounts(const PolyMesh& mesh)
{
    std::vector<long> counts;
    for (const PolygonData& p : mesh.get_polygons())
        counts.push_back(p.corners());
    return counts;
}

// Lets unique_ptr release a result through GStreamable::destroy instead of delete. unique_ptr does
// not call it for a null pointer.
struct Destroyer
{
    void operator()(GStreamable* o) const { GStreamable::destroy(o); }
};
template <class T> using Owned = std::unique_ptr<T, Destroyer>;

// Null past the last child, so a test can assert on the result. The tests use the pointer only
// while they hold the group.
PolyMesh* Child(G3D_Object& group, int i)
{
    return i < group.getCount() ? g_cast<PolyMesh>(group.at(short(i))) : nullptr;
}
} // namespace

TEST(PolyMeshToolsRegion, AWholeGridAndTheWorldPlace)
{
    auto grid = Grid(6, 4);
    // The shift tells world coordinates from local ones: the first grid point, (0, 0, 1), must
    // come out as (100, 0, 1).
    grid->set_loc_matr(Matrix3D::shift(Vector3D(100, 0, 0)));
    Region all([](const Vector3D&) { return true; },
               [](const Vector3D&, const Vector3D&) { return 0.5; });
    Owned<PolyMesh> mesh(PolyMeshTools::MakeMeshForRegion(grid.get(), &all));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->get_polygons().getCount(), 2 * 5 * 3);
    EXPECT_EQ(mesh->get_vertices().getCount(), 6 * 4);
    EXPECT_EQ(CornerCounts(*mesh), std::vector<long>(30, 3));
    // Each of the 30 triangles is half of a 1/5 x 1/3 cell, 1/30 in area, so together they fill
    // the unit square.
    EXPECT_NEAR(ParameterArea(*mesh), 1.0, 1e-12);
    EXPECT_EQ(mesh->get_vertices()[0], Vector3D(100, 0, 1)) << "world coordinates";
    EXPECT_TRUE(mesh->get_shaders());
    // 20 + 18 + 15 = 53: an edge shared by two triangles counts once.
    EXPECT_EQ(mesh->get_edges().getCount(), 5 * 4 + 6 * 3 + 5 * 3) << "rows, columns, diagonals";
    EXPECT_EQ(PolyMeshTools::MakeMeshForRegion(nullptr, &all), nullptr);
    EXPECT_EQ(PolyMeshTools::MakeMeshForRegion(grid.get(), nullptr), nullptr);
}

TEST(PolyMeshToolsRegion, BordersCutTrianglesIntoTrianglesAndQuads)
{
    // u < 0.3 on a 5 x 3 grid: columns u = 0 and 0.25 are inside.
    auto grid = Grid(5, 3);
    // The test looks at u alone, so a segment with p.x == q.x has both ends on one side and no
    // border to find; the division meets only crossing segments. From u = 0.25 to 0.5 the border
    // is 0.05 / 0.25 = 0.2 of the way.
    Region half([](const Vector3D& p) { return p.x < 0.3; },
                [](const Vector3D& p, const Vector3D& q) { return (0.3 - p.x) / (q.x - p.x); });
    Owned<PolyMesh> mesh(PolyMeshTools::MakeMeshForRegion(grid.get(), &half));
    ASSERT_TRUE(mesh);
    // Cells of column 0 whole; of column 1, T1 has one corner inside, T2
    // two.
    EXPECT_EQ(CornerCounts(*mesh), (std::vector<long>{3, 3, 3, 3, 3, 4, 3, 4}));
    // Column 0 gives 0.25 and the strip from u = 0.25 to 0.3 gives 0.05.
    EXPECT_NEAR(ParameterArea(*mesh), 0.3, 1e-6);
    for (const Vector3D& v : mesh->get_vertices())
        EXPECT_LE(v.x, 3.0 + 1e-6) << "the border at u = 0.3 is x = 3";
}

TEST(PolyMeshToolsRegion, ADiscKeepsItsArea)
{
    // Cells are 1/40 = 0.025 wide, so the radius spans 12 of them and the cut outline follows the
    // circle closely.
    auto grid = Grid(41, 41);
    const double r = 0.3;
    auto inside = [r](const Vector3D& p)
    { return (p.x - 0.5) * (p.x - 0.5) + (p.y - 0.5) * (p.y - 0.5) < r * r; };
    // Where the segment meets the circle.
    auto border = [r](const Vector3D& p, const Vector3D& q)
    {
        const Vector3D d = q - p, o = p - Vector3D(0.5, 0.5, 0);
        const double a = d.x * d.x + d.y * d.y, b = 2 * (o.x * d.x + o.y * d.y),
                     c = o.x * o.x + o.y * o.y - r * r;
        // Rounding can push the discriminant just below zero, and the square root would then be
        // NaN.
        const double s = std::sqrt(std::max(0.0, b * b - 4 * a * c));
        // A segment with one end inside meets the circle once between its ends: at the larger root
        // when p is inside, at the smaller when p is outside. From the centre to (0.9, 0.5), a =
        // 0.16, b = 0 and c = -0.09 give s = 0.24 and t = 0.75, the point (0.8, 0.5).
        const double t = (-b + s) / (2 * a);
        return t >= 0 && t <= 1 ? t : (-b - s) / (2 * a);
    };
    Region disc(inside, border);
    Owned<PolyMesh> mesh(PolyMeshTools::MakeMeshForRegion(grid.get(), &disc));
    ASSERT_TRUE(mesh);
    // Straight cuts between points of the circle are chords, which leave out thin slivers, hence
    // the 1% tolerance.
    EXPECT_NEAR(ParameterArea(*mesh), M_PI * r * r, 0.01 * M_PI * r * r);
}

TEST(PolyMeshToolsColors, TwoHalvesShareTheGridAtTheirBorder)
{
    auto grid = Grid(5, 5);
    PixelMap picture(40, 40, PixelMap::RGB);
    const RGB_Color red(255, 0, 0), green(0, 255, 0);
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 40; ++y)
            picture.set_pixel(x, y, x < 20 ? red : green);
    Owned<G3D_Object> group(PolyMeshTools::MakeMeshesByColorMask(grid.get(), &picture));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->getCount(), 2);
    PolyMesh* redMesh = Child(*group, 0);
    PolyMesh* greenMesh = Child(*group, 1);
    ASSERT_TRUE(redMesh && greenMesh);
    EXPECT_STREQ(redMesh->get_label(), "0") << "pixel (0, 0) is colour 0";
    EXPECT_STREQ(greenMesh->get_label(), "1");
    // The two meshes must meet along the border: a gap would lower the sum and an overlap would
    // raise it.
    EXPECT_NEAR(ParameterArea(*redMesh) + ParameterArea(*greenMesh), 1.0, 1e-9);
    // Grid columns 2 and 3 lie on pixels 19 (red) and 29 (green); between
    // them 9 green pixels: the border is 1 / 11 of the way along.
    const double border = (2 + 1.0 / 11) / 4;
    int onRows = 0;
    for (const PolygonData& p : redMesh->get_polygons())
        for (long k = 0; k < p.corners(); ++k)
        {
            const Vector2D& uv = p.m_texture_coordinates[k];
            EXPECT_LE(uv.x, 0.75) << "red stops before column 3";
            // Rows lie at v = 0, 0.25, 0.5 and so on. Only there does the cut run along a
            // horizontal grid edge, where the border was worked out above; a cut on a diagonal
            // lies at another u and is left out.
            const bool onRow = std::fabs(uv.y * 4 - std::round(uv.y * 4)) < 1e-9;
            if (uv.x > 0.5 && onRow)
            {
                ++onRows;
                EXPECT_NEAR(uv.x, border, 1e-6);
            }
        }
    // Without this the check on the border could pass by never having run.
    EXPECT_GT(onRows, 0);
    // The vertices lie on the source, the texture coordinates are (u, v).
    const Vector3D& v0 = redMesh->get_vertices()[0];
    EXPECT_NEAR(v0.z, 1.0, 1e-12);
    EXPECT_EQ(redMesh->get_normals().getCount(), 1) << "one normal of the flat grid";
}

TEST(PolyMeshToolsColors, OneColourBlackAndNothing)
{
    auto grid = Grid(4, 3);
    PixelMap blue(8, 8, PixelMap::RGB);
    PixelMap black(8, 8, PixelMap::RGB);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
        {
            blue.set_pixel(x, y, RGB_Color(0, 0, 200));
            black.set_pixel(x, y, RGB_Color(0, 0, 0));
        }
    // A picture of one colour gives one mesh holding all 12 triangles, while the black one below
    // gives no mesh at all.
    Owned<G3D_Object> one(PolyMeshTools::MakeMeshesByColorMask(grid.get(), &blue));
    ASSERT_TRUE(one);
    ASSERT_EQ(one->getCount(), 1);
    EXPECT_EQ(Child(*one, 0)->get_polygons().getCount(), 2 * 3 * 2);
    EXPECT_EQ(Child(*one, 0)->vertices().getDelta(), 8) << "12 grid points: steps of 8";
    Owned<G3D_Object> none(PolyMeshTools::MakeMeshesByColorMask(grid.get(), &black));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->getCount(), 0);

    // A missing grid or an empty picture gives null, while valid input that yields no mesh gives
    // an empty group, so callers must tell the two apart.
    PixelMap empty;
    EXPECT_EQ(PolyMeshTools::MakeMeshesByColorMask(grid.get(), &empty), nullptr);
    EXPECT_EQ(PolyMeshTools::MakeMeshesByColorMask(nullptr, &blue), nullptr);
    // Built directly, because Grid would divide by nu - 1 = 0.
    Tree<BilinearMesh> flat(1, 3);
    Owned<G3D_Object> empties(PolyMeshTools::MakeMeshesByColorMask(&flat, &blue));
    ASSERT_TRUE(empties);
    EXPECT_EQ(empties->getCount(), 0) << "a grid of one column has no cells";
}
