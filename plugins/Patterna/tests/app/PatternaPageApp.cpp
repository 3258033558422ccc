// The property editor on a Patterna shader's page, in a window of its own.
// "ripples": the "Ocean Ripples" of a lake's water with its page, beside
// the 240 x 180 water preview of the lake; "cracks": a planar cracks
// texture with its page. Once the X screen shows it, it answers "READY",
// then "NODE text" (the current node), "EDIT id text" for each edit and
// "CAPTION text" for each other text of the page, "PREVIEW l t r b" (the
// preview's view port, ripples only), "WINDOW l t r b" (every window shown)
// and "SHOWN"; "close" ends the program.
#include "plugins/Patterna/PatternaModule.h"
#include "plugins/Patterna/PlanarCracks.h"
#include "plugins/Patterna/RipplesPages.h"
#include "plugins/Patterna/SharpRipples.h"

#include "app/editor/PropertiesEditor.h"
#include "app/editor/tests/app/EditorStage.h"
#include "app/editor/tests/app/PreviewDocument.h"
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
#include "scene3d/meshes/shader/AbstractLineOnMesh.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cstdio>
#include <cstring>

namespace
{
class PatternaPageScene : public CScene
{
    DECLARE_DYNCREATE(PatternaPageScene)
};
IMPLEMENT_DYNCREATE(PatternaPageScene, COleServerDoc)

/// The water preview opened as "Preview" opens it, without playing.
struct PatternaPreviewOpener : AdjustWaterShadersPreviewHandler
{
    using AdjustWaterShadersPreviewHandler::preview;
};

class PatternaPageApp : public GWinApp
{
public:
    bool ripples = false;

    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        NamesMapper::InitializeFromMXM(g_hPatternaModule, 64500);
        if (!m_scene.Open(*this, RUNTIME_CLASS(PatternaPageScene), "Water",
                          CRect(330, 10, 640, 300), ripples))
            return FALSE;
        m_pMainWnd = m_scene.frame;
        m_undoBefore = UndoBuffer::Set(&m_undo);
        ObjectSelector::Install(&m_selector);

        GObject* shown = ripples ? static_cast<GObject*>(make_lake()) : &m_cracks;
        if (!shown)
            return FALSE;
        if (!m_window.CreateEx(0, nullptr, "Properties", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                               310, 560, nullptr, nullptr))
            return FALSE;
        if (!mrvtest::FillWithEditor(m_window, m_editor))
            return FALSE;
        m_editor.set_new_object(shown, false, true);
        m_node = m_editor.get_root_handler();
        if (!m_node)
            return FALSE;
        m_editor.make_current(m_node);
        m_page = m_editor.get_current_page();
        if (!m_page)
            return FALSE;
        if (ripples)
        {
            m_opener.set_parent(&m_shoreNode);
            m_opener.preview(true);
            GProjection* preview = AdjustWaterShadersPreviewHandler::get_preview_window();
            if (!preview)
                return FALSE;
            preview->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
        new GWinThread(&mrvtest::CloseOnCommand, m_scene.frame->m_hWnd);
        return TRUE;
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (ripples && !m_raised && m_page)
        {
            // Once the windows are up and painted.
            m_raised = true;
            raise_camera();
            return TRUE;
        }
        if (!m_ready && m_page)
        {
            m_ready = true;
            mrvtest::PumpPendingMessages();
            mrvtest::SayReady();
            std::printf("NODE %s\n", (const char*)m_node->get_node_text());
            for (CWnd* child = m_page->GetWindow(GW_CHILD); child;
                 child = child->GetWindow(GW_HWNDNEXT))
            {
                CString text;
                child->GetWindowText(text);
                char kind[32] = {0};
                ::GetClassNameA(child->m_hWnd, kind, sizeof kind);
                if (std::strcmp(kind, "Edit") == 0 || std::strcmp(kind, "EDIT") == 0)
                    std::printf("EDIT %d %s\n", child->GetDlgCtrlID(), (const char*)text);
                else if (!text.IsEmpty())
                    std::printf("CAPTION %s\n", (const char*)text);
            }
            CRect window;
            m_window.GetWindowRect(&window);
            if (GProjection* preview = AdjustWaterShadersPreviewHandler::get_preview_window())
            {
                CRect frame, port;
                m_scene.frame->GetWindowRect(&frame);
                preview->get_viewport()->GetWindowRect(&port);
                mrvtest::SayRect("PREVIEW", port);
                window.UnionRect(&window, &frame);
            }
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
    /// turn it; a stored page then renders from there.
    void raise_camera()
    {
        GProjection* preview = AdjustWaterShadersPreviewHandler::get_preview_window();
        WorldViewPort* port = preview ? preview->get_viewport() : nullptr;
        if (!port)
            return;
        CameraParameters_Info camera = port->getCameraInfo();
        const Vector3D centre(0, 0, 0);
        camera.position = Vector3D(-700, 0, 450);
        camera.normal = centre - camera.position;
        camera.up = (camera.normal * Vector3D(0, 1, 0)).normalized();
        port->setCameraInfo(camera);
        mrvtest::PumpPendingMessages();
        m_node->get_data(*m_page);
    }

    /// A lake of the creation command with ocean ripples in its water's
    /// material; its shore the preview's node.
    SharpRipplesShader* make_lake()
    {
        if (!(new CreateLakeCommand)->DoCreate(nullptr, nullptr))
            return nullptr;
        G3D_Object* surface = G3D_Object::Scene()->at(0);
        for (long i = 0; surface && i < surface->getCount(); ++i)
            if (auto* shore = g_cast<AbstractLineOnMesh>(surface->at(i)))
            {
                m_shoreNode.set_object(shore);
                auto* flora = g_cast<FloraContents>(shore->get_area()->get_contents(0));
                if (Shader* material = flora ? flora->get_material() : nullptr)
                {
                    auto* ripples = new SharpRipplesShader;
                    material->insert(ripples);
                    return ripples;
                }
            }
        return nullptr;
    }

    mrvtest::PreviewDocument m_scene;
    UndoBuffer m_undo;
    UndoBuffer* m_undoBefore = nullptr;
    ObjectSelector m_selector;
    PlanarCracksTexture m_cracks;
    GEditorHandler m_shoreNode;
    PatternaPreviewOpener m_opener;
    CWnd m_window;
    PropertiesEditor m_editor;
    GEditorHandler* m_node = nullptr;
    PEPage* m_page = nullptr;
    bool m_raised = false;
    bool m_ready = false;
};

PatternaPageApp theApp;
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    theApp.ripples = argc > 1 && std::strcmp(argv[1], "ripples") == 0;
    return AfxWinMain(argc, argv);
}
