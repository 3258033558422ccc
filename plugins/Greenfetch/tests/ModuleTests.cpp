// The engine module as plant scripts call it.
#include "plugins/Greenfetch/PlantEngine/PyPlantEngineCPP.h"
#include "plugins/Greenfetch/tests/PlantTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace planttest;

namespace
{
// Most tests run a small script through compileWithModel, which leaves its results on `model`, and
// read them back with modelFloats or modelString; the two generators are also driven directly from
// C++. Results are held against known sequences, quantiles or solved equations. The module's
// generator keeps its state between calls, so scripts seed it before drawing and the order of
// their lines matters. The last tests look at the error record that the engine keeps from one
// compile to the next.
constexpr double kTwoPow31 = 2147483648.0;

TEST(PlantRandom, StatesFromOneAreTheKnownSequence)
{
    const int32_t expected[] = {1297131554, 17103983, 1426780792};
    PlantRandom generator(1);
    // next() advances first and then returns the new state over 2^31, so the first draw from seed
    // 1 is 1297131554 / 2147483648, about 0.604. Hence state() is read after it.
    for (int32_t state : expected)
    {
        EXPECT_DOUBLE_EQ(generator.next(), state / kTwoPow31);
        EXPECT_EQ(generator.state(), state);
    }
    // The same through the module: seed, then draws in [0, 1).
    ASSERT_TRUE(compileWithModel("E.seed(1)\nmodel.r = E.random(3, 0.0, 1.0)\n"));
    // With bounds 0 and 1 the module's draws are the bare quotients, which allows comparison with
    // the same table.
    const std::vector<double> r = modelFloats("r");
    ASSERT_EQ(r.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(r[i], expected[i] / kTwoPow31);
}

TEST(PlantRandom, SampleGeneratorGivesTheClassicRandSequence)
{
    // The C library sequence of srand(1) that plant files were made with.
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    // These are whole numbers, unlike PlantRandom's fractions; Distrib below meets the first three
    // again as samples.
    SampleRandom generator(1);
    for (int value : expected)
        EXPECT_EQ(generator.next(), value);
}

TEST(EngineModule, Distrib)
{
    // The last argument is the seed, where -1 asks for the even spread instead of random samples.
    // distrib2 takes two factors for the count: 2 and 2.0 give four values.
    ASSERT_TRUE(compileWithModel("one = lambda x: 1.0\n"
                                 "model.even = E.distrib(4, one, -1)\n"
                                 "model.a = E.distrib(5, one, 3)\n"
                                 "model.b = E.distrib(5, one, 3)\n"
                                 "model.many = E.distrib(1000, one, 7)\n"
                                 "model.first = E.distrib(3, one, 1)\n"
                                 "model.zero = E.distrib(4, lambda x: 0.0, -1)\n"
                                 "model.spline = E.distrib(4, PE.Spline(((0, 2), (1, 2))), -1)\n"
                                 "model.counted = E.distrib(8 / 2, one, -1)\n"
                                 "model.fine = E.distrib2(2, 2.0, one, -1)\n"));
    const std::vector<double> even = modelFloats("even");
    // The middles of four equal shares, (i + 0.5) / 4: i = 0 gives 0.125 and i = 3 gives 0.875.
    const double quantiles[] = {0.125, 0.375, 0.625, 0.875};
    ASSERT_EQ(even.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(even[i], quantiles[i], 1e-6);
    EXPECT_EQ(modelFloats("a"), modelFloats("b"));
    const std::vector<double> many = modelFloats("many");
    ASSERT_EQ(many.size(), 1000u);
    // The mean of 1000 uniform samples strays by about 0.009, so 0.05 leaves ample room, and the
    // fixed seed makes every run the same.
    EXPECT_NEAR(std::accumulate(many.begin(), many.end(), 0.0) / 1000, 0.5, 0.05);
    // Seeded samples follow the classic sequence: u = rand() / 32767.
    const std::vector<double> first = modelFloats("first");
    // Under a constant curve a sample equals its draw: 18467 / 32767 is about 0.5636. It comes
    // before 6334 / 32767, about 0.1933, so the samples keep the order of the draws and are not
    // sorted.
    const int draws[] = {41, 18467, 6334};
    ASSERT_EQ(first.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(first[i], draws[i] / 32767.0, 1e-5);
    // A curve 0 everywhere spreads evenly, as a constant one; a PE.Spline is
    // evaluated natively; a count computed with / is read as an integer.
    for (const char* name : {"zero", "spline", "counted"})
    {
        // The spline is a constant 2 where `one` is a constant 1, and the result is the same: only
        // the curve's shape counts, not its height.
        const std::vector<double> v = modelFloats(name);
        ASSERT_EQ(v.size(), 4u) << name;
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(v[i], quantiles[i], 1e-6) << name;
    }
    const std::vector<double> fine = modelFloats("fine");
    ASSERT_EQ(fine.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(fine[i], quantiles[i], 1e-6);
}

TEST(EngineModule, RandomSeedAndRndobj)
{
    // rndobj keeps its state in o.seed. r2 differs from r1 although the script assigns nothing in
    // between, and setting the seed back to 5 repeats r1, which also shows that 5.0 and 5 start
    // the same sequence.
    ASSERT_TRUE(compileWithModel("E.seed(1)\n"
                                 "model.same = E.random(3, 2.0, 2.0)\n"
                                 "model.next = E.random(1, 0.0, 1.0)\n"
                                 "model.answer = E.seed(1.9)\n"
                                 "model.afterFloatSeed = E.random(1, 0.0, 1.0)\n"
                                 "class O: pass\n"
                                 "o = O()\n"
                                 "o.seed = 5.0\n"
                                 "model.r1 = E.rndobj(o, 3, 0.0, 1.0)\n"
                                 "model.r2 = E.rndobj(o, 3, 0.0, 1.0)\n"
                                 "o.seed = 5\n"
                                 "model.r3 = E.rndobj(o, 3, 0.0, 1.0)\n"
                                 "model.seedType = type(o.seed).__name__\n"));
    EXPECT_EQ(modelFloats("same"), (std::vector<double>{2, 2, 2}));
    // Equal bounds draw nothing: the next draw is the first state from 1.
    EXPECT_EQ(modelFloats("next"), (std::vector<double>{1297131554 / kTwoPow31}));
    // seed answers (None,); a float seed is truncated.
    {
        // Raw Python objects are touched only inside a Session. `answer` is declared after it and
        // so is released first, while the Session is still open.
        PlantEngine::Session session;
        PyObjectRef answer = modelAttribute("answer");
        ASSERT_TRUE(PyTuple_Check(answer.get()));
        ASSERT_EQ(PyTuple_Size(answer.get()), 1);
        // PyTuple_GetItem lends its reference, so there is nothing to release.
        EXPECT_EQ(PyTuple_GetItem(answer.get(), 0), Py_None);
    }
    EXPECT_EQ(modelFloats("afterFloatSeed"), (std::vector<double>{1297131554 / kTwoPow31}));
    EXPECT_NE(modelFloats("r1"), modelFloats("r2"));
    EXPECT_EQ(modelFloats("r1"), modelFloats("r3"));
    EXPECT_EQ(modelString("seedType"), "int");
}

TEST(EngineModule, Progon3)
{
    // The arguments are the size, the diagonal, the two neighbouring bands and the right-hand
    // side. The system is cyclic, the first and last unknowns being neighbours: in x3 each row
    // reads 4 + 1 + 1 = 6.
    ASSERT_TRUE(compileWithModel(
        "model.x3 = E.progon3(3, [4, 4, 4], [1, 1, 1], [1, 1, 1], [6, 6, 6])\n"
        "model.x4 = E.progon3(4, [4.0] * 4, [1.0] * 4, [1.0] * 4, [7.0, 8.0, 9.0, 10.0])\n"));
    const std::vector<double> x3 = modelFloats("x3");
    ASSERT_EQ(x3.size(), 3u);
    for (double x : x3)
        EXPECT_NEAR(x, 1.0, 1e-6);
    const std::vector<double> x4 = modelFloats("x4");
    // The first row checks as 4 * 0.91667 + 1.41667 + 1.91667 = 7, where the last term is the
    // wrapped neighbour.
    const double expected[] = {0.91667, 1.41667, 1.41667, 1.91667};
    ASSERT_EQ(x4.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(x4[i], expected[i], 1e-4);
}

TEST(EngineModule, BadArgumentsRaiseInPython)
{
    // Each failing call is caught by the script, which records the type.
    struct Case
    {
        const char* call;
        const char* type;
    };
    // A size or length that does not fit gives ValueError, an argument of the wrong type
    // TypeError. A seed too large, such as 2 ** 40, counts as a TypeError too.
    const Case cases[] = {
        {"E.progon3(1, [4], [1], [1], [6])", "ValueError"},
        {"E.progon3(3, [4, 4], [1, 1, 1], [1, 1, 1], [6, 6, 6])", "ValueError"},
        {"E.progon3(2, [4, 'x'], [1, 1], [1, 1], [6, 6])", "TypeError"},
        {"E.random('3', 0.0, 1.0)", "TypeError"},
        {"E.seed(2 ** 40)", "TypeError"},
        {"E.distrib(None, lambda x: 1.0, -1)", "TypeError"},
    };
    for (const Case& c : cases)
    {
        // The call is pasted into an indented try block, so it must fit on one line. The script
        // catches the exception, so the compile itself succeeds, and a call that raises nothing
        // leaves 'none' to be reported.
        ASSERT_TRUE(compileWithModel(std::string("try:\n    ") + c.call +
                                     "\n    model.t = 'none'\n"
                                     "except Exception as e:\n"
                                     "    model.t = type(e).__name__\n"))
            << c.call;
        EXPECT_EQ(modelString("t"), c.type) << c.call;
    }
}

TEST(EngineModule, InitParamsOfAnUnknownKeyGivesNone)
{
    // The record keeps the last error; an unknown part adds none.
    EXPECT_FALSE(compileWithModel("raise ValueError('before')\n"));
    ASSERT_TRUE(compileWithModel("model.answer = E.initParams('no such part', model)\n"
                                 "PE.insertPart(model, 'another')\n"));
    EXPECT_TRUE(modelNone("answer"));
    // The message from the first script is still there, so a compile that succeeds does not clear
    // the record.
    EXPECT_EQ(engine().getError()->message, "before");
}

TEST(EngineModule, CurveFailureInsideDistribIsRecordedWithItsPythonError)
{
    // The lambda fails only when distrib evaluates it, so the error arises in Python code called
    // from the engine. The record must hold both sides: the engine's place and the Python type.
    ASSERT_FALSE(compileWithModel("E.distrib(4, lambda x: 1 / 0, -1)\n"));
    const PlantError* e = engine().getError();
    EXPECT_EQ(e->engineFile, "PlantEngine/PlantEngineImpl");
    EXPECT_EQ(e->engineLine, 1333);
    EXPECT_EQ(e->type, "ZeroDivisionError");
    // The failed compile must also leave the engine back in its resting state.
    EXPECT_EQ(engine().state(), PlantEngine::State_None);
}
} // namespace
