// The main frame's bars on an Xvfb screen, as its program composed them
// (its MRV_CAPTURE picture): the docked "Main" and "Object" bars with their
// buttons' pictures below the menu, the bottom bar's status lines with the
// information line's text, and the frame slider; then the "Object" bar
// floating in a frame of its own, and the Toolbars dialog. The screenshots
// are kept as build/screenshots/main-bars.png, floating-bar.png and
// toolbar-manager.png. A right click on a floating bar's caption opens the
// tool-bar manager's menu (floating-bar-menu.png), and closing the frame
// by its close box unchecks the bar in the Toolbars dialog.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
/// Pixels of the colour inside the rectangle.
long Count(const XwdImage& image, const RECT& r, uint32_t colour)
{
    long n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += image.At(x, y) == colour;
    return n;
}

/// The pictures of a tool-bar bitmap file of the application's resources
/// (its "color" lines and rows of "pixels"), as 0xRRGGBB values.
struct BarPictures
{
    std::vector<std::vector<uint32_t>> rows;
};

BarPictures ReadBarPictures(const std::string& name)
{
    BarPictures pictures;
    std::ifstream in(std::string(MRV_APP_RESOURCES) + "/" + name);
    std::map<char, uint32_t> colours;
    std::string line;
    bool inPixels = false;
    while (std::getline(in, line))
    {
        char key = 0;
        unsigned value = 0;
        if (inPixels)
        {
            std::vector<uint32_t> row;
            for (char c : line)
                row.push_back(colours[c]);
            pictures.rows.push_back(row);
        }
        else if (line == "pixels")
            inPixels = true;
        else if (std::sscanf(line.c_str(), "color %c %x", &key, &value) == 2)
            colours[key] = value;
    }
    return pictures;
}

/// Whether the 16 by 15 picture `index` of the strip shows somewhere
/// inside the rectangle, pixel for pixel, scaled to the bars' default
/// "Middle" buttons of 20 by 20 by the nearest pixel.
bool ShowsBarPicture(const XwdImage& image, const RECT& r, const BarPictures& strip, int index)
{
    constexpr int kPictureW = 16, kPictureH = 15, kShown = 20;
    if (int(strip.rows.size()) < kPictureH)
        return false;
    for (int y = r.top; y + kShown <= r.bottom; ++y)
        for (int x = r.left; x + kShown <= r.right; ++x)
        {
            bool same = true;
            for (int j = 0; j < kShown && same; ++j)
                for (int i = 0; i < kShown && same; ++i)
                    same = image.At(x + i, y + j) ==
                           strip.rows[j * kPictureH / kShown]
                                     [index * kPictureW + i * kPictureW / kShown];
            if (same)
                return true;
        }
    return false;
}

/// The rectangle of a "VIEW l t r b" line.
bool Announced(const std::string& line, RECT* r)
{
    long l = 0, t = 0, rr = 0, b = 0;
    if (std::sscanf(line.c_str(), "VIEW %ld %ld %ld %ld", &l, &t, &rr, &b) != 4)
        return false;
    *r = RECT{LONG(l), LONG(t), LONG(rr), LONG(b)};
    return true;
}
} // namespace

TEST(ToolBarsDisplay, TheBarsDockedFloatingAndTheirDialogAreShownAsComposed)
{
    DisplayStage stage;
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const XServer& x = stage.x();
    const std::string bmp = stage.file("capture.bmp"), dump = stage.file("screen.xwd");
    ScriptedApp app(x, {MRV_TOOLBARS_APP}, stage.env({"MRV_CAPTURE=" + bmp}));
    ASSERT_TRUE(app.started());
    RECT view{};
    const bool ready = app.waitFor("SHOWN\n") && ParseAnnouncedView(app.said(), &view);
    const bool captured = ready && app.waitFor("MRV_CAPTURE: wrote");
    XwdImage ours, screen;
    ASSERT_TRUE(ready) << app.said();
    ASSERT_TRUE(captured) << app.said();
    ASSERT_TRUE(ReadCaptureBmp(bmp, &ours));
    bool taken = false;
    const PixelMatch match = TakeXScreenShowing(x, dump, ours, {view}, &screen, &taken);
    ASSERT_TRUE(taken);
    EXPECT_GT(match.total, 0);
    EXPECT_EQ(match.same, match.total)
        << "differing in " << match.differing.left << " " << match.differing.top << " "
        << match.differing.right << " " << match.differing.bottom;
    constexpr uint32_t kText = 0x000000, kFace = 0xC0C0C0;
    // The docked "Main" bar shows its actions' pictures, the frame's own
    // strips' pictures as drawn: "New", "Open" and "Save", the final
    // rendering and "Move".
    const RECT bars{view.left, view.top, view.left + 800, view.top + 80};
    const BarPictures mainFrame = ReadBarPictures("MainFrameToolbar.pix");
    const BarPictures palette = ReadBarPictures("ToolPaletteToolbar.pix");
    struct Shown
    {
        const BarPictures& strip;
        int index;
        const char* action;
    };
    for (const Shown& shown :
         {Shown{mainFrame, 0, "NewSceneCommand"}, Shown{mainFrame, 1, "LoadSceneCommand"},
          Shown{mainFrame, 2, "SaveSceneCommand"},
          Shown{mainFrame, 14, "FinalRenderingFrameCommand"}, Shown{palette, 2, "MoveContext"}})
        EXPECT_TRUE(ShowsBarPicture(ours, bars, shown.strip, shown.index)) << shown.action;
    // The bottom bar: the information line says "Ready", the slider's
    // channel runs across its first row.
    const RECT bottom{view.left, view.bottom - 76, view.right, view.bottom};
    EXPECT_GT(Count(ours, bottom, kFace), 10000);
    EXPECT_GT(Count(ours, bottom, kText), 100);
    EXPECT_TRUE(KeepScreenshot(dump, "main-bars.png"));

    RECT floating{};
    ASSERT_TRUE(Announced(app.ask("float", "VIEW "), &floating)) << app.said();
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    ASSERT_TRUE(TakeXScreen(x, dump, &screen));
    EXPECT_GT(floating.right - floating.left, 20);
    // Its button's page-help picture, disabled without a properties
    // editor: drawn, not in the button face.
    const long area = long(floating.right - floating.left) * (floating.bottom - floating.top);
    EXPECT_GT(area - Count(screen, floating, kFace), 30) << "the floating bar's button text";
    EXPECT_TRUE(KeepScreenshot(dump, "floating-bar.png"));

    RECT dialog{};
    ASSERT_TRUE(Announced(app.ask("dialog", "VIEW "), &dialog)) << app.said();
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    ASSERT_TRUE(TakeXScreen(x, dump, &screen));
    EXPECT_GT(dialog.right - dialog.left, 300);
    EXPECT_GT(Count(screen, dialog, kText), 500) << "the lists' rows and the buttons' texts";
    EXPECT_TRUE(KeepScreenshot(dump, "toolbar-manager.png"));
    EXPECT_EQ(app.close(), 0u) << app.said();
}

TEST(ToolBarsDisplay, AFloatingBarsCaptionOpensTheManagersMenuAndItsCloseBoxUnchecksIt)
{
    DisplayStage stage;
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const XServer& x = stage.x();
    const std::string dump = stage.file("screen.xwd");
    ScriptedApp app(x, {MRV_TOOLBARS_APP}, stage.env());
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    RECT floating{};
    ASSERT_TRUE(Announced(app.ask("float", "VIEW "), &floating)) << app.said();
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();

    // The right button on the caption, just above the bar.
    const POINT caption{floating.left + 12, floating.top - 6};
    ASSERT_TRUE(RunXdotool(
        x, {"mousemove", std::to_string(caption.x), std::to_string(caption.y), "click", "3"}));
    RECT menu{};
    const std::string open = app.ask("menu", "MENU ");
    ASSERT_TRUE(ParseSaidRect(open, "MENU", &menu)) << app.said();
    const std::string items = app.waitForLine("ITEMS ");
    EXPECT_NE(items.find("|Object|"), std::string::npos) << items;
    EXPECT_NE(items.find("Edit Toolbars..."), std::string::npos) << items;
    XwdImage screen;
    ASSERT_TRUE(TakeXScreen(x, dump, &screen));
    constexpr uint32_t kText = 0x000000;
    EXPECT_GT(Count(screen, menu, kText), 200) << "the menu's texts";
    EXPECT_TRUE(KeepScreenshot(dump, "floating-bar-menu.png"));
    EXPECT_EQ(app.ask("endmenu", "ENDED"), "ENDED");

    // The Toolbars dialog shows the bar checked, then unchecked once its
    // floating frame is closed.
    ASSERT_TRUE(app.ask("dialog", "VIEW ").size() > 0) << app.said();
    auto checked = [&] { return app.ask("rows", "ROWS ").find("|Object=1|") != std::string::npos; };
    EXPECT_TRUE(checked()) << app.said();
    long bx = 0, by = 0;
    ASSERT_EQ(std::sscanf(app.ask("closebox", "CLOSEBOX ").c_str(), "CLOSEBOX %ld %ld", &bx, &by),
              2)
        << app.said();
    ASSERT_TRUE(Click(x, POINT{LONG(bx), LONG(by)}));
    EXPECT_TRUE(WaitUntil([&] { return !checked(); })) << app.said();
    EXPECT_EQ(app.close(), 0u) << app.said();
}
