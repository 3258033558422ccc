/*
 * Runs LinearSystem through elimination, singular input, refused input and copying. A system is
 * filled with set_row and set_data, then solve leaves the unknowns in get_result; without accepted
 * data, solve changes nothing there. Small systems have answers worked out by hand, while random
 * ones start from a known solution and derive the right side from it.
 */
#include "math/LinearSystem.h"

#include "base/GException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
MultiDimVector systemVec(std::initializer_list<double> values)
{
    MultiDimVector v(int(values.size()));
    int i = 0;
    for (double x : values)
        v[i++] = x;
    return v;
}
} // namespace

TEST(LinearSystem, SwapsAndSolves)
{
    LinearSystem s(2);
    s.set_row(0, systemVec({0, 1}));
    s.set_row(1, systemVec({1, 0}));
    s.set_data(systemVec({2, 3}));
    EXPECT_EQ(s.find_nonzero_row(0), 1);
    // Row 0 has no pivot in column 0, so row 1 must move up and take its right side along: the
    // data turn from (2, 3) into (3, 2).
    s.diagonalize();
    EXPECT_EQ(s[0][0], 1.0f);
    EXPECT_EQ(s.get_data()[0], 3.0);
    s.solve();
    EXPECT_EQ(s.get_result()[0], 3.0);
    EXPECT_EQ(s.get_result()[1], 2.0);
}

TEST(LinearSystem, SingularAndIgnoredInput)
{
    LinearSystem s(3);
    s.set_row(0, systemVec({1, 1, 0}));
    s.set_row(1, systemVec({0, 0, 0}));
    s.set_row(2, systemVec({0, 0, 2}));
    s.set_data(systemVec({3, 0, 4}));
    s.solve();
    EXPECT_EQ(s.get_result()[1], 0.0); // undetermined: 0, no error
    EXPECT_EQ(s.get_result()[2], 2.0);
    EXPECT_EQ(s.get_result()[0], 3.0);

    LinearSystem t(2);
    t.set_row(0, systemVec({2, 0}));
    t.set_row(1, systemVec({0, 2}));
    // The result before solving is saved, not assumed, because the check is that solve leaves it
    // as it was.
    MultiDimVector x0 = t.get_result();
    t.set_data(systemVec({1, 2, 3})); // wrong dimension: ignored
    EXPECT_FALSE(t.has_data());
    t.solve();
    EXPECT_EQ(t.get_result()[0], x0[0]);
    EXPECT_THROW(t.set_row(0, systemVec({1, 2, 3})), InvalidMatrixSize_Exception);
    t.set_row(5, systemVec({1, 2})); // a row outside: ignored
    EXPECT_EQ(t.find_nonzero_row(2), -1);

    // With rows (2, 0) and (0, 2) this gives 2 * (2, 0) + 3 * (0, 2) = (4, 6).
    t.swap_rows_sp(0, 1, 2.0, 3.0); // row 0 = 3 row 1 + 2 row 0
    EXPECT_EQ(t[0][0], 4.0f);
    EXPECT_EQ(t[0][1], 6.0f);
    EXPECT_THROW(t.swap_rows_sp(2, 0, 1.0, 1.0), Matrix_IndexOutOfRange_Exception);
}

TEST(LinearSystem, RandomSystemsMatchTheirRightSides)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-2.0, 2.0);
    for (int n : {1, 3, 6})
    {
        LinearSystem s(n);
        std::vector<std::vector<double>> a(n, std::vector<double>(n));
        MultiDimVector x(n), b(n);
        for (int i = 0; i < n; ++i)
            x[i] = u(rng);
        for (int i = 0; i < n; ++i)
        {
            MultiDimVector row(n);
            for (int j = 0; j < n; ++j)
            {
                // Rounding to float before b is summed makes the right side belong to the rounded
                // coefficients. Adding 4 puts the diagonal between 2 and 6, away from zero pivots.
                a[i][j] = float(u(rng) + (i == j ? 4.0 : 0.0));
                row[j] = a[i][j];
            }
            s.set_row(i, row);
            b[i] = 0;
            for (int j = 0; j < n; ++j)
                b[i] += a[i][j] * x[j];
        }
        s.set_data(b);
        s.solve();
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(s.get_result()[i], x[i], 1e-4) << n;
    }

    LinearSystem copy(3);
    copy.set_data(systemVec({1, 2, 3}));
    LinearSystem c2(copy);
    EXPECT_TRUE(c2.has_data());
    EXPECT_EQ(c2.get_data().getDimension(), 3);
    LinearSystem c3;
    c3 = copy;
    EXPECT_EQ(c3.get_data()[2], 3.0);
    // Resizing must bring the result vector along with the rows.
    c3.resize(5);
    EXPECT_EQ(c3.getRows(), 5);
    EXPECT_EQ(c3.get_result().getDimension(), 5);
}
