// A light in the property editor: its nodes by kind, the parameters page
// (the hotspot shown at least 0.01, falloff and hotspot kept in step, what
// each kind hides), the kind change and the targeting switch as one undo
// step each, the position page following a moved target and keeping the
// light's rotation and scale and keying both tracks of the light's place,
// and refused entries.
#include "app/object_nodes/lights/LightHandlers.h"
#include "app/object_nodes/lights/ShadowHandlers.h"
#include "app/object_nodes/tests/EditorPageFixture.h"

#include "animation/GVector3DAnimation.h"
#include "animation/MovieController.h"
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/TrackService.h"
#include "app/object_nodes/ExcludeObjectsHandlers.h"
#include "app/viewports/SelectionCommands.h"
#include "math/Matrix3D.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/projection/ViewTarget.h"
#include "scene3d/selection/ObjectSelector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using editorpages::EditorPages;
using editorpages::Prompts;

namespace
{
// Adds lights of several kinds to a scene, opens their nodes in the property editor and checks
// what typed, clicked or chosen values do to them. A test usually calls Add, shows a node by its
// handler class, acts on the controls, and then compares the light, the controls and the undo
// count. That count is taken after the page is shown, so only the edit itself is measured. Curve
// names are read from handlers directly, without a page.
struct LightPages : EditorPages
{
    UniformLightSource3D* Add(UniformLightSource3D::LightType type, bool targeted)
    {
        auto* light = new UniformLightSource3D(type, Vector3D(0, 0, 10), Vector3D(0, 0, 0),
                                               RGB_Color(255, 255, 255), 1.0);
        light->set_label("Lamp");
        // Targeting is off while the light enters the scene and is switched on only afterwards, so
        // the switch happens with the light already in its document.
        light->set_targeted(false);
        doc->insert(light);
        if (targeted)
            light->set_targeted(true);
        return light;
    }
    /// The class names of the light node's children.
    std::vector<std::string> Children(UniformLightSource3D& light)
    {
        std::vector<std::string> names;
        GEditorHandler* root = Show(light, GUniformLightSource3DHandler::gMetaClass_);
        // A light without a node or without subnodes gives an empty list, which a caller sees as a
        // failed comparison.
        if (!root || !root->get_subnodes())
            return names;
        for (long i = 0; i < root->get_subnodes()->getCount(); ++i)
            names.push_back(root->get_subnodes()->at(i)->getMetaClass()->getName());
        return names;
    }
    std::vector<std::string> Curves(GEditorHandler& handler)
    {
        TrackServiceCollection curves;
        handler.map_tracks_to_dividers(&curves);
        std::vector<std::string> names;
        for (long i = 0; i < curves.getCount(); ++i)
            names.push_back(curves.at(i)->get_name().c_str());
        return names;
    }
    // Picks a line of the kind list the way a user closing the drop-down would. The kind's enum
    // value serves as the line index, and -1 clears the choice. The assertion leaves only this
    // helper when the list is missing; the calling test goes on.
    void ChooseKind(int kind)
    {
        CWnd* list = Control(IDC_LIGHT_TYPE);
        ASSERT_NE(list, nullptr);
        list->SendMessage(CB_SETCURSEL, WPARAM(kind), 0);
        // CB_SETCURSEL notifies nobody, so the close-up message is sent by hand: control id in the
        // low word, notification code in the high word, and the list's window as the sender.
        Page()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LIGHT_TYPE, CBN_CLOSEUP),
                            LPARAM(list->m_hWnd));
    }
    // True only when the object is the whole selection; a further selected object makes it false.
    bool Selected(G3D_Object* object)
    {
        G3D_Object_List list;
        selector.get_selected_G3D_Object_List(list, false);
        return list.getCount() == 1 && list.at(0) == object;
    }
};
} // namespace

TEST_F(LightPages, EachKindShowsItsParametersPositionExclusionsAndShadowNodes)
{
    // These three nodes lead for every kind in the table; only the shadow nodes after them differ.
    // A spot therefore expects 3 + 2 = 5 names and a point light 3 + 1 = 4.
    const std::vector<std::string> head{"GUniformLightParametersHandler",
                                        "GUniformLightPositionHandler",
                                        "GLightExcludeObjectsHandler"};
    const struct
    {
        UniformLightSource3D::LightType kind;
        std::vector<std::string> shadows;
    } cases[] = {
        {UniformLightSource3D::Spot, {"GShadowCommonHandler", "GShadowColorHandler"}},
        {UniformLightSource3D::Point, {"GOmniShadowHandler"}},
        {UniformLightSource3D::Parallel, {"GShadowCommonOptionsHandler"}},
        {UniformLightSource3D::Volumetric, {"GShadowCommonOptionsHandler"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        std::vector<std::string> expected = head;
        expected.insert(expected.end(), c.shadows.begin(), c.shadows.end());
        EXPECT_EQ(Children(*Add(c.kind, false)), expected);
    }
}

TEST_F(LightPages, AHotspotOfZeroShowsAsAHundredthAndTheTypedAngleWins)
{
    UniformLightSource3D* light = Add(UniformLightSource3D::Spot, true);
    // The light keeps its angles in radians while the page shows degrees: M_PI / 4 here is 45 on
    // the page.
    light->setFalloff(M_PI / 4);
    light->setHotspot(0);
    Show(*light, GUniformLightParametersHandler::gMetaClass_);
    EXPECT_DOUBLE_EQ(Number(IDC_LIGHT_HOTSPOT), 0.01);
    // A hotspot above the falloff raises it, a falloff below the hotspot
    // lowers it; both edits show the result at once.
    ASSERT_TRUE(Enter(IDC_LIGHT_HOTSPOT, "60"));
    // 60 typed against a falloff of 45 lifts the falloff as well, so both end at M_PI / 3.
    EXPECT_NEAR(light->getFalloff(), M_PI / 3, 1e-9);
    EXPECT_NEAR(light->getHotspot(), M_PI / 3, 1e-9);
    EXPECT_DOUBLE_EQ(Number(IDC_LIGHT_FALLOFF), 60);
    Show(*light, GUniformLightParametersHandler::gMetaClass_);
    ASSERT_TRUE(Enter(IDC_LIGHT_FALLOFF, "30"));
    // Now the falloff is the typed angle: 30 lies under the hotspot of 60 and pulls it down, so
    // both end at M_PI / 6.
    EXPECT_NEAR(light->getFalloff(), M_PI / 6, 1e-9);
    EXPECT_NEAR(light->getHotspot(), M_PI / 6, 1e-9);
    EXPECT_DOUBLE_EQ(Number(IDC_LIGHT_HOTSPOT), 30);
}

TEST_F(LightPages, EachKindHidesWhatItHasNot)
{
    const struct
    {
        UniformLightSource3D::LightType kind;
        // Three separate flags, because a parallel light can be aimed and has a target column, yet
        // has no falloff or hotspot to edit.
        bool aimed, cone, targetColumn;
    } cases[] = {
        {UniformLightSource3D::Point, false, false, false},
        {UniformLightSource3D::Parallel, true, false, true},
        {UniformLightSource3D::Spot, true, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        UniformLightSource3D* light = Add(c.kind, false);
        Show(*light, GUniformLightParametersHandler::gMetaClass_);
        EXPECT_EQ(Visible(IDC_LIGHT_TARGETED), c.aimed);
        EXPECT_EQ(Visible(IDC_LIGHT_SHOW_CONE), c.aimed);
        for (unsigned id : {IDC_LIGHT_FALLOFF, IDC_LIGHT_HOTSPOT, IDC_LIGHT_FALLOFF_LABEL,
                            IDC_LIGHT_HOTSPOT_LABEL})
            EXPECT_EQ(Visible(id), c.cone) << id;
        Show(*light, GUniformLightPositionHandler::gMetaClass_);
        for (unsigned id :
             {IDC_LIGHT_TARGET_X, IDC_LIGHT_TARGET_Y, IDC_LIGHT_TARGET_Z, IDC_LIGHT_TARGET_LABEL})
        {
            EXPECT_EQ(Visible(id), c.targetColumn) << id;
            // Visibility follows the kind, but enabling follows the targeting switch: these lights
            // are all added untargeted, so even a visible target column must refuse input.
            EXPECT_FALSE(Enabled(id)) << id; // not targeted
        }
    }
}

TEST_F(LightPages, AnUntargetedLightGivesNoTargetCurves)
{
    UniformLightSource3D* light = Add(UniformLightSource3D::Spot, false);
    // The handler is used without a page; giving it the light is enough for it to name its curves.
    GUniformLightPositionHandler position;
    position.set_object(light);
    // The blank at the end of each name is part of the text compared.
    const std::vector<std::string> own{"Position X ", "Position Y ", "Position Z "};
    EXPECT_EQ(Curves(position), own);
    light->set_targeted(true);
    std::vector<std::string> both = own;
    for (const char* axis : {"Target X ", "Target Y ", "Target Z "})
        both.push_back(axis);
    // The same handler answers differently once the light is targeted, so the curves must be
    // worked out at each call and not remembered from set_object.
    EXPECT_EQ(Curves(position), both);
    GUniformLightParametersHandler parameters;
    parameters.set_object(light);
    EXPECT_EQ(Curves(parameters), (std::vector<std::string>{"Red", "Green", "Blue", "Intensity",
                                                            "Falloff", "Hotspot"}));
}

TEST_F(LightPages, PointOnATargetedSpotIsOneStepThatUndoRestoresWhole)
{
    UniformLightSource3D* light = Add(UniformLightSource3D::Spot, true);
    G3D_Object* object = light;
    // Selects the light first, so that the undo below can be checked for restoring the selection
    // along with the light.
    auto* pick = new SelectionCommand;
    pick->Set(object, SelectionCommand::NewSelection);
    pick->Do();
    // Remembered by address, to tell the original shadow map from a newly made one after the undo.
    const ShadowMaskCommon* map = light->shadowMap(0);
    Show(*light, GUniformLightParametersHandler::gMetaClass_);
    const int steps = Steps();
    ChooseKind(UniformLightSource3D::Point);
    EXPECT_EQ(light->getLightType(), UniformLightSource3D::Point);
    // A point light has no target, so the kind change must also end the targeting, still within
    // the single step counted below.
    EXPECT_FALSE(light->get_targeted());
    EXPECT_EQ(Steps(), steps + 1);
    undo.Undo();
    EXPECT_EQ(light->getLightType(), UniformLightSource3D::Spot);
    EXPECT_TRUE(light->get_targeted());
    ASSERT_EQ(light->get_shadows().getCount(), 1);
    // The spot must get its own map object back; a fresh map with equal settings would fail here.
    EXPECT_EQ(light->shadowMap(0), map);
    EXPECT_TRUE(Selected(light));
    // The kind it has, or a list closed without a choice, makes no step.
    Show(*light, GUniformLightParametersHandler::gMetaClass_);
    for (int chosen : {int(UniformLightSource3D::Spot), -1})
    {
        ChooseKind(chosen);
        // The undo has already brought the count back to its value before the kind change, so the
        // comparison is with steps itself.
        EXPECT_EQ(Steps(), steps) << chosen;
        EXPECT_EQ(light->getLightType(), UniformLightSource3D::Spot) << chosen;
    }
}

TEST_F(LightPages, TargetingIsSwitchedAsOneStep)
{
    UniformLightSource3D* light = Add(UniformLightSource3D::Spot, false);
    Show(*light, GUniformLightParametersHandler::gMetaClass_);
    const int steps = Steps();
    Click(IDC_LIGHT_TARGETED);
    EXPECT_TRUE(light->get_targeted());
    EXPECT_EQ(Steps(), steps + 1);
    undo.Undo();
    EXPECT_FALSE(light->get_targeted());
}

TEST_F(LightPages, ThePositionPageFollowsTheTargetAndKeepsTheLightsTurn)
{
    UniformLightSource3D* light = Add(UniformLightSource3D::Parallel, true);
    Show(*light, GUniformLightPositionHandler::gMetaClass_);
    // Moves the target behind the page's back; the fields must change without the page being shown
    // again.
    light->target()->set_loc_matr(Matrix3D::shift(Vector3D(4, 5, 6)));
    EXPECT_DOUBLE_EQ(Number(IDC_LIGHT_TARGET_X), 4);
    EXPECT_DOUBLE_EQ(Number(IDC_LIGHT_TARGET_Z), 6);

    UniformLightSource3D* turned = Add(UniformLightSource3D::Volumetric, false);
    Matrix3D placement = Matrix3D::rot(Vector3D(0, 0, 1), 0.5) * Matrix3D::scale(2, 2, 2);
    placement.set_shift(Vector3D(1, 2, 3));
    turned->set_loc_matr(placement);
    // Read back from the light, so the later comparison is with the matrix it really holds and not
    // with the one handed to it.
    placement = turned->get_loc_matr();
    const double radius = turned->get_radius();
    Show(*turned, GUniformLightPositionHandler::gMetaClass_);
    ASSERT_TRUE(Enter(IDC_LIGHT_POS_X, "7"));
    const Matrix3D after = turned->get_loc_matr();
    EXPECT_EQ(after.get_shift().x, 7);
    EXPECT_EQ(after.get_shift().y, 2);
    // These indices are the nine entries of rotation and scale. Typing 7 for X may change only the
    // shift, so a turn of 0.5 about Z and a scale of 2 must survive.
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
        EXPECT_NEAR(after[i], placement[i], 1e-9) << i;
    EXPECT_DOUBLE_EQ(turned->get_radius(), radius);
}

TEST_F(LightPages, APositionTypedInAnimationModeKeysTheLocationAndTheCentreAsOneStep)
{
    UniformLightSource3D* light = Add(UniformLightSource3D::Spot, false);
    MovieController* controller = MovieController::Get();
    ASSERT_NE(controller, nullptr);
    // With animation on, a typed position has to leave keys at the current frame, here 20, the
    // frame at which the keys are looked up below.
    controller->setAnimate(true);
    controller->setCurrentFrame(20, GAnimationTrack::first_field);
    Show(*light, GUniformLightPositionHandler::gMetaClass_);
    const int steps = Steps();
    ASSERT_TRUE(Enter(IDC_LIGHT_POS_X, "7"));
    EXPECT_EQ(Steps(), steps + 1);
    // The light's place lives in two tracks, its location and its centre. Keying just one would
    // let them drift apart during playback, so both need the key.
    GAnimationTrack* tracks[] = {&light->get_position_track(), &light->center_track()};
    for (GAnimationTrack* track : tracks)
    {
        // Casting a null key gives null again, so the check on the next line still catches a
        // missing key.
        auto* key = static_cast<GVector3DAnimatableParameter*>(track->get_key(20));
        ASSERT_NE(key, nullptr) << track->getMetaClass()->getName();
        EXPECT_EQ(key->value.x, 7) << track->getMetaClass()->getName();
    }
    undo.Undo();
    // One undo must clear the keys from both tracks, which shows that they were made in the same
    // step.
    for (GAnimationTrack* track : tracks)
        EXPECT_EQ(track->get_key(20), nullptr) << track->getMetaClass()->getName();
    // The controller comes from a static Get and is not owned by the fixture, so the mode is
    // switched off again for whoever uses it next.
    controller->setAnimate(false);
}

TEST_F(LightPages, ARefusedIntensityPromptsAndLeavesTheLightAndTheUndoBuffer)
{
    UniformLightSource3D* light = Add(UniformLightSource3D::Spot, false);
    // 3 differs from the 1.0 that Add gives, so a light put back to its starting intensity would
    // be noticed as well.
    light->setIntensity(3);
    Show(*light, GUniformLightParametersHandler::gMetaClass_);
    const int steps = Steps();
    const int prompts = Prompts();
    // A refused entry has to show in four ways: Enter reports failure, exactly one prompt appears,
    // the intensity stays at 3, and no undo step is left behind.
    EXPECT_FALSE(Enter(IDC_LIGHT_INTENSITY, "1001"));
    EXPECT_EQ(Prompts(), prompts + 1);
    EXPECT_DOUBLE_EQ(light->getIntensity(), 3);
    EXPECT_EQ(Steps(), steps);
}
