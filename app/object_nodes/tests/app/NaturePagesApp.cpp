// The rotation page and the blowing-grass page side by side, each drawn
// over its own picture. Once the X screen shows them it answers "READY",
// "PAGE l t r b" for each page's window, "WINDOW l t r b" and "SHOWN";
// "close" ends the program.
#include "app/AppResource.h"
#include "app/object_nodes/nature/NaturePages.h"
#include "app/shader_nodes/SizeDensityPages.h"

#include "gui/application/GWinApp.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"

#include <cstdio>

namespace
{
constexpr int kPageWidth = 250, kPageHeight = 270;

class NaturePagesApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        if (!m_window.CreateEx(0, nullptr, "Nature Pages", WS_POPUP | WS_BORDER | WS_VISIBLE, 40,
                               40, 2 * kPageWidth + 10, kPageHeight, nullptr, nullptr))
            return FALSE;
        m_pMainWnd = &m_window;
        m_pages[0] = RotationPEPage::Make(&m_window);
        m_pages[1] = BlowingGrassPage::Make(&m_window);
        for (int i = 0; i < 2; ++i)
        {
            if (!m_pages[i])
                return FALSE;
            m_pages[i]->SetWindowPos(nullptr, i * (kPageWidth + 10), 0, 0, 0,
                                     SWP_NOSIZE | SWP_NOZORDER);
            m_pages[i]->ShowWindow(SW_SHOW);
        }
        // The grass blows: its wave controls are enabled.
        auto* grass = static_cast<TablePEPage*>(m_pages[1]);
        grass->value_of(IDC_BG_BLOW)->number = 1;
        grass->UpdateData(FALSE);
        grass->apply_enable_rules(PageEnableRule::OnFill);
        new GWinThread(&mrvtest::CloseOnCommand, m_window.m_hWnd);
        return TRUE;
    }

    int ExitInstance() override
    {
        for (PEPage*& page : m_pages)
        {
            if (page)
                page->DestroyWindow();
            delete page;
            page = nullptr;
        }
        m_window.DestroyWindow();
        return GWinApp::ExitInstance();
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (!m_ready && m_pages[1])
        {
            m_ready = true;
            mrvtest::SayReady();
            CRect rect;
            for (PEPage* page : m_pages)
            {
                page->GetWindowRect(&rect);
                std::printf("PAGE %ld %ld %ld %ld\n", long(rect.left), long(rect.top),
                            long(rect.right), long(rect.bottom));
            }
            m_window.GetWindowRect(&rect);
            std::printf("WINDOW %ld %ld %ld %ld\nSHOWN\n", long(rect.left), long(rect.top),
                        long(rect.right), long(rect.bottom));
            std::fflush(stdout);
        }
        return more;
    }

private:
    CWnd m_window;
    PEPage* m_pages[2] = {nullptr, nullptr};
    bool m_ready = false;
};

NaturePagesApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
