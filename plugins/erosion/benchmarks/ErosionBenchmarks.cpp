// The particle erosion, one thread, on a 1025 x 1025 terrain: the
// modifier's defaults (3000 particles) through its grid over the terrain,
// beside a plain droplet-erosion loop written here on the same heights,
// as doubles: 3000 droplets, each walking downhill at most 30 steps and
// eroding within a brush of radius 3 and depositing on the four cells
// under it. Both walk particles downhill over the grid and write cells
// along their paths, so cell writes per second (and steps per second)
// measure the same work; the counts are each loop's own. Prints the
// ratios and the peak memory of the two double grids.
// Beside them, the particle erosion's own defaults on a grid of the same
// heights where every cell may change, and a plain loop written here that
// moves the same particles by the same rules and writes the same channels
// and smoothing into plain arrays: the same heights, checked bit for bit
// before timing, so particles per second measure the same work.
#include "plugins/erosion/ErosionByParticle.h"

#include "math/FMatrix.h"
#include "math/Math.h"
#include "math/Vector3D.h"
#include "platform/program/BenchmarkRatios.h"
#include "scene3d/terrain/ZMatrix.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace
{
// The matrix is built from this power while the loops use kErosionBenchSide, so the two change
// together: 2^10 + 1 = 1025.
constexpr unsigned short kErosionBenchPower = 10; // 1025 nodes a side
constexpr int kErosionBenchSide = 1025;
constexpr int kErosionBenchReportedSide = 4097;
constexpr int kErosionBenchDroplets = ParticleErosion::DefaultNumberOfParticles;
constexpr int kErosionBenchDropletSteps = 30;
constexpr int kErosionBenchBrush = 3;

// The ramp rises 614.4 over the grid and the waves add at most 29 either way, so every height lies
// above 30 and the range is at least 556. That keeps the range non-zero as a divisor in the
// channel width.
double ErosionBenchHeight(int i, int j)
{
    return 60 + 0.6 * i + 25 * std::sin(i * 0.011) * std::cos(j * 0.017) +
           4 * std::sin(j * 0.07 + i * 0.05);
}

// Owns the matrix and keeps a snapshot of its FMatrix part. Erosion changes the matrix in place,
// so the benchmark assigns the snapshot back before each iteration.
struct ErosionBenchTerrain
{
    ErosionBenchTerrain() : z(new ZMatrix(kErosionBenchPower, 0, 0, 1, 1))
    {
        for (int i = 0; i < kErosionBenchSide; ++i)
            for (int j = 0; j < kErosionBenchSide; ++j)
                z->set(i, j, float(ErosionBenchHeight(i, j)));
        start = *static_cast<FMatrix*>(z);
    }
    ~ErosionBenchTerrain()
    {
        z->shut_down();
        delete z;
    }
    ZMatrix* z;
    FMatrix start;
};

// Built on the first call, which ParticleErosionDefaults makes ahead of its timing loop, so
// filling the terrain is not timed.
ErosionBenchTerrain& ErosionTerrain()
{
    static ErosionBenchTerrain terrain;
    return terrain;
}

// Takes totals over all iterations. The items become cell writes, so items_per_second means writes
// per second here, while the plain-grid pair below counts particles as items.
void ErosionReport(benchmark::State& state, long long writes, long long steps)
{
    state.SetItemsProcessed(writes);
    state.counters["steps_per_second"] =
        benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
}

void ParticleErosionDefaults(benchmark::State& state)
{
    ErosionBenchTerrain& t = ErosionTerrain();
    ErosionByParticle modifier;
    // The grid is handed the address of this object in each iteration, so it is declared outside
    // the loop and outlives every grid.
    PlacingConditions conditions = modifier.getPlacingConditions();
    long long writes = 0, steps = 0;
    for (auto _ : state)
    {
        // Restoring the heights and building the grid stay outside the measured time. A new grid
        // starts cellWrites at 0, which is why its count can simply be added to the total.
        state.PauseTiming();
        *static_cast<FMatrix*>(t.z) = t.start;
        ParticleErosion e = modifier.erosion();
        ZMatrixErosionInterface grid(*t.z, t.z, GRect(0, 0, kErosionBenchSide, kErosionBenchSide),
                                     1, nullptr, &conditions, nullptr);
        state.ResumeTiming();
        e.apply_erosion(grid);
        writes += grid.cellWrites;
        steps += e.stepsTaken;
        benchmark::DoNotOptimize((*t.z)[512][256]);
    }
    ErosionReport(state, writes, steps);
}

/// A plain droplet erosion: inertia 0.05, capacity 4 per unit of speed
/// and drop, erosion 0.3 and deposition 0.3 of the difference.
void PlainDroplets(benchmark::State& state)
{
    const int n = kErosionBenchSide;
    std::vector<double> h(size_t(n) * n);
    const auto at = [&](int i, int j) -> double& { return h[size_t(i) * n + size_t(j)]; };
    std::vector<int> di, dj;
    std::vector<double> w;
    double total = 0;
    // Builds the brush as offsets with weights 3 - r. It holds 29 cells; the four at distance
    // exactly 3 have weight 0 but are still written and counted.
    for (int a = -kErosionBenchBrush; a <= kErosionBenchBrush; ++a)
        for (int b = -kErosionBenchBrush; b <= kErosionBenchBrush; ++b)
        {
            const double r = std::sqrt(double(a * a + b * b));
            if (r > kErosionBenchBrush)
                continue;
            di.push_back(a);
            dj.push_back(b);
            w.push_back(kErosionBenchBrush - r);
            total += kErosionBenchBrush - r;
        }
    // With the weights summing to 1, `take` below is the total height removed over the whole
    // brush, not the depth at each cell.
    for (double& x : w)
        x /= total;
    long long writes = 0, steps = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                at(i, j) = ErosionBenchHeight(i, j);
        state.ResumeTiming();
        // Seeding inside the loop gives each iteration the same droplets, so the iterations do
        // equal work.
        Math::SetRand(ParticleErosion::DefaultRandomSeed);
        for (int d = 0; d < kErosionBenchDroplets; ++d)
        {
            // For a draw in [0, 1) the start lies in [4, 1021). The brush then reaches at most
            // from cell 1 to cell 1023, and the i + 1 and j + 1 corners exist, so `at` needs no
            // bounds check.
            double x = Math::Rand() * (n - 2 * kErosionBenchBrush - 2) + kErosionBenchBrush + 1;
            double y = Math::Rand() * (n - 2 * kErosionBenchBrush - 2) + kErosionBenchBrush + 1;
            double vx = 0, vy = 0, speed = 1, water = 1, sediment = 0;
            for (int s = 0; s < kErosionBenchDropletSteps; ++s)
            {
                const int i = int(x), j = int(y);
                const double fx = x - i, fy = y - j;
                const double h00 = at(i, j), h10 = at(i + 1, j), h01 = at(i, j + 1),
                             h11 = at(i + 1, j + 1);
                // Bilinear slope inside the cell, from the four corners. It points uphill, hence
                // the minus signs where the velocity is updated.
                const double gx = (h10 - h00) * (1 - fy) + (h11 - h01) * fy;
                const double gy = (h01 - h00) * (1 - fx) + (h11 - h10) * fx;
                const double here = h00 * (1 - fx) * (1 - fy) + h10 * fx * (1 - fy) +
                                    h01 * (1 - fx) * fy + h11 * fx * fy;
                vx = vx * 0.05 - gx * 0.95;
                vy = vy * 0.05 - gy * 0.95;
                const double len = std::hypot(vx, vy);
                // On level ground with no velocity left there is no direction to normalise;
                // stopping here avoids dividing by zero.
                if (len < 1e-12)
                    break;
                vx /= len;
                vy /= len;
                x += vx;
                y += vy;
                ++steps;
                // Tested before the new corners are read. The step that leaves the allowed area is
                // already counted, but it moves no material.
                if (x < kErosionBenchBrush + 1 || y < kErosionBenchBrush + 1 ||
                    x >= n - kErosionBenchBrush - 2 || y >= n - kErosionBenchBrush - 2)
                    break;
                const int ni = int(x), nj = int(y);
                const double gx2 = x - ni, gy2 = y - nj;
                const double there =
                    at(ni, nj) * (1 - gx2) * (1 - gy2) + at(ni + 1, nj) * gx2 * (1 - gy2) +
                    at(ni, nj + 1) * (1 - gx2) * gy2 + at(ni + 1, nj + 1) * gx2 * gy2;
                const double drop = here - there;
                // The floor of 0.01 on the drop leaves a moving droplet some capacity on almost
                // level ground.
                const double capacity = std::max(drop, 0.01) * speed * water * 4;
                if (sediment > capacity || drop < 0)
                {
                    // After an uphill step the droplet fills the hollow behind it, but no more
                    // than the rise and no more than it carries: a drop of -2 with 0.5 carried
                    // puts down 0.5. Otherwise 0.3 of the excess settles. It goes to the cell left
                    // behind, by the old fx and fy, whose four weights sum to 1.
                    const double put =
                        drop < 0 ? std::min(-drop, sediment) : (sediment - capacity) * 0.3;
                    sediment -= put;
                    at(i, j) += put * (1 - fx) * (1 - fy);
                    at(i + 1, j) += put * fx * (1 - fy);
                    at(i, j + 1) += put * (1 - fx) * fy;
                    at(i + 1, j + 1) += put * fx * fy;
                    writes += 4;
                }
                else
                {
                    // Capping at the drop limits what one step removes. On a first step with drop
                    // 0.6 the capacity is 0.6 * 1 * 1 * 4 = 2.4, 0.3 of it is 0.72, and 0.6 is
                    // taken.
                    const double take = std::min((capacity - sediment) * 0.3, drop);
                    for (size_t k = 0; k < w.size(); ++k)
                        at(i + di[k], j + dj[k]) -= take * w[k];
                    writes += static_cast<long long>(w.size());
                    sediment += take;
                }
                // A climb can make the sum negative, for example speed 1 and drop -0.5 give 1 - 2
                // = -1, so it is held at 0 before the root.
                speed = std::sqrt(std::max(speed * speed + drop * 4, 0.0));
                water *= 0.99;
            }
        }
        benchmark::DoNotOptimize(h[size_t(512) * n + 256]);
    }
    ErosionReport(state, writes, steps);
}
/// The benchmark's heights on a grid of unit cells where every cell may
/// change and start a particle; the eroded heights kept.
class ErosionBenchGrid : public ErosionInterface
{
public:
    void getMeshParameters() override
    {
        nx = ny = kErosionBenchSide;
        dx = dy = 1;
    }
    void getInitialConditions() override
    {
        // The base call sets every height to 0, so it has to come before the fill. The rounding to
        // float matches PlainChannelParticles::run; without it the two results would differ.
        ErosionInterface::getInitialConditions();
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
                heights[i][j] = float(ErosionBenchHeight(i, j));
    }
    void assignModificationToMesh() override
    {
        // Stored row by row as i * ny + j, the layout of PlainChannelParticles::h, so the two
        // vectors can be compared directly.
        result.resize(size_t(nx) * size_t(ny));
        for (int i = 0; i < nx; ++i)
            std::copy(heights[i], heights[i] + ny, &result[size_t(i) * size_t(ny)]);
    }
    std::vector<double> result;
};

/// A plain loop moving the same particles by the same rules over the same
/// heights (the channel-wide normal, the turns on flat ground, the energy
/// of drop and friction) and writing the same channel into a grid of
/// changes: each step's profiles across the path and its round end, the
/// deeper cut kept, the changes added when the particle ends away from its
/// start; then the same smoothing.
struct PlainChannelParticles
{
    static constexpr int n = kErosionBenchSide, limit = 2 * kErosionBenchSide;
    const ParticleErosion settings{};
    std::vector<double> h, c;
    // Indices into h and c of cells whose change became non-zero, so applying a particle's changes
    // visits its channel and not the whole grid.
    std::vector<size_t> pending;
    std::vector<double> across; // a round end's column terms
    double range = 0;
    long long steps = 0;
    double sin15 = std::sin(std::numbers::pi / 12), cos15 = std::cos(std::numbers::pi / 12);

    double& H(int i, int j) { return h[size_t(i) * n + size_t(j)]; }
    static int channel_cells(double w)
    {
        // Width 12 gives 1 + 6 = 7 cells, width 5 gives 1 + 2 = 3. The negated comparison also
        // sends NaN to 1, and the limit is applied before the conversion because an out-of-range
        // double to int is undefined.
        const double r = 1.0 - std::trunc(-0.5 * w);
        return !(r >= 1) ? 1 : r > limit ? limit : int(r);
    }
    static int profile_radius(double v)
    {
        // Rounds a non-negative v to the nearest cell. A radius of 0 writes one cell; -1 makes the
        // loops over the profile empty, so nothing is cut.
        const double r = std::trunc(v + 0.5);
        return !(r >= -1) ? -1 : r > limit ? limit : int(r);
    }
    static Vector2D turn(const Vector2D& v)
    {
        // t is the sine of a random angle and co its non-negative cosine, so the direction turns
        // by at most 90 degrees either way. Each call spends one draw, and the number and order of
        // draws must stay in step with the other implementation for equal heights.
        const double t = 2 * Math::Rand() - 1, co = std::sqrt(1 - t * t);
        return Vector2D(co * v.x - t * v.y, co * v.y + t * v.x);
    }
    static bool inside(const Vector2D& p, GPoint& cell)
    {
        // The border test uses the unclamped doubles; `cell` is limited to -1..n only to make the
        // conversion valid. It is set even when the result is false, and particle() relies on that
        // for its final distance test.
        const double ci = std::trunc(p.x + 0.5), cj = std::trunc(p.y + 0.5);
        const auto held = [](double x) { return x > n ? n : x >= -1 ? int(x) : -1; };
        cell = GPoint(held(ci), held(cj));
        return ci > 0 && ci < n - 1 && cj > 0 && cj < n - 1;
    }
    /// The window's ends around `centre` and its length, moved inside.
    static void window(int centre, int half, int& lo, int& hi, double& length)
    {
        // `length` comes in as the divisor for an unshifted window and loses 1 for each cell the
        // window is moved. With half 3 and centre 1, i moves to 4, the window becomes 0..8 and a
        // length of 9 becomes 6.
        int i = std::clamp(centre, 0, n - 1);
        for (; i - half - 1 < 0 && i + half + 1 < n - 1; ++i)
            length -= 1;
        for (; i + half + 1 > n - 1 && i - half - 1 > 0; --i)
            length -= 1;
        lo = std::max(i - half - 1, 0);
        hi = std::min(i + half + 1, n - 1);
    }
    Vector3D normal(const Vector2D& p)
    {
        const int r = channel_cells(settings.width);
        int ilo, ihi, jlo, jhi;
        double li = r + 2, lj = r + 2;
        window(int(std::clamp(std::trunc(p.x + 0.5), 0.0, double(n - 1))), r / 2, ilo, ihi, li);
        window(int(std::clamp(std::trunc(p.y + 0.5), 0.0, double(n - 1))), r / 2, jlo, jhi, lj);
        // The cross lines run through the middle of the moved window, which near a border differs
        // from the cell of p.
        const int i = (ilo + ihi) / 2, j = (jlo + jhi) / 2;
        // Low end minus high end makes x and y point downhill. Away from the border, a rise of 0.6
        // per cell gives 4.8 / 9 = 0.53 over the 8 cells between the ends, and z is about 0.88
        // after normalising.
        Vector3D v(li > 0 ? (H(ilo, j) - H(ihi, j)) / li : 0.0,
                   lj > 0 ? (H(i, jlo) - H(i, jhi)) / lj : 0.0, 1.0);
        v.normalize();
        return v;
    }
    Vector2D flat(const Vector2D& d, const Vector2D& p, double s)
    {
        // d1 is d turned by +15 degrees and d2 by -15. If any of the three probes falls on or
        // beyond the border, the particle stops.
        const Vector2D d1(cos15 * d.x - sin15 * d.y, cos15 * d.y + sin15 * d.x);
        const Vector2D d2(cos15 * d.x + sin15 * d.y, cos15 * d.y - sin15 * d.x);
        GPoint c1, c0, c2;
        if (!inside(p + d1 * s, c1) || !inside(p + d * s, c0) || !inside(p + d2 * s, c2))
            return Vector2D(0, 0);
        const double h1 = H(c1.x, c1.y), h0 = H(c0.x, c0.y), h2 = H(c2.x, c2.y);
        const double hc = H(std::clamp(int(std::trunc(p.x + 0.5)), 0, n - 1),
                            std::clamp(int(std::trunc(p.y + 0.5)), 0, n - 1));
        // Only a strictly higher cell on all three headings counts as a pit; one equal height lets
        // the particle go on.
        if (h1 > hc && h0 > hc && h2 > hc)
            return Vector2D(0, 0);
        // The lowest probe wins. Three equal heights, or the lowest straight ahead, give a random
        // turn of d, and only these two cases spend a draw. In a tie for the lowest, d1 is taken
        // if it is among the tied, otherwise d2.
        Vector2D r;
        if (h1 == h0 && h0 == h2)
            r = turn(d);
        else if (h1 < h0 && h1 < h2)
            r = d1;
        else if (h0 < h1 && h0 < h2)
            r = turn(d);
        else if (h2 < h1 && h2 < h0)
            r = d2;
        else if (h1 == h0)
            r = d1;
        else if (h0 == h2)
            r = d2;
        else
            r = d1;
        return Vector2D::uni(r);
    }
    // In line: gcc at the build's -O2 left it a call in the round end's loop
    // (the push makes it too large to inline), reloading the grids'
    // addresses after each, which made this loop 1.2 to 1.3 x slower than
    // the same source built by clang or at -O3.
    [[gnu::always_inline]] void change(int i, int j, double value)
    {
        // A cell is listed when it leaves zero, so later overwriting with other non-zero values
        // adds no second entry.
        double& x = c[size_t(i) * n + size_t(j)];
        if (x == 0 && value != 0)
            pending.push_back(size_t(i) * n + size_t(j));
        x = value;
    }
    void profile(bool across_rows, int centre, int R, int other, double m)
    {
        // A parabola that is m at the centre and stays non-zero at the rim, thanks to the half
        // cell added to R. With R = 2 and m = -1 the cuts are -1, -0.84 and -0.36. It replaces
        // what the cell held, unlike the round end in channel(), which keeps the deeper cut.
        const double R2 = (R + 0.5) * (R + 0.5);
        for (int t = std::max(centre - R, 0); t <= std::min(centre + R, n - 1); ++t)
        {
            const double v = m * (1 - double(t - centre) * (t - centre) / R2);
            across_rows ? change(t, other, v) : change(other, t, v);
        }
    }
    void channel(const GPoint& prev, const GPoint& cur, const GPoint& start, double m)
    {
        const int r = channel_cells(settings.width);
        const double hq = (n + n) * 0.25, g0 = H(start.x, start.y);
        // The width factor for the drop is 1 at the start's height and 2 half the range below it.
        // With 7 cells, a path distance of 100 and a drop of a tenth of the range, v is 1.195 and
        // the radius 7 * 1.428 * 1.2, rounded to 12. Heights do not change while a particle moves,
        // so the order of its cuts does not affect the widths.
        const auto drop = [&](int x, int y) { return 2 * (g0 - H(x, y)) / range + 1; };
        // A step along one row has no slope to divide by, so it is walked in y. Both walks leave
        // out cur itself, which the round end covers.
        if (prev.x == cur.x)
            for (int y = prev.y; y != cur.y; y += cur.y > prev.y ? 1 : -1)
            {
                if (y < 0 || y >= n)
                    continue;
                const double v = std::abs(y - start.y) / hq + 1;
                profile(true, prev.x, profile_radius(drop(prev.x, y) * r * v * v), y, m);
            }
        else
        {
            // Integer division: a move of (2, 3) gives 1 and cuts the profile along y, a move of
            // (1, 4) gives 4 and cuts it along x. The profile thus lies roughly across the path.
            const int slope = std::abs((cur.y - prev.y) / (cur.x - prev.x));
            for (int x = prev.x; x != cur.x; x += cur.x > prev.x ? 1 : -1)
            {
                const int y = prev.y + (cur.y - prev.y) * (x - prev.x) / (cur.x - prev.x);
                const double v = (std::abs(x - start.x) + std::abs(y - start.y)) / hq + 1;
                const int R = profile_radius(r * v * v * drop(x, y));
                slope > 1 ? profile(true, x, R, y, m) : profile(false, y, R, x, m);
            }
        }
        // The round end around cur is the product of two parabolas: with R = 2 and m = -1 its
        // corner cell gets -0.36 * 0.36 = -0.13.
        const int x = cur.x, y = cur.y;
        const double v = (std::abs(x - start.x) + std::abs(y - start.y)) / hq + 1;
        const int R = profile_radius(r * v * v * drop(x, y));
        const double A = (R + 0.5) * (R + 0.5);
        // Each row's and each column's term divided once, not once a cell:
        // the same products in the same order.
        const int q0 = std::max(y - R, 0), q1 = std::min(y + R, n - 1);
        // For R = -1 the range is empty and its length would come out negative; the maximum keeps
        // it from turning into a huge unsigned size.
        across.resize(size_t(std::max(q1 - q0 + 1, 0)));
        for (int q = q0; q <= q1; ++q)
            across[size_t(q - q0)] = 1 - double(q - y) * double(q - y) / A;
        const double* const terms = across.data() - q0;
        for (int p = std::max(x - R, 0); p <= std::min(x + R, n - 1); ++p)
        {
            const double di = p - x, row = m * (1 - di * di / A);
            // The pointer stays valid through the calls of change(), which may grow `pending` but
            // does not resize c.
            const double* const cells = c.data() + size_t(p) * n;
            for (int q = q0; q <= q1; ++q)
            {
                const double dj = q - y;
                if (di * di + dj * dj >= A + A)
                    continue;
                const double val = row * terms[q];
                // Compares magnitudes, as cuts are negative. Without the test, the shallow rim of
                // this end would overwrite the deep middle of the profiles just written.
                if (std::abs(val) > std::abs(cells[q]))
                    change(p, q, val);
            }
        }
    }
    void particle(int a, int b)
    {
        Vector2D pos(a, b), dir(0, 0);
        GPoint prev(a, b), cur(a, b);
        const GPoint start(a, b);
        // In any direction a step of about 4.24 cells moves one coordinate by about 3 or more, so
        // successive cells differ.
        const double s = 3 * std::sqrt(2.0);
        double E = 0;
        int k = 0;
        // At most 2050 / 5 = 410 steps. k grows only after a completed step, so the one that ends
        // the particle is not counted.
        for (; k < (n + n) / 5; ++k)
        {
            const Vector3D nv = normal(pos);
            // Ground counts as flat up to a gradient of about 0.33, where z is 0.95. On steeper
            // ground the new direction comes from the normal alone and the previous one is
            // dropped.
            if (nv.z >= 0.95)
            {
                dir = flat(dir, pos, s);
                if (dir == Vector2D(0, 0))
                    break;
            }
            else
                dir = turn(Vector2D::uni(Vector2D(nv.x, nv.y)));
            pos = pos + dir * s;
            if (!inside(pos, cur))
                break;
            // Energy carries over between steps, so a fast particle can climb. Friction costs 9.81
            // * 4.24 * 0.01 = 0.416 a step, so a particle starting at rest needs a first drop of
            // more than about 0.021. The negated test below also stops on NaN.
            E += 19.62 * (H(prev.x, prev.y) - H(cur.x, cur.y)) - 9.81 * s * settings.omega;
            if (!(E > 1e-12))
                break;
            // The default kappa gives a cut of -1. The cap acts only on low terrain: with a range
            // of 10 the limit is 0.5 and the cut becomes 0.5 * -1 / 2 = -0.25.
            double m = -2 * settings.kappa;
            if (std::abs(m) > 0.05 * range)
                m = 0.05 * range * m / (std::abs(m) + 1);
            if (m < 0)
                channel(prev, cur, start, m);
            prev = cur;
        }
        steps += k;
        // Both offsets must exceed 3 for the changes to be applied: an end at (40, 2) from the
        // start returns here. Its changes then stay in c and `pending`, and are added with those
        // of a later particle that passes the test.
        if (std::abs(cur.x - start.x) <= 3 || std::abs(cur.y - start.y) <= 3)
            return;
        for (const size_t at : pending)
        {
            // Cells at or below minHeight keep their height, but their change is cleared all the
            // same, so c is zero throughout once the list is emptied.
            if (h[at] > settings.minHeight)
                h[at] += c[at];
            c[at] = 0;
        }
        pending.clear();
    }
    void run()
    {
        // Everything except `steps` is set up again, so repeated runs erode the same heights; the
        // caller resets `steps`.
        h.resize(size_t(n) * n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                H(i, j) = float(ErosionBenchHeight(i, j));
        c.assign(h.size(), 0.0);
        pending.clear();
        const auto [low, high] = std::minmax_element(h.begin(), h.end());
        // Fixed before the first particle, so the width and depth rules do not shift as the
        // terrain is cut.
        range = *high - *low;
        Math::SetRand(settings.randomSeed);
        for (int count = 0; count < settings.numberOfParticles; ++count)
        {
            // For draws in [0, 1) the cell lies in 1..n - 2, inside the border. a is drawn before
            // b, an order the equal heights depend on.
            const int a = int(Math::Rand() * (n - 2)) + 1, b = int(Math::Rand() * (n - 2)) + 1;
            particle(a, b);
        }
        // The weights add up to 4 * 0.7 + 4 * 0.8 + 1 = 7, so level ground stays level. The means
        // go to c first because each height is still needed by its neighbours; this also
        // overwrites interior changes left unapplied.
        for (int i = 1; i < n - 1; ++i)
            for (int j = 1; j < n - 1; ++j)
                c[size_t(i) * n + size_t(j)] =
                    (0.7 * (H(i - 1, j - 1) + H(i - 1, j + 1) + H(i + 1, j - 1) + H(i + 1, j + 1)) +
                     0.8 * (H(i - 1, j) + H(i + 1, j) + H(i, j - 1) + H(i, j + 1)) + H(i, j)) /
                    7.0;
        for (int i = 1; i < n - 1; ++i)
            for (int j = 1; j < n - 1; ++j)
                H(i, j) = settings.roughness * Math::Rand() + c[size_t(i) * n + size_t(j)];
    }
};

void ParticleErosionOnAPlainGrid(benchmark::State& state)
{
    PlainChannelParticles plain;
    plain.run();
    ErosionBenchGrid grid;
    ParticleErosion e;
    e.apply_erosion(grid);
    // Compares every height exactly, after one run of each implementation and outside the timing.
    // A difference marks the benchmark as failed, since the two rates would no longer describe the
    // same work.
    if (grid.result != plain.h)
        state.SkipWithError("the plain loop eroded other heights");
    long long steps = 0;
    for (auto _ : state)
    {
        e.apply_erosion(grid);
        steps += e.stepsTaken;
        benchmark::DoNotOptimize(grid.result[512]);
    }
    state.SetItemsProcessed(state.iterations() * e.numberOfParticles);
    state.counters["steps_per_second"] =
        benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
}

void PlainChannelDroplets(benchmark::State& state)
{
    PlainChannelParticles plain;
    long long steps = 0;
    for (auto _ : state)
    {
        // run() adds to `steps`, so it is cleared to count this iteration alone.
        plain.steps = 0;
        plain.run();
        steps += plain.steps;
        benchmark::DoNotOptimize(plain.h[512]);
    }
    state.SetItemsProcessed(state.iterations() * plain.settings.numberOfParticles);
    state.counters["steps_per_second"] =
        benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
}
} // namespace

// A fixed iteration count becomes part of the reported name as "/iterations:3", and main looks the
// results up by that name. PlainDroplets has no fixed count and so no suffix.
BENCHMARK(ParticleErosionDefaults)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PlainDroplets)->Unit(benchmark::kMillisecond);
BENCHMARK(ParticleErosionOnAPlainGrid)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PlainChannelDroplets)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter("items_per_second", {"steps_per_second"});
    // A reference into the reporter, taken before the run and read after it, so the reporter has
    // to outlive its use.
    std::map<std::string, double>& steps = reporter.kept["steps_per_second"];
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    const char* ours = "ParticleErosionDefaults/iterations:3";
    // A ratio of 0 prints nothing.
    if (const double r = reporter.ratio(ours, "PlainDroplets"))
        std::printf("particle erosion, defaults: %6.3f x the droplets' cell writes per second "
                    "(goal 0.8 x)\n",
                    r);
    // operator[] inserts 0 for a benchmark that has no entry, so the test also prevents a division
    // by zero.
    if (steps[ours] > 0 && steps["PlainDroplets"] > 0)
        std::printf("particle erosion, defaults: %6.3f x the droplets' steps per second\n",
                    steps[ours] / steps["PlainDroplets"]);
    if (const double r = reporter.ratio("ParticleErosionOnAPlainGrid/iterations:3",
                                        "PlainChannelDroplets/iterations:3"))
        std::printf("particle erosion, plain grid: %6.3f x the plain channel loop's particles per "
                    "second (goal 0.8 x)\n",
                    r);
    // Computed from the sizes, not measured: 16.0 MiB for 1025 and 256.1 MiB for 4097. Starting
    // with 2.0 keeps the product in floating point.
    const auto grids = [](long long side) { return 2.0 * side * side * sizeof(double) / 1048576; };
    std::printf("two double grids: %.1f MiB at %d^2, %.1f MiB at %d^2\n", grids(kErosionBenchSide),
                kErosionBenchSide, grids(kErosionBenchReportedSide), kErosionBenchReportedSide);
    benchmark::Shutdown();
    return 0;
}
