// "PLANT::Builder": the materials a source names loaded into the plant's
// table, the failures that leave no plant, the template and the MATERIAL
// statement of a dropped shader, and the plant's record.
#include "plugins/Sproutgram/tests/PlantTestSupport.h"

#include "plugins/Grammarcore/Grammar.h"
#include "plugins/Sproutgram/PlantTarget.h"
#include "plugins/Sproutgram/SproutgramModule.h"
#include "plugins/Sproutgram/SproutgramResource.h"

#include "base/pstream.h"
#include "gui/RegistryManager.h"
#include "gui/application/ScriptConsent.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/objectdb/ObjectDatabase.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/vegetation/CellSuite.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace
{
class PlantTarget : public planttest::PlantScene
{
protected:
    // The names go between the quotes unchanged, so they must hold no quote of their own. No blank
    // follows the semicolon; callers add it.
    std::string Material(const std::string& file, const std::string& resource)
    {
        return "MATERIAL file=\"" + file + "\", resource=\"" + resource + "\";";
    }
};

TEST_F(PlantTarget, TheGuidesBracketedPlantBuildsAsWritten)
{
    // If the guide can't be opened the text stays empty, and the search for its heading stops the
    // test.
    std::ifstream file(MRV_GUIDE);
    std::stringstream guide;
    guide << file.rdbuf();
    const std::string text = guide.str();
    const size_t at = text.find("A bracketed plant");
    ASSERT_NE(at, std::string::npos);
    // The 4 is the length of the opening fence with its line end, so the source starts on the line
    // after it. The end is the next fence, which the length passed to substr leaves out.
    const size_t start = text.find("```\n", at) + 4, end = text.find("```", start);
    ASSERT_NE(end, std::string::npos);
    const planttest::PlantBuild run = BuildText(text.substr(start, end - start));
    ASSERT_TRUE(run.built) << run.error_message;
    EXPECT_STREQ(run.plant->get_label(), "Koch");
    EXPECT_FALSE(run.plant->undisturbed_box.isEmpty());
}

TEST_F(PlantTarget, ASourceWithoutMaterialsGetsAnEmptyTableAndItsBox)
{
    const planttest::PlantBuild run = Build("STUMP length=2; [ AXIS rotY=1; LINE; ]");
    ASSERT_TRUE(run.built) << run.error_message;
    // A plant without materials still has a table, an empty one and not a null pointer.
    ASSERT_NE(run.plant->get_materials(), nullptr);
    EXPECT_EQ(run.plant->get_materials()->getCount(), 0);
    // The label is the bare object name from planttest::Source, which declares no seed parameter;
    // the template's test below shows the seed joined to the name.
    EXPECT_STREQ(run.plant->get_label(), "P");
    // The trunk alone runs 2 units along x; the bracketed line may widen the box, hence a lower
    // bound.
    EXPECT_GE(run.plant->undisturbed_box.size().x, 2);
    EXPECT_FALSE(run.plant->undisturbed_box.isEmpty());
    EXPECT_TRUE(run.boxes.empty());
}

TEST_F(PlantTarget, AnObjectDatabaseIsKnownByItsExtensionInAnyCase)
{
    // What counts is the extension of the last part of the path: "dir.odb/bark" ends in a part
    // without one, "odb" has no dot, and "trees.odbx" goes on after the three letters.
    struct Row
    {
        const char* file;
        bool library;
    } const rows[] = {{"trees.odb", true},   {"trees.ODB", true},      {"trees.Odb", true},
                      {"trees.rsc", false},  {"odb", false},           {"dir.odb/bark", false},
                      {"trees.odbx", false}, {"a/b.c/trees.oDb", true}};
    for (const Row& row : rows)
        EXPECT_EQ(PlantLSystemTarget::is_object_database_file(GString(row.file)), row.library)
            << row.file;
}

TEST_F(PlantTarget, MaterialsComeFromResourceFilesAndLibrariesInOrder)
{
    const std::string resources = Materials("bark.rsc", {"Bark"});
    // The mixed case of the extension makes this build depend on the library being recognised in
    // any case.
    const std::string library = folder.file("plants.Odb");
    {
        ObjectDatabase database(library.c_str(), 3);
        // The shader's label, "Leaf", differs from its entry name, "Green". The source finds it by
        // folder and entry name, while the table shows the label.
        GOwned<Shader> leaf(new Shader(Shader::MaterialShader, "Leaf"));
        GResourcePath where;
        where.parse_readable_form("Leaves");
        database.append_object(leaf.get(), where, "Green", nullptr);
    }
    // The third MATERIAL repeats the first, so it gets the existing index 0 and adds no entry:
    // three statements, two materials, cells numbered 0, 1, 0.
    const planttest::PlantBuild run =
        Build(Material(library, "Leaves/Green") + " STUMP; " + Material(resources, "Bark") +
              " STUMP; " + Material(library, "Leaves/Green") + " LINE;");
    ASSERT_TRUE(run.built) << run.error_message;
    MaterialsTable* table = run.plant->get_materials();
    ASSERT_EQ(table->getCount(), 2);
    EXPECT_STREQ(table->at(0)->get_label(), "Leaf");
    EXPECT_STREQ(table->at(1)->get_label(), "Bark");
    const auto cells = planttest::Cells(*run.plant);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].cell->data.material, 0);
    EXPECT_EQ(cells[1].cell->data.material, 1);
    EXPECT_EQ(cells[2].cell->data.material, 0);
    EXPECT_TRUE(run.boxes.empty());
}

TEST_F(PlantTarget, AMissingMaterialDropsTheCellsAndShowsOneBox)
{
    const std::string resources = Materials("bark.rsc", {"Bark"});
    // The loop names the missing resource 50 times and a missing file follows it, yet one box is
    // expected, for "Gone", the first failure in source order. The Bark that does load doesn't
    // save the plant.
    const planttest::PlantBuild run = Build(
        Material(resources, "Bark") + " STUMP; FOR i = 1, 50 DO " + Material(resources, "Gone") +
        " STUMP; END " + Material(folder.file("none.rsc"), "Bark") + " STUMP;");
    EXPECT_FALSE(run.built);
    EXPECT_EQ(run.plant, nullptr);
    EXPECT_NE(run.error_message.find("object creation error"), std::string::npos)
        << run.error_message;
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0], "Gone not found. \nError code = -1001");

    // Called on the spot, so that the file object and the shader end with the lambda. It adds to
    // the same resource file a shader whose type is one above MaterialShader: the name is found,
    // but its kind is refused.
    const planttest::PlantBuild notMaterial = [&]
    {
        ResourceFile file(resources.c_str(), 3);
        file.set_type(Shader::resource_type);
        GOwned<Shader> texture(new Shader(Shader::MaterialShader + 1, "Tex"));
        file.put(texture.get(), "Tex");
        // The file is closed before the build opens it by its path.
        file.close();
        return Build(Material(resources, "Tex") + " STUMP;");
    }();
    EXPECT_FALSE(notMaterial.built);
    ASSERT_EQ(notMaterial.boxes.size(), 1u);
    EXPECT_EQ(notMaterial.boxes[0],
              "Resource in file: " + resources + " with the name: Tex\nis not Material!");
}

TEST_F(PlantTarget, ASourceThatFailsToParseLeavesNoPlant)
{
    const planttest::PlantBuild run = Build("STUMP length=;");
    EXPECT_FALSE(run.built);
    EXPECT_EQ(run.plant, nullptr);
    // The parser's message tells the place of the error, unlike the creation error of a missing
    // material.
    EXPECT_NE(run.error_message.find("Line"), std::string::npos) << run.error_message;
    // A failed parse must not leave a half-built plant in the scene either.
    EXPECT_EQ(G3D_Object::Scene()->getCount(), 0);
}

TEST_F(PlantTarget, TheTemplateIsExactAndCompiles)
{
    const GString text(g_hSproutgramModule, IDS_PLANT_TEMPLATE);
    // Compared character by character, with the CR LF line ends and the trailing blanks, so a
    // change to the string resource has to be repeated here.
    const std::string expected =
        "OBJECT Name\r\n  { place comments here }\r\n  PARAMETERS\r\n"
        "     seed   (=5647124,     0 :LONG_MAX, random seed )\r\n"
        "     scale  (=1            , 0.01:100             , object's scale)\r\n"
        "     ;\r\n  \r\n  MEMBERS\r\n    ;\r\n  \r\n  ANCESTORS\r\n"
        "    StartUp   \"startup0.l\";\r\n \r\n  CONSTRUCTOR\r\n    Init;\r\n  END\r\n  \r\n"
        "  // Members description\r\n \r\nEND\r\n ";
    EXPECT_EQ(text.str(), expected);
    const planttest::PlantBuild run = BuildText(text.str());
    EXPECT_TRUE(run.built) << run.error_message;
    ASSERT_NE(run.plant, nullptr);
    // The label joins the object name and the value of the seed, here the template's default.
    EXPECT_STREQ(run.plant->get_label(), "Name_5647124");
}

TEST_F(PlantTarget, ADroppedShaderBecomesAMaterialStatement)
{
    // The part before "<" becomes the file and the part inside the brackets the resource; a second
    // ">" is dropped. A place without brackets, even a real file path, gives a statement with both
    // strings empty.
    struct Row
    {
        const char* place;
        const char* statement;
    } const rows[] = {
        {"", "  MATERIAL file=\"\", resource=\"\";"},
        {"/lib/bark.rsc", "  MATERIAL file=\"\", resource=\"\";"},
        {"/lib/trees.odb<Barks/Oak>",
         "  MATERIAL file=\"/lib/trees.odb\", resource=\"Barks/Oak\";"},
        {"/lib/trees.odb<Oak>>", "  MATERIAL file=\"/lib/trees.odb\", resource=\"Oak\";"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PlantLSysManager::MaterialStatement(GString(row.place)).str(), row.statement)
            << row.place;
}

TEST_F(PlantTarget, ADroppedPlotBecomesAPlotStatementUnlessItsPlaceWouldEndTheString)
{
    // The whole place goes into one quoted string, brackets and backslashes unchanged. A quote or
    // a line break in it would end that string and let the rest be read as source, so such a place
    // gives an empty statement.
    struct Row
    {
        const char* place;
        const char* statement;
    } const rows[] = {
        {"/lib/plots.odb<Curves/Rise>", "  PLOT name=\"/lib/plots.odb<Curves/Rise>\";"},
        {"C:\\plots\\rise.plt", "  PLOT name=\"C:\\plots\\rise.plt\";"},
        {"/lib/p.odb<x\"; RUN(\"evil.l\"); //>", ""},
        {"/lib/p.odb<x\r\nSTUMP;>", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PlantLSysManager::PlotStatement(GString(row.place)).str(), row.statement)
            << row.place;
}

// Writes the plant as a streamed object, cells included, so two equal strings mean equal plants.
// The length is passed because the bytes may hold zeros.
std::string PlantRecord(Plant& plant)
{
    ompstream os;
    os.writeStreamablePointer(&plant, true);
    return std::string(os.buffer(), size_t(os.length()));
}

TEST_F(PlantTarget, TheSameSeedGivesTheSameRecordAndAnotherSeedAnother)
{
    // RANDOM feeds a length, an angle and a fill seed, so that a generator not started from the
    // seed parameter would show in the record.
    auto source = [](int seed)
    {
        return "OBJECT R\nPARAMETERS seed=" + std::to_string(seed) +
               ";\nCONSTRUCTOR\nFOR i = 1, 5 DO STUMP length=RANDOM(1, 2); [ AXIS "
               "rotY=RANDOM(0, 1); FILL seed=RANDOM(0, 1000); ] END\nEND\nEND\n";
    };
    const planttest::PlantBuild a = BuildText(source(7));
    const planttest::PlantBuild b = BuildText(source(7));
    const planttest::PlantBuild c = BuildText(source(8));
    // The records below dereference the three plants.
    ASSERT_TRUE(a.plant && b.plant && c.plant);
    EXPECT_EQ(PlantRecord(*a.plant), PlantRecord(*b.plant));
    EXPECT_NE(PlantRecord(*a.plant), PlantRecord(*c.plant));
}

TEST_F(PlantTarget, APlantSourceThatRunsItselfStopsAtTheLimitOfRuns)
{
    const std::string self = folder.file("self.l");
    const std::string text = planttest::Source("STUMP; VAR r = RUN(\"" + self + "\");");
    // Written in binary, so that the file holds exactly the text that is trusted next. Trust goes
    // by the text, and the same text is both the source built and the script it runs.
    std::ofstream(self, std::ios::binary) << text;
    ScriptConsent::Trust(GString(text));
    const planttest::PlantBuild run = BuildText(text);
    // Reaching the limit refuses the inner run and shows a box, but the outer plant is still
    // built.
    EXPECT_TRUE(run.built) << run.error_message;
    ASSERT_FALSE(run.boxes.empty());
    EXPECT_EQ(run.boxes[0], "Scripts nested too deeply: a script was not run.");
}

TEST_F(PlantTarget, ADerivationPastTheBudgetsOfTheSettingsStopsAndKeepsNothing)
{
    RegistryManager& settings = RegistryManager::get();
    // Small budgets are reached quickly. They are settings shared by later builds, so the defaults
    // are written back at the end of the test.
    settings.WriteProfileInt("Flora for 3DS", "ModuleBudget", 1000);
    settings.WriteProfileInt("Flora for 3DS", "DepthBudget", 200);
    // A member calling itself twice to depth 50, and one whose "d - 1" lost
    // its minus: an endless recursion.
    const struct
    {
        const char* calls;
        const char* error;
    } cases[] = {
        {"[Branch(d - 1)] [Branch(d - 1)]",
         "P: the derivation passed 1000 modules (member Branch, depth 51)"},
        {"[Branch(d  1)]", "P: the derivation passed depth 200 (member Branch)"},
    };
    // Branch(50) stands at depth 1 and Branch(0) at depth 51. The derivation goes down before it
    // goes across, so the first case passes 1000 modules at the bottom, well short of depth 200.
    // The second adds one module a level and so meets the depth limit first.
    for (const auto& c : cases)
    {
        const planttest::PlantBuild run =
            BuildText(std::string("OBJECT P MEMBERS Branch(d);\nCONSTRUCTOR Branch(50); END\n"
                                  "MEMBER Branch IS IF (d > 0) THEN ") +
                      c.calls + " ENDIF ALWAYS STUMP; END END\nEND\n");
        EXPECT_FALSE(run.built) << c.calls;
        EXPECT_EQ(run.error_message, c.error);
        EXPECT_EQ(run.plant.get(), nullptr) << c.calls;
    }
    settings.WriteProfileInt("Flora for 3DS", "ModuleBudget", int(Grammar::kDefaultModuleBudget));
    settings.WriteProfileInt("Flora for 3DS", "DepthBudget", int(Grammar::kDefaultDepthBudget));
    // With the defaults back, an ordinary source builds again, so the stopped derivations left
    // nothing that hinders the next.
    const planttest::PlantBuild small = Build("STUMP length=2;");
    EXPECT_TRUE(small.built) << small.error_message;
}

/// The status line's owner: keeps each text the information line shows.
class PlantStatusLine : public CWnd
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_GV_UPDATE_INFO_LINE && wParam == MsgBox::InformationLine)
        {
            // The message tells just which line changed, so the text is fetched at once, before
            // the next one replaces it.
            texts.push_back(MsgBox::GetStatusInfo(MsgBox::InformationLine).str());
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::string> texts;
};

TEST_F(PlantTarget, TheStatusLineShowsTheEngineAndTheLoadingWhileAPlantBuilds)
{
    PlantStatusLine line;
    ASSERT_TRUE(line.CreateEx(0, nullptr, "status", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    MsgBox::SetStatusBarOwner(&line);
    const planttest::PlantBuild run = Build("STUMP;");
    // The owner is taken off before the window goes, so that no text is sent to a destroyed
    // window, and before the ASSERT, which would leave the test with the line still set.
    MsgBox::SetStatusBarOwner(nullptr);
    line.DestroyWindow();
    ASSERT_TRUE(run.built) << run.error_message;
    // The parser and the box add their own texts; the line ends empty.
    const auto engine =
        std::find(line.texts.begin(), line.texts.end(), "Running L-Objects engine...");
    ASSERT_NE(engine, line.texts.end());
    // The search starts at the engine's text, so the loading text has to come after it.
    EXPECT_NE(std::find(engine, line.texts.end(), "Loading materials..."), line.texts.end());
    ASSERT_FALSE(line.texts.empty());
    EXPECT_EQ(line.texts.back(), "");
}

TEST_F(PlantTarget, ManyBuildsLeaveNothingBehind)
{
    // Both counts are taken before the first build and compared as differences, because other
    // tests may have left objects alive.
    const long materials = MaterialsTable::instances;
    const long names = ResCollection::LiveCount();
    const std::string resources = Materials("bark.rsc", {"Bark"});
    for (int i = 0; i < 1000; ++i)
    {
        // Of the 1000 rounds, 334 miss their material (0, 3, ... 999) and 666 load it, and each
        // round adds a parse failure. The results are dropped at the end of each statement, so a
        // leak on one of the three paths shows in the counts.
        const bool fails = i % 3 == 0;
        Build(Material(resources, fails ? "Gone" : "Bark") + " STUMP; [ LINE; ] FILL;");
        Build("STUMP length=;");
    }
    EXPECT_EQ(MaterialsTable::instances, materials);
    EXPECT_EQ(ResCollection::LiveCount(), names);
}
} // namespace
