// The window's core loop in a person's hands: the real program on a copy of
// the demo project, driven only through the X display (ScenarioDriver.h),
// one assertion a step. Its screenshots are kept as
// build/screenshots/scenario-*.png.
#include "app/shell/tests/ScenarioDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

using namespace mrvtest;

namespace
{
/// The share of a rectangle's pixels that are coloured rather than a shade
/// of grey (the views' ground, grid and captions are grey).
double ColouredShare(const XwdImage& screen, const RECT& r)
{
    long coloured = 0, all = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
        {
            const uint32_t p = screen.At(x, y);
            const int red = int(p >> 16 & 0xFF), green = int(p >> 8 & 0xFF), blue = int(p & 0xFF);
            coloured += std::max({red, green, blue}) - std::min({red, green, blue}) > 40;
            ++all;
        }
    return all ? double(coloured) / double(all) : 0.0;
}

/// The items of a menu of the menu bar line ("[&Render: ...]"), empty when
/// it is not there.
std::string MenuOf(const std::string& bar, const std::string& title)
{
    const size_t at = bar.find("[" + title + ": ");
    if (at == std::string::npos)
        return std::string();
    int depth = 0;
    for (size_t i = at; i < bar.size(); ++i)
    {
        depth += bar[i] == '[' ? 1 : bar[i] == ']' ? -1 : 0;
        if (depth == 0)
            return bar.substr(at, i + 1 - at);
    }
    return std::string();
}
} // namespace

TEST(MorvaneScenario, TheCoreLoopWorksThroughTheDisplay)
{
    MorvaneScenario s;
    MRV_SCENARIO_OR_SKIP(s);
    ASSERT_TRUE(s.started) << s.app().said();
    ASSERT_TRUE(s.ports.count("Top") && s.ports.count("Perspective")) << s.app().said();
    const RECT top = s.ports["Top"], perspective = s.ports["Perspective"];

    // 1. The main window fits the screen; the top view shows the terrain's
    // colours over much of itself.
    ASSERT_TRUE(s.take());
    s.keep("opened");
    EXPECT_TRUE(s.frame.left >= 0 && s.frame.top >= 0 && s.frame.right <= s.screen.width &&
                s.frame.bottom <= s.screen.height);
    EXPECT_GT(ColouredShare(s.screen, top), 0.3);

    // 2. A click on the perspective view, then a render type's button: the
    // view's pixels change to that type's picture, and back.
    const XwdImage opened = s.screen;
    ASSERT_TRUE(s.click(MorvaneScenario::Middle(perspective)));
    // The active view is framed around its client.
    const RECT framed{perspective.left - 4, perspective.top - 4, perspective.right + 4,
                      perspective.bottom + 4};
    ASSERT_TRUE(s.waitForChange(opened, framed, 0.001));
    const XwdImage skeleton = s.screen;
    ASSERT_TRUE(s.press("RenderBoundingBoxCommand"));
    EXPECT_TRUE(s.waitForChange(skeleton, perspective)) << "the bounding boxes were not drawn";
    s.keep("bounding-boxes");
    const XwdImage boxes = s.screen;
    ASSERT_TRUE(s.press("RenderSkeletonCommand"));
    EXPECT_TRUE(s.waitForChange(boxes, perspective)) << "the skeleton was not drawn again";

    // 3. The menus' action items read as words, not as class names.
    for (const char* title : {"&Render", "&View", "Tools", "&Window"})
    {
        const std::string items = MenuOf(s.menuBar, title);
        EXPECT_FALSE(items.empty()) << title << " in " << s.menuBar;
        EXPECT_EQ(items.find("Command"), std::string::npos) << items;
        EXPECT_EQ(items.find("Error"), std::string::npos) << items;
    }
    EXPECT_NE(MenuOf(s.menuBar, "&Render").find("Bounding Box Rendering"), std::string::npos);

    // 5. The point-light tool makes one light per click in the top view
    // until Escape or the selection arrow ends it. The bounding boxes of
    // the top view show once the clicks before them were taken.
    const auto clicksTaken = [&](const char* type)
    {
        const XwdImage before = s.screen;
        return s.press(type) && s.waitForChange(before, top) && s.readViews();
    };
    int lights = s.objects;
    for (const char* end : {"Escape", "SelectionContext"})
    {
        ASSERT_TRUE(s.press("CreatePointLightContext"));
        ASSERT_TRUE(s.click(POINT{top.left + 60, top.bottom - 60}));
        ASSERT_TRUE(s.take());
        ASSERT_TRUE(clicksTaken("RenderBoundingBoxCommand"));
        EXPECT_EQ(s.objects, ++lights) << "one click, one light";
        ASSERT_TRUE(std::string(end) == "Escape" ? s.keys(end) : s.press(end)) << s.failed;
        ASSERT_TRUE(s.click(POINT{top.right - 60, top.top + 60}));
        ASSERT_TRUE(s.take());
        ASSERT_TRUE(clicksTaken("RenderSkeletonCommand"));
        EXPECT_EQ(s.objects, lights) << "a click after " << end << " made a light";
    }
    s.keep("lights");

    // 9. A point light made in the top view, then File > Exit: the save
    // question comes first; "No" leaves the project as it was and the
    // program ends with status 0.
    const std::vector<unsigned char> stored = ReadBytes(s.project);
    ASSERT_TRUE(s.press("CreatePointLightContext"));
    ASSERT_TRUE(s.click(MorvaneScenario::Middle(top)));
    EXPECT_TRUE(WaitUntil([&] { return s.readViews() && s.objects == lights + 1; }))
        << "no light was made";
    ASSERT_TRUE(s.take());
    s.keep("point-light");
    const XwdImage beforeExit = s.screen;
    ASSERT_TRUE(s.keys("Escape")) << s.failed;
    ASSERT_TRUE(s.openFirstMenu());
    const RECT fileMenu{s.client.left, s.client.top, s.client.left + 200, s.client.top + 200};
    ASSERT_TRUE(s.waitForChange(beforeExit, fileMenu, 0.05)) << "the File menu did not open";
    ASSERT_TRUE(s.keys("x")) << s.failed;
    // The question stands in the middle of the main window.
    const POINT middle = MorvaneScenario::Middle(s.frame);
    const RECT question{middle.x - 120, middle.y - 40, middle.x + 120, middle.y + 40};
    EXPECT_TRUE(s.waitForChange(beforeExit, question, 0.05)) << "no save question";
    s.keep("save-question");
    EXPECT_TRUE(s.app().running()) << "ended without asking to save";
    ASSERT_TRUE(s.keys("n")) << s.failed;
    EXPECT_EQ(s.app().finish(), 0u) << s.app().said();
    EXPECT_EQ(ReadBytes(s.project), stored);
}

TEST(MorvaneScenario, TheWindowsGuideAPerson)
{
    // A screen wider and lower than the program's own default.
    MorvaneScenario s("1600x1000x24");
    MRV_SCENARIO_OR_SKIP(s);
    ASSERT_TRUE(s.started) << s.app().said();
    ASSERT_TRUE(s.buttons.count("RenderBoundingBoxCommand")) << s.app().said();

    // 0. The main window opens maximised on the screen: all of it, its
    // status line included, is on the screen.
    ASSERT_TRUE(s.take());
    s.keep("maximised");
    EXPECT_TRUE(s.frame.left >= 0 && s.frame.top >= 0 && s.frame.right <= s.screen.width &&
                s.frame.bottom <= s.screen.height)
        << s.frame.right << " x " << s.frame.bottom;
    EXPECT_GE(s.frame.right - s.frame.left, s.screen.width - 16);
    // Its caption's maximise box (left of the close box, past the frame's
    // border) restores it and maximises it again.
    const auto maximiseBox = [&] {
        return POINT{s.frame.right - 4 - 2 - 16 - 2 - 8, s.frame.top + 4 + 2 + 7};
    };
    const long fullWidth = s.frame.right - s.frame.left;
    ASSERT_TRUE(s.click(maximiseBox()));
    EXPECT_TRUE(
        WaitUntil([&] { return s.readViews() && s.frame.right - s.frame.left < fullWidth; }))
        << "the maximise box did not restore the window";
    ASSERT_TRUE(s.click(maximiseBox()));
    EXPECT_TRUE(
        WaitUntil([&] { return s.readViews() && s.frame.right - s.frame.left == fullWidth; }))
        << "the maximise box did not maximise the window";

    // 1. The pointer rests on a tool-bar button: its tool tip shows below
    // the pointer and its prompt stands in the status line.
    const RECT button = s.buttons["RenderBoundingBoxCommand"];
    const POINT on = MorvaneScenario::Middle(button);
    ASSERT_TRUE(s.take());
    const XwdImage before = s.screen;
    ASSERT_TRUE(s.hover(on));
    const RECT below{on.x - 8, std::max(button.bottom + 1, on.y + 8), on.x + 200, on.y + 48};
    EXPECT_TRUE(s.waitForChange(before, below, 0.05)) << "no tool tip";
    s.keep("tool-tip");
    EXPECT_TRUE(WaitUntil([&] { return s.readViews() && !s.promptText.empty(); }))
        << "no prompt in the status line";
    EXPECT_TRUE(s.waitForChange(before, s.prompt, 0.01)) << "the prompt was not drawn";
    const std::string buttonPrompt = s.promptText;

    // 2. A menu item chosen by the keyboard puts its own prompt there.
    ASSERT_TRUE(s.openFirstMenu());
    ASSERT_TRUE(s.keys("Down")) << s.failed;
    EXPECT_TRUE(WaitUntil(
        [&] { return s.readViews() && !s.promptText.empty() && s.promptText != buttonPrompt; }))
        << "no prompt for the menu item: " << s.promptText;
    ASSERT_TRUE(s.keys("Escape Escape")) << s.failed;

    // 3. A dialog opens centred on the main window, not at its corner, and
    // Escape closes it.
    const RECT top = s.ports["Top"];
    const RECT corner{top.left + 8, top.top + 24, top.left + 108, top.top + 124};
    const POINT middle = MorvaneScenario::Middle(s.frame);
    const RECT centre{middle.x - 100, middle.y - 100, middle.x + 100, middle.y + 100};
    ASSERT_TRUE(s.hover(MorvaneScenario::Middle(s.ports["Perspective"])));
    ASSERT_TRUE(s.take());
    const XwdImage closed = s.screen;
    ASSERT_TRUE(s.keys("alt+r Up Return")) << s.failed;
    // Drawn once its texts show (black, where the views have none).
    const auto darkShare = [](const XwdImage& screen, const RECT& r)
    {
        long dark = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                dark += (screen.At(x, y) & 0xC0C0C0) == 0;
        return double(dark) / double((r.right - r.left) * (r.bottom - r.top));
    };
    ASSERT_TRUE(s.waitForScreen(
        [&](const XwdImage& now)
        {
            const PixelMatch m = CompareScreens(now, closed, {centre});
            return m.total - m.same > m.total / 3 && darkShare(now, centre) > 0.005;
        }))
        << "no dialog in the middle";
    s.keep("dialog-centred");
    EXPECT_EQ(CompareScreens(s.screen, closed, {corner}).same, 100 * 100)
        << "the dialog covers the corner";
    ASSERT_TRUE(s.keys("Escape")) << s.failed;
    EXPECT_TRUE(s.waitForScreen(
        [&](const XwdImage& now)
        {
            const PixelMatch m = CompareScreens(now, closed, {centre});
            return m.total > 0 && m.total - m.same < m.total / 100;
        }))
        << "Escape did not close the dialog";

    // 4. Preferences, Shortcut: the list scrolls to its last action and a
    // row is chosen by a click.
    s.app().say("command 37054 dialog");
    const std::string sheetLine = s.app().waitForLine("DIALOG ");
    long l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(std::sscanf(sheetLine.c_str(), "DIALOG %ld %ld %ld %ld", &l, &t, &r, &b), 4)
        << s.app().said();
    const RECT sheet{LONG(l), LONG(t), LONG(r), LONG(b)};
    ASSERT_TRUE(s.app().waitFor("SHOWN\n"));
    // The "Shortcut" tab leads the upper row of tabs.
    ASSERT_TRUE(s.click(POINT{sheet.left + 47, sheet.top + 44}));
    const RECT list{sheet.left + 31, sheet.top + 134, sheet.left + 477, sheet.top + 308};
    ASSERT_TRUE(s.waitForScreen([&](const XwdImage& now) { return darkShare(now, list) > 0.01; }))
        << "no shortcut list";
    const XwdImage page = s.screen;
    ASSERT_TRUE(s.click(POINT{sheet.left + 100, sheet.top + 158}));
    EXPECT_TRUE(s.waitForChange(page, list, 0.01)) << "no row was chosen";
    const XwdImage chosen = s.screen;
    ASSERT_TRUE(s.keys("End")) << s.failed;
    EXPECT_TRUE(s.waitForChange(chosen, list, 0.05)) << "the list did not scroll to its end";
    s.keep("shortcut-scrolled");
    // The page's other controls stay drawn: the "Category:" line above the
    // list is as it was.
    const RECT category{sheet.left + 31, sheet.top + 110, sheet.left + 360, sheet.top + 128};
    EXPECT_EQ(CompareScreens(s.screen, page, {category}).same,
              (category.right - category.left) * (category.bottom - category.top))
        << "the category line was painted over";
}
