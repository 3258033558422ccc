// The start of the skeleton plug-in's display programs: the module's names,
// the view-port tools, a main window of 640 x 480, a scene document and a
// top view port of 480 x 360 pixels looking down from z = 100 in wire
// frame; "close" on standard input ends the program.
#pragma once

#include "plugins/Spinecraft/SpinecraftModule.h"

#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/document/CScene.h"
#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

namespace spinecraftapp
{
// Document class that the template in OpenScene creates through its runtime class; it adds no
// state of its own to CScene.
class ViewScene : public CScene
{
    DECLARE_DYNCREATE(ViewScene)
};
IMPLEMENT_DYNCREATE(ViewScene, COleServerDoc)

inline constexpr int kViewWidth = 480, kViewHeight = 360;

// Base for programs that draw one scene and look at its pixels. OpenScene has to succeed before
// Pixel or Redraw is used, since both go through m_port without testing it.
class ViewApp : public mrvtest::ScriptedWinApp
{
public:
    /// The window titled `title` and the top view showing `unitsPerPixel`
    /// scene units a pixel.
    bool OpenScene(const char* title, double unitsPerPixel)
    {
        if (!GWinApp::InitInstance() || !g_hSpinecraftModule)
            return false;
        // The selector and the undo buffer are members of this object but are reached through
        // global slots from here on, so ExitInstance has to take both out again.
        ObjectSelector::Install(&m_selector);
        m_undoBefore = UndoBuffer::Set(&m_undo);
        NamesMapper::InitializeFromMXM(g_hSpinecraftModule, 64500);
        m_contexts.Init();
        auto* main = new CMDIFrameWnd;
        if (!main->Create(nullptr, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 480)))
            return false;
        m_pMainWnd = main;
        m_main = main->m_hWnd;
        auto* tmpl = new CSceneTemplate(0x7500, RUNTIME_CLASS(ViewScene),
                                        RUNTIME_CLASS(GProjection), RUNTIME_CLASS(WorldViewPort));
        AddDocTemplate(tmpl);
        if (!tmpl->CreateNewDocument() || !G3D_Object::Scene())
            return false;
        // A temporary port, used only for the camera description that a top view starts with.
        WorldViewPort camera(false);
        camera.set_type(WorldViewPort::WVP_Top);
        // The frame is asked for at 520 x 420, which leaves room around the picture; the port's
        // exact 480 x 360 comes from set_resolution below.
        GProjection* frame =
            GProjection::CreateFrameWindow(nullptr, SIZE{kViewWidth + 40, kViewHeight + 60},
                                           camera.getCameraInfo(), false, nullptr, false);
        m_port = frame ? frame->get_viewport() : nullptr;
        if (!m_port)
            return false;
        m_port->set_renderer_type(RendererType::Wireframe);
        m_port->draw_grid(false);
        m_port->draw_axes(false);
        m_port->set_resolution(GPoint(kViewWidth, kViewHeight), true);
        // The view height is given in scene units: at 0.5 units a pixel it is 360 * 0.5 = 180.
        m_port->setCameraInfo(CameraParameters_Info(Vector3D(0, 0, 100), Vector3D(0, 0, -1),
                                                    Vector3D(0, 1, 0),
                                                    float(kViewHeight * unitsPerPixel), 0.0f));
        // Started last, so that none of the failure returns above leaves a thread holding the
        // window's handle.
        new GWinThread(&mrvtest::CloseOnCommand, main->m_hWnd);
        return true;
    }

    // Flushes the undo buffer while it is still the installed one, then puts back the earlier
    // buffer. Both slots must be cleared of this object's members before the members are
    // destroyed.
    int ExitInstance() override
    {
        m_undo.flush();
        UndoBuffer::Set(m_undoBefore);
        ObjectSelector::Install(nullptr);
        return ScriptedWinApp::ExitInstance();
    }

protected:
    // Goes through the port's local space, because getPixel takes local and not world coordinates.
    GPoint Pixel(const Vector3D& world) const
    {
        return m_port->getPixel(m_port->pointFromWorldToLocal(world));
    }
    void Redraw()
    {
        m_port->reset_rendering_list(true);
        m_port->mask_redraw(0x100);
    }

    ObjectSelector m_selector;
    UndoBuffer m_undo;
    UndoBuffer* m_undoBefore = nullptr;
    ContextManager m_contexts;
    // Taken from the frame window and not deleted here; null until OpenScene has made the frame.
    WorldViewPort* m_port = nullptr;
    HWND m_main = nullptr;
};
} // namespace spinecraftapp
