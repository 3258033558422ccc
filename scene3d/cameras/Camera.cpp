// The camera itself: construction and the clock, its view and field of
// view, resolution, parts and supersampling, the registry of the scene's
// cameras, the view ports it looks through, its regimes, events and drags,
// its drawing and its record of every stored version. Rendering is in
// CameraRendering.cpp, frame files and output in CameraOutput.cpp.
#include "scene3d/cameras/Camera.h"
#include "scene3d/module/Scene3DModule.h"

#include "animation/MovieController.h"
#include "base/FileSystem.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/MsgBox.h"
#include "image/ImageReaderWriter.h"
#include "image/PixelMap.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/projection/ViewTarget.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewbase/PickAreas.h"
#include "scene3d/viewbase/ViewRequest.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

G3D_IMPLEMENT_ANIMATABLE_META(Camera, Projector_Manager, &::G3DStreamBuilder<Camera>)

bool Camera::UseDOSFileFormat = false;
// One regime serves all cameras. A locked camera reports LockedRegime instead, but leaves this
// value alone.
unsigned long Camera::gRegime = Projector_Manager::RegimeMove;
// Raised by every Initialize(), also for cameras about to be read from a stream or given another
// label, so the numbers in default labels can have gaps.
unsigned short Camera::gLabelCounter = 0;

namespace
{
// The list is made on first use, so code that runs during static initialisation can call this too.
// It holds plain pointers and owns no camera: set_state() adds and removes them, and the
// destructor removes its own.
std::vector<Camera*>& Registry()
{
    static std::vector<Camera*> list;
    return list;
}

const double kRadPerDeg = 0.017453292519943295;

// Bounds on numbers read from files.
const unsigned long kMaxResolution = 65536;
const unsigned long kMaxParts = 64;
const unsigned short kMaxSupersampling = 16;

/// The version of the records write() makes.
const uint8_t kCameraVersion = 15;
/// The first version stored as a projector manager.
const uint8_t kProjectorManagerRecords = 4;
/// The first version that stores a list of output formats.
const uint8_t kOutputFormatListRecords = 12;
} // namespace

// --- construction -----------------------------------------------------------------------------

Camera::Camera() : Projector_Manager()
{
    // The order matters: SetEye() places the picture centre by the focus distance, which depends
    // on the field of view and the height, and along the line to the target. All three are
    // therefore set before the eye.
    SetFOV(float(48 * kRadPerDeg));
    set_height(0.1f);
    SetTarget(Vector3D(0, 0, 0));
    SetEye(Vector3D(0, -500, 2));
    SetRoll(0);
    Initialize();
    register_callbacks();
}

Camera::Camera(const Vector3D& center, const Vector3D& target, float careen, float raster_angle,
               float height, unsigned long width, unsigned long height_px, long)
    : Projector_Manager(center, target, careen, raster_angle, height)
{
    Initialize();
    // A size out of bounds is ignored and leaves the 320 x 240 of Initialize(). The aspect ratio
    // is taken from the members, not the arguments, so it fits whichever size holds: 800 x 600
    // gives 0.75, and a refused size gives 240 / 320, also 0.75.
    set_viewport_resolution(width, height_px);
    set_aspect_ratio(float(double(m_resolution_y) / double(m_resolution_x)));
    register_callbacks();
}

Camera::Camera(const Camera3DS* c) : Projector_Manager()
{
    set_height(0.1f);
    // Initialize() resets the label, the cone and the ranges, so it has to run before these are
    // copied from the record. With a null record its defaults stay.
    Initialize();
    if (c)
    {
        set_label(c->name.c_str());
        // The lens length becomes an angle in degrees as 2400 / lens: a lens of 50 gives 48
        // degrees, about 0.838 radians. A lens of zero or less gives angle 0 instead of a division
        // by zero.
        SetFOV(c->lens > 0 ? float(2400.0 / c->lens * kRadPerDeg) : 0.0f);
        SetTarget(c->target);
        SetEye(c->eye);
        SetRoll(c->roll);
        set_show_cone(c->show_cone);
        m_range_near = c->near_range;
        m_range_far = c->far_range;
    }
    register_callbacks();
}

// Used for a camera whose fields come from a stream afterwards. The defaults set here matter,
// since read() leaves a field alone when an older record lacks it or its resolution is out of
// bounds.
Camera::Camera(StreamableInit init) : Projector_Manager(init)
{
    Initialize();
    register_callbacks();
}

// The constructors call this last, so that neither callback can reach a camera whose members are
// not yet set. The destructor must unregister with the same function and data pointers.
void Camera::register_callbacks()
{
    Projector_Manager::RegisterCallback(parameter_changed, &ProjectorChanged, this);
    MovieController::RegisterCallback(MovieController::frame_changed, &ClockMoved, this);
}

// Runs when the movie's frame changes. Only a camera with a series of input pictures reacts: its
// port either loads the picture anew or, when it shows no background map, drops the one it has. A
// locked port is left alone.
void Camera::ClockMoved(GCallBackReason, void*, void* data)
{
    Camera* self = static_cast<Camera*>(data);
    if (self->m_input_type != SeriesInputBitmap)
        return;
    WorldViewPort* port = self->GetWVP(0);
    if (!port || port->viewport_locked(false))
        return;
    if (port->draw_background_map())
        self->load_input_bitmap();
    else
        port->delete_background_map();
}

// The callbacks go first, so that no change of frame or projector reaches a camera being taken
// apart. Detaching then gives the attached port its own settings back before the camera's frame is
// closed. The camera owns m_assembled.
Camera::~Camera()
{
    Projector_Manager::UnRegisterCallback(parameter_changed, &ProjectorChanged, this);
    MovieController::UnRegisterCallback(MovieController::frame_changed, &ClockMoved, this);
    remove_from_list(this);
    AttachWVP(nullptr);
    CloseViewportFrame();
    delete m_assembled;
}

void Camera::Initialize()
{
    m_attached = static_cast<GObject*>(nullptr);
    m_film_mode = false;
    m_field_rendering = false;
    m_redraw_mode = 1;
    m_locked = false;
    m_rendering_type = 5;
    m_anti_alias = false;
    m_anti_alias_resize = 1;
    m_resolution_x = 320;
    m_resolution_y = 240;
    m_output_overwrite = false;
    m_input_type = NoInputBitmap;
    m_input_path = "";
    set_use_framenumber_as_extension(false);
    m_range_near = m_range_far = 0;
    m_parts_x = m_parts_y = 1;
    m_alpha_channel = false;
    // The aspect ratio is height over width, here 240 / 320 = 0.75, so the resolution has to be
    // set before it. Elsewhere the picture's width is found as height / aspect.
    set_aspect_ratio(float(double(m_resolution_y) / double(m_resolution_x)));
    set_show_cone(true);
    m_is_rendering = false;
    ++gLabelCounter;
    const CString user = NamesMapper::user_name_for(getMetaClass());
    const GString label = GString::Format(GString(g_h3DModule, 12209u).c_str(),
                                          static_cast<const char*>(user), gLabelCounter);
    set_label(label.c_str());
    m_input_scale = 1.0;
}

// The reverse of the constructor from Camera3DS: 48 degrees gives a lens of 50 again. An angle of
// 0 is stored as lens 0, which the constructor turns back into 0, and a null label becomes an
// empty name.
Camera3DS Camera::GetCamera3DS()
{
    Camera3DS c;
    c.name = get_label() ? get_label() : "";
    c.eye = get_eye();
    c.target = get_target();
    c.roll = m_careen;
    const double deg = m_raster_angle / kRadPerDeg;
    c.lens = deg > 0 ? float(2400.0 / deg) : 0.0f;
    c.show_cone = m_show_cone;
    c.near_range = m_range_near;
    c.far_range = m_range_far;
    return c;
}

// --- view -------------------------------------------------------------------------------------

void Camera::SetEye(const Vector3D& p)
{
    // The camera stores the centre of its picture, not its eye, so the centre is put one focus
    // distance from the eye towards the target. With the eye at (0, -500, 0), the target at the
    // origin and a focus distance of 2, the centre is (0, -498, 0).
    const Vector3D target = get_target();
    const float F = get_focus_distance();
    set_center(p + (target - p).normalized() * double(F));
}

float Camera::get_focus_distance()
{
    // The raster angle spans the picture's width, hence height / aspect. A change of angle, height
    // or aspect ratio therefore changes the distance between eye and centre.
    return CalcFocusLen(m_raster_angle, m_height / m_aspect_ratio);
}

float Camera::CalcFOV(float focus, float height, float aspect)
{
    if (focus == 0)
        return 0;
    return float(2 * std::atan(height * 0.5 / focus / aspect));
}

// --- resolution and parts ---------------------------------------------------------------------

void Camera::set_viewport_resolution(unsigned long w, unsigned long h)
{
    // Both sides are taken or neither: 800 x 20 changes nothing, and the caller is not told. The
    // aspect ratio is not adjusted here, so a caller that wants it to follow must set it.
    if (w >= 40 && h >= 40 && w <= kMaxResolution && h <= kMaxResolution)
    {
        m_resolution_x = w;
        m_resolution_y = h;
    }
}

// The size of the whole picture in pixels. The supersampling factor counts only while
// anti-aliasing is on: 320 x 240 with factor 4 gives 1280 x 960. Film mode is not looked at here;
// the callers bring it in through the argument.
GPoint Camera::raster(bool supersampled) const
{
    long w = long(m_resolution_x), h = long(m_resolution_y);
    if (supersampled && m_anti_alias)
    {
        w *= m_anti_alias_resize;
        h *= m_anti_alias_resize;
    }
    return GPoint(int32_t(w), int32_t(h));
}

GPoint Camera::get_viewport_resolution(bool supersampled) const
{
    return raster(supersampled && m_film_mode);
}

// A factor of 0 becomes 1 and 40 becomes 16. Zero would give an empty raster, and view_of()
// divides by the raster's sides.
void Camera::set_anti_alias_resize(unsigned short f)
{
    m_anti_alias_resize = std::clamp<unsigned short>(f, 1, kMaxSupersampling);
}

// At least one part must remain, because part_of() divides by this number.
void Camera::set_viewport_parts_by_x(unsigned long n)
{
    m_parts_x = std::clamp<unsigned long>(n, 1, kMaxParts);
}

void Camera::set_viewport_parts_by_y(unsigned long n)
{
    m_parts_y = std::clamp<unsigned long>(n, 1, kMaxParts);
}

// Width of a pixel over its height on the picture plane. Height 0.1 and aspect 0.75 at 320 x 240
// give 1, a square pixel; 640 x 240 with the same aspect gives 0.5.
double Camera::get_pixel_aspect_ratio() const
{
    const double width = m_height / m_aspect_ratio;
    return (width / double(m_resolution_x)) / (m_height / double(m_resolution_y));
}

GRect Camera::part_of(unsigned long i, unsigned long j, bool supersampled, bool inParts) const
{
    const long px = inParts ? long(m_parts_x) : 1;
    const long py = inParts ? long(m_parts_y) : 1;
    const long W = long(m_resolution_x), H = long(m_resolution_y);
    // Each edge is computed from the whole size, and a part ends where the next one begins, so
    // rounding leaves no gap or overlap. A width of 100 in 3 parts starts at 0, 33 and 66, with
    // widths 33, 33 and 34.
    const long l = long(i) * W / px, t = long(j) * H / py;
    const long w = (long(i) + 1) * W / px - l, h = (long(j) + 1) * H / py - t;
    // Supersampled parts are whole blocks of output pixels, so that each
    // part reduces to exactly its share of the picture.
    const long f = raster(supersampled).x / long(m_resolution_x);
    return GRect(int32_t(l * f), int32_t(t * f), int32_t(w * f), int32_t(h * f));
}

GRect Camera::get_viewport_part_rect(unsigned long i, unsigned long j, bool supersampled) const
{
    // Outside film mode the picture is a single part, so only indices (0, 0) give a rectangle
    // inside it.
    return part_of(i, j, supersampled && m_film_mode, m_film_mode);
}

ProjectorInfo Camera::GetParameters(unsigned long i, unsigned long j)
{
    return view_of(part_of(i, j, m_film_mode, m_film_mode), raster(m_film_mode));
}

ViewRequest Camera::frame_request(const WorldViewPort& port, unsigned long i, unsigned long j,
                                  const GFieldRenderingInfo& field)
{
    // A port that shows a supersampled picture is given the supersampled
    // raster also outside film mode.
    const bool film = m_film_mode || (port.pixel_compressing_ratio() > 1 && m_anti_alias);
    // The part and the whole are both measured on this one raster, so their pixels have the same
    // size and the part can be placed within the whole.
    const GPoint R = raster(film);
    ViewRequest request;
    request.view = view_of(part_of(i, j, film, film), R);
    request.whole = view_of(part_of(0, 0, film, false), R);
    request.field = field;
    // Film mode renders off screen whatever the port says. Rendering goes to the background when
    // the port asks for it, or when its renderer type lies above the limit for automatic redraw.
    request.off_screen = port.off_screen() || m_film_mode;
    request.background =
        port.background_rendering() || port.get_renderer_type() > G3D_Object::WhatAutomaticRedraw();
    return request;
}

// Turns a pixel rectangle r of a picture of R pixels into a window on the picture plane, with the
// same eye for all parts. Parts rendered one by one thus join without a change of perspective.
ProjectorInfo Camera::view_of(const GRect& r, const GPoint& R)
{
    const double W = double(m_height) / double(m_aspect_ratio), H = m_height;
    // The focus in double precision: the projection of a large picture
    // must not move by the rounding of a float.
    const double F =
        m_raster_angle == 0 ? 0.0 : std::max(0.0, W * 0.5 / std::tan(m_raster_angle * 0.5));
    // The bottom edge of the part (the row past its last one).
    const double b = r.top() + r.height();
    // The plane's origin is the picture's centre and its y axis points up, while rows count down,
    // hence 1 - b / R.y. On 320 x 240 the part at left 160, top 0, sized 160 x 120, gets origin
    // (0, 0) and size (W / 2, H / 2): the upper right quarter.
    const Vector2D origin(-W / 2 + W * r.left() / R.x, -H / 2 + H * (1 - b / R.y));
    const Vector2D size(W * r.width() / R.x, H * r.height() / R.y);
    GViewportInfo v(GViewportPlaneInfo(get_center(), get_dir().normalized(), m_up),
                    GViewportWindowInfo(origin, size), true, float(F));
    v.setEyePosition(Vector3D(0, 0, F));
    v.perspective(true);
    // The pixel rectangle starts at (0, 0): a part is drawn into a raster of its own, and its
    // place in the picture is carried by the window alone.
    return ProjectorInfo(v, GRect(0, 0, r.width(), r.height()));
}

// --- registry ---------------------------------------------------------------------------------

void Camera::GetCameraList(GCollection& c)
{
    // The collection is emptied under the ownership it came with, and only then told that it owns
    // nothing, so that it does not delete the scene's cameras later.
    c.empty();
    c.setOwner(false);
    for (Camera* camera : Registry())
        c.insert(camera);
}

int Camera::GetActiveCamerasNumber()
{
    int n = 0;
    for (Camera* camera : Registry())
        if (camera->get_state(0x1000))
            ++n;
    return n;
}

// Removing a camera that is not on the list does nothing, so the destructor can call this whether
// or not set_state() has already taken the camera off.
void Camera::remove_from_list(Camera* camera)
{
    auto& list = Registry();
    list.erase(std::remove(list.begin(), list.end(), camera), list.end());
}

// The search keeps a camera from being listed twice when its state bit is switched on again.
void Camera::restore_on_list(Camera* camera)
{
    auto& list = Registry();
    if (std::find(list.begin(), list.end(), camera) == list.end())
        list.push_back(camera);
}

// The caption menus of the view-port frames offer the registered cameras.
namespace
{
std::vector<CaptionCamera> RegisteredCameras()
{
    std::vector<CaptionCamera> list;
    for (Camera* c : Registry())
        list.push_back(
            CaptionCamera{GString(c->get_label() ? c->get_label() : ""), c->GetParameters(0, 0)});
    return list;
}

// The value is not what matters: its initialiser runs at program start and installs the list
// function for the caption menus.
const bool gCameraSourceSet = []
{
    GProjection::CameraListHook::Install(&RegisteredCameras);
    return true;
}();
} // namespace

// --- view ports -------------------------------------------------------------------------------

namespace
{
/// A view port looking through the camera takes the camera's view at its
/// own raster: the whole view shows it, whatever the camera's picture size.
/// The view is the camera's own, so the camera is not refreshed from it.
void ShowThrough(WorldViewPort& port, Camera& camera)
{
    const CameraParameters_Info view(camera.GetParameters(0, 0));
    port.show_owner_view(view.convert_to_viewport_info(port.get_resolution()));
}
} // namespace

// Gives the port to the camera and returns the port attached before, which may be null or the same
// one. A null port just detaches. The old port gets back the alpha channel and axes it had before
// it was attached.
WorldViewPort* Camera::AttachWVP(WorldViewPort* port)
{
    WorldViewPort* old = GetWVP(1);
    if (old && old != port)
    {
        // The owner is cleared only if it is still this camera; a port that has passed to another
        // owner keeps it.
        if (old->get_owner() == this)
            old->set_owner(nullptr);
        old->alpha_channel(m_attachedAlpha);
        old->draw_axes(m_attachedAxes);
        old->need_redraw_scene(true);
    }
    m_attached = static_cast<GObject*>(port);
    if (port)
    {
        // Attaching the same port again must not save its settings: they are by now the camera's,
        // with the axes off, and would replace the ones to give back later.
        if (port != old)
        {
            m_attachedAlpha = port->alpha_channel();
            m_attachedAxes = port->draw_axes();
        }
        port->set_owner(this);
        port->alpha_channel(m_alpha_channel);
        port->draw_axes(false);
        ShowThrough(*port, *this);
        port->need_redraw_scene(true);
    }
    return old;
}

void Camera::ProjectorChanged(GCallBackReason, void* sender, void* data)
{
    Camera* self = static_cast<Camera*>(data);
    // Changes of other projectors are ignored. The flag stops a loop: showing the view in the port
    // may itself report a change, which would come back here before the first call has ended.
    if (sender != self || self->m_recurse_event)
        return;
    self->m_recurse_event = true;
    if (WorldViewPort* p = self->GetWVP(1))
    {
        ShowThrough(*p, *self);
    }
    self->m_recurse_event = false;
}

// The camera does not follow a projector while it renders or while its picture is split into
// parts, since a part's view is not the view of the whole camera.
void Camera::fresh(Projector* p)
{
    if (!m_is_rendering && m_parts_x == 1 && m_parts_y == 1)
        Projector_Manager::fresh(p);
}

// --- regimes and events -----------------------------------------------------------------------

unsigned long Camera::get_regime() const
{
    return m_locked ? LockedRegime : gRegime;
}

void Camera::set_regime(unsigned long regime)
{
    G3D_Object::set_regime(regime);
    // This changes the regime of every unlocked camera, not just this one.
    gRegime = regime;
}

void Camera::ToggleLocked()
{
    const bool old = m_locked;
    m_locked = !m_locked;
    // The old lock state is just what the commands need: a camera that was locked is now open, so
    // its commands are enabled.
    enable_edit_comands(old);
    // The flag has already been cleared, so get_regime() returns the shared regime. Asked earlier,
    // it would return LockedRegime, and set_regime() would store that for all cameras.
    if (!m_locked)
        set_regime(get_regime());
}

G3D_Dragger* Camera::start_drag3D(GEvent& event)
{
    if (m_locked)
        return nullptr;
    return Projector_Manager::start_drag3D(event);
}

bool Camera::used_status_line_command(unsigned long c)
{
    return c == 1110 || c == LockedRegime || (c >= RegimeMove && c <= RegimePersp);
}

void Camera::handle_event(GEvent& e)
{
    // The camera cannot be picked in its own view window.
    if (e.what == GEvent::evMouseDown)
        if (WorldViewPort* own = GetWVP(0); own && own == WorldViewPort::GetFirst())
        {
            clear_event(e);
            return;
        }
    // The answer travels in e.data as a new heap object, which passes to the sender of the message
    // along with the duty to delete it.
    if (e.what == 1024 && e.command == 1112)
    {
        e.data = reinterpret_cast<intptr_t>(new CameraPath_Info2(path_info()));
        clear_event(e);
        return;
    }
    if (e.what == GEvent::evCommand)
    {
        switch (e.command)
        {
        case 1109:
            set_careen(m_careen);
            set_height(m_height);
            set_raster_angle(m_raster_angle);
            clear_event(e);
            return;
        case 1110:
            OpenViewportFrame();
            clear_event(e);
            return;
        case LockedRegime:
            ToggleLocked();
            clear_event(e);
            return;
        default:
            break;
        }
    }
    // What was not handled above goes on to the base class; the handled cases return after
    // clearing the event, so that it is not acted on twice.
    Projector_Manager::handle_event(e);
}

void Camera::set_state(unsigned long bits, unsigned char on)
{
    // Read before the base class changes the bits, so that a drag starts or stops only on a real
    // change. A second InitDragging() would find the skeleton type it set itself and lose the type
    // to be restored.
    const bool wasDragged = get_state(StateDragged);
    Projector_Manager::set_state(bits, on);
    if ((bits & StateDragged) && wasDragged != bool(on))
    {
        if (on)
            InitDragging();
        else
            StopDragging();
    }
    // With bit 0x40 on, the editing commands follow the camera's own lock. With it off they are
    // enabled again, so that a locked camera does not leave them disabled for other objects.
    if (bits & 0x40)
        enable_edit_comands(on ? !m_locked : true);
    if (bits & 0x800)
    {
        if (on)
        {
            restore_on_list(this);
            ViewTarget* t = target();
            // A target that already has behaviours is left as it is, so switching the bit on again
            // does not attach a second one.
            if (t && !t->get_behaviours())
            {
                auto* b = new TargetBehaviour;
                t->attach_behaviour(b);
            }
        }
        else
            remove_from_list(this);
    }
}

// --- drags ----------------------------------------------------------------------------------

namespace
{
// The renderer type of the own view port before a drag, for all cameras.
RendererType gTypeBeforeDrag = RendererType::Skeleton;
} // namespace

// Prepares the own view port for quick redraws during a drag. Redraw mode 0 leaves the port alone,
// and StopDragging() makes the same test, so the mode should not change between the two.
void Camera::InitDragging()
{
    WorldViewPort* port = GetWVP(0);
    if (m_redraw_mode == 0 || !port)
        return;
    // The running picture is cancelled and waited for before the renderer type changes, so that no
    // rendering still works with the old type.
    port->cancel_rendering(true);
    port->wait_rendering();
    const RendererType type = port->get_renderer_type();
    // Only line drawing types are remembered. A port with another type comes back as a skeleton
    // after the drag, which avoids starting a long rendering when the mouse is released.
    gTypeBeforeDrag = IsLineDrawing(type) ? type : RendererType::Skeleton;
    port->set_renderer_type(RendererType::Skeleton);
}

void Camera::StopDragging()
{
    if (m_redraw_mode != 0)
        if (WorldViewPort* port = GetWVP(0))
        {
            port->cancel_rendering(true);
            port->wait_rendering();
            port->set_renderer_type(gTypeBeforeDrag);
            update_viewport(true, 0, 0);
        }
    // The scene is told of the change in every redraw mode, even if the camera has no view port to
    // redraw.
    camera_changed();
}

void Camera::TargetDragStart()
{
    InitDragging();
}

void Camera::TargetDragFinish()
{
    Projector_Manager::TargetDragFinish();
    StopDragging();
}

// Mode 2 redraws the camera's view at each step of a drag, mode 1 once at the end through
// StopDragging(), and mode 0 not at all. when_3D_dragged() follows the same rule for drags of the
// camera itself.
void Camera::TargetDragging()
{
    if (m_redraw_mode == 2)
        update_viewport(true, 0, 0);
}

void Camera::when_3D_dragged(Projector& projector, const GPoint& from, const GPoint& to)
{
    Projector_Manager::when_3D_dragged(projector, from, to);
    if (m_redraw_mode == 2)
        update_viewport(true, 0, 0);
}

void Camera::camera_changed()
{
    G3D_Scene* scene = G3D_Object::Scene();
    if (!scene)
        return;
    // The record lives on this call's stack, so a receiver must take what it needs from it before
    // Message() returns.
    Changed record{this, get_target(), path_info()};
    GResponder::Message(scene, GEvent::evBroadcast, kCameraChangedMessage,
                        static_cast<void*>(&record));
}

void Camera::set_label(const char* label)
{
    Projector_Manager::set_label(label);
}

// --- drawing --------------------------------------------------------------------------------

namespace
{
/// The camera's icon, a box and a lens, a constant size on the screen, in
/// the camera's own coordinates.
std::array<GBox, 2> IconBoxes(Camera& camera, GRenderer& renderer)
{
    const Vector3D eye = camera.get_local_eye();
    const ProjectorInfo& info = renderer.getProjectorInfo();
    // k is 1.3 pixels in scene units. Under perspective it grows with depth, which keeps the
    // icon's size on the screen: a depth equal to the focus distance doubles it. The body, 8k x
    // 10k x 12k, then covers about 10 x 13 pixels seen from behind.
    double k = info.getPixelWidth() * 1.3;
    if (info.isPerspective() && info.focus_distance() > 0)
        k *= renderer.getDepth(Vector3D(0, 0, 0)) / info.focus_distance() + 1;
    const Vector3D d = camera.get_local_dir().normalized(), up = camera.get_local_up();
    const Vector3D side = (d * up).normalized();
    // The body reaches from 14k to 2k behind the eye and the lens from 2k behind to 2k in front of
    // it, so the two boxes touch.
    const Vector3D c = eye - d * (8 * k);
    return {GBox(c - side * (4 * k) - up * (5 * k) - d * (6 * k), side * (8 * k), up * (10 * k),
                 d * (12 * k)),
            GBox(eye - side * (2 * k) - up * (2 * k) - d * (2 * k), side * (4 * k), up * (4 * k),
                 d * (4 * k))};
}

/// A camera is picked anywhere over its icon: the icon's boxes filled in
/// its colour code.
void FillIcon(G3D_Object& object, GRenderer& renderer, RendererType type)
{
    auto* camera = dynamic_cast<Camera*>(&object);
    if (!camera || !IsLineDrawing(type))
        return;
    // The boxes are in the camera's own coordinates, so its matrix has to be set before any
    // triangle is put.
    renderer.setLocalCSMatrix(camera->make_global());
    RGB_Color code;
    // The same two tests as in draw(), so the icon can be picked only where it is drawn. Colour 0
    // is also the one the body is drawn in.
    if (!renderer.clipping_volume().contains(camera->get_local_eye()) ||
        !ObjectSelector::Get()->get_color(code, camera, 0))
        return;
    for (const GBox& box : IconBoxes(*camera, renderer))
    {
        const Vector3D o = box.getOrigin(), x = box.getX(), y = box.getY(), z = box.getZ();
        // Each pair of opposite faces.
        for (const auto& [a, b, c] :
             {std::array{x, y, z}, std::array{y, z, x}, std::array{z, x, y}})
            for (const Vector3D& base : {o, o + c})
            {
                // Two triangles fill a face: three pairs of faces make 12 triangles a box and 24
                // for the icon.
                renderer.putTriangle(base, base + a, base + a + b, code);
                renderer.putTriangle(base, base + a + b, base + b, code);
            }
    }
}

// The constructor of this static object registers FillIcon at program start.
const struct CameraPickArea
{
    CameraPickArea() { PickAreas::Add(PickAreas::kIconRank, &FillIcon); }
} gCameraPickArea;
} // namespace

void Camera::draw(GRenderer& renderer, RendererType type)
{
    if (!IsLineDrawing(type))
        return;
    const Vector3D eye = get_local_eye(), up = get_local_up();
    // The eye decides for everything: if it lies outside the clipping volume, the line to the
    // target and the cone are left out too.
    if (!renderer.clipping_volume().contains(eye))
        return;
    RGB_Color body;
    ObjectSelector* selector = ObjectSelector::Get();
    if (!selector->get_color(body, this, 0))
        return;
    for (const GBox& box : IconBoxes(*this, renderer))
        renderer.putBox(box, body);
    RGB_Color line;
    if (!selector->get_color(line, this, 1))
        return;
    // The target is held in scene coordinates, while the eye and all that is drawn here are in the
    // camera's own.
    const Vector3D target = make_local() * get_target();
    if (get_targeted())
        renderer.putLine(eye, target, RGBA_Color(line));
    if (!m_show_cone)
        return;
    // A camera with a field of view of 0 has no focus distance; the cone is left out, as its size
    // is divided by F.
    const float F = get_focus_distance();
    if (F <= 0)
        return;
    const Vector3D dd = target - get_local_center();
    const double L = dd.length();
    const Vector3D s2 = (dd * up).normalized(), u2 = (s2 * dd).normalized();
    const double hx = m_height * L / (2 * F), hy = m_height * m_aspect_ratio * L / (2 * F);
    // The corners run round the rectangle, so that joining each to the next, and by the modulus
    // the last to the first, draws its outline and not its diagonals.
    const Vector3D corners[4] = {target + s2 * hx + u2 * hy, target - s2 * hx + u2 * hy,
                                 target - s2 * hx - u2 * hy, target + s2 * hx - u2 * hy};
    for (int i = 0; i < 4; ++i)
    {
        renderer.putLine(eye, corners[i], RGBA_Color(line));
        renderer.putLine(corners[i], corners[(i + 1) % 4], RGBA_Color(line));
    }
}

// --- streaming --------------------------------------------------------------------------------

void Camera::write(opstream& os)
{
    // The order and width of the fields below are the file format, and read() with
    // read_with_output_formats() must take them in the same way. A new field needs a higher
    // version and a test for it when reading, or older files would be read out of step.
    os.writeByte(kCameraVersion);
    Projector_Manager::write(os);
    os.writeWord(uint16_t(m_redraw_mode));
    os.writeByte(m_locked ? 1 : 0);
    os.writeDWord(uint32_t(m_resolution_x));
    os.writeDWord(uint32_t(m_resolution_y));
    os.writeWord(uint16_t(m_rendering_type));
    os.writeWord(m_anti_alias ? 1 : 0);
    os.writeWord(m_anti_alias_resize);
    os << m_range_near << m_range_far;
    os.writeByte(m_field_rendering ? 1 : 0);
    os.writeByte(m_alpha_channel ? 1 : 0);
    os << m_input_path;
    os.writeByte(uint8_t(m_input_type));
    os.writeByte(m_output_overwrite ? 1 : 0);
    os.writeStreamable(&m_output_formats);
    os.writeDWord(uint32_t(m_parts_x));
    os.writeDWord(uint32_t(m_parts_y));
    os.writeByte(m_use_framenumber_as_extension ? 1 : 0);
    os << m_input_scale;
}

namespace
{
// Bit n of the mask stands for entry n of the table: mask 5, binary 101, adds "*.pict" and
// "*.bmp". Bits above the fifth are ignored, and a kind without a writer adds nothing.
void AddFormatsOfMask(CameraOutputFormatList& list, unsigned mask)
{
    static const char* const kMasks[] = {"*.pict", "*.jpg", "*.bmp", "*.tif", "*.tga"};
    for (unsigned bit = 0; bit < 5; ++bit)
        if (mask & (1u << bit))
            if (AbstractImageReaderWriter* w =
                    AbstractImageReaderWriter::GetWriter(GFile(kMasks[bit])))
                list.insert(new CameraOutputFormat(w));
}

// Gives the path to the formats whose writer is of the given kind, or to all that have a writer
// when kind is null. An empty path leaves the names as they are.
void SetPathOfFormats(CameraOutputFormatList& list, const GString& path,
                      const AbstractImageReaderWriter* kind)
{
    if (path.isEmpty())
        return;
    for (long i = 0; i < list.getCount(); ++i)
    {
        CameraOutputFormat* f = list.item(i);
        if (!f->get_writer())
            continue;
        if (kind && !f->get_writer()->isKindOf(kind->getMetaClass()))
            continue;
        f->set_filename(GFile(path), true);
    }
}
} // namespace

// Three eras of records: before version 4 the camera is a plain scene
// object with its placement inline; up to version 11 it names its outputs by
// a mask of kinds with paths beside; from version 12 on it holds a list of
// output formats. Each era's reader takes the fields after the redraw mode
// in the order they were written; what a record lacks keeps its value.

void Camera::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    // Records newer than this code are refused before any field is read, since their layout is
    // unknown here.
    if (v > kCameraVersion)
        throw OldVersionOfClass_Exception(v, "Camera");
    const double scale = GSUSInfo::InputScale();
    if (v < kProjectorManagerRecords)
        G3D_Object::read(is);
    else
        Projector_Manager::read(is);
    // The list is emptied first, so that reading into a camera already in use replaces its formats
    // instead of adding to them.
    m_output_formats.free_all();
    if (v < kProjectorManagerRecords)
        read_inline_placement(is, scale);
    m_redraw_mode = is.readWord();
    if (v < kOutputFormatListRecords)
        read_with_output_mask(is, v, scale);
    else
        read_with_output_formats(is, v, scale);
    if (draw_with_trajectory())
        draw_with_trajectory(false);
    // The input scale is the last field of a record, behind those of the era's reader, so it must
    // be read after that reader returns.
    if (v >= 15)
        is >> m_input_scale;
    else
        m_input_scale = 1.0;
    is.check();
}

void Camera::read_inline_placement(ipstream& is, double scale)
{
    Vector3D c, d, skip;
    is >> c >> d >> skip;
    // Infinite or undefined numbers are refused before they reach the placement, from where they
    // would spread into the matrices. The third vector is read only to get past it and is not
    // checked.
    is.checkFinite({c.x, c.y, c.z, d.x, d.y, d.z});
    set_local_center(c);
    // These records hold no target object: the camera makes its own.
    if (!target())
        m_target = create_ViewTarget(get_center() + Vector3D(1, 0, 0));
    set_local_dir(d);
    float focus, f1, f2, careen, height;
    is >> focus >> f1 >> f2 >> careen >> height;
    is.checkFinite({focus, careen, height});
    // Lengths are brought to the scene's units. Focus and height take the same factor, so the
    // angle does not depend on it: height 2 and focus 1 give 2 * atan(1), 90 degrees, at scale 1
    // as at scale 10. The height has to be set before the angle, which uses it.
    focus = float(focus * scale);
    set_careen(careen);
    set_height(float(height * scale));
    set_raster_angle(focus == 0 ? 0.0f : float(2 * std::atan(m_height * 0.5 / focus)));
    set_show_cone(true);
    set_state(0x1001, true);
}

void Camera::read_with_output_mask(ipstream& is, uint8_t v, double scale)
{
    if (v < kProjectorManagerRecords)
    {
        // The rectangles of the old view windows.
        const uint8_t a = is.readByte(), b = is.readByte();
        GRect skip;
        // Both flags come before the rectangles. The second flag tells whether the first rectangle
        // is there and the first flag whether the second is, so the order of these tests must
        // stay.
        if (b)
            skip.read_old(is);
        if (a)
            skip.read_old(is);
    }
    // Values read without being stored, here and below, keep the reader in step with the record.
    // Leaving one out would shift all the fields after it.
    if (v < 8)
        is.readWord();
    m_locked = is.readByte() != 0;
    if (v < kProjectorManagerRecords)
    {
        GFile skip;
        is >> skip;
    }
    read_resolution(is);
    if (v < 8)
        is.readByte();
    // Before version 7 the word is the number of one kind, then a mask.
    const unsigned m = v < 7 ? (1u << std::min<unsigned>(is.readWord(), 31u)) : is.readWord();
    // Before version 7 a kind of 2 becomes mask 4, which is "*.bmp". The cap of 31 keeps the shift
    // defined for damaged numbers, and such a kind then selects no format. The stream is checked
    // before the mask is used.
    is.check();
    AddFormatsOfMask(m_output_formats, m);
    m_rendering_type = is.readWord();
    if (v < 6)
        is.readWord();
    else
        is.readDWord();
    if (v < 8)
    {
        is.readWord();
        is.readWord();
    }
    if (v > 0)
    {
        GString path;
        is >> path;
        // With no kind given, the one path of these records goes to every format with a writer, so
        // the formats must already be on the list.
        SetPathOfFormats(m_output_formats, path, nullptr);
    }
    if (v >= 2 && v <= 7)
        is.readDWord();
    if (v < 3)
    {
        // Records before version 3 hold no anti-aliasing fields, so it is switched off instead of
        // keeping what the camera had.
        m_anti_alias = false;
        m_anti_alias_resize = 1;
    }
    else
        read_anti_alias(is);
    if (v >= 5 && v <= 7)
        is.readByte();
    if (v < 6)
        m_range_near = m_range_far = 0;
    else
        read_ranges(is, scale);
    if (v >= 7)
        read_input_and_depth_paths(is, v);
    if (v >= 10)
        m_field_rendering = is.readByte() != 0;
    if (v >= 11)
        m_alpha_channel = is.readByte() != 0;
}

void Camera::read_input_and_depth_paths(ipstream& is, uint8_t v)
{
    // Both paths are stored even when their flags are 0, so both are read before the flags decide
    // which of them counts.
    const uint16_t a = is.readWord();
    GString p1;
    is >> p1;
    const uint16_t b = is.readWord();
    GString p2;
    is >> p2;
    is.check();
    if (b && !p2.isEmpty())
    {
        AbstractImageReaderWriter* zbf = AbstractImageReaderWriter::GetWriter(GFile("*.zbf"));
        if (zbf)
        {
            SetPathOfFormats(m_output_formats, p2, zbf);
            // The writer was made just to name the class that SetPathOfFormats() looks for. No
            // format takes it over, so it is destroyed here.
            GStreamable::destroy(zbf);
        }
    }
    if (a)
        m_input_path = p1;
    if (v >= 9)
    {
        const uint16_t w1 = is.readWord(), w2 = is.readWord();
        // The record holds two overwrite flags where the camera has one; either of them switches
        // overwriting on.
        m_output_overwrite = w1 != 0 || w2 != 0;
    }
    else
        m_output_overwrite = false;
}

void Camera::read_with_output_formats(ipstream& is, uint8_t v, double scale)
{
    m_locked = is.readByte() != 0;
    read_resolution(is);
    m_rendering_type = is.readWord();
    read_anti_alias(is);
    read_ranges(is, scale);
    m_field_rendering = is.readByte() != 0;
    m_alpha_channel = is.readByte() != 0;
    is >> m_input_path;
    const uint8_t type = is.readByte();
    // A type above 2 is not a value of the enumeration and is read as no input picture.
    m_input_type = type <= 2 ? InputBitmapType(type) : NoInputBitmap;
    m_output_overwrite = is.readByte() != 0;
    is.readStreamable(&m_output_formats);
    // The numbers go through locals so that the stream can be checked first, and then through the
    // setters, which bring them into 1 to 64. A stored 0 becomes 1.
    const unsigned long px = is.readDWord(), py = is.readDWord();
    is.check();
    set_viewport_parts_by_x(px);
    set_viewport_parts_by_y(py);
    if (v >= 13)
        m_use_framenumber_as_extension = is.readByte() != 0;
}

/// A resolution out of bounds leaves the camera's own.
void Camera::read_resolution(ipstream& is)
{
    unsigned long rx = is.readDWord(), ry = is.readDWord();
    is.check();
    // The same bounds as in set_viewport_resolution(), for both sides together: 320 x 10 changes
    // neither. The aspect ratio is not touched here.
    if (rx >= 40 && ry >= 40 && rx <= kMaxResolution && ry <= kMaxResolution)
    {
        m_resolution_x = rx;
        m_resolution_y = ry;
    }
}

void Camera::read_anti_alias(ipstream& is)
{
    m_anti_alias = is.readWord() != 0;
    // Read through the setter, so a factor of 0 or 1000 in a file becomes 1 or 16.
    set_anti_alias_resize(is.readWord());
}

void Camera::read_ranges(ipstream& is, double scale)
{
    float n, f;
    is >> n >> f;
    // Checked while still in locals, so the camera's ranges keep their values if the numbers are
    // refused.
    is.checkFinite({n, f});
    m_range_near = float(n * scale);
    m_range_far = float(f * scale);
}
