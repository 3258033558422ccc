// The invariant checks: active here whatever the build, so that a broken
// one is seen to name its place and operands; the preconditions that say
// and return; the errors that name a field and its value; the hooks of the
// seams between rooms.
#define MRV_CHECKS 1
#include "base/Check.h"
#include "base/Geometry.h"
#include "base/InstalledHook.h"
#include "platform/standalone/FieldError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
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

TEST(ChecksDeathTest, ABrokenRangeCheckNamesTheValueAndTheRange)
{
    const auto past = []
    {
        const long first = 0, end = 320, column = 320;
        MRV_CHECK_IN(column, first, end);
    };
    EXPECT_DEATH(past(), "check failed: column in \\[first, end\\) \\(320 vs \\[0, 320\\)\\)");
    int evaluated = 0;
    MRV_CHECK_IN(++evaluated, 0, 2);
    EXPECT_EQ(evaluated, 1);
}

namespace
{
// The functions of a boundary: each refuses what its precondition does not
// hold, says so and returns.
int gReached = 0;
void Void(bool holds)
{
    MRV_ENSURE(holds);
    ++gReached;
}
const char* Pointer(int index, int count)
{
    MRV_ENSURE_LT(index, count, nullptr);
    ++gReached;
    return "item";
}
bool Equal(int a, int b)
{
    MRV_ENSURE_EQ(a, b, false);
    ++gReached;
    return true;
}
} // namespace

// A refused precondition returns what follows it, says where, what and
// the operands, and counts; one that holds goes on in silence.
TEST(Ensure, ARefusedPreconditionSaysWhatAndReturnsWithoutEndingTheProgram)
{
    const struct
    {
        const char* name;
        std::function<bool()> call; // true when the function went on
        const char* said;           // nothing when it holds
    } cases[] = {
        {"void, holding",
         []
         {
             Void(true);
             return true;
         },
         ""},
        {"void, refused",
         []
         {
             Void(false);
             return false;
         },
         "refused: holds\n"},
        {"pointer, holding", [] { return Pointer(1, 2) != nullptr; }, ""},
        {"pointer, refused", [] { return Pointer(2, 2) != nullptr; },
         "refused: index < count (2 vs 2)\n"},
        {"value, refused", [] { return Equal(3, 4); }, "refused: a == b (3 vs 4)\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        gReached = 0;
        const long before = mrvcheck::RefusedCount();
        testing::internal::CaptureStderr();
        const bool went_on = c.call();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(went_on, gReached == 1);
        if (*c.said)
        {
            EXPECT_EQ(gReached, 0);
            EXPECT_EQ(mrvcheck::RefusedCount(), before + 1);
            EXPECT_NE(said.find("CheckTests.cpp:"), std::string::npos) << said;
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        }
        else
        {
            EXPECT_EQ(gReached, 1);
            EXPECT_EQ(said, "");
            EXPECT_EQ(mrvcheck::RefusedCount(), before);
        }
    }
}

// An error of our own names the field and the value found, each kind of
// value as a reader would want it.
TEST(FieldErrors, NameTheFieldAndTheValueFound)
{
    enum class Kind : uint8_t
    {
        Seven = 7
    };
    const struct
    {
        std::string made, expected;
    } cases[] = {
        {mrv::FieldError("CMessageArchive", "count", 70000u, "does not fit the message"),
         "CMessageArchive: count 70000 does not fit the message"},
        {mrv::FieldError("The scene window's layout", "version", uint8_t(9), "is unknown."),
         "The scene window's layout: version 9 is unknown."},
        {mrv::FieldError("", "depth", -2.5f, "is below 0"), "depth -2.5 is below 0"},
        {mrv::FieldError("Road", "kind", Kind::Seven, ""), "Road: kind 7"},
        {mrv::FieldError("Plant", "class", "Cell", "is not a branch"),
         "Plant: class \"Cell\" is not a branch"},
        {mrv::FieldError("Camera", "locked", true, "in a version without locks"),
         "Camera: locked true in a version without locks"},
        {mrv::FieldError("WaterFall2", "frame rate", 1e40, "is out of range"),
         "WaterFall2: frame rate 1e+40 is out of range"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.made, c.expected);
}

namespace
{
struct Answers : GInstalledHook<Answers>
{
    virtual int answer() = 0;
};
struct FortyTwo : Answers
{
    int answer() override { return 42; }
};
using Finder = int (*)();
using FinderHook = GHook<Finder, struct FinderSeam>;
using OtherFinderHook = GHook<Finder, struct OtherSeam>;
using Windows = GHook<const char*, struct WindowSeam, 3>;
} // namespace

// Every form of a seam is one hook: null until installed, the value it
// replaces answered, a slot per key, seams of one type kept apart by tag.
TEST(Hooks, EachSeamHoldsWhatTheHigherRoomInstalledAndAnswersWhatItReplaced)
{
    EXPECT_EQ(Answers::Get(), nullptr);
    FortyTwo answers;
    EXPECT_EQ(Answers::Install(&answers), nullptr);
    EXPECT_EQ(Answers::Get()->answer(), 42);
    EXPECT_EQ(Answers::Install(nullptr), &answers);

    EXPECT_EQ(FinderHook::Install([] { return 7; }), nullptr);
    EXPECT_EQ(FinderHook::Get()(), 7);
    EXPECT_EQ(OtherFinderHook::Get(), nullptr);
    FinderHook::Install(nullptr);

    EXPECT_EQ(Windows::Install(1, "tracks"), nullptr);
    EXPECT_EQ(Windows::Install(3, "beyond"), nullptr); // out of range: nothing
    EXPECT_EQ(Windows::Get(0), nullptr);
    EXPECT_STREQ(Windows::Get(1), "tracks");
    EXPECT_EQ(Windows::Get(3), nullptr);
    EXPECT_STREQ(Windows::Install(1, nullptr), "tracks");
}
