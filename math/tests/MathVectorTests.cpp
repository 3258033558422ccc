#include "math/Math.h"
#include "math/Vector3D.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(MathVectors, RelativeDifference)
{
    Vector3D a(1, -2, 3);
    for (double eps : {0.0, 1e-9, 0.5})
        EXPECT_FALSE(Math::DifVect(a, a, eps));
    EXPECT_TRUE(Math::DifVect(a, a * 1.01, 0.001));
    EXPECT_FALSE(Math::DifVect(a, a * 1.01, 0.05));
    EXPECT_TRUE(Math::DifVect(Vector3D(), Vector3D(1, 0, 0), 1.0));
}

TEST(MathVectors, FractalHeightStep)
{
    // Weights 1 / squared distance in space: 1 / (1 + 1.5^2), 1 / (1 + 3.5^2),
    // 1 / (4 + 0.5^2), 1 / (4 + 2.5^2), for heights 2, 4, 1, 3.
    Vector3D p(0, 0, 0.5);
    Vector3D a(1, 0, 2), b(-1, 0, 4), c(0, 2, 1), d(0, -2, 3);
    const double w[4] = {1 / 3.25, 1 / 13.25, 1 / 4.25, 1 / 10.25};
    const double z[4] = {2, 4, 1, 3};
    double sw = 0, swz = 0;
    for (int i = 0; i < 4; ++i)
        sw += w[i], swz += w[i] * z[i] * z[i];
    double R = std::sqrt(swz / sw);
    Math::SetRand(1);
    Vector3D r = Math::Fract(p, a, b, c, d);
    // One draw: the first value after seed 1 is 1297131554.
    double u = 1297131554 * std::ldexp(1.0, -31);
    EXPECT_EQ(r.x, 0.0);
    EXPECT_EQ(r.y, 0.0);
    EXPECT_NEAR(r.z, R + (2 * u - 1) * (R - 0.5), 1e-12);
    EXPECT_EQ(Math::LRand(), 17103983); // exactly one number was drawn

    // Below zero the mean height is taken negative.
    // Below zero the mean height is taken negative (the distances change
    // with p.z too).
    const double w2[4] = {1 / 7.25, 1 / 21.25, 1 / 6.25, 1 / 16.25};
    sw = swz = 0;
    for (int i = 0; i < 4; ++i)
        sw += w2[i], swz += w2[i] * z[i] * z[i];
    double R2 = -std::sqrt(swz / sw);
    Math::SetRand(1);
    Vector3D q = Math::Fract(Vector3D(0, 0, -0.5), a, b, c, d);
    EXPECT_NEAR(q.z, R2 + (2 * u - 1) * (R2 + 0.5), 1e-12);
}
