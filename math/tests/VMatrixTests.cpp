/*
 * Exercises VMatrix, a grid of Vector3D, by inserting midpoint rows and columns, removing them
 * again and comparing with a saved copy. The steps share one matrix, so each block relies on the
 * previous one having restored its 3 by 2 shape and contents. Later blocks cover index errors,
 * scaling, copying, filling and a stream round trip.
 */
#include "math/VMatrix.h"

#include "base/GException.h"
#include "base/pstream.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
template <class M> std::vector<unsigned char> bytesOf(const M& m)
{
    ompstream os;
    os << m;
    return std::vector<unsigned char>(os.buffer(), os.buffer() + os.length());
}
} // namespace

TEST(VMatrix, RarefyAndCondense)
{
    VMatrix m(3, 2);
    // The x values r * r are 0, 1, 4, so the rows are not evenly spaced and the midpoints 0.5 and
    // 2.5 differ from every original row.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            m[r][c] = Vector3D(r * r, c, r + 10 * c);
    VMatrix original(m);
    m.rarefy_row();
    ASSERT_EQ(m.getRows(), 5);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ(m[0][c], original[0][c]);
        EXPECT_EQ(m[2][c], original[1][c]);
        EXPECT_EQ(m[4][c], original[2][c]);
        EXPECT_EQ(m[1][c], (original[0][c] + original[1][c]) * 0.5);
        EXPECT_EQ(m[3][c], (original[1][c] + original[2][c]) * 0.5);
    }
    m.condense_row();
    ASSERT_EQ(m.getRows(), 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(m[r][c], original[r][c]);

    // Starting at row 1 leaves one gap to fill, between rows 1 and 2, so old row 2 moves to row 3.
    m.rarefy_row(1);
    ASSERT_EQ(m.getRows(), 4);
    EXPECT_EQ(m[3][1], original[2][1]);
    m.condense_row(1);
    ASSERT_EQ(m.getRows(), 3);
    EXPECT_EQ(m[2][1], original[2][1]);

    m.rarefy_col();
    ASSERT_EQ(m.getCols(), 3);
    EXPECT_EQ(m[2][1], (original[2][0] + original[2][1]) * 0.5);
    m.condense_col();
    ASSERT_EQ(m.getCols(), 2);
    EXPECT_EQ(m[2][1], original[2][1]);

    // Equal bounds enclose no gap, so nothing is inserted.
    m.rarefy_row(2, 2);
    EXPECT_EQ(m.getRows(), 3);
    try
    {
        m.rarefy_row(-1, 2);
        FAIL();
    }
    catch (const Matrix_IndexOutOfRange_Exception& x)
    {
        EXPECT_EQ(x.getIndex(), -1);
        EXPECT_EQ(x.getLow(), 0);
        EXPECT_EQ(x.getHigh(), 2);
    }
    EXPECT_THROW(m.rarefy_row(0, 3), Matrix_IndexOutOfRange_Exception);
    EXPECT_THROW(m.condense_col(0, 5), Matrix_IndexOutOfRange_Exception);

    // An odd span keeps its end row.
    VMatrix odd(5, 1);
    for (int r = 0; r < 5; ++r)
        odd[r][0] = Vector3D(r, 0, 0);
    // Within rows 0 to 3 only row 1 is dropped. Row 3 closes the span and stays, which leaves the
    // x values 0, 2, 3, 4.
    odd.condense_row(0, 3);
    ASSERT_EQ(odd.getRows(), 4);
    EXPECT_EQ(odd[1][0].x, 2);
    EXPECT_EQ(odd[2][0].x, 3);
    EXPECT_EQ(odd[3][0].x, 4);

    VMatrix s = m * 2.0;
    s /= 4.0;
    EXPECT_EQ(s[2][1], original[2][1] * 0.5);
    // The first argument is the destination. Row 2 goes to row 0, then column 1 to column 0, so
    // s[0][0] ends up with the old s[2][1].
    s.copy_row(0, 2);
    s.copy_col(0, 1);
    EXPECT_EQ(s[0][0], original[2][1] * 0.5);
    s = Vector3D(1, 2, 3);
    EXPECT_EQ(s[1][1], Vector3D(1, 2, 3));

    std::vector<unsigned char> b = bytesOf(m);
    // An 8-byte header precedes six vectors of 28 bytes, each 4 bytes more than its three doubles.
    ASSERT_EQ(b.size(), 8 + 6 * 28u);
    impstream is(b.data(), long(b.size()));
    // Starts at 1 by 1, so reading has to resize the matrix.
    VMatrix r(1, 1);
    is >> r;
    EXPECT_EQ(r[2][1], original[2][1]);
}
