// The depth-of-field page: the borders of the sharp interval stored as its
// start and length and shown again, the blur power's limit refused with the
// framework's prompt and no undo step, the switch of the maximum distance,
// an apply while a view port renders, and the six curves in their order.
#include "app/object_nodes/cameras/CameraFocusEffectHandler.h"
#include "app/object_nodes/tests/EditorPageFixture.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "scene3d/cameras/CameraFocusEffectFilter.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using editorpages::EditorPages;
using editorpages::Prompts;

namespace
{
// Keeps the filter as a plain member, so a test types into the page and reads the result straight
// from the filter the page edits.
struct FocusPage : EditorPages
{
    // The page is opened here so that every test starts with it on screen. It is an EXPECT because
    // GoogleTest's ASSERT macros cannot be used in a constructor.
    FocusPage() { EXPECT_NE(Show(filter, CameraFocusEffectHandler::gMetaClass_), nullptr); }
    CameraFocusEffectFilter filter;
};
} // namespace

TEST_F(FocusPage, TheBordersAreStoredAsStartAndIntervalAndShownAgain)
{
    ASSERT_TRUE(Enter(IDC_DOF_NEAR_BORDER, "10"));
    ASSERT_TRUE(Enter(IDC_DOF_FAR_BORDER, "30"));
    EXPECT_DOUBLE_EQ(filter.get_destination(), 10);
    // The interval is the far border less the near one: 30 - 10 = 20.
    EXPECT_DOUBLE_EQ(filter.get_InFocusInterval(), 20);
    // A fresh page shows the borders again.
    filter.set_EffectPowerCoeff(7);
    // The blur power was changed behind the page's back, so the 7 below can only come from the
    // filter and not from text left in the edit.
    Show(filter, CameraFocusEffectHandler::gMetaClass_);
    EXPECT_DOUBLE_EQ(Number(IDC_DOF_NEAR_BORDER), 10);
    EXPECT_DOUBLE_EQ(Number(IDC_DOF_FAR_BORDER), 30);
    EXPECT_DOUBLE_EQ(Number(IDC_DOF_BLUR), 7);
}

TEST_F(FocusPage, ABlurPowerAboveTwentyFiveIsRefusedWithThePromptAndNoStep)
{
    ASSERT_TRUE(Enter(IDC_DOF_BLUR, "25"));
    EXPECT_DOUBLE_EQ(filter.get_EffectPowerCoeff(), 25);
    // Counted after the accepted 25, whose own undo step must not be mixed with those of the
    // refused values.
    const int steps = Steps();
    for (const char* typed : {"25.5", "-1"})
    {
        // Each round starts on a fresh page, so the refused text of the round before is gone from
        // the edit.
        Show(filter, CameraFocusEffectHandler::gMetaClass_);
        const int prompts = Prompts();
        EXPECT_FALSE(Enter(IDC_DOF_BLUR, typed)) << typed;
        EXPECT_EQ(Prompts(), prompts + 1) << typed;
        EXPECT_DOUBLE_EQ(filter.get_EffectPowerCoeff(), 25) << typed;
        EXPECT_EQ(Steps(), steps) << typed;
    }
}

TEST_F(FocusPage, IgnoringTheMaximumDistanceReachesTheFilterAlsoWhileAViewPortRenders)
{
    ViewPortSettings::ViewPortRendering(true);
    Click(IDC_DOF_IGNORE_MAX);
    const bool entered = Enter(IDC_DOF_MAX_DISTANCE, "500");
    // The flag is static and would outlive this test, so it is cleared before the checks; that is
    // why the result of the entry is kept in a variable.
    ViewPortSettings::ViewPortRendering(false);
    EXPECT_EQ(filter.m_ignoreMaxDistance, 1);
    EXPECT_TRUE(entered);
    EXPECT_DOUBLE_EQ(filter.get_MaxDistance(), 500);
}

TEST_F(FocusPage, SixCurvesInOrderTheFarBorderOnTheIntervalTrack)
{
    CameraFocusEffectHandler handler;
    handler.set_object(&filter);
    TrackServiceCollection curves;
    handler.map_tracks_to_dividers(&curves);
    const struct
    {
        std::string name;
        GAnimationTrack* track;
        bool sceneUnits;
    } expected[] = {
        {"BlurPower", &filter.power_track(), false},
        {"Far Intermediate Zone", &filter.far_zone_track(), true},
        {"Near Intermediate Zone", &filter.near_zone_track(), true},
        {"Far Border", &filter.in_focus_track(), true},
        {"Near Border", &filter.destination_track(), true},
        {"Max Distance", &filter.max_distance_track(), true},
    };
    // Must stop the test on a mismatch: the loop uses the same index for the table and would read
    // past its end if there were more curves than rows.
    ASSERT_EQ(curves.getCount(), long(std::size(expected)));
    for (long i = 0; i < curves.getCount(); ++i)
    {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(std::string(curves.at(i)->get_name().c_str()), expected[i].name);
        EXPECT_EQ(curves.at(i)->get_track(), expected[i].track);
        // The cast gives null for another kind of divider, so only the blur power, which is no
        // length, may lack the scene-unit divider.
        EXPECT_EQ(dynamic_cast<SUSDoubleTrackDivider*>(curves.at(i)->get_divider()) != nullptr,
                  expected[i].sceneUnits);
    }
}
