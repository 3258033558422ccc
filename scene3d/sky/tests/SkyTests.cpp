// The sky: its gradient, clouds and stars against models written here, in
// strips on several threads, and every stored version of its stream.

#include "scene3d/shaders/NewNoiseData.h"
#include "scene3d/shaders/NoiseFunction.h"
#include "scene3d/sky/NewSkyWithClouds.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "render/ABE_Stock.h"
#include "render/A_Buffer.h"
#include "render/Fog.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/GRendererInputOutput.h"
#include "render/RenderingQueue.h"
#include "render/Z_Buffer.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/viewbase/GForkRendering.h"

#include "scene3d/tests/StoredFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using rendertest::RecordingSink;

namespace
{
// Draws a sky into in-memory canvases and compares the pixels with a gradient and cloud model
// computed here, or with a second drawing that must give the same picture. View builders supply
// the projection, and the canvases wrap a recording sink, an A-buffer or a depth buffer and attach
// it to a renderer for as long as they live. The stream tests write records item by item, read
// them into a new sky and check its getters. The fog test works through the process-wide
// atmosphere, so its filters affect whatever is drawn while they are inserted.
class PlainRenderer : public GRenderer
{
};

/// A perspective view from (0, 0, height) looking along +y, pitched up and
/// rolled about its direction (rows then cross the horizon).
ProjectorInfo RolledView(int w, int h, double height, double pitch, double roll)
{
    // At roll 0 the up vector is `level`, which is dir turned a quarter turn upwards in the y-z
    // plane. Roll mixes in the x axis, and as both are unit vectors at right angles to dir, up
    // stays a unit vector at right angles to it too.
    const Vector3D dir(0, std::cos(pitch), std::sin(pitch));
    const Vector3D level(0, -std::sin(pitch), std::cos(pitch)), side(1, 0, 0);
    const Vector3D up = level * std::cos(roll) + side * std::sin(roll);
    // The window is 2·tan(0.5) high at distance 1 from the eye, so the picture spans 1 radian
    // vertically. The width is scaled by w / h to keep pixels square: 64 x 48 gives a window of
    // about 1.457 x 1.093, or 0.023 per pixel.
    const double f = 1.0, half = std::tan(0.5) * f;
    GViewportInfo v(
        GViewportPlaneInfo(Vector3D(0, 0, height) + dir * f, dir * -1.0, up),
        GViewportWindowInfo(Vector2D(-half * w / h, -half), Vector2D(2 * half * w / h, 2 * half)),
        1, float(f));
    return ProjectorInfo(v, GPoint(w, h));
}

/// The same, level.
ProjectorInfo LevelView(int w, int h, double height, double pitch = 0.0)
{
    return RolledView(w, h, height, pitch, 0.0);
}

// One renderer writing into its own sink, for the whole picture or for a strip of it. The renderer
// keeps the address of `sink`, so a Canvas must stay where it was built.
struct Canvas
{
    PlainRenderer r;
    RecordingSink sink;
    // A negative width means the whole picture, and `start` is then ignored. Otherwise the sink is
    // only `width` columns wide, and at() counts x from the strip's own left edge.
    Canvas(const ProjectorInfo& whole, int start = 0, int width = -1)
        : sink(width < 0 ? whole.getXResolution() : width, whole.getYResolution())
    {
        // Only the working projection is narrowed to the strip. Both full projections below stay
        // those of the whole picture, so that anything placed by the whole view lands alike in
        // every strip.
        r.setProjectorInfo(width < 0 ? whole : GForkRendering::StripInfo(whole, start, width));
        r.set_full_projector_info(whole, GRenderer::PictureViewport);
        r.set_full_projector_info(whole, GRenderer::FullViewport);
        r.setIO(&sink, false);
    }
    // `sink` is declared after `r` and is therefore destroyed before it. Detaching it here keeps
    // the renderer from holding a dead sink while it is destroyed itself.
    ~Canvas() { r.setIO(nullptr, false); }
    RGB_Color at(int x, int y) { return sink.get_color(x, y); }
};

/// The weight and gradient colour of a direction, written out.
GFColor ModelGradient(const Vector3D& d, double horCos, double mix, const GFColor& horizon,
                      const GFColor& zenith, double& w)
{
    // The cosine of the angle from the vertical: 1 straight up, 0 at the horizon, negative below
    // it. Dividing by the length lets callers pass rays that are not normalized.
    const double a = d.z / d.length();
    double p = (a - horCos) / (1 - horCos);
    // With horCos 1 the division above is by zero: it gives minus infinity for a tilted ray, which
    // clamps to 0, and NaN straight up, which no clamp would catch. Both end as 0, the horizon.
    p = std::isnan(p) ? 0 : std::min(1.0, std::max(0.0, p));
    // The weight climbs from 0 to 1 while p goes from 0 to mix, and is a hard step when mix is 0.
    // With mix 0.15, p = 0.03 gives 0.2, and the smoothing below turns that into 0.04 · 2.6 =
    // 0.104.
    w = mix != 0 ? std::min(1.0, std::max(0.0, p / mix)) : (p > 0 ? 1 : 0);
    w = w * w * (3 - 2 * w);
    // Returning the horizon colour itself leaves no rounding from the mix, and the cloud model
    // uses the same limit to decide where no clouds are drawn.
    if (w <= 1e-12)
        return horizon;
    return GFColor(horizon.red * float(1 - w) + zenith.red * float(w),
                   horizon.green * float(1 - w) + zenith.green * float(w),
                   horizon.blue * float(1 - w) + zenith.blue * float(w));
}

/// A renderer over an A-buffer with its rings, a pixel of which may hold an
/// element before the sky is drawn.
struct BufferCanvas
{
    // `a` is declared before `r`, so it outlives the renderer whose output refers to it.
    A_Buffer a;
    PlainRenderer r;
    /// `occupied` a pixel, or none beyond the buffer.
    BufferCanvas(const ProjectorInfo& view, const GPoint& occupied = GPoint(-1, -1))
        : a(view.getXResolution(), view.getYResolution())
    {
        // The fill comes before the occupied pixel, which it would otherwise wipe out. The grey is
        // a colour no gradient here contains, so a pixel the sky failed to cover would stand out.
        a.FillBuffer(RGB_Color(9, 9, 9), A_Buffer::FarDepth);
        a.initCaches();
        a.PutPixel(occupied.x, occupied.y, 1.0f, RGB_Color(1, 2, 3));
        r.setProjectorInfo(view);
        r.set_full_projector_info(view, GRenderer::PictureViewport);
        r.set_full_projector_info(view, GRenderer::FullViewport);
        r.setIO(new GRendererABufferInputOutput(a), true);
    }
    // The output was handed over with `true`, unlike the member sink of Canvas, and is let go here
    // while the buffer it refers to still exists.
    ~BufferCanvas() { r.setIO(nullptr, false); }
};

/// A draw surface that keeps nothing.
class NoSurface : public Z_BufferDrawSurface
{
public:
    void put_pixel(long, long, const RGB_Color&) override {}
    void xor_pixel(long, long, const RGB_Color&) override {}
};

/// The same over a plain depth buffer, with a draw surface or without.
struct DepthCanvas
{
    Z_Buffer z;
    PlainRenderer r;
    DepthCanvas(const ProjectorInfo& view, const GPoint& occupied, float depth, bool surface)
        : z(view.getXResolution(), view.getYResolution(), AbstractImage::RGBAlpha)
    {
        z.FillBuffer(RGB_Color(9, 9, 9), Z_Buffer::EmptyDepth);
        z.PutPixel(occupied.x, occupied.y, depth, RGB_Color(1, 2, 3));
        // The surface discards what it is given, so its presence can change the way the sky is
        // drawn but not the pixels held in `z`.
        if (surface)
            z.set_draw_surface(new NoSurface, true);
        r.setProjectorInfo(view);
        r.set_full_projector_info(view, GRenderer::PictureViewport);
        r.set_full_projector_info(view, GRenderer::FullViewport);
        r.setIO(new GRendererZBufferInputOutput(z), true);
    }
    ~DepthCanvas() { r.setIO(nullptr, false); }
};

// Channels are compared on the 0 to 1 scale, so a tolerance of 1.01 / 255 admits one step of a
// byte channel and a little floating-point error.
bool Near(const RGB_Color& a, const GFColor& b, float tol)
{
    const GFColor fa(a);
    return std::fabs(fa.red - b.red) <= tol && std::fabs(fa.green - b.green) <= tol &&
           std::fabs(fa.blue - b.blue) <= tol;
}

std::vector<uint8_t> Bytes(GStreamable& s)
{
    ompstream os;
    s.write(os);
    const auto* b = reinterpret_cast<const uint8_t*>(os.buffer());
    return std::vector<uint8_t>(b, b + os.length());
}

// These have to equal the stops a new sky starts with, because several tests compare a sky whose
// colours they never set against them.
const RGB_Color kHorizon(100, 160, 220), kZenith(40, 60, 130);

// Still clouds over the plain sky of the gradient's stops (position, colour).
void ShowClouds(NewSkyWithClouds& sky, const std::vector<std::pair<double, RGB_Color>>& stops)
{
    // Without this the clouds could move between two drawings, and the tests here compare drawings
    // made one after the other.
    sky.get_clouds().set_use_global_time(false);
    sky.change_params(0.0f, 0.6f);
    // A new sky already has stops. They go first, or the gradient would be a blend of the old
    // stops and the given ones.
    sky.getSkyColorCollection().free_all();
    for (const auto& [position, color] : stops)
        sky.getSkyColorCollection().insert(new OrderedColor(color, position));
}
} // namespace

TEST(Sky, GradientOfALevelCameraMatchesTheModel)
{
    NewSkyWithClouds sky;
    EXPECT_TRUE(ShadowMaskCommon::IsTypeExcluded(NewSkyWithClouds::gMetaClass_));
    EXPECT_EQ(sky.Priority(), 0x3FFF);
    const int w = 64, h = 48;
    // The cases are a soft band above the horizon, a hard step at 0.1, and horCos 1, where the
    // weight is 0 for the whole picture.
    for (const auto& [horCos, mix] : {std::pair{0.0f, 0.15f}, {0.1f, 0.0f}, {1.0f, 0.15f}})
    {
        sky.change_params(horCos, mix);
        Canvas c(LevelView(w, h, 2.0));
        // This picture, clouds included, is overdrawn by the second drawing, and only that one is
        // compared. Any pixel the plain sky did not replace would still show the clouds and fail
        // the model.
        sky.draw(c.r, RendererType::SoftwareVertex);
        sky.set_draw_clouds_state(false);
        sky.draw(c.r, RendererType::SoftwarePixel);
        // Switched back on so that the next round again begins with a cloudy picture underneath.
        sky.set_draw_clouds_state(true);
        const Vector3D E = c.r.focusLocalPoint();
        // Confirms that row h / 2 looks along the horizon, which the exact check further down
        // takes for granted. One row is about 0.023 high on the view plane, so 0.05 allows roughly
        // two rows.
        ASSERT_NEAR((c.r.pixelToLocal((w - 1) / 2, h / 2) - E).z, 0.0, 0.05);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const Vector3D d = c.r.pixelToLocal(x, y) - E;
                double wt;
                const GFColor m = ModelGradient(d, horCos, mix, kHorizon, kZenith, wt);
                ASSERT_TRUE(Near(c.at(x, y), m, 1.01f / 255)) << x << " " << y;
                // At these pixels the weight is 0, so the horizon colour has to come out exactly,
                // with no rounding step allowed.
                if (y >= h / 2 || horCos == 1.0f)
                {
                    ASSERT_EQ(c.at(x, y), kHorizon) << x << " " << y;
                }
            }
    }
}

TEST(Sky, CloudsMatchTheModel)
{
    NewSkyWithClouds sky(1000.0f, 90.0f);
    sky.get_clouds().set_use_global_time(false);
    const int w = 96, h = 64;
    const ProjectorInfo view = LevelView(w, h, 5.0, 0.35);
    Canvas c(view);
    sky.draw(c.r, RendererType::SoftwareVertex);
    const Vector3D E = c.r.focusLocalPoint();
    // View coordinates have their origin on the ground, so adding R to z measures from the earth's
    // centre. The tile is the chord that the 90 degree angle cuts at the clouds' altitude: 2 ·
    // 1000 · sin 45° = 1414.2.
    const double R = 1e6, Rc = R + 1000.0, tile = 2 * 1000.0 * std::sin(M_PI / 4);
    int close = 0, total = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const Vector3D d = c.r.pixelToLocal(x, y) - E;
            double wt;
            const GFColor back = ModelGradient(d, 0.0, 0.15, kHorizon, kZenith, wt);
            GFColor want = GFColor(kHorizon);
            if (wt > 1e-12)
            {
                // The cloud sphere from the earth's centre, the plane above it.
                const Vector3D q = E + Vector3D(0, 0, R);
                const double qd = q & d, dd = d & d;
                // Solves |q + d·s| = Rc for s. The eye is inside the sphere, so Rc² − q·q is
                // positive, the root exceeds |qd| and this solution is the one ahead of the eye.
                // Straight up from height 5 with a unit ray it gives 1001000 − 1000005 = 995.
                const double s = (std::sqrt(qd * qd + dd * (Rc * Rc - (q & q))) - qd) / dd;
                const Vector3D X = q + d * s;
                // The hit point is projected from the centre onto the plane touching the sphere at
                // its top, then measured in tiles. Straight overhead is (0, 0), and a point 1414.2
                // to the side on that plane is one tile away.
                const Vector2D uv(Rc * X.x / X.z / tile, Rc * X.y / X.z / tile);
                double t = NoisyEffects::fractal(uv, 3);
                t = std::min(1.0, std::max(0.0, t));
                // The background is rounded to bytes before the clouds go over it, and the cloud
                // colour is rounded again before the final mix. The model has to round at the same
                // steps, or the errors would add up beyond the tolerance.
                const GFColor bq = GFColor(RGB_Color(back));
                const GFColor cloud(RGB_Color(GFColor(1, 1, 1) * float(t) + bq * float(1 - t)));
                // The gradient's weight also fades the clouds, so they vanish into the horizon
                // colour instead of ending at an edge.
                want = cloud * float(wt) + bq * float(1 - wt);
            }
            ++total;
            close += Near(c.at(x, y), want, 2.01f / 255);
        }
    // Of the 6144 pixels 6137 must agree, which leaves room for seven that differ from the model.
    EXPECT_GE(close, total * 999 / 1000);

    // Blowing on at time 0 leaves the pattern where it was.
    sky.get_clouds().setBlowingEnableState(true);
    sky.get_clouds().set_stored_time(0.0);
    Canvas blown(view);
    sky.draw(blown.r, RendererType::SoftwareVertex);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(blown.at(x, y), c.at(x, y));
}

TEST(Sky, RaysThatMissTheCloudsKeepTheBackground)
{
    // The eye above the cloud sphere, and a cloud tile of 0.
    for (const auto& [altitude, angle, eye] :
         {std::tuple{1000.0f, 90.0f, 5000.0}, std::tuple{1000.0f, 0.0f, 5.0}})
    {
        NewSkyWithClouds sky(altitude, angle);
        const ProjectorInfo view = LevelView(32, 24, eye, 0.4);
        // Both canvases take the same view, so where no cloud is hit the two pictures must agree
        // exactly, not just closely.
        Canvas bare(view), cloudy(view);
        sky.set_draw_clouds_state(false);
        sky.draw(bare.r, RendererType::SoftwareVertex);
        sky.set_draw_clouds_state(true);
        sky.draw(cloudy.r, RendererType::SoftwareVertex);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x)
            {
                const Vector3D d = cloudy.r.pixelToLocal(x, y) - cloudy.r.focusLocalPoint();
                const Vector3D q = cloudy.r.focusLocalPoint() + Vector3D(0, 0, 1e6);
                const double rc = 1e6 + altitude, qd = q & d;
                // A negative discriminant means the ray's line never touches the cloud sphere.
                // From height 5000 over clouds at 1000 that holds for unit rays with |z| below
                // about 0.089. Steeper upward rays have both crossings behind the eye and are left
                // out of this check.
                const bool misses = qd * qd + (d & d) * (rc * rc - (q & q)) < 0 || angle == 0.0f;
                if (misses)
                {
                    ASSERT_EQ(cloudy.at(x, y), bare.at(x, y)) << x << " " << y;
                }
            }
        EXPECT_EQ(sky.getCloudySkyColor(Vector3D(0, 0, eye), Vector3D(0.0, 1.0, 0.3)),
                  sky.getCloudySkyColor(Vector3D(0, 0, eye), Vector3D(0.0, 1.0, 0.3)));
    }
}

// Into an empty A-buffer the clouds read the plain sky's colour as its
// sample alone resolves, and into an empty plain depth buffer as it would
// be written, found only where they read it when every weight finds its
// stop; the picture is the one drawn in two passes (the plain sky put, and
// resolved, first), whatever the gradient's stops.
TEST(Sky, CloudsOverAnEmptyBufferAreTheTwoPassPicture)
{
    const int w = 48, h = 40;
    const ProjectorInfo view = RolledView(w, h, 5.0, 0.2, 0.5);
    // In the first, second and last sets the stops enclose every weight from 0 to 1. The third has
    // nothing below 0.3 and the fourth nothing above 0.6, so some weights there find no pair of
    // stops.
    const std::vector<std::vector<std::pair<double, RGB_Color>>> gradients = {
        {{0.0, kHorizon}, {1.0, kZenith}},
        {{-0.5, kHorizon}, {0.4, RGB_Color(200, 40, 40)}, {1.5, kZenith}},
        // Weights below the first stop or above the last keep the colour of
        // the pixel before them.
        {{0.3, RGB_Color(200, 40, 40)}, {1.0, kZenith}},
        {{0.0, kHorizon}, {0.6, RGB_Color(20, 200, 40)}},
        {{0.0, kHorizon}, {0.25, RGB_Color(200, 40, 40)}, {1.0, kZenith}},
    };
    for (size_t g = 0; g < gradients.size(); ++g)
    {
        NewSkyWithClouds sky(1000.0f, 90.0f);
        ShowClouds(sky, gradients[g]);
        // `twice` holds an element in a corner that the comparison skips, which is enough to make
        // the sky take both passes. `inside` holds one in the middle, to show that its position
        // does not matter.
        BufferCanvas alone(view), twice(view, GPoint(0, 0)), inside(view, GPoint(w / 2, h / 3));
        for (BufferCanvas* c : {&alone, &twice, &inside})
        {
            sky.draw(c->r, RendererType::SoftwareVertex);
            // Flushed before anything is read, so that the redraw counts and the pixels below
            // belong to finished pictures.
            c->a.flushCaches(0, w - 1);
        }
        // The plain sky's pass was left out only over the empty buffer.
        EXPECT_LT(alone.a.getCacheCounts().redraws * 3, twice.a.getCacheCounts().redraws * 2);
        EXPECT_EQ(inside.a.getCacheCounts().redraws, twice.a.getCacheCounts().redraws);
        // Counts rays on either side of the horizon. Each side must hold over an eighth of the
        // picture, 240 of 1920 pixels, so the comparison cannot pass on a view that shows only
        // ground or only sky.
        int below = 0, above = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // This pixel of `twice` was occupied beforehand and has a different history from
                // the same pixel of `alone`.
                if (x == 0 && y == 0)
                    continue;
                const RGB_Color a = alone.a.GetPixel(x, y), b = twice.a.GetPixel(x, y);
                ASSERT_TRUE(a.red == b.red && a.green == b.green && a.blue == b.blue)
                    << "gradient " << g << ", pixel " << x << "," << y;
                const double d = (twice.r.pixelToLocal(x, y) - twice.r.focusLocalPoint()).z;
                (d < 0 ? below : above)++;
            }
        EXPECT_GT(below, w * h / 8);
        EXPECT_GT(above, w * h / 8);

        // A draw surface keeps both passes; a pixel between the clouds'
        // depth and the plain sky's takes the clouds over what it held.
        const GPoint none(-1, -1), between(w / 2, h / 4);
        // At this depth the held pixel lies behind the clouds but in front of the plain sky. The
        // plain sky must therefore leave it alone, and the clouds must blend with the held colour.
        const float middle = sky.get_clouds_depth() + 0.5f;
        DepthCanvas empty(view, none, 0.0f, false), twoPass(view, none, 0.0f, true),
            held(view, between, middle, false), heldTwoPass(view, between, middle, true);
        for (DepthCanvas* c : {&empty, &twoPass, &held, &heldTwoPass})
            sky.draw(c->r, RendererType::SoftwareVertex);
        // The canvases of a pair differ only in having a draw surface, so a difference in colour
        // or depth can only come from the choice between one pass and two.
        for (const auto& [one, other] : {std::pair{&empty, &twoPass}, {&held, &heldTwoPass}})
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const RGB_Color a = one->z.GetPixel(x, y), b = other->z.GetPixel(x, y);
                    ASSERT_TRUE(a.red == b.red && a.green == b.green && a.blue == b.blue &&
                                one->z.GetDepth(x, y) == other->z.GetDepth(x, y))
                        << "gradient " << g << ", depth buffer pixel " << x << "," << y;
                }
        // Shows that the held pixel really took part: had the clouds been laid over the sky's
        // colour there, it would equal the pixel of the empty buffer.
        EXPECT_NE(held.z.GetPixel(between.x, between.y), empty.z.GetPixel(between.x, between.y));
    }
}

// Under a distance fog the sky's equal samples share their resolves; the
// picture and depths are those of a sky whose every pixel is resolved on
// its own (an atmosphere that also holds a filter changing nothing, which
// the sharing cannot see through): over an empty buffer and over one with
// samples in front, for gradients the demo does not use, across a rolled
// horizon, with translucent samples put over the sky afterwards.
TEST(Sky, SharedResolvesUnderAFogAreEveryPixelResolved)
{
    class Unchanging : public ABF
    {
    public:
        // Enabled explicitly, so that the filter counts as present even though it modifies
        // nothing.
        Unchanging() { Disable(false); }
        void modify(FilterLocalParameters&) const override {}
    };
    FogShadik fog(2.0e6, 3.0e6, GFColor(0.7f, 0.6f, 0.5f));
    fog.Disable(false);
    Unchanging unchanging;
    ABS_F::the_atmosfere->second_filters.insert(&fog);
    const int w = 40, h = 32;
    const ProjectorInfo view = RolledView(w, h, 5.0, 0.15, 0.6);
    const std::vector<std::vector<std::pair<double, RGB_Color>>> gradients = {
        {{0.0, kHorizon}, {0.5, RGB_Color(200, 40, 40)}, {1.0, kZenith}},
        {{0.3, RGB_Color(20, 200, 40)}, {0.8, kZenith}},
    };
    for (size_t g = 0; g < gradients.size(); ++g)
        for (const bool occupied : {false, true})
        {
            NewSkyWithClouds sky(1000.0f, 90.0f);
            ShowClouds(sky, gradients[g]);
            const GPoint held = occupied ? GPoint(w / 3, h / 2) : GPoint(-1, -1);
            BufferCanvas shared(view, held), full(view, held);
            for (BufferCanvas* c : {&shared, &full})
            {
                // `shared` comes first in the list and is drawn under the fog alone. The extra
                // filter goes in only for `full`, and before its sky is drawn, since it decides
                // how that sky's samples are resolved.
                if (c == &full)
                    ABS_F::the_atmosfere->first_filters.insert(&unchanging);
                sky.draw(c->r, RendererType::SoftwareVertex);
                // Eight translucent samples step across the picture, five columns right and three
                // rows down each time: (1, 7), (6, 10), (11, 13) up to (36, 28). They are put
                // before the flush, so pixels that shared a resolve must separate again where a
                // sample lies.
                for (int x = 1; x < w; x += 5)
                    c->a.PutGFPixel(x, (x * 7) % h, 3.0f, GFColor(0.2f, 0.9f, 0.1f), 0.4f);
                c->a.flushCaches(0, w - 1);
                // Taken out again after each canvas, or the next round's `shared` would also be
                // drawn with the filter and the two pictures would be made the same way.
                ABS_F::the_atmosfere->first_filters.remove_all();
            }
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    // Alpha and depth are compared along with the colour. The qualified GetDepth
                    // calls read the depth kept by the Z_Buffer base.
                    const RGBA_Color a = shared.a.get_rgba(x, y), b = full.a.get_rgba(x, y);
                    ASSERT_TRUE(a.red == b.red && a.green == b.green && a.blue == b.blue &&
                                a.alpha == b.alpha &&
                                shared.a.Z_Buffer::GetDepth(x, y) ==
                                    full.a.Z_Buffer::GetDepth(x, y))
                        << "gradient " << g << (occupied ? ", occupied" : "") << ", pixel " << x
                        << "," << y;
                }
        }
    ABS_F::the_atmosfere->second_filters.remove_all();
}

TEST(SkyThreads, StarsAreTheSameInEveryStripLayout)
{
    NewSkyWithClouds sky;
    // A nearly black gradient, with red at most 5, makes the stars recognizable by brightness
    // alone in the count below.
    sky.getSkyColorCollection().free_all();
    sky.getSkyColorCollection().insert(new OrderedColor(RGB_Color(5, 5, 20), 0.0));
    sky.getSkyColorCollection().insert(new OrderedColor(RGB_Color(0, 0, 10), 1.0));
    sky.setStarsDrawState(true);
    sky.setStarsParams(777, 40000, HSV_Color(0, 0, 250), HSV_Color(40, 120, 200), 2, 1.5f, 0.25);
    const int w = 70, h = 40;
    const ProjectorInfo view = LevelView(w, h, 2.0, 0.6);
    std::vector<RGB_Color> first;
    // One strip covering the whole picture is the reference. Seventy columns do not divide evenly
    // by 4 but do by 7, so both unequal and equal strips are tried.
    for (int n : {1, 4, 7})
    {
        // Held by pointer because each renderer keeps the address of its canvas's sink, which must
        // not move when the vector grows.
        std::vector<std::unique_ptr<Canvas>> strips;
        for (int i = 0; i < n; ++i)
        {
            int start, width;
            GForkRendering::StripOf(w, n, i, start, width);
            strips.push_back(std::make_unique<Canvas>(view, start, width));
        }
        std::vector<std::thread> threads;
        // All threads draw the one sky, each into its own canvas. The vector no longer changes at
        // this point, so the captured references stay valid until the joins below.
        for (auto& s : strips)
            threads.emplace_back([&sky, &s] { sky.draw(s->r, RendererType::OpenGL); });
        for (auto& t : threads)
            t.join();
        std::vector<RGB_Color> picture;
        int stars = 0;
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < n; ++i)
            {
                int start, width;
                GForkRendering::StripOf(w, n, i, start, width);
                for (int x = 0; x < width; ++x)
                {
                    picture.push_back(strips[size_t(i)]->at(x, y));
                    stars += picture.back().red > 40;
                }
            }
        // Rows were pushed strip by strip: put them in column order.
        std::vector<RGB_Color> ordered(picture.size());
        // `k` runs through `picture` in the same row, strip, column order in which it was filled,
        // so these loops must nest exactly as those above.
        size_t k = 0;
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < n; ++i)
            {
                int start, width;
                GForkRendering::StripOf(w, n, i, start, width);
                for (int x = 0; x < width; ++x)
                    ordered[size_t(y * w + start + x)] = picture[k++];
            }
        if (first.empty())
        {
            // The single-strip picture becomes the reference. Requiring more than 20 star pixels
            // keeps the comparison from passing on skies without stars.
            first = ordered;
            EXPECT_GT(stars, 20);
        }
        else
        {
            int diffs = 0;
            // The counter advances only for differing pixels, because && skips it otherwise. Five
            // of them are reported one by one and the rest are only counted.
            for (size_t q = 0; q < ordered.size(); ++q)
                if (ordered[q] != first[q] && diffs++ < 5)
                    ADD_FAILURE() << n << " strips: pixel " << q % w << "," << q / w << " "
                                  << int(ordered[q].red) << " vs " << int(first[q].red);
            EXPECT_EQ(diffs, 0);
        }
    }
}

TEST(Sky, ParametersAndFlatViews)
{
    NewSkyWithClouds sky(1000.0f, 90.0f);
    EXPECT_FLOAT_EQ(sky.get_clouds_tile(), float(2 * 1000.0 * std::sin(M_PI / 4)));
    EXPECT_EQ(sky.get_cloud_noise()->m_noise_type, 0);
    // The cloud model calls the fractal with these 3 octaves, so a changed default would break
    // that test as well.
    EXPECT_EQ(sky.get_cloud_noise()->m_octaves, 3);
    sky.set_draw_clouds_state(true);
    EXPECT_TRUE(sky.get_draw_clouds_state());
    // The expected colour goes through HSV too, since the conversion there and back may not return
    // exactly the bytes it started from.
    EXPECT_EQ(sky.getStarsColor2(), RGB_Color(HSV_Color(RGB_Color(255, 175, 175))));
    // A parallel view: every row in the horizon colour, no stars.
    GViewportInfo v(GViewportPlaneInfo(Vector3D(0, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 1)),
                    GViewportWindowInfo(Vector2D(-8, -6), Vector2D(16, 12)), 0, 1.0f);
    Canvas c(ProjectorInfo(v, GPoint(16, 12)));
    sky.setStarsDrawState(true);
    sky.draw(c.r, RendererType::SoftwarePixel);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(c.at(x, y), kHorizon);
    // Without an output nothing is drawn.
    PlainRenderer none;
    none.setProjectorInfo(LevelView(8, 8, 1.0));
    sky.draw(none, RendererType::SoftwarePixel);
}

namespace
{
/// Writes the sky in an older layout, item by item.
void WriteVersion(NewSkyWithClouds& sky, int v, opstream& os)
{
    // The version byte comes first and decides which of the following items exist. Items carry no
    // marks of their own, so one item too many or too few shifts everything behind it.
    os.writeByte(uint8_t(v));
    sky.G3D_Object::write(os);
    // Up to version 9 only the NewColorDeviation part of the clouds is stored, hence the qualified
    // call. From version 10 the clouds write their complete record.
    if (v >= 10)
        sky.get_clouds().write(os);
    else
        sky.get_clouds().NewColorDeviation::write(os);
    // The radii lie 2000 apart and the angle is 60 degrees, the values from which the reader's
    // tile is checked.
    os << 1e6f << 1.002e6f << Vector3D(0, 0, 1e6) << float(M_PI / 3) << 0.05f << 0.2f;
    if (v < 12)
        os << RGB_Color(1, 2, 3) << RGB_Color(7, 8, 9); // zenith, horizon
    os.writeByte(1);
    if (v >= 5)
        os.writeByte(1); // clouds hidden
    if (v >= 8)
    {
        os.writeByte(1);
        os << 99 << 500 << HSV_Color(1, 2, 3) << HSV_Color(4, 5, 6) << 2 << 2.5f;
    }
    else if (v >= 6)
    {
        os.writeByte(1);
        os << 42 << 10 << 0.5f << 1.0f;
    }
    // These two versions keep the blowing state outside the clouds' record, starting with the byte
    // that switches it on.
    if (v == 8 || v == 9)
    {
        os.writeByte(1);
        os << 0.0 << 0.3 << 0.4 << 0.5 << Vector2D(9, 9) << 2.5;
    }
    if (v >= 8)
        os << 3000.0f;
    // Each track its own object: a stream shares nothing between tracks.
    auto d = [&os] { os << GDoubleAnimationTrack(); };
    auto col = [&os] { os << GFColorAnimationTrack(); };
    auto sus = [&os] { os << GSUSDoubleAnimationTrack(); };
    if (v >= 9)
    {
        d();
        d();
        // Versions 9 to 11 have a track for each of the two sky colours. The horizon's has a key,
        // so the reader also has to get past a track that is not empty.
        if (v <= 11)
        {
            GFColorAnimationTrack horizon;
            horizon.insert_key(new GFColorAnimatableParameter(5, GFColor(1, 0, 0)));
            col();         // zenith
            os << horizon; // horizon
        }
        sus();
        d();
        col();
        col();
        d();
        d();
    }
    // Only version 9 has these five additional tracks, and they end its record.
    if (v == 9)
    {
        d();
        sus();
        sus();
        d();
        d();
    }
    if (v >= 11)
        os << 0.75;
    if (v >= 12)
    {
        // The end stops have the horizon and zenith colours that older versions store as a pair,
        // so the same checks on the first and last stop serve every version.
        OrderedColorCollection g;
        g.insert(new OrderedColor(RGB_Color(7, 8, 9), 0.0));
        g.insert(new OrderedColor(RGB_Color(4, 4, 4), 0.5));
        g.insert(new OrderedColor(RGB_Color(1, 2, 3), 1.0));
        os.writeStreamable(&g);
        GOrderColorAnimationTrack t;
        os << t;
    }
    if (v >= 13)
        d();
}
} // namespace

TEST(Sky, ReadsEveryStoredVersion)
{
    for (int v : {5, 6, 7, 9, 11, 12, 13})
    {
        SCOPED_TRACE(v);
        NewSkyWithClouds source;
        storedfiles::KeepRecord("NewSkyWithClouds-v" + std::to_string(v), "NewSkyWithClouds",
                                [&](opstream& out) { WriteVersion(source, v, out); });
        ompstream os;
        WriteVersion(source, v, os);
        NewSkyWithClouds sky;
        impstream is(os.buffer(), os.length());
        sky.read(is);
        // The reader must stop exactly at the end, which catches an item skipped or read twice
        // even if no getter below shows it.
        EXPECT_EQ(is.tellg(), os.length());
        EXPECT_FLOAT_EQ(sky.get_clouds_radius(), 1.002e6f);
        // The tile is not in the record but follows from it: 2 · 2000 · sin 30° = 2000.
        EXPECT_FLOAT_EQ(sky.get_clouds_tile(), float(2 * 2000.0 * std::sin(M_PI / 6)));
        // The stored byte means hidden, the opposite of the getter, so a written 1 has to read
        // back as false.
        EXPECT_FALSE(sky.get_draw_clouds_state());
        const OrderedColorCollection& g = sky.getSkyColorCollection();
        ASSERT_GE(g.getCount(), 2);
        EXPECT_EQ(g.at(0)->color, RGB_Color(7, 8, 9));
        EXPECT_EQ(g.at(g.getCount() - 1)->color, RGB_Color(1, 2, 3));
        // Version 5 stores nothing about stars, so they are expected off, with the quantity of
        // 10000 checked in the last branch below.
        EXPECT_EQ(sky.getStarsDrawState(), v >= 6);
        if (v >= 8)
        {
            EXPECT_EQ(sky.getStarsQuantity(), 500);
            EXPECT_FLOAT_EQ(float(sky.getCloudsHeight()), 3000.0f);
        }
        else if (v >= 6)
        {
            // Versions 6 and 7 describe stars by other items, and the expected 2000 and 3 are not
            // among the numbers written.
            EXPECT_EQ(sky.getStarsQuantity(), 2000);
            EXPECT_EQ(sky.getStarsSize(), 3);
        }
        else
            EXPECT_EQ(sky.getStarsQuantity(), 10000);
        // Version 9 writes the state as on. Later versions store the source's own clouds, which do
        // not blow, and the older ones in the list store nothing about it.
        EXPECT_EQ(sky.get_clouds().getBlowingEnableState(), v == 9);
        EXPECT_EQ(sky.getStarSkyMix(), v >= 11 ? 0.75 : 0.0);
    }
    // Version 13 round-trips byte for byte.
    NewSkyWithClouds sky;
    // Star and blowing values are set explicitly, so that a field lost on the way does not go
    // unnoticed by coming back as its default.
    sky.setStarsParams(3, 4, HSV_Color(1, 1, 1), HSV_Color(2, 2, 2), 2, 1.25f, 0.5);
    sky.get_clouds().setBlowingParams(0.5f, 1.0f, 0.2f, 0.3f, 1.1f);
    const std::vector<uint8_t> bytes = Bytes(sky);
    NewSkyWithClouds back;
    impstream is(bytes.data(), long(bytes.size()));
    back.read(is);
    EXPECT_EQ(Bytes(back), bytes);

    // An empty gradient is refused.
    NewSkyWithClouds empty;
    // The sky can still be written without any stops, and it is the reader that has to reject the
    // record.
    empty.getSkyColorCollection().free_all();
    const std::vector<uint8_t> bad = Bytes(empty);
    NewSkyWithClouds reader;
    impstream in(bad.data(), long(bad.size()));
    EXPECT_THROW(reader.read(in), InvalidPStream_Exception);
}

namespace
{
/// An object recorded under the older class name.
class OldSky : public GStreamable
{
public:
    // The object goes into the stream under the older class's record, so reading it back takes the
    // path kept for that name.
    const GMetaClass* getMetaClass() const override
    {
        return GMetaClass::FindRecordByName("SkyWithClouds");
    }
    void write(opstream& os) override
    {
        // Needed only for its G3D_Object part, with which the older record begins.
        NewSkyWithClouds part;
        part.G3D_Object::write(os);
        ColorDeviation clouds;
        clouds.get_noise_data()->octaves = 4;
        clouds.get_noise_data()->origin = Vector2D(1.5, 2.5);
        clouds.write(os);
        os.writeByte(1); // old version: angle and 1 - mixture
        // The last two numbers are the angle and one minus the mixture. Angle 0 must read back as
        // its cosine 1, and 0.75 as a mixture of 0.25.
        os << 1e6f << 1.001e6f << Vector3D(0, 0, 1e6) << float(M_PI / 2) << 0.0f << 0.75f;
        os << RGB_Color(1, 2, 3) << RGB_Color(7, 8, 9);
    }
};
} // namespace

TEST(Sky, ReadsTheOlderClass)
{
    // Checked first because OldSky returns this record as its own class, and writing it would
    // otherwise start from a null one.
    ASSERT_NE(GMetaClass::FindRecordByName("SkyWithClouds"), nullptr);
    OldSky old;
    ompstream os;
    os.writeStreamablePointer(&old, true);
    impstream is(os.buffer(), os.length());
    GStreamable* object = is.readPointer();
    ASSERT_NE(object, nullptr);
    auto* sky = static_cast<NewSkyWithClouds*>(object->cast_to_(NewSkyWithClouds::gTypeInfo_));
    ASSERT_NE(sky, nullptr);
    float horCos, mix;
    sky->get_sky_params(horCos, mix);
    EXPECT_FLOAT_EQ(horCos, 1.0f);
    EXPECT_FLOAT_EQ(mix, 0.25f);
    // Clouds from the older class get noise type 1, whereas a new sky has 0. The octaves and
    // origin come from the ColorDeviation written above.
    EXPECT_EQ(sky->get_cloud_noise()->m_noise_type, 1);
    EXPECT_EQ(sky->get_cloud_noise()->m_octaves, 4);
    EXPECT_EQ(sky->get_cloud_noise()->m_y_origin, 2.5f);
    EXPECT_EQ(sky->getSkyColorCollection().at(0)->color, RGB_Color(7, 8, 9));
    EXPECT_TRUE(sky->getSkyDrawState());
    // The reader created the object and the test has to release it. `sky` points to the same
    // object and is not released separately.
    GStreamable::destroy(object);
}

TEST(Sky, QueueWireAndTracks)
{
    NewSkyWithClouds sky;
    // The queue element: type 1 at distance 100000.
    Canvas c(LevelView(40, 30, 2.0));
    {
        RenderingQueue queue(c.r);
        sky.collect_objects_for_draw(queue, c.r, RendererType::SoftwarePixel, 0);
        ASSERT_EQ(queue.getCount(), 1);
        EXPECT_EQ(queue.at(0)->get_type(), 1);
        EXPECT_EQ(queue.at(0)->get_distance(), 100000.0f);
    }
    // Wire types draw the red horizon line and nothing of the sky (the
    // line unclipped: this test's view is mirrored for the clipping).
    c.r.use_3D_clipping(false);
    sky.draw(c.r, RendererType::Wireframe);
    int red = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const RGB_Color p = c.at(x, y);
            red += p == RGB_Color(255, 0, 0);
            // Every pixel must be either the line's red or the sink's untouched colour, so any
            // trace of the gradient fails here.
            ASSERT_TRUE(p == RGB_Color(255, 0, 0) || p == RGB_Color()) << x << " " << y;
        }
    // The line need not fill the whole row: 30 pixels in a picture 40 wide are enough.
    EXPECT_GE(red, 30);

    // Keys reach the fields through the tracks, colours through HSV.
    struct Key
    {
        const char* track;
        double value;
    } keys[] = {{"NewSkyWithClouds_m_mixture_param_track", 0.5},
                {"NewSkyWithClouds_m_stars_quantity_track", 41.6},
                {"NewSkyWithClouds_m_stars_size_track", 2.4}};
    for (const Key& k : keys)
    {
        GAnimationTrack* found = nullptr;
        // Tracks are found by type name and not by position, so a new track in the list does not
        // disturb the test.
        for (long i = 0; i < sky.track_list().getCount(); ++i)
            if (std::string(sky.track_list().at(i)->getTrackNameForTypeInfo_()) == k.track)
                found = sky.track_list().at(i);
        ASSERT_NE(found, nullptr) << k.track;
        static_cast<GDoubleAnimationTrack*>(found)->apply_to_object(
            GDoubleAnimatableParameter(0, k.value));
    }
    EXPECT_FLOAT_EQ(sky.getMixtParam(), 0.5f);
    // Whole-number fields take the nearest integer: 41.6 becomes 42, where truncation would give
    // 41, and 2.4 becomes 2.
    EXPECT_EQ(sky.getStarsQuantity(), 42);
    EXPECT_EQ(sky.getStarsSize(), 2);
    // NaN compares false with both bounds and could slip through a plain clamp. It has to come out
    // as the lower bound.
    EXPECT_EQ(clamp_to_range(NAN, 0.0, 1.0), 0.0);
    EXPECT_EQ(clamp_to_range(2.0, 0.0, 1.0), 1.0);
}
