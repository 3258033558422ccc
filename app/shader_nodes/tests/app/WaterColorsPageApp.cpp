// The property editor on the water of a lake with its "Colors" node current,
// beside the 240 x 180 water preview seen from above the lake, a red block
// on it. The surface colour is (230, 200, 60) and the deep colour (20, 40,
// 140). Once the X screen shows it, it answers
// "READY", then "NODE text" (the current node), "GRADIENT l t r b",
// "SURFACE l t r b" and "DEEP l t r b" (the gradient and the two colour
// buttons on the screen), "PREVIEW l t r b" (the preview's view port),
// "WINDOW l t r b" (both windows) and "SHOWN"; "close" ends the program.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/PropertiesEditor.h"
#include "app/editor/tests/app/EditorStage.h"
#include "app/editor/tests/app/NamesTables.h"
#include "app/editor/tests/app/PreviewDocument.h"
#include "app/object_nodes/materials/WaterShaderHandler.h"
#include "app/shader_nodes/WaterShaderPages.h"
#include "app/viewports/ObjectCreationCommands.h"

#include "base/GString.h"
#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/MessagePump.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/document/CScene.h"
#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/meshes/Cube.h"
#include "scene3d/meshes/shader/AbstractLineOnMesh.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/shaders/WaterShader.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <cstdio>

namespace
{
class WaterColorsScene : public CScene
{
    DECLARE_DYNCREATE(WaterColorsScene)
};
IMPLEMENT_DYNCREATE(WaterColorsScene, COleServerDoc)

class WaterColorsPageApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        mrvtest::LoadNamesTables(
            {unsigned(IDS_NAMES_TABLE_SHADER_PAGES), unsigned(IDS_NAMES_TABLE_LIGHT_PAGES)});
        // The preview opens in a frame of the scene's document.
        if (!m_scene.Open(*this, RUNTIME_CLASS(WaterColorsScene), "Water",
                          CRect(310, 10, 620, 300)))
            return FALSE;
        m_pMainWnd = m_scene.frame;
        m_undoBefore = UndoBuffer::Set(&m_undo);
        ObjectSelector::Install(&m_selector);

        WaterShader* water = MakeLake();
        if (!water)
            return FALSE;
        // A red block on the lake for the water to mirror.
        auto* block = new Cube(GBox(Vector3D(-100, -100, 0), Vector3D(200, 0, 0),
                                    Vector3D(0, 200, 0), Vector3D(0, 0, 200)));
        block->attach_shader(new ConstantColorShader(RGB_Color(220, 30, 30)));
        G3D_Object::Scene()->insert(block);
        water->SetWaterSurfaceColor(RGB_Color(230, 200, 60));
        water->SetWaterDeepColor(RGB_Color(20, 40, 140));
        water->SetReflectionIntensity(0.3f);

        if (!m_window.CreateEx(0, nullptr, "Properties", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                               300, 520, nullptr, nullptr))
            return FALSE;
        if (!mrvtest::FillWithEditor(m_window, m_editor))
            return FALSE;
        m_editor.set_new_object(water, false, true);
        auto* root = dynamic_cast<WaterShaderHandler*>(m_editor.get_root_handler());
        GEditorHandlerCollection* children = root ? root->get_subnodes() : nullptr;
        if (!children || children->getCount() != 4)
            return FALSE;
        // The water's node stands under its shore, as in the lake's tree.
        root->set_parent(&m_shoreNode);
        root->OnPePreview();
        m_colours = children->at(3);
        m_editor.make_current(m_colours);
        m_page = dynamic_cast<WaterColors*>(m_editor.get_current_page());
        if (!m_page || !AdjustWaterShadersPreviewHandler::get_preview_window())
            return FALSE;
        AdjustWaterShadersPreviewHandler::get_preview_window()->SetWindowPos(
            nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        new GWinThread(&mrvtest::CloseOnCommand, m_scene.frame->m_hWnd);
        return TRUE;
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (!m_raised && m_page)
        {
            // Once the windows are up and painted.
            m_raised = raise_camera();
            return TRUE;
        }
        if (!m_ready && m_page)
        {
            m_ready = true;
            mrvtest::SayReady();
            std::printf("NODE %s\n", (const char*)m_colours->get_node_text());
            CRect gradient, surface, deep, preview, window, frame;
            m_page->gradient().GetWindowRect(&gradient);
            m_page->surface_button().GetWindowRect(&surface);
            m_page->deep_button().GetWindowRect(&deep);
            WorldViewPort* port =
                AdjustWaterShadersPreviewHandler::get_preview_window()->get_viewport();
            port->GetWindowRect(&preview);
            m_window.GetWindowRect(&window);
            AdjustWaterShadersPreviewHandler::get_preview_window()->GetWindowRect(&frame);
            window.UnionRect(&window, &frame);
            mrvtest::SayRect("GRADIENT", gradient);
            mrvtest::SayRect("SURFACE", surface);
            mrvtest::SayRect("DEEP", deep);
            mrvtest::SayRect("PREVIEW", preview);
            mrvtest::SayRect("WINDOW", window);
            std::printf("SHOWN\n");
            std::fflush(stdout);
        }
        return more;
    }

    int ExitInstance() override
    {
        m_editor.DestroyWindow();
        m_window.DestroyWindow();
        m_undo.flush();
        m_scene.Close();
        UndoBuffer::Set(m_undoBefore);
        ObjectSelector::Install(nullptr);
        return GWinApp::ExitInstance();
    }

private:
    /// The preview's camera raised over the flat water, as the user would
    /// turn it; a change of the page then renders from there.
    bool raise_camera()
    {
        WorldViewPort* port =
            AdjustWaterShadersPreviewHandler::get_preview_window()->get_viewport();
        if (!port)
            return true;
        CameraParameters_Info camera = port->getCameraInfo();
        const Vector3D centre(0, 0, 0);
        camera.position = Vector3D(-700, 0, 450);
        camera.normal = centre - camera.position;
        camera.up = (camera.normal * Vector3D(0, 1, 0)).normalized();
        port->setCameraInfo(camera);
        // The redraws the move asked for run first, so none comes after.
        mrvtest::PumpPendingMessages();
        m_colours->get_data(*m_page);
        return true;
    }

    /// A lake of the creation command; its water, its shore the node's.
    WaterShader* MakeLake()
    {
        if (!(new CreateLakeCommand)->DoCreate(nullptr, nullptr))
            return nullptr;
        G3D_Object* surface = G3D_Object::Scene()->at(0);
        for (long i = 0; surface && i < surface->getCount(); ++i)
            if (auto* shore = g_cast<AbstractLineOnMesh>(surface->at(i)))
            {
                m_shoreNode.set_object(shore);
                auto* flora = g_cast<FloraContents>(shore->get_area()->get_contents(0));
                Shader* material = flora ? flora->get_material() : nullptr;
                for (long k = 0; material && k < material->getCount(); ++k)
                    if (auto* water = g_cast<WaterShader>(material->at(k)))
                        return water;
            }
        return nullptr;
    }

    mrvtest::PreviewDocument m_scene;
    UndoBuffer m_undo;
    UndoBuffer* m_undoBefore = nullptr;
    ObjectSelector m_selector;
    GEditorHandler m_shoreNode;
    CWnd m_window;
    PropertiesEditor m_editor;
    GEditorHandler* m_colours = nullptr;
    WaterColors* m_page = nullptr;
    bool m_raised = false;
    bool m_ready = false;
};

WaterColorsPageApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
