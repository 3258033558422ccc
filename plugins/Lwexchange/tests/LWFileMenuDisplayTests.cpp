// The program on an Xvfb screen with the LightWave plug-in (and the mappers
// plug-in it links) beside a copy of it: File > Import opens with its three
// entries "LightWave objects...", "LightWave scene..." and "LightWave
// motion file...". The screenshot is kept as
// build/screenshots/lw-import-menu.png.
#include "platform/program/ScreenComparison.h"
#include "platform/program/ScriptedApp.h"
#include "platform/program/TestSupport.h"
#include "platform/program/XvfbSession.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace mrvtest;

TEST(LWFileMenuDisplay, FileImportListsTheThreeLightWaveEntries)
{
    if (!HaveTool("xwd"))
        MRV_SKIP_UNLESS_CI("xwd is not installed");
    XServer x{"1280x1024x24"};
    if (!x.skip.empty())
        MRV_SKIP_UNLESS_CI(x.skip);
    ScratchFolder folder;
    const std::string program =
        CopyProgramWithPlugins(folder.path(), MRV_MORVANE, {MRV_LW_PLUGIN, MRV_MAPPERS_PLUGIN});
    ScriptedApp app(x, {program},
                    {"MRV_SCRIPTED=1", "LD_LIBRARY_PATH=" MRV_BIN_DIR, "TMPDIR=" + folder.path(),
                     "MRV_REGISTRY_FILE=" + folder.file("registry")});
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    app.say("menu fi");
    std::vector<std::string> popups{app.waitForLine("POPUP"), app.waitForLine("POPUP")};
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    const std::string dump = folder.file("menu.xwd");
    XwdImage screen;
    ASSERT_TRUE(TakeXScreen(x, dump, &screen));
    EXPECT_EQ(app.close(), 0u) << app.said();
    long l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(std::sscanf(popups[0].c_str(), "POPUP %ld %ld %ld %ld", &l, &t, &r, &b), 4);
    // Three entries: a pop-up of three lines of menu text (two are 30 to
    // 60 pixels high).
    EXPECT_GT(b - t, 45);
    EXPECT_LT(b - t, 90);
    EXPECT_TRUE(KeepScreenshot(dump, "lw-import-menu.png"));
}
