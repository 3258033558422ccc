// A plant's wind in the property editor: the deformer list (Delete only
// with deformers, picked classes added in one step with the first shown,
// the base classes never offered, other collections never taken for it),
// the wind page's sliders, direction and time scale, the wind preview that
// sways a copy (the plant deleted mid-preview stops the player first), and
// the wizard, one undo step that keeps the old wind disabled and builds
// the new one.
#include "app/object_nodes/nature/WindHandlers.h"

#include "app/AppResource.h"
#include "app/animation/CAnimationPlayer.h"
#include "app/object_nodes/PlantHandlers.h"
#include "app/object_nodes/nature/ContentsEditorHandlers.h"
#include "app/object_nodes/tests/EditorPageFixture.h"
#include "base/GObjectPlace.h"
#include "base/pstream.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/PickClassNamesDialog.h"
#include "gui/tests/ClassPickerUser.h"
#include "platform/program/DialogUser.h"
#include "platform/program/MessagePump.h"
#include "platform/program/TestSupport.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/terrain/ObjectCache.h"
#include "scene3d/terrain/ObjectSeedling.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/CellTree.h"
#include "scene3d/vegetation/OscillationsDeformer.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/StumpCell.h"
#include "scene3d/vegetation/TreeContents.h"
#include "scene3d/vegetation/WindManager.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace
{
/// Two deformers of the test, each with a node of its own.
class StiffBend : public CellDeformer
{
    G_DECLARE_META()
};
// A second class, so that a single pick can add two deformers and still has to make one undo step.
class SoftBend : public CellDeformer
{
    G_DECLARE_META()
};
// One handler class serves both deformers and adds nothing to its base. It gives the editor a node
// to show for an added deformer.
class BendHandler : public GEditorHandler
{
    G_DECLARE_META()
};
} // namespace

G_IMPLEMENT_META(StiffBend, CellDeformer, nullptr)
G_IMPLEMENT_META(SoftBend, CellDeformer, nullptr)
G_IMPLEMENT_META(BendHandler, GEditorHandler, nullptr)

namespace
{
// Registered during static initialisation, before the tests run: the handler class comes first,
// then the object class it stands for.
const GEditorRegistrator gStiffBendEditor(&BendHandler::gMetaClass_, &StiffBend::gMetaClass_);
const GEditorRegistrator gSoftBendEditor(&BendHandler::gMetaClass_, &SoftBend::gMetaClass_);

constexpr int kWindTestStumps = 5;

// Makes a row of equal cells along one direction. The width becomes the length of the y axis, and
// z is the cross product of x and y: direction (0, 0, 1) with width 0.2 gives y (0.2, 0, 0) and z
// (0, 0.2, 0). The direction must not be parallel to X, or z would be zero.
CellSuite* WindTestBranch(const Vector3D& direction, int count, float width)
{
    auto* branch = new CellSuite;
    for (int i = 0; i < count; ++i)
    {
        CellData d;
        d.axes.x = direction.normalized();
        d.axes.y = Vector3D(width, 0, 0);
        d.axes.z = d.axes.x * d.axes.y;
        // The rest pose equals the current one, so the branch starts unbent.
        d.rest_axes = d.axes;
        branch->insert(new StumpCell(d, 1.5f, 1));
    }
    return branch;
}

// Streams the wind into memory, so that two states can be compared over everything it writes. The
// string is built with an explicit length because the bytes may include zeros.
std::string WindTestBytes(WindManager& wind)
{
    ompstream out;
    wind.write(out);
    return std::string(out.buffer(), size_t(out.length()));
}

struct WindNodes : editorpages::EditorPages
{
    WindNodes()
    {
        // The picker lists only classes with a display name: the bases get
        // one too, so that leaving them out is seen.
        NamesMapper::Initialize(
            CString("StiffBend=(Stiff) SoftBend=(Soft) CellDeformer=(Deformer) "
                    "OscillationsDeformer=(Oscillations) TrunkOscillations=(Trunk) "
                    "CellOscillations=(Cells) WindManager=(Wind)"));
        // An upright trunk of five cells whose third cell carries a thinner side branch of three;
        // at(2) needs the trunk to be built first.
        plant->root = WindTestBranch(Vector3D(0, 0, 1), kWindTestStumps, 0.2f);
        plant->root->at(2)->branch = WindTestBranch(Vector3D(0, 1, 1), 3, 0.05f);
        // The list starts with this one wind, so the tests count from 1 and find added deformers
        // from index 1 on.
        wind = new WindManager;
        plant->get_deformers()->insert(wind);
        plant->updateBox();
        // The document holds the plant from here on, so the fixture's destructor does not destroy
        // it.
        doc->insert(plant);
    }
    ~WindNodes() override
    {
        // The preview's plant is released first, then the player and the window go, and the editor
        // lets go of the edited plant last.
        WindInTreesHandler::ReleasePreview();
        CAnimationPlayer::SetAnimationPlayer(nullptr);
        if (GProjection* window = GEditorHandler::GetPreviewWnd(0))
            window->DestroyWindow();
        editor.set_new_object(nullptr, false, true);
    }
    GEditorHandler* ShowNode(const GMetaClass& cls) { return Show(*plant, cls); }
    CellDeformers& list() { return *plant->get_deformers(); }
    int SliderAt(unsigned id) { return int(Control(id)->SendMessage(TBM_GETPOS, 0, 0)); }
    void MoveSlider(unsigned id, int position)
    {
        // Setting the position by message does not notify the page. The new value counts only when
        // the page's data is read or a scroll message is sent.
        Control(id)->SendMessage(TBM_SETPOS, TRUE, position);
    }

    Plant* plant = new Plant; ///< the scene's
    WindManager* wind = nullptr;
};

TEST_F(WindNodes, DeleteNeedsADeformerAndOtherCollectionsAreNeverTakenForTheList)
{
    GEditorHandler* node = ShowNode(DeformersListHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->get_object(), static_cast<GObject*>(&list()));
    EXPECT_TRUE(editorpages::Probe(*node, ID_PE_DELETE_CHILD).enabled) << "the wind";
    // Removing does not destroy the wind, which is put back below. The node is shown again so that
    // it is judged on the empty list.
    list().remove(wind);
    node = ShowNode(DeformersListHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(editorpages::Probe(*node, ID_PE_DELETE_CHILD).enabled) << "empty";
    list().insert(wind);

    // A list of placements is a collection too, but no deformer list.
    LocationsList places;
    GEditorHandler* other = GEditorHandler::CreateEditorHandlerFor(&places);
    EXPECT_EQ(other, nullptr);
    // Does nothing when the result is null as expected; it frees the handler only if the check
    // above has failed.
    delete other;
}

TEST_F(WindNodes, AddRunsOneStepForThePickedClassesShowsTheFirstAndNeverOffersTheBases)
{
    ASSERT_NE(ShowNode(DeformersListHandler::gMetaClass_), nullptr);
    std::set<std::string> offered;
    // The first function works inside the box while the second opens it: the Add command does not
    // return until the dialog is closed.
    auto run = mrvtest::ActInDialog(
        [&](HWND box)
        {
            auto* picker = dynamic_cast<PickClassNamesDialog*>(CWnd::FromHandlePermanent(box));
            ASSERT_NE(picker, nullptr);
            // Goes through the items in display order, which takes in the children of opened
            // branches, and notes each name before anything is ticked.
            for (HTREEITEM i = picker->m_tree.GetRootItem(); i;
                 i = picker->m_tree.GetNextItem(i, TVGN_NEXTVISIBLE))
                offered.insert(std::string(picker->m_tree.GetItemText(i)));
            mrvtest::TickClassesAndConfirm(box, {"Stiff", "Soft"});
        },
        [&]
        {
            Command(*ShowNode(DeformersListHandler::gMetaClass_), ID_PE_ADD);
            return true;
        });
    ASSERT_TRUE(run.opened);
    // Both bases have display names from the fixture, so they are missing because the list leaves
    // them out and not for want of a name.
    EXPECT_EQ(offered.count("Deformer"), 0u);
    EXPECT_EQ(offered.count("Oscillations"), 0u);
    EXPECT_EQ(offered.count("Trunk"), 1u);
    // The wind keeps index 0 and the two picked classes follow it in the order they were ticked.
    ASSERT_EQ(list().getCount(), 3);
    EXPECT_EQ(list().at(1)->getMetaClass(), &StiffBend::gMetaClass_);
    EXPECT_EQ(list().at(2)->getMetaClass(), &SoftBend::gMetaClass_);
    EXPECT_EQ(Steps(), 1) << "one container step";
    // Showing the plant again must lead to the first added deformer, the one at index 1.
    editor.set_new_object(plant, false, true);
    ASSERT_NE(editor.get_current_handler(), nullptr);
    EXPECT_EQ(editor.get_current_handler()->get_object(), static_cast<GObject*>(list().at(1)));
    // One undo takes both classes away, from three deformers back to the wind alone.
    undo.Undo();
    EXPECT_EQ(list().getCount(), 1);

    // The wind offers its oscillations but not their base.
    offered.clear();
    auto windRun = mrvtest::ActInDialog(
        [&](HWND box)
        {
            auto* picker = dynamic_cast<PickClassNamesDialog*>(CWnd::FromHandlePermanent(box));
            ASSERT_NE(picker, nullptr);
            for (HTREEITEM i = picker->m_tree.GetRootItem(); i;
                 i = picker->m_tree.GetNextItem(i, TVGN_NEXTVISIBLE))
                offered.insert(std::string(picker->m_tree.GetItemText(i)));
            // Cancel is posted, so the box closes after this function has returned and nothing is
            // added to the wind.
            PostMessage(box, WM_COMMAND, IDCANCEL, 0);
        },
        [&]
        {
            Command(*ShowNode(WindInTreesHandler::gMetaClass_), ID_PE_ADD);
            return true;
        });
    ASSERT_TRUE(windRun.opened);
    EXPECT_EQ(offered.count("Oscillations"), 0u);
    EXPECT_EQ(offered.count("Trunk"), 1u);
    EXPECT_EQ(offered.count("Cells"), 1u);
    // A deformer that is not an oscillation does not belong in a wind.
    EXPECT_EQ(offered.count("Stiff"), 0u);
}

TEST_F(WindNodes, TheSlidersDirectionAndTimeScaleConvertBothWays)
{
    // A slider place s stands for 7s / (300 - 3s): 50 gives 350 / 150, or 7/3, and 30 gives 210 /
    // 210, or 1.
    EXPECT_NEAR(WindSliderToValue(50), 7.0 / 3.0, 1e-12);
    EXPECT_NEAR(WindValueToSlider(7.0 / 3.0), 50.0, 1e-9);
    // At 100 the divisor would be 0, so the place is held at 99.9: 699.3 / 0.3 gives 2331.
    EXPECT_NEAR(WindSliderToValue(100), 7.0 * 99.9 / (300.0 - 3.0 * 99.9), 1e-9);
    EXPECT_GT(WindSliderToValue(0), 0.0) << "never 0";

    GEditorHandler* node = ShowNode(WindInTreesHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(dynamic_cast<WindInTreesPage*>(Page()), nullptr);
    MoveSlider(IDC_WIND_STRENGTH_SLIDER, 50);
    MoveSlider(IDC_WIND_VOLATILITY_SLIDER, 50);
    // Reads the page into the wind and returns 1 when the values are taken.
    ASSERT_EQ(node->get_data(*Page()), 1);
    EXPECT_NEAR(wind->amplitude, 7.0 / 3.0, 1e-12);
    // Volatility is stored as the reciprocal of the slider's value: place 50 gives 7/3, stored as
    // 3/7. This is also why the slider's value must never be 0.
    EXPECT_NEAR(wind->volatility, 3.0 / 7.0, 1e-12);
    ASSERT_TRUE(Enter(IDC_WIND_AZIMUTH, "300"));
    // Page and wind both use degrees but count from different directions: 300 typed is 30 stored.
    EXPECT_NEAR(wind->azimuth, 30.0, 1e-12);

    node = ShowNode(WindInTreesHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(SliderAt(IDC_WIND_STRENGTH_SLIDER), 50);
    EXPECT_EQ(SliderAt(IDC_WIND_VOLATILITY_SLIDER), 50);
    EXPECT_NEAR(Number(IDC_WIND_AZIMUTH), 300.0, 1e-9);
    EXPECT_NEAR(Number(IDC_WIND_STRENGTH), 7.0 / 3.0, 1e-4);
    // A scroll shows the value of the slider's new place at once.
    MoveSlider(IDC_WIND_STRENGTH_SLIDER, 30);
    // The scroll message carries the slider's handle, by which the page can tell which slider has
    // moved.
    Page()->SendMessage(WM_HSCROLL, SB_THUMBPOSITION,
                        LPARAM(Control(IDC_WIND_STRENGTH_SLIDER)->m_hWnd));
    EXPECT_NEAR(Number(IDC_WIND_STRENGTH), 1.0, 1e-4);
    // Back to the stored place, so that the next read of the page finds nothing new.
    MoveSlider(IDC_WIND_STRENGTH_SLIDER, 50);

    // The same values again leave the plant alone; a new time scale does not.
    SelectorItemList chosen;
    G3D_Object_List objects;
    objects.insert(plant);
    chosen = objects;
    selector.new_selection(chosen);
    // With an argument this sets the flag and without one it reads it. Cleared here, it can be
    // true later only if taking the page's values marks the plant again.
    plant->need_rebuild_box(false);
    ASSERT_EQ(node->get_data(*Page()), 1);
    EXPECT_FALSE(plant->need_rebuild_box()) << "nothing changed";
    ASSERT_TRUE(Enter(IDC_WIND_TIME_SCALE, "2"));
    EXPECT_EQ(wind->time_scale, 2.0);
    EXPECT_TRUE(plant->need_rebuild_box());

    // With 1 the node only answers, 0 while the wind is on; with 0 it switches the wind off and
    // answers 1.
    EXPECT_EQ(node->turn_off(1), 0);
    EXPECT_EQ(node->turn_off(0), 1);
    EXPECT_EQ(wind->on, 0);
}

TEST_F(WindNodes, ThePreviewSwaysACopyAndDeletingThePlantMidPreviewStopsThePlayerFirst)
{
    wind->oscillations.insert(new TrunkOscillations);
    // Compared again after a frame has played, to show that swaying the copy leaves the edited
    // wind as it was.
    const std::string before = WindTestBytes(*wind);
    GEditorHandler* node = ShowNode(WindInTreesHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    node->OnCmdMsg(ID_PE_SHOW_PREVIEW, CN_COMMAND, nullptr, nullptr);
    auto* player = dynamic_cast<WindPreviewPlayer*>(CAnimationPlayer::GetAnimationPlayer());
    ASSERT_NE(player, nullptr);
    CellTree* preview = WindInTreesHandler::PreviewPlant();
    ASSERT_NE(preview, nullptr);
    EXPECT_NE(preview, plant);
    // The preview's one wind is a copy; the edited one keeps the scene's time.
    long winds = 0;
    for (long i = 0; i < preview->get_deformers()->getCount(); ++i)
        if (auto* copy = g_cast<WindManager>(preview->get_deformers()->at(i)))
        {
            ++winds;
            EXPECT_NE(copy, wind);
        }
    EXPECT_EQ(winds, 1);
    EXPECT_TRUE(mrvtest::PumpMessagesUntil([&] { return player->frame() >= 1; }));
    EXPECT_EQ(wind->m_use_local_time, 0);
    EXPECT_EQ(WindTestBytes(*wind), before);

    // The editor and the document let go before the plant is destroyed. The preview is still
    // playing at that point, so the destruction itself has to end the player.
    editor.set_new_object(nullptr, false, true);
    doc->remove(plant);
    GStreamable::destroy(plant);
    plant = nullptr;
    EXPECT_EQ(CAnimationPlayer::GetAnimationPlayer(), nullptr);
    EXPECT_FALSE(CAnimationPlayer::IsRunning());
}

struct WizardCase
{
    bool keep;
    // Whether the wind holds an oscillation before the wizard runs; it does not change the number
    // of deformers on the plant.
    bool withDeformers;
    // The expected length of the plant's deformer list after the build: the wind alone, or the
    // wind and its disabled copy.
    long listAfter;
};

TEST_F(WindNodes, TheWizardKeepsADisabledCopyOnlyWhenAskedAndUndoGivesEverythingBack)
{
    // Only the first case leaves two winds. In the last one keeping is asked for, but a wind
    // without oscillations has nothing worth keeping, so no copy is made.
    const WizardCase cases[] = {{true, true, 2}, {false, true, 1}, {true, false, 1}};
    for (const WizardCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.keep) + std::to_string(c.withDeformers));
        // This call clears the collection; isEmpty() below is the one that asks.
        wind->oscillations.empty();
        if (c.withDeformers)
            wind->oscillations.insert(new TrunkOscillations);
        // The three values differ from 1, and the track gets a key, so that the reset by the
        // wizard can be seen in each of them.
        wind->amplitude = 3.0;
        wind->time_scale = 2.0;
        wind->volatility = 0.5;
        wind->amplitude_track().insert_key(wind->amplitude_track().make_key_from_object(4));
        const std::string before = WindTestBytes(*wind);
        const int steps = Steps();
        ASSERT_NE(ShowNode(WindWizardHandler::gMetaClass_), nullptr);
        ASSERT_NE(dynamic_cast<WindWizardPage*>(Page()), nullptr);
        // The button applies the page first.
        Control(IDC_WIZARD_STYLE)->SendMessage(CB_SETCURSEL, 0, 0);
        // Setting the check or the list choice by message does not notify the page, so the build
        // depends on the page being read when the button is clicked.
        Control(IDC_WIZARD_KEEP_OLD_WIND)->SendMessage(BM_SETCHECK, c.keep ? BST_CHECKED : 0, 0);
        Click(IDC_WIZARD_BUILD);
        ASSERT_EQ(list().getCount(), c.listAfter);
        if (c.listAfter == 2)
        {
            // The kept copy follows the original in the list. It is switched off but still has its
            // oscillation.
            auto* copy = g_cast<WindManager>(list().at(1));
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->on, 0);
            EXPECT_EQ(copy->oscillations.getCount(), 1);
        }
        // The wizard resets the same wind object in place, so this pointer stays valid and the new
        // wind is found at index 0.
        EXPECT_TRUE(wind->oscillations.isEmpty());
        EXPECT_EQ(wind->amplitude, 1.0);
        EXPECT_EQ(wind->time_scale, 1.0);
        EXPECT_EQ(wind->volatility, 1.0);
        EXPECT_EQ(wind->amplitude_track().getCount(), 0);
        EXPECT_EQ(Steps(), steps + 1) << "one step";
        // Gives back the list and the exact bytes of the wind, so the next case again starts from
        // one wind.
        undo.Undo();
        EXPECT_EQ(list().getCount(), 1);
        EXPECT_EQ(WindTestBytes(*wind), before);
    }
}
TEST_F(WindNodes, UnderATreeContentsTheWizardBuildsForThePlantOfItsFirstLocation)
{
    // The contents' first location holds the plant; the cache keeps it.
    mrvtest::ScratchFolder folder;
    const std::string path = folder.file("tree.obj");
    // The plant is written to a file and read back through the cache, so the cached plant is a
    // different object from the one in the scene.
    ASSERT_TRUE(GObjectPlace(path.c_str(), 1).put(plant));
    TreeContents trees;
    trees.get_locations()->insert(new GObjectPlace(path.c_str(), 1));
    trees.register_samples(false);
    auto* cached =
        g_cast<Plant>(ObjectSeedling::Cache.get(*trees.get_locations()->at(0), &trees, true));
    ASSERT_NE(cached, nullptr);
    // The wind of the trees is the contents' own.
    auto* treesWind = new WindManager;
    treesWind->oscillations.insert(new TrunkOscillations);
    trees.get_deformers()->insert(treesWind);

    // The property editor on the contents shows the wind and its wizard.
    ASSERT_NE(Show(trees, DeformersListHandler::gMetaClass_), nullptr);
    GEditorHandler* windNode = Node(WindInTreesHandler::gMetaClass_);
    ASSERT_NE(windNode, nullptr);
    EXPECT_EQ(windNode->get_object(), treesWind);
    auto* wizard = dynamic_cast<WindWizardHandler*>(Node(WindWizardHandler::gMetaClass_));
    ASSERT_NE(wizard, nullptr);
    TreeContents* reported = nullptr;
    // The wizard goes from the contents to their first location and takes the plant from the
    // cache. The contents it works for come back through the argument.
    EXPECT_EQ(wizard->get_plant(reported), cached);
    EXPECT_EQ(reported, &trees);
    const int steps = Steps();
    // Nothing is set on the page first, so its defaults apply: the old wind has an oscillation and
    // is kept, which makes two.
    Click(IDC_WIZARD_BUILD);
    EXPECT_EQ(trees.get_deformers()->getCount(), 2) << "the old wind kept, disabled";
    EXPECT_TRUE(treesWind->oscillations.isEmpty());
    EXPECT_EQ(Steps(), steps + 1) << "one step";
    EXPECT_EQ(plant->get_deformers()->getCount(), 1) << "the scene's plant is another";
    undo.Undo();
    EXPECT_EQ(trees.get_deformers()->getCount(), 1);
    EXPECT_EQ(treesWind->oscillations.getCount(), 1);
    // The contents live on the stack and end before the fixture does. The editor and the undo
    // steps must let go of them first, and the samples registered above are taken back last.
    editor.set_new_object(nullptr, false, true);
    undo.flush();
    trees.unregister_samples();
}
} // namespace
