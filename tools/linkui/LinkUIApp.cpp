/*
 * Turns the command line into a LinkUIStart and runs the program from it, either as a script over
 * a session or as a log-in followed by the window. The start is kept in LinkUIApp::Start(), which
 * has to be filled before the framework calls InitInstance. InitInstance does all the work, modal
 * dialogs included, and returns FALSE on each path; the result travels in m_exitStatus to
 * ExitInstance. One LinkSession, owned by InitInstance, is lent to the log-in and then to the
 * window.
 */
#include "tools/linkui/LinkUIApp.h"

#include "gui/RegistryManager.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/processes.h"
#include "platform/windows_ui.h"
#include "tools/linkui/LinkUIDialogs.h"
#include "tools/linkui/LinkUIWindow.h"
#include "tools/linkui/session/LinkScript.h"
#include "tools/linkui/session/LinkSession.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace
{
// Also the status when the script file cannot be read.
constexpr int kNotOpened = 1;
constexpr int kNoDisplay = 2;
constexpr unsigned long kErrorBox = 1;

/// Runs the script over the session; the failure to open it is the
/// script's first line.
int RunOver(linkui::LinkSession& session, const LinkUIStart& start, std::istream& script)
{
    // The script is not touched until the session is open, so a failed log-in runs none of its
    // commands.
    const linkui::Outcome opened = session.Open(start.server, start.session, start.password);
    if (!opened.ok)
    {
        std::cout << "failed " << opened.text << "\nstatus 1" << std::endl;
        return kNotOpened;
    }
    std::cout << "ok " << opened.text << std::endl;
    return linkui::RunScript(session, script, std::cout);
}
} // namespace

LinkUIStart ReadStart(int argc, char** argv)
{
    LinkUIStart start;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i)
    {
        const std::string word = argv[i];
        if (word == "--script")
        {
            if (i + 1 >= argc)
            {
                start.error = "--script names no file";
                return start;
            }
            // The next word is taken whatever it looks like, so "-" for standard input passes
            // here.
            start.script = argv[++i];
            start.scripted = true;
        }
        else if (word.rfind("--", 0) == 0)
        {
            start.error = "no option " + word;
            return start;
        }
        else
            words.push_back(word);
    }
    // The words are checked before the password is read, so a wrong command line ends at once and
    // does not wait for input.
    if (words.size() > 2)
    {
        start.error = "too many words (the password comes on standard input)";
        return start;
    }
    if (start.scripted && words.empty())
    {
        start.error = "a script needs the session";
        return start;
    }
    if (!words.empty())
    {
        start.session = words[0];
        start.server = words.size() > 1 ? words[1] : std::string();
        // One line only is taken: what follows it stays in std::cin, where a script named "-"
        // begins. The carriage return of a CRLF line end is not part of the password.
        std::getline(std::cin, start.password);
        if (!start.password.empty() && start.password.back() == '\r')
            start.password.pop_back();
    }
    return start;
}

int RunScripted(const LinkUIStart& start)
{
    linkui::LinkSession session;
    if (start.script == "-")
        return RunOver(session, start, std::cin);
    // The file is opened before the session, so an unreadable script never attaches to the server.
    std::ifstream file(start.script);
    if (!file)
    {
        std::cout << "failed The script " << start.script << " cannot be read\nstatus 1"
                  << std::endl;
        return kNotOpened;
    }
    return RunOver(session, start, file);
}

LinkUIStart& LinkUIApp::Start()
{
    static LinkUIStart start;
    return start;
}

BOOL LinkUIApp::InitInstance()
{
    RegistryManager::get().Initialize("Velmark", "LinkUI");
    SetRegistryKey(RegistryManager::get().GetRegistryKey().c_str());
    GWinApp::InitInstance();
    const LinkUIStart& start = Start();
    if (!MrvStartPresenter())
    {
        if (!start.session.empty())
        {
            // No window here: the commands after the password.
            LinkUIStart scripted = start;
            // ReadStart has already consumed the password line, so std::cin stands at the first
            // command. The change is made in a copy and the shared start stays as read.
            scripted.script = "-";
            m_exitStatus = RunScripted(scripted);
            return FALSE;
        }
        std::fprintf(stderr, "LinkUI: no display for the window; run a script with --script\n");
        m_exitStatus = kNoDisplay;
        return FALSE;
    }
    // One window a session: a LinkUI already running for it comes to the
    // front, and this one ends, idle for its starter.
    if (!start.session.empty() && LinkUIWindow::RaiseRunning(start.session, start.server))
    {
        MrvReportInputIdle();
        return FALSE;
    }
    linkui::LinkSession session;
    bool opened = false;
    if (!start.session.empty())
    {
        // A failure here is not the end: it is shown in a box and the log-in dialog follows, with
        // the same session and server filled in.
        const linkui::Outcome outcome = session.Open(start.server, start.session, start.password);
        opened = outcome.ok;
        if (!opened)
            MsgBox::message_box(outcome.text.c_str(), kErrorBox);
    }
    if (!opened)
    {
        LoginDialog login(session);
        if (!start.session.empty())
        {
            // These replace the remembered values that the dialog's constructor loaded. The
            // password is not carried over and has to be typed again.
            login.m_session = start.session.c_str();
            login.m_host = start.server.empty() ? comm::kLinkAddress : start.server.c_str();
        }
        // The main window points at a local object, so it is reset as soon as the dialog has
        // ended. LoginDialog::OnOK clears it earlier still on success.
        m_pMainWnd = &login;
        const INT_PTR ended = login.DoModal();
        m_pMainWnd = nullptr;
        if (ended == IDABORT) // another LinkUI of the session came to the front
            return FALSE;
        opened = ended == IDOK;
    }
    if (!opened)
    {
        m_exitStatus = kNotOpened;
        return FALSE;
    }
    {
        // The inner scope matters: the window's destructor joins its link thread, so no request is
        // still using the session when it is closed below.
        LinkUIWindow window(session);
        m_pMainWnd = &window;
        window.DoModal();
        m_pMainWnd = nullptr;
    }
    session.Close();
    // The window was the program: no message loop follows.
    return FALSE;
}

int LinkUIApp::ExitInstance()
{
    GWinApp::ExitInstance();
    // The base class's own status is dropped in favour of the one InitInstance left.
    return m_exitStatus;
}
