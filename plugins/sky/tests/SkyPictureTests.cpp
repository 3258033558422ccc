// Stub layers that hand their sky geometries to the A-buffer, as the
// compound sky's layers do: a ramp that covers the far backdrop, a halo, a
// sun with spikes and stars over a depth-buffer background of a near
// ground and a far backdrop. The picture is kept as
// build/screenshots/skysample.png.
#include "plugins/Skysample/RampGeometry.h"
#include "plugins/Skysample/StarsGeometry.h"
#include "plugins/Skysample/SunGeometries.h"
#include "plugins/sky/SkyLayer.h"

#include "math/ViewportRecords.h"
#include "platform/program/ScreenComparison.h"
#include "platform/program/TestSupport.h"
#include "render/ABE_Stock.h"
#include "render/A_Buffer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>

namespace
{
constexpr int W = 640, H = 360;
const RGB_Color kGround(60, 90, 40), kBackdrop(200, 40, 40);

/// A layer that puts its geometry into an A-buffer output, moving the far
/// depth-buffer backgrounds behind it when it covers the background; other
/// outputs get the per-pixel drawing.
class GeometryLayer : public SkyLayer
{
public:
    GeometryLayer(ABG_SkyLayer* g, bool cover) : geometry(g)
    {
        m_cover_background = cover;
        set_depth(g->depth());
    }
    void draw(GRenderer& r, RendererType type) override
    {
        GRendererInputOutput* io = r.getIO();
        A_Buffer* a = io && io->HasABuffer() ? io->getABuffer() : nullptr;
        if (!a || IsLineDrawing(type))
        {
            SkyLayer::draw(r, type);
            return;
        }
        auto* g = static_cast<ABG_SkyLayer*>(geometry->clone(nullptr, nullptr));
        if (a->putABG(this, g) && covers_background())
            g->OnDraw(a, background_threshold());
    }
    void compute_sample(GRenderer& r, SurfaceLocalParameters& s) override { geometry->shade(r, s); }

    std::unique_ptr<ABG_SkyLayer> geometry;
};

struct PictureSceneTree : G3D_Scene
{
    ~PictureSceneTree() override { shut_down(); }
};

RGB_Color At(const A_Buffer& a, int x, int y)
{
    const RGBA_Color c = a.get_rgba(x, y);
    return RGB_Color(c.red, c.green, c.blue);
}

void Keep(const A_Buffer& a, const std::string& name)
{
    Z_Buffer z(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            z.set_pixel(x, y, At(a, x, y));
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(z, name));
}
} // namespace

TEST(SkyPictures, StubLayersCarryingGeometriesIntoTheABuffer)
{
    // The scene's only member spans a 3 x 4 x 12 box: the threshold is 13.
    PictureSceneTree scene;
    G3D_Object::SetScene(&scene);
    auto* box = new G3D_Object;
    box->set_loc_matr(Matrix3D::scale(3, 4, 12));
    scene.insert(box);
    ASSERT_FLOAT_EQ(SkyLayer::background_threshold(), 13.0f);

    const Vector3D look = Vector3D(0, 1, 0.25).normalized();
    const CameraParameters_Info camera(Vector3D(0, 0, 0), look, Vector3D(0, 0, 1), float(H),
                                       float(2 * std::atan(H / (2 * 420.0))));
    const ProjectorInfo view(camera.convert_to_viewport_info(GPoint(W, H)), GPoint(W, H));
    const Vector3D sunDir = Vector3D(0.35, 1, 0.3).normalized();

    A_Buffer a(W, H);
    a.set_fill(GFColor(1, 0, 1), 1.0f, 3.4028235e38f);
    a.initCaches();
    a.set_projector_info(view, nullptr);
    // A depth-buffer background: the ground near by in the lowest fifth,
    // a backdrop 500 away above it.
    Z_Buffer backdrop(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const bool ground = y >= H * 4 / 5;
            backdrop.SetPixel(x, y, ground ? kGround : kBackdrop);
            backdrop.SetDepth(x, y, ground ? 5.0f : 500.0f);
        }
    int backdropOwner = 0;
    ASSERT_TRUE(a.putABG(&backdropOwner, new ABG_ZBuffer(backdrop)));

    ABG_RampLayer defaults;
    auto* sun =
        new ABG_Sun(1e8 - 200, 0, sunDir, GFColor(1, 0.97f, 0.85f), GFColor(1, 0.75f, 0.45f), 0.012,
                    0.012, 0.06, 0.05, 0.7, 0.2, 3.0, 0.12, 0.8);
    for (int i = 0; i < 24; ++i)
        sun->set_spike(2 * std::numbers::pi * (i + 0.5) / 24, 0.45 + 0.25 * ((i * 7) % 5) / 4.0);
    GeometryLayer layers[] = {
        {new ABG_RampLayer(1e8, 0, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f, false, defaults.ramp()), true},
        {new ABG_RandomStars(1e8 - 50, 0, 2024, 14, 12.0, 4.0, 0.01, 0.4, 1.0, 0.2, 0.5, 0.4, true,
                             GFColor(0.75f, 0.75f, 0.8f), GFColor(0.25f, 0.2f, 0.1f)),
         false},
        {new ABG_Halo(1e8 - 100, 0, sunDir, GFColor(0.35f, 0.3f, 0.2f), 0.012, 0.012, 0.12, 0.12,
                      0.6, 0.0),
         false},
        {sun, false},
    };
    GRenderer r;
    r.setProjectorInfo(view);
    r.setIO(new GRendererABufferInputOutput(a), true);
    rendertest::ConstantEvaluator evaluator;
    r.setEvaluator(&evaluator, false);
    for (GeometryLayer& layer : layers)
        layer.draw(r, RendererType::SoftwarePixel);
    r.setEvaluator(nullptr, false);
    a.flushCaches(0, W - 1);
    Keep(a, "skysample");
    G3D_Object::SetScene(nullptr);

    // Each layer put one geometry; a second drawing puts nothing more.
    EXPECT_EQ(a.getABGsCount(), 5);
    layers[0].draw(r, RendererType::SoftwarePixel);
    EXPECT_EQ(a.getABGsCount(), 5);

    // The ground stays in front; the backdrop went behind the ramp, which
    // shows its first colour below the horizon and its darker colours up.
    EXPECT_EQ(At(a, 10, H - 2), kGround);
    for (int y = 0; y < H * 4 / 5; y += 9)
        for (int x = 0; x < W; x += 13)
            ASSERT_NE(At(a, x, y), kBackdrop) << x << "," << y;
    EXPECT_LT(At(a, 10, 2).red, At(a, 10, H * 4 / 5 - 2).red);

    // The pixel looking most nearly at the sun shows its disk.
    Projector p;
    p.setProjectorInfo(view);
    const Vector3D eye = p.focusLocalPoint();
    GPoint s;
    double best = 10;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const double angle = (p.pixelToLocal(x, y) - eye) ^ sunDir;
            if (angle < best)
            {
                best = angle;
                s = GPoint(x, y);
            }
        }
    EXPECT_GE(At(a, s.x, s.y).red, 250);
    EXPECT_GE(At(a, s.x, s.y).green, 240);
}
