// The property editor on a sky in a window of its own, on the page the
// first argument names: "gradient" (the cloud colours' gradient page with
// three keys and the brush pressed in the band, so that the range marker
// shows in inverse colours), "sky" (the sky gradient page with depth 45 and
// horizon -10) or "drift" (the cloud drift page with a drift preview
// playing in the preview window). Once the X screen shows it, it answers
// "READY", then "VIEW l t r b" (the gradient view on the screen) with
// "MARK x" (the marker's column) or "DEPTH text" and "HORIZON text", or
// "PREVIEW l t r b" and "CAPTION text" of the preview frame, "WINDOW l t r b"
// and "SHOWN"; "close" ends the program.
#include "app/AppResource.h"
#include "app/animation/CAnimationPlayer.h"
#include "app/editor/tests/app/EditorStage.h"
#include "app/editor/tests/app/PreviewDocument.h"
#include "app/nature/CGradientEditor.h"
#include "app/nature/CloudHandlers.h"
#include "app/nature/GradientHandler.h"
#include "app/object_nodes/SkyHandlers.h"

#include "app/AppModule.h"
#include "base/GString.h"
#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "image/ColorCollections.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/document/CScene.h"
#include "scene3d/shaders/CloudsNoise.h"
#include "scene3d/sky/NewSkyWithClouds.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
class SkyAppScene : public CScene
{
    DECLARE_DYNCREATE(SkyAppScene)
};
IMPLEMENT_DYNCREATE(SkyAppScene, COleServerDoc)

std::string gSkyPage = "gradient";
/// The slot the brush is pressed over on the gradient page.
constexpr int kSkyAppMarkSlot = 10;
constexpr int kSkyAppDriftFrames = 3;

class SkyPagesApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        mrvtest::LoadNamesTables({IDS_NAMES_TABLE_NATURE});
        OrderedColorCollection& colours = *m_sky.get_cloud_color();
        colours.free_all();
        colours.insert(new OrderedColor(RGB_Color(250, 250, 250), 0.0));
        colours.insert(new OrderedColor(RGB_Color(200, 40, 40), 0.5));
        colours.insert(new OrderedColor(RGB_Color(20, 20, 90), 1.0));
        m_sky.change_params(-10.0f / 90.0f, 45.0f / 90.0f);
        m_sky.get_clouds().setBlowingEnableState(true);
        if (!m_stage.Show(*this, &m_sky, 40, 40, 300, 520))
            return FALSE;
        const GMetaClass* node = gSkyPage == "sky"     ? &GSkyHandler::gMetaClass_
                                 : gSkyPage == "drift" ? &GCloudsBlowingHandler::gMetaClass_
                                                       : &GGradientHandler::gMetaClass_;
        m_node = m_stage.editor.traverse_handlers_tree(
            [](GEditorHandler& h, void* data)
            { return h.getMetaClass() != static_cast<const GMetaClass*>(data); },
            const_cast<GMetaClass*>(node));
        if (!m_node)
            return FALSE;
        m_stage.editor.make_current(m_node);
        if (gSkyPage == "drift" && !StartDrift())
            return FALSE;
        return TRUE;
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (m_ready || !m_node)
            return more;
        if (gSkyPage == "drift")
        {
            auto* player =
                dynamic_cast<CAnimatedPreviewPlayer*>(CAnimationPlayer::GetAnimationPlayer());
            if (!player || player->frame() < kSkyAppDriftFrames)
                return TRUE;
            // The preview shows a finished frame only between renderings:
            // the run stops after its frames so that the last one stays.
            CAnimationPlayer::StopRun();
            if (GProjection* preview = GEditorHandler::GetPreviewWnd(0))
                if (WorldViewPort* port = preview->get_viewport())
                {
                    port->Invalidate(FALSE);
                    port->UpdateWindow();
                }
        }
        m_ready = true;
        auto* page = dynamic_cast<CGradientEditor*>(m_stage.editor.get_current_page());
        if (page)
            page->gradient_view().UpdateWindow();
        m_stage.BeginAnswer();
        if (gSkyPage == "gradient" && page)
        {
            CGradientView& view = page->gradient_view();
            const int x = view.slot_position(kSkyAppMarkSlot);
            view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 4));
            mrvtest::SayWindowRect("VIEW", view.GetSafeHwnd());
            // The marker's left line lies on the slot's left edge, halfway
            // to the slot before; the middle key's column follows.
            std::printf("MARK %d\nKEY %d\n", (view.slot_position(kSkyAppMarkSlot - 1) + x) / 2,
                        view.slot_position(view.getMaxN() / 2));
        }
        else if (gSkyPage == "sky" && page)
        {
            mrvtest::SayWindowRect("VIEW", page->gradient_view().GetSafeHwnd());
            CString depth, horizon;
            page->GetDlgItemText(IDC_SKY_GRADIENT_DEPTH, depth);
            page->GetDlgItemText(IDC_SKY_HORIZON_ANGLE, horizon);
            std::printf("DEPTH %s\nHORIZON %s\n", (const char*)depth, (const char*)horizon);
        }
        else if (GProjection* preview = GEditorHandler::GetPreviewWnd(0))
        {
            CWnd* frame = preview;
            mrvtest::SayWindowRect("PREVIEW", frame->GetSafeHwnd());
            CString caption;
            frame->GetWindowText(caption);
            std::printf("CAPTION %s\n", (const char*)caption);
        }
        m_stage.EndAnswer();
        return more;
    }

    /// The preview window opens in a main frame with a scene document;
    /// the editor's window stays the program's main window.
    bool StartDrift()
    {
        CWnd* stageWindow = m_pMainWnd;
        if (!m_scene.Open(*this, RUNTIME_CLASS(SkyAppScene), "Sky", CRect(360, 40, 760, 440)))
            return false;
        m_pMainWnd = m_scene.frame;
        m_node->OnCmdMsg(ID_PE_SHOW_PREVIEW, CN_COMMAND, nullptr, nullptr);
        m_pMainWnd = stageWindow;
        return CAnimationPlayer::GetAnimationPlayer() != nullptr;
    }

    int ExitInstance() override
    {
        CAnimationPlayer::SetAnimationPlayer(nullptr);
        if (GProjection* preview = GEditorHandler::GetPreviewWnd(0))
            preview->DestroyWindow();
        m_scene.Close();
        return GWinApp::ExitInstance();
    }

private:
    NewSkyWithClouds m_sky{1000.0f, 90.0f};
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
        gSkyPage = argv[1];
    MrvInitModules();
    return AfxWinMain(argc, argv);
}
