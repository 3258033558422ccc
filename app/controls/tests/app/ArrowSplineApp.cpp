// An empty scene in a top view beside a placing conditions page that has
// the focus in its azimuth field of 315, so that the view shows the arrow;
// below them a spline editor with a curve through four points. Once shown
// it answers "READY", "VIEW l t r b" (the top view), "PAGE l t r b" (the
// page's window), "FIELD text",
// "SPLINE l t r b" (the spline editor) and "SHOWN"; "close" ends the
// program.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/controls/SplineEditor.h"
#include "app/object_nodes/nature/ConditionPages.h"
#include "app/shell/CMRVScene.h"

#include "gui/application/GWinApp.h"
#include "math/SimpleSpline.h"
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

namespace
{
// InitInstance builds the windows and says nothing; the first idle pass that finds the main window
// visible prints the answers, once; ExitInstance takes the held windows down.
class ArrowSplineApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        auto* main = new CMDIFrameWnd;
        if (!main->Create(nullptr, "Arrow", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                          CRect(0, 0, 1000, 1000)))
            return FALSE;
        m_pMainWnd = main;
        auto* tmpl = new CSceneTemplate(0x7900, RUNTIME_CLASS(CMRVScene),
                                        RUNTIME_CLASS(GProjection), RUNTIME_CLASS(WorldViewPort));
        AddDocTemplate(tmpl);
        if (!tmpl->CreateNewDocument())
            return FALSE;
        m_contexts.Init();

        // This local port is never shown: it only supplies the camera description of a top view
        // for the frame's creation.
        WorldViewPort view(false);
        view.set_type(WorldViewPort::WVP_Top);
        m_frame = GProjection::CreateFrameWindow(nullptr, SIZE{440, 340}, view.getCameraInfo(),
                                                 false, nullptr, false);
        if (!m_frame || !m_frame->get_viewport())
            return FALSE;
        m_frame->MoveWindow(10, 40, 460, 380);
        WorldViewPort* port = m_frame->get_viewport();
        port->set_renderer_type(RendererType::Wireframe);
        // Replaces the camera the frame was created with: the eye is 100 above the origin and
        // looks straight down, with +Y up in the picture.
        port->setCameraInfo(CameraParameters_Info(Vector3D(0, 0, 100), Vector3D(0, 0, -1),
                                                  Vector3D(0, 1, 0), 40.0f, 0.0f));

        if (!m_pageWindow.CreateEx(0, nullptr, "Placing Conditions",
                                   WS_POPUP | WS_CAPTION | WS_VISIBLE, 490, 40, 460, 640, nullptr,
                                   nullptr))
            return FALSE;
        if (!m_page.Create(g_hAppModule, IDD_PLACING_CONDITIONS, &m_pageWindow))
            return FALSE;
        // UpdateData(FALSE) copies these members into the page's controls, so they are set before
        // it and after Create, which makes the controls.
        m_page.m_azimuth = 315;
        m_page.m_azimuthRange = 90;
        m_page.m_maxHeight = 100;
        m_page.m_maxSlopeAngle = 60;
        m_page.m_minSlopeAngle = 10;
        m_page.m_threshold = 5;
        m_page.m_highestTerrainHeight = 120;
        m_page.UpdateData(FALSE);
        m_page.ShowWindow(SW_SHOW);

        if (!m_splineWindow.CreateEx(0, nullptr, "Spline", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10,
                                     450, 300, 220, nullptr, nullptr))
            return FALSE;
        // The count comes first, so that indices 0 to 3 exist when the points are set; coeff
        // follows once all four are in.
        m_spline.set_points_num(4);
        const double points[4][2] = {{0, 0.2}, {0.3, 0.7}, {0.6, 0.4}, {1, 0.9}};
        for (int i = 0; i < 4; ++i)
            m_spline.set_point(i, points[i][0], points[i][1]);
        m_spline.coeff();
        // The editor holds a pointer to this object's own spline, set before Create so that it is
        // there from the window's first paint.
        m_splineEditor.m_spline = &m_spline;
        if (!m_splineEditor.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(10, 10, 270, 170),
                                   &m_splineWindow, 100))
            return FALSE;
        // Started last, so that a failed creation above leaves no thread behind; it gets the
        // window's handle, not the CWnd object.
        new GWinThread(&mrvtest::CloseOnCommand, main->m_hWnd);
        return TRUE;
    }

    // The base class does its idle work first, and its wish for more idle time is returned
    // unchanged.
    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(count);
        PlacingConditionsDialog* page = &m_page;
        WorldViewPort* port = m_frame ? m_frame->get_viewport() : nullptr;
        if (!m_ready && page && port && m_pMainWnd->IsWindowVisible())
        {
            // Set before the work below, so that a nested idle pass could not print the answers
            // twice.
            m_ready = true;
            page->m_azimuthEdit.SetFocus();
            // Both views are marked for redrawing before PresentBeforeAnswering, so that the
            // answers follow a fresh picture.
            port->need_redraw_scene(false);
            port->mask_redraw(0x100 | 0x20);
            m_splineEditor.Invalidate();
            mrvtest::PresentBeforeAnswering();
            RECT view{};
            port->GetClientRect(&view);
            // The client area's corners are turned into screen points: a 440 x 340 area whose
            // origin is at (14, 60) is told as 14 60 454 400.
            POINT from{view.left, view.top}, to{view.right, view.bottom};
            ::ClientToScreen(port->m_hWnd, &from);
            ::ClientToScreen(port->m_hWnd, &to);
            // Read back from the control rather than from m_azimuth, so that the answer is the
            // text the field really holds.
            CString field;
            page->m_azimuthEdit.GetWindowText(field);
            mrvtest::SayReady();
            mrvtest::SayRect("VIEW", RECT{from.x, from.y, to.x, to.y});
            mrvtest::SayWindowRect("PAGE", m_pageWindow.GetSafeHwnd());
            std::printf("FIELD %s\n", (const char*)field);
            mrvtest::SayWindowRect("SPLINE", m_splineEditor.GetSafeHwnd());
            std::printf("SHOWN\n");
            // Output to a pipe is buffered, so without the flush a waiting reader might not get
            // the lines.
            std::fflush(stdout);
        }
        return more;
    }

    // The windows the program holds go while the thread they belong to
    // is still there, not with the program's statics.
    int ExitInstance() override
    {
        // Children go before their parents: the page before its window, the spline editor before
        // its own. The casts give the list one element type.
        for (CWnd* w : {static_cast<CWnd*>(&m_page), static_cast<CWnd*>(&m_splineEditor),
                        &m_pageWindow, &m_splineWindow})
            w->DestroyWindow();
        return GWinApp::ExitInstance();
    }

private:
    ContextManager m_contexts;
    // Null until InitInstance has made the frame; OnIdle checks it before use.
    GProjection* m_frame = nullptr;
    CWnd m_pageWindow;
    PlacingConditionsDialog m_page{nullptr};
    CWnd m_splineWindow;
    SplineEditor m_splineEditor;
    SimpleSpline m_spline;
    bool m_ready = false;
};

ArrowSplineApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
