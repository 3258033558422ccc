// The mapping shaders and the displacement shader in one real rendering
// through a view port: a checker picture placed by the planar shader on a
// box, by the cylinder shader on a cylinder and by the spherical shader on
// a sphere, each one repeat across; and a plane displaced by a picture of
// a white disc, whose rim the bent normals light on one side and shade on
// the other. The picture is kept as build/screenshots/mappers-mapping.png.
#include "plugins/extrude/ExtrudeShader.h"
#include "plugins/mappers/MappingShaders.h"

#include "image/PixelMap.h"
#include "image/PixelMapLocation.h"
#include "image/PixelMapSequence.h"
#include "platform/program/ScreenComparison.h"
#include "render/SurfaceParameters.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/MappingParameters.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"
#include "scene3d/viewports/tests/PortRendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
constexpr int kMapW = 480, kMapH = 320;
constexpr int kCells = 8;
const RGB_Color kCheckerRed(200, 30, 30), kCheckerWhite(235, 235, 235);

struct MapVertex
{
    Vector3D p, n;
};

/// Triangles with their normals, each turned toward the eye (which looks
/// along +z), boxed by their vertices.
class MappedTriangles : public RenderableObject
{
public:
    void add(MapVertex a, MapVertex b, MapVertex c)
    {
        if (((b.p - a.p) * (c.p - a.p)).z > 0)
            std::swap(b, c);
        m_tris.push_back({a, b, c});
        for (const MapVertex& v : {a, b, c})
            for (int k = 0; k < 3; ++k)
            {
                m_low[k] = std::min(m_low[k], (&v.p.x)[k]);
                m_high[k] = std::max(m_high[k], (&v.p.x)[k]);
            }
    }
    GBox bounding_box() override
    {
        return GBox(GBasicBox(Vector3D(m_low[0], m_low[1], m_low[2]),
                              Vector3D(m_high[0], m_high[1], m_high[2])));
    }
    void draw(GRenderer& r, RendererType) override
    {
        begin_render(r, 0);
        GRenderablePolygon poly(3);
        for (const auto& t : m_tris)
        {
            poly.setCount(3);
            for (int k = 0; k < 3; ++k)
            {
                SurfaceLocalParameters* v = poly.at(k);
                v->position = t[size_t(k)].p;
                v->normal = t[size_t(k)].n;
                v->eye_direction = Vector3D(0, 0, -1);
            }
            r.putPolygon(poly, GRenderer::kClipToView, GRenderer::kBothSides);
        }
        end_render(r);
    }

private:
    std::vector<std::array<MapVertex, 3>> m_tris;
    double m_low[3] = {1e30, 1e30, 1e30}, m_high[3] = {-1e30, -1e30, -1e30};
};

/// A grid of quads over (u, v) in [0, 1]², each split in two.
void AddPatch(MappedTriangles& t, int nu, int nv,
              const std::function<MapVertex(double, double)>& at)
{
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j)
        {
            const MapVertex a = at(double(i) / nu, double(j) / nv);
            const MapVertex b = at(double(i + 1) / nu, double(j) / nv);
            const MapVertex c = at(double(i + 1) / nu, double(j + 1) / nv);
            const MapVertex d = at(double(i) / nu, double(j + 1) / nv);
            t.add(a, b, c);
            t.add(a, c, d);
        }
}

/// Placed at pixel `centre`, depth 300.
void PlaceAt(MappedTriangles& t, double x, double y)
{
    t.set_loc_matr(Matrix3D::shift(Vector3D(x, y, 300)));
}

std::unique_ptr<MappedTriangles> TurnedBox(double side)
{
    auto t = std::make_unique<MappedTriangles>();
    const Matrix3D turn =
        Matrix3D::rot(Vector3D(1, 0, 0), 0.45) * Matrix3D::rot(Vector3D(0, 1, 0), 0.5);
    for (int axis = 0; axis < 3; ++axis)
        for (double sign : {-1.0, 1.0})
        {
            Vector3D n(0, 0, 0), e1(0, 0, 0), e2(0, 0, 0);
            (&n.x)[axis] = sign;
            (&e1.x)[(axis + 1) % 3] = 1;
            (&e2.x)[(axis + 2) % 3] = 1;
            AddPatch(*t, 4, 4,
                     [&](double u, double v)
                     {
                         const Vector3D p = (n + e1 * (2 * u - 1) + e2 * (2 * v - 1)) * (side / 2);
                         return MapVertex{turn * p, (turn & n).normalized()};
                     });
        }
    return t;
}

/// Its axis along the picture's y.
std::unique_ptr<MappedTriangles> Cylinder(double radius, double height)
{
    auto t = std::make_unique<MappedTriangles>();
    AddPatch(*t, 48, 4,
             [&](double u, double v)
             {
                 const double a = 2 * M_PI * u;
                 const Vector3D n(std::cos(a), 0, std::sin(a));
                 return MapVertex{n * radius + Vector3D(0, height * (v - 0.5), 0), n};
             });
    return t;
}

std::unique_ptr<MappedTriangles> Sphere(double radius)
{
    auto t = std::make_unique<MappedTriangles>();
    AddPatch(*t, 48, 24,
             [&](double u, double v)
             {
                 const double a = 2 * M_PI * u, b = M_PI * v;
                 const Vector3D n(std::sin(b) * std::cos(a), -std::cos(b),
                                  std::sin(b) * std::sin(a));
                 return MapVertex{n * radius, n};
             });
    return t;
}

/// A grid facing the eye, drawn as a parametric mesh: its samples carry
/// the grid's (s, t), and the displacement moves its points before any
/// shading. Its t runs up the picture, so that the tangents along s and t
/// and the normal toward the eye make the right-handed frame bump shading
/// takes them for.
std::unique_ptr<BilinearMesh> Plane(double width, double height)
{
    constexpr unsigned short Nu = 61, Nv = 23;
    auto m = std::make_unique<BilinearMesh>(Nu, Nv);
    for (unsigned short i = 0; i < Nu; ++i)
        for (unsigned short j = 0; j < Nv; ++j)
            m->set_vertex(i, j,
                          Vector3D(width * (double(i) / (Nu - 1) - 0.5),
                                   height * (0.5 - double(j) / (Nv - 1)), 0));
    m->set_loc_matr(Matrix3D::shift(Vector3D(240, 250, 300)));
    return m;
}

PixelMap* Checker()
{
    auto* m = new PixelMap(kCells * 8, kCells * 8, AbstractImage::RGB);
    for (int y = 0; y < m->get_height(); ++y)
        for (int x = 0; x < m->get_width(); ++x)
            m->set_pixel(x, y, (x / 8 + y / 8) % 2 ? kCheckerRed : kCheckerWhite);
    return m;
}

PixelMap* WhiteDisc()
{
    constexpr int Side = 64;
    auto* m = new PixelMap(Side, Side, AbstractImage::RGB);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
        {
            const double dx = x - Side / 2.0 + 0.5, dy = y - Side / 2.0 + 0.5;
            // White inside 14 texels, black beyond 22, a ramp between.
            const double r = std::sqrt(dx * dx + dy * dy);
            const int grey = int(std::lround(255 * std::clamp((22 - r) / 8, 0.0, 1.0)));
            m->set_pixel(x, y, RGB_Color(grey, grey, grey));
        }
    return m;
}

/// A mapping shader, the checker over (s, t) and a lit surface.
void CheckerOn(MappedTriangles& t, MappingShader* mapping)
{
    t.attach(mapping);
    t.attach(new AdvancedTextureShader(PixelMapLocation(new MemoryPMSequence(Checker(), true)),
                                       new AdvancedMappingParameters(1, 1, 0, 0, 0)));
    t.attach(new PhongPhotometricShader(0.35f, 0.75f, 0.1f, 10.0f));
}

struct MappingRenderingScope
{
    int cpus = GForkRendering::m_CPUNumber;
    RendererType redraw = G3D_Object::WhatAutomaticRedraw();
    GFColor ambient = LightSource::Ambient();
    MappingRenderingScope()
    {
        G3D_Object::WhatAutomaticRedraw(RendererType::OpenGL);
        ViewPortSettings::NeedSaveLastRenderedPicture(false);
        ViewPortSettings::UsePyramidalDepthBuffer(false);
        LightSource::Ambient(GFColor(0.3f, 0.3f, 0.3f));
    }
    ~MappingRenderingScope()
    {
        LightSource::Ambient(ambient);
        GForkRendering::m_CPUNumber = cpus;
        G3D_Object::WhatAutomaticRedraw(redraw);
        ViewPortSettings::NeedSaveLastRenderedPicture(true);
    }
};

PixelMap RenderMapped(const std::vector<G3D_Object*>& objects)
{
    WorldViewPort port;
    port.setProjectorInfo(rendertest::PixelAlignedView(kMapW, kMapH));
    port.UseABuffer(false);
    port.set_renderer_type(RendererType::SoftwarePixel);
    return PixelMap(*porttest::RenderObjects(port, objects, 3));
}

/// A red cell's pixel: red well above blue.
bool IsRedCell(const RGB_Color& c)
{
    return c.red > 60 && c.red > c.blue + 50;
}

/// Changes between red and white cells along a line of the picture.
int CellChanges(const PixelMap& p, int x0, int y0, int x1, int y1)
{
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    int changes = 0;
    bool last = IsRedCell(p.get_pixel(x0, y0));
    for (int i = 1; i <= steps; ++i)
    {
        const bool red =
            IsRedCell(p.get_pixel(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps));
        changes += red != last;
        last = red;
    }
    return changes;
}

int Brightness(const RGB_Color& c)
{
    return c.red + c.green + c.blue;
}
} // namespace

// On three threads (its suite runs under the thread sanitizer): the
// mapping shaders keep each renderer's frame, the displacement shader is
// prepared by every strip while the others shade.
TEST(MapperThreads, CheckersRepeatOnceAcrossEachShapeAndTheDiscIsRaised)
{
    MappingRenderingScope scope;
    PositionalLight sun(Vector3D(-400, -400, -300), GFColor(1, 1, 1), 1.0, true);

    auto box = TurnedBox(100);
    PlaceAt(*box, 80, 90);
    CheckerOn(*box, new PlanarMappingShader);

    auto cylinder = Cylinder(45, 120);
    PlaceAt(*cylinder, 240, 90);
    auto* round = new CylinderMappingShader;
    round->set_zdir(Vector3D(0, 1, 0));
    CheckerOn(*cylinder, round);

    auto sphere = Sphere(60);
    PlaceAt(*sphere, 400, 90);
    auto* globe = new SphericalMappingShader;
    globe->set_zdir(Vector3D(0, 1, 0));
    CheckerOn(*sphere, globe);

    auto plane = Plane(300, 110);
    auto* raise = new ExtrudeShader(PixelMapLocation(new MemoryPMSequence(WhiteDisc(), true)),
                                    new AdvancedMappingParameters(1, 1, 0, 0, 0));
    raise->set_disp_value(2.0);
    plane->attach(raise);
    plane->attach(new ConstantColorShader(RGB_Color(150, 170, 200)));
    plane->attach(new PhongPhotometricShader(0.3f, 0.8f, 0.1f, 10.0f));

    std::vector<G3D_Object*> all = {box.get(), cylinder.get(), sphere.get(), plane.get()};
    const PixelMap picture = RenderMapped(all);
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(picture, "mappers-mapping"));

    // Across the box's front, the planar checker runs once: its eight
    // cells change seven times (give or take a cut corner).
    EXPECT_NEAR(CellChanges(picture, 45, 90, 115, 90), 7, 2);
    // Down the cylinder's side, s runs once along the axis: eight cells.
    EXPECT_NEAR(CellChanges(picture, 222, 35, 222, 145), 7, 2);
    // From pole to pole the sphere's s runs once: eight cells.
    EXPECT_NEAR(CellChanges(picture, 400, 33, 400, 147), 7, 2);

    // The disc: its inside and the plane around it are lit alike (flat),
    // while its rim is lit on one side and shaded on the other.
    const int flatIn = Brightness(picture.get_pixel(240, 250));
    const int flatOut = Brightness(picture.get_pixel(110, 250));
    EXPECT_NEAR(flatIn, flatOut, 24);
    // The disc is raised: its rim toward the light (up and to the left)
    // is lit, the far side shaded. The ramp of its rim lies 14 to 22 of
    // the picture's 64 texels from its centre, stretched over the plane's
    // 300 x 110 pixels.
    auto rim = [&](double angle)
    {
        return Brightness(picture.get_pixel(int(240 + 300.0 * 18 / 64 * std::cos(angle)),
                                            int(250 + 110.0 * 18 / 64 * std::sin(angle))));
    };
    const double towardLight = 1.25 * M_PI, away = 0.25 * M_PI;
    EXPECT_GT(rim(towardLight), flatOut + 30);
    EXPECT_LT(rim(away), flatOut - 30);
    for (G3D_Object* o : all)
        o->shut_down();
}
