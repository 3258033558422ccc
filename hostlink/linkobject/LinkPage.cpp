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

#include <random>
#include <utility>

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
DWORD gLinkUIWait = kLinkUIWait;

bool LoggedIn()
{
    const hostlink::CClientState state = CCommMRV::State();
    return state.connected && state.attachedAsClient;
}

void Error(const char* text)
{
    MsgBox::message_box(text, kErrorBox);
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
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    for (std::size_t i = 0; i < kPasswordLength; ++i)
        password += kAlphabet[pick(random)];
    settings.WriteProfileString(kSection, kPasswordEntry, password.c_str());
    return password;
}

bool SetSessionPassword(const std::string& password)
{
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
    const int states[] = {connect, disconnect, ui, start, stop};
    for (int i = 0; i < 5; ++i)
        if (states[i] != kKeep)
            if (CWnd* button = GetDlgItem(ids[i]))
                button->EnableWindow(states[i] == kOn);
}

void CommObjectPage::show_state()
{
    const bool loggedIn = LoggedIn();
    if (loggedIn)
        set_buttons(kOff, kOn, kOn, kOff, kOff);
    else
    {
        const bool started = CommServerModule::ServerStarted();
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
    OnShowPassword();
    field->SetWindowText(SessionPassword().c_str());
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
    field->SendMessage(EM_SETPASSWORDCHAR,
                       shown ? 0 : WPARAM(static_cast<unsigned char>(kPasswordDot)), 0);
    field->Invalidate();
}

void CommObjectPage::OnChangePassword()
{
    if (LoggedIn())
        return;
    CString typed;
    GetDlgItemText(IDC_COMM_PASSWORD, typed);
    if (!SetSessionPassword(LPCSTR(typed)))
    {
        GString text;
        text.loadString(g_hHostLinkObject, IDS_COMM_PASSWORD_EMPTY);
        Error(text.c_str());
        SetDlgItemText(IDC_COMM_PASSWORD, SessionPassword().c_str());
    }
}

void CommObjectPage::OnConnect()
{
    const std::string password = SessionPassword();
    try
    {
        if (!CCommMRV::State().connected)
            CCommMRV::Connect(kServerHost, CommServerModule::Port()
                                               ? CommServerModule::Port()
                                               : CommServerModule::Settings().port);
    }
    catch (const std::exception&)
    {
        // The server is not running.
    }
    if (!CCommMRV::AttachClient(comm::kApplicationSessionName, password))
    {
        if (!CCommMRV::CreateSession(comm::kApplicationSessionName, password))
        {
            Error("Connection failed");
            return;
        }
        if (!CCommMRV::AttachClient(comm::kApplicationSessionName, password))
        {
            Error("Weird server error");
            return;
        }
    }
    set_buttons(kOff, kOn, kOn, kOff, kOff);
    show_session(true);
}

void CommObjectPage::OnDisconnect()
{
    if (!CCommMRV::DetachClient())
        Error("Logout failed");
    CCommMRV::Disconnect();
    set_buttons(kOn, kOff, kOff, kKeep, kKeep);
    show_session(false);
    Sleep(kServerPause);
    set_buttons(kKeep, kKeep, kKeep, kKeep, kOn);
}

void CommObjectPage::OnStartUI()
{
    const std::string program = hostlink::LinkUIProgram(CMrv20App::CompanionFolder().c_str());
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
    if (CommServerModule::StartModule())
        set_buttons(kOn, kKeep, kKeep, kOff, kOn);
}

void CommObjectPage::OnStopServer()
{
    if (!CommServerModule::ServerStarted())
        return;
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
    set_buttons(kKeep, kKeep, kKeep, kOn, kKeep);
}

// ---- the handler ----------------------------------------------------------------------------

PEPage* CommObjectHandler::get_editor(CWnd* parent)
{
    auto* page = new CommObjectPage(parent);
    if (!page->Create(g_hHostLinkObject, IDD_COMM_OBJECT_PAGE, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

int CommObjectHandler::get_data(PEPage& page)
{
    return dynamic_cast<CommObjectPage*>(&page) && g_cast<CommObject>(get_object()) &&
           GEditorHandler::get_data(page);
}

void CommObjectHandler::set_data(PEPage& page)
{
    auto* link = dynamic_cast<CommObjectPage*>(&page);
    if (link && g_cast<CommObject>(get_object()))
        link->show_state();
    GEditorHandler::set_data(page);
}
