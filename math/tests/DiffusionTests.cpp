#include "math/DiffusionSolver.h"
#include "math/FMatrix.h"

#include "base/GException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
typedef std::vector<std::vector<double>> Grid;

// One line of the scheme solved densely: unpinned ends copy their inner
// neighbour, inner cells satisfy -r v(j-1) + (1 + 2r) v(j) - r v(j+1) = e(j),
// pinned cells keep their values.
std::vector<double> solveDense(const std::vector<double>& e, const std::vector<bool>& pinned,
                               const std::vector<double>& fixed, double r)
{
    size_t n = e.size();
    std::vector<std::vector<double>> A(n, std::vector<double>(n + 1, 0.0));
    for (size_t j = 0; j < n; ++j)
    {
        if (pinned[j])
            A[j][j] = 1, A[j][n] = fixed[j];
        else if (j == 0)
            A[j][0] = 1, A[j][1] = -1;
        else if (j == n - 1)
            A[j][j] = 1, A[j][j - 1] = -1;
        else
            A[j][j - 1] = -r, A[j][j] = 1 + 2 * r, A[j][j + 1] = -r, A[j][n] = e[j];
    }
    for (size_t c = 0; c < n; ++c)
    {
        size_t p = c;
        for (size_t q = c; q < n; ++q)
            if (std::fabs(A[q][c]) > std::fabs(A[p][c]))
                p = q;
        std::swap(A[c], A[p]);
        for (size_t q = 0; q < n; ++q)
            if (q != c)
            {
                double f = A[q][c] / A[c][c];
                for (size_t k = c; k <= n; ++k)
                    A[q][k] -= f * A[c][k];
            }
    }
    std::vector<double> v(n);
    for (size_t j = 0; j < n; ++j)
        v[j] = A[j][n] / A[j][j];
    return v;
}

// One time step of the alternating-direction scheme: each half step takes
// its explicit term from the grid as it was before that half step.
void referenceStep(Grid& z, const std::vector<std::vector<bool>>& pin, double r)
{
    size_t nx = z.size(), ny = z[0].size();
    Grid old = z;
    for (size_t i = 1; i + 1 < ny; ++i)
    {
        std::vector<double> e(nx), fixed(nx);
        std::vector<bool> p(nx);
        for (size_t j = 0; j < nx; ++j)
        {
            e[j] = old[j][i] + r * (old[j][i - 1] - 2 * old[j][i] + old[j][i + 1]);
            p[j] = pin[j][i];
            fixed[j] = z[j][i];
        }
        std::vector<double> v = solveDense(e, p, fixed, r);
        for (size_t j = 0; j < nx; ++j)
            z[j][i] = v[j];
    }
    old = z;
    for (size_t i = 1; i + 1 < nx; ++i)
    {
        std::vector<double> e(ny), fixed(ny);
        std::vector<bool> p(ny);
        for (size_t j = 0; j < ny; ++j)
        {
            e[j] = old[i][j] + r * (old[i - 1][j] - 2 * old[i][j] + old[i + 1][j]);
            p[j] = pin[i][j];
            fixed[j] = z[i][j];
        }
        std::vector<double> v = solveDense(e, p, fixed, r);
        for (size_t j = 0; j < ny; ++j)
            z[i][j] = v[j];
    }
}

void load(Diffusion& d, const Grid& z, const std::vector<std::vector<bool>>* pin)
{
    int nx = int(z.size()), ny = int(z[0].size());
    FMatrix values(nx, ny);
    BitMatrix mask(static_cast<short>(nx), static_cast<short>(ny));
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
        {
            values[i][j] = float(z[i][j]);
            if (pin && (*pin)[i][j])
                mask.set_bit(i, j);
        }
    d.set_conditions(&mask, &values);
}
} // namespace

TEST(Diffusion, MatchesDenseLineSolves)
{
    const int nx = 6, ny = 7;
    Grid z(nx, std::vector<double>(ny));
    std::vector<std::vector<bool>> pin(nx, std::vector<bool>(ny, false));
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            z[i][j] = float(std::sin(0.7 * i) + 0.3 * j * j - 0.1 * i * j);
    pin[2][3] = pin[0][0] = pin[5][4] = pin[3][6] = true;
    Diffusion d(nx, ny, true);
    load(d, z, &pin);
    const double D = 0.8, h = 0.5, dt = 0.3, r = D * dt * 0.5 / (h * h);
    for (int step = 0; step < 5; ++step)
    {
        d.diffuse(D, h, dt);
        referenceStep(z, pin, r);
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
                ASSERT_NEAR(d.get_z(i, j), z[i][j], 2e-5 * (1 + std::fabs(z[i][j])))
                    << step << " " << i << " " << j;
    }
    EXPECT_EQ(d.get_z(2, 3), float(z[2][3])); // pinned
}

TEST(Diffusion, LargeRatiosStayBoundedAndReachTheSteadyState)
{
    // Border pinned to x^2 - y^2, which the five-point Laplacian takes to 0:
    // the interior must settle there, whatever the ratio d dt / (2 h^2). The
    // scheme keeps no maximum principle for large ratios (its explicit half
    // overshoots a little) but must never grow.
    const int n = 17;
    auto harmonic = [](int i, int j) { return 0.01 * (double(i) * i - double(j) * j); };
    for (double r : {0.5, 5.0, 50.0})
    {
        Grid z(n, std::vector<double>(n, 0.0));
        std::vector<std::vector<bool>> pin(n, std::vector<bool>(n, false));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
            {
                if (i == 0 || j == 0 || i == n - 1 || j == n - 1)
                    pin[i][j] = true, z[i][j] = harmonic(i, j);
            }
        Diffusion d(n, n, true);
        load(d, z, &pin);
        const double bound = 2 * 0.01 * (n - 1) * (n - 1); // twice the border's largest
        for (int step = 0; step < 3000; ++step)
        {
            d.diffuse(2 * r, 1.0, 1.0);
            if (step % 100 != 0 && step >= 50)
                continue;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                {
                    ASSERT_LE(std::fabs(d.get_z(i, j)), bound + 1e-4)
                        << "r " << r << " step " << step;
                }
        }
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                ASSERT_NEAR(d.get_z(i, j), harmonic(i, j), 1e-4) << "r " << r << " at " << i
                                                                 << "," << j;
    }
}

TEST(Diffusion, ConstantGridStaysConstant)
{
    Diffusion d(9, 12, false);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 12; ++j)
            d.set_z(i, j, 2.5f);
    for (int step = 0; step < 20; ++step)
        d.diffuse(1.0, 0.1, 0.5 + step); // ratios from 25 to 1000
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 12; ++j)
            EXPECT_NEAR(d.get_z(i, j), 2.5f, 1e-5);
}

TEST(Diffusion, PinnedBorderAndSpreadingPeak)
{
    const int n = 11;
    Diffusion d(n, n, true);
    Grid z(n, std::vector<double>(n, 0.0));
    std::vector<std::vector<bool>> pin(n, std::vector<bool>(n, false));
    for (int i = 0; i < n; ++i)
        pin[0][i] = pin[n - 1][i] = pin[i][0] = pin[i][n - 1] = true;
    z[5][5] = 1.0;
    load(d, z, &pin);
    double peak = 1.0, total = 1.0;
    for (int step = 0; step < 10; ++step)
    {
        d.diffuse(1.0, 1.0, 0.4);
        double sum = 0;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
            {
                float v = d.get_z(i, j);
                if (pin[i][j])
                {
                    ASSERT_EQ(v, 0.0f);
                }
                ASSERT_GE(v, -1e-7f);
                sum += v;
            }
        EXPECT_LT(d.get_z(5, 5), peak);
        EXPECT_GT(d.get_z(5, 4), 0.0f);
        EXPECT_LE(sum, total + 1e-6);
        peak = d.get_z(5, 5);
        total = sum;
    }
    // Spread evenly to both sides.
    EXPECT_NEAR(d.get_z(5, 3), d.get_z(5, 7), 1e-5 * d.get_z(5, 3));
    EXPECT_NEAR(d.get_z(3, 5), d.get_z(7, 5), 1e-5 * d.get_z(3, 5));

    // A second call adds pinned cells to those of the first.
    FMatrix values(n, n);
    values = 0.25f;
    BitMatrix mask(n, n);
    mask.set_bit(5, 5);
    d.set_conditions(&mask, &values);
    d.diffuse(1.0, 1.0, 0.4);
    EXPECT_EQ(d.get_z(5, 5), 0.25f);
    EXPECT_EQ(d.get_z(0, 3), 0.0f); // still pinned, at its first value
    EXPECT_TRUE(d.is_pinned(0, 3));
    EXPECT_FALSE(d.is_pinned(4, 4));
}

TEST(Diffusion, ThinGrids)
{
    // 2 x 2: no inner lines, nothing changes.
    Diffusion tiny(2, 2, false);
    tiny.set_z(0, 0, 1), tiny.set_z(1, 1, 3);
    tiny.diffuse(1, 1, 1);
    EXPECT_EQ(tiny.get_z(0, 0), 1.0f);
    EXPECT_EQ(tiny.get_z(1, 1), 3.0f);

    // Lines of one and two cells stay finite; free pairs meet at their mean,
    // a free cell next to a pinned one takes its value.
    for (auto [nx, ny] : {std::pair{1, 6}, {6, 1}, {2, 6}, {6, 2}, {1, 1}, {2, 3}, {3, 2}})
    {
        SCOPED_TRACE(testing::Message() << nx << " x " << ny);
        Diffusion d(nx, ny, false);
        double sum = 0;
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
            {
                d.set_z(i, j, float(i * 3 + j * j));
                sum += i * 3 + j * j;
            }
        for (int step = 0; step < 3; ++step)
            d.diffuse(1.0, 1.0, 10.0);
        double after = 0;
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
            {
                ASSERT_TRUE(std::isfinite(d.get_z(i, j)));
                after += d.get_z(i, j);
            }
        EXPECT_NEAR(after, sum, 1e-4); // thin lines only average
    }
    Diffusion pair(2, 5, false);
    pair.set_z(0, 2, 4.0f), pair.set_z(1, 2, 1.0f);
    pair.diffuse(1, 1, 1);
    EXPECT_EQ(pair.get_z(0, 2), 2.5f);
    EXPECT_EQ(pair.get_z(1, 2), 2.5f);

    Diffusion pinned(2, 4, true);
    Grid z = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    std::vector<std::vector<bool>> pin = {{false, true, false, false},
                                          {false, false, false, false}};
    load(pinned, z, &pin);
    pinned.diffuse(1, 1, 1);
    EXPECT_EQ(pinned.get_z(0, 1), 2.0f);
    EXPECT_EQ(pinned.get_z(1, 1), 2.0f);
    EXPECT_EQ(pinned.get_z(0, 2), 5.0f);
    EXPECT_EQ(pinned.get_z(1, 2), 5.0f);
}

TEST(Diffusion, IgnoredCallsAndResults)
{
    Diffusion d(4, 3, true);
    d.set_z(1, 1, 7.0f);
    FMatrix wrong(3, 4);
    wrong = 1.0f;
    BitMatrix mask(4, 3);
    d.set_conditions(&mask, &wrong);
    EXPECT_EQ(d.get_z(1, 1), 7.0f);
    FMatrix right(4, 3);
    right = 1.0f;
    d.set_conditions(nullptr, &right); // pinning needs a mask
    EXPECT_EQ(d.get_z(1, 1), 7.0f);

    d.diffuse(1.0, 0.0, 1.0);
    d.diffuse(1.0, 1.0, 0.0);
    d.diffuse(1.0, std::nan(""), 1.0);
    EXPECT_EQ(d.get_z(1, 1), 7.0f);
    EXPECT_EQ(d.get_z(0, 0), 0.0f);

    FMatrix out(4, 3);
    d.get_results(&out);
    EXPECT_EQ(out[1][1], 7.0f);
    EXPECT_THROW(d.get_results(&wrong), MatrixDifferentSizes_Exception);
    EXPECT_THROW(Diffusion(-1, 3, false), GLibraryException);
}
