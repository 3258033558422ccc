// The property editor on a two-colour fog in a window of its own: its page
// over the picture of the fog's two layers. Once the X screen shows it, it
// answers "READY", then "PICTURE l t r b" (the picture control on the
// screen), "WINDOW l t r b" and "SHOWN"; "close" ends the program.
#include "app/AppResource.h"
#include "app/editor/tests/app/EditorStage.h"
#include "app/pages/MaterialPages.h"

#include "gui/application/GWinApp.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"
#include "scene3d/shaders/FogShaders.h"

#include <cstdio>

namespace
{
class TwoColorFogPageApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        if (!m_stage.Show(*this, &m_fog, 40, 40, 300, 520))
            return FALSE;
        m_page = dynamic_cast<TwoColorFogPage*>(m_stage.editor.get_current_page());
        return m_page ? TRUE : FALSE;
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (!m_ready && m_page)
        {
            m_ready = true;
            m_stage.BeginAnswer();
            CRect picture;
            m_page->GetDlgItem(IDC_TWO_FOG_PICTURE)->GetWindowRect(&picture);
            std::printf("PICTURE %ld %ld %ld %ld\n", long(picture.left), long(picture.top),
                        long(picture.right), long(picture.bottom));
            m_stage.EndAnswer();
        }
        return more;
    }

private:
    TwoColorFog m_fog;
    mrvtest::EditorStage m_stage;
    TwoColorFogPage* m_page = nullptr;
    bool m_ready = false;
};

TwoColorFogPageApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
