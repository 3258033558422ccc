// The program on an Xvfb screen with exchange plug-ins beside a copy of
// it, a menu of File opened by its letters ("fi" File > Import, "fe" File >
// Export): what the exchange plug-ins' tests of their menu entries share.
#pragma once

#include "platform/program/ScreenComparison.h"
#include "platform/program/ScriptedApp.h"
#include "platform/program/TestSupport.h"
#include "platform/program/XvfbSession.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace exchangetest
{
/// Opens the menu in `program` with `plugins` beside it, keeps the screen
/// as `screenshot` and answers the height of the newest pop-up; 0 (after a
/// failure) when it did not open, -1 when the screen is not at hand here.
inline long OpenedMenuHeight(const char* program, const std::vector<std::string>& plugins,
                             const char* bin, const char* letters, const char* screenshot)
{
    using namespace mrvtest;
    if (!HaveTool("xwd") && InContinuousIntegration())
        ADD_FAILURE() << "xwd is not installed";
    if (!HaveTool("xwd"))
        return -1;
    XServer x{"1280x1024x24"};
    if (!x.skip.empty())
    {
        if (InContinuousIntegration())
            ADD_FAILURE() << x.skip;
        return -1;
    }
    ScratchFolder folder;
    const std::string copy = CopyProgramWithPlugins(folder.path(), program, plugins);
    ScriptedApp app(x, {copy},
                    {"MRV_SCRIPTED=1", std::string("LD_LIBRARY_PATH=") + bin,
                     "TMPDIR=" + folder.path(), "MRV_REGISTRY_FILE=" + folder.file("registry")});
    if (!app.started() || !app.waitFor("SHOWN\n"))
    {
        ADD_FAILURE() << app.said();
        return 0;
    }
    app.say(std::string("menu ") + letters);
    std::vector<std::string> popups{app.waitForLine("POPUP"), app.waitForLine("POPUP")};
    const std::string dump = folder.file("menu.xwd");
    XwdImage screen;
    const bool taken = app.waitFor("SHOWN\n") && TakeXScreen(x, dump, &screen);
    EXPECT_EQ(app.close(), 0u) << app.said();
    long l = 0, t = 0, r = 0, b = 0;
    if (!taken || std::sscanf(popups[0].c_str(), "POPUP %ld %ld %ld %ld", &l, &t, &r, &b) != 4)
    {
        ADD_FAILURE() << app.said();
        return 0;
    }
    EXPECT_TRUE(KeepScreenshot(dump, screenshot));
    return b - t;
}
} // namespace exchangetest
