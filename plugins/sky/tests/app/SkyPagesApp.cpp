// The property editor on the sky's objects in a window of its own, beside
// a frame with a scene that holds a compound sky of a ramp and a sun. The
// first argument names what is shown: "sky" (the compound sky's page),
// "add-layer" (its "Add Layer" clicked, the class picker open) or "sun"
// (the sun's "Disk & Halo" page with the sun previewed in the preview
// window) or "wind" (an altostratus layer's "Wind Animation" page with its
// wind playing in the preview window). Once the X screen shows it, it
// answers "READY", then "TEXT id text" for the sky page's depth, "ITEM
// text" for the picker's classes or "PREVIEW l t r b" of the preview,
// "PLAYED n" (the wind's frames shown so far), "WINDOW l t r b" of what to
// keep and "SHOWN"; "close" ends the program.
#include "plugins/sky/AltostratusClouds.h"
#include "plugins/sky/CompoundSky.h"
#include "plugins/sky/RampLayer.h"
#include "plugins/sky/SkyCloudPages.h"
#include "plugins/sky/SkyLayerPages.h"
#include "plugins/sky/SkyModule.h"
#include "plugins/sky/SunDiskWithHalo.h"

#include "app/AppResource.h"
#include "app/animation/CAnimationPlayer.h"
#include "app/editor/tests/app/EditorStage.h"
#include "app/editor/tests/app/PreviewDocument.h"
#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "gui/dialogs/PickClassNamesDialog.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/document/CScene.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
class SkyPagesScene : public CScene
{
    DECLARE_DYNCREATE(SkyPagesScene)
};
IMPLEMENT_DYNCREATE(SkyPagesScene, COleServerDoc)

std::string gSkyShown = "sky";
constexpr UINT_PTR kSkyPickerTimer = 7;
constexpr UINT kSkyPickerTick = 50;
constexpr int kSkyAddLayerButton = 1000;
constexpr int kSkyDepthEdit = 1006;
/// The wind's frames played before the screen is taken.
constexpr int kSkyWindFrames = 3;

/// Once the class picker is up: its classes and its window.
void CALLBACK SkyPickerShown(HWND window, UINT, UINT_PTR id, DWORD)
{
    auto* picker =
        dynamic_cast<PickClassNamesDialog*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
    if (!picker || !picker->IsWindowVisible())
        return;
    ::KillTimer(window, id);
    mrvtest::SayReady();
    for (HTREEITEM i = picker->m_tree.GetRootItem(); i;
         i = picker->m_tree.GetNextItem(i, TVGN_NEXTVISIBLE))
        std::printf("ITEM %s\n", (const char*)picker->m_tree.GetItemText(i));
    CRect r;
    picker->GetWindowRect(&r);
    mrvtest::SayRect("WINDOW", r);
    std::printf("SHOWN\n");
    std::fflush(stdout);
}

class SkyPagesApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        NamesMapper::InitializeFromMXM(g_hSkyModule, 64500);
        if (!OpenScene())
            return FALSE;
        m_sky = new CompoundSky;
        m_sky->m_background_hidden = false;
        m_sky->m_background = GFColor(0.1f, 0.2f, 0.5f);
        G3D_Object::Scene()->insert(m_sky);
        m_sky->insert(new RampLayer);
        m_sun = new SunDiskWithHalo;
        m_sun->m_disk_r = 0.05;
        m_sun->m_halo_r = 0.2;
        m_sun->prepare_geometry();
        m_sky->insert(m_sun);
        m_clouds = new AltostratusClouds;
        m_clouds->m_noise.m_animated = true;
        m_sky->insert(m_clouds);
        GObject* shown = m_sky;
        if (gSkyShown == "sun")
            shown = m_sun;
        else if (gSkyShown == "wind")
            shown = m_clouds;
        if (!m_stage.Show(*this, shown, 40, 40, 440, 600))
            return FALSE;
        if (gSkyShown == "sun" || gSkyShown == "wind")
        {
            const GMetaClass* page = gSkyShown == "sun"
                                         ? &DiskWithHaloHandler::gMetaClass_
                                         : &CloudsVNoiseAnimationHandler::gMetaClass_;
            GEditorHandler* root = m_stage.editor.get_root_handler();
            m_node = m_stage.editor.traverse_handlers_tree(
                [](GEditorHandler& h, void* wanted)
                { return h.getMetaClass() != static_cast<const GMetaClass*>(wanted); },
                const_cast<GMetaClass*>(page));
            if (!root || !m_node)
                return FALSE;
            // The preview opens in the scene's frame.
            CWnd* stageWindow = m_pMainWnd;
            m_pMainWnd = m_scene.frame;
            if (gSkyShown == "sun")
                root->OnCmdMsg(ID_PE_SHOW_PREVIEW, CN_COMMAND, nullptr, nullptr);
            m_stage.editor.make_current(m_node);
            if (gSkyShown == "wind")
                play_wind();
            m_pMainWnd = stageWindow;
        }
        return TRUE;
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (m_ready)
            return more;
        if (gSkyShown == "add-layer")
        {
            m_ready = true;
            PEPage* page = m_stage.editor.get_current_page();
            if (!page)
                return more;
            ::SetTimer(m_stage.window.m_hWnd, kSkyPickerTimer, kSkyPickerTick, &SkyPickerShown);
            CWnd* add = page->GetDlgItem(kSkyAddLayerButton);
            page->PostMessage(WM_COMMAND, MAKEWPARAM(kSkyAddLayerButton, BN_CLICKED),
                              LPARAM(add ? add->m_hWnd : nullptr));
            return more;
        }
        GProjection* preview = GEditorHandler::GetPreviewWnd(0);
        WorldViewPort* port = preview ? preview->get_viewport() : nullptr;
        if (gSkyShown == "sun" && (!port || port->rendering_running()))
            return TRUE;
        // The wind has played a few frames.
        auto* player =
            dynamic_cast<CloudsWindPreviewPlayer*>(CAnimationPlayer::GetAnimationPlayer());
        if (gSkyShown == "wind" && (!port || !player || player->frame() < kSkyWindFrames))
            return TRUE;
        m_ready = true;
        CRect keep;
        m_stage.window.GetWindowRect(&keep);
        if (port)
        {
            port->Invalidate(FALSE);
            port->UpdateWindow();
        }
        m_stage.BeginAnswer();
        if (PEPage* page = m_stage.editor.get_current_page(); page && gSkyShown == "sky")
        {
            CString depth;
            page->GetDlgItemText(kSkyDepthEdit, depth);
            std::printf("TEXT %d %s\n", kSkyDepthEdit, (const char*)depth);
        }
        if (preview)
        {
            CRect r;
            preview->GetWindowRect(&r);
            mrvtest::SayRect("PREVIEW", r);
            keep.left = std::min(keep.left, r.left);
            keep.top = std::min(keep.top, r.top);
            keep.right = std::max(keep.right, r.right);
            keep.bottom = std::max(keep.bottom, r.bottom);
        }
        if (player)
            std::printf("PLAYED %d\n", player->frame());
        mrvtest::SayRect("WINDOW", keep);
        std::printf("SHOWN\n");
        std::fflush(stdout);
        return more;
    }

    int ExitInstance() override
    {
        CAnimationPlayer::StopRun();
        CAnimationPlayer::SetAnimationPlayer(nullptr);
        if (GProjection* preview = GEditorHandler::GetPreviewWnd(0))
            preview->DestroyWindow();
        m_scene.Close();
        return GWinApp::ExitInstance();
    }

private:
    /// A still preview first, its camera then raised toward the clouds as
    /// the user would turn it, and the wind played from there.
    void play_wind()
    {
        m_clouds->m_noise.m_animated = false;
        m_node->OnCmdMsg(ID_PE_SHOW_PREVIEW, CN_COMMAND, nullptr, nullptr);
        GProjection* preview = GEditorHandler::GetPreviewWnd(0);
        if (WorldViewPort* port = preview ? preview->get_viewport() : nullptr)
        {
            CameraParameters_Info camera = port->getCameraInfo();
            camera.normal = Vector3D(1, 0, 1).normalized();
            camera.up = Vector3D(-1, 0, 1).normalized();
            port->setCameraInfo(camera);
        }
        m_clouds->m_noise.m_animated = true;
        m_node->OnCmdMsg(ID_PE_SHOW_PREVIEW, CN_COMMAND, nullptr, nullptr);
    }

    /// A frame with a scene document, where the preview window opens.
    bool OpenScene()
    {
        return m_scene.Open(*this, RUNTIME_CLASS(SkyPagesScene), "Sky", CRect(500, 40, 900, 440)) &&
               G3D_Object::Scene() != nullptr;
    }

    CompoundSky* m_sky = nullptr;
    SunDiskWithHalo* m_sun = nullptr;
    AltostratusClouds* m_clouds = nullptr;
    mrvtest::EditorStage m_stage;
    GEditorHandler* m_node = nullptr;
    mrvtest::PreviewDocument m_scene;
    bool m_ready = false;
};

SkyPagesApp theApp;
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        gSkyShown = argv[1];
    MrvInitModules();
    return AfxWinMain(argc, argv);
}
