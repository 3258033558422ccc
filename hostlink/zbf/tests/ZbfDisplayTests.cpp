// The composer's settings panel on an X screen: lwsim opens it, its file
// button picks a name and the choice stands on "Series". The screenshot is
// kept as build/screenshots/zbf-composer-panel.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace mrvtest;

/// Whether text is drawn inside the rectangle.
bool HasText(const XwdImage& screen, RECT r)
{
    return CountColour(screen, r, 0x000000) > 0;
}

TEST(ZbfDisplay, TheComposersPanelShowsTheNameBesideItsButtonAndTheType)
{
    DisplayStage stage({.tools = {"xwd"}});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    ScriptedApp app(stage.x(), {LWSIM}, stage.env());
    ASSERT_TRUE(app.started());
    app.say(std::string("load ") + ZBF_MODULE);
    app.say("filter MRV-ZBF-composer");
    app.say("settings panel /renders/plate0001.zbf 2");
    XwdImage screen;
    ASSERT_TRUE(TakeWhenShown(app, stage, stage.file("panel.xwd"), &screen)) << app.said();
    const ReportLines report(app.said(), "panel");
    RECT panel{}, button{}, name{}, info{}, type{}, series{};
    ASSERT_TRUE(report.rect("panel", &panel) && report.rect("control0", &button) &&
                report.rect("caption0", &name) && report.rect("control1", &info) &&
                report.rect("control2", &type) && report.rect("caption2", &series))
        << app.said();
    EXPECT_EQ(name.top, button.top); // the name stands beside its button
    EXPECT_GT(name.left, button.left);
    EXPECT_GT(type.top, button.top);
    for (const RECT& r : {button, name, info, type, series})
        EXPECT_TRUE(HasText(screen, r)) << r.left << "," << r.top;
    EXPECT_TRUE(KeepScreenshot(stage.file("panel.xwd"), "zbf-composer-panel.png", CropOf(panel)));
    app.say("ok");
    EXPECT_EQ(app.close(), 0u) << app.said();
}
} // namespace
