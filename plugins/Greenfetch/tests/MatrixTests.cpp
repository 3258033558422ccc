// The plant transform: its kinds and the short cuts they take, checked
// against plain 4 x 4 arithmetic written here.
#include "plugins/Greenfetch/PlantEngine/PlantMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using K = PlantMatrix::Kind;

/// A general matrix with the given elements, whatever they look like.
PlantMatrix general(const float (&e)[16])
{
    PlantMatrix m(e);
    PlantMatrix shifted = m;
    shifted.setTranslation(Vec3f(e[3], e[7], e[11])); // forces kind 0
    return shifted;
}

void expectNear(const PlantMatrix& a, const PlantMatrix& b, float tolerance)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}

TEST(PlantMatrix, KindsOfTheCommonMatrices)
{
    const PlantMatrix turn = PlantMatrix::rotationAboutAxis(Vec3f(0, 0, 1), 1.5707964f);
    const PlantMatrix move = PlantMatrix::translation(Vec3f(1, 2, 3));
    const PlantMatrix stretch = PlantMatrix::scaling(1, 1, 2);
    PlantMatrix placed;
    placed.setTranslation(Vec3f(0, 0, 0));
    struct Case
    {
        const char* what;
        PlantMatrix m;
        K kind;
    } cases[] = {
        {"90 degrees about z", turn, K::Kind_Rigid},
        {"scaling by (1, 1, 2)", stretch, K::Kind_General},
        {"scaling by 1", PlantMatrix::scaling(1, 1, 1), K::Kind_Identity},
        {"a zero translation", PlantMatrix::translation(Vec3f()), K::Kind_Identity},
        {"a translation", move, K::Kind_Rigid},
        {"rigid times general", PlantMatrix::multiply(turn, stretch), K::Kind_General},
        {"rigid times rigid", PlantMatrix::multiply(turn, move), K::Kind_Rigid},
        {"inverse of a rigid", PlantMatrix::multiply(turn, move).inverse(), K::Kind_Rigid},
        {"inverse of a general", stretch.inverse(), K::Kind_General},
        {"inverse of a general that is rigid",
         general({0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}).inverse(), K::Kind_General},
        {"the identity given a translation", placed, K::Kind_General},
        {"a turn by 0", PlantMatrix::rotationAboutAxis(Vec3f(3, 1, 2), 0), K::Kind_Identity},
        {"a projective row", PlantMatrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0}),
         K::Kind_General},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.m.kind(), c.kind);
    }
    EXPECT_EQ(PlantMatrix::rotationAboutAxis(Vec3f(3, 1, 2), 0), PlantMatrix());
}

TEST(PlantMatrix, TransformsAgreeWithPlainArithmetic)
{
    // A counter-clockwise quarter turn about z takes x to y.
    const PlantMatrix turn = PlantMatrix::rotationAboutAxis(Vec3f(0, 0, 5), 1.5707964f);
    const Vec3f y = turn.transformPoint(Vec3f(1, 0, 0));
    EXPECT_NEAR(y.x, 0, 1e-6f);
    EXPECT_NEAR(y.y, 1, 1e-6f);

    // General: the homogeneous divide, and w = 0 gives the origin.
    const PlantMatrix projective({2, 0, 0, 1, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0});
    const Vec3f p = projective.transformPoint(Vec3f(1, 2, 4));
    EXPECT_FLOAT_EQ(p.x, 3.0f / 4);
    EXPECT_FLOAT_EQ(p.y, 4.0f / 4);
    EXPECT_FLOAT_EQ(p.z, 8.0f / 4);
    EXPECT_EQ(projective.transformPoint(Vec3f(1, 2, 0)), Vec3f(0, 0, 0));

    // A rigid direction ignores the translation.
    const PlantMatrix placed =
        PlantMatrix::multiply(PlantMatrix::translation(Vec3f(5, 6, 7)), turn);
    const Vec3f d = placed.transformDirection(Vec3f(1, 0, 0));
    EXPECT_NEAR(d.x, 0, 1e-6f);
    EXPECT_NEAR(d.y, 1, 1e-6f);
    EXPECT_NEAR(d.z, 0, 1e-6f);
}

TEST(PlantMatrix, InversesUndoTheirMatrix)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-2, 2);
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        float e[16];
        for (float& v : e)
            v = value(random);
        for (int i = 0; i < 4; ++i)
            e[i * 5] += 5; // well conditioned
        const PlantMatrix m(e);
        expectNear(PlantMatrix::multiply(m, m.inverse()), PlantMatrix(), 1e-5f);

        // The rigid short cut gives what the elimination gives. (A turn about
        // a slanted axis is general: its rows are orthogonal only to within
        // rounding, and the test for rigid asks for exact zeros.)
        // The angle, then the shift from its last coordinate to its first,
        // one a statement: arguments have no order of their own.
        const float angle = value(random), z = value(random), y = value(random), x = value(random);
        const PlantMatrix rigid =
            PlantMatrix::multiply(PlantMatrix::translation(Vec3f(x, y, z)),
                                  PlantMatrix::rotationAboutAxis(Vec3f(0, 0, 1), angle));
        ASSERT_EQ(rigid.kind(), K::Kind_Rigid);
        float r[16];
        for (int i = 0; i < 16; ++i)
            r[i] = rigid[i];
        expectNear(rigid.inverse(), general(r).inverse(), 1e-5f);
    }
}

TEST(PlantMatrix, SingularInverseIsTheGeneralIdentity)
{
    for (const PlantMatrix& m : {PlantMatrix({1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
                                 PlantMatrix::scaling(0, 1, 1),
                                 PlantMatrix({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})})
    {
        const PlantMatrix inv = m.inverse();
        EXPECT_EQ(inv, PlantMatrix());
        EXPECT_EQ(inv.kind(), K::Kind_General);
    }
}

TEST(PlantMatrix, FramesAndScale)
{
    // fromAxes puts X, Z x X, Z in the columns and T in the translation.
    const PlantMatrix f = PlantMatrix::fromAxes(Vec3f(0, 1, 0), Vec3f(0, 0, 1), Vec3f(1, 2, 3));
    EXPECT_EQ(f.transformPoint(Vec3f(1, 0, 0)), Vec3f(1, 3, 3));
    EXPECT_EQ(f.transformPoint(Vec3f(0, 1, 0)), Vec3f(0, 2, 3));
    EXPECT_EQ(f.kind(), K::Kind_Rigid);

    const PlantMatrix scaled = PlantMatrix::multiply(f, PlantMatrix::scaling(2, 3, 0));
    const Vec3f lengths = scaled.axisLengths();
    EXPECT_EQ(lengths, Vec3f(2, 3, 0));
    const PlantMatrix unit = scaled.withoutScale();
    EXPECT_EQ(unit.kind(), K::Kind_Rigid);
    EXPECT_EQ(unit.transformPoint(Vec3f(1, 0, 0)), Vec3f(0, 1, 0));
    EXPECT_EQ(unit.transformPoint(Vec3f(0, 0, 1)), Vec3f(0, 0, 1)); // the zero column
    EXPECT_EQ(PlantMatrix().withoutScale().kind(), K::Kind_Identity);

    // Frame 2 seen from itself is the identity frame.
    Basis3f b = Basis3f::identity();
    b.rotate(Vec3f(0, 1, 0), 0.5f);
    const PlantMatrix self = PlantMatrix::relativeFrame(b, Vec3f(1, 1, 1), b, Vec3f(1, 1, 1));
    expectNear(self, PlantMatrix(), 1e-6f);
}
} // namespace
