// Areas across the seams of closed meshes, as one table of polygons: their
// crossings, the copies the area editor draws, the inside test that looks
// into the copies, the closure of a band around the mesh, and point edits
// that keep a point on its side of the seam; and a UV sphere rendered with
// a red area across its s seam (build/screenshots/meshpatch-seam-area.png).
#include "plugins/Meshpatch/ClosedMeshAreas.h"

#include "plugins/Meshpatch/tests/MeshpatchMeshes.h"

#include "platform/gdi.h"
#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxgeometry.h"

#include "scene3d/areas/FloraContents.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/shaders/tests/ShadedSheets.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
/// An off-screen raster, filled with a colour no pen draws.
struct Raster
{
    static constexpr int kSize = 100;
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    Raster()
    {
        dc.CreateCompatibleDC(nullptr);
        CDC screen;
        screen.Attach(::GetDC(nullptr));
        bitmap.CreateCompatibleBitmap(&screen, kSize, kSize);
        ::ReleaseDC(nullptr, screen.Detach());
        old = dc.SelectObject(&bitmap);
        CBrush fill(RGB(1, 2, 3));
        const CRect all(0, 0, kSize, kSize);
        dc.FillRect(&all, &fill);
    }
    ~Raster() { dc.SelectObject(old); }
    bool drawn(int x, int y) const { return dc.GetPixel(x, y) != RGB(1, 2, 3); }
};

PolyangleOnClosedMesh* Polygon(const std::vector<Vector2D>& points)
{
    auto* p = new PolyangleOnClosedMesh;
    for (const Vector2D& v : points)
        p->add_point_data(v);
    return p;
}
} // namespace

TEST(ClosedMeshAreas, CrossingsCopiesInsideTestsAndClosures)
{
    struct Case
    {
        const char* name;
        std::vector<Vector2D> points;
        int crossing_s, crossing_t, closure;
        Vector2D inside;  // found only through a copy (or directly)
        GPoint drawnCopy; // a pixel only the copy at s - 1 draws; x < 0: none
        std::vector<Vector2D> detour;
    };
    const Case cases[] = {
        {"inside the square",
         {Vector2D(0.2, 0.2), Vector2D(0.6, 0.2), Vector2D(0.4, 0.6)},
         0,
         0,
         -1,
         Vector2D(0.4, 0.3),
         GPoint(-1, -1),
         {}},
        {"across the s seam",
         {Vector2D(0.9, 0.5), Vector2D(1.1, 0.6), Vector2D(1.1, 0.4)},
         1,
         0,
         -1,
         Vector2D(0.05, 0.5),
         GPoint(10, 50),
         {}},
        {"a band around s",
         {Vector2D(0.05, 0.6), Vector2D(0.5, 0.8), Vector2D(0.95, 0.7)},
         0,
         0,
         1,
         Vector2D(0.5, 0.9),
         GPoint(-1, -1),
         {Vector2D(1.05, 0.6), Vector2D(1.05, 1.0), Vector2D(0.05, 1.0)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AreaOnClosedMesh area(Polygon(c.points));
        auto* region = static_cast<PolyangleOnClosedMesh*>(area.get_region());
        std::unique_ptr<PointArray> raster(region->get_point_array());
        auto* closed = dynamic_cast<ClosedMeshPointArray*>(raster.get());
        ASSERT_NE(closed, nullptr);
        EXPECT_EQ(closed->crossing_s, c.crossing_s);
        EXPECT_EQ(closed->crossing_t, c.crossing_t);
        EXPECT_EQ(closed->closure, c.closure);
        EXPECT_TRUE(closed->contains(float(c.inside.x), float(c.inside.y)));
        EXPECT_FALSE(closed->contains(0.5f, 0.05f));
        const int n = int(c.points.size());
        ASSERT_EQ(closed->count(), n + int(c.detour.size()));
        for (size_t k = 0; k < c.detour.size(); ++k)
        {
            const GPoint& p = (*closed)[n + int(k)];
            EXPECT_EQ(p.x, int(c.detour[k].x * PointArray::GridSize));
            EXPECT_EQ(p.y, int(c.detour[k].y * PointArray::GridSize));
        }
        for (int i = 0; i < closed->count(); ++i)
            EXPECT_EQ(closed->points_on_boundary(i, 0), c.closure != -1 && i >= n) << i;

        Raster picture;
        area.draw_area(&picture.dc, GPoint(Raster::kSize, Raster::kSize), false);
        if (c.drawnCopy.x >= 0)
            EXPECT_TRUE(picture.drawn(c.drawnCopy.x, c.drawnCopy.y));
        // Nearest points: the copy's point, shifted into the query's square.
        Vector2D nearest;
        const int index = region->nearest_point_data(Vector2D(0.08, 0.6), nearest);
        if (c.crossing_s == 1)
        {
            EXPECT_EQ(index, 1);
            EXPECT_NEAR(nearest.x, 0.1, 1e-12);
        }
    }
}

TEST(ClosedMeshAreas, AnEditedPointStaysInItsCopyOfTheSquare)
{
    std::unique_ptr<PolyangleOnClosedMesh> p(
        Polygon({Vector2D(0.9, 0.5), Vector2D(1.2, 0.6), Vector2D(0.9, -0.2)}));
    p->set_point_data(1, Vector2D(0.3, 0.6), true);
    p->set_point_data(2, Vector2D(0.8, 0.7), true);
    EXPECT_NEAR(p->get_point_data(1).x, 1.3, 1e-12);
    EXPECT_NEAR(p->get_point_data(2).y, -0.3, 1e-12);
    // Without the flag the point is taken as given.
    p->set_point_data(1, Vector2D(0.3, 0.6), false);
    EXPECT_NEAR(p->get_point_data(1).x, 0.3, 1e-12);
}

// A UV sphere of radius 60 pixels whose s = 0 meridian faces the eye,
// grey all over with a red area from s = 0.9 across the seam to s = 1.1,
// rendered per sample: the patch is one piece, red on both sides of the
// seam and on it, with no gap or stripe of the grey between.
TEST(ClosedMeshAreaRendering, AnAreaAcrossTheSeamOfASphereIsOnePatch)
{
    constexpr int kSize = 160;
    constexpr double kRadius = 60;
    meshpatchtest::Mesh sphere;
    meshpatchtest::FillGrid(sphere, 64, 33, true, false,
                            [](double s, double t)
                            {
                                const double a = 2 * meshpatchtest::kPi * s;
                                const double b = meshpatchtest::kPi * (0.02 + 0.96 * t);
                                return Vector3D(kSize / 2.0 + kRadius * std::sin(b) * std::sin(a),
                                                kSize / 2.0 + kRadius * std::cos(b),
                                                -kRadius * std::sin(b) * std::cos(a));
                            });
    auto* shader = new MeshShader("Area Editor");
    sphere.attach(shader);
    auto contents = [](const RGB_Color& c)
    {
        auto* flora = new FloraContents("contents");
        Shader* empty = flora->get_material();
        auto* m = new Shader(Shader::MaterialShader);
        m->insert(new ConstantColorShader(c));
        flora->set_material(m);
        GStreamable::destroy(empty);
        return flora;
    };
    auto region = [](const std::vector<Vector2D>& points)
    {
        auto* p = new PolyangleOnClosedMesh;
        for (const Vector2D& v : points)
            p->add_point_data(v);
        return p;
    };
    const RGB_Color grey(128, 128, 128), red(220, 20, 20);
    AreaCollection* areas = shader->get_area_collection();
    ASSERT_NE(areas, nullptr);
    const std::pair<RGB_Color, std::vector<Vector2D>> painted[] = {
        {grey, {{-0.1, -0.1}, {1.1, -0.1}, {1.1, 1.1}, {-0.1, 1.1}}},
        {red, {{0.9, 0.35}, {1.1, 0.35}, {1.1, 0.65}, {0.9, 0.65}}}};
    for (const auto& [colour, corners] : painted)
    {
        auto* area = new AreaOnClosedMesh(region(corners));
        area->add_contents(contents(colour));
        areas->insert_area(area);
    }

    const PixelMap picture = sheets::Render(sphere, kSize, kSize, 4);
    EXPECT_TRUE(sheets::KeepForTheEye(picture, "meshpatch-seam-area"));
    // The seam runs down the middle column. Within the patch (s within
    // 0.1 of the seam, t between 0.4 and 0.6 of the sphere's height) every
    // pixel is red; beside it, grey.
    const int middle = kSize / 2;
    const int patchHalfWidth = int(kRadius * std::sin(2 * meshpatchtest::kPi * 0.08));
    for (int y = middle - 8; y <= middle + 8; ++y)
    {
        for (int x = middle - patchHalfWidth; x <= middle + patchHalfWidth; ++x)
            EXPECT_TRUE(picture.get_pixel(x, y) == red) << x << ", " << y;
        for (int x : {middle - patchHalfWidth - 12, middle + patchHalfWidth + 12})
            EXPECT_TRUE(picture.get_pixel(x, y) == grey) << x << ", " << y;
    }
}
