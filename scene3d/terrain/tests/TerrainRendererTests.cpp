// The level-of-detail renderer of terrains: the minimal fan of a flat
// terrain, nothing outside the view, full refinement, watertight meshes
// from several viewpoints, and quadtrees kept apart per view.
#include "scene3d/terrain/TerrainRenderer.h"

#include "math/ViewportRecords.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <random>

namespace
{
using Triangle = std::array<Vector3D, 3>;

// Keeps the triangles it is handed.
class Recorder : public GRenderer
{
public:
    Recorder(const Vector3D& position, const Vector3D& direction, bool culling,
             GPoint resolution = GPoint(320, 240))
    {
        set_resolution(resolution, true);
        setCameraInfo(CameraParameters_Info(position, direction.normalized(),
                                            std::fabs(direction.normalized().z) > 0.9
                                                ? Vector3D(0, 1, 0)
                                                : Vector3D(0, 0, 1),
                                            30.0f, 0.9f));
        use_3D_clipping(true);
        if (!culling)
            setEvaluator(new ShaderRendererEvaluator(&m_translucent, false), true);
    }
    void putPolygon(GRenderablePolygon& poly, bool, bool) override
    {
        Triangle t;
        for (int k = 0; k < 3; ++k)
            t[size_t(k)] = static_cast<SurfaceLocalParameters*>(poly.items()[k])->position;
        triangles.push_back(t);
    }
    std::vector<Triangle> triangles;

private:
    PictureOpacityShader m_translucent;
};

struct Terrain
{
    explicit Terrain(unsigned short power) : z(new ZMatrix(power, 0, 0, 1, 1)) {}
    ~Terrain()
    {
        z->shut_down();
        delete z;
    }
    ZMatrix* z;
};

void Hills(ZMatrix& z, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> phase(0, 6.28);
    const double a = phase(random), b = phase(random);
    const int n = z.get_nu();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            z.set(i, j,
                  float(3 * std::sin(i * 0.21 + a) * std::cos(j * 0.17 + b) +
                        0.5 * std::sin(i * 0.9 + j * 0.7) + 0.05 * i));
}

int Render(ZMatrix& z, Recorder& r, double heightRes = 1.0)
{
    TerrainRenderer prepared;
    prepared.set_height_res(heightRes);
    prepared.init(&z, &r, &r);
    TerrainRenderer drawing;
    drawing.init(prepared);
    return drawing.render(&r, false);
}

long long Key(double v)
{
    return std::llround(v * 1e9);
}
} // namespace

TEST(TerrainRenderer, FlatTerrainIsOneFanAndOutsideTheViewNothing)
{
    Terrain t(5);
    Recorder inside(Vector3D(16, 16, 40), Vector3D(0, 0, -1), true);
    EXPECT_EQ(Render(*t.z, inside), 8);
    ASSERT_EQ(inside.triangles.size(), 8u);
    // The fan around the centre reaches the corners and border midpoints.
    for (const Triangle& tri : inside.triangles)
        EXPECT_EQ(tri[0], Vector3D(16, 16, 0));
    Recorder away(Vector3D(600, 600, 40), Vector3D(0, 0, -1), true);
    TerrainRenderer prepared;
    prepared.init(t.z, &away, &away);
    EXPECT_EQ(prepared.get_qt(16, 16), 255);
    TerrainRenderer drawing;
    drawing.init(prepared);
    EXPECT_EQ(drawing.render(&away, false), 0);
    EXPECT_TRUE(away.triangles.empty());
}

TEST(TerrainRenderer, RandomHeightsWithoutToleranceGiveEveryCell)
{
    for (unsigned short power : {3, 5})
    {
        Terrain t(power);
        std::mt19937 random(power);
        std::uniform_real_distribution<float> h(-2, 2);
        const int n = t.z->get_nu(), size = n - 1;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                t.z->set(i, j, h(random));
        Recorder r(Vector3D(size / 2.0, size / 2.0, 40), Vector3D(0, 0, -1), false);
        EXPECT_EQ(Render(*t.z, r, 1e-9), 2 * size * size);
        EXPECT_EQ(int(r.triangles.size()), 2 * size * size);
    }
}

// Every interior edge is shared by exactly two triangles, and the
// triangles' footprints add up to the grid: no gap, no overlap.
TEST(TerrainRenderer, WatertightFromFiveViewpoints)
{
    Terrain t(6);
    Hills(*t.z, 3);
    const double size = 64;
    const struct
    {
        Vector3D position, direction;
    } views[] = {
        {{32, 32, 60}, {0, 0, -1}},     {{-20, -20, 15}, {1, 1, -0.4}},
        {{5, 60, 4}, {0.3, -1, -0.2}},  {{80, 30, 30}, {-1, 0.1, -0.6}},
        {{32, 10, 6}, {0.05, 1, -0.3}},
    };
    for (const auto& v : views)
    {
        Recorder r(v.position, v.direction, false, GPoint(64, 48));
        const int count = Render(*t.z, r, 1.0);
        SCOPED_TRACE(testing::Message() << "view from " << v.position.x << ", " << v.position.y);
        EXPECT_GT(count, 8);
        EXPECT_LT(count, 2 * 64 * 64);
        std::map<std::array<long long, 6>, int> edges;
        double area = 0;
        for (const Triangle& tri : r.triangles)
        {
            area += ((tri[1] - tri[0]) * (tri[2] - tri[0])).z / 2;
            for (int e = 0; e < 3; ++e)
            {
                Vector3D a = tri[size_t(e)], b = tri[size_t((e + 1) % 3)];
                std::array<long long, 6> ka = {Key(a.x), Key(a.y), Key(a.z)};
                std::array<long long, 6> kb = {Key(b.x), Key(b.y), Key(b.z)};
                std::array<long long, 6> key = {ka[0], ka[1], ka[2], kb[0], kb[1], kb[2]};
                if (kb < ka)
                    key = {kb[0], kb[1], kb[2], ka[0], ka[1], ka[2]};
                ++edges[key];
            }
        }
        EXPECT_NEAR(area, size * size, 1e-6);
        for (const auto& [key, n] : edges)
        {
            const auto onBorder = [&](int axis) {
                const long long lo = 0, hi = Key(size);
                return (key[size_t(axis)] == lo && key[size_t(axis + 3)] == lo) ||
                       (key[size_t(axis)] == hi && key[size_t(axis + 3)] == hi);
            };
            EXPECT_EQ(n, onBorder(0) || onBorder(1) ? 1 : 2)
                << "edge " << key[0] * 1e-9 << ", " << key[1] * 1e-9 << " - " << key[3] * 1e-9
                << ", " << key[4] * 1e-9;
        }
    }
}

// A shadow pass and the main view drawn in turn through one terrain each
// give the triangles they give alone.
TEST(TerrainRenderer, ViewsDrawnInTurnKeepTheirOwnQuadtrees)
{
    const auto Draw = [](ZMatrix& z, Recorder& r) {
        r.triangles.clear();
        z.render_terrain(r, false);
        return r.triangles;
    };
    Recorder main(Vector3D(10, -10, 12), Vector3D(0.5, 1, -0.5), true);
    Recorder shadow(Vector3D(32, 32, 80), Vector3D(0.1, 0.2, -1), true);
    Terrain alone1(6), alone2(6), both(6);
    for (Terrain* t : {&alone1, &alone2, &both})
        Hills(*t->z, 5);
    const std::vector<Triangle> mainAlone = Draw(*alone1.z, main);
    const std::vector<Triangle> shadowAlone = Draw(*alone2.z, shadow);
    bool differ = mainAlone.size() != shadowAlone.size();
    for (size_t k = 0; !differ && k < mainAlone.size(); ++k)
        differ = !(mainAlone[k][1] == shadowAlone[k][1]);
    ASSERT_TRUE(differ) << "the two views should refine differently";
    for (int round = 0; round < 2; ++round)
    {
        const auto m = Draw(*both.z, main);
        const auto s = Draw(*both.z, shadow);
        ASSERT_EQ(m.size(), mainAlone.size());
        ASSERT_EQ(s.size(), shadowAlone.size());
        for (size_t k = 0; k < m.size(); ++k)
            for (size_t c = 0; c < 3; ++c)
                ASSERT_EQ(m[k][c], mainAlone[k][c]);
        for (size_t k = 0; k < s.size(); ++k)
            for (size_t c = 0; c < 3; ++c)
                ASSERT_EQ(s[k][c], shadowAlone[k][c]);
    }
    ASSERT_NE(both.z->get_lod_renderer(), nullptr);
    EXPECT_EQ(both.z->get_lod_renderer()->count(), 2);
}

// A prepared quadtree outlives the cache that dropped it while a drawing
// instance still holds it.
TEST(TerrainRenderer, SharedQuadtreeOutlivesItsPreparer)
{
    Terrain t(5);
    Hills(*t.z, 8);
    Recorder r(Vector3D(16, 16, 40), Vector3D(0, 0, -1), false);
    TerrainRenderer drawing;
    int expected = 0;
    {
        auto prepared = std::make_unique<TerrainRenderer>();
        prepared->init(t.z, &r, &r);
        drawing.init(*prepared);
        TerrainRenderer copy;
        copy.init(*prepared);
        expected = copy.render(&r, false);
    }
    EXPECT_EQ(drawing.render(&r, false), expected);
    EXPECT_GT(expected, 8);
}
