// The main frame with its bars on a screen of its own: the tool-bar
// manager's "Main", "Object" and creation bars docked, the bottom bar's
// status lines and frame slider. Once shown it announces the frame's client
// ("READY", "VIEW l t r b", "SHOWN"); "float" floats the "Object" bar and
// announces its floating frame; "dialog" opens the Toolbars dialog and
// announces it; "close" ends the program.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/ActionCategories.h"
#include "app/shell/MainFrame.h"
#include "app/shell/ToolBarManager.h"
#include "app/shell/ToolBarManagerDlg.h"
#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "gui/toolbars/GToolBar.h"
#include "platform/mfc/afxext.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/actions/ContextManager.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr UINT kFloat = WM_APP + 1;
constexpr UINT kDialog = WM_APP + 2;

/// Runs the test's commands on the GUI thread.
class Commander : public CWnd
{
public:
    CMainFrame* frame = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kFloat)
        {
            GToolBarManager& manager = GToolBarManager::Get();
            if (GToolBar* bar = manager.getToolBar(GString("Object;")))
            {
                frame->FloatControlBar(bar, CPoint(420, 360), CBRS_ALIGN_TOP);
                if (CWnd* floating = bar->getDockFrame())
                    mrvtest::AnnounceView(floating->m_hWnd);
            }
            return 0;
        }
        if (message == kDialog)
        {
            if (GToolBarManagerDlg* dialog = GToolBarManagerDlg::Open(frame))
            {
                dialog->SetWindowPos(nullptr, 120, 140, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
                mrvtest::AnnounceView(dialog->m_hWnd);
            }
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

Commander gCommander;

unsigned ReadCommands(void*)
{
    char line[512];
    while (std::fgets(line, sizeof line, stdin))
    {
        if (std::strncmp(line, "float", 5) == 0)
            ::PostMessageA(gCommander.m_hWnd, kFloat, 0, 0);
        else if (std::strncmp(line, "dialog", 6) == 0)
            ::PostMessageA(gCommander.m_hWnd, kDialog, 0, 0);
        else if (std::strncmp(line, "close", 5) == 0)
        {
            ::PostMessageA(gCommander.frame->m_hWnd, WM_CLOSE, 0, 0);
            return 0;
        }
    }
    return 1;
}

class ToolBarsApp : public mrvtest::ScriptedWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance() || !g_hAppModule)
            return FALSE;
        NamesMapper::Initialize(CString(ActionCategoriesText()));
        NamesMapper::InitializeFromMXM(g_hAppModule, IDS_NAMES_TABLE);
        m_contexts.Init();
        auto* main = new CMainFrame;
        if (!main->LoadFrameAndMenu(IDR_MAINFRAME, IDR_MRVTYPE))
            return FALSE;
        m_pMainWnd = main;
        main->MoveWindow(0, 0, 1000, 700);
        if (!main->CreateToolBars())
            return FALSE;
        main->ShowWindow(SW_SHOW);
        MsgBox::PutInfo("%s", "Ready");
        gCommander.frame = main;
        gCommander.CreateEx(0, nullptr, "Commands", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
        new GWinThread(&ReadCommands, nullptr);
        return TRUE;
    }

    void announce() override { mrvtest::AnnounceView(m_pMainWnd->m_hWnd); }

    int ExitInstance() override
    {
        gCommander.DestroyWindow();
        return ScriptedWinApp::ExitInstance();
    }

private:
    ContextManager m_contexts;
};

ToolBarsApp theApp;
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    return AfxWinMain(argc, argv);
}
