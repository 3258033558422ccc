// A script's generated pages on an Xvfb screen: the property editor shows
// the header's FLOAT page with its RGB_COLOR page below it and the
// multiple-choice LIST page, which is current with the default's options
// selected. The screenshot is kept as build/screenshots/growscript-pages.png.
// The script handler's own page is kept as growscript-script-page.png.
#include "platform/program/DisplayStage.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
struct ScriptPagesSaid
{
    std::vector<std::string> nodes, pages, chosen, buttons;
    RECT window{};
};

bool ParseScriptPagesSaid(const std::string& said, ScriptPagesSaid* r)
{
    const size_t at = said.find("READY\n");
    if (at == std::string::npos)
        return false;
    std::istringstream lines(said.substr(at + 6));
    std::string line;
    while (std::getline(lines, line))
    {
        int l, t, rr, b;
        for (auto [prefix, list] :
             {std::pair{"NODE ", &r->nodes}, std::pair{"PAGE ", &r->pages},
              std::pair{"CHOSEN ", &r->chosen}, std::pair{"BUTTON ", &r->buttons}})
            if (line.rfind(prefix, 0) == 0)
                list->push_back(line.substr(std::string(prefix).size()));
        if (std::sscanf(line.c_str(), "WINDOW %d %d %d %d", &l, &t, &rr, &b) == 4)
        {
            r->window = RECT{l, t, rr, b};
            return true;
        }
    }
    return false;
}
} // namespace

TEST(ScriptPagesDisplay, TheHeadersPagesFormATreeAndTheListShowsItsChoice)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        GTEST_SKIP() << stage.skip;
    const std::string dump = stage.file("screen.xwd");
    ScriptedApp app(stage.x(), {MRV_GROWSCRIPT_PAGES_APP}, stage.env());
    ASSERT_TRUE(app.started());
    XwdImage screen;
    const bool taken = TakeWhenShown(app, stage, dump, &screen);
    ScriptPagesSaid r;
    const bool ready = taken && ParseScriptPagesSaid(app.said(), &r);
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(ready) << app.said();
    EXPECT_EQ(r.nodes, (std::vector<std::string>{"Height", "Leaves"})) << app.said();
    EXPECT_EQ(r.pages, (std::vector<std::string>{"Bark colour"})) << app.said();
    EXPECT_EQ(r.chosen, (std::vector<std::string>{"Oak", "Birch"})) << app.said();
    EXPECT_TRUE(KeepScreenshot(dump, "growscript-pages.png", CropOf(r.window)));
}

TEST(ScriptPagesDisplay, TheScriptsOwnPageOffersRunAndEdit)
{
    DisplayStage stage({.screen = "1024x768x24"});
    if (!stage.skip.empty())
        GTEST_SKIP() << stage.skip;
    const std::string dump = stage.file("screen.xwd");
    ScriptedApp app(stage.x(), {MRV_GROWSCRIPT_PAGES_APP, "script-page"}, stage.env());
    ASSERT_TRUE(app.started());
    XwdImage screen;
    const bool taken = TakeWhenShown(app, stage, dump, &screen);
    ScriptPagesSaid r;
    const bool ready = taken && ParseScriptPagesSaid(app.said(), &r);
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_TRUE(ready) << app.said();
    EXPECT_EQ(r.buttons, (std::vector<std::string>{"Run L-System", "Edit L-System"})) << app.said();
    EXPECT_TRUE(KeepScreenshot(dump, "growscript-script-page.png", CropOf(r.window)));
}
