// The level-of-detail renderer of terrains: the minimal fan of a flat
// terrain, nothing outside the view, full refinement, watertight meshes
// from several viewpoints, quadtrees kept apart per view (and equal to the
// bottom-up one where culled refinement reaches the view), and single
// cells where mesh modifiers left detail patches.
#include "scene3d/terrain/TerrainRenderer.h"

#include "math/Projector.h"
#include "math/ViewportRecords.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/areas/Area.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/terrain/Fractal.h"
#include "scene3d/terrain/MeshModifierBehaviour.h"
#include "scene3d/terrain/MeshModifierShader.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace
{
using Triangle = std::array<Vector3D, 3>;

// Keeps the triangles it is handed.
class Recorder : public GRenderer
{
public:
    Recorder(const Vector3D& position, const Vector3D& direction, bool culling,
             GPoint resolution = GPoint(320, 240), float height = 30.0f, float angle = 0.9f)
    {
        set_resolution(resolution, true);
        setCameraInfo(CameraParameters_Info(
            position, direction.normalized(),
            std::fabs(direction.normalized().z) > 0.9 ? Vector3D(0, 1, 0) : Vector3D(0, 0, 1),
            height, angle));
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

/// The rough fractal relief of the level-of-detail benchmark, its heights
/// divided by `divisor`.
void RoughFractal(ZMatrix& z, float divisor)
{
    const int size = int(z.get_nu()) - 1;
    Fractal relief{short(size), short(size), 0, 0, 1, 1};
    FractData data;
    data.levels = 2;
    data.roughness = 40;
    data.method = 0;
    relief.do_fractal(data);
    for (int i = 0; i <= size; ++i)
        for (int j = 0; j <= size; ++j)
            z.set(i, j, relief[i][j] / divisor);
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

/// The quadtree as the bottom-up preparation of the decision matrix over
/// every node builds it (without detail patches), for comparison.
class ReferenceQuadtree
{
public:
    ReferenceQuadtree(ZMatrix& z, const Projector& view, double heightRes, double normalRes,
                      bool cull)
        : m_z(z), m_view(view), m_size(int(z.get_nu()) - 1), m_heightRes(heightRes),
          m_normalRes(normalRes), m_cull(cull)
    {
        const int n = m_size;
        m_qt.assign(size_t(n) * n + 1, 0);
        m_d2.assign(size_t(n) * n + 1, 255);
        m_global = z.make_global();
        const Vector3D scale = m_global.get_scale();
        m_cell = Vector3D(scale.x * z.get_dx(), scale.y * z.get_dy(), scale.z);
        m_eye = view.focusWorldPoint();
        const ProjectorInfo& info = view.getProjectorInfo();
        m_pw = info.getPixelWidth();
        m_ph = info.getPixelHeight();
        m_focus = info.focus_distance();
        decisions();
        setup(n / 2, n / 2, n / 2, 1);
    }
    int qt(int i, int j) const { return m_qt[at(i, j)]; }

private:
    size_t at(int i, int j) const
    {
        const int m = m_size - 1;
        return size_t((i & m) + (j & m) * m_size);
    }
    double decode(int i, int j) const { return m_d2[at(i, j)] * 2.0 / 255.0; }
    double pixels(double x) const { return std::max(x / m_pw, x / m_ph); }
    Vector3D vertex(int i, int j) const
    {
        return Vector3D(m_z.get_x((unsigned short)i), m_z.get_y((unsigned short)j), m_z[i][j]);
    }
    template <class F> double worst(int i, int j, int d, F distance) const
    {
        // Each edge midpoint against its edge, the centre against both diagonals.
        const int t[6][6] = {{0, -1, -1, -1, 1, -1}, {-1, 0, -1, -1, -1, 1}, {0, 0, -1, -1, 1, 1},
                             {0, 1, -1, 1, 1, 1},    {1, 0, 1, -1, 1, 1},    {0, 0, 1, -1, -1, 1}};
        double e = 0;
        for (const auto& k : t)
            e = std::max(e, distance(i + k[0] * d, j + k[1] * d, i + k[2] * d, j + k[3] * d,
                                     i + k[4] * d, j + k[5] * d));
        return e;
    }
    double decision(int i, int j, int d) const
    {
        double p = 1;
        if (m_focus != 0)
        {
            const double e = (m_eye - m_global * vertex(i, j)).length();
            if (e > m_focus)
                p = m_focus / e;
        }
        const double herr =
            worst(i, j, d,
                  [&](int a, int b, int c, int e, int f, int g)
                  { return std::fabs(double(m_z[a][b]) - (double(m_z[c][e]) + m_z[f][g]) / 2); });
        const double E = pixels(herr * m_cell.z * p), r = m_heightRes;
        double g = std::clamp(E <= r ? 2 - (E - r / 2) / (r / 2) : 1 - (E - r) / r, 0.0, 2.0);
        if (!(r > 0))
            g = E > 0 ? 0.0 : 2.0;
        const double M = pixels(2 * d * std::max(m_cell.x, m_cell.y) * p);
        if (m_normalRes == 0 || g <= 0 || M <= 0.5)
            return g;
        const double o = std::clamp(M <= 1 ? 2 - 2 * (M - 0.5) : 2 - M, 0.0, 2.0);
        if (o >= g)
            return g;
        const double nerr =
            worst(i, j, d,
                  [&](int a, int b, int c, int e, int f, int h)
                  {
                      const Vector3D n = m_z.Normal((unsigned short)a, (unsigned short)b);
                      const Vector3D mean = (m_z.Normal((unsigned short)c, (unsigned short)e) +
                                             m_z.Normal((unsigned short)f, (unsigned short)h))
                                                .normalized();
                      return (n - mean).length();
                  });
        return nerr > m_normalRes ? o : g;
    }
    bool visible(int i, int j, int d)
    {
        if (d > 1)
        {
            const int h = d / 2;
            return m_qt[at(i - h, j - h)] || m_qt[at(i + h, j - h)] || m_qt[at(i - h, j + h)] ||
                   m_qt[at(i + h, j + h)];
        }
        const Vector3D c = vertex(i, j);
        double r2 = 0;
        for (int a = -1; a <= 1; ++a)
            for (int b = -1; b <= 1; ++b)
                r2 = std::max(r2, (vertex(i + a, j + b) - c).sqlength());
        const double dist = m_view.clipping_volume().distance(c);
        return dist >= 0 || r2 >= dist * dist;
    }
    void decisions()
    {
        for (int d = 1; 2 * d <= m_size; d *= 2)
            for (int i = d; i < m_size; i += 2 * d)
                for (int j = d; j < m_size; j += 2 * d)
                {
                    if (m_cull)
                        m_qt[at(i, j)] = visible(i, j, d) ? 1 : 0;
                    const size_t corners[4] = {at(i - d, j - d), at(i - d, j + d), at(i + d, j + d),
                                               at(i + d, j - d)};
                    double s = 2;
                    if (d >= 2)
                    {
                        s = std::min({decode(i, j - d), decode(i, j + d), decode(i - d, j),
                                      decode(i + d, j)});
                        if (s <= 1)
                        {
                            m_d2[at(i, j)] = 0;
                            for (size_t c : corners)
                                m_d2[c] = 0;
                            continue;
                        }
                    }
                    double v = decision(i, j, d);
                    if (s < 2)
                        v *= s - 1;
                    const auto q = uint8_t(std::clamp(int(v * 0.5 * 255), 0, 255));
                    m_d2[at(i, j)] = q;
                    for (size_t c : corners)
                        m_d2[c] = std::min(m_d2[c], q);
                }
    }
    void clear(int i, int j, int d)
    {
        m_qt[at(i, j)] = 0;
        if (d > 1)
            for (int a : {-1, 1})
                for (int b : {-1, 1})
                    clear(i + a * d / 2, j + b * d / 2, d / 2);
    }
    void setup(int i, int j, int d, int depth)
    {
        const double v = decode(i, j);
        if (m_cull && m_qt[at(i, j)] == 0)
        {
            m_qt[at(i, j)] = 255;
            return;
        }
        if (v >= 1)
        {
            clear(i, j, d);
            m_qt[at(i, j)] = depth == 1 ? 1 : 0;
            return;
        }
        if (d > 1)
            for (int b : {-1, 1})
                for (int a : {-1, 1})
                    setup(i + a * d / 2, j + b * d / 2, d / 2, depth + 1);
        m_qt[at(i, j)] = uint8_t((1 - v) * 253 + 1);
    }

    ZMatrix& m_z;
    const Projector& m_view;
    int m_size;
    double m_heightRes, m_normalRes;
    bool m_cull;
    std::vector<uint8_t> m_qt, m_d2;
    Matrix3D m_global;
    Vector3D m_cell, m_eye;
    double m_pw = 1, m_ph = 1, m_focus = 0;
};
} // namespace

// The quadtree prepared for a view is the one the bottom-up decision
// matrix over every node gives: for rough and gentle terrains, moved and
// scaled ones, near and far views, with and without culling, with the
// normal criterion and without, for coarse and fine height tolerances.
TEST(TerrainRenderer, QuadtreeEqualsTheBottomUpDecisionMatrix)
{
    struct View
    {
        Vector3D position, direction;
        GPoint resolution;
    };
    const View views[] = {
        {{64, 64, 90}, {0, 0, -1}, GPoint(320, 240)},
        {{-30, -40, 25}, {1, 1, -0.4}, GPoint(640, 480)},
        {{10, 120, 6}, {0.3, -1, -0.15}, GPoint(800, 600)},
        {{200, 60, 40}, {-1, 0.1, -0.3}, GPoint(320, 240)},
        {{64, 20, 3}, {0.05, 1, -0.1}, GPoint(1024, 768)},
    };
    struct Surface
    {
        const char* name;
        double roughness;
        Matrix3D place;
    };
    const Surface surfaces[] = {
        {"gentle", 0.3, Matrix3D()},
        {"rough", 4.0, Matrix3D()},
        {"moved and scaled", 2.0,
         Matrix3D::shift(Vector3D(-30, 10, 2)) * Matrix3D::scale(Vector3D(1.5, 0.8, 2.0))},
    };
    Terrain t(7);
    for (const Surface& surface : surfaces)
    {
        std::mt19937 random(11);
        std::uniform_real_distribution<double> noise(-1, 1);
        const int n = t.z->get_nu();
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                t.z->set(
                    i, j,
                    float(6 * std::sin(i * 0.05) * std::cos(j * 0.07) +
                          surface.roughness * (std::sin(i * 0.8 + j * 0.3) + 0.3 * noise(random))));
        t.z->set_loc_matr(surface.place);
        for (const View& v : views)
            for (bool cull : {true, false})
                for (double normalRes : {0.0, 0.12})
                    for (double heightRes : {0.5, 2.0})
                    {
                        SCOPED_TRACE(testing::Message()
                                     << surface.name << ", view from " << v.position.x << ", "
                                     << v.position.y << ", cull " << cull << ", normals "
                                     << normalRes << ", height " << heightRes);
                        Recorder r(v.position, v.direction, cull, v.resolution);
                        TerrainRenderer prepared;
                        prepared.set_height_res(heightRes);
                        prepared.set_normal_res(normalRes);
                        prepared.init(t.z, &r, &r);
                        ASSERT_EQ(prepared.get_cull(), cull);
                        const ReferenceQuadtree reference(*t.z, r, heightRes, normalRes, cull);
                        int differing = 0, refined = 0;
                        for (int i = 0; i + 1 < n; ++i)
                            for (int j = 0; j + 1 < n; ++j)
                            {
                                differing += prepared.get_qt(i, j) != reference.qt(i, j);
                                refined += reference.qt(i, j) != 0;
                            }
                        EXPECT_EQ(differing, 0);
                        EXPECT_GT(refined, 0);
                    }
        // The bounds serve until the heights change.
        const auto bounds = t.z->lod_bounds();
        EXPECT_EQ(t.z->lod_bounds(), bounds);
        t.z->set(3, 3, t.z->get_z(3, 3) + 1);
        EXPECT_NE(t.z->lod_bounds(), bounds);
    }
}

// Refinement out of the view, beside it and behind the eye, reaches the
// nodes in the view through its corners and the larger nodes around it:
// low flights over a rough fractal terrain keep the bottom-up quadtree,
// every tenth view of the level-of-detail benchmark's flight at a
// sixteenth of its size among them.
TEST(TerrainRenderer, CulledRefinementStillShapesTheQuadtreeInTheView)
{
    const int power = 9, size = 1 << power;
    Terrain t(power);
    RoughFractal(*t.z, 16);
    // The tests' lens at four views, the benchmark's at every tenth.
    struct Lens
    {
        float height, angle;
        int step;
    };
    for (const Lens lens : {Lens{30.0f, 0.9f, 30}, Lens{1.0f, 1.0f, 10}})
        for (int frame = 0; frame < 100; frame += lens.step)
        {
            const double k = frame / 100.0;
            SCOPED_TRACE(testing::Message() << "flight at " << k << ", lens " << lens.height);
            const Vector3D eye(size * (0.1 + 0.8 * k), size * (0.3 + 0.2 * std::sin(k * 3)), 75);
            Recorder r(eye, Vector3D(0.7, 0.5, -0.35), true, GPoint(1920, 1080), lens.height,
                       lens.angle);
            TerrainRenderer prepared;
            prepared.set_normal_res(0);
            prepared.init(t.z, &r, &r);
            const ReferenceQuadtree reference(*t.z, r, 1.0, 0, true);
            int differing = 0, culled = 0;
            for (int i = 0; i < size; ++i)
                for (int j = 0; j < size; ++j)
                {
                    differing += prepared.get_qt(i, j) != reference.qt(i, j);
                    culled += reference.qt(i, j) == 255;
                }
            EXPECT_EQ(differing, 0);
            EXPECT_GT(culled, 0);
        }
}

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

// A flat terrain is one fan, but where a modifier of factor 2 left detail
// patches (the area covers cells 9 to 15 a side) the renderer goes down to
// single cells.
TEST(TerrainRenderer, DetailPatchesOfAModifierAreDrawnCellByCell)
{
    Terrain t(5);
    t.z->new_shaders(new Shader(0), true);
    t.z->attach(new MeshModifierShader);
    auto* region = new Polyangle(RGB_Color(255, 255, 255), 0);
    for (const Vector2D& p :
         {Vector2D(0.3, 0.3), Vector2D(0.47, 0.3), Vector2D(0.47, 0.47), Vector2D(0.3, 0.47)})
        region->add_point_data(p);
    Area* area = new Area(region);
    auto* modifier = new MeshModifierBehaviour;
    modifier->set_mesh_factor(2);
    modifier->set_area(area);
    t.z->attach_behaviour(modifier);
    t.z->rebuild_skin();
    MeshModifierShader* shader = MeshModifierShader::Of(t.z);
    ASSERT_GT(shader->patch_count(), 0);

    Recorder r(Vector3D(16, 16, 40), Vector3D(0, 0, -1), true);
    Render(*t.z, r);
    EXPECT_GT(r.triangles.size(), 8u);
    // Each patched cell is drawn as its own two halves.
    std::map<std::pair<int, int>, int> halves;
    for (const Triangle& tri : r.triangles)
    {
        double lo_x = 1e9, hi_x = -1e9, lo_y = 1e9, hi_y = -1e9;
        for (const Vector3D& p : tri)
        {
            lo_x = std::min(lo_x, p.x);
            hi_x = std::max(hi_x, p.x);
            lo_y = std::min(lo_y, p.y);
            hi_y = std::max(hi_y, p.y);
        }
        if (hi_x - lo_x <= 1 && hi_y - lo_y <= 1)
            ++halves[{int(lo_x), int(lo_y)}];
    }
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j)
            if (shader->get_fmatrix(i, j))
            {
                EXPECT_EQ(halves[std::make_pair(i, j)], 2) << i << ", " << j;
            }
    GStreamable::destroy(area);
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
        for (const auto& edge : edges)
        {
            const auto& key = edge.first;
            const auto n = edge.second;
            const auto onBorder = [&](int axis)
            {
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
    const auto Draw = [](ZMatrix& z, Recorder& r)
    {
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

namespace
{
/// The fans a drawing hands over, folded into one number: every vertex's
/// grid point, morph points, node size and morph, in the order given.
class FanPrint : public TerrainRenderer
{
public:
    using TerrainRenderer::render;
    std::uint64_t print = 1469598103934665603u;
    long long triangles = 0;

protected:
    void render(Node& a, Node& b, Node& c) override
    {
        for (const Node* n : {&a, &b, &c})
            for (const long long v :
                 {(long long)n->i, (long long)n->j, (long long)n->i1, (long long)n->j1,
                  (long long)n->i2, (long long)n->j2, (long long)n->half_size,
                  (long long)std::bit_cast<std::uint32_t>(n->morph)})
                print = (print ^ std::uint64_t(v)) * 1099511628211u;
        ++triangles;
    }
};

/// A flight over a fractal terrain at three placings (plain, moved and
/// scaled, turned), each lens, with normals and without.
struct Flight
{
    int power;
    float roughness;                             // the fractal's divisor
    std::vector<std::pair<float, float>> lenses; // height and angle
    int frameStep;                               // of 100
    double eyeHeight;
    GPoint resolution;
};

/// One fingerprint of every fan's vertices and morphs over a flight, and
/// its triangles.
std::pair<std::uint64_t, long long> FlyOver(const Flight& flight)
{
    const int size = 1 << flight.power;
    Terrain t(flight.power);
    RoughFractal(*t.z, flight.roughness);
    const Matrix3D places[] = {
        Matrix3D(),
        Matrix3D::shift(Vector3D(-30, 10, 2)) * Matrix3D::scale(Vector3D(1.5, 0.8, 2.0)),
        Matrix3D::rot(Vector3D(0.2, 0.1, 1).normalized(), 0.3),
    };
    std::uint64_t print = 0;
    long long triangles = 0;
    for (const Matrix3D& place : places)
    {
        t.z->set_loc_matr(place);
        for (const auto& [height, angle] : flight.lenses)
            for (const double normals : {0.0, 0.12})
                for (int frame = 0; frame < 100; frame += flight.frameStep)
                {
                    const double k = frame / 100.0;
                    const Vector3D eye(size * (0.1 + 0.8 * k), size * (0.3 + 0.2 * std::sin(k * 3)),
                                       flight.eyeHeight);
                    Recorder r(eye, Vector3D(0.7, 0.5, -0.35), true, flight.resolution, height,
                               angle);
                    TerrainRenderer prepared;
                    prepared.set_normal_res(normals);
                    prepared.init(t.z, &r, &r);
                    FanPrint fans;
                    fans.init(prepared);
                    fans.render(&r, false);
                    print = (print ^ fans.print) * 1099511628211u;
                    triangles += fans.triangles;
                }
    }
    return {print, triangles};
}
} // namespace

// The triangles of a fractal terrain over a low flight of the benchmark's
// lens and the tests' one, with normals and without, plain, moved and
// scaled, and turned, are those the level-of-detail renderer has always
// given: one fingerprint of every fan's vertices and morphs. A change of
// speed keeps it; a change of the triangulation is no change of speed.
TEST(TerrainRenderer, TheFansOfAFlightKeepTheirFingerprint)
{
    const auto [print, triangles] =
        FlyOver({9, 8, {{1.0f, 1.0f}, {30.0f, 0.9f}}, 40, 75, GPoint(1920, 1080)});
    EXPECT_EQ(triangles, 4076447);
    EXPECT_EQ(print, 15635107165663860500u);
}

// The same from high above a larger terrain, so that the view's edge meets
// large squares far off whose cells the bounds alone cannot place in or out
// of the view: the fans there are those the renderer has always given.
TEST(TerrainRenderer, TheFansOfAHighFlightKeepTheirFingerprint)
{
    const auto [print, triangles] = FlyOver({10, 1, {{1.0f, 1.0f}}, 45, 300, GPoint(320, 180)});
    EXPECT_EQ(triangles, 1319588);
    EXPECT_EQ(print, 2614194948513327728u);
}
