// standin_linkui: stands in for LinkUI, the link's companion program, which
// cannot run here. Started as "LinkUI <session> <server host>" (without a
// host: the local machine, as an empty server path means), it reads
// the session's password from its standard input, attaches to the session
// as its user interface and writes what it was given to the file that
// MRV_STANDIN_RECORD names: "arguments" and the command line's words, then
// "input" and the password, then "attached" or "refused <code>". The
// server's port is 9966, or MRV_LINK_PORT. The password is never taken from
// the command line, which every user of the machine can read. It then opens
// its window and waits for messages, idle (so its starter's input-idle wait
// ends), and ends when the server lets it go; with MRV_STANDIN_BUSY it never
// waits for messages, so it is never idle, and ends likewise.
#include "hostlink/client/LinkClient.h"
#include "platform/kernel.h"
#include "platform/windows_ui.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace
{
constexpr UINT_PTR kWatchTimer = 1;
constexpr UINT kWatchPeriod = 100;
constexpr const char* kWindowClass = "LinkUIStandIn";
constexpr int kWindowWidth = 320;
constexpr int kWindowHeight = 200;

class LinkUIHandlers : public comm::CCommClientItf
{
public:
    std::string ComputerName() const override { return hostlink::MachineName(); }
    std::string ClientName() const override { return "LinkUI"; }
};
} // namespace

int main(int argc, char** argv)
{
    const char* recordPath = std::getenv("MRV_STANDIN_RECORD");
    std::ofstream record(recordPath ? recordPath : "/dev/null");
    record << "arguments";
    for (int i = 1; i < argc; ++i)
        record << " " << argv[i];
    record << "\n";
    std::string password;
    std::getline(std::cin, password);
    record << "input " << password << "\n";
    if (argc < 2)
    {
        record << "refused usage\n";
        return 2;
    }
    const char* portText = std::getenv("MRV_LINK_PORT");
    const int port = portText ? std::atoi(portText) : comm::kLinkPort;
    LinkUIHandlers handlers;
    hostlink::CLinkClient link(handlers);
    if (!link.Connect(argc > 2 ? argv[2] : "", port) || !link.AttachUI(argv[1], password))
    {
        record << "refused " << link.State().lastReturnCode << std::endl;
        return 1;
    }
    record << "attached" << std::endl;
    if (std::getenv("MRV_STANDIN_BUSY"))
    {
        while (link.Reading())
            Sleep(kWatchPeriod);
        link.Disconnect();
        return 0;
    }
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = kWindowClass;
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, kWindowClass, "LinkUI", WS_OVERLAPPEDWINDOW, 0, 0,
                                  kWindowWidth, kWindowHeight, nullptr, nullptr, nullptr, nullptr);
    SetTimer(nullptr, kWatchTimer, kWatchPeriod, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0)
    {
        if (msg.message == WM_TIMER && !link.Reading())
            break;
        DispatchMessageA(&msg);
    }
    if (window)
        DestroyWindow(window);
    link.Disconnect();
    return 0;
}
