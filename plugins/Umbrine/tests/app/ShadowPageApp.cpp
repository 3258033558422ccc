// The property editor on a noise shadow shader with its defaults in a
// window of its own. Once the X screen shows it, it answers "READY", then
// "EDIT id text x y" for each edit of the page (the text shown and the
// screen point of its middle), "CAPTION text" for each caption, "WINDOW l
// t r b" and "SHOWN"; "close" ends the program.
#include "plugins/Umbrine/ShadowPages.h"
#include "plugins/Umbrine/ShadowShader.h"

#include "app/editor/tests/app/EditorStage.h"
#include "gui/application/GWinApp.h"
#include "platform/mfc/afxwin.h"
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
        if (!m_stage.Show(*this, &m_shader, 40, 40, 300, 520))
            return FALSE;
        m_page = dynamic_cast<GShadowShaderPage*>(m_stage.editor.get_current_page());
        return m_page ? TRUE : FALSE;
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (!m_ready && m_page)
        {
            m_ready = true;
            m_stage.BeginAnswer();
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
            m_stage.EndAnswer();
        }
        return more;
    }

private:
    ShadowShader m_shader;
    mrvtest::EditorStage m_stage;
    GShadowShaderPage* m_page = nullptr;
    bool m_ready = false;
};

ShadowPageApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
