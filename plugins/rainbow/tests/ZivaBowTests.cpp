// The rainbow: its parameters and gradient, the opacity and colour of every
// point of the board against a transcription of the rule written here, its
// drawing into a renderer, its turn towards the camera and its records.
#include "plugins/rainbow/ZivaBow.h"

#include "animation/GDoubleAnimation.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "math/Matrix3D.h"
#include "math/ViewportRecords.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace scenetest;

namespace
{
constexpr double kBowTestPi = 3.14159265358979323846;

struct Bow : Tree<ZivaBow>
{
};

/// The board's local point (from its left and upper edges) at distance d
/// from the bow's centre and at `degrees` along the arc.
void BowPoint(const ZivaBow& bow, double d, double degrees, double& x, double& y)
{
    const double a = degrees * kBowTestPi / 180;
    x = bow.get_radius() + d * std::cos(a);
    y = 2 * bow.get_radius() - d * std::sin(a);
}

/// The opacity byte at the band's middle, written from the rule as the
/// user sees it: along the arc the opacity climbs in a straight line from
/// 1 at the start to T at the end of the start fade, and falls in a
/// straight line from T to 1 over the end fade; the end fade is kept whole
/// and eats into the start fade when both do not fit.
int ExpectedMiddleOpacity(double T, double start, double stop, double fs, double fe, double at)
{
    const double top = T * 255;
    const double arc = stop - start;
    const double startFade = fs + fe > arc ? std::max(arc - fe, 0.0) : fs;
    if (fe > 0 && at > stop - fe && at < stop)
        return int(1 + (top - 1) * (stop - at) / fe);
    if (startFade > 0 && at > start && at < start + startFade)
        return int(1 + (top - 1) * (at - start) / startFade);
    return int(top);
}

/// A parallel view from the `eye` side along -eye with the given up,
/// `side` scene units across `pixels` pixels.
ProjectorInfo BowView(const Vector3D& eye, const Vector3D& up, double side, int pixels)
{
    GViewportInfo v(GViewportPlaneInfo(eye * 10, -eye, up),
                    GViewportWindowInfo(Vector2D(-side / 2, -side / 2), Vector2D(side, side)), 0,
                    0.0f);
    v.setEyePosition(Vector3D(0, 0, -1));
    return ProjectorInfo(v, GPoint(pixels, pixels));
}
} // namespace

TEST(RainbowParameters, DefaultsAndDegreesKeptInRadians)
{
    Bow bow;
    EXPECT_EQ(bow.get_radius(), 200);
    EXPECT_EQ(bow.get_width(), 30);
    EXPECT_NEAR(bow.get_start_angle(), 0, 1e-12);
    EXPECT_NEAR(bow.get_stop_angle(), 180, 1e-12);
    EXPECT_EQ(bow.get_start_fade(), 0);
    EXPECT_EQ(bow.get_end_fade(), 0);
    EXPECT_EQ(bow.get_transparency(), 0.8);
    EXPECT_EQ(bow.get_border_transparency_coeff(), 0.2);
    EXPECT_EQ(bow.get_destination(), 700);
    EXPECT_FALSE(bow.fixed_destination());
    EXPECT_EQ(bow.get_facing_mode(), 1);
    EXPECT_FALSE(bow.get_apply_shaders());
    EXPECT_TRUE(bow.getTransparent());
    EXPECT_EQ(bow.FlipBoard::get_width(), 400);
    EXPECT_EQ(bow.get_height(), 400);
    bow.set_radius(50);
    EXPECT_EQ(bow.FlipBoard::get_width(), 100);
    EXPECT_EQ(bow.get_height(), 100);
    bow.set_start_angle(90);
    EXPECT_NEAR(bow.get_start_angle(), 90, 1e-12);
}

TEST(RainbowGradient, SwappingMirrorsTheStopsAndTwiceRestoresThem)
{
    Bow bow;
    const OrderedColorCollection before = bow.gradient();
    bow.swap_gradient_colors();
    struct Stop
    {
        double position;
        RGB_Color color;
    } const mirrored[] = {{0, RGB_Color(254, 148, 146)},
                          {12.0 / 49, RGB_Color(237, 242, 130)},
                          {29.0 / 49, RGB_Color(115, 223, 129)},
                          {43.0 / 49, RGB_Color(101, 137, 220)},
                          {1, RGB_Color(117, 72, 176)}};
    const OrderedColorCollection& g = bow.gradient();
    ASSERT_EQ(g.getCount(), 5);
    for (long i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(g.at(i)->position, mirrored[i].position, 1e-12) << i;
        EXPECT_EQ(g.at(i)->color, mirrored[i].color) << i;
    }
    bow.swap_gradient_colors();
    ASSERT_EQ(bow.gradient().getCount(), 5);
    for (long i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(bow.gradient().at(i)->position, before.at(i)->position, 1e-12);
        EXPECT_EQ(bow.gradient().at(i)->color, before.at(i)->color);
    }
}

TEST(RainbowSampling, DefaultBowOpacityAndColoursAcrossTheBand)
{
    Bow bow;
    double x = 0, y = 0;
    // The band's middle, straight up: the body's opacity 0.8 x 255.
    BowPoint(bow, 185, 90, x, y);
    EXPECT_EQ(bow.compute_local_sample(x, y).opacity, 204);
    // Just inside either edge the border factor 0.2 leaves about 40.
    for (double d : {170.0 + 1e-6, 200.0 - 1e-6})
    {
        BowPoint(bow, d, 60, x, y);
        const ZivaBowSample s = bow.compute_local_sample(x, y);
        EXPECT_NEAR(s.opacity, 40, 1) << d;
    }
    // Violet inside, red outside.
    BowPoint(bow, 170.0 + 1e-9, 45, x, y);
    EXPECT_EQ(bow.compute_local_sample(x, y).color, RGB_Color(117, 72, 176));
    BowPoint(bow, 200.0 - 1e-9, 45, x, y);
    EXPECT_EQ(bow.compute_local_sample(x, y).color, RGB_Color(254, 148, 146));
    // Half way between the blue and green stops the colour is their mean.
    const double t = (6.0 / 49 + 20.0 / 49) / 2;
    BowPoint(bow, 170 + 30 * t, 45, x, y);
    const RGB_Color mid = bow.compute_local_sample(x, y).color;
    EXPECT_NEAR(mid.red, (101 + 115) / 2.0, 1);
    EXPECT_NEAR(mid.green, (137 + 223) / 2.0, 1);
    EXPECT_NEAR(mid.blue, (220 + 129) / 2.0, 1);
    // On the edges themselves, and beyond them, nothing.
    for (double d : {170.0, 200.0, 100.0, 250.0})
    {
        BowPoint(bow, d, 90, x, y);
        const ZivaBowSample s = bow.compute_local_sample(x, y);
        EXPECT_EQ(s.opacity, 0) << d;
        EXPECT_EQ(s.color, RGB_Color()) << d;
    }
    // The virtual picture's middle column, 185 of its 400 units up.
    const ZivaBowSample picture = bow.compute_picture_sample(
        ZivaBow::kVirtualPictureSide / 2, ZivaBow::kVirtualPictureSide / 400 * 185);
    EXPECT_EQ(picture.opacity, 204);
}

TEST(RainbowSampling, FadesAndAngleRangeFollowTheRule)
{
    struct Case
    {
        double start, stop, fs, fe, at;
    } const cases[] = {
        {0, 180, 30, 30, 15},   {0, 180, 30, 30, 90},   {0, 180, 30, 30, 165},
        {0, 180, 120, 120, 30}, {0, 180, 120, 120, 90}, {0, 180, 120, 120, 170},
        {0, 180, 0, 45, 150},   {30, 150, 0, 0, 90},    {30, 150, 20, 0, 35},
        {30, 150, 0, 0, 20},    {30, 150, 0, 0, 160},   {0, 180, 200, 0, 45},
        {10, 90, 50, 50, 40},   {10, 90, 50, 50, 80},
    };
    for (const Case& c : cases)
    {
        Bow bow;
        bow.set_start_angle(c.start);
        bow.set_stop_angle(c.stop);
        bow.set_start_fade(c.fs);
        bow.set_end_fade(c.fe);
        double x = 0, y = 0;
        BowPoint(bow, 185, c.at, x, y);
        const ZivaBowSample s = bow.compute_local_sample(x, y);
        const bool inside = c.at > c.start && c.at < c.stop;
        const int want = inside ? ExpectedMiddleOpacity(0.8, c.start, c.stop, c.fs, c.fe, c.at) : 0;
        EXPECT_NEAR(s.opacity, want, 1)
            << c.start << "-" << c.stop << " fades " << c.fs << "/" << c.fe << " at " << c.at;
        EXPECT_EQ(s.color != RGB_Color(), inside) << c.at;
    }
}

TEST(RainbowSampling, EmptyRangesAndGradientGapsDrawNothing)
{
    struct Case
    {
        const char* what;
        double start, stop, width;
    } const cases[] = {
        {"start after stop", 120, 60, 30},
        {"start at stop", 90, 90, 30},
        {"no width", 0, 180, 0},
        {"negative width", 0, 180, -30},
    };
    for (const Case& c : cases)
    {
        Bow bow;
        bow.set_start_angle(c.start);
        bow.set_stop_angle(c.stop);
        bow.set_width(c.width);
        for (int i = 0; i <= 80; ++i)
            for (int j = 0; j <= 80; ++j)
            {
                const ZivaBowSample s = bow.compute_local_sample(i * 5.0, j * 5.0);
                ASSERT_EQ(s.opacity, 0) << c.what << " " << i << "," << j;
                ASSERT_EQ(s.color, RGB_Color()) << c.what;
            }
    }
    // A gradient that stops half way across: the outer half gets no colour.
    Bow bow;
    bow.gradient().free_all();
    bow.gradient().insert(new OrderedColor(RGB_Color(10, 20, 30), 0));
    bow.gradient().insert(new OrderedColor(RGB_Color(30, 40, 50), 0.5));
    EXPECT_EQ(bow.band_color(7.5), RGB_Color(20, 30, 40));
    EXPECT_EQ(bow.band_color(20), RGB_Color());
}

TEST(RainbowDrawing, OnlyTheBandReachesTheRenderer)
{
    Bow bow;
    bow.set_radius(1);
    bow.set_width(0.3);
    constexpr int kSide = 64;
    rendertest::TestRenderer r(kSide, kSide);
    r.setProjectorInfo(rendertest::PixelAlignedView(kSide, kSide));
    // The board's width along the pixel rows, its height up the screen,
    // 16 pixels to a unit, its foot's middle at pixel (32, 48).
    r.setLocalCSMatrix(Matrix3D(0, 16, 0, 32, 0, 0, -16, 48, -1, 0, 0, 10, 0, 0, 0, 1));
    bow.draw(r, RendererType::SoftwarePixel);
    const auto points = r.sink().of(rendertest::SinkRecord::Point);
    ASSERT_GT(points.size(), 100u);
    int body = 0;
    for (const auto& p : points)
    {
        // Each sample put is a coloured, partly opaque point of the band.
        EXPECT_GT(p.sample.opacity, 0) << p.x << "," << p.y;
        EXPECT_LE(p.sample.opacity, 0.8f + 1e-6f);
        EXPECT_FALSE(p.sample.color.red == 0 && p.sample.color.green == 0 &&
                     p.sample.color.blue == 0);
        if (std::abs(p.sample.opacity - 204 / 255.0f) < 0.02f)
            ++body;
    }
    EXPECT_GT(body, 0);
}

TEST(RainbowDrawing, TurnsToTheCameraAndStandsOnTheHorizon)
{
    // A camera without roll turns the bow as the board's facing turns it.
    for (const Vector3D& eye :
         {Vector3D(1, 0, 0), Vector3D(0, -1, 0.3).normalized(), Vector3D(-1, 1, -0.2).normalized()})
    {
        Bow bow;
        rendertest::TestRenderer r(32, 32);
        r.setProjectorInfo(BowView(eye, Vector3D(0, 0, 1), 4, 32));
        EXPECT_LT(MaxDifference(bow.getAddMatrix(r), bow.FlipBoard::getAddMatrix(r)), 1e-9);
    }
    // A camera rolled 10 degrees: the bow's horizontal axis stays level and
    // its face still looks at the camera.
    const double roll = 10 * kBowTestPi / 180;
    Bow bow;
    rendertest::TestRenderer r(32, 32);
    r.setProjectorInfo(
        BowView(Vector3D(1, 0, 0), Vector3D(0, -std::sin(roll), std::cos(roll)), 4, 32));
    const Matrix3D m = bow.getAddMatrix(r);
    const Vector3D across = m & Vector3D(0, 1, 0);
    EXPECT_NEAR(across.z, 0, 1e-9);
    EXPECT_LT(Distance(m & Vector3D(1, 0, 0), Vector3D(1, 0, 0)), 1e-9);
    EXPECT_LT(Distance(m * bow.get_center(), bow.get_center()), 1e-9);
}

namespace
{
/// The points a drawing of the bow puts, in the order it puts them.
std::vector<rendertest::SinkRecord> BowDrawing(ZivaBow& bow, const ProjectorInfo& view)
{
    rendertest::TestRenderer r(64, 48);
    r.setProjectorInfo(view);
    bow.draw(r, RendererType::SoftwarePixel);
    return r.sink().of(rendertest::SinkRecord::Point);
}

bool SameDrawing(const std::vector<rendertest::SinkRecord>& a,
                 const std::vector<rendertest::SinkRecord>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y ||
            std::abs(a[i].sample.depth - b[i].sample.depth) > 1e-3f ||
            std::abs(a[i].sample.opacity - b[i].sample.opacity) > 1e-4f)
            return false;
    return true;
}
} // namespace

TEST(RainbowDrawing, FixedDestinationMovesTheBowAlongThePerspectiveView)
{
    // 500 in front of the bow, looking along +x.
    const CameraParameters_Info camera(Vector3D(-500, 0, 50), Vector3D(1, 0, 0), Vector3D(0, 0, 1),
                                       48.0f, float(2 * std::atan(0.5)));
    const ProjectorInfo perspective(camera.convert_to_viewport_info(GPoint(64, 48)),
                                    GPoint(64, 48));
    Bow bow;
    bow.set_radius(100);
    bow.set_width(40);
    const auto free = BowDrawing(bow, perspective);
    ASSERT_GT(free.size(), 50u);
    rendertest::TestRenderer r(64, 48);
    r.setProjectorInfo(perspective);
    const double depth = r.getWorldDepth(bow.make_global() * bow.get_center());
    bow.set_fixed_destination(true);
    // At the depth it has, the bow is drawn as it was.
    bow.set_destination(depth);
    EXPECT_TRUE(SameDrawing(BowDrawing(bow, perspective), free));
    // Twice as deep it is drawn smaller and further.
    bow.set_destination(2 * depth);
    const auto far = BowDrawing(bow, perspective);
    ASSERT_FALSE(far.empty());
    EXPECT_LT(far.size(), free.size() / 2);
    EXPECT_GT(far[0].sample.depth, free[0].sample.depth);
    // A parallel view is not moved.
    auto parallel = [&]
    {
        rendertest::TestRenderer p(64, 64);
        p.setProjectorInfo(rendertest::PixelAlignedView(64, 64));
        p.setLocalCSMatrix(Matrix3D(0, 0.1, 0, 32, 0, 0, -0.1, 48, -1, 0, 0, 10, 0, 0, 0, 1));
        bow.draw(p, RendererType::SoftwarePixel);
        return p.sink().of(rendertest::SinkRecord::Point);
    };
    bow.set_fixed_destination(false);
    const auto flat = parallel();
    ASSERT_FALSE(flat.empty());
    bow.set_fixed_destination(true);
    EXPECT_TRUE(SameDrawing(parallel(), flat));
}

TEST(RainbowRecords, RoundTripScaledAndOlderVersions)
{
    Bow bow;
    bow.set_radius(120);
    bow.set_width(12);
    bow.set_start_angle(20);
    bow.set_stop_angle(150);
    bow.set_start_fade(10);
    bow.set_end_fade(25);
    bow.set_transparency(0.6);
    bow.set_destination(850);
    bow.set_fixed_destination(true);
    bow.set_border_transparency_coeff(0.35);
    bow.swap_gradient_colors();
    bow.setTransparent(false);
    const std::string bytes = WriteRecord(bow);
    ZivaBow* back = ReadRecord<ZivaBow>(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(WriteRecord(*back), bytes);
    EXPECT_EQ(back->get_radius(), 120);
    EXPECT_NEAR(back->get_stop_angle(), 150, 1e-9);
    EXPECT_EQ(back->get_border_transparency_coeff(), 0.35);
    EXPECT_TRUE(back->fixed_destination());
    EXPECT_TRUE(back->gradient() == bow.gradient());
    // Read back, a rainbow is always a transparent board.
    EXPECT_TRUE(back->getTransparent());
    back->shut_down();
    GStreamable::destroy(back);

    // Read where the internal unit is ten times the file's: the lengths
    // scale, the angles and factors do not.
    {
        GSUSInfo::SUSInfo saved;
        GSUSInfo::GetInfo(saved);
        const double before = GSUSInfo::InputScale();
        GSUSInfo::SetInfo(saved.unit, saved.ratio * 10, saved.convert);
        GSUSInfo::InputScale(1.0);
        const double scale = GSUSInfo::InputScale();
        ZivaBow* scaled = ReadRecord<ZivaBow>(bytes);
        GSUSInfo::SetInfo(saved);
        GSUSInfo::InputScale(before * GSUSInfo::Scale());
        ASSERT_NE(scale, 1.0);
        ASSERT_NE(scaled, nullptr);
        EXPECT_DOUBLE_EQ(scaled->get_radius(), 120 * scale);
        EXPECT_DOUBLE_EQ(scaled->get_width(), 12 * scale);
        EXPECT_DOUBLE_EQ(scaled->get_destination(), 850 * scale);
        EXPECT_NEAR(scaled->get_start_angle(), 20, 1e-9);
        EXPECT_EQ(scaled->get_transparency(), 0.6);
        EXPECT_EQ(scaled->get_border_transparency_coeff(), 0.35);
        scaled->shut_down();
        GStreamable::destroy(scaled);
    }

    // Version 0 ends before the border factor and its track, as long as a
    // factor and an empty track: 0.2 is kept.
    std::string tail;
    {
        ompstream os;
        GDoubleAnimationTrack empty;
        os << 0.35 << empty;
        tail.assign(os.buffer(), size_t(os.length()));
    }
    ompstream body;
    bow.write(body);
    std::string v0(body.buffer(), size_t(body.length()));
    ASSERT_GT(v0.size(), tail.size());
    v0.resize(v0.size() - tail.size());
    v0[0] = 0;
    {
        Bow old;
        old.set_border_transparency_coeff(0.9);
        impstream is(v0.data(), long(v0.size()));
        old.read(is);
        EXPECT_EQ(old.get_border_transparency_coeff(), 0.2);
        EXPECT_EQ(old.get_radius(), 120);
    }

    // A later version, or a record cut short, is refused with the stream
    // error.
    {
        std::string later(body.buffer(), size_t(body.length()));
        later[0] = char(ZivaBow::version + 1);
        Bow target;
        impstream is(later.data(), long(later.size()));
        EXPECT_THROW(target.read(is), InvalidPStream_Exception);
    }
    {
        std::string cut(body.buffer(), size_t(body.length()) - 20);
        Bow target;
        impstream is(cut.data(), long(cut.size()));
        EXPECT_THROW(target.read(is), InvalidPStream_Exception);
    }
}

TEST(RainbowNames, NumberedFromTheClassName)
{
    Tree<G3D_Scene> scene;
    G3D_Object::SetScene(&scene);
    auto* first = new ZivaBow;
    EXPECT_STREQ(first->get_label(), "ZivaBow_0");
    scene.insert(first);
    Bow second;
    EXPECT_STREQ(second.get_label(), "ZivaBow_1");
    G3D_Object::SetScene(nullptr);
}
