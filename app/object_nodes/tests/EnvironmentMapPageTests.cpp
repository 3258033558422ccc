// The environment map's node: its map settings page (the quality shown in
// percent and kept as a fraction, "Save Map" only with a map), its two
// children, and the photometry page, whose range is wider than its curves'.
#include "app/object_nodes/ExcludeObjectsHandlers.h"
#include "app/object_nodes/materials/EnvironmentMapHandlers.h"
#include "app/object_nodes/tests/EditorPageFixture.h"

#include "app/AppResource.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "image/PixelMap.h"
#include "scene3d/shaders/EnvironMapShader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using editorpages::Prompts;

namespace
{
// Types values into the environment map's pages and checks what reaches the shader, what is
// refused and which buttons follow. Show selects a handler for a local shader, Enter commits a
// field, and Prompts counts the messages a refusal brings up. Where a test changes the shader
// directly, it calls set_data to load the page again.
struct EnvironmentMapPages : editorpages::EditorPages
{
};
} // namespace

TEST_F(EnvironmentMapPages, TheMapPageKeepsTheQualityAsAFractionAndSavesOnlyAMap)
{
    EnvironMapShader shader;
    GEditorHandler* node = Show(shader, EnvironmentMapHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(dynamic_cast<EnvironmentMapPEPage*>(Page()), nullptr);
    EXPECT_FALSE(Enabled(IDC_ENV_SAVE_MAP));
    EXPECT_FALSE(Visible(IDC_ENV_SIZE));

    // Both ends of the range are accepted: 100 percent is kept as 1.0 and 0 percent as 0.0.
    EXPECT_TRUE(Enter(IDC_ENV_QUALITY, "100"));
    EXPECT_DOUBLE_EQ(shader.get_map_scale(), 1.0);
    EXPECT_TRUE(Enter(IDC_ENV_QUALITY, "0"));
    EXPECT_DOUBLE_EQ(shader.get_map_scale(), 0.0);
    const int steps = Steps();
    // The counter is shared, so it is set to zero to count just the messages of the entry that
    // follows.
    Prompts() = 0;
    // One above the limit: the entry fails with a message, the fraction stays at 0.0 and no undo
    // step is added.
    EXPECT_FALSE(Enter(IDC_ENV_QUALITY, "101"));
    EXPECT_GE(Prompts(), 1);
    EXPECT_DOUBLE_EQ(shader.get_map_scale(), 0.0);
    EXPECT_EQ(Steps(), steps);
    node->set_data(*Page());

    Click(IDC_ENV_EVERY_FRAME);
    EXPECT_EQ(shader.GetGenerate(), 2);
    Click(IDC_ENV_A_BUFFER);
    EXPECT_EQ(shader.GetBufferKind(), 1);

    // With a map to save the button is enabled.
    shader.SetFace(0, new PixelMap(4, 4, AbstractImage::RGB));
    // The face was set on the shader behind the page's back, so the button's state changes only
    // once the page is loaded again.
    node->set_data(*Page());
    EXPECT_TRUE(Enabled(IDC_ENV_SAVE_MAP));

    // The photometry, then the excluded objects, each editing the shader.
    GEditorHandlerCollection* children = node->get_subnodes();
    ASSERT_NE(children, nullptr);
    // The count is asserted before the children are indexed, since their order is checked as well.
    ASSERT_EQ(children->getCount(), 2);
    EXPECT_NE(dynamic_cast<EnvironmentPhotometryHandler*>(children->at(0)), nullptr);
    EXPECT_NE(dynamic_cast<EnvironmentExcludeObjectsHandler*>(children->at(1)), nullptr);
    EXPECT_EQ(children->at(0)->get_object(), &shader);
}

TEST_F(EnvironmentMapPages, ThePhotometryPageIsWiderThanItsCurves)
{
    EnvironMapShader shader;
    ASSERT_NE(Show(shader, EnvironmentPhotometryHandler::gMetaClass_), nullptr);
    ASSERT_NE(dynamic_cast<PhongPhotometryPEPage*>(Page()), nullptr);
    EXPECT_TRUE(Enter(IDC_PHONG_POWER, "1500"));
    EXPECT_FLOAT_EQ(shader.GetN(), 1500.0f);
    // An ambient of 2 is accepted by the page although the ambient curve below stops at 1.
    EXPECT_TRUE(Enter(IDC_PHONG_AMBIENT, "2"));
    EXPECT_TRUE(Enter(IDC_PHONG_DIFFUSE, "0.25"));
    EXPECT_FLOAT_EQ(shader.GetKd(), 0.25f);
    Prompts() = 0;
    // Just past 10000, the highest power; the 1500 entered before must survive.
    EXPECT_FALSE(Enter(IDC_PHONG_POWER, "10001"));
    EXPECT_GE(Prompts(), 1);
    EXPECT_FLOAT_EQ(shader.GetN(), 1500.0f);

    TrackServiceCollection items;
    editor.get_current_handler()->map_tracks_to_dividers(&items);
    const struct
    {
        const char* caption;
        double high;
    } expected[] = {{"Ambient ", 1}, {"Diffuse ", 1}, {"Specular ", 1}, {"Power", 10000}};
    ASSERT_EQ(items.getCount(), 4);
    for (long i = 0; i < items.getCount(); ++i)
    {
        TrackServiceItem* item = items.at(i);
        EXPECT_STREQ((const char*)item->get_name(), expected[i].caption);
        // Puts a key at time 0 so that the divider has something to write to.
        item->get_track()->set_key_from_object(0);
        // A value far above any limit is written and read back, which reveals the upper end of the
        // divider: 1e9 comes back as 1 for the three coefficients and as 10000 for the power.
        item->get_divider()->set_value(item->get_track(), 0, 1e9);
        EXPECT_DOUBLE_EQ(item->get_divider()->get_value(item->get_track(), 0), expected[i].high)
            << expected[i].caption;
    }
}
