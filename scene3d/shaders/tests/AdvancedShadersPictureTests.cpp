// A test scene of the advanced shaders under one light, rendered through a
// view port: a tiled texture with soft borders shows no seam at its tile
// edges, a plane bumped by stripes is lit on the bright side of each
// stripe, and a rippled plane is stirred. The picture is kept as
// build/screenshots/shaders-advanced.png.
#include "scene3d/lights/LightSource.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/BumpShaders.h"
#include "scene3d/shaders/MappingParameters.h"
#include "scene3d/shaders/RipplesShader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/shaders/tests/ShadedSheets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using sheets::Holding;

namespace
{
constexpr int W = 240, H = 96;
// The three sheets' columns, rows and the texture coordinates they span.
constexpr int kTop = 8, kBottom = 88;
constexpr int kTiledLeft = 6, kTiledRight = 78;
constexpr double kTiles = 3;
constexpr int kBumpedLeft = 84, kBumpedRight = 156;
constexpr int kStripes = 4;
constexpr int kRippledLeft = 162, kRippledRight = 234;

double Luminance(const RGB_Color& c)
{
    return 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue;
}
} // namespace

TEST(AdvancedShadersPicture, SeamlessTilesBumpsLitOnTheirBrightSideAndRipples)
{
    // A picture whose left and right margins differ, tiled three times.
    PixelMap tile(64, 64, AbstractImage::RGB);
    std::mt19937 rng(9);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const int ramp = x * 3 + int(rng() % 24);
            tile.set_pixel(
                x, y, RGB_Color(uint8_t(40 + ramp), uint8_t(120 + y), uint8_t(200 - ramp / 2)));
        }
    // Grey stripes along u for the bumps.
    PixelMap stripes(128, 16, AbstractImage::RGB);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 128; ++x)
        {
            const auto g = uint8_t(128 + 100 * std::sin(2 * M_PI * kStripes * x / 127.0));
            stripes.set_pixel(x, y, RGB_Color(g, g, g));
        }

    // t runs against the rows, so that s, t and the normal towards the eye
    // are right-handed.
    sheets::SheetObject tiled(
        {sheets::Quad{kTiledLeft, kTop, kTiledRight, kBottom, 20, 0, kTiles, kTiles, 0, 12}});
    auto* texture =
        new AdvancedTextureShader(Holding(&tile), new AdvancedMappingParameters(1, 1, 0, 0, 0));
    texture->set_filtering_method(TextureShader::Bilinear);
    texture->set_x_soft_border(0.2f);
    texture->set_y_soft_border(0.2f);
    tiled.attach(texture);
    tiled.attach(new PhongPhotometricShader(0.8f, 0.5f, 0.0f, 8.0f));

    sheets::SheetObject bumped(
        {sheets::Quad{kBumpedLeft, kTop, kBumpedRight, kBottom, 20, 0, 1, 1, 0, 12}});
    auto* bumps = new AdvancedBumpingShader(Holding(&stripes), nullptr);
    bumps->set_filtering_method(TextureShader::BoxFiltered);
    bumps->set_bump_value(3);
    bumped.attach(new ConstantColorShader(RGB_Color(200, 200, 200)));
    bumped.attach(bumps);
    bumped.attach(new PhongPhotometricShader(0.3f, 0.8f, 0.0f, 8.0f));

    sheets::SheetObject rippled(
        {sheets::Quad{kRippledLeft, kTop, kRippledRight, kBottom, 20, 0, 1, 1, 0, 12}});
    rippled.attach(new ConstantColorShader(RGB_Color(90, 140, 200)));
    rippled.attach(new RipplesShader(10, 0.12f, 0.4f, 0.01f));
    rippled.attach(new PhongPhotometricShader(0.3f, 0.8f, 0.2f, 20.0f));

    // One light, from the +u side and in front.
    const GFColor ambient = LightSource::Ambient();
    LightSource::Ambient(GFColor(0.4f, 0.4f, 0.4f));
    PositionalLight sun(Vector3D(100, 0, -60), GFColor(1, 1, 1), 1.0, true);

    PixelMap picture(W, H, AbstractImage::RGB);
    {
        const PixelMap a = sheets::Render(tiled, W, H, 3);
        const PixelMap b = sheets::Render(bumped, W, H, 3);
        const PixelMap c = sheets::Render(rippled, W, H, 3);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                const PixelMap& from = x < kBumpedLeft - 3 ? a : x < kRippledLeft - 3 ? b : c;
                picture.set_pixel(x, y, from.get_pixel(x, y));
            }
    }
    LightSource::Ambient(ambient);
    EXPECT_TRUE(sheets::KeepForTheEye(picture, "shaders-advanced"));

    // No seam: along each row the largest step across a tile edge is no
    // larger than the largest step inside a tile.
    const double perTile = (kTiledRight - kTiledLeft) / (kTiles);
    double across = 0, inside = 0;
    for (int y = kTop + 4; y < kBottom - 4; ++y)
        for (int x = kTiledLeft + 3; x < kTiledRight - 3; ++x)
        {
            const double step = std::fabs(Luminance(picture.get_pixel(x + 1, y)) -
                                          Luminance(picture.get_pixel(x, y)));
            // The step from x to x + 1 crosses an edge when the tile index of
            // their pixel centres differs.
            const bool edge = std::floor((x + 0.5 - kTiledLeft) / perTile) !=
                              std::floor((x + 1.5 - kTiledLeft) / perTile);
            (edge ? across : inside) = std::max(edge ? across : inside, step);
        }
    EXPECT_GT(inside, 0);
    EXPECT_LE(across, inside);

    // Bumps lit on their bright side: the light comes from +u, so the
    // brightness follows the stripes' rise along u.
    double correlation = 0, normL = 0, normR = 0;
    const int y = (kTop + kBottom) / 2;
    double mean = 0;
    const int n = kBumpedRight - kBumpedLeft - 8;
    for (int x = kBumpedLeft + 4; x < kBumpedRight - 4; ++x)
        mean += Luminance(picture.get_pixel(x, y)) / n;
    for (int x = kBumpedLeft + 4; x < kBumpedRight - 4; ++x)
    {
        const double u = (x + 0.5 - kBumpedLeft) / (kBumpedRight - kBumpedLeft);
        const double rise = std::cos(2 * M_PI * kStripes * u);
        const double l = Luminance(picture.get_pixel(x, y)) - mean;
        correlation += l * rise;
        normL += l * l;
        normR += rise * rise;
    }
    EXPECT_GT(correlation / std::sqrt(normL * normR), 0.8);

    // The ripples stir the shading of an otherwise even plane.
    double low = 255, high = 0;
    for (int x = kRippledLeft + 4; x < kRippledRight - 4; ++x)
    {
        const double l = Luminance(picture.get_pixel(x, y));
        low = std::min(low, l);
        high = std::max(high, l);
    }
    EXPECT_GT(high - low, 10);
}
