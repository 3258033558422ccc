// The star field's and the cloud layers' pages driven by messages in a
// property editor: the conversions between what a page shows and what the
// layer keeps, refusals outside the ranges, one undo step per store, the
// stars' two colours as base and spread, the curve editor's items and the
// switch of the wind's animation.
#include "plugins/sky/AltostratusClouds.h"
#include "plugins/sky/CompoundSky.h"
#include "plugins/sky/RandomStars.h"
#include "plugins/sky/SkyCloudPages.h"
#include "plugins/sky/SkyModule.h"
#include "plugins/sky/SkyPageTable.h"

#include "app/AppResource.h"
#include "app/animation/CAnimationPlayer.h"
#include "app/animation/TrackService.h"
#include "app/controls/PageControls.h"
#include "app/material_editor/TrackDividers.h"
#include "app/object_editors/tests/EditorPageFixture.h"
#include "gui/NamesMapper.h"
#include "platform/program/MessagePump.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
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
    std::vector<std::string> Curves()
    {
        TrackServiceCollection items;
        editor.get_current_handler()->map_tracks_to_dividers(&items);
        std::vector<std::string> captions;
        for (long i = 0; i < items.getCount(); ++i)
            captions.emplace_back(items.at(i)->get_name().c_str());
        return captions;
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

TEST_F(SkyCloudPages, PagesShowAndStoreByTheirConversionsEachStoreOneUndoStep)
{
    CloudsVNoise& noise = clouds->m_noise;
    SkyMapping& mapping = clouds->m_mapping;
    CloudsPhotometry& photometry = clouds->m_photometry;
    struct Case
    {
        const char* what;
        GObject* object;
        const GMetaClass* node;
        std::function<void()> prepare;
        unsigned id;
        double shownBefore;
        const char* entered;
        std::function<double()> stored;
        double expected;
    } const cases[] = {
        {"coverage", clouds, &CloudsVNoiseHandler::gMetaClass_, [&] { noise.m_alpha0 = 0.5; }, 1062,
         0.5, "0.3", [&] { return noise.m_alpha0; }, 0.7},
        {"obertones weight", clouds, &CloudsVNoiseHandler::gMetaClass_,
         [&] { noise.m_spectrum_decal = 0.99; }, 1064, 2, "1",
         [&] { return noise.m_spectrum_decal; }, 0.9},
        {"planet radius", clouds, &CloudsLayerMappingHandler::gMetaClass_,
         [&] { mapping.m_earth_r = 6e6; }, 1049, 6000, "5", [&] { return mapping.m_earth_r; },
         5000},
        {"tiling", clouds, &CloudsLayerMappingHandler::gMetaClass_,
         [&] { mapping.m_scale_x = 0.0002; }, 1051, 2, "1", [&] { return mapping.m_scale_x; },
         0.0001},
        {"placement rotation", clouds, &CloudsLayerMappingHandler::gMetaClass_,
         [&] { mapping.m_angle = 0; }, 1055, 0, "90", [&] { return mapping.m_angle; },
         std::numbers::pi / 2},
        {"glow radius", clouds, &CloudsPhotometryHandler::gMetaClass_,
         [&] { photometry.m_glow_radius = 1; }, 1061, 0, "60",
         [&] { return photometry.m_glow_radius; }, 0.5},
        {"turbulence", clouds, &CloudsVNoiseAnimationHandler::gMetaClass_,
         [&] { noise.m_turbulence = 0.01; }, 1069, 1, "5", [&] { return noise.m_turbulence; },
         0.05},
        {"wind speed", clouds, &CloudsVNoiseAnimationHandler::gMetaClass_,
         [&] { noise.m_wind_speed = 10; }, 1068, 1, "2", [&] { return noise.m_wind_speed; }, 20},
        {"star size", stars, &RandomStarsHandler::gMetaClass_, [&] { stars->m_size = 0.002; }, 1038,
         2, "5", [&] { return stars->m_size; }, 0.005},
        {"stars opacity", stars, &RandomStarsHandler::gMetaClass_, [&] { stars->m_alpha = 1; },
         1011, 1, "50", [&] { return stars->m_alpha; }, 50},
        {"clusters truncated", stars, &RandomStarsHandler::gMetaClass_,
         [&] { stars->m_cells = 50; }, 1032, 50, "70.8", [&] { return double(stars->m_cells); },
         70},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.prepare();
        ASSERT_NE(Show(*c.object, *c.node), nullptr);
        EXPECT_NEAR(Number(c.id), c.shownBefore, 1e-4);
        const double before = c.stored();
        const int steps = Steps();
        ASSERT_TRUE(Enter(c.id, c.entered));
        EXPECT_NEAR(c.stored(), c.expected, 1e-9);
        EXPECT_EQ(Steps(), steps + 1);
        undo.Undo();
        EXPECT_NEAR(c.stored(), before, 1e-9);
    }
    // The curve editor shows the values as the page does.
    noise.m_alpha0 = 0.7;
    ASSERT_NE(Show(*clouds, CloudsVNoiseHandler::gMetaClass_), nullptr);
    EXPECT_NEAR(CurveValue(" coverage"), 0.3, 1e-9);
    mapping.m_earth_r = 5000;
    ASSERT_NE(Show(*clouds, CloudsLayerMappingHandler::gMetaClass_), nullptr);
    EXPECT_NEAR(CurveValue(" Planet radius"), 5, 1e-9);
}

TEST_F(SkyCloudPages, EntriesOutsideTheRangesAreRefusedAndLeaveTheLayer)
{
    CloudsVNoise& noise = clouds->m_noise;
    struct Case
    {
        GObject* object;
        const GMetaClass* node;
        unsigned id;
        const char* entered;
        std::function<double()> stored;
    } const cases[] = {
        {clouds, &CloudsVNoiseHandler::gMetaClass_, 1062, "1.5", [&] { return noise.m_alpha0; }},
        {clouds, &CloudsVNoiseHandler::gMetaClass_, 1061, "17",
         [&] { return noise.m_spectrum_width; }},
        {clouds, &CloudsVNoiseAnimationHandler::gMetaClass_, 1069, "11",
         [&] { return noise.m_turbulence; }},
        {clouds, &CloudsPhotometryHandler::gMetaClass_, 1061, "91",
         [&] { return clouds->m_photometry.m_glow_radius; }},
        {clouds, &CloudsLayerMappingHandler::gMetaClass_, 1055, "361",
         [&] { return clouds->m_mapping.m_angle; }},
        {stars, &RandomStarsHandler::gMetaClass_, 1032, "9", [&] { return stars->m_cells; }},
        {stars, &RandomStarsHandler::gMetaClass_, 1038, "0.5", [&] { return stars->m_size; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.entered);
        ASSERT_NE(Show(*c.object, *c.node), nullptr);
        const double before = c.stored();
        const int steps = Steps();
        const int prompts = editorpages::Prompts();
        EXPECT_FALSE(Enter(c.id, c.entered));
        EXPECT_EQ(Steps(), steps);
        EXPECT_EQ(c.stored(), before);
        EXPECT_GT(editorpages::Prompts(), prompts);
        editor.get_current_handler()->set_data(*Page());
    }
}

TEST_F(SkyCloudPages, TheStarColoursAreBaseAndSpreadAndTheCloudNodesListTheirCurves)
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
    EXPECT_EQ(Curves(), (std::vector<std::string>{" opacity", " stars per cell", " star size"}));

    ASSERT_NE(Show(*clouds, CloudsVNoiseHandler::gMetaClass_), nullptr);
    EXPECT_EQ(Curves(), (std::vector<std::string>{" obertones", " fragmentation", " brightness",
                                                  " feathering", " coverage", " fake 3D thickness",
                                                  " shadow density", " distance",
                                                  " distant opacity", " details fading"}));
    ASSERT_NE(Show(*clouds, CloudsPhotometryHandler::gMetaClass_), nullptr);
    const std::vector<std::string> photometry = Curves();
    ASSERT_EQ(photometry.size(), 16u);
    EXPECT_EQ(photometry[0], "Ambient Color Red");
    EXPECT_EQ(photometry[3], "Ambient ");
    EXPECT_EQ(photometry[15], "Shading Softness");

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
