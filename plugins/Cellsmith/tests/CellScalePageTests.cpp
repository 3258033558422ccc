// The cell scale deformer's node under a plant's deformers, used as a user
// uses it: the page shows the deformer, offers "any material" and the
// plant's materials and every cell kind but the bases, refuses factors out
// of range and binds the factors to their tracks.
#include "plugins/Cellsmith/CellScaleDeformer.h"
#include "plugins/Cellsmith/CellScaleHandler.h"
#include "plugins/Cellsmith/CellsmithResource.h"
#include "plugins/Cellsmith/tests/TestPlant.h"

#include "app/object_nodes/tests/EditorPageFixture.h"
#include "gui/NamesMapper.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/vegetation/LineCell.h"
#include "scene3d/vegetation/StumpCell.h"

#include <gtest/gtest.h>

#include <string>

using editorpages::Prompts;

namespace
{
struct CellScaleNode : editorpages::EditorPages
{
    CellScaleNode()
    {
        plant = cellsmithtest::MakePlant();
        auto* table = new MaterialsTable;
        for (const char* label : {"Bark", "Moss"})
            table->insert(new Shader(Shader::MaterialShader, label));
        plant->set_materials(table);
        deformer = new CellScaleDeformer;
        plant->get_deformers()->insert(deformer);
        doc->insert(plant);
    }
    ~CellScaleNode() override { editor.set_new_object(nullptr, false, true); }
    GEditorHandler* Open() { return Show(*plant, CellScaleHandler::gMetaClass_); }
    std::string Item(unsigned id, int index)
    {
        char text[256] = {};
        Control(id)->SendMessage(CB_GETLBTEXT, WPARAM(index), LPARAM(text));
        return text;
    }
    int Count(unsigned id) { return int(Control(id)->SendMessage(CB_GETCOUNT, 0, 0)); }
    int Chosen(unsigned id) { return int(Control(id)->SendMessage(CB_GETCURSEL, 0, 0)); }
    Plant* plant = nullptr;
    CellScaleDeformer* deformer = nullptr;
};
} // namespace

TEST_F(CellScaleNode, ThePageShowsTheDeformerAndStoresWhatIsChosen)
{
    deformer->m_uniform = true;
    deformer->m_x = 2, deformer->m_y = 3, deformer->m_z = 4;
    GEditorHandler* node = Open();
    ASSERT_NE(node, nullptr);
    ASSERT_NE(Page(), nullptr);
    EXPECT_EQ(Checked(IDC_CELL_SCALE_UNIFORM), BST_CHECKED);
    EXPECT_DOUBLE_EQ(Number(IDC_CELL_SCALE_X), 2.0);
    EXPECT_DOUBLE_EQ(Number(IDC_CELL_SCALE_Y), 3.0);
    EXPECT_DOUBLE_EQ(Number(IDC_CELL_SCALE_Z), 4.0);

    // The plant's materials after "any material", which is chosen.
    ASSERT_EQ(Count(IDC_CELL_SCALE_MATERIAL), 3);
    EXPECT_EQ(Item(IDC_CELL_SCALE_MATERIAL, 0), "any material");
    EXPECT_EQ(Item(IDC_CELL_SCALE_MATERIAL, 2), "Moss");
    EXPECT_EQ(Chosen(IDC_CELL_SCALE_MATERIAL), 0);
    // Every cell kind but the bases, by readable name; "Stump Cell" chosen.
    const GClassDictionary& kinds = CellScaleHandler::Kinds();
    ASSERT_EQ(Count(IDC_CELL_SCALE_KIND), kinds.getCount());
    for (const char* base : {"Cell", "ShadedCell", "RoadCell", "Cell3ds"})
        EXPECT_FALSE(kinds.contains(GMetaClass::FindByName(base))) << base;
    const int stump = kinds.indexOf(&StumpCell::gMetaClass_);
    const int line = kinds.indexOf(&LineCell::gMetaClass_);
    ASSERT_GE(stump, 0);
    ASSERT_GE(line, 0);
    EXPECT_EQ(Chosen(IDC_CELL_SCALE_KIND), stump);
    EXPECT_EQ(Item(IDC_CELL_SCALE_KIND, stump),
              std::string(NamesMapper::readable_name_for(&StumpCell::gMetaClass_)));
    EXPECT_EQ(Item(IDC_CELL_SCALE_KIND, stump), "Stump Cell");

    // Out of range factors are refused and change nothing.
    for (const char* typed : {"0", "20000"})
    {
        const int prompts = Prompts();
        EXPECT_FALSE(Enter(IDC_CELL_SCALE_X, typed)) << typed;
        EXPECT_GT(Prompts(), prompts) << typed;
        EXPECT_DOUBLE_EQ(deformer->m_x, 2.0) << typed;
    }
    ASSERT_TRUE(Enter(IDC_CELL_SCALE_X, "0.5"));
    EXPECT_DOUBLE_EQ(deformer->m_x, 0.5);

    // A material and a kind chosen go to the deformer, the switch too.
    Control(IDC_CELL_SCALE_MATERIAL)->SendMessage(CB_SETCURSEL, 2, 0);
    Control(IDC_CELL_SCALE_KIND)->SendMessage(CB_SETCURSEL, WPARAM(line), 0);
    Control(IDC_CELL_SCALE_UNIFORM)->SendMessage(BM_SETCHECK, BST_UNCHECKED, 0);
    ASSERT_EQ(node->get_data(*Page()), 1);
    EXPECT_EQ(deformer->cell_material, 1);
    EXPECT_STREQ(deformer->cell_class.c_str(), "LineCell");
    EXPECT_FALSE(deformer->m_uniform);
    Control(IDC_CELL_SCALE_MATERIAL)->SendMessage(CB_SETCURSEL, 0, 0);
    ASSERT_EQ(node->get_data(*Page()), 1);
    EXPECT_EQ(deformer->cell_material, -1);

    // X, Y and Z edit the three tracks.
    node->map_controls_to_tracks(*Page());
    EXPECT_EQ(Page()->get_active_track(Control(IDC_CELL_SCALE_X)), &deformer->x_track());
    EXPECT_EQ(Page()->get_active_track(Control(IDC_CELL_SCALE_Y)), &deformer->y_track());
    EXPECT_EQ(Page()->get_active_track(Control(IDC_CELL_SCALE_Z)), &deformer->z_track());
}

TEST_F(CellScaleNode, AKindOutsideTheListShowsTheFirstAndOtherObjectsAreRefused)
{
    deformer->cell_class = "NoSuchCell";
    GEditorHandler* node = Open();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Chosen(IDC_CELL_SCALE_KIND), 0);
    ASSERT_EQ(node->get_data(*Page()), 1);
    EXPECT_STREQ(deformer->cell_class.c_str(), CellScaleHandler::Kinds().at(0)->getName());

    CellScaleHandler other;
    CellOscillations oscillations;
    other.set_object(&oscillations);
    EXPECT_EQ(other.get_object(), nullptr);
}
