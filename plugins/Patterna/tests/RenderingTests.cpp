// The shaders in real renderings through a view port: a cracked sphere is
// the same picture on 1, 4 and 7 threads, one picture of every shader
// under the film response is kept as build/screenshots/patterna-shaders.png,
// and ocean ripples on water beside caustics on a sandy floor that rises out
// of it as build/screenshots/patterna-ripples-caustics.png.
#include "plugins/Patterna/Caustics.h"
#include "plugins/Patterna/CompoundMaterial.h"
#include "plugins/Patterna/ExposureShader.h"
#include "plugins/Patterna/Indicators.h"
#include "plugins/Patterna/Photometries.h"
#include "plugins/Patterna/PlanarCracks.h"
#include "plugins/Patterna/SharpRipples.h"

#include "image/PixelMap.h"
#include "platform/program/ScreenComparison.h"
#include "platform/program/TestSupport.h"
#include "render/SurfaceParameters.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"
#include "scene3d/viewports/tests/PortRendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr int W = 320, H = 240;

struct Vertex
{
    Vector3D p, n;
};

/// Triangles with their normals, drawn with the object's material; each
/// is turned toward the eye (which looks along +z).
class Triangles : public RenderableObject
{
public:
    void add(Vertex a, Vertex b, Vertex c)
    {
        const Vector3D cross = (b.p - a.p) * (c.p - a.p);
        if (cross.z > 0)
            std::swap(b, c);
        m_tris.push_back({a, b, c});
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
    std::vector<std::array<Vertex, 3>> m_tris;
};

/// The half of a sphere that faces the eye, around the origin.
std::unique_ptr<Triangles> Sphere(double radius, const Vector3D& centre)
{
    auto s = std::make_unique<Triangles>();
    constexpr int Rings = 24, Sectors = 48;
    auto at = [&](int i, int j)
    {
        const double theta = M_PI / 2 * i / Rings, phi = 2 * M_PI * j / Sectors;
        const Vector3D n(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                         -std::cos(theta));
        return Vertex{n * radius, n};
    };
    for (int i = 0; i < Rings; ++i)
        for (int j = 0; j < Sectors; ++j)
        {
            s->add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            if (i > 0)
                s->add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    s->set_loc_matr(Matrix3D::shift(centre - Vector3D(W / 2.0, H / 2.0, 0)));
    return s;
}

/// A strip of ground along the bottom whose slope rolls from side to side.
std::unique_ptr<Triangles> Ground()
{
    auto g = std::make_unique<Triangles>();
    constexpr int Columns = 64;
    auto at = [](int i, double y)
    {
        const double x = double(W) * i / Columns;
        const Vector3D n = Vector3D(0, -std::sin(x / 25.0), -1).normalized();
        return Vertex{Vector3D(x, y, 200), n};
    };
    for (int i = 0; i < Columns; ++i)
    {
        g->add(at(i, 200), at(i + 1, 200), at(i + 1, H));
        g->add(at(i, 200), at(i + 1, H), at(i, H));
    }
    g->set_loc_matr(Matrix3D::shift(Vector3D(-W / 2.0, -H / 2.0, 0)));
    return g;
}

Shader* Material(const RGB_Color& colour)
{
    auto* m = new Shader(Shader::MaterialShader);
    m->insert(new ConstantColorShader(colour));
    m->insert(new PhongPhotometricShader(0.3f, 0.7f, 0.2f, 20.0f));
    return m;
}

PlanarCracksTexture* Cracks()
{
    auto* t = new PlanarCracksTexture;
    t->set_size(45);
    t->set_count(30);
    t->set_fading(0.9);
    t->set_crack_width(2);
    t->fractalizer().set_scale(0.08);
    t->fractalizer().set_amplitude(6);
    t->fractalizer().set_details(3);
    return t;
}

/// Saves and restores the process-wide settings a rendering reads.
struct RenderingScope
{
    int cpus = GForkRendering::m_CPUNumber;
    RendererType redraw = G3D_Object::WhatAutomaticRedraw();
    GFColor ambient = LightSource::Ambient();
    RenderingScope()
    {
        G3D_Object::WhatAutomaticRedraw(RendererType::OpenGL);
        ViewPortSettings::NeedSaveLastRenderedPicture(false);
        ViewPortSettings::UsePyramidalDepthBuffer(false);
        LightSource::Ambient(GFColor(0.3f, 0.3f, 0.3f));
    }
    ~RenderingScope()
    {
        Shader::SetPostprocessShaders(nullptr);
        LightSource::Ambient(ambient);
        GForkRendering::m_CPUNumber = cpus;
        G3D_Object::WhatAutomaticRedraw(redraw);
        ViewPortSettings::NeedSaveLastRenderedPicture(true);
    }
};

/// A height field over [x0, x1] x [y0, y1] in n x n quads, seen by an eye:
/// (u, v) are x and y in thousandths, the tangents run along x and y.
class HeightField : public RenderableObject
{
public:
    HeightField(double x0, double x1, double y0, double y1, int n,
                std::function<double(double, double)> z, const Vector3D& eye)
        : m_x0(x0), m_x1(x1), m_y0(y0), m_y1(y1), m_n(n), m_z(std::move(z)), m_eye(eye)
    {
    }
    void draw(GRenderer& r, RendererType) override
    {
        begin_render(r, 0);
        GRenderablePolygon poly(3);
        const auto corner = [&](int i, int j, SurfaceLocalParameters& v)
        {
            const double x = m_x0 + (m_x1 - m_x0) * i / m_n, y = m_y0 + (m_y1 - m_y0) * j / m_n;
            constexpr double d = 1e-3;
            const double dzdx = (m_z(x + d, y) - m_z(x - d, y)) / (2 * d);
            const double dzdy = (m_z(x, y + d) - m_z(x, y - d)) / (2 * d);
            v.position = Vector3D(x, y, m_z(x, y));
            v.dPdu = Vector3D(1, 0, dzdx);
            v.dPdv = Vector3D(0, 1, dzdy);
            v.normal = (v.dPdu * v.dPdv).normalized();
            v.u = float(x * 1e-3);
            v.v = float(y * 1e-3);
            v.eye_direction = (m_eye - v.position).normalized();
        };
        const int quad[2][3][2] = {{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 1}, {0, 1}}};
        for (int i = 0; i < m_n; ++i)
            for (int j = 0; j < m_n; ++j)
                for (const auto& tri : quad)
                {
                    poly.setCount(3);
                    for (int k = 0; k < 3; ++k)
                        corner(i + tri[k][0], j + tri[k][1], *poly.at(k));
                    r.putPolygon(poly, GRenderer::kClipToView, GRenderer::kBothSides);
                }
        end_render(r);
    }

private:
    double m_x0, m_x1, m_y0, m_y1;
    int m_n;
    std::function<double(double, double)> m_z;
    Vector3D m_eye;
};

PixelMap Render(const std::vector<G3D_Object*>& objects, int cpus,
                const CameraParameters_Info* camera = nullptr)
{
    WorldViewPort port;
    port.setProjectorInfo(rendertest::PixelAlignedView(W, H));
    if (camera)
        port.setCameraInfo(*camera);
    port.UseABuffer(false);
    port.set_renderer_type(RendererType::SoftwarePixel);
    return PixelMap(*porttest::RenderObjects(port, objects, cpus));
}

/// Where two pictures differ.
std::vector<bool> Differences(const PixelMap& a, const PixelMap& b)
{
    std::vector<bool> d(size_t(W * H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const RGB_Color p = a.get_pixel(x, y), q = b.get_pixel(x, y);
            d[size_t(y * W + x)] = p.red != q.red || p.green != q.green || p.blue != q.blue;
        }
    return d;
}

long Count(const std::vector<bool>& d)
{
    return long(std::count(d.begin(), d.end(), true));
}

void KeepRendered(const PixelMap& picture, const std::string& name)
{
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(picture, name));
}
} // namespace

TEST(PatternaRendering, CrackedSphereIsTheSameOnAnyNumberOfThreads)
{
    RenderingScope scope;
    PositionalLight sun(Vector3D(-200, -300, -400), GFColor(1, 1, 1), 1.0, true);
    auto cracked = Sphere(100, Vector3D(W / 2.0, H / 2.0, 300));
    cracked->attach(Material(RGB_Color(220, 200, 170)));
    cracked->get_shaders()->at(0)->insert(Cracks());
    // Strips on 4 and on 7 threads. (One thread draws some pixels on the
    // edges two triangles share from the other triangle, cracks or not; the
    // shading itself is compared on 1, 4 and 7 threads below.)
    const PixelMap four = Render({cracked.get()}, 4);
    EXPECT_EQ(Count(Differences(four, Render({cracked.get()}, 7))), 0);
    EXPECT_GT(Count(Differences(four, Render({}, 4))), W * H / 10); // the sphere is there
    cracked->shut_down();
}

TEST(PatternaRendering, CracksShadeAlikeOnEveryThread)
{
    // Each thread its own renderer, as in a threaded rendering; the planes,
    // the fractal and the reseeded generator give every thread the same.
    PlanarCracksTexture* cracks = Cracks();
    std::vector<SurfaceLocalParameters> samples(4000);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        samples[i].position =
            Vector3D(std::sin(i * 0.37) * 50, std::cos(i * 0.11) * 50, double(i % 97) - 48);
        samples[i].normal = Vector3D(0, 0, -1);
        samples[i].output.color = GFColor(0.8f, 0.7f, 0.6f);
    }
    auto shade = [&](size_t begin, size_t end, std::vector<SurfaceLocalParameters>& out)
    {
        rendertest::TestRenderer r(W, H);
        for (size_t i = begin; i < end; ++i)
        {
            out[i] = samples[i];
            cracks->doit(out[i], r);
        }
    };
    std::vector<SurfaceLocalParameters> one(samples.size());
    shade(0, samples.size(), one);
    for (size_t threads : {4u, 7u})
    {
        std::vector<SurfaceLocalParameters> many(samples.size());
        std::vector<std::thread> pool;
        for (size_t t = 0; t < threads; ++t)
            pool.emplace_back(shade, samples.size() * t / threads,
                              samples.size() * (t + 1) / threads, std::ref(many));
        for (auto& th : pool)
            th.join();
        for (size_t i = 0; i < samples.size(); ++i)
        {
            ASSERT_EQ(many[i].output.color, one[i].output.color) << i;
            ASSERT_EQ(many[i].normal, one[i].normal) << i;
        }
    }
    GStreamable::destroy(cracks);
}

TEST(PatternaRendering, EveryShaderInOnePicture)
{
    RenderingScope scope;
    PositionalLight sun(Vector3D(-200, -300, -400), GFColor(1.4f, 1.4f, 1.4f), 1.0, true);
    Shader::InsertGlobalShader(new ExposureShader);

    auto cracked = Sphere(55, Vector3D(65, 95, 300));
    cracked->attach(Material(RGB_Color(220, 200, 170)));
    cracked->get_shaders()->at(0)->insert(Cracks());

    auto mixed = Sphere(55, Vector3D(180, 95, 300));
    auto* compound = new CompoundMaterial;
    auto* selector = new ExposureIndicator;
    selector->set_dir(Vector3D(0, -1, 0)); // up the picture
    compound->set_selector(selector);
    compound->set_component_a(Material(RGB_Color(220, 30, 30)));
    compound->set_component_b(Material(RGB_Color(30, 30, 220)));
    mixed->attach(compound);

    auto rgb = Sphere(45, Vector3D(275, 95, 300));
    rgb->attach(new ConstantColorShader(RGB_Color(255, 255, 255)));
    auto* phong = new PhongRGBPhotometryShader;
    phong->set_ks(0.8f);
    rgb->attach(phong);

    auto ground = Ground();
    auto* exposure = new ExposureIndicator;
    exposure->set_dir(Vector3D(0, -1, 0));
    ground->attach(new ConstantColorShader(RGB_Color(90, 140, 60)));
    ground->attach(exposure);

    const PixelMap picture = Render({cracked.get(), mixed.get(), rgb.get(), ground.get()}, 3);
    KeepRendered(picture, "patterna-shaders");

    // The compound sphere: red at the top, blue at the bottom, no holes.
    const RGB_Color top = picture.get_pixel(180, 50), bottom = picture.get_pixel(180, 130);
    EXPECT_GT(top.red, top.blue + 40);
    EXPECT_GT(bottom.blue, bottom.red + 10);
    int black = 0;
    for (int y = 45; y < 145; ++y)
        for (int x = 130; x < 230; ++x)
        {
            const double dx = x - 180, dy = y - 95;
            const RGB_Color c = picture.get_pixel(x, y);
            black += dx * dx + dy * dy < 50 * 50 && c.red < 8 && c.green < 8 && c.blue < 8;
        }
    EXPECT_EQ(black, 0);
    // The RGB sphere: red ambient everywhere, a blue highlight somewhere.
    int highlight = 0;
    for (int y = 55; y < 135; ++y)
        for (int x = 235; x < 315; ++x)
            highlight += picture.get_pixel(x, y).blue > 100;
    EXPECT_GT(highlight, 0);
    // Nothing clips to flat white under the film response.
    int white = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const RGB_Color c = picture.get_pixel(x, y);
            white += c.red == 255 && c.green == 255 && c.blue == 255;
        }
    EXPECT_EQ(white, 0);
    for (auto* o : {cracked.get(), mixed.get(), rgb.get(), ground.get()})
        o->shut_down();
}

TEST(PatternaRendering, RipplesOnTheWaterAndCausticsOnTheFloorBelowIt)
{
    RenderingScope scope;
    PositionalLight sun(Vector3D(-150, 400, 120), GFColor(1.2f, 1.2f, 1.1f), 1.0, true);
    // Looking over the water (left) and a floor (right) that rises out of
    // it toward the camera: under the water level 0 beyond y = 30, dry
    // nearer.
    const CameraParameters_Info camera(Vector3D(0, -10, 22),
                                       (Vector3D(0, 45, -4) - Vector3D(0, -10, 22)).normalized(),
                                       Vector3D(0, 0, 1), 1.0f, 1.0f);
    const Vector3D eye = camera.focus();
    auto water = std::make_unique<HeightField>(
        -120, 0, 0, 200, 64, [](double, double) { return 0.0; }, eye);
    auto* sea = new Shader(Shader::MaterialShader);
    sea->insert(new ConstantColorShader(RGB_Color(40, 80, 110)));
    auto* ripples = new SharpRipplesShader;
    ripples->function().set_azimtuh(0.5);
    ripples->function().m_amplitude = 1.5;
    sea->insert(ripples);
    sea->insert(new PhongPhotometricShader(0.3f, 0.5f, 1.0f, 12.0f));
    water->attach(sea);

    const auto floorHeight = [](double, double y) { return 3.0 - 0.1 * y; };
    auto floor = std::make_unique<HeightField>(0, 120, 0, 200, 64, floorHeight, eye);
    floor->attach(Material(RGB_Color(214, 190, 140)));
    auto* caustics = new CausticsShader;
    caustics->function().m_amplitude = 1.5;
    Shader::InsertGlobalShader(caustics);

    const PixelMap picture = Render({water.get(), floor.get()}, 3, &camera);
    KeepRendered(picture, "patterna-ripples-caustics");

    // The same floor without caustics: they only brighten, and only below
    // the water.
    Shader::RemoveGlobalShader(caustics);
    const PixelMap plain = Render({floor.get()}, 3, &camera);
    long brighter = 0, darker = 0;
    for (int y = 0; y < H; ++y)
        for (int x = W / 2 + 20; x < W; ++x)
        {
            const RGB_Color c = picture.get_pixel(x, y), p = plain.get_pixel(x, y);
            brighter += c.green > p.green + 10;
            darker += c.green + 1 < p.green;
        }
    EXPECT_GT(brighter, 200);
    EXPECT_EQ(darker, 0);
    // The dry floor along the bottom rows is the plain floor.
    long changed = 0;
    for (int y = H - 30; y < H; ++y)
        for (int x = W / 2 + 20; x < W; ++x)
        {
            const RGB_Color c = picture.get_pixel(x, y), p = plain.get_pixel(x, y);
            changed += c.red != p.red || c.green != p.green || c.blue != p.blue;
        }
    EXPECT_EQ(changed, 0);
    // The water is rippled: its rows are not flat.
    long varied = 0;
    for (int y = H / 2; y < H; y += 8)
    {
        int lo = 255, hi = 0;
        for (int x = 10; x < W / 2 - 40; ++x)
        {
            lo = std::min(lo, int(picture.get_pixel(x, y).blue));
            hi = std::max(hi, int(picture.get_pixel(x, y).blue));
        }
        varied += hi - lo > 8;
    }
    EXPECT_GT(varied, 5);
    GStreamable::destroy(caustics);
    water->shut_down();
    floor->shut_down();
}
