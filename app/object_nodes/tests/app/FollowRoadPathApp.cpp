// The property editor on a camera that follows a road, with the "Path"
// node of its "Follow Road" modifier selected, in a window of its own. Once
// the X screen shows it, it answers "READY", then "NODE depth text" for
// every node of the camera's tree, children after their parent, "CURRENT text",
// "PICTURE 1" when the path page's drawing holds a picture, "WINDOW l t r b"
// and "SHOWN"; "close" ends the program.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/tests/app/EditorStage.h"
#include "app/object_nodes/cameras/CameraModifierHandlers.h"

#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/cameras/CameraModifiers.h"
#include "scene3d/terrain/RoadTemplateLine.h"
#include "scene3d/vegetation/Road.h"

#include <cstdio>

namespace
{
class FollowRoadPathApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        for (unsigned id = IDS_NAMES_TABLE; id <= IDS_NAMES_TABLE_NATURE; ++id)
        {
            GString names;
            if (names.loadString(g_hAppModule, id))
                NamesMapper::Initialize(CString(names.c_str()));
        }
        m_scene = new G3D_Scene;
        G3D_Object::SetScene(m_scene);
        auto* line = new RoadTemplateLine;
        for (double x : {0.0, 20.0, 40.0, 60.0})
            line->insert_last(Vector3D(x, 0, 0));
        m_scene->insert(line);
        auto* road = new Road(line);
        road->set_label("Road01");
        road->set_width(8);
        line->insert(road);
        road->build();
        m_camera->set_label("Camera01");
        m_scene->insert(m_camera);
        auto* follow = new CameraAlongRoadAnimator;
        m_camera->attach_modifier(follow);
        follow->set_road(road);
        follow->m_side_offset = 2;
        follow->m_height = 1.7;
        if (!m_stage.Show(*this, m_camera, 40, 40, 320, 600))
            return FALSE;
        m_path = m_stage.editor.traverse_handlers_tree(
            [](GEditorHandler& h, void*) { return !h.isKindOf("CameraPathAlongRoadHandler"); },
            nullptr);
        if (!m_path)
            return FALSE;
        m_stage.editor.make_current(m_path);
        return m_stage.editor.get_current_page() ? TRUE : FALSE;
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (!m_ready && m_path)
        {
            m_ready = true;
            m_stage.BeginAnswer();
            CTreeCtrl& tree = m_stage.editor.handler_tree();
            m_stage.PrintNodes(m_stage.editor.get_root_handler());
            std::printf("CURRENT %s\n", (const char*)tree.GetItemText(m_path->get_tree_item()));
            auto* picture = dynamic_cast<CStatic*>(CWnd::FromHandlePermanent(
                m_stage.editor.get_current_page()->GetDlgItem(IDC_CPATH_PICTURE)->m_hWnd));
            std::printf("PICTURE %d\n", picture && picture->GetBitmap() ? 1 : 0);
            m_stage.EndAnswer();
        }
        return more;
    }

    /// The scene goes before the program's static lists do.
    int ExitInstance() override
    {
        m_stage.editor.set_new_object(nullptr, false, true);
        G3D_Object::SetScene(nullptr);
        delete m_scene;
        m_scene = nullptr;
        return GWinApp::ExitInstance();
    }

private:
    G3D_Scene* m_scene = nullptr;
    Camera* m_camera = new Camera(Vector3D(0, -10, 3), Vector3D(10, 0, 0), 0, 0.8f, 1.0f, 320, 240);
    mrvtest::EditorStage m_stage;
    GEditorHandler* m_path = nullptr;
    bool m_ready = false;
};

FollowRoadPathApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
