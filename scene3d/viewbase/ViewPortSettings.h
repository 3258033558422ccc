// The process-wide settings of the view ports, which the scene objects,
// drawing, rendering and input read: class-wide colours and switches, the
// landing rules, the defaults of new views, the view port of the playback,
// the counts of redraws and renderings, and the view-port call-backs and
// rendering hooks. What only the views above can do (posting to their
// windows, their OpenGL renderers, the selector's named colours) comes
// through the Views they install.
//
// They were static members of `WorldViewPort` and kept their names here; what walks or reaches the
// views stays with `WorldViewPort` (`First`, `GetFirst`, `WaitRendering`, `CancelRendering`,
// `RenderingWasCanceled`, `AddOpenGLRenderer`, `RemoveOpenGLRenderer`, `SetBuffered`,
// `GetBuffered`, `GetLastRenderedPictureFileName` and the window messages).
#pragma once

#include "base/CallBack.h"
#include "base/GString.h"
#include "base/InstalledHook.h"
#include "image/Colors.h"
#include "math/GBox.h"
#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"
#include "scene3d/viewbase/RendererType.h"

#include <functional>

class GRenderer;
class PixelMap;
class Z_Buffer;
class GMetaClass;
class GObject;
class GPoint;
class Projector;

class ViewPortSettings
{
public:
    ViewPortSettings() = delete;

    // Class-wide colours: the named colour when there is one (Views), else
    // the built-in colour, which the setters change.
    /// The background of the line views ("WorldViewPort_Background", 0).
    static RGB_Color BackgroundColor();
    static void BackgroundColor(const RGB_Color& c);
    /// The grid lines ("WorldViewPort_Grid", 0 to 2).
    static RGB_Color GridColor1();
    static void GridColor1(const RGB_Color& c);
    static RGB_Color GridColor2();
    static void GridColor2(const RGB_Color& c);
    static RGB_Color GridColor3();
    static void GridColor3(const RGB_Color& c);
    /// The axes facing the camera and those behind ("WorldViewPort_Ctrl", 0 and 1).
    static RGB_Color FaceAxisColor();
    static void FaceAxisColor(const RGB_Color& c);
    static RGB_Color BackAxisColor();
    static void BackAxisColor(const RGB_Color& c);
    /// The colour of a grid line at coordinate c across its family.
    static RGB_Color GridLineColor(double c, double step);

    // Call-backs of drawing and rendering.
    enum CallbackReason
    {
        Reason_DrawBegins = 0,
        Reason_DrawObjects = 1,
        Reason_DrawEnded = 2,
        Reason_RenderingCanceled = 3
    };
    /// The information of a call-back; list and full (a full drawing, not a
    /// quick one while dragging) are set for the reasons 1 and 2; the
    /// renderer type and whether the view port previews a material are the
    /// view port's whenever there is one.
    struct Reason_BaseInfo
    {
        WorldViewPort* viewport = nullptr;
        const G3D_Object_List* list = nullptr;
        bool full = false;
        RendererType renderer_type = RendererType::BoundingBoxes;
        bool preview = false;
    };
    /// False when the function is already registered with that data. The
    /// functions run on the thread of the view port's window: raised on
    /// another thread (a rendering's), the call is posted there with a copy
    /// of the list and the raiser goes on at once. A view port without a
    /// window calls them where raised.
    static bool RegisterCallback(GCallBackReason reason, GCallBackFunction f, void* data);
    static int UnRegisterCallback(GCallBackReason reason, GCallBackFunction f, void* data);
    /// Told, on the window's thread, that a view port's window is being
    /// destroyed (the info is its Reason_BaseInfo): whatever draws from the
    /// view port stops before the call returns. Apart from the call-backs
    /// above, so nothing posted to the window runs for it.
    static bool RegisterClosingCallback(GCallBackFunction f, void* data);
    static int UnRegisterClosingCallback(GCallBackFunction f, void* data);
    static void ViewportClosing(WorldViewPort* port);
    /// Hooks of the rendering itself (gates, caches of the objects drawn):
    /// called at once on the raising thread, before the call-backs, so
    /// they must not touch windows. Hooks run one at a time, and
    /// unregistering waits for a hook that runs on another thread, so that
    /// an owner may unregister and go.
    static bool RegisterRenderingHook(GCallBackReason reason, GCallBackFunction f, void* data);
    static int UnRegisterRenderingHook(GCallBackReason reason, GCallBackFunction f, void* data);
    /// Calls the hooks, then the call-backs or posts them; returns the
    /// number of call-backs called now.
    static int EvokeCallback(GCallBackReason reason, Reason_BaseInfo* info);
    /// Runs `call` on the thread of the window of the view port that
    /// renders: raised on another thread, it is posted behind that view
    /// port's call-backs and the raiser goes on at once; on that thread
    /// those posted earlier run first. Without a rendering view port with a
    /// window it runs at once.
    static void CallOnRenderingWindowThread(std::function<void()> call);

    /// What the settings ask of the view ports, a room above them; they
    /// install their answers when the library loads. Without them
    /// call-backs run where raised and colours are the built-in ones.
    class Views : public GInstalledHook<Views>
    {
    public:
        /// EvokeCallback for a view port.
        virtual int evoke(GCallBackReason reason, Reason_BaseInfo& info) = 0;
        virtual void call_on_rendering_window_thread(std::function<void()> call) = 0;
        /// Deletes display list `list` in the OpenGL renderers of every view port.
        virtual void invalidate_object_lists(unsigned long list) = 0;
        /// The named colour (name, index), else builtin.
        virtual RGB_Color named_color(const char* name, long index, const RGB_Color& builtin) = 0;

    protected:
        ~Views() = default;
        /// The hooks and the call-backs themselves, for evoke.
        static void CallRenderingHooks(GCallBackReason reason, Reason_BaseInfo* info);
        static int CallCallbacks(GCallBackReason reason, Reason_BaseInfo* info);
    };

    /// Deletes display list `list` in the OpenGL renderers of every view port.
    static void ogl_invalidate_object_lists(unsigned long list);

    /// The view port the animation plays in; null once it is destroyed.
    static void SetActiveWVPForPlayback(WorldViewPort* viewport);
    static WorldViewPort* GetActiveWVPForPlayback();

    /// True while a sequential rendering is held or any view port renders.
    static bool RenderingRunning();
    /// Counts sequential renderings up (true) or down (false, not below 0).
    static void SequentialRendering(bool begin);
    /// True while the rendering of any view port runs.
    static bool AnyRendering();
    /// An object that cannot draw its part of a frame rendered without a
    /// user (a plant whose build failed) fails the frame from any thread:
    /// the first reason since the frame began is kept and the camera
    /// writes none of the frame's pictures. With a user, nothing happens:
    /// the object has said why in its own way.
    static void FailFrame(const GString& why);
    /// Why the frame failed; empty while it has not.
    static GString FrameFailure();
    /// A frame begins: no failure yet.
    static void BeginFrame();
    /// Counts view ports whose rendering runs up (true) or down (false).
    static void ViewPortRendering(bool begin);

    /// Counts a request to redraw every view port. The view ports are
    /// drawn by the context manager's MaskRedrawAll, which counts here
    /// first; a caller without a context manager only counts.
    static void RedrawAll();
    static long RedrawRequests();

    /// The pyramidal depth buffer is used (projects of body version 4 set it).
    static bool UsePyramidalDepthBuffer();
    static void UsePyramidalDepthBuffer(bool on);
    /// Line renderings keep a depth buffer when the background map has depths.
    static bool UseDepthBufferingIfBackgroundMapIsZBuffer();
    static void UseDepthBufferingIfBackgroundMapIsZBuffer(bool on);
    /// Dropped objects land on the surface under the cursor.
    static bool UseLandingOnDrop();
    static void UseLandingOnDrop(bool on);
    /// Excludes a class (and its descendants) from landing (false) or
    /// takes it back (true).
    static void UseLandingFor(const GMetaClass* meta, bool use);
    /// False when the class derives from an excluded one.
    static bool CanLandingClass(const GMetaClass* meta);
    static bool CanLandingObject(const GObject* object);
    /// Each finished preview rendering is saved as the last rendered picture.
    static bool NeedSaveLastRenderedPicture();
    static void NeedSaveLastRenderedPicture(bool on);
    /// Rendered pixels reach the screen one by one while rendering.
    static bool GetUsePutPixel();
    static void SetUsePutPixel(bool on);
    /// New view port windows open a tablet.
    static bool UseTabletPressure();
    static void UseTabletPressure(bool on);
    /// Seconds of the last finished rendering.
    static unsigned long LastRenderingTime();
    static void LastRenderingTime(unsigned long seconds);
    /// The highest renderer type used while dragging.
    static RendererType GetModeDuringDragging();
    static void SetModeDuringDragging(RendererType type);
    /// Adaptive level of detail while dragging.
    static int GetDetailsDuringDragging();
    static void SetDetailsDuringDragging(int details);

    /// Class-wide defaults of a view port's draw_grid and draw_background_map.
    static bool DrawGrid();
    static void DrawGrid(bool on);
    static bool DrawBackgroundMap();
    static void DrawBackgroundMap(bool on);

    /// The camera of new perspective views (angle in radians).
    static void SetPerspectiveParams(const Vector3D& position, double angle, double height);
    static void GetPerspectiveParams(Vector3D& position, double& angle, double& height);
    /// Framed when the objects have no valid bounds.
    static GBasicBox DefaultSceneBox();

    // What rooms below the view ports may ask of a view port they only
    // name; defined beside the view port.
    /// The view port's projector; null for null.
    static Projector* ProjectorOf(WorldViewPort* port);
    /// The projector of the first view port, or null.
    static Projector* FirstProjector();
    /// The mouse cursor's pixel in the first view port's window; false
    /// without a view port window.
    static bool CursorInFirstViewPort(GPoint& pixel);
    /// True when the projector is a view port's; its renderer type then.
    static bool RendererTypeOf(const Projector* projector, RendererType& type);
    /// The OpenGL renderer of the view port that is the projector, or null.
    static GRenderer* OpenGLRendererOf(Projector* projector);
    /// `draw` with a renderer straight into each view port drawn in a type
    /// not above `highest`, without redrawing the view port.
    static void DrawIntoViewPorts(RendererType highest,
                                  const std::function<void(GRenderer&)>& draw);
    /// The last picture of the first view port and its depth buffer; false
    /// when there is no view port, picture or depth buffer.
    static bool FirstViewPortPicture(PixelMap*& picture, Z_Buffer*& depths);
};
