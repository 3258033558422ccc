// The waterfall's pages in a property editor, entered as a user enters
// them: the conversions and ranges as tables, the fields that follow the
// river binding, which pages mark the waterfall for rebuilding, the
// splashes' switch and the entries of the track editor.
#include "plugins/Cataract/RiverAssignment.h"
#include "plugins/Cataract/WaterFall2.h"
#include "plugins/Cataract/WaterFall2Pages.h"

#include "plugins/Vevuz/RiverSurface.h"

#include "plugins/Cataract/tests/TrackEntries.h"

#include "app/object_nodes/tests/EditorPageFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using editorpages::Prompts;

namespace
{
struct WaterfallPages : editorpages::EditorPages
{
    WaterfallPages()
    {
        UndoBuffer::SetUndoBufferSize(25);
        fall = new WaterFall2;
        doc->insert(fall);
        river = new RiverSurface;
        doc->insert(river);
    }
    GEditorHandler* Open(const GMetaClass& handler) { return Show(*fall, handler); }
    WaterFall2* fall = nullptr;
    RiverSurface* river = nullptr;
};
} // namespace

// Percent is stored as a fraction and shown again as percent; the contact
// distance keeps its lower bound 0.01, the other physics fields take 0.
TEST_F(WaterfallPages, ValuesAreConvertedAndBoundedAsTyped)
{
    struct Entry
    {
        const GMetaClass* handler;
        unsigned id;
        const char* typed;
        bool taken;
        std::function<double(WaterFall2&)> stored;
        double expected;
    };
    const std::vector<Entry> entries = {
        {&WaterFall2SplshHandler::gMetaClass_, 1066, "50", true,
         [](WaterFall2& w) { return w.m_splash_probability; }, 0.5},
        {&WaterFall2WaveHandler::gMetaClass_, 1072, "25", true,
         [](WaterFall2& w) { return w.m_wave_probability; }, 0.25},
        {&WaterFall2PhysHandler::gMetaClass_, 1056, "0", false,
         [](WaterFall2& w) { return w.m_psys.contact_distance; }, 1.0},
        {&WaterFall2PhysHandler::gMetaClass_, 1057, "0", true,
         [](WaterFall2& w) { return w.m_psys.rest_speed; }, 0.0},
        {&WaterFall2PhysHandler::gMetaClass_, 1025, "0", true,
         [](WaterFall2& w) { return w.m_psys.air_drag; }, 0.0},
        {&WaterFall2PhysHandler::gMetaClass_, 1019, "0", true,
         [](WaterFall2& w) { return w.m_land_bounce; }, 0.0},
        {&WaterFall2SettingsHandler::gMetaClass_, 1026, "1000001", false,
         [](WaterFall2& w) { return w.m_psg.m_psg_num; }, 100},
        {&WaterFall2SettingsHandler::gMetaClass_, 1026, "1000000", true,
         [](WaterFall2& w) { return w.m_psg.m_psg_num; }, 1000000},
        {&WaterFall2EmitHandler::gMetaClass_, 1062, "-1000001", false,
         [](WaterFall2& w) { return w.m_psg.m_first_frame; }, -200},
        {&WaterFall2EmitHandler::gMetaClass_, 1061, "1000000", true,
         [](WaterFall2& w) { return w.m_psg.m_last_frame; }, 1000000},
    };
    // The wave fields take entries while a river is bound.
    fall->set_river(river);
    for (const Entry& e : entries)
    {
        SCOPED_TRACE(std::string(e.handler->getName()) + " " + e.typed);
        GEditorHandler* node = Open(*e.handler);
        ASSERT_NE(node, nullptr);
        Prompts() = 0;
        EXPECT_EQ(Enter(e.id, e.typed), e.taken);
        EXPECT_EQ(Prompts() == 0, e.taken);
        EXPECT_NEAR(e.stored(*fall), e.expected, 1e-6);
        node->set_data(*Page());
        if (e.taken)
            EXPECT_EQ(Number(e.id), std::stod(e.typed));
    }
}

// Without a river the water fields and every wave field are off but keep
// their values; a bound river turns them on again.
TEST_F(WaterfallPages, TheRiversFieldsFollowTheBinding)
{
    fall->m_water_friction = 3;
    fall->m_wave_amplitude = 0.75f;
    for (bool bound : {false, true, false})
    {
        SCOPED_TRACE(bound);
        fall->set_river(bound ? river : nullptr);
        ASSERT_NE(Open(WaterFall2PhysHandler::gMetaClass_), nullptr);
        EXPECT_EQ(Enabled(1020), bound);
        EXPECT_EQ(Enabled(1021), bound);
        EXPECT_EQ(Number(1020), 3);
        ASSERT_NE(Open(WaterFall2WaveHandler::gMetaClass_), nullptr);
        for (unsigned id = 1072; id <= 1079; ++id)
            EXPECT_EQ(Enabled(id), bound) << id;
        EXPECT_EQ(Number(1073), 0.75);
        EXPECT_EQ(Text(1017), bound ? "Unselect Vevuz" : "Select Vevuz");
    }
    // "Unselect Vevuz" unbinds undoably.
    fall->set_river(river);
    Open(WaterFall2WaveHandler::gMetaClass_);
    Click(1017);
    EXPECT_EQ(fall->get_river(), nullptr);
    undo.Undo();
    EXPECT_EQ(fall->get_river(), river);
}

// A photometry change leaves the rebuild mark clear; a change on any page
// of the flight sets it.
TEST_F(WaterfallPages, OnlyTheFlightsPagesMarkTheWaterfallForRebuilding)
{
    struct Change
    {
        const GMetaClass* handler;
        unsigned id;
        const char* typed;
        bool rebuild;
    };
    for (const Change& c : {Change{&WaterFall2VisHandler::gMetaClass_, 1034, "0.5", false},
                            Change{&WaterFall2SettingsHandler::gMetaClass_, 1058, "30", true},
                            Change{&WaterFall2PhysHandler::gMetaClass_, 1027, "9", true},
                            Change{&WaterFall2EmitHandler::gMetaClass_, 1043, "12", true},
                            Change{&WaterFall2SplshHandler::gMetaClass_, 1070, "20", true},
                            Change{&WaterFall2WaveHandler::gMetaClass_, 1078, "2", true}})
    {
        // A short emission: the computation that clears the mark is quick.
        fall->m_psg.m_first_frame = 0;
        fall->m_psg.m_psg_num = 1;
        fall->set_river(river);
        SCOPED_TRACE(c.handler->getName());
        ASSERT_NE(Open(*c.handler), nullptr);
        fall->recalc();
        ASSERT_FALSE(fall->getRebuild());
        EXPECT_TRUE(Enter(c.id, c.typed));
        EXPECT_EQ(fall->getRebuild(), c.rebuild);
    }
    // "Rebuild" marks it at once.
    ASSERT_NE(Open(WaterFall2SettingsHandler::gMetaClass_), nullptr);
    fall->recalc();
    ASSERT_FALSE(fall->getRebuild());
    Click(1073);
    EXPECT_TRUE(fall->getRebuild());
}

// "Disable" twice brings the splashes back.
TEST_F(WaterfallPages, DisablingTheSplashesTwiceRestoresThem)
{
    GEditorHandler* node = Open(WaterFall2SplshHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->get_menu_idr(), 14115u);
    EXPECT_EQ(node->turn_off(0), 1);
    EXPECT_EQ(fall->m_splashes_on, 0);
    EXPECT_EQ(node->turn_off(0), 0);
    EXPECT_EQ(fall->m_splashes_on, 1);
}

// The eight animated fields in the track editor, in order, with their
// labels and the ranges entered values are held to.
TEST_F(WaterfallPages, TheTrackEntriesListTheAnimatedFieldsWithTheirRanges)
{
    TrackServiceCollection tracks;
    for (const GMetaClass* handler :
         {&WaterFall2PhysHandler::gMetaClass_, &WaterFall2EmitHandler::gMetaClass_,
          &WaterFall2SettingsHandler::gMetaClass_})
    {
        GEditorHandler* node = Open(*handler);
        ASSERT_NE(node, nullptr);
        node->map_tracks_to_dividers(&tracks);
    }
    particletest::ExpectTrackEntries(
        tracks, {
                    {"Gravity", &fall->m_grav_track, 0, 1e10},
                    {"Wind", &fall->m_wind_track, 0, 1e10},
                    {"Velocity", &fall->m_psg_v0_track, 0, 1e10},
                    {"Velocity variation", &fall->m_psg_dv0_track, 0, 1e10},
                    {"Horizontal Angle Variation", &fall->m_psg_a0h_track, 0, 180},
                    {"Vertical Angle Variation", &fall->m_psg_a0v_track, 0, 180},
                    {"Size Variation", &fall->m_psg_msv_track, 0.1, 1},
                    {"Particles per Frame", &fall->m_psg_num_track, 1, kWF2MostParticles},
                });
}
