// The wind in a meadow's grass on its page: compass azimuths stored a
// quarter turn ahead within (-180, 180], the wave period as 15 over the
// wave speed, the wave length in thousandths (also on its curve), the
// wave fields greyed while the grass does not blow, counts out of range
// refused with the block unchanged. The preview plays the wind on one
// clump of its own copy of the grass: one preview meadow at a time, the
// same blades on every frame, the contents' grass and wind untouched.
#include "app/object_nodes/nature/BlowingGrassHandlers.h"

#include "app/AppResource.h"
#include "app/animation/CAnimationPlayer.h"
#include "app/animation/TrackService.h"
#include "app/object_nodes/nature/ContentsEditorHandlers.h"
#include "app/object_nodes/tests/EditorPageFixture.h"
#include "app/shader_nodes/WaterShaderPages.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "platform/program/MessagePump.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/vegetation/GrassDialogData.h"
#include "scene3d/vegetation/MeadowContents.h"
#include "scene3d/vegetation/WindInTheGrass.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

using editorpages::EditorPages;
using editorpages::Prompts;

namespace
{
/// The node on a meadow and its page inside the editor's window.
struct BlowingGrass : EditorPages
{
    BlowingGrass()
    {
        node.reset(GEditorHandler::CreateByClassName("BlowingGrassEditorHandler", &meadow));
        if (node)
            page.reset(node->get_editor(&editor));
        if (page)
            node->set_data(*page);
    }
    ~BlowingGrass() override
    {
        if (page)
            page->DestroyWindow();
    }
    LightBreezeInTheGrass& wind()
    {
        return *g_cast<LightBreezeInTheGrass>(meadow.get_grass().get_wind());
    }
    /// Typed into the page and applied; the handler's answer.
    int Apply(unsigned id, const char* text)
    {
        page->SetDlgItemText(int(id), text);
        return node->get_data(*page);
    }
    double Shown(unsigned id)
    {
        node->set_data(*page);
        CString text;
        page->GetDlgItemText(int(id), text);
        return std::stod(static_cast<const char*>(text));
    }
    bool Enabled(unsigned id) { return page->GetDlgItem(int(id))->IsWindowEnabled() != FALSE; }

    MeadowContents meadow;
    std::unique_ptr<GEditorHandler> node;
    std::unique_ptr<PEPage> page;
};
} // namespace

TEST_F(BlowingGrass, AzimuthsPeriodsAndWaveLengthsAreStoredInTheWindsUnits)
{
    ASSERT_NE(page, nullptr);
    const struct
    {
        const char* typed;
        double stored;
    } turns[] = {{"0", 90.0}, {"180", -90.0}, {"90", 180.0}, {"300", 30.0}};
    for (const auto& turn : turns)
    {
        SCOPED_TRACE(turn.typed);
        ASSERT_EQ(Apply(IDC_BG_AZIMUTH, turn.typed), 1);
        EXPECT_DOUBLE_EQ(wind().get_azimuth(), turn.stored);
        EXPECT_NEAR(Shown(IDC_BG_AZIMUTH), std::stod(turn.typed), 1e-9);
    }
    for (const auto& [stored, shown] : {std::pair{-90.0, 180.0}, std::pair{90.0, 0.0}})
    {
        wind().set_azimuth(stored);
        EXPECT_NEAR(Shown(IDC_BG_AZIMUTH), shown, 1e-9) << stored;
    }

    ASSERT_EQ(Apply(IDC_BG_PERIOD, "30"), 1);
    EXPECT_DOUBLE_EQ(wind().get_velocity(), 0.5);
    EXPECT_NEAR(Shown(IDC_BG_PERIOD), 30.0, 0);
    // A still wave shows the longest period rather than an infinite one.
    wind().set_velocity(0.0);
    EXPECT_NEAR(Shown(IDC_BG_PERIOD), 10000.0, 0);

    ASSERT_EQ(Apply(IDC_BG_WAVE_LENGTH, "250"), 1);
    EXPECT_DOUBLE_EQ(wind().get_length(), 0.25);
    TrackServiceCollection items;
    node->map_tracks_to_dividers(&items);
    const char* const names[] = {"Wave Length", "Amplitude", "Normal",
                                 "Time Scale ", "Strength",  "Azimuth "};
    ASSERT_EQ(items.getCount(), long(std::size(names)));
    for (long i = 0; i < items.getCount(); ++i)
        EXPECT_STREQ(items.at(i)->get_name().c_str(), names[i]) << i;
    TrackServiceItem& length = *items.at(0);
    length.get_track()->set_key_from_object(0);
    EXPECT_NEAR(length.get_divider()->get_value(length.get_track(), 0), 250.0, 1e-9);
}

TEST_F(BlowingGrass, StillGrassGreysTheWavesButNotTheSeedAndCountsOutOfRangeAreRefused)
{
    ASSERT_NE(page, nullptr);
    const unsigned waves[] = {IDC_BG_AZIMUTH,    IDC_BG_WAVE_LENGTH,   IDC_BG_TIME_SCALE,
                              IDC_BG_DEFLECTION, IDC_BG_NOISE_SOURCES, IDC_BG_PERIOD,
                              IDC_BG_AMPLITUDE,  IDC_BG_STRENGTH};
    for (bool blowing : {true, false})
    {
        SCOPED_TRACE(blowing);
        wind().switch_on(blowing);
        node->set_data(*page);
        for (unsigned id : waves)
            EXPECT_EQ(Enabled(id), blowing) << id;
        EXPECT_TRUE(Enabled(IDC_BG_SEED));
    }

    wind().switch_on(true);
    node->set_data(*page);
    ASSERT_EQ(Apply(IDC_BG_NOISE_SOURCES, "100"), 1);
    for (const char* typed : {"101", "0", "2.5"})
    {
        SCOPED_TRACE(typed);
        node->set_data(*page);
        const int prompts = Prompts();
        EXPECT_EQ(Apply(IDC_BG_NOISE_SOURCES, typed), 0);
        EXPECT_EQ(Prompts(), prompts + 1);
        EXPECT_EQ(wind().get_n_sources(), 100);
    }
    // Only meadows.
    GObject other;
    node->set_object(&other);
    EXPECT_EQ(node->get_object(), nullptr);
    EXPECT_EQ(node->get_data(*page), 0);
}

namespace
{
/// The blowing-grass node shown in the editor, and its preview.
struct GrassWindPreview : EditorPages
{
    GrassWindPreview()
    {
        // A small clump of tall, wide blades fills the preview.
        grass().VVelocity = 1.5f;
        grass().bladesWidth = 0.05f;
        grass().clumpNBlades = 12;
    }
    ~GrassWindPreview() override
    {
        editor.set_new_object(nullptr, false, true);
        GrassEditorHandler::ReleasePreview();
        if (GProjection* window = GEditorHandler::GetPreviewWnd(0))
            window->DestroyWindow();
    }
    GrassDialogData& grass() { return meadow.get_grass(); }
    WindInTheGrass& wind() { return *grass().get_wind(); }
    WorldViewPort* Port()
    {
        GProjection* window = GEditorHandler::GetPreviewWnd(0);
        return window ? window->get_viewport() : nullptr;
    }
    /// Runs the preview from the editor's menu; the meadow the port shows,
    /// or null.
    GrassPreviewMeadow* Preview()
    {
        GEditorHandler* node = Show(meadow, BlowingGrassEditorHandler::gMetaClass_);
        if (!node)
            return nullptr;
        Command(*node, ID_PE_SHOW_PREVIEW);
        WorldViewPort* port = Port();
        if (!port || port->rendering_list().getCount() != 1)
            return nullptr;
        return dynamic_cast<GrassPreviewMeadow*>(port->rendering_list().at(0));
    }
    static BlowingGrassPreviewPlayer* Player()
    {
        return dynamic_cast<BlowingGrassPreviewPlayer*>(CAnimationPlayer::GetAnimationPlayer());
    }
    /// The port's picture of its list, drawn now.
    std::string Picture()
    {
        WorldViewPort* port = Port();
        port->background_rendering(false);
        port->draw_list(port->rendering_list(), true);
        port->wait_rendering();
        const PixelMap* picture = port->get_picture(false);
        std::string bytes;
        for (int y = 0; picture && y < picture->get_height(); ++y)
            for (int x = 0; x < picture->get_width(); ++x)
            {
                const RGB_Color c = picture->get_pixel(x, y);
                bytes += {char(c.red), char(c.green), char(c.blue)};
            }
        return bytes;
    }

    MeadowContents meadow;
};

std::string GrassWindBytes(GrassDialogData& grass)
{
    ompstream out;
    grass.write(out);
    return std::string(out.buffer(), size_t(out.length()));
}

/// What a preview must leave as it was, field by field.
struct GrassWindField
{
    const char* name;
    std::function<double(GrassDialogData&)> read;
};
const GrassWindField kGrassWindFields[] = {
    {"mesh", [](GrassDialogData& g) { return double(reinterpret_cast<uintptr_t>(g.get_mesh())); }},
    {"wind", [](GrassDialogData& g) { return double(reinterpret_cast<uintptr_t>(g.get_wind())); }},
    {"mean height", [](GrassDialogData& g) { return double(g.get_mean_height()); }},
    {"blades", [](GrassDialogData& g) { return double(g.clumpNBlades); }},
    {"clump radius", [](GrassDialogData& g) { return double(g.clumpsRadius); }},
    {"global time",
     [](GrassDialogData& g) { return g.get_wind()->uses_global_time() ? 1.0 : 0.0; }},
    {"local time", [](GrassDialogData& g) { return g.get_wind()->local_time_value(); }},
    {"on", [](GrassDialogData& g) { return g.get_wind()->is_on() ? 1.0 : 0.0; }},
    {"amplitude", [](GrassDialogData& g) { return g.get_wind()->get_blade_amplitude(); }},
    {"azimuth", [](GrassDialogData& g) { return g.get_wind()->get_azimuth(); }},
    {"bias", [](GrassDialogData& g) { return g.get_wind()->get_bias(); }}};
} // namespace

TEST_F(GrassWindPreview, TwoPreviewsLeaveOneMeadowAndTheContentsGrassAndWindAreNeverTouched)
{
    ZMatrix ground(2, 0, 0, 1, 1);
    grass().set_mesh(&ground);
    grass().calculate_mean_height();
    const std::string bytes = GrassWindBytes(grass());
    std::vector<double> before;
    for (const GrassWindField& field : kGrassWindFields)
        before.push_back(field.read(grass()));

    TGPointer<GrassPreviewMeadow> first = Preview();
    ASSERT_NE(first.get(), nullptr);
    EXPECT_NE(first->get_block(), &grass()) << "a copy";
    EXPECT_EQ(first->get_block()->get_mesh(), nullptr) << "on flat ground";
    EXPECT_EQ(first->contents(), &meadow);
    BlowingGrassPreviewPlayer* player = Player();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->wind(), first->get_block()->get_wind()) << "plays the copy's wind";
    ASSERT_TRUE(mrvtest::PumpMessagesUntil([&] { return Player() && Player()->frame() >= 2; }));

    // Asked again while the first plays: the first stops, a new one starts.
    TGPointer<GrassPreviewMeadow> second = Preview();
    ASSERT_NE(second.get(), nullptr);
    EXPECT_NE(second.get(), first.get()) << "a new meadow";
    // The port condemned the first; the idle pass destroys it.
    SuspendedDestruction::DestroyAll();
    EXPECT_EQ(first.get(), nullptr) << "the first meadow went";
    EXPECT_EQ(Port()->rendering_list().getCount(), 1);
    ASSERT_NE(Player(), nullptr);
    EXPECT_EQ(Player()->wind(), second->get_block()->get_wind());
    ASSERT_TRUE(mrvtest::PumpMessagesUntil([&] { return Player() && Player()->frame() >= 1; }));

    GrassEditorHandler::ReleasePreview();
    EXPECT_EQ(CAnimationPlayer::GetAnimationPlayer(), nullptr);
    EXPECT_EQ(second.get(), nullptr);
    for (size_t i = 0; i < std::size(kGrassWindFields); ++i)
        EXPECT_EQ(kGrassWindFields[i].read(grass()), before[i]) << kGrassWindFields[i].name;
    EXPECT_EQ(GrassWindBytes(grass()), bytes);
    grass().set_mesh(nullptr);
}

TEST_F(GrassWindPreview, EveryFrameDrawsTheSameBladesOnlyTheWindMovesThem)
{
    GrassPreviewMeadow* shown = Preview();
    ASSERT_NE(shown, nullptr);
    // The run stops; the meadow stays shown and is drawn at chosen times.
    CAnimationPlayer::StopRun();
    ASSERT_FALSE(CAnimationPlayer::IsRunning());
    WindInTheGrass* played = shown->get_block()->get_wind();
    ASSERT_NE(played, nullptr);
    played->switch_on(true);
    played->set_blade_amplitude(50.0);
    played->set_local_time(0.0);
    const std::string still = Picture();
    played->set_local_time(7.0);
    const std::string later = Picture();
    played->set_local_time(0.0);
    const std::string again = Picture();
    ASSERT_FALSE(still.empty());
    EXPECT_TRUE(still == again) << "the same blades in the same places";
    EXPECT_FALSE(still == later) << "the wind moves them";
    EXPECT_TRUE(wind().uses_global_time());
}
