// The right-button menu of a view port as a person opens it: the demo's
// terrain selected in a top view on an Xvfb screen, a right click in the
// view. The selection tool's menu lists the selection's entries, then the
// terrain's own ("Make Skin" and on); with the move tool the manipulators'
// "Move Pivot Point" follows them. The screenshot is kept as
// build/screenshots/view-menu-terrain.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace mrvtest;

namespace
{
/// The items the view's right button shows, "-" for separators, and the
/// menu's window; empty when no menu opened.
std::string RightClickMenu(ScriptedApp& app, const XServer& x, POINT at, RECT* menu)
{
    if (!RunXdotool(x, {"mousemove", std::to_string(at.x), std::to_string(at.y), "click", "3"}))
        return std::string();
    if (!ParseSaidRect(app.ask("menu", "MENU "), "MENU", menu))
        return std::string();
    return app.waitForLine("ITEMS ");
}

/// How far apart two clicks lie that are never one double click.
constexpr int kApart = 8;
} // namespace

TEST(ViewMenuDisplay, TheRightButtonOverASelectedTerrainShowsItsEntries)
{
    DisplayStage stage({.tools = {"xwd", "xdotool"}, .storedDemo = true});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const XServer& x = stage.x();
    const std::string dump = stage.file("screen.xwd");
    ScriptedApp app(x, {MRV_VIEW_MENU_APP, MRV_STORED_DEMO}, stage.env());
    ASSERT_TRUE(app.started());
    RECT view{};
    XwdImage screen;
    ASSERT_TRUE(TakeWhenShown(app, stage, dump, &screen, &view)) << app.said();
    const POINT middle{(view.left + view.right) / 2, (view.top + view.bottom) / 2};

    RECT menu{};
    const std::string selection = RightClickMenu(app, x, middle, &menu);
    EXPECT_EQ(selection, "ITEMS Select|Move|Scale|Rotate|Duplicate|Delete|Hide|-|Select And "
                         "Manipulate|Restrict to X Axis|Restrict to Y Axis|Restrict to Z Axis|-|"
                         "Make Skin|Smooth|Clear Skin|-|New Area|-|Global Texture")
        << app.said();
    ASSERT_TRUE(TakeXScreen(x, dump, &screen));
    EXPECT_GT(menu.right - menu.left, 60);
    EXPECT_GT(menu.bottom - menu.top, 200) << "twenty items";
    EXPECT_TRUE(KeepScreenshot(dump, "view-menu-terrain.png"));
    EXPECT_EQ(app.ask("endmenu", "ENDED"), "ENDED");

    // The move tool adds the manipulators' entries after the terrain's.
    EXPECT_EQ(app.ask("tool MoveContext", "TOOL "), "TOOL G3DObjectMoveContext") << app.said();
    // Away from the first click: two clicks at one place soon after each
    // other are a double click, which opens no menu.
    const std::string moving =
        RightClickMenu(app, x, POINT{middle.x - kApart, middle.y + kApart}, &menu);
    EXPECT_EQ(moving.find(selection), 0u) << app.said();
    EXPECT_NE(moving.find("|Global Texture|-|Move Pivot Point|"), std::string::npos) << moving;
    EXPECT_EQ(app.ask("endmenu", "ENDED"), "ENDED");
    EXPECT_EQ(app.close(), 0u) << app.said();
}
