// The program itself under Xvfb, with the link modules among its plug-ins,
// in a person's hands (app/shell/tests/ScenarioDriver.h): the Create menu
// makes the link object, its page in the property editor logs into the
// session of the program's own link server, and a stand-in host attaches
// there and copies an object in. The page is kept as
// build/screenshots/hostlink-page.png.
#include "app/shell/tests/ScenarioDriver.h"
#include "hostlink/server/tests/LinkTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

using namespace mrvtest;

namespace
{
constexpr const char* kSettings = "HKEY_CURRENT_USER\\software\\Velmark\\Morvane 4\\Host link";

/// The program's link settings as its registry file keeps them: the port
/// its server listens on.
void WriteLinkSettings(const std::string& registry, int port)
{
    char text[256];
    std::snprintf(text, sizeof text, "; Morvane registry\n\n[%s]\n\"Port\"=dword:%08x\n", kSettings,
                  unsigned(port));
    WriteText(registry, text);
}

/// The session password the program made and kept in its registry file.
std::string KeptPassword(const std::string& registry)
{
    const std::string text = ReadText(registry);
    const std::string entry = "\"Session password\"=sz:\"";
    const size_t at = text.find(entry);
    if (at == std::string::npos)
        return std::string();
    const size_t from = at + entry.size();
    return text.substr(from, text.find('"', from) - from);
}

/// The place of an item among the items of a menu of the menu bar line
/// ("[&Create: 37144:Camera [Light Source: ...] ...]"), -1 when it is not
/// there.
int ItemPlace(const std::string& bar, const std::string& menu, const std::string& item)
{
    size_t at = bar.find("[" + menu + ": ");
    if (at == std::string::npos)
        return -1;
    at += menu.size() + 3;
    int place = 0, depth = 0;
    for (size_t i = at; i < bar.size() && depth >= 0; ++i)
    {
        const bool starts = i == at || bar[i - 1] == ' ';
        if (depth == 0 && starts && bar[i] != '[' && bar[i] != ']')
        {
            // An item of its own is "<id>:<text>"; a word of a text is not.
            const size_t colon = bar.find(':', i);
            const bool own = colon != std::string::npos && colon > i &&
                             bar.find_first_not_of("0123456789", i) == colon;
            if (own && bar.compare(colon + 1, item.size(), item) == 0)
                return place;
            place += own;
        }
        if (depth == 0 && bar[i] == '[')
            ++place;
        depth += bar[i] == '[' ? 1 : bar[i] == ']' ? -1 : 0;
    }
    return -1;
}

/// The enabled states of the page's five buttons, "1" for each enabled
/// one, "?" for one not shown.
std::string Row(const std::map<std::string, MorvaneScenario::Control>& controls)
{
    std::string row;
    for (const char* text : {"Connect to Server", "Disconnect from Server", "Start Server UI",
                             "Start Server", "Stop Server"})
    {
        const auto found = controls.find(text);
        row += found == controls.end() ? '?' : found->second.enabled ? '1' : '0';
    }
    return row;
}

/// Where the page's three groups lie together.
RECT PageArea(const std::map<std::string, MorvaneScenario::Control>& controls)
{
    RECT area{};
    bool first = true;
    for (const char* text : {"Connection", "User Interface", "Server Control"})
        if (const auto found = controls.find(text); found != controls.end())
        {
            const RECT& r = found->second.rect;
            area = first ? r
                         : RECT{std::min(area.left, r.left), std::min(area.top, r.top),
                                std::max(area.right, r.right), std::max(area.bottom, r.bottom)};
            first = false;
        }
    constexpr LONG kMargin = 6;
    return RECT{area.left - kMargin, area.top - kMargin, area.right + kMargin,
                area.bottom + kMargin};
}
} // namespace

TEST(LinkObjectProgram, TheCreateMenuMakesTheLinkObjectWhosePageLogsInForAHost)
{
    const int port = linktest::FreePort();
    MorvaneScenario s(kDisplayScreen, [&](const DisplayStage& stage)
                      { WriteLinkSettings(stage.file("registry"), port); });
    MRV_SCENARIO_OR_SKIP(s);
    ASSERT_TRUE(s.started) << s.app().said();
    const int before = s.objects;

    // 0. The creation bar has the link object's button, with the two links
    // of its bitmap.
    ASSERT_TRUE(s.buttons.count("CreateCommObjectCommand")) << s.lastSaid();
    ASSERT_TRUE(s.take());
    EXPECT_GT(CountColour(s.screen, s.buttons["CreateCommObjectCommand"], 0x4070C0), 10);
    EXPECT_GT(CountColour(s.screen, s.buttons["CreateCommObjectCommand"], 0x40A070), 10);

    // 1. Create, "Communication Object": the link object is made and
    // selected, and the property editor shows its page. Its server runs,
    // and the program is not logged in.
    const int place = ItemPlace(s.menuBar, "&Create", "Communication Object");
    ASSERT_GE(place, 0) << s.menuBar;
    std::string keys = "alt+c";
    for (int i = 0; i < place; ++i)
        keys += " Down";
    ASSERT_TRUE(s.keys(keys + " Return")) << s.failed;
    EXPECT_TRUE(WaitUntil([&] { return s.readViews() && s.objects == before + 1; }))
        << "no link object: " << s.lastSaid();
    std::map<std::string, MorvaneScenario::Control> page;
    EXPECT_TRUE(WaitUntil([&] { return Row(page = s.controls()) == "10001"; })) << Row(page);

    // 2. Connect to Server: the session is made with the password the
    // program keeps for its user, and the program logs in.
    ASSERT_TRUE(page.count("Connect to Server"));
    ASSERT_TRUE(s.click(MorvaneScenario::Middle(page["Connect to Server"].rect)));
    EXPECT_TRUE(WaitUntil([&] { return Row(page = s.controls()) == "01100"; })) << Row(page);
    const std::string password = KeptPassword(s.stage().file("registry"));
    EXPECT_GE(password.size(), 16u);
    // The page of the logged-in program.
    ASSERT_TRUE(s.waitForStill(PageArea(page)));
    EXPECT_TRUE(s.keepArea("hostlink-page.png", PageArea(page)));

    // 3. A host attaches to the session and copies an object of its own,
    // over the frames of the demo project (1 to 4), into the scene.
    linktest::ChildProgram host(MRV_STANDIN_HOST);
    ASSERT_TRUE(host.Started());
    host.Write("port " + std::to_string(port) + "\nsession session\npassword " + password +
               "\nuid lw\ndescribed 10 Null 1 4\ngo\ncopy mv4 Null create\n");
    EXPECT_TRUE(WaitUntil([&] { return s.readViews() && s.objects == before + 2; }))
        << "the host's object did not come: " << s.lastSaid();
    const std::string hostSaid = host.Finish();
    EXPECT_EQ(linktest::LinesOf(hostSaid, "attached").size(), 1u) << hostSaid;
    EXPECT_EQ(linktest::LinesOf(hostSaid, "copied 0").size(), 1u) << hostSaid;

    // 4. File > Exit, and No to saving: the program ends with its server
    // and its link.
    ASSERT_TRUE(s.take());
    const XwdImage beforeExit = s.screen;
    ASSERT_TRUE(s.openFirstMenu());
    const RECT fileMenu{s.client.left, s.client.top, s.client.left + 200, s.client.top + 200};
    ASSERT_TRUE(s.waitForChange(beforeExit, fileMenu, 0.05)) << "the File menu did not open";
    ASSERT_TRUE(s.keys("x")) << s.failed;
    const POINT middle = MorvaneScenario::Middle(s.frame);
    const RECT question{middle.x - 120, middle.y - 40, middle.x + 120, middle.y + 40};
    EXPECT_TRUE(s.waitForChange(beforeExit, question, 0.05)) << "no save question";
    ASSERT_TRUE(s.keys("n")) << s.failed;
    EXPECT_EQ(s.app().finish(), 0u) << s.lastSaid();
}
