// Objects rendered through a view port with their materials: the Phong
// shader lights them, and a two-colour fog in the post-process list gives
// the same picture in the depth buffer and in the A-buffer.
#include "scene3d/tests/RenderTestScene.h"

#include "image/PixelMap.h"
#include "render/tests/RenderFixtures.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/GForkRendering.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/WorldViewPort.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/shaders/FogShaders.h"
#include "scene3d/shaders/StockShaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace scenetest;

namespace
{
constexpr int W = 96, H = 64;

/// Seeded triangles drawn with the object's material.
class ShadedTriangles : public RenderableObject
{
public:
    explicit ShadedTriangles(std::vector<Tri> tris) : m_tris(std::move(tris)) {}

    void draw(GRenderer& r, RendererType) override
    {
        begin_render(r, 0);
        GRenderablePolygon poly(3);
        for (const Tri& t : m_tris)
        {
            poly.setCount(3);
            for (int k = 0; k < 3; ++k)
            {
                SurfaceLocalParameters* v = poly.at(k);
                v->position = t.p[k];
                v->normal = t.n[k];
                v->eye_direction = Vector3D(0, 0, -1);
            }
            r.putPolygon(poly, true, false);
        }
        end_render(r);
    }

private:
    std::vector<Tri> m_tris;
};

const PixelMap& RenderWith(WorldViewPort& port, G3D_Object& object, bool aBuffer)
{
    port.setProjectorInfo(rendertest::PixelAlignedView(W, H));
    object.set_loc_matr(Matrix3D::shift(Vector3D(-W / 2.0, -H / 2.0, 0)));
    port.UseABuffer(aBuffer);
    WorldViewPort::UsePyramidalDepthBuffer(false);
    port.set_renderer_type(5);
    port.rendering_list().insert(&object);
    GForkRendering::m_CPUNumber = 3;
    port.background_rendering(true);
    port.draw_list(port.rendering_list(), true);
    port.wait_rendering();
    port.rendering_list().remove_all();
    return *port.get_picture();
}

int Distance(const RGB_Color& p, const RGB_Color& q)
{
    return std::max({std::abs(p.red - q.red), std::abs(p.green - q.green), std::abs(p.blue - q.blue)});
}

constexpr double kBoxes[3][5] = {{2, 2, 70, 40, 60}, {30, 20, 94, 62, 30}, {10, 35, 50, 62, 45}};

/// Pixels at least two pixels from every edge of the panels, and on one.
bool Interior(int x, int y)
{
    bool inside = false;
    for (const auto& b : kBoxes)
    {
        const bool inX = x >= b[0] - 2 && x <= b[2] + 2, inY = y >= b[1] - 2 && y <= b[3] + 2;
        if ((inY && (std::abs(x - b[0]) <= 2 || std::abs(x - b[2]) <= 2)) ||
            (inX && (std::abs(y - b[1]) <= 2 || std::abs(y - b[3]) <= 2)))
            return false;
        inside = inside || (x > b[0] && x < b[2] && y > b[1] && y < b[3]);
    }
    return inside;
}

/// Pixels whose channels differ by more than `tolerance`, among the
/// interior pixels of the panels when asked (an antialiased edge is not
/// the same in a depth buffer and an A-buffer, and the resolve also fogs
/// the background, which a depth buffer leaves as it is).
long Differing(const PixelMap& a, const PixelMap& b, int tolerance, bool interior = false,
               long* counted = nullptr)
{
    long n = 0, seen = 0;
    for (int y = 0; y < a.get_height(); ++y)
        for (int x = 0; x < a.get_width(); ++x)
        {
            if (interior && !Interior(x, y))
                continue;
            ++seen;
            n += Distance(a.get_pixel(x, y), b.get_pixel(x, y)) > tolerance;
        }
    if (counted)
        *counted = seen;
    return n;
}

/// Three large overlapping quads whose corner normals lean apart.
std::vector<Tri> Panels()
{
    std::vector<Tri> tris;
    for (const auto& b : kBoxes)
    {
        const Vector3D p[4] = {{b[0], b[1], b[4]}, {b[2], b[1], b[4]}, {b[2], b[3], b[4]}, {b[0], b[3], b[4]}};
        const Vector3D n[4] = {{-0.4, -0.3, -1}, {0.4, -0.3, -1}, {0.4, 0.3, -1}, {-0.4, 0.3, -1}};
        tris.push_back(Tri{{p[0], p[1], p[2]}, {n[0], n[1], n[2]}});
        tris.push_back(Tri{{p[0], p[2], p[3]}, {n[0], n[2], n[3]}});
    }
    return tris;
}
} // namespace

TEST(MaterialRendering, PhongAndTwoColourFogAlikeInDepthAndCoverageBuffers)
{
    const int savedCpu = GForkRendering::m_CPUNumber;
    const int savedAuto = G3D_Object::WhatAutomaticRedraw();
    G3D_Object::WhatAutomaticRedraw(3);
    WorldViewPort::NeedSaveLastRenderedPicture(false);
    const GFColor ambient = LightSource::Ambient();
    LightSource::Ambient(GFColor(0.2f, 0.2f, 0.2f));
    PositionalLight sun(Vector3D(30, -40, -100), GFColor(1, 1, 1), 1.0, true);

    ShadedTriangles object(Panels());
    object.attach(new ConstantColorShader(RGB_Color(230, 200, 160)));
    object.attach(new PhongPhotometricShader(0.7f, 0.6f, 0.1f, 10.0f)); // no colour above 1

    WorldViewPort plainPort;
    const PixelMap plain(RenderWith(plainPort, object, false));

    auto* fog = new TwoColorFog(80.0, 5.0, 0.4, 1.5, 30.0, -30.0, GFColor(0.9f, 0.9f, 1.0f),
                                GFColor(0.4f, 0.5f, 0.6f), 1e4);
    Shader::InsertGlobalShader(fog);
    WorldViewPort depthPort, coveragePort;
    const PixelMap& depth = RenderWith(depthPort, object, false);
    const PixelMap& coverage = RenderWith(coveragePort, object, true);
    // The fog shows; both buffers agree away from antialiased edges.
    EXPECT_GT(Differing(depth, plain, 8), W * H / 4);
    long counted = 0;
    EXPECT_LE(Differing(depth, coverage, 3, true, &counted), W * H / 500);
    EXPECT_GT(counted, W * H / 3);

    // Disabled, the fog is absent from both.
    fog->Disable(1);
    WorldViewPort depthOff, coverageOff;
    EXPECT_EQ(Differing(RenderWith(depthOff, object, false), plain, 0), 0);
    EXPECT_LE(Differing(RenderWith(coverageOff, object, true), plain, 3, true), W * H / 500);

    Shader::SetPostprocessShaders(nullptr);
    LightSource::Ambient(ambient);
    GForkRendering::m_CPUNumber = savedCpu;
    G3D_Object::WhatAutomaticRedraw(savedAuto);
    WorldViewPort::NeedSaveLastRenderedPicture(true);
}
