/*
 * Keeps what a view port knows: its camera, resolution, options, pictures and the list of objects
 * to draw. Camera changes go through new_viewport_parameters; keep_view then marks picture, grid
 * and caption as out of date, and invalidate_scene posts a redraw while draw_scene draws at once.
 * It also answers the view-port settings, above all by carrying call-backs from other threads to
 * the window's thread through queues shared under gPostedLock. A rendering may run beside the
 * window, so resizing and destroying a port cancel it first.
 */
#include "scene3d/viewports/WorldViewPort.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include "base/GObjectPlace.h"
#include "base/pstream.h"
#include "gui/GuiModule.h"
#include "gui/GuiResource.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/pickers/GStandardDialog.h"
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "platform/fileapi.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxgdi.h"
#include "platform/windows.h"
#include "render/A_Buffer.h"
#include "render/GRenderer.h"
#include "render/OpenGLRenderer.h"
#include "render/Z_Buffer.h"
#include "scene3d/Freshener.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/module/Scene3DResource.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewbase/ViewRequest.h"
#include "scene3d/viewports/ViewPortDocuments.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// Kinds of message box.
constexpr unsigned long kWarningBox = 0;
constexpr unsigned long kErrorBox = 1;

RGB_Color WorldViewPortNamed(const char* name, long index, const RGB_Color& builtin)
{
    return ObjectSelector::Get()->get_named_color(name, index, builtin);
}

// A box flat in one direction counts as empty too. Written as !(a < b), the test also catches
// coordinates that are not numbers. Callers then add the default scene's box.
bool EmptyInSomeAxis(const GBasicBox& b)
{
    const Vector3D& o = b.origin();
    const Vector3D& p = b.opposite();
    return !(o.x < p.x) || !(o.y < p.y) || !(o.z < p.z);
}

// The bits of i choose a corner: i = 5 is binary 101 and takes p.x, o.y and p.z. All eight are
// needed because after a rotation a different corner may be the outermost.
GBasicBox Transformed(const GBasicBox& b, const Matrix3D& m)
{
    GBasicBox r;
    const Vector3D& o = b.origin();
    const Vector3D& p = b.opposite();
    for (int i = 0; i < 8; ++i)
        r.add_point(m * Vector3D(i & 1 ? p.x : o.x, i & 2 ? p.y : o.y, i & 4 ? p.z : o.z));
    return r;
}

// Made on the first call, so it can be used while other files' static objects are still being
// built. The list does not own its renderers.
std::vector<OpenGLRenderer*>& Renderers()
{
    static std::vector<OpenGLRenderer*> list;
    return list;
}
} // namespace

RGB_Color WorldViewPort::get_background_color(RendererType rendererType)
{
    if (IsLineDrawing(rendererType))
        return ViewPortSettings::BackgroundColor();
    if (draw_background_color())
        return m_ownBackground;
    // GetDocument answers whether the view's document is a scene document; the scene itself comes
    // from casting that document. Without one the global scene is taken, and after that the
    // settings' colour.
    G3D_Scene* scene = GetDocument() ? dynamic_cast<G3D_Scene*>(GMRVView::GetDocument()) : nullptr;
    if (!scene)
        scene = G3D_Object::Scene();
    return scene ? RGB_Color(scene->get_background_color()) : ViewPortSettings::BackgroundColor();
}

namespace
{
/// Calls raised away from a view port's window thread, waiting for it.
typedef std::function<void()> PostedCall;

std::mutex gPostedLock;
std::map<WorldViewPort*, std::deque<PostedCall>>& Posted()
{
    // Allocated and not freed, so a port destroyed late in the program's end can still remove its
    // queue.
    static auto* posted = new std::map<WorldViewPort*, std::deque<PostedCall>>;
    return *posted;
}
} // namespace

/// The view ports' answers to the settings: their windows' threads, their
/// OpenGL renderers and the selector's named colours.
class WorldViewPortWindows final : public ViewPortSettings::Views
{
public:
    // Hooks run at once on the raising thread, while call-backs run on the window's thread. Raised
    // elsewhere, the call is queued and a message sent to fetch it. info.viewport must not be
    // null.
    int evoke(GCallBackReason reason, ViewPortSettings::Reason_BaseInfo& info) override
    {
        typedef ViewPortSettings::Reason_BaseInfo Info;
        WorldViewPort* port = info.viewport;
        info.renderer_type = port->get_renderer_type();
        info.preview = port->isPreviewWVP();
        HWND w = port->GetSafeHwnd();
        // A port without a window has no thread to post to, so its call-backs run here directly.
        const bool post = w && GetWindowThreadProcessId(w, nullptr) != GetCurrentThreadId();
        if (post)
        {
            // Queued before the hooks run, so what they raise comes after it.
            std::shared_ptr<G3D_Object_List> list;
            if (info.list)
                list = std::make_shared<G3D_Object_List>(*info.list);
            const Info copy = info;
            // The lock covers just the queueing and ends with this block. The hooks below may
            // raise further call-backs, and this mutex cannot be taken twice by one thread.
            std::lock_guard<std::mutex> lock(gPostedLock);
            Posted()[port].push_back(
                [reason, list, copy]
                {
                    Info posted = copy;
                    // The copied info still points at the raiser's list, which may be gone by now;
                    // it is replaced by the list copied while queueing. A null list stays null.
                    posted.list = list.get();
                    CallCallbacks(reason, &posted);
                });
        }
        CallRenderingHooks(reason, &info);
        if (post)
        {
            // Without the window nobody else will run them.
            if (!::PostMessageA(w, WorldViewPort::kCallbackMessage, 0, 0))
                port->run_posted_callbacks();
            // The call-backs have usually not run yet, so the raiser gets 0 and not their answer.
            return 0;
        }
        // Those posted earlier come first.
        if (w)
            port->run_posted_callbacks();
        return CallCallbacks(reason, &info);
    }

    void call_on_rendering_window_thread(std::function<void()> call) override
    {
        WorldViewPort* port = nullptr;
        HWND w = nullptr;
        {
            // The view port that renders outlives its rendering's reporters,
            // and drops its queue under this lock when destroyed.
            std::lock_guard<std::mutex> lock(gPostedLock);
            port = WorldViewPort::RenderingViewPort();
            w = port ? port->GetSafeHwnd() : nullptr;
            if (w && GetWindowThreadProcessId(w, nullptr) != GetCurrentThreadId())
            {
                auto& queue = Posted()[port];
                queue.push_back(std::move(call));
                if (::PostMessageA(w, WorldViewPort::kCallbackMessage, 0, 0))
                    return;
                // The window is gone: run it here.
                call = std::move(queue.back());
                // The lock has been held since push_back, so the last entry is still this call. An
                // emptied queue must leave the map, because run_posted_callbacks takes the front
                // of a queue without testing it.
                queue.pop_back();
                if (queue.empty())
                    Posted().erase(port);
                // This is not the window's thread, so earlier calls are left in their queue and
                // only this one runs, once the lock is released.
                w = nullptr;
            }
        }
        // Those posted earlier come first.
        if (w)
            port->run_posted_callbacks();
        call();
    }

    void invalidate_object_lists(unsigned long list) override
    {
        // List numbers belong to the single renderer, so the same number may exist in several, and
        // all that know it drop it.
        for (OpenGLRenderer* r : Renderers())
            if (r->is_list(unsigned(list)))
                r->delete_list(unsigned(list));
    }

    RGB_Color named_color(const char* name, long index, const RGB_Color& builtin) override
    {
        return WorldViewPortNamed(name, index, builtin);
    }
};

namespace
{
// Kept while the program ends, like the lists it serves.
const bool gWindowsInstalled = (ViewPortSettings::Views::Install(new WorldViewPortWindows), true);
} // namespace

void WorldViewPort::run_posted_callbacks()
{
    // Takes one call at a time and runs it with the lock released, so a call may post others;
    // those run in this same loop. It ends when the port has no queue left in the map.
    for (;;)
    {
        PostedCall call;
        {
            std::lock_guard<std::mutex> lock(gPostedLock);
            auto it = Posted().find(this);
            if (it == Posted().end())
                return;
            call = std::move(it->second.front());
            it->second.pop_front();
            if (it->second.empty())
                Posted().erase(it);
        }
        call();
    }
}

GObject* WorldViewPort::set_owner(GObject* owner)
{
    GObject* previous = m_owner.get();
    m_owner = owner;
    m_realOwner = owner;
    // The owner's Freshener side is looked up once and kept as a plain pointer, so it is valid
    // only while m_owner still yields the owner. The three members must change together.
    m_freshener = dynamic_cast<Freshener*>(owner);
    return previous;
}

WorldViewPort* WorldViewPort::First()
{
    return GetFirst();
}

WorldViewPort* WorldViewPort::GetFirst()
{
    return GetFirst(AfxGetMainWnd());
}

Projector* ViewPortSettings::ProjectorOf(WorldViewPort* port)
{
    return port;
}

Projector* ViewPortSettings::FirstProjector()
{
    return WorldViewPort::GetFirst();
}

bool ViewPortSettings::RendererTypeOf(const Projector* projector, RendererType& type)
{
    const auto* port = dynamic_cast<const WorldViewPort*>(projector);
    // For a projector that is not a view port, type keeps the caller's value and the result is
    // false.
    if (port)
        type = port->get_renderer_type();
    return port != nullptr;
}

GRenderer* ViewPortSettings::OpenGLRendererOf(Projector* projector)
{
    auto* port = dynamic_cast<WorldViewPort*>(projector);
    return port ? port->opengl_renderer() : nullptr;
}

// Both outputs are written even on failure: with a picture but no depth buffer, the result is
// false, picture is set and depths is null.
bool ViewPortSettings::FirstViewPortPicture(PixelMap*& picture, Z_Buffer*& depths)
{
    WorldViewPort* port = WorldViewPort::GetFirst();
    picture = port ? port->get_picture(true) : nullptr;
    depths = port ? port->get_depth_buffer() : nullptr;
    return picture && depths;
}

WorldViewPort* WorldViewPort::GetFirst(CWnd* window)
{
    if (!window)
        return nullptr;
    // A non-null info turns the command into a question: MFC fills in the target that would handle
    // ID_WVP_LOCATE and does not call the handler. So the usual routing, through the active frame
    // and view, finds the port.
    AFX_CMDHANDLERINFO info = {nullptr, nullptr};
    if (!window->OnCmdMsg(ID_WVP_LOCATE, CN_COMMAND, nullptr, &info))
        return nullptr;
    return dynamic_cast<WorldViewPort*>(info.pTarget);
}

CScene* WorldViewPort::GetDocument() const
{
    ViewPortDocuments* documents = ViewPortDocuments::Get();
    return documents ? documents->scene_document(GMRVView::GetDocument()) : nullptr;
}

G3D_Object* WorldViewPort::getRootObject() const
{
    return GetDocument() ? dynamic_cast<G3D_Scene*>(GMRVView::GetDocument()) : nullptr;
}

WorldViewPort_Iterator::WorldViewPort_Iterator(bool all) : m_all(all)
{
    restart();
}

// Takes a snapshot of the views of the global scene's document. Ports opened later are missed,
// ports embedded with a scene of their own are not in it, and a port must not be deleted while a
// loop still has to reach it.
void WorldViewPort_Iterator::restart()
{
    m_views.clear();
    m_at = 0;
    auto* doc = dynamic_cast<CDocument*>(G3D_Object::Scene());
    ViewPortDocuments* documents = ViewPortDocuments::Get();
    if (!doc || !documents || !documents->scene_document(doc))
        return;
    for (CView* view : doc->Views())
        if (auto* port = dynamic_cast<WorldViewPort*>(view))
            if (m_all || (port->GetSafeHwnd() && port->IsWindowVisible()))
                m_views.push_back(port);
}

WorldViewPort_Iterator& WorldViewPort_Iterator::operator++()
{
    // Moving past the end changes nothing, and viewport() then returns null.
    if (m_at < m_views.size())
        ++m_at;
    return *this;
}

// Copies the whole list of views, so loops use the prefix form.
WorldViewPort_Iterator WorldViewPort_Iterator::operator++(int)
{
    WorldViewPort_Iterator before = *this;
    ++*this;
    return before;
}

WorldViewPort* WorldViewPort_Iterator::viewport() const
{
    return m_at < m_views.size() ? m_views[m_at] : nullptr;
}

void WorldViewPort::AddOpenGLRenderer(OpenGLRenderer* renderer)
{
    // Null and renderers already listed are ignored, so one removal is enough.
    if (renderer &&
        std::find(Renderers().begin(), Renderers().end(), renderer) == Renderers().end())
        Renderers().push_back(renderer);
}

// Must be called before the renderer is deleted, since invalidate_object_lists calls through the
// stored pointers. An unknown renderer is ignored.
void WorldViewPort::RemoveOpenGLRenderer(OpenGLRenderer* renderer)
{
    auto& list = Renderers();
    list.erase(std::remove(list.begin(), list.end(), renderer), list.end());
}

// --- the camera -------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(WorldViewPort, ViewPortWindow)

const ::type_info WorldViewPort::gTypeInfo_("WorldViewPort");
const ::GMetaClass WorldViewPort::gMetaClass_(&g_h3DModule, WorldViewPort::gTypeInfo_,
                                              "MFCWorldViewPort", nullptr,
                                              &::GDefaultDestroyer<WorldViewPort>,
                                              &GObject::gMetaClass_);

const ::type_info& WorldViewPort::getTypeInfo_() const
{
    return gTypeInfo_;
}

// The untyped result has to be the address of the whole view port. With several base classes the
// address of a base part may differ, so this type is answered here and the rest by GObject.
void* WorldViewPort::cast_to_(const ::type_info& type) const
{
    if (type == gTypeInfo_)
        return const_cast<WorldViewPort*>(this);
    return GObject::cast_to_(type);
}

const ::GMetaClass* WorldViewPort::getMetaClass() const
{
    return &gMetaClass_;
}

WorldViewPort::WorldViewPort() : WorldViewPort(false) {}

WorldViewPort::WorldViewPort(bool perspective)
    : m_renderingList(new G3D_ObjectListToRender), m_undo(new UndoBuffer),
      m_fieldInfo(new GFieldRenderingInfo(GFieldRenderingInfo::BothFields, 1))
{
    m_ownBackground = WorldViewPortNamed("WorldViewPort_Background", 1, RGB_Color(72, 72, 72));
    // Both records get a value before set_type runs at the end, so a first view exists whatever
    // that call does.
    m_oldCamera = getCameraInfo();
    m_initialInfo = getProjectorInfo();
    // A manual-reset event that starts signalled: a wait passes at once until a rendering resets
    // it.
    m_renderingEvent = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    pass_events_to_objects(true);
    draw_axes(true);
    draw_grid(ViewPortSettings::DrawGrid());
    draw_background_map(ViewPortSettings::DrawBackgroundMap());
    // Comes last because it frames the scene and needs the rendering list, still empty here, so
    // the default scene's box is used. There is no window yet, so no redraw message is posted.
    set_type(perspective ? WVP_Perspective : WVP_Top);
}

WorldViewPort::~WorldViewPort()
{
    if (ViewPortSettings::GetActiveWVPForPlayback() == this)
        ViewPortSettings::SetActiveWVPForPlayback(nullptr);
    AbstractDraggingContext::ViewportDestroyed(this);
    // The rendering must have ended before the event is closed and the rendering list and field
    // info are deleted below.
    if (rendering_running())
    {
        cancel_rendering(true);
        wait_rendering();
    }
    rendering_running(false);
    {
        // Call-backs still posted for this view port are dropped.
        std::lock_guard<std::mutex> lock(gPostedLock);
        Posted().erase(this);
    }
    CloseHandle(m_renderingEvent);
    delete m_renderingList;
    delete m_undo;
    delete m_fieldInfo;
    // The pointed port is kept as a Projector, so the comparison uses this object's Projector
    // part, whose address may differ from that of the whole.
    if (G3D_Object::PointedViewport() == static_cast<Projector*>(this))
        G3D_Object::PointedViewport(nullptr);
}

void WorldViewPort::new_viewport_parameters(const CameraParameters_Info& c)
{
    setCameraInfo(c);
}

// Draws before it returns, whereas new_height and new_parameters only post a redraw.
void WorldViewPort::camera(const CameraParameters_Info& c)
{
    new_viewport_parameters(c);
    draw_scene(true);
}

void WorldViewPort::new_height(double height)
{
    if (height == getProjectorInfo().getHeight())
        return;
    CameraParameters_Info c = getCameraInfo();
    c.height = float(height);
    new_viewport_parameters(c);
    invalidate_scene();
}

void WorldViewPort::new_parameters(const WorldViewPort& other)
{
    new_viewport_parameters(other.getCameraInfo());
    invalidate_scene();
}

// Asks for no redraw itself, so a caller that wants the new picture at once has to request it.
void WorldViewPort::set_raster_angle(double angle)
{
    CameraParameters_Info c = getCameraInfo();
    c.angle = float(angle);
    new_viewport_parameters(c);
}

void WorldViewPort::rotate_around_x(double angle)
{
    rotate_around_axis(getXort(), angle);
}

void WorldViewPort::rotate_around_y(double angle)
{
    rotate_around_axis(getYort(), angle);
}

void WorldViewPort::rotate_around_axis(const Vector3D& axis, double angle)
{
    const ProjectorInfo& info = getProjectorInfo();
    CameraParameters_Info c = getCameraInfo();
    // The pivot lies in front of the camera by the larger side of the view: with a view 400 wide
    // and 300 high, 400 units ahead along the view direction.
    double r = std::max(info.getWidth(), info.getHeight());
    Vector3D dir = c.normal.normalized();
    Vector3D pivot = c.position + dir * r;
    Matrix3D m = Matrix3D::rot(pivot, axis, angle);
    // The position turns about the pivot, but normal and up are directions and need the rotation
    // without the pivot's shift.
    Matrix3D turn = Matrix3D::rot(axis, angle);
    c.position = m * c.position;
    c.normal = turn * c.normal;
    c.up = turn * c.up;
    new_viewport_parameters(c);
    invalidate_scene();
}

void WorldViewPort::looking_glass(const GRect& r)
{
    // A rectangle under 6 pixels in either direction does not zoom, so a click with a slight
    // movement leaves the view as it is.
    if (r.width() < 6 || r.height() < 6)
        return;
    const ProjectorInfo& info = getProjectorInfo();
    CameraParameters_Info before = getCameraInfo();
    CameraParameters_Info c = before;
    // The side that needs more room decides, with 8 pixels added. A rectangle of 192 by 92 in a
    // view of 800 by 600 gives 0.25 and 0.17, so the new height is a quarter of the old.
    double e = std::max((r.width() + 8.0) / info.getXResolution(),
                        (r.height() + 8.0) / info.getYResolution());
    double cx = r.left() + r.width() / 2.0, cy = r.top() + r.height() / 2.0;
    // The world point under the rectangle's centre, on the view plane.
    double px = info.getLeft() + cx * info.getPixelWidth();
    // Pixels count downwards from the top edge while the view's y grows upwards, hence the
    // subtraction.
    double py = info.getTop() - cy * info.getPixelHeight();
    Vector3D onPlane = pointFromViewportToWorld(Vector3D(px, py, 0));
    c.height = float(e * info.getHeight());
    if (isPerspective())
    {
        Vector3D ray = (onPlane - focusWorldPoint()).normalized();
        c.position = before.position + ray * info.focus_distance();
        c.normal = ray;
        c.up = before.up;
    }
    else
        c.position = onPlane;
    new_viewport_parameters(c);
    invalidate_scene();
    // keep_view stores the current camera as the old one whenever it runs, so the camera from
    // before the zoom is put back after the change.
    m_oldCamera = before;
}

// The box is in the view's own coordinates, so its x and y can be compared with the picture's
// sides. Null entries are skipped, and an empty list gives an empty box.
GBasicBox WorldViewPort::view_bounds(const G3D_Object_List& list) const
{
    GBasicBox box;
    const Matrix3D& view = fromWorldToViewport().forward();
    for (long i = 0; i < list.getCount(); ++i)
        if (G3D_Object* o = list.at(i))
            box |= o->get_deep_bounds(view * o->make_global());
    return box;
}

CameraParameters_Info WorldViewPort::look_overall_parameters(const G3D_Object_List& list,
                                                             bool wideMargin)
{
    // The height is stored as a float, so bounds too large for it become infinite here and fail
    // the test below.
    const CameraParameters_Info c = look_overall_parameters(view_bounds(list), wideMargin);
    // Bounds too far apart for a view are seen as the default scene.
    if (c.position.is_finite() && std::isfinite(c.height) && c.height > 0)
        return c;
    // An empty box makes the other overload take the default scene's box, so the fallback does not
    // depend on the objects.
    return look_overall_parameters(GBasicBox(), wideMargin);
}

CameraParameters_Info WorldViewPort::look_overall_parameters(GBasicBox box, bool wideMargin)
{
    const double m = wideMargin ? 15 : 3;
    const ProjectorInfo& info = getProjectorInfo();
    // Before the port has a size its resolution may be 0, and both values are divided by below.
    const double resX = std::max(1, info.getXResolution());
    const double resY = std::max(1, info.getYResolution());
    if (EmptyInSomeAxis(box))
        box |= Transformed(ViewPortSettings::DefaultSceneBox(), fromWorldToViewport().forward());
    Vector3D size = box.size(), centre = box.center();
    double zmax = std::max(box.origin().z, box.opposite().z);
    CameraParameters_Info c = getCameraInfo();
    Vector3D X = getXort(), Y = getYort(), Z = getZort();
    if (!isPerspective())
    {
        // The height must hold the box's height and also its width at the picture's proportions. A
        // box of 200 by 50 in 800 by 600 pixels needs 200 * 600 / 800 = 150; the wide margin makes
        // it 150 * (1 + 15 / 600) = 153.75.
        double h = std::max(size.y, size.x * resY / resX);
        // In a picture no higher than four margins the margin is left out. With the wide one that
        // means up to 60 pixels.
        if (4 * m < resY)
            h *= 1 + m / resY;
        c.height = float(h);
        c.position = c.position + X * centre.x + Y * centre.y + Z * zmax;
    }
    else
    {
        double k = 4 * m < resY ? 1 + m / resY : 1;
        // In perspective the height stays and the camera moves back. A box twice as wide as the
        // view gives s = 2, so the camera goes to twice the focus distance, enlarged by the
        // margin, in front of the box's nearest point.
        double s = std::max(size.x / info.getWidth(), size.y / info.getHeight());
        double d = info.focus_distance() * s * k + zmax;
        c.position = c.position + X * centre.x + Y * centre.y + Z * d;
    }
    return c;
}

void WorldViewPort::look_at_scene(bool wideMargin, bool redraw)
{
    look_at_group(*m_renderingList, wideMargin, redraw);
}

void WorldViewPort::look_at_group(const G3D_Object_List& list, bool wideMargin, bool redraw)
{
    new_viewport_parameters(look_overall_parameters(list, wideMargin));
    if (redraw)
        invalidate_scene();
}

void WorldViewPort::look_at_object(G3D_Object* object, bool wideMargin, bool redraw)
{
    G3D_Object_List list;
    // A null object leaves the list empty, so the default scene is framed.
    if (object)
        list.insert(object);
    look_at_group(list, wideMargin, redraw);
}

void WorldViewPort::look_at_selected(bool redraw)
{
    G3D_Object_List list;
    // With nothing selected the list stays empty and the default scene is framed.
    ObjectSelector::Get()->get_selected_G3D_Object_List(list, true);
    look_at_group(list, true, redraw);
}

// The type is worked out from the camera and not stored. A top view that has been rotated
// therefore reports WVP_User, as does one whose up vector alone is turned.
int WorldViewPort::get_type() const
{
    CameraParameters_Info c = getCameraInfo();
    if (c.angle != 0.0f)
        return WVP_Perspective;
    Vector3D d = c.normal.normalized(), u = c.up.normalized();
    if (u == Vector3D(0, 0, 1))
    {
        if (d == Vector3D(0, 1, 0))
            return WVP_Front;
        if (d == Vector3D(0, -1, 0))
            return WVP_Back;
        if (d == Vector3D(1, 0, 0))
            return WVP_Left;
        if (d == Vector3D(-1, 0, 0))
            return WVP_Right;
    }
    else if (u == Vector3D(0, 1, 0))
    {
        if (d == Vector3D(0, 0, 1))
            return WVP_Bottom;
        if (d == Vector3D(0, 0, -1))
            return WVP_Top;
    }
    return WVP_User;
}

void WorldViewPort::set_type(int type)
{
    // The type is the index into this table, so its rows must keep the order of the enumeration.
    // By the directions in get_type that is front, back, left, right, top, bottom.
    static const struct
    {
        Vector3D dir, up;
    } kTable[] = {
        {Vector3D(0, 1, 0), Vector3D(0, 0, 1)},  {Vector3D(0, -1, 0), Vector3D(0, 0, 1)},
        {Vector3D(1, 0, 0), Vector3D(0, 0, 1)},  {Vector3D(-1, 0, 0), Vector3D(0, 0, 1)},
        {Vector3D(0, 0, -1), Vector3D(0, 1, 0)}, {Vector3D(0, 0, 1), Vector3D(0, 1, 0)},
    };
    // A type out of range leaves the camera unchanged.
    if (type < 0 || type > WVP_Perspective)
        return;
    CameraParameters_Info before = getCameraInfo();
    CameraParameters_Info c = before;
    c.height = 1000;
    c.angle = 0;
    if (type < WVP_User)
    {
        c.normal = kTable[type].dir;
        c.up = kTable[type].up;
    }
    else if (type == WVP_User)
        c.height = before.height;
    else
    {
        Vector3D position;
        double angle = 0, height = 0;
        ViewPortSettings::GetPerspectiveParams(position, angle, height);
        c.position = position;
        c.angle = float(angle);
        c.height = float(height);
        // The perspective camera looks from its position at the origin. From (0, -10, 0) the
        // direction is (0, 1, 0), side becomes (1, 0, 0) and up (0, 0, 1).
        Vector3D d = -position.normalized();
        Vector3D side = d * Vector3D(0, 0, 1);
        // Looking straight up or down, the product with the z axis vanishes and gives no side. The
        // y axis takes its place: from (0, 0, 10) side is (1, 0, 0) and up (0, 1, 0).
        if (side.length() < 0.0001)
            side = d * Vector3D(0, 1, 0);
        c.normal = d;
        c.up = (side * d).normalized();
    }
    new_viewport_parameters(c);
    look_at_scene(false, true);
    // Set after the calls above, since keep_view would overwrite it with the new camera.
    m_oldCamera = before;
}

// --- the window size --------------------------------------------------------------------

void WorldViewPort::resize_viewport(GPoint size, bool fitParent)
{
    size.x = std::max(size.x, 1);
    size.y = std::max(size.y, 1);
    if (size == get_resolution())
        return;
    // A running rendering writes into buffers of the old size, so it is stopped first. The mark of
    // a cancelled rendering is then cleared, so a resize does not count as one.
    cancel_rendering();
    m_renderingWasCanceled = false;
    ProjectorInfo info = getProjectorInfo();
    // Pixel size and centre stay, so a larger window shows more of the world, not a larger
    // picture. 800 pixels of 0.5 units show 400 units, and 1000 pixels show 500 around the same
    // centre.
    double pw = info.getPixelWidth(), ph = info.getPixelHeight();
    Vector2D centre = info.getCenter();
    Vector2D extent(pw * size.x, ph * size.y);
    info.setViewportWindowInfo(GViewportWindowInfo(centre - extent / 2, extent));
    info.setResolution(size);
    setProjectorInfo(info);
    if (fitParent)
    {
        // The frame follows the view; its sizing must not resize us again.
        const bool locked = resolution_locked();
        lock_resolution(true);
        ResizeParentToFit(FALSE);
        lock_resolution(locked);
    }
    // A rendered picture no longer fits the new size, so software types fall back to the skeleton
    // drawing and its buffer; the others are just drawn again.
    if (IsSoftware(m_rendererType))
        set_renderer_type(RendererType::Skeleton);
    else
        invalidate_scene();
}

void WorldViewPort::update_viewport_parameters(RendererType rendererType)
{
    (void)rendererType; // the grid joins with the drawing of the view port
    const Matrix3D& view = fromWorldToViewport().forward();
    GBasicBox box = view_bounds(*m_renderingList);
    bool isDefault = false;
    if (EmptyInSomeAxis(box))
    {
        box |= Transformed(ViewPortSettings::DefaultSceneBox(), view);
        isDefault = true;
    }
    else
        box.grow(Vector3D(0, 0, 100 * getProjectorInfo().getPixelWidth()));
    // The camera stands back to the scene's nearest point. The points
    // around the origin only keep a depth range: counted there, they would
    // move the camera back by one more unit at every drawing.
    const double front = std::max(box.origin().z, box.opposite().z);
    if (!isPerspective())
    {
        box.add_point(Vector3D(-1, -1, -1));
        box.add_point(Vector3D(1, 1, 1));
    }
    double zmin = std::min(box.origin().z, box.opposite().z);
    double zmax = std::max(box.origin().z, box.opposite().z);
    double depth = zmax - zmin;
    // Within a hundredth of a pixel the camera stands there already.
    if (!isPerspective() && front > 0.01 * getProjectorInfo().getPixelWidth())
    {
        CameraParameters_Info c = getCameraInfo();
        // Moves the camera along its own axis up to the nearest point. If that lies 20 units in
        // front, the camera goes back 20, and at the next drawing front is 0 and nothing moves.
        c.position = c.position + getZort() * front;
        if (isDefault)
        {
            G3D_Object_List none;
            c.height = look_overall_parameters(none, false).height;
        }
        // Moving along the axis of a parallel view leaves the picture as it was, but
        // new_viewport_parameters can mark everything out of date. The three marks are put back so
        // that one drawing does not call for the next.
        bool redraw = m_needRedraw, caption = m_needCaption, grid = m_needGrid;
        new_viewport_parameters(c);
        m_needRedraw = redraw;
        m_needCaption = caption;
        m_needGrid = grid;
    }
    if (m_opengl)
        m_opengl->SetFartherDepth(depth);
}

void WorldViewPort::viewport_location_changed()
{
    // The owner's interface is used only while the owner lives.
    if (m_freshener && m_owner.get() && !m_freshener->get_fresh_event())
        m_freshener->refresh(this);
    keep_view();
}

// The part of a camera change that does not tell the owner. viewport_location_changed adds that
// step, and show_owner_view leaves it out because the view came from the owner.
void WorldViewPort::keep_view()
{
    Projector::viewport_location_changed();
    m_initialInfo = getProjectorInfo();
    m_oldCamera = getCameraInfo();
    m_needGrid = true;
    m_needRedraw = true;
    m_needCaption = true;
}

void WorldViewPort::show_owner_view(const GViewportInfo& view)
{
    takeViewportInfo(view);
    keep_view();
}

void WorldViewPort::show_owner_view(const ViewRequest& request)
{
    // The answer is kept and used only after keep_view. Both keep_view and resolution_changed
    // overwrite m_initialInfo with the part's view, so the whole picture's view has to be stored
    // after them.
    const bool raster = takeProjectorInfo(request.view);
    keep_view();
    if (raster)
        resolution_changed();
    // The part is a window of the whole picture.
    m_initialInfo = request.whole;
    field_info(request.field);
}

ViewRequest WorldViewPort::own_view() const
{
    ViewRequest r;
    r.view = getProjectorInfo();
    // Before a first view with a resolution has been recorded, the current view stands for the
    // whole picture.
    r.whole = m_initialInfo.getXResolution() > 0 ? m_initialInfo : getProjectorInfo();
    r.field = *m_fieldInfo;
    r.off_screen = m_offScreen;
    r.background = background_rendering();
    return r;
}

void WorldViewPort::resolution_changed()
{
    Projector::resolution_changed();
    m_initialInfo = getProjectorInfo();
    // The scroll size can be set only on an existing window. It follows the compressed size, not
    // the resolution itself.
    if (GetSafeHwnd())
    {
        const GPoint c = compressed_size();
        SetViewTotalSize(CSize(c.x, c.y));
    }
}

// --- drawing requests -------------------------------------------------------------------

void WorldViewPort::draw_scene(bool force)
{
    if (force)
        m_needRedraw = true;
    // Counted even when no renderer is there to draw, so requests can be observed without a
    // picture.
    ++m_redrawRequests;
    // Without a preview renderer there is nothing to draw into yet.
    if (m_opengl)
        draw_list(*m_renderingList, force);
}

void WorldViewPort::mask_redraw(unsigned long mask)
{
    m_lastRedrawMask = mask;
    ++m_redrawRequests;
    mask_redraw_layers(mask);
}

// Marks the scene and posts the redraw, so several changes in a row cost one drawing. Without a
// window the mark alone remains.
void WorldViewPort::invalidate_scene()
{
    m_needRedraw = true;
    ++m_redrawRequests;
    post_redraw();
}

void WorldViewPort::set_renderer_type(RendererType type)
{
    // While this port renders, the request is dropped without notice, since preparing the buffer
    // would replace what the rendering writes into.
    if (rendering_running())
        return;
    m_rendererType = type;
    prepare_buffer_for_renderer();
}

// --- options and state ------------------------------------------------------------------

void WorldViewPort::set_flag(uint32_t mask, bool on)
{
    if (on)
        m_flags |= mask;
    else
        m_flags &= ~mask;
}

// A rendering in some other view port locks this one too. A disabled port counts as locked only
// when the caller asks for that.
bool WorldViewPort::viewport_locked(bool alsoDisabled) const
{
    return (m_flags & LockViewport) || (alsoDisabled && viewport_disabled()) ||
           ViewPortSettings::RenderingRunning();
}

void WorldViewPort::disable_viewport(bool on)
{
    set_flag(DisableViewport, on);
    m_needCaption = true;
}

// ReadState expects this order: version, disabled, axes, grid, background map. It reads exactly
// four bytes after the version, so a further one needs a new version there as well.
void WorldViewPort::save_state(opstream& os)
{
    os.writeByte(1);
    os.writeByte(viewport_disabled() ? 1 : 0);
    os.writeByte(draw_axes() ? 1 : 0);
    os.writeByte(draw_grid() ? 1 : 0);
    os.writeByte(draw_background_map() ? 1 : 0);
}

void WorldViewPort::load_state(ipstream& is)
{
    apply_state(ReadState(is));
}

std::optional<WorldViewPort::StoredState> WorldViewPort::ReadState(ipstream& is)
{
    const int version = is.readByte();
    // Checked before the value is used, so that a failed read is not taken for version 0, which
    // means that no state was stored.
    is.check();
    if (version == 0)
        return std::nullopt;
    unsigned char bytes[4];
    for (unsigned char& b : bytes)
        b = is.readByte();
    is.check(); // a block cut short changes nothing
    return StoredState{bytes[0] != 0, bytes[1] != 0, bytes[2] != 0, bytes[3] != 0};
}

// A block without a state resets the port, so it does not keep the options it had before loading.
void WorldViewPort::apply_state(const std::optional<StoredState>& state)
{
    if (!state)
    {
        reset_state();
        return;
    }
    disable_viewport(state->disabled);
    draw_axes(state->axes);
    draw_grid(state->grid);
    draw_background_map(state->background_map);
}

// These defaults match the ones the constructor sets; the two places have to change together.
void WorldViewPort::reset_state()
{
    disable_viewport(false);
    draw_axes(true);
    draw_grid(ViewPortSettings::DrawGrid());
    draw_background_map(ViewPortSettings::DrawBackgroundMap());
}

// --- the background map -----------------------------------------------------------------

void WorldViewPort::delete_background_map()
{
    m_pictures.set_background_map(nullptr);
}

void WorldViewPort::set_background_map(PixelMap* map)
{
    // The map already in use is not set again and no message appears. Callers here pass maps made
    // with new and do not delete them, so the picture holder takes them over.
    if (map == m_pictures.background_map())
        return;
    m_pictures.set_background_map(map);
    MsgBox::put_information(
        "%s", GString(g_h3DModule, map ? IDS_WVP_MAP_ASSIGNED : IDS_WVP_MAP_CLEARED).c_str());
}

bool WorldViewPort::set_background_map(const char* name)
{
    // No name means clearing: map and stored file name go together, and this counts as success.
    if (!name || !*name)
    {
        set_background_map(static_cast<PixelMap*>(nullptr));
        set_background_filename(nullptr);
        return true;
    }
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    PixelMap* map = nullptr;
    // The class is checked before anything is built.
    if (const GObjectFileFormat* format = GObjectFileFormat::FindFormatFor(name))
    {
        const GString cls = format->read_object_class_name(name);
        const GMetaClass* meta = GMetaClass::FindByName(cls.c_str());
        if (meta && meta->isKindOf(PixelMap::gMetaClass_))
        {
            GStreamable* object = format->read_object(name);
            map = g_cast<PixelMap>(object);
            // An object that was built but is not a PixelMap has no other owner, so it is
            // destroyed here.
            if (!map && object)
                GStreamable::destroy(object);
        }
    }
    SetCursor(old);
    if (!map)
    {
        MsgBox::message_box(kWarningBox, GString(g_h3DModule, IDS_WVP_CANT_LOAD_MAP).c_str(), name);
        return false;
    }
    // The name is stored only after the map has loaded. A failure keeps the former map and its
    // name, which still belong together.
    set_background_filename(name);
    set_background_map(map);
    return true;
}

// --- the buffers and pictures -----------------------------------------------------------

namespace
{
WorldViewPort::BufferType gBuffered = WorldViewPort::BT_PixelMap;
} // namespace

Z_Buffer* WorldViewPort::get_depth_buffer() const
{
    return dynamic_cast<Z_Buffer*>(getBuffer());
}

A_Buffer* WorldViewPort::get_a_buffer() const
{
    return dynamic_cast<A_Buffer*>(getBuffer());
}

// The type is kept for windows opened later, whose OnInitialUpdate asks for it. Of the existing
// ports only the visible ones of the global scene change now.
void WorldViewPort::SetBuffered(BufferType type)
{
    gBuffered = type;
    for (WorldViewPort_Iterator it(false); it(); ++it)
        it.viewport()->prepare_buffer(type);
}

WorldViewPort::BufferType WorldViewPort::GetBuffered()
{
    return gBuffered;
}

bool WorldViewPort::save_picture(const char* name, bool ask)
{
    const PixelMap* picture = get_picture(false);
    // Without a picture or with an empty name the result is false and nothing is written.
    return picture && name && *name && PixelMapTools::SaveToFile(*picture, name, ask);
}

void WorldViewPort::save_picture_as()
{
    GFile file;
    if (!GStandardDialog::SelectPixelMapFile(GString(g_h3DModule, IDS_WVP_SAVE_PICTURE_AS).c_str(),
                                             file, false))
        return;
    if (!save_picture(file.c_str(), false))
    {
        // Nothing is written over the old file; the user learns of it.
        GString format(g_hGuiModule, IDS_GV_CANT_SAVE_MAP);
        MsgBox::message_box(kErrorBox, format.c_str(), file.c_str());
    }
}

void WorldViewPort::save_depth_buffer_as()
{
    // The menu command is disabled without a depth buffer, but a direct call can still come here
    // and gets a message instead.
    if (!get_depth_buffer())
    {
        MsgBox::message_box(GString(g_h3DModule, IDS_WVP_NO_DEPTH_BUFFER).c_str(), kWarningBox);
        return;
    }
    save_picture_as();
}

namespace
{
constexpr char kLastPictureName[] = "~MRVTMP.JPG";

/// The last rendered picture's folder and name, made on the first call
/// after the start or after their removal (a picture kept after the
/// removal goes into a folder made afresh, not the one gone); under the
/// lock.
struct LastPicture
{
    std::mutex lock;
    std::string folder;
    GString name;
    bool tried = false;
};

LastPicture& TheLastPicture()
{
    static LastPicture last;
    return last;
}
} // namespace

const GString& WorldViewPort::GetLastRenderedPictureFileName()
{
    LastPicture& last = TheLastPicture();
    const std::lock_guard<std::mutex> hold(last.lock);
    if (!last.tried)
    {
        // Raised before the attempt, so after a failure the folder is not tried again and the name
        // stays empty until RemoveLastRenderedPicture lowers it.
        last.tried = true;
        char temporary[MAX_PATH + 1] = {};
        char made[MAX_PATH] = {};
        const DWORD n = GetTempPathA(sizeof temporary, temporary);
        // GetTempPathA returns 0 on failure and the size it needs when the buffer is too small, so
        // both ends are tested before the path is used.
        if (n > 0 && n < sizeof temporary && MrvCreatePrivateFolder(temporary, "mrv-", made))
        {
            last.folder = made;
            // No separator is added between folder and file name, here or in
            // RemoveLastRenderedPicture, so the created folder's name has to end with one.
            last.name = GString((last.folder + kLastPictureName).c_str());
        }
    }
    return last.name;
}

// Unlike GetLastRenderedPictureFileName it creates no folder, and it returns a copy taken under
// the lock. The name is empty when no picture folder exists.
GString WorldViewPort::PeekLastRenderedPictureFileName()
{
    LastPicture& last = TheLastPicture();
    const std::lock_guard<std::mutex> hold(last.lock);
    return last.name;
}

void WorldViewPort::RemoveLastRenderedPicture()
{
    LastPicture& last = TheLastPicture();
    const std::lock_guard<std::mutex> hold(last.lock);
    // The file goes first, because Windows removes only an empty folder. Lowering tried afterwards
    // lets the next request make a new one.
    if (!last.folder.empty())
    {
        ::DeleteFileA((last.folder + kLastPictureName).c_str());
        ::RemoveDirectoryA(last.folder.c_str());
    }
    last.folder.clear();
    last.name = GString();
    last.tried = false;
}

void WorldViewPort::saveLastRenderedPicture()
{
    // Not kept, no folder is made for it.
    if (!ViewPortSettings::NeedSaveLastRenderedPicture())
        return;
    const GString& name = GetLastRenderedPictureFileName();
    // The name is empty when the folder could not be made; the picture is then not kept.
    if (!name.isEmpty())
        save_picture(name.c_str(), false);
}

void WorldViewPort::set_background_place(const GObjectPlace& place)
{
    m_pictures.background_place() = place;
}

GString WorldViewPort::get_background_filename() const
{
    const GObjectPlace& place = m_pictures.background_place();
    return place.is_empty() ? GString() : GString(place.get_filename());
}

void WorldViewPort::set_background_filename(const char* name)
{
    m_pictures.background_place() =
        GObjectPlace(name && *name ? name : nullptr, name && *name ? 1 : 0);
}

void WorldViewPort::load_background_map()
{
    GFile file;
    if (GStandardDialog::SelectPixelMapFile(
            GString(g_h3DModule, IDS_WVP_LOAD_BACKGROUND_MAP).c_str(), file, true))
        set_background_map(file.c_str());
}

void WorldViewPort::update_background_map_in_memory()
{
    PixelMap* buffer = getBuffer();
    if (!buffer)
        return;
    // The view goes on drawing into its buffer, so the background gets a copy of its own. An
    // A-buffer is converted to a Z-buffer, and a Z-buffer is copied as one, so the depths are
    // kept. The stored file name is not changed.
    PixelMap* copy = nullptr;
    if (A_Buffer* a = get_a_buffer())
    {
        auto* z = new Z_Buffer;
        toZfromA(*z, *a);
        copy = z;
    }
    else if (Z_Buffer* z = get_depth_buffer())
        copy = new Z_Buffer(*z);
    else
        copy = new PixelMap(*buffer);
    set_background_map(copy);
}

// --- the rendering list and view changes ------------------------------------------------

void WorldViewPort::get_rendering_list(G3D_ObjectListToRender& list) const
{
    list = *m_renderingList;
}

void WorldViewPort::set_rendering_list(const G3D_ObjectListToRender& list)
{
    *m_renderingList = list;
    if (!(list.mask() & G3D_ObjectListToRender::WithSubObjects))
        return;
    // With sub-objects included, an entry lying under another entry would be drawn twice, so it is
    // taken out: of a group and its child only the group stays. Counting down keeps the indices
    // still to come valid after a removal.
    for (long i = m_renderingList->getCount() - 1; i >= 0; --i)
    {
        G3D_Object* o = m_renderingList->at(i);
        for (long j = 0; o && j < list.getCount(); ++j)
            if (list.at(j) && list.at(j) != o && o->isSubobject(list.at(j)))
            {
                m_renderingList->remove(o);
                break;
            }
    }
}

// The root with its sub-objects stands for the whole scene. Without a root the list is empty, and
// framing falls back to the default scene's box.
void WorldViewPort::reset_rendering_list(bool withRoot)
{
    G3D_ObjectListToRender list;
    list.mask(G3D_ObjectListToRender::WithSubObjects);
    if (withRoot)
        if (G3D_Object* root = getRootObject())
            list.insert(root);
    set_rendering_list(list);
}

// The four undo calls need no null test: m_undo is made in the constructor and lives until the
// destructor.
void WorldViewPort::Undo()
{
    m_undo->Undo();
}

void WorldViewPort::Redo()
{
    m_undo->Redo();
}

bool WorldViewPort::canUndo() const
{
    return m_undo->canUndo();
}

bool WorldViewPort::canRedo() const
{
    return m_undo->canRedo();
}

void WorldViewPort::field_info(const GFieldRenderingInfo& info)
{
    *m_fieldInfo = info;
}
