// The property editor on a river between two shores in a scene of its own,
// the node of the handler class named on the command line current, in a
// window of its own. Once the X screen shows it, it answers "READY", then
// "NODE depth text" for every node of the tree depth first, "EDIT id text"
// for every edit of the page, "WINDOW l t r b" and "SHOWN"; "close" ends
// the program.
#include "plugins/Vevuz/RiverPages.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/VevuzModule.h"

#include "plugins/Vevuz/tests/app/RiverPageScene.h"

#include "app/AppModule.h"
#include "app/editor/tests/app/EditorStage.h"
#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"

#include <cstdio>
#include <cstring>

namespace
{
class RiverPageApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        riverpageapp::OpenScene(m_scene);
        m_river = new RiverSurface;
        m_scene.insert(m_river);
        ProjectableBrokenLine3D* left = riverpageapp::Shore(0, "Left bank");
        ProjectableBrokenLine3D* right = riverpageapp::Shore(-100, "Right bank");
        m_scene.insert(left);
        m_scene.insert(right);
        m_river->set_left_shore(left);
        m_river->set_right_shore(right);
        m_river->AssignSplines(0);
        m_river->AssignSplines(1);
        if (!m_stage.Show(*this, m_river, 40, 8, 340, 756))
            return FALSE;
        if (!m_stage.ChooseNode(m_lpCmdLine && *m_lpCmdLine ? m_lpCmdLine : "StreamcourseHandler"))
            return FALSE;
        m_root = m_stage.editor.get_root_handler();
        riverpageapp::ExpandAll(m_stage, m_root);
        m_page = m_stage.editor.get_current_page();
        return m_page ? TRUE : FALSE;
    }

    int ExitInstance() override
    {
        m_stage.editor.DestroyWindow();
        G3D_Object::SetScene(nullptr);
        return GWinApp::ExitInstance();
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (!m_ready && m_page)
        {
            m_ready = true;
            m_stage.BeginAnswer();
            m_stage.PrintNodes(m_root);
            m_stage.PrintPageTexts();
            m_stage.EndAnswer();
        }
        return more;
    }

private:
    G3D_Scene m_scene;
    RiverSurface* m_river = nullptr;
    GEditorHandler* m_root = nullptr;
    mrvtest::EditorStage m_stage;
    PEPage* m_page = nullptr;
    bool m_ready = false;
};

RiverPageApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
