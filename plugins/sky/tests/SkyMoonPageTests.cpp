// The moon's pages driven in a property editor: the phase's track bar,
// heights in degrees, the switches that enable others, one undo step per
// store, and the moon node's children.
#include "plugins/sky/CompoundSky.h"
#include "plugins/sky/Moon.h"
#include "plugins/sky/SkyModule.h"
#include "plugins/sky/SkyMoonPages.h"

#include "app/animation/TrackService.h"
#include "app/object_nodes/tests/EditorPageFixture.h"
#include "gui/NamesMapper.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

namespace
{
struct MoonPages : editorpages::EditorPages
{
    MoonPages()
    {
        // The names come from the module's table, loaded into a cleared mapper before any page is
        // shown.
        NamesMapper::Reset();
        NamesMapper::InitializeFromMXM(g_hSkyModule, 64500);
        sky = new CompoundSky;
        G3D_Object::Scene()->insert(sky);
        moon = new Moon;
        // The moon hangs in the sky and the sky in the fixture's scene, so neither is deleted
        // here.
        sky->insert(moon);
    }
    ~MoonPages() override
    {
        // The editor lets go of the moon first, while the moon, its nodes and the names still
        // exist; the base fixture is torn down only afterwards.
        editor.set_new_object(nullptr, false, true);
        NamesMapper::Reset();
    }
    CompoundSky* sky = nullptr;
    Moon* moon = nullptr;
};
} // namespace

TEST_F(MoonPages, TheTrackBarSpansOneTurnOfThePhaseAndTheHeightsAreDegrees)
{
    moon->m_moon_phase = std::numbers::pi / 2;
    GEditorHandler* node = Show(*moon, MoonParametersHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    auto* page = dynamic_cast<MoonParametersPage*>(Page());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->phase().GetRangeMin(), 0);
    EXPECT_EQ(page->phase().GetRangeMax(), 100);
    // A quarter turn is a quarter of the bar: (pi / 2) / (2 * pi) * 100 = 25.
    EXPECT_EQ(page->phase().GetPos(), 25);
    page->phase().SetPos(50);
    // Moving the bar in code stores nothing by itself; get_data carries the page's state into the
    // moon, and 50 becomes half a turn, pi.
    ASSERT_EQ(node->get_data(*page), 1);
    EXPECT_DOUBLE_EQ(moon->m_moon_phase, std::numbers::pi);

    // "Filter" follows "Enable" and keeps its state.
    moon->m_image_filter = true;
    const int steps = Steps();
    Click(1106);
    EXPECT_FALSE(moon->m_image_enabled);
    EXPECT_FALSE(Enabled(1107));
    EXPECT_TRUE(moon->m_image_filter);
    EXPECT_EQ(Steps(), steps + 1);
    // Typed in degrees and stored in radians, so 45 becomes pi / 4. A height of 91, past the
    // zenith, is refused.
    ASSERT_TRUE(Enter(1104, "45"));
    EXPECT_NEAR(moon->m_fake_sun_elevation, std::numbers::pi / 4, 1e-9);
    EXPECT_FALSE(Enter(1104, "91"));

    TrackServiceCollection curves;
    node->map_tracks_to_dividers(&curves);
    ASSERT_EQ(curves.getCount(), 2);
    EXPECT_STREQ(curves.at(0)->get_name().c_str(), "phase of the moon");
    EXPECT_STREQ(curves.at(1)->get_name().c_str(), "rotation ");

    GEditorHandler* disk = Show(*moon, MoonDiskHaloHandler::gMetaClass_);
    ASSERT_NE(disk, nullptr);
    const int before = Steps();
    ASSERT_TRUE(Enter(1111, "45"));
    // Unlike the height, the radius is stored as a fraction of a half-turn: 45 / 180 = 0.25. The
    // entry makes a single undo step, so one Undo brings back 0.005.
    EXPECT_DOUBLE_EQ(moon->m_disk_r, 0.25);
    EXPECT_EQ(Steps(), before + 1);
    undo.Undo();
    EXPECT_DOUBLE_EQ(moon->m_disk_r, 0.005);
    // The unlit part's colour only while the unlit part is not transparent.
    EXPECT_TRUE(moon->m_transparent_unlit);
    EXPECT_FALSE(Enabled(1105));
    Click(1114);
    EXPECT_FALSE(moon->m_transparent_unlit);
    EXPECT_TRUE(Enabled(1105));
    TrackServiceCollection diskCurves;
    disk->map_tracks_to_dividers(&diskCurves);
    // Must stop the test on failure, since the last name is read at index 13.
    ASSERT_EQ(diskCurves.getCount(), 14);
    EXPECT_STREQ(diskCurves.at(0)->get_name().c_str(), "soft edge");
    EXPECT_STREQ(diskCurves.at(2)->get_name().c_str(), "disk color Red");
    EXPECT_STREQ(diskCurves.at(13)->get_name().c_str(), "aspect ratio");
}
