// The variations wizard on the test variator in a window of its own, after
// one step: Initial, Current and eight sample pictures. Once the X screen
// shows it, it answers "READY", "WIZARD l t r b" (the wizard's window) and
// "SHOWN"; "close" ends the program.
#include "app/materials/VariationsWizard.h"
#include "app/materials/tests/WizardTestVariator.h"

#include "gui/application/GWinApp.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"

#include <cstdio>

namespace
{
class VariationsWizardApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        if (!m_window.CreateEx(0, nullptr, "Variations", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                               200, 100, nullptr, nullptr))
            return FALSE;
        m_pMainWnd = &m_window;
        m_wizard = new VariationsWizard(new wizardtest::WizardTestVariator, &m_window);
        if (!m_wizard->Create(&m_window))
            return FALSE;
        m_wizard->SetWindowPos(nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        m_wizard->ShowWindow(SW_SHOW);
        new GWinThread(&mrvtest::CloseOnCommand, m_window.m_hWnd);
        return TRUE;
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (!m_ready && m_wizard && m_wizard->GetSafeHwnd())
        {
            m_ready = true;
            m_wizard->make_step_from(VariationsWizard::kCurrent);
            m_wizard->select_sample(3, false);
            m_wizard->RedrawWindow();
            mrvtest::SayReady();
            mrvtest::SayWindowRect("WIZARD", m_wizard->GetSafeHwnd());
            std::printf("SHOWN\n");
            std::fflush(stdout);
        }
        return more;
    }

private:
    CWnd m_window;
    VariationsWizard* m_wizard = nullptr;
    bool m_ready = false;
};

VariationsWizardApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
