// The landscape modifiers, one thread, on a 1025 x 1025 terrain with an
// area over half of it, each beside a plain loop written here that does the
// same work:
// - smoothing with a radius of 16 steps (33 x 33 = 1089 taps a cell) beside
//   a weighted-mean loop over the same cells with the same weights and the
//   same inside test: the same sums without the modifier's frame;
// - 30 terraces (31 cut) beside a loop that takes the same terraces and
//   evaluates the same first-match test and ramp per cell and terrace;
// - footprints of 1000 boxes beside a loop that takes the same footprints
//   and evaluates the same radius, bias, profile and noise per cell and
//   footprint (the spline of the profile included);
// - the skin in the area (a working grid twice as fine, 20 steps) beside
//   the landed Diffusion::diffuse run 20 times on a grid of the same size
//   with the same border held: the solver alone, without burning lines,
//   noise or the write-back.
// - the rolling-particle erosion with its defaults, its steps printed
//   beside those of a classic droplet-erosion loop on the same heights
//   (1000 droplets, at most 30 steps, a brush of radius 3) for scale only:
//   a droplet writes its brush once a step, a particle a whole channel;
// - the particles of one level of it (the defaults' third, on the whole
//   grid) beside a plain loop that rolls the same particles by the same
//   rules and carves the same channel with a square root a cell of every
//   disc: the same paths and the same heights, checked bit for bit before
//   timing, in particles per second; the classic droplet loop's steps
//   printed beside it for scale;
// - its pre-smoothing beside the landed Diffusion run the same ten steps
//   on a grid of the same size: the solver with the model's resampling.
// Prints the ratios (modifier rate / plain rate).
#include "plugins/Landshaper/AdvancedFootprints.h"
#include "plugins/Landshaper/RollingParticles.h"
#include "plugins/Landshaper/SkinInAreas.h"
#include "plugins/Landshaper/SmoothingInAreas.h"
#include "plugins/Landshaper/TerraceMaker.h"

#include "math/DiffusionSolver.h"
#include "math/FMatrix.h"
#include "math/GBox.h"
#include "math/Math.h"
#include "math/SimpleSpline.h"
#include "math/Vector3D.h"
#include "platform/program/BenchmarkRatios.h"
#include "render/GRenderer.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/PointArray.h"
#include "scene3d/meshes/forests/Forester.h"
#include "scene3d/terrain/ZMatrix.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace
{
// kBenchSide has to stay 2 to the power kBenchPower, plus one: 1024 intervals have 1025 nodes. The
// plain loops also write 1024.0 out when they turn an index into a chart coordinate, so i = 512
// becomes u = 0.5, the area's edge.
constexpr unsigned short kBenchPower = 10; // 1025 nodes a side
constexpr int kBenchSide = 1025;
constexpr double kBenchRadius = 16;
constexpr int kBenchSkinFactor = 2;
constexpr int kBenchSkinSteps = 20;

/// The terrain with rolling heights and an area over its half u <= 0.5.
struct BenchTerrain
{
    BenchTerrain() : z(new ZMatrix(kBenchPower, 0, 0, 1, 1))
    {
        // The heights lie between 20 and 40 and depend on the indices alone, so each run of the
        // program measures the same surface.
        for (int i = 0; i < kBenchSide; ++i)
            for (int j = 0; j < kBenchSide; ++j)
                z->set(i, j, float(30 + 10 * std::sin(i * 0.01) * std::cos(j * 0.013)));
        // The cast picks the matrix part of the terrain, so start holds heights and nothing else
        // of the ZMatrix. reset() assigns through the same cast and puts back just that part.
        start = *static_cast<FMatrix*>(z);
        auto* p = new Polyangle(RGB_Color(255, 255, 255), 0);
        for (const Vector2D& c :
             {Vector2D(0, 0), Vector2D(0.5, 0), Vector2D(0.5, 1), Vector2D(0, 1)})
            p->add_point_data(c);
        area = new Area(p);
    }
    ~BenchTerrain()
    {
        z->shut_down();
        delete z;
        GStreamable::destroy(area);
    }
    void reset() { *static_cast<FMatrix*>(z) = start; }
    ZMatrix* z;
    FMatrix start;
    Area* area;
};

// Built on the first call and shared by the benchmarks that follow. A benchmark therefore has to
// detach its modifier when it ends, and to reset the heights itself before it measures, since the
// previous one leaves its result in the grid.
BenchTerrain& Terrain()
{
    static BenchTerrain terrain;
    return terrain;
}

// The library wants the total over all iterations. The cells are those of the whole grid although
// the area covers half of it; both sides of a pair report the same number, so their ratio is
// purely one of time.
void ReportCells(benchmark::State& state, long cells)
{
    state.SetItemsProcessed(state.iterations() * cells);
}

/// Times a modifier over the whole grid from the same heights each time,
/// then takes it off the terrain and deletes it.
void TimeWholeGridModifier(benchmark::State& state, BenchTerrain& t, MeshModifierBehaviour* m)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        // The last pass left its result in the grid, so the heights are put back and the grid
        // handed over again, both off the clock. The grid itself serves as the working matrix, at
        // factor 1.
        t.reset();
        m->set_initial_values(t.z, 1, GRect(0, 0, kBenchSide, kBenchSide));
        state.ResumeTiming();
        m->apply();
        benchmark::DoNotOptimize((*t.z)[512][256]);
    }
    // The shared terrain outlives the modifier, so it has to let go of it before the delete.
    t.z->detach_behaviour(m);
    delete m;
    ReportCells(state, long(kBenchSide) * kBenchSide);
}

void SmoothingInArea(benchmark::State& state)
{
    BenchTerrain& t = Terrain();
    auto* m = new SmoothingInAreas;
    t.z->attach_behaviour(m);
    m->set_area(t.area);
    // The plain loop sizes its window from the same constant; a different radius on one side would
    // make the ratio meaningless.
    m->set_averaging_radius(kBenchRadius);
    TimeWholeGridModifier(state, t, m);
}

void PlainWeightedMean(benchmark::State& state)
{
    BenchTerrain& t = Terrain();
    // The weights are symmetric, so one quadrant of 17 x 17 entries indexed by |a| and |b| serves
    // the whole 33 x 33 window. A distance of 8 weighs 1 - 0.25 * 2 = 0.5; a corner such as (12,
    // 12), 16.97 away, weighs 0 but is still summed as a tap.
    const int k = int(kBenchRadius), n = k + 1;
    std::vector<float> w(size_t(n) * n);
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            w[size_t(a) * n + b] =
                float(SmoothingInAreas::smoothing_weight(std::hypot(a, b), kBenchRadius));
    // The sum of the weights over the full window, worked out once: with the margin below the
    // window is never cut off, so the same divisor holds for every cell.
    double total = 0;
    for (int a = -k; a <= k; ++a)
        for (int b = -k; b <= k; ++b)
            total += w[size_t(std::abs(a)) * n + std::abs(b)];
    PointArray inside(t.area->get_region());
    FMatrix out(kBenchSide, kBenchSide);
    for (auto _ : state)
    {
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
        FMatrix& M = *t.z;
        // The margin is k + 2 = 18 cells, as in the modifier's pass. The window then reaches no
        // lower than row 2, which is why the taps need no bounds test.
        for (int i = k + 2; i < kBenchSide - k - 2; ++i)
            for (int j = k + 2; j < kBenchSide - k - 2; ++j)
            {
                // Copied before the inside test so that the write-back below returns a cell
                // outside the area unchanged.
                out[i][j] = M[i][j];
                if (!inside.contains(float(i / 1024.0), float(j / 1024.0)))
                    continue;
                double sum = 0;
                for (int a = -k; a <= k; ++a)
                    for (int b = -k; b <= k; ++b)
                        sum += double(w[size_t(std::abs(a)) * n + std::abs(b)]) * M[i + a][j + b];
                out[i][j] = float(sum / total);
            }
        // The means go to a second matrix and come back only now: written in place, they would
        // feed into the sums of the cells after them. The copy is part of the timed work.
        for (int i = k + 2; i < kBenchSide - k - 2; ++i)
            for (int j = k + 2; j < kBenchSide - k - 2; ++j)
                M[i][j] = out[i][j];
        benchmark::DoNotOptimize(M[512][256]);
    }
    ReportCells(state, long(kBenchSide) * kBenchSide);
}

// Returns an attached modifier that the caller has to detach and delete. The placing conditions
// are switched off because the plain loop does not evaluate them.
TerraceMaker* BenchTerraces(BenchTerrain& t)
{
    auto* m = new TerraceMaker;
    t.z->attach_behaviour(m);
    m->set_area(t.area);
    m->conditions().m_Ignore = 1;
    m->set_averaging_radius(0.5); // the cut alone: no smoothing
    // These are half extents, and the variances keep their defaults of 5 and 3: the terraces come
    // out about 110 to 130 wide and 54 to 66 deep.
    m->set_width_average(60);
    m->set_depth_average(30);
    return m;
}

void TerracesInArea(benchmark::State& state)
{
    BenchTerrain& t = Terrain();
    TerraceMaker* m = BenchTerraces(t);
    TimeWholeGridModifier(state, t, m);
}

void PlainTerraces(benchmark::State& state)
{
    BenchTerrain& t = Terrain();
    TerraceMaker* m = BenchTerraces(t);
    PointArray inside(t.area->get_region());
    for (auto _ : state)
    {
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
        // Seeding and drawing are timed here because apply() does both as well. The modifier is
        // never applied in this benchmark; it only supplies the terraces and the settings.
        Math::SetRand(m->get_random_seed());
        // The centre is passed as (0, 0) because the type stays Planar, and planar terraces take
        // their axes from the direction without looking at the centre.
        const std::vector<TerraceMaker::Terrace> terraces = m->create_terraces(*t.z, &inside, 0, 0);
        FMatrix& M = *t.z;
        for (int i = 2; i < kBenchSide - 2; ++i)
            for (int j = 2; j < kBenchSide - 2; ++j)
            {
                if (!inside.contains(float(i / 1024.0), float(j / 1024.0)))
                    continue;
                for (const TerraceMaker::Terrace& r : terraces)
                {
                    // The indices stand in for world coordinates: the modifier's frame is replaced
                    // by a spacing of 1 from the origin.
                    const double a =
                        std::fabs((i - r.cx) * r.width_axis.x + (j - r.cy) * r.width_axis.y);
                    const double b =
                        std::fabs((i - r.cx) * r.depth_axis.x + (j - r.cy) * r.depth_axis.y);
                    if (a > r.half_width || b > r.half_depth)
                        continue;
                    const double h = M[i][j];
                    double d = r.level - h;
                    // The min with 1 is the same ramp as the modifier's test for a factor below 1:
                    // half-width 60 and a = 45 give 2 * 15 / 60 = 0.5, while a = 20 gives 1.33,
                    // held at 1.
                    d *= std::min(1.0, 2 * (r.half_width - a) / r.half_width);
                    d *= std::min(1.0, 2 * (r.half_depth - b) / r.half_depth);
                    M[i][j] = float(Math::Rand() * m->get_random_height() + h + d);
                    // Leaving at the first match keeps the modifier's rule for overlaps, and one
                    // noise draw per cut cell.
                    break;
                }
            }
        benchmark::DoNotOptimize(M[512][256]);
    }
    t.z->detach_behaviour(m);
    delete m;
    ReportCells(state, long(kBenchSide) * kBenchSide);
}

constexpr int kBenchBoxes = 1000;

/// Contents that draw 1000 boxes in a grid over the area's half.
class BenchBoxGarden : public GardenerContents
{
public:
    void draw_garden(GRenderer& renderer, RendererType, RenderableMesh*, Area*) override
    {
        renderer.setLocalCSMatrix(Matrix3D());
        for (int k = 0; k < kBenchBoxes; ++k)
        {
            // Forty boxes to a row, with k / 40 an integer division: box 999 is column 39 of row
            // 24 and lands at x = 488, y = 980. The x positions stay below 512, where the area
            // ends.
            const double x = 20 + 12 * (k % 40), y = 20 + 40 * (k / 40);
            renderer.putBox(GBox(Vector3D(x, y, -5), Vector3D(8, 0, 0), Vector3D(0, 8, 0),
                                 Vector3D(0, 0, 100)));
        }
    }
};

/// The footprints modifier over the area's half, its garden of boxes.
struct BenchFootprints
{
    explicit BenchFootprints(BenchTerrain& t) : terrain(t), garden(new BenchBoxGarden)
    {
        auto* p = new Polyangle(RGB_Color(255, 255, 255), 0);
        for (const Vector2D& c :
             {Vector2D(0, 0), Vector2D(0.5, 0), Vector2D(0.5, 1), Vector2D(0, 1)})
            p->add_point_data(c);
        // This area is separate from the shared terrain's because it carries the garden whose
        // boxes leave the footprints.
        area = new Area(garden, p);
        area->set_area_boundary(&boundary);
        m = new AdvancedFootprints;
        t.z->attach_behaviour(m);
        m->set_area(area);
    }
    // The modifier goes before the area it was given. The area is destroyed in this body, before
    // the members are, so the boundary it was handed a pointer to is still alive at that point.
    ~BenchFootprints()
    {
        terrain.z->detach_behaviour(m);
        delete m;
        GStreamable::destroy(area);
    }
    void hand_over() { m->set_initial_values(terrain.z, 1, GRect(0, 0, kBenchSide, kBenchSide)); }
    BenchTerrain& terrain;
    BenchBoxGarden* garden;
    Forester boundary;
    Area* area;
    AdvancedFootprints* m;
};

void FootprintsInArea(benchmark::State& state)
{
    BenchTerrain& t = Terrain();
    BenchFootprints f(t);
    for (auto _ : state)
    {
        state.PauseTiming();
        t.reset();
        f.hand_over();
        state.ResumeTiming();
        f.m->apply();
        benchmark::DoNotOptimize((*t.z)[100][100]);
    }
    ReportCells(state, long(kBenchSide) * kBenchSide);
}

void PlainFootprints(benchmark::State& state)
{
    BenchTerrain& t = Terrain();
    BenchFootprints f(t);
    // One untimed pass makes the modifier work out its footprints, which are then copied. The
    // profile is only referenced, so it is good for as long as f keeps its modifier.
    f.hand_over();
    f.m->apply();
    const std::vector<AdvancedFootprints::Footprint> prints = f.m->footprints();
    const SimpleSpline& profile = *f.m->get_profile();
    PointArray inside(f.area->get_region());
    const Vector2D north(0, 1);
    const double width = f.m->get_width_coefficient(), wobble = f.m->get_angular_variation();
    const double bias = f.m->get_bias(), noise = f.m->get_height_variation();
    for (auto _ : state)
    {
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
        // Seeded in each iteration, so that the noise repeats from one pass to the next.
        Math::SetRand(f.m->get_random_seed());
        FMatrix& M = *t.z;
        for (int i = 2; i < kBenchSide - 2; ++i)
            for (int j = 2; j < kBenchSide - 2; ++j)
            {
                const float u = float(i / 1024.0), v = float(j / 1024.0);
                if (!inside.contains(u, v))
                    continue;
                const float w = f.area->get_weight(u, v);
                for (const AdvancedFootprints::Footprint& p : prints)
                {
                    const Vector2D o(i - p.cx, j - p.cy);
                    const double r = Vector2D::norm(o);
                    const double theta = o ^ p.major_axis;
                    const double g = 1 + wobble * AdvancedFootprints::angular_factor(theta);
                    const double ec = p.eccentricity * std::cos(theta);
                    // The radius of an ellipse in the direction theta, stretched by the width
                    // coefficient and g. Across the major axis the root is 1 and the minor radius
                    // remains; along it an eccentricity of 0.6 gives 1 / sqrt(1 - 0.36) = 1.25
                    // times as much.
                    const double R = p.minor_radius * width * g / std::sqrt(1 - ec * ec);
                    // Written as a negated comparison so that a radius that is not a number is
                    // skipped together with a vanishing one, before it divides r below.
                    if (!(R >= 1e-12) || r > R)
                        continue;
                    // The bias weakens the print away from north: due north the bracket is 0 and
                    // the scale stays whole, due south it is 2 and the scale is multiplied by 1 -
                    // bias, so a bias of 0.3 leaves 0.7.
                    const double s =
                        p.vertical_scale * g * (1 - (1 - std::cos(o ^ north)) * bias * 0.5);
                    int hint = 0;
                    const double depth = profile.get(r / R, hint) * s;
                    // Footprints add up where they overlap, so there is no break here as there is
                    // for terraces. The noise fades to nothing at the rim, where r / R is 1, and
                    // the area's weight scales both parts.
                    M[i][j] += float((depth + (2 * Math::Rand() - 1) * (1 - r / R) * noise) * w);
                }
            }
        benchmark::DoNotOptimize(M[100][100]);
    }
    ReportCells(state, long(kBenchSide) * kBenchSide);
}

// The area's half of the grid, twice as fine.
constexpr int kBenchSkinRows = (kBenchSide / 2) * kBenchSkinFactor + 1;
// Refining keeps the nodes and fills the intervals, hence the minus and plus one: 1024 intervals
// become 2048 and so 2049 columns, while the 512 intervals of the half grid give 1025 rows.
constexpr int kBenchSkinCols = (kBenchSide - 1) * kBenchSkinFactor + 1;

void SkinInArea(benchmark::State& state)
{
    BenchTerrain& t = Terrain();
    auto* m = new SkinInAreas;
    t.z->attach_behaviour(m);
    m->set_area(t.area);
    FMatrix work(kBenchSkinRows, kBenchSkinCols);
    for (auto _ : state)
    {
        state.PauseTiming();
        // The modifier works on this separate matrix and not on the terrain's heights, so the
        // level start is restored here and the terrain needs no reset. The rectangle handed over
        // is 513 x 1025 nodes, which at factor 2 matches the matrix.
        work = 10.0f;
        m->set_initial_values(&work, kBenchSkinFactor, GRect(0, 0, kBenchSide / 2 + 1, kBenchSide));
        state.ResumeTiming();
        m->apply();
        benchmark::DoNotOptimize(work[100][100]);
    }
    t.z->detach_behaviour(m);
    delete m;
    ReportCells(state, long(kBenchSkinRows) * kBenchSkinCols);
}

void PlainDiffusion(benchmark::State& state)
{
    FMatrix work(kBenchSkinRows, kBenchSkinCols);
    // The bits set below mark the outer rows and columns as held, so the solver keeps the starting
    // value of 10 there. The sizes go in as short, which 2049 still fits.
    BitMatrix held{short(kBenchSkinRows), short(kBenchSkinCols)};
    for (int i = 0; i < kBenchSkinRows; ++i)
    {
        held.set_bit(i, 0);
        held.set_bit(i, kBenchSkinCols - 1);
    }
    for (int j = 0; j < kBenchSkinCols; ++j)
    {
        held.set_bit(0, j);
        held.set_bit(kBenchSkinRows - 1, j);
    }
    const double cell = 1.0 / kBenchSkinFactor;
    for (auto _ : state)
    {
        state.PauseTiming();
        work = 10.0f;
        state.ResumeTiming();
        // The solver is built, loaded and read out inside the timed part, so its setup counts
        // along with the steps.
        Diffusion d(kBenchSkinRows, kBenchSkinCols, true);
        d.set_conditions(&held, &work);
        for (int s = 0; s < kBenchSkinSteps; ++s)
            d.diffuse((1.0 * 0.5 + 0.3) * 140, cell, 0.001 * cell * cell);
        d.get_results(&work);
        benchmark::DoNotOptimize(work[100][100]);
    }
    ReportCells(state, long(kBenchSkinRows) * kBenchSkinCols);
}
/// Gives the benchmark the model's steps beside its cell writes.
void ReportWalk(benchmark::State& state, long long writes, long long steps)
{
    // Both numbers are already totals over the iterations, so unlike in ReportCells nothing is
    // multiplied here. The counter's name is the one main() asks the reporter to keep.
    state.SetItemsProcessed(writes);
    state.counters["steps_per_second"] =
        benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
}

void RollingParticlesDefaults(benchmark::State& state)
{
    BenchTerrain& t = Terrain();
    auto* m = new RollingParticles;
    t.z->attach_behaviour(m);
    long long writes = 0, steps = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        t.reset();
        m->set_initial_values(t.z, 1, GRect(0, 0, kBenchSide, kBenchSide));
        // Marked changed for each pass, since the pass before may have cleared the flag.
        m->set_changed(true);
        state.ResumeTiming();
        m->apply();
        // Adds up the model's own counters after each apply, taking them as the figures of that
        // one pass.
        writes += m->carved_writes;
        steps += m->rolled_steps;
        benchmark::DoNotOptimize((*t.z)[512][256]);
    }
    t.z->detach_behaviour(m);
    delete m;
    ReportWalk(state, writes, steps);
}

/// Droplets that walk downhill at most 30 steps, erode within a brush of
/// radius 3 and deposit on the four cells under them.
void PlainDroplets(benchmark::State& state)
{
    BenchTerrain& t = Terrain();
    const int n = kBenchSide;
    FMatrix h(n, n);
    std::vector<int> di, dj;
    std::vector<float> w;
    float total = 0;
    // Collects the 29 cells within 3 of the centre, each weighing 3 minus its distance. After the
    // division below the weights sum to 1, so a bite of `take` removes that much height in total,
    // however it is spread.
    for (int a = -3; a <= 3; ++a)
        for (int b = -3; b <= 3; ++b)
            if (const float r = std::sqrt(float(a * a + b * b)); r <= 3)
            {
                di.push_back(a);
                dj.push_back(b);
                w.push_back(3 - r);
                total += 3 - r;
            }
    for (float& x : w)
        x /= total;
    long long writes = 0, steps = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // The droplets work on a copy, so the shared terrain is neither changed nor in need of a
        // reset.
        h = t.start;
        state.ResumeTiming();
        Math::SetRand(RollingParticles::DefaultSeed);
        for (int d = 0; d < RollingParticles::DefaultParticles; ++d)
        {
            // Starts keep the same border as the exit test below. With x from 4 to under 1020 the
            // brush touches rows 1 to 1022, so the writes need no bounds check.
            double x = Math::Rand() * (n - 10) + 4, y = Math::Rand() * (n - 10) + 4;
            double vx = 0, vy = 0, speed = 1, sediment = 0;
            for (int s = 0; s < 30; ++s)
            {
                const int i = int(x), j = int(y);
                const double fx = x - i, fy = y - j;
                // The slope is interpolated between the two edges of the cell by the droplet's
                // position in it, so it changes smoothly as the droplet crosses.
                const double gx =
                    (h[i + 1][j] - h[i][j]) * (1 - fy) + (h[i + 1][j + 1] - h[i][j + 1]) * fy;
                const double gy =
                    (h[i][j + 1] - h[i][j]) * (1 - fx) + (h[i + 1][j + 1] - h[i + 1][j]) * fx;
                // Only a twentieth of the old direction survives a step; the rest is the downhill
                // slope.
                vx = vx * 0.05 - gx * 0.95;
                vy = vy * 0.05 - gy * 0.95;
                const double len = std::hypot(vx, vy);
                // On flat ground there is no direction to normalise, and the droplet ends before
                // the division by len.
                if (len < 1e-12)
                    break;
                const double here = h[i][j];
                x += vx / len;
                y += vy / len;
                ++steps;
                // The step is counted before this test, so the one that leaves the grid is
                // included although it moves no material.
                if (x < 4 || y < 4 || x >= n - 5 || y >= n - 5)
                    break;
                const double drop = here - h[int(x)][int(y)];
                // The floor of 0.01 lets a droplet on nearly level ground keep carrying a little.
                const double capacity = std::max(drop, 0.01) * speed * 4;
                if (sediment > capacity || drop < 0)
                {
                    // Going uphill, the droplet fills the rise behind it with at most what it
                    // carries; otherwise it drops 30 percent of the surplus. The four corner
                    // weights below sum to 1, so exactly `put` is laid down.
                    const double put =
                        drop < 0 ? std::min(-drop, sediment) : (sediment - capacity) * 0.3;
                    sediment -= put;
                    h[i][j] += float(put * (1 - fx) * (1 - fy));
                    h[i + 1][j] += float(put * fx * (1 - fy));
                    h[i][j + 1] += float(put * (1 - fx) * fy);
                    h[i + 1][j + 1] += float(put * fx * fy);
                    writes += 4;
                }
                else
                {
                    // The bite is limited by the drop. With a drop of 0.5 at speed 1 the capacity
                    // is 2, an empty droplet would take 0.6, and the limit holds it at 0.5.
                    const double take = std::min((capacity - sediment) * 0.3, drop);
                    for (size_t k = 0; k < w.size(); ++k)
                        h[i + di[k]][j + dj[k]] -= float(take * w[k]);
                    writes += static_cast<long long>(w.size());
                    sediment += take;
                }
                // A climb can push the value under the root below zero: speed 1 and a drop of -0.5
                // give 1 - 2 = -1, which becomes speed 0 instead of a value that is not a number.
                speed = std::sqrt(std::max(speed * speed + drop * 4, 0.0));
            }
        }
        benchmark::DoNotOptimize(h[512][256]);
    }
    ReportWalk(state, writes, steps);
}

// The defaults' third level (a channel 7.5 wide and 6.4 deep, 4/7 of 1000
// particles), run on the whole 1025 x 1025 grid.
constexpr int kRollingBenchLevel = 2;
constexpr double kRollingBenchWidth = 7.5, kRollingBenchDepth = 6.4;
// 1000 * 4 / 7 is 571.4, cut to a whole number.
constexpr int kRollingBenchParticles = 571;

/// Particles per second, and the steps of their paths.
void ReportParticles(benchmark::State& state, long long steps)
{
    state.SetItemsProcessed(state.iterations() * kRollingBenchParticles);
    state.counters["steps_per_second"] =
        benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
}

/// The model set up for one level over the whole grid.
RollingParticles* RollingLevelModel(BenchTerrain& t)
{
    auto* m = new RollingParticles;
    t.z->attach_behaviour(m);
    m->set_channel_width(kRollingBenchWidth);
    m->set_excavation_depth(kRollingBenchDepth);
    m->set_initial_values(t.z, 1, GRect(0, 0, kBenchSide, kBenchSide));
    m->apply(); // makes its turn tables
    // The pass above carved the shared terrain, so its heights are put back and handed over a
    // second time before the model is set up by hand. The caller loads the matrices, and
    // afterwards frees them, detaches the model and deletes it.
    t.reset();
    m->set_initial_values(t.z, 1, GRect(0, 0, kBenchSide, kBenchSide));
    m->prepare_erosion();
    m->allocate_matrices(0, 0);
    m->update_cell_size();
    return m;
}

/// The level's particles rolled and carved by the model, from fresh heights.
void RollingLevelRun(RollingParticles& m)
{
    Math::SetRand(RollingParticles::DefaultSeed);
    for (int k = 0; k < kRollingBenchParticles; ++k)
    {
        // Row first, then column, each in a statement of its own: the particles also draw from
        // this sequence while they roll, so PlainRolling::run has to draw in the same order to get
        // the same paths.
        const int i = int(Math::Rand() * (kBenchSide - 3) + 1);
        const int j = int(Math::Rand() * (kBenchSide - 3) + 1);
        m.roll_particle(GPoint(i, j), kRollingBenchLevel);
    }
}

/// A plain loop rolling the same particles over the same grid by the same
/// rules (downhill on the level's first heights, a turn towards the lowest
/// cell ahead on flat ground, the climb budget, the widening with distance
/// and drop, the twist) and carving the same channel cell by cell: a
/// square root a cell of every disc along the path, the deepest cut of the
/// level kept.
struct PlainRolling
{
    static constexpr double kTiny = 1e-12;
    explicit PlainRolling(const FMatrix& heights) : n(int(heights.getRows()))
    {
        b.resize(size_t(n) * n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                b[size_t(i) * n + j] = heights[i][j];
        for (int k = 0; k < 9; ++k)
        {
            // Nine headings from -60 to 60 degrees in steps of 15; k = 4 is straight ahead.
            const double t = (k * 15 - 60.0) * std::numbers::pi / 180;
            turn_sin[k] = std::sin(t);
            turn_cos[k] = std::cos(t);
        }
    }
    // A reads the heights as carved so far, B those the level began with. Directions and cuts are
    // taken from B, the climb budget and the widening from A.
    float& A(int i, int j) { return a[size_t(i) * n + j]; }
    float B(int i, int j) const { return b[size_t(i) * n + j]; }
    // The nearest node to a world coordinate, held inside the grid: 3.6 becomes 4. The negated
    // test sends a value that is not a number to 0 as well.
    int index(double x) const
    {
        const double r = std::round((x - low) * (n - 1) / (high - low));
        if (!(r > 0))
            return 0;
        return r >= n - 1 ? n - 1 : int(r);
    }
    GPoint cell_of(const Vector2D& p) const { return GPoint(index(p.x), index(p.y)); }
    Vector2D turned(const Vector2D& d, int k) const
    {
        return Vector2D(turn_cos[k] * d.x - turn_sin[k] * d.y,
                        turn_sin[k] * d.x + turn_cos[k] * d.y);
    }
    Vector2D downhill(const Vector2D& pos, const Vector2D& dir, Vector3D& normal) const
    {
        // Kept one node away from the border so that both neighbours exist in each direction.
        const int i = std::clamp(index(pos.x), 1, n - 2), j = std::clamp(index(pos.y), 1, n - 2);
        // Previous minus next, so the vector points downhill. A fall of 1 per node with a cell of
        // 1 gives gx = 2 and the normal (2, 0, 2), whose z is 0.707 once normalised; roll() takes
        // its step length from that z.
        const double gx = (double(B(i - 1, j)) - B(i + 1, j)) * cell;
        const double gy = (double(B(i, j - 1)) - B(i, j + 1)) * cell;
        normal = Vector3D(gx, gy, 2.0 * cell * cell);
        normal.normalize();
        if (std::abs(gx) >= kTiny || std::abs(gy) >= kTiny)
            return Vector2D::uni(Vector2D(gx, gy));
        const GPoint c = cell_of(pos);
        const double step = 3 * (cell + cell) / 2.0;
        double lowest = std::numeric_limits<double>::infinity();
        int best = -1;
        // On flat ground the nine headings are probed three cells ahead. The strict comparison
        // keeps the first of equal heights, and a probe that rounds back to the own cell is
        // ignored.
        for (int k = 0; k < 9; ++k)
            if (const GPoint q = cell_of(pos + turned(dir, k) * step);
                q != c && B(q.x, q.y) < lowest)
            {
                lowest = B(q.x, q.y);
                best = k;
            }
        // An equal height is accepted, so a particle crosses a plain in its old direction range;
        // only higher ground all round ends it. The zero vector is the signal to stop, which
        // roll() tests for.
        if (best < 0 || lowest > B(c.x, c.y))
            return Vector2D(0, 0);
        return turned(dir, best);
    }
    void carve(int i, int j, double w, double d)
    {
        // The disc's reach in cells: a width of 7.5 gives int(3.75) + 1 = 4. The loops go one
        // further and leave the exact limit to the distance test.
        const int r = w / 2 / cell >= 1 ? std::min(int(w / 2 / cell) + 1, n) : 1;
        const bool cap = d < 0.49 * w;
        // R is the radius of the sphere whose cap is w wide and d deep. For w = 20 and d = 4 it is
        // (25 + 4) / 2 = 14.5: the cut is 10.5 - 14.5 = -4 in the middle and 10.5 - sqrt(210.25 -
        // 100) = 0 at the rim. At the full depth of 6.4 the cap applies to widths above about 13.
        const double k = 0.25 * d / (w * w), R = (0.25 * w * w / d + d) / 2;
        const double step = (high - low) / (n - 1);
        for (int p = std::max(i - r - 1, 0); p <= std::min(i + r + 1, n - 1); ++p)
            for (int q = std::max(j - r - 1, 0); q <= std::min(j + r + 1, n - 1); ++q)
            {
                const double ax = (p - i) * step, ay = (q - j) * step;
                const double dist2 = ax * ax + ay * ay;
                if (!(dist2 < 0.25 * w * w))
                    continue;
                const double cut = cap ? (R - d) - std::sqrt(R * R - dist2) : dist2 * k - d;
                const size_t at = size_t(p) * n + q;
                // Cuts are measured from the level's first heights and the deeper one stays, so
                // overlapping discs don't add up: a cut of 4 followed by one of 3 leaves 4.
                if (!(cut <= 0) || (cut_here[at] && std::abs(cut) < double(b[at]) - a[at]))
                    continue;
                a[at] = float(b[at] + cut);
                cut_here[at] = 1;
            }
    }
    void carve_segment(GPoint p, GPoint q, double w, double d)
    {
        // Walks along the longer axis so that no cell of the line is skipped; a steep segment has
        // its coordinates swapped for the walk and swapped back in the call to carve.
        const bool along_j = std::abs(q.x - p.x) < std::abs(q.y - p.y);
        if (along_j)
        {
            std::swap(p.x, p.y);
            std::swap(q.x, q.y);
        }
        // Both ends in one cell: nothing to walk, and the slope would divide zero by zero.
        if (p.x == q.x)
            return;
        const float slope = float(double(q.y - p.y) / double(q.x - p.x));
        // The end cell is left to the next segment, so joints are not carved twice. From (10, 10)
        // to (14, 12) the slope is 0.5 and the discs sit at (10, 10), (11, 10), (12, 11) and (13,
        // 11). The float slope and the truncation matter for the bit-for-bit comparison with the
        // model.
        for (int s = p.x; s != q.x; s += q.x > p.x ? 1 : -1)
        {
            const int t = int((s - p.x) * slope + p.y);
            along_j ? carve(t, s, w, d) : carve(s, t, w, d);
        }
    }
    void roll(GPoint start, double width, double depth, int level)
    {
        const double h0 = A(start.x, start.y), hq = n * 0.5, range = double(top) - bottom;
        Vector2D pos(low + start.x * (high - low) / (n - 1),
                     low + start.y * (high - low) / (n - 1));
        // The random heading matters only if the start is flat, yet both numbers are drawn for
        // every particle, which keeps the sequence in step with the model's.
        const double fx = 2 * Math::Rand() - 1, fy = 2 * Math::Rand() - 1;
        Vector3D normal;
        Vector2D dir = downhill(pos, Vector2D::uni(Vector2D(fx, fy)), normal);
        if (dir == Vector2D(0, 0))
            return;
        double budget = 1.0;
        path.clear();
        // Higher levels get shorter paths: level 2 allows 100 / 2 = 50 points.
        const size_t most = size_t(100 / (0.5 * level + 1));
        GPoint prev = start, cur = start;
        while (pos.x >= low && pos.x <= high && pos.y >= low && pos.y <= high && path.size() < most)
        {
            // Carving waits until the path is finished, so the heights hold still here and the sum
            // telescopes: the budget is 1 plus the start's height minus the current one. A
            // particle from height 30 ends once it stands above 31.
            budget += A(prev.x, prev.y) - A(cur.x, cur.y);
            if (budget < 0)
                break;
            // The channel widens with the square of the distance term and with the descent. At 205
            // cells from the start v is 1.4, and a descent of a quarter of the range makes u 1.5,
            // so 7.5 grows to 7.5 * 1.5 * 1.96 = 22.05.
            const double v = (std::abs(cur.x - start.x) + std::abs(cur.y - start.y)) / hq + 1;
            const double u = 2 * (h0 - A(cur.x, cur.y)) / range + 1;
            path.push_back(RollingParticles::PathPoint{cur, pos, width * u * v * v});
            ++steps;
            prev = cur;
            const Vector2D next = downhill(pos, dir, normal);
            if (next == Vector2D(0, 0))
                break;
            // Steps are longer on gentle ground: a normal pointing straight up gives three cells,
            // and a steep slope comes close to one.
            pos = pos + next * ((1 + 2 * normal.z) * ((cell + cell) / 2.0));
            cur = cell_of(pos);
            dir = next;
        }
        // A path of three points or fewer carves nothing and uses no twist draws.
        if (path.size() <= 3)
            return;
        // Each inner point moves sideways by up to 5, across the line from its predecessor, which
        // has already been moved itself. For a heading along x a draw of 0.8 shifts the point by 3
        // in y. The two ends stay where they are.
        for (size_t k = 1; k + 1 < path.size(); ++k)
        {
            const Vector2D& s = path[k - 1].position;
            Vector2D& e = path[k].position;
            e = e + Vector2D::uni(Vector2D(-(e.y - s.y), e.x - s.x)) * 10.0 * (Math::Rand() - 0.5);
            path[k].cell = cell_of(e);
        }
        // The channel starts shallow and reaches full depth on the fourth segment: the factors
        // 0.3, 0.533, 0.767 and 1 turn 6.4 into 1.92, 3.41, 4.91 and 6.4.
        for (size_t k = 1; k < path.size(); ++k)
            carve_segment(path[k - 1].cell, path[k].cell, path[k - 1].width,
                          depth * (k <= 4 ? double(k - 1) * 0.2333333333333333 + 0.3 : 1.0));
    }
    /// The level's particles from the level's first heights.
    void run()
    {
        // Each run starts over from the first heights, with no cell marked as cut and the same
        // seed, so repeated runs give the same result. Only steps carries on, as a total for the
        // report.
        a = b;
        cut_here.assign(b.size(), 0);
        bottom = *std::min_element(a.begin(), a.end());
        top = *std::max_element(a.begin(), a.end());
        Math::SetRand(RollingParticles::DefaultSeed);
        for (int k = 0; k < kRollingBenchParticles; ++k)
        {
            const int i = int(Math::Rand() * (n - 3) + 1), j = int(Math::Rand() * (n - 3) + 1);
            roll(GPoint(i, j), kRollingBenchWidth, kRollingBenchDepth, kRollingBenchLevel);
        }
    }
    int n;
    // The world range of the grid; divided over n - 1 intervals it gives a spacing of 1, which has
    // to agree with cell.
    double low = 0, high = kBenchSide - 1;
    float cell = 1, bottom = 0, top = 0;
    std::vector<float> a, b;
    std::vector<unsigned char> cut_here;
    std::vector<RollingParticles::PathPoint> path;
    long long steps = 0;
    double turn_sin[9]{}, turn_cos[9]{};
};

void RollingParticlesOneLevel(benchmark::State& state)
{
    BenchTerrain& t = Terrain();
    RollingParticles* m = RollingLevelModel(t);
    // Plain loop and model each run once off the clock, so that their heights can be compared
    // before a time is taken.
    PlainRolling plain(t.start);
    plain.run();
    m->load_matrices();
    m->find_extremes();
    RollingLevelRun(*m);
    long long steps = 0;
    // Compared row by row and as raw bytes, so even a difference in the last bit of a height
    // counts.
    for (int i = 0; i < kBenchSide; ++i)
        if (std::memcmp(&plain.a[size_t(i) * kBenchSide], (*m->get_working())[i],
                        kBenchSide * sizeof(float)) != 0)
        {
            // After this call the timing loop below ends without an iteration, while the clean-up
            // after it still runs.
            state.SkipWithError("the plain loop carved other heights");
            break;
        }
    for (auto _ : state)
    {
        state.PauseTiming();
        // Fresh heights first, then their extremes, both untimed; without the reload the particles
        // would roll through the channels of the pass before.
        m->load_matrices();
        m->find_extremes();
        state.ResumeTiming();
        // The counter runs on across these calls, so the steps of one pass are the difference.
        const long long before = m->rolled_steps;
        RollingLevelRun(*m);
        steps += m->rolled_steps - before;
        benchmark::DoNotOptimize((*m->get_working())[512][256]);
    }
    m->free_matrices();
    t.z->detach_behaviour(m);
    delete m;
    ReportParticles(state, steps);
}

void PlainRollingChannels(benchmark::State& state)
{
    // Works from the stored start heights and its own copies, so it neither needs nor changes the
    // shared grid.
    PlainRolling plain(Terrain().start);
    for (auto _ : state)
    {
        state.PauseTiming();
        plain.a = plain.b;
        state.ResumeTiming();
        plain.run();
        benchmark::DoNotOptimize(plain.a[512 * kBenchSide + 256]);
    }
    ReportParticles(state, plain.steps);
}

/// The model's pre-smoothing alone, on its whole matrix.
void RollingPresmoothing(benchmark::State& state)
{
    BenchTerrain& t = Terrain();
    auto* m = new RollingParticles;
    t.z->attach_behaviour(m);
    m->set_initial_values(t.z, 1, GRect(0, 0, kBenchSide, kBenchSide));
    m->prepare_erosion();
    m->allocate_matrices(0, 0);
    for (auto _ : state)
    {
        state.PauseTiming();
        // Reloaded off the clock in each iteration, or the smoothing would be applied to heights
        // already smoothed.
        m->load_matrices();
        state.ResumeTiming();
        m->presmooth();
        benchmark::DoNotOptimize((*m->get_working())[100][100]);
    }
    m->free_matrices();
    t.z->detach_behaviour(m);
    delete m;
    ReportCells(state, long(kBenchSide) * kBenchSide);
}

/// Ten steps of the landed solver on the 256 x 256 grid the pre-smoothing
/// solves, with the same resampling in and out.
void PlainPresmoothingDiffusion(benchmark::State& state)
{
    BenchTerrain& t = Terrain();
    const int r = 256;
    FMatrix work(kBenchSide, kBenchSide), small(r, r);
    // No bit is set, so no cell is held and the border is free to move, unlike in PlainDiffusion.
    BitMatrix none{short(r), short(r)};
    // Both grids span the same 1024 units, so the coarse cell is 1024 / 255, about 4.016, and the
    // last argument to diffuse comes to about 12.9.
    const double cell = double(kBenchSide - 1) / (r - 1);
    for (auto _ : state)
    {
        state.PauseTiming();
        work = t.start;
        state.ResumeTiming();
        // The way down to 256 x 256 and the way back up are both timed, because the model's
        // pre-smoothing includes them.
        Math::bilinear(&work, &small);
        Diffusion d(r, r, true);
        d.set_conditions(&none, &small);
        for (int s = 0; s < 10; ++s)
            d.diffuse(0.5, cell, 0.8 * cell * cell);
        d.get_results(&small);
        Math::bilinear(&small, &work);
        benchmark::DoNotOptimize(work[100][100]);
    }
    ReportCells(state, long(kBenchSide) * kBenchSide);
}

} // namespace

// A benchmark is registered under its function's name, and main() finds the rates by these names
// as strings: renaming a function means changing the table there too.
BENCHMARK(SmoothingInArea)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainWeightedMean)->Unit(benchmark::kMillisecond);
BENCHMARK(TerracesInArea)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainTerraces)->Unit(benchmark::kMillisecond);
BENCHMARK(FootprintsInArea)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainFootprints)->Unit(benchmark::kMillisecond);
BENCHMARK(SkinInArea)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainDiffusion)->Unit(benchmark::kMillisecond);
// The explicit iteration count becomes part of the registered name, which is why main() looks this
// one up with "/iterations:2" at the end. Another count here needs the same change there.
BENCHMARK(RollingParticlesDefaults)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(PlainDroplets)->Unit(benchmark::kMillisecond);
BENCHMARK(RollingParticlesOneLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainRollingChannels)->Unit(benchmark::kMillisecond);
BENCHMARK(RollingPresmoothing)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainPresmoothingDiffusion)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter("items_per_second", {"steps_per_second"});
    // Refers to the reporter's own map, so it shows the rates that the run below fills in.
    std::map<std::string, double>& steps = reporter.kept["steps_per_second"];
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    const struct
    {
        // The first two names select the pair. The goal is only printed beside the ratio; missing
        // it does not change the exit code.
        const char *ours, *anchor, *label;
        double goal;
    } lines[] = {
        {"SmoothingInArea", "PlainWeightedMean", "smoothing in an area, k = 16", 1.0},
        {"TerracesInArea", "PlainTerraces", "31 terraces in an area", 1.0},
        {"FootprintsInArea", "PlainFootprints", "1000 footprints in an area", 1.0},
        {"SkinInArea", "PlainDiffusion", "skin in an area, 20 steps", 0.8},
        {"RollingParticlesOneLevel", "PlainRollingChannels", "rolling particles, one level", 0.8},
        {"RollingPresmoothing", "PlainPresmoothingDiffusion", "rolling pre-smoothing", 0.9}};
    // A ratio of zero counts as no result and its line is left out, for instance when a filter on
    // the command line kept one side of the pair from running.
    for (const auto& l : lines)
        if (const double r = reporter.ratio(l.ours, l.anchor))
            std::printf("%-32s %6.3f x the plain loop's rate (goal %.1f x)\n", l.label, r, l.goal);
    const char* rolling = "RollingParticlesDefaults/iterations:2";
    // Looking up a name that did not run yields 0, so these tests skip the line and keep the
    // division from meeting a zero.
    if (steps[rolling] > 0 && steps["PlainDroplets"] > 0)
        std::printf("%-32s %6.3f x the classic droplet loop's steps (for scale)\n",
                    "rolling particles, whole run", steps[rolling] / steps["PlainDroplets"]);
    if (steps["RollingParticlesOneLevel"] > 0 && steps["PlainDroplets"] > 0)
        std::printf("%-32s %6.3f x the classic droplet loop's steps (for scale)\n",
                    "rolling particles, one level",
                    steps["RollingParticlesOneLevel"] / steps["PlainDroplets"]);
    benchmark::Shutdown();
    return 0;
}
