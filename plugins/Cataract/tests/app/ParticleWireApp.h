// The scripted program of the particle objects' wire views: a new scene in
// a wire parallel view, seen from the front right and above with 600 units
// across the view's height, holding one particle object (a waterfall or a
// rain) and its two arrows. Selected, it shows both arrows, which the
// context layer draws with their heads; otherwise it shows no arrows and
// draws its computed particles. Once drawn it answers "READY",
// "VIEW l t r b" (the view port's client in screen coordinates) and
// "SHOWN"; "close" ends the program.
#pragma once

#include "plugins/Cataract/DirArrow.h"

#include "app/shell/CMRVScene.h"
#include "app/viewports/SelectionCommands.h"

#include "gui/application/GWinApp.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/document/CScene.h"
#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cstdio>

namespace particlewire
{
/// `Particles` has getGravObj, getWindObj, setDrawGrav, setDrawWind and
/// m_wireframe; `place` sets the new object and its arrows where they go.
template <class Particles> class ParticleWireApp : public mrvtest::ScriptedWinApp
{
public:
    ParticleWireApp(const char* title, void (*place)(Particles&)) : m_title(title), m_place(place)
    {
    }

    /// Selected with its arrows, or ("particles") its particles as points.
    void show_particles(bool on) { m_showParticles = on; }

    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        auto* main = new CMDIFrameWnd;
        if (!main->Create(nullptr, m_title, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                          CRect(20, 20, 700, 600)))
            return FALSE;
        m_pMainWnd = main;
        auto* tmpl = new CSceneTemplate(0x7800, RUNTIME_CLASS(CMRVScene),
                                        RUNTIME_CLASS(GProjection), RUNTIME_CLASS(WorldViewPort));
        AddDocTemplate(tmpl);
        auto* doc = dynamic_cast<CScene*>(tmpl->CreateNewDocument());
        if (!doc)
            return FALSE;
        m_contexts.Init();

        auto* object = new Particles;
        doc->insert(object);
        for (DirArrow* a : {object->getGravObj(), object->getWindObj()})
            doc->insert(a);
        m_place(*object);
        if (m_showParticles)
            object->m_wireframe = 1;
        else
        {
            object->setDrawGrav(1);
            object->setDrawWind(1);
            auto* select = new SelectionCommand;
            G3D_Object* selected = object;
            select->Set(selected, SelectionCommand::NewSelection);
            if (!select->Do())
                return FALSE;
        }

        WorldViewPort view(true);
        m_frame = GProjection::CreateFrameWindow(nullptr, SIZE{600, 440}, view.getCameraInfo(),
                                                 false, nullptr, false);
        if (!m_frame || !m_frame->get_viewport())
            return FALSE;
        m_frame->MoveWindow(10, 10, 620, 480);
        WorldViewPort* port = m_frame->get_viewport();
        port->set_renderer_type(RendererType::Wireframe);
        const double third = 1.0 / 3.0;
        port->setCameraInfo(CameraParameters_Info(Vector3D(600, -600, 300),
                                                  Vector3D(-2 * third, 2 * third, -third),
                                                  Vector3D(0, 0, 1), 600.0f, 0.0f));
        new GWinThread(&mrvtest::CloseOnCommand, main->m_hWnd);
        return TRUE;
    }

    bool shown() override
    {
        return m_frame && m_frame->get_viewport() && m_pMainWnd->IsWindowVisible();
    }
    void announce() override
    {
        WorldViewPort* port = m_frame->get_viewport();
        port->need_redraw_scene(false);
        port->mask_redraw(0x100);
        mrvtest::AnnounceView(port->m_hWnd);
    }

private:
    const char* m_title;
    void (*m_place)(Particles&);
    bool m_showParticles = false;
    ContextManager m_contexts;
    GProjection* m_frame = nullptr;
};
} // namespace particlewire
