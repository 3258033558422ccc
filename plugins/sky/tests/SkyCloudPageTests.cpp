// The star field's and the cloud layers' pages driven in a property editor
// (their conversions, refusals and curves stand with the other sky pages'):
// the curve editor showing what the pages show, the stars' two colours as
// base and spread, the switch of the wind's animation and the wind's
// preview.
#include "plugins/sky/AltostratusClouds.h"
#include "plugins/sky/CompoundSky.h"
#include "plugins/sky/RandomStars.h"
#include "plugins/sky/SkyCloudPages.h"
#include "plugins/sky/SkyModule.h"
#include "plugins/sky/SkyPageTable.h"

#include "app/AppResource.h"
#include "app/animation/CAnimationPlayer.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/controls/PageControls.h"
#include "app/object_nodes/tests/EditorPageFixture.h"
#include "gui/NamesMapper.h"
#include "platform/program/MessagePump.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

namespace
{
struct SkyCloudPages : editorpages::EditorPages
{
    SkyCloudPages()
    {
        NamesMapper::Reset();
        NamesMapper::InitializeFromMXM(g_hSkyModule, 64500);
        sky = new CompoundSky;
        G3D_Object::Scene()->insert(sky);
        clouds = new AltostratusClouds;
        sky->insert(clouds);
        stars = new RandomStars;
        sky->insert(stars);
    }
    ~SkyCloudPages() override
    {
        CAnimationPlayer::StopRun();
        CAnimationPlayer::SetAnimationPlayer(nullptr);
        if (GProjection* window = GEditorHandler::GetPreviewWnd(0))
            window->DestroyWindow();
        editor.set_new_object(nullptr, false, true);
        NamesMapper::Reset();
    }
    /// The curve editor's value of the item with the caption at frame 0.
    double CurveValue(const std::string& caption)
    {
        TrackServiceCollection items;
        editor.get_current_handler()->map_tracks_to_dividers(&items);
        for (long i = 0; i < items.getCount(); ++i)
            if (caption == items.at(i)->get_name().c_str())
                return items.at(i)->get_divider()->get_value(items.at(i)->get_track(), 0);
        ADD_FAILURE() << caption;
        return 0;
    }
    CompoundSky* sky = nullptr;
    AltostratusClouds* clouds = nullptr;
    RandomStars* stars = nullptr;
};
} // namespace

TEST_F(SkyCloudPages, TheCurveEditorShowsTheStoredValuesAsThePagesDo)
{
    clouds->m_noise.m_alpha0 = 0.7;
    ASSERT_NE(Show(*clouds, CloudsVNoiseHandler::gMetaClass_), nullptr);
    EXPECT_NEAR(CurveValue(" coverage"), 0.3, 1e-9);
    clouds->m_mapping.m_earth_r = 5000;
    ASSERT_NE(Show(*clouds, CloudsLayerMappingHandler::gMetaClass_), nullptr);
    EXPECT_NEAR(CurveValue(" Planet radius"), 5, 1e-9);
}

TEST_F(SkyCloudPages, TheStarColoursAreBaseAndSpreadAndTheWindsMenuSwitchesItsAnimation)
{
    stars->m_color = GFColor(0.2f, 0.2f, 0.2f);
    stars->m_color_delta = GFColor(0.4f, 0.0f, 0.6f);
    GEditorHandler* node = Show(*stars, RandomStarsHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    auto* page = dynamic_cast<SkyTablePage*>(Page());
    ASSERT_NE(page, nullptr);
    // Colour 1 the base plus the spread, colour 2 the base.
    EXPECT_EQ(page->color_button(0)->get_color(), RGB_Color(GFColor(0.6f, 0.2f, 0.8f)));
    EXPECT_EQ(page->color_button(1)->get_color(), RGB_Color(GFColor(0.2f, 0.2f, 0.2f)));
    // Red and blue: black base, magenta spread.
    page->color_button(0)->set_color(RGB_Color(255, 0, 0));
    page->color_button(1)->set_color(RGB_Color(0, 0, 255));
    ASSERT_EQ(node->get_data(*page), 1);
    EXPECT_EQ(RGB_Color(stars->m_color), RGB_Color(0, 0, 0));
    EXPECT_EQ(RGB_Color(stars->m_color_delta), RGB_Color(255, 0, 255));

    // The wind's menu switches its animation.
    GEditorHandler* wind = Show(*clouds, CloudsVNoiseAnimationHandler::gMetaClass_);
    ASSERT_NE(wind, nullptr);
    EXPECT_EQ(wind->get_menu_idr(), unsigned(IDR_PE_DISABLE_MENU));
    EXPECT_FALSE(clouds->m_noise.m_animated);
    Command(*wind, ID_PE_TURN_OFF);
    EXPECT_TRUE(clouds->m_noise.m_animated);
    undo.Undo();
    EXPECT_FALSE(clouds->m_noise.m_animated);
}

TEST_F(SkyCloudPages, TheWindPreviewShowsTheLayerAloneAndPlaysOnlyWhileTheWindIsAnimated)
{
    CloudsVNoise& noise = clouds->m_noise;
    GEditorHandler* wind = Show(*clouds, CloudsVNoiseAnimationHandler::gMetaClass_);
    ASSERT_NE(wind, nullptr);
    // Not animated: one still frame, no player.
    wind->OnCmdMsg(ID_PE_SHOW_PREVIEW, CN_COMMAND, nullptr, nullptr);
    GProjection* window = GEditorHandler::GetPreviewWnd(0);
    ASSERT_NE(window, nullptr);
    WorldViewPort* port = window->get_viewport();
    ASSERT_NE(port, nullptr);
    ASSERT_EQ(port->rendering_list().getCount(), 1);
    EXPECT_EQ(port->rendering_list().at(0), clouds);
    EXPECT_FLOAT_EQ(port->getCameraInfo().angle, float(std::numbers::pi / 3));
    EXPECT_EQ(CAnimationPlayer::GetAnimationPlayer(), nullptr);
    EXPECT_TRUE(mrvtest::PumpMessagesUntil([&] { return !port->rendering_running(); }));

    // Animated: the wind plays on the noise's own clock, and the global
    // clock is the noise's again once the run is stopped.
    noise.m_animated = true;
    wind->OnCmdMsg(ID_PE_SHOW_PREVIEW, CN_COMMAND, nullptr, nullptr);
    auto* player = dynamic_cast<CloudsWindPreviewPlayer*>(CAnimationPlayer::GetAnimationPlayer());
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(noise.m_use_global_clock);
    EXPECT_TRUE(mrvtest::PumpMessagesUntil([&] { return player->frame() >= 1; }));
    CAnimationPlayer::StopRun();
    CAnimationPlayer::SetAnimationPlayer(nullptr);
    EXPECT_FALSE(CAnimationPlayer::IsRunning());
    EXPECT_TRUE(noise.m_use_global_clock);

    // A layer deleted mid-run stops the run before its noise goes.
    wind->OnCmdMsg(ID_PE_SHOW_PREVIEW, CN_COMMAND, nullptr, nullptr);
    player = dynamic_cast<CloudsWindPreviewPlayer*>(CAnimationPlayer::GetAnimationPlayer());
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(mrvtest::PumpMessagesUntil([&] { return player->frame() >= 1; }));
    editor.set_new_object(nullptr, false, true);
    GStreamable::destroy(clouds);
    clouds = nullptr;
    EXPECT_EQ(CAnimationPlayer::GetAnimationPlayer(), nullptr);
    EXPECT_FALSE(CAnimationPlayer::IsRunning());
}
