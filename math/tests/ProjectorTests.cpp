/*
 * Checks the projector against cameras simple enough to work out by hand and against an
 * independent pinhole formula. Points are taken from local to world coordinates, then to the
 * viewport and to pixels, and back again, and the same cameras are used to test clipping volumes,
 * box visibility, screen rectangles and streaming. Several tests share one example camera with its
 * eye at (0, 0, 1) and its view plane at z = 0, so their expected numbers can be derived from each
 * other. Order matters in the setup: some setters rebuild the clipping volume and others only
 * store a flag for the next rebuild. Random tests use fixed seeds and draw their values in a set
 * order, so a failure can be repeated.
 */
#include "math/tests/MathTestSupport.h"

#include "math/GBox.h"
#include "math/GeometryExceptions.h"
#include "math/PolygonClipping.h"
#include "math/Projector.h"

#include "base/GRTTIObject.h"

#include <cstdint>

using namespace mathtest;

namespace
{
/// The camera of the worked example: at the origin, looking down -z, up y,
/// window height 2, a quarter turn of view, 200 x 100 pixels. Given as an
/// exact view: the camera record holds its angle as a float, which moves
/// the eye by a few 1e-8 and pixels on exact boundaries with it.
ProjectorInfo ExampleView()
{
    // The window is given as its lower left corner and its size, not as two corners: (-2, -1) plus
    // (4, 2) reaches (2, 1). Its 4 to 2 shape matches 200 x 100 pixels, which gives 50 pixels per
    // unit both ways.
    GViewportInfo v(GViewportPlaneInfo(Vector3D(), Vector3D(0, 0, -1), Vector3D(0, 1, 0)),
                    GViewportWindowInfo(Vector2D(-2, -1), Vector2D(4, 2)), 1, 0.0f);
    // The eye is set in viewport coordinates, one unit off the plane on the viewer's side. With
    // half the window height also 1, the half angle is 45 degrees, hence the quarter turn.
    v.setEyePosition(Vector3D(0, 0, 1));
    return ProjectorInfo(v, GPoint(200, 100));
}

Projector ExampleCamera()
{
    Projector p;
    p.setProjectorInfo(ExampleView());
    return p;
}

/// A pinhole camera written out independently of the projector: eye,
/// unit view direction n, unit up u, focus distance f, window height h,
/// resolution.
struct Pinhole
{
    Vector3D eye, n, u;
    double f, h;
    int resX, resY;

    Vector2D pixel(const Vector3D& p) const
    {
        // In these vector classes * between vectors is the cross product and & the dot product, so
        // x is the camera's right: view direction times up. Swapping the factors would mirror the
        // picture.
        Vector3D x = n * u;
        Vector3D d = p - eye;
        double along = d & n;
        // Scales the ray from the eye until it meets the view plane at distance f. For the example
        // camera and the point (1, 0, -1), d is (1, 0, -2) and along is 2, so the ray meets the
        // plane at x = 0.5. A point level with the eye makes along zero and has no image.
        Vector3D onPlane = d * (f / along);
        double w = h * resX / resY;
        double vx = onPlane & x, vy = onPlane & u;
        // Moves the origin to the window's upper left corner and turns y over, as rows run
        // downwards. With w = 4 and 200 columns, vx = 0.5 gives (0.5 + 2) / 4 * 200 = 125.
        return Vector2D((vx + w / 2) / w * resX, (h / 2 - vy) / h * resY);
    }
};

// Counts the calls of the three change hooks. The overrides take effect only once the base
// constructor has finished, so the counts cover calls made on the complete object.
class CountingProjector : public Projector
{
public:
    int location = 0, local = 0, resolution = 0;
    void viewport_location_changed() override { ++location; }
    void local_CS_changed() override { ++local; }
    void resolution_changed() override { ++resolution; }
};
} // namespace

TEST(Projector, WorkedExample)
{
    Projector p = ExampleCamera();
    EXPECT_TRUE(p.isPerspective());
    EXPECT_TRUE(Near(p.focusWorldPoint(), Vector3D(0, 0, 1), 1e-7));
    EXPECT_TRUE(Near(p.getWorldLeftBottom(), Vector3D(-2, -1, 0), 1e-12));
    EXPECT_TRUE(Near(p.getWorldRightTop(), Vector3D(2, 1, 0), 1e-12));
    EXPECT_EQ(p.getPixel(Vector3D(0, 0, -1)), GPoint(100, 50));
    // Twice as far from the eye as the view plane, this point shows at x = 0.5 and so at column
    // 125; the next one lies on the plane itself and keeps x = 1, which is column 150.
    EXPECT_EQ(p.getPixel(Vector3D(1, 0, -1)), GPoint(125, 50));
    EXPECT_EQ(p.getPixel(Vector3D(1, 0, 0)), GPoint(150, 50));
    EXPECT_TRUE(Near(p.pixelToWorld(0, 0), Vector3D(-2, 1, 0), 1e-12));
    EXPECT_TRUE(Near(p.pixelToWorld(GPoint(200, 100)), Vector3D(2, -1, 0), 1e-12));
    // Depth is measured from the view plane along the view direction, not from the eye, which is 6
    // units away here. The sideways offset of the next point therefore changes nothing.
    EXPECT_NEAR(p.getDepth(Vector3D(0, 0, -5)), 5.0, 1e-12);
    EXPECT_NEAR(p.getWorldDepth(Vector3D(3, 3, -5)), 5.0, 1e-12);
    EXPECT_TRUE(Near(p.fromZPixelToWorld(GPoint(100, 50), 5), Vector3D(0, 0, -5), 1e-6));
    DepthPoint dp = p.getDepthPoint(Vector3D(1, 0, -1));
    EXPECT_EQ(dp.x, 125);
    EXPECT_EQ(dp.y, 50);
    EXPECT_FLOAT_EQ(dp.depth, 1.0f);
    EXPECT_TRUE(Near(p.getWorldDir(), Vector3D(0, 0, -1), 1e-12));
    EXPECT_TRUE(Near(p.fromWorldPointToEye(Vector3D(0, 0, -4)), Vector3D(0, 0, 1), 1e-12));
    EXPECT_TRUE(Near(p.fromPixelToEye(100, 50), Vector3D(0, 0, 1), 1e-12));
    EXPECT_TRUE(Near(p.pixelToViewport(0, 100), Vector3D(-2, -1, 0), 1e-12));

    CameraParameters_Info c = p.getCameraInfo();
    EXPECT_EQ(c.height, 2.0f);
    EXPECT_NEAR(c.angle, kPi / 2, 1e-6);
    EXPECT_TRUE(Near(c.normal, Vector3D(0, 0, -1), 1e-15));

    // The same camera through its record.
    Projector q;
    // The record carries a window height but no width; the width follows from the resolution. A
    // height of 2 at 200 x 100 gives a width of 4, which the last check here confirms with its
    // corner at x = -2.
    q.set_resolution(GPoint(200, 100), true);
    q.setCameraInfo(CameraParameters_Info(Vector3D(), Vector3D(0, 0, -1), Vector3D(0, 1, 0), 2.0f,
                                          float(kPi / 2)));
    // The tolerance is wider than for the exact view because the angle has gone through a float.
    EXPECT_TRUE(Near(q.getPoint(Vector3D(1, 0, -1)), Vector2D(125, 50), 1e-5));
    EXPECT_TRUE(Near(q.focusWorldPoint(), Vector3D(0, 0, 1), 1e-7));
    EXPECT_TRUE(Near(q.pixelToWorld(0, 0), Vector3D(-2, 1, 0), 1e-12));

    // A point in the eye's plane cannot be projected.
    EXPECT_THROW(p.getPixel(Vector3D(0.5, 0.2, 1)), VectorInFocus3D_Exception);
}

TEST(Projector, CamerasShowTheWorldUnmirrored)
{
    // A point to the camera's right (view direction x up) lands right of the
    // middle, a point above it above the middle; so a triangle turning
    // counter-clockwise as the eye sees it turns the other way in pixels,
    // whose rows run downwards.
    const struct
    {
        // The expected right is normal x up worked out by hand, for example (0, 1, 0) x (0, 0, 1)
        // = (1, 0, 0). An angle of 0 selects the parallel view.
        const char* what;
        Vector3D normal, up, right;
        float angle;
    } cases[] = {
        {"top view", {0, 0, -1}, {0, 1, 0}, {1, 0, 0}, 0.8f},
        {"top view, parallel", {0, 0, -1}, {0, 1, 0}, {1, 0, 0}, 0.0f},
        {"along +y, up +z", {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 0.8f},
        {"along +x, up +z", {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, 0.8f},
        {"up from below", {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, 0.8f},
    };
    for (const auto& c : cases)
    {
        Projector p;
        p.set_resolution(GPoint(64, 48), true);
        p.setCameraInfo(CameraParameters_Info(Vector3D(1, 2, 3), c.normal, c.up, 10.0f, c.angle));
        EXPECT_TRUE(Near(p.getWorldXort(), c.right, 1e-12)) << c.what;
        // The record's position is the middle of the view plane, so this point lies 10 units
        // beyond it on the axis and must land on the middle pixel, (32, 24), in both kinds of
        // view.
        const Vector3D centre = Vector3D(1, 2, 3) + c.normal * 10;
        const Vector2D mid = p.getPoint(centre), right = p.getPoint(centre + c.right * 2),
                       above = p.getPoint(centre + c.up * 2);
        EXPECT_NEAR(mid.x, 32, 1e-9) << c.what;
        EXPECT_NEAR(mid.y, 24, 1e-9) << c.what;
        // A height of 10 over 48 rows is 4.8 pixels per unit, so 2 units move the point 9.6 pixels
        // in the parallel view and about 5.2 at angle 0.8. One pixel is thus a wide margin that
        // still rules out a wrong sign.
        EXPECT_GT(right.x, mid.x + 1) << c.what;
        EXPECT_NEAR(right.y, mid.y, 1e-9) << c.what;
        EXPECT_LT(above.y, mid.y - 1) << c.what;
        EXPECT_NEAR(above.x, mid.x, 1e-9) << c.what;
        // (centre, right, above) turns counter-clockwise seen from the eye.
        const double cross =
            (right.x - mid.x) * (above.y - mid.y) - (right.y - mid.y) * (above.x - mid.x);
        EXPECT_LT(cross, 0) << c.what;
    }
}

TEST(Projector, WorldViewportPixelRoundTrip)
{
    std::mt19937 rng(71);
    std::uniform_real_distribution<double> ang(0.3, 2.0);
    for (int cam = 0; cam < 20; ++cam)
    {
        Vector3D pos = RandomVector(rng, 10), n = RandomUnit(rng), up = RandomUnit(rng);
        float angle = float(ang(rng)), height = float(0.5 + cam * 0.1);
        Projector p;
        // The width changes with each camera, so the window's shape is rarely a round ratio and a
        // mix-up of width and height cannot go unnoticed.
        p.set_resolution(GPoint(320 + cam, 240), true);
        p.setCameraInfo(CameraParameters_Info(pos, n, up, height, angle));
        // The random up need not be perpendicular to n. Its part along n is taken away and the
        // rest brought to unit length, since the pinhole needs a true perpendicular frame.
        Vector3D u = up - n * (up & n);
        u = u / std::sqrt(u.sqlength());
        // Half the height over the tangent of half the angle is the eye's distance from the plane:
        // height 2 and a quarter turn give 1. The eye then sits that far behind the record's
        // position.
        double f = (double(height) / 2) / std::tan(double(angle) / 2);
        Pinhole pin{pos - n * f, n, u, f, height, 320 + cam, 240};
        for (int i = 0; i < 30; ++i)
        {
            // The offset drawn before the depth, one a statement: operands
            // of a sum have no order of their own.
            const Vector3D offset = RandomVector(rng, 5);
            const double depth = 0.5 + std::fabs(RandomVector(rng).x) * 20;
            Vector3D q = pos + n * depth + offset;
            Vector2D expected = pin.pixel(q);
            Vector2D got = p.getPoint(q);
            // The tolerance grows with the pixel coordinates, because points close to the eye's
            // plane project very far out and carry a larger absolute error.
            EXPECT_TRUE(
                Near(got, expected, 1e-6 * (1 + std::fabs(expected.x) + std::fabs(expected.y))));
            // World -> viewport -> world.
            EXPECT_TRUE(Near(p.pointFromViewportToWorld(p.pointFromWorldToViewport(q)), q, 1e-9));
            GPoint px = p.getPixel(q);
            // A coordinate of -0.7 becomes pixel 0, not -1, so column 0 also takes in the strip
            // just left of the window.
            EXPECT_EQ(px.x, int32_t(expected.x)) << expected.x; // truncation toward zero
            EXPECT_EQ(px.y, int32_t(expected.y)) << expected.y;
        }
        // Pixel -> world lands on the view plane and projects back onto the
        // pixel's corner.
        for (GPoint px : {GPoint(0, 0), GPoint(17, 200), GPoint(320, 240)})
        {
            Vector3D w = p.pixelToWorld(px);
            EXPECT_NEAR(p.getWorldDepth(w), 0.0, 1e-9);
            EXPECT_TRUE(Near(p.getPoint(w), Vector2D(px.x, px.y), 1e-7));
            // No local matrix has been set, so local and world coordinates are the same here.
            EXPECT_TRUE(Near(p.pixelToLocal(px), w, 1e-12));
            // A point behind the pixel at depth 3 projects onto it too.
            Vector3D deep = p.fromZPixelToWorld(px, 3);
            EXPECT_NEAR(p.getWorldDepth(deep), 3.0, 1e-9);
            EXPECT_TRUE(Near(p.getPoint(deep), Vector2D(px.x, px.y), 1e-6));
        }
    }
}

TEST(Projector, PixelsAreClampedAndTruncated)
{
    // A parallel view 1 unit per pixel: the viewport x is the pixel x.
    GViewportInfo v(GViewportPlaneInfo(Vector3D(), Vector3D(0, 0, -1), Vector3D(0, 1, 0)),
                    GViewportWindowInfo(Vector2D(0, -100), Vector2D(100, 100)), 0, 1.0f);
    // With the eye straight above the window's centre the rays run perpendicular to the plane, so
    // a point's depth does not shift its pixel. The window's top is at y = 0, so y = -10 falls on
    // row 10.
    v.setEyePosition(Vector3D(50, -50, 1)); // looking straight at the window's centre
    Projector p;
    p.setProjectorInfo(ProjectorInfo(v, GPoint(100, 100)));
    EXPECT_FALSE(p.isPerspective());
    struct Case
    {
        // Pixels are held to the range from -2^30 to 2^30 - 1. The cases cover truncation on both
        // sides of zero, values far outside the range, and values less than one unit past its
        // ends.
        double x;
        int32_t pixel;
    } cases[] = {{-0.5, 0},
                 {0.99, 0},
                 {1.0, 1},
                 {-1.5, -1},
                 {5e12, 1073741823},
                 {-5e12, -1073741824},
                 {1073741823.7, 1073741823},
                 {-1073741824.5, -1073741824}};
    for (const Case& c : cases)
    {
        GPoint g = p.getPixel(Vector3D(c.x, -10, -3));
        EXPECT_EQ(g.x, c.pixel) << c.x;
        EXPECT_EQ(g.y, 10);
        int32_t x, y;
        // The form that writes through pointers must clamp and truncate just as getPixel does.
        p.Point(Vector3D(c.x, -10, -3), &x, &y);
        EXPECT_EQ(x, c.pixel);
    }
    // Not a number has no order, so a plain clamp could let it through to the integer conversion;
    // the result is pinned to the lower limit.
    EXPECT_EQ(p.getPixel(Vector3D(std::nan(""), 0, 0)).x, -1073741824);
    EXPECT_TRUE(Near(p.getPoint(Vector3D(2.25, -3.5, -7)), Vector2D(2.25, 3.5), 1e-12));
    EXPECT_TRUE(Near(p.fromWorldPointToEye(Vector3D(5, 5, -5)), Vector3D(0, 0, 1), 1e-12));
    EXPECT_TRUE(Near(p.fromZPixelToWorld(GPoint(3, 4), 2), Vector3D(3, -4, -2), 1e-12));
}

TEST(Projector, ClippingVolumes)
{
    Projector persp = ExampleCamera();
    // Four sides and the view plane. At z = -1 the distance from the eye is 2, so the volume there
    // reaches 4 sideways and 2 up and down, which decides the points 3.9, 4.1 and 2.1 below.
    EXPECT_EQ(persp.clipping_volume().getCount(), 5);
    EXPECT_TRUE(persp.clipping_volume().contains(Vector3D(0, 0, -10)));
    EXPECT_TRUE(persp.clipping_volume().contains(Vector3D(3.9, 1.9, -1))); // inside the frustum
    EXPECT_FALSE(persp.clipping_volume().contains(Vector3D(4.1, 0, -1)));  // right of it
    EXPECT_FALSE(persp.clipping_volume().contains(Vector3D(0, 0, 0.5)));   // before the plane
    EXPECT_FALSE(persp.clipping_volume().contains(Vector3D(0, 2.1, -1)));

    GViewportInfo v(GViewportPlaneInfo(Vector3D(), Vector3D(0, 0, -1), Vector3D(0, 1, 0)),
                    GViewportWindowInfo(Vector2D(-1, -1), Vector2D(2, 2)), 0, 1.0f);
    v.setEyePosition(Vector3D(0, 0, 1));
    Projector parallel;
    parallel.setProjectorInfo(ProjectorInfo(v, GPoint(10, 10)));
    EXPECT_EQ(parallel.clipping_volume().getCount(), 4);
    // An uncut parallel view has just its four sides, so even a point on the viewer's side of the
    // plane counts as inside.
    EXPECT_TRUE(parallel.clipping_volume().contains(Vector3D(0.5, 0.5, 7))); // not cut
    parallel.cut_in_parallel_projection(true);
    EXPECT_EQ(parallel.clipping_volume().getCount(), 4); // the setter does not recalculate
    GClippingVolume extra;
    // The normal points into the half that is kept, so this keeps z above -5.
    extra.add_halfspace(Vector3D(0, 0, -5), Vector3D(0, 0, 1));
    // Setting the extra volume rebuilds the whole one, and that is when the cut flag set above
    // takes effect: 4 sides, 1 view plane and 1 extra half-space make 6.
    parallel.additional_clipping(extra);
    EXPECT_EQ(parallel.clipping_volume().getCount(), 6);
    EXPECT_FALSE(parallel.clipping_volume().contains(Vector3D(0.5, 0.5, 7)));
    EXPECT_FALSE(parallel.clipping_volume().contains(Vector3D(0.5, 0.5, -7)));
    EXPECT_TRUE(parallel.clipping_volume().contains(Vector3D(0.5, 0.5, -3)));
    EXPECT_EQ(parallel.additional_clipping().getCount(), 1);

    // This static setting is the starting value for projectors built afterwards. It is shared by
    // the whole program, so it has to be put back before other tests build theirs.
    Projector::CutInParallelProjection(true);
    Projector fresh;
    EXPECT_TRUE(fresh.cut_in_parallel_projection());
    Projector::CutInParallelProjection(false);
    EXPECT_FALSE(Projector().cut_in_parallel_projection());

    // An eye in the window's centre gives the parallel sides no direction.
    GViewportInfo flat(v);
    flat.setEyePosition(Vector3D(0, 0, 0));
    Projector bad;
    // The exception comes out of the setter itself, as the clipping volume is rebuilt there.
    EXPECT_THROW(bad.setViewportInfo(flat), NormalToPlaneHasZeroLength_Exception);
}

TEST(Projector, LocalCoordinateSystems)
{
    Projector world = ExampleCamera();
    Projector local = ExampleCamera();
    // The matrix takes local points to world ones. Neither the shift with the rotation nor the
    // uneven scale with its rotation can be exchanged freely, so a wrong order of multiplication
    // shows up.
    Matrix3D m1 = Matrix3D::shift(Vector3D(0.3, -0.2, -4)) * Matrix3D::rot(Vector3D(1, 2, 3), 0.6);
    Matrix3D m2 = Matrix3D::scale(0.5, 2, 1) * Matrix3D::rot(Vector3D::Ez(), 0.3);
    local.setLocalCSMatrix(m1);
    Projector incremental = local;
    // The added matrix is multiplied on the right, so it acts on a point first and the earlier
    // matrix after it.
    incremental.addLocalCSMatrix(m2);
    Projector direct = ExampleCamera();
    direct.setLocalCSMatrix(m1 * m2);
    std::mt19937 rng(73);
    for (int i = 0; i < 50; ++i)
    {
        Vector3D q = RandomVector(rng, 1.5);
        EXPECT_TRUE(Near(local.getPoint(q), world.getPoint(m1 * q), 1e-9));
        EXPECT_NEAR(local.getDepth(q), world.getDepth(m1 * q), 1e-12);
        EXPECT_TRUE(Near(incremental.getPoint(q), direct.getPoint(q), 1e-9));
        EXPECT_EQ(incremental.clipping_volume().contains(q), direct.clipping_volume().contains(q));
        // The volume is kept for local points: asking it about q must give the answer the world
        // volume gives for the mapped point.
        EXPECT_EQ(local.clipping_volume().contains(q), world.clipping_volume().contains(m1 * q));
        EXPECT_TRUE(Near(local.pointFromLocalToWorld(q), m1 * q, 1e-12));
        EXPECT_TRUE(Near(local.pointFromWorldToLocal(m1 * q), q, 1e-12));
        EXPECT_TRUE(
            Near(local.pointFromViewportToLocal(local.pointFromLocalToViewport(q)), q, 1e-12));
    }
    EXPECT_TRUE(Near(local.focusLocalPoint(), m1.inversed() * world.focusWorldPoint(), 1e-12));
    // A direction is mapped with &, unlike the eye point above, because the shift must not enter
    // into it.
    EXPECT_TRUE(Near(local.getDir(), m1.inversed() & world.getWorldDir(), 1e-12));
    EXPECT_TRUE(Near(local.fromLocalPointToEye(Vector3D()),
                     (local.focusLocalPoint() - Vector3D()).normalized(), 1e-12));
    EXPECT_TRUE(
        Near(local.pixelToLocal(10, 20), m1.inversed() * world.pixelToWorld(10, 20), 1e-12));
    // Flattening y leaves no inverse, and without one the way from world back to local does not
    // exist.
    EXPECT_THROW(local.setLocalCSMatrix(Matrix3D::scale(1, 0, 1)), SingularMatrix3D_Exception);
}

TEST(Projector, HooksAndResolution)
{
    CountingProjector p;
    // The flag forces the change through even when the size is the same. Without it, an equal size
    // is skipped, except for the first call on a new projector.
    p.set_resolution(GPoint(256, 256), false); // the default is always applied
    EXPECT_EQ(p.resolution, 1);
    p.set_resolution(GPoint(64, 32), false);
    EXPECT_EQ(p.resolution, 2);
    p.set_resolution(GPoint(64, 32), false); // unchanged: nothing happens
    EXPECT_EQ(p.resolution, 2);
    p.set_resolution(GPoint(64, 32), true);
    EXPECT_EQ(p.resolution, 3);
    p.setLocalCSMatrix(Matrix3D::shift(Vector3D(1, 0, 0)));
    EXPECT_EQ(p.local, 1);
    p.setCameraInfo(CameraParameters_Info());
    EXPECT_EQ(p.location, 1);

    Projector other = ExampleCamera();
    // Assignment reports a new view and a new local system each time, but a new resolution only
    // when it differs, as the second assignment below shows.
    p.assignProjector(other);
    EXPECT_EQ(p.location, 2);
    EXPECT_EQ(p.resolution, 4);
    EXPECT_EQ(p.local, 2);
    // The local matrix is taken over too. Had the earlier shift by 1 remained, the point would be
    // (2, 0, -1) and land on column 150.
    EXPECT_EQ(p.getPixel(Vector3D(1, 0, -1)), GPoint(125, 50));
    p.assignProjector(other); // same resolution now
    EXPECT_EQ(p.resolution, 4);

    // Any resolution a damaged record holds is taken without overflow.
    p.set_resolution(GPoint(INT32_MIN, INT32_MIN), false);
    EXPECT_EQ(p.get_resolution(), GPoint(INT32_MIN, INT32_MIN));

    EXPECT_EQ(p.cast_to_(Projector::gTypeInfo_), static_cast<Projector*>(&p));
    // The type lookup does not reach this root class from a projector. The subclass declares no
    // type information of its own, so the name below is still that of its base.
    EXPECT_EQ(p.cast_to_(GRTTIObject::gTypeInfo_), nullptr);
    EXPECT_STREQ(p.getTypeInfo_().name(), "Projector");
}

namespace
{
/// Points spread through a box: its vertices, edge, face and inner points.
std::vector<Vector3D> BoxSamples(const GBox& b, int steps)
{
    // Gives (steps + 1)^3 points, 343 for 6 steps. The steps must be above zero, or the fractions
    // become 0 / 0.
    std::vector<Vector3D> out;
    for (int i = 0; i <= steps; ++i)
        for (int j = 0; j <= steps; ++j)
            for (int k = 0; k <= steps; ++k)
                out.push_back(b.getOrigin() + b.getX() * (double(i) / steps) +
                              b.getY() * (double(j) / steps) + b.getZ() * (double(k) / steps));
    return out;
}
} // namespace

TEST(Projector, BoxVisibilityNeverCullsAVisibleBox)
{
    std::mt19937 rng(79);
    std::uniform_real_distribution<double> u(-1, 1);
    int visibleSeen = 0, culled = 0;
    for (int cam = 0; cam < 12; ++cam)
    {
        Projector p;
        p.set_resolution(GPoint(64, 48), true);
        // Cameras 2, 5, 8 and 11 are parallel, and of these 2 and 8 are cut at the view plane.
        if (cam % 3 == 2)
        {
            // Drawn from the last argument to the first, one a statement.
            const Vector3D up = RandomUnit(rng), normal = RandomUnit(rng),
                           origin = RandomVector(rng, 2);
            GViewportInfo v(GViewportPlaneInfo(origin, normal, up),
                            GViewportWindowInfo(Vector2D(-2, -1.5), Vector2D(4, 3)), 0, 1.0f);
            v.setEyePosition(Vector3D(0.3, 0, 1));
            // The flag comes before the view, since only the rebuild in setViewportInfo makes it
            // count.
            p.cut_in_parallel_projection(cam % 2 == 0);
            p.setViewportInfo(v);
        }
        else
        {
            const Vector3D up = RandomUnit(rng), direction = RandomUnit(rng),
                           position = RandomVector(rng, 2);
            p.setCameraInfo(CameraParameters_Info(position, direction, up, 1.0f, 1.0f));
        }
        if (cam % 4 == 1)
        {
            // A small closed volume in front of the camera, so that big
            // boxes can hold it whole.
            GClippingVolume extra;
            Vector3D c = p.getWorldCenter() + p.getWorldDir() * 2;
            extra &= GBasicBox(c - Vector3D(0.3, 0.3, 0.3), c + Vector3D(0.3, 0.3, 0.3));
            p.additional_clipping(extra);
        }
        if (cam % 2 == 1)
            p.setLocalCSMatrix(Matrix3D::shift(Vector3D(0.5, 0, 0)) *
                               Matrix3D::rot(Vector3D(1, 1, 0), 0.4));
        for (int i = 0; i < 150; ++i)
        {
            // One box in five is large, so that some enclose the small volume or reach right
            // across the view.
            double size = i % 5 == 0 ? 8 : 1.5;
            Vector3D centre = p.getCenter() + RandomVector(rng, 4);
            // Sheared boxes too: edges not perpendicular.
            Vector3D x = RandomVector(rng, size), y = RandomVector(rng, size);
            // Odd boxes get a free third edge; even ones get an edge perpendicular to the other
            // two, with a length and sign drawn at random.
            Vector3D z = i % 2 ? RandomVector(rng, size) : (x * y).normalized() * size * u(rng);
            GBox box(Vector3D(), x, y, z);
            box.setCenter(centre);
            bool anyInside = false;
            for (const Vector3D& s : BoxSamples(box, 6))
                if (p.clipping_volume().contains(s))
                {
                    anyInside = true;
                    break;
                }
            bool visible = p.isBoxVisible(box);
            // The check goes one way only. A sample inside proves the box visible, but without one
            // the box may still touch the volume between samples, so a positive answer is then no
            // failure.
            if (anyInside)
            {
                ++visibleSeen;
                EXPECT_TRUE(visible) << "camera " << cam << " box " << i;
            }
            else if (!visible)
                ++culled;
            GPolygonFor3DClipping faces[6];
            // The form that also hands out faces must reach the same verdict as the plain one.
            EXPECT_EQ(p.is_box_visible(box, faces), visible);
        }
    }
    // Without these counts a function that always says visible would pass, and so would a run in
    // which no box ever met the volume.
    EXPECT_GT(visibleSeen, 200);
    EXPECT_GT(culled, 200); // the test also culls
}

TEST(Projector, BoxVisibilityCases)
{
    Projector p = ExampleCamera();
    // Centre inside: visible, faces handed out unclipped.
    GBox inside(Vector3D(-0.5, -0.5, -3), Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 1));
    GPolygonFor3DClipping faces[6];
    EXPECT_TRUE(p.is_box_visible(inside, faces));
    for (auto& f : faces)
        EXPECT_EQ(f.getCount(), 4);
    // Behind the camera.
    EXPECT_FALSE(p.isBoxVisible(
        GBox(Vector3D(-1, -1, 3), Vector3D(2, 0, 0), Vector3D(0, 2, 0), Vector3D(0, 0, 1))));
    // Centre outside, a corner reaching in: the faces are clipped.
    GBox corner(Vector3D(3.5, 0.5, -2), Vector3D(2, 0, 0), Vector3D(0, 2, 0), Vector3D(0, 0, 2));
    // The centre is (4.5, 1.5, -1), where the volume ends at x = 4, so the quick answer by the
    // centre does not apply and the faces really are clipped.
    ASSERT_FALSE(p.clipping_volume().contains(corner.getCenter()));
    GPolygonFor3DClipping clipped[6];
    EXPECT_TRUE(p.is_box_visible(corner, clipped));
    for (auto& f : clipped)
        for (long k = 0; k < f.getCount(); ++k)
            EXPECT_GE(p.clipping_volume().distance(f.position(k)), -1e-9);

    // A big box holding a small closed volume, its centre far outside it.
    GClippingVolume extra;
    extra &= GBasicBox(Vector3D(-0.1, -0.1, -3.1), Vector3D(0.1, 0.1, -2.9));
    p.additional_clipping(extra);
    GBox big(Vector3D(-1, -1, -3.5), Vector3D(30, 0, 0), Vector3D(0, 30, 0), Vector3D(0, 0, 1));
    // The centre is (14, 14, -3), while the small volume sits around (0, 0, -3) and touches none
    // of the box's faces. Neither the centre nor the clipped faces can reveal this overlap, so the
    // box's hold on the volume must be tested as well.
    ASSERT_FALSE(p.clipping_volume().contains(big.getCenter()));
    EXPECT_TRUE(p.isBoxVisible(big));
}

TEST(Projector, ScreenRectangles)
{
    Projector p = ExampleCamera();
    GBox box(Vector3D(-1, -0.5, -3), Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 2));
    GRect r = p.onScreenRect(box);
    // The starting values lie at the ends of the pixel range or beyond, so the first vertex
    // replaces them or equals them.
    int32_t minX = 1 << 30, minY = 1 << 30, maxX = -(1 << 30), maxY = -(1 << 30);
    for (int v = 0; v < 8; ++v)
    {
        GPoint g = p.getPixel(box.get_vertex(v));
        minX = std::min(minX, g.x), maxX = std::max(maxX, g.x);
        minY = std::min(minY, g.y), maxY = std::max(maxY, g.y);
    }
    EXPECT_EQ(r, GRect().set(minX, minY, maxX, maxY));
    EXPECT_EQ(r.left(), 75); // (-1, y, -1): x -0.5 on the view plane
    // Wholly on the eye's side of the view plane: nothing.
    GRect none = p.onScreenRect(
        GBox(Vector3D(-1, -1, 0.2), Vector3D(2, 0, 0), Vector3D(0, 2, 0), Vector3D(0, 0, 0.5)));
    EXPECT_TRUE(none.isEmpty());
    // The empty result is a rectangle turned inside out, its left and top at the upper pixel limit
    // and its right and bottom at the lower one, so code using it must test for emptiness first.
    EXPECT_EQ(none, GRect().set(1073741823, 1073741823, -1073741824, -1073741824));
    // Crossing the plane: the part behind it is cut at the plane.
    GRect cut = p.onScreenRect(
        GBox(Vector3D(0, 0, -1), Vector3D(1, 0, 0), Vector3D(0, 0.5, 0), Vector3D(0, 0, 1.5)));
    // Without the cut, the corner (1, 0.5, 0.5), only half a unit from the eye, would project to
    // (200, 0) and make the rectangle far too large.
    EXPECT_EQ(cut, GRect().set(100, 25, 150, 50)); // (1, 0.5, 0) on the plane: 150, 25
}

TEST(ProjectorStreams, RecordAndTruncation)
{
    Projector p = ExampleCamera();
    GClippingVolume extra;
    extra.add_halfspace(Vector3D(0, 0, -6), Vector3D(0, 0, 1));
    p.additional_clipping(extra);
    // The flag has no effect on a perspective view, yet it must survive the stream.
    p.cut_in_parallel_projection(true);
    p.setLocalCSMatrix(Matrix3D::shift(Vector3D(5, 5, 5))); // not stored

    ompstream os;
    os << p;
    Bytes bytes = BytesOf(os);
    ompstream infoOnly;
    infoOnly << p.getProjectorInfo();
    Bytes info = BytesOf(infoOnly);
    // A hard stop, because the comparison below reads info.size() bytes from the second byte on
    // and must not run past the end.
    ASSERT_GT(bytes.size(), info.size() + 2);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_TRUE(std::equal(info.begin(), info.end(), bytes.begin() + 1));
    EXPECT_EQ(bytes.back(), 1); // the cut flag

    impstream is(bytes.data(), long(bytes.size()));
    CountingProjector back;
    is >> back;
    EXPECT_EQ(back.additional_clipping().getCount(), 1);
    EXPECT_TRUE(back.cut_in_parallel_projection());
    EXPECT_EQ(back.get_resolution(), GPoint(200, 100));
    EXPECT_EQ(back.getPixel(Vector3D(1, 0, -1)), GPoint(125, 50)); // world coordinates again
    // The volume itself is rebuilt after reading: five half-spaces of the perspective view and the
    // one extra.
    EXPECT_EQ(back.clipping_volume().getCount(), 6);
    EXPECT_GE(back.location, 1);

    ExpectEveryTruncationRefused(bytes,
                                 [](ipstream& in)
                                 {
                                     // A new projector for each call keeps the state left by one
                                     // failed read out of the next.
                                     Projector t;
                                     in >> t;
                                 });
}
