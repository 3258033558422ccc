// Runs of script sources through "LS_SCRIPT::Builder": what a run leaves
// behind, its errors, and the file commands on fixtures printf writes.
#include "plugins/Growscript/tests/ScriptTestSupport.h"

#include "plugins/Grammarcore/Scanning.h"
#include "plugins/Growscript/ScriptGrammar.h"
#include "plugins/Growscript/ScriptTranslator.h"

#include "scene3d/G3D_Scene.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace
{
using scripttest::Od;
using scripttest::Printf;

// Adds no state of its own. GoogleTest makes a new instance for each test, so files in `folder`
// and texts in `boxes` are not shared between tests.
class ScriptRuns : public scripttest::ScriptScene
{
};

TEST_F(ScriptRuns, ARunWritesItsLinesAndTheReportWhenAsked)
{
    // Bit 0x2 asks for the report, which lands in the current directory; hence the run happens
    // inside the scratch folder, and lobject.rep is looked for there.
    const unsigned short bits = PE_options::data.bits;
    PE_options::data.bits |= 0x2;
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    const scripttest::ScriptResult run = RunWriting("WRITELN id = f, string = \"one\";");
    // Both globals go back before the first assertion: a failing ASSERT leaves the test at once
    // and would pass the changed directory and bits on to later tests.
    std::filesystem::current_path(before);
    PE_options::data.bits = bits;
    ASSERT_TRUE(run.ran) << run.error_message;
    // An empty string writes exactly one line feed.
    EXPECT_EQ(Od(File("out")), "o n e \\n");
    EXPECT_TRUE(std::filesystem::exists(File("lobject.rep")));
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(ScriptRuns, AParseErrorReportsWhereAndLeavesNothing)
{
    const scripttest::ScriptResult run = RunBody("WRITELN id = 0,\n string = NOWHERE;");
    EXPECT_FALSE(run.ran);
    EXPECT_EQ(run.error_line, 5);
    EXPECT_EQ(run.error_token, "NOWHERE");
    EXPECT_NE(run.error_message.find("unknown name"), std::string::npos);
    EXPECT_GT(run.error_position, 0);
    // NEW of a mesh takes three arguments.
    const scripttest::ScriptResult mesh = RunBody("VAR m = NEW(\"Mesh\");");
    EXPECT_FALSE(mesh.ran);
    EXPECT_NE(mesh.error_message.find("invalid number of arguments"), std::string::npos)
        << mesh.error_message;
}

TEST_F(ScriptRuns, ReadingLinesTokensAndBytes)
{
    Printf("a\\r\\n\\r\\nb", File("crlf"));
    Printf("a\\nb\\n", File("lf"));
    Printf("x, y", File("comma"));
    std::ofstream(File("empty"), std::ios::binary).flush();
    // Each read's result: the string, or its negative code.
    const std::string number = "WRITELN id = f, string = FORMAT(\"%d\", r);";
    // A read gives a string's number or a negative code, so only r >= 0 may be written as a
    // string. READBYTE goes through `number` instead, because its 255 is the value itself.
    const std::string show =
        "IF (r < 0) THEN " + number + " ELSE WRITELN id = f, string = r; ENDIF";
    // In crlf the carriage returns and the blank line vanish: a, b, then -2. In lf the feed after
    // b is followed by the end, which gives -1024 once before -2. In comma the two separators in a
    // row yield no empty token.
    const struct
    {
        const char* file;
        const char* read;
        int reads;
        const char* written;
    } cases[] = {
        {"crlf", "READLN(g)", 3, "a\nb\n-2\n"},
        {"lf", "READLN(g)", 4, "a\nb\n-1024\n-2\n"},
        {"comma", "READ(g, \" ,\")", 2, "x\ny\n"},
        {"comma", "READ(g, 99)", 1, "-3\n"},
        // A byte, not a string: the end's value once, then "not good".
        {"empty", "READBYTE(g)", 3, "255\n-2\n-2\n"},
    };
    for (const auto& c : cases)
    {
        const scripttest::ScriptResult run = RunWriting(
            "VAR g = FILE(\"" + File(c.file) + "\", 0, 0), r = 0; FOR i = 1, " +
            std::to_string(c.reads) + " DO r = " + c.read + "; " +
            (std::string(c.read).find("BYTE") != std::string::npos ? number : show) + " END");
        ASSERT_TRUE(run.ran) << run.error_message;
        // Holds this case's lines only, since mode 2 starts `out` afresh on each run.
        EXPECT_EQ(Written(), c.written) << c.file << " " << c.read;
    }
}

TEST_F(ScriptRuns, ManyRunsLeaveNothingBehind)
{
    // Under LeakSanitizer: grammars, translators, tables, files and the
    // objects of the garbage all go with their runs, also after errors.
    const std::string body = "VAR f = FILE(\"" + File("many") +
                             "\", 0, 2), s = NEW(\"Skeleton\"); WRITELN id = f, string = "
                             "\"x\"; DELETE id = s; VAR g = FILE(\"" +
                             File("many") + "\", 0, 0), l = READLN(g); DELETE id = g;";
    G3D_Scene* scene = G3D_Object::Scene();
    const long before = scene->getCount();
    // The first body deletes its skeleton itself but leaves f to the run; the second fails at an
    // unknown name. An unchanged count means that neither left a skeleton in the scene.
    for (int i = 0; i < 1000; ++i)
    {
        ASSERT_TRUE(RunBody(body).ran);
        ASSERT_FALSE(RunBody("VAR s = NEW(\"Skeleton\"); NOWHERE;").ran);
    }
    EXPECT_EQ(scene->getCount(), before);
}

TEST_F(ScriptRuns, TheTranslatorNamesTheSceneAndOwnsItsGarbage)
{
    // Declared before the translator's block because the destructors of its garbage still write
    // here when the block ends.
    std::vector<int> destroyed;
    struct Recorded : GObject
    {
        Recorded(std::vector<int>& log, int id) : log(log), id(id) {}
        ~Recorded() override { log.push_back(id); }
        std::vector<int>& log;
        int id;
    };
    auto* second = new Recorded(destroyed, 2);
    {
        ScriptTranslator run(nullptr, nullptr);
        EXPECT_EQ(run.get_handle_for(G3D_Object::Scene()), 0);
        EXPECT_FALSE(run.handleValid(1));
        EXPECT_EQ(run.get_handle_for(nullptr), -1);
        // Two slots by now: 0 is the scene, 1 is not a valid handle.
        EXPECT_EQ(run.handles.size(), 2u);
        auto* first = new Recorded(destroyed, 1);
        run.add_to_garbage(first);
        run.add_to_garbage(second);
        run.add_to_garbage(new Recorded(destroyed, 3));
        const int h = run.get_handle_for(second);
        EXPECT_EQ(run.get_handle_for(second), h);
        // Taken out before the delete, or the translator would destroy the object again at its
        // end. Its slot is not reused: the next handle is h + 1.
        run.remove_from_garbage(second);
        delete second;
        EXPECT_FALSE(run.handleValid(h));
        EXPECT_EQ(run.add_handle(new Recorded(destroyed, 4)), h + 1);
        run.add_to_garbage(run.object_at(h + 1));
    }
    // The last made first; the deleted one only once.
    EXPECT_EQ(destroyed, (std::vector<int>{2, 4, 3, 1}));
}

TEST_F(ScriptRuns, AnEmptyStringWritesOneLineFeed)
{
    // The language has no empty literal: the caller's table holds one.
    GStringSuite strings;
    strings.insert(new GString(""));
    const std::string text = scripttest::Source("VAR f = FILE(\"" + File("out") +
                                                "\", 0, 2); WRITELN id = f, string = 0;");
    std::unique_ptr<LSystemTarget> target(LSystemTarget::build_target(text));
    ASSERT_NE(target, nullptr);
    // RunBody passes no string table, so this test drives the target itself. The script's `string
    // = 0` names entry 0 of the table, the one inserted above.
    ASSERT_TRUE(target->build_from(text.c_str(), nullptr, &strings));
    EXPECT_EQ(Od(File("out")), "\\n");
}

TEST_F(ScriptRuns, EqualLinesShareOneStringAndBadModesGiveMinusOne)
{
    Printf("same\\nsame\\n", File("twice"));
    // The two reads give the same string number, so their difference is 0. Each -1 has its own
    // cause: mode 5, a name that is no string (999), and a read from f, which is open for writing.
    ASSERT_TRUE(RunWriting("VAR g = FILE(\"" + File("twice") +
                           "\", 0, 0); WRITELN id = f, string = FORMAT(\"%d %d %d %d\", "
                           "READLN(g) - READLN(g), FILE(\"" +
                           File("x") + "\", 0, 5), FILE(999, 0, 2), READLN(f));")
                    .ran);
    EXPECT_EQ(Written(), "0 -1 -1 -1\n");
    EXPECT_FALSE(std::filesystem::exists(File("x")));
}

TEST_F(ScriptRuns, AskingModeLeavesAnExistingFileWhenAnsweredNo)
{
    Printf("keep", File("kept"));
    // Answers the overwrite question with No until the test ends. The refused FILE gives -1 and
    // the file keeps its four bytes.
    mrvtest::MessageBoxAnswer no(IDNO);
    ASSERT_TRUE(
        RunWriting("WRITELN id = f, string = FORMAT(\"%d\", FILE(\"" + File("kept") + "\", 0, 1));")
            .ran);
    EXPECT_EQ(Written(), "-1\n");
    EXPECT_EQ(Od(File("kept")), "k e e p");
    ASSERT_EQ(no.texts().size(), 1u);
    EXPECT_NE(no.texts()[0].find("already exists. Ovewrite?"), std::string::npos);
}
} // namespace
