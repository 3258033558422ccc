// The property editor on a constant-opacity shader of opacity 40 in a
// window of its own: the opacity page with its ramp over the checker board
// and the sample at 40 %. Once the X screen shows it, it answers "READY",
// then "EDIT text" (the opacity edit), "RAMP x y" and "SAMPLE x y" (the
// screen points of the pictures' top left corners), "WINDOW l t r b" and
// "SHOWN"; "close" ends the program.
#include "app/AppResource.h"
#include "app/editor/PropertiesEditor.h"
#include "app/handlers/OpacityPage.h"

#include "gui/GWinApp.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/shaders/StockShaders.h"

#include <cstdio>

namespace
{
class OpacityPageApp : public GWinApp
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
        m_page = dynamic_cast<ConstantOpacityPEPage*>(m_editor.get_current_page());
        if (!m_page)
            return FALSE;
        new GWinThread(&mrvtest::CloseOnCommand, m_window.m_hWnd);
        return TRUE;
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(count);
        if (!m_ready && m_page)
        {
            m_ready = true;
            mrvtest::PresentBeforeAnswering();
            CRect ramp, sample, window;
            m_page->ramp_view().GetWindowRect(&ramp);
            m_page->sample_view().GetWindowRect(&sample);
            m_window.GetWindowRect(&window);
            CString edit;
            m_page->GetDlgItem(IDC_OPACITY_VALUE)->GetWindowText(edit);
            std::printf("READY\nEDIT %s\nRAMP %ld %ld\nSAMPLE %ld %ld\n", (const char*)edit,
                        long(ramp.left), long(ramp.top), long(sample.left), long(sample.top));
            std::printf("WINDOW %ld %ld %ld %ld\nSHOWN\n", long(window.left), long(window.top),
                        long(window.right), long(window.bottom));
            std::fflush(stdout);
        }
        return more;
    }

private:
    ConstantOpacityShader m_shader{0.4f};
    CWnd m_window;
    PropertiesEditor m_editor;
    ConstantOpacityPEPage* m_page = nullptr;
    bool m_ready = false;
};

OpacityPageApp theApp;
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    return AfxWinMain(argc, argv);
}
