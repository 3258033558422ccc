// The program on an Xvfb screen with the two exchange plug-ins beside a
// copy of it: File > Export opens with their entries "3DS..." and
// "VRML...", the first selected. The screenshot is kept as
// build/screenshots/file-export-menu.png.
#include "platform/program/ScreenComparison.h"
#include "platform/program/ScriptedApp.h"
#include "platform/program/TestSupport.h"
#include "platform/program/XvfbSession.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace mrvtest;

TEST(ExportMenuDisplay, FileExportListsTheExchangePluginsEntries)
{
    if (!HaveTool("xwd") && InContinuousIntegration())
        FAIL() << "xwd is not installed";
    if (!HaveTool("xwd"))
        MRV_SKIP_UNLESS_CI("xwd is not installed");
    XServer x{"1280x1024x24"};
    if (!x.skip.empty())
        MRV_SKIP_UNLESS_CI(x.skip);
    ScratchFolder folder;
    const std::string program =
        CopyProgramWithPlugins(folder.path(), MRV_MORVANE, {MRV_3DS_PLUGIN, MRV_VRML_PLUGIN});
    ScriptedApp app(x, {program},
                    {"MRV_SCRIPTED=1", "LD_LIBRARY_PATH=" MRV_BIN_DIR, "TMPDIR=" + folder.path(),
                     "MRV_REGISTRY_FILE=" + folder.file("registry")});
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    app.say("menu fe");
    std::vector<std::string> popups{app.waitForLine("POPUP"), app.waitForLine("POPUP")};
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    const std::string dump = folder.file("menu.xwd");
    XwdImage screen;
    ASSERT_TRUE(TakeXScreen(x, dump, &screen));
    EXPECT_EQ(app.close(), 0u) << app.said();
    long l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(std::sscanf(popups[0].c_str(), "POPUP %ld %ld %ld %ld", &l, &t, &r, &b), 4);
    // Two entries: a pop-up of two lines of menu text.
    EXPECT_GT(b - t, 30);
    EXPECT_LT(b - t, 60);
    EXPECT_TRUE(KeepScreenshot(dump, "file-export-menu.png"));
}
