// Areas across the seams of closed meshes, as one table of polygons: their
// crossings, the copies the area editor draws, the inside test that looks
// into the copies, the closure of a band around the mesh, and point edits
// that keep a point on its side of the seam.
#include "plugins/Meshpatch/ClosedMeshAreas.h"

#include "platform/gdi.h"
#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxgeometry.h"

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
