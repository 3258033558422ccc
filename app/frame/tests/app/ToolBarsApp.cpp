// The main frame with its bars on a screen of its own: the tool-bar
// manager's "Main", "Object" and creation bars docked, the bottom bar's
// status lines and frame slider. Once shown it announces the frame's client
// ("READY", "VIEW l t r b", "SHOWN"); "float" floats the "Object" bar and
// announces its floating frame; "dialog" opens the Toolbars dialog and
// announces it; "closebox" answers "CLOSEBOX x y", the screen point of the
// floating frame's close box; "menu" waits for a pop-up menu to open (a
// right click the test makes) and answers "MENU l t r b" (its window) and
// "ITEMS a|b|..."; "endmenu" closes it and answers
// "ENDED" once it is gone; "rows" answers the Toolbars
// dialog's bars with their check marks, "ROWS name=1|name=0|..."; "close"
// ends the program.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/ActionCategories.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ToolBarManager.h"
#include "app/frame/ToolBarManagerDlg.h"
#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "gui/toolbars/GToolBar.h"
#include "platform/commctrl.h"
#include "platform/mfc/afxext.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/actions/ContextManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr UINT kFloat = WM_APP + 1;
constexpr UINT kDialog = WM_APP + 2;
constexpr UINT kCloseBox = WM_APP + 3;
constexpr UINT kMenu = WM_APP + 4;
constexpr UINT kEndMenu = WM_APP + 5;
constexpr UINT kRows = WM_APP + 6;

CWnd* FloatingFrame()
{
    GToolBar* bar = GToolBarManager::Get().getToolBar(GString("Object;"));
    return bar ? bar->getDockFrame() : nullptr;
}

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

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
                frame->FloatControlBar(bar, CPoint(700, 560), CBRS_ALIGN_TOP);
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
        if (message == kCloseBox)
        {
            CWnd* floating = FloatingFrame();
            RECT r{};
            if (floating)
                floating->GetWindowRect(&r);
            // The close box is where the frame's hit test says so: its
            // middle.
            RECT box{r.right, r.bottom, r.left, r.top};
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    if (floating->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE)
                    {
                        box.left = std::min(box.left, LONG(x));
                        box.right = std::max(box.right, LONG(x));
                        box.top = std::min(box.top, LONG(y));
                        box.bottom = std::max(box.bottom, LONG(y));
                    }
            if (box.left <= box.right)
            {
                Say("CLOSEBOX " + std::to_string((box.left + box.right) / 2) + " " +
                    std::to_string((box.top + box.bottom) / 2));
                return 0;
            }
            Say("CLOSEBOX none");
            return 0;
        }
        if (message == kMenu)
        {
            m_menus.await(m_hWnd);
            return 0;
        }
        if (m_menus.on_timer(m_hWnd, message, wParam))
            return 0;
        if (message == kEndMenu)
        {
            m_menus.end(m_hWnd);
            return 0;
        }
        if (message == kRows)
        {
            std::string rows;
            GToolBarManagerDlg* dialog = GToolBarManagerDlg::Get();
            HWND list = dialog ? ::GetDlgItem(dialog->m_hWnd, IDC_TBM_TOOLBARS) : nullptr;
            const int count = list ? int(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
            for (int i = 0; i < count; ++i)
            {
                char text[64] = {};
                LVITEMA item{};
                item.iSubItem = 0;
                item.pszText = text;
                item.cchTextMax = sizeof text;
                ::SendMessageA(list, LVM_GETITEMTEXTA, WPARAM(i), LPARAM(&item));
                const UINT state =
                    UINT(::SendMessageA(list, LVM_GETITEMSTATE, WPARAM(i), LVIS_STATEIMAGEMASK));
                rows += std::string(i ? "|" : "") + text + "=" +
                        (((state & LVIS_STATEIMAGEMASK) >> 12) == 2 ? "1" : "0");
            }
            Say("ROWS " + rows);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    mrvtest::PopupMenuWatch m_menus;
};

Commander gCommander;

unsigned ReadCommands(void*)
{
    // The commands and the messages they post to the commander.
    static const std::pair<const char*, UINT> kCommands[] = {
        {"float", kFloat}, {"dialog", kDialog},   {"closebox", kCloseBox},
        {"menu", kMenu},   {"endmenu", kEndMenu}, {"rows", kRows}};
    return mrvtest::ReadCommands(gCommander.frame->m_hWnd,
                                 [](const std::string& line)
                                 {
                                     for (const auto& [word, message] : kCommands)
                                         if (line == word)
                                             ::PostMessageA(gCommander.m_hWnd, message, 0, 0);
                                 });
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

MRV_APPLICATION_MAIN()
