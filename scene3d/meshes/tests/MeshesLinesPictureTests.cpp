// The picture of a small scene: a shaded polygon mesh, a wide line into the
// coverage buffer and a flat anti-aliased line, rendered into an A-buffer.
// The picture is kept as build/screenshots/meshes-lines.png.
#include "scene3d/meshes/poly/PolyMesh.h"

#include "image/PixelMap.h"
#include "platform/program/ScreenComparison.h"
#include "platform/program/TestSupport.h"
#include "render/ABE_Stock.h"
#include "render/A_Buffer.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/lines/RenderableLine.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

using namespace scenetest;

namespace
{
constexpr int kLinesW = 320, kLinesH = 200;
const RGB_Color kLinesBackground(20, 24, 40);

Shader* MeshesLinesPictureMaterial(const RGB_Color& colour, float shininess)
{
    auto* s = new Shader(Shader::MaterialShader, nullptr);
    s->insert(new ConstantColorShader(colour));
    s->insert(new PhongPhotometricShader(0.3f, 0.8f, 0.5f, shininess));
    return s;
}

/// A sphere of quads (triangles at the poles) with smooth normals.
void FillSphere(PolyMesh& mesh, const Vector3D& centre, double radius, int around, int down)
{
    for (int j = 0; j <= down; ++j)
        for (int i = 0; i < around; ++i)
        {
            const double theta = M_PI * j / down, phi = 2 * M_PI * i / around;
            const Vector3D n(std::sin(theta) * std::cos(phi), std::cos(theta),
                             std::sin(theta) * std::sin(phi));
            mesh.vertices().append(centre + n * radius);
            mesh.normals().append(n);
        }
    for (int j = 0; j < down; ++j)
        for (int i = 0; i < around; ++i)
        {
            const int a = j * around + i, b = j * around + (i + 1) % around;
            const int corners[4] = {a, b, b + around, a + around};
            PolygonData face;
            Vector3D sum;
            for (int k : corners)
            {
                face.add_corner(k, k, Vector2D(double(i) / around, double(j) / down));
                sum += mesh.normals()[k];
            }
            face.m_normal = sum.normalized();
            mesh.polygons().append(face);
        }
    mesh.update_edges();
    mesh.update_box();
}

/// The coverage elements of wide lines in row y within `reach` pixels of x
/// (the flat line's samples are of another class).
long BandElements(A_Buffer& a, long y, long x, long reach)
{
    long n = 0;
    for (long i = std::max(0L, x - reach); i <= std::min(long(kLinesW) - 1, x + reach); ++i)
    {
        const pixelInfo* p = a.getPixelInfo(i, y);
        for (short k = 0; k < A_Buffer::getCount(p); ++k)
            n += p->elements[k]->surf_id == RenderableLine::kSurfaceId &&
                 p->elements[k]->classID() == ABV_adh::classIDRef();
    }
    return n;
}

int LinesBrightness(const RGB_Color& c)
{
    return int(c.red) + c.green + c.blue;
}
} // namespace

TEST(MeshesLinesPicture, AShadedMeshAWideBandAndAFlatLine)
{
    LightSource::Ambient(GFColor(0.15f, 0.15f, 0.2f));
    PositionalLight sun(Vector3D(-200, -250, -300), GFColor(1, 0.95f, 0.85f), 1.0, true);

    A_Buffer a(kLinesW, kLinesH);
    a.ClearBuffer(kLinesBackground);
    GFilledPolygonRenderer r;
    r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    r.setProjectorInfo(rendertest::PixelAlignedView(kLinesW, kLinesH));
    r.setIO(new GRendererABufferInputOutput(a), true);
    r.setEvaluator(new ShaderRendererEvaluator(nullptr, true), true);

    Tree<PolyMesh> sphere;
    FillSphere(sphere, Vector3D(95, 100, 200), 75, 24, 12);
    sphere.new_shaders(MeshesLinesPictureMaterial(RGB_Color(90, 170, 110), 20), true);
    r.setLocalCSMatrix(sphere.make_global());
    sphere.draw(r, RendererType::SoftwarePixel);

    std::unique_ptr<Shader> orange(MeshesLinesPictureMaterial(RGB_Color(240, 150, 40), 8));
    const Vector3D normals[2] = {Vector3D(0, 0, -1), Vector3D(0, 0, -1)};
    const Vector2D coordinates[2] = {Vector2D(0, 0), Vector2D(1, 0)};
    const Vector3D band[2] = {Vector3D(200, 30, 50), Vector3D(305, 175, 50)};
    RenderableLine wide(band, normals, coordinates, RGB_Color(), false);
    wide.set_width(7);
    wide.borrow_shaders(orange.get());
    wide.draw(r, RendererType::SoftwarePixel);
    wide.borrow_shaders(nullptr);

    const Vector3D flat[2] = {Vector3D(15, 185, 40), Vector3D(300, 12, 40)};
    RenderableLine thin(flat, normals, coordinates, RGB_Color(230, 230, 255), false);
    thin.set_width(1.5);
    thin.draw(r, RendererType::OpenGL);

    // The band is smooth and narrows towards end 1: its width, row by row
    // about its centre, falls from end 0 to end 1 and has no gap.
    auto centre = [&](long y)
    { return long(band[0].x + (band[1].x - band[0].x) * (y - 30) / 145); };
    const long near0 = BandElements(a, 38, centre(38), 20);
    const long near1 = BandElements(a, 168, centre(168), 20);
    EXPECT_GE(near0, 7);
    EXPECT_GT(near0, 2 * near1);
    EXPECT_GE(near1, 1);
    long last = near0 + 1;
    for (long y = 31; y < 175; ++y)
    {
        const long width = BandElements(a, y, centre(y), 20);
        EXPECT_GT(width, 0) << "a gap in the band at row " << y;
        EXPECT_LE(width, last + 1) << "the band widens at row " << y;
        last = std::min(last, width);
    }
    // The sphere is lit from the upper left.
    const int lit = LinesBrightness(a.GetPixel(60, 65)),
              dark = LinesBrightness(a.GetPixel(135, 140));
    EXPECT_GT(lit, dark + 60);
    EXPECT_FALSE(a.GetPixel(135, 140) == kLinesBackground) << "the sphere's shadowed side";
    // The flat line crosses the picture in front of the sphere.
    const long mx = 158;
    const double my = 185 + (12.0 - 185) * (mx - 15) / (300 - 15);
    EXPECT_GT(LinesBrightness(a.GetPixel(int(mx), int(my))), 450);

    // Kept to be looked at.
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(a, "meshes-lines"));
}
