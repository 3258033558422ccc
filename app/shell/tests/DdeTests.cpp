// The hidden DDE window of the start-up: it answers the shell's open
// conversation for the application's own atoms only, acknowledges every
// execute string positively without carrying it out, and answers a
// terminate; and the project dialogs start in the project folder and give
// the current folder back.
#include "app/shell/ShellCommand.h"
#include "gui/RegistryManager.h"
#include "gui/dialogs/GPreference.h"
#include "platform/dde.h"
#include "platform/fileapi.h"
#include "platform/globalmem.h"
#include "platform/mfc/afxapp.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
struct Heard
{
    UINT message;
    LPARAM lParam;
};
std::vector<Heard> gHeard;
int gCommands = 0;

class DdeApp : public CWinApp
{
public:
    DdeApp() : CWinApp("DdeTest") {}
    BOOL OnDDECommand(LPSTR) override
    {
        ++gCommands;
        return TRUE;
    }
};

/// The shell's side of the conversation.
class Client : public CWnd
{
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= WM_DDE_FIRST && message <= WM_DDE_LAST)
        {
            gHeard.push_back({message, lParam});
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

void Pump()
{
    MSG m;
    while (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageA(&m);
}
} // namespace

TEST(DdeWindow, AnswersItsOwnConversationAndAcknowledgesEveryCommand)
{
    DdeApp app;
    app.EnableShellOpen();
    CDDEServerWnd server;
    ASSERT_TRUE(server.CreateHidden());
    EXPECT_FALSE(server.IsWindowVisible());
    CString title;
    server.GetWindowText(title);
    EXPECT_STREQ(LPCSTR(title), "MV DDE Server");
    Client client;
    ASSERT_TRUE(
        client.CreateEx(0, nullptr, "client", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr));
    const WPARAM from = WPARAM(client.GetSafeHwnd());

    // Another application's atom, or none: no answer.
    const ATOM other = ::GlobalAddAtomA("someone-else");
    gHeard.clear();
    server.SendMessage(WM_DDE_INITIATE, from, MAKELPARAM(other, app.m_atomSystemTopic));
    server.SendMessage(WM_DDE_INITIATE, from, MAKELPARAM(0, app.m_atomSystemTopic));
    EXPECT_TRUE(gHeard.empty());
    server.SendMessage(WM_DDE_INITIATE, from, MAKELPARAM(app.m_atomApp, app.m_atomSystemTopic));
    ASSERT_EQ(gHeard.size(), 1u);
    EXPECT_EQ(gHeard[0].message, UINT(WM_DDE_ACK));
    EXPECT_EQ(gHeard[0].lParam, LPARAM(MAKELPARAM(app.m_atomApp, app.m_atomSystemTopic)));

    // An execute string: acknowledged positively, not carried out (nothing
    // sets the window's accept flag).
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 64);
    std::strcpy(static_cast<char*>(::GlobalLock(block)), "[open(\"scene.mrv\")]");
    ::GlobalUnlock(block);
    gHeard.clear();
    gCommands = 0;
    server.SendMessage(WM_DDE_EXECUTE, from, PackDDElParam(WM_DDE_EXECUTE, 0, UINT_PTR(block)));
    Pump();
    ASSERT_EQ(gHeard.size(), 1u);
    EXPECT_EQ(gHeard[0].message, UINT(WM_DDE_ACK));
    UINT_PTR status = 0, data = 0;
    ASSERT_TRUE(::UnpackDDElParam(WM_DDE_ACK, gHeard[0].lParam, &status, &data));
    EXPECT_EQ(status, UINT_PTR(DDE_FACK));
    EXPECT_EQ(data, UINT_PTR(block));
    ::FreeDDElParam(WM_DDE_ACK, gHeard[0].lParam);
    ::GlobalFree(block);
    EXPECT_EQ(gCommands, 0);

    gHeard.clear();
    server.SendMessage(WM_DDE_TERMINATE, from, 0);
    Pump();
    ASSERT_EQ(gHeard.size(), 1u);
    EXPECT_EQ(gHeard[0].message, UINT(WM_DDE_TERMINATE));
    ::GlobalDeleteAtom(other);
    server.DestroyWindow();
    client.DestroyWindow();
}

// With nobody to answer, the dialog ends at once: it started in the
// project folder, that folder is written back, and the program's current
// folder is what it was.
TEST(ProjectDialogs, StartInTheProjectFolderAndGiveTheCurrentFolderBack)
{
    mrvtest::ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    char before[MAX_PATH] = {0};
    ASSERT_GT(::GetCurrentDirectoryA(sizeof before, before), 0u);
    RegistryManager::get().Initialize("Velmark", "MorvaneShellTest");
    RegistryManager::get().WriteProfileString(GPreference::AdvancedUserTopic, "Project directory",
                                              folder.path().c_str());
    const BOOL wasUnattended = MrvIsUnattended();
    MrvSetUnattended(TRUE);
    CMRVDocManager manager;
    CString name = "*.mrv";
    EXPECT_FALSE(manager.DoPromptFileName(name, 0, 0, TRUE, nullptr));
    MrvSetUnattended(wasUnattended);
    char after[MAX_PATH] = {0};
    ::GetCurrentDirectoryA(sizeof after, after);
    EXPECT_STREQ(after, before);
    const CString stored = RegistryManager::get().GetProfileString(GPreference::AdvancedUserTopic,
                                                                   "Project directory", "");
    EXPECT_STREQ(LPCSTR(stored), folder.path().c_str());
    RegistryManager::get().WriteProfileString(GPreference::AdvancedUserTopic, nullptr, nullptr);
}
