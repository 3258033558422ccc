// The plant commands on the turtle: the cells they grow with their
// parameters, and the frame and material commands.
#include "plugins/Sproutgram/tests/PlantTestSupport.h"

#include "plugins/Sproutgram/PlantCells.h"

#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/FuzzyCell.h"
#include "scene3d/vegetation/HermitLeaf.h"
#include "scene3d/vegetation/JumpCell.h"
#include "scene3d/vegetation/StumpCell.h"
#include "scene3d/vegetation/TapeCell.h"

#include <cmath>
#include <numbers>

namespace
{
using planttest::Cells;
using planttest::Translate;

// Runs short plant scripts through Translate and compares what they leave behind: the cells in the
// tree, the turtle's state in plant->state, and the messages. Most tests are tables of a script
// body with its expected result, and the body is the failure text, so a broken row names itself.
// The turtle starts at the origin with unit axes, which makes expected positions plain sums of
// length times scale. Cells are reached through pointers into the translated plant, so the
// translation is kept in a variable for as long as they are read.
constexpr double kPi = std::numbers::pi;

// Compares by component with a fixed tolerance of 1e-6, which suits positions and unit axes but
// not values near 1e-12.
void ExpectNear(const Vector3D& got, const Vector3D& want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-6) << what;
    EXPECT_NEAR(got.y, want.y, 1e-6) << what;
    EXPECT_NEAR(got.z, want.z, 1e-6) << what;
}

// A wrong count is recorded without stopping the test. The result is null when nothing grew and
// the first cell when several did, so callers check for null before using it.
Cell* OnlyCell(const planttest::Translation& run)
{
    const auto cells = Cells(*run.plant);
    EXPECT_EQ(cells.size(), 1u);
    return cells.empty() ? nullptr : cells.front().cell;
}

TEST(PlantCommands, StumpsTapesAndLinesTakeTheirDefaultsAndFlags)
{
    // The last column is compared with doubleSided for a stump and with tapeFlag for a tape.
    struct Row
    {
        // The flag keeps the low byte of the whole part: 1.9 gives 1, and 256 gives 0. Left out,
        // it is 0 for a stump and 1 for a tape.
        const char* body;
        float length, tension;
        int sides;
    } const rows[] = {
        {"STUMP;", 1, 1, 0},
        {"STUMP twoSided=1.9;", 1, 1, 1},
        {"STUMP twoSided=256;", 1, 1, 0},
        {"TAPE;", 1, 0, 1},
        {"TAPE length=3, tension=0.5, twoSided=0;", 3, 0.5f, 0},
    };
    for (const Row& row : rows)
    {
        const planttest::Translation run = Translate(row.body);
        Cell* cell = OnlyCell(run);
        ASSERT_NE(cell, nullptr) << row.body;
        if (auto* stump = g_cast<StumpCell>(cell))
        {
            EXPECT_EQ(stump->length, row.length) << row.body;
            EXPECT_EQ(stump->tension, row.tension) << row.body;
            EXPECT_EQ(int(stump->doubleSided), row.sides) << row.body;
        }
        else if (auto* tape = g_cast<TapeCell>(cell))
        {
            EXPECT_EQ(tape->length, row.length) << row.body;
            EXPECT_EQ(tape->tension, row.tension) << row.body;
            EXPECT_EQ(int(tape->tapeFlag), row.sides) << row.body;
        }
        else
            ADD_FAILURE() << row.body << " grew a " << cell->getClassName();
        // With no AXIS in the body the scale is 1, so the turtle has moved by exactly the length
        // along X.
        ExpectNear(run.plant->state.apex, Vector3D(row.length, 0, 0), row.body);
    }
}

TEST(PlantCommands, StepsFollowTheFrameAndItsScale)
{
    // A null last kind marks a body that must leave the tree empty while the turtle still moves.
    struct Row
    {
        const char* body;
        // Scale multiplies length: scaleX=3 with length=2 ends at x = 6.
        Vector3D apex;
        const char* last;
    } const rows[] = {
        {"STUMP; STUMP;", {2, 0, 0}, "StumpCell"},
        {"AXIS scaleX=3; STUMP length=2;", {6, 0, 0}, "StumpCell"},
        {"JUMP length=5;", {5, 0, 0}, "JumpCell"},
        {"LINE length=2;", {2, 0, 0}, "LineCell"},
        {"FLIPBOARD;", {1, 0, 0}, "FlipBoardCell"},
        // No valid object: no cell, but the turtle moved.
        {"PRIMITIVE; PRIMITIVE;", {2, 0, 0}, nullptr},
    };
    for (const Row& row : rows)
    {
        const planttest::Translation run = Translate(row.body);
        ExpectNear(run.plant->state.apex, row.apex, row.body);
        const auto cells = Cells(*run.plant);
        if (!row.last)
        {
            EXPECT_TRUE(cells.empty()) << row.body;
            continue;
        }
        ASSERT_FALSE(cells.empty()) << row.body;
        Cell* last = cells.back().cell;
        EXPECT_STREQ(last->getClassName(), row.last) << row.body;
        // The last cell's own apex must agree with the turtle, since that is where a following
        // cell begins.
        ExpectNear(last->data.apex, row.apex, row.body);
    }
    // The next cell starts at the apex of the one before.
    const planttest::Translation two = Translate("STUMP; STUMP;");
    const auto cells = Cells(*two.plant);
    ASSERT_EQ(cells.size(), 2u);
    // Compared exactly, so that neighbouring cells meet without a gap from rounding.
    EXPECT_EQ(cells[1].cell->data.origin, cells[0].cell->data.apex);
}

TEST(PlantCommands, ABareFillIsFirNeedlesAndALeafPutsItsTipByTxAndTz)
{
    const planttest::Translation fill = Translate("FILL;");
    auto* needles = g_cast<FuzzyCell>(OnlyCell(fill));
    ASSERT_NE(needles, nullptr);
    EXPECT_EQ(int(needles->needleKind), 2);
    EXPECT_EQ(needles->needleCount, 10.0f);
    EXPECT_EQ(needles->seed, 0);
    EXPECT_EQ(needles->tension, 1.0f);
    // The expected angle, 60 degrees, is narrowed to float first; compared with the double it
    // would differ in the last digits.
    EXPECT_EQ(needles->needleAngle, float(kPi / 3));
    ExpectNear(needles->data.apex, Vector3D(1, 0, 0), "fill");

    // Tx and Tz place the tip relative to the leaf's origin: from (1, 0, 0), Tx=0 and Tz=1 give
    // (1, 0, 1). The turtle goes to the tip as well.
    const planttest::Translation leaf = Translate("STUMP; HERMITLEAF Tx=0, Tz=1;");
    const auto cells = Cells(*leaf.plant);
    ASSERT_EQ(cells.size(), 2u);
    auto* hermit = g_cast<HermitLeaf>(cells[1].cell);
    ASSERT_NE(hermit, nullptr);
    ExpectNear(hermit->data.origin, Vector3D(1, 0, 0), "leaf origin");
    ExpectNear(hermit->data.apex, Vector3D(1, 0, 1), "leaf tip");
    ExpectNear(leaf.plant->state.apex, Vector3D(1, 0, 1), "turtle");
    EXPECT_EQ(hermit->Wty, -1.0f);
}

TEST(PlantCommands, ABarePrimitiveKeepsOneMessageHoweverOftenItRuns)
{
    // Equal messages are kept once, so a loop cannot flood the list. The failing command still
    // advances by 1 each time, which puts the turtle at x = 1000.
    const planttest::Translation run = Translate("FOR i = 1, 1000 DO PRIMITIVE; END");
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0], "Invalid geometric primitive index: -1");
    ExpectNear(run.plant->state.apex, Vector3D(1000, 0, 0), "turtle");
}

TEST(PlantFrame, AxisTurnsAboutTheFrameAndSetsScalesAbsolutely)
{
    // A quarter turn about X takes Y to Z and Z to minus Y. The rest axes turn along with the
    // current ones.
    const planttest::Translation quarter = Translate("AXIS rotX=PI/2;");
    const Axis& turned = quarter.plant->state.axes;
    ExpectNear(turned.x, Vector3D(1, 0, 0), "X");
    ExpectNear(turned.y, Vector3D(0, 0, 1), "Y");
    ExpectNear(turned.z, Vector3D(0, -1, 0), "Z");
    ExpectNear(quarter.plant->state.rest_axes.y, Vector3D(0, 0, 1), "rest Y");

    struct Row
    {
        // Scales replace one another: 2 after 2 stays 2, not 4. Zero and a tiny negative value
        // both end at 1e-12, so an axis does not collapse or flip.
        const char* body;
        double scaleX;
    } const rows[] = {
        {"AXIS scaleX=2; AXIS scaleX=2;", 2},
        {"AXIS scaleX=0;", 1e-12},
        {"AXIS scaleX=-0.0000000000001;", 1e-12},
        // Values left by an earlier AXIS hold; a branch gives the defaults back.
        {"[ AXIS scaleX=4; ] AXIS;", 1},
    };
    for (const Row& row : rows)
    {
        const planttest::Translation run = Translate(row.body);
        // The tolerance is relative, because a fixed 1e-6 would accept zero where 1e-12 is
        // expected.
        EXPECT_NEAR(run.plant->state.axes.x.x, row.scaleX, row.scaleX * 1e-6) << row.body;
    }
}

TEST(PlantFrame, ForceBendsTheFrameTowardTheFieldByItsStrength)
{
    struct Row
    {
        // The turns fit strength / (1 + strength) of the angle to the field. Against a field at 90
        // degrees, strength 1 gives half, 45 degrees, and strength 3 gives three quarters, 67.5
        // degrees. A negative strength turns away by the same amount.
        const char* body;
        Vector3D x;
    } const rows[] = {
        {"FORCE dirZ=-1, strength=1;", {std::cos(kPi / 4), 0, -std::sin(kPi / 4)}},
        {"FORCE dirZ=-1, strength=3;", {std::cos(3 * kPi / 8), 0, -std::sin(3 * kPi / 8)}},
        {"FORCE dirZ=-1, strength=-1;", {std::cos(kPi / 4), 0, std::sin(kPi / 4)}},
        // On the vertical axis only dirZ acts.
        {"FORCE fieldType=1, dirX=5, dirY=5, dirZ=0, strength=1;", {1, 0, 0}},
        {"FORCE fieldType=1, dirX=5, dirZ=1, strength=1;",
         {std::cos(kPi / 4), 0, std::sin(kPi / 4)}},
        {"FORCE;", {1, 0, 0}},
        // Opposite to X: turned half-way about Y, never scaled.
        {"FORCE dirX=-1, strength=1;", {0, 0, 1}},
    };
    for (const Row& row : rows)
    {
        const planttest::Translation run = Translate(row.body);
        ExpectNear(run.plant->state.axes.x, row.x, row.body);
        // Bending must turn the frame without stretching it, so Y keeps length 1.
        EXPECT_NEAR(run.plant->state.axes.y.length(), 1, 1e-9) << row.body;
    }
}

TEST(PlantFrame, BackMaterialNeedsAShadedCellBeforeIt)
{
    // Three uses are tried: straight after a stump, first inside a branch, and after a jump. The
    // first one alone may take effect, and the other two pass without a message.
    const planttest::Translation run = Translate(
        "STUMP; BACK_MATERIAL file=\"m.rsc\", resource=\"Back\"; [ BACK_MATERIAL file=\"m.rsc\", "
        "resource=\"Other\"; LINE; ] JUMP; BACK_MATERIAL file=\"m.rsc\", resource=\"Other\";");
    const auto cells = Cells(*run.plant);
    // The four cells are the stump, the joint holding the branch, the line inside it, and the
    // jump.
    ASSERT_EQ(cells.size(), 4u);
    // Still 0 means that the command inside the bracket did not reach back to the stump. The
    // line's -1 shows the same for the command after the jump.
    EXPECT_EQ(static_cast<ShadedCell*>(cells[0].cell)->backMaterial, 0);
    EXPECT_EQ(static_cast<ShadedCell*>(cells[2].cell)->backMaterial, -1);
    EXPECT_TRUE(run.messages.empty());
}

TEST(PlantFrame, InvalidMaterialIndicesKeepTheirMessagesAndRegisterNothing)
{
    const planttest::Translation run =
        Translate("MATERIAL file=7; MATERIAL file=\"a.rsc\", resource=9; MATERIAL file=7; STUMP;");
    // The repeated file=7 adds no second message, and the list keeps the order of first
    // occurrence.
    ASSERT_EQ(run.messages.size(), 2u);
    EXPECT_EQ(run.messages[0], "Invalid material file index: 7 ");
    EXPECT_EQ(run.messages[1], "Invalid material resource index: 9 ");
    // -1 stands for no material: neither the bad file nor the good file with a bad resource gave
    // the stump an index.
    EXPECT_EQ(Cells(*run.plant).at(0).cell->data.material, -1);
}
} // namespace
