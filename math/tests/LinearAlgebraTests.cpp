/*
 * Exercises MultiDimVector arithmetic, assignment and its binary stream form on small vectors with
 * hand-checked results. The local vec helper turns a brace list into a vector whose dimension is
 * the list's length. For streams, one buffer written to memory is read back whole and then one
 * byte short, and a forged count is tried on its own.
 */
#include "math/LinearAlgebra.h"

#include "base/GException.h"
#include "base/pstream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
MultiDimVector vec(std::initializer_list<double> values)
{
    MultiDimVector v(int(values.size()));
    int i = 0;
    for (double x : values)
        v[i++] = x;
    return v;
}
} // namespace

TEST(MultiDimVector, Arithmetic)
{
    MultiDimVector a = vec({1, 2, 3}), b = vec({4, -5, 6});
    MultiDimVector s = a + b;
    EXPECT_EQ(s[0], 5);
    EXPECT_EQ(s[1], -3);
    EXPECT_EQ(s[2], 9);
    // The overloaded comma is the scalar product, here 12. The inner parentheses keep the macro
    // from taking a and b as separate arguments.
    EXPECT_EQ((a, b), 4 - 10 + 18);
    EXPECT_DOUBLE_EQ(vec({3, 4}).length(), 5.0);
    EXPECT_EQ(MultiDimVector(0).length(), 0.0);
    MultiDimVector n = -a * 2.0 / 4.0;
    EXPECT_EQ(n[2], -1.5);

    // Different dimensions: + and - give a copy of the left operand, += is ignored.
    MultiDimVector c = vec({1, 1});
    MultiDimVector d = a + c;
    EXPECT_EQ(d.getDimension(), 3);
    EXPECT_EQ(d[1], 2);
    c += a;
    EXPECT_EQ(c[0], 1);
}

TEST(MultiDimVector, AssignmentFromShorterVectorThrows)
{
    MultiDimVector a = vec({1, 2, 3});
    MultiDimVector longer = vec({7, 8, 9, 10});
    a = longer; // takes a's three elements
    EXPECT_EQ(a.getDimension(), 3);
    EXPECT_EQ(a[2], 9);
    MultiDimVector shorter = vec({1, 2});
    EXPECT_THROW(a = shorter, InvalidMatrixSize_Exception);
    a = 0.5;
    EXPECT_EQ(a[0], 0.5);
}

TEST(MultiDimVector, StreamRoundTripAndBadCounts)
{
    MultiDimVector a = vec({1.5, -2.25, 1e300});
    ompstream os;
    a.write(os);
    // A 4-byte count comes before three 8-byte doubles, 28 bytes in all.
    ASSERT_EQ(os.length(), 4 + 3 * 8);
    EXPECT_EQ(os.buffer()[0], 3);
    {
        impstream is(os.buffer(), os.length());
        MultiDimVector b(1);
        b.read(is);
        ASSERT_EQ(b.getDimension(), 3);
        EXPECT_EQ(b[1], -2.25);
        EXPECT_EQ(b[2], 1e300);
    }
    {
        // A count larger than the data is refused before any allocation.
        char bytes[12] = {};
        // At 8 bytes an element this count asks for 0x80000000 bytes, which overflows a signed
        // 32-bit size.
        uint32_t n = 0x10000000;
        std::memcpy(bytes, &n, 4);
        impstream is(bytes, sizeof bytes);
        MultiDimVector b(2);
        EXPECT_THROW(b.read(is), InvalidPStream_Exception);
    }
    {
        impstream is(os.buffer(), os.length() - 1);
        MultiDimVector b;
        EXPECT_THROW(b.read(is), InvalidPStream_Exception);
    }
}
