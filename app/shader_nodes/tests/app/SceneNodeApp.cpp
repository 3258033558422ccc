// The property editor on a scene whose ambient light is (0.2, 0.4, 0.6),
// with the scene node's Ambient node selected, in a window of its own. Once
// the X screen shows it, it answers "READY", then "NODE text" for each
// child of the scene node in order, "EDITS r g b" (the page's three
// numbers), "BUTTON x y" (the screen point of the colour button's centre),
// "WINDOW l t r b" and "SHOWN"; "close" ends the program.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/tests/app/EditorStage.h"
#include "app/object_nodes/SceneHandlers.h"
#include "app/shader_nodes/ColorPages.h"

#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Scene.h"

#include <cstdio>

namespace
{
class SceneNodeApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        mrvtest::LoadNamesTables({IDS_NAMES_TABLE_OBJECT_PAGES});
        m_scene.set_ambient_color(GFColor(0.2f, 0.4f, 0.6f));
        if (!m_stage.Show(*this, &m_scene, 40, 40, 320, 560) || !m_stage.ChooseRootChild(0))
            return FALSE;
        m_page = dynamic_cast<ColorPEPage*>(m_stage.editor.get_current_page());
        return m_page ? TRUE : FALSE;
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (!m_ready && m_page)
        {
            m_ready = true;
            m_stage.BeginAnswer();
            m_stage.PrintRootNodes();
            CString red, green, blue;
            m_page->GetDlgItem(IDC_COLOR_RED)->GetWindowText(red);
            m_page->GetDlgItem(IDC_COLOR_GREEN)->GetWindowText(green);
            m_page->GetDlgItem(IDC_COLOR_BLUE)->GetWindowText(blue);
            std::printf("EDITS %s %s %s\n", (const char*)red, (const char*)green,
                        (const char*)blue);
            CRect button;
            m_page->pick_button().GetWindowRect(&button);
            std::printf("BUTTON %ld %ld\n", long(button.CenterPoint().x),
                        long(button.CenterPoint().y));
            m_stage.EndAnswer();
        }
        return more;
    }

private:
    G3D_Scene m_scene;
    mrvtest::EditorStage m_stage;
    ColorPEPage* m_page = nullptr;
    bool m_ready = false;
};

SceneNodeApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
