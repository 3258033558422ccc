// The picture of a 3DS file written here: a sphere in one smoothing group
// and a box whose sides are groups of their own, in two materials, read by
// the 3DS reader and rendered. The sphere shades smoothly (against the same
// sphere flat) and the box's edge stays sharp (against the same box in one
// group). The picture is kept as build/screenshots/3ds-mesh.png.
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/IFile3DS.h"

#include "image/PixelMap.h"
#include "platform/program/ScreenComparison.h"
#include "render/A_Buffer.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/meshes/3ds/tests/Chunks3DS.h"
#include "scene3d/shaders/Shader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

using namespace chunks3ds;

namespace
{
constexpr int W = 320, H = 200;
const RGB_Color kBackground(20, 24, 40);
constexpr float kSphereX = 100, kSphereY = 100, kRadius = 70, kDepth = 200;
constexpr float kBoxX = 230, kBoxY = 105, kHalf = 45;

Chunk Sphere(uint32_t group)
{
    constexpr int around = 24, down = 12;
    const double pi = std::acos(-1.0);
    std::vector<std::array<float, 3>> points;
    for (int j = 0; j <= down; ++j)
        for (int i = 0; i < around; ++i)
        {
            const double theta = pi * j / down, phi = 2 * pi * i / around;
            points.push_back({float(kSphereX + kRadius * std::sin(theta) * std::cos(phi)),
                              float(kSphereY + kRadius * std::cos(theta)),
                              float(kDepth + kRadius * std::sin(theta) * std::sin(phi))});
        }
    std::vector<std::array<uint16_t, 3>> faces;
    for (int j = 0; j < down; ++j)
        for (int i = 0; i < around; ++i)
        {
            const uint16_t a = uint16_t(j * around + i),
                           b = uint16_t(j * around + (i + 1) % around);
            const uint16_t c = uint16_t(b + around), d = uint16_t(a + around);
            // Outward; the poles' triangles of no area are left out.
            if (j > 0)
                faces.push_back({a, b, c});
            if (j < down - 1)
                faces.push_back({a, c, d});
        }
    return MeshObject("ball", points, faces, "Green", std::vector<uint32_t>(faces.size(), group));
}

/// A cube turned 45 degrees about the vertical: two sides face the eye and
/// meet at x = kBoxX.
Chunk Box(bool sharp)
{
    std::vector<std::array<float, 3>> points;
    for (int k = 0; k < 8; ++k)
    {
        const double x = (k == 1 || k == 2 || k == 5 || k == 6) ? 1 : -1;
        const double y = (k == 2 || k == 3 || k == 6 || k == 7) ? 1 : -1;
        const double z = k >= 4 ? 1 : -1;
        const double c = std::sqrt(0.5);
        points.push_back({float(kBoxX + kHalf * c * (x - z)), float(kBoxY + kHalf * y),
                          float(kDepth + kHalf * c * (x + z))});
    }
    const std::vector<std::array<uint16_t, 3>> faces = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7},
                                                        {0, 1, 5}, {0, 5, 4}, {2, 3, 7}, {2, 7, 6},
                                                        {1, 2, 6}, {1, 6, 5}, {0, 4, 7}, {0, 7, 3}};
    std::vector<uint32_t> groups;
    for (size_t f = 0; f < faces.size(); ++f)
        groups.push_back(sharp ? 1u << (f / 2) : 1u);
    return MeshObject("crate", points, faces, "Blue", groups);
}

Chunk Colour(const char* name, uint8_t r, uint8_t g, uint8_t b)
{
    return {0xAFFF,
            "",
            {{0xA000, Str(name), {}},
             {0xA010, "", {{0x0011, Rgb(r / 4, g / 4, b / 4), {}}}},
             {0xA020, "", {{0x0011, Rgb(r, g, b), {}}}}}};
}

std::unique_ptr<A_Buffer> Render(uint32_t sphereGroup, bool sharpBox)
{
    IFile3DS file;
    const std::string bytes = File({Colour("Green", 90, 200, 110), Colour("Blue", 80, 120, 230),
                                    Sphere(sphereGroup), Box(sharpBox)});
    file.parse(bytes.data(), bytes.size());
    auto a = std::make_unique<A_Buffer>(W, H);
    a->ClearBuffer(kBackground);
    GFilledPolygonRenderer r;
    r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    r.setProjectorInfo(rendertest::PixelAlignedView(W, H));
    r.setIO(new GRendererABufferInputOutput(*a), true);
    r.setEvaluator(new ShaderRendererEvaluator(nullptr, true), true);
    for (int i = 0; i < file.mesh_object_count(); ++i)
    {
        Emulated3DSMesh& mesh = *file.mesh_object(i);
        r.setLocalCSMatrix(mesh.make_global());
        mesh.draw(r, RendererType::SoftwarePixel);
    }
    return a;
}

int Brightness(const RGB_Color& c)
{
    return c.red + c.green + c.blue;
}

/// The largest change of brightness between neighbours along a row.
int LargestStep(const A_Buffer& a, int y, int x0, int x1)
{
    int largest = 0;
    for (int x = x0; x < x1; ++x)
        largest = std::max(
            largest, std::abs(Brightness(a.GetPixel(x + 1, y)) - Brightness(a.GetPixel(x, y))));
    return largest;
}

/// The change of brightness across the box's front edge.
int EdgeStep(const A_Buffer& a, int y)
{
    return std::abs(Brightness(a.GetPixel(int(kBoxX) + 4, y)) -
                    Brightness(a.GetPixel(int(kBoxX) - 4, y)));
}
} // namespace

TEST(Mesh3DSPicture, TheSphereShadesSmoothlyAndTheBoxsEdgeStaysSharp)
{
    const GFColor ambient = LightSource::Ambient();
    LightSource::Ambient(GFColor(0.15f, 0.15f, 0.2f));
    std::unique_ptr<A_Buffer> smooth, flat, blended;
    {
        PositionalLight sun(Vector3D(-200, -250, -300), GFColor(1, 0.95f, 0.85f), 1.0, true);
        smooth = Render(1, true);
        flat = Render(0, true);
        blended = Render(1, false);
    }
    LightSource::Ambient(ambient);
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(*smooth, "3ds-mesh"));

    // Both meshes are there, in their materials.
    const RGB_Color ball = smooth->GetPixel(int(kSphereX), int(kSphereY));
    const RGB_Color crate = smooth->GetPixel(int(kBoxX) - 15, int(kBoxY));
    EXPECT_GT(ball.green, ball.blue);
    EXPECT_GT(crate.blue, crate.red);
    // Across the sphere's middle row the flat facets jump; the smooth
    // sphere's shading changes by far less from pixel to pixel.
    const int y = int(kSphereY) + 10;
    const int x0 = int(kSphereX - kRadius * 0.8f), x1 = int(kSphereX + kRadius * 0.8f);
    EXPECT_LT(2 * LargestStep(*smooth, y, x0, x1), LargestStep(*flat, y, x0, x1));
    // The box's sides differ across their edge; in one group they meet in
    // one shade.
    for (int row : {int(kBoxY) - 20, int(kBoxY), int(kBoxY) + 20})
        EXPECT_GT(EdgeStep(*smooth, row), EdgeStep(*blended, row) + 30) << "row " << row;
}
