// The cascade's page and the waterfall's Physics and Waves pages on an
// Xvfb screen, for a waterfall set at a river's end. The screenshots are
// kept as build/screenshots/rarazor-page.png, cataract-page-physics.png
// and cataract-page-waves.png.
#include "plugins/Cataract/tests/ParticlePageDisplay.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

TEST(CascadePageDisplay, TheCascadesAndTheWaterfallsPagesShowTheirValues)
{
    const struct
    {
        const char* handler;
        const char* screenshot;
        int id;
        const char* shown;
    } pages[] = {
        {"SimpleCascadeEditorHandler", "rarazor-page.png", 1016, "River_1"},
        {"WaterFall2PhysHandler", "cataract-page-physics.png", 1027, "10"},
        {"WaterFall2WaveHandler", "cataract-page-waves.png", 1017, "Unselect Vevuz"},
    };
    mrvtest::DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    for (const auto& page : pages)
    {
        SCOPED_TRACE(page.handler);
        const std::map<int, std::string> edits = particlepagedisplay::ShowPage(
            stage, MRV_CASCADE_PAGE_APP, page.handler, page.screenshot);
        ASSERT_TRUE(edits.count(page.id));
        EXPECT_EQ(edits.at(page.id), page.shown);
    }
}
