// The property editor on a noise shadow shader with its defaults in a
// window of its own. Once the X screen shows it, it answers "READY", then
// "EDIT id text x y" for each edit of the page (the text shown and the
// screen point of its middle), "CAPTION text" for each caption, "WINDOW l
// t r b" and "SHOWN"; "close" ends the program.
#include "plugins/Umbrine/ShadowPages.h"
#include "plugins/Umbrine/ShadowShader.h"

#include "app/editor/PropertiesEditor.h"
#include "gui/GWinApp.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"

#include <cstdio>

namespace
{
class ShadowPageApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        if (!m_window.CreateEx(0, nullptr, "Properties", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                               300, 520, nullptr, nullptr))
            return FALSE;
        m_pMainWnd = &m_window;
        if (!m_editor.CreateEditorWindow(&m_window))
            return FALSE;
        CRect client;
        m_window.GetClientRect(&client);
        m_editor.SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOZORDER);
        m_editor.ShowWindow(SW_SHOW);
        m_editor.set_new_object(&m_shader, false, true);
        m_page = dynamic_cast<GShadowShaderPage*>(m_editor.get_current_page());
        if (!m_page)
            return FALSE;
        new GWinThread(&mrvtest::CloseOnCommand, m_window.m_hWnd);
        return TRUE;
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (!m_ready && m_page)
        {
            m_ready = true;
            mrvtest::PresentBeforeAnswering();
            std::printf("READY\n");
            for (int id : {1449, 1443, 1450, 1445, 1446, 1447, 1448})
            {
                CWnd* edit = m_page->GetDlgItem(id);
                CString text;
                CRect rect;
                edit->GetWindowText(text);
                edit->GetWindowRect(&rect);
                std::printf("EDIT %d %s %ld %ld\n", id, (const char*)text,
                            long(rect.CenterPoint().x), long(rect.CenterPoint().y));
            }
            for (CWnd* child = m_page->GetWindow(GW_CHILD); child;
                 child = child->GetWindow(GW_HWNDNEXT))
            {
                CString text;
                child->GetWindowText(text);
                const int id = child->GetDlgCtrlID();
                if ((id < 1443 || id > 1450) && !text.IsEmpty())
                    std::printf("CAPTION %s\n", (const char*)text);
            }
            CRect window;
            m_window.GetWindowRect(&window);
            std::printf("WINDOW %ld %ld %ld %ld\nSHOWN\n", long(window.left), long(window.top),
                        long(window.right), long(window.bottom));
            std::fflush(stdout);
        }
        return more;
    }

private:
    ShadowShader m_shader;
    CWnd m_window;
    PropertiesEditor m_editor;
    GShadowShaderPage* m_page = nullptr;
    bool m_ready = false;
};

ShadowPageApp theApp;
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    return AfxWinMain(argc, argv);
}
