// What the scene display programs share: a main window with the
// application's scene template and a loaded project, and the announcement
// that a view port shows.
#pragma once

#include "app/shell/CMRVScene.h"

#include "base/GDynamicLinkLibrary.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/program/TestSupport.h"
#include "scene3d/document/CScene.h"
#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/viewbase/RendererType.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

namespace mrvtest
{
/// Opens a visible MDI main window of `app` titled `title` at `place`, adds
/// a template of the application's scene in view-port frames (`templateId`)
/// and makes an empty scene, with the JPEG codec at hand for its pictures.
/// Null when a step fails.
inline CScene* OpenScene(CWinApp& app, const char* title, const CRect& place, UINT templateId)
{
    auto* main = new CMDIFrameWnd;
    if (!main->Create(nullptr, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, place))
        return nullptr;
    app.m_pMainWnd = main;
    auto* tmpl = new CSceneTemplate(templateId, RUNTIME_CLASS(CMRVScene),
                                    RUNTIME_CLASS(GProjection), RUNTIME_CLASS(WorldViewPort));
    app.AddDocTemplate(tmpl);
    static GDynamicLinkLibrary codec(InProgramFolder("Jpegcodec.mxi").c_str());
    return dynamic_cast<CScene*>(tmpl->CreateNewDocument());
}

/// The same scene holding `project`; null also when it cannot be loaded.
inline CScene* OpenProjectScene(CWinApp& app, const char* title, const CRect& place,
                                UINT templateId, const char* project)
{
    CScene* doc = OpenScene(app, title, place, templateId);
    if (!doc || !project || !doc->loadProject(project))
        return nullptr;
    return doc;
}

/// A scene program's application: once its main window and the view port
/// of its frame show, it asks for one full drawing of the scene and
/// announces the view port.
class SceneProgramApp : public ScriptedWinApp
{
protected:
    bool shown() override { return viewport() && m_pMainWnd && m_pMainWnd->IsWindowVisible(); }
    void announce() override
    {
        WorldViewPort* port = viewport();
        port->need_redraw_scene(false);
        port->mask_redraw(0x100);
        AnnounceView(port->m_hWnd);
    }
    WorldViewPort* viewport() const { return m_frame ? m_frame->get_viewport() : nullptr; }
    /// The view port of a new frame at the place the display tests read, of
    /// the view type, in wire frame; null when it cannot be made.
    WorldViewPort* OpenWireframeView(int type, bool perspective = false)
    {
        WorldViewPort view(perspective);
        view.set_type(type);
        m_frame = GProjection::CreateFrameWindow(nullptr, SIZE{600, 440}, view.getCameraInfo(),
                                                 false, nullptr, false);
        if (!m_frame || !m_frame->get_viewport())
            return nullptr;
        m_frame->MoveWindow(10, 10, 620, 480);
        WorldViewPort* port = m_frame->get_viewport();
        port->set_renderer_type(RendererType::Wireframe);
        return port;
    }

    GProjection* m_frame = nullptr;
};
} // namespace mrvtest
