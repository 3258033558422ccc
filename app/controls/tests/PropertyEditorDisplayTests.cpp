// The property editor on an Xvfb screen: the program reports its caption,
// its three top-level nodes and its page tool bar, and the X screen shows
// the typed, unapplied value of the numeric field on light yellow. The
// screenshot is kept as build/screenshots/property-editor.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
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

bool ParseReport(const ReportLines& said, Report* r)
{
    said.text("CAPTION", &r->caption);
    said.scan("NODES %ld", &r->nodes);
    said.scan("BUTTONS %d", &r->buttons);
    said.scan("FIELD %d %d", &r->fieldX, &r->fieldY);
    return said.scan("WINDOW %d %d %d %d", &r->left, &r->top, &r->right, &r->bottom);
}
} // namespace

TEST(PropertyEditorDisplay, TheEditorShowsItsTreeToolbarAndAnUnappliedField)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");

    const ShownRun run = ShowAndClose(stage, {MRV_PROPERTY_EDITOR_APP}, dump);
    ASSERT_TRUE(run.started);
    const XwdImage& screen = run.screen;
    Report report;
    const bool ready = run.taken && ParseReport(run.report, &report);
    EXPECT_EQ(run.exitCode, 0u) << run.said;
    ASSERT_TRUE(ready) << run.said;

    EXPECT_EQ(report.caption, "Object: Box01");
    EXPECT_EQ(report.nodes, 3);
    EXPECT_EQ(report.buttons, 10);
    EXPECT_EQ(screen.At(report.fieldX, report.fieldY), 0xF9F8B7u); // 249, 248, 183
    EXPECT_TRUE(KeepScreenshot(dump, "property-editor.png",
                               CropOf(RECT{report.left, report.top, report.right, report.bottom})));
}
