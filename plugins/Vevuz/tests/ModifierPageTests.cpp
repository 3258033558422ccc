// The pages of a boat's wake, of an object floating on a river and of both
// foam shaders in a property editor, driven as a user drives them: numbers
// typed and committed, buttons clicked, radio buttons chosen, and what each
// leaves in the object, the undo buffer and the tree.
#include "plugins/Vevuz/FoamPages.h"
#include "plugins/Vevuz/FoamShader.h"
#include "plugins/Vevuz/ModifierPages.h"
#include "plugins/Vevuz/PerturbationPages.h"
#include "plugins/Vevuz/RiverContexts.h"
#include "plugins/Vevuz/RiverFoamShader.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/RiverWaveKinds.h"
#include "plugins/Vevuz/RiverWizard.h"
#include "plugins/Vevuz/SurfOnRiverSurface.h"
#include "plugins/Vevuz/SurfOnSea.h"
#include "plugins/Vevuz/SurfPages.h"
#include "plugins/Vevuz/SwimmingObject.h"
#include "plugins/Vevuz/VevuzModule.h"
#include "plugins/Vevuz/WakeTraceOnRiver.h"
#include "plugins/Vevuz/WaterDroppletManager.h"

#include "plugins/Vevuz/tests/RiverPageFixture.h"

#include "animation/GMatrix3DAnimation.h"
#include "animation/GVector3DAnimation.h"
#include "animation/MovieController.h"
#include "app/AppResource.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/object_nodes/tests/EditorPageFixture.h"
#include "gui/NamesMapper.h"
#include "platform/program/MessagePump.h"
#include "plugins/Vevuz/AddRemPerturbationCommand.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/meshes/shader/MeshAreaBehaviour.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

using editorpages::Prompts;
using rivertest::Shore;

namespace
{
// A 4 x 2 x 1 box keyed at (x, y) at frames 0 and 100.
class Box : public RenderableObject
{
public:
    Box(double x, double y)
    {
        set_label("Boat");
        set_center(Vector3D(0, 0, 0));
        place(x, y);
    }
    void place(double x, double y)
    {
        get_rot_scale_track().remove_all_keys();
        get_position_track().remove_all_keys();
        for (long f : {0L, 100L})
        {
            get_rot_scale_track().insert_key(new GMatrix3DAnimatableParameter(f, Matrix3D()));
            get_position_track().insert_key(
                new GVector3DAnimatableParameter(f, Vector3D(x + f, y, 0)));
        }
        set_loc_matr(get_loc_matr_for_frame(0));
    }
    GBox bounding_box() override
    {
        return GBox(Vector3D(-2, -1, 0), Vector3D(4, 0, 0), Vector3D(0, 2, 0), Vector3D(0, 0, 1));
    }
};

struct ModifierPages : rivertest::RiverPageFixture
{
    ModifierPages()
    {
        river->PrepareRiverMesh(RendererType::SoftwarePixel);
        doc->insert(boat);
        river->attach_modifier(wake);
    }
    // The set joins the river without an undo step.
    void Attach(RiverPerturbations* set)
    {
        auto* add = new AddRemPerturbationCommand(true);
        add->SetEnableUndo(false);
        add->set_object(river);
        add->set_property(set);
        add->Do();
    }
    std::vector<std::string> Children(GEditorHandler& node)
    {
        std::vector<std::string> out;
        if (GEditorHandlerCollection* children = node.get_subnodes())
            for (long i = 0; i < children->getCount(); ++i)
                out.emplace_back(children->at(i)->getMetaClass()->getName());
        return out;
    }

    Box* boat = new Box(40, -50);
    WakeTraceOnRiver* wake = new WakeTraceOnRiver;
};
} // namespace

// Without a boat the name is empty and "Auto Tuning" off; the period
// follows spacing and speed while typed, but not a number still typed.
TEST_F(ModifierPages, TheWakePageShowsThePeriodAndNeedsABoatToTune)
{
    GEditorHandler* node = Show(*wake, WakeTraceOnRiverHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Children(*node),
              (std::vector<std::string>{"SelectAreaOnMeshHandler", "WakeFoamHandler"}));
    EXPECT_EQ(Text(1107), "");
    EXPECT_FALSE(Enabled(1154));
    EXPECT_EQ(Number(1103), 0);
    Type(1100, "10");
    Type(1102, "3");
    EXPECT_EQ(Text(1101), "3.33");
    Type(1102, "-0.");
    EXPECT_EQ(Text(1101), "3.33");
    EXPECT_TRUE(Enter(1102, "4"));
    EXPECT_EQ(wake->get_wave_speed(), 4);
    EXPECT_FALSE(Enter(1251, "11"));
    EXPECT_NE(wake->get_every_nth(), 11);
}

// With a boat, "Auto Tuning" is one undoable step, and again with the
// values it found none; picking the present boat makes no command.
TEST_F(ModifierPages, TuningOrPickingWhatIsThereMakesNoCommand)
{
    wake->set_boat(boat);
    GEditorHandler* node = Show(*wake, WakeTraceOnRiverHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Text(1107), "Boat");
    EXPECT_TRUE(Enabled(1154));
    EXPECT_EQ(Number(1103), river->get_max_speed());
    double spacing = 0, speed = 0;
    int period = 0;
    ASSERT_TRUE(wake->wizard(spacing, speed, period));
    const int before = Steps();
    Click(1154);
    EXPECT_EQ(Steps(), before + 1);
    EXPECT_DOUBLE_EQ(wake->get_wave_length(), spacing);
    node->set_data(*Page());
    Click(1154);
    EXPECT_EQ(Steps(), before + 1);

    contexts.Init();
    Click(1106);
    auto* pick = dynamic_cast<BoatSelectionContext*>(ContextManager::GetCurrentContext());
    ASSERT_NE(pick, nullptr);
    ObjectSelectorItem* item = CreateObjectSelectorItemFor(boat);
    pick->proceed_selection(item);
    EXPECT_EQ(Steps(), before + 1);
    EXPECT_EQ(wake->get_boat(), boat);
}

// Rolling 90 is stored as pi / 2 and a key shown as 180 as pi; vertical
// displacement only greys the swaying and the turning, uniform rotation
// frees all four.
TEST_F(ModifierPages, TheExtraAnimationsPageConvertsDegreesAndFollowsTheType)
{
    auto* swim = new SwimmingObject;
    boat->attach_modifier(swim);
    GEditorHandler* node = Show(*swim, SwimmingExtraAnimationsHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(Enter(1092, "90"));
    EXPECT_DOUBLE_EQ(swim->roll_amplitude, std::numbers::pi / 2);
    EXPECT_FALSE(Enter(1094, "91"));

    const std::vector<unsigned> controlled{1092, 1094, 1095, 1111};
    Click(1088);
    for (unsigned id : controlled)
        EXPECT_FALSE(Enabled(id)) << id;
    Click(1110);
    for (unsigned id : controlled)
        EXPECT_TRUE(Enabled(id)) << id;

    TrackServiceCollection tracks;
    node->map_tracks_to_dividers(&tracks);
    ASSERT_EQ(tracks.getCount(), 3);
    EXPECT_EQ(std::string(tracks.at(0)->get_name().c_str()), "Rolling");
    swim->roll_track.set_key_from_object(0);
    tracks.at(0)->get_divider()->set_value(&swim->roll_track, 0, 180);
    swim->roll_track.go_to_frame(0, GAnimationTrack::first_field);
    EXPECT_DOUBLE_EQ(swim->roll_amplitude, std::numbers::pi);
}

// "Assign Initial Position" at the first frame binds the object to the
// river now under it; one frame later, inside the interval, it does
// nothing.
TEST_F(ModifierPages, AssignInitialPositionBindsOnlyOutsideTheInterval)
{
    boat->place(500, 500);
    auto* swim = new SwimmingObject;
    swim->initial_frame = 0;
    swim->final_frame = 100;
    boat->attach_modifier(swim);
    ASSERT_EQ(swim->get_river(), nullptr);
    ASSERT_NE(Show(*swim, SwimmingObjectHandler::gMetaClass_), nullptr);
    EXPECT_EQ(Number(1126), 0);
    boat->place(40, -50);
    MovieController* movie = MovieController::Get();
    ASSERT_NE(movie, nullptr);
    movie->setCurrentFrame(1, GAnimationTrack::first_field, false);
    Click(1096);
    EXPECT_EQ(swim->get_river(), nullptr);
    movie->setCurrentFrame(0, GAnimationTrack::first_field, false);
    Click(1096);
    EXPECT_EQ(swim->get_river(), river);
    EXPECT_TRUE(Enter(1009, "1.5"));
    EXPECT_EQ(swim->water_level, 1.5);
}

// The old foam's bands and mixing, refused beyond half the width, and its
// placing conditions in degrees; its node holds the conditions,
// photometry, gradient and noise.
TEST_F(ModifierPages, TheOldFoamsBandsAndPlacingConditions)
{
    RiverFoamShader foam;
    GEditorHandler* node = Show(foam, FoamEditorHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Children(*node),
              (std::vector<std::string>{"FoamPlacingConditionsHandler", "PhotometryEditorHandler",
                                        "GGradientHandler", "Noise2DParametresHandler"}));
    EXPECT_TRUE(Enter(1132, "0.3"));
    double l = 0, r = 0;
    foam.getAddFoamPar(l, r);
    EXPECT_EQ(l, 0.3);
    Click(1131);
    EXPECT_TRUE(Enter(1134, "2"));
    EXPECT_TRUE(foam.enableFoamBesideShores());
    EXPECT_EQ(foam.getMixingDepth(), 2);
    EXPECT_FALSE(Enter(1133, "0.6"));
    foam.getAddFoamPar(l, r);
    EXPECT_NE(r, 0.6);

    ASSERT_NE(Node(FoamPlacingConditionsHandler::gMetaClass_), nullptr);
    EXPECT_EQ(Checked(14171), 1);
    Click(14171);
    EXPECT_TRUE(Enter(14190, "45"));
    EXPECT_FALSE(foam.get_ignore_all());
    EXPECT_DOUBLE_EQ(foam.getFoamShaderPar().slope_max, 45);
}

// "Show preview window" on the foam of a wake's foamy trace shows only the
// river it lies on, straight along the view from the area's middle.
TEST_F(ModifierPages, TheFoamPreviewIsAimedAtItsArea)
{
    river->attach_behaviour(new MeshAreaBehaviour(new AreaCollection, 0));
    auto* traced = new WakeTraceOnRiver;
    traced->set_boat(boat);
    river->attach_modifier(traced);
    Area* area = traced->get_foam_area();
    ASSERT_NE(area, nullptr);
    auto* contents = g_cast<FloraContents>(area->get_contents(0));
    ASSERT_NE(contents, nullptr);
    auto* foam = g_cast<FoamShader>(contents->get_material()->at(0));
    ASSERT_NE(foam, nullptr);
    GEditorHandler areaNode;
    areaNode.set_object(area);
    FoamShaderHandler foamNode;
    foamNode.set_object(foam);
    foamNode.set_parent(&areaNode);
    GProjection* window = GEditorHandler::GetPreviewWnd(1);
    ASSERT_NE(window, nullptr);
    WorldViewPort* port = window->get_viewport();
    ASSERT_NE(port, nullptr);
    foamNode.OnCmdMsg(ID_PE_SHOW_PREVIEW, CN_COMMAND, nullptr, nullptr);
    G3D_ObjectListToRender shown;
    port->get_rendering_list(shown);
    ASSERT_EQ(shown.getCount(), 1);
    EXPECT_EQ(shown.at(0), river);
    const CameraParameters_Info camera = port->getCameraInfo();
    EXPECT_EQ(camera.angle, 0.0f);
    GBox box = area->get_area_boundary()->bounding_box();
    box.modify(area->get_area_boundary()->make_global());
    const Vector3D diagonal = box.getX() + box.getY() + box.getZ();
    EXPECT_NEAR(camera.height, diagonal.length(), 1e-3);
    // The area's middle lies on the axis of the view.
    const Vector3D n = camera.normal.normalized();
    const Vector3D d = box.getOrigin() + diagonal / 2 - camera.position;
    EXPECT_NEAR((d - n * (d & n)).length(), 0, 1e-3);
    EXPECT_FALSE(port->UseABuffer());
    window->DestroyWindow();
}

// Switching the foam to its texture style rebuilds its node: a texture and
// the photometry instead of the gradient, noise and colour.
TEST_F(ModifierPages, TheFoamStyleRebuildsItsSubNodes)
{
    FoamShader foam;
    GEditorHandler* node = Show(foam, FoamShaderHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Children(*node),
              (std::vector<std::string>{"GGradientHandler", "Noise2DParametresHandler",
                                        "ConstantColorEditorHandler", "PhotometryEditorHandler"}));
    Click(1138);
    EXPECT_EQ(foam.get_foam_style(), 0);
    const std::vector<std::string> textured{"TextureEditorHandler", "PhotometryEditorHandler"};
    EXPECT_TRUE(mrvtest::PumpMessagesUntil(
        [&]
        {
            GEditorHandler* again = Node(FoamShaderHandler::gMetaClass_);
            return again && Children(*again) == textured;
        }));
}

// Without a landscape the area list holds only "None"; "Add..." offers the
// kinds that start switched on, and adding one is one undo step after
// which the set is listed.
TEST_F(ModifierPages, ExternalPerturbationsListsAreasAndAddsTheKindsThatStartOn)
{
    GEditorHandler* node = Show(*river, ExternalPerturbationsHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    auto* page = dynamic_cast<ExternalPerturbationsPage*>(Page());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->areas.GetCount(), 1);
    EXPECT_EQ(page->areas.GetCurSel(), 0);
    EXPECT_EQ(page->areas.GetItemDataPtr(0), nullptr);

    const GClassDictionary offered = ExternalPerturbationsHandler::offered_kinds();
    EXPECT_TRUE(offered.contains(&CircularWavesOnRiver::gMetaClass_));
    EXPECT_TRUE(offered.contains(&ForkTraceOnRiver::gMetaClass_));
    EXPECT_FALSE(offered.contains(&RiverPerturbations::gMetaClass_));
    GClassDictionary picked;
    picked.insert(&CircularWavesOnRiver::gMetaClass_);
    const int before = Steps();
    static_cast<ExternalPerturbationsHandler*>(node)->add_sets(picked);
    EXPECT_EQ(Steps(), before + 1);
    ASSERT_EQ(river->get_perturbation_sets().size(), 1u);
    EXPECT_EQ(static_cast<ExternalPerturbationsHandler*>(node)->listed_sets().size(), 1u);
}

// "Disable all" with one of two sets on switches both off and shows the
// item checked; again, both on. A set fed by its owner is neither listed,
// counted nor switched.
TEST_F(ModifierPages, DisableAllSwitchesOnlyTheListedSets)
{
    auto* on = new CircularWavesOnRiver;
    auto* off = new IrregularWavesOnRiver;
    auto* fed = new CircularWavesOnRiver;
    for (RiverPerturbations* set : std::vector<RiverPerturbations*>{on, off, fed})
        Attach(set);
    off->set_on_off(0);
    fed->set_what_from(RiverPerturbations::kSuppliedItems);
    GEditorHandler* node = Show(*river, ExternalPerturbationsHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->get_subnodes(), nullptr);
    EXPECT_EQ(node->get_subnodes()->getCount(), 2);
    Command(*node, ID_PE_TURN_OFF);
    EXPECT_EQ(on->get_on_off(), 0);
    EXPECT_EQ(off->get_on_off(), 0);
    EXPECT_EQ(fed->get_on_off(), 1);
    node = Node(ExternalPerturbationsHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(editorpages::Probe(*node, ID_PE_TURN_OFF).checked, 1);
    Command(*node, ID_PE_TURN_OFF);
    EXPECT_EQ(on->get_on_off(), 1);
    EXPECT_EQ(off->get_on_off(), 1);
    EXPECT_EQ(fed->get_on_off(), 1);
    fed->set_on_off(0);
    node = Node(ExternalPerturbationsHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(editorpages::Probe(*node, ID_PE_TURN_OFF).checked, 0);
}

// The objects of a set fed by scene objects are marked in a tree that can
// be used; the tree of a set fed by an area is greyed.
TEST_F(ModifierPages, TheObjectsOfASetAreChosenInTheSceneTree)
{
    auto* rings = new CircularWavesOnRiver;
    Attach(rings);
    rings->set_what_from(RiverPerturbations::kFromSceneObjects);
    rings->get_objects().insert(boat);
    ASSERT_NE(Show(*river, SelectObjectsForRiverHandler::gMetaClass_), nullptr);
    ASSERT_NE(Page()->GetWindow(GW_CHILD), nullptr);
    EXPECT_TRUE(Page()->GetWindow(GW_CHILD)->IsWindowEnabled());
    G3D_Object_List marked;
    ASSERT_EQ(GSelectObjectHandler::get_list(Page(), marked), 1);
    ASSERT_EQ(marked.getCount(), 1);
    EXPECT_EQ(marked.at(0), boat);

    rings->set_what_from(RiverPerturbations::kFromAreas);
    SelectObjectsForRiverHandler greyed;
    greyed.set_object(rings);
    PEPage* page = greyed.get_editor(&editor);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->GetWindow(GW_CHILD)->IsWindowEnabled());
    page->DestroyWindow();
    delete page;
}

// The circular waves' period follows spacing and speed while typed, not a
// speed of 0, which the commit refuses; the modulation rows show 2 pi over
// the stored rates; "Delete" on a set off every river does nothing.
TEST_F(ModifierPages, TheWaveKindsPagesShowPeriodsAndRefuseAStillSpeed)
{
    auto* rings = new CircularWavesOnRiver;
    auto* fork = new ForkTraceOnRiver;
    Attach(rings);
    Attach(fork);
    ASSERT_NE(Show(*river, CircularWavesHandler::gMetaClass_), nullptr);
    Type(1021, "10");
    Type(1024, "4");
    EXPECT_EQ(Number(1020), 2.5);
    Type(1024, "0");
    EXPECT_EQ(Number(1020), 2.5);
    const double speed = rings->get_phase_speed();
    EXPECT_FALSE(Enter(1024, "0"));
    EXPECT_EQ(rings->get_phase_speed(), speed);

    ASSERT_NE(Node(ForkModulationsHandler::gMetaClass_), nullptr);
    fork->set_mod_period(1, 40);
    Node(ForkModulationsHandler::gMetaClass_)->set_data(*Page());
    for (int i = 0; i < ForkTraceOnRiver::kModulations; ++i)
        EXPECT_NEAR(Number(unsigned(1057 + 2 * i)), fork->get_mod_period(i), 1e-4) << i;
    EXPECT_NEAR(Number(1059), 40, 1e-4);

    CircularWavesOnRiver loose;
    CircularWavesHandler handler;
    handler.set_object(&loose);
    const int before = Steps();
    handler.OnDelete();
    EXPECT_EQ(Steps(), before);
    EXPECT_FALSE(editorpages::Probe(handler, ID_PE_DELETE).enabled);
}

// "Wave is Destroyed" above "Breakers Appear" is refused; a period cleared
// while typed keeps the phase speed; "None" takes the surf's area away.
TEST_F(ModifierPages, TheSurfPagesRefuseADestroyedWaveBeyondTheBreakers)
{
    auto* surf = new SurfOnRiverSurface;
    river->attach_modifier(surf);
    ASSERT_NE(Show(*surf, SurfOnRiverSurfaceHandler::gMetaClass_), nullptr);
    const double destroyed = surf->get_overturn_dist();
    EXPECT_FALSE(Enter(1061, "0.3"));
    EXPECT_EQ(surf->get_overturn_dist(), destroyed);
    EXPECT_TRUE(Enter(1061, "0.15"));
    EXPECT_EQ(surf->get_overturn_dist(), 0.15);
    const std::string speed = Text(1065);
    Type(1058, "");
    EXPECT_EQ(Text(1065), speed);
    Type(1058, "20");
    EXPECT_EQ(Number(1065), RiverPageText::two_decimals(surf->get_wave_length() / 20));

    Area area;
    surf->set_area(&area);
    GEditorHandler* node = Node(SelectAreaOnMeshHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    auto* page = dynamic_cast<SelectAreaOnMeshPage*>(Page());
    ASSERT_NE(page, nullptr);
    page->areas.SetCurSel(0);
    EXPECT_TRUE(Enter(1136, "2"));
    EXPECT_EQ(surf->get_area(), nullptr);
    EXPECT_EQ(surf->get_mesh_factor(), 2);
}

// The Surf Manager's strength follows its slider and "Set Surf Parameters
// Now" is one undoable step.
TEST_F(ModifierPages, TheSurfManagerAppliesOneStrengthInOneStep)
{
    auto* surf = new SurfOnRiverSurface;
    river->attach_modifier(surf);
    ASSERT_NE(Show(*surf, SurfWizardHandler::gMetaClass_), nullptr);
    auto* slider = dynamic_cast<CSliderCtrl*>(CWnd::FromHandlePermanent(Control(1130)->m_hWnd));
    ASSERT_NE(slider, nullptr);
    slider->SetPos(slider->GetRangeMin() + (slider->GetRangeMax() - slider->GetRangeMin()) / 4);
    Page()->SendMessage(WM_HSCROLL, SB_ENDSCROLL, LPARAM(slider->m_hWnd));
    EXPECT_DOUBLE_EQ(surf->get_surf_wizard()->get_strength(), 0.25);
    const int before = Steps();
    Click(1129);
    EXPECT_EQ(Steps(), before + 1);
}

// "Smooth Landscape at Surf Area" on the backward flow's page is one
// undoable step.
TEST_F(ModifierPages, TheBackwardFlowSmoothsTheLandInOneStep)
{
    auto* land = new ZMatrix(4, -50, -150, 25, 25);
    for (int i = 0; i < land->get_nu(); ++i)
        for (int j = 0; j < land->get_nv(); ++j)
            land->set(i, j, float((i + j) % 2 ? 1.0 : -1.0));
    doc->insert(land);
    river->set_land(land);
    auto* surf = new SurfOnRiverSurface;
    river->attach_modifier(surf);
    ASSERT_NE(Show(*surf, FoamParticlesHandler::gMetaClass_), nullptr);
    const int before = Steps();
    const float middle = land->get_z(8, 4);
    Click(1128);
    EXPECT_EQ(Steps(), before + 1);
    EXPECT_NE(land->get_z(8, 4), middle);
}

// A sea's surf not yet on a sea takes nothing; on a sea, its breakers take
// their values and the opacity of their shader.
TEST_F(ModifierPages, ASeaSurfTakesValuesOnlyOnASea)
{
    SurfOnSea loose;
    ASSERT_NE(Show(loose, SurfOnSeaHandler::gMetaClass_), nullptr);
    const double amplitude = loose.get_amplitude(), spacing = loose.wave_length;
    EXPECT_TRUE(Enter(1155, "5"));
    EXPECT_TRUE(Enter(1157, "70"));
    EXPECT_EQ(loose.get_amplitude(), amplitude);
    EXPECT_EQ(loose.wave_length, spacing);

    auto* sea = new SurfOnSea;
    river->attach_modifier(sea);
    ASSERT_NE(Show(*sea, SurfOnSeaHandler::gMetaClass_), nullptr);
    EXPECT_TRUE(Enter(1157, "70"));
    EXPECT_EQ(sea->wave_length, 70);
    ASSERT_NE(Node(WaterDroppletsHandler::gMetaClass_), nullptr);
    EXPECT_TRUE(Enter(1238, "2"));
    EXPECT_EQ(sea->manager().droplet_size, 2);
    EXPECT_FALSE(Enter(1237, "60"));

    // Switching the disabled surf on asks the sea to rebuild.
    sea->setEnable(0);
    river->PrepareRiverMesh(RendererType::SoftwarePixel);
    ASSERT_FALSE(river->get_mesh_changed());
    GEditorHandler* node = Node(SurfOnSeaHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    Command(*node, ID_PE_TURN_OFF);
    EXPECT_EQ(sea->isEnable(), 1);
    EXPECT_TRUE(river->get_mesh_changed());
}
