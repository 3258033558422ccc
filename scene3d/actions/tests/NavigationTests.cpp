// View-port navigation: middle-button pans and wheel zooms become view
// commands; background contexts return to the previous context after their
// drag.
#include "scene3d/tests/SceneTestSupport.h"

#include "animation/MovieController.h"
#include "platform/messages.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/actions/AbstractCommand.h"
#include "scene3d/actions/BaseViewportContext.h"
#include "scene3d/editing/PointCursor.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace scenetest;

namespace
{
// Stands in for the application's view command: keeps the records it got.
class ViewportCommand : public AbstractCommand
{
public:
    // The number carries the address of a ViewportChangeInfo. The record is copied, so tests can
    // read it after the call. While `refuse` is set nothing is kept and the caller is told false.
    bool SetAbstractInfo(unsigned long info) override
    {
        if (refuse)
            return false;
        records.push_back(*reinterpret_cast<const ViewportChangeInfo*>(uintptr_t(info)));
        return true;
    }
    bool update_ui() override { return true; }
    // Static, because the contexts find the command themselves and the test never holds its
    // instance. The records outlive a test, so each fixture has to clear them first.
    static inline std::vector<ViewportChangeInfo> records;
    static inline bool refuse = false;
    ACTION_DECLARE_INFO()
    G_DECLARE_META()
};

class PanContext : public BaseViewportContext
{
public:
    G_DECLARE_META()
};

// Takes part only while a test lets it, so other tests' managers leave it alone.
class SkyContext : public BackgroundContext
{
public:
    // While inactive it declines the event without asking the base class, so a click elsewhere
    // never makes it the current context.
    bool preTranslateEvent(WorldViewPort* port) override
    {
        return active && BackgroundContext::preTranslateEvent(port);
    }
    static inline bool active = false;
    G_DECLARE_META()
};

G_IMPLEMENT_META(ViewportCommand, AbstractCommand, nullptr)
ACTION_IMPLEMENT_INFO(ViewportCommand)
G_IMPLEMENT_META(PanContext, BaseViewportContext, nullptr)
G_IMPLEMENT_META(SkyContext, BackgroundContext, nullptr)

double Gap(const CameraParameters_Info& a, const CameraParameters_Info& b)
{
    // Adds up the differences of the five parts. The sum mixes lengths and an angle, so it is good
    // for "exactly equal" (0) or "clearly moved" (above 1), not as a distance.
    return Distance(a.position, b.position) + Distance(a.normal, b.normal) + Distance(a.up, b.up) +
           std::fabs(a.height - b.height) + std::fabs(a.angle - b.angle);
}

class Navigation : public ::testing::Test
{
protected:
    // Both view ports get the same parallel camera: angle 0, at z = -50, looking along z. A height
    // of 10 makes the view 20 wide, as the width is twice the height.
    Navigation()
    {
        ViewportCommand::records.clear();
        ViewportCommand::refuse = false;
        for (WorldViewPort* v : {&view, &second})
        {
            v->set_renderer_type(RendererType::Wireframe);
            v->set_resolution(GPoint(200, 100), true);
            v->setCameraInfo(CameraParameters_Info(Vector3D(0, 0, -50), Vector3D(0, 0, 1),
                                                   Vector3D(0, 1, 0), 10.0f, 0.0f));
        }
    }
    PanContext context;
    WorldViewPort view;
    WorldViewPort second;
};
} // namespace

TEST_F(Navigation, MiddleClickWithoutMotionStoresOneEqualViewCommand)
{
    EXPECT_TRUE(context.onMButtonDown(0, GPoint(50, 50), &view));
    EXPECT_TRUE(context.isPanning());
    // The release stores a record even though nothing moved, so before and after are equal.
    context.onMButtonUp(0, GPoint(50, 50), &view);
    EXPECT_FALSE(context.isDragging());
    ASSERT_EQ(ViewportCommand::records.size(), 1u);
    const ViewportChangeInfo& r = ViewportCommand::records[0];
    EXPECT_EQ(Gap(r.camera_before, r.camera_after), 0);
    EXPECT_EQ(r.viewport, &view);
    EXPECT_EQ(r.redraw, 1);
    // These two masks mark a pan; a wheel zoom is stored with 48 and 62.
    EXPECT_EQ(r.redraw_mask, 256u);
    EXPECT_EQ(r.cmd_mask, 48u);
}

TEST_F(Navigation, PanMovesTheEyeAgainstTheDragAndIsStoredOnRelease)
{
    const CameraParameters_Info start = view.getCameraInfo();
    // Taken before the press, since the same pixel shows another point once the camera has moved.
    const Vector3D under = view.pixelToWorld(GPoint(40, 40));
    context.onMButtonDown(0, GPoint(40, 40), &view);
    context.onMouseMove(0, GPoint(60, 45), &view);
    // The second move checks that steps add up: from (40, 40) to (90, 70) is 50 and 30 pixels in
    // all, whatever lay between.
    context.onMouseMove(0, GPoint(90, 70), &view);
    // The point under the first pixel is now under the last one.
    EXPECT_LT(Distance(view.pixelToWorld(GPoint(90, 70)), under), 1e-9);
    // The camera looks along z, so a pan within the view plane must leave z alone.
    EXPECT_LT(std::fabs(view.getCameraInfo().position.z - start.position.z), 1e-12);
    context.onMButtonUp(0, GPoint(90, 70), &view);
    ASSERT_EQ(ViewportCommand::records.size(), 1u);
    // One drag gives one record. Its first camera is the one at the press, not the one before the
    // last move, so a single undo step covers the whole pan.
    EXPECT_EQ(Gap(ViewportCommand::records[0].camera_before, start), 0);
    EXPECT_EQ(Gap(ViewportCommand::records[0].camera_after, view.getCameraInfo()), 0);
}

TEST_F(Navigation, ClicksDuringAPanRestoreTheCamera)
{
    const CameraParameters_Info start = view.getCameraInfo();
    // The left button is tried first, then the right. The second round relies on the first having
    // put the camera back.
    for (int button : {1, 2})
    {
        context.onMButtonDown(0, GPoint(10, 10), &view);
        context.onMouseMove(0, GPoint(70, 30), &view);
        // Makes sure the camera really moved; without this the zero gap below would prove nothing.
        EXPECT_GT(Gap(view.getCameraInfo(), start), 1);
        if (button == 1)
            EXPECT_TRUE(context.onLButtonDown(0, GPoint(70, 30), &view));
        else
            context.onRButtonDown(0, GPoint(70, 30), &view);
        // The click has already ended the drag, which is why the middle button's release later
        // finds nothing to store.
        EXPECT_FALSE(context.isDragging());
        EXPECT_FALSE(context.isPanning());
        EXPECT_EQ(Gap(view.getCameraInfo(), start), 0) << button;
        // The release after that stores nothing.
        context.onMButtonUp(0, GPoint(70, 30), &view);
    }
    EXPECT_TRUE(ViewportCommand::records.empty());
}

TEST_F(Navigation, WheelZoomsTheViewPortUnderIt)
{
    const CameraParameters_Info before = second.getCameraInfo();
    const double width = second.getProjectorInfo().getWidth();
    context.onMouseWheel(0, 120, GPoint(5, 5), &second);
    // One wheel step of 120 scales the width by exp(120 / 600) = exp(0.2), about 1.22, so 20
    // becomes about 24.4.
    EXPECT_NEAR(second.getProjectorInfo().getWidth() / width, std::exp(0.2), 1e-6);
    // The other view port keeps its camera.
    EXPECT_NEAR(view.getProjectorInfo().getWidth(), width, 1e-9);
    ASSERT_EQ(ViewportCommand::records.size(), 1u);
    EXPECT_EQ(ViewportCommand::records[0].viewport, &second);
    EXPECT_EQ(Gap(ViewportCommand::records[0].camera_before, before), 0);
    EXPECT_EQ(ViewportCommand::records[0].redraw_mask, 48u);
    EXPECT_EQ(ViewportCommand::records[0].cmd_mask, 62u);

    // A perspective eye moves along the view direction.
    CameraParameters_Info p = view.getCameraInfo();
    // An angle other than 0 turns the parallel view into a perspective one, where the wheel moves
    // the eye and not the width.
    p.angle = 0.7f;
    view.setCameraInfo(p);
    const Vector3D eye = view.getCameraInfo().position;
    context.onMouseWheel(0, -240, GPoint(5, 5), &view);
    // -240 / 6000 is -0.04, so the eye goes back from z = -50 to about -50.04.
    EXPECT_LT(Distance(view.getCameraInfo().position, eye + Vector3D(0, 0, -240.0 / 6000)), 1e-6);

    // Zero steps and locked view ports change nothing.
    context.onMouseWheel(0, 0, GPoint(5, 5), &second);
    second.lock_viewport(true);
    context.onMouseWheel(0, 120, GPoint(5, 5), &second);
    // The two records are the zoom of `second` and the move of the perspective eye. The empty step
    // and the step on the locked view port add none.
    EXPECT_EQ(ViewportCommand::records.size(), 2u);
}

TEST_F(Navigation, WheelKeepsTheWidthWithinItsLimitsAndSurvivesARefusal)
{
    // The wide view must not grow: 1e16 stays as it is. The narrow one would shrink to 1.05e-10 *
    // exp(-1), about 3.9e-11, and is held at 1e-10. The last lies between the limits and simply
    // grows from 4 to about 10.9.
    struct Case
    {
        double width;
        short delta;
        double expected;
    } cases[] = {{1e16, 120, 1e16}, {1.05e-10, -600, 1e-10}, {4, 600, 4 * std::exp(1.0)}};
    for (const Case& c : cases)
    {
        CameraParameters_Info cam = view.getCameraInfo();
        // The camera stores half the width, and as a float, so the result can only be compared
        // loosely.
        cam.height = float(c.width / 2);
        view.setCameraInfo(cam);
        context.onMouseWheel(0, c.delta, GPoint(5, 5), &view);
        // Compared as a ratio, because one absolute tolerance could not serve widths from 1e-10 to
        // 1e16.
        EXPECT_NEAR(view.getProjectorInfo().getWidth() / c.expected, 1, 1e-6) << c.width;
    }
    // A refused record keeps the zoom and stores no undo step.
    ViewportCommand::refuse = true;
    const double width = view.getProjectorInfo().getWidth();
    context.onMouseWheel(0, 120, GPoint(5, 5), &view);
    EXPECT_NEAR(view.getProjectorInfo().getWidth() / width, std::exp(0.2), 1e-6);
}

TEST(BackgroundContexts, ADragStartedByTheirClickReturnsToThePreviousContext)
{
    ContextManager manager;
    manager.Init();
    // The manager works with its own instance of the context, so the test has to ask for that one;
    // a local SkyContext would never see the events.
    auto* sky = g_cast<SkyContext>(manager.get_action_for_meta(&SkyContext::gMetaClass_));
    ASSERT_NE(sky, nullptr);
    AbstractContext* previous = ContextManager::GetCurrentContext();
    // The test needs another context to return to, or the return could not be seen.
    ASSERT_NE(previous, sky);
    // Set after the last ASSERT, so an early return cannot leave it on for the tests that follow.
    SkyContext::active = true;
    WorldViewPort view;
    view.set_renderer_type(RendererType::Wireframe);

    // The click is offered to the background context first. It accepts, becomes current in
    // background mode and remembers nothing of its own use as a tool, so the release hands control
    // back.
    manager.onLButtonDown(0, GPoint(5, 5), &view);
    EXPECT_EQ(ContextManager::GetCurrentContext(), sky);
    EXPECT_TRUE(sky->isBackgroundMode());
    manager.onMouseMove(0, GPoint(9, 9), &view);
    EXPECT_EQ(ContextManager::GetCurrentContext(), sky);
    manager.onLButtonUp(0, GPoint(9, 9), &view);
    EXPECT_EQ(ContextManager::GetCurrentContext(), previous);
    EXPECT_FALSE(sky->isBackgroundMode());

    // Made current as a tool of its own, it stays after its drags.
    manager.activate_context(sky, false);
    manager.onLButtonDown(0, GPoint(5, 5), &view);
    manager.onLButtonUp(0, GPoint(6, 6), &view);
    EXPECT_EQ(ContextManager::GetCurrentContext(), sky);
    // The flag is shared by all instances and must be off again before another test's manager
    // sends clicks.
    SkyContext::active = false;
}

namespace
{
// Set before any test runs, so the windows and injected input below never touch a real desktop.
const bool kNavigationHeadless = []
{
    MrvSetHeadless(TRUE);
    return true;
}();

// Handles what is queued for this thread and returns as soon as the queue is empty; it does not
// wait. Injected input takes effect only here, so tests pump before they check.
void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// A view port window in a visible top-level window, with a manager whose
// current context pans and zooms.
struct Window
{
    // The owner window comes first because the view is its child. The manager must be initialised
    // before its PanContext can be made current. Focus is set last, as injected keys go to the
    // focused window, and the final pump clears the messages of all this.
    Window() : app("NavigationTest")
    {
        ViewportCommand::records.clear();
        ViewportCommand::refuse = false;
        manager.Init();
        owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300,
                       nullptr, nullptr);
        view = new WorldViewPort;
        view->Create(nullptr, "View", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &owner, 1,
                     nullptr);
        view->set_renderer_type(RendererType::Wireframe);
        view->setCameraInfo(CameraParameters_Info(Vector3D(0, 0, -50), Vector3D(0, 0, 1),
                                                  Vector3D(0, 1, 0), 10.0f, 0.0f));
        manager.activate_context(
            g_cast<AbstractContext>(manager.get_action_for_meta(&PanContext::gMetaClass_)), false);
        owner.SetForegroundWindow();
        view->SetFocus();
        Pump();
    }
    ~Window()
    {
        owner.DestroyWindow(); // takes the view with it
        Pump();
    }
    // Injected mouse input is placed in screen coordinates, while the tests think in pixels of the
    // view.
    CPoint Screen(int x, int y) const
    {
        CPoint p(x, y);
        view->ClientToScreen(&p);
        return p;
    }
    // Declared first, so the application object exists before the manager and the windows and is
    // destroyed after them.
    CWinApp app;
    ContextManager manager;
    CWnd owner;
    WorldViewPort* view = nullptr;
};
} // namespace

TEST(ViewPortInput, InjectedMiddleClickAndWheelReachTheContext)
{
    Window w;
    ASSERT_NE(w.view->GetSafeHwnd(), nullptr);
    const CPoint p = w.Screen(60, 40);
    MrvInjectMouse(WM_MBUTTONDOWN, p.x, p.y, 0);
    // No motion between press and release, so the one record has two equal cameras.
    MrvInjectMouse(WM_MBUTTONUP, p.x, p.y, 0);
    Pump();
    ASSERT_EQ(ViewportCommand::records.size(), 1u);
    EXPECT_EQ(
        Gap(ViewportCommand::records[0].camera_before, ViewportCommand::records[0].camera_after),
        0);
    EXPECT_EQ(ViewportCommand::records[0].viewport, w.view);

    const double width = w.view->getProjectorInfo().getWidth();
    MrvInjectMouse(WM_MOUSEWHEEL, p.x, p.y, WHEEL_DELTA);
    Pump();
    ASSERT_EQ(ViewportCommand::records.size(), 2u);
    EXPECT_NEAR(w.view->getProjectorInfo().getWidth() / width, std::exp(0.2), 1e-6);

    // A left click during a pan puts the camera back and is taken.
    const CameraParameters_Info start = w.view->getCameraInfo();
    // (Away from the last press, which would make a double click.)
    const CPoint r = w.Screen(20, 20), q = w.Screen(80, 50);
    MrvInjectMouse(WM_MBUTTONDOWN, r.x, r.y, 0);
    // Pumped before the move, so that the pan can be seen running before it is cancelled.
    Pump();
    auto* pan = g_cast<PanContext>(w.manager.get_action_for_meta(&PanContext::gMetaClass_));
    ASSERT_NE(pan, nullptr);
    EXPECT_TRUE(pan->isPanning());
    MrvInjectMouse(WM_MOUSEMOVE, q.x, q.y, 0);
    Pump();
    EXPECT_GT(Gap(w.view->getCameraInfo(), start), 1);
    MrvInjectMouse(WM_LBUTTONDOWN, q.x, q.y, 0);
    MrvInjectMouse(WM_LBUTTONUP, q.x, q.y, 0);
    // The middle button is still down when the left click cancels the pan. Its release must not
    // store a third record.
    MrvInjectMouse(WM_MBUTTONUP, q.x, q.y, 0);
    Pump();
    EXPECT_EQ(Gap(w.view->getCameraInfo(), start), 0);
    EXPECT_EQ(ViewportCommand::records.size(), 2u);
}

TEST(ViewPortInput, EscCancelsARenderingAndStaysThere)
{
    Window w;
    // Only marks the view as rendering; nothing is drawn. Esc then has a rendering to cancel.
    w.view->rendering_running(true);
    MrvInjectKey(VK_ESCAPE, TRUE);
    MrvInjectKey(VK_ESCAPE, FALSE);
    Pump();
    // The flag is still set after both key messages were handled, and stays until it is cleared by
    // hand below.
    EXPECT_TRUE(w.view->rendering_was_canceled());
    w.view->rendering_running(false);
    w.view->cancel_rendering(false);
}

namespace
{
// Stands in for a tool that hands keys and moves to a point cursor and its drag.
class CursorRelayContext : public BaseViewportContext
{
public:
    // A running drag gets the key before the cursor does; `target` is used only when there is no
    // dragger. With neither, the key is dropped.
    void onKeyDown(unsigned key, unsigned, unsigned, WorldViewPort*) override
    {
        GEvent e;
        e.what = GEvent::evKeyDown;
        e.command = key;
        if (G3D_Dragger* d = G3D_Object::GetDragger())
            d->handle_event(e);
        else if (target)
            target->handle_event(e);
    }
    // Moves matter only to a drag, so without a dragger they are ignored. The position is in
    // pixels of the view.
    void onMouseMove(unsigned, GPoint point, WorldViewPort*) override
    {
        GEvent e;
        e.what = GEvent::evMouseMove;
        e.mouse.x = point.x;
        e.mouse.y = point.y;
        if (G3D_Dragger* d = G3D_Object::GetDragger())
            d->handle_event(e);
    }
    // Not owned. The test clears it before the cursor is destroyed, or the next key would reach a
    // dead object.
    static inline G3D_Object* target = nullptr;
    G_DECLARE_META()
};
G_IMPLEMENT_META(CursorRelayContext, BaseViewportContext, nullptr)

class CursorOwner : public G3D_Object
{
public:
    // Notes only the point cursor's broadcasts, then lets the base class handle each event as
    // usual.
    void handle_event(GEvent& e) override
    {
        if (e.what == PointCursor::kBroadcastKind)
            received.push_back(e.command);
        G3D_Object::handle_event(e);
    }
    std::vector<uint32_t> received;
};
} // namespace

TEST(ViewPortInput, InjectedKeysAcceptAndCancelAnAddPointCursor)
{
    // The cursor is still read after it was accepted. With destruction suspended, it stays valid
    // until DestroyAll.
    SuspendedDestruction::Enable(true);
    Window w;
    w.manager.activate_context(
        g_cast<AbstractContext>(w.manager.get_action_for_meta(&CursorRelayContext::gMetaClass_)),
        false);
    G3D_Object::PointedViewport(w.view);
    MovieController controller;
    // The controller is a local object, so the earlier one is kept here and put back before this
    // one goes out of scope.
    MovieController* before = MovieController::Get();
    MovieController::Set(&controller);
    // Animation is on and the frame is 20, so accepting the point records a position key at that
    // frame.
    controller.setAnimate(true);
    controller.setCurrentFrame(20, GAnimationTrack::first_field, true);

    // Esc with no drag running: the owner hears of the cancellation.
    {
        Tree<CursorOwner> owner;
        auto* cursor = new AddPointCursor(Vector3D(0, 0, 0), 2, 0, nullptr);
        owner.insert(cursor);
        // No drag is running in this part, so the relay needs a target to pass Esc to.
        CursorRelayContext::target = cursor;
        MrvInjectKey(VK_ESCAPE, TRUE);
        MrvInjectKey(VK_ESCAPE, FALSE);
        Pump();
        // Compares the whole list, so a second broadcast would fail the test as well.
        EXPECT_EQ(owner.received, std::vector<uint32_t>{PointCursor::kCancelled});
        CursorRelayContext::target = nullptr;
        SuspendedDestruction::DestroyAll();
    }
    // Enter while dragging: accepted once, one key recorded at the frame.
    {
        Tree<CursorOwner> owner;
        // Placed at the world point under pixel (50, 50), so the press below lands on the cursor.
        auto* cursor = new AddPointCursor(w.view->pixelToWorld(GPoint(50, 50)), 2, 0, nullptr);
        owner.insert(cursor);
        GEvent press;
        press.what = GEvent::evMouseDown;
        press.mouse.buttons = 1;
        press.mouse.x = 50;
        press.mouse.y = 50;
        // Handed to the cursor directly, because the relay context passes on only keys and moves,
        // not presses.
        cursor->handle_event(press);
        ASSERT_NE(G3D_Object::GetDragger(), nullptr);
        const CPoint to = w.Screen(90, 30);
        // Queued before Enter, so the point is already at (90, 30) when it is accepted.
        MrvInjectMouse(WM_MOUSEMOVE, to.x, to.y, 0);
        MrvInjectKey(VK_RETURN, TRUE);
        MrvInjectKey(VK_RETURN, FALSE);
        Pump();
        EXPECT_EQ(G3D_Object::GetDragger(), nullptr);
        EXPECT_EQ(owner.received, std::vector<uint32_t>{PointCursor::kAccepted});
        long keys = 0;
        // Counts the keys at frame 20 by adding up the comparisons. Keys at other frames are
        // allowed, but a second one here would mean the point was accepted twice.
        for (long i = 0; i < cursor->get_position_track().getCount(); ++i)
            keys += cursor->get_position_track().at(i)->frame == 20;
        EXPECT_EQ(keys, 1);
        EXPECT_EQ(w.view->getPixel(cursor->location()), GPoint(90, 30));
        SuspendedDestruction::DestroyAll();
    }
    // These settings are shared by the whole program, so they are put back before the window and
    // the controller are destroyed.
    MovieController::Set(before);
    G3D_Object::PointedViewport(nullptr);
    SuspendedDestruction::Enable(false);
}
