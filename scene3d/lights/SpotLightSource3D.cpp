/*
 * Joins a projector in the scene to the light data of a cone, so that the light is placed, dragged
 * and animated like a view while shading reads its eye, angles and colours. The cone and the view
 * angle are kept together: setConeAngle writes both, and a changed view comes back through it.
 * InitRunTime derives the world eye and unit axis from the projector's fields, so it has to follow
 * a change of these, and the first shadow map is told after it. The rest draws the symbol, turns
 * mouse drags into angles according to the regime, and reads records back to version 0.
 */
#include "scene3d/lights/SpotLightSource3D.h"

#include "animation/MovieController.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/MsgBox.h"
#include "render/OpenGLRenderer.h"
#include "scene3d/editing/PointCursor.h"
#include "scene3d/lights/LightGizmos.h"
#include "scene3d/lights/ShadowMap.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/selection/ObjectSelector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Records of the old spot class build uniform lights (marked for the old
// reader); objects of the class itself are destroyed through their own
// destructor all the same.
G_IMPLEMENT_META_BUILDER(SpotLightSource3D, Projector_Manager, &g_h3DModule,
                         &UniformLightSource3D::BuildOldSpot)
G_IMPLEMENT_META_BUILDER(LightWithShadow, SpotLightSource3D, &g_h3DModule, &LightWithShadow::Build)

namespace
{
// One regime shared by all spots: setting it on one light changes what get_regime answers for the
// others.
unsigned long gSpotRegime = Projector_Manager::RegimeMove;

// Limits in radians for dragged angles, about 0.6 to 87.1 degrees. The upper one stays short of a
// right angle, where the tangent that sizes the drawn cone grows without bound.
const double kMinDragAngle = 0.01;
const double kMaxDragAngle = M_PI / 2 - 0.05;

// Light symbols cast no shadows (lights with shadow are spots too).
const bool gExcluded =
    (ShadowMaskCommon::ExcludeTypeOfObject(SpotLightSource3D::gMetaClass_), true);
} // namespace

// ---------------------------------------------------------------- construction

#define SPOT_TRACKS                                                                                \
    m_color_track(*this, "SpotLightSource3D_m_color_track",                                        \
                  TrackAccessors<&SpotLightSource3D::m_color, &SpotLightSource3D::m_color>()),     \
        m_intensity_track(*this, "SpotLightSource3D_m_intensity_track",                            \
                          TrackAccessors<&SpotLightSource3D::track_intensity,                      \
                                         &SpotLightSource3D::track_set_intensity>()),              \
        m_cone_angle_track(*this, "SpotLightSource3D_m_cone_angle_track",                          \
                           TrackAccessors<&SpotLightSource3D::getConeAngle,                        \
                                          &SpotLightSource3D::track_set_cone>()),                  \
        m_hotspot_track(*this, "SpotLightSource3D_m_hotspot_track",                                \
                        TrackAccessors<&SpotLightSource3D::getHotspot,                             \
                                       &SpotLightSource3D::track_set_hotspot>()),                  \
        m_shadow_color_track(*this, "SpotLightSource3D_m_shadow_color_track",                      \
                             TrackAccessors<&SpotLightSource3D::m_shadow_color,                    \
                                            &SpotLightSource3D::m_shadow_color>()),                \
        m_shadow_intensity_track(                                                                  \
            *this, "SpotLightSource3D_m_shadow_intensity_track",                                   \
            TrackAccessors<&SpotLightSource3D::track_shadow_intensity,                             \
                           &SpotLightSource3D::track_set_shadow_intensity>()),                     \
        m_shadow_opacity_track(*this, "SpotLightSource3D_m_shadow_opacity_track",                  \
                               TrackAccessors<&SpotLightSource3D::track_shadow_opacity,            \
                                              &SpotLightSource3D::track_set_shadow_opacity>())

SpotLightSource3D::SpotLightSource3D() : SPOT_TRACKS
{
    // A view until the record gives one (an old record moves its eye back
    // by this view's focus distance, as the uniform light does).
    m_raster_angle = float(M_PI / 4);
    init_tracks_order();
    InitRunTime();
}

SpotLightSource3D::SpotLightSource3D(const Vector3D& center, const Vector3D& target,
                                     RGB_Color color, double intensity, double cone_angle,
                                     double cone_delta, double radius, double careen, double height,
                                     double diameter)
    : Projector_Manager(center, target, float(careen), float(2.0 * cone_angle), float(height)),
      SpotLightSource(intensity, cone_angle, cone_delta, radius, diameter), SPOT_TRACKS,
      m_color(color)
{
    // The cone is a half-angle while the projector takes the full one, hence the 2.0 in the base's
    // arguments. The cached values are derived here for the first time.
    InitRunTime();
    if (get_shadows().getCount() > 0)
        shadowMap(0)->getProjector().setCameraInfo(get_camera_info());
    set_options(0x5, true);
    // The centre moves back along the axis by the focus distance. That makes the eye derived above
    // out of date, so InitRunTime runs again below, and the map is told last, when the eye is
    // final.
    set_center(get_center() - double(get_focus_distance()) * get_dir());
    init_tracks_order();
    InitRunTime();
    first_map_follows();
}

#undef SPOT_TRACKS

SpotLightSource3D::~SpotLightSource3D() = default;

void SpotLightSource3D::init_tracks_order()
{
    // Hot spot before cone at the end of the list.
    remove_track(m_cone_angle_track);
    remove_track(m_hotspot_track);
    insert_track(m_hotspot_track);
    insert_track(m_cone_angle_track);
}

// Derives the cached axis, eye and camera from the projector's fields. It raises no event and
// changes none of its sources, so it can be called again at will; skipping it after a move leaves
// shading with the old eye.
void SpotLightSource3D::InitRunTime()
{
    const Vector3D center = get_center();
    const Vector3D dir = get_dir();
    const double length = dir.length();
    // A direction of no length falls back to the negative Z axis, so the axis has unit length and
    // nothing is divided by zero.
    m_axis_world = length > 0.0 ? dir / length : Vector3D(0, 0, -1);
    // A cone of 0 has no focus: the eye is the centre.
    const float focus = m_raster_angle > 0.0f ? get_focus_distance() : 0.0f;
    // The eye lies behind the centre: centre (0, 0, 0), axis (0, 0, -1) and focus 2 put it at (0,
    // 0, 2). An infinite or NaN focus leaves it at the centre.
    m_eye_world = std::isfinite(focus) ? center - m_axis_world * double(focus) : center;
    m_camera = CameraParameters_Info(center, m_axis_world, get_up(), get_height(), m_raster_angle);
}

void SpotLightSource3D::first_map_follows()
{
    // The count is tested first because index 0 does not exist in an empty collection. Masks after
    // the first are not told here.
    if (get_shadows().getCount() > 0)
        if (ShadowMaskCommon* m = shadowMap(0))
            m->light_source_changed(*this);
}

// ---------------------------------------------------------------- angles

void SpotLightSource3D::setConeAngle(double a)
{
    // Stored before the hot spot is touched: setHotspot then finds the cone wide enough and does
    // not call back here. The delta is otherwise kept, so the hot spot moves along: cone 0.6 with
    // delta 0.2 has its hot spot at 0.4, and widening the cone to 0.8 takes it to 0.6.
    m_data.cone_angle = a;
    if (m_data.cone_delta < 0.0)
        setHotspot(a);
    // The base's version is named on purpose, since this class's own set_raster_angle calls
    // setConeAngle and would recurse without end.
    Projector_Manager::set_raster_angle(float(2.0 * a));
    InitRunTime();
    first_map_follows();
    Projector_Manager::EvokeCallback(cone_changed, this);
}

void SpotLightSource3D::setConeDeltaAngle(double d)
{
    // A delta larger than the cone would put the hot spot below 0, so it is cut to the cone angle.
    m_data.cone_delta = std::min(d, m_data.cone_angle);
    Projector_Manager::EvokeCallback(cone_changed, this);
}

void SpotLightSource3D::setHotspot(double h)
{
    // A hot spot wider than the cone pushes the cone out first: 0.7 on a cone of 0.5 makes the
    // cone 0.7, and the delta below becomes 0.
    if (m_data.cone_angle < h)
        setConeAngle(h);
    setConeDeltaAngle(m_data.cone_angle - h);
}

void SpotLightSource3D::set_raster_angle(float f)
{
    // The view angle is the full opening and the cone is half of it.
    setConeAngle(double(f) / 2.0);
}

// ---------------------------------------------------------------- light

GFColor SpotLightSource3D::get_intensity(GRenderer& renderer, const Vector3D& point,
                                         const Vector3D& normal)
{
    const float f = float(getFallOff(point));
    if (!(f > 0.0f))
        return GFColor(0, 0, 0);
    const float s = float(get_shadows_intensity(renderer, point, normal));
    const GFColor L(m_color), S(m_shadow_color);
    const float li = float(m_data.intensity), si = float(m_shadow_intensity);
    // Share of the shadow colour in the mix: a shadow answer of 0.25 with opacity 0.8 gives t 0.6,
    // so the point takes 40 percent of the light's colour and 60 percent of the shadow's, each
    // times its own intensity. The falloff scales both.
    const float t = (1.0f - s) * float(m_shadow_opacity);
    return GFColor(f * ((1.0f - t) * li * L.red + t * si * S.red),
                   f * ((1.0f - t) * li * L.green + t * si * S.green),
                   f * ((1.0f - t) * li * L.blue + t * si * S.blue));
}

Vector3D SpotLightSource3D::direction_to_light(const Vector3D& point) const
{
    // Left unnormalised, because getFallOff uses its length as the distance for the range test.
    return m_eye_world - point;
}

// ---------------------------------------------------------------- scene object

void SpotLightSource3D::object_modified()
{
    // The eye and the first map are brought up to date before the base is told, so whatever it
    // sets off already meets the new values.
    InitRunTime();
    first_map_follows();
    Projector_Manager::object_modified();
}

void SpotLightSource3D::go_to_frame(long frame, GAnimationTrack::Field field)
{
    Projector_Manager::go_to_frame(frame, field);
    // Animated spots reach shading with the frame's view.
    InitRunTime();
    first_map_follows();
}

void SpotLightSource3D::fresh(Projector* p)
{
    // The flag is raised below while this method changes the angles itself, so a call that comes
    // back through the callbacks ends here.
    if (get_fresh_event() || !p)
        return;
    Projector_Manager::fresh(p);
    // The cone follows the view's field of view; the hot spot keeps its
    // ratio of tangents to the cone.
    const double c0 = m_data.cone_angle, d0 = m_data.cone_delta;
    // With an old cone of tangent 1, a hot spot of tangent 0.5 and a view whose half-angle has
    // tangent 2, the hot spot becomes atan(0.5 * 2 / 1), which is 45 degrees inside a cone of
    // 63.4.
    const double t = std::tan(double(p->getCameraInfo().angle) / 2.0);
    const double c1 = std::atan2(t, 1.0);
    set_fresh_event(true);
    setConeAngle(c1);
    // Uses the angles saved before setConeAngle overwrote the cone. An old cone of 0 has no ratio
    // to keep, so the hot spot then fills the new cone.
    const double tc0 = std::tan(c0);
    const double h1 = tc0 > 0.0 ? std::atan(std::tan(c0 - d0) * t / tc0) : c1;
    setConeDeltaAngle(c1 - h1);
    set_fresh_event(false);
    InitRunTime();
    first_map_follows();
}

// ---------------------------------------------------------------- symbol

void SpotLightSource3D::draw(GRenderer& renderer, RendererType type)
{
    if (!IsKnownRendererType(type) || !IsLineDrawing(type))
        return;
    ObjectSelector* selector = ObjectSelector::Get();
    RGB_Color color(0, 0, 0);
    // The selector decides part by part: a refusal for part 0 drops the whole symbol, part 2 is
    // the hot-spot cone, and part 1 the outer cone with its axis line.
    if (!selector->get_color(color, this, 0))
        return;
    const Vector3D eye = get_local_eye();
    if (renderer.clipping_volume().contains(eye))
    {
        // A cross in the view plane, 8 pixels across at the eye.
        const ProjectorInfo& info = renderer.getProjectorInfo();
        double k = 1.0;
        // Keeps the cross the same size on screen under perspective: at depth 10 with focus
        // distance 5 the factor is 3, so the half-size is 12 pixel widths.
        if (info.isPerspective() && info.focus_distance() > 0)
            k = renderer.getDepth(eye) / info.focus_distance() + 1;
        const double r = 4 * info.getPixelWidth() * k;
        // The arms follow the view's axes, which are given in world space, while the lines are put
        // in local space; hence the way there and back.
        const Vector3D E = renderer.pointFromLocalToWorld(eye);
        const Vector3D x = renderer.getWorldXort() * r, y = renderer.getWorldYort() * r;
        renderer.putLine(renderer.pointFromWorldToLocal(E - x - y),
                         renderer.pointFromWorldToLocal(E + x + y), color);
        renderer.putLine(renderer.pointFromWorldToLocal(E - x + y),
                         renderer.pointFromWorldToLocal(E + x - y), color);
    }
    // Set before the cones are drawn, because draw_cone takes its apex and target from these two
    // fields when get_mode answers true.
    m_symbol_eye = eye;
    m_symbol_target = make_local() * get_target();
    // draw_cone expects a full opening, so the hot-spot half-angle is doubled; the raster angle
    // used for the outer cone is full already.
    if (selector->get_color(color, this, 2))
        draw_cone(renderer, 2 * getHotspot(), color);
    if (selector->get_color(color, this, 1))
    {
        draw_cone(renderer, double(get_raster_angle()), color);
        renderer.putLine(m_symbol_eye, m_symbol_target, color);
    }
}

void SpotLightSource3D::draw_cone(GRenderer& renderer, double full_angle, const RGB_Color& color)
{
    const Vector3D apex = get_mode() ? m_symbol_eye : get_local_eye();
    const Vector3D target = get_mode() ? m_symbol_target : make_local() * get_target();
    const Vector3D A = target - apex;
    // An up along the axis gives no plane for the circle: any other one
    // across the axis does.
    Vector3D s1 = (A * get_local_up()).normalized();
    for (const Vector3D& other : {Vector3D(0, 1, 0), Vector3D(1, 0, 0)})
        if (s1.length() == 0.0)
            s1 = (A * other).normalized();
    // Perpendicular to the axis and to s1, so the two span the plane of the circle around the
    // target.
    const Vector3D s2 = (s1 * A).normalized();
    // Half the opening gives the circle's size at the target: 90 degrees over an axis 5 long makes
    // a radius of 5.
    const double radius = std::tan(full_angle / 2) * A.length();
    Vector3D c[LightGizmos::kCirclePoints];
    for (int i = 0; i < LightGizmos::kCirclePoints; ++i)
    {
        const double phi = i * 0.19634375;
        c[i] = target + radius * (s1 * std::cos(phi) + s2 * std::sin(phi));
    }
    LightGizmos::DrawConeOutline(renderer, apex, c, color);
}

void SpotLightSource3D::draw_hoop(GRenderer& renderer, const Vector3D& center, const Vector3D& b,
                                  const Vector3D& c, const RGB_Color& color)
{
    // A frame of unit axes: the circle's size is |b| whatever the length
    // of c.
    const double radius = b.length();
    const Vector3D x = b.normalized(), z = c.normalized();
    const Vector3D y = (z * x).normalized();
    // With b of no length, or b parallel to c, there is no plane to draw in, and nothing is drawn.
    if (radius == 0.0 || y.length() == 0.0)
        return;
    const Matrix3D M = Matrix3D::hmtr(x, (x * y).normalized(), center);
    const LightGizmos::CircleTable& t = LightGizmos::Circle();
    Vector3D p[LightGizmos::kCirclePoints];
    for (int i = 0; i < LightGizmos::kCirclePoints; ++i)
        p[i] = M * Vector3D(radius * t.cosines[i], radius * t.sines[i], 0);
    LightGizmos::DrawRing(renderer, p, color);
}

bool SpotLightSource3D::in(const Projector& projector, const GPoint& mouse)
{
    const Vector3D eye = get_local_eye();
    if (!projector.clipping_volume().contains(eye))
        return false;
    const GPoint p = projector.Point(eye);
    // The hit area is a diamond, since the two distances are added: an offset of 3 and 2 pixels
    // hits, 3 and 3 misses.
    return std::labs(long(p.x) - mouse.x) + std::labs(long(p.y) - mouse.y) < 6;
}

// ---------------------------------------------------------------- preview

void SpotLightSource3D::fill_gl_light(SOpenGLLight& light)
{
    light.ambient = RGBA_Color(0, 0, 0, 0);
    light.diffuse = RGBA_Color(m_color.red, m_color.green, m_color.blue, 0);
    light.specular = light.diffuse;
    light.position = get_local_eye();
    light.is_directional = false;
    const Vector3D d = get_local_dir();
    const double l = d.length();
    light.spot_direction = l > 0.0 ? d / l : Vector3D(0, 0, -1);
    const double cone = m_data.cone_angle;
    // Degrees, widened by 1.3 for the preview: a cone of 0.5 radians is 28.6 degrees and gives a
    // cutoff of about 37.2.
    light.spot_cutoff = float(cone * 180.0 / M_PI * double(1.3f));
    // The soft share of the cone sets the exponent: no rim gives 2, and a rim over the whole cone
    // gives 16. The result is capped at 128, the largest spot exponent OpenGL accepts.
    const double rim = cone > 0.0 ? m_data.cone_delta / cone : 1.0;
    const double exponent = rim * 14.0 + 2.0;
    light.spot_exponent = exponent >= 128.0 ? 128.0f : float(exponent);
    // OpenGL divides by the attenuation, so the reciprocal carries the brightness: intensity 2
    // gives 0.5 and doubles the light. Intensity 0 takes a huge divisor in place of a division by
    // zero.
    light.constant_attenuation = m_data.intensity == 0.0 ? 1e10f : float(1.0 / m_data.intensity);
}

void SpotLightSource3D::gl_draw_list(GRenderer& renderer)
{
    auto* gl = static_cast<OpenGLRenderer*>(renderer.cast_to_(OpenGLRenderer::gTypeInfo_));
    // Other renderers give a null cast and get no preview light, nor does a light that is switched
    // off.
    if (!gl || !get_state(1) || !isOn())
        return;
    SOpenGLLight light;
    fill_gl_light(light);
    gl->add_light_source(light);
}

// ---------------------------------------------------------------- editing

unsigned long SpotLightSource3D::get_regime() const
{
    return gSpotRegime;
}

void SpotLightSource3D::set_regime(unsigned long regime)
{
    G3D_Object::set_regime(regime);
    gSpotRegime = regime;
}

bool SpotLightSource3D::used_status_line_command(unsigned long command)
{
    return command == RegimeHotspot || command == RegimeFalloff || command == RegimeMove ||
           command == RegimeDolly;
}

void SpotLightSource3D::handle_event(GEvent& e)
{
    Projector_Manager::handle_event(e);
    // Read after the base has handled the event, so that a regime changed there already counts
    // here.
    const unsigned long r = get_regime();
    if (e.what == GEvent::evMouseDown && get_state(0x40) &&
        (r == RegimeHotspot || r == RegimeFalloff))
        drag3D(e, 0);
    if (e.what == GEvent::evCommand && (e.command == RegimeHotspot || e.command == RegimeFalloff))
    {
        set_regime(e.command);
        // The command has been carried out, so it is cleared to keep later handlers from acting on
        // it.
        clear_event(e);
    }
}

void SpotLightSource3D::mouse_ran_round(const GEvent& event)
{
    Projector_Manager::mouse_ran_round(event);
    GEvent& e = const_cast<GEvent&>(event);
    switch (get_regime())
    {
    case RegimeHotspot:
    case RegimeFalloff:
    case RegimeDolly:
        mouse_shape(e, 5);
        break;
    case RegimeMove:
        mouse_shape(e, 3);
        break;
    default:
        break;
    }
}

void SpotLightSource3D::when_3D_dragged(Projector& p, const GPoint& from, const GPoint& to)
{
    if (from == to)
        return;
    switch (get_regime())
    {
    case RegimeMove:
    case RegimeDolly:
        // Moves are left wholly to the base; object_modified and echo_changes below run for the
        // two angle drags alone.
        Projector_Manager::when_3D_dragged(p, from, to);
        return;
    case RegimeHotspot:
        DragHotspot(p, from, to);
        break;
    case RegimeFalloff:
        DragFalloff(p, from, to);
        break;
    default:
        return;
    }
    object_modified();
    echo_changes();
}

void SpotLightSource3D::DragStateSave(GEvent& event)
{
    Projector_Manager::DragStateSave(event);
    // The angles at the start of the drag. Each drag step is computed from them and not from the
    // step before, so rounding and clamping do not add up, and modify_tracks compares with them to
    // see what changed.
    m_drag_hotspot = getHotspot();
    m_drag_cone = m_data.cone_angle;
}

void SpotLightSource3D::DragStateRestore()
{
    Projector_Manager::DragStateRestore();
    // The cone goes first: setConeAngle keeps the delta and so shifts the hot spot, which the
    // second call then puts at its saved angle. In the other order the hot spot would end up
    // wrong.
    setConeAngle(m_drag_cone);
    setHotspot(m_drag_hotspot);
}

void SpotLightSource3D::DragHotspot(Projector&, GPoint point, GPoint)
{
    // One pixel sideways is one degree from the starting angle, so 10 pixels to the right add
    // about 0.175 radians. Beyond the cone's edge, setHotspot widens the cone as well.
    const double h = (point.x - m_drag.x) * M_PI / 180.0 + m_drag_hotspot;
    setHotspot(std::clamp(h, kMinDragAngle, kMaxDragAngle));
}

void SpotLightSource3D::DragFalloff(Projector&, GPoint point, GPoint)
{
    const double a =
        std::clamp((point.x - m_drag.x) * M_PI / 180.0 + m_drag_cone, kMinDragAngle, kMaxDragAngle);
    setConeAngle(a);
    // Undoes the shift that setConeAngle gives the hot spot: a drag from cone 0.6 to 0.8 with the
    // hot spot at 0.4 would carry it to 0.6, and this brings it back to 0.4.
    if (m_drag_hotspot < a)
        setHotspot(std::clamp(m_drag_hotspot, kMinDragAngle, kMaxDragAngle));
}

void SpotLightSource3D::echo_changes()
{
    switch (get_regime())
    {
    case RegimeHotspot:
        // The angles are held in radians and shown in degrees.
        MsgBox::put_information(GString(g_h3DModule, 12174u).c_str(),
                                getHotspot() * 57.29577951308232);
        break;
    case RegimeFalloff:
        MsgBox::put_information(GString(g_h3DModule, 12175u).c_str(),
                                m_data.cone_angle * 57.29577951308232);
        break;
    default:
        Projector_Manager::echo_changes();
        break;
    }
}

void SpotLightSource3D::modify_tracks()
{
    Projector_Manager::modify_tracks();
    MovieController* mc = MovieController::Get();
    if (!mc)
        return;
    // Each track is touched only if its own angle differs from the start of the drag. A hot-spot
    // drag that pushed the cone wider therefore changes both.
    if (getHotspot() != m_drag_hotspot)
        mc->applyTrackModification(m_hotspot_track);
    if (m_data.cone_angle != m_drag_cone)
        mc->applyTrackModification(m_cone_angle_track);
}

// ---------------------------------------------------------------- records

void SpotLightSource3D::write(opstream& os)
{
    // The order has to match ReadRecord for this version: the projector part, the light data with
    // its own version byte, the colour, four tracks, then the shadow values and their tracks. A
    // new field needs a higher version byte here and a matching branch there.
    os.writeByte(4);
    Projector_Manager::write(os);
    SpotLightSource::write(os);
    os << m_color;
    os << m_color_track << m_intensity_track << m_cone_angle_track << m_hotspot_track;
    os << m_shadow_color << m_shadow_intensity << m_shadow_opacity;
    os << m_shadow_color_track << m_shadow_intensity_track << m_shadow_opacity_track;
}

// The one reader of the layout. Version 0 stores its five numbers as
// floats after the light part and colour, the range unscaled: a version-0
// record holds 20 bytes of numbers, not 40, as the class's writer of that
// version laid them down. Later versions hold the light data's own record
// of doubles, the range scaled by the unit system.
uint8_t SpotLightSource3D::ReadRecord(ipstream& is, const RecordParts& p)
{
    // Fills the parts it is handed and nothing else, and returns the version so that the caller
    // can finish what depends on it, such as the view angle of old records.
    const uint8_t v = is.readByte();
    is.check();
    // Newer versions are refused before anything is stored, since their layout is unknown here.
    if (v > 4)
        throw OldVersionOfClass_Exception(v, "SpotLightSource3D");
    if (v >= 2)
        p.projector.Projector_Manager::read(is);
    else
    {
        LineCursor cursor;
        cursor.read(is);
        const Vector3D w = cursor.get_other_end();
        // Old records place the light by a cursor's far end and aim it at the origin: an end at
        // (0, 0, 5) becomes the centre, with (0, 0, -5) as the direction.
        p.projector.set_center(w);
        p.projector.set_dir(-w);
        const char* label = cursor.get_label();
        // A missing or empty label is replaced by the user name of the object's class.
        if (label && *label)
            p.projector.set_label(label);
        else
            p.projector.set_label(NamesMapper::user_name_for(p.projector.getMetaClass()));
    }
    if (v == 0)
    {
        // In version 0 the colour stands between the light part and the numbers; in later versions
        // it follows them, so the two branches cannot share their reads.
        p.light.read(is);
        is >> p.color;
        SpotLightSource::ReadVersion0Numbers(is, p.data);
    }
    else
    {
        SpotLightSource::ReadData(is, p.light, p.data);
        is >> p.color;
    }
    is.check();
    // Uses the view the projector has at this moment: read sets the angle from the record only
    // after this returns, so the shift comes from the angle set at construction.
    if (v < 2)
        p.projector.set_center(p.projector.get_center() -
                               double(p.projector.get_focus_distance()) * p.projector.get_dir());
    // Tracks missing from older records keep what the object already holds, as do the shadow
    // values before version 4.
    if (v >= 3)
        is >> p.color_track >> p.intensity_track >> p.cone_angle_track >> p.hotspot_track;
    if (v >= 4)
    {
        is >> p.shadow_color >> p.shadow_intensity >> p.shadow_opacity;
        is >> p.shadow_color_track >> p.shadow_intensity_track >> p.shadow_opacity_track;
    }
    is.check();
    return v;
}

void SpotLightSource3D::read(ipstream& is)
{
    const uint8_t v = ReadRecord(
        is, {*this, *this, m_data, m_color, m_color_track, m_intensity_track, m_cone_angle_track,
             m_hotspot_track, m_shadow_color, m_shadow_intensity, m_shadow_opacity,
             m_shadow_color_track, m_shadow_intensity_track, m_shadow_opacity_track});
    if (v == 0)
    {
        // Kept aside because setConeAngle resets a negative delta to 0; setConeDeltaAngle then
        // stores the recorded one, cut to the cone if larger. Version 1 only needs the view angle
        // set, and from version 2 on the projector part has been read from the record itself.
        const double delta = m_data.cone_delta;
        setConeAngle(m_data.cone_angle);
        setConeDeltaAngle(delta);
    }
    else if (v < 2)
        Projector_Manager::set_raster_angle(float(2.0 * m_data.cone_angle));
    InitRunTime();
    // All masks are told here, not just the first, and after InitRunTime so that they meet the eye
    // of the record.
    for (long i = 0; i < get_shadows().getCount(); ++i)
        if (ShadowMaskCommon* m = get_shadows().at(i))
            m->light_source_changed(*this);
}

// ---------------------------------------------------------------- light with shadow

LightWithShadow::LightWithShadow(const Vector3D& position, const Vector3D& target,
                                 const RGB_Color& color, double a, double b, double c, double d,
                                 double e)
    : SpotLightSource3D(position, target, color, a, b, c, d, e, 0.1, 0.0)
{
    // The base has by now taken the five numbers, in order, as intensity, cone angle, cone delta,
    // radius and careen, with the height fixed at 0.1 and the diameter at 0.
    set_options(0x5, true);
}

LightWithShadow::LightWithShadow() = default;

LightWithShadow::~LightWithShadow() = default;

GRTTIObject* LightWithShadow::Build()
{
    // The object has both a projector and a light part; the cast settles that the returned pointer
    // comes from the projector side.
    return static_cast<Projector_Manager*>(new LightWithShadow);
}

void LightWithShadow::write(opstream& os)
{
    // This class's own version byte precedes the whole spot record, which begins with a version
    // byte of its own.
    os.writeByte(1);
    SpotLightSource3D::write(os);
}

void LightWithShadow::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    is.check();
    if (v > 1)
        throw OldVersionOfClass_Exception(v, "LightWithShadow");
    SpotLightSource3D::read(is);
    if (v == 0)
    {
        // The map these lights once embedded: read through, then dropped.
        ShadowMap embedded(this, false);
        // The data has to be consumed although the map is not kept, or the next read from the
        // stream would start in the middle of it.
        embedded.read(is);
    }
}
