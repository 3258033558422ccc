// The hop: notifications read on the client's reader are served on XSI's
// thread through the hidden window, and refused without touching XSI when
// XSI's main window or the hidden window is missing.
#include "hostlink/xsi/tests/XsiTestSupport.h"

#include "hostlink/comm/protocol/Payloads.h"
#include "hostlink/xsi/XsiLink.h"

namespace
{
using xsitest::Application;
using xsitest::Attach;
using xsitest::LoadedXsi;

std::vector<std::pair<int, std::string>> Listed(const comm::CSceneObjectNode& node)
{
    std::vector<std::pair<int, std::string>> listed;
    for (const comm::CSceneObjectNode& child : node.children)
        listed.emplace_back(child.desc.Type(), child.desc.Name());
    return listed;
}

TEST(XsiLinkHop, NotificationsRunOnXsisThreadAndReadingGoesOnAfterAFailure)
{
    LoadedXsi xsi;
    xsi.host.Add(L"polymsh", L"Tree-2-");
    IDispatch* server = xsi.server();
    ASSERT_NE(server, nullptr);
    Application application;
    ASSERT_TRUE(Attach(xsi, server, application));
    comm::CReceivedMessages answer;
    ASSERT_EQ(application.notify(xsi.host, 107, {}, &answer), 0);
    comm::CObjectList list;
    ASSERT_EQ(answer.size(), 1u);
    answer[0]->ReadObject(list);
    EXPECT_EQ(Listed(list.root), (std::vector<std::pair<int, std::string>>{{7, "Tree[2]"}}));
    EXPECT_EQ(xsi.host.CallsOffHostThread(), 0);
    EXPECT_EQ(xsi.host.CallThreads(), std::vector<DWORD>{xsi.host.HostThread()});

    // 114 gets no answer; 115 answers render type 1.
    ASSERT_TRUE(application.server.Notify(114));
    comm::CReceivedMessages renderType;
    ASSERT_EQ(application.notify(xsi.host, 115, {}, &renderType), 0);
    comm::CRenderTypeAnswer type;
    ASSERT_EQ(renderType.size(), 1u);
    renderType[0]->ReadObject(type);
    EXPECT_EQ(type.renderType, 1);
    // A request that does not read as its record fails on XSI's thread,
    // and the next one is served.
    comm::CRenderTypeAnswer notANameList;
    notANameList.renderType = 1 << 30;
    EXPECT_EQ(application.notify(xsi.host, 110, {notANameList}), 1);
    // A removal that names nothing in the scene fails.
    comm::CNameList name{"Tree[3]"};
    EXPECT_EQ(application.notify(xsi.host, 110, {name}), 1);
    EXPECT_EQ(application.notify(xsi.host, 107), 0);
    EXPECT_EQ(xsi.host.CallsOffHostThread(), 0);

    // A code the link does not know: the window answers 0 and the reader
    // lets the connections go.
    ASSERT_TRUE(application.server.Notify(999));
    auto closed =
        std::async(std::launch::async, [&] { return application.server.ClientClosedBoth(); });
    xsi.host.Serve(
        xsitest::kBound,
        [&] { return closed.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    EXPECT_TRUE(closed.get());
}

TEST(XsiLinkHop, WithoutXsisMainWindowNotificationsAreAnswered1WithoutTouchingXsi)
{
    for (xsisim::MainWindow window :
         {xsisim::MainWindow::kInvisible, xsisim::MainWindow::kOwned, xsisim::MainWindow::kMissing})
    {
        SCOPED_TRACE(int(window));
        LoadedXsi xsi(window);
        xsi.host.Add(L"polymsh", L"ball");
        IDispatch* server = xsi.server();
        ASSERT_NE(server, nullptr);
        EXPECT_EQ(xsi.host.CountLogged("It's impossible to get XSI window"), 1);
        Application application;
        ASSERT_TRUE(Attach(xsi, server, application));
        const int before = xsi.host.CallsOffHostThread();
        EXPECT_EQ(application.notify(xsi.host, 107), 1);
        EXPECT_EQ(application.notify(xsi.host, 115), 1);
        EXPECT_EQ(application.notify(xsi.host, 107), 1);
        EXPECT_EQ(xsi.host.CallsOffHostThread(), before);
        application.expect();
        xsi.call(server, "Logout");
        EXPECT_TRUE(application.finish());
        EXPECT_EQ(xsi.host.CountLogged("It's impossible to get XSI window"), 1);
    }
}

TEST(XsiLinkHop, ATitleWithTheTextAfterASceneNameIsXsisAndOthersAreNot)
{
    const std::pair<const char*, bool> titles[] = {
        {"SOFTIMAGE\xAE | XSI\xAE", true},
        {"Forest.scn [modified] - SOFTIMAGE\xAE | XSI\xAE 4.2", true},
        {"SOFTIMAGE | XSI", false},
        {"Notepad", false},
    };
    for (const auto& [title, found] : titles)
    {
        xsisim::Host host(xsisim::MainWindow::kVisible, title);
        EXPECT_EQ(FindHostMainWindow() == host.Window(), found) << title;
    }
    // The desktop's program manager is never XSI, whatever its title.
    xsisim::Host host(xsisim::MainWindow::kMissing);
    WNDCLASSA desktop{};
    desktop.lpfnWndProc = DefWindowProcA;
    desktop.lpszClassName = "PROGMAN";
    RegisterClassA(&desktop);
    HWND manager = CreateWindowExA(0, "PROGMAN", "Program Manager - SOFTIMAGE\xAE | XSI\xAE",
                                   WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                   nullptr, nullptr, nullptr);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(FindHostMainWindow(), nullptr);
    DestroyWindow(manager);
    UnregisterClassA("PROGMAN", nullptr);
}

TEST(XsiLinkHop, AModuleThatStaysLoadedKeepsCarryingNotifications)
{
    LoadedXsi xsi;
    IDispatch* server = xsi.server();
    ASSERT_NE(server, nullptr);
    Application application;
    ASSERT_TRUE(Attach(xsi, server, application));
    xsi.host.FreeUnusedModules(); // answered "not now": the object lives
    EXPECT_EQ(application.notify(xsi.host, 107), 0);
    application.expect();
    xsi.call(server, "Logout");
    EXPECT_TRUE(application.finish());
}
} // namespace
