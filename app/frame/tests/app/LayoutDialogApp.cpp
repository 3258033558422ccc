// The layout chooser on a screen of its own, with the "Quad" kind chosen.
// Once shown it answers "READY", then "VIEW l t r b" (the dialog's client
// in screen coordinates) and "SHOWN"; "close" ends the program.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/frame/LayoutDialog.h"
#include "gui/application/GWinApp.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "platform/mfc/afxframe.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"

#include <cstdio>
#include <cstring>

namespace
{

class LayoutDialogApp : public mrvtest::ScriptedWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance() || !g_hAppModule)
            return FALSE;
        auto* main = new CFrameWnd;
        if (!main->Create(nullptr, "Layout", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                          CRect(0, 0, 700, 500)))
            return FALSE;
        m_pMainWnd = main;
        m_dialog.m_layout.kind = LayoutStruct::kQuad;
        if (!m_dialog.Create(g_hAppModule, unsigned(IDD_LAYOUT), main))
            return FALSE;
        m_dialog.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        m_dialog.ShowWindow(SW_SHOW);
        new GWinThread(&mrvtest::CloseOnCommand, main->m_hWnd);
        return TRUE;
    }

    bool shown() override { return m_dialog.m_hWnd && m_dialog.IsWindowVisible(); }
    void announce() override { mrvtest::AnnounceView(m_dialog.m_hWnd); }

    int ExitInstance() override
    {
        if (m_dialog.m_hWnd)
            m_dialog.DestroyWindow();
        return ScriptedWinApp::ExitInstance();
    }

private:
    CLayoutDialog m_dialog;
};

LayoutDialogApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
