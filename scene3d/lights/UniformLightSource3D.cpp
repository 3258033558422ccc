/*
 * Implements a light whose kind (point, parallel, spot or volumetric) can change while it lives:
 * the light holds the common data, and a realization object, swapped with the kind, holds what
 * differs. Shading calls are forwarded to the realization, which reads world-space values cached
 * by InitRunTime, so a change of position, target or angle reaches shading only after InitRunTime
 * has run again. Setters, frame changes, view changes and reading therefore end in a refresh of
 * that cache and of the shadow maps. Records of the older point and spot classes are read into the
 * same members, selected by a flag that the builders set.
 */
#include "scene3d/lights/UniformLightSource3D.h"

#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "math/Math.h"
#include "math/Projector.h"
#include "render/OpenGLRenderer.h"
#include "scene3d/editing/PointCursor.h"
#include "scene3d/lights/LightGizmos.h"
#include "scene3d/lights/ShadowMap.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lights/SpotLightSource.h"
#include "scene3d/lights/SpotLightSource3D.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/selection/ObjectSelector.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace
{
// Serves both meta-classes below, because a record under the old point name is also built as a
// UniformLightSource3D.
void DestroyLight(GRTTIObject* object)
{
    GDefaultDestroyer<UniformLightSource3D>(object);
}

/// The unit vector, or the vector itself when shorter than 1e-12.
Vector3D Unit(const Vector3D& v)
{
    // The guard avoids a division by zero when a light sits on its target or a shaded point sits
    // on the light. Callers then get a vector of almost no length, whose dot products are
    // practically 0, instead of a NaN.
    const double l = v.length();
    return l < 1e-12 ? v : v / l;
}

// Cubic ease 3e² − 2e³ for light edges. It keeps 0 and 1 and is flat at both, so the fade joins
// the full and the dark zone without a crease; 0.25 gives 0.0625 × 2.5 = 0.15625. It only suits e
// within 0 to 1, so callers clamp first.
double Smooth(double e)
{
    return e * e * (3.0 - 2.0 * e);
}

/// Up of a light's view of the world origin: z, or x for a light above
/// or below the origin.
Vector3D UpFor(const Vector3D& P)
{
    return (std::fabs(P.x) < 1e-12 && std::fabs(P.y) < 1e-12) ? Vector3D(1, 0, 0)
                                                              : Vector3D(0, 0, 1);
}

const float kFaceHeight = 0.1f;
// A quarter turn, so that six views along the axes together surround a point light. The value is
// shared by the default maps and by the point light's own camera info.
const float kFaceAngle = float(M_PI / 2);
} // namespace

G_IMPLEMENT_RTTI2(UniformLightSource3D, Projector_Manager, GAnimatableObject)

const ::GMetaClass UniformLightSource3D::gMetaClass_(&g_h3DModule, UniformLightSource3D::gTypeInfo_,
                                                     "UniformLightSource3D",
                                                     &UniformLightSource3D::Build, &DestroyLight,
                                                     &Projector_Manager::gMetaClass_);

const ::GMetaClass* UniformLightSource3D::getMetaClass() const
{
    return &gMetaClass_;
}

namespace
{
// The old light classes: their records load as uniform lights (the old
// spot class keeps its meta-class beside the class itself).
const ::type_info gOldPointType("LightSource3D");
const ::GMetaClass gOldPointMeta(&g_h3DModule, gOldPointType, "LightSource3D",
                                 &UniformLightSource3D::BuildOldPoint, &DestroyLight,
                                 &Projector_Manager::gMetaClass_);

// Light symbols cast no shadows.
const bool gUniformLightSource3DExcluded =
    (ShadowMaskCommon::ExcludeTypeOfObject(UniformLightSource3D::gMetaClass_),
     ShadowMaskCommon::ExcludeTypeOfObject(gOldPointMeta), true);
} // namespace

// The cast makes the conversion to GRTTIObject go by way of the Projector_Manager base, the same
// base the meta-class names as parent. The other builders do likewise.
GRTTIObject* UniformLightSource3D::Build()
{
    return static_cast<Projector_Manager*>(new UniformLightSource3D);
}

// The true flag makes the first read take the old layout. The light starts as Point, and
// read_old_point turns it into Parallel when the record says so.
GRTTIObject* UniformLightSource3D::BuildOldPoint()
{
    return static_cast<Projector_Manager*>(new UniformLightSource3D(Point, true));
}

// Starts as Spot with the old-layout flag set, which sends the first read to read_old_spot.
GRTTIObject* UniformLightSource3D::BuildOldSpot()
{
    return static_cast<Projector_Manager*>(new UniformLightSource3D(Spot, true));
}

// ---------------------------------------------------------------- realizations

/// What differs between the kinds of light.
class LightRealization
{
public:
    explicit LightRealization(UniformLightSource3D& light) : m_light(light) {}
    // Virtual because the light deletes its realization through a pointer to this base.
    virtual ~LightRealization() = default;
    virtual GFColor get_intensity(GRenderer& renderer, const Vector3D& point,
                                  const Vector3D& normal) = 0;
    // The result is not normalised: the kinds below return the full difference of two positions,
    // so its length is a distance and callers needing a unit vector must scale it.
    virtual Vector3D direction_to_light(const Vector3D& point) const = 0;
    /// direction_to_light of each point, in order.
    virtual void directions_to_light(const Vector3D* points, long count, Vector3D* out) const
    {
        // Fallback for kinds without a bulk form. An override must give the same values as this
        // loop, since callers may use either form for the same points.
        for (long i = 0; i < count; ++i)
            out[i] = direction_to_light(points[i]);
    }
    /// get_intensity of each point and normal, in order.
    virtual void get_intensities(GRenderer& renderer, const Vector3D* points,
                                 const Vector3D* normals, long count, GFColor* out)
    {
        for (long i = 0; i < count; ++i)
            out[i] = get_intensity(renderer, points[i], normals[i]);
    }
    // Adds maps to the light's list without emptying it first; initRealization clears the old
    // default maps just before the call.
    virtual void make_default_shadows() = 0;
    // Works from the light's current transforms, not from the InitRunTime cache, so it is also
    // right in the middle of a move.
    virtual CameraParameters_Info get_camera_info() const = 0;
    // Moves the light to match a changed view. UniformLightSource3D::fresh wraps the call: it
    // blocks re-entry, then updates the maps and the shading cache.
    virtual void fresh(Projector& p) = 0;
    /// The symbol, in the light's local frame: T the target, R the turn of
    /// the symbol's -y towards it, s the size of a pixel at the light.
    virtual void draw_symbol(GRenderer& renderer, G3D_Object::RendererType type, const Vector3D& T,
                             const Matrix3D& R, const RGB_Color& color, double s) = 0;
    /// The members of the preview light that depend on the type.
    virtual void fill_gl_light(SOpenGLLight& light) = 0;

protected:
    /// The one map of a directed light, named after the light.
    void one_map(bool perspective)
    {
        // Only a light with a non-empty label has its map named and aimed here. For an unlabelled
        // one the map is left to the light_source_changed calls of addShadowMap and maps_follow.
        m_light.addShadowMap(perspective);
        const char* label = m_light.get_label();
        if (label && *label)
        {
            m_light.shadowMap(0)->build_map_name(label, 1);
            m_light.shadowMap(0)->getProjector().setCameraInfo(get_camera_info());
        }
    }
    /// The light's global position, now.
    Vector3D position() const { return m_light.make_global().get_shift(); }

    // The owner, which deletes this object in its destructor and on each change of kind, so the
    // reference stays valid for the realization's whole life.
    UniformLightSource3D& m_light;
};

// Shines alike in all directions: neither an angle nor a distance term is applied here, only the
// mix of light and shadow colour.
class PointLightRealization : public LightRealization
{
public:
    using LightRealization::LightRealization;
    GFColor get_intensity(GRenderer& r, const Vector3D& point, const Vector3D& normal) override
    {
        return m_light.shadow_mix(r, point, normal);
    }
    void get_intensities(GRenderer& r, const Vector3D* points, const Vector3D* normals, long count,
                         GFColor* out) override
    {
        m_light.shadow_mixes(r, points, normals, count, out);
    }
    Vector3D direction_to_light(const Vector3D& point) const override
    {
        return m_light.m_light_pos_world - point;
    }
    void directions_to_light(const Vector3D* points, long count, Vector3D* out) const override
    {
        const Vector3D& p = m_light.m_light_pos_world;
        for (long i = 0; i < count; ++i)
            out[i] = p - points[i];
    }
    void make_default_shadows() override
    {
        // Each row is a view direction and its up. The two views along z take their up from the y
        // axis, because z would be parallel to the direction.
        static const Vector3D faces[6][2] = {
            {{0, 0, 1}, {0, -1, 0}}, {{0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}},
            {{1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, 1}}, {{0, 1, 0}, {0, 0, 1}},
        };
        // A camera's position lies in front of its eye by the focus distance. This temporary
        // camera, with the height and angle of the faces, yields that distance, and shifting each
        // face by it puts all six eyes on the light itself.
        const double d = CameraParameters_Info(Vector3D(), Vector3D(0, 0, 1), Vector3D(0, 1, 0),
                                               kFaceHeight, kFaceAngle)
                             .focus_distance();
        const Vector3D P = position();
        for (const auto& f : faces)
        {
            auto* face = new OmniShadowMap;
            face->setCameraParametersInfo(
                CameraParameters_Info(P + d * f[0], f[0], f[1], kFaceHeight, kFaceAngle));
            // Each face is given the list that will hold all six, so it can reach the other faces.
            // The list belongs to the light, not to the face.
            face->set_siblings(&m_light.get_shadows());
            m_light.get_shadows().insert(face);
        }
    }
    CameraParameters_Info get_camera_info() const override
    {
        // Its eye is the light; it looks at the world origin (down from a
        // light at the origin).
        const Vector3D P = position();
        const Vector3D n = LightSource::DirectionFromOrigin(P);
        // Built in two steps because the focus distance is asked of the camera itself. With n
        // pointing away from the origin, P − f·n lies f in front of the light along the view,
        // which leaves the eye at P.
        CameraParameters_Info info(P, -n, UpFor(P), kFaceHeight, kFaceAngle);
        info.position = P - info.focus_distance() * n;
        return info;
    }
    // A point light has no direction to take from a view, so it stays put; the caller still
    // refreshes maps and cache.
    void fresh(Projector&) override {}
    void draw_symbol(GRenderer& renderer, G3D_Object::RendererType, const Vector3D&,
                     const Matrix3D&, const RGB_Color& color, double s) override
    {
        LightGizmos::DrawFan(renderer, Vector3D(0, 0, 0), Matrix3D(), LightGizmos::kOctahedron, 13,
                             color, s);
    }
    void fill_gl_light(SOpenGLLight& light) override { light.position = Vector3D(0, 0, 0); }
};

class ParallelLightRealization : public LightRealization
{
public:
    using LightRealization::LightRealization;
    GFColor get_intensity(GRenderer& r, const Vector3D& point, const Vector3D& normal) override
    {
        return m_light.shadow_mix(r, point, normal);
    }
    void get_intensities(GRenderer& r, const Vector3D* points, const Vector3D* normals, long count,
                         GFColor* out) override
    {
        m_light.shadow_mixes(r, points, normals, count, out);
    }
    Vector3D direction_to_light(const Vector3D&) const override
    {
        // The same vector for all points, from target to light: a light at (0, 0, 10) aimed at the
        // origin gives (0, 0, 10) wherever the point is.
        return m_light.m_light_pos_world - m_light.m_light_target_world;
    }
    void directions_to_light(const Vector3D*, long count, Vector3D* out) const override
    {
        // The point passed is a dummy, as the direction ignores it; one evaluation fills the whole
        // array, and a count of 0 writes nothing.
        std::fill(out, out + count, direction_to_light(Vector3D()));
    }
    void make_default_shadows() override { one_map(false); }
    CameraParameters_Info get_camera_info() const override
    {
        const Vector3D P = position();
        // The angle of 0 goes with the non-perspective map that make_default_shadows asks for.
        return CameraParameters_Info(P, Unit(m_light.get_dir()), UpFor(P), 0.1f, 0.0f);
    }
    void fresh(Projector& p) override
    {
        // Keeps its distance to the target and shines along the view.
        const Vector3D D = Unit(p.getWorldDir());
        // The distance must be read before the light moves. With the target at the origin, a
        // distance of 5 and a view along (0, 0, -1), the light lands at (0, 0, 5). The local
        // matrix becomes a pure shift, so an earlier turn or scale is dropped.
        const double x = m_light.get_dir().length();
        m_light.set_loc_matr(Matrix3D::shift(m_light.get_target() - x * D));
    }
    void draw_symbol(GRenderer& renderer, G3D_Object::RendererType, const Vector3D& T,
                     const Matrix3D& R, const RGB_Color& color, double s) override
    {
        LightGizmos::DrawFan(renderer, Vector3D(0, 0, 0), R, LightGizmos::kArrow, 18, color, s);
        if (m_light.get_show_cone())
            LightGizmos::DrawBeamBox(renderer, T, R, color, s);
    }
    void fill_gl_light(SOpenGLLight& light) override
    {
        // Far away, in the direction of the light from the world origin.
        light.is_directional = true;
        // The world origin taken into the light's frame and negated points from the origin to the
        // light: for an unturned light at (0, 0, 10) it is (0, 0, -10) locally, which gives (0, 0,
        // 1).
        light.position = -(m_light.make_local() * Vector3D(0, 0, 0)).normalized();
    }
};

class SpotLightRealization : public LightRealization
{
public:
    using LightRealization::LightRealization;
    GFColor get_intensity(GRenderer& r, const Vector3D& point, const Vector3D& normal) override
    {
        const UniformLightSource3D& l = m_light;
        // Between vectors & is the dot product, so c is the cosine of the angle off the axis.
        // Cosines fall as angles grow: the hot spot's cosine h is at least the fall-off's f, and a
        // larger c lies nearer the axis. A point at the eye gives c near 0.
        const double c = Unit(point - l.m_light_pos_world) & l.m_light_normal_world;
        const double f = l.m_cos_fall_off, h = l.m_cos_hot_spot;
        // Written as a negation so that a NaN also ends up dark.
        if (!(c >= f))
            return GFColor(0, 0, 0);
        double e;
        if (f != h)
        {
            // Fraction of the way from the outer edge to the hot spot. With a fall-off of 90
            // degrees and a hot spot of 60, f = 0.707 and h = 0.866; a point 40 degrees off the
            // axis has c = 0.766, so e is about 0.37 and Smooth makes it about 0.31.
            e = (c - f) / (h - f);
            e = e > 0.0 ? std::min(e, 1.0) : 0.0;
        }
        else
            e = c > f ? 1.0 : 0.0;
        // With equal angles the division above would be by zero, so the cone has a hard edge
        // instead and a point exactly on it is dark.
        e = Smooth(e);
        // Points that get no light leave before the shadow lookup, which is needed only from here
        // on.
        if (!(e > 0.0))
            return GFColor(0, 0, 0);
        // The spot scales its own colour by the shadow factor and does not go through shadow_mix,
        // so the shadow colour, intensity and opacity have no part in its result.
        const float s = float(m_light.get_shadows_intensity(r, point, normal));
        const float k = s * float(l.m_intensity * e);
        const GFColor color(l.m_color);
        return GFColor(k * color.red, k * color.green, k * color.blue);
    }
    Vector3D direction_to_light(const Vector3D& point) const override
    {
        return m_light.m_light_pos_world - point;
    }
    void directions_to_light(const Vector3D* points, long count, Vector3D* out) const override
    {
        const Vector3D& p = m_light.m_light_pos_world;
        for (long i = 0; i < count; ++i)
            out[i] = p - points[i];
    }
    void make_default_shadows() override { one_map(true); }
    CameraParameters_Info get_camera_info() const override
    {
        // The field of view is the full fall-off angle, so the map's view opens as wide as the lit
        // cone.
        return CameraParameters_Info(position(), m_light.get_dir(), m_light.get_up(),
                                     m_light.get_height(), float(m_light.m_falloff));
    }
    void fresh(Projector& p) override
    {
        // Follows the view; the hot spot keeps its ratio to the fall-off.
        const CameraParameters_Info info = p.getCameraInfo();
        // Distance and both angles are saved before anything changes: moving the centre alters the
        // direction, and setFalloff pulls down a hot spot that no longer fits.
        const double x = m_light.get_dir().length();
        const double f0 = m_light.m_falloff, h0 = m_light.m_hotspot;
        m_light.set_center(info.position);
        if (ViewTarget* t = m_light.target())
            t->set_target(m_light.get_center() + x * info.normal);
        const double a = double(info.angle);
        // The fall-off goes first, since setHotspot would widen a smaller one. From fall-off 1.0
        // and hot spot 0.5, a view of 0.4 first clamps the hot spot to 0.4, and the next call sets
        // it to 0.4 × 0.5 / 1.0 = 0.2. An old fall-off of 0 has no ratio, so the hot spot then
        // fills the cone.
        m_light.setFalloff(a);
        m_light.setHotspot(f0 > 0.0 ? a * h0 / f0 : a);
    }
    void draw_symbol(GRenderer& renderer, G3D_Object::RendererType, const Vector3D& T,
                     const Matrix3D&, const RGB_Color& color, double s) override
    {
        // Between vectors * is the cross product: q stands across both the axis and the light's
        // up, and r across q and the axis, which together span the plane of the cone's circles.
        const Vector3D u = (m_light.make_local().get_rotate() & m_light.get_up()).normalized();
        Vector3D q = T * u;
        // An up along the axis (a light straight above its target) gives
        // no plane for the circles: any other one across the axis does.
        for (const Vector3D& other : {Vector3D(0, 1, 0), Vector3D(1, 0, 0)})
            if (q.length() < 1e-12)
                q = T * other;
        q = q.normalized();
        const Vector3D r = (q * T).normalized();
        // The small cone is drawn at any time and is 16 pixels long at the light's depth; the
        // full-length cones to the target appear only on request.
        LightGizmos::DrawCone(renderer, 16 * s * T.normalized(), q, r, m_light.m_falloff, color,
                              false);
        if (m_light.get_show_cone())
        {
            LightGizmos::DrawCone(renderer, T, q, r, m_light.m_hotspot, color, false);
            LightGizmos::DrawCone(renderer, T, q, r, m_light.m_falloff, color, true);
        }
    }
    // The renderer's default position stays.
    void fill_gl_light(SOpenGLLight&) override {}
};

// A parallel beam limited to a cylinder around its axis, with an inner radius at full strength and
// a fade out to the outer one.
class VolumetricLightRealization : public ParallelLightRealization
{
public:
    using ParallelLightRealization::ParallelLightRealization;
    void get_intensities(GRenderer& r, const Vector3D* points, const Vector3D* normals, long count,
                         GFColor* out) override
    {
        // Returns to the point-by-point loop of the base. The parallel kind's bulk form only mixes
        // shadows and would leave out the radial fade.
        LightRealization::get_intensities(r, points, normals, count, out);
    }
    GFColor get_intensity(GRenderer& r, const Vector3D& point, const Vector3D& normal) override
    {
        const UniformLightSource3D& l = m_light;
        if (l.m_ignore_radius)
            return m_light.shadow_mix(r, point, normal);
        const Vector3D P = l.m_light_pos_world;
        const Vector3D a = Unit(l.m_light_target_world - P);
        const Vector3D q = point - P;
        // Distance from the axis, as the length between the point and its foot on the axis. With
        // the light at the origin, a = (0, 0, -1) and q = (3, 4, -10), a & q is 10, the foot is
        // (0, 0, -10) and d is 5. The position along the axis has no influence.
        const double d = (a * (a & q) - q).length();
        const double R = l.m_radius, hr = l.m_hot_radius;
        if (!(d <= R))
            return GFColor(0, 0, 0);
        double e;
        if (R != hr)
        {
            // Here e grows outwards, the reverse of the spot's, and is turned round below. Radius
            // 10, hot radius 6 and distance 8 give e = 0.5 and a strength k of 0.5.
            e = (d - hr) / (R - hr);
            e = e > 0.0 ? std::min(e, 1.0) : 0.0;
        }
        else
            e = d > hr ? 1.0 : 0.0;
        // When both radii are equal, d is at most that radius by now, so e is 0 and the beam is at
        // full strength right up to its edge.
        const float k = float(1.0 - Smooth(e));
        if (!(k > 0.0f))
            return GFColor(0, 0, 0);
        const GFColor c = m_light.shadow_mix(r, point, normal);
        // The fade scales the finished mix, so the shadow colour thins out towards the edge
        // together with the light.
        return GFColor(k * c.red, k * c.green, k * c.blue);
    }
    void fresh(Projector& p) override
    {
        const Vector3D D = p.getWorldDir();
        const Vector3D E = m_light.Projector_Manager::get_eye();
        const Vector3D n = Unit(m_light.get_target() - E);
        // A view that has turned away from the light's direction is handled as for a parallel
        // light, which places the light anew from its target. Only an unturned view slides the
        // beam sideways.
        if (Math::DifVect(D, n, 1e-9))
        {
            ParallelLightRealization::fresh(p);
            return;
        }
        // The axis moves, parallel to itself, through the view's centre.
        const Vector3D a = Unit(m_light.get_dir());
        const Vector3D v = p.getWorldCenter() - E;
        // Removes the part of the move that runs along the axis. With a = (0, 0, -1) and v = (2,
        // 0, -7), a & v is 7 and the shift is (2, 0, 0).
        const Matrix3D w = Matrix3D::shift(v - a * (a & v));
        ViewTarget* t = m_light.target();
        // Light and target take the same shift, so direction and length of the beam are unchanged;
        // moving the light alone would tilt it.
        m_light.add_loc_matr(w);
        if (t)
            t->add_loc_matr(w);
    }
    void draw_symbol(GRenderer& renderer, G3D_Object::RendererType type, const Vector3D& T,
                     const Matrix3D& R, const RGB_Color& color, double s) override
    {
        ParallelLightRealization::draw_symbol(renderer, type, T, R, color, s);
        if (m_light.get_show_cone())
            LightGizmos::DrawCylinders(renderer, m_light.get_eye(), m_light.get_target(),
                                       m_light.m_radius, m_light.m_hot_radius);
    }
};

// ---------------------------------------------------------------- construction

#define UL_TRACKS                                                                                  \
    m_color_track(                                                                                 \
        *this, "UniformLightSource3D_m_color_track",                                               \
        TrackAccessors<&UniformLightSource3D::m_color, &UniformLightSource3D::m_color>()),         \
        m_intensity_track(*this, "UniformLightSource3D_m_intensity_track",                         \
                          TrackAccessors<&UniformLightSource3D::track_intensity,                   \
                                         &UniformLightSource3D::track_set_intensity>()),           \
        m_size_track(*this, "UniformLightSource3D_m_size_track",                                   \
                     TrackAccessors<&UniformLightSource3D::track_size,                             \
                                    &UniformLightSource3D::track_set_size>()),                     \
        m_shadow_color_track(*this, "UniformLightSource3D_m_shadow_color_track",                   \
                             TrackAccessors<&UniformLightSource3D::m_shadow_color,                 \
                                            &UniformLightSource3D::m_shadow_color>()),             \
        m_shadow_intensity_track(                                                                  \
            *this, "UniformLightSource3D_m_shadow_intensity_track",                                \
            TrackAccessors<&UniformLightSource3D::track_shadow_intensity,                          \
                           &UniformLightSource3D::track_set_shadow_intensity>()),                  \
        m_shadow_opacity_track(*this, "UniformLightSource3D_m_shadow_opacity_track",               \
                               TrackAccessors<&UniformLightSource3D::track_shadow_opacity,         \
                                              &UniformLightSource3D::track_set_shadow_opacity>()), \
        m_falloff_track(*this, "UniformLightSource3D_m_falloff_track",                             \
                        TrackAccessors<&UniformLightSource3D::getFalloff,                          \
                                       &UniformLightSource3D::setFalloff>()),                      \
        m_hotspot_track(*this, "UniformLightSource3D_m_hotspot_track",                             \
                        TrackAccessors<&UniformLightSource3D::getHotspot,                          \
                                       &UniformLightSource3D::setHotspot>()),                      \
        m_radius_track(                                                                            \
            *this, "UniformLightSource3D_m_radius_track",                                          \
            TrackAccessors<&UniformLightSource3D::getRadius, &UniformLightSource3D::setRadius>()), \
        m_hot_radius_track(*this, "UniformLightSource3D_m_hot_radius_track",                       \
                           TrackAccessors<&UniformLightSource3D::getHotRadius,                     \
                                          &UniformLightSource3D::setHotRadius>())

// UL_TRACKS ties each animation track to its value. The angle and radius tracks write through the
// public setters, so animated values obey the same limits as edited ones, while the two colour
// tracks store straight into their members.
UniformLightSource3D::UniformLightSource3D() : LightSource(false), UL_TRACKS
{
    init_defaults();
}

UniformLightSource3D::UniformLightSource3D(LightType type, bool old_format)
    : LightSource(false), UL_TRACKS, m_light_type(type), m_old_format(old_format)
{
    init_defaults();
}

UniformLightSource3D::UniformLightSource3D(LightType type, const Vector3D& position,
                                           const Vector3D& target, const RGB_Color& color,
                                           double intensity)
    : Projector_Manager(position, target, 0.0f, float(M_PI / 4), 0.1f),
      LightSource(false), UL_TRACKS, m_light_type(type), m_color(color), m_intensity(intensity)
{
    init_defaults();
}

#undef UL_TRACKS

void UniformLightSource3D::init_defaults()
{
    // The projector's field of view starts equal to the fall-off, whatever angle a constructor
    // gave to the base.
    m_raster_angle = float(m_falloff);
    // The realization must exist before the maps are made to follow, as the light's camera info
    // comes from it.
    initRealization(true);
    InitRunTime();
    // The maps start where a read light has them: following the light.
    maps_follow();
}

UniformLightSource3D::~UniformLightSource3D()
{
    delete m_realization;
    m_realization = nullptr;
}

// Builds the realization for m_light_type, which must be set beforehand. With make_shadows the
// default maps are rebuilt too; reading passes false because the maps have just come from the
// record.
void UniformLightSource3D::initRealization(bool make_shadows)
{
    delete m_realization;
    m_realization = nullptr;
    switch (m_light_type)
    {
    case Point:
        m_realization = new PointLightRealization(*this);
        break;
    case Parallel:
        m_realization = new ParallelLightRealization(*this);
        break;
    case Spot:
        m_realization = new SpotLightRealization(*this);
        break;
    case Volumetric:
        m_realization = new VolumetricLightRealization(*this);
        break;
    }
    if (make_shadows && m_realization)
    {
        // The new maps keep the light's shadows on or off.
        const bool had_maps = get_shadows().getCount() > 0;
        // Read before the list is cleared, so that the answer still concerns the old maps.
        const bool on = isShadow();
        clear_default_shadows();
        m_realization->make_default_shadows();
        // A light that had maps keeps its switch. One that had none gets the default maps with
        // shadows off, so a record stored without maps still loads unshadowed.
        if (had_maps)
            shadowOn(on);
        else
            shadowOn(false);
    }
}

// Fills the world-space values that the realizations read for each shaded point. Run it after any
// change to the transform, the target or the cone angles; a point light needs its position alone.
void UniformLightSource3D::InitRunTime()
{
    m_light_pos_world = make_global().get_shift();
    if (m_light_type == Point)
        return;
    m_light_target_world = get_target();
    m_light_normal_world = Unit(m_light_target_world - m_light_pos_world);
    if (m_light_type == Spot)
    {
        // Both members are full angles, while shading measures from the axis, hence the half: a
        // fall-off of π/2 gives cos(π/4) = 0.707.
        m_cos_fall_off = std::cos(0.5 * m_falloff);
        m_cos_hot_spot = std::cos(0.5 * m_hotspot);
    }
}

// ---------------------------------------------------------------- setters

void UniformLightSource3D::first_map_follows()
{
    // While a record is being read the members are only partly filled, so no map is told; read
    // calls maps_follow once everything is in place.
    if (m_reading)
        return;
    if (ShadowMaskCommon* m = get_shadows().getCount() > 0 ? shadowMap(0) : nullptr)
        m->light_source_changed(*this);
}

void UniformLightSource3D::addShadowMap(bool perspective)
{
    LightSource::addShadowMap(perspective);
    const long n = get_shadows().getCount();
    // The map just added is the last of the list. During reading it waits for maps_follow at the
    // end of read.
    if (ShadowMaskCommon* m = n > 0 && !m_reading ? shadowMap(int(n - 1)) : nullptr)
        m->light_source_changed(*this);
}

void UniformLightSource3D::maps_follow()
{
    if (m_reading)
        return;
    for (long i = 0; i < get_shadows().getCount(); ++i)
        if (ShadowMaskCommon* m = get_shadows().at(i))
            m->light_source_changed(*this);
}

void UniformLightSource3D::setHotspot(double a)
{
    // Keeps the hot spot within the fall-off by widening the fall-off: with 0.6 set, a hot spot of
    // 0.8 makes both 0.8. The projector's angle goes along, because it stands for the outer cone.
    if (a > m_falloff)
    {
        m_falloff = a;
        set_raster_angle(float(a));
    }
    m_hotspot = a;
    // An edited or animated hot spot reaches shading at once.
    InitRunTime();
    first_map_follows();
    // Called last, so that listeners find angles, cache and map already in agreement.
    Projector_Manager::EvokeCallback(cone_changed, this);
}

void UniformLightSource3D::setFalloff(double a)
{
    // The counterpart of setHotspot: the value being set wins and the other gives way. Shading
    // relies on this order of the two angles.
    if (a < m_hotspot)
        m_hotspot = a;
    m_falloff = a;
    set_raster_angle(float(a));
    InitRunTime();
    first_map_follows();
    Projector_Manager::EvokeCallback(cone_changed, this);
}

void UniformLightSource3D::setRadius(double r)
{
    // The negated test turns a NaN into 0 as well as a negative radius.
    if (!(r > 0))
        r = 0;
    m_radius = r;
    if (r < m_hot_radius)
        m_hot_radius = r;
    InitRunTime();
    first_map_follows();
    Projector_Manager::EvokeCallback(parameter_changed, this);
}

void UniformLightSource3D::setHotRadius(double r)
{
    if (!(r > 0))
        r = 0;
    // Unlike setHotspot, this never widens the outer limit: with a radius of 5, a hot radius of 8
    // becomes 5. The cache holds no radii, so it needs no refresh.
    m_hot_radius = r > m_radius ? m_radius : r;
    first_map_follows();
}

void UniformLightSource3D::setLightType(LightType t)
{
    // Setting the present kind again keeps the existing maps and tells nobody.
    if (t == m_light_type)
        return;
    // While the flag is set fresh returns at once, so a view change raised by the new maps cannot
    // move the light midway.
    set_fresh_event(true);
    m_light_type = t;
    // The order matters: the realization is chosen by the new type, and the cache must hold that
    // kind's values before the maps follow. Listeners are told only after the flag is cleared.
    initRealization(true);
    InitRunTime();
    maps_follow();
    set_fresh_event(false);
    EvokeCallback(type_changed, this);
}

// ---------------------------------------------------------------- light

LightSource::Kind UniformLightSource3D::kind() const
{
    switch (m_light_type)
    {
    case Point:
        return Kind::Point;
    case Parallel:
        return Kind::Parallel;
    case Spot:
        return Kind::Spot;
    case Volumetric:
        return Kind::Volumetric;
    }
    return Kind::Other;
}

LightSource::ShadowMix UniformLightSource3D::shadow_colors() const
{
    return ShadowMix{GFColor(m_color), GFColor(m_shadow_color), float(m_intensity),
                     float(m_shadow_intensity), float(m_shadow_opacity)};
}

GFColor UniformLightSource3D::shadow_mix(GRenderer& renderer, const Vector3D& point,
                                         const Vector3D& normal)
{
    // A shadow factor of 1 stands for a fully lit point, the value same_everywhere uses for light
    // without shadows.
    return shadow_colors().at(float(get_shadows_intensity(renderer, point, normal)));
}

void UniformLightSource3D::shadow_mixes(GRenderer& renderer, const Vector3D* points,
                                        const Vector3D* normals, long count, GFColor* out)
{
    // A subclass may give its own shadow factors.
    mix_shadows(renderer, points, normals, count, shadow_colors(), out,
                typeid(*this) == typeid(UniformLightSource3D));
}

void UniformLightSource3D::get_intensities(GRenderer& renderer, const Vector3D* points,
                                           const Vector3D* normals, long count, GFColor* out)
{
    // A subclass may answer get_intensity otherwise.
    if (typeid(*this) != typeid(UniformLightSource3D))
        ShadingLight::get_intensities(renderer, points, normals, count, out);
    else if (m_realization)
        m_realization->get_intensities(renderer, points, normals, count, out);
    else
        std::fill(out, out + count, GFColor(0, 0, 0));
}

GFColor UniformLightSource3D::get_intensity(GRenderer& renderer, const Vector3D& point,
                                            const Vector3D& normal)
{
    return m_realization ? m_realization->get_intensity(renderer, point, normal) : GFColor(0, 0, 0);
}

void UniformLightSource3D::directions_to_light(const Vector3D* points, long count,
                                               Vector3D* out) const
{
    // A subclass may answer direction_to_light otherwise.
    if (typeid(*this) != typeid(UniformLightSource3D))
        ShadingLight::directions_to_light(points, count, out);
    else if (m_realization)
        m_realization->directions_to_light(points, count, out);
    else
        std::fill(out, out + count, Vector3D(0, 0, 0));
}

// Offers one direction and one colour for all points, so a caller can skip asking per point. Only
// an exact parallel light without effective shadows qualifies: the other kinds vary with the
// point. On false the two outputs are left untouched.
bool UniformLightSource3D::same_everywhere(GRenderer& renderer, Vector3D& direction, GFColor& c)
{
    // What the parallel realization gives each point then.
    if (typeid(*this) != typeid(UniformLightSource3D) || m_light_type != Parallel ||
        !m_realization || !lit_without_shadows(renderer, true))
        return false;
    direction = m_realization->direction_to_light(Vector3D());
    c = shadow_colors().at(1.0f);
    return true;
}

Vector3D UniformLightSource3D::direction_to_light(const Vector3D& point) const
{
    return m_realization ? m_realization->direction_to_light(point) : Vector3D(0, 0, 0);
}

CameraParameters_Info UniformLightSource3D::get_camera_info() const
{
    return m_realization ? m_realization->get_camera_info() : CameraParameters_Info();
}

// ---------------------------------------------------------------- scene object

void UniformLightSource3D::object_modified()
{
    maps_follow();
    InitRunTime();
    Projector_Manager::object_modified();
}

void UniformLightSource3D::go_to_frame(long frame, GAnimationTrack::Field field)
{
    Projector_Manager::go_to_frame(frame, field);
    // Animated lights reach shading with the frame's position and target.
    InitRunTime();
}

void UniformLightSource3D::fresh(Projector* p)
{
    // The flag breaks the circle in which a view moves the light, the light moves its maps, and
    // these report a view change again.
    if (get_fresh_event() || !p)
        return;
    set_fresh_event(true);
    if (m_realization)
        m_realization->fresh(*p);
    maps_follow();
    set_fresh_event(false);
    // Last, so that the cache takes the position and angles the realization has just set.
    InitRunTime();
}

void UniformLightSource3D::assign_loc_matr(const Matrix3D& m)
{
    Matrix3D M = m;
    if (m_light_type == Volumetric)
    {
        // A volumetric light takes the mean of the x and y scale into its radius: radius 4 with
        // scales 2 and 3 becomes 4 × 5 × 0.5 = 10. The matrix is then rebuilt from turn and shift
        // alone, otherwise the same scale would count again at the next assignment.
        const Vector3D s = M.get_scale();
        double sx = s.x, sy = s.y;
        // A scale that is tiny, negative or NaN on either axis replaces both by 1e-9, which leaves
        // a minute radius.
        if (!(sx >= 1e-9) || !(sy >= 1e-9))
            sx = sy = 1e-9;
        setRadius(m_radius * (sx + sy) * 0.5);
        M = construct_loc_matr(M.get_rotate(), M.get_shift());
    }
    Projector_Manager::assign_loc_matr(M);
}

// ---------------------------------------------------------------- symbol, preview, bounds

void UniformLightSource3D::draw(GRenderer& renderer, RendererType type)
{
    if (!IsKnownRendererType(type) || !IsLineDrawing(type) || !m_realization)
        return;
    RGB_Color color(0, 0, 0);
    // When the selector supplies no colour, the light is not drawn.
    if (!ObjectSelector::Get()->get_color(color, this, 0))
        return;
    const Vector3D T = make_local() * get_target();
    const Vector3D a(0, -1, 0);
    // Turns -y onto the direction of the target: the cross product gives the axis and ^ the angle
    // between the two.
    const Matrix3D R = Matrix3D::rot(a * T, a ^ T);
    if (get_targeted())
        renderer.putLine(Vector3D(0, 0, 0), T, color);
    // The size of a pixel at the light.
    const ProjectorInfo& info = renderer.getProjectorInfo();
    double s = info.getPixelWidth();
    // In a perspective view the pixel size grows with the depth behind the view plane, which keeps
    // symbols equally large on screen. With a focus distance of 2 and a depth of 6 the factor is
    // 4; at depth 0 it is 1.
    if (info.isPerspective() && info.focus_distance() > 0)
        s *= renderer.getDepth(Vector3D(0, 0, 0)) / info.focus_distance() + 1;
    m_realization->draw_symbol(renderer, type, T, R, color, s);
}

void UniformLightSource3D::gl_draw_list(GRenderer& renderer)
{
    auto* gl = static_cast<OpenGLRenderer*>(renderer.cast_to_(OpenGLRenderer::gTypeInfo_));
    // The cast yields null for other renderers, which have no preview lights to add.
    if (!gl || !get_state(1) || !isOn() || !m_realization)
        return;
    SOpenGLLight light;
    light.ambient = RGBA_Color(0, 0, 0, 0);
    light.diffuse = RGBA_Color(m_color.red, m_color.green, m_color.blue, 0);
    light.specular = light.diffuse;
    light.is_directional = false;
    // OpenGL divides by the attenuation, so the reciprocal acts as brightness: an intensity of 2
    // gives 0.5 and doubles the light. For 0 a huge attenuation replaces the division by zero and
    // leaves practically nothing.
    light.constant_attenuation = m_intensity == 0.0 ? 1e10f : float(1.0 / m_intensity);
    // Comes after the common values, because the parallel kind overrides is_directional.
    m_realization->fill_gl_light(light);
    gl->add_light_source(light);
}

GBox UniformLightSource3D::bounding_box()
{
    const Vector3D c = get_local_center();
    const Vector3D t = target() ? make_local() * get_target() : Vector3D(0, 0, 0);
    // In local coordinates, from the target to the light; it serves as the long edge of the spot's
    // and the volumetric light's box. Without a target the local origin stands in.
    const Vector3D d = c - t;
    double w = 0.0;
    switch (m_light_type)
    {
    case Point:
    {
        GBox box;
        // A point light's box has a centre but is given no size.
        box.setCenter(c);
        return box;
    }
    case Parallel:
    {
        GBasicBox box;
        box.add_point(c);
        // Without a target, along the light's direction.
        box.add_point(target() ? t : c + (make_local() & get_dir()));
        return GBox(box);
    }
    case Spot:
        // Width of the cone where it reaches the target: a length of 10 and a full angle of 90
        // degrees give 2 × 10 × tan 45° = 20.
        w = 2.0 * d.length() * std::tan(0.5 * double(get_raster_angle()));
        break;
    case Volumetric:
        w = 2.0 * m_radius;
        break;
    default:
        return GBox(Vector3D(0, 0, 0), Vector3D(0, 0, 0), Vector3D(0, 0, 0), Vector3D(0, 0, 0));
    }
    Vector3D e1 = Vector3D(0, 1, 0) * d;
    // A light along the local y axis makes the cross product vanish, so x serves as the first
    // side.
    e1 = e1.length() < 1e-12 ? Vector3D(w, 0, 0) : e1.normalized() * w;
    const Vector3D e2 = (d * e1).normalized() * w;
    // A corner at the target's end and three edges. With c at the origin, t = (0, -10, 0) and w =
    // 20, the edges are (20, 0, 0), (0, 0, -20) and (0, 10, 0) from the corner (-10, -10, 10),
    // which centres the box on the axis.
    return GBox(t - e1 / 2 - e2 / 2, e1, e2, d);
}

// ---------------------------------------------------------------- records

void UniformLightSource3D::write(opstream& os)
{
    // The version that read_record tests. The order of the fields below is the file format, so a
    // change here needs the same change there and a new number.
    os.writeByte(2);
    LightSource::write(os);
    Projector_Manager::write(os);
    os.writeDWord(uint32_t(m_light_type));
    os << m_color << m_intensity << m_size;
    os << m_shadow_color;
    os << m_shadow_intensity << m_shadow_opacity << m_hotspot << m_falloff << m_radius
       << m_hot_radius;
    os << m_color_track << m_intensity_track << m_size_track << m_shadow_color_track
       << m_shadow_intensity_track << m_shadow_opacity_track << m_falloff_track << m_hotspot_track
       << m_radius_track << m_hot_radius_track;
}

void UniformLightSource3D::read(ipstream& is)
{
    // Sets the flag for the length of a scope and clears it even when reading throws; left set, it
    // would stop the maps from following for good.
    struct Reading
    {
        bool& flag;
        explicit Reading(bool& f) : flag(f) { flag = true; }
        ~Reading() { flag = false; }
    };
    {
        Reading reading(m_reading);
        read_record(is);
    }
    // Outside the inner block, since maps_follow does nothing while the flag is set.
    maps_follow();
    InitRunTime();
}

void UniformLightSource3D::read_record(ipstream& is)
{
    if (m_old_format)
    {
        if (m_light_type == Spot)
            read_old_spot(is);
        else
            read_old_point(is);
        // A light stored without maps gets the default maps of its kind.
        if (get_shadows().getCount() == 0)
            initRealization(true);
        // The flag serves one record: a later read of this light expects the current layout.
        m_old_format = false;
        return;
    }
    const uint8_t v = is.readByte();
    LightSource::read(is);
    Projector_Manager::read(is);
    const uint32_t type = is.readDWord();
    is.check();
    // Checked before the cast, because a value beyond the known kinds would leave the light
    // without a realization.
    if (type > Volumetric)
        throw InvalidPStream_Exception(GString("uniform light: unknown light type"));
    m_light_type = LightType(type);
    // The maps of the record have already been read by LightSource::read and must not be replaced
    // by default ones.
    initRealization(false);
    is >> m_color >> m_intensity >> m_size >> m_shadow_color;
    is >> m_shadow_intensity >> m_shadow_opacity >> m_hotspot >> m_falloff >> m_radius >>
        m_hot_radius;
    // Records below version 2 hold one more number here. It has to be consumed, or the tracks
    // after it would be read from the wrong place.
    if (v < 2)
    {
        double unused;
        is >> unused;
    }
    is >> m_color_track >> m_intensity_track >> m_size_track >> m_shadow_color_track >>
        m_shadow_intensity_track >> m_shadow_opacity_track >> m_falloff_track >> m_hotspot_track;
    // Versions before 2 have no radius tracks, so these keep what the constructor gave them.
    if (v >= 2)
        is >> m_radius_track >> m_hot_radius_track;
    is.check();
    if (get_shadows().getCount() == 0)
        initRealization(true);
}

// The layout of the old spot class, read by the class's own reader.
void UniformLightSource3D::read_old_spot(ipstream& is)
{
    SpotLightSource::Data data;
    // The light is passed twice, as projector and as light source; data collects the values that
    // need converting before they are stored.
    SpotLightSource3D::ReadRecord(
        is, {*this, *this, data, m_color, m_color_track, m_intensity_track, m_falloff_track,
             m_hotspot_track, m_shadow_color, m_shadow_intensity, m_shadow_opacity,
             m_shadow_color_track, m_shadow_intensity_track, m_shadow_opacity_track});
    m_intensity = data.intensity;
    m_radius = data.radius;
    const double f0 = data.cone_angle, h0 = data.cone_delta;
    // The old file stores half angles, and the rim instead of the hot spot.
    m_falloff = 2.0 * f0;
    // The rim is subtracted from the cone and both are doubled: a half angle of 0.5 with a rim of
    // 0.1 gives a fall-off of 1.0 and a hot spot of 0.8. Direct stores raise no call-backs during
    // loading.
    m_hotspot = 2.0 * f0 - 2.0 * h0;
    // The keys of both tracks are half angles as well. Those of the hot-spot track already hold
    // the hot spot and not the rim, so doubling is enough.
    for (GDoubleAnimationTrack* track : {&static_cast<GDoubleAnimationTrack&>(m_falloff_track),
                                         &static_cast<GDoubleAnimationTrack&>(m_hotspot_track)})
        for (long i = 0; i < track->getCount(); ++i)
            track->at(i)->value *= 2.0;
}

// The layout of the old point and parallel class, versions 0 to 4.
void UniformLightSource3D::read_old_point(ipstream& is)
{
    // The old class began its record with a point cursor. A temporary one reads that part, and
    // only its matrix and label are taken over.
    PointCursor cursor(Vector3D(0, 0, 0), RGB_Color(0, 0, 0));
    cursor.read(is);
    set_loc_matr(cursor.get_loc_matr());
    set_label(cursor.get_label());
    // The old light shone from its position towards the world origin.
    set_target(Vector3D(0, 0, 0));
    LightSource::read(is);
    // In this layout the version follows the base parts, while the current one starts with it.
    const uint8_t v = is.readByte();
    const uint8_t parallel = is.readByte();
    is.check();
    // The light is already a Point here, so a point record returns at once and keeps the maps just
    // read. A parallel one swaps the default maps for a single parallel map and keeps shadows on
    // or off.
    setLightType(parallel ? Parallel : Point);
    is >> m_color;
    // Each version appended fields to the one before, so the tests add up: version 3 reads
    // intensity, its tracks and size, and its shadow values keep their defaults.
    if (v >= 1)
        is >> m_intensity;
    if (v >= 2)
        is >> m_color_track >> m_intensity_track;
    if (v >= 3)
        is >> m_size >> m_size_track;
    if (v >= 4)
    {
        is >> m_shadow_color >> m_shadow_intensity >> m_shadow_opacity;
        is >> m_shadow_color_track >> m_shadow_intensity_track >> m_shadow_opacity_track;
    }
    is.check();
}

// ---------------------------------------------------------------- call-backs

G_IMPLEMENT_CLASS_CALLBACKS(UniformLightSource3D)
