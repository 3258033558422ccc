// The property editor on a constant-opacity shader of opacity 40 in a
// window of its own: the opacity page with its ramp over the checker board
// and the sample at 40 %. Once the X screen shows it, it answers "READY",
// then "EDIT text" (the opacity edit), "RAMP x y" and "SAMPLE x y" (the
// screen points of the pictures' top left corners), "WINDOW l t r b" and
// "SHOWN"; "close" ends the program.
#include "app/AppResource.h"
#include "app/editor/tests/app/EditorStage.h"
#include "app/shader_nodes/OpacityPage.h"

#include "gui/application/GWinApp.h"
#include "platform/mfc/afxwin.h"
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
        if (!m_stage.Show(*this, &m_shader, 40, 40, 300, 520))
            return FALSE;
        m_page = dynamic_cast<ConstantOpacityPEPage*>(m_stage.editor.get_current_page());
        return m_page ? TRUE : FALSE;
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (!m_ready && m_page)
        {
            m_ready = true;
            m_stage.BeginAnswer();
            CRect ramp, sample;
            m_page->ramp_view().GetWindowRect(&ramp);
            m_page->sample_view().GetWindowRect(&sample);
            CString edit;
            m_page->GetDlgItem(IDC_OPACITY_VALUE)->GetWindowText(edit);
            std::printf("EDIT %s\nRAMP %ld %ld\nSAMPLE %ld %ld\n", (const char*)edit,
                        long(ramp.left), long(ramp.top), long(sample.left), long(sample.top));
            m_stage.EndAnswer();
        }
        return more;
    }

private:
    ConstantOpacityShader m_shader{0.4f};
    mrvtest::EditorStage m_stage;
    ConstantOpacityPEPage* m_page = nullptr;
    bool m_ready = false;
};

OpacityPageApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
