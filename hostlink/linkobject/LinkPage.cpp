// The link object's page and its handler.
#include "hostlink/linkobject/LinkPage.h"
#include "hostlink/linkobject/CommObject.h"
#include "hostlink/linkobject/LinkResource.h"

#include "app/shell/CMrv20App.h"
#include "base/GString.h"
#include "gui/RegistryManager.h"
#include "gui/dialogs/MsgBox.h"
#include "hostlink/client/LinkUIStarter.h"
#include "hostlink/client/SocketTransport.h"
#include "hostlink/server/CommServerModule.h"
#include "platform/fileapi.h"
#include "platform/processes.h"
#include "platform/settings.h"

#include <random>
#include <utility>

// Drives two parties from one page: the application's client pair through CCommMRV and the server
// through CommServerModule. The handler creates the page and calls show_state, which derives the
// buttons from the state of both; afterwards the connect, disconnect, start and stop handlers set
// the buttons themselves. Connecting opens the pair, attaches to the session and, if that is
// refused, creates the session and attaches again. SessionPassword gives the page, the login and
// the companion program the same stored password, and the cause helpers turn socket errors and
// return codes into sentences.
G_IMPLEMENT_META(CommObjectHandler, GEditorHandler, &g_hHostLinkObject)

namespace
{
constexpr const char* kSection = "Host link";
constexpr const char* kPasswordEntry = "Session password";
constexpr std::size_t kPasswordLength = 16;
/// Message-box flags: caption "Error" with the stop icon.
constexpr unsigned long kErrorBox = 1;
/// The pause before a server button comes back.
constexpr DWORD kServerPause = 500;
constexpr int kOn = 1, kOff = 0, kKeep = -1;
/// The dot a hidden password shows for each of its characters (U+00B7).
constexpr char kPasswordDot = char(0xB7);
/// The companion program, and how long it may take to be idle.
constexpr DWORD kLinkUIWait = 35000;
// A variable beside the constant so that SetLinkUIWait can replace it; it is shared by all pages.
DWORD gLinkUIWait = kLinkUIWait;
/// How long the window's thread waits for a connection, and for the whole
/// of each request and its reply.
constexpr DWORD kPageDeadline = 5000;
/// How long Start Server waits for the server thread to try its port.
constexpr DWORD kListenWait = 10000;

bool LoggedIn()
{
    const hostlink::CClientState state = CCommMRV::State();
    // Both are needed: between the steps of OnConnect the pair is open while the client is not yet
    // attached to the session.
    return state.connected && state.attachedAsClient;
}

void Error(const char* text)
{
    MsgBox::message_box(text, kErrorBox);
}

std::string PortText(int port)
{
    return "port " + std::to_string(port);
}

std::string Seconds(DWORD milliseconds)
{
    // Whole seconds only: 5000 gives "5 s" and 1500 gives "1 s".
    return std::to_string(milliseconds / 1000) + " s";
}

/// Why the connections could not be opened, in words.
std::string ConnectionCause(const hostlink::CSockException& e, int port)
{
    switch (e.Error())
    {
    case WSAEACCES:
        return e.what(); // the owner of the port, in words
    case WSAECONNREFUSED:
        return "No link server listens on " + PortText(port) + ".";
    case WSAETIMEDOUT:
        return "The program on " + PortText(port) + " did not take the connection within " +
               Seconds(kPageDeadline) + ".";
    default:
        // Any other error keeps the exception's own text in brackets, so the detail is not lost.
        return "The link server on " + PortText(port) + " could not be reached (" + e.what() + ").";
    }
}

/// Why the last request of the application's pair failed, in words.
std::string RequestCause(const hostlink::CClientState& state, std::int32_t refusal, int port)
{
    // The server's own refusal comes first because it names the reason. kOk and kWeirdError name
    // none, so the state of the socket is asked next: a timeout, then an ended connection, then
    // the general sentence.
    if (refusal != comm::kOk && refusal != comm::kWeirdError)
        return std::string("The session \"") + comm::kApplicationSessionName +
               "\" refused the application: " + comm::ReturnCodeText(refusal) + ".";
    if (state.lastSocketError == WSAETIMEDOUT)
        return "The link server on " + PortText(port) + " did not answer within " +
               Seconds(kPageDeadline) + ".";
    if (!state.reading)
        return "The link server on " + PortText(port) + " ended the connection.";
    return "The link server on " + PortText(port) + " refused the session.";
}

/// A listener that could not be opened, in words.
std::string ListenCause(int error, int port)
{
    std::string why;
    switch (error)
    {
    case WSAEADDRINUSE:
        why = "another program uses it";
        break;
    case WSAEACCES:
        why = "this user may not use it";
        break;
    default:
        why = "socket error " + std::to_string(error);
        break;
    }
    // Zeroed, so the sentence stays well formed even if no path is written into it.
    char settings[MAX_PATH] = {};
    MrvGetSettingsFile(settings, sizeof settings);
    return "The link server could not listen on " + PortText(port) + ": " + why +
           ". Choose another port under \"Port\" in the section \"" + kSection +
           "\" of the settings (" + settings + ").";
}
} // namespace

namespace linkobject
{
std::string SessionPassword()
{
    RegistryManager& settings = RegistryManager::get();
    std::string password = LPCSTR(settings.GetProfileString(kSection, kPasswordEntry, ""));
    if (!password.empty())
        return password;
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    // sizeof counts the terminator, and the upper bound is inclusive. With 62 characters sizeof is
    // 63, so the index runs from 0 to 61 and the terminator is not picked.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    for (std::size_t i = 0; i < kPasswordLength; ++i)
        password += kAlphabet[pick(random)];
    // Stored before it is returned, so later calls give the same password instead of a new one.
    settings.WriteProfileString(kSection, kPasswordEntry, password.c_str());
    return password;
}

bool SetSessionPassword(const std::string& password)
{
    // SessionPassword takes an empty entry as not set and would replace it with a random one on
    // its next call.
    if (password.empty())
        return false;
    RegistryManager::get().WriteProfileString(kSection, kPasswordEntry, password.c_str());
    return true;
}
} // namespace linkobject

using namespace linkobject;

BEGIN_MESSAGE_MAP(CommObjectPage, PEPage)
ON_BN_CLICKED(IDC_COMM_CONNECT, OnConnect)
ON_BN_CLICKED(IDC_COMM_DISCONNECT, OnDisconnect)
ON_BN_CLICKED(IDC_COMM_START_UI, OnStartUI)
ON_BN_CLICKED(IDC_COMM_START_SERVER, OnStartServer)
ON_BN_CLICKED(IDC_COMM_STOP_SERVER, OnStopServer)
ON_BN_CLICKED(IDC_COMM_SHOW_PASSWORD, OnShowPassword)
ON_BN_CLICKED(IDC_COMM_CHANGE_PASSWORD, OnChangePassword)
END_MESSAGE_MAP()

CommObjectPage::CommObjectPage(CWnd* parent) : PEPage(IDD_COMM_OBJECT_PAGE, parent) {}

void CommObjectPage::set_buttons(int connect, int disconnect, int ui, int start, int stop)
{
    const int ids[] = {IDC_COMM_CONNECT, IDC_COMM_DISCONNECT, IDC_COMM_START_UI,
                       IDC_COMM_START_SERVER, IDC_COMM_STOP_SERVER};
    // Runs parallel to ids: both arrays must keep the order of the parameters. A button the dialog
    // does not have is skipped.
    const int states[] = {connect, disconnect, ui, start, stop};
    for (int i = 0; i < 5; ++i)
        if (states[i] != kKeep)
            if (CWnd* button = GetDlgItem(ids[i]))
                button->EnableWindow(states[i] == kOn);
}

void CommObjectPage::show_state()
{
    const bool loggedIn = LoggedIn();
    // While logged in, both server buttons are off, so the server cannot be stopped from here
    // before Disconnect.
    if (loggedIn)
        set_buttons(kOff, kOn, kOn, kOff, kOff);
    else
    {
        const bool started = CommServerModule::ServerStarted();
        // Start and Stop exclude each other by whether the server runs.
        set_buttons(kOn, kOff, kOff, started ? kOff : kOn, started ? kOn : kOff);
    }
    show_session(loggedIn);
}

void CommObjectPage::show_session(bool loggedIn)
{
    SetDlgItemText(IDC_COMM_SESSION_NAME, comm::kApplicationSessionName);
    CWnd* field = GetDlgItem(IDC_COMM_PASSWORD);
    if (!field)
        return;
    // Sets the password character before the text goes in, so a hidden password does not appear in
    // the clear first.
    OnShowPassword();
    field->SetWindowText(SessionPassword().c_str());
    // Read-only still lets the text be selected and shown; Change is turned off together with it.
    field->SendMessage(EM_SETREADONLY, loggedIn ? TRUE : FALSE, 0);
    if (CWnd* change = GetDlgItem(IDC_COMM_CHANGE_PASSWORD))
        change->EnableWindow(!loggedIn);
}

void CommObjectPage::OnShowPassword()
{
    CWnd* field = GetDlgItem(IDC_COMM_PASSWORD);
    if (!field)
        return;
    const bool shown = IsDlgButtonChecked(IDC_COMM_SHOW_PASSWORD) == BST_CHECKED;
    // Zero removes the password character and the text shows as it is. The cast keeps the value at
    // 183 where char is signed; without it the dot would be sign-extended into a huge WPARAM.
    field->SendMessage(EM_SETPASSWORDCHAR,
                       shown ? 0 : WPARAM(static_cast<unsigned char>(kPasswordDot)), 0);
    field->Invalidate();
}

void CommObjectPage::OnChangePassword()
{
    // show_session disables the button while logged in, but the method is public and can be
    // reached without it.
    if (LoggedIn())
        return;
    CString typed;
    GetDlgItemText(IDC_COMM_PASSWORD, typed);
    if (!SetSessionPassword(LPCSTR(typed)))
    {
        GString text;
        text.loadString(g_hHostLinkObject, IDS_COMM_PASSWORD_EMPTY);
        Error(text.c_str());
        // Puts the stored password back, so that the field and the setting agree again.
        SetDlgItemText(IDC_COMM_PASSWORD, SessionPassword().c_str());
    }
}

void CommObjectPage::OnConnect()
{
    const std::string password = SessionPassword();
    // A non-zero port of the server module wins; otherwise the configured port is tried, so a
    // server running outside this module can be reached too.
    const int port =
        CommServerModule::Port() ? CommServerModule::Port() : CommServerModule::Settings().port;
    // Every wait of the window's thread is bounded; a pair the server
    // ended, or one that was refused before, is opened anew.
    hostlink::CLinkClient::Deadlines deadlines;
    deadlines.connect = deadlines.reply = kPageDeadline;
    std::string cause;
    const hostlink::CClientState before = CCommMRV::State();
    try
    {
        // A pair that is connected and still reading is reused. Connect answers false for an
        // unknown host; other failures arrive as exceptions and are put into words in the handler
        // below.
        if ((!before.connected || !before.reading) &&
            !CCommMRV::Connect(kServerHost, port, deadlines))
            cause = std::string("The host ") + kServerHost + " is not known.";
    }
    catch (const hostlink::CSockException& e)
    {
        cause = ConnectionCause(e, port);
    }
    // Captures cause by reference, so it logs whatever text was assigned last. Closing the pair
    // makes the next click begin with a new one, and the buttons stay as they were.
    auto failed = [&](const char* box)
    {
        MsgBox::PutInfo("%s", cause.c_str());
        CCommMRV::Disconnect();
        Error(box);
    };
    if (!cause.empty())
        return failed("Connection failed");
    // A refusal here is not final: the session may not exist yet, in which case it is created with
    // the same password and the attach is repeated.
    if (!CCommMRV::AttachClient(comm::kApplicationSessionName, password))
    {
        const hostlink::CClientState refused = CCommMRV::State();
        // Saved before CreateSession is sent. If that fails as well, the message still gives the
        // answer to the attach.
        const std::int32_t refusal = refused.lastReturnCode;
        // A server that did not answer in time, or ended the connection, is
        // asked nothing more.
        if (refused.lastSocketError != 0 || !refused.reading)
        {
            cause = RequestCause(refused, refusal, port);
            return failed("Connection failed");
        }
        if (!CCommMRV::CreateSession(comm::kApplicationSessionName, password))
        {
            cause = RequestCause(CCommMRV::State(), refusal, port);
            return failed("Connection failed");
        }
        if (!CCommMRV::AttachClient(comm::kApplicationSessionName, password))
        {
            // The session has just been created, so this time the second attach's own return code
            // is reported, not the saved one.
            cause = RequestCause(CCommMRV::State(), CCommMRV::State().lastReturnCode, port);
            return failed("Weird server error");
        }
    }
    MsgBox::PutInfo("Connected to the link server on %s", PortText(port).c_str());
    // The same row that show_state sets for a logged-in page.
    set_buttons(kOff, kOn, kOn, kOff, kOff);
    show_session(true);
}

void CommObjectPage::OnDisconnect()
{
    // A failed logout is reported, but the pair is closed and the page reset all the same.
    if (!CCommMRV::DetachClient())
        Error("Logout failed");
    CCommMRV::Disconnect();
    set_buttons(kOn, kOff, kOff, kKeep, kKeep);
    show_session(false);
    // Blocks the window's thread, so the page handles no clicks during the pause.
    Sleep(kServerPause);
    set_buttons(kKeep, kKeep, kKeep, kKeep, kOn);
}

void CommObjectPage::OnStartUI()
{
    const std::string program = hostlink::LinkUIProgram(CMrv20App::CompanionFolder().c_str());
    // Every result other than kIdle leads to the same message.
    if (hostlink::StartLinkUI(program, comm::kApplicationSessionName, kServerHost,
                              SessionPassword(), gLinkUIWait) != hostlink::LinkUIStart::kIdle)
        MsgBox::message_box("LinkUI not found.", kErrorBox);
}

DWORD CommObjectPage::SetLinkUIWait(DWORD milliseconds)
{
    return std::exchange(gLinkUIWait, milliseconds);
}

void CommObjectPage::OnStartServer()
{
    if (CommServerModule::ServerStarted())
        return;
    // A server thread whose port was taken waits idle; a start while it
    // waits would start nothing.
    if (CommServerModule::ServerThreadWaiting())
        CommServerModule::StopModule();
    if (!CommServerModule::StartModule())
        return;
    // The start is only true when the server listens: a port it could not
    // have leaves Start Server as it was, and says why.
    CommServerModule::WaitUntilTried(kListenWait);
    // The result of the wait is not used: ServerStarted decides, which also covers a wait that ran
    // out before the port was tried.
    if (CommServerModule::ServerStarted())
    {
        MsgBox::PutInfo("The link server listens on %s",
                        PortText(CommServerModule::Port()).c_str());
        set_buttons(kOn, kKeep, kKeep, kOff, kOn);
        return;
    }
    // Names the configured port, because no listener is open whose port could be asked for.
    const std::string cause =
        ListenCause(CommServerModule::ListenError(), CommServerModule::Settings().port);
    MsgBox::PutInfo("%s", cause.c_str());
    Error(cause.c_str());
    set_buttons(kKeep, kKeep, kKeep, kOn, kOff);
}

void CommObjectPage::OnStopServer()
{
    if (!CommServerModule::ServerStarted())
        return;
    // Any attached client blocks the stop, and the server keeps running.
    if (CommServerModule::ClientCount() != 0)
    {
        GString text;
        text.loadString(g_hHostLinkObject, IDS_COMM_CLIENTS_ATTACHED);
        Error(text.c_str());
        return;
    }
    if (!CommServerModule::StopModule())
        return;
    set_buttons(kOff, kOff, kOff, kKeep, kOff);
    Sleep(kServerPause);
    // Only Start Server comes back here. Connect stays off until another handler or show_state
    // turns it on.
    set_buttons(kKeep, kKeep, kKeep, kOn, kKeep);
}

// ---- the handler ----------------------------------------------------------------------------

PEPage* CommObjectHandler::get_editor(CWnd* parent)
{
    auto* page = new CommObjectPage(parent);
    // On failure the page is still owned here and must be deleted; on success it passes to the
    // caller.
    if (!page->Create(g_hHostLinkObject, IDD_COMM_OBJECT_PAGE, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

int CommObjectHandler::get_data(PEPage& page)
{
    // The base is asked only when both casts succeed; otherwise the answer is 0 and no data is
    // taken from the page.
    return dynamic_cast<CommObjectPage*>(&page) && g_cast<CommObject>(get_object()) &&
           GEditorHandler::get_data(page);
}

void CommObjectHandler::set_data(PEPage& page)
{
    auto* link = dynamic_cast<CommObjectPage*>(&page);
    if (link && g_cast<CommObject>(get_object()))
        link->show_state();
    // Runs for any page, also when the casts above fail.
    GEditorHandler::set_data(page);
}
