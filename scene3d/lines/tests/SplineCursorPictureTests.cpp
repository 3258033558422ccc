// A top view of a spline under its cursor in tension mode, painted line by
// line into a picture: the curve, its vertex markers and the tangent handles
// of the current vertex, the cursor drawn and picked in its own frame as a
// view port does. Checked against the Hermite curve worked out here and
// kept as build/screenshots/lines-spline-cursor-painted.png.
#include "scene3d/lines/HSpline.h"

#include "image/PixelMap.h"
#include "platform/program/ScreenComparison.h"
#include "render/GRenderer.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/lines/SplineCursor.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace scenetest;

namespace
{
constexpr int kSplinePictureW = 240, kSplinePictureH = 160;
const RGB_Color kSplinePictureBackground(16, 20, 32);
const RGB_Color kSplineUncoloured(255, 255, 255);

// Paints every line it is given into a picture, one pixel a step.
class SplineLinePainter : public GRenderer
{
public:
    explicit SplineLinePainter(PixelMap& picture) : m_picture(picture)
    {
        setProjectorInfo(rendertest::PixelAlignedView(kSplinePictureW, kSplinePictureH));
    }
    void putLine(const Vector3D& a, const Vector3D& b, const RGB_Color& c) override
    {
        const GPoint p = getPixel(a), q = getPixel(b);
        const int steps = std::max({std::abs(q.x - p.x), std::abs(q.y - p.y), 1});
        for (int k = 0; k <= steps; ++k)
            m_picture.set_pixel(int(std::lround(p.x + (q.x - p.x) * double(k) / steps)),
                                int(std::lround(p.y + (q.y - p.y) * double(k) / steps)), c);
    }
    void putLine(const Vector3D& a, const Vector3D& b) override
    {
        putLine(a, b, kSplineUncoloured);
    }

private:
    PixelMap& m_picture;
};

// The Hermite point of a segment, written out from the basis functions.
Vector3D SplinePictureHermitePoint(const HVector3D& a, const HVector3D& b, double t)
{
    const double h00 = 2 * t * t * t - 3 * t * t + 1, h01 = -2 * t * t * t + 3 * t * t,
                 h10 = t * t * t - 2 * t * t + t, h11 = t * t * t - t * t;
    return h00 * a.point + h01 * b.point + h10 * a.out_tangent + h11 * b.in_tangent;
}

bool SplinePicturePainted(const PixelMap& picture, const GPoint& p)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (!(picture.get_pixel(p.x + dx, p.y + dy) == kSplinePictureBackground))
                return true;
    return false;
}

bool SplinePictureNearColour(const PixelMap& picture, const GPoint& p, const RGB_Color& c)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (picture.get_pixel(p.x + dx, p.y + dy) == c)
                return true;
    return false;
}
} // namespace

TEST(SplineCursorPicture, ATopViewOfASplineUnderItsCursorInTensionMode)
{
    PixelMap picture(kSplinePictureW, kSplinePictureH, PixelMap::RGB);
    picture.full_fill(kSplinePictureBackground);
    SplineLinePainter painter(picture);

    Tree<HSpline> spline;
    for (const Vector3D& p : {Vector3D(20, 120, 50), Vector3D(80, 40, 50), Vector3D(150, 110, 50),
                              Vector3D(220, 50, 50)})
        spline.insert_last(p);
    spline.create_tangent();
    // Pieces short enough to stay within a pixel of the curve.
    spline.set_subdivisions(40);
    spline.set_drawPoints(1);
    spline.set_state(0x1000, 1);
    spline.draw(painter, RendererType::Wireframe);

    GOwned<G3D_Object> made(spline.create_cursor(spline.get_vertex(2), 2, 1, true, 3, true));
    auto* cursor = g_cast<SplineCursor>(made.get());
    ASSERT_TRUE(cursor);
    cursor->select_mode(SplineCursor::tension_mode);
    cursor->set_state(0x1000, 1);
    // A view port draws the cursor in its own frame, shifted to its vertex.
    painter.setLocalCSMatrix(cursor->make_global());
    cursor->draw(painter, RendererType::Wireframe);
    painter.setLocalCSMatrix(Matrix3D::gHI);

    // Every point of the curve is painted.
    for (unsigned short s = 1; s <= spline.segment_number(); ++s)
        for (int k = 0; k <= 40; ++k)
        {
            const Vector3D p =
                SplinePictureHermitePoint(*spline.at(s - 1), *spline.at(s), k / 40.0);
            EXPECT_TRUE(SplinePicturePainted(picture, painter.getPixel(p)))
                << "segment " << s << " at " << k;
        }
    // The handles of the current vertex: magenta along the in-tangent, cyan
    // back along the out-tangent.
    const HVector3D& current = *spline.at(2);
    const Vector3D in = current.point + 0.75 * current.in_tangent;
    const Vector3D out = current.point - 0.75 * current.out_tangent;
    EXPECT_TRUE(SplinePictureNearColour(picture, painter.getPixel(in), RGB_Color(255, 0, 255)));
    EXPECT_TRUE(SplinePictureNearColour(picture, painter.getPixel(out), RGB_Color(0, 255, 255)));
    // The vertex markers stand around the vertices.
    const GPoint marker = painter.getPixel(spline.get_vertex(0) + Vector3D(4, 0, 0));
    EXPECT_TRUE(SplinePictureNearColour(picture, marker, kSplineUncoloured));

    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(picture, "lines-spline-cursor-painted"));

    // Picking sees the cursor's frame as drawing does: the handles are hit
    // where they are drawn along the spline.
    Projector picking(painter);
    picking.setLocalCSMatrix(cursor->make_global());
    const struct
    {
        Vector3D at;
        SplineCursor_LastArea area;
    } picks[] = {{current.point, spline_area_vertex},
                 {current.point + 0.6 * current.in_tangent, spline_area_in_handle},
                 {current.point - 0.6 * current.out_tangent, spline_area_out_handle},
                 {current.point + Vector3D(0, 30, 0), spline_area_none}};
    for (const auto& pick : picks)
    {
        cursor->in(picking, painter.getPixel(pick.at));
        EXPECT_EQ(cursor->get_last_area(), pick.area) << int(pick.area);
    }
}
