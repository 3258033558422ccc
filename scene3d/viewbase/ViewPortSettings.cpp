/*
 * Keeps the view ports' shared state in file-local variables and gives access to it through static
 * functions. Colours, the raising of call-backs, work for the window thread and display-list
 * invalidation ask the installed Views first and fall back to a local answer when there is none.
 * Three call-back lists stay apart: rendering hooks, ordinary call-backs and closing call-backs.
 * Rendering and redraw counts are atomic, and the frame's failure text sits behind a mutex,
 * because threads other than the window's report there. A frame's failure goes from BeginFrame
 * through FailFrame to FrameFailure.
 */
#include "scene3d/viewbase/ViewPortSettings.h"

#include "base/GObject.h"
#include "platform/windows_ui.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <vector>

namespace
{
RGB_Color gBackground(72, 72, 72);
RGB_Color gGrid[3] = {RGB_Color(0, 0, 0), RGB_Color(32, 32, 32), RGB_Color(64, 64, 64)};
RGB_Color gFaceAxis(0, 255, 0);
RGB_Color gBackAxis(0, 128, 0);
// The view ports' answer wins even after a setter has changed `builtin`, which is only handed
// along as the fallback.
RGB_Color Named(const char* name, long index, const RGB_Color& builtin)
{
    ViewPortSettings::Views* views = ViewPortSettings::Views::Get();
    return views ? views->named_color(name, index, builtin) : builtin;
}

GClassCallBacks& Callbacks()
{
    static GClassCallBacks* const list = new GClassCallBacks(GClassCallBacks::OneAtATime);
    return *list;
}

// A list of its own, so that EvokeCallback can run the hooks at once while the call-backs of the
// same reason may be posted.
GClassCallBacks& Hooks()
{
    static GClassCallBacks* const list = new GClassCallBacks(GClassCallBacks::OneAtATime);
    return *list;
}

// Held, not owned: whatever destroys the view port has to set this to null.
WorldViewPort* gPlayback = nullptr;

// Camera renderings on workers count here too.
std::atomic<int> gSequentialRendering{0};
/// View ports whose rendering runs.
std::atomic<int> gRendering{0};
std::atomic<long> gRedrawRequests{0};

bool gPyramidal = false;
bool gDepthIfZBufferMap = false;
bool gLandingOnDrop = false;
bool gSaveLastPicture = true;
bool gPutPixel = true;
bool gTabletPressure = false;
std::uint32_t gLastRenderingTime = 0;
RendererType gModeDuringDragging = RendererType::Skeleton;
int gDetailsDuringDragging = 0;

bool gDrawGrid = true;
bool gDrawBackgroundMap = true;

Vector3D gPerspectivePosition(900, -1500, 450);
// 48 degrees, about 0.838 radians.
double gPerspectiveAngle = 48.0 * M_PI / 180.0;
double gPerspectiveHeight = 0.1;

// Built on first use, so a class may be excluded even from another module's static initialiser.
std::vector<const GMetaClass*>& ExcludedFromLanding()
{
    static std::vector<const GMetaClass*> excluded;
    return excluded;
}
} // namespace

// --- colours ------------------------------------------------------------------------------

RGB_Color ViewPortSettings::BackgroundColor()
{
    return Named("WorldViewPort_Background", 0, gBackground);
}

// Changes only the fallback: while a named colour exists, BackgroundColor() goes on returning that
// one. The other colour setters work the same way.
void ViewPortSettings::BackgroundColor(const RGB_Color& c)
{
    gBackground = c;
}

RGB_Color ViewPortSettings::GridColor1()
{
    return Named("WorldViewPort_Grid", 0, gGrid[0]);
}

void ViewPortSettings::GridColor1(const RGB_Color& c)
{
    gGrid[0] = c;
}

RGB_Color ViewPortSettings::GridColor2()
{
    return Named("WorldViewPort_Grid", 1, gGrid[1]);
}

void ViewPortSettings::GridColor2(const RGB_Color& c)
{
    gGrid[1] = c;
}

RGB_Color ViewPortSettings::GridColor3()
{
    return Named("WorldViewPort_Grid", 2, gGrid[2]);
}

void ViewPortSettings::GridColor3(const RGB_Color& c)
{
    gGrid[2] = c;
}

RGB_Color ViewPortSettings::FaceAxisColor()
{
    return Named("WorldViewPort_Ctrl", 0, gFaceAxis);
}

void ViewPortSettings::FaceAxisColor(const RGB_Color& c)
{
    gFaceAxis = c;
}

RGB_Color ViewPortSettings::BackAxisColor()
{
    return Named("WorldViewPort_Ctrl", 1, gBackAxis);
}

void ViewPortSettings::BackAxisColor(const RGB_Color& c)
{
    gBackAxis = c;
}

// Sorts a line into axis, tenth line or ordinary line, with a tolerance because c is a computed
// coordinate. With step 10, c = 0 gives colour 1, c = 100 or -100 colour 2 and c = 50 colour 3.
RGB_Color ViewPortSettings::GridLineColor(double c, double step)
{
    c = std::fabs(c);
    if (c < 0.3 * step)
        return GridColor1();
    // Adding 0.15 step before the remainder lets a line slightly below a multiple of ten steps
    // count too. With step 10, c = 99 gives fmod(100.5, 100) = 0.5, below 3, so colour 2; without
    // the shift the remainder would be 99 and the line would be missed.
    if (std::fmod(c + 0.15 * step, 10 * step) < 0.3 * step)
        return GridColor2();
    return GridColor3();
}

// --- call-backs ---------------------------------------------------------------------------

bool ViewPortSettings::RegisterCallback(GCallBackReason reason, GCallBackFunction f, void* data)
{
    return Callbacks().attach(reason, f, data);
}

int ViewPortSettings::UnRegisterCallback(GCallBackReason reason, GCallBackFunction f, void* data)
{
    return Callbacks().detach(reason, f, data);
}

namespace
{
GClassCallBacks& ClosingCallbacks()
{
    // Process-lived, like the others: modules unregister as they unload.
    static GClassCallBacks* const list = new GClassCallBacks(GClassCallBacks::OneAtATime);
    return *list;
}
} // namespace

bool ViewPortSettings::RegisterClosingCallback(GCallBackFunction f, void* data)
{
    return ClosingCallbacks().attach(0, f, data);
}

int ViewPortSettings::UnRegisterClosingCallback(GCallBackFunction f, void* data)
{
    return ClosingCallbacks().detach(0, f, data);
}

// The info lives on this stack frame and has only the view port set, so a function must not keep
// its address after returning.
void ViewPortSettings::ViewportClosing(WorldViewPort* port)
{
    Reason_BaseInfo info;
    info.viewport = port;
    ClosingCallbacks().call(0, &info);
}

bool ViewPortSettings::RegisterRenderingHook(GCallBackReason reason, GCallBackFunction f,
                                             void* data)
{
    return Hooks().attach(reason, f, data);
}

int ViewPortSettings::UnRegisterRenderingHook(GCallBackReason reason, GCallBackFunction f,
                                              void* data)
{
    return Hooks().detach(reason, f, data);
}

// Without Views, or without a view port in the info, there is no window to post to, so both lists
// run here on the calling thread. A null info is passed on as it is. The result counts the
// call-backs, not the hooks.
int ViewPortSettings::EvokeCallback(GCallBackReason reason, Reason_BaseInfo* info)
{
    Views* views = Views::Get();
    if (views && info && info->viewport)
        return views->evoke(reason, *info);
    Hooks().call(reason, info);
    return Callbacks().call(reason, info);
}

void ViewPortSettings::CallOnRenderingWindowThread(std::function<void()> call)
{
    if (Views* views = Views::Get())
        views->call_on_rendering_window_thread(std::move(call));
    else
        call();
}

// Together with CallCallbacks, gives an implementation of `evoke` its way to the two lists, which
// are local to this file. It has to call the hooks first itself, to keep the order of
// EvokeCallback.
void ViewPortSettings::Views::CallRenderingHooks(GCallBackReason reason, Reason_BaseInfo* info)
{
    Hooks().call(reason, info);
}

int ViewPortSettings::Views::CallCallbacks(GCallBackReason reason, Reason_BaseInfo* info)
{
    return Callbacks().call(reason, info);
}

void ViewPortSettings::ogl_invalidate_object_lists(unsigned long list)
{
    if (Views* views = Views::Get())
        views->invalidate_object_lists(list);
}

// --- the playback, redraws and renderings -------------------------------------------------

void ViewPortSettings::SetActiveWVPForPlayback(WorldViewPort* viewport)
{
    gPlayback = viewport;
}

WorldViewPort* ViewPortSettings::GetActiveWVPForPlayback()
{
    return gPlayback;
}

namespace
{
// `lock` guards `why`; an empty `why` means that the frame has not failed.
struct FrameFailures
{
    std::mutex lock;
    GString why;
};

FrameFailures& Failures()
{
    static FrameFailures* const failures = new FrameFailures;
    return *failures;
}
} // namespace

void ViewPortSettings::FailFrame(const GString& why)
{
    if (!MrvIsUnattended())
        return;
    FrameFailures& failures = Failures();
    std::lock_guard<std::mutex> hold(failures.lock);
    // An empty reason is stored as "?", since an empty text would read as no failure and let a
    // later reason take its place.
    if (failures.why.isEmpty())
        failures.why = why.isEmpty() ? GString("?") : why;
}

// Returns by value: the result is built before the lock is released.
GString ViewPortSettings::FrameFailure()
{
    FrameFailures& failures = Failures();
    std::lock_guard<std::mutex> hold(failures.lock);
    return failures.why;
}

void ViewPortSettings::BeginFrame()
{
    FrameFailures& failures = Failures();
    std::lock_guard<std::mutex> hold(failures.lock);
    failures.why.clear();
}

// Reads two separate counters one after the other, so the answer is not a snapshot of both at one
// moment.
bool ViewPortSettings::RenderingRunning()
{
    return gSequentialRendering > 0 || AnyRendering();
}

void ViewPortSettings::SequentialRendering(bool begin)
{
    // The decrement is a compare-and-exchange loop, because a test followed by `--` could let two
    // threads both pass at 1 and reach -1. Here one thread takes 1 to 0; the other's exchange
    // fails, reloads v as 0 and leaves the loop.
    if (begin)
        ++gSequentialRendering;
    else
        for (int v = gSequentialRendering.load(); v > 0;)
            if (gSequentialRendering.compare_exchange_weak(v, v - 1))
                break;
}

bool ViewPortSettings::AnyRendering()
{
    return gRendering.load() > 0;
}

// Has no floor, unlike SequentialRendering: each end must match one begin, or AnyRendering answers
// wrongly afterwards.
void ViewPortSettings::ViewPortRendering(bool begin)
{
    if (begin)
        ++gRendering;
    else
        --gRendering;
}

void ViewPortSettings::RedrawAll()
{
    // Relaxed order is enough for a bare count; it publishes no other data to the thread that
    // reads it.
    gRedrawRequests.fetch_add(1, std::memory_order_relaxed);
}

// The count is not reset, so a reader notices new requests by comparing with the value it read
// before.
long ViewPortSettings::RedrawRequests()
{
    return gRedrawRequests.load(std::memory_order_relaxed);
}

// --- switches -----------------------------------------------------------------------------

bool ViewPortSettings::UsePyramidalDepthBuffer()
{
    return gPyramidal;
}

void ViewPortSettings::UsePyramidalDepthBuffer(bool on)
{
    gPyramidal = on;
}

bool ViewPortSettings::UseDepthBufferingIfBackgroundMapIsZBuffer()
{
    return gDepthIfZBufferMap;
}

void ViewPortSettings::UseDepthBufferingIfBackgroundMapIsZBuffer(bool on)
{
    gDepthIfZBufferMap = on;
}

bool ViewPortSettings::UseLandingOnDrop()
{
    return gLandingOnDrop;
}

void ViewPortSettings::UseLandingOnDrop(bool on)
{
    gLandingOnDrop = on;
}

// Removing the entry first keeps a class in the list at most once, however often it is excluded.
// Taking a class back removes just its own entry: if its base class is excluded too, it still
// cannot land.
void ViewPortSettings::UseLandingFor(const GMetaClass* meta, bool use)
{
    if (!meta)
        return;
    auto& excluded = ExcludedFromLanding();
    excluded.erase(std::remove(excluded.begin(), excluded.end(), meta), excluded.end());
    if (!use)
        excluded.push_back(meta);
}

// One excluded class that `meta` is or derives from is enough to refuse, so the order of the list
// does not change the answer. Null is refused too.
bool ViewPortSettings::CanLandingClass(const GMetaClass* meta)
{
    if (!meta)
        return false;
    const auto& excluded = ExcludedFromLanding();
    for (auto it = excluded.rbegin(); it != excluded.rend(); ++it)
        if (meta->isKindOf(*it))
            return false;
    return true;
}

bool ViewPortSettings::CanLandingObject(const GObject* object)
{
    return object && CanLandingClass(object->getMetaClass());
}

bool ViewPortSettings::NeedSaveLastRenderedPicture()
{
    return gSaveLastPicture;
}

void ViewPortSettings::NeedSaveLastRenderedPicture(bool on)
{
    gSaveLastPicture = on;
}

bool ViewPortSettings::GetUsePutPixel()
{
    return gPutPixel;
}

void ViewPortSettings::SetUsePutPixel(bool on)
{
    gPutPixel = on;
}

bool ViewPortSettings::UseTabletPressure()
{
    return gTabletPressure;
}

void ViewPortSettings::UseTabletPressure(bool on)
{
    gTabletPressure = on;
}

unsigned long ViewPortSettings::LastRenderingTime()
{
    return gLastRenderingTime;
}

void ViewPortSettings::LastRenderingTime(unsigned long seconds)
{
    // Kept in 32 bits; where unsigned long is wider, higher bits are dropped.
    gLastRenderingTime = static_cast<std::uint32_t>(seconds);
}

RendererType ViewPortSettings::GetModeDuringDragging()
{
    return gModeDuringDragging;
}

void ViewPortSettings::SetModeDuringDragging(RendererType type)
{
    gModeDuringDragging = type;
}

int ViewPortSettings::GetDetailsDuringDragging()
{
    return gDetailsDuringDragging;
}

void ViewPortSettings::SetDetailsDuringDragging(int details)
{
    gDetailsDuringDragging = details;
}

bool ViewPortSettings::DrawGrid()
{
    return gDrawGrid;
}

void ViewPortSettings::DrawGrid(bool on)
{
    gDrawGrid = on;
}

bool ViewPortSettings::DrawBackgroundMap()
{
    return gDrawBackgroundMap;
}

void ViewPortSettings::DrawBackgroundMap(bool on)
{
    gDrawBackgroundMap = on;
}

// --- defaults of new views ----------------------------------------------------------------

void ViewPortSettings::SetPerspectiveParams(const Vector3D& position, double angle, double height)
{
    gPerspectivePosition = position;
    gPerspectiveAngle = angle;
    gPerspectiveHeight = height;
}

void ViewPortSettings::GetPerspectiveParams(Vector3D& position, double& angle, double& height)
{
    position = gPerspectivePosition;
    angle = gPerspectiveAngle;
    height = gPerspectiveHeight;
}

// 1000 by 1000 units about the origin, standing on z = 0; the height of 1 keeps the box from being
// flat.
GBasicBox ViewPortSettings::DefaultSceneBox()
{
    return GBasicBox(Vector3D(-500, -500, 0), Vector3D(500, 500, 1));
}
