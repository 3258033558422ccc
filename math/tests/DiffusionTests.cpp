/*
 * Compares a diffusion solver on a grid with a slow reference and with properties of the exact
 * scheme. The reference splits each step into a pass along the columns and one along the rows,
 * solving every line implicitly as a dense system, with pinned cells held at their values. Both
 * sides have to use the same ratio r = D dt / (2 h^2), which the tests either compute or arrange
 * through the arguments of diffuse. Other tests look at steady states, symmetry, bounds at large
 * ratios, very thin grids and calls that must change nothing.
 */
#include "math/DiffusionSolver.h"
#include "math/FMatrix.h"

#include "base/GException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Indexed [i][j] with i below nx and j below ny, the same order as get_z and set_z.
typedef std::vector<std::vector<double>> Grid;

// One line of the scheme solved densely: pinned cells keep their values,
// a free cell satisfies (1 + across + r k) v(j) - r (its k neighbours on the
// line) = e(j).
std::vector<double> solveDense(const std::vector<double>& e, const std::vector<bool>& pinned,
                               const std::vector<double>& fixed, double r, double across)
{
    size_t n = e.size();
    // The extra last column holds the right-hand side, so row swaps and eliminations carry it
    // along.
    std::vector<std::vector<double>> A(n, std::vector<double>(n + 1, 0.0));
    for (size_t j = 0; j < n; ++j)
    {
        if (pinned[j])
        {
            // The row becomes v(j) = fixed(j). Free neighbours still refer to this cell through
            // their -r entries, so the pin acts on them as a boundary value.
            A[j][j] = 1, A[j][n] = fixed[j];
            continue;
        }
        // The diagonal grows by r for each neighbour that exists, so nothing flows through the
        // ends of the line. With r = 0.5 and across = 1, an inner cell gets 1 + 1 + 0.5 + 0.5 = 3
        // and an end cell 2.5.
        A[j][j] = 1 + across, A[j][n] = e[j];
        if (j > 0)
            A[j][j - 1] = -r, A[j][j] += r;
        if (j + 1 < n)
            A[j][j + 1] = -r, A[j][j] += r;
    }
    // Gauss-Jordan elimination: each column is cleared above and below its pivot, so no back
    // substitution is needed afterwards.
    for (size_t c = 0; c < n; ++c)
    {
        size_t p = c;
        // Picks the largest entry at or below the diagonal as the pivot, which limits rounding
        // errors.
        for (size_t q = c; q < n; ++q)
            if (std::fabs(A[q][c]) > std::fabs(A[p][c]))
                p = q;
        std::swap(A[c], A[p]);
        for (size_t q = 0; q < n; ++q)
            if (q != c)
            {
                // Taken before the inner loop, whose first pass already overwrites A[q][c] with
                // zero.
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

// One time step: every column, then every row, solved along its line; the
// neighbours across the line count with their values from before the half
// step, the cell's own share on the line's side.
void referenceStep(Grid& z, const std::vector<std::vector<bool>>& pin, double r)
{
    size_t nx = z.size(), ny = z[0].size();
    // The copy lets each line see its neighbours as they were before this half step. Reading z
    // directly would mix in lines already solved and make the result depend on their order.
    Grid old = z;
    for (size_t i = 0; i < ny; ++i)
    {
        std::vector<double> e(nx), fixed(nx);
        std::vector<bool> p(nx);
        int across = 0;
        for (size_t j = 0; j < nx; ++j)
        {
            e[j] = old[j][i];
            // Restarted for each cell, but it depends on i alone, so the value left after the loop
            // holds for the whole line: 2 inside the grid, 1 on an edge, 0 when the grid is one
            // cell wide.
            across = 0;
            if (i > 0)
                e[j] += r * old[j][i - 1], ++across;
            if (i + 1 < ny)
                e[j] += r * old[j][i + 1], ++across;
            p[j] = pin[j][i];
            // A pin keeps whatever the grid holds now; since the solve returns that value, it
            // survives both passes.
            fixed[j] = z[j][i];
        }
        // Example with z = {{1, 0}, {0, 3}} and r = 0.5: the first column has e = (1, 1.5),
        // diagonal 2 and off-diagonal -0.5, which gives about 0.733 and 0.933.
        std::vector<double> v = solveDense(e, p, fixed, r, r * across);
        for (size_t j = 0; j < nx; ++j)
            z[j][i] = v[j];
    }
    // The row pass starts from the result of the column pass, so the copy must be renewed here.
    old = z;
    for (size_t i = 0; i < nx; ++i)
    {
        std::vector<double> e(ny), fixed(ny);
        std::vector<bool> p(ny);
        int across = 0;
        for (size_t j = 0; j < ny; ++j)
        {
            e[j] = old[i][j];
            across = 0;
            if (i > 0)
                e[j] += r * old[i - 1][j], ++across;
            if (i + 1 < nx)
                e[j] += r * old[i + 1][j], ++across;
            p[j] = pin[i][j];
            fixed[j] = z[i][j];
        }
        std::vector<double> v = solveDense(e, p, fixed, r, r * across);
        for (size_t j = 0; j < ny; ++j)
            z[i][j] = v[j];
    }
}

// Hands over the starting values of the free cells and the values of the pins in one matrix; the
// mask tells them apart. A null pin leaves the mask without bits set by this function. The sizes
// are narrowed to short, so they must fit one.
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
    // Each value is rounded to float before it is stored, so the solver and the double reference
    // start from identical numbers.
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            z[i][j] = float(std::sin(0.7 * i) + 0.3 * j * j - 0.1 * i * j);
    // An inner cell, a corner and one cell on each of two edges, so that pins meet lines in the
    // middle as well as at their ends.
    pin[2][3] = pin[0][0] = pin[5][4] = pin[3][6] = true;
    Diffusion d(nx, ny, true);
    load(d, z, &pin);
    // Gives r = 0.8 * 0.3 * 0.5 / 0.25 = 0.48. The reference takes r directly, while the solver
    // works from the three physical values.
    const double D = 0.8, h = 0.5, dt = 0.3, r = D * dt * 0.5 / (h * h);
    for (int step = 0; step < 5; ++step)
    {
        d.diffuse(D, h, dt);
        referenceStep(z, pin, r);
        // The reference is never reset to the solver's values, so the tolerance has to absorb five
        // steps of float rounding; it grows with the size of the value.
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
    // the interior must settle there, whatever the ratio d dt / (2 h^2),
    // and never grow on the way.
    const int n = 17;
    // The second differences are +2 along i and -2 along j before scaling, so they cancel exactly
    // on the grid too, and no discretisation error enters the final comparison.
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
        // Here 2 * 0.01 * 256 = 5.12, while the border itself reaches 2.56.
        const double bound = 2 * 0.01 * (n - 1) * (n - 1); // twice the border's largest
        for (int step = 0; step < 3000; ++step)
        {
            // Spacing and time step are 1, so a coefficient of 2r gives exactly the ratio r.
            d.diffuse(2 * r, 1.0, 1.0);
            // Growth would show early, so each of the first 50 steps is checked, and after that
            // every hundredth.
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
                ASSERT_NEAR(d.get_z(i, j), harmonic(i, j), 1e-4)
                    << "r " << r << " at " << i << "," << j;
    }
}

TEST(Diffusion, ConstantGridStaysConstant)
{
    Diffusion d(9, 12, false);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 12; ++j)
            d.set_z(i, j, 2.5f);
    // Without pins and with closed edges there is nothing to drive a change, so only float
    // rounding may show, however large the ratio.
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
    // The only heat in the grid sits at the centre, with the border held at 0.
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
                // Allows for float rounding around zero; the scheme itself makes no negative
                // values from this start.
                ASSERT_GE(v, -1e-7f);
                sum += v;
            }
        EXPECT_LT(d.get_z(5, 5), peak);
        EXPECT_GT(d.get_z(5, 4), 0.0f);
        // Heat leaves through the border pinned at 0 and none comes in, so the sum over the free
        // cells cannot rise beyond rounding.
        EXPECT_LE(sum, total + 1e-6);
        peak = d.get_z(5, 5);
        total = sum;
    }
    // Spread evenly to both sides.
    EXPECT_NEAR(d.get_z(5, 3), d.get_z(5, 7), 1e-5 * d.get_z(5, 3));
    EXPECT_NEAR(d.get_z(3, 5), d.get_z(7, 5), 1e-5 * d.get_z(3, 5));

    // A second call adds pinned cells to those of the first.
    FMatrix values(n, n);
    // Every entry is 0.25, but the mask selects just the centre. Cell (4, 4) must therefore stay
    // free, and the old border pins must not take 0.25.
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
    // Lines of one and two cells stay finite and only even out: every
    // value stays within the starting range.
    for (auto [nx, ny] : {std::pair{1, 6}, {6, 1}, {2, 6}, {6, 2}, {1, 1}, {2, 2}, {2, 3}, {3, 2}})
    {
        SCOPED_TRACE(testing::Message() << nx << " x " << ny);
        Diffusion d(nx, ny, false);
        // The start 3i + j^2 rises with both indices, so its largest value is in the last cell and
        // its smallest, 0, in the first.
        const float highest = float((nx - 1) * 3 + (ny - 1) * (ny - 1));
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
                d.set_z(i, j, float(i * 3 + j * j));
        // A ratio of 5, large enough to expose a wrong treatment of lines without inner cells.
        for (int step = 0; step < 3; ++step)
            d.diffuse(1.0, 1.0, 10.0);
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
            {
                ASSERT_TRUE(std::isfinite(d.get_z(i, j)));
                EXPECT_GE(d.get_z(i, j), 0.0f);
                EXPECT_LE(d.get_z(i, j), highest);
            }
    }

    // 2 x 2, a free pair and a free cell beside a pinned one, as the dense
    // line solves have them.
    struct Case
    {
        const char* name;
        Grid z;
        std::vector<std::vector<bool>> pin;
    };
    // The second grid has column lines of two free cells. In the third, the pin at (0, 1) leaves a
    // two-cell column with one free cell.
    const Case cases[] = {
        {"2 x 2", {{1, 0}, {0, 3}}, {{false, false}, {false, false}}},
        {"pair", {{0, 0, 4, 0, 0}, {0, 0, 1, 0, 0}}, std::vector(2, std::vector(5, false))},
        {"pinned",
         {{1, 2, 3, 4}, {5, 6, 7, 8}},
         {{false, true, false, false}, std::vector(4, false)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int nx = int(c.z.size()), ny = int(c.z[0].size());
        Diffusion d(nx, ny, true);
        load(d, c.z, &c.pin);
        Grid z = c.z;
        d.diffuse(1, 1, 1);
        // diffuse(1, 1, 1) corresponds to r = 1 * 1 / (2 * 1) = 0.5.
        referenceStep(z, c.pin, 0.5);
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
                EXPECT_NEAR(d.get_z(i, j), z[i][j], 1e-5) << i << "," << j;
    }
}

TEST(Diffusion, IgnoredCallsAndResults)
{
    Diffusion d(4, 3, true);
    d.set_z(1, 1, 7.0f);
    // Transposed, so it has the same 12 elements as the grid; comparing element counts would not
    // notice the mismatch.
    FMatrix wrong(3, 4);
    wrong = 1.0f;
    BitMatrix mask(4, 3);
    d.set_conditions(&mask, &wrong);
    EXPECT_EQ(d.get_z(1, 1), 7.0f);
    FMatrix right(4, 3);
    right = 1.0f;
    d.set_conditions(nullptr, &right); // pinning needs a mask
    EXPECT_EQ(d.get_z(1, 1), 7.0f);

    // A zero spacing would divide by zero. NaN compares false with everything, so a plain test for
    // dt <= 0 would let it through.
    d.diffuse(1.0, 0.0, 1.0);
    d.diffuse(1.0, 1.0, 0.0);
    d.diffuse(1.0, std::nan(""), 1.0);
    // One hot cell on a ground of 0 makes an unwanted step visible: the 7 would fall and its
    // surroundings would rise.
    EXPECT_EQ(d.get_z(1, 1), 7.0f);
    EXPECT_EQ(d.get_z(0, 0), 0.0f);

    FMatrix out(4, 3);
    d.get_results(&out);
    EXPECT_EQ(out[1][1], 7.0f);
    // Unlike set_conditions, which ignores a matrix of the wrong size, reading the results into
    // one throws.
    EXPECT_THROW(d.get_results(&wrong), MatrixDifferentSizes_Exception);
    EXPECT_THROW(Diffusion(-1, 3, false), GLibraryException);
}

// With free edges no value may leave the range of the starting values and
// the pins, at small and large ratios alike, and edge rows, edge columns
// and corners take part like any other cell.
TEST(Diffusion, FreeEdgesKeepTheMaximumPrinciple)
{
    struct Case
    {
        const char* name;
        int n;
        std::vector<std::pair<int, int>> hot; // cells of 100 on a ground of 0
        bool skeleton;                        // middle row and column pinned to 0
    };
    const Case cases[] = {
        {"cell on an edge", 9, {{0, 4}}, false},
        {"cell in a corner", 9, {{0, 0}}, false},
        {"inner cell", 9, {{4, 4}}, false},
        {"edge and inner", 12, {{11, 3}, {5, 6}}, false},
        {"skeleton lines", 17, {{3, 3}, {12, 0}, {16, 16}}, true},
    };
    // In the reference scheme a free cell becomes an average of old and neighbouring values: the
    // weights are non-negative and add up to 1 for any r. That is why results must stay between 0
    // and 100 even at r = 500.
    for (const Case& c : cases)
        for (double r : {0.5, 50.0, 500.0})
        {
            SCOPED_TRACE(testing::Message() << c.name << ", r " << r);
            Grid z(c.n, std::vector<double>(c.n, 0.0));
            std::vector<std::vector<bool>> pin(c.n, std::vector<bool>(c.n, false));
            for (auto [i, j] : c.hot)
                z[i][j] = 100;
            // The hot cells lie off the middle lines, so the pins take the value 0 from the grid.
            if (c.skeleton)
                for (int k = 0; k < c.n; ++k)
                    pin[c.n / 2][k] = pin[k][c.n / 2] = true;
            Diffusion d(c.n, c.n, c.skeleton);
            if (c.skeleton)
                load(d, z, &pin);
            else
                for (int i = 0; i < c.n; ++i)
                    for (int j = 0; j < c.n; ++j)
                        d.set_z(i, j, float(z[i][j]));
            const float corner = d.get_z(c.n - 1, c.n - 1);
            for (int step = 0; step < 4; ++step)
            {
                d.diffuse(2 * r, 1.0, 1.0);
                for (int i = 0; i < c.n; ++i)
                    for (int j = 0; j < c.n; ++j)
                    {
                        ASSERT_GE(d.get_z(i, j), -1e-4f) << step << " at " << i << "," << j;
                        ASSERT_LE(d.get_z(i, j), 100 + 1e-4f) << step << " at " << i << "," << j;
                    }
            }
            // Heat reaches the far corner.
            if (!c.skeleton)
            {
                EXPECT_NE(d.get_z(c.n - 1, c.n - 1), corner);
            }
        }
}
