// The property editor on a plant in a window of its own, its wind's node
// current, beside the preview window that its preview command opened, a
// copy of the plant swaying in the wind. Once the X screen shows a few
// frames of the preview, it answers "READY", then "SLIDER id position" for
// the two sliders, "AZIMUTH text", "PREVIEW l t r b" of the preview frame,
// "WINDOW l t r b" and "SHOWN"; "close" ends the program.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/CAnimationPlayer.h"
#include "app/editor/tests/app/EditorStage.h"
#include "app/editor/tests/app/PreviewDocument.h"
#include "app/object_nodes/nature/WindHandlers.h"

#include "base/GString.h"
#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "platform/commctrl.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/document/CScene.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/CellTree.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/StumpCell.h"
#include "scene3d/vegetation/WindManager.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cstdio>

namespace
{
class WindAppScene : public CScene
{
    DECLARE_DYNCREATE(WindAppScene)
};
IMPLEMENT_DYNCREATE(WindAppScene, COleServerDoc)

constexpr int kWindAppFrames = 3;

/// A branch of stumps along the direction, thinner towards its end.
CellSuite* WindAppBranch(const Vector3D& direction, int count, double width)
{
    auto* branch = new CellSuite;
    for (int i = 0; i < count; ++i)
    {
        CellData d;
        d.axes.x = direction.normalized();
        d.axes.y = Vector3D(width * (1.0 - 0.15 * i), 0, 0);
        d.axes.z = d.axes.x * d.axes.y;
        d.rest_axes = d.axes;
        branch->insert(new StumpCell(d, 1.5f, 1));
    }
    return branch;
}

class WindPagesApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        mrvtest::LoadNamesTables({IDS_NAMES_TABLE_NATURE});
        m_plant->root = WindAppBranch(Vector3D(0, 0, 1), 5, 0.3);
        m_plant->root->at(2)->branch = WindAppBranch(Vector3D(0, 1, 1), 3, 0.1);
        m_plant->root->at(3)->branch = WindAppBranch(Vector3D(0, -1, 1), 3, 0.1);
        auto* wind = new WindManager;
        m_plant->get_deformers()->insert(wind);
        m_plant->updateBox();
        wind->build_animation(m_plant, WindManager::FlexibleTrees);
        wind->amplitude = 7.0 / 3.0;
        wind->azimuth = 30.0;
        if (!m_stage.Show(*this, m_plant, 40, 40, 340, 700))
            return FALSE;
        m_node = m_stage.editor.traverse_handlers_tree(
            [](GEditorHandler& h, void*)
            { return h.getMetaClass() != &WindInTreesHandler::gMetaClass_; },
            nullptr);
        if (!m_node)
            return FALSE;
        m_stage.editor.make_current(m_node);
        CWnd* stageWindow = m_pMainWnd;
        if (!m_scene.Open(*this, RUNTIME_CLASS(WindAppScene), "Wind", CRect(400, 40, 800, 440)))
            return FALSE;
        m_scene.document->insert(m_plant);
        m_pMainWnd = m_scene.frame;
        m_node->OnCmdMsg(ID_PE_SHOW_PREVIEW, CN_COMMAND, nullptr, nullptr);
        m_pMainWnd = stageWindow;
        return CAnimationPlayer::GetAnimationPlayer() != nullptr;
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (m_ready || !m_node)
            return more;
        auto* player =
            dynamic_cast<CAnimatedPreviewPlayer*>(CAnimationPlayer::GetAnimationPlayer());
        if (!player || player->frame() < kWindAppFrames)
            return TRUE;
        // The last frame stays shown once the run has stopped.
        CAnimationPlayer::StopRun();
        GProjection* preview = GEditorHandler::GetPreviewWnd(0);
        if (WorldViewPort* port = preview ? preview->get_viewport() : nullptr)
        {
            port->Invalidate(FALSE);
            port->UpdateWindow();
        }
        m_ready = true;
        m_stage.BeginAnswer();
        if (PEPage* page = m_stage.editor.get_current_page())
        {
            for (unsigned id :
                 {unsigned(IDC_WIND_STRENGTH_SLIDER), unsigned(IDC_WIND_VOLATILITY_SLIDER)})
                if (CWnd* slider = page->GetDlgItem(int(id)))
                    std::printf("SLIDER %u %ld\n", id, long(slider->SendMessage(TBM_GETPOS, 0, 0)));
            CString azimuth;
            page->GetDlgItemText(IDC_WIND_AZIMUTH, azimuth);
            std::printf("AZIMUTH %s\n", (const char*)azimuth);
        }
        if (preview)
            mrvtest::SayWindowRect("PREVIEW", preview->GetSafeHwnd());
        m_stage.EndAnswer();
        return more;
    }

    int ExitInstance() override
    {
        CAnimationPlayer::SetAnimationPlayer(nullptr);
        WindInTreesHandler::ReleasePreview();
        if (GProjection* preview = GEditorHandler::GetPreviewWnd(0))
            preview->DestroyWindow();
        m_scene.Close();
        return GWinApp::ExitInstance();
    }

private:
    Plant* m_plant = new Plant; ///< the document's
    mrvtest::EditorStage m_stage;
    GEditorHandler* m_node = nullptr;
    mrvtest::PreviewDocument m_scene;
    bool m_ready = false;
};

WindPagesApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
