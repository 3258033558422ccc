// lsys-build: the cells of a source built headless, one a line, and the
// record of a plant written twice for the same seed.
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{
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
    std::ofstream(source) << "OBJECT Tree\nPARAMETERS seed=3;\nCONSTRUCTOR\n"
                             "STUMP length=2; [ AXIS scaleX=0.5; LINE; ] FOR i = 1, 20 DO "
                             "PRIMITIVE; END TAPE;\nEND\nEND\n";
    std::string printed;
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
    EXPECT_EQ(printed.substr(0, expected.size()), expected) << printed;
    EXPECT_NE(printed.find("TapeCell"), std::string::npos) << printed;

    ASSERT_TRUE(mrvtest::RunProgram(std::string(LSYS_BUILD_TOOL) + " --record " +
                                        folder.file("b.rec") + " " + source,
                                    &printed, &code));
    const std::string a = LsysBuildRecord(folder.file("a.rec"));
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, LsysBuildRecord(folder.file("b.rec")));
}

TEST(LsysBuild, ASourceThatFailsToParseReportsItsError)
{
    mrvtest::ScratchFolder folder("mrv-lsys-build-");
    const std::string source = folder.file("bad.l");
    std::ofstream(source) << "OBJECT Bad\nCONSTRUCTOR\nSTUMP length=;\nEND\nEND\n";
    std::string printed;
    DWORD code = 0;
    ASSERT_TRUE(mrvtest::RunProgram(std::string(LSYS_BUILD_TOOL) + " " + source, &printed, &code));
    EXPECT_EQ(code, 1u);
    EXPECT_NE(printed.find("error: line 3"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("plant "), std::string::npos) << printed;
}
} // namespace
