// Values: the built-in functions, truth, simplification, the string
// functions and functions added by name.
#include "plugins/Grammarcore/Scanning.h"
#include "plugins/Grammarcore/Values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The function, sum or list that receives the constant takes ownership of it, so one constant must
// not be given to two of them.
Real* C(float v)
{
    return new RealConst(v);
}

const float kPi = 3.14159265358979f;

struct ValueCase
{
    const char* what;
    std::unique_ptr<Real> value;
    float expected;
};

TEST(LsysValues, BuiltInFunctions)
{
    // Arguments outside a function's domain give 0 instead of NaN or infinity, as for SQRT(-4),
    // LN(0) and COTAN(0). STEP counts its edge as passed, and PULSE includes both of its ends.
    // SMOOTH_STEP is 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625, or 5/32.
    ValueCase cases[] = {
        {"SQRT(-4)", std::make_unique<RealSqrt>(C(-4)), 0},
        {"SQRT(9)", std::make_unique<RealSqrt>(C(9)), 3},
        {"LN(0)", std::make_unique<RealLn>(C(0)), 0},
        {"ASIN(1.5)", std::make_unique<RealArcSinus>(C(1.5f)), 0},
        {"ACOS(-2)", std::make_unique<RealArcCosinus>(C(-2)), 0},
        {"COTAN(0)", std::make_unique<RealCotangens>(C(0)), 0},
        {"SIN(PI/2)", std::make_unique<RealSinus>(C(kPi / 2)), 1},
        {"INT(-2.7)", std::make_unique<RealInt>(C(-2.7f)), -2},
        {"SIGN(-3)", std::make_unique<RealSign>(C(-3)), -1},
        {"SIGN(0)", std::make_unique<RealSign>(C(0)), 0},
        {"MAX(-0, 0) is the second", std::make_unique<RealMax>(C(-0.0f), C(0.0f)), 0.0f},
        {"STEP(2, 2)", std::make_unique<RealStep>(C(2), C(2)), 1},
        {"STEP(2, 1.9)", std::make_unique<RealStep>(C(2), C(1.9f)), 0},
        {"PULSE(1, 2, 1)", std::make_unique<RealPulse>(C(1), C(2), C(1)), 1},
        {"PULSE(1, 2, 2)", std::make_unique<RealPulse>(C(1), C(2), C(2)), 1},
        {"PULSE(1, 2, 2.5)", std::make_unique<RealPulse>(C(1), C(2), C(2.5f)), 0},
        {"SMOOTH_STEP(0, 1, 0.25)", std::make_unique<RealSmoothStep>(C(0), C(1), C(0.25f)),
         5.0f / 32},
        {"SMOOTH_STEP(0, 1, 0.5)", std::make_unique<RealSmoothStep>(C(0), C(1), C(0.5f)), 0.5f},
        {"LINEAR_STEP(2, 4, 3)", std::make_unique<RealLinearStep>(C(2), C(4), C(3)), 0.5f},
        {"LINEAR_STEP(2, 4, 1)", std::make_unique<RealLinearStep>(C(2), C(4), C(1)), 0},
        {"LINEAR_STEP(2, 4, 9)", std::make_unique<RealLinearStep>(C(2), C(4), C(9)), 1},
    };
    // A comparison by distance cannot tell -0 from 0, so the MAX(-0, 0) row passes whichever
    // argument comes back; the signbit checks below decide it.
    for (ValueCase& c : cases)
        EXPECT_NEAR(c.value->value(), c.expected, 1e-6f) << c.what;

    // Of equal values MAX and MIN give the second: their signs tell.
    EXPECT_TRUE(std::signbit(RealMax(C(0.0f), C(-0.0f)).value()));
    EXPECT_FALSE(std::signbit(RealMin(C(-0.0f), C(0.0f)).value()));
}

// The value is first cut to a whole number, then only its lowest 8 bits count. 0.5 becomes 0 and
// is false; 256 is 0x100 with a low byte of 0, so it is false too, while 257 is 0x101 and true. -1
// has all its bits set.
TEST(LsysValues, TruthReadsTheLowByteOfTheWholeNumber)
{
    struct
    {
        float value;
        bool truth;
    } cases[] = {{0.5f, false}, {256, false}, {1.7f, true}, {-1, true}, {0, false}, {257, true}};
    for (const auto& c : cases)
        EXPECT_EQ(RealConst(c.value).booleanValue(), c.truth) << c.value;
}

TEST(LsysValues, WholeNumbersAreTruncatedSafely)
{
    // NaN gives 0, and values beyond the 32-bit range stop at its ends, where a plain cast would
    // be undefined.
    EXPECT_EQ(LSys::Truncate(NAN), 0);
    EXPECT_EQ(LSys::Truncate(1e20f), 2147483647L);
    // Written as a subtraction because 2147483648 does not fit a 32-bit long.
    EXPECT_EQ(LSys::Truncate(-1e20f), -2147483647L - 1);
    EXPECT_EQ(LSys::Truncate(-2.7f), -2);
    EXPECT_EQ(LSys::Truncate(INFINITY), 2147483647L);
}

TEST(LsysValues, SumsProductsAndSimplification)
{
    Expression* single = new Expression;
    Real* term = C(4);
    *single += *term;
    // A sum of one term is replaced by the term itself, the same object and not a copy. The caller
    // then owns the result in place of the sum, so only the result is deleted.
    Real* simpler = single->simplify();
    EXPECT_EQ(simpler, term);
    delete simpler;

    Expression sum;
    sum += *C(5);
    sum -= *C(2);
    sum += *C(1);
    EXPECT_EQ(sum.value(), 4);
    Product product;
    product *= *C(6);
    product /= *C(4);
    EXPECT_EQ(product.value(), 1.5f);
    Product byZero;
    byZero *= *C(1);
    // Division by zero is not caught: the infinity goes on to whatever uses the product.
    byZero /= *C(0);
    EXPECT_TRUE(std::isinf(byZero.value()));
}

TEST(LsysValues, AnInvalidComparisonClearsTheFlagOfItsThreadOnly)
{
    // The flag outlives a test, so it is set here rather than taken as found.
    LSys::SetEvaluationOk(true);
    // 9 is no comparison kind. Evaluating it gives 0 and clears the flag, and from then on the sum
    // answers 1 without adding its terms.
    Comparison bad(C(1), C(1), 9);
    EXPECT_EQ(bad.value(), 0);
    EXPECT_FALSE(LSys::EvaluationOk());
    Expression sum;
    sum += *C(5);
    EXPECT_EQ(sum.value(), 1); // the neutral answer
    bool elsewhere = false;
    // A new thread starts with its own flag set. The join comes before elsewhere is read, so the
    // two threads do not race for it.
    std::thread([&] { elsewhere = LSys::EvaluationOk(); }).join();
    EXPECT_TRUE(elsewhere);
    // Later tests on this thread would get neutral answers if the flag stayed cleared.
    LSys::SetEvaluationOk(true);
    EXPECT_EQ(sum.value(), 5);
}

RealSuite* Args(std::initializer_list<float> values)
{
    RealSuite* list = new RealSuite;
    for (float v : values)
        list->insert(C(v));
    return list;
}

TEST(LsysValues, ConcatenationAppendsOnce)
{
    GStringSuite strings;
    strings.insert(new GString("ab"));
    // The arguments are positions in the string table, not text: 0 and 0 join "ab" with itself.
    // The result is the position of the joined string, and a second evaluation gives the same
    // position without adding another string.
    Concatenation twice(&strings, Args({0, 0}));
    EXPECT_EQ(twice.value(), 1);
    EXPECT_EQ(twice.value(), 1);
    EXPECT_EQ(strings.getCount(), 2);
    EXPECT_STREQ(strings.at(1)->c_str(), "abab");
    // Position 7 does not exist, and one bad position makes the whole result -1.
    Concatenation invalid(&strings, Args({0, 7}));
    EXPECT_EQ(invalid.value(), -1);
    Concatenation noTable(nullptr, Args({0}));
    EXPECT_EQ(noTable.value(), -1);
}

TEST(LsysValues, FormatPieces)
{
    // A conversion without a value ends the text there, as after "b=". A value left over without a
    // conversion gives "~". Only the d and f conversions are accepted, and d cuts 7.9 to 7. The #
    // flag is refused for d, where C leaves it undefined, but allowed for f.
    struct
    {
        const char* format;
        std::vector<float> values;
        const char* expected;
    } cases[] = {
        {"a=%f b=%f", {1.5f}, "a=1.500000 b="},
        {"x=%.1f", {2, 3}, "x=2.0~"},
        {"%d items", {7.9f}, "7 items"},
        {"%5.2f|%-4d|", {3.14159f, 2}, " 3.14|2   |"},
        {"%s", {1}, "~"},
        {"%n", {1}, "~"},
        {"%x", {1}, "~"},
        {"%#d", {1}, "~"},
        {"%-#5d|", {1}, "~"},
        {"%#.1f", {1}, "1.0"},
        {"no conversion", {1}, "~"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(StringFormat::Format(c.format, c.values.data(), long(c.values.size())).c_str(),
                     c.expected)
            << c.format;
}

TEST(LsysValues, HostileFormatsStayInTheirBuffer)
{
    for (const char* format :
         {"%500f", "%.400f", "%99999999d", "%0999.999f", "%-+ #0-+ #0300d", "%-+ 0-+ 0300d"})
    {
        // Near the largest float, so %f alone needs 39 digits before the point, on top of the
        // widths and precisions asked for.
        const float big = 3.0e38f;
        const GString text = StringFormat::Format(format, &big, 1);
        EXPECT_LT(text.length(), 512u) << format;
        EXPECT_FALSE(text.isEmpty()) << format;
    }
    const std::string longText(2000, 'a');
    const float one = 1;
    // The result is cut at 511 characters, which with the terminator makes 512.
    EXPECT_EQ(StringFormat::Format((longText + "%f").c_str(), &one, 1).length(), 511u);
}

TEST(LsysValues, FormatThroughTheTable)
{
    GStringSuite strings;
    strings.insert(new GString("v=%d"));
    // The first argument is the position of the format and the rest are its values. Without values
    // the format's own position comes back, and "%d" stays unexpanded.
    StringFormat one(&strings, Args({0}));
    EXPECT_EQ(one.value(), 0);
    StringFormat format(&strings, Args({0, 12}));
    EXPECT_EQ(format.value(), 1);
    EXPECT_STREQ(strings.at(1)->c_str(), "v=12");
    EXPECT_EQ(format.value(), 1);
    StringFormat invalid(&strings, Args({5, 1}));
    EXPECT_EQ(invalid.value(), -1);
}

/// A function added by name: twice its argument.
class GcTwice : public AppSpecificFunction
{
public:
    // value() reads argument 0 without checking the count, so it relies on callers supplying as
    // many arguments as the arity says.
    GcTwice() { arity = 1; }
    float value() override { return 2 * arguments->valueAt(0); }
    G_DECLARE_META()
};
LSYS_IMPLEMENT_FUNCTION(GcTwice, "TWICE", nullptr)

TEST(LsysValues, FunctionsAddedByName)
{
    EXPECT_TRUE(AppSpecificFunction::exists("TWICE"));
    EXPECT_FALSE(AppSpecificFunction::exists("THRICE"));
    EXPECT_EQ(AppSpecificFunction::build("THRICE"), nullptr);
    std::unique_ptr<AppSpecificFunction> twice(AppSpecificFunction::build("TWICE"));
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice->get_arity(), 1);
    // build() returns the function with an empty argument list; the caller fills it before asking
    // for the value.
    twice->arguments->insert(C(21));
    EXPECT_EQ(static_cast<Real*>(twice.get())->value(), 42);
    EXPECT_NE(GMetaClass::FindByName("LSysFunction::AppSpecificFunction"), nullptr);
}
} // namespace
