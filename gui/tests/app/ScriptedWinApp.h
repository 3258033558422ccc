// The application of a test program that the display tests drive
// (platform/program/ScriptedApp.h): the first time it is shown it
// announces itself ("READY" in the base) after an idle step, and when it
// ends it says "CLOSED", after the program's own clean-up (a program's
// ExitInstance cleans up, then calls this one's).
#pragma once

#include "gui/application/GWinApp.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"

#include <cstdio>
#include <memory>

namespace mrvtest
{
class ScriptedWinApp : public GWinApp
{
public:
    /// The base's idle step, then the announcement once the program is
    /// shown; another step at once when shown() asked for one.
    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(count);
        m_again = false;
        if (!m_announced && shown())
        {
            m_announced = true;
            announce();
        }
        return more || m_again;
    }
    int ExitInstance() override
    {
        std::printf("CLOSED\n");
        std::fflush(stdout);
        return GWinApp::ExitInstance();
    }

    /// "READY" on a line of its own, flushed.
    static void SayReady()
    {
        mrvtest::SayReady();
        std::fflush(stdout);
    }

protected:
    /// Whether what the program announces is on the screen: its main
    /// window in the base.
    virtual bool shown() { return m_pMainWnd && m_pMainWnd->IsWindowVisible(); }
    /// What the program says once shown: "READY" in the base.
    virtual void announce() { SayReady(); }
    /// From shown(): not yet, but the next idle step comes at once rather
    /// than after the next message.
    void askAgain() { m_again = true; }
    bool announced() const { return m_announced; }

private:
    bool m_announced = false;
    bool m_again = false;
};

/// A program that shows one modeless dialog over its main window: shown
/// once the dialog is, announcing the dialog's view ("VIEW" after
/// "READY"); the dialog goes first as the program ends.
class ScriptedDialogApp : public ScriptedWinApp
{
protected:
    /// Puts the created dialog at (100, 100) of the screen, shows it and
    /// lets "close" end the program.
    void present()
    {
        m_dialog->SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        m_dialog->ShowWindow(SW_SHOW);
        new GWinThread(&CloseOnCommand, m_pMainWnd->m_hWnd);
    }
    bool shown() override { return m_dialog && m_dialog->m_hWnd && m_dialog->IsWindowVisible(); }
    void announce() override { AnnounceView(m_dialog->m_hWnd); }
    int ExitInstance() override
    {
        if (m_dialog && m_dialog->m_hWnd)
            m_dialog->DestroyWindow();
        m_dialog.reset();
        return ScriptedWinApp::ExitInstance();
    }

    std::unique_ptr<CDialog> m_dialog;
};
} // namespace mrvtest
