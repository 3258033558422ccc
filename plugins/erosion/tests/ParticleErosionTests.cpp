// The particle erosion core on small grids of its own: repeatable runs,
// the depth of one cut and its damping, the speed-dependent cut, the final
// smoothing written out by hand, the window of the normal on narrow grids,
// and runs whose start cells are all or nearly all refused.
#include "plugins/erosion/ParticleErosion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
using Heights = std::vector<std::vector<double>>;

/// A grid over a table of heights; the result lands in `written`.
class TableGrid : public ErosionInterface
{
public:
    TableGrid(Heights h, double step) : m_start(std::move(h)), m_step(step) {}

    void getMeshParameters() override
    {
        nx = int(m_start.size());
        ny = int(m_start[0].size());
        dx = dy = m_step;
    }
    void getInitialConditions() override
    {
        ErosionInterface::getInitialConditions();
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
                heights[i][j] = m_start[size_t(i)][size_t(j)];
    }
    bool placingConditions(int i, int j) override
    {
        ++asked;
        return accept ? accept(i, j) : true;
    }
    bool putInfo(double fraction) override { return report ? report(*this, fraction) : true; }
    void assignModificationToMesh() override
    {
        written.assign(size_t(nx), std::vector<double>(size_t(ny)));
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
                written[size_t(i)][size_t(j)] = heights[i][j];
    }

    std::function<bool(int, int)> accept;
    std::function<bool(TableGrid&, double)> report;
    Heights written;
    long asked = 0;

private:
    Heights m_start;
    double m_step;
};

/// Hills and a slope down along i: particles have somewhere to run.
Heights ErosionHills(int n)
{
    Heights h(size_t(n), std::vector<double>(size_t(n), 0.0));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            h[size_t(i)][size_t(j)] =
                200.0 - 0.6 * i + 12 * std::sin(j * 0.11) * std::cos(i * 0.07) + 0.01 * j;
    return h;
}

double ErosionMax(const Heights& h)
{
    double m = -std::numeric_limits<double>::infinity();
    for (const auto& row : h)
        m = std::max(m, *std::max_element(row.begin(), row.end()));
    return m;
}

ParticleErosion ErosionSettings(int particles)
{
    ParticleErosion e;
    e.numberOfParticles = particles;
    e.width = 8;
    return e;
}

/// The final smoothing written out: (0.7 diagonal + 0.8 edge + centre) / 7
/// inside, the border kept.
Heights ErosionHandSmoothed(const Heights& h)
{
    Heights out = h;
    const size_t n = h.size(), m = h[0].size();
    for (size_t i = 1; i + 1 < n; ++i)
        for (size_t j = 1; j + 1 < m; ++j)
            out[i][j] =
                (0.7 * (h[i - 1][j - 1] + h[i - 1][j + 1] + h[i + 1][j - 1] + h[i + 1][j + 1]) +
                 0.8 * (h[i - 1][j] + h[i + 1][j] + h[i][j - 1] + h[i][j + 1]) + h[i][j]) /
                7;
    return out;
}
} // namespace

TEST(ParticleErosion, TheSameSeedRepeatsBitwiseAndNoHeightRisesOrLeavesTheNumbers)
{
    const Heights start = ErosionHills(257);
    const auto run = [&](int seed)
    {
        TableGrid g(start, 4.0);
        ParticleErosion e = ErosionSettings(150);
        e.randomSeed = seed;
        e.apply_erosion(g);
        return g.written;
    };
    const Heights first = run(11), again = run(11), other = run(12);
    ASSERT_EQ(first.size(), 257u);
    EXPECT_TRUE(first == again);
    EXPECT_FALSE(first == other);
    const double top = ErosionMax(start);
    const Heights smoothed = ErosionHandSmoothed(start);
    size_t lowered = 0;
    for (size_t i = 0; i < first.size(); ++i)
        for (size_t j = 0; j < first[i].size(); ++j)
        {
            ASSERT_TRUE(std::isfinite(first[i][j]));
            EXPECT_LE(first[i][j], top);
            if (first[i][j] < smoothed[i][j] - 1e-9)
                ++lowered;
            if (i == 0 || j == 0 || i == 256 || j == 256)
                EXPECT_EQ(first[i][j], start[i][j]);
        }
    EXPECT_GT(lowered, 100u) << "the particles cut channels";
}

TEST(ParticleErosion, WithoutACutTheResultIsTheSmoothingWrittenOutByHand)
{
    // The old method cuts only where the speed passes the critical one;
    // one that no particle reaches leaves just the smoothing, and roughness
    // 0 adds no noise.
    const Heights start = ErosionHills(40);
    TableGrid g(start, 2.0);
    ParticleErosion e = ErosionSettings(200);
    e.oldMethod = true;
    e.criticalSpeed = 1e6;
    e.apply_erosion(g);
    const Heights expected = ErosionHandSmoothed(start);
    for (size_t i = 0; i < start.size(); ++i)
        for (size_t j = 0; j < start.size(); ++j)
            EXPECT_NEAR(g.written[i][j], expected[i][j], 1e-9) << i << "," << j;

    // The same particles with a critical speed of 0 do cut.
    TableGrid cut(start, 2.0);
    e.criticalSpeed = 0;
    e.apply_erosion(cut);
    EXPECT_FALSE(cut.written == g.written);
}

TEST(ParticleErosion, TheDeepestCutOfAParticleIsItsDepthDampedPastFivePercentOfTheRange)
{
    // range = 0.6 * 39 + 24 nearly; with kappa k the cut is 2k deep, and
    // past 5 % of the range 0.05 range 2k / (2k + 1).
    struct Case
    {
        double kappa;
        bool damped;
    };
    for (const Case c : {Case{0.2, false}, Case{0.5, false}, Case{20.0, true}, Case{500.0, true}})
    {
        const Heights start = ErosionHills(40);
        TableGrid g(start, 2.0);
        double deepest = 0;
        double range = 0;
        g.report = [&](TableGrid& grid, double)
        {
            range = grid.maxZ - grid.minZ;
            for (int i = 0; i < grid.nx; ++i)
                for (int j = 0; j < grid.ny; ++j)
                    deepest = std::min({deepest, grid.changes[i][j],
                                        grid.heights[i][j] - start[size_t(i)][size_t(j)]});
            return true;
        };
        ParticleErosion e = ErosionSettings(1);
        e.kappa = c.kappa;
        // Seeds until the particle cuts at all.
        for (int seed = 1; seed < 50 && deepest == 0; ++seed)
        {
            e.randomSeed = seed;
            e.apply_erosion(g);
        }
        const double m = 2 * c.kappa;
        ASSERT_EQ(c.damped, m > 0.05 * range) << c.kappa;
        const double expected = c.damped ? 0.05 * range * m / (m + 1) : m;
        EXPECT_NEAR(deepest, -expected, 1e-12) << c.kappa;
    }
}

TEST(ParticleErosion, TheNormalOfANarrowGridStaysInsideItAndPointsDownhill)
{
    // A channel wider than the grid: the window shrinks to the grid.
    for (const int n : {3, 4, 5, 8})
    {
        Heights h(size_t(n), std::vector<double>(size_t(n), 0.0));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                h[size_t(i)][size_t(j)] = 10.0 - 2.0 * i;
        TableGrid g(h, 1.0);
        g.getMeshParameters();
        g.allocate_arrays();
        g.getInitialConditions();
        for (const double x : {0.0, 1.0, double(n - 1)})
        {
            const Vector3D normal = g.getNormal(Vector2D(x, 1.0), 40.0);
            ASSERT_TRUE(std::isfinite(normal.x) && std::isfinite(normal.y)) << n;
            EXPECT_GT(normal.x, 0.1) << n << " at " << x;
            EXPECT_NEAR(normal.y, 0.0, 1e-12);
        }
        g.delete_arrays();
    }
}

TEST(ParticleErosion, RefusedStartCellsThatNeverCountEndTheRun)
{
    const Heights start = ErosionHills(30);
    // No accepted cell: the run ends at once and writes nothing.
    {
        TableGrid g(start, 2.0);
        g.accept = [](int, int) { return false; };
        ParticleErosion e = ErosionSettings(50);
        e.countAppliedOnly = true;
        e.apply_erosion(g);
        EXPECT_TRUE(g.written.empty());
    }
    // One accepted cell among 784: the draws end, and the run finishes
    // with its smoothing written.
    {
        TableGrid g(start, 2.0);
        g.accept = [](int i, int j) { return i == 1 && j == 1; };
        ParticleErosion e = ErosionSettings(4);
        e.countAppliedOnly = true;
        e.apply_erosion(g);
        EXPECT_EQ(g.written.size(), 30u);
        EXPECT_LE(g.asked, 4L * ParticleErosion::DrawsPerParticle + 28 * 28);
    }
}

TEST(ParticleErosion, AReportThatStopsWritesNothing)
{
    TableGrid g(ErosionHills(30), 2.0);
    double last = 0;
    g.report = [&](TableGrid&, double fraction)
    {
        last = fraction;
        return fraction < 0.5;
    };
    ParticleErosion e = ErosionSettings(20);
    e.apply_erosion(g);
    EXPECT_TRUE(g.written.empty());
    EXPECT_DOUBLE_EQ(last, 0.5);
    EXPECT_EQ(g.heights, nullptr);
}
