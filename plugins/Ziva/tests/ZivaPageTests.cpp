// The rain's pages in a property editor, entered as a user enters them:
// rain or snow, the clip size, the Phong switch, the material shader the
// editor gives, negative rotations, and the entries of the track editor.
#include "plugins/Ziva/Ziva.h"
#include "plugins/Ziva/ZivaPages.h"

#include "plugins/Cataract/tests/TrackEntries.h"

#include "app/object_nodes/tests/EditorPageFixture.h"
#include "scene3d/shaders/Shader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct RainPages : editorpages::EditorPages
{
    RainPages()
    {
        UndoBuffer::SetUndoBufferSize(25);
        rain = new Ziva;
        doc->insert(rain);
    }
    GEditorHandler* Open(const GMetaClass& handler) { return Show(*rain, handler); }
    Ziva* rain = nullptr;
};
} // namespace

// "Snow" turns "Visual time" off and "Ziva" on again, its value kept; a
// clip size of 10 percent is kept as 0.1.
TEST_F(RainPages, SnowTurnsTheVisualTimeOffAndTheClipSizeIsAShare)
{
    rain->m_visual_time = 4;
    ASSERT_NE(Open(ZivaSettingsHandler::gMetaClass_), nullptr);
    EXPECT_TRUE(Enabled(1083));
    for (unsigned choice : {1088u, 1091u})
    {
        SCOPED_TRACE(choice);
        Click(choice);
        EXPECT_EQ(rain->m_psys.mode, choice == 1088u ? 1 : 0);
        EXPECT_EQ(Enabled(1083), choice == 1091u);
        EXPECT_EQ(Number(1083), 4);
        EXPECT_EQ(rain->m_visual_time, 4);
    }
    EXPECT_TRUE(Enter(1094, "10"));
    EXPECT_NEAR(rain->m_clip_size, 0.1, 1e-7);
    EXPECT_FALSE(Enter(1084, "1000001")) << "beyond the emitter's cap";
}

// With Phong off the coefficients are off and still exchanged.
TEST_F(RainPages, WithoutPhongTheCoefficientsAreOffButKept)
{
    rain->m_phong = 0;
    rain->m_diffuse = 0.25f;
    ASSERT_NE(Open(ZivaVisHandler::gMetaClass_), nullptr);
    for (unsigned id : {1034u, 1032u, 1030u, 1042u})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_EQ(Number(1032), 0.25);
    EXPECT_TRUE(Enter(1038, "0.5"));
    EXPECT_EQ(rain->m_diffuse, 0.25f);
    Click(1092);
    EXPECT_EQ(rain->m_phong, 1);
    for (unsigned id : {1034u, 1032u, 1030u, 1042u})
        EXPECT_TRUE(Enabled(id)) << id;
}

// A rain opened without a shader gets a material shader, once; its area
// tool waits for the area-creation class.
TEST_F(RainPages, OpeningARainGivesItOneMaterialShader)
{
    ASSERT_EQ(rain->get_shaders(), nullptr);
    ASSERT_NE(Open(ZivaVisHandler::gMetaClass_), nullptr);
    Shader* given = rain->get_shaders();
    ASSERT_NE(given, nullptr);
    EXPECT_TRUE(given->isMaterial());
    ASSERT_NE(Open(ZivaPhysHandler::gMetaClass_), nullptr);
    EXPECT_EQ(rain->get_shaders(), given);
    // The node's area tool is on only with the area-creation class.
    GEditorHandler* node = Open(ZivaHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(editorpages::Probe(*node, 39473).enabled,
              GMetaClass::FindByName("AreaCreationContext") != nullptr);
}

// Rotations take negative values on the page and in the track editor;
// the nine animated fields are listed in order with their ranges.
TEST_F(RainPages, RotationsMayBeNegativeAndTheTrackEntriesFollowTheTable)
{
    ASSERT_NE(Open(ZivaEmitHandler::gMetaClass_), nullptr);
    EXPECT_TRUE(Enter(1046, "-45"));
    EXPECT_EQ(rain->m_psg_w0, -45.0f);

    TrackServiceCollection tracks;
    for (const GMetaClass* handler : {&ZivaPhysHandler::gMetaClass_, &ZivaEmitHandler::gMetaClass_,
                                      &ZivaSettingsHandler::gMetaClass_})
    {
        GEditorHandler* node = Open(*handler);
        ASSERT_NE(node, nullptr);
        node->map_tracks_to_dividers(&tracks);
    }
    particletest::ExpectTrackEntries(
        tracks, {
                    {"Gravity", &rain->m_grav_track, 0, 1e10},
                    {"Wind", &rain->m_wind_track, 0, 1e10},
                    {"Velocity", &rain->m_psg_v0_track, 0, 1e10},
                    {"Velocity Variation", &rain->m_psg_dv0_track, 0, 1e10},
                    {"Rotation", &rain->m_psg_w0_track, -particletest::kLargestFloat,
                     particletest::kLargestFloat},
                    {"Rotation Variation", &rain->m_psg_dw0_track, -particletest::kLargestFloat,
                     particletest::kLargestFloat},
                    {"Angle Variation", &rain->m_psg_a0_track, 0, 180},
                    {"Size Variation", &rain->m_psg_msv_track, 0.1, 1},
                    {"Particles per Frame", &rain->m_psg_num_track, 1, kZivaMostParticles},
                });
}
