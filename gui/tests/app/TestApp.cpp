// A small application on the framework: shows its main window, says
// "READY" on stdout, and closes the window when a line "close" arrives on
// stdin (read by a worker thread of the framework); a line "ask" makes that
// worker ask a question, answered "No" and reported with the thread that
// showed it.
#include "gui/GWinApp.h"
#include "gui/MsgBox.h"
#include "gui/RegistryManager.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"

#include <cstdio>
#include <cstring>

namespace
{
class MainWindow : public CWnd
{
public:
    void PostNcDestroy() override { delete this; }
};

DWORD gMainThread = 0;
DWORD gBoxThread = 0;

/// Answers message boxes "No" on the spot, noting the thread that showed it.
int AnswerBox(LPCSTR, LPCSTR, UINT)
{
    gBoxThread = GetCurrentThreadId();
    return IDNO;
}

unsigned ReadCommands(void* parameter)
{
    HWND main = static_cast<HWND>(parameter);
    char line[64];
    while (std::fgets(line, sizeof line, stdin))
        if (std::strncmp(line, "close", 5) == 0)
        {
            ::PostMessageA(main, WM_CLOSE, 0, 0);
            return 0;
        }
        else if (std::strncmp(line, "ask", 3) == 0)
        {
            // A question from this worker while the application is idle.
            gBoxThread = 0;
            MrvSetMessageBoxHook(&AnswerBox);
            unsigned long answer = MsgBox::message_box("Plant the trees?", 0x0303);
            MrvSetMessageBoxHook(nullptr);
            std::printf("ANSWER %lu ON %s\n", answer,
                        gBoxThread == gMainThread ? "MAIN" : "ANOTHER THREAD");
            std::fflush(stdout);
        }
    return 1;
}

class TestApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        RegistryManager::get().Initialize("Velmark", "GuiTestApp");
        gMainThread = GetCurrentThreadId();
        auto* main = new MainWindow;
        if (!main->CreateEx(0, nullptr, "Test application", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                            40, 40, 320, 200, nullptr, nullptr))
            return FALSE;
        m_pMainWnd = main;
        main->UpdateWindow();
        new GWinThread(&ReadCommands, main->m_hWnd);
        return TRUE;
    }

    BOOL OnIdle(LONG count) override
    {
        if (!m_ready && m_pMainWnd && m_pMainWnd->IsWindowVisible())
        {
            m_ready = true;
            std::printf("READY\n");
            std::fflush(stdout);
        }
        return GWinApp::OnIdle(count);
    }

    int ExitInstance() override
    {
        std::printf("CLOSED\n");
        std::fflush(stdout);
        return GWinApp::ExitInstance();
    }

private:
    bool m_ready = false;
};

TestApp theApp;
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    return AfxWinMain(argc, argv);
}
