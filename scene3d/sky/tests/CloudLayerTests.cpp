// A cloud layer drawn over a rendered picture: nearer pixels stay, the
// layer's depth is where the ray meets it, an eye at the layer sees
// nothing and an eye above sees the layer as the mirrored eye below does.
#include "render/GRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/Z_Buffer.h"
#include "scene3d/sky/Clouds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace
{
constexpr int kLayerW = 64, kLayerH = 48;
const RGB_Color kLayerGrey(128, 128, 128), kLayerBlue(0, 0, 200);

ProjectorInfo LayerView(const Vector3D& eye, const Vector3D& dir, const Vector3D& up)
{
    constexpr float kAngle = 0.9f;
    const Vector3D d = dir.normalized();
    const CameraParameters_Info camera(eye + d * (0.5 / std::tan(kAngle / 2.0)), d, up, 1.0f,
                                       kAngle);
    const GPoint size(kLayerW, kLayerH);
    return ProjectorInfo(camera.convert_to_viewport_info(size), size);
}

/// A grey picture at the far depth, its left half `nearer` at depth 5.
Z_Buffer Picture(bool nearer)
{
    Z_Buffer z(kLayerW, kLayerH);
    for (int y = 0; y < kLayerH; ++y)
        for (int x = 0; x < kLayerW; ++x)
        {
            const bool left = nearer && x < kLayerW / 2;
            z.SetPixel(x, y, left ? kLayerBlue : kLayerGrey);
            z.SetDepth(x, y, left ? 5.0f : Z_Buffer::EmptyDepth);
        }
    return z;
}

void DrawLayer(Clouds& layer, const ProjectorInfo& view, Z_Buffer& z)
{
    GRenderer r;
    r.setProjectorInfo(view);
    r.setIO(new GRendererZBufferInputOutput(z), true);
    layer.draw(r, RendererType::SoftwarePixel);
}

long Changed(const Z_Buffer& z, const Z_Buffer& before)
{
    long n = 0;
    for (int y = 0; y < kLayerH; ++y)
        for (int x = 0; x < kLayerW; ++x)
            n += !(z.get_pixel(x, y) == before.get_pixel(x, y));
    return n;
}
} // namespace

TEST(CloudLayer, NearerPixelsStayAndTheLayerLiesWhereTheRayMeetsIt)
{
    Clouds layer;
    const Vector3D eye(0, 0, 10);
    const ProjectorInfo view = LayerView(eye, Vector3D(0.3, 0, 1), Vector3D(1, 0, 0));
    const Z_Buffer before = Picture(true);
    Z_Buffer z = before;
    DrawLayer(layer, view, z);

    Projector p;
    p.setProjectorInfo(view);
    long drawn = 0;
    for (int y = 0; y < kLayerH; ++y)
        for (int x = 0; x < kLayerW; ++x)
        {
            if (x < kLayerW / 2)
            {
                EXPECT_TRUE(z.get_pixel(x, y) == kLayerBlue) << x << " " << y;
                EXPECT_EQ(z.GetDepth(x, y), 5.0f);
                continue;
            }
            if (z.GetDepth(x, y) == Z_Buffer::EmptyDepth)
            {
                EXPECT_TRUE(z.get_pixel(x, y) == kLayerGrey);
                continue;
            }
            ++drawn;
            // Near the eye the flattened spheroid is the plane at the
            // layer's height.
            const Vector3D d = (p.pixelToLocal(x, y) - p.focusLocalPoint()).normalized();
            const double plane = (layer.getCloudsHeight() - eye.z) / d.z;
            EXPECT_NEAR(z.GetDepth(x, y), plane, plane * 1e-3) << x << " " << y;
        }
    // Clear sky between the clouds leaves the picture as it was.
    EXPECT_GT(drawn, 100);
}

TEST(CloudLayer, AnEyeAtTheLayerSeesNothingAndOneAboveSeesTheMirroredLayer)
{
    Clouds layer;
    const double h = layer.getCloudsHeight();
    const Z_Buffer before = Picture(false);

    Z_Buffer level = before;
    DrawLayer(layer, LayerView(Vector3D(0, 0, h), Vector3D(0.3, 0, 1), Vector3D(1, 0, 0)), level);
    EXPECT_EQ(Changed(level, before), 0);

    // Above the layer looking down, and the eye mirrored in the layer's
    // plane looking up: the mirror turns the picture's columns round, so
    // the ray of column x above is that of column W - x below, mirrored.
    Z_Buffer above = before, below = before;
    DrawLayer(layer, LayerView(Vector3D(5, 0, h + 400), Vector3D(0.3, 0.1, -1), Vector3D(1, 0, 0)),
              above);
    DrawLayer(layer, LayerView(Vector3D(5, 0, h - 400), Vector3D(0.3, 0.1, 1), Vector3D(1, 0, 0)),
              below);
    EXPECT_GT(Changed(above, before), kLayerW * kLayerH / 4);
    long differing = 0;
    for (int y = 0; y < kLayerH; ++y)
        for (int x = 1; x < kLayerW; ++x)
        {
            const int m = kLayerW - x;
            differing += !(above.get_pixel(x, y) == below.get_pixel(m, y)) ||
                         std::fabs(above.GetDepth(x, y) - below.GetDepth(m, y)) >
                             1e-3f * below.GetDepth(m, y);
        }
    EXPECT_EQ(differing, 0);

    // Looking up from above, or down from below, meets no layer.
    Z_Buffer away = before;
    DrawLayer(layer, LayerView(Vector3D(0, 0, h + 400), Vector3D(0.3, 0, 1), Vector3D(1, 0, 0)),
              away);
    EXPECT_EQ(Changed(away, before), 0);
}

// Threads drawing one layer at once each put the picture one thread puts:
// a drawing reads the layer and changes nothing of it.
TEST(CloudLayerThreads, LayersDrawnAtOnceEqualTheSoloPicture)
{
    Clouds layer;
    const ProjectorInfo view =
        LayerView(Vector3D(0, 0, 10), Vector3D(0.3, 0.2, 1), Vector3D(1, 0, 0));
    Z_Buffer solo = Picture(true);
    DrawLayer(layer, view, solo);
    constexpr int kLayerThreads = 4;
    std::vector<Z_Buffer> pictures(kLayerThreads, Picture(true));
    std::vector<std::thread> threads;
    for (Z_Buffer& picture : pictures)
        threads.emplace_back([&layer, &view, &picture] { DrawLayer(layer, view, picture); });
    for (std::thread& t : threads)
        t.join();
    for (const Z_Buffer& picture : pictures)
        EXPECT_EQ(Changed(picture, solo), 0);
}
