// Objects with ancestors: rule overriding and fallback, prefixed members,
// shared ancestors, widened members, refused circles and the object report.
#include "plugins/Grammarcore/tests/GrammarTestSupport.h"

#include "plugins/Grammarcore/Parser.h"

#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "scene3d/G3D_Scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
// Gives each test a scratch folder for its source files and an answer for message boxes, whose
// record lets a test check that none was shown.
class LsysInheritance : public ::testing::Test
{
protected:
    /// Writes a source file of the scratch folder; its path.
    std::string source(const std::string& name, const std::string& text)
    {
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before a parser opens it.
        const std::string path = folder.file(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    /// `INHERITS`-style pair of a name and the quoted path of a file.
    std::string at(const std::string& name, const std::string& file)
    {
        // at("B", "b.l") gives B followed by the quoted full path of b.l. The file needn't exist,
        // which the test of the shared ancestor relies on.
        return name + " \"" + folder.file(file) + "\"";
    }

    TestCommands commands;
    mrvtest::MessageBoxAnswer boxes;
    mrvtest::ScratchFolder folder{"grammarcore-inherit"};
};

TEST_F(LsysInheritance, OwnRulesComeFirstAndPrefixesChooseWhereTheSearchStarts)
{
    // Rules in the merged list: A's, B's, D's (depth 1), C's (B's ancestor).
    source("b.l", "OBJECT B MEMBERS M(x), N; INHERITS " + at("C", "c.l") +
                      "; MEMBER M IS ALWAYS EB; END END END");
    source("c.l", "OBJECT C MEMBERS N; MEMBER N IS ALWAYS EMIT v = 3; END END END");
    source("d.l", "OBJECT D MEMBERS N; MEMBER N IS ALWAYS EMIT v = 4; END END END");
    const std::string a = "OBJECT A MEMBERS M(x), N; INHERITS " + at("B", "b.l") + ", " +
                          at("D", "d.l") +
                          ";\n"
                          "CONSTRUCTOR M(1); M(0); B.M(1); N; B.N; B:N; END\n"
                          "MEMBER M IS IF (x > 0) THEN EA; ENDIF END\n"
                          "MEMBER N IS ALWAYS EMIT v = 1; END END\n"
                          "END";
    // M(1) takes A's rule, M(0) fails its condition and falls back to B's, and B.M(1) starts at B.
    // N gives A's 1. B.N starts at B's place in the merged list, where D's rule is the next for N,
    // so 4; B:N keeps to B and its ancestors and reaches C's 3.
    const TraceRun run = RunTraceSource(a.c_str());
    ASSERT_TRUE(run.parsed) << run.message;
    EXPECT_EQ(run.output(), "EA\nEB\nEB\nEMIT 1 0\nEMIT 4 0\nEMIT 3 0\nNAME A\n");
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(LsysInheritance, ASharedAncestorIsParsedOnceAndKeepsTheShallowerPlace)
{
    // B names C at c2.l first (depth 2); A then names it at c1.l (depth 1),
    // which does not exist and is never read.
    source("b.l", "OBJECT B INHERITS " + at("C", "c2.l") + "; END");
    source("c2.l", "OBJECT C MEMBERS N; MEMBER N IS ALWAYS EA; END END END");
    const std::string a =
        "OBJECT A INHERITS " + at("B", "b.l") + ", " + at("C", "c1.l") + "; CONSTRUCTOR N; END END";
    LParser parser(GString(a.c_str()), new GcTestGrammar);
    // The test takes over the grammar that was made for the parser and frees it when it ends.
    std::unique_ptr<Grammar> grammar(parser.grammar);
    // The commands have to be known before parse(), or EA in the rule of c2.l would be an unknown
    // name.
    Grammar::CollectTerminalsFor(grammar.get());
    GStringSuite strings;
    parser.setGStringTable(&strings);
    ASSERT_TRUE(parser.parse()) << parser.get_error_message().c_str();
    AncestorsList& family = *grammar->ancestors;
    ASSERT_EQ(family.getCount(), 2);
    EXPECT_STREQ(family.at(0)->name.c_str(), "B");
    EXPECT_EQ(family.at(0)->depth, 1);
    EXPECT_STREQ(family.at(1)->name.c_str(), "C");
    // The depth stays at the 2 of the first naming, through B; only the place moves to c1.l, the
    // path that A itself gives.
    EXPECT_EQ(family.at(1)->depth, 2);
    EXPECT_EQ(family.at(1)->place, GObjectPlace(folder.file("c1.l").c_str(), 1));
    // A single rule shows that c2.l was read once and that nothing came from c1.l.
    EXPECT_EQ(grammar->rules->getCount(), 1);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(LsysInheritance, AnAncestorAddingAParameterWidensEarlierOccurrences)
{
    // N's rule in B calls M with one value; C then gives M a second one,
    // which the call reads as M's current value.
    source("b.l", "OBJECT B MEMBERS M(x), N; MEMBER N IS ALWAYS M(2); END END END");
    source("c.l", "OBJECT C MEMBERS M(x, y); MEMBER M IS ALWAYS EMIT v = x, w = y; END END END");
    const std::string a = "OBJECT A MEMBERS M(x), N; INHERITS " + at("B", "b.l") + ", " +
                          at("C", "c.l") + "; CONSTRUCTOR M(1, 5); N; END END";
    LParser parser(GString(a.c_str()), new GcTestGrammar);
    std::unique_ptr<Grammar> grammar(parser.grammar);
    Grammar::CollectTerminalsFor(grammar.get());
    RecordingTranslator translator;
    grammar->translator = &translator;
    GStringSuite strings;
    parser.setGStringTable(&strings);
    ASSERT_TRUE(parser.parse()) << parser.get_error_message().c_str();
    // A has no rules of its own, so the merged list begins with B's, and N's rule is at 0.
    Rule* callsM = grammar->rules->at(0);
    ASSERT_STREQ(callsM->head->name->c_str(), "N");
    // B wrote M(2) with one argument; after C's declaration the occurrence has two places, the
    // second left open.
    EXPECT_EQ(static_cast<Symbol*>(callsM->body->at(0))->getCount(), 2);
    grammar->derive();
    // M(1, 5) sets y to 5. The M(2) inside N gives only x and reads y as it stands, hence 2 and 5.
    EXPECT_EQ(translator.trace(), "EMIT 1 5\nEMIT 2 5\n");
}

TEST_F(LsysInheritance, SourcesAlreadyBeingParsedAreRefused)
{
    // a.l names C at a.l through B: a circle that ends at C's name in b.l.
    const std::string aPath =
        source("a.l", "OBJECT A INHERITS " + at("B", "b.l") + "; CONSTRUCTOR EA; END END");
    const std::string bText = "OBJECT B INHERITS " + at("C", "a.l") + "; END";
    const std::string bPath = source("b.l", bText);
    TraceRun run = RunTraceSource(GObjectPlace(aPath.c_str(), 1));
    ASSERT_FALSE(run.parsed);
    EXPECT_EQ(run.code, LParser::CircularInheritance);
    EXPECT_EQ(run.token, "C");
    // The position counts within b.l, where the circle was found, and points just past the name C:
    // at the space before the quoted path.
    EXPECT_EQ(run.position, int(bText.find(" \"")));
    EXPECT_EQ(run.message,
              "There were errors...\n" + bPath + "\nLine 1: \ncircular inheritance\nat: \nC");

    // A source that imports itself.
    const std::string self = folder.file("self.l");
    // The path is computed before the file is written, because the source has to contain its own
    // path.
    source("self.l", "OBJECT S CONSTRUCTOR IMPORT file = \"" + self + "\"; END END");
    run = RunTraceSource(GObjectPlace(self.c_str(), 1));
    EXPECT_EQ(run.code, LParser::CircularInheritance);

    // A chain of imports deeper than the limit stops at the limit.
    const int files = LParser::kMaxNesting + 3;
    // File i0 imports i1, i1 imports i2 and so on. The last file written imports one that was
    // never written, but the limit is met before the chain gets that far.
    for (int i = 0; i < files; ++i)
        source("i" + std::to_string(i) + ".l",
               "OBJECT I" + std::to_string(i) + " CONSTRUCTOR EA; IMPORT file = \"" +
                   folder.file("i" + std::to_string(i + 1) + ".l") + "\"; END END");
    run = RunTraceSource(GObjectPlace(folder.file("i0.l").c_str(), 1));
    EXPECT_EQ(run.code, LParser::CircularInheritance);
    // Two written files lie beyond the one named here, so the refusal comes from the nesting limit
    // and not from the missing end of the chain.
    EXPECT_NE(run.message.find("i" + std::to_string(LParser::kMaxNesting) + ".l"),
              std::string::npos)
        << run.message;
}

TEST_F(LsysInheritance, ImportsDeriveWithTheirArguments)
{
    const std::string part = source("part.l", "OBJECT Part PARAMETERS k = 1; CONSTRUCTOR "
                                              "EMIT v = k; END END");
    const std::string a = "OBJECT A CONSTRUCTOR IMPORT file = \"" + part +
                          "\", k = 7; IMPORT file = \"" + part + "\"; END END";
    const TraceRun run = RunTraceSource(a.c_str());
    ASSERT_TRUE(run.parsed) << run.message;
    // The second import gives no k and gets the default 1, so the 7 of the first doesn't carry
    // over. The name printed at the end is the importing object's alone.
    EXPECT_EQ(run.output(), "EMIT 7 0\nEMIT 1 0\nNAME A\n");
}

/// Switches the object report on while it lives.
class ReportWanted
{
public:
    // Only the bit 0x2 is added; the destructor puts back the whole saved value, so the other
    // options keep their state.
    ReportWanted() : m_bits(PE_options::data.bits) { PE_options::data.bits |= 0x2; }
    ~ReportWanted() { PE_options::data.bits = m_bits; }

private:
    unsigned short m_bits;
};

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST_F(LsysInheritance, TheObjectReportListsParametersNamesAncestorsAndRuleOwners)
{
    source("b.l", "OBJECT B MEMBERS M(x); MEMBER M IS ALWAYS EB; END END END");
    source("c.l", "OBJECT C MEMBERS Q; MEMBER Q IS ALWAYS EA; END END END");
    const std::string a = "OBJECT A PARAMETERS seed = 5647124, n = 2; MEMBERS M(x);\n"
                          "INHERITS " +
                          at("B", "b.l") + ", " + at("C", "c.l") +
                          ";\n"
                          "CONSTRUCTOR VAR k = 3; M(k); Q; END\n"
                          "MEMBER M IS IF (x > 2) THEN EA; END END\n"
                          "END";
    const std::string report = folder.file("lobject.rep");
    TraceOptions options;
    options.report = report;
    {
        // A report path alone writes nothing: the file must not exist until the option bit is set.
        // This run has to come first, since the later ones create the file.
        const TraceRun off = RunTraceSource(a.c_str(), options);
        ASSERT_TRUE(off.parsed) << off.message;
        EXPECT_FALSE(std::filesystem::exists(report));
    }
    ReportWanted wanted;
    // The values are those left after deriving: x is 3 because the constructor called M(k). The
    // stream prints six significant digits, so the seed 5647124 appears as 5.64712e+06, while the
    // name keeps all its digits. The deltas match the rule list at the end: A's rule is at 0, B's
    // at 1 and C's at 2.
    ASSERT_TRUE(RunTraceSource(a.c_str(), options).parsed);
    // Ranks count the grammars alive: A, then B (2), then C (3).
    EXPECT_EQ(Slurp(report), "Object A_5647124:\n"
                             "\n"
                             "  PARAMETERS:\n"
                             "    seed = 5.64712e+06\n"
                             "    n = 2\n"
                             "\n"
                             "  MEMBERS LIST:\n"
                             "      (0)IMPORT\n"
                             "        seed = 5.64712e+06\n"
                             "        n = 2\n"
                             "\n"
                             "      (1)NOISE\n"
                             "        seed = 768956\n"
                             "\n"
                             "      (2)DRAW\n"
                             "\n"
                             "      (3)EA\n"
                             "\n"
                             "      (4)EB\n"
                             "\n"
                             "      (5)EMIT\n"
                             "        v = 0\n"
                             "        w = 0\n"
                             "\n"
                             "      (6)L\n"
                             "\n"
                             "      (7)R\n"
                             "\n"
                             "      (8)M\n"
                             "        x = 3\n"
                             "\n"
                             "      (9)Q\n"
                             "\n"
                             "      (10)var(s)\n"
                             "        k = 3\n"
                             "\n"
                             "\n"
                             "  ANCESTORS: \n"
                             "      B   depth = 1 rank  = 2 delta = 1\n"
                             "      C   depth = 1 rank  = 3 delta = 2\n"
                             "\n"
                             "  MEMBERS IMPLEMENTATION:\n"
                             "    M owner: A_5647124\n"
                             "    M owner: B\n"
                             "    Q owner: C\n");

    // Reuses the same path, and the new report replaces the old. With no ancestors, the heading
    // for them is left out and the implementation section follows the members directly.
    ASSERT_TRUE(RunTraceSource("OBJECT Lone CONSTRUCTOR DRAW; END END", options).parsed);
    const std::string lone = Slurp(report);
    EXPECT_EQ(lone.substr(lone.find("      (7)R\n")),
              "      (7)R\n\n\n  MEMBERS IMPLEMENTATION:\n");
}

TEST(LsysReport, TextsReportTheirItemsLineByLine)
{
    TestCommands commands;
    GrammarBuilder b;
    // The default of 2 differs from the 4 passed below, so the report shows that it prints the
    // occurrence's argument and not the member's own value.
    b.member("A", {{"x", 2}});
    Text* text = b.text({b.call("A", {GrammarBuilder::num(4)}), b.text({b.call("DRAW")})});
    std::ostringstream out;
    Grammar::reportOnText(text, out, "> ");
    EXPECT_EQ(out.str(), "> A\n>   x = 4\n> [\n>   DRAW\n> ]\n");
    // This text was never made an axiom or a rule's body, so the grammar doesn't own it and the
    // test deletes it.
    delete text;
}
} // namespace
