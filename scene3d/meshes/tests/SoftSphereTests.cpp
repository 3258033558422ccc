// Soft spheres: the tessellation's triangles, when a sphere draws as a
// surface or as points, each triangle whole whatever the renderer left of
// the one before, the sample count's cap, drawing nothing outside the
// view, and seeded clouds equal on every thread.
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/SoftSphere.h"

#include "math/Math.h"
#include "render/SurfaceParameters.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/tests/PolygonRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <tuple>
#include <vector>

using namespace scenetest;

namespace
{
constexpr int kSoftSphereW = 48, kSoftSphereH = 32;

/// A sphere of radius 8 at the middle of the pixel-aligned view.
SoftSphere Middle(long density, long seed = 11)
{
    return SoftSphere(Vector3D(kSoftSphereW / 2.0, kSoftSphereH / 2.0, 20), 8, density, Axis(),
                      seed);
}

using SpherePoint = std::tuple<long, long, float, float>;

/// The points a point-cloud drawing of the sphere puts, in order.
std::vector<SpherePoint> Cloud(SoftSphere& sphere)
{
    rendertest::TestRenderer r(kSoftSphereW, kSoftSphereH);
    rendertest::ConstantEvaluator white;
    r.setEvaluator(&white, false);
    r.use_3D_clipping(true);
    sphere.draw(r, RendererType::SoftwareVertex);
    std::vector<SpherePoint> points;
    for (const rendertest::SinkRecord& p : r.sink().of(rendertest::SinkRecord::Point))
        points.emplace_back(p.x, p.y, p.depth, p.opacity);
    return points;
}
} // namespace

TEST(SoftSphere, SurfaceOrPoints)
{
    // 16 segments and 8 bands: the pole bands one triangle per segment.
    struct Case
    {
        int segments, bands;
        size_t triangles;
    } const cases[] = {{16, 8, 16 * 2 + 16 * 2 * 6}, {4, 1, 0}, {3, 2, 6}};
    for (const Case& c : cases)
    {
        SoftSphere s = Middle(100);
        s.set_mesh_density(c.segments, c.bands);
        PolygonRecorder r(kSoftSphereW, kSoftSphereH, false);
        s.draw(r, RendererType::SoftwarePixel);
        EXPECT_EQ(r.corners.size(), c.triangles) << c.segments << " × " << c.bands;
        for (const auto& t : r.corners)
            for (const Vector3D& p : t)
                ASSERT_NEAR((p - s.get_centre()).length(), 8, 1e-9);
    }

    // A preview without evaluator at preview density 1 is a surface; any
    // other preview density, or an evaluator, gives points.
    struct Mode
    {
        double preview;
        bool evaluator;
        bool triangles;
    } const modes[] = {{1.0, false, true}, {0.5, false, false}, {1.0, true, false}};
    for (const Mode& m : modes)
    {
        SoftSphere s = Middle(100);
        s.set_preview_density(m.preview);
        PolygonRecorder r(kSoftSphereW, kSoftSphereH, true);
        rendertest::ConstantEvaluator white;
        if (m.evaluator)
            r.setEvaluator(&white, false);
        s.draw(r, RendererType::SoftwareVertex);
        EXPECT_EQ(!r.corners.empty(), m.triangles) << m.preview << " " << m.evaluator;
        EXPECT_EQ(r.sink().of(rendertest::SinkRecord::Point).empty(), m.triangles);
    }
}

TEST(SoftSphere, EachTriangleStartsWithThreeCornersWhateverTheRendererLeftOfTheLast)
{
    // Clipping works on the polygon it is handed; this one leaves none.
    struct Emptying : PolygonRecorder
    {
        using PolygonRecorder::PolygonRecorder;
        void putPolygon(GRenderablePolygon& poly, bool clip, bool cull) override
        {
            PolygonRecorder::putPolygon(poly, clip, cull);
            poly.setCount(0);
        }
    };
    SoftSphere s = Middle(100);
    s.set_mesh_density(6, 4);
    Emptying r(kSoftSphereW, kSoftSphereH, false);
    s.export_to_3ds(r, false, true);
    EXPECT_EQ(r.counts(), std::vector<long>(6 * 2 + 6 * 2 * 2, 3));
    for (const auto& t : r.corners)
        for (const Vector3D& p : t)
            ASSERT_NEAR((p - s.get_centre()).length(), 8, 1e-9);
}

TEST(SoftSphere, SampleCountAndView)
{
    // A sphere over the whole picture asks for at most half its pixels.
    SoftSphere big(Vector3D(kSoftSphereW / 2.0, kSoftSphereH / 2.0, 20), 200, 1000000, Axis(), 3);
    rendertest::TestRenderer r(kSoftSphereW, kSoftSphereH);
    std::unique_ptr<SoftSphereRenderer> pass(big.create_renderer(r, RendererType::SoftwarePixel));
    ASSERT_NE(pass, nullptr);
    pass->initialize();
    EXPECT_EQ(pass->get_remaining(), kSoftSphereW * kSoftSphereH / 2);
    PolygonRecorder none(kSoftSphereW, kSoftSphereH, false);
    EXPECT_EQ(big.create_renderer(none, RendererType::SoftwarePixel), nullptr);

    // Wholly outside the clipping volume: no box, no triangle, no point.
    SoftSphere away(Vector3D(-500, 500, 20), 4, 100, Axis(), 3);
    for (RendererType type : {RendererType::BoundingBoxes, RendererType::SoftwarePixel})
    {
        PolygonRecorder rec(kSoftSphereW, kSoftSphereH, true);
        rendertest::ConstantEvaluator white;
        rec.setEvaluator(&white, false);
        rec.use_3D_clipping(true);
        away.draw(rec, type);
        EXPECT_TRUE(rec.lines.empty());
        EXPECT_TRUE(rec.corners.empty());
        EXPECT_TRUE(rec.sink().records.empty());
        EXPECT_EQ(away.get_clip_state(), 0);
    }

    // Density scales the count; the first points stay those of the seed.
    SoftSphere thin = Middle(50), dense = Middle(100);
    const std::vector<SpherePoint> few = Cloud(thin), many = Cloud(dense);
    ASSERT_FALSE(few.empty());
    EXPECT_GT(many.size(), few.size());
    EXPECT_TRUE(std::equal(few.begin(), few.end(), many.begin()));
}

TEST(SoftSphereThreads, SameSeedSameCloudOnEveryThread)
{
    SoftSphere sphere = Middle(400, 12345);
    // A pass leaves the drawing thread's generator where it was.
    Math::SetRand(5);
    const double expected = Math::Rand();
    Math::SetRand(5);
    const std::vector<SpherePoint> alone = Cloud(sphere);
    EXPECT_EQ(Math::Rand(), expected);
    ASSERT_GT(alone.size(), 50u);

    // Eight threads draw the one sphere at once, each into its own sink,
    // with their generators in other states.
    std::vector<std::vector<SpherePoint>> clouds(8);
    std::vector<std::thread> threads;
    for (int k = 0; k < 8; ++k)
        threads.emplace_back(
            [&, k]
            {
                Math::SetRand(1000 + k);
                clouds[size_t(k)] = Cloud(sphere);
            });
    for (std::thread& t : threads)
        t.join();
    for (const std::vector<SpherePoint>& c : clouds)
        EXPECT_EQ(c, alone);
    SoftSphere other = Middle(400, 54321);
    EXPECT_NE(Cloud(other), alone);
}

TEST(SoftSphere, PreviewTurnsTheCameraAwayFromTheFirstLight)
{
    SoftSphere sphere = Middle(100);
    PolygonRecorder r(kSoftSphereW, kSoftSphereH, false);
    const CameraParameters_Info before = r.getCameraInfo();
    sphere.BestSpherePreview(r);
    EXPECT_EQ(r.getCameraInfo().position, before.position) << "no light, no change";

    UniformLightSource3D light(UniformLightSource3D::Point, Vector3D(0, 0, 100), Vector3D(0, 0, 0),
                               RGB_Color(255, 255, 255), 1.0);
    ShadingLight::insert(&light);
    sphere.BestSpherePreview(r);
    ShadingLight::remove(&light);
    const CameraParameters_Info info = r.getCameraInfo();
    // The direction to the light, turned by pi/3 about x and then about y.
    const Vector3D d = Vector3D(0, 0, 100) - sphere.get_centre();
    const Vector3D L = d.normalized();
    const double c = 0.5, s = std::sqrt(3.0) / 2;
    const Vector3D afterX(L.x, L.y * c - L.z * s, L.y * s + L.z * c);
    const Vector3D V(afterX.x * c + afterX.z * s, afterX.y, -afterX.x * s + afterX.z * c);
    EXPECT_LT((info.position - V).length(), 1e-9);
    EXPECT_LT((info.normal + V).length(), 1e-9);
    const Vector3D U = ((-V) * d).normalized();
    EXPECT_LT((info.up - U).length(), 1e-9);
    EXPECT_FLOAT_EQ(info.height, 0.1f);
    EXPECT_FLOAT_EQ(info.angle, 0.0f);
    const Axis& axes = sphere.get_axes();
    EXPECT_LT((axes.x + V).length(), 1e-9);
    EXPECT_LT((axes.y - U).length(), 1e-9);
    EXPECT_LT((axes.z - (-V) * U).length(), 1e-9);
}
