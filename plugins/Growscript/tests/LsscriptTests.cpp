// The lsscript tool: scripted answers, consent for a source read from a
// file, unattended refusals, and the scene tree it prints.
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
// Starts the lsscript program as a separate process on scripts written to a scratch folder, and
// checks its exit code and printed text. XDG_CONFIG_HOME points into that folder while a test
// lives, so consent given in one Run still holds in the next Run of the same test but doesn't
// reach the user's own settings. The earlier value is put back at the end. Run leaves the exit
// code in `status`, which the next Run overwrites.
class Lsscript : public ::testing::Test
{
protected:
    Lsscript()
    {
        // The value is copied into a string at once, because the setenv below may invalidate the
        // pointer getenv returned.
        const char* before = std::getenv("XDG_CONFIG_HOME");
        m_before = before ? before : "";
        // An empty variable and an unset one both leave m_before empty; this flag lets the
        // destructor tell them apart.
        m_hadBefore = before != nullptr;
        // The tool's settings, and so its trusted list, start empty here.
        setenv("XDG_CONFIG_HOME", folder.file("config").c_str(), 1);
    }
    ~Lsscript() override
    {
        if (m_hadBefore)
            setenv("XDG_CONFIG_HOME", m_before.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        std::ofstream(folder.file(name), std::ios::binary) << text;
        return folder.file(name);
    }
    // Writes the script over script.l, runs the tool on it and returns what it printed. The
    // options come before the script's path. The starting code 99 is none of the codes the tests
    // expect, so it can't pass for a result.
    std::string Run(const std::string& options, const std::string& script)
    {
        std::string printed;
        DWORD code = 99;
        EXPECT_TRUE(mrvtest::RunProgram(std::string(LSSCRIPT_TOOL) + " " + options + " " +
                                            Write("script.l", script),
                                        &printed, &code));
        status = code;
        return printed;
    }
    mrvtest::ScratchFolder folder{"mrv-lsscript-"};
    DWORD status = 0;
    std::string m_before;
    bool m_hadBefore = false;
};

TEST_F(Lsscript, AnswersBoxesAndAsksBeforeASourceFromAFile)
{
    // The called source makes a skeleton, which the tool prints as a ProjectableBrokenLine3D; that
    // name in the output is the sign that the source ran.
    const std::string called = Write("called.l", "//TARGET=LS_SCRIPT\nOBJECT C CONSTRUCTOR "
                                                 "VAR s = NEW(\"Skeleton\"); END END");
    // RUN gives a negative number when the source is refused, which opens one more box. The
    // refused run therefore needs three answers (consent and two boxes), the approved one only
    // two.
    const std::string script = "//TARGET=LS_SCRIPT\nOBJECT T CONSTRUCTOR\nVAR r = RUN(\"" + called +
                               "\");\nIF (r < 0) THEN MSGBOX text = \"refused\"; ENDIF\n"
                               "MSGBOX text = \"x\\ny\";\nEND END\n";
    // Refused: nothing is built and the script says so.
    std::string printed = Run("--answers " + Write("dont", "dont\nok\nok\n"), script);
    EXPECT_EQ(status, 0u);
    EXPECT_NE(printed.find("consent: " + called + " from " + called + " -> don't run"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("box: refused -> 1"), std::string::npos);
    // The line break in the box's text is printed as a backslash and an n, so that a box keeps to
    // one line of output.
    EXPECT_NE(printed.find("box: x \\ny -> 1"), std::string::npos);
    EXPECT_EQ(printed.find("ProjectableBrokenLine3D"), std::string::npos);

    // Approved: the called source builds, and is trusted from then on.
    printed = Run("--answers " + Write("run", "run\nok\n"), script);
    EXPECT_NE(printed.find("-> run"), std::string::npos);
    EXPECT_NE(printed.find(" ProjectableBrokenLine3D 1 0 0 0"), std::string::npos) << printed;
    // No answers are given here: the run passes only because the approval above was stored in the
    // scratch settings. This step has to come after the approved run.
    printed = Run("--unattended", script);
    EXPECT_EQ(printed.find("consent:"), std::string::npos);
    EXPECT_NE(printed.find("ProjectableBrokenLine3D"), std::string::npos);
}

TEST_F(Lsscript, UnattendedRunsRefuseWithoutAskingAndErrorsArePrinted)
{
    // This source was never approved and the settings start empty, so the unattended run has no
    // trust to rely on.
    const std::string called = Write("other.l", "//TARGET=LS_SCRIPT\nOBJECT O END");
    std::string printed =
        Run("--unattended", "//TARGET=LS_SCRIPT\nOBJECT T CONSTRUCTOR VAR r = RUN(\"" + called +
                                "\"); IF (r < 0) THEN MSGBOX text = \"refused\"; ENDIF END END");
    EXPECT_EQ(printed.find("consent:"), std::string::npos);
    EXPECT_NE(printed.find("box: refused"), std::string::npos) << printed;

    // The unknown command stands on the third line, after the target line and the object's header,
    // and the error must name that line.
    printed = Run("", "//TARGET=LS_SCRIPT\nOBJECT T CONSTRUCTOR\n NOWHERE; END END");
    EXPECT_EQ(status, 1u);
    EXPECT_NE(printed.find("error: line 3 position"), std::string::npos) << printed;
    EXPECT_NE(printed.find("token NOWHERE"), std::string::npos);
}
// The loop adds nodes 0 to 64, so the open line has 65 nodes and 64 segments. Each FRACTALIZE puts
// a node into every segment: 65 becomes 129, then 257. The question comes before the first step,
// and one yes covers the second step too.
TEST_F(Lsscript, ALongSkeletonLineAsksOnceARunBeforeItIsSubdivided)
{
    const std::string script =
        "//TARGET=LS_SCRIPT\nOBJECT T CONSTRUCTOR\nVAR l = NEW(\"Skeleton\");\n"
        "CLOSE_SKELETON id = l, flag = 0;\nFOR i = 0, 64 DO ADD_NODE id = l, x = i; END\n"
        "FRACTALIZE id = l, flag = 1; FRACTALIZE id = l, flag = 1;\n"
        "MSGBOX text = FORMAT(\"%d nodes\", GET_NODES_NUMBER(l));\nEND END\n";
    const std::string question = "box: After this step number of points exceeds 130. Continue?";
    std::string printed = Run("--answers " + Write("yes", "yes\nok\n"), script);
    EXPECT_EQ(status, 0u) << printed;
    // The second search starts just past the first hit, so it finds only a repeated question.
    const size_t asked = printed.find(question);
    ASSERT_NE(asked, std::string::npos) << printed;
    EXPECT_EQ(printed.find("box: After", asked + 1), std::string::npos) << printed;
    EXPECT_NE(printed.find("box: 257 nodes"), std::string::npos) << printed;

    printed = Run("--unattended", script);
    EXPECT_EQ(printed.find("box: After"), std::string::npos) << printed;
    // Unattended, both steps are declined and the line keeps its 65 nodes.
    EXPECT_NE(printed.find("box: 65 nodes"), std::string::npos) << printed;
}

TEST_F(Lsscript, ARunWithARenderableObjectSavesPicturesAndAsksNothing)
{
    // The map is 6 by 4 and is saved as 12 by 8, so the size check tells the requested size from
    // the map's own.
    const std::string picture = folder.file("wide.bmp");
    const std::string printed = Run(
        "--unattended", "//TARGET=LS_SCRIPT\nOBJECT T CONSTRUCTOR\nMSGBOX text = \"before\";\n"
                        "VAR o = NEW(\"LSProceduralObject\"); RENAME id = o, string = \"drawn\";\n"
                        "SET_BOUNDS type = 1, x = 3, y = 2, z = 1;\n"
                        "MSGBOX text = \"after\";\n"
                        "VAR m = NEW(\"PixelMap\", 6, 4);\n"
                        "SAVE_PICTURE view = COMPOSE_MAPS(m, 1), file = \"" +
                            picture + "\", sizeX = 12, sizeY = 8;\nEND END\n");
    EXPECT_EQ(status, 0u) << printed;
    EXPECT_NE(printed.find("box: before"), std::string::npos) << printed;
    // Once the run holds a renderable object it asks the user nothing.
    EXPECT_EQ(printed.find("box: after"), std::string::npos) << printed;
    // The name given by RENAME stands before the class in the printed tree.
    EXPECT_NE(printed.find("drawn LSProceduralObject"), std::string::npos) << printed;
    // Only the size check needs the identify tool; without it the rest of the test still counts.
    if (mrvtest::HaveTool("identify"))
    {
        EXPECT_EQ(mrvtest::IdentifyPicture(picture), "12 8");
    }
}
} // namespace

namespace
{
TEST_F(Lsscript, ATerrainStaysInTheSceneAndSlicedPiecesOnlyAsAClone)
{
    // The map has one red and one blue pixel, so slicing the mesh by it gives two pieces. The text
    // stops before the closing END END, so that each run can add its own last statements.
    const std::string make = "//TARGET=LS_SCRIPT\nOBJECT T CONSTRUCTOR\n"
                             " VAR ground = NEW(\"Terrain\", 3, 64);"
                             " SET_LAND_NODES land = ground, n = 6;\n"
                             " VAR m = NEW(\"Mesh\", 4, 4), p = NEW(\"PixelMap\", 2, 1);\n"
                             " SET_PIXEL bitmap = p, x = 0, y = 0, r = 1, g = 0, b = 0, a = 1;\n"
                             " SET_PIXEL bitmap = p, x = 1, y = 0, r = 0, g = 0, b = 1, a = 1;\n"
                             " VAR cut = MESH_SLICE(m, p);\n";
    // Counts the places where `what` occurs. The spaces around the class names passed in keep them
    // from matching inside longer names.
    auto count = [](const std::string& printed, const std::string& what)
    {
        int n = 0;
        for (size_t at = printed.find(what); at != std::string::npos;
             at = printed.find(what, at + 1))
            ++n;
        return n;
    };
    std::string printed = Run("--unattended", make + "END END\n");
    EXPECT_EQ(status, 0u) << printed;
    EXPECT_EQ(count(printed, " ZMatrix "), 1) << printed;
    EXPECT_EQ(count(printed, " BilinearMesh "), 1) << printed;
    // The pieces are held only by the script's variable `cut`, and none is left in the scene when
    // the run ends.
    EXPECT_EQ(count(printed, " PolyMesh "), 0) << printed;
    // Cloning the result of the slice brings both pieces into the scene, hence 2 and not 1.
    printed = Run("--unattended", make + " VAR kept = CLONE(cut);\nEND END\n");
    EXPECT_EQ(count(printed, " PolyMesh "), 2) << printed;
}
} // namespace
