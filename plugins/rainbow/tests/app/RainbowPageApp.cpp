// The property editor on a rainbow in a window of its own with its
// gradient page current, beside the preview window, which shows the
// rainbow before the scene's sky in perspective. Once the preview has
// rendered and the X screen shows it all, it answers "READY", then
// "BAND l t r b" (the gradient view on the screen), "FIRST rrggbb" and
// "LAST rrggbb" (the gradient's end colours), "PREVIEW l t r b" (the
// preview's view port), "WINDOW l t r b" (both windows) and "SHOWN";
// "close" ends the program.
#include "plugins/rainbow/RainbowModule.h"
#include "plugins/rainbow/RainbowPages.h"
#include "plugins/rainbow/ZivaBow.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/tests/app/EditorStage.h"
#include "app/editor/tests/app/PreviewDocument.h"
#include "app/nature/CGradientEditor.h"
#include "base/GString.h"
#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "image/ColorCollections.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/document/CScene.h"
#include "scene3d/sky/NewSkyWithClouds.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cstdio>

namespace
{
/// The view angle the preview looks with (60 degrees).
constexpr double kRainbowAppViewAngle = 3.14159265358979323846 / 3;
/// The preview window's side, in pixels.
constexpr int kRainbowAppPreviewSide = 240;
/// The first string of the module's names table.
constexpr unsigned kRainbowNamesTable = 64500;

class RainbowAppScene : public CScene
{
    DECLARE_DYNCREATE(RainbowAppScene)
};
IMPLEMENT_DYNCREATE(RainbowAppScene, COleServerDoc)

void PrintRainbowAppColour(const char* what, const RGB_Color& c)
{
    std::printf("%s %02x%02x%02x\n", what, unsigned(c.red), unsigned(c.green), unsigned(c.blue));
}

class RainbowPageApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        GString names;
        if (names.loadString(g_hAppModule, IDS_NAMES_TABLE_LAYOUTS))
            NamesMapper::Initialize(CString(names.c_str()));
        NamesMapper::InitializeFromMXM(g_hRainbowModule, kRainbowNamesTable);
        // The preview window opens in a frame of the scene's document.
        if (!m_scene.Open(*this, RUNTIME_CLASS(RainbowAppScene), "Rainbow",
                          CRect(350, 40, 620, 330)))
            return FALSE;
        m_sky = new NewSkyWithClouds(1000.0f, 90.0f);
        G3D_Object::Scene()->insert(m_sky);
        m_bow.set_label("ZivaBow_0");
        G3D_Object::Scene()->insert(&m_bow);

        if (!m_stage.Show(*this, &m_bow, 40, 40, 300, 520))
            return FALSE;
        GEditorHandler* root = m_stage.editor.get_root_handler();
        CWnd* stageWindow = m_pMainWnd;
        m_pMainWnd = m_scene.frame;
        if (!root || !GEditorHandler::GetPreviewWnd(1))
            return FALSE;
        WorldViewPort* aim = GEditorHandler::GetPreviewWnd(0)->get_viewport();
        aim->set_type(WorldViewPort::WVP_Perspective);
        aim->set_raster_angle(kRainbowAppViewAngle);
        root->OnCmdMsg(ID_PE_SHOW_PREVIEW, CN_COMMAND, nullptr, nullptr);
        m_pMainWnd = stageWindow;
        m_gradient = m_stage.editor.traverse_handlers_tree(
            [](GEditorHandler& h, void*)
            { return h.getMetaClass() != &RainbowGradientHandler::gMetaClass_; },
            nullptr);
        if (!m_gradient)
            return FALSE;
        m_stage.editor.make_current(m_gradient);
        GProjection* preview = GEditorHandler::GetPreviewWnd(0);
        if (!preview || !preview->get_viewport())
            return FALSE;
        preview->SetWindowPos(nullptr, 0, 0, kRainbowAppPreviewSide, kRainbowAppPreviewSide,
                              SWP_NOZORDER);
        return TRUE;
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (m_ready || !m_gradient)
            return more;
        GProjection* preview = GEditorHandler::GetPreviewWnd(0);
        WorldViewPort* port = preview ? preview->get_viewport() : nullptr;
        if (port && port->rendering_running())
            return TRUE;
        if (port && !m_rendered)
        {
            // Laying the window out sized the view port, which went back to
            // lines: the rainbow is rendered again at the size shown.
            m_rendered = true;
            port->set_renderer_type(RendererType::SoftwarePixel);
            port->background_rendering(false);
            port->draw_list(port->rendering_list(), true);
            port->wait_rendering();
            return TRUE;
        }
        auto* page = dynamic_cast<CGradientEditor*>(m_stage.editor.get_current_page());
        if (!page || !port)
            return more;
        m_ready = true;
        port->Invalidate(FALSE);
        port->UpdateWindow();
        page->gradient_view().UpdateWindow();
        m_stage.BeginAnswer();
        CRect view, shown, window, frame;
        page->gradient_view().GetWindowRect(&view);
        mrvtest::SayRect("BAND", view);
        const OrderedColorCollection& stops = m_bow.gradient();
        PrintRainbowAppColour("FIRST", stops.at(0)->color);
        PrintRainbowAppColour("LAST", stops.at(stops.getCount() - 1)->color);
        port->GetWindowRect(&shown);
        mrvtest::SayRect("PREVIEW", shown);
        m_stage.window.GetWindowRect(&window);
        m_scene.frame->GetWindowRect(&frame);
        window.UnionRect(&window, &frame);
        mrvtest::SayRect("WINDOW", window);
        std::printf("SHOWN\n");
        std::fflush(stdout);
        return more;
    }

    int ExitInstance() override
    {
        m_stage.editor.set_new_object(nullptr, false, true);
        if (GProjection* preview = GEditorHandler::GetPreviewWnd(0))
            preview->DestroyWindow();
        G3D_Object::Scene()->remove(&m_bow);
        m_scene.Close();
        return GWinApp::ExitInstance();
    }

private:
    ZivaBow m_bow;
    NewSkyWithClouds* m_sky = nullptr;
    mrvtest::EditorStage m_stage;
    mrvtest::PreviewDocument m_scene;
    GEditorHandler* m_gradient = nullptr;
    bool m_rendered = false;
    bool m_ready = false;
};

RainbowPageApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
