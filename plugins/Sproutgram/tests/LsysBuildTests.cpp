// lsys-build: the cells of a source built headless, one a line, the
// record of a plant written twice for the same seed, a derivation stopped at
// its budget saying why once, and a source that runs another refused at
// once with one line when no one can be asked.
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace
{
// Runs the command line tool as a separate process on small sources written to a scratch folder,
// then judges it by its exit code, its printed text and the files it leaves. Settings reach the
// tool through environment variables, which a guard object sets before the run and restores when
// its scope ends, so the guard has to outlive the call that starts the tool. This reader returns a
// whole file byte for byte, and an empty string for a file it can't open, so a comparison of two
// records also needs a check that one isn't empty.
std::string LsysBuildRecord(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST(LsysBuild, PrintsEachCellWithItsBranchDepthAndTheBuildsOneMessage)
{
    mrvtest::ScratchFolder folder("mrv-lsys-build-");
    const std::string source = folder.file("tree.l");
    // The stump of length 2 ends at x = 2, where the bracketed branch starts. The scale of 0.5
    // halves its axis, so the line of length 1 ends at 2.5. The loop then makes twenty primitives
    // without an index, each with the same complaint to raise.
    std::ofstream(source) << "OBJECT Tree\nPARAMETERS seed=3;\nCONSTRUCTOR\n"
                             "STUMP length=2; [ AXIS scaleX=0.5; LINE; ] FOR i = 1, 20 DO "
                             "PRIMITIVE; END TAPE;\nEND\nEND\n";
    std::string printed;
    // Starts at the value that would fail, so a code that was never filled in can't pass for
    // success.
    DWORD code = 1;
    ASSERT_TRUE(mrvtest::RunProgram(std::string(LSYS_BUILD_TOOL) + " --record " +
                                        folder.file("a.rec") + " " + source,
                                    &printed, &code));
    EXPECT_EQ(code, 0u) << printed;
    const std::string expected =
        "box: Invalid geometric primitive index: -1\n"
        "plant Tree_3 materials 0\n"
        "StumpCell 0 0 0 | 2 0 0 | 1 0 0 | 0 1 0 | 0 0 1 | -1 length 2 "
        "tension 1 sides 0 back -1\n"
        "Cell 2 0 0 | 2 0 0 | 1 0 0 | 0 1 0 | 0 0 1 | -1\n"
        " LineCell 2 0 0 | 2.5 0 0 | 0.5 0 0 | 0 1 0 | 0 0 1 | -1 length 1 "
        "tension 1 back -1\n";
    // Only the start is compared, as more cells follow. The plant's line has to come straight
    // after the message, so a complaint repeated for each of the twenty primitives would break the
    // match.
    EXPECT_EQ(printed.substr(0, expected.size()), expected) << printed;
    EXPECT_NE(printed.find("TapeCell"), std::string::npos) << printed;

    ASSERT_TRUE(mrvtest::RunProgram(std::string(LSYS_BUILD_TOOL) + " --record " +
                                        folder.file("b.rec") + " " + source,
                                    &printed, &code));
    const std::string a = LsysBuildRecord(folder.file("a.rec"));
    // Two missing records would both read as empty and compare equal.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, LsysBuildRecord(folder.file("b.rec")));
}

TEST(LsysBuild, ASourceThatFailsToParseReportsItsError)
{
    mrvtest::ScratchFolder folder("mrv-lsys-build-");
    const std::string source = folder.file("bad.l");
    // The value is missing on the third line, the one the error has to name.
    std::ofstream(source) << "OBJECT Bad\nCONSTRUCTOR\nSTUMP length=;\nEND\nEND\n";
    std::string printed;
    DWORD code = 0;
    ASSERT_TRUE(mrvtest::RunProgram(std::string(LSYS_BUILD_TOOL) + " " + source, &printed, &code));
    EXPECT_EQ(code, 1u);
    EXPECT_NE(printed.find("error: line 3"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("plant "), std::string::npos) << printed;
}
/// An environment variable set (or unset, for no value) while one lives.
class EnvironmentAs
{
public:
    // A missing value unsets the variable, which is different from setting it to an empty string.
    // The old text is copied before the change, because the pointer from getenv may not survive
    // it.
    EnvironmentAs(const char* name, std::optional<std::string> value) : m_name(name)
    {
        if (const char* before = std::getenv(name))
            m_before = before;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // A variable that didn't exist before is removed again, not left behind as empty.
    ~EnvironmentAs()
    {
        if (m_before)
            setenv(m_name, m_before->c_str(), 1);
        else
            unsetenv(m_name);
    }
    // A copy would restore the old value a second time, perhaps after a later change.
    EnvironmentAs(const EnvironmentAs&) = delete;
    EnvironmentAs& operator=(const EnvironmentAs&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* m_name;
    std::optional<std::string> m_before;
};

// A derivation stopped at the budget of the settings has no place in the
// source: its error is its message, said once.
TEST(LsysBuild, ADerivationPastItsBudgetSaysWhyOnce)
{
    mrvtest::ScratchFolder folder("mrv-lsys-build-");
    const std::string source = folder.file("grow.l"), registry = folder.file("registry"),
                      errors = folder.file("errors.txt");
    std::ofstream(source) << "OBJECT Grow\nCONSTRUCTOR\nFOR i = 1, 100 DO STUMP length=1; "
                             "END\nEND\nEND\n";
    // The dword is hexadecimal: 00000010 is 16, the number in the expected message and far below
    // the loop's 100 stumps.
    mrvtest::WriteText(registry, "; Morvane registry\n\n[HKEY_CURRENT_USER\\software\\Velmark\\"
                                 "Morvane 4\\Flora for 3DS]\n\"ModuleBudget\"=dword:00000010\n");
    std::string printed;
    DWORD code = 0;
    const EnvironmentAs settings("MRV_REGISTRY_FILE", registry);
    ASSERT_TRUE(mrvtest::RunProgram(std::string(LSYS_BUILD_TOOL) + " --unattended " + source,
                                    &printed, &code, errors));
    EXPECT_EQ(code, 1u);
    const std::string why = "Grow: the derivation passed 16 modules (member ?, depth 0)";
    EXPECT_NE(printed.find("error: " + why + "\n"), std::string::npos) << printed;
    const std::string said = printed + LsysBuildRecord(errors);
    // Equal first and last positions mean one occurrence across both outputs together. That it
    // occurs at all was checked above, since two failed searches would be equal too.
    EXPECT_EQ(said.find(why), said.rfind(why)) << said;
    EXPECT_EQ(printed.find("line 0"), std::string::npos) << printed;
}

TEST(LsysBuild, NoOneToAskRefusesASourceNotApprovedWithOneLine)
{
    mrvtest::ScratchFolder folder("mrv-lsys-build-");
    // The tool's trusted list starts empty here.
    const EnvironmentAs config("XDG_CONFIG_HOME", folder.file("config"));
    const std::string called = folder.file("twig.l");
    std::ofstream(called) << "OBJECT Twig\nCONSTRUCTOR\nSTUMP length=1;\nEND\nEND\n";
    const std::string source = folder.file("tree.l");
    std::ofstream(source) << "OBJECT Tree\nCONSTRUCTOR\nSTUMP length=2; VAR r = RUN(\"" + called +
                                 "\");\nEND\nEND\n";
    // The first round has a display and the flag, the second has neither; both must end in the
    // same refusal.
    for (const bool display : {true, false})
    {
        // With a display only --unattended keeps the question away.
        const EnvironmentAs x("DISPLAY",
                              display ? std::optional<std::string>(":99") : std::nullopt);
        // Unset in both rounds, so that DISPLAY alone decides whether there is a display.
        const EnvironmentAs wayland("WAYLAND_DISPLAY", std::nullopt);
        const std::string errors = folder.file("errors.txt");
        std::string printed;
        DWORD code = 99;
        ASSERT_TRUE(mrvtest::RunProgram(std::string(LSYS_BUILD_TOOL) +
                                            (display ? " --unattended " : " ") + source,
                                        &printed, &code, errors));
        // Refusing the inner source doesn't fail the build of the outer one.
        EXPECT_EQ(code, 0u) << printed;
        // The source's own stump grew; the one it runs was not approved.
        EXPECT_NE(printed.find("plant Tree"), std::string::npos) << printed;
        std::ifstream in(errors);
        std::string line, refusals;
        int lines = 0;
        while (std::getline(in, line))
            if (line.find("not approved") != std::string::npos)
            {
                // Counts lines, not matches within a line, and keeps the last one to show which
                // file was refused.
                ++lines;
                refusals = line;
            }
        EXPECT_EQ(lines, 1) << refusals;
        EXPECT_NE(refusals.find(called), std::string::npos) << refusals;
    }
}
} // namespace
