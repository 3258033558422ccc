// Commands registered by keyword for grammar classes, and the translator
// base they act through.
#include "plugins/Grammarcore/tests/GrammarTestSupport.h"

#include "platform/module.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using TerminalB = GrammarBuilder;

// An empty position becomes an empty string instead of being skipped, so an index in the result is
// still the index in the grammar's name table.
std::vector<std::string> NamesOf(Grammar& g)
{
    std::vector<std::string> names;
    for (long i = 0; i < g.names->getCount(); ++i)
        names.push_back(g.names->at(i) ? g.names->at(i)->c_str() : "");
    return names;
}

TEST(LsysTerminals, CollectedInKeywordOrderAfterThePredefinedNames)
{
    // Declared before the builder and so destroyed after it: the registrations outlive the grammar
    // that was filled from them.
    TestCommands commands;
    TerminalB base;
    // TestCommands registers R, EMIT, DRAW, L, EB, EA in that order, so this list can come out
    // only if collecting sorts by keyword.
    EXPECT_EQ(NamesOf(base.grammar()),
              (std::vector<std::string>{"IMPORT", "NOISE", "DRAW", "EA", "EB", "EMIT", "L", "R"}));
    // Positions 0 and 1 are the predefined IMPORT and NOISE; the commands start at 2. A symbol's
    // id must equal its position, since names and symbols are both looked up by it.
    for (long i = 2; i < base.grammar().symbols->getCount(); ++i)
    {
        Symbol* terminal = base.grammar().symbols->at(i);
        ASSERT_NE(terminal->asTerminal(), nullptr);
        EXPECT_EQ(terminal->id, i);
        EXPECT_FALSE(terminal->restorable);
        EXPECT_EQ(terminal->asTerminal()->grammar, &base.grammar());
    }
    // A derived grammar class gets the commands of its base as well, and its own ED is sorted in
    // among them rather than appended.
    TerminalB derived(GcDerivedTestGrammar::gMetaClass_);
    EXPECT_EQ(NamesOf(derived.grammar()), (std::vector<std::string>{"IMPORT", "NOISE", "DRAW", "EA",
                                                                    "EB", "ED", "EMIT", "L", "R"}));
}

TEST(LsysTerminals, ARelatedRegistrationOfAKeywordIsRefused)
{
    TestCommands commands;
    // DRAW is already taken for GcTestGrammar. A grammar of the derived class would collect both
    // registrations under one keyword, so the second is refused. The next case is the same clash
    // from the other side, with the base class coming later.
    GTerminalRegistrator again("DRAW", &Terminal::gMetaClass_, &GcDerivedTestGrammar::gMetaClass_);
    EXPECT_FALSE(again.registered());
    GTerminalRegistrator unrelated("DRAW", &Terminal::gMetaClass_, &Grammar::gMetaClass_);
    EXPECT_FALSE(unrelated.registered()); // GcTestGrammar derives from Grammar
    GTerminalRegistrator fresh("ZZ", &Terminal::gMetaClass_, &GcDerivedTestGrammar::gMetaClass_);
    EXPECT_TRUE(fresh.registered());
}

TEST(LsysTerminals, OmittedParametersReadTheLastValueAlsoFromAnEndedBranch)
{
    TestCommands commands;
    TerminalB b;
    // The branch stores 4 and 2 in the declared EMIT, and closing it does not put the old values
    // back. The next call omits v, which reads 4, and sets w to 7; the last call omits both and
    // repeats 4 7.
    b.axiom(b.text({b.text({b.call("EMIT", {TerminalB::num(4), TerminalB::num(2)})}),
                    b.call("EMIT", {nullptr, TerminalB::num(7)}), b.call("EMIT")}));
    EXPECT_EQ(b.derive(), "[\nEMIT 4 2\n]\nEMIT 4 7\nEMIT 4 7\n");
}

TEST(LsysTerminals, BranchCallsNestAndPairUp)
{
    TestCommands commands;
    TerminalB b;
    // Each text inside another becomes a branch with its own pair of brackets, even an empty one,
    // while the outermost text gets none.
    b.axiom(b.text({b.call("EA"), b.text({b.call("L"), b.text({b.call("DRAW")}), b.call("R")}),
                    b.text({}), b.call("EB")}));
    EXPECT_EQ(b.derive(), "EA\n[\nL\n[\nDRAW\n]\nR\n]\n[\n]\nEB\n");
}

TEST(LsysTerminals, LoadingAPluginFillsAndEmptiesTheRegistry)
{
    // Holds only if the tests before this one took their registrations with them; a registrator
    // still alive would fail it.
    ASSERT_FALSE(GTerminalRegistrator::RegistryExists());
    HMODULE plugin = LoadLibraryA(mrvtest::BesideProgram("grammarcore_test_commands.gct").c_str());
    ASSERT_NE(plugin, nullptr);
    const auto registrations = GTerminalRegistrator::Registrations();
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_STREQ(registrations[0]->get_terminal_name(), "LOADED");
    {
        // The grammar lives in its own block so that it is gone before FreeLibrary. Its LOADED
        // terminal is of a class inside the plug-in, whose destructor cannot run once the module
        // is unloaded.
        Grammar g;
        Grammar::CollectTerminalsFor(&g);
        ASSERT_NE(g.get_by_name("LOADED"), nullptr);
        EXPECT_NE(g.get_by_name("LOADED")->asTerminal(), nullptr);
    }
    FreeLibrary(plugin);
    EXPECT_FALSE(GTerminalRegistrator::RegistryExists());
}

struct Level : TranslatorStackData
{
    explicit Level(int v) : value(v) {}
    int value;
};

TEST(LsysTranslator, StackPopsInReverse)
{
    LSystemTranslator translator;
    translator.stack_push(new Level(1));
    translator.stack_push(new Level(2));
    // stack_pop hands the entry over to the caller, who must delete it; on an empty stack it gives
    // null.
    std::unique_ptr<TranslatorStackData> second(translator.stack_pop());
    std::unique_ptr<TranslatorStackData> first(translator.stack_pop());
    EXPECT_EQ(static_cast<Level*>(second.get())->value, 2);
    EXPECT_EQ(static_cast<Level*>(first.get())->value, 1);
    EXPECT_EQ(translator.stack_pop(), nullptr);
    translator.stack_push(new Level(3)); // left for the destructor
}

TEST(LsysTranslator, AddStringFindsBeforeItAppends)
{
    GStringSuite strings;
    strings.insert(new GString("a"));
    LSystemTranslator translator;
    EXPECT_EQ(translator.add_string("a"), -1); // no table yet
    translator.strings = &strings;
    EXPECT_EQ(translator.add_string("b"), 1);
    EXPECT_EQ(translator.add_string("a"), 0);
    EXPECT_EQ(translator.add_string("b"), 1);
    EXPECT_EQ(strings.getCount(), 2);
    // Emptying leaves a hole instead of moving later strings down, so "b" keeps index 1 and the
    // next new string goes to 2.
    strings.emptyAt(0);
    EXPECT_EQ(translator.add_string("a"), 2); // an emptied position is not reused
    EXPECT_FALSE(strings.indexValid(0));
}

TEST(LsysTranslator, BuiltByName)
{
    std::unique_ptr<GRTTIObject> built(GMetaClass::BuildByName("LSystemTranslator"));
    EXPECT_NE(g_cast<LSystemTranslator>(built.get()), nullptr);
    for (const char* name : {"Symbol", "MetaSymbol", "Grammar", "Terminal", "RealSuite"})
        EXPECT_NE(GMetaClass::FindByName(name), nullptr) << name;
    EXPECT_TRUE(GMetaClass::FindByName("Grammar")->isKindOf(GMetaClass::FindByName("MetaSymbol")));
    EXPECT_TRUE(GMetaClass::FindByName("Terminal")->isKindOf(GMetaClass::FindByName("MetaSymbol")));
}
} // namespace
