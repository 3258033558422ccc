// The compiled derivation against the items walked one by one: every
// L-system source the tree holds (the .l files under plugins/, the
// READMEs' examples, the benchmark's productions) and sources that reach
// each kind of item, at several depths and budgets, give the same trace,
// the same stop and the same object name both ways.
#include "plugins/Grammarcore/tests/GrammarTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
/// Commands of the plant and script targets that the tree's sources use,
/// with the parameters they name; here they only record their values.
const std::map<std::string, std::vector<const char*>>& StandInParameters()
{
    // Built once, on the first call, and unchanged afterwards. The fixture hands the keys' c_str()
    // pointers to the registrators, so the strings have to outlive every test. JUMP and FLIPBOARD
    // name no parameters and get no slots from here.
    static const std::map<std::string, std::vector<const char*>> parameters = {
        {"AXIS", {"rotX", "rotY", "rotZ", "scaleX", "scaleY", "scaleZ"}},
        {"STUMP", {"length"}},
        {"FORCE", {"dirX", "dirY", "dirZ", "strength"}},
        {"HERMITLEAF", {"Wox", "Woy", "Wty"}},
        {"FILL", {"fillType", "density", "seed"}},
        {"MATERIAL", {"file", "resource"}},
        {"JUMP", {}},
        {"PRIMITIVE", {"name", "x", "y", "z"}},
        {"FLIPBOARD", {}},
        {"SET_SKIN_PARAMETERS", {"land", "evolution", "roughness"}},
        {"BUILD_SKIN", {"land", "flag"}},
        {"SET_LAND_VERTEX", {"land", "s", "t", "z"}},
        {"VORONOY_SHAPE", {"id", "skeleton", "R"}},
        {"PUNCH", {"id", "s", "t", "radius", "force"}},
        {"PLANAR_CRACK", {"id", "x0", "x1", "width", "depth"}},
        {"SMOOTH_MESH", {"id", "force"}},
        {"SET_LOCATION", {"id", "x", "y", "z"}},
        {"SET_PIXEL", {"bitmap", "x", "y", "r", "g", "b", "a"}},
        {"SAVE_PICTURE", {"view", "file"}},
        {"SET_TEXTURE", {"id", "file"}},
        {"SET_TEXTURE_MAPPING", {"id", "scaleX", "scaleY", "angle", "supersampling"}},
        {"INSERT", {"child", "parent"}},
        {"SET_MATERIAL", {"id", "material"}},
        {"ADD_NODE", {"id", "x", "y"}},
        {"SET_INFLUENCE", {"id", "flag"}},
        {"FRACTALIZE", {"id", "flag", "dx", "dy", "dz"}},
        {"SET_RGB", {"id", "r", "g", "b"}},
    };
    return parameters;
}

// One class stands for all the keywords of the table: the name an instance carries decides which
// slots it gets and how its trace line begins.
class StandInCommand : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        // Slots are added in the order of the table, each starting at 0, and pumpThrough prints
        // them by position, so reordering a list changes the trace. A keyword that the table lacks
        // gets no slot here.
        const auto found = StandInParameters().find(name ? name->str() : "");
        if (found != StandInParameters().end())
            for (const char* parameter : found->second)
                newSlot(parameter, 0);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        // Only a recording translator takes the line; with another kind the cast gives null and
        // the command does nothing.
        auto* recorder = g_cast<RecordingTranslator>(translator);
        if (!recorder)
            return;
        std::string line = name ? name->c_str() : "?";
        for (long i = 0; i < symbol->nSlots(); ++i)
        {
            // Nine significant digits tell any two different floats apart, so a small difference
            // between the two derivations still shows in the text. The longest such value, with
            // sign, point and exponent, fits well within 32 characters. A STUMP whose length is
            // 2.5 records "STUMP 2.5".
            char value[32];
            std::snprintf(value, sizeof value, " %.9g", double(symbol->valueAt(i)));
            line += value;
        }
        recorder->record(line);
    }
    G_DECLARE_META()
};
G_IMPLEMENT_META(StandInCommand, Terminal, nullptr)

/// The script functions the tree's sources call: the sum of the
/// arguments and their count, a value that tells calls apart.
class StandInFunction : public AppSpecificFunction
{
public:
    float value() override
    {
        // Starting from the count keeps a call with a zero argument apart from a call with none:
        // no arguments give 0, a single 0 gives 1, and (2, 3) gives 2 + 2 + 3 = 7. Each argument
        // is evaluated once, in order, so arguments that draw random numbers use up the same draws
        // both ways.
        float sum = float(arguments->getCount());
        for (long i = 0; i < arguments->getCount(); ++i)
            sum += arguments->at(i)->value();
        return sum;
    }
};
// Each function name gets a class of its own, because the meta data is declared per class; value()
// is inherited, so the classes differ in nothing but the name they are registered under.
#define MRV_STAND_IN_FUNCTION(Class, Name)                                                         \
    class Class : public StandInFunction                                                           \
    {                                                                                              \
        G_DECLARE_META()                                                                           \
    };                                                                                             \
    LSYS_IMPLEMENT_FUNCTION(Class, Name, nullptr)
MRV_STAND_IN_FUNCTION(StandInNew, "NEW")
MRV_STAND_IN_FUNCTION(StandInLoad, "LOAD")
MRV_STAND_IN_FUNCTION(StandInGetMaterial, "GET_MATERIAL")
#undef MRV_STAND_IN_FUNCTION

class LsysCompiledDerivation : public ::testing::Test
{
protected:
    LsysCompiledDerivation()
    {
        // All the keywords share StandInCommand's meta class and are registered for GcTestGrammar.
        // This has to happen before a test body runs a source, since the sources use these
        // commands.
        for (const auto& [keyword, parameters] : StandInParameters())
            m_standIns.push_back(std::make_unique<GTerminalRegistrator>(
                keyword.c_str(), &StandInCommand::gMetaClass_, &GcTestGrammar::gMetaClass_));
    }

    /// Derives the source both ways under each limit and compares.
    static void ExpectTheSameBothWays(const std::string& label, const std::string& source)
    {
        // Two recursion limits times three budgets make six settings, and each source is derived
        // twice under each, twelve runs in all. A budget is the pair of modules and depth: {40,
        // -1} bounds the modules at 40, {-1, 4} the depth at 4, so each bound is tried without the
        // other.
        const long depths[] = {-1, 2};
        const Grammar::Budget budgets[] = {
            {Grammar::kDefaultModuleBudget, Grammar::kDefaultDepthBudget}, {40, -1}, {-1, 4}};
        for (long depth : depths)
            for (const Grammar::Budget& budget : budgets)
            {
                // The options are made afresh for each setting, because interpret is switched on
                // for the second run and must not carry over into the next compiled one. Between
                // the two runs nothing else changes.
                TraceOptions options;
                options.max_depth = depth;
                options.derivation = budget;
                const TraceRun compiled = RunTraceSource(source.c_str(), options);
                options.interpret = true;
                const TraceRun interpreted = RunTraceSource(source.c_str(), options);
                // ASSERT_TRUE returns from this function only: the settings left for this source
                // are skipped, while the calling test goes on with its next source.
                ASSERT_TRUE(interpreted.parsed) << label << ": " << interpreted.message;
                const std::string where = label + ", recursion limit " + std::to_string(depth) +
                                          ", budget " + std::to_string(budget.modules) + " " +
                                          std::to_string(budget.depth);
                // The output holds the trace and the closing NAME line, so the object's name is
                // compared along with the commands. The stop is compared separately, since two
                // equal traces could have ended for different reasons.
                EXPECT_EQ(compiled.output(), interpreted.output()) << where;
                EXPECT_EQ(compiled.stopped, interpreted.stopped) << where;
            }
    }

    TestCommands commands;

private:
    std::vector<std::unique_ptr<GTerminalRegistrator>> m_standIns;
};

std::string ReadFile(const std::filesystem::path& path)
{
    // Binary mode passes the line endings on as they are stored. A file that can't be opened gives
    // an empty text rather than an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The fenced blocks of a README that hold an L-system source.
std::vector<std::string> SourcesOf(const std::string& readme)
{
    std::vector<std::string> sources;
    std::istringstream lines(readme);
    std::string line, block;
    bool inside = false;
    while (std::getline(lines, line))
    {
        // Any line that starts with three backticks opens or closes a block, whatever language tag
        // follows them. Indented fences are not seen, and a block that is still open at the end of
        // the text is dropped.
        if (line.rfind("```", 0) == 0)
        {
            // A block counts as a source when one of its lines begins with OBJECT, the first line
            // included; shell commands and other listings are left out.
            if (inside &&
                (block.rfind("OBJECT ", 0) == 0 || block.find("\nOBJECT ") != std::string::npos))
                sources.push_back(block);
            inside = !inside;
            block.clear();
            continue;
        }
        if (inside)
            block += line + "\n";
    }
    return sources;
}

/// F(d): the benchmark's productions, branches in brackets, DRAW at 0.
std::string Production(const char* name, const char* production, int depth)
{
    std::string body;
    // Each letter becomes one item of the rule's body, and a character other than F, L and the
    // brackets becomes R. "[F]L" turns into " [ F(d - 1); ] L;".
    for (const char* p = production; *p; ++p)
        body += *p == 'F'   ? std::string(" F(d - 1);")
                : *p == '[' ? std::string(" [")
                : *p == ']' ? std::string(" ]")
                : *p == 'L' ? std::string(" L;")
                            : std::string(" R;");
    return std::string("OBJECT ") + name + " PARAMETERS depth = " + std::to_string(depth) +
           "; MEMBERS F(d);\nCONSTRUCTOR F(depth); END\nMEMBER F IS\n  IF (d > 0) THEN" + body +
           " ENDIF\n  ALWAYS DRAW; END\nEND\nEND\n";
}

TEST_F(LsysCompiledDerivation, TheTreesSourcesDeriveAsTheirItemsDo)
{
    const std::filesystem::path root = MRV_SOURCE_ROOT;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "plugins"))
        if (entry.is_regular_file() && entry.path().extension() == ".l")
        {
            ExpectTheSameBothWays(entry.path().string(), ReadFile(entry.path()));
            ++files;
        }
    // Guards against a wrong root or an empty folder, with which the loop would compare nothing
    // and still pass.
    EXPECT_GT(files, 0);
    int examples = 0;
    for (const char* readme : {"README.md", "plugins/README.md"})
        for (const std::string& source : SourcesOf(ReadFile(root / readme)))
        {
            ExpectTheSameBothWays(std::string(readme) + " example", source);
            ++examples;
        }
    EXPECT_GT(examples, 0);
    // At 0 the axiom goes straight to the ALWAYS rule and draws once. Both productions hold five
    // F's, so depth 5 would draw 5^5 = 3125 times if nothing stopped it, which gives the limits
    // and budgets something to cut.
    for (int depth : {0, 1, 3, 5})
    {
        ExpectTheSameBothWays("plant", Production("Plant", "[F][LF][F][RF]F", depth));
        ExpectTheSameBothWays("Koch", Production("Koch", "[F]L[F]R[F]R[F]LF", depth));
    }
}

// The sources are chosen so that the limits matter. In Locals, b doubles four times from 2 to 32
// and the WHILE then takes off 5 six times, down to 2. In Deep, S(12) calls S(11) and S(10) and so
// on, which without limits comes to 377 DRAWs, far more than a budget of 40 modules admits.
TEST_F(LsysCompiledDerivation, EveryKindOfItemDerivesAsItDoes)
{
    // Branches that change members, locals, loops, choices, copies by name,
    // values read by a call in place, seeds, ancestors' rules by prefix.
    const char* const sources[] = {
        R"(OBJECT Branches PARAMETERS k = 2; MEMBERS A(x, y), B(z);
CONSTRUCTOR A(1, 2); [ A(5); B(7); EMIT v = 1; ] EMIT v = A.x, w = B.z; [ EMIT w = 4; ] EMIT; END
MEMBER A IS IF (x > 3) THEN EMIT v = x, w = y; ENDIF ALWAYS [ B(x + y); ] EMIT v = B.z; END END
MEMBER B IS IF (z < 20) AND (z > 0) THEN EMIT v = z; [ B(z * 2); ] B(z + 1); ENDIF ALWAYS DRAW; END END
END)",
        R"(OBJECT Locals PARAMETERS n = 4; MEMBERS C(i);
CONSTRUCTOR VAR a = 1, b = 2; FOR i = 1, n DO [ a = a + i; EMIT v = a, w = b; C(i); ] b = b * 2; END
  EMIT v = a, w = b; WHILE (b > 3) DO b = b - 5; EMIT v = b; END
  IF (a = 1) THEN EA; ELSE EB; ENDIF END
MEMBER C IS IF (i > 2) OR (i = 1) THEN VAR q = i * 10; [ EMIT v = q; ] EMIT w = q + 1; ENDIF
  ALWAYS L; END END
END)",
        R"(OBJECT Copies MEMBERS P(u, v), Q(u);
CONSTRUCTOR P(3, 4); [ Q = P(8, 9); EMIT v = Q.u; ] EMIT v = Q.u, w = P(6, 7).v;
  [ EMIT v = P(1, 2).u; ] EMIT v = P.u, w = P.v; NOISE(5); EMIT v = RANDOM(0, 1); END
MEMBER P IS ALWAYS EMIT v = u, w = v; END END
MEMBER Q IS ALWAYS R; END END
END)",
        R"(OBJECT Deep PARAMETERS n = 12; MEMBERS S(d);
CONSTRUCTOR S(n); END
MEMBER S IS IF (d > 0) THEN [ L; S(d - 1); ] R; S(d - 2); ENDIF ALWAYS DRAW; END END
END)",
    };
    // The number in a failure's label is the place in the array: 0 is Branches, 1 Locals, 2 Copies
    // and 3 Deep.
    int index = 0;
    for (const char* source : sources)
        ExpectTheSameBothWays("source " + std::to_string(index++), source);
}
} // namespace
