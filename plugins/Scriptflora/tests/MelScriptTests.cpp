// The MEL target as the L-system documents use it: the module loaded by
// path, sources built through "MEL::Builder" into a scratch folder that the
// settings' redirection names, each script compared with its golden file
// or with the script of an equivalent source, and every script read back by
// the MEL checker, which stands in for Maya.
#include "plugins/Grammarcore/Scanning.h"
#include "plugins/lsystem/LSystemTarget.h"

#include "gui/application/ScriptConsent.h"

#include "platform/program/DialogUser.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
/// A MEL source named P of that constructor body.
std::string MelSource(const std::string& body)
{
    return "//TARGET=MEL\nOBJECT P\nCONSTRUCTOR\n" + body + "\nEND\nEND\n";
}

struct MelBuild
{
    bool built = false;
    std::string error;
    std::string script;
    std::vector<std::string> boxes;
};

class MelScripts : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        MrvSetHeadless(TRUE);
        s_module = LoadLibraryA(MRV_SCRIPTFLORA_MODULE);
        // The plant target, which sources without a target line build.
        s_plants = LoadLibraryA(MRV_SPROUTGRAM_MODULE);
    }
    static void TearDownTestSuite()
    {
        for (HMODULE* module : {&s_plants, &s_module})
            if (*module)
                FreeLibrary(std::exchange(*module, nullptr));
    }

    void SetUp() override
    {
        ASSERT_NE(s_module, nullptr);
        ASSERT_NE(s_plants, nullptr);
        ASSERT_FALSE(folder_.path().empty());
        char here[4096] = {};
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        before_ = here;
        Redirect(folder_.path());
        ASSERT_EQ(chdir(folder_.path().c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(before_.c_str()), 0); }

    /// The settings file of the current folder sends scripts there.
    void Redirect(const std::string& to)
    {
        mrvtest::WriteText(folder_.file("mrv.ini"), "[Redirection]\n*.mel = " + to + "\n");
    }
    std::string Script() const { return folder_.file("P.mel"); }

    MelBuild BuildText(const std::string& text, GStringSuite* strings = nullptr)
    {
        mrvtest::MessageBoxAnswer boxes;
        MelBuild build;
        std::unique_ptr<LSystemTarget> target(LSystemTarget::build_target(text));
        if (!target)
            return build;
        EXPECT_STREQ(target->getMetaClass()->getName(), "MEL::Builder");
        build.built = target->build_from(text.c_str(), nullptr, strings);
        build.error = target->error_message.str();
        build.boxes = boxes.texts();
        if (std::filesystem::exists(Script()))
            build.script = mrvtest::ReadText(Script());
        return build;
    }
    /// Builds the body, checks the script with the checker and removes it.
    MelBuild Build(const std::string& body, GStringSuite* strings = nullptr)
    {
        MelBuild build = BuildText(MelSource(body), strings);
        EXPECT_TRUE(build.built) << body;
        EXPECT_EQ(Check(), "") << body << "\n" << build.script;
        std::filesystem::remove(Script());
        return build;
    }
    /// The checker's complaint about the script, empty when it passes.
    std::string Check(std::string* report = nullptr) const
    {
        std::string output;
        DWORD code = 1;
        const bool ran = mrvtest::RunProgram(std::string(MRV_PYTHON3_EXECUTABLE) + " " +
                                                 MRV_MEL_CHECKER + " " + Script(),
                                             &output, &code);
        if (report)
            *report = output;
        return ran && code == 0 ? "" : "checker: " + output;
    }

    static HMODULE s_module;
    static HMODULE s_plants;
    mrvtest::ScratchFolder folder_{"mrv-mel-"};
    std::string before_;
};
HMODULE MelScripts::s_module = nullptr;
HMODULE MelScripts::s_plants = nullptr;

std::string Golden(const std::string& name)
{
    const char* data = std::getenv("MRV_TEST_DATA");
    return mrvtest::ReadText(std::string(data ? data : ".") + "/" + name);
}

/// The three numbers behind the n-th " -p " of the path curve of branch b.
std::vector<double> PathPoint(const std::string& script, int branch, int n)
{
    const std::regex line("curve -n PS" + std::to_string(branch) + " ([^;]*);");
    std::smatch found;
    if (!std::regex_search(script, found, line))
        return {};
    std::string points = found[1];
    std::vector<double> out;
    size_t at = 0;
    for (int i = 0; i <= n; ++i)
        if ((at = points.find("-p ", at)) == std::string::npos)
            return {};
        else
            at += 3;
    char* end = nullptr;
    const char* p = points.c_str() + at;
    for (int i = 0; i < 3; ++i, p = end)
        out.push_back(std::strtod(p, &end));
    return out;
}

TEST_F(MelScripts, SourcesAreWrittenAsTheirGoldenScripts)
{
    const struct
    {
        const char* golden;
        const char* body;
    } cases[] = {
        {"empty.mel", ""},
        {"three-stumps.mel", "STUMP; STUMP; STUMP;"},
        {"branch.mel", "STUMP; [ STUMP; ]"},
        {"jump.mel", "MATERIAL file=\"bark.ma\", resource=\"barkSG\"; STUMP; JUMP; STUMP;"},
        {"leaf.mel", "STUMP; HERMITLEAF;"},
        {"procleaf.mel", "STUMP; PROCLEAF name=\"makeLeaf\", file=\"leaves.mel\";\n"
                         "PROCLEAF name=\"makeLeaf\", file=\"leaves.mel\";"},
        {"numbers.mel", "AXIS scaleZ=1/3; STUMP length=0.5; AXIS scaleY=100; TAPE;"},
    };
    for (const auto& c : cases)
    {
        const MelBuild build = Build(c.body);
        EXPECT_EQ(build.script, Golden(c.golden)) << c.golden;
        EXPECT_TRUE(build.boxes.empty()) << c.golden;
    }
}

// The checker stands in for Maya only if it refuses what Maya would.
TEST_F(MelScripts, TheCheckerRefusesBrokenScripts)
{
    const std::string head = "proc mrvSetMaterial(string $a, string $b)\n{\n}\n";
    const struct
    {
        const char* script;
        const char* complaint;
    } cases[] = {
        {"loft -n b s0 s1;\n", "s0 used before it was created"},
        {"circle -r 1 -n s0;\nmrvSetMaterial($mrvStr0,$mrvStr1);\n", "$mrvStr0 is not declared"},
        {"string $mrvStr0 = \"a;\n", "unbalanced quote"},
        {"string $mrvStr0 = \"C:\\data\";\n", "unknown escape"},
        {"circle -r 1 -n s0;\ngroup -n g\n", "without its \";\""},
        {"system(\"ls\");\n", "called with no file sourced"},
        {"connectAttr -f .controlPoints[0] s0.translate;\n", "connectAttr"},
    };
    for (const auto& c : cases)
    {
        mrvtest::WriteText(Script(), head + c.script);
        EXPECT_NE(Check().find(c.complaint), std::string::npos) << c.script << Check();
    }
    mrvtest::WriteText(Script(), head + "string $mrvStr0 = \"a\\\\b\";\ncircle -r 1 -n s0;\n");
    EXPECT_EQ(Check(), "");
}

TEST_F(MelScripts, TheTargetLineChoosesThisTargetAndNoneChoosesThePlant)
{
    const struct
    {
        const char* text;
        const char* builder;
    } cases[] = {
        {"OBJECT P\nCONSTRUCTOR\nSTUMP;\nEND\nEND\n", "PLANT::Builder"},
        {"//TARGET=MEL\nOBJECT P\nCONSTRUCTOR\nSTUMP;\nEND\nEND\n", "MEL::Builder"},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<LSystemTarget> target(LSystemTarget::build_target(c.text));
        ASSERT_NE(target, nullptr) << c.builder;
        EXPECT_STREQ(target->getMetaClass()->getName(), c.builder);
    }
}

// Sources that must write the same script, each pair differing in what
// writes nothing: queries, commands without a MEL form, a POS to where the
// segment ends, an AXIS that only normalises.
TEST_F(MelScripts, CommandsThatMoveNothingWriteNothing)
{
    const struct
    {
        const char* body;
        const char* same;
    } cases[] = {
        {"STUMP length=2; POS; STUMP;", "STUMP length=2; STUMP;"},
        {"AXIS scaleZ=0.5; AXIS scaleZ=1; STUMP;", "STUMP;"},
        {"FORCE; STUMP;", "STUMP;"},
        {"LIGHT; PLOT; FILL; LINE; BACK_MATERIAL; STUMP;", "STUMP;"},
        {"STUMP length=LIGHT.red + PLOT.x;", "STUMP length=1;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Build(c.body).script, Build(c.same).script) << c.body;
}

TEST_F(MelScripts, FramesMoveThePathAsTheCommandsSay)
{
    const double half = std::sqrt(0.5);
    const struct
    {
        const char* body;
        std::vector<double> second;
    } cases[] = {
        {"STUMP length=2;", {2, 0, 0}},
        // Half the way from the heading to +z.
        {"FORCE dirZ=1, strength=1; STUMP;", {half, 0, half}},
        // Toward the exact opposite the heading turns half way about a
        // vector square to it and keeps its length.
        {"FORCE dirX=-1, strength=1; STUMP;", {0, 0, 1}},
        {"POS z=5; STUMP;", {1, 0, 5}},
    };
    for (const auto& c : cases)
    {
        const std::vector<double> p = PathPoint(Build(c.body).script, 0, 1);
        ASSERT_EQ(p.size(), 3u) << c.body;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p[size_t(i)], c.second[size_t(i)], 1e-6) << c.body << " " << i;
    }
    EXPECT_NE(Build("FORCE dirX=-1, strength=1; STUMP;").script.find("-r 1  -n"),
              std::string::npos);
    // A scale of 0 is raised to 1e-12: a circle that prints as 0.
    EXPECT_NE(Build("AXIS scaleZ=0; STUMP;").script.find("-r 0  -n"), std::string::npos);
}

// The checker refuses a name given twice and a curve named by nobody.
TEST_F(MelScripts, EveryLeafHasItsOwnNameAndACurveToHangOn)
{
    const char* bodies[] = {
        "HERMITLEAF; STUMP;",
        "PROCLEAF name=\"p\", file=\"f.mel\"; STUMP;",
        // The branch and the leaf after it stand at the same point.
        ("[ HERMITLEAF; ] HERMITLEAF; [ PROCLEAF name=\"p\", file=\"f.mel\"; ]\n"
         "PROCLEAF name=\"p\", file=\"f.mel\";"),
    };
    for (const char* body : bodies)
    {
        const std::string script = Build(body).script;
        EXPECT_EQ(script.find(" .controlPoints"), std::string::npos) << body;
        EXPECT_EQ(script.find("  ;"), std::string::npos) << body;
    }
    const std::string twice = Build("[ HERMITLEAF; ] HERMITLEAF;").script;
    EXPECT_NE(twice.find("loft -n Pl1_1_2 Pl1_1_2L Pl1_1_2M Pl1_1_2R ;"), std::string::npos);
}

TEST_F(MelScripts, StringsAreDeclaredEscapedAndProcedureNamesMustBeNames)
{
    GStringSuite shared;
    shared.insert(new GString("x\"; system(\"rm -rf ~\"); //"));
    const MelBuild build = Build("MATERIAL file=\"C:\\trees\\bark.ma\", resource=\"<bark>\";\n"
                                 "STUMP; PROCLEAF name=\"p(); system(x)\";\n"
                                 "PROCLEAF name=\"a b\", file=\"file\"; STUMP;",
                                 &shared);
    const std::string& s = build.script;
    EXPECT_NE(s.find("string $mrvStr0 = \"x\\\"; system(\\\"rm -rf ~\\\"); //\";\n"),
              std::string::npos);
    EXPECT_NE(s.find("string $mrvStr1 = \"C:\\\\trees\\\\bark.ma\";\n"), std::string::npos);
    EXPECT_NE(s.find("string $mrvStr2 = \"<bark>\";\n"), std::string::npos);
    EXPECT_NE(s.find("mrvSetMaterial($mrvStr2,$mrvStr1);\n"), std::string::npos);
    // No call, no source line, and one warning for the whole script.
    EXPECT_EQ(s.find("_pl"), std::string::npos);
    EXPECT_EQ(s.find("source \"file\""), std::string::npos);
    EXPECT_EQ(build.boxes.size(), 1u);
    // A file whose name stands inside the material procedure is sourced.
    EXPECT_NE(Build("PROCLEAF name=\"leaf\", file=\"file\";").script.find("source \"file\";\n"),
              std::string::npos);
}

TEST_F(MelScripts, AnExistingScriptIsReplacedOnlyWhenTheBoxIsConfirmed)
{
    const std::string old = "// kept\r\n";
    const std::string text = MelSource("STUMP;");
    for (const int answer : {IDCANCEL, IDOK})
    {
        mrvtest::WriteText(Script(), old);
        MelBuild build;
        const mrvtest::DialogRun run = mrvtest::ActInDialog(
            [answer](HWND dialog) { PostMessageA(dialog, WM_COMMAND, WPARAM(answer), 0); },
            [&]
            {
                build = BuildText(text);
                return true;
            });
        EXPECT_TRUE(run.opened) << answer;
        EXPECT_TRUE(build.built) << answer;
        if (answer == IDCANCEL)
            EXPECT_EQ(build.script, old);
        else
        {
            EXPECT_NE(build.script.find("group -n PS;"), std::string::npos);
            EXPECT_EQ(Check(), "");
        }
    }
}

TEST_F(MelScripts, AScriptThatCannotBeWrittenIsReportedAndFails)
{
    // A folder inside a plain file: no user, root neither, may write there.
    mrvtest::WriteText(folder_.file("plain"), "x");
    Redirect(folder_.file("plain") + "/scripts");
    const MelBuild build = BuildText(MelSource("STUMP;"));
    EXPECT_FALSE(build.built);
    // The message is the build's error, which the source's window shows.
    EXPECT_NE(build.error.find("P.mel could not be written"), std::string::npos);
    EXPECT_TRUE(build.boxes.empty());
    EXPECT_EQ(mrvtest::ReadText(folder_.file("plain")), "x");
}

void IgnoreUnattended(const char*) {}

TEST_F(MelScripts, AScriptThatRunsItselfEndsAtTheNestingLimit)
{
    const std::string self = folder_.file("self.l");
    const std::string text =
        "//TARGET=MEL\nOBJECT P\nCONSTRUCTOR\nSTUMP length=RUN(\"" + self + "\");\nEND\nEND\n";
    mrvtest::WriteText(self, text);
    ScriptConsent::Trust(GString(text));
    // The innermost run writes the script; the save boxes of the runs
    // around it find it there and are cancelled.
    MrvSetUnattendedLog(&IgnoreUnattended);
    MrvSetUnattended(TRUE);
    const MelBuild build = BuildText(text);
    MrvSetUnattended(FALSE);
    MrvSetUnattendedLog(nullptr);
    EXPECT_TRUE(build.built);
    EXPECT_NE(build.script.find("group -n PS;"), std::string::npos);
    ASSERT_FALSE(build.boxes.empty());
    EXPECT_EQ(build.boxes[0], "Scripts nested too deeply: a script was not run.");
}

TEST_F(MelScripts, AParseErrorWritesNothing)
{
    std::unique_ptr<LSystemTarget> target(LSystemTarget::build_target(MelSource("STUMP length=;")));
    ASSERT_NE(target, nullptr);
    EXPECT_FALSE(target->build_from(MelSource("STUMP length=;").c_str(), nullptr, nullptr));
    EXPECT_GT(target->error_line, 0);
    EXPECT_FALSE(std::filesystem::exists(Script()));
}
} // namespace
