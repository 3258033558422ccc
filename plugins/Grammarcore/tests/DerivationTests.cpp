// Deriving grammars built in code: rules, branches, loops, choices, the
// recursion limits, seeds, Escape and threads.
#include "plugins/Grammarcore/tests/GrammarTestSupport.h"

#include "image/GTools.h"
#include "math/Math.h"
#include "platform/kernel.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>

namespace
{
using B = GrammarBuilder;

// The commands are a member of the fixture so that they exist before a test body makes its
// GrammarBuilder, whose constructor collects them.
class LsysDerivation : public ::testing::Test
{
protected:
    TestCommands commands;
};

TEST_F(LsysDerivation, TheFirstRuleWhoseConditionHoldsIsExpanded)
{
    B b;
    // A's first rule has the condition 0 and is passed over, so the ALWAYS rule after it gives EB.
    // N has a single rule with the condition 0.5, which doesn't count as holding either: N expands
    // to nothing, and no EA appears.
    b.member("A", {{"x", 0}});
    b.rule("A", B::num(0), b.text({b.call("EA")}));
    b.rule("A", nullptr, b.text({b.call("EB")}));
    b.member("N");
    b.rule("N", B::num(0.5f), b.text({b.call("EA")}));
    b.axiom(b.text({b.call("A"), b.call("N"), b.call("DRAW")}));
    EXPECT_EQ(b.derive(), "EB\nDRAW\n");
}

TEST_F(LsysDerivation, RecursionIsBoundedPerRule)
{
    // With a limit of n each A of the axiom makes a full binary tree of n levels, one DRAW per
    // node: 2 * (2^n - 1) in all, so 0, 2, 6 and 14.
    struct
    {
        long limit;
        long draws;
    } cases[] = {{0, 0}, {1, 2}, {2, 6}, {3, 14}};
    for (const auto& c : cases)
    {
        // A: DRAW [A] [A], twice from the axiom: each branch counts its own
        // open expansions, so every A makes a full tree of the limit's depth.
        B b;
        b.member("A");
        b.rule("A", nullptr,
               b.text({b.call("DRAW"), b.text({b.call("A")}), b.text({b.call("A")})}));
        b.axiom(b.text({b.call("A"), b.call("A")}));
        // Set before derive() and put back at the end of each round, so that no limit leaks into
        // the next case or another test.
        RecursionLimit limit(c.limit);
        b.derive();
        EXPECT_EQ(b.translator().count("DRAW"), c.draws) << c.limit;
        // Stopping at the per-rule limit is ordinary and doesn't count as reaching the cap.
        EXPECT_FALSE(b.grammar().capReached());
    }
}

TEST_F(LsysDerivation, BranchesRestoreMembersButNotCommands)
{
    B b;
    // The default of 1 is what x returns to once the branch that called A(5) is closed.
    b.member("A", {{"x", 1}});
    b.rule("A", nullptr, b.text({b.call("EMIT", {b.var("A", "x")})}));
    b.axiom(b.text({b.text({b.call("A", {B::num(5)}), b.call("EMIT", {B::num(9), B::num(3)})}),
                    b.call("EMIT", {b.var("A", "x")})}));
    // After the branch A's x is 1 again; EMIT's w keeps the 3 set inside.
    EXPECT_EQ(b.derive(), "[\nEMIT 5 0\nEMIT 9 3\n]\nEMIT 1 3\n");
}

TEST_F(LsysDerivation, LoopsAndChoices)
{
    B b;
    Grammar& g = b.grammar();
    Text* counted = b.text({});
    // The bounds lose their fractions: 1.7 to 3.9 runs for 1, 2 and 3.
    Sequence* loop = new Sequence("i", B::num(1.7f), B::num(3.9f), counted, &g);
    // The body is filled only after the loop exists, because the LocalVariable that reads i needs
    // a pointer to its loop.
    counted->insert(b.call("EMIT", {new LocalVariable(0, loop, &g), B::num(0)}));
    Sequence* never = new Sequence("j", B::num(3), B::num(1), b.text({b.call("EA")}), &g);
    // WHILE and IF treat a negative condition differently: -1 lets the WHILE run no round, while
    // the IF below takes its first text, L. Only the 0 of the last IF leads to the second text, R.
    WhileDoSequence* whileNegative = new WhileDoSequence(B::num(-1), b.text({b.call("EA")}), &g);
    OperatorIF* ifNegative =
        new OperatorIF(B::num(-1), b.text({b.call("L")}), b.text({b.call("R")}), &g);
    OperatorIF* ifZero =
        new OperatorIF(B::num(0), b.text({b.call("L")}), b.text({b.call("R")}), &g);
    b.axiom(b.text({loop, never, whileNegative, ifNegative, ifZero}));
    EXPECT_EQ(b.derive(), "EMIT 1 0\nEMIT 2 0\nEMIT 3 0\nL\nR\n");
}

TEST_F(LsysDerivation, ASeedReseedsAndRenames)
{
    auto emitted = [](float seed, std::string* label)
    {
        B b;
        b.grammar().object_name = "A";
        b.grammar().newSlot("seed", seed);
        b.axiom(b.text({b.call("EMIT", {new RealRandom(B::num(0), B::num(1)), B::num(0)}),
                        b.call("EMIT", {new RealRandom(B::num(0), B::num(1)), B::num(0)})}));
        std::string trace = b.derive();
        // The trace is taken from the first derivation. The second one is there for the name,
        // which gains the seed each time: A, then A_12, then A_12_12.
        if (label)
        {
            b.derive();
            *label = b.grammar().object_name.c_str();
        }
        return trace;
    };
    std::string label;
    const std::string first = emitted(12, &label);
    EXPECT_EQ(label, "A_12_12");
    EXPECT_EQ(emitted(12, nullptr), first);
    EXPECT_NE(emitted(13, nullptr), first);

    // The first value is the generator's first draw after seeding with 12.
    Math::SetRand(12);
    // RANDOM(0, 1) is expected to give the bare draw narrowed to float, so the double from
    // Math::Rand() is narrowed the same way before printing.
    char expected[64];
    std::snprintf(expected, sizeof expected, "EMIT %.9g 0\n", double(float(Math::Rand())));
    EXPECT_EQ(first.substr(0, first.find('\n') + 1), expected);
    // The calling thread's generator goes on from where the derivation left it.
    B b;
    b.grammar().newSlot("seed", 12);
    b.axiom(b.text({b.call("EMIT", {new RealRandom(B::num(0), B::num(1)), B::num(0)})}));
    b.derive();
    // The second draw after seeding with 12 is kept in next. The derivation then seeds with 12
    // again and makes one draw itself, so the following draw on this thread has to be that second
    // one.
    Math::SetRand(12);
    Math::Rand();
    const double next = Math::Rand();
    b.derive();
    EXPECT_EQ(Math::Rand(), next);
}

TEST_F(LsysDerivation, NoiseReseedsTheGenerator)
{
    B b;
    // Built by hand because call() makes a plain Symbol, while reseeding is the work of
    // RandomSeed.
    Symbol* noise = new RandomSeed(b.grammar().get_by_name("NOISE"));
    noise->at_put(0, B::num(12));
    b.axiom(b.text({noise, b.call("EMIT", {new RealRandom(B::num(0), B::num(1)), B::num(0)})}));
    const std::string trace = b.derive();
    Math::SetRand(12);
    char expected[64];
    std::snprintf(expected, sizeof expected, "EMIT %.9g 0\n", double(float(Math::Rand())));
    EXPECT_EQ(trace, expected);
}

/// A Koch curve in the depth-parameter form: each F(d-1) but the last in
/// a branch of its own, so that d comes back after it.
void Koch(B& b, float depth)
{
    b.member("F", {{"d", 0}});
    // Makes a new expression at each use, so that no two occurrences hold the same argument
    // object.
    auto less = [&] { return B::minus(b.var("F", "d"), B::num(1)); };
    b.rule("F", B::compare(b.var("F", "d"), Comparison::Greater, B::num(0)),
           b.text({b.text({b.call("F", {less()})}), b.call("L"), b.text({b.call("F", {less()})}),
                   b.call("R"), b.text({b.call("F", {less()})}), b.call("R"),
                   b.text({b.call("F", {less()})}), b.call("L"), b.call("F", {less()})}));
    // Has to come after the conditional rule: the first rule that holds wins, and this one holds
    // for every d.
    b.rule("F", nullptr, b.text({b.call("DRAW")}));
    b.axiom(b.text({b.call("F", {B::num(depth)})}));
}

TEST_F(LsysDerivation, KochCurveDrawsFiveToTheDepth)
{
    for (int depth = 0; depth <= 4; ++depth)
    {
        B b;
        Koch(b, float(depth));
        b.derive();
        // Each expansion with d > 0 replaces one F by five and adds two L's. Depth 2 has 1 + 5 = 6
        // expansions, so 25 DRAWs and 12 L's, which is (25 - 1) / 2.
        EXPECT_EQ(b.translator().count("DRAW"), std::lround(std::pow(5, depth))) << depth;
        EXPECT_EQ(b.translator().count("L"), (std::lround(std::pow(5, depth)) - 1) / 2) << depth;
    }
}

TEST_F(LsysDerivation, EndlessRecursionMeetsTheCap)
{
    B b;
    b.member("A");
    b.rule("A", nullptr, b.text({b.call("A")}));
    b.axiom(b.text({b.call("A"), b.call("DRAW")}));
    // Only the endless A is cut short; the derivation goes on to the DRAW after it, and
    // capReached() tells that something was cut.
    EXPECT_EQ(b.derive(), "DRAW\n");
    EXPECT_TRUE(b.grammar().capReached());
}

TEST_F(LsysDerivation, NegativeLimitMeansNoPerRuleLimit)
{
    // A(n): n < 5000 -> EA A(n + 1)
    RecursionLimit limit(-1);
    B b;
    b.member("A", {{"n", 0}});
    Expression* next = new Expression;
    *next += *b.var("A", "n");
    *next += *B::num(1);
    b.rule("A", B::compare(b.var("A", "n"), Comparison::Less, B::num(5000)),
           b.text({b.call("EA"), b.call("A", {next})}));
    b.axiom(b.text({b.call("A", {B::num(0)})}));
    b.derive();
    // EA is recorded for n = 0 to 4999; A(5000) finds no rule that holds and ends the chain. Five
    // thousand nested expansions therefore stay below the cap.
    EXPECT_EQ(b.translator().count("EA"), 5000);
    EXPECT_FALSE(b.grammar().capReached());
}

/// Posts Escape to the main thread's queue once it has recorded a number
/// of lines: the loop is running by then.
class EscapeAfter : public RecordingTranslator
{
public:
    void record(const std::string& line) override
    {
        RecordingTranslator::record(line);
        // The base class has already added the line, so the test is true at the 200th line and at
        // no other: the key is posted once.
        if (lines.size() != after)
            return;
        MSG escape{};
        escape.message = WM_KEYDOWN;
        escape.wParam = VK_ESCAPE;
        MrvPostInputMessage(mainThread, &escape);
    }
    DWORD mainThread = 0;
    size_t after = 200;
};

// The callback given to GTools captures nothing, so it reads the thread's id from here.
std::atomic<DWORD> gMainThread{0};

// The same fixture under another suite name, which lets the threaded test be filtered by itself.
class LsysDerivationThreads : public LsysDerivation
{
};

TEST_F(LsysDerivation, EscapeStopsLoopsThatExpandNoRule)
{
    gMainThread = GetCurrentThreadId();
    auto previous = GTools::SetMainWindowThreadFunction([]() -> DWORD { return gMainThread; });
    for (int loop = 0; loop < 2; ++loop)
    {
        // The interrupt flag is still set after the first round; without the reset the second loop
        // would start out already interrupted.
        GTools::ResetInterrupt();
        B b;
        Grammar& g = b.grammar();
        b.member("C", {{"x", 0}});
        Text* body = b.text({});
        Symbol* item = nullptr;
        if (loop == 0)
        {
            // WHILE 1: x = x + 1, EMIT x
            Expression* plusOne = new Expression;
            *plusOne += *b.var("C", "x");
            *plusOne += *B::num(1);
            body->insert(new AssignmentOperator(g.get_by_name("C"), 0, plusOne));
            body->insert(b.call("EMIT", {b.var("C", "x"), B::num(0)}));
            item = new WhileDoSequence(B::num(1), body, &g);
        }
        else
        {
            // FOR i = 1 TO 1e20 (2^31 rounds): EMIT i
            Sequence* endless = new Sequence("i", B::num(1), B::num(1e20f), body, &g);
            body->insert(b.call("EMIT", {new LocalVariable(0, endless, &g), B::num(0)}));
            item = endless;
        }
        b.axiom(b.text({item}));
        // Takes the place of the builder's own recorder, so g.derive() is called directly:
        // b.derive() would return the trace of the recorder that is no longer attached.
        EscapeAfter translator;
        translator.mainThread = gMainThread;
        g.translator = &translator;
        g.derive();

        EXPECT_TRUE(GTools::GetFlag()) << loop;
        // At least the 200 lines before the key must be there. The upper bound lies far below the
        // 2^31 rounds of the FOR loop and leaves room for lines recorded before the key is
        // noticed.
        EXPECT_GE(translator.lines.size(), translator.after) << loop;
        EXPECT_LT(translator.lines.size(), 100000000u) << loop;
    }
    GTools::ResetInterrupt();
    GTools::SetMainWindowThreadFunction(previous);
}

TEST_F(LsysDerivationThreads, TwoGrammarsOnTwoThreads)
{
    auto run = [](float seed)
    {
        B b;
        b.grammar().newSlot("seed", seed);
        Koch(b, 3);
        // Rule 1 is Koch's DRAW rule, the second one added. At depth 3 it runs 125 times, so the
        // random numbers are drawn all through the derivation and a generator shared between the
        // threads would be likely to show.
        b.grammar().rules->at(1)->body->insert(
            b.call("EMIT", {new RealRandom(B::num(0), B::num(1)), B::num(seed)}));
        return b.derive();
    };
    // The traces made alone, one after the other, are the reference. Both threads are joined
    // before their strings are read.
    const std::string alone1 = run(1), alone2 = run(2);
    std::string together1, together2;
    std::thread t1([&] { together1 = run(1); });
    std::thread t2([&] { together2 = run(2); });
    t1.join();
    t2.join();
    EXPECT_EQ(together1, alone1);
    EXPECT_EQ(together2, alone2);
    EXPECT_NE(alone1, alone2);
}
} // namespace
