// Parsing sources into grammars: the grammar table of accepted and refused
// sources, the classic curves, the lsysrun tool and where errors are
// reported.
#include "plugins/Grammarcore/tests/GrammarTestSupport.h"

#include "plugins/Grammarcore/Parser.h"

#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace
{
/// PAIRSUM(a, b): an application function of two arguments.
class GcPairSum : public AppSpecificFunction
{
public:
    // The parser holds calls to this count: PAIRSUM(1) is refused with code 37 at its closing
    // parenthesis in the table of refused sources.
    GcPairSum() { arity = 2; }
    float value() override { return arguments->valueAt(0) + arguments->valueAt(1); }
    G_DECLARE_META()
};
} // namespace

// The quoted name is the one that grammar sources write. The accepted case Q and the refused case
// PAIRSUM(1) both depend on it.
LSYS_IMPLEMENT_FUNCTION(GcPairSum, "PAIRSUM", nullptr)

namespace
{
// GoogleTest builds a new fixture for each test, so no test sees the commands or message boxes of
// the one before. The members are destroyed in reverse order, boxes first.
class LsysParser : public ::testing::Test
{
protected:
    TestCommands commands;
    mrvtest::MessageBoxAnswer boxes;
};

bool InAWord(const std::string& text, size_t at)
{
    // An offset at or past the end counts as outside a word, so Behind can pass the offset after a
    // token that ends the source. The cast is needed because isalnum is undefined for negative
    // char values.
    return at < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_');
}

/// The offset just behind the n-th (from 0) occurrence of `token` as a word
/// of its own.
int Behind(const std::string& source, const std::string& token, int nth)
{
    // Only the token's first character decides whether word borders matter. "DRAW]" is therefore
    // matched as a word, while "," or ")" is matched wherever it stands, even between letters.
    const bool word = InAWord(token, 0);
    for (size_t at = source.find(token); at != std::string::npos; at = source.find(token, at + 1))
    {
        if (word && ((at > 0 && InAWord(source, at - 1)) || InAWord(source, at + token.size())))
            continue;
        // The countdown moves only on matches that passed the border test. For "," with nth 2 in
        // "A(p, q); CONSTRUCTOR A(1, 2, 3)", the commas after p and 1 are passed over and the
        // result is the offset just behind the comma after 2.
        if (nth-- == 0)
            return int(at + token.size());
    }
    // Too few matches give -1, so a wrong count in a table shows up as a failed position check.
    return -1;
}

// Case Q shows the order of evaluation: reading A(6).x derives member A while the arguments of
// EMIT are worked out, so EB comes out before EMIT. Then v = 6 + (1 + 2) = 9 and w = MAX(2, 9) =
// 9.
TEST_F(LsysParser, AcceptedSourcesDeriveTheirTraces)
{
    const struct
    {
        const char* source;
        // The whole output in order, with one line per command or bracket and the NAME line last.
        // EMIT prints v and then w, with 0 for one not yet set. Values outlive a closing bracket:
        // in the first case B, v = 7 is set inside the brackets and the plain EMIT after them
        // still prints 7.
        const char* trace;
    } cases[] = {
        // Empty axiom, no rules.
        {"OBJECT Empty END", "NAME Empty\n"},
        {"OBJECT D { a dot } CONSTRUCTOR EMIT v = 10 - (2 + 3), w = 2 * 3 - 1; END END",
         "EMIT 5 5\nNAME D\n"},
        {"OBJECT P PARAMETERS a = 1, b = a + 1; CONSTRUCTOR EMIT v = a, w = b; END END",
         "EMIT 1 2\nNAME P\n"},
        {"OBJECT P PARAMETERS a (= 3, 0 : 10, the a), b (= -2, PI : LONG_MAX, b);"
         " CONSTRUCTOR EMIT(a, b); END END",
         "EMIT 3 -2\nNAME P\n"},
        // AND binds tighter: (false AND true) OR true.
        {"OBJECT C CONSTRUCTOR IF (1 > 2) AND (3 > 2) OR (1 == 1) THEN EA; ELSE EB; ENDIF END END",
         "EA\nNAME C\n"},
        // false AND (true OR true) would be false: it is (true AND false) OR false here.
        {"OBJECT C CONSTRUCTOR IF (2 >= 2) AND (1 <> 1) OR (1 <= 0) THEN EA; ELSE EB; ENDIF"
         " END END",
         "EB\nNAME C\n"},
        // A rule ended by END; a rule's member reads its parameter.
        {"OBJECT R MEMBERS A(x); CONSTRUCTOR A(4); END"
         " MEMBER A IS IF (x > 3) THEN EMIT v = x; END ALWAYS EB; ENDIF END END",
         "EMIT 4 0\nNAME R\n"},
        // One string twice is one position; another string the next one.
        {"OBJECT S CONSTRUCTOR EMIT v = \"s\", w = \"s\"; EMIT v = \"t\"; END END",
         "EMIT 0 0\nEMIT 1 0\nNAME S\n"},
        // Named arguments read the command's current values.
        {"OBJECT N CONSTRUCTOR EMIT v = 2; EMIT w = v + 1; END END",
         "EMIT 2 0\nEMIT 2 3\nNAME N\n"},
        {"OBJECT B CONSTRUCTOR EMIT v = 5; [EMIT v = 7;] EMIT; END END",
         "EMIT 5 0\n[\nEMIT 7 0\n]\nEMIT 7 0\nNAME B\n"},
        {"OBJECT B CONSTRUCTOR [DRAW ] [[L; ] R ] END END",
         "[\nDRAW\n]\n[\n[\nL\n]\nR\n]\nNAME B\n"},
        {"OBJECT F CONSTRUCTOR FOR i = 1, 3 DO EMIT v = i * 10; END END END",
         "EMIT 10 0\nEMIT 20 0\nEMIT 30 0\nNAME F\n"},
        {"OBJECT W CONSTRUCTOR VAR k = 2, j = 7; WHILE (k > 0) DO EMIT v = k, w = j; k = k - 1;"
         " END END END",
         "EMIT 2 7\nEMIT 1 7\nNAME W\n"},
        {"OBJECT Q MEMBERS A(x); CONSTRUCTOR EMIT v = A(6).x + PAIRSUM(1, 2), w = MAX(2, 9);"
         " END MEMBER A IS ALWAYS EB; END END END",
         "EB\nEMIT 9 9\nNAME Q\n"},
        {"object lower members a; constructor a; end member a is always L; endif end end",
         "L\nNAME lower\n"},
        // Anything after the final END is not read.
        {"OBJECT T END trailing ( words", "NAME T\n"},
        // An empty member list.
        {"OBJECT E MEMBERS ; CONSTRUCTOR L; END END", "L\nNAME E\n"},
    };
    for (const auto& c : cases)
    {
        const TraceRun run = RunTraceSource(c.source);
        // ASSERT leaves the test at the first source that does not parse, as its trace would mean
        // nothing. A wrong trace only fails its own case and the loop goes on.
        ASSERT_TRUE(run.parsed) << c.source << "\n" << run.message;
        EXPECT_EQ(run.output(), c.trace) << c.source;
    }
}

// Each case pins four things about the error: its code, the token it stopped at, the line, and the
// offset just behind that token. The message must then be composed of the same parts.
TEST_F(LsysParser, RefusedSourcesReportTheirFirstErrorAtTheOffendingToken)
{
    const struct
    {
        const char* source;
        int code;
        // The text as the scanner cut it, not always a plain name: in "[DRAW]" the closing bracket
        // sticks to the word, so the unknown name reported is "DRAW]".
        const char* token;
        int nth; // which occurrence of the token offends
        int line;
    } cases[] = {
        {"OBJECT X CONSTRUCTOR [DRAW; END END", 0, "END", 0, 1},
        {"THING X END", 1, "THING", 0, 1},
        {"OBJECT X\n/* open", 2, "", 0, 1},
        {"OBJECT 5 END", 3, "5", 0, 1},
        {"OBJECT X MEMBERS A, A; END", 4, "A", 1, 1},
        {"OBJECT X PARAMETERS a, b; END", 5, ",", 0, 1},
        {"OBJECT X PARAMETERS p = 1, p = 2; END", 4, "p", 1, 1},
        {"OBJECT X CONSTRUCTOR EMIT (); END END", 6, ")", 0, 1},
        {"OBJECT X CONSTRUCTOR EMIT v = 2 * -1; END END", 6, "-", 0, 1},
        {"OBJECT X PARAMETERS a (= 1, 0 5, p); END", 8, "5", 0, 1},
        {"OBJECT X MEMBERS A(b c); END", 9, "c", 0, 1},
        {"OBJECT X\nCONSTRUCTOR\n  [DRAW]\nEND END", 10, "DRAW]", 0, 3},
        {"OBJECT X CONSTRUCTOR A; END END", 10, "A", 0, 1},
        {"OBJECT X MEMBERS A B; END", 11, "B", 0, 1},
        {"OBJECT X CONSTRUCTOR EMIT v = INT 2; END END", 11, "2", 0, 1},
        {"OBJECT X CONSTRUCTOR IF 1 THEN EA; ENDIF END END", 11, "1", 0, 1},
        {"OBJECT X MEMBERS A; MEMBER A IS IF (1 > 0) DRAW; ENDIF END END", 12, "DRAW", 0, 1},
        {"OBJECT X CONSTRUCTOR IF (1) THEN EA; ENDIF END END", 13, ")", 0, 1},
        {"OBJECT X MEMBERS A(p, q); CONSTRUCTOR A(1, 2, 3); END END", 14, ",", 2, 1},
        {"OBJECT X CONSTRUCTOR EMIT v = \"ab\ncd\"; END END", 15, "ab", 0, 1},
        {"OBJECT X DRAW END", 17, "DRAW", 0, 1},
        {"OBJECT X MEMBERS A; MEMBER A ALWAYS DRAW; END END END", 18, "ALWAYS", 0, 1},
        {"OBJECT X MEMBERS A; MEMBER A IS DRAW; END END", 19, "DRAW", 0, 1},
        {"OBJECT X { open", 21, "", 0, 1},
        {"OBJECT X CONSTRUCTOR EMIT v = THEN(1); END END", 22, "THEN", 0, 1},
        {"OBJECT X MEMBERS A(5); END", 23, "5", 0, 1},
        {"OBJECT X CONSTRUCTOR DRAW; ENDIF END", 24, "ENDIF", 0, 1},
        {"OBJECT X MEMBERS A(p); CONSTRUCTOR EMIT v = A(1) + 1; END END", 25, "+", 0, 1},
        {"OBJECT X PARAMETERS p (= 1, -1 : 5, p); END", 26, "-", 0, 1},
        {"OBJECT X CONSTRUCTOR EMIT u = 1; END END", 27, "u", 0, 1},
        {"OBJECT X CONSTRUCTOR EMIT v = EMIT.z; END END", 28, "z", 0, 1},
        {"OBJECT X CONSTRUCTOR WHILE (1 > 0) THEN DRAW; END END END", 29, "THEN", 0, 1},
        {"OBJECT X CONSTRUCTOR EMIT v = Q.z; END END", 30, "Q", 0, 1},
        {"OBJECT X INHERITS B 5; END", 31, "5", 0, 1},
        {"OBJECT X INHERITS X \"x.l\"; END", 32, "X", 1, 1},
        {"OBJECT X CONSTRUCTOR Q.DRAW; END END", 33, "Q", 0, 1},
        {"OBJECT X CONSTRUCTOR IMPORT file = 7; END END", 34, ";", 0, 1},
        {"OBJECT X CONSTRUCTOR IMPORT fil = 1; END END", 35, "fil", 0, 1},
        {"", 36, "", 0, 1},
        {"OBJECT X CONSTRUCTOR EMIT v = PAIRSUM(1); END END", 37, ")", 0, 1},
        // Two errors: the first is reported.
        {"OBJECT X\nCONSTRUCTOR EMIT u = 1;\n  Q; END END", 27, "u", 0, 2},
    };
    for (const auto& c : cases)
    {
        const TraceRun run = RunTraceSource(c.source);
        ASSERT_FALSE(run.parsed) << c.source;
        EXPECT_EQ(run.code, c.code) << c.source;
        EXPECT_EQ(run.token, c.token) << c.source;
        EXPECT_EQ(run.line, c.line) << c.source;
        // An empty token has no place of its own in the source. Behind would match it at once and
        // return 0, so the position is compared only when there is text to look for.
        if (*c.token)
            EXPECT_EQ(run.position, Behind(c.source, c.token, c.nth)) << c.source;
        // The line after "There were errors..." is empty because these sources come from memory;
        // for a file, lsysrun prints the path there. ErrorText is used on both sides, so this
        // checks how the message is put together, while the wording itself is pinned in
        // ErrorTextsAreTheLanguagesOwn.
        EXPECT_EQ(run.message, std::string("There were errors...\n\nLine ") +
                                   std::to_string(c.line) + ": \n" + LParser::ErrorText(c.code) +
                                   "\nat: \n" + c.token)
            << c.source;
    }
}

// The depth limit covers both kinds of recursion in the parser, brackets between commands and
// parentheses in an expression. Going past it must end as an ordinary refusal with an error code.
TEST_F(LsysParser, NestingBeyondTheParsersDepthIsRefused)
{
    const std::string deep(LParser::kMaxDepth + 1, '[');
    const std::string open(LParser::kMaxDepth + 1, '(');
    for (const std::string& source : {"OBJECT X CONSTRUCTOR " + deep + " DRAW; END END",
                                      "OBJECT X CONSTRUCTOR EMIT v = " + open + "1; END END"})
    {
        const TraceRun run = RunTraceSource(source.c_str());
        ASSERT_FALSE(run.parsed);
        EXPECT_EQ(run.code, LParser::UnknownError);
    }
    // The other side of the limit: two levels fewer than kMaxDepth must still parse, so a change
    // that lowers the usable depth is noticed too.
    const std::string fits(LParser::kMaxDepth - 2, '[');
    std::string balanced = "OBJECT X CONSTRUCTOR " + fits + " DRAW;";
    // The blank before each bracket matters. The scanner joins a closing bracket to a word
    // directly before it, so only a separated one is sure to be a token of its own. The count must
    // equal that of the opening brackets, or the source is refused for another reason.
    for (int i = 0; i < LParser::kMaxDepth - 2; ++i)
        balanced += " ]";
    EXPECT_TRUE(RunTraceSource((balanced + " END END").c_str()).parsed);
}

// Two separate limits are tried, steps on an endless WHILE and budget on a FOR loop that would end
// by itself. In both cases the source is valid, and only its derivation is cut short.
TEST_F(LsysParser, BudgetsEndDerivationsThatWouldNotEnd)
{
    TraceOptions options;
    options.steps = 50;
    const TraceRun loop =
        RunTraceSource("OBJECT W CONSTRUCTOR WHILE (1 > 0) DO EA; END END END", options);
    // Running out of steps is not a parse error: parsed stays true and the lines made so far are
    // kept.
    ASSERT_TRUE(loop.parsed);
    EXPECT_EQ(loop.lines.size(), 51u); // 50 rounds and the name
    // Back to the defaults, so that the limit of 50 steps plays no part in the second run.
    options = {};
    // Three of the ten EA commands come out. The NAME line is still written after the budget is
    // spent and does not count towards it.
    options.budget = 3;
    const TraceRun spent =
        RunTraceSource("OBJECT W CONSTRUCTOR FOR i = 1, 10 DO EA; END END END", options);
    EXPECT_TRUE(spent.budget_spent);
    EXPECT_EQ(spent.output(), "EA\nEA\nEA\nNAME W\n");
}

TEST_F(LsysParser, ErrorTextsAreTheLanguagesOwn)
{
    // A transcription of the table of texts, by code.
    const std::array<const char*, 8> sample = {
        "unknown error",   "OBJECT expected", "' ) ' expected",       "unexpected line break",
        "number expected", "'OF' expected",   "circular inheritance", "object creation error"};
    // Paired with the texts by index: codes[2] is 14 and belongs to "' ) ' expected". A new pair
    // needs an entry at the same place in both arrays and a larger size for both.
    const std::array<int, 8> codes = {0, 1, 14, 15, 26, 29, 32, 38};
    for (size_t i = 0; i < codes.size(); ++i)
        EXPECT_STREQ(LParser::ErrorText(codes[i]), sample[i]);
    // ErrorCount and -1 stand for codes outside the table at either end. They get the same text as
    // code 0.
    EXPECT_STREQ(LParser::ErrorText(LParser::ErrorCount), "unknown error");
    EXPECT_STREQ(LParser::ErrorText(-1), "unknown error");
}

/// The counts of each line of a trace, and whether its brackets nest.
struct Tally
{
    // The name left counts L lines and right counts R lines. The field pairs counts closing
    // brackets, which equals the number of opening ones whenever nested is true.
    long draw = 0, left = 0, right = 0, ea = 0, eb = 0, pairs = 0;
    bool nested = true;
};

Tally Count(const TraceRun& run)
{
    Tally t;
    long open = 0;
    for (const std::string& line : run.lines)
    {
        // The comparison gives 0 or 1 and needs the whole line to match, so NAME lines and EMIT
        // lines with their values add to no count.
        t.draw += line == "DRAW";
        t.left += line == "L";
        t.right += line == "R";
        t.ea += line == "EA";
        t.eb += line == "EB";
        if (line == "[")
            ++open;
        if (line == "]")
        {
            // Checked before the count goes down: a closing bracket with nothing open spoils the
            // nesting for good. Without this, a trace of "]" followed by "[" would end at 0 and
            // pass the final check.
            t.nested = t.nested && open > 0;
            --open;
            ++t.pairs;
        }
    }
    // Catches brackets still open when the trace ends.
    t.nested = t.nested && open == 0;
    return t;
}

std::string WithDepth(const char* source, int n)
{
    std::string text = source;
    // Only the first "@" is replaced, so a source should hold exactly one. With none, find gives
    // npos and replace throws std::out_of_range.
    return text.replace(text.find("@"), 1, std::to_string(n));
}

// While d > 0, each K becomes five bracketed K(d - 1) with two L and two R between them; at 0 it
// becomes one DRAW. Depth 4 gives 5^4 = 625 DRAW, and the 1 + 5 + 25 + 125 = 156 expanded K give
// 312 L, 312 R and 780 bracket pairs.
const char kKoch[] = "OBJECT Koch PARAMETERS n = @; MEMBERS K(d);\n"
                     "CONSTRUCTOR K(n); END\n"
                     "MEMBER K IS\n"
                     "  IF (d > 0) THEN [K(d - 1)] L; [K(d - 1)] R; [K(d - 1)] R; [K(d - 1)] L;"
                     " [K(d - 1)] ENDIF\n"
                     "  ALWAYS DRAW; END\n"
                     "END END";
// A turns into A and B, and B into A, so the leaves at depth 0 are Fibonacci numbers. Starting
// from A, the counts of EA and EB go 1 and 0, 1 and 1, 2 and 1, 3 and 2, up to 21 and 13 at depth
// 7 and 34 and 21 at depth 8.
const char kAlgae[] = "OBJECT Algae PARAMETERS n = @; MEMBERS A(d), B(d);\n"
                      "CONSTRUCTOR A(n); END\n"
                      "MEMBER A IS IF (d > 0) THEN [A(d - 1)] [B(d - 1)] ENDIF ALWAYS EA; END END\n"
                      "MEMBER B IS IF (d > 0) THEN [A(d - 1)] ENDIF ALWAYS EB; END END\n"
                      "END";
// Each F with d > 0 makes five F(d - 1), four of them in brackets, with one L and one R. At depth
// 5 that is 5^5 = 3125 DRAW. The 1 + 5 + 25 + 125 + 625 = 781 expanded F give 781 L, 781 R and 4 *
// 781 = 3124 pairs.
const char kPlant[] = "OBJECT Plant PARAMETERS n = @; MEMBERS F(d);\n"
                      "CONSTRUCTOR F(n); END\n"
                      "MEMBER F IS\n"
                      "  IF (d > 0) THEN [F(d - 1)] [L; F(d - 1)] [F(d - 1)] [R; F(d - 1)]"
                      " F(d - 1); ENDIF\n"
                      "  ALWAYS DRAW; END\n"
                      "END END";

TEST_F(LsysParser, ClassicCurvesGiveTheirKnownCounts)
{
    const struct
    {
        const char* source;
        int n;
        // In the order of the fields of Tally. A negative pairs means that the number of brackets
        // is not checked for that case; their nesting still is.
        long draw, left, right, ea, eb, pairs;
    } cases[] = {
        {kKoch, 4, 625, 312, 312, 0, 0, 780},    {kKoch, 0, 1, 0, 0, 0, 0, 0},
        {kAlgae, 7, 0, 0, 0, 21, 13, -1},        {kAlgae, 8, 0, 0, 0, 34, 21, -1},
        {kPlant, 5, 3125, 781, 781, 0, 0, 3124},
    };
    for (const auto& c : cases)
    {
        const TraceRun run = RunTraceSource(WithDepth(c.source, c.n).c_str());
        ASSERT_TRUE(run.parsed) << run.message;
        const Tally t = Count(run);
        EXPECT_EQ(t.draw, c.draw) << c.n;
        EXPECT_EQ(t.left, c.left) << c.n;
        EXPECT_EQ(t.right, c.right) << c.n;
        EXPECT_EQ(t.ea, c.ea) << c.n;
        EXPECT_EQ(t.eb, c.eb) << c.n;
        if (c.pairs >= 0)
            EXPECT_EQ(t.pairs, c.pairs) << c.n;
        EXPECT_TRUE(t.nested) << c.n;
    }
}

TEST_F(LsysParser, TheSeedChoosesTheRandomValues)
{
    // WithDepth fills the "@" here with a seed instead of a depth. The parameter named seed is
    // what ties the two RANDOM calls to a repeatable sequence.
    const char source[] = "OBJECT Rnd PARAMETERS seed = @; CONSTRUCTOR"
                          " EMIT v = RANDOM(0, 1000), w = RANDOM(0, 1000); END END";
    const TraceRun first = RunTraceSource(WithDepth(source, 5).c_str());
    const TraceRun again = RunTraceSource(WithDepth(source, 5).c_str());
    const TraceRun other = RunTraceSource(WithDepth(source, 6).c_str());
    ASSERT_TRUE(first.parsed) << first.message;
    EXPECT_EQ(first.output(), again.output());
    // Only the EMIT line is compared, since the NAME line is the same for every seed. Two values
    // drawn from a wide range make a chance match of both unlikely.
    EXPECT_NE(first.lines.front(), other.lines.front());
}

/// Runs lsysrun; its exit status and what it printed.
std::pair<int, std::string> Lsysrun(const std::string& arguments)
{
    // The shell splits the arguments at blanks, which lets a caller pass an option and a path in
    // one string. Standard error is dropped, so the returned text is what the tool wrote to
    // standard output.
    std::string command = std::string(LSYSRUN_TOOL) + " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {-1, ""};
    std::string out;
    char buffer[4096];
    // Reads until fread returns 0, that is until the tool has closed its end. Closing the pipe
    // earlier could stop a tool that is still writing.
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code itself. A tool ended by a signal gives -1,
    // the same as a pipe that could not be opened, and so matches none of the exit codes expected
    // by the tests.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(LsysRunTool, PrintsTracesAndFailures)
{
    mrvtest::ScratchFolder folder("grammarcore-lsysrun");
    const std::string good = folder.file("b.l"), bad = folder.file("bad.l");
    // The first line ends in \r\n and the others in \n, so both line ends are tried in one source.
    // The temporary stream is destroyed at the end of the statement, which writes the file out
    // before the tool reads it.
    std::ofstream(good) << "OBJECT B MEMBERS A(d);\r\nCONSTRUCTOR EMIT v = 1.5; A(3); END\n"
                           "MEMBER A IS IF (d > 0) THEN [A(d - 1)] ENDIF ALWAYS DRAW; END END\n"
                           "END";
    std::ofstream(bad) << "OBJECT X\nCONSTRUCTOR\n[DRAW]\nEND END";

    const auto [ok, trace] = Lsysrun(good);
    EXPECT_EQ(ok, 0);
    // A(3) opens a bracket for each of d = 3, 2 and 1. At d = 0 the ALWAYS rule gives DRAW, and
    // then the three brackets close.
    EXPECT_EQ(trace, "EMIT 1.5 0\n[\n[\n[\nDRAW\n]\n]\n]\nNAME B\n");
    // Only the constructor's own commands at a limit of 0.
    const auto [shallow, own] = Lsysrun("--max-depth 0 " + good);
    EXPECT_EQ(shallow, 0);
    EXPECT_EQ(own, "EMIT 1.5 0\nNAME B\n");

    const auto [failed, message] = Lsysrun(bad);
    EXPECT_EQ(failed, 1);
    // The error report arrives on standard output, as Lsysrun discards the other stream. It has
    // the same form as the messages of the parser tests, with the file's path on the second line.
    EXPECT_EQ(message, "There were errors...\n" + bad + "\nLine 3: \nunknown name\nat: \nDRAW]\n");
    // An option without its value ends with 2, distinct from the 1 of a refused source.
    EXPECT_EQ(Lsysrun("--max-depth").first, 2);
}

// A budget that runs out ends the tool with status 1 and one line on standard error, while the
// commands derived before the stop are still printed. The table checks all three: status,
// complaint and number of DRAW.
TEST(LsysRunTool, ADerivationStopsAtItsBudgetsAndSaysWhereOnStandardError)
{
    mrvtest::ScratchFolder folder("grammarcore-lsysrun");
    // A member calling itself twice to a depth, and one whose "d - 1" lost
    // its minus: an endless recursion.
    const auto source = [&](const std::string& name, const std::string& calls, int depth)
    {
        // Writes a grammar whose member Branch runs the given calls while d > 0 and draws at 0.
        // The stream closes with the statement, so the file is complete when its path is returned.
        std::ofstream(folder.file(name)) << "OBJECT T MEMBERS Branch(d);\nCONSTRUCTOR Branch("
                                         << depth << "); END\nMEMBER Branch IS IF (d > 0) THEN "
                                         << calls << " ENDIF ALWAYS DRAW; END END\nEND";
        return folder.file(name);
    };
    // Run to the end, this would draw 2^50 times. Branch(50) is at depth 1 and Branch(0) at depth
    // 51, which is why the module budget is reported at depth 51 and why a depth budget of 40
    // stops it before the first DRAW.
    const std::string twice = source("twice.l", "[Branch(d - 1)] [Branch(d - 1)]", 50);
    // Sized to fit its budgets exactly: 2^3 = 8 DRAW, and depth 4 from Branch(3) down to
    // Branch(0). Reaching a limit is allowed, and only passing it stops the derivation.
    const std::string small = source("small.l", "[Branch(d - 1)] [Branch(d - 1)]", 3);
    const std::string endless = source("endless.l", "[Branch(d  1)]", 50);
    // Shared by all cases. The shell's redirection empties it at the start of each run, so nothing
    // is carried over from the case before.
    const std::string errors = folder.file("errors.txt");
    const struct
    {
        std::string arguments;
        int status;
        std::string said;
        long draws;
    } cases[] = {
        {"--module-budget 5000 " + twice, 1,
         "lsysrun: the derivation passed 5000 modules (member Branch, depth 51)\n", 5000},
        // The settings' default depth stops the endless one.
        {endless, 1,
         "lsysrun: the derivation passed depth " + std::to_string(Grammar::kDefaultDepthBudget) +
             " (member Branch)\n",
         0},
        {"--depth-budget 40 " + twice, 1,
         "lsysrun: the derivation passed depth 40 (member Branch)\n", 0},
        // Within its budgets a derivation runs to its end.
        {"--module-budget 8 --depth-budget 4 " + small, 0, "", 8},
    };
    for (const auto& c : cases)
    {
        // The tool's settings start empty here: the defaults.
        std::string command = "XDG_CONFIG_HOME=" + folder.file("config") + " " +
                              std::string(LSYSRUN_TOOL) + " " + c.arguments + " 2>" + errors;
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string trace;
        char buffer[4096];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            trace.append(buffer, n);
        // pclose waits for the tool to end, so the errors file is complete before it is read
        // below.
        const int status = pclose(pipe);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.status) << c.arguments;
        // The sanitizers' own notes aside.
        std::ifstream in(errors);
        // Collected line by line with the line break put back, so that the comparison covers the
        // whole complaint and an extra line makes the case fail.
        std::string said;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("==", 0) != 0)
                said += line + "\n";
        EXPECT_EQ(said, c.said) << c.arguments;
        long draws = 0;
        // Counts in the text of the trace, where brackets stand on lines of their own. They show
        // that only the DRAW commands use up the module budget: 5000 of them for a budget of 5000.
        for (size_t at = trace.find("DRAW"); at != std::string::npos;
             at = trace.find("DRAW", at + 1))
            ++draws;
        EXPECT_EQ(draws, c.draws) << c.arguments;
    }
}

// Drives the parser by hand in the order it needs: the OBJECT keyword first, then the name and
// description, which leaves the token after them as the current one.
TEST_F(LsysParser, TheParserOfAHeadReadsNameAndDescription)
{
    LParser parser(GString("OBJECT Tree { a tall one } PARAMETERS"), nullptr);
    ASSERT_TRUE(parser.getKeyWord(LexData::OBJECT));
    ASSERT_TRUE(parser.getObjectDescription());
    EXPECT_STREQ(parser.grammar->object_name.c_str(), "Tree");
    // The blank after the opening brace is dropped, but the one before the closing brace is kept.
    EXPECT_STREQ(parser.grammar->description.c_str(), "a tall one ");
    EXPECT_EQ(parser.token.code, LexData::PARAMETERS);
    GStringSuite strings;
    parser.setGStringTable(&strings);
    // The source ends right after PARAMETERS, so it cannot make a complete object and parse has to
    // fail.
    EXPECT_FALSE(parser.parse());
    // Frees the unfinished grammar and clears the pointer, so its name and description have to be
    // read before this call.
    parser.freeOnFailure();
    EXPECT_EQ(parser.grammar, nullptr);
}
} // namespace
