// Objects rendered through a view port with their materials: the Phong
// shader lights them, and a two-colour fog in the post-process list gives
// the same picture in the depth buffer and in the A-buffer. A lit ground
// seen through cameras is lit on the side its normal faces, mirrored or
// not, and dark from behind.
#include "scene3d/tests/RenderTestScene.h"

#include "image/PixelMap.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/shaders/FogShaders.h"
#include "scene3d/shaders/NoisyShaders.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"
#include "scene3d/viewports/tests/PortRendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace scenetest;

namespace
{
constexpr int kMaterialRenderingW = 96, kMaterialRenderingH = 64;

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
            r.putPolygon(poly, GRenderer::kClipToView, GRenderer::kBothSides);
        }
        end_render(r);
    }

private:
    std::vector<Tri> m_tris;
};

const PixelMap& RenderWith(WorldViewPort& port, G3D_Object& object, bool aBuffer)
{
    port.setProjectorInfo(rendertest::PixelAlignedView(kMaterialRenderingW, kMaterialRenderingH));
    object.set_loc_matr(
        Matrix3D::shift(Vector3D(-kMaterialRenderingW / 2.0, -kMaterialRenderingH / 2.0, 0)));
    port.UseABuffer(aBuffer);
    ViewPortSettings::UsePyramidalDepthBuffer(false);
    port.set_renderer_type(RendererType::SoftwarePixel);
    return *porttest::RenderObjects(port, {&object}, 3);
}

int Distance(const RGB_Color& p, const RGB_Color& q)
{
    return std::max(
        {std::abs(p.red - q.red), std::abs(p.green - q.green), std::abs(p.blue - q.blue)});
}

constexpr double kMaterialBoxes[3][5] = {
    {2, 2, 70, 40, 60}, {30, 20, 94, 62, 30}, {10, 35, 50, 62, 45}};

/// Pixels at least two pixels from every edge of the panels, and on one.
bool Interior(int x, int y)
{
    bool inside = false;
    for (const auto& b : kMaterialBoxes)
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
    for (const auto& b : kMaterialBoxes)
    {
        const Vector3D p[4] = {
            {b[0], b[1], b[4]}, {b[2], b[1], b[4]}, {b[2], b[3], b[4]}, {b[0], b[3], b[4]}};
        const Vector3D n[4] = {{-0.4, -0.3, -1}, {0.4, -0.3, -1}, {0.4, 0.3, -1}, {-0.4, 0.3, -1}};
        // Wound so that they turn towards the eye, as their normals do.
        tris.push_back(Tri{{p[0], p[2], p[1]}, {n[0], n[2], n[1]}});
        tris.push_back(Tri{{p[0], p[3], p[2]}, {n[0], n[3], n[2]}});
    }
    return tris;
}
} // namespace

TEST(MaterialRendering, PhongAndTwoColourFogAlikeInDepthAndCoverageBuffers)
{
    const int savedCpu = GForkRendering::m_CPUNumber;
    const RendererType savedAuto = G3D_Object::WhatAutomaticRedraw();
    G3D_Object::WhatAutomaticRedraw(RendererType::OpenGL);
    ViewPortSettings::NeedSaveLastRenderedPicture(false);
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
    EXPECT_GT(Differing(depth, plain, 8), kMaterialRenderingW * kMaterialRenderingH / 4);
    long counted = 0;
    EXPECT_LE(Differing(depth, coverage, 3, true, &counted),
              kMaterialRenderingW * kMaterialRenderingH / 500);
    EXPECT_GT(counted, kMaterialRenderingW * kMaterialRenderingH / 3);

    // Disabled, the fog is absent from both.
    fog->Disable(1);
    WorldViewPort depthOff, coverageOff;
    EXPECT_EQ(Differing(RenderWith(depthOff, object, false), plain, 0), 0);
    EXPECT_LE(Differing(RenderWith(coverageOff, object, true), plain, 3, true),
              kMaterialRenderingW * kMaterialRenderingH / 500);

    Shader::SetPostprocessShaders(nullptr);
    LightSource::Ambient(ambient);
    GForkRendering::m_CPUNumber = savedCpu;
    G3D_Object::WhatAutomaticRedraw(savedAuto);
    ViewPortSettings::NeedSaveLastRenderedPicture(true);
}

namespace
{
/// The colour at the middle of a flat ground, 100 x 100 at z = 0 with its
/// normal up, lit by a parallel sun and seen through a camera.
RGB_Color LitGroundAt(const CameraParameters_Info& camera, const Matrix3D& placement)
{
    ProjectableMesh ground(2, 2, -50, -50, 100, 100);
    ground.set_double_sided(1); // drawn from behind too
    ground.set_loc_matr(placement);
    ground.attach(new ConstantColorShader(RGB_Color(200, 180, 160)));
    ground.attach(new PhongPhotometricShader(0.5f, 0.8f, 0.0f, 8.0f));
    WorldViewPort port;
    port.set_resolution(GPoint(kMaterialRenderingW, kMaterialRenderingH), true);
    port.setCameraInfo(camera);
    port.UseABuffer(false);
    ViewPortSettings::UsePyramidalDepthBuffer(false);
    port.set_renderer_type(RendererType::SoftwarePixel);
    port.rendering_list().insert(&ground);
    port.background_rendering(true);
    port.draw_list(port.rendering_list(), true);
    port.wait_rendering();
    port.rendering_list().remove_all();
    const RGB_Color c =
        port.get_picture()->get_pixel(kMaterialRenderingW / 2, kMaterialRenderingH / 2);
    ground.shut_down();
    return c;
}
} // namespace

TEST(MaterialRendering, AGroundIsLitOnTheSideItsNormalFaces)
{
    const int savedCpu = GForkRendering::m_CPUNumber;
    const RendererType savedAuto = G3D_Object::WhatAutomaticRedraw();
    G3D_Object::WhatAutomaticRedraw(RendererType::OpenGL);
    GForkRendering::m_CPUNumber = 2;
    ViewPortSettings::NeedSaveLastRenderedPicture(false);
    const GFColor ambient = LightSource::Ambient();
    LightSource::Ambient(GFColor(0.4f, 0.4f, 0.4f));
    // From (30, -40, 50) towards the origin: 45 degrees off the ground's normal.
    auto* sun = new UniformLightSource3D(UniformLightSource3D::Parallel, Vector3D(30, -40, 50),
                                         Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 1.0);
    const double cosine = 50 / std::sqrt(5000.0);
    const double surface[3] = {200 / 255.0, 180 / 255.0, 160 / 255.0};
    const auto expected = [&](bool lit, int k)
    { return 255 * surface[k] * (0.4 * 0.5 + (lit ? 0.8 * cosine : 0.0)); };

    // Cameras at 30 above and below the middle, up along y, and one
    // looking down from the south west; a mirror across x turns the
    // ground's triangles round but keeps its normal up.
    const CameraParameters_Info above(Vector3D(0, 0, 30), Vector3D(0, 0, -1), Vector3D(0, 1, 0),
                                      20.0f, 0.8f);
    const CameraParameters_Info below(Vector3D(0, 0, -30), Vector3D(0, 0, 1), Vector3D(0, 1, 0),
                                      20.0f, 0.8f);
    const CameraParameters_Info oblique(Vector3D(-30, -30, 25), Vector3D(30, 30, -25).normalized(),
                                        Vector3D(0, 0, 1), 20.0f, 0.8f);
    const Matrix3D plain, mirrored = Matrix3D::scale(-1, 1, 1);
    const struct
    {
        const char* what;
        const CameraParameters_Info& camera;
        const Matrix3D& placement;
        bool lit;
    } cases[] = {
        {"from above", above, plain, true},
        {"from below", below, plain, false},
        {"obliquely from above", oblique, plain, true},
        {"mirrored, from above", above, mirrored, true},
        {"mirrored, from below", below, mirrored, false},
    };
    for (const auto& c : cases)
    {
        const RGB_Color got = LitGroundAt(c.camera, c.placement);
        EXPECT_NEAR(got.red, expected(c.lit, 0), 2.0) << c.what;
        EXPECT_NEAR(got.green, expected(c.lit, 1), 2.0) << c.what;
        EXPECT_NEAR(got.blue, expected(c.lit, 2), 2.0) << c.what;
    }

    GStreamable::destroy(static_cast<Projector_Manager*>(sun));
    LightSource::Ambient(ambient);
    GForkRendering::m_CPUNumber = savedCpu;
    G3D_Object::WhatAutomaticRedraw(savedAuto);
    ViewPortSettings::NeedSaveLastRenderedPicture(true);
}

namespace
{
/// Shades every sample through calculate_color, one call each, as the
/// row form must match; or, left on rows, notes the longest row.
class OneByOneEvaluator : public ShaderRendererEvaluator
{
public:
    OneByOneEvaluator(Shader* material, bool rows)
        : ShaderRendererEvaluator(material, true), m_rows(rows)
    {
    }
    void calculate_colors(SurfaceLocalParameters* const* samples, long count,
                          GRenderer& renderer) override
    {
        longest = std::max(longest, count);
        if (m_rows)
            ShaderRendererEvaluator::calculate_colors(samples, count, renderer);
        else
            GRendererEvaluator::calculate_colors(samples, count, renderer);
    }
    long longest = 0;

private:
    bool m_rows;
};

/// The shaded samples of the panels and seeded triangles, through the
/// material and the scene's lists.
std::vector<rendertest::SinkRecord> ShadedSamples(Shader* material, bool rows, long& longest)
{
    OneByOneEvaluator evaluator(material, rows);
    GFilledPolygonRenderer r;
    r.setProjectorInfo(rendertest::PixelAlignedView(kMaterialRenderingW, kMaterialRenderingH));
    auto* sink = new rendertest::RecordingSink(kMaterialRenderingW, kMaterialRenderingH);
    r.setIO(sink, true);
    r.setEvaluator(&evaluator, false);
    r.set_antialiasing_scheme(1);
    r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    std::vector<Tri> tris = Panels();
    for (const Tri& t : SeededTriangles(40, kMaterialRenderingW, kMaterialRenderingH, 7))
        tris.push_back(t);
    GRenderablePolygon poly(3);
    for (const Tri& t : tris)
    {
        poly.setCount(3);
        for (int k = 0; k < 3; ++k)
        {
            SurfaceLocalParameters* v = poly.at(k);
            v->position = t.p[k];
            v->normal = t.n[k];
            v->eye_direction = Vector3D(0, 0, -1);
        }
        r.putPolygon(poly, GRenderer::kClipToView, GRenderer::kBothSides);
    }
    r.setEvaluator(nullptr, false);
    longest = evaluator.longest;
    return sink->of(rendertest::SinkRecord::Point);
}
} // namespace

TEST(MaterialRendering, ARowOfSamplesIsShadedAsEachSampleAlone)
{
    const GFColor ambient = LightSource::Ambient();
    LightSource::Ambient(GFColor(0.2f, 0.2f, 0.2f));
    PositionalLight sun(Vector3D(30, -40, -100), GFColor(1, 1, 1), 1.0, true);
    PositionalLight lamp(Vector3D(-20, 30, -60), GFColor(0.6f, 0.3f, 0.2f), 1.0, false);
    Shader plain;
    plain.insert(new ConstantColorShader(RGB_Color(230, 200, 160)));
    plain.insert(new PhongPhotometricShader(0.7f, 0.6f, 0.4f, 10.0f));
    Shader textured;
    auto* noise = new NoisyTexture3D("noise");
    struct : GRenderer
    {
    } unused;
    noise->prepare_to_draw(nullptr, unused); // its default deviation
    textured.insert(noise);
    textured.insert(new TuneHSVShader(1.1f, 0.8f, 1.2f));
    textured.insert(new ConstantOpacityShader(0.8f));
    textured.insert(new PhongPhotometricShader(0.5f, 0.8f, 0.3f, 7.5f));
    // A fog of two colours is shaded sample by sample, the distance fog
    // and the stock shaders shader by shader over each row.
    for (const bool twoColors : {true, false})
    {
        if (twoColors)
            Shader::InsertGlobalShader(new TwoColorFog(80.0, 5.0, 0.4, 1.5, 30.0, -30.0,
                                                       GFColor(0.9f, 0.9f, 1.0f),
                                                       GFColor(0.4f, 0.5f, 0.6f), 1e4));
        else
            Shader::InsertGlobalShader(new FogShader(60.0, 1e4, GFColor(0.7f, 0.8f, 0.9f)));
        // With a material, and with none (the scene's lists alone).
        for (Shader* shader : {&plain, &textured, static_cast<Shader*>(nullptr)})
        {
            SCOPED_TRACE(testing::Message() << (shader == &plain      ? "plain"
                                                : shader == &textured ? "textured"
                                                                      : "scene's lists")
                                            << (twoColors ? ", two colours" : ", distance fog"));
            long rowLongest = 0, oneLongest = 0;
            const auto rows = ShadedSamples(shader, true, rowLongest);
            const auto one = ShadedSamples(shader, false, oneLongest);
            EXPECT_GT(rowLongest, 16); // the panels' rows came whole
            ASSERT_EQ(rows.size(), one.size());
            ASSERT_GT(rows.size(), size_t(kMaterialRenderingW * kMaterialRenderingH / 3));
            long lit = 0;
            for (size_t i = 0; i < rows.size(); ++i)
            {
                const rendertest::SinkRecord &a = rows[i], &b = one[i];
                ASSERT_EQ(a.x, b.x);
                ASSERT_EQ(a.y, b.y);
                ASSERT_EQ(std::memcmp(&a.sample.color, &b.sample.color, sizeof(GFColor)), 0)
                    << a.x << ", " << a.y;
                ASSERT_EQ(a.sample.opacity, b.sample.opacity);
                ASSERT_EQ(a.sample.depth, b.sample.depth);
                lit += a.sample.color.red != 0.0f;
            }
            EXPECT_GT(lit, long(rows.size()) / 2);
        }
        Shader::SetPostprocessShaders(nullptr);
    }
    LightSource::Ambient(ambient);
}
