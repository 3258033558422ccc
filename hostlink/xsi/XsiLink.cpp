// XSI's link client: sessions, LinkUI, the return codes' texts and the hop
// onto XSI's thread.
#include "hostlink/xsi/XsiLink.h"

#include "hostlink/client/LinkUIStarter.h"
#include "platform/kernel.h"
#include "platform/messages.h"
#include "platform/module.h"

#include <cstdio>
#include <filesystem>

namespace
{
// The one client that the window code reaches through Registered(). The constructor sets it and
// the destructor clears it.
XsiLink* g_registered = nullptr;
/// What the logs show in place of a password.
constexpr const char* kMaskedPassword = "********";
/// The longest message of a refused session.
constexpr std::size_t kMessageBuffer = 256;
/// LinkUI's command line, with its terminating zero.
constexpr std::size_t kCommandLineBuffer = 512;
constexpr std::uint32_t kLinkUIIdleWait = 35000;

// Fills up to four %s of the format; three-part messages leave the last argument unused. Text
// beyond 255 characters is cut off.
std::string Formatted(const char* format, const std::string& a, const std::string& b,
                      const std::string& c, const std::string& d = std::string())
{
    char buffer[kMessageBuffer];
    std::snprintf(buffer, sizeof buffer, format, a.c_str(), b.c_str(), c.c_str(), d.c_str());
    return buffer;
}

/// A test command's line in XSI's log; its result, 0.
long LogTest(const char* command, const char* parameter)
{
    LogHostText((std::string(command) + ". Parameter = " + (parameter ? parameter : "")).c_str(),
                XSI::siInfoMsg);
    return 0;
}

// The desktop window is passed as owner, not XSI's main window, which may not have been found.
int Box(const char* text, UINT type)
{
    return MessageBoxA(GetDesktopWindow(), text, kXsiLinkCaption, type);
}

/// The folder of the module that holds this code.
std::string ModuleFolder()
{
    // Asks for the module by the address of a function in it. A null module would give the path of
    // the running program, not of this library.
    char path[4096] = {};
    GetModuleFileNameA(MrvModuleOfAddress(reinterpret_cast<const void*>(&ModuleFolder)), path,
                       sizeof path);
    return std::filesystem::path(path).parent_path().string();
}
} // namespace

// Must run on XSI's thread, since the thread noted here is the one WriteLog takes for XSI's. If
// the main window is not found the client still works, but ForwardNotification then hands nothing
// over to XSI.
XsiLink::XsiLink() : m_hostThread(GetCurrentThreadId())
{
    g_registered = this;
    hostlink::StartupSockets();
    hostMainWindow = FindHostMainWindow();
    if (!hostMainWindow)
        LogHostText("It's impossible to get XSI window", XSI::siInfoMsg);
}

XsiLink::~XsiLink()
{
    // The module's window went before: no notification waits on this
    // thread any more.
    m_client.Disconnect();
    // A client created later may have registered itself meanwhile, and its entry must stay.
    if (g_registered == this)
        g_registered = nullptr;
}

XsiLink* XsiLink::Registered()
{
    return g_registered;
}

std::string XsiLink::ComputerName() const
{
    return hostlink::MachineName();
}

void XsiLink::WriteLog(const std::string& line) const
{
    // XSI's own log is used on XSI's thread alone; lines from other threads, such as the client's
    // reader, go to the base class's log.
    if (GetCurrentThreadId() == m_hostThread)
        LogHostText(line.c_str(), XSI::siErrorMsg);
    else
        comm::CCommClientItf::WriteLog(line);
}

bool XsiLink::Connected() const
{
    return m_client.State().connected;
}

const char* XsiLink::ReturnCodeText(std::int32_t code)
{
    // Negative codes are shown as the hexadecimal form of an HRESULT: -2147467259 reads as
    // 80004005.
    if (code < 0)
    {
        static char comError[32]; // one buffer, as the texts are read at once
        std::snprintf(comError, sizeof comError, "COM Error: %08x", unsigned(code));
        return comError;
    }
    // Code 0 is no refusal the link explains: only the server's codes
    // have texts.
    return code == comm::kOk ? "Weird error (unknown error code)" : comm::ReturnCodeText(code);
}

// Gives the last call's return code, and its text if asked for; text may be null.
std::int32_t XsiLink::ErrorText(const char** text) const
{
    const std::int32_t code = m_client.State().lastReturnCode;
    if (text)
        *text = ReturnCodeText(code);
    return code;
}

// Called by Go after a refused attach, and decides by the return code. If the session does not
// exist it is created and the attach tried again; a client that is already attached counts as
// success; any other code is logged and fails.
bool XsiLink::AttachAfterRefusal()
{
    const char* text = nullptr;
    const std::int32_t code = ErrorText(&text);
    if (code == comm::kInvalidSessionName || code == comm::kNoAvailableSessions)
    {
        if (!m_client.CreateSession(sessionName, sessionPassword))
        {
            // The failed call has set a new return code, so the text is fetched again; the old one
            // would still name the first refusal.
            ErrorText(&text);
            LogHostText(Formatted("Session creation ('%s', '%s') failed - %s", sessionName,
                                  kMaskedPassword, text)
                            .c_str(),
                        XSI::siErrorMsg);
            return false;
        }
        if (!m_client.AttachClient(sessionName, sessionPassword, uid))
        {
            ErrorText(&text);
            LogHostText(Formatted("Client attaching ('%s', '%s', '%s') failed - %s", sessionName,
                                  kMaskedPassword, uid, text)
                            .c_str(),
                        XSI::siErrorMsg);
            return false;
        }
        LogHostText("Client has been successfully attached", XSI::siInfoMsg);
        Box("Client has been successfully attached", MB_ICONINFORMATION);
        return true;
    }
    if (code == comm::kClientAlreadyAttached)
    {
        // The server counts this client as attached: so does the link.
        LogHostText(text, XSI::siWarningMsg);
        Box(text, MB_OK);
        return true;
    }
    LogHostText(text, XSI::siFatalMsg);
    return false;
}

// Connects if needed and attaches to the session. Returns 0 when attached, also when it was
// before, and 1 on failure. The settings are kept in the members, where AttachAfterRefusal and
// StartLinkUI read them.
long XsiLink::Go(const char* session, const char* password, const char* user, const char* server)
{
    if (m_attached)
    {
        LogHostText("Client is already attached", XSI::siWarningMsg);
        return 0;
    }
    // Null arguments become empty strings.
    sessionName = session ? session : "";
    sessionPassword = password ? password : "";
    uid = user ? user : "";
    serverPath = server ? server : "";
    if (uid.empty())
    {
        LogHostText("Empty UIDs are not allowed", XSI::siInfoMsg);
        return 1;
    }
    // A failed attach leaves the connection open, so a later call goes straight to attaching.
    if (!Connected())
    {
        bool connected = false;
        try
        {
            connected = m_client.Connect(serverPath, hostlink::LinkServerPort());
        }
        catch (const hostlink::CSockException&)
        {
            // A socket error is reported in the same way as a plain refusal to connect.
            connected = false;
        }
        if (!connected)
        {
            LogHostText("Connection to server failed. Server may have not been run yet.",
                        XSI::siErrorMsg);
            Box("Connection to server failed.\n\nServer may have not been run yet.", MB_ICONERROR);
            return 1;
        }
        LogHostText("Connection to server is OK", XSI::siInfoMsg);
    }
    // AttachAfterRefusal reads the return code of this very attach, so no other client call may
    // come between them.
    if (!m_client.AttachClient(sessionName, sessionPassword, uid) && !AttachAfterRefusal())
        return 1;
    // The client's reader has read notifications since the connection
    // opened: one reader a connection.
    m_attached = true;
    return 0;
}

// Runs work on a second thread while this one goes on handling messages, and returns when work is
// done. Plain waiting could lock up: work may wait for the reader thread, while that thread waits
// in SendMessageA for this one.
void XsiLink::WhileServing(const std::function<void()>& work)
{
    auto run = [](LPVOID job) -> DWORD
    {
        (*static_cast<const std::function<void()>*>(job))();
        return 0;
    };
    // The thread gets a pointer to the caller's function object, which stays valid because this
    // method does not return before the thread has ended.
    HANDLE worker =
        CreateThread(nullptr, 0, run, const_cast<std::function<void()>*>(&work), 0, nullptr);
    if (!worker)
    {
        work();
        return;
    }
    // Messages sent to this thread run while it waits.
    while (MsgWaitForMultipleObjects(1, &worker, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0)
    {
        MSG message;
        // Empties the queue before waiting again, since the wait wakes for new input and not for
        // messages already seen.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    CloseHandle(worker);
}

void XsiLink::Logout()
{
    if (!m_attached)
        return;
    // Cleared before the wait, because messages run during it and a second Logout arriving that
    // way must return at once.
    m_attached = false;
    bool detached = false, disconnected = false;
    // Both calls talk to the server, which may still send notifications to this client. Their
    // results are logged afterwards, back on the calling thread.
    WhileServing(
        [&]
        {
            detached = m_client.DetachClient();
            disconnected = m_client.Disconnect();
        });
    if (detached)
        LogHostText("Client is successfully detached", XSI::siInfoMsg);
    else
        LogHostText("Client detachment is failed", XSI::siErrorMsg);
    if (disconnected)
        LogHostText("Disconnection is successful", XSI::siInfoMsg);
    else
        LogHostText("Disconnection failed", XSI::siErrorMsg);
}

// Returns 1 when LinkUI has started and become idle, and 0 otherwise. A LinkUI that started but
// did not become idle in time gives 0 without a message.
long XsiLink::StartLinkUI()
{
    const std::string program = hostlink::LinkUIProgram(ModuleFolder());
    const char* notFound = "'LinkUI.exe' was not found.";
    if (program.empty())
    {
        LogHostText(notFound, XSI::siInfoMsg);
        Box(notFound, MB_ICONWARNING);
        return 0;
    }
    // The session's strings as LinkUI's command line would hold them.
    const std::size_t length =
        program.size() + 2 + sessionName.size() + sessionPassword.size() + serverPath.size() + 3;
    // The terminating zero counts too, so a length of 511 still fits and 512 is refused.
    if (length + 1 > kCommandLineBuffer)
    {
        LogHostText("LinkUI was not started: the session's settings are too long for its "
                    "command line",
                    XSI::siErrorMsg);
        return 0;
    }
    switch (
        hostlink::StartLinkUI(program, sessionName, serverPath, sessionPassword, kLinkUIIdleWait))
    {
    case hostlink::LinkUIStart::kIdle:
        return 1;
    case hostlink::LinkUIStart::kNotIdle:
        return 0;
    case hostlink::LinkUIStart::kNotStarted:
        break;
    }
    LogHostText(notFound, XSI::siInfoMsg);
    Box(notFound, MB_ICONWARNING);
    return 0;
}

long XsiLink::Test1(const char* parameter)
{
    return LogTest("XsiLink::Test1", parameter);
}

long XsiLink::Test2(const char* parameter)
{
    return LogTest("XsiLink::Test2", parameter);
}

long XsiLink::Test3(const char* parameter)
{
    return LogTest("XsiLink::Test3", parameter);
}

bool XsiLink::Dispatch(comm::CByteTransport& request, comm::CByteTransport& reply,
                       std::int32_t code)
{
    return ForwardNotification(request, reply, code);
}

// Carries a notification from the thread that received it to XSI's thread and waits for the
// answer. Without a message window or XSI's main window, or if the message is not taken up, it is
// dispatched right here, where m_inHop is false.
bool XsiLink::ForwardNotification(comm::CByteTransport& request, comm::CByteTransport& reply,
                                  std::int32_t code)
{
    // Read once, as DestroyMessageWindow can set it to null at any moment.
    const HWND window = messageWindow;
    // The record may live on this stack because SendMessageA returns after the window procedure is
    // done with it.
    NotificationRecord record{&request, &reply, false};
    if (window && hostMainWindow)
    {
        const LRESULT answer = SendMessageA(window, kNotificationMessage,
                                            reinterpret_cast<WPARAM>(&record), LPARAM(code));
        // An answer of 0 alone is ambiguous: the handler may have refused, or the window may have
        // gone. The flag tells the two apart.
        if (record.delivered)
            return answer == 1;
    }
    // Nothing reaches XSI: the handlers refuse, so the answer is 1.
    return comm::CCommClientItf::Dispatch(request, reply, code);
}

bool XsiLink::DispatchOnHostThread(NotificationRecord& record, std::int32_t code)
{
    // Set before serving, so that a notification that fails halfway is not dispatched a second
    // time by the sender.
    record.delivered = true;
    // Opens the handlers: those such as OnGetObject and OnGetRenderType succeed while this is
    // true. It is cleared again on failure too, as the catch below lets nothing past.
    m_inHop = true;
    bool served = false;
    try
    {
        served = comm::CCommClientItf::Dispatch(*record.request, *record.reply, code);
    }
    catch (...)
    {
        // The connection failed while the notification was served.
        served = false;
    }
    m_inHop = false;
    return served;
}

bool XsiLink::OnGetRenderType(std::int32_t& renderType)
{
    renderType = kRenderType;
    // The type is filled in either way, but the answer counts as given just during a hop.
    return m_inHop;
}
