// The link object module loaded as the application loads it, with its
// classes: the link server module comes with it and listens on the port of
// the settings, and stops when the application exits.
#include "app/shell/CMrv20App.h"
#include "base/GRTTIObject.h"
#include "gui/RegistryManager.h"
#include "hostlink/client/LinkClient.h"
#include "platform/module.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
class SilentClient : public comm::CCommClientItf
{
public:
    std::string ComputerName() const override { return "tester"; }
};

/// A port that nothing listens on now.
int FreePort()
{
    int port = 0;
    closesocket(hostlink::ListenOnLoopback(port, 1));
    return port;
}

TEST(LinkModules, ServeFromTheirLoadToTheApplicationsExit)
{
    const int port = FreePort();
    RegistryManager::get().WriteProfileInt("Host link", "Port", port);
    HMODULE module = LoadLibraryA(mrvtest::InProgramFolder("HostLinkObject.mxm").c_str());
    ASSERT_NE(module, nullptr) << MrvGetLoadError();
    // Its classes came with it, though nothing of its entry names them.
    for (const char* name :
         {"CommObject", "CommObjectCreator", "CreateCommObjectCommand",
          "CreateCommSpotLightCommand", "CommObjectHandler", "CommObjectSelectorItem"})
        EXPECT_NE(GMetaClass::FindByName(name), nullptr) << name;

    SilentClient handlers;
    hostlink::CLinkClient client(handlers);
    bool created = false;
    ASSERT_TRUE(mrvtest::WaitUntil(
        [&]
        {
            try
            {
                created =
                    client.Connect("local_host", port) && client.CreateSession("session", "pw");
            }
            catch (const hostlink::CSockException&)
            {
            }
            return created;
        }));
    CMrv20App::EvokeCallback(GCallBackReason(CMrv20App::app_exiting), nullptr);
    EXPECT_TRUE(mrvtest::WaitUntil([&] { return !client.Reading(); }));
    client.Disconnect();
    FreeLibrary(module);
}
} // namespace
