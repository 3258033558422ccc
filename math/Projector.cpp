/*
 * Turns a view (window, eye, resolution) and a local coordinate system into matrices and a
 * clipping volume, and uses them to convert points, find pixels and depths, and decide whether
 * boxes are visible. The settings live in m_info; takeViewportInfo derives the world-to-viewport
 * transform, eye and centre from them, calculateProjector builds the local-to-pixel matrix, and it
 * ends by rebuilding the clipping volume. The set functions then call the hooks for changed
 * location, resolution or local system, while the take functions leave that to their caller. The
 * PictureRaster functions cut a view into strips and windows whose pixels agree with the whole
 * picture.
 */
#include "math/Projector.h"

#include "math/GBox.h"
#include "math/GeometryInternal.h"
#include "math/PictureRaster.h"
#include "math/PolygonClipping.h"

#include "base/GRTTIObject.h"
#include "base/pstream.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace mrv_geometry;

namespace
{
// Read when a projector is constructed, so a change affects projectors made afterwards and not the
// m_cut of existing ones.
bool gCutInParallelProjection = false;

// With these limits the difference of two clamped coordinates still fits in 32 bits: 1073741823 +
// 1073741824 = 2147483647.
constexpr double kPixelLow = -1073741824.0; // -2^30
constexpr double kPixelHigh = 1073741823.0; // 2^30 - 1

typedef std::vector<Vector3D> Polygon;

/// Cuts a convex polygon to the half-space (Sutherland-Hodgman); the new
/// corners on the plane are added to `cut` too.
Polygon ClipPolygon(const Polygon& poly, const GClippingHalfSpace& h, Polygon& cut)
{
    Polygon out;
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3D& a = poly[i];
        const Vector3D& b = poly[(i + 1) % n];
        double da = h.distance(a), db = h.distance(b);
        bool ina = da >= 0.0, inb = db >= 0.0;
        if (ina)
            out.push_back(a);
        if (ina != inb)
        {
            // One distance is negative and the other is not, so da - db cannot be zero. With da =
            // 3 and db = -1 the cut lies at 3/4 of the way from a to b.
            Vector3D x = a + (b - a) * (da / (da - db));
            out.push_back(x);
            cut.push_back(x);
        }
    }
    return out;
}

/// The convex body of the box cut by every half-space keeps a part: the
/// box is handled as its face polygons, each cut closed by a cap face.
bool BodyMeetsVolume(const GBox& box, const GClippingVolume& volume)
{
    static const int kFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {4, 5, 1, 0},
                                     {6, 7, 3, 2}, {5, 6, 2, 1}, {4, 7, 3, 0}};
    std::vector<Polygon> faces;
    for (const auto& f : kFaces)
        faces.push_back({box.get_vertex(f[0]), box.get_vertex(f[1]), box.get_vertex(f[2]),
                         box.get_vertex(f[3])});
    // Each pass cuts the closed body left by the previous one. For a small volume deep inside the
    // box all six original faces disappear in turn and only caps remain, which is why an answer
    // from the box faces alone would be wrong.
    for (long k = volume.getCount() - 1; k >= 0; --k)
    {
        const GClippingHalfSpace& h = *volume.at(k);
        Polygon cut;
        std::vector<Polygon> kept;
        for (const Polygon& f : faces)
        {
            Polygon c = ClipPolygon(f, h, cut);
            if (!c.empty())
                kept.push_back(std::move(c));
        }
        if (kept.empty())
            return false;
        // Each face that is crossed adds its own two cut points, so cutting off one box corner
        // gives six points, in pairs that coincide up to rounding. Sorting by angle brings such
        // pairs together.
        if (cut.size() >= 3)
        {
            // The cap: the cut corners in order round their centre.
            Vector3D centre;
            for (const Vector3D& p : cut)
                centre += p;
            centre /= double(cut.size());
            // The longest arm from the centre serves as the first axis in the cutting plane. The
            // plane's normal crossed with it gives the second, so the angles run once round the
            // cap.
            Vector3D a;
            for (const Vector3D& p : cut)
                if ((p - centre).sqlength() > a.sqlength())
                    a = p - centre;
            Vector3D b = h.get_normal() * a;
            std::sort(cut.begin(), cut.end(),
                      [&](const Vector3D& p, const Vector3D& q)
                      {
                          return std::atan2((p - centre) & b, (p - centre) & a) <
                                 std::atan2((q - centre) & b, (q - centre) & a);
                      });
            kept.push_back(std::move(cut));
        }
        faces = std::move(kept);
    }
    return true;
}
} // namespace

const type_info Projector::gTypeInfo_("Projector");

// No matrix or clipping volume is worked out here; that happens when a viewport, resolution or
// local system is set.
Projector::Projector() : m_depthOffset(1.0), m_eyePoint(0, 0, -1), m_cut(gCutInParallelProjection)
{
}

Projector::~Projector() = default;

const type_info& Projector::getTypeInfo_() const
{
    return gTypeInfo_;
}

void* Projector::cast_to_(const type_info& type) const
{
    return type == gTypeInfo_ ? const_cast<Projector*>(this) : nullptr;
}

bool Projector::CutInParallelProjection()
{
    return gCutInParallelProjection;
}

void Projector::CutInParallelProjection(bool cut)
{
    gCutInParallelProjection = cut;
}

void Projector::viewport_location_changed() {}
void Projector::local_CS_changed() {}
void Projector::resolution_changed() {}

void Projector::assignProjector(const Projector& p)
{
    // Compared before the assignment, since afterwards both resolutions are equal. The hooks run
    // after it, so they see the new state.
    bool resolutionDiffers = p.get_resolution() != get_resolution();
    Projector::operator=(p);
    viewport_location_changed();
    if (resolutionDiffers)
        resolution_changed();
    local_CS_changed();
}

// --- setting up -------------------------------------------------------------------------

void Projector::setViewportInfo(const GViewportInfo& v)
{
    takeViewportInfo(v);
    viewport_location_changed();
}

// Stores the view and rebuilds all that depends on it, without calling a hook. f maps viewport
// coordinates to world ones, so its inverse is the world-to-viewport transform.
void Projector::takeViewportInfo(const GViewportInfo& v)
{
    m_info.setViewportInfo(v);
    Matrix3D f =
        Matrix3D::hmtr(m_info.getPlaneXort(), m_info.getPlaneZort(), m_info.getPlaneOrigin());
    m_worldToViewport = GTransformation(f.inversed());
    m_localToViewport = m_worldToViewport * m_localToWorld;
    // The plane normal times the plane origin, subtracted in getWorldDepth so that points on the
    // window plane have depth 0.
    m_depthOffset = m_info.getPlaneNormal() & m_info.getPlaneOrigin();
    Vector2D c = m_info.getCenter();
    m_worldCenter = f * Vector3D(c.x, c.y, 0);
    m_eyePoint = f * m_info.getEyePosition();
    // Comes last because it reads m_localToViewport, and the clipping volume it rebuilds reads the
    // eye and centre set just above.
    calculateProjector();
}

// The location hook runs inside the first call, before the new resolution and its origin are
// stored.
void Projector::setProjectorInfo(const ProjectorInfo& p)
{
    setViewportInfo(p);
    m_info.setResolutionOrigin(p.getResolutionOrigin());
    set_resolution(p.getResolution(), false);
}

// The result tells the caller whether the resolution was taken, and so whether the resolution hook
// is due.
bool Projector::takeProjectorInfo(const ProjectorInfo& p)
{
    takeViewportInfo(p);
    m_info.setResolutionOrigin(p.getResolutionOrigin());
    return takeResolution(p.getResolution(), false);
}

void Projector::set_resolution(const GPoint& r, bool force)
{
    if (takeResolution(r, force))
        resolution_changed();
}

bool Projector::takeResolution(const GPoint& r, bool force)
{
    // An unchanged resolution needs no rebuild, except that the default resolution is taken every
    // time it is set.
    if (!force && r == get_resolution() && r != ProjectorInfo::DefaultResolution())
        return false;
    m_info.setResolution(r);
    calculateProjector();
    return true;
}

void Projector::setCameraInfo(const CameraParameters_Info& c)
{
    // The camera is converted at the resolution in force now; a later change of resolution does
    // not repeat the conversion.
    setViewportInfo(c.convert_to_viewport_info(get_resolution()));
}

CameraParameters_Info Projector::getCameraInfo() const
{
    return CameraParameters_Info(m_info.getPlaneOrigin(), m_info.getPlaneNormal(),
                                 m_info.getPlaneUp(), float(m_info.getHeight()),
                                 float(m_info.getRasterAngle()));
}

void Projector::setLocalCSMatrix(const Matrix3D& m)
{
    setLocalCSTransform(GTransformation(m));
}

void Projector::setLocalCSTransform(const GTransformation& t)
{
    m_localToWorld = t;
    m_localToViewport = m_worldToViewport * t;
    calculateProjector();
    local_CS_changed();
}

void Projector::addLocalCSMatrix(const Matrix3D& m)
{
    addLocalCSTransform(GTransformation(m));
}

// Appends t on the local side, so points pass through t before the earlier transform. The view
// part of m_projector is unchanged, so multiplying by t replaces a full rebuild, and the clipping
// volume is carried into the new local system in the same way.
void Projector::addLocalCSTransform(const GTransformation& t)
{
    m_localToWorld *= t;
    m_localToViewport *= t;
    m_projector = m_projector * t.forward();
    m_clipping.inv_modify(t.forward());
    local_CS_changed();
}

void Projector::additional_clipping(const GClippingVolume& v)
{
    m_additional = v;
    calculateClippingVolume();
}

// Composes the matrix from right to left: local to viewport, view line onto the z axis,
// perspective, window corner to (0, 0), then scaling to pixels. With a perspective window 4 wide
// and 800 pixels across, x = 1 right of the window centre becomes (1 + 2) * 200 = 600.
void Projector::calculateProjector()
{
    const bool persp = m_info.isPerspective();
    const Vector3D e = m_info.getEyePosition();
    const double w = m_info.getWidth(), h = m_info.getHeight();
    Matrix3D p = m_localToViewport.forward();
    if (persp)
        p = Matrix3D::shift(-e) * p;
    // Shear the line from the eye through the window centre onto the z axis.
    const Vector3D look = m_info.getLookDirection();
    // A view line lying in the window plane has no z to divide by, so the shear is left out.
    if (look.z != 0.0)
    {
        Matrix3D shear(1, 0, -look.x / look.z, 0, 0, 1, -look.y / look.z, 0, 0, 0, 1, 0, 0, 0, 0,
                       1);
        p = shear * p;
    }
    if (persp)
    {
        // Puts the window plane back at z = 0, where it was before the eye was moved to the
        // origin.
        p = Matrix3D::shift(Vector3D(0, 0, e.z)) * p;
        p = Matrix3D::perspective(0, 0, e.z) * p;
    }
    // After the perspective steps the window centre lies on the z axis, so half the size leads to
    // the left top corner. The parallel shear leaves the plane z = 0 as it is, so there the
    // window's own left and top are subtracted.
    Vector3D t = persp ? Vector3D(w / 2, -h / 2, 0)
                       : Vector3D(-m_info.getLeft(), -(m_info.getBottom() + h), 0);
    const GPoint& res = get_resolution();
    // In doubles: the resolution of a damaged record may be any integer.
    m_projector =
        Matrix3D::scale(double(res.x) / w, -double(res.y) / h, 1) * Matrix3D::shift(t) * p;
    calculateClippingVolume();
}

// Builds the volume in world coordinates and converts it to local ones at the end, so that boxes
// can be tested without being transformed.
void Projector::calculateClippingVolume()
{
    m_clipping.occupy_all();
    const Vector3D X = m_info.getPlaneXort(), U = m_info.getPlaneUp();
    const Vector3D origin = m_info.getPlaneOrigin();
    const Vector3D lb = origin + X * m_info.getLeft() + U * m_info.getBottom();
    const Vector3D rt = origin + X * m_info.getRight() + U * m_info.getTop();
    const bool persp = m_info.isPerspective();
    // A parallel view without the cut keeps what lies in front of the window plane, bounded just
    // by the four sides.
    if (persp || m_cut)
        m_clipping.add_halfspace(lb, m_info.getPlaneNormal());
    if (persp)
    {
        const Vector3D& eye = m_eyePoint;
        // Each side plane holds the eye and one window edge. The corner lb lies on the left and
        // bottom edges and rt on the right and top ones, so two corners serve all four planes.
        m_clipping.add_halfspace(lb, (lb - eye) * U);
        m_clipping.add_halfspace(rt, (eye - rt) * U);
        m_clipping.add_halfspace(rt, (rt - eye) * X);
        m_clipping.add_halfspace(lb, (eye - lb) * X);
    }
    else
    {
        const Vector3D d = getWorldDir();
        m_clipping.add_halfspace(lb, d * U);
        m_clipping.add_halfspace(rt, (-d) * U);
        m_clipping.add_halfspace(rt, d * X);
        m_clipping.add_halfspace(lb, (-d) * X);
    }
    // The additional volume is joined before the conversion, so it is given in world coordinates
    // and does not move with the local system.
    m_clipping &= m_additional;
    m_clipping.inv_modify(m_localToWorld.forward());
}

// --- reading the view -------------------------------------------------------------------

Vector3D Projector::getWorldDir() const
{
    return (m_worldCenter - m_eyePoint).normalized();
}

Vector3D Projector::getWorldLeftBottom() const
{
    return getWorldOrigin() + getWorldXort() * m_info.getLeft() + getWorldUp() * m_info.getBottom();
}

Vector3D Projector::getWorldRightBottom() const
{
    return getWorldOrigin() + getWorldXort() * m_info.getRight() +
           getWorldUp() * m_info.getBottom();
}

Vector3D Projector::getWorldRightTop() const
{
    return getWorldOrigin() + getWorldXort() * m_info.getRight() + getWorldUp() * m_info.getTop();
}

Vector3D Projector::getWorldLeftTop() const
{
    return getWorldOrigin() + getWorldXort() * m_info.getLeft() + getWorldUp() * m_info.getTop();
}

Vector3D Projector::getOrigin() const
{
    return m_localToWorld.inverse() * getWorldOrigin();
}

Vector3D Projector::getCenter() const
{
    return m_localToWorld.inverse() * m_worldCenter;
}

Vector3D Projector::focusLocalPoint() const
{
    return m_localToWorld.inverse() * m_eyePoint;
}

// The unit world direction is not normalised again after the conversion: a local system scaled by
// 2 gives a length of 0.5.
Vector3D Projector::getDir() const
{
    return m_localToWorld.inverse() & getWorldDir();
}

Vector3D Projector::getNormal() const
{
    return m_localToWorld.forward().dir_product(getWorldNormal());
}

Vector3D Projector::getUp() const
{
    return m_localToWorld.forward().dir_product(getWorldUp());
}

// Goes through dir_product with the forward matrix, as the other axes do, so its scalar product
// with a local offset equals that of the world axis with the same offset in world space.
Vector3D Projector::getXort() const
{
    return m_localToWorld.forward().dir_product(getWorldXort());
}

Vector3D Projector::getYort() const
{
    return m_localToWorld.forward().dir_product(getWorldYort());
}

Vector3D Projector::getZort() const
{
    return m_localToWorld.forward().dir_product(getWorldZort());
}

// --- conversions ------------------------------------------------------------------------

Vector3D Projector::pointFromLocalToWorld(const Vector3D& p) const
{
    return m_localToWorld.forward() * p;
}
Vector3D Projector::dirFromLocalToWorld(const Vector3D& d) const
{
    return m_localToWorld.forward() & d;
}
// Normals use the matrix of the opposite direction through dir_product, so they stay perpendicular
// to their plane under unequal scaling. If local to world doubles x, the normal (1, 1, 0) becomes
// (0.5, 1, 0); converted as a direction it would be (2, 1, 0), no longer perpendicular to the
// plane.
Vector3D Projector::normalFromLocalToWorld(const Vector3D& n) const
{
    return m_localToWorld.inverse().dir_product(n);
}
Vector3D Projector::pointFromWorldToLocal(const Vector3D& p) const
{
    return m_localToWorld.inverse() * p;
}
Vector3D Projector::dirFromWorldToLocal(const Vector3D& d) const
{
    return m_localToWorld.inverse() & d;
}
Vector3D Projector::normalFromWorldToLocal(const Vector3D& n) const
{
    return m_localToWorld.forward().dir_product(n);
}
Vector3D Projector::pointFromLocalToViewport(const Vector3D& p) const
{
    return m_localToViewport.forward() * p;
}
Vector3D Projector::dirFromLocalToViewport(const Vector3D& d) const
{
    return m_localToViewport.forward() & d;
}
Vector3D Projector::normalFromLocalToViewport(const Vector3D& n) const
{
    return m_localToViewport.inverse().dir_product(n);
}
Vector3D Projector::pointFromViewportToLocal(const Vector3D& p) const
{
    return m_localToViewport.inverse() * p;
}
Vector3D Projector::dirFromViewportToLocal(const Vector3D& d) const
{
    return m_localToViewport.inverse() & d;
}
Vector3D Projector::normalFromViewportToLocal(const Vector3D& n) const
{
    return m_localToViewport.forward().dir_product(n);
}
Vector3D Projector::pointFromWorldToViewport(const Vector3D& p) const
{
    return m_worldToViewport.forward() * p;
}
Vector3D Projector::dirFromWorldToViewport(const Vector3D& d) const
{
    return m_worldToViewport.forward() & d;
}
Vector3D Projector::normalFromWorldToViewport(const Vector3D& n) const
{
    return m_worldToViewport.inverse().dir_product(n);
}
Vector3D Projector::pointFromViewportToWorld(const Vector3D& p) const
{
    return m_worldToViewport.inverse() * p;
}
Vector3D Projector::dirFromViewportToWorld(const Vector3D& d) const
{
    return m_worldToViewport.inverse() & d;
}
Vector3D Projector::normalFromViewportToWorld(const Vector3D& n) const
{
    return m_worldToViewport.forward().dir_product(n);
}

// --- pixels and depth -------------------------------------------------------------------

Vector3D Projector::pixelToViewport(int32_t px, int32_t py) const
{
    const GPoint& res = get_resolution();
    // Gives the left top corner of the pixel on the window plane, the inverse of the pixel scaling
    // in calculateProjector. With bottom -1.5, height 3 and 600 rows, row 150 lies at -1.5 + 3 *
    // 450 / 600 = 0.75. The resolution must not be zero.
    return Vector3D(m_info.getLeft() + m_info.getWidth() * px / res.x,
                    m_info.getBottom() + m_info.getHeight() * (double(res.y) - py) / res.y, 0);
}

Vector3D Projector::pixelToWorld(int32_t px, int32_t py) const
{
    return m_worldToViewport.inverse() * pixelToViewport(px, py);
}

Vector3D Projector::pixelToLocal(int32_t px, int32_t py) const
{
    return m_localToViewport.inverse() * pixelToViewport(px, py);
}

// Neither clamped nor truncated, and the point is not tested against the clipping volume.
Vector2D Projector::getPoint(const Vector3D& p) const
{
    Vector3D q = m_projector * p;
    return Vector2D(q.x, q.y);
}

GPoint Projector::getPixel(const Vector3D& p) const
{
    Vector2D q = getPoint(p);
    return GPoint(PictureRaster::Coordinate(q.x), PictureRaster::Coordinate(q.y));
}

void Projector::Point(const Vector3D& p, int32_t* x, int32_t* y) const
{
    GPoint g = getPixel(p);
    *x = g.x;
    *y = g.y;
}

double Projector::getDepth(const Vector3D& p) const
{
    return getWorldDepth(m_localToWorld.forward() * p);
}

// Signed distance from the window plane along its normal, not the distance from the eye. With
// normal (0, 0, 1) and plane origin z = 5, a point at z = 8 has depth 3 and one at z = 4 has -1.
double Projector::getWorldDepth(const Vector3D& p) const
{
    return (getWorldNormal() & p) - m_depthOffset;
}

DepthPoint Projector::getDepthPoint(const Vector3D& p) const
{
    GPoint g = getPixel(p);
    return DepthPoint{g.x, g.y, GetDepth(p)};
}

// Starts from the pixel's point on the window plane and moves along the view ray. In perspective z
// is a depth along the normal, so it is divided by the cosine between ray and normal: at 60
// degrees a depth of 3 needs 6 along the ray. In a parallel view z is the length along the view
// direction itself.
Vector3D Projector::fromZPixelToWorld(const GPoint& pixel, double z) const
{
    Vector3D q = pixelToWorld(pixel);
    Vector3D d;
    double b;
    if (isPerspective())
    {
        d = (q - m_eyePoint).normalized();
        b = (d & getWorldNormal()) / getWorldNormal().length();
    }
    else
    {
        d = getWorldDir();
        b = 1.0;
    }
    return q + d * (z / b);
}

// In a parallel view the answer is the same for all points, since the rays have one direction.
Vector3D Projector::fromWorldPointToEye(const Vector3D& p) const
{
    if (isPerspective())
        return (m_eyePoint - p).normalized();
    return -getWorldDir();
}

Vector3D Projector::fromLocalPointToEye(const Vector3D& p) const
{
    if (isPerspective())
        return (focusLocalPoint() - p).normalized();
    return -getDir();
}

Vector3D Projector::fromPixelToEye(int32_t px, int32_t py) const
{
    return fromWorldPointToEye(pixelToWorld(px, py));
}

// --- visibility -------------------------------------------------------------------------

bool Projector::isBoxVisible(const GBox& box) const
{
    return is_box_visible(box, nullptr);
}

// If faces is given it must point to six empty polygons, because the box faces are appended. They
// stay untouched when the sphere test rejects the box, and all end up empty when the volume lies
// wholly inside it.
bool Projector::is_box_visible(const GBox& box, GPolygonFor3DClipping* faces) const
{
    const Vector3D c = box.getCenter();
    const double s = m_clipping.distance(c);
    // A centre inside the volume settles the matter without cutting; the faces are then handed out
    // whole, not clipped.
    if (s >= 0.0)
    {
        if (faces)
            for (int i = 0; i < 6; ++i)
                faces[i].put_box_face(box, i);
        return true;
    }
    // The sphere round the centre through the farthest vertex: with
    // edges that are not perpendicular the half diagonal O..V6 is not the
    // longest.
    double r = 0.0;
    // Four vertices are enough: each of the other four lies opposite one of these, at the same
    // distance from the centre.
    for (int v = 0; v < 4; ++v)
        r = std::max(r, std::sqrt((box.get_vertex(v) - c).sqlength()));
    // With s = -5 a radius of 3 cannot reach the volume, while a radius of 6 may, and the faces
    // have to be cut to find out.
    if (r < -s)
        return false;

    bool visible = false;
    if (faces)
    {
        // No early end here, unlike the branch below, because the caller gets all six polygons
        // filled and clipped.
        for (int i = 0; i < 6; ++i)
        {
            faces[i].put_box_face(box, i);
            if (faces[i].clipByVolumeAsPolygon(m_clipping) > 0)
                visible = true;
        }
    }
    else
    {
        GPolygonFor3DClipping face(4, 4, 1, 1);
        for (int i = 0; i < 6 && !visible; ++i)
        {
            // The polygon is reused, so the remains of the previous face must go before the next
            // is appended.
            face.free_all();
            face.put_box_face(box, i);
            visible = face.clipByVolumeAsPolygon(m_clipping) > 0;
        }
    }
    if (visible)
        return true;

    // No face reaches the volume; it may still lie wholly inside the box.
    return BodyMeetsVolume(box, m_clipping);
}

GRect Projector::onScreenRect(const GBox& box) const
{
    return PictureRaster::ScreenRect(*this, box, GPoint(0, 0));
}

// --- pixels in a larger raster ------------------------------------------------------------

// NaN lies off the picture.
int32_t PictureRaster::Coordinate(double v)
{
    // NaN needs its own test because it fails both range comparisons. Clamping comes before the
    // conversion, since converting a double outside the integer's range is undefined.
    if (std::isnan(v) || v <= kPixelLow)
        return int32_t(kPixelLow);
    if (v >= kPixelHigh)
        return int32_t(kPixelHigh);
    // Truncation toward zero puts -0.7 and 0.7 both in pixel 0.
    return int32_t(v);
}

// The origin is added before truncation. For a strip starting at column 100, a point at -0.5 lies
// at 99.5 in the whole and falls in pixel 99; truncated first, it would come out as 100.
Vector2D PictureRaster::Point(const Projector& view, const Vector3D& p, const GPoint& origin)
{
    const Vector2D q = view.getPoint(p);
    return Vector2D(q.x + origin.x, q.y + origin.y);
}

GRect PictureRaster::ScreenRect(const Projector& view, const GBox& box, const GPoint& origin)
{
    const Vector3D o = view.getOrigin(), n = view.getNormal();
    // Starts inverted at the ends of the pixel range, so the first coordinate replaces both
    // limits. If no edge reaches the far side of the plane, the limits stay inverted.
    int32_t minX = int32_t(kPixelHigh), minY = int32_t(kPixelHigh);
    int32_t maxX = int32_t(kPixelLow), maxY = int32_t(kPixelLow);
    for (int e = 11; e >= 0; --e)
    {
        Vector3D p, q;
        box.edge(e, p, q);
        double denom = (q - p) & n;
        // u is where the edge meets the window plane: with depths -1 at p and 3 at q it is 0.25,
        // and p moves there.
        double u = denom != 0.0 ? ((o - p) & n) / denom : 0.0;
        if (denom == 0.0 || u < 0.0 || u > 1.0)
        {
            // The plane does not cut this edge, so both ends are on the same side and the depth of
            // p decides for the whole edge.
            if (view.getDepth(p) < 0.0)
                continue;
        }
        else if (view.getDepth(p) >= 0.0)
            q = p + (q - p) * u;
        else
            p = p + (q - p) * u;
        for (const Vector3D* end : {&p, &q})
        {
            const Vector2D at = Point(view, *end, origin);
            const int32_t x = Coordinate(at.x), y = Coordinate(at.y);
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
    }
    GRect r;
    r.set(minX, minY, maxX, maxY);
    return r;
}

namespace
{
/// A parallel view's eye moved along with its part's window centre.
void CentreParallelEye(const ProjectorInfo& whole, ProjectorInfo& part)
{
    // In perspective the parts share one eye, and their windows simply lie off its axis.
    if (whole.isPerspective())
        return;
    const Vector3D d = whole.getLookDirection();
    const double cx = part.getLeft() + part.getWidth() / 2;
    const double cy = part.getBottom() + part.getHeight() / 2;
    // A parallel view looks from the eye to the window centre, so the eye must keep its offset d
    // from the new centre, or the part would look in a skewed direction. With d = (0, 0, 1) and a
    // part centred at x = 1, the eye goes to (1, 0, -1) in a window centred at y = 0.
    part.setEyePosition(Vector3D(cx - d.x, cy - d.y, -d.z));
}
} // namespace

// Each strip ends where the next begins, so the rounding leaves no gap or overlap: 10 columns in 3
// strips start at 0, 3 and 6 with widths 3, 3 and 4. With more strips than columns some widths are
// 0. n must be positive.
void PictureRaster::StripColumns(int columns, int n, int i, int& start, int& width)
{
    // Widened because columns * i can exceed the range of int.
    const long long X = columns;
    start = int(X * i / n);
    width = int(X * (i + 1) / n) - start;
}

ProjectorInfo PictureRaster::StripView(const ProjectorInfo& whole, int start, int width)
{
    ProjectorInfo strip = whole;
    const double X = whole.getXResolution();
    const double W = whole.getWidth();
    const double H = whole.getHeight();
    // For a window from -2, 4 wide and 800 pixels across, columns 200 to 599 give left = -1 and
    // width 2. Without columns the left edge stays and the width becomes 0.
    const double left = X > 0 ? whole.getLeft() + W * double(start) / X : whole.getLeft();
    strip.setLeftBottom(Vector2D(left, whole.getBottom()));
    strip.setHeight(H);
    strip.setWidth(X > 0 ? W * double(width) / X : 0.0);
    strip.setResolutionOrigin(GPoint(start, 0));
    strip.setResolution(GPoint(width, whole.getYResolution()));
    CentreParallelEye(whole, strip);
    return strip;
}

ProjectorInfo PictureRaster::WindowView(const ProjectorInfo& whole, int x, int y, int width,
                                        int height)
{
    ProjectorInfo part = StripView(whole, x, width);
    const double Y = whole.getYResolution();
    const double H = whole.getHeight();
    if (Y > 0)
    {
        // Rows count from the top but the window is placed by its bottom, so the rows below the
        // part are what is left of Y. With 600 rows, bottom -1.5 and height 3, rows 150 to 299
        // start at -1.5 + 3 * 300 / 600 = 0 and are 0.75 high.
        part.setLeftBottom(
            Vector2D(part.getLeft(), whole.getBottom() + H * (Y - double(y) - double(height)) / Y));
        part.setHeight(H * double(height) / Y);
    }
    part.setResolutionOrigin(GPoint(x, y));
    part.setResolution(GPoint(width, height));
    // StripView centred the eye for the full height, so it is placed again for the cut rows.
    CentreParallelEye(whole, part);
    return part;
}

// --- streams ----------------------------------------------------------------------------

opstream& operator<<(opstream& os, const Projector& p)
{
    // The reader skips this leading byte without testing it. The local coordinate system is not
    // written, so a projector that is read into keeps its own.
    os.writeByte(0);
    os << p.getProjectorInfo();
    os.writeStreamable(&p.additional_clipping());
    os.writeByte(p.cut_in_parallel_projection() ? 1 : 0);
    return os;
}

ipstream& operator>>(ipstream& is, Projector& p)
{
    is.readByte();
    is.check();
    // The values are read into locals, and p is changed only after the last check.
    ProjectorInfo info;
    is >> info;
    GClippingVolume additional;
    is.readStreamable(&additional);
    uint8_t cut = is.readByte();
    is.check();
    // The additional volume and the cut flag must be in place before setProjectorInfo, which
    // rebuilds the clipping volume from them.
    p.m_additional = additional;
    p.m_cut = cut != 0;
    p.setProjectorInfo(info);
    return is;
}
