// A top view of a spline labelled "Line009" in an MDI frame, with the
// spline's cursor in tension mode on its third vertex. Once it is shown the
// program says READY; then:
//   "shot FILE" writes the composed screen to FILE and answers
//               "SHOT left top right bottom" (the view's client on the screen);
//   "cut FILE"  opens the "Cut line" box of the spline; once the box is on
//               the screen it writes the composed screen to FILE and answers
//               "DIALOG l t r b" and "LABEL <text of the box's field>";
//   "accept"    presses the box's OK and answers "LABELLED <spline's label>";
//   "close"     ends the program.
#include "gui/GuiResource.h"
#include "gui/application/GWinApp.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "math/GBox.h"
#include "platform/messages.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/document/CScene.h"
#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/lines/HSpline.h"
#include "scene3d/lines/SplineCursor.h"
#include "scene3d/tests/app/SceneWindow.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
class LinesScene : public CScene
{
    DECLARE_DYNCREATE(LinesScene)
};
IMPLEMENT_DYNCREATE(LinesScene, COleServerDoc)

constexpr UINT kLinesShot = WM_APP + 1;
constexpr UINT kLinesCut = WM_APP + 2;
constexpr char kLinesDialogClass[] = "#32770";

std::string gLinesCapture;
std::string gLinesCutCapture;
HWND gLinesView = nullptr;
HSpline* gLinesSpline = nullptr;
std::atomic<bool> gLinesAwaitingBox{false};
std::atomic<HWND> gLinesBox{nullptr};

void SayScreenRect(const char* what, HWND w, bool client)
{
    RECT r{};
    if (client)
    {
        ::GetClientRect(w, &r);
        POINT from{r.left, r.top}, to{r.right, r.bottom};
        ::ClientToScreen(w, &from);
        ::ClientToScreen(w, &to);
        r = RECT{from.x, from.y, to.x, to.y};
    }
    else
        ::GetWindowRect(w, &r);
    std::printf("%s %ld %ld %ld %ld\n", what, long(r.left), long(r.top), long(r.right),
                long(r.bottom));
}

// Runs whenever the main thread is about to wait, also in the box's loop.
void AnswerWhenBoxShown()
{
    if (!gLinesAwaitingBox.load())
        return;
    const DWORD self = ::GetCurrentThreadId();
    for (HWND w = ::GetWindow(::GetDesktopWindow(), GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
    {
        char name[64] = {};
        ::GetClassNameA(w, name, int(sizeof name));
        if (!::IsWindowVisible(w) || ::GetWindowThreadProcessId(w, nullptr) != self ||
            std::strcmp(name, kLinesDialogClass) != 0)
            continue;
        gLinesAwaitingBox = false;
        gLinesBox = w;
        mrvtest::PresentBeforeAnswering();
        const bool written = mrvtest::WriteComposedScreen(gLinesCutCapture);
        char text[128] = {};
        ::GetDlgItemTextA(w, IDC_GV_INPUT_TEXT, text, int(sizeof text));
        SayScreenRect("DIALOG", w, false);
        std::printf("LABEL %s%s\n", text, written ? "" : " NOFILE");
        std::fflush(stdout);
        return;
    }
}

class LinesFrame : public CMDIFrameWnd
{
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kLinesShot)
        {
            mrvtest::PresentBeforeAnswering();
            const bool written = mrvtest::WriteComposedScreen(gLinesCapture);
            SayScreenRect(written ? "SHOT" : "SHOT NOFILE", gLinesView, true);
            std::fflush(stdout);
            return 0;
        }
        if (message == kLinesCut)
        {
            gLinesAwaitingBox = true;
            const bool taken = gLinesSpline->set_new_label();
            std::printf("LABELLED %s%s\n", gLinesSpline->get_label(), taken ? "" : " REFUSED");
            std::fflush(stdout);
            return 0;
        }
        return CMDIFrameWnd::WindowProc(message, wParam, lParam);
    }
};

unsigned ReadLinesCommands(void* parameter)
{
    HWND main = static_cast<HWND>(parameter);
    return mrvtest::ReadCommands(
        main,
        [main](const std::string& line)
        {
            if (mrvtest::CommandArgument(line, "shot", gLinesCapture))
                ::PostMessageA(main, kLinesShot, 0, 0);
            else if (mrvtest::CommandArgument(line, "cut", gLinesCutCapture))
                ::PostMessageA(main, kLinesCut, 0, 0);
            else if (line == "accept" && gLinesBox.load())
                ::PostMessageA(gLinesBox.load(), WM_COMMAND, IDOK, 0);
        });
}

class LinesApp : public mrvtest::ScriptedWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        auto* main = new LinesFrame;
        if (!mrvtest::OpenSceneWindow(*this, main, "Lines", CRect(40, 40, 640, 520),
                                      RUNTIME_CLASS(LinesScene)))
            return FALSE;
        G3D_Scene* scene = G3D_Object::Scene();
        if (!scene)
            return FALSE;

        const Vector3D points[] = {Vector3D(-42, -28, 5), Vector3D(-14, 28, 5),
                                   Vector3D(21, -21, 5), Vector3D(49, 21, 5)};
        auto* spline = new HSpline(points, 4, RGB_Color(0, 255, 0), RGB_Color(255, 255, 0));
        spline->set_label("Line009");
        spline->create_tangent();
        spline->set_drawPoints(1);
        scene->insert(spline);
        spline->set_state(0x1000, 1);
        auto* cursor =
            g_cast<SplineCursor>(spline->create_cursor(spline->get_vertex(2), 2, 1, true, 3, true));
        if (!cursor || !spline->insert_before(cursor, nullptr))
            return FALSE;
        spline->set_cursor(cursor);
        cursor->select_mode(SplineCursor::tension_mode);
        cursor->set_state(0x1000, 1);
        gLinesSpline = spline;

        WorldViewPort top(false);
        top.set_type(WorldViewPort::WVP_Top);
        GChildFrame::SetCreateWithCaption(1);
        GProjection* frame = GProjection::CreateFrameWindow(
            nullptr, SIZE{400, 300}, top.getCameraInfo(), false, nullptr, false);
        if (!frame)
            return FALSE;
        frame->MoveWindow(10, 10, 420, 340);
        WorldViewPort* port = frame->get_viewport();
        // Splines draw as wire frames, not in the skeleton drawing.
        port->set_renderer_type(RendererType::Wireframe);
        // Framed with room around the vertex markers.
        port->camera(port->look_overall_parameters(
            GBasicBox(Vector3D(-62, -44, 4), Vector3D(69, 44, 6)), true));
        gLinesView = port->GetSafeHwnd();
        main->UpdateWindow();
        MrvSetIdleHook(&AnswerWhenBoxShown);
        new GWinThread(&ReadLinesCommands, main->m_hWnd);
        return TRUE;
    }
};

LinesApp theLinesApp;
} // namespace

MRV_APPLICATION_MAIN()
