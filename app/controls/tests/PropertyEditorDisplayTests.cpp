// The property editor on an Xvfb screen: the program reports its caption,
// its three top-level nodes and its page tool bar, and the X screen shows
// the typed, unapplied value of the numeric field on light yellow. The
// screenshot is kept as build/screenshots/property-editor.png.
#include "platform/program/DisplayStage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

using namespace mrvtest;

namespace
{
struct Report
{
    std::string caption;
    long nodes = 0;
    int buttons = 0;
    int fieldX = 0, fieldY = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
};

bool ParseReport(const std::string& said, Report* r)
{
    const size_t at = said.find("READY\n");
    if (at == std::string::npos)
        return false;
    std::istringstream lines(said.substr(at + 6));
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.rfind("CAPTION ", 0) == 0)
            r->caption = line.substr(8);
        std::sscanf(line.c_str(), "NODES %ld", &r->nodes);
        std::sscanf(line.c_str(), "BUTTONS %d", &r->buttons);
        std::sscanf(line.c_str(), "FIELD %d %d", &r->fieldX, &r->fieldY);
        if (std::sscanf(line.c_str(), "WINDOW %d %d %d %d", &r->left, &r->top, &r->right,
                        &r->bottom) == 4)
            return true;
    }
    return false;
}
} // namespace

TEST(PropertyEditorDisplay, TheEditorShowsItsTreeToolbarAndAnUnappliedField)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        GTEST_SKIP() << stage.skip;
    const std::string dump = stage.file("screen.xwd");

    ScriptedApp app(stage.x(), {MRV_PROPERTY_EDITOR_APP}, stage.env());
    ASSERT_TRUE(app.started());
    XwdImage screen;
    const bool taken = TakeWhenShown(app, stage, dump, &screen);
    Report report;
    const bool ready = taken && ParseReport(app.said(), &report);
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(ready) << app.said();

    EXPECT_EQ(report.caption, "Object: Box01");
    EXPECT_EQ(report.nodes, 3);
    EXPECT_EQ(report.buttons, 10);
    EXPECT_EQ(screen.At(report.fieldX, report.fieldY), 0xF9F8B7u); // 249, 248, 183
    EXPECT_TRUE(KeepScreenshot(dump, "property-editor.png",
                               CropOf(RECT{report.left, report.top, report.right, report.bottom})));
}
