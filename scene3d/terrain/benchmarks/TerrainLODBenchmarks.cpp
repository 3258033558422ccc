// Level-of-detail refinement of an 8193 x 8193 fractal terrain along a
// fixed 100-frame camera path at 1920 x 1080, beside a longest-edge
// bisection refiner after Lindstrom and Pascucci, "Visualization of Large
// Terrains Made Easy" (2001), written here with nested error and sphere
// terms, refining to the same screen-space error of one pixel and culling
// against the same view volume.
// Same work: both refine the same heights for the same views to one pixel
// of height error, cull against the same volume and count the triangles
// they would hand over; each prepares its per-height bounds once, untimed.
// Goals: time per frame at most 2x the reference's (speed_vs_reference >=
// 0.5), triangles at most 1.1x its count.
#include "math/GClippingVolume.h"
#include "math/Projector.h"
#include "math/ViewportRecords.h"
#include "render/GRenderer.h"
#include "scene3d/terrain/Fractal.h"
#include "scene3d/terrain/TerrainRenderer.h"
#include "scene3d/terrain/ZMatrix.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr int kPower = 13;
constexpr int kPathFrames = 100;

// The whole path, or its first MRV_LOD_FRAMES frames.
int Frames()
{
    const char* text = std::getenv("MRV_LOD_FRAMES");
    const int n = text ? std::atoi(text) : kPathFrames;
    return n > 0 && n < kPathFrames ? n : kPathFrames;
}

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

ZMatrix& Terrain()
{
    static ZMatrix* terrain = []
    {
        const int size = 1 << kPower;
        Fractal relief{short(size), short(size), 0, 0, 1, 1};
        FractData d;
        d.levels = 2;
        d.roughness = 40;
        d.method = 0;
        relief.do_fractal(d);
        auto* z = new ZMatrix(kPower, 0, 0, 1, 1);
        for (int i = 0; i <= size; ++i)
            for (int j = 0; j <= size; ++j)
                (*z)[i][j] = relief[i][j];
        z->reset_bounding_box();
        return z;
    }();
    return *terrain;
}

// A low flight across the terrain, looking ahead and slightly down.
void Frame(Projector& view, int k)
{
    const double size = 1 << kPower;
    const double t = double(k) / kPathFrames;
    const Vector3D eye(size * (0.1 + 0.8 * t), size * (0.3 + 0.2 * std::sin(t * 3)), 1200);
    const Vector3D dir = Vector3D(0.7, 0.5, -0.35).normalized();
    view.set_resolution(GPoint(1920, 1080), true);
    view.setCameraInfo(CameraParameters_Info(eye, dir, Vector3D(0, 0, 1), 1.0f, 1.0f));
}

// Counts what the fans emit without shading it.
class CountingRenderer : public TerrainRenderer
{
public:
    using TerrainRenderer::render;

protected:
    void render(Node&, Node&, Node&) override {}
};

class NullRenderer : public GRenderer
{
public:
    void putPolygon(GRenderablePolygon&, bool, bool) override {}
};

// The reference: a vertex's vertical error and bounding-sphere radius,
// each nested over the vertices it depends on, and a top-down recursion
// over right triangles that emits a triangle where its split vertex is not
// active.
class Bisection
{
public:
    explicit Bisection(ZMatrix& z) : m_z(z), m_size(int(z.get_nu()) - 1), m_n(m_size + 1)
    {
        m_error.assign(size_t(m_n) * m_n, 0.0f);
        m_radius.assign(size_t(m_n) * m_n, 0.0f);
        for (int s = 1; s < m_size; s *= 2)
        {
            // Edge midpoints of edges of length 2s: children the square
            // centres of half s / 2 around them.
            for (int i = 0; i <= m_size; i += s)
                for (int j = 0; j <= m_size; j += s)
                {
                    const bool oddI = (i / s) % 2 == 1, oddJ = (j / s) % 2 == 1;
                    if (oddI == oddJ)
                        continue;
                    double e = oddI ? std::fabs(h(i, j) - (h(i - s, j) + h(i + s, j)) / 2)
                                    : std::fabs(h(i, j) - (h(i, j - s) + h(i, j + s)) / 2);
                    nest(i, j, s / 2, e, true);
                }
            // Square centres of half s: children the edge midpoints at s.
            for (int i = s; i < m_size; i += 2 * s)
                for (int j = s; j < m_size; j += 2 * s)
                {
                    const double e =
                        std::max(std::fabs(h(i, j) - (h(i - s, j - s) + h(i + s, j + s)) / 2),
                                 std::fabs(h(i, j) - (h(i - s, j + s) + h(i + s, j - s)) / 2));
                    nest(i, j, s, e, false);
                }
        }
    }

    int refine(const Projector& view, double lambda)
    {
        m_view = &view;
        m_lambda = lambda;
        m_triangles = 0;
        m_eye = view.focusWorldPoint();
        const int c = m_size / 2, l = m_size;
        // Four root triangles around the centre, hypotenuses the borders.
        triangle(c, c, 0, 0, l, 0, kPower * 2);
        triangle(c, c, l, 0, l, l, kPower * 2);
        triangle(c, c, l, l, 0, l, kPower * 2);
        triangle(c, c, 0, l, 0, 0, kPower * 2);
        return m_triangles;
    }

private:
    double h(int i, int j) const { return m_z[i][j]; }
    size_t at(int i, int j) const { return size_t(i) * m_n + j; }
    Vector3D p(int i, int j) const { return Vector3D(i, j, h(i, j)); }
    // Children at distance c: diagonal neighbours (i +- c, j +- c) for an
    // edge midpoint, axis neighbours for a square centre.
    void nest(int i, int j, int c, double e, bool diagonal)
    {
        double r = 0;
        if (c >= 1)
        {
            const int d[4][2] = {{-c, -c}, {c, -c}, {-c, c}, {c, c}};
            const int a[4][2] = {{-c, 0}, {c, 0}, {0, -c}, {0, c}};
            for (int k = 0; k < 4; ++k)
            {
                const int ci = i + (diagonal ? d[k][0] : a[k][0]);
                const int cj = j + (diagonal ? d[k][1] : a[k][1]);
                if (ci < 0 || cj < 0 || ci > m_size || cj > m_size)
                    continue;
                e = std::max(e, double(m_error[at(ci, cj)]));
                r = std::max(r, m_radius[at(ci, cj)] + (p(ci, cj) - p(i, j)).length());
            }
        }
        m_error[at(i, j)] = float(e);
        m_radius[at(i, j)] = float(r);
    }
    bool active(int i, int j) const
    {
        const double d2 = (p(i, j) - m_eye).sqlength();
        const double a = m_lambda * m_error[at(i, j)] + m_radius[at(i, j)];
        return a * a > d2;
    }
    bool visible(int i, int j) const
    {
        return m_view->clipping_volume().distance(p(i, j)) >= -m_radius[at(i, j)];
    }
    // Right triangle with apex (ai, aj) and hypotenuse (li, lj)-(ri, rj).
    void triangle(int ai, int aj, int li, int lj, int ri, int rj, int level)
    {
        const int mi = (li + ri) / 2, mj = (lj + rj) / 2;
        if (level > 0 && (li + ri) % 2 == 0 && (lj + rj) % 2 == 0 &&
            (std::abs(li - ri) > 1 || std::abs(lj - rj) > 1))
        {
            if (!visible(mi, mj))
                return;
            if (active(mi, mj))
            {
                triangle(mi, mj, li, lj, ai, aj, level - 1);
                triangle(mi, mj, ai, aj, ri, rj, level - 1);
                return;
            }
        }
        ++m_triangles;
    }

    ZMatrix& m_z;
    int m_size, m_n;
    std::vector<float> m_error, m_radius;
    const Projector* m_view = nullptr;
    double m_lambda = 1;
    Vector3D m_eye;
    int m_triangles = 0;
};
} // namespace

/// triangles_vs_reference is our triangle count over the reference's;
/// speed_vs_reference the reference's time over ours.
void BM_TerrainLODRefinement(benchmark::State& state)
{
    ZMatrix& z = Terrain();
    // Each side's work per height change, untimed: the reference nests its
    // errors and spheres, the terrain makes its level-of-detail bounds.
    static Bisection reference(z);
    z.lod_bounds();
    double tOurs = 0, tTheirs = 0;
    double ours = 0, theirs = 0;
    const int frames = Frames();
    for (auto _ : state)
        for (int k = 0; k < frames; ++k)
        {
            NullRenderer r;
            Frame(r, k);
            r.use_3D_clipping(true);
            const double a = Now();
            TerrainRenderer prepared;
            prepared.set_height_res(1.0);
            // Height error alone, as the reference measures it.
            prepared.set_normal_res(0);
            prepared.init(&z, &r, &r);
            CountingRenderer drawing;
            drawing.init(prepared);
            ours += drawing.render(&r, false);
            tOurs += Now() - a;
            // One pixel of vertical error: lambda = focus distance over
            // the pixel's world size.
            const double lambda =
                r.getProjectorInfo().focus_distance() / r.getProjectorInfo().getPixelWidth();
            const double b = Now();
            theirs += reference.refine(r, lambda);
            tTheirs += Now() - b;
        }
    state.counters["triangles_per_frame"] = ours / (frames * double(state.iterations()));
    state.counters["reference_triangles_per_frame"] =
        theirs / (frames * double(state.iterations()));
    state.counters["triangles_vs_reference"] = ours / theirs;
    state.counters["speed_vs_reference"] = tTheirs / tOurs;
    state.counters["ms_per_frame"] = 1e3 * tOurs / (frames * double(state.iterations()));
    state.counters["reference_ms_per_frame"] =
        1e3 * tTheirs / (frames * double(state.iterations()));
    state.counters["full_grid_triangles"] = 2.0 * double(1 << kPower) * double(1 << kPower);
    state.counters["frames"] = frames;
}
BENCHMARK(BM_TerrainLODRefinement)->Unit(benchmark::kMillisecond)->Iterations(1);
