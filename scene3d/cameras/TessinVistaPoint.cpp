/*
 * Divides the horizon around a point of the scene into equal sectors and renders them, one after
 * another, into a single panorama file. The sector count, picture size and focal distance are the
 * inputs; update_parameters derives the angles and the window size from them, and directions,
 * cameras, view ports and renderings use those results. An active sector equal to the sector count
 * means that none is chosen. A panorama cut short stays in m_round_view with m_next_sector, is
 * written with the object and can be resumed later. The rest stores the object, exports the text
 * database and answers questions from roads and template lines.
 */
#include "scene3d/cameras/TessinVistaPoint.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "image/GTools.h"
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "math/ViewportRecords.h"
#include "platform/fileapi.h"
#include "platform/mfc/afxwin.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/SelectorServices.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/cameras/TessinArena.h"
#include "scene3d/cameras/VistaPointPort.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/terrain/RoadTemplateLine.h"
#include "scene3d/terrain/VistaPointEnds.h"
#include "scene3d/vegetation/Road.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <numbers>

G_IMPLEMENT_META(PortCollection, GCollection, &g_h3DModule)
G3D_IMPLEMENT_ANIMATABLE_META(TessinVistaPoint, G3D_Object, &::GDefaultBuilder<TessinVistaPoint>)
G_IMPLEMENT_CLASS_CALLBACKS(TessinVistaPoint)

long TessinVistaPoint::s_vista_point_counter = 0;

namespace
{
constexpr const char* kVistaLabel = "VistaPoint_%ld";
constexpr const char* kVistaFile = "vp_%ld.tif";
constexpr const char* kDifferentParameters =
    "Vista Points have different parameters!\nProceed anyway?";
constexpr const char* kUseSaved = "Use saved intermediate result?";
constexpr const char* kInvalidSaved = "Invalid size of saved map.\nDiscard it and proceed anyway?";
constexpr const char* kSaveIntermediate = "Save intermediate result?";
constexpr const char* kFiltering = "Filtering map...";
constexpr const char* kCannotSave = "Error: can not save to file \n%s";
constexpr const char* kNewFileName = "New file name to save";
constexpr const char* kRenderingSector = "Rendering sector %d of %d";
constexpr const char* kDatabaseMask = "*.tsn";
constexpr const char* kDatabaseFileType = "Tessin Data Base File";
constexpr const char* kDatabaseCaption = "~N~ame";
// The line end is spelled out in full, so a stream that receives these lines has to be opened in
// binary mode; text mode on Windows would turn it into CR CR LF.
constexpr const char* kDatabaseLineEnd = "\r\n";
// The question before a database replaces a file (OK and Cancel) and its
// answer OK; the error when the file cannot be written.
constexpr unsigned long kDatabaseReplaceStyle = 3072, kDatabaseAnswerOk = 1;
constexpr unsigned long kDatabaseErrorStyle = 1024;
// Message-box styles: a question with Yes and No, an error with OK; the
// answers of Yes and of a cancelled file box.
constexpr unsigned long kVistaYesNoStyle = 768, kVistaErrorStyle = 1025;
constexpr unsigned long kVistaAnswerYes = 6, kFileBoxCancelled = 2;
// A sector title names the vista point from this picture height on.
constexpr int kTitledHeight = 128;
// The drawn rays: so many focal distances long, and shrunk to so many
// pixels on screen.
constexpr double kRayFocalDistances = 30, kRayScreenPixels = 50;
// The camera's target lies this many focal distances ahead.
constexpr double kTargetFocalDistances = 200;

// The format must take exactly one long. The buffer holds the longest case in use: "VistaPoint_"
// is 11 characters and a 64-bit long adds at most 20.
GString Printed(const char* format, long n)
{
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return GString(text);
}

/// A sector's title: " 3 of 8 ", after the label for tall pictures.
GString SectorTitle(const TessinVistaPoint& vista, int i, int count, int height)
{
    char text[96];
    std::snprintf(text, sizeof text, " %d of %d ", i + 1, count);
    GString title;
    if (height >= kTitledHeight && vista.get_label())
        title = vista.get_label();
    title += text;
    return title;
}

/// A view window of a sector: a frame over the main window, or a view port
/// of its own when the program has no main window.
class SectorWindow
{
public:
    // With a main window the port belongs to the frame, and m_port stays null when no frame could
    // be made, so callers test port() before they use it. Otherwise the port is owned here through
    // m_own.
    SectorWindow(SIZE size, const CameraParameters_Info& camera)
    {
        CWinApp* app = AfxGetApp();
        if (app && app->m_pMainWnd)
        {
            m_frame = GProjection::CreateFrameWindow(app->m_pMainWnd, size, camera, false, nullptr,
                                                     false);
            m_port = m_frame ? m_frame->get_viewport() : nullptr;
            return;
        }
        m_own = std::make_unique<WorldViewPort>(true);
        m_port = m_own.get();
        const GPoint resolution(size.cx, size.cy);
        m_port->lock_resolution(true);
        m_port->setProjectorInfo(
            ProjectorInfo(camera.convert_to_viewport_info(resolution), resolution));
        // Without a document the port draws the scene of the objects.
        G3D_ObjectListToRender list;
        list.mask(G3D_ObjectListToRender::WithSubObjects);
        if (G3D_Scene* scene = G3D_Object::Scene())
            list.insert(scene);
        m_port->set_rendering_list(list);
    }
    // Closes the frame unless release() has cleared it; a port of its own goes with m_own.
    ~SectorWindow()
    {
        if (m_frame)
            m_frame->DestroyWindow();
    }
    SectorWindow(const SectorWindow&) = delete;
    SectorWindow& operator=(const SectorWindow&) = delete;

    WorldViewPort* port() const { return m_port; }
    void set_title(const GString& title)
    {
        if (m_frame)
            m_frame->SetExplicitTitle(title.c_str());
    }
    /// The window is kept open for the user.
    WorldViewPort* release()
    {
        m_frame = nullptr;
        return m_own ? m_own.release() : m_port;
    }

private:
    GProjection* m_frame = nullptr;
    std::unique_ptr<WorldViewPort> m_own;
    WorldViewPort* m_port = nullptr;
};
} // namespace

// --- the ports --------------------------------------------------------------------------------

PortCollection::~PortCollection()
{
    shut_down();
}

void* PortCollection::read_item(ipstream& is)
{
    return is.readOwnedPointer<VistaPointPort>();
}

// --- construction -----------------------------------------------------------------------------

TessinVistaPoint::TessinVistaPoint()
{
    default_fields();
    set_label(Printed(kVistaLabel, s_vista_point_counter).c_str());
    m_output_file = Printed(kVistaFile, s_vista_point_counter);
    update_parameters();
    ++s_vista_point_counter;
    EvokeCallback(constructed, this);
}

// Frees a panorama that was kept for resuming as well as the ports. The counter is not lowered, so
// the number of a destroyed point is not given out again.
TessinVistaPoint::~TessinVistaPoint()
{
    delete m_round_view;
    m_round_view = nullptr;
    GStreamable::destroy(m_ports);
    m_ports = nullptr;
    EvokeCallback(destroyed, this);
}

// Stores a new collection without releasing an earlier one, so it is meant for an object that has
// no ports yet.
void TessinVistaPoint::default_fields()
{
    m_ports = new PortCollection;
}

// Has to run after a change of the sector count, the picture size or the focal distance, since
// everything else is computed from these results. With 8 sectors, a focal distance of 1 and an
// aspect of 1, the sector angle is 45 degrees, the window is 2 * tan(22.5) = 0.828 wide and high,
// and the view angle is 45 degrees again.
void TessinVistaPoint::update_parameters()
{
    // A count or a width of zero gets a stand-by value here, so neither division fails.
    const double n = m_sector_count ? m_sector_count : 1;
    m_sector_angle = float(2 * std::numbers::pi / n);
    m_aspect = m_sector_width ? double(m_picture_height) / m_sector_width : 1.0;
    // The window is the flat piece that touches the circle of the focal distance at the middle of
    // the sector; windows of this width meet edge to edge all round.
    m_window_width = 2 * std::tan(m_sector_angle / 2.0) * m_focal_distance;
    m_window_height = m_aspect * m_window_width;
    m_view_angle = float(2 * std::atan(m_window_height / 2 / m_focal_distance));
}

// The count is clamped first, then the active sector is pulled down to it. Going from 8 to 6
// sectors with sector 7 active gives 6, which means no sector.
void TessinVistaPoint::set_sector_count(uint16_t n)
{
    m_sector_count = std::clamp(n, kMinSectors, kMaxSectors);
    if (m_active_sector > m_sector_count)
        m_active_sector = m_sector_count;
    update_parameters();
}

void TessinVistaPoint::set_active_sector(uint16_t i)
{
    // A value equal to the count is let through on purpose of the "none" state: create_camera and
    // open_viewport then return null, and draw highlights no ray.
    m_active_sector = std::min(i, m_sector_count);
}

// --- geometry ---------------------------------------------------------------------------------

Vector3D TessinVistaPoint::origin() const
{
    return make_global() * Vector3D(0, 0, 0);
}

// A unit vector in the object's own frame; sector 0 looks along x and the sectors follow
// counterclockwise seen from above. With 8 sectors, sector 2 is at 90 degrees and gives (0, 1, 0).
Vector3D TessinVistaPoint::direction(long i) const
{
    const double a = double(i) * m_sector_angle;
    return Vector3D(std::cos(a), std::sin(a), 0);
}

// Only the rotation of the global transform is applied, because a direction must not be shifted by
// the object's position.
Vector3D TessinVistaPoint::global_direction(long i) const
{
    return make_global().get_rotate() * direction(i);
}

Vector3D TessinVistaPoint::global_up() const
{
    return make_global().get_rotate() * Vector3D(0, 0, 1);
}

// The middle of the sector's window in the world. Cameras and view ports are given this point as
// their centre, not the origin of the vista point.
Vector3D TessinVistaPoint::global_center(long i) const
{
    return origin() + global_direction(i) * m_focal_distance;
}

// Compares floating-point values exactly. That works because the window sizes and the view angle
// come from the same arithmetic in update_parameters, so equal inputs give equal results.
bool TessinVistaPoint::compatible_with(const TessinVistaPoint& o) const
{
    return m_sector_count == o.m_sector_count && m_picture_height == o.m_picture_height &&
           m_sector_width == o.m_sector_width && m_window_height == o.m_window_height &&
           m_window_width == o.m_window_width && m_view_angle == o.m_view_angle &&
           m_focal_distance == o.m_focal_distance;
}

// Tries each sector and keeps the one with the smallest angle to d. The comparison is strict, so
// on a tie the lower index stays; with no sectors the answer is 0.
uint16_t TessinVistaPoint::best_sector_for_direction(const Vector3D& d) const
{
    uint16_t best = 0;
    double smallest = 0;
    for (uint16_t i = 0; i < m_sector_count; ++i)
    {
        const double angle = global_direction(i) ^ d;
        if (i == 0 || angle < smallest)
            best = i, smallest = angle;
    }
    return best;
}

// Projects p onto the line through the origin along the nearest sector direction; & is the dot
// product and the direction has length 1. For an unrotated point at (0, 0, 0) with 4 sectors, (3,
// 1, 0) is nearest to sector 0 and becomes (3, 0, 0).
Vector3D TessinVistaPoint::snap_to_best_direction(const Vector3D& p) const
{
    const Vector3D l = origin();
    const Vector3D g = global_direction(best_sector_for_direction(p - l));
    return l + g * ((p - l) & g);
}

// Returns one static vector that is cleared and refilled by each call. A loop over it must not
// reach another call, which would change the list under it, and the pointers stay the scene's.
// Without a scene the list is empty.
std::vector<TessinVistaPoint*>& TessinVistaPoint::GetAllVistaPoints()
{
    static std::vector<TessinVistaPoint*> all;
    all.clear();
    if (G3D_Scene* scene = G3D_Object::Scene())
        for (GResponder_Traverser it(scene, true); it(); ++it)
            if (auto* vista = g_cast<TessinVistaPoint>(static_cast<GObject*>(it.object())))
                all.push_back(vista);
    return all;
}

// Hidden vista points are passed over; the result is null when no visible one exists.
TessinVistaPoint* TessinVistaPoint::get_closest_to(const Vector3D& p)
{
    TessinVistaPoint* closest = nullptr;
    double best = 0;
    for (TessinVistaPoint* vista : GetAllVistaPoints())
    {
        if (!vista->is_visible())
            continue;
        const double d = (vista->origin() - p).length();
        if (!closest || d < best)
            closest = vista, best = d;
    }
    return closest;
}

// Takes the first vista point in scene order that passes the test, not the nearest, and unlike
// get_closest_to it counts hidden ones too. The reach is each point's own focal distance.
TessinVistaPoint* find_vista_point_near(Vector3D p)
{
    for (TessinVistaPoint* vista : TessinVistaPoint::GetAllVistaPoints())
    {
        const Vector3D l = vista->origin();
        if (Vector3D(l.x - p.x, l.y - p.y, l.z).length() < vista->get_focal_distance())
            return vista;
    }
    return nullptr;
}

// --- cameras and lines ------------------------------------------------------------------------

namespace
{
// A road without a camera of its own answers its vista point's, and one
// without a template line finds the vista points near its cells.
GModuleCtor gRoadVistaCamera(
    []
    {
        // The hooks are installed when the module is set up, so that Road can ask for cameras and
        // vista points through plain G3D_Object pointers. An object that is no vista point yields
        // null.
        Road::VistaCameraHook::Install(
            [](GObject* vista) -> G3D_Object*
            {
                auto* point = g_cast<TessinVistaPoint>(vista);
                return point ? point->create_camera() : nullptr;
            });
        Road::VistaPointHook::Install([](const Vector3D& world) -> G3D_Object*
                                      { return find_vista_point_near(world); });
    });
} // namespace

// Null means that there was no other end or that the user did not answer Yes to differing
// parameters. The question is asked only when the two ends are not compatible.
RoadTemplateLine* TessinVistaPoint::make_road_template(TessinVistaPoint* other)
{
    if (!other)
        return nullptr;
    if (!compatible_with(*other) &&
        MsgBox::message_box(kDifferentParameters, kVistaYesNoStyle) != kVistaAnswerYes)
        return nullptr;
    return new RoadTemplateLine(this, other);
}

// Makes a new camera for the active sector, which the caller takes over. It returns null when no
// sector is active or the picture height is zero, since that height is a divisor below.
Camera* TessinVistaPoint::create_camera()
{
    const uint16_t k = m_active_sector;
    if (k >= m_sector_count || m_picture_height == 0)
        return nullptr;
    const Vector3D dir = global_direction(k), up = global_up();
    // Between vectors, * is the cross product, & the dot product and ^ the angle. For an upright
    // point looking along x, side is (0, -1, 0), side * up points against dir, so the sign is -1
    // and the careen is -90 + 90 = 0 degrees.
    const Vector3D side = dir * Vector3D(0, 0, 1);
    const double sign = ((side * up) & dir) >= 0 ? 1.0 : -1.0;
    const double careen = sign * (side ^ up) + std::numbers::pi / 2;
    // Scales the window so that a camera pixel covers as much as a picture pixel. With a window
    // height of 1, a picture height of 480 and a camera of 480 by 240, the height is 0.5, the
    // width 1, and at a focal distance of 1 the angle is 2 * atan(0.5), about 53 degrees.
    const double height = double(m_camera_height) * m_window_height / m_picture_height;
    const double angle =
        2 * std::atan(double(m_camera_width) * height / m_camera_height / 2 / m_focal_distance);
    auto* camera = new Camera(global_center(k), dir, float(careen), float(angle), float(height),
                              m_camera_width, m_camera_height);
    camera->SetTarget(origin() + dir * (kTargetFocalDistances * m_focal_distance));
    return camera;
}

// Puts the camera c onto the nearest sector at one frame: it reads where c looks, builds a model
// camera for that sector with create_camera and copies the model's values into the tracks of c.
// Nothing happens without a camera, a target or sectors.
void TessinVistaPoint::set_keyframe_for(Camera* c, long frame)
{
    if (!c || !c->target() || m_sector_count == 0)
        return;
    // The key of this frame wins; a track without one answers with the camera's present value.
    auto value_at = [frame](GVector3DAnimationTrack& track, const Vector3D& fallback)
    {
        auto* key = static_cast<GVector3DAnimatableParameter*>(track.get_key(frame));
        return key ? key->value : fallback;
    };
    ViewTarget* target = c->target();
    const Vector3D t = value_at(target->get_position_track(), c->get_target());
    const Vector3D e = value_at(c->center_track(), c->get_center());
    const double dist = (t - e).length();
    const Vector3D dir = (t - e).normalized();

    // create_camera works on the active sector, so it is switched for the one call and put back
    // before the null test, which keeps the user's choice on the early return as well.
    const uint16_t saved = m_active_sector;
    const uint16_t sector = best_sector_for_direction(dir);
    m_active_sector = sector;
    std::unique_ptr<Camera, void (*)(GStreamable*)> m(create_camera(), &GStreamable::destroy);
    m_active_sector = saved;
    if (!m)
        return;
    // Changes the key of the frame in place when there is one, so no second key is inserted for
    // the same frame.
    auto put_vector = [frame](GVector3DAnimationTrack& track, const Vector3D& v)
    {
        if (auto* key = static_cast<GVector3DAnimatableParameter*>(track.get_key(frame)))
            key->value = v;
        else
            track.insert_key(new GVector3DAnimatableParameter(frame, v));
    };
    auto put_double = [frame](GDoubleAnimationTrack& track, double v)
    {
        if (auto* key = static_cast<GDoubleAnimatableParameter*>(track.get_key(frame)))
            key->value = v;
        else
            track.insert_key(new GDoubleAnimatableParameter(frame, v));
    };
    put_double(c->raster_angle_track(), m->get_raster_angle());
    put_vector(c->center_track(), m->get_center());
    // The target moves onto the sector's ray but keeps its former distance from the eye, measured
    // now from the new centre.
    put_vector(target->get_position_track(), m->get_center() + global_direction(sector) * dist);
    put_double(c->height_track(), m->get_height());
    put_double(c->careen_track(), 0);
    unsigned long w = 0, h = 0;
    m->get_viewport_resolution(&w, &h);
    c->set_viewport_resolution(w, h);
    // The model camera brought a target of its own. The two are parted in both directions before
    // the target is destroyed, so that the camera, destroyed at the end of the scope, holds no
    // pointer to it.
    if (ViewTarget* own = m->target())
    {
        m->forget_target();
        own->set_manager(nullptr);
        GStreamable::destroy(own);
    }
}

// --- rendering --------------------------------------------------------------------------------

int TessinVistaPoint::rendered_height() const
{
    return m_supersampling ? int(m_picture_height) * m_supersampling_factor : m_picture_height;
}

// Follows from the rendered height and the aspect. A picture height of 600 with a sector width of
// 800 has the aspect 0.75; supersampled by 2 it is rendered 1200 high and 1600 wide.
int TessinVistaPoint::rendered_sector_width() const
{
    return m_aspect > 0 ? int(uint16_t(rendered_height() / m_aspect)) : 0;
}

// Opens the active sector at its plain picture size, without supersampling. The window stays open
// after the return, because release() takes it away from the local object.
WorldViewPort* TessinVistaPoint::open_viewport()
{
    if (m_active_sector >= m_sector_count)
        return nullptr;
    const int k = m_active_sector;
    const CameraParameters_Info info(global_center(k), global_direction(k), global_up(),
                                     float(m_window_height), m_view_angle);
    SectorWindow window(SIZE{LONG(m_picture_height / m_aspect), LONG(m_picture_height)}, info);
    WorldViewPort* port = window.port();
    if (!port)
        return nullptr;
    port->draw_axes(false);
    port->lock_resolution(true);
    window.set_title(SectorTitle(*this, k, m_sector_count, m_picture_height));
    return window.release();
}

// Draws one sector in a window of its own and returns a copy of the picture that the caller must
// delete. Null stands for a size of zero, a missing port, an unfinished drawing or an interruption
// by key; generate_round_view treats them alike.
PixelMap* TessinVistaPoint::render_sector(short i)
{
    const CameraParameters_Info info(global_center(i), global_direction(i), global_up(),
                                     float(m_window_height), m_view_angle);
    const int h = rendered_height();
    const int w = m_aspect > 0 ? int(h / m_aspect) : 0;
    if (w <= 0 || h <= 0)
        return nullptr;
    SectorWindow window(SIZE{w, h}, info);
    WorldViewPort* port = window.port();
    if (!port)
        return nullptr;
    port->background_rendering(true);
    port->draw_axes(false);
    port->lock_viewport(true);
    port->should_save_buffer(true);
    window.set_title(SectorTitle(*this, i, m_sector_count, m_picture_height));
    // Both are switched off first and then, for the shaded renderer only, turned on by level: the
    // A-buffer from Preview on, antialiasing from Production on.
    port->UseABuffer(false);
    port->UseAntiAliasing(false);
    if (m_renderer_type == kShadedRenderer)
    {
        port->UseABuffer(m_antialiasing >= Preview);
        port->UseAntiAliasing(m_antialiasing >= Production);
    }
    port->set_renderer_type(RendererType(m_renderer_type));
    MsgBox::put_information(kRenderingSector, i + 1, int(m_sector_count));
    port->draw_list(port->rendering_list(), true);
    // The picture is fetched only after the wait, since before that the drawing may still be going
    // on.
    const bool finished = port->wait_rendering();
    PixelMap* picture = port->get_picture();
    if (!finished || GTools::InterruptedByKey() || !picture)
        return nullptr;
    // A copy is needed because the window, and the port with its picture, go away when this
    // function returns.
    return new PixelMap(*picture);
}

void TessinVistaPoint::drop_round_view()
{
    delete m_round_view;
    m_round_view = nullptr;
    m_next_sector = 0;
}

// Builds the panorama in steps: settle what to do with a saved part, render the missing sectors,
// correct, shrink, save. The saved part is always a raw map at rendered size; correction and
// filtering happen only after the last sector, so resuming never works on a map already processed.
void TessinVistaPoint::generate_round_view()
{
    const int h = rendered_height();
    const int sw = rendered_sector_width();
    const int n = m_sector_count;
    if (m_round_view)
    {
        bool drop = true;
        if (MsgBox::message_box(kUseSaved, kVistaYesNoStyle) == kVistaAnswerYes)
        {
            // The saved map fits only if the sectors and the rendered size are unchanged. If the
            // user does not agree to discard a map that no longer fits, the function ends and the
            // map is kept.
            if (m_round_view->get_width() == n * sw && m_round_view->get_height() == h)
                drop = false;
            else if (MsgBox::message_box(kInvalidSaved, kVistaYesNoStyle) != kVistaAnswerYes)
                return;
        }
        if (drop)
            drop_round_view();
    }
    if (!m_round_view)
    {
        m_next_sector = 0;
        m_round_view = new PixelMap(n * sw, h, AbstractImage::RGB);
    }
    // Starts at the first sector that is still missing, which is 0 for a new map. If all were
    // done, the loop is skipped and processing continues below.
    for (int i = std::max(0, int(m_next_sector)); i < n; ++i)
    {
        std::unique_ptr<PixelMap> p(render_sector(short(i)));
        if (!p)
        {
            MsgBox::put_information();
            // The question is left out at sector 0, as there is nothing worth saving yet.
            if (i > 0 &&
                MsgBox::message_box(kSaveIntermediate, kVistaYesNoStyle) == kVistaAnswerYes)
            {
                // Sector i itself failed, so it is the one to begin with next time.
                m_next_sector = i;
                return;
            }
            drop_round_view();
            return;
        }
        // Sectors turn counterclockwise while the picture runs from left to right, so they are
        // laid down from the right. With 8 sectors 800 wide, sector 0 starts at 5600 and sector 7
        // at 0.
        const int x0 = (n - i - 1) * sw;
        // Copies only the part that both maps have, so a picture of another size than expected
        // cannot write into the neighbouring sector.
        const int cols = std::min(sw, p->get_width()), rows = std::min(h, p->get_height());
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x)
                m_round_view->set_pixel(x0 + x, y, p->get_pixel(x, y));
    }
    MsgBox::put_information();
    // Comes before the reduction below, so the correction picks its pixels at the full rendered
    // resolution. Both steps build a new map and delete the old one before replacing it.
    if (m_cylinder_correction)
    {
        PixelMap* corrected = CylinderCorrection(*m_round_view, n);
        delete m_round_view;
        m_round_view = corrected;
    }
    if (m_supersampling)
    {
        MsgBox::put_information("%s", kFiltering);
        auto* filtered = new PixelMap(int(m_picture_height / m_aspect * n), m_picture_height,
                                      AbstractImage::RGB);
        PixelMapTools::Resize(*m_round_view, *filtered, false);
        delete m_round_view;
        m_round_view = filtered;
        MsgBox::put_information();
    }
    // Asks for another name until saving succeeds. The chosen name becomes the output file for
    // later runs too; cancelling the file box gives up the finished panorama.
    while (!PixelMapTools::SaveToFile(*m_round_view, m_output_file.c_str(), false))
    {
        MsgBox::message_box(kVistaErrorStyle, kCannotSave, m_output_file.c_str());
        GFile chosen = GFile("*.tif");
        if (MsgBox::file_box("*.tif", kNewFileName, "~N~ame", chosen) == kFileBoxCancelled)
        {
            drop_round_view();
            return;
        }
        m_output_file = chosen;
    }
    // After a successful save nothing is left to resume, so the next run starts from sector 0.
    drop_round_view();
}

// Bends each flat sector onto a cylinder, so that equal steps across the result are equal angles.
// For every result pixel it looks up the nearest source pixel. The caller owns the new map; if n
// is not positive or exceeds the width, no pixel is copied.
PixelMap* TessinVistaPoint::CylinderCorrection(const PixelMap& image, int n)
{
    const int width = image.get_width(), height = image.get_height();
    auto* result = new PixelMap(width, height, AbstractImage::RGBAlpha);
    if (n <= 0)
        return result;
    const int sw = width / n;
    if (sw <= 0)
        return result;
    // a is half the sector angle and f the focal distance in pixels. With 8 sectors 800 wide, a is
    // 22.5 degrees and f is 400 / 0.4142, about 966.
    const int cx = (sw - 1) / 2, cy = (height - 1) / 2;
    const double a = std::numbers::pi / n;
    const double f = sw / 2.0 / std::tan(a);
    for (int k = 0; k < n; ++k)
        for (int e = 0; e < sw; ++e)
        {
            // For column 599 of an 800-wide sector, cx is 399, so the angle is 11.25 degrees, t is
            // 0.199, and the source column is trunc(192.1 + 399 + 0.5) = 591.
            const double t = std::tan((e - cx) * 2 * a / sw);
            const double s = std::sqrt(t * t + 1);
            const int column = k * sw + int(std::trunc(t * f + cx + 0.5));
            for (int r = 0; r < height; ++r)
            {
                const double y = cy - r;
                // s * cos(a) is 1 at a sector's edge and cos(a) in its middle, so rows match where
                // sectors meet and are stretched between. With 8 sectors and a height of 600, cy
                // is 299 and row 199 of the middle column is read from row 207.
                const int row = int(std::trunc(0.5 - y * s * std::cos(a) + cy));
                if (column >= 0 && column < width && row >= 0 && row < height)
                    result->set_pixel(k * sw + e, r, image.get_pixel(column, row));
            }
        }
    return result;
}

// --- the scene object -------------------------------------------------------------------------

void TessinVistaPoint::draw(GRenderer& renderer, RendererType type)
{
    if (type > RendererType::Wireframe)
        return;
    G3D_Object::draw(renderer, type);
    double r = kRayFocalDistances * m_focal_distance;
    const GRect rect = renderer.onScreenRect(bounding_box());
    // Half the sum of the box's width and height on screen. At a focal distance of 1 and a value
    // of 100, the rays shrink from 30 to 15; they never become shorter than the focal distance.
    const double half = (rect.width() + rect.height()) / 2.0;
    if (half > kRayScreenPixels)
        r = std::max(r * kRayScreenPixels / half, m_focal_distance);
    SelectorServices* selector = SelectorServices::Get();
    RGB_Color normal, active;
    if (!selector || !selector->get_color(normal, this, 0) || !selector->get_color(active, this, 1))
        return;
    // In the colours as they are: a colour with no opacity would draw
    // nothing where lines blend.
    renderer.putLine(Vector3D(0, 0, 0), Vector3D(0, 0, m_window_height), normal);
    for (uint16_t i = 0; i < m_sector_count; ++i)
        renderer.putLine(Vector3D(0, 0, 0), direction(i) * r,
                         i == m_active_sector ? active : normal);
}

// Built from a corner and three edge vectors, using the full ray length. draw measures this box to
// find its shortened length, so the box must not depend on that length.
GBox TessinVistaPoint::bounding_box()
{
    const double a = kRayFocalDistances * m_focal_distance;
    return GBox(Vector3D(-a, -a, 0), Vector3D(2 * a, 0, 0), Vector3D(0, 2 * a, 0),
                Vector3D(0, 0, m_window_height));
}

// The order and widths here are the format that read follows step by step. A new field belongs at
// the end, with a higher version and a matching test in read.
void TessinVistaPoint::write(opstream& os)
{
    os.writeByte(kVersion);
    G3D_Object::write(os);
    os.writeWord(m_sector_count);
    os << m_output_file;
    os.writeByte(m_replace_if_exists ? 1 : 0);
    os.writeByte(m_display_output ? 1 : 0);
    os.writeByte(uint8_t(m_renderer_type & 0xFF));
    os.writeByte(m_supersampling ? 1 : 0);
    os.writeWord(m_supersampling_factor);
    os.writeWord(m_picture_height);
    os << m_window_height;
    os.writeWord(m_sector_width);
    os.writeWord(m_active_sector);
    os.writeStreamablePointer(m_ports, false);
    os << m_focal_distance;
    os.writeByte(m_cylinder_correction ? 1 : 0);
    os.writeStreamablePointer(m_round_view, false);
    os.writeDWord(uint32_t(m_next_sector));
    os.writeWord(m_camera_width);
    os.writeWord(m_camera_height);
}

void TessinVistaPoint::read(ipstream& is)
{
    // Older versions hold fewer fields: the active sector and ports come with version 1, the focal
    // distance, correction and saved panorama with 2, the camera size with 3. A higher version
    // than kVersion is refused.
    const uint8_t v = is.readByte();
    if (v > kVersion)
        throw InvalidPStream_Exception();
    G3D_Object::read(is);
    const uint16_t sectors = is.readWord();
    is >> m_output_file;
    m_replace_if_exists = is.readByte() != 0;
    m_display_output = is.readByte() != 0;
    m_renderer_type = is.readByte();
    m_supersampling = is.readByte() != 0;
    // A factor of zero would make the rendered height zero, so at least 1 is kept.
    m_supersampling_factor = std::max<uint16_t>(1, is.readWord());
    m_picture_height = is.readWord();
    is >> m_window_height;
    m_sector_width = is.readWord();
    is.checkFinite({m_window_height});
    // A count outside the editor's range would divide the horizon into
    // nothing or into slivers: it is kept to the range.
    m_sector_count = std::clamp(sectors, kMinSectors, kMaxSectors);
    m_active_sector = 0;
    if (v >= 1)
    {
        m_active_sector = std::min(is.readWord(), m_sector_count);
        PortCollection* ports = is.readOwnedPointer<PortCollection>();
        // The stream is checked before the present ports are given up. A null collection leaves
        // the present one in place, because write_tessin_db uses m_ports without a test.
        is.check();
        if (ports)
        {
            GStreamable::destroy(m_ports);
            m_ports = ports;
        }
    }
    // Needed ahead of the final update_parameters, because versions below 2 derive the focal
    // distance from this angle and the stored window height.
    m_sector_angle = float(2 * std::numbers::pi / m_sector_count);
    if (v < 2)
        m_focal_distance = m_window_height * 0.5 / std::tan(m_sector_angle);
    else
    {
        is >> m_focal_distance;
        m_cylinder_correction = is.readByte() != 0;
        PixelMap* round = is.readOwnedPointer<PixelMap>();
        const uint32_t next = is.readDWord();
        is.checkFinite({m_focal_distance});
        delete m_round_view;
        m_round_view = round;
        // Limited to the sector count; a value equal to it means that all sectors are already
        // rendered.
        m_next_sector = int32_t(std::min<uint32_t>(next, m_sector_count));
    }
    m_camera_width = 480;
    m_camera_height = 240;
    if (v >= 3)
    {
        m_camera_width = is.readWord();
        m_camera_height = is.readWord();
    }
    is.check();
    // Written as a negation so that a NaN is refused along with zero and negative values;
    // update_parameters divides by this distance.
    if (!(m_focal_distance > 0))
        throw InvalidPStream_Exception();
    // Replaces the window height read above with one computed from the focal distance, so all
    // derived values agree.
    update_parameters();
}

// --- the vista-point database ----------------------------------------------------------------

void TessinVistaPoint::write_tessin_db(std::ostream& os)
{
    m_ports->pack();
    os << "/VistaPoint=" << TessinDatabaseText(get_label()).c_str()
       << "  /Image=" << TessinDatabaseText(m_output_file.get_name().c_str()).c_str()
       << " /NPorts=" << m_ports->getCount() << kDatabaseLineEnd;
    for (long i = 0; i < m_ports->getCount(); ++i)
        if (VistaPointPort* port = m_ports->port(i))
            os << port->database_line().c_str() << kDatabaseLineEnd;
    for (GResponder_Traverser it(this, true); it(); ++it)
        if (auto* arena = g_cast<TessinArena>(static_cast<GObject*>(it.object())))
            arena->write_tessin_db(os);
}

void TessinVistaPoint::write_tessin_db_lines(std::ostream& os, const char* project_name)
{
    os << "/MRV_Project=" << TessinDatabaseText(project_name).c_str() << kDatabaseLineEnd;
    for (TessinVistaPoint* vista : GetAllVistaPoints())
        vista->write_tessin_db(os);
}

// Returns true only when the complete file is in place. Refusing the replacement returns false
// without touching anything.
bool TessinVistaPoint::write_tessin_db_to(const GFile& file, const char* project_name)
{
    const GString path = file;
    if (file.exists())
    {
        const GString question = GString("File ") + path + " already exists.\nIt will be replaced!";
        if (MsgBox::message_box(question, kDatabaseReplaceStyle) != kDatabaseAnswerOk)
            return false;
    }
    // The lines go to a file of their own first; only a complete one
    // replaces the file asked for.
    const GString temporary = path + ".new";
    bool written = false;
    {
        // Binary mode keeps the line ends as written. The block closes the stream before the file
        // is moved, since Windows does not normally move a file that is still open for writing.
        std::ofstream out(temporary.c_str(), std::ios::binary | std::ios::trunc);
        if (out)
        {
            write_tessin_db_lines(out, project_name);
            out.flush();
            written = bool(out);
        }
    }
    // The temporary file lies beside the final one, so the move stays on one volume. If writing or
    // moving fails, it is deleted and an existing database keeps its contents.
    if (!written || !MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING))
    {
        DeleteFileA(temporary);
        MsgBox::message_box(GString("Can not write to: ") + path, kDatabaseErrorStyle);
        return false;
    }
    return true;
}

void TessinVistaPoint::write_tessin_db(const char* project_name)
{
    GFile file(fpbase::redirected_name(kDatabaseMask));
    if (MsgBox::file_box(kDatabaseMask, kDatabaseFileType, kDatabaseCaption, file) ==
        kFileBoxCancelled)
        return;
    write_tessin_db_to(file, project_name);
}

// --- what template lines ask of their ends ------------------------------------------------------

bool VistaPointEnds::IsVistaPoint(GObject* object)
{
    return g_cast<TessinVistaPoint>(object) != nullptr;
}

// An object that is no vista point answers with its own origin in the world, so a line can end at
// other objects too.
Vector3D VistaPointEnds::Location(G3D_Object& vista)
{
    auto* v = g_cast<TessinVistaPoint>(static_cast<GObject*>(&vista));
    return v ? v->origin() : vista.make_global() * Vector3D(0, 0, 0);
}

// For an object that is no vista point, p comes back unchanged, as there are no sectors to snap
// to.
Vector3D VistaPointEnds::SnapToBestDirection(G3D_Object& vista, const Vector3D& p)
{
    auto* v = g_cast<TessinVistaPoint>(static_cast<GObject*>(&vista));
    return v ? v->snap_to_best_direction(p) : p;
}
