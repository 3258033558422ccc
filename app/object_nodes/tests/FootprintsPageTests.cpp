// The footprints modifier's node: the meshes beside the landscape listed
// with those carrying a modificator selected, mixed height choices passed
// through untouched, modificators taken away and given on apply, the whole
// footprints removed in one undo step, and candidates that die while
// listed.
#include "app/object_nodes/terrain/TerrainHandlers.h"
#include "app/object_nodes/terrain/TerrainPages.h"
#include "app/object_nodes/tests/EditorPageFixture.h"

#include "app/AppResource.h"
#include "base/BitSet.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/terrain/FootPrintsBehaviour.h"
#include "scene3d/terrain/LandscapeModificator.h"
#include "scene3d/terrain/MeshModifierBehaviour.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Drives the footprints page over a small scene: one landscape carrying the behaviour and three
// meshes, two of them stamped with opposite height choices. Tests open the page, change list lines
// or buttons, and then read the modificators back from the meshes. List lines and the vector of
// meshes run in the same order, so an index means the same mesh in both.
struct Footprints : editorpages::EditorPages
{
    Footprints()
    {
        doc->insert(terrain);
        terrain->attach_behaviour(footprints);
        // A scene lists its newest child first: the walk meets them in order.
        for (auto mesh = meshes.rbegin(); mesh != meshes.rend(); ++mesh)
        {
            (*mesh)->set_label("mesh");
            // Index 2 goes in first and index 0 last, which leaves the scene listing 0, 1, 2.
            doc->insert(*mesh);
        }
        Stamp(meshes[0], true);
        Stamp(meshes[1], false);
    }
    // Takes the object away from the editor while the fixture's members still exist; the base
    // fixture is torn down only after this body.
    ~Footprints() override { editor.set_new_object(nullptr, false, true); }
    /// A modificator that takes the maximal or the minimal height.
    static void Stamp(G3D_Object* mesh, bool maximal)
    {
        auto* m = new MeshLandModificator;
        m->select_maximal_height(maximal);
        mesh->attach_behaviour(m);
    }
    GEditorHandler* ShowFootprints()
    {
        return Show(*footprints, FootPrintsEditorHandler::gMetaClass_);
    }
    CListBox* List() { return static_cast<CListBox*>(Control(IDC_FP_LIST)); }
    std::vector<bool> Selected()
    {
        std::vector<bool> on;
        CListBox* list = List();
        // GetSel answers LB_ERR, which is negative, for a bad line, so only a positive result
        // counts as selected. A missing list gives an empty vector, and the comparison fails
        // instead of crashing.
        for (int i = 0; list && i < list->GetCount(); ++i)
            on.push_back(list->GetSel(i) > 0);
        return on;
    }

    ZMatrix* terrain = new ZMatrix(5, 0, 0, 1, 1);
    FootPrintsBehaviour* footprints = new FootPrintsBehaviour;
    std::vector<G3D_Object*> meshes{new Emulated3DSMesh, new BilinearMesh(3, 3),
                                    new Emulated3DSMesh};
};
} // namespace

TEST_F(Footprints, MarkedMeshesAreSelectedAndDisagreeingHeightsStayAsTheyWere)
{
    GEditorHandler* node = ShowFootprints();
    ASSERT_NE(node, nullptr);
    auto* page = dynamic_cast<FootprintsPage*>(Page());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Selected(), (std::vector<bool>{true, true, false}));
    // Mesh 0 asks for the maximal height and mesh 1 for the minimal, so neither button can speak
    // for both.
    EXPECT_EQ(Checked(IDC_FP_MAXIMAL), BST_UNCHECKED);
    EXPECT_EQ(Checked(IDC_FP_MINIMAL), BST_UNCHECKED);
    EXPECT_EQ(page->overwrite, 1) << "both overwrite earlier footprints";
    // Applying with neither button checked must write no height at all: mesh 0 stays maximal and
    // mesh 1 minimal.
    ASSERT_EQ(node->get_data(*page), 1);
    EXPECT_TRUE(LandscapeModificator::has_me(meshes[0])->select_maximal_height());
    EXPECT_FALSE(LandscapeModificator::has_me(meshes[1])->select_maximal_height());
    EXPECT_EQ(LandscapeModificator::has_me(meshes[2]), nullptr);
}

TEST_F(Footprints, DeselectedMeshesLoseTheirModificatorAndSelectedOnesGetTheChoices)
{
    ASSERT_NE(ShowFootprints(), nullptr);
    // Selecting a line from code raises no LBN_SELCHANGE, so the scene is checked only after the
    // button click below.
    List()->SetSel(0, FALSE);
    List()->SetSel(2, TRUE);
    Click(IDC_FP_MINIMAL);
    EXPECT_EQ(LandscapeModificator::has_me(meshes[0]), nullptr);
    LandscapeModificator* given = LandscapeModificator::has_me(meshes[2]);
    ASSERT_NE(given, nullptr);
    EXPECT_FALSE(given->select_maximal_height());
    EXPECT_FALSE(LandscapeModificator::has_me(meshes[1])->select_maximal_height());

    // Mesh 0 has dropped out, and meshes 1 and 2 now agree, so on reopening the page can check a
    // button that was blank while the heights differed.
    ShowFootprints();
    EXPECT_EQ(Selected(), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(Checked(IDC_FP_MINIMAL), BST_CHECKED) << "both left take the minimal height";
}

TEST_F(Footprints, DeletingTheNodeRemovesEveryModificatorAndTheFootprintsInOneStep)
{
    GEditorHandler* node = ShowFootprints();
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(editorpages::Probe(*node, ID_PE_DELETE).enabled);
    const int steps = Steps();
    Command(*node, ID_PE_DELETE);
    EXPECT_EQ(Steps(), steps + 1);
    for (G3D_Object* mesh : meshes)
        EXPECT_EQ(LandscapeModificator::has_me(mesh), nullptr);
    // The footprints were the landscape's only behaviour, so its list must be empty afterwards.
    EXPECT_EQ(terrain->get_behaviours(), nullptr);
    undo.Undo();
    EXPECT_NE(LandscapeModificator::has_me(meshes[0]), nullptr);
    EXPECT_NE(LandscapeModificator::has_me(meshes[1]), nullptr);
    EXPECT_EQ(LandscapeModificator::has_me(meshes[2]), nullptr);
    // Comparing pointers asks for the very same behaviour back, not an equal copy, so the delete
    // step has to keep it alive for the undo.
    EXPECT_EQ(terrain->get_behaviours(), footprints);
}

TEST_F(Footprints, ADestroyedCandidateComesBackAsNoObjectWithItsSelection)
{
    ASSERT_NE(ShowFootprints(), nullptr);
    auto* page = dynamic_cast<FootprintsPage*>(Page());
    ASSERT_NE(page, nullptr);
    // The page is not refilled between the removal and the reading, so its second line still
    // stands for the dead mesh. From here on meshes[1] must not be dereferenced.
    doc->remove(meshes[1]);
    GStreamable::destroy(meshes[1]);
    G3D_Object_List listed;
    BitSet selected;
    page->get_selection(listed, selected);
    ASSERT_EQ(listed.getCount(), 3);
    EXPECT_EQ(listed.at(0), meshes[0]);
    // The dead mesh keeps its slot as null. Dropping it would move mesh 2 to index 1, where the
    // selection bit of the dead mesh is set.
    EXPECT_EQ(listed.at(1), nullptr);
    EXPECT_EQ(listed.at(2), meshes[2]);
    EXPECT_EQ(selected.size(), 3);
    EXPECT_TRUE(selected.test(0));
    EXPECT_TRUE(selected.test(1));
    EXPECT_FALSE(selected.test(2));

    page->fill_list(G3D_Object_List(), BitSet());
    // Both outputs still hold three entries from the call above, so a count of 0 also shows that
    // old contents are replaced and not appended to.
    page->get_selection(listed, selected);
    EXPECT_EQ(listed.getCount(), 0);
    EXPECT_EQ(List()->GetCount(), 0);
}
