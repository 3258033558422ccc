// The old spot class in the view ports: its symbol as the segments it draws
// (the cross at the eye, the hot-spot and outer cones, the line to the
// target) in the selector's colours, the hoop, the hit test at the eye and
// the mouse shapes of its regimes.
#include "scene3d/lights/SpotLightSource3D.h"
#include "scene3d/lights/tests/SegmentRecorder.h"

#include "gui/dialogs/GMenu.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace lighttest;
using scenetest::Distance;

namespace
{
struct SpotSymbolDestroy
{
    void operator()(SpotLightSource3D* o) const
    {
        GStreamable::destroy(static_cast<Projector_Manager*>(o));
    }
};
using SpotPtr = std::unique_ptr<SpotLightSource3D, SpotSymbolDestroy>;

/// A spot along -z above (16, 12), inside the views, whose eye is
/// `distance` from its target.
SpotPtr MakeSpot(double cone, double hotspot, double distance)
{
    const Vector3D target(16, 12, 0);
    SpotPtr l(new SpotLightSource3D(Vector3D(16, 12, 10), target, RGB_Color(255, 255, 255), 1.0,
                                    cone, cone - hotspot, 100.0, 0.0, 0.1, 0.0));
    // Along the axis: the eye follows the centre, the direction stays.
    const Vector3D axis = (target - l->get_center()).normalized();
    l->set_center(l->get_center() + ((target - l->get_eye()).length() - distance) * axis);
    l->InitRunTime();
    return l;
}

/// Colour k for key k, or nothing for the keys from `refused` on.
class KeyColors : public ObjectSelector
{
public:
    explicit KeyColors(int refused = 3) : refused(refused) { Install(this); }
    ~KeyColors() override { Install(nullptr); }
    bool get_color(RGB_Color& out, G3D_Object*, int key) override
    {
        out = Color(key);
        return key < refused;
    }
    static RGB_Color Color(int key) { return RGB_Color(uint8_t(10 + key), 0, 0); }
    int refused;
};

/// The 32 circle lines and 4 apex lines of one cone from `first`.
void ExpectCone(const std::vector<Segment>& lines, size_t first, const Vector3D& E,
                const Vector3D& T, double radius, const RGB_Color& color)
{
    const Vector3D axis = (T - E).normalized();
    for (size_t i = first; i < first + 36; ++i)
        EXPECT_EQ(lines[i].color, color) << i;
    for (size_t i = first; i < first + 32; ++i)
        for (const Vector3D& p : {lines[i].a, lines[i].b})
        {
            EXPECT_NEAR(Distance(p, T), radius, 1e-9) << i;
            EXPECT_NEAR((p - T) & axis, 0.0, 1e-9) << i;
        }
    // Closed: from the last point to the first, then each to the next.
    for (size_t i = first; i + 1 < first + 32; ++i)
        EXPECT_LT(Distance(lines[i].b, lines[i + 1].a), 1e-12) << i;
    EXPECT_LT(Distance(lines[first + 31].b, lines[first].a), 1e-12);
    // The points step by 0.19634375, so the closing gap is a little wider.
    const Vector3D p31 = lines[first].a - T, p0 = lines[first].b - T;
    EXPECT_NEAR(std::acos((p31 & p0) / (radius * radius)), 2 * M_PI - 31 * 0.19634375, 1e-6);
    for (size_t i = first + 32; i < first + 36; ++i)
    {
        EXPECT_LT(Distance(lines[i].a, E), 1e-9) << i;
        EXPECT_NEAR(Distance(lines[i].b, T), radius, 1e-9) << i;
    }
    // To the points 0, 8, 16 and 24: eight steps apart.
    for (size_t i = first + 32; i < first + 35; ++i)
        EXPECT_NEAR((lines[i].b - T) & (lines[i + 1].b - T),
                    radius * radius * std::cos(8 * 0.19634375), 1e-12)
            << i;
}
} // namespace

TEST(OldSpotSymbol, CrossConesAndLineInTheSelectorsColours)
{
    // Cone 45° (full 90°) at distance 1: radius 1; the hot spot 0.3 at 2 × 0.3.
    SpotPtr l = MakeSpot(M_PI / 4, 0.3, 1.0);
    KeyColors colors;
    const struct
    {
        const char* what;
        double pixel;
        float focus;
        Vector3D shift; // of the light's frame in the view
        bool cross;
        double half; // of the cross: 4 pixels, 1.1 times as large 1 before a window at 10
    } views[] = {
        {"parallel", 0.5, 0.0f, {0, 0, 0}, true, 2.0},
        {"perspective", 0.5, 10.0f, {0, 0, 0}, true, 2.2},
        {"eye out of the view", 0.5, 0.0f, {1000, 0, 0}, false, 0.0},
    };
    for (const auto& v : views)
    {
        SegmentRecorder r(v.pixel, v.focus);
        if (v.focus > 0)
        {
            ProjectorInfo info = View(v.pixel, v.focus);
            info.setEyePosition(Vector3D(W * v.pixel / 2, -H * v.pixel / 2, v.focus));
            r.setProjectorInfo(info);
        }
        r.setLocalCSMatrix(Matrix3D::shift(v.shift) * l->make_global());
        ASSERT_EQ(r.clipping_volume().contains(l->get_local_eye()), v.cross) << v.what;
        l->draw(r, RendererType::Skeleton);
        const Vector3D E = v.shift + l->get_eye(), T = v.shift + l->get_target();
        ASSERT_NEAR(Distance(E, T), 1.0, 1e-9) << v.what;
        const size_t cross = v.cross ? 2 : 0;
        ASSERT_EQ(r.lines.size(), cross + 2 * (32 + 4) + 1) << v.what;
        if (v.cross)
        {
            // Diagonals of a square of 8 pixels at the eye, in the view plane.
            for (size_t i = 0; i < 2; ++i)
            {
                const Segment& s = r.lines[i];
                EXPECT_EQ(s.color, KeyColors::Color(0)) << v.what;
                EXPECT_LT(Distance((s.a + s.b) / 2, E), 1e-9) << v.what;
                EXPECT_NEAR(Distance(s.a, s.b), 2 * std::sqrt(2.0) * v.half, 1e-9) << v.what;
                EXPECT_NEAR(s.b.z - s.a.z, 0.0, 1e-9) << v.what;
            }
            EXPECT_NEAR((r.lines[0].b - r.lines[0].a) & (r.lines[1].b - r.lines[1].a), 0.0, 1e-9);
        }
        ExpectCone(r.lines, cross, E, T, std::tan(0.3), KeyColors::Color(2));
        // The outer cone is the field of view, kept in single precision.
        const double outer = std::tan(double(l->get_raster_angle()) / 2);
        EXPECT_NEAR(outer, 1.0, 1e-7);
        ExpectCone(r.lines, cross + 36, E, T, outer, KeyColors::Color(1));
        const Segment& line = r.lines.back();
        EXPECT_LT(Distance(line.a, E), 1e-9) << v.what;
        EXPECT_LT(Distance(line.b, T), 1e-9) << v.what;
        EXPECT_EQ(line.color, KeyColors::Color(1)) << v.what;
    }

    // Nothing for the shaded types, nor without the colour of key 0; the
    // cones of keys 1 and 2 only with their colours.
    for (RendererType type :
         {RendererType::OpenGL, RendererType::SoftwareVertex, RendererType::SoftwarePixel})
    {
        SegmentRecorder none;
        l->draw(none, type);
        EXPECT_TRUE(none.lines.empty()) << int(type);
    }
    const struct
    {
        int refused;
        size_t lines;
    } keys[] = {{0, 0}, {1, 2}, {2, 2 + 36 + 1}, {3, 2 + 2 * 36 + 1}};
    for (const auto& k : keys)
    {
        colors.refused = k.refused;
        SegmentRecorder r;
        l->draw(r, RendererType::BoundingBoxes);
        EXPECT_EQ(r.lines.size(), k.lines) << k.refused;
    }
}

TEST(OldSpotSymbol, HoopIsACircleOfTheRadiusVector)
{
    // b of length 2 and a longer c across it: a circle of radius 2 around
    // the centre, in the plane across c, starting at the centre + b.
    const Vector3D center(1, 2, 3), b(0, 2, 0), c(0, 0, 5);
    SegmentRecorder r;
    SpotLightSource3D::draw_hoop(r, center, b, c, RGB_Color(1, 2, 3));
    ASSERT_EQ(r.lines.size(), 32u);
    for (const Segment& s : r.lines)
        for (const Vector3D& p : {s.a, s.b})
        {
            EXPECT_NEAR(Distance(p, center), 2.0, 1e-12);
            EXPECT_NEAR(p.z, 3.0, 1e-12);
        }
    EXPECT_LT(Distance(r.lines[0].b, center + b), 1e-12);
    EXPECT_NEAR(Distance(r.lines[1].a, r.lines[1].b), 2 * 2 * std::sin(M_PI / 32), 1e-12);
    // No plane: nothing.
    SegmentRecorder none;
    SpotLightSource3D::draw_hoop(none, center, b, b, RGB_Color(1, 2, 3));
    SpotLightSource3D::draw_hoop(none, center, Vector3D(), c, RGB_Color(1, 2, 3));
    EXPECT_TRUE(none.lines.empty());
}

TEST(OldSpotSymbol, HitWithinSixPixelsOfTheEye)
{
    SpotPtr l = MakeSpot(0.5, 0.3, 5.0);
    Projector p;
    p.setProjectorInfo(View(0.5));
    p.setLocalCSMatrix(l->make_global());
    const GPoint eye = p.Point(l->get_local_eye());
    const struct
    {
        int dx, dy;
        bool hit;
    } cases[] = {
        {0, 0, true},  {5, 0, true},  {0, -5, true},   {3, 2, true},
        {6, 0, false}, {0, 6, false}, {-3, -3, false}, {4, -2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(l->in(p, GPoint(eye.x + c.dx, eye.y + c.dy)), c.hit) << c.dx << " " << c.dy;
}

TEST(OldSpotSymbol, MouseShapesOfTheRegimes)
{
    SpotPtr l = MakeSpot(0.5, 0.3, 5.0);
    const struct
    {
        unsigned long regime;
        int shape;
    } cases[] = {
        {SpotLightSource3D::RegimeHotspot, 5},
        {SpotLightSource3D::RegimeFalloff, 5},
        {Projector_Manager::RegimeDolly, 5},
        {Projector_Manager::RegimeMove, 3},
    };
    for (const auto& c : cases)
    {
        l->set_regime(c.regime);
        GEvent e;
        e.what = GEvent::evMouseMove;
        l->mouse_ran_round(e);
        EXPECT_EQ(e.cursorOwner, l.get()) << c.regime;
        EXPECT_EQ(e.cursor, static_cast<void*>(HICON(*G3D_Object::GetGCursor(c.shape))))
            << c.regime;
    }
    l->set_regime(Projector_Manager::RegimeMove);
}
