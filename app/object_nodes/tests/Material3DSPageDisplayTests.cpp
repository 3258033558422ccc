// A 3DS-style mesh's emulated material on an Xvfb screen: the record's node
// selected with its nine map slots below it, and the record page with
// shininess, transparency, shading and the colour buttons. The screenshot
// is kept as build/screenshots/3ds-material-page.png.
#include "platform/program/DisplayStage.h"

#include "app/AppResource.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace mrvtest;

// Runs the material page program on a 1024 by 768 screen and checks the text report it gives, not
// the pixels. ShowAndClose yields the report and a screen dump: CONTROL lines are sorted by id
// into a map, SLOT lines are compared in order, and the WINDOW rectangle crops the screenshot that
// is kept.
TEST(Material3DSPageDisplay, TheRecordPageShowsUnderTheMeshsMaterial)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");

    const ShownRun run = ShowAndClose(stage, {MRV_3DS_MATERIAL_PAGE_APP}, dump);
    ASSERT_TRUE(run.started);
    std::map<unsigned, std::string> controls;
    for (const std::string& control : run.report.texts("CONTROL"))
    {
        unsigned id = 0;
        int used = 0;
        // %n stores how many characters were read and is not counted in the result, hence the 1.
        // For "7 40|1" it gives 2, leaving "40|1".
        if (std::sscanf(control.c_str(), "%u %n", &id, &used) == 1 && used > 0)
            controls[id] = control.substr(size_t(used));
    }
    std::string current;
    int left = 0, top = 0, right = 0, bottom = 0;
    const bool ready = run.taken && run.report.text("CURRENT", &current) &&
                       run.report.scan("WINDOW %d %d %d %d", &left, &top, &right, &bottom);
    // The exit code is checked before the assertion that may end the test, so a failed run reports
    // both.
    EXPECT_EQ(run.exitCode, 0u) << run.said;
    ASSERT_TRUE(ready) << run.said;

    EXPECT_EQ(
        run.report.texts("SLOT"),
        (std::vector<std::string>{"Ambient ", "Texture 1", "Texture 2", "Specular ", "Opacity",
                                  "Bump", "Shininess", "Self-Illumination ", "Reflection"}));
    EXPECT_EQ(controls[IDC_M3DS_SHININESS], "40|1");
    EXPECT_EQ(controls[IDC_M3DS_TRANSPARENCY], "25|1");
    EXPECT_EQ(controls[IDC_M3DS_SHADING], "Phong|1");
    // For the colour buttons only the ending is compared, whatever text stands before it.
    for (unsigned id : {IDC_M3DS_AMBIENT, IDC_M3DS_DIFFUSE, IDC_M3DS_SPECULAR})
        EXPECT_EQ(controls[id].substr(controls[id].size() - 2), "|1") << id;
    EXPECT_TRUE(
        KeepScreenshot(dump, "3ds-material-page.png", CropOf(RECT{left, top, right, bottom})));
}
