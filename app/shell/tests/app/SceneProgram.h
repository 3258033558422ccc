// What the scene display programs share: a main window with the
// application's scene template and a loaded project, and the announcement
// that a view port shows.
#pragma once

#include "app/shell/CMRVScene.h"

#include "base/GDynamicLinkLibrary.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/program/TestSupport.h"
#include "scene3d/document/CScene.h"
#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

namespace mrvtest
{
/// Opens a visible MDI main window of `app` titled `title` at `place`, adds
/// a template of the application's scene in view-port frames (`templateId`)
/// and makes a scene that holds `project`, with the JPEG codec at hand for
/// its pictures. Null when a step fails.
inline CScene* OpenProjectScene(CWinApp& app, const char* title, const CRect& place,
                                UINT templateId, const char* project)
{
    auto* main = new CMDIFrameWnd;
    if (!main->Create(nullptr, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, place))
        return nullptr;
    app.m_pMainWnd = main;
    auto* tmpl = new CSceneTemplate(templateId, RUNTIME_CLASS(CMRVScene),
                                    RUNTIME_CLASS(GProjection), RUNTIME_CLASS(WorldViewPort));
    app.AddDocTemplate(tmpl);
    static GDynamicLinkLibrary codec(InProgramFolder("Jpegcodec.mxi").c_str());
    auto* doc = dynamic_cast<CScene*>(tmpl->CreateNewDocument());
    if (!doc || !project || !doc->loadProject(project))
        return nullptr;
    return doc;
}

/// The first time the main window of `app` and the view port of `frame`
/// show, asks for one full drawing of the scene and announces the view
/// port; true from then on.
inline bool AnnounceWhenShown(CWinApp& app, GProjection* frame, bool& ready)
{
    WorldViewPort* port = frame ? frame->get_viewport() : nullptr;
    if (!ready && port && app.m_pMainWnd && app.m_pMainWnd->IsWindowVisible())
    {
        ready = true;
        port->need_redraw_scene(false);
        port->mask_redraw(0x100);
        AnnounceView(port->m_hWnd);
    }
    return ready && port;
}
} // namespace mrvtest
