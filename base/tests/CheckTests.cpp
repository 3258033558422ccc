// The invariant checks: active here whatever the build, so that a broken
// one is seen to name its place and operands.
#define MRV_CHECKS 1
#include "base/Check.h"
#include "base/Geometry.h"

#include <gtest/gtest.h>

#include <string>

TEST(Checks, HoldingChecksPassAndEvaluateTheirOperandsOnce)
{
    int evaluated = 0;
    MRV_CHECK_EQ(++evaluated, 1);
    MRV_CHECK_LE(evaluated, 1);
    MRV_CHECK(evaluated == 1);
    EXPECT_EQ(evaluated, 1);
}

TEST(ChecksDeathTest, ABrokenCheckNamesThePlaceWhatWasCheckedAndBothOperands)
{
    const struct
    {
        void (*broken)();
        const char* said;
    } cases[] = {
        {[] { MRV_CHECK(1 + 1 == 3); }, "CheckTests.cpp:[0-9]+: check failed: 1 \\+ 1 == 3"},
        {[] { MRV_CHECK_LT(7, 5); }, "check failed: 7 < 5 \\(7 vs 5\\)"},
        {[] { MRV_CHECK_EQ(GPoint(1, -2), GPoint(3, 4)); },
         "check failed: GPoint\\(1, -2\\) == GPoint\\(3, 4\\) \\(\\(1, -2\\) vs \\(3, 4\\)\\)"},
    };
    for (const auto& c : cases)
        EXPECT_DEATH(c.broken(), c.said);
}

TEST(Printing, PointsRectanglesAndClassIdentifiersShowTheirFields)
{
    EXPECT_EQ(testing::PrintToString(GPoint(1, -2)), "(1, -2)");
    EXPECT_EQ(testing::PrintToString(GRect(5, 6, 7, 8)), "(5, 6 7 x 8)");
    EXPECT_EQ(testing::PrintToString(GClassID(9, -1)), "(9, -1)");
}
