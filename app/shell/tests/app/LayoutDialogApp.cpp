// The layout chooser on a screen of its own, with the "Quad" kind chosen.
// Once shown it answers "READY", then "VIEW l t r b" (the dialog's client
// in screen coordinates) and "SHOWN"; "close" ends the program.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/shell/LayoutDialog.h"
#include "gui/GWinApp.h"
#include "platform/mfc/afxframe.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"

#include <cstdio>
#include <cstring>

namespace
{

class LayoutDialogApp : public GWinApp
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

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(count);
        if (!m_ready && m_dialog.m_hWnd && m_dialog.IsWindowVisible())
        {
            m_ready = true;
            mrvtest::AnnounceView(m_dialog.m_hWnd);
        }
        return more;
    }

    int ExitInstance() override
    {
        if (m_dialog.m_hWnd)
            m_dialog.DestroyWindow();
        std::printf("CLOSED\n");
        std::fflush(stdout);
        return GWinApp::ExitInstance();
    }

private:
    CLayoutDialog m_dialog;
    bool m_ready = false;
};

LayoutDialogApp theApp;
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    return AfxWinMain(argc, argv);
}
