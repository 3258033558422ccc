// The plant grammar's commands and the cell-tree translator: where cells
// land, what a branch saves and gives back, and the material list.
#include "plugins/Sproutgram/tests/PlantTestSupport.h"

#include "plugins/Grammarcore/Parser.h"
#include "plugins/Grammarcore/Terminals.h"
#include "plugins/Sproutgram/CellTreeTranslator.h"
#include "plugins/Sproutgram/PlantsGrammar.h"

#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/LineCell.h"
#include "scene3d/vegetation/StumpCell.h"
#include "scene3d/vegetation/TapeCell.h"

#include <memory>

namespace
{
using planttest::Cells;

// Tests the plant language from its vocabulary up to the tree it builds. The first tests look
// keywords up in grammars and compare the terminal pointers to see which grammar owns them. The
// fixture tests then build plants from source and walk the resulting cells, checking order, depth
// and what a closing bracket restores. The last ones drive a CellTreeTranslator directly, without
// a full build, to reach a stray closing bracket, the material list and a translator without a
// plant.
const char* const kPlantKeywords[] = {
    "STUMP",         "AXIS",  "MATERIAL",  "HERMITLEAF", "FILL", "LINE",  "TAPE", "JUMP",
    "BACK_MATERIAL", "FORCE", "FLIPBOARD", "PRIMITIVE",  "POS",  "LIGHT", "PLOT"};

// Gives null both for an unknown name and for a symbol that is not a terminal, so one null check
// covers the two cases.
Terminal* TerminalOf(Grammar& grammar, const char* keyword)
{
    Symbol* symbol = grammar.get_by_name(GString(keyword));
    return symbol ? symbol->asTerminal() : nullptr;
}

TEST(PlantGrammar, KnowsTheScriptCommandsAndThePlantKeywordsWhichTheScriptGrammarLacks)
{
    PlantsGrammar plant;
    ScriptGrammar script;
    // A command of the script language has to be found in the plant grammar too, while the plant
    // keywords must stay out of the plain script grammar.
    EXPECT_NE(TerminalOf(plant, "WRITELN"), nullptr);
    for (const char* keyword : kPlantKeywords)
    {
        EXPECT_NE(TerminalOf(plant, keyword), nullptr) << keyword;
        EXPECT_EQ(TerminalOf(script, keyword), nullptr) << keyword;
    }
}

TEST(PlantGrammar, AChildRunsItsParentsTerminalsAndTwoGrammarsOwnTheirOwn)
{
    PlantsGrammar first;
    // Given a parent, the new grammar finds the parent's terminals, so the pointers are equal.
    // Without one it builds its own set. The child is declared after its parent and so is
    // destroyed before it.
    std::unique_ptr<Grammar> child(first.makeNew(&first));
    ASSERT_NE(g_cast<PlantsGrammar>(child.get()), nullptr);
    std::unique_ptr<Grammar> fresh(first.makeNew());
    ASSERT_NE(g_cast<PlantsGrammar>(fresh.get()), nullptr);
    for (const char* keyword : kPlantKeywords)
    {
        Terminal* own = TerminalOf(first, keyword);
        ASSERT_NE(own, nullptr) << keyword;
        EXPECT_EQ(TerminalOf(*child, keyword), own) << keyword;
        Terminal* other = TerminalOf(*fresh, keyword);
        ASSERT_NE(other, nullptr) << keyword;
        EXPECT_NE(other, own) << keyword;
        // A terminal's grammar pointer names its owner, which stays the first grammar even though
        // the child finds the same terminal.
        EXPECT_EQ(own->grammar, &first) << keyword;
        EXPECT_EQ(other->grammar, fresh.get()) << keyword;
    }
}

// Adds nothing to PlantScene; it gives these tests their suite name along with the Build and
// Materials helpers.
class PlantTranslation : public planttest::PlantScene
{
};

TEST_F(PlantTranslation, CellsWithoutBracketsLandInTheRootSuiteInOrder)
{
    const planttest::PlantBuild run = Build("STUMP; LINE; TAPE; STUMP;");
    ASSERT_TRUE(run.built) << run.error_message;
    const auto cells = Cells(*run.plant);
    ASSERT_EQ(cells.size(), 4u);
    const char* kinds[] = {"StumpCell", "LineCell", "TapeCell", "StumpCell"};
    for (size_t i = 0; i < cells.size(); ++i)
    {
        EXPECT_STREQ(cells[i].cell->getClassName(), kinds[i]);
        // Depth 0 means directly in the root suite. Without brackets no joint cell is added, so
        // four commands give four cells.
        EXPECT_EQ(cells[i].depth, 0);
    }
}

TEST_F(PlantTranslation, ABranchFollowsItsCellAndTheCellAfterItStartsWhereTheBranchDid)
{
    const std::string materials = Materials("bark.rsc", {"Bark", "Leaf"});
    // The two materials are registered in order of use, Bark as 0 and Leaf as 1. The branch
    // changes rotation, scale and material together, so that a value left unrestored shows up in
    // the tape.
    const planttest::PlantBuild run = Build("MATERIAL file=\"" + materials +
                                            "\", resource=\"Bark\";\nSTUMP length=2;\n"
                                            "[ AXIS rotZ=1, scaleX=3; MATERIAL file=\"" +
                                            materials + "\", resource=\"Leaf\"; LINE; ]\nTAPE;");
    ASSERT_TRUE(run.built) << run.error_message;
    const auto cells = Cells(*run.plant);
    ASSERT_EQ(cells.size(), 4u);
    Cell* a = cells[0].cell;
    Cell* joint = cells[1].cell;
    Cell* b = cells[2].cell;
    Cell* c = cells[3].cell;
    // An opening bracket adds a plain Cell that carries the branch. The walk lists the branch's
    // cells right after that joint, one level deeper.
    EXPECT_STREQ(joint->getClassName(), "Cell");
    ASSERT_NE(joint->branch, nullptr);
    ASSERT_EQ(joint->branch->getCount(), 1);
    EXPECT_EQ(joint->branch->at(0), b);
    EXPECT_EQ(cells[2].depth, 1);
    EXPECT_EQ(b->data.material, 1);
    EXPECT_NEAR(b->data.axes.x.length(), 3, 1e-9);
    // Everything the branch changed is back: the tape starts at the stump's apex with the stump's
    // axes and material 0. Exact equality is meant, since restored values need no rounding
    // allowance.
    EXPECT_EQ(c->data.origin, a->data.apex);
    EXPECT_EQ(c->data.axes.x, a->data.axes.x);
    EXPECT_EQ(c->data.axes.y, a->data.axes.y);
    EXPECT_EQ(c->data.material, 0);
    EXPECT_EQ(run.plant->get_materials()->getCount(), 2);
}

TEST_F(PlantTranslation, NestedBranchesRestoreInReverseOrder)
{
    const planttest::PlantBuild run =
        Build("STUMP; [ AXIS scaleX=2; LINE; [ AXIS scaleX=5; TAPE; ] LINE; ] STUMP;");
    ASSERT_TRUE(run.built) << run.error_message;
    const auto cells = Cells(*run.plant);
    // Stump, joint, line, joint, tape, line, stump.
    ASSERT_EQ(cells.size(), 7u);
    // Each bracket pair contributes a joint at the outer depth, which is why five drawing commands
    // give seven cells.
    const int depths[] = {0, 0, 1, 1, 2, 1, 0};
    for (size_t i = 0; i < cells.size(); ++i)
        EXPECT_EQ(cells[i].depth, depths[i]) << i;
    // The inner scale replaces the outer one, giving 5 and not 2 * 5 = 10.
    EXPECT_NEAR(cells[4].cell->data.axes.x.length(), 5, 1e-9);
    // The inner branch ends: the second line grows on from the first.
    EXPECT_NEAR(cells[5].cell->data.axes.x.length(), 2, 1e-9);
    EXPECT_EQ(cells[5].cell->data.origin, cells[2].cell->data.apex);
    // The outer bracket gives back the unit scale and the first stump's apex, untouched by either
    // branch.
    EXPECT_NEAR(cells[6].cell->data.axes.x.length(), 1, 1e-9);
    EXPECT_EQ(cells[6].cell->data.origin, cells[0].cell->data.apex);
}

TEST_F(PlantTranslation, AClosingBracketWithoutAnOpeningOneChangesNothing)
{
    GOwned<Plant> plant(new Plant);
    // The tree is set up by hand because no build runs here. Root and current suite start as the
    // same object, which is what the test expects to find afterwards.
    plant->root = plant->current_suite = new CellSuite;
    plant->state.tree = plant.get();
    PlantsGrammar grammar;
    CellTreeTranslator translator(&grammar, plant.get());
    plant->state.apex = Vector3D(1, 2, 3);
    // A copy of the state, taken after the apex is moved off its default, so that a reset to the
    // origin would be noticed.
    const CellData before = plant->state;
    translator.end_branch();
    EXPECT_EQ(plant->state.apex, before.apex);
    EXPECT_EQ(plant->state.axes.x, before.axes.x);
    EXPECT_EQ(plant->current_suite, plant->root);
    EXPECT_EQ(plant->root->getCount(), 0);
}

TEST_F(PlantTranslation, EqualPairsShareAnIndexAndANewResourceTakesTheNext)
{
    // The index belongs to the pair of file and resource, not to the file: Bark and Leaf from one
    // file get 0 and 1, and asking for Bark again returns 0 without using up a number.
    PlantsGrammar grammar;
    GOwned<Plant> plant(new Plant);
    CellTreeTranslator translator(&grammar, plant.get());
    EXPECT_EQ(translator.register_material(GString("a.odb"), GString("Bark")), 0);
    EXPECT_EQ(translator.register_material(GString("a.odb"), GString("Leaf")), 1);
    EXPECT_EQ(translator.register_material(GString("a.odb"), GString("Bark")), 0);
    // Compared exactly, case included.
    EXPECT_EQ(translator.register_material(GString("A.odb"), GString("Bark")), 2);
}

TEST_F(PlantTranslation, ATranslatorMadeByClassNameBuildsNoCell)
{
    // Creating the object by name passes no plant, so tree stays null and the commands below must
    // cope with that.
    const GMetaClass* meta = GMetaClass::FindByName("CellTreeTranslator");
    ASSERT_NE(meta, nullptr);
    std::unique_ptr<GRTTIObject> built(meta->buildObject());
    auto* translator = g_cast<CellTreeTranslator>(built.get());
    ASSERT_NE(translator, nullptr);
    EXPECT_EQ(translator->tree, nullptr);
    auto* grammar = new PlantsGrammar;
    LParser parser(GString(planttest::Source("STUMP; [ LINE; ] FLIPBOARD;")), grammar);
    GStringSuite strings;
    // The parser and the translator are given the same string table, the parser before parsing and
    // the translator before deriving.
    parser.setGStringTable(&strings);
    ASSERT_TRUE(parser.parse());
    // Ownership is taken after parsing; from here the grammar is destroyed ahead of the parser and
    // the translator.
    std::unique_ptr<Grammar> owned(grammar);
    grammar->translator = translator;
    translator->strings = &strings;
    grammar->derive();
    // Both links are cut before the scope ends. The translator, held by built, outlives the string
    // table and would otherwise keep a pointer to it.
    grammar->translator = nullptr;
    translator->strings = nullptr;
    EXPECT_TRUE(translator->messages().empty());
}
} // namespace
