/*
 * Derives, converts and streams the records that describe a view, from plane frame and window up
 * to a projector with its raster. A larger record writes its parts through their own operators, so
 * changing a part's layout changes the stream of the records built on it. Each reader fills locals
 * in its writer's order and assigns the target last. The oldest projector layout holds a camera
 * record, which becomes a view once the raster size is known.
 */
#include "math/ViewportRecords.h"

#include "math/GeometryInternal.h"

#include "base/pstream.h"

#include <cmath>

using namespace mrv_geometry;

namespace
{
// A squared length this close to 1 is a unit vector up to rounding.
constexpr double kUnitTolerance = 1e-12;
} // namespace

// --- GViewportPlaneInfo -------------------------------------------------------------

GViewportPlaneInfo::GViewportPlaneInfo(const Vector3D& origin, const Vector3D& normal,
                                       const Vector3D& up)
    : GViewportPlaneInfo()
{
    // The default plane is already set and stays, origin included, when these arguments are
    // rejected.
    setPlaneParameters(origin, normal, up);
}

void GViewportPlaneInfo::setPlaneParameters(const Vector3D& origin, const Vector3D& normal,
                                            const Vector3D& up)
{
    // Copies first: the arguments may be this record's own members.
    const Vector3D o(origin), givenUp(up);
    const Vector3D n = normal.normalized();
    // This is normal x up. Normalising leaves a unit vector or zero, and zero means that up is
    // parallel to the normal or that one of them is zero.
    const Vector3D x = (givenUp.normalized() * -n).normalized();
    if (x.length() < kZeroLength)
        return;
    // x and n are perpendicular unit vectors, so u has length 1 and only its sign is open. With n
    // (0, 0, 1) and up (0, 1, 0), x is (-1, 0, 0) and u comes out as (0, -1, 0), which the test
    // turns into (0, 1, 0).
    Vector3D u = x * -n;
    if ((u & givenUp) < 0.0)
        u = -u;
    m_origin = o;
    m_normal = n;
    m_up = u;
}

opstream& operator<<(opstream& os, const GViewportPlaneInfo& p)
{
    os.writeByte(0);
    return os << p.getPlaneOrigin() << p.getPlaneNormal() << p.getPlaneUp();
}

ipstream& operator>>(ipstream& is, GViewportPlaneInfo& p)
{
    is.readByte();
    is.check();
    // The Vector3D reader applies the unit factor for lengths to all three. The origin needs it;
    // the loop below takes it out of the two directions again.
    Vector3D o, n, u;
    is >> o >> n >> u;
    // Unit vectors as written stay as they are: normalising again moves
    // them by a unit of the last place, and the plane would not be written
    // back as it was read.
    for (Vector3D* v : {&n, &u})
        if (std::fabs(v->sqlength() - 1.0) > kUnitTolerance)
            v->normalize();
    double d = n & u;
    if (std::fabs(d) > 0.001)
        u -= n * d;
    p.m_origin = o;
    p.m_normal = n;
    p.m_up = u;
    return is;
}

// --- GViewportWindowInfo ------------------------------------------------------------

void GViewportWindowInfo::setLeftBottom(const Vector2D& p)
{
    // Taken before the corner moves, since it is computed from it. Corner (0, 0), size (4, 3) and
    // p (1, 1) give right-top (4, 3) and the new size (3, 2).
    Vector2D rightTop = getRightTop();
    m_leftBottom = p;
    m_size = rightTop - p;
}

opstream& operator<<(opstream& os, const GViewportWindowInfo& w)
{
    os.writeByte(0);
    return os << w.getLeftBottom() << w.getSize();
}

ipstream& operator>>(ipstream& is, GViewportWindowInfo& w)
{
    // The Vector2D reader applies no unit factor, unlike the Vector3D one, so corner and size are
    // scaled here.
    double s = InputScale();
    is.readByte();
    is.check();
    Vector2D lb, size;
    is >> lb >> size;
    w.m_leftBottom = lb * s;
    w.m_size = size * s;
    return is;
}

// --- GViewportInfo ------------------------------------------------------------------

GViewportInfo::GViewportInfo(const GViewportPlaneInfo& plane, const GViewportWindowInfo& window,
                             unsigned char perspective, float f)
    : GViewportPlaneInfo(plane), GViewportWindowInfo(window), m_eye(0, 0, -double(f)),
      m_perspective(perspective)
{
}

Vector3D GViewportInfo::getLookDirection() const
{
    Vector2D c = getCenter();
    return Vector3D(c.x - m_eye.x, c.y - m_eye.y, -m_eye.z);
}

double GViewportInfo::focus_distance() const
{
    return isPerspective() ? std::fabs(m_eye.z) : 0.0;
}

double GViewportInfo::getRasterAngle() const
{
    if (!isPerspective())
        return 0.0;
    // Height 2 seen from distance 1 gives 2 atan(1) = pi / 2.
    // CameraParameters_Info::focus_distance() inverts this formula.
    return 2 * std::atan((std::fabs(getHeight()) / 2) / focus_distance());
}

opstream& operator<<(opstream& os, const GViewportInfo& v)
{
    os.writeByte(0);
    // The getters return base-class references, which select the base operators; passing v itself
    // would call this operator again.
    os << v.getViewportPlaneInfo() << v.getViewportWindowInfo();
    os.writeByte(v.isPerspective() ? 1 : 0);
    return os << v.getEyePosition();
}

ipstream& operator>>(ipstream& is, GViewportInfo& v)
{
    is.readByte();
    is.check();
    GViewportPlaneInfo plane;
    GViewportWindowInfo window;
    Vector3D eye;
    is >> plane >> window;
    unsigned char perspective = is.readByte();
    is.check();
    is >> eye;
    v.setViewportPlaneInfo(plane);
    v.setViewportWindowInfo(window);
    v.m_perspective = perspective != 0 ? 1 : 0;
    v.m_eye = eye;
    return is;
}

// --- ProjectorInfo ------------------------------------------------------------------

namespace
{
constexpr GPoint kDefaultResolution(256, 256);
} // namespace

const GPoint& ProjectorInfo::DefaultResolution()
{
    return kDefaultResolution;
}

ProjectorInfo::ProjectorInfo() : m_resolution(kDefaultResolution) {}

ProjectorInfo::ProjectorInfo(const GViewportInfo& v)
    : GViewportInfo(v), m_resolution(kDefaultResolution)
{
}

ProjectorInfo::ProjectorInfo(const GViewportInfo& v, const GPoint& resolution)
    : GViewportInfo(v), m_resolution(resolution)
{
}

ProjectorInfo::ProjectorInfo(const GViewportInfo& v, const GRect& r)
    : GViewportInfo(v), m_origin(r.x, r.y), m_resolution(r.w, r.h)
{
}

GRect ProjectorInfo::getResolutionRect() const
{
    return GRect(m_origin.x, m_origin.y, m_resolution.x, m_resolution.y);
}

void ProjectorInfo::setResolutionRect(const GRect& r)
{
    m_origin = GPoint(r.x, r.y);
    m_resolution = GPoint(r.w, r.h);
}

double ProjectorInfo::getPixelWidth() const
{
    return getWidth() / m_resolution.x;
}

double ProjectorInfo::getPixelHeight() const
{
    return getHeight() / m_resolution.y;
}

opstream& operator<<(opstream& os, const ProjectorInfo& p)
{
    os.writeByte(3);
    return os << p.getViewportInfo() << p.getResolutionRect();
}

ipstream& operator>>(ipstream& is, ProjectorInfo& p)
{
    int version = is.readByte();
    is.check();
    GViewportInfo view;
    GPoint resolution;
    GRect rect;
    switch (version)
    {
    case 0:
    {
        CameraParameters_Info camera;
        is >> camera;
        // The camera has a height but no width, so the resolution must be read before the view can
        // be built.
        resolution.read_old(is);
        is.check();
        view = camera.convert_to_viewport_info(resolution);
        rect = GRect(0, 0, resolution.x, resolution.y);
        break;
    }
    case 1:
        is >> view;
        resolution.read_old(is);
        rect = GRect(0, 0, resolution.x, resolution.y);
        break;
    case 2:
        is >> view >> resolution;
        rect = GRect(0, 0, resolution.x, resolution.y);
        break;
    default:
        is >> view >> rect;
        break;
    }
    is.check();
    p.setViewportInfo(view);
    p.setResolutionRect(rect);
    return is;
}

// --- GTransformation ----------------------------------------------------------------

GTransformation::GTransformation(const Matrix3D& m) : m_forward(m), m_inverse(m.inversed()) {}

GTransformation& GTransformation::operator=(const Matrix3D& m)
{
    Matrix3D inv = m.inversed(); // may throw: leave this as it was
    m_forward = m;
    m_inverse = inv;
    return *this;
}

GTransformation& GTransformation::operator*=(const GTransformation& t)
{
    // The inverse of A B is B^-1 A^-1, hence the swapped order below. Each line uses only the
    // matrices of its own kind, so t may be *this.
    m_forward = m_forward * t.m_forward;
    m_inverse = t.m_inverse * m_inverse;
    return *this;
}

GTransformation& GTransformation::operator*=(const Matrix3D& m)
{
    Matrix3D inv = m.inversed();
    m_forward = m_forward * m;
    m_inverse = inv * m_inverse;
    return *this;
}

opstream& operator<<(opstream& os, const GTransformation& t)
{
    os.writeByte(0);
    return os << t.forward() << t.inverse();
}

ipstream& operator>>(ipstream& is, GTransformation& t)
{
    is.readByte();
    is.check();
    // The inverse comes from the stream and is not recomputed, so no inversion can throw here.
    Matrix3D f, i;
    is >> f >> i;
    t.m_forward = f;
    t.m_inverse = i;
    return is;
}

// --- CameraParameters_Info ----------------------------------------------------------

CameraParameters_Info::CameraParameters_Info(const GViewportInfo& v)
    : position(v.getPlaneOrigin()), normal(v.getPlaneNormal()), up(v.getPlaneUp()),
      height(float(v.getHeight())), angle(float(v.getRasterAngle()))
{
}

double CameraParameters_Info::focus_distance() const
{
    if (angle == 0.0f)
        return 0.0;
    return (double(height) / 2) / std::tan(double(angle) / 2);
}

Vector3D CameraParameters_Info::focus() const
{
    return position - normal * focus_distance();
}

GViewportInfo CameraParameters_Info::convert_to_viewport_info(const GPoint& resolution) const
{
    const double resX = resolution.x, resY = resolution.y;
    GViewportPlaneInfo plane(position, normal, up);
    double h = height;
    // Square pixels; a raster without rows keeps a square window.
    double w = resY != 0.0 ? resX * h / resY : h;
    // For 640 x 480 pixels and height 3 the width is 4, and the window runs from (-2, -1.5) to (2,
    // 1.5). It is centred on the plane origin, so an off-centre window is not preserved by going
    // through a camera record.
    GViewportWindowInfo window(Vector2D(-w / 2, -h / 2), Vector2D(w, h));
    bool persp = angle != 0.0f;
    GViewportInfo v(plane, window, persp ? 1 : 0, 0.0f);
    // Replaces the eye set by the constructor. Viewport z is -normal, so with a unit normal a
    // positive z puts the eye at the point focus() returns. A parallel view gets 1, which gives
    // the look direction (0, 0, -1) instead of zero.
    v.setEyePosition(Vector3D(0, 0, persp ? focus_distance() : 1.0));
    return v;
}

opstream& operator<<(opstream& os, const CameraParameters_Info& c)
{
    // No leading byte, unlike the other records here: the order and types of these five fields are
    // the whole format.
    return os << c.position << c.normal << c.up << c.height << c.angle;
}

ipstream& operator>>(ipstream& is, CameraParameters_Info& c)
{
    CameraParameters_Info r;
    is >> r.position >> r.normal >> r.up;
    is >> r.height >> r.angle;
    is.check();
    c = r;
    return is;
}
