// The "Contents Viewer" on an Xvfb screen: a terrain of three areas, the
// second current, shows that area's name in its combo box and its two
// contents in the list. The screenshot is kept as
// build/screenshots/contents-viewer.png.
#include "platform/program/DisplayStage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
// The viewer's state as text: combo and current hold one name, items the list's lines in the order
// they were printed.
struct ContentsViewerReport
{
    std::string combo, current;
    std::vector<std::string> items;
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Fills the report from the lines after READY and succeeds only at a complete WINDOW line;
// whatever follows that line is not read. A repeated COMBO or CURRENT line replaces the earlier
// value, while ITEM lines add up.
bool ParseContentsViewerReport(const std::string& said, ContentsViewerReport* r)
{
    const size_t at = said.find("READY\n");
    if (at == std::string::npos)
        return false;
    // Six is the length of "READY" with its line break, so reading starts on the next line.
    std::istringstream lines(said.substr(at + 6));
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.rfind("COMBO ", 0) == 0)
            r->combo = line.substr(6);
        if (line.rfind("CURRENT ", 0) == 0)
            r->current = line.substr(8);
        if (line.rfind("ITEM ", 0) == 0)
            r->items.push_back(line.substr(5));
        if (std::sscanf(line.c_str(), "WINDOW %d %d %d %d", &r->left, &r->top, &r->right,
                        &r->bottom) == 4)
            return true;
    }
    return false;
}
} // namespace

TEST(ContentsViewerDisplay, TheSecondAreaIsShownWithItsTwoContents)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        GTEST_SKIP() << stage.skip;
    const std::string dump = stage.file("screen.xwd");

    ScriptedApp app(stage.x(), {MRV_CONTENTS_VIEWER_APP}, stage.env());
    ASSERT_TRUE(app.started());
    XwdImage screen;
    const bool taken = TakeWhenShown(app, stage, dump, &screen);
    ContentsViewerReport r;
    // Parsing is tried only after a screenshot was taken; otherwise the report stays empty and the
    // assertion below prints what the program said.
    const bool ready = taken && ParseContentsViewerReport(app.said(), &r);
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(ready) << app.said();

    EXPECT_EQ(r.combo, "Forest");
    EXPECT_EQ(r.current, "Forest");
    EXPECT_EQ(r.items, (std::vector<std::string>{"Pines", "Ferns"}));
    // Four equal numbers would parse as a rectangle too, so the width is checked before the crop.
    EXPECT_GT(r.right - r.left, 0);
    EXPECT_TRUE(KeepScreenshot(dump, "contents-viewer.png",
                               CropOf(RECT{r.left, r.top, r.right, r.bottom})));
}
