// A cloud layer drawn over a rendered picture: nearer pixels stay, the
// layer's depth is where the ray meets it, an eye at the layer sees
// nothing and an eye above sees the layer as the mirrored eye below does.
#include "base/GException.h"
#include "base/pstream.h"
#include "render/GRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/Z_Buffer.h"
#include "scene3d/sky/Clouds.h"
#include "scene3d/tests/StoredFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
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

namespace
{
/// A layer's record of version 11 as the layout lists it, field by field;
/// `height` is the layer's height.
void WriteCloudLayerV11(Clouds& source, float height, opstream& os)
{
    os.writeByte(11);
    source.G3D_Object::write(os);
    source.get_clouds().write(os);
    os << 2e6f << 2.005e6f << Vector3D(0, 0, 2e6) << float(M_PI / 3) << 0.25f << 0.5f;
    os << RGB_Color(10, 20, 30) << RGB_Color(70, 80, 90) << height;
    GDoubleAnimationTrack mixture, horizon;
    GFColorAnimationTrack zenithColour, horizonColour;
    GSUSDoubleAnimationTrack heights;
    heights.insert_key(new GSUSDoubleAnimatableParameter(4, 1500.0));
    os << mixture << horizon << zenithColour << horizonColour << heights;
}

std::string CloudLayerBytes(Clouds& layer)
{
    ompstream os;
    layer.write(os);
    return std::string(os.buffer(), size_t(os.length()));
}
} // namespace

// The record of version 11 read field by field, written back byte for
// byte, drawn as the layer it was written from; a height that is not a
// number is refused with the stream error.
TEST(CloudLayerRecord, ReadsVersion11WritesItBackAndRefusesAHeightNotANumber)
{
    Clouds source;
    storedfiles::KeepRecord("Clouds-v11", "Clouds",
                            [&](opstream& out) { WriteCloudLayerV11(source, 1200.0f, out); });
    ompstream os;
    WriteCloudLayerV11(source, 1200.0f, os);
    Clouds layer;
    impstream is(os.buffer(), os.length());
    layer.read(is);
    EXPECT_EQ(is.tellg(), os.length());
    EXPECT_FLOAT_EQ(layer.get_earth_radius(), 2e6f);
    EXPECT_FLOAT_EQ(layer.get_clouds_radius(), 2.005e6f);
    EXPECT_FLOAT_EQ(float(layer.getCloudsHeight()), 1200.0f);
    EXPECT_FLOAT_EQ(layer.getHorAngCos(), 0.25f);
    EXPECT_FLOAT_EQ(layer.getMixtParam(), 0.5f);
    EXPECT_TRUE(layer.getZenithColor() == RGB_Color(10, 20, 30));
    EXPECT_TRUE(layer.getHorizontColor() == RGB_Color(70, 80, 90));
    // The tile is recomputed from the radii and the angle.
    EXPECT_FLOAT_EQ(layer.get_clouds_tile(), float(2 * 5000.0 * std::sin(M_PI / 6)));
    EXPECT_EQ(CloudLayerBytes(layer), std::string(os.buffer(), size_t(os.length())));

    // A layer read back from today's record draws the picture its source
    // draws.
    Clouds back;
    const std::string bytes = CloudLayerBytes(layer);
    impstream again(bytes.data(), long(bytes.size()));
    back.read(again);
    const ProjectorInfo view =
        LayerView(Vector3D(0, 0, 10), Vector3D(0.3, 0, 1), Vector3D(1, 0, 0));
    Z_Buffer drawnSource = Picture(false), drawnBack = Picture(false);
    DrawLayer(layer, view, drawnSource);
    DrawLayer(back, view, drawnBack);
    EXPECT_GT(Changed(drawnSource, Picture(false)), 100);
    EXPECT_EQ(Changed(drawnBack, drawnSource), 0);

    ompstream hostile;
    WriteCloudLayerV11(source, std::numeric_limits<float>::quiet_NaN(), hostile);
    Clouds refused;
    impstream bad(hostile.buffer(), hostile.length());
    EXPECT_THROW(refused.read(bad), InvalidPStream_Exception);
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
