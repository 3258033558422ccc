// The property editor on a spot light with a shadow map on an Xvfb screen:
// the light's nodes in order (parameters, position, excluded objects, the
// shadow map, the shadow colour) and the parameters page with its falloff
// and hotspot edits and the "Targeted" check. The screenshot is kept as
// build/screenshots/light-editor.png.
#include "app/AppResource.h"
#include "platform/program/DisplayStage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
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

bool ParseLightEditorReport(const std::string& said, LightEditorReport* r)
{
    const size_t at = said.find("READY\n");
    if (at == std::string::npos)
        return false;
    std::istringstream lines(said.substr(at + 6));
    std::string line;
    while (std::getline(lines, line))
    {
        unsigned id = 0;
        if (line.rfind("NODE ", 0) == 0)
            r->nodes.push_back(line.substr(5));
        if (line.rfind("TARGETED ", 0) == 0)
            r->targeted = line.substr(9);
        if (std::sscanf(line.c_str(), "SHOWN %u", &id) == 1)
            r->shown.insert(id);
        if (std::sscanf(line.c_str(), "WINDOW %d %d %d %d", &r->left, &r->top, &r->right,
                        &r->bottom) == 4)
            return true;
    }
    return false;
}
} // namespace

TEST(LightEditorDisplay, ASpotLightShowsItsNodesAndItsConeOnTheParametersPage)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        GTEST_SKIP() << stage.skip;
    const std::string dump = stage.file("screen.xwd");

    ScriptedApp app(stage.x(), {MRV_LIGHT_EDITOR_APP}, stage.env());
    ASSERT_TRUE(app.started());
    XwdImage screen;
    const bool taken = TakeWhenShown(app, stage, dump, &screen);
    LightEditorReport r;
    const bool ready = taken && ParseLightEditorReport(app.said(), &r);
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(ready) << app.said();

    ASSERT_EQ(r.nodes.size(), 5u) << app.said();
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
