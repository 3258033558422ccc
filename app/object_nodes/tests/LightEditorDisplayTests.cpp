// The property editor on a spot light with a shadow map on an Xvfb screen:
// the light's nodes in order (parameters, position, excluded objects, the
// shadow map, the shadow colour) and the parameters page with its falloff
// and hotspot edits and the "Targeted" check. The screenshot is kept as
// build/screenshots/light-editor.png.
#include "app/AppResource.h"
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
struct LightEditorReport
{
    std::vector<std::string> nodes;
    std::set<unsigned> shown;
    std::string targeted;
    int left = 0, top = 0, right = 0, bottom = 0;
};

bool ParseLightEditorReport(const ReportLines& said, LightEditorReport* r)
{
    r->nodes = said.texts("NODE");
    said.text("TARGETED", &r->targeted);
    for (const std::string& shown : said.texts("SHOWN"))
    {
        unsigned id = 0;
        if (std::sscanf(shown.c_str(), "%u", &id) == 1)
            r->shown.insert(id);
    }
    return said.scan("WINDOW %d %d %d %d", &r->left, &r->top, &r->right, &r->bottom);
}
} // namespace

TEST(LightEditorDisplay, ASpotLightShowsItsNodesAndItsConeOnTheParametersPage)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");

    const ShownRun run = ShowAndClose(stage, {MRV_LIGHT_EDITOR_APP}, dump);
    ASSERT_TRUE(run.started);
    LightEditorReport r;
    const bool ready = run.taken && ParseLightEditorReport(run.report, &r);
    EXPECT_EQ(run.exitCode, 0u) << run.said;
    ASSERT_TRUE(ready) << run.said;

    ASSERT_EQ(r.nodes.size(), 5u) << run.said;
    EXPECT_EQ(r.nodes[0], "Parameters  :ON"); // the light is on
    EXPECT_EQ(r.nodes[1], "Position");
    EXPECT_EQ(r.nodes[2], "Excluded Objects");
    EXPECT_EQ(r.nodes[3], "Shadow Map  :OFF"); // a map of no name, off as made
    EXPECT_EQ(r.nodes[4], "Shadow Color");
    EXPECT_EQ(r.shown,
              (std::set<unsigned>{IDC_LIGHT_FALLOFF, IDC_LIGHT_HOTSPOT, IDC_LIGHT_TARGETED}));
    EXPECT_EQ(r.targeted, "Targeted");
    EXPECT_TRUE(
        KeepScreenshot(dump, "light-editor.png", CropOf(RECT{r.left, r.top, r.right, r.bottom})));
}
