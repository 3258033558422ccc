// Shadow masks: a depth map of seeded triangles rendered from a light at
// 2048 x 2048 on one thread, beside the same triangles through the polygon
// renderer into a depth buffer with a trivial evaluator; filtered lookups
// at ranges 0.5, 1 and 3 and at the seams of a point light's cube, beside
// a plain lookup written here from the filter's formula; the frame time of
// a 1920 x 1080 rendering whose samples ask 0, 1 or 4 shadowed lights.
// The run ends with the ratios.
#include "math/FMatrix.h"
#include "platform/gdi.h"
#include "platform/opengl.h"
#include "platform/program/BenchmarkRatios.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/OpenGLRenderer.h"
#include "render/SurfaceParameters.h"
#include "render/Z_Buffer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/lights/ShadowMap.h"
#include "scene3d/lights/ShadowsCollection.h"
#include "scene3d/sky/NewSkyWithClouds.h"
#include "scene3d/viewbase/GForkRendering.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace
{
struct Tri
{
    Vector3D p[3];
};

/// Seeded triangles of about a unit over a 40 x 40 ground, up to 10 high.
const std::vector<Tri>& Triangles()
{
    static const std::vector<Tri> tris = []
    {
        std::mt19937 rng(2024);
        std::uniform_real_distribution<double> xy(-20, 20), z(0, 10), d(-0.8, 0.8);
        std::vector<Tri> v(20000);
        for (Tri& t : v)
        {
            // Every vector drawn from its last coordinate to its first, one
            // a statement: arguments have no order of their own.
            const double cz = z(rng), cy = xy(rng), cx = xy(rng);
            const Vector3D c(cx, cy, cz);
            for (Vector3D& p : t.p)
            {
                const double pz = d(rng), py = d(rng), px = d(rng);
                p = c + Vector3D(px, py, pz);
            }
        }
        return v;
    }();
    return tris;
}

class TriangleSet : public RenderableObject
{
public:
    void draw(GRenderer& r, RendererType) override
    {
        GRenderablePolygon poly(3);
        for (const Tri& t : Triangles())
        {
            poly.setCount(3);
            for (int k = 0; k < 3; ++k)
            {
                poly.at(k)->position = t.p[k];
                poly.at(k)->normal = Vector3D(0, 0, 1);
            }
            r.putPolygon(poly, GRenderer::kClipToView, GRenderer::kBothSides);
        }
    }
    GBox bounding_box() override
    {
        return GBox(GBasicBox(Vector3D(-21, -21, -1), Vector3D(21, 21, 11)));
    }
};

/// The scene of the triangles, current while the program runs.
struct Scene
{
    Scene()
    {
        G3D_Object::SetScene(&scene);
        scene.insert(new TriangleSet);
        // Excluded by default: a sky shadow only when a map lets it in.
        scene.insert(new NewSkyWithClouds(1000.0f, 90.0f));
    }
    ~Scene()
    {
        G3D_Object::SetScene(nullptr);
        scene.shut_down();
    }
    G3D_Scene scene;
};

Scene& TheScene()
{
    static Scene s;
    return s;
}

/// A parallel light's map of the scene at n x n, rendered once.
struct MapOfLight
{
    explicit MapOfLight(int n, const Vector3D& from = Vector3D(10, 6, 30))
        : light(from, GFColor(1, 1, 1), 1.0, true)
    {
        TheScene();
        light.powerOn(false);
        map = static_cast<ShadowMap*>(light.shadowMap(0));
        map->size(n);
        map->initial_view(light.get_camera_info());
        map->use_shadow(1);
    }
    PositionalLight light;
    ShadowMap* map;
};

struct OneThread
{
    OneThread() : saved(GForkRendering::m_CPUNumber) { GForkRendering::m_CPUNumber = 1; }
    ~OneThread() { GForkRendering::m_CPUNumber = saved; }
    int saved;
};

void DepthMapGeneration(benchmark::State& state)
{
    OneThread one;
    MapOfLight m(2048);
    m.map->setGenerateMap(ShadowMaskCommon::GenerateAlways);
    Projector view;
    for (auto _ : state)
        m.map->init_map(view, m.light);
    state.SetItemsProcessed(state.iterations() * long(Triangles().size()));
}
BENCHMARK(DepthMapGeneration)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

class Flat : public GRendererEvaluator
{
public:
    void calculate_color(SurfaceLocalParameters& s, GRenderer&) override
    {
        s.output.color = GFColor(0.5f, 0.5f, 0.5f);
    }
};

/// The anchor: the same triangles and view into a depth buffer through the
/// renderer with a trivial evaluator.
void ZBufferAnchor(benchmark::State& state)
{
    MapOfLight m(2048);
    m.map->setGenerateMap(ShadowMaskCommon::GenerateOnce);
    Projector view;
    m.map->init_map(view, m.light);
    Z_Buffer z(2048, 2048);
    GFilledPolygonRenderer r;
    r.setProjectorInfo(m.map->getProjector().getProjectorInfo());
    r.setIO(new GRendererZBufferInputOutput(z), true);
    Flat flat;
    r.setEvaluator(&flat, false);
    r.set_antialiasing_scheme(0);
    r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    TriangleSet set;
    for (auto _ : state)
    {
        z.FillDepth(Z_Buffer::EmptyDepth);
        set.draw(r, RendererType::SoftwareVertex);
    }
    r.setEvaluator(nullptr, false);
    state.SetItemsProcessed(state.iterations() * long(Triangles().size()));
}
BENCHMARK(ZBufferAnchor)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

/// The anchor of depth-only rasterising: the same triangles in the map's
/// pixels and depths drawn by llvmpipe (one thread) into a 24-bit depth
/// buffer with colour writes off.
void LlvmpipeDepthOnly(benchmark::State& state)
{
    MapOfLight m(2048);
    m.map->setGenerateMap(ShadowMaskCommon::GenerateOnce);
    Projector view;
    m.map->init_map(view, m.light);
    const Projector& prj = m.map->getProjector();
    std::vector<float> xyz;
    double nearest = 1e300, farthest = -1e300;
    for (const Tri& t : Triangles())
        for (const Vector3D& p : t.p)
        {
            const Vector2D q = prj.getPoint(p);
            const double d = prj.getWorldDepth(p);
            nearest = std::min(nearest, d);
            farthest = std::max(farthest, d);
            xyz.insert(xyz.end(), {float(q.x), float(q.y), float(-d)});
        }
    MrvGLSetRenderThreads(1);
    GLDIBLayer layer(2048, 2048, 32);
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cDepthBits = 24;
    const int format = ChoosePixelFormat(layer.getDC(), &pfd);
    HGLRC rc = nullptr;
    if (!format || !SetPixelFormat(layer.getDC(), format, &pfd) ||
        !(rc = wglCreateContext(layer.getDC())) || !wglMakeCurrent(layer.getDC(), rc))
    {
        if (rc)
            wglDeleteContext(rc);
        MrvGLSetRenderThreads(0);
        state.SkipWithError("no OpenGL context");
        return;
    }
    glViewport(0, 0, 2048, 2048);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 2048, 2048, 0, nearest - 1, farthest + 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, xyz.data());
    glClear(GL_DEPTH_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, 300);
    glFinish();
    for (auto _ : state)
    {
        glClearDepth(1.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(xyz.size() / 3));
        glFinish();
    }
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(rc);
    MrvGLSetRenderThreads(0);
    state.SetItemsProcessed(state.iterations() * long(Triangles().size()));
}
BENCHMARK(LlvmpipeDepthOnly)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

/// A 512 x 512 map rendered again, with the sky let into the map (which
/// then makes its sky shadow, the clouds mask) or not.
void MapWithSkyShadow(benchmark::State& state)
{
    OneThread one;
    MapOfLight m(512);
    m.map->setGenerateMap(ShadowMaskCommon::GenerateAlways);
    if (state.range(0))
        m.map->setExcludedObjects(G3D_Object_List());
    Projector view;
    for (auto _ : state)
        m.map->init_map(view, m.light);
    if (state.range(0) && !m.map->sky_shadow())
        state.SkipWithError("no sky shadow was made");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MapWithSkyShadow)
    ->ArgName("sky")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

/// Receiver points on the tops of the triangles' layer and the ground.
std::vector<Vector3D> LookupPoints(unsigned seed, double half)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> xy(-half, half), z(0, 10);
    std::vector<Vector3D> v(4096);
    for (Vector3D& p : v)
    {
        // Drawn from the last coordinate to the first, one a statement.
        const double pz = z(rng), py = xy(rng), px = xy(rng);
        p = Vector3D(px, py, pz);
    }
    return v;
}

/// The filter from its formula over a map and its projector, for a
/// receiver with the normal (0, 0, 1).
/// `clamp`: a point beyond the map is clamped onto it (as a cube face
/// does) instead of answering 1.
double PlainLookup(const FMatrix& map, const Projector& prj, double range, double bias,
                   const Vector3D& P, bool clamp = false)
{
    const int w = int(map.getRows()) - 1, h = int(map.getCols()) - 1;
    Vector2D pt = prj.getPoint(P);
    if (clamp)
        pt = Vector2D(std::min(std::max(pt.x, 0.0), double(w)),
                      std::min(std::max(pt.y, 0.0), double(h)));
    if (pt.x < 0 || pt.x > w || pt.y < 0 || pt.y > h)
        return 1.0;
    const int ix = int(pt.x), iy = int(pt.y);
    const double fx = pt.x - 0.5, fy = pt.y - 0.5;
    const double z = prj.getWorldDepth(P) - bias;
    const double r = range + 0.3;
    const Vector3D back = -prj.getWorldDir(), up = prj.getWorldUp(), right = up * back;
    const double pw = prj.getProjectorInfo().getPixelWidth(),
                 ph = prj.getProjectorInfo().getPixelHeight();
    const Vector3D N(0, 0, 1);
    double gx, gy;
    if (prj.isPerspective())
    {
        const Vector3D W = prj.pixelToWorld(ix, iy), D = W - prj.focusWorldPoint();
        const double g = D & N, e = g / (D & back);
        if (std::fabs(e) < 1e-12)
            return 1.0;
        const double k = 1 - ((P - W) & N) / g;
        gx = -(k * (N & right) * pw) / e;
        gy = k * (N & up) * ph / e;
    }
    else
    {
        const double e = N & back;
        gx = (N & right) * pw / e;
        gy = -((N & up) * ph / e);
    }
    float S = 0, T = 0;
    for (int i = int(-range); i <= range; ++i)
        for (int j = int(-range); j <= range; ++j)
        {
            const int px = ix + i, py = iy + j;
            if (px < 0 || px > w || py < 0 || py > h)
                continue;
            const double d = std::sqrt((px - fx) * (px - fx) + (py - fy) * (py - fy));
            const double u = std::min(1.0, std::max(0.0, d / r));
            const float wt = float(1 - u * u * (3 - 2 * u));
            S += (map[px][py] > z + (px - fx) * gx + (py - fy) * gy ? 1.0f : 0.0f) * wt;
            T += wt;
        }
    return T > 0 ? S / T : 1.0;
}

MapOfLight& LookupMap()
{
    static MapOfLight m(1024);
    static bool rendered = []
    {
        OneThread one;
        Projector view;
        m.map->setGenerateMap(ShadowMaskCommon::GenerateOnce);
        return m.map->init_map(view, m.light);
    }();
    (void)rendered;
    return m;
}

void FilteredLookup(benchmark::State& state)
{
    MapOfLight& m = LookupMap();
    m.map->set_range(double(state.range(0)) / 10);
    const std::vector<Vector3D> points = LookupPoints(1, 18);
    double sum = 0;
    for (auto _ : state)
        for (const Vector3D& p : points)
            sum += m.map->get_intensity(p, Vector3D(0, 0, 1));
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * long(points.size()));
}
BENCHMARK(FilteredLookup)->ArgName("range10")->Arg(5)->Arg(10)->Arg(30);

void PlainLookupAnchor(benchmark::State& state)
{
    MapOfLight& m = LookupMap();
    const double range = double(state.range(0)) / 10;
    const FMatrix& map = *m.map->getDepthBuffer();
    const Projector& prj = m.map->getProjector();
    const std::vector<Vector3D> points = LookupPoints(1, 18);
    double sum = 0;
    for (auto _ : state)
        for (const Vector3D& p : points)
            sum += PlainLookup(map, prj, range, m.map->get_bias(), p);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * long(points.size()));
}
BENCHMARK(PlainLookupAnchor)->ArgName("range10")->Arg(5)->Arg(10)->Arg(30);

/// A point light over the scene with its cube of 256 x 256 faces.
struct CubeOfLight
{
    CubeOfLight() : light(Vector3D(0, 0, 15), GFColor(1, 1, 1), 1.0, false)
    {
        TheScene();
        light.powerOn(false);
        OneThread one;
        for (long i = 0; i < light.get_shadows().getCount(); ++i)
        {
            ShadowMaskCommon* f = light.get_shadows().at(i);
            f->size(256);
            f->use_shadow(1);
            f->set_range(1.0);
        }
        Projector view;
        light.get_shadows().init_map(view, light);
    }
    PositionalLight light;
};

CubeOfLight& Cube()
{
    static CubeOfLight c;
    return c;
}

/// Ground points of the downward face within a pixel (about 0.12) of its
/// straight seams |x| = 15, |y| = 15.
std::vector<Vector3D> SeamPoints()
{
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> along(-14, 14), inside(0.001, 0.11);
    std::vector<Vector3D> v(4096);
    for (size_t i = 0; i < v.size(); ++i)
    {
        const double a = along(rng), d = inside(rng);
        v[i] = (i % 2) ? Vector3D(15 - d, a, 0) : Vector3D(a, -15 + d, 0);
    }
    return v;
}

void OmniSeamLookup(benchmark::State& state)
{
    CubeOfLight& c = Cube();
    ShadowMaskCommon* down = c.light.shadowMap(1);
    const std::vector<Vector3D> points = SeamPoints();
    double sum = 0;
    for (auto _ : state)
        for (const Vector3D& p : points)
            sum += down->get_intensity(p, Vector3D(0, 0, 1));
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * long(points.size()));
}
BENCHMARK(OmniSeamLookup);

/// The anchor at the seams: the plain filter on the face's own map,
/// clamped onto it, without the taps beyond its border.
void OmniSeamPlainAnchor(benchmark::State& state)
{
    CubeOfLight& c = Cube();
    const ShadowMaskCommon* down = c.light.shadowMap(1);
    const FMatrix& map = *down->getDepthBuffer();
    const std::vector<Vector3D> points = SeamPoints();

    double sum = 0;
    for (auto _ : state)
        for (const Vector3D& p : points)
            sum += PlainLookup(map, down->getProjector(), 1.0, down->get_bias(), p, true);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * long(points.size()));
}
BENCHMARK(OmniSeamPlainAnchor);

/// Shades every sample with the lights of the list: ambient plus each
/// light's colour times the cosine.
class LitEvaluator : public GRendererEvaluator
{
public:
    void calculate_color(SurfaceLocalParameters& s, GRenderer& r) override
    {
        GFColor c(0.1f, 0.1f, 0.1f);
        for (int i = 0; i < LightSource::getCount(); ++i)
        {
            LightSource* l = LightSource::at(i);
            const double k = l->cos_light(s.position, s.normal);
            if (k > 0)
                c += l->get_intensity(r, s.position, s.normal) * float(k);
        }
        s.output.color = c;
    }
};

void FrameWithShadowedLights(benchmark::State& state)
{
    TheScene();
    const int lights = int(state.range(0));
    std::vector<std::unique_ptr<MapOfLight>> maps;
    OneThread one;
    for (int i = 0; i < lights; ++i)
    {
        maps.push_back(std::make_unique<MapOfLight>(1024, Vector3D(10 - 6 * i, 6 + 3 * i, 30)));
        maps.back()->map->set_range(1.0);
        maps.back()->light.powerOn(true);
        maps.back()->light.shadowOn(true);
        Projector view;
        maps.back()->light.initShadowMap(view);
    }
    constexpr int W = 1920, H = 1080;
    Z_Buffer z(W, H);
    GFilledPolygonRenderer r;
    r.setProjectorInfo(
        ProjectorInfo(CameraParameters_Info(Vector3D(0, -30, 25), Vector3D(0, 0.6, -0.8),
                                            Vector3D(0, 0.8, 0.6), 1.0f, 1.0f)
                          .convert_to_viewport_info(GPoint(W, H)),
                      GPoint(W, H)));
    r.setIO(new GRendererZBufferInputOutput(z), true);
    LitEvaluator lit;
    r.setEvaluator(&lit, false);
    r.set_antialiasing_scheme(0);
    r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    for (const auto& m : maps)
        m->light.prepare_to_draw(r);
    TriangleSet set;
    for (auto _ : state)
    {
        z.FillDepth(Z_Buffer::EmptyDepth);
        set.draw(r, RendererType::SoftwareVertex);
    }
    r.setEvaluator(nullptr, false);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FrameWithShadowedLights)
    ->ArgName("lights")
    ->Arg(0)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    mrvbench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.ratio("DepthMapGeneration/iterations:5/real_time",
                                        "ZBufferAnchor/iterations:5/real_time"))
        std::printf("%-48s %6.2f x the renderer into a depth buffer\n",
                    "depth map 2048 x 2048, 20,000 triangles", r);
    if (const double r = reporter.ratio("DepthMapGeneration/iterations:5/real_time",
                                        "LlvmpipeDepthOnly/iterations:5/real_time"))
        std::printf("%-48s %6.2f x llvmpipe depth-only, one thread\n", "", r);
    for (const char* range : {"5", "10", "30"})
        if (const double r = reporter.ratio(std::string("FilteredLookup/range10:") + range,
                                            std::string("PlainLookupAnchor/range10:") + range))
            std::printf("filtered lookup, range %-25.1f %6.2f x the plain formula\n",
                        std::atof(range) / 10, r);
    if (const double r = reporter.ratio("OmniSeamLookup", "OmniSeamPlainAnchor"))
        std::printf("%-48s %6.2f x the plain formula on one face\n",
                    "omni lookup at cube seams, range 1", r);
    if (const double r =
            reporter.ratio("MapWithSkyShadow/sky:0/real_time", "MapWithSkyShadow/sky:1/real_time"))
        std::printf("%-48s %6.2f x the time of the map alone\n",
                    "map 512 x 512 with its sky shadow", r);
    for (const char* n : {"0", "1", "4"})
        if (const double rate = reporter.rate(std::string("FrameWithShadowedLights/lights:") + n +
                                              "/iterations:3/real_time"))
            std::printf("frame 1920 x 1080, %s shadowed light(s) %20.1f ms\n", n, 1000.0 / rate);
    benchmark::Shutdown();
    return 0;
}
