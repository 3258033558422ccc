// Go, IsConnected and Logout against the application's link server: the
// session made when needed, the refusals, and what the log and the boxes
// say.
#include "hostlink/xsi/tests/XsiTestSupport.h"

#include "hostlink/comm/protocol/Payloads.h"

namespace
{
using xsitest::Application;
using xsitest::LoadedXsi;

bool NoLineHolds(const LoadedXsi& xsi, const std::string& text)
{
    for (const xsisim::LogLine& line : xsi.host.LogLines())
        if (line.text.find(text) != std::string::npos)
            return false;
    return true;
}

TEST(XsiLinkSessions, AMissingSessionIsMadeAndTheAttachmentSeenByEveryObject)
{
    LoadedXsi xsi;
    IDispatch* first = xsi.server();
    IDispatch* second = xsi.server();
    ASSERT_TRUE(first && second);
    Application application;
    application.answer({10, 0, 0});
    EXPECT_EQ(xsi.call(first, "Go", {"garden", "secret", "xsi1", ""}), 0);
    ASSERT_TRUE(application.finish());
    ASSERT_EQ(application.requests.size(), 3u);
    EXPECT_EQ(application.requests[0].code, 103);
    EXPECT_EQ(application.requests[1].code, 102);
    EXPECT_EQ(application.requests[2].code, 103);
    comm::CAttachClientRequest attach;
    application.requests[2].messages[0]->ReadObject(attach);
    EXPECT_EQ(attach.session, "garden");
    EXPECT_EQ(attach.uid, "xsi1");
    EXPECT_EQ(attach.application, "SoftImageXSI");
    EXPECT_EQ(attach.version, 20030505);
    EXPECT_TRUE(xsi.logged("Connection to server is OK", 8));
    EXPECT_TRUE(xsi.logged("Client has been successfully attached", 8));
    EXPECT_TRUE(xsi.boxed("Client has been successfully attached", MB_ICONINFORMATION));
    EXPECT_EQ(xsi.call(second, "IsConnected"), 1);
    // Go while attached changes nothing.
    EXPECT_EQ(xsi.call(second, "Go", {"other", "x", "y", ""}), 0);
    EXPECT_TRUE(xsi.logged("Client is already attached", 4));

    application.expect();
    xsi.call(second, "Logout");
    ASSERT_TRUE(application.finish());
    EXPECT_EQ(application.requests.back().code, 104);
    EXPECT_TRUE(application.server.ClientClosedBoth());
    EXPECT_TRUE(xsi.logged("Client is successfully detached", 8));
    EXPECT_TRUE(xsi.logged("Disconnection is successful", 8));
    EXPECT_EQ(xsi.call(first, "IsConnected"), 0);
    EXPECT_TRUE(NoLineHolds(xsi, "secret"));
}

TEST(XsiLinkSessions, ARefusedSecondAttachIsLoggedWithThePasswordMasked)
{
    LoadedXsi xsi;
    IDispatch* server = xsi.server();
    ASSERT_NE(server, nullptr);
    Application application;
    application.answer({16, 0, 17});
    EXPECT_EQ(xsi.call(server, "Go", {"garden", "secret", "xsi1", ""}), 1);
    ASSERT_TRUE(application.finish());
    EXPECT_TRUE(xsi.logged(
        "Client attaching ('garden', '********', 'xsi1') failed - UID already exists", 2));
    EXPECT_EQ(xsi.call(server, "IsConnected"), 0);
    // A refused session creation, over the same connection.
    application.answer({10, 12}, false);
    EXPECT_EQ(xsi.call(server, "Go", {"garden", "secret", "xsi1", ""}), 1);
    ASSERT_TRUE(application.finish());
    EXPECT_TRUE(
        xsi.logged("Session creation ('garden', '********') failed - Duplicate session name", 2));
    // Another refusal ends the Go.
    application.answer({11}, false);
    EXPECT_EQ(xsi.call(server, "Go", {"garden", "secret", "xsi1", ""}), 1);
    ASSERT_TRUE(application.finish());
    EXPECT_TRUE(xsi.logged("Invalid password", 1));
    EXPECT_TRUE(NoLineHolds(xsi, "secret"));
    EXPECT_EQ(xsi.host.CountLogged("Connection to server is OK"), 1);
}

TEST(XsiLinkSessions, AClientTheServerCallsAttachedIsAttachedAndLogsOut)
{
    LoadedXsi xsi;
    IDispatch* server = xsi.server();
    ASSERT_NE(server, nullptr);
    Application application;
    application.answer({13});
    EXPECT_EQ(xsi.call(server, "Go", {"garden", "secret", "xsi1", ""}), 0);
    ASSERT_TRUE(application.finish());
    EXPECT_TRUE(xsi.boxed("Client is already attached", MB_OK));
    EXPECT_TRUE(xsi.logged("Client is already attached", 4));
    EXPECT_EQ(xsi.call(server, "IsConnected"), 1);
    // One reader: a notification gets one answer.
    EXPECT_EQ(application.notify(xsi.host, 107), 0);
    application.expect();
    xsi.call(server, "Logout");
    ASSERT_TRUE(application.finish());
    EXPECT_EQ(application.requests.back().code, 104);
    EXPECT_EQ(xsi.call(server, "IsConnected"), 0);
}

TEST(XsiLinkSessions, LogoutWhenNotAttachedSaysNothingAndNoServerFailsGo)
{
    LoadedXsi xsi;
    IDispatch* server = xsi.server();
    ASSERT_NE(server, nullptr);
    const std::size_t before = xsi.host.LogLines().size();
    xsi.call(server, "Logout");
    EXPECT_EQ(xsi.host.LogLines().size(), before);
    // A port whose server has gone.
    {
        const hostlink::testing::FakeLinkServer gone;
        setenv("MRV_LINK_PORT", std::to_string(gone.Port()).c_str(), 1);
    }
    EXPECT_EQ(xsi.call(server, "Go", {"garden", "secret", "xsi1", ""}), 1);
    unsetenv("MRV_LINK_PORT");
    EXPECT_TRUE(xsi.logged("Connection to server failed. Server may have not been run yet.", 2));
    EXPECT_TRUE(xsi.boxed("Connection to server failed.\n\nServer may have not been run yet.",
                          MB_ICONERROR));
}
} // namespace
