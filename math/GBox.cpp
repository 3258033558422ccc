/*
 * Works out corners, bounds, point tests, ray hits and stream records for two kinds of box: one
 * held as a minimum and a maximum corner, the other as an origin and three edge vectors. Vertices
 * and bounds of the second are derived from the origin and edges on demand, so nothing has to be
 * refreshed after a change. Ray queries in the box's own frame or between two points lead down to
 * one routine that finds line parameters on the faces; its caller drops hits behind the start and
 * turns parameters into points.
 */
#include "math/GBox.h"

#include "math/GeometryInternal.h"

#include "base/pstream.h"

#include <algorithm>
#include <cmath>
#include <ostream>

using namespace mrv_geometry;

// --- GBasicBox --------------------------------------------------------------------

GBasicBox::GBasicBox()
    : m_origin(kFloatMax, kFloatMax, kFloatMax), m_opposite(-kFloatMax, -kFloatMax, -kFloatMax)
{
}

void GBasicBox::center(const Vector3D& c)
{
    // Half the size is taken before either corner moves, since size() reads both corners.
    Vector3D half = size() / 2;
    m_origin = c - half;
    m_opposite = c + half;
}

bool GBasicBox::isEmpty() const
{
    return m_origin.x >= m_opposite.x || m_origin.y >= m_opposite.y || m_origin.z >= m_opposite.z;
}

bool GBasicBox::contains(const Vector3D& p) const
{
    return m_origin.x <= p.x && p.x <= m_opposite.x && m_origin.y <= p.y && p.y <= m_opposite.y &&
           m_origin.z <= p.z && p.z <= m_opposite.z;
}

void GBasicBox::grow(const Vector3D& d)
{
    m_origin -= d;
    m_opposite += d;
}

void GBasicBox::add_point(const Vector3D& p)
{
    // Minimum and maximum are tested separately, without else, because the first point added to
    // the inverted empty box has to set both: x = 5 is below kFloatMax and above -kFloatMax, so
    // both corners get x = 5.
    if (p.x < m_origin.x)
        m_origin.x = p.x;
    if (p.x > m_opposite.x)
        m_opposite.x = p.x;
    if (p.y < m_origin.y)
        m_origin.y = p.y;
    if (p.y > m_opposite.y)
        m_opposite.y = p.y;
    if (p.z < m_origin.z)
        m_origin.z = p.z;
    if (p.z > m_opposite.z)
        m_opposite.z = p.z;
}

GBasicBox& GBasicBox::operator+=(const Vector3D& v)
{
    m_origin += v;
    m_opposite += v;
    return *this;
}

GBasicBox& GBasicBox::operator-=(const Vector3D& v)
{
    m_origin -= v;
    m_opposite -= v;
    return *this;
}

GBasicBox& GBasicBox::operator*=(double f)
{
    m_origin *= f;
    m_opposite *= f;
    return *this;
}

GBasicBox& GBasicBox::operator/=(double f)
{
    m_origin /= f;
    m_opposite /= f;
    return *this;
}

GBasicBox& GBasicBox::operator*=(const Vector3D& s)
{
    m_origin = Vector3D(m_origin.x * s.x, m_origin.y * s.y, m_origin.z * s.z);
    m_opposite = Vector3D(m_opposite.x * s.x, m_opposite.y * s.y, m_opposite.z * s.z);
    return *this;
}

GBasicBox& GBasicBox::operator|=(const GBasicBox& b)
{
    // isEmpty also holds for a box flat on one axis, so a flat operand is replaced or skipped here
    // rather than merged.
    if (isEmpty())
    {
        *this = b;
        return *this;
    }
    if (b.isEmpty())
        return *this;
    m_origin = Vector3D(std::min(m_origin.x, b.m_origin.x), std::min(m_origin.y, b.m_origin.y),
                        std::min(m_origin.z, b.m_origin.z));
    m_opposite =
        Vector3D(std::max(m_opposite.x, b.m_opposite.x), std::max(m_opposite.y, b.m_opposite.y),
                 std::max(m_opposite.z, b.m_opposite.z));
    return *this;
}

GBasicBox& GBasicBox::operator&=(const GBasicBox& b)
{
    // Disjoint boxes come out inverted, which isEmpty reports: x ranges 0 to 1 and 2 to 3 give
    // origin 2 and opposite 1.
    m_origin = Vector3D(std::max(m_origin.x, b.m_origin.x), std::max(m_origin.y, b.m_origin.y),
                        std::max(m_origin.z, b.m_origin.z));
    m_opposite =
        Vector3D(std::min(m_opposite.x, b.m_opposite.x), std::min(m_opposite.y, b.m_opposite.y),
                 std::min(m_opposite.z, b.m_opposite.z));
    return *this;
}

opstream& operator<<(opstream& os, const GBasicBox& b)
{
    os.writeByte(0);
    return os << b.origin() << b.opposite();
}

ipstream& operator>>(ipstream& is, GBasicBox& b)
{
    is.readByte();
    is.check();
    Vector3D o, p;
    is >> o >> p;
    b = GBasicBox(o, p);
    return is;
}

std::ostream& operator<<(std::ostream& os, const GBasicBox& b)
{
    return os << "Min=" << b.origin() << " Max=" << b.opposite();
}

// --- GBox ---------------------------------------------------------------------------

std::ostream& operator<<(std::ostream& os, const GBox& b)
{
    return os << "O=" << b.getOrigin() << " X=" << b.getX() << " Y=" << b.getY()
              << " Z=" << b.getZ();
}

GBox::GBox() : m_x(Vector3D::Ex()), m_y(Vector3D::Ey()), m_z(Vector3D::Ez()) {}

GBox::GBox(const Vector3D& origin, const Vector3D& x, const Vector3D& y, const Vector3D& z)
{
    setAll(origin, x, y, z);
}

GBox::GBox(const GBasicBox& b)
{
    Vector3D s = b.size();
    m_origin = b.origin();
    m_x = Vector3D(s.x, 0, 0);
    m_y = Vector3D(0, s.y, 0);
    m_z = Vector3D(0, 0, s.z);
}

GBox::~GBox() = default;

void GBox::setAll(const Vector3D& origin, const Vector3D& x, const Vector3D& y, const Vector3D& z)
{
    // Copies first: the arguments may be this box's own members.
    Vector3D o(origin), ex(x), ey(y), ez(z);
    m_x = ex;
    m_y = ey;
    // A negative triple product means left-handed edges. Moving the origin by Z and reversing Z
    // keeps the same solid: with X and Y along their axes, O = 0 and Z = (0, 0, -2) become O = (0,
    // 0, -2) and Z = (0, 0, 2). Flat boxes give zero and are stored as passed.
    if (((ex * ey) & ez) >= 0.0)
    {
        m_origin = o;
        m_z = ez;
    }
    else
    {
        m_origin = o + ez;
        m_z = -ez;
    }
}

void GBox::setToUnit()
{
    setAll(Vector3D(), Vector3D::Ex(), Vector3D::Ey(), Vector3D::Ez());
}

Vector3D GBox::get_vertex(Vertex v) const
{
    int i = int(v);
    Vector3D p = m_origin;
    // The low two bits walk round a face. Vertex 6 has k = 2, so it gets all three edges and lies
    // opposite the origin.
    int k = i & 3;
    if (k == 1 || k == 2)
        p += m_x;
    if (k == 2 || k == 3)
        p += m_y;
    if (i >= 4)
        p += m_z;
    return p;
}

Vector3D GBox::get_local_vertex(Vertex v) const
{
    int i = int(v);
    int k = i & 3;
    return Vector3D((k == 1 || k == 2) ? getXlen() : 0.0, (k == 2 || k == 3) ? getYlen() : 0.0,
                    i >= 4 ? getZlen() : 0.0);
}

void GBox::edge(int i, Vector3D& from, Vector3D& to) const
{
    // Four edges of the face at O, four of the face at O + Z, then the four along Z; each pair
    // runs in the direction of its edge vector.
    static const int kEdges[12][2] = {{0, 1}, {1, 2}, {0, 3}, {3, 2}, {4, 5}, {5, 6},
                                      {4, 7}, {7, 6}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    if (i < 0 || i >= 12)
        return;
    from = get_vertex(kEdges[i][0]);
    to = get_vertex(kEdges[i][1]);
}

GBasicBox GBox::bounds() const
{
    GBasicBox b;
    for (int i = 0; i < 8; ++i)
        b.add_point(get_vertex(i));
    return b;
}

void GBox::grow(const Vector3D& d)
{
    // The origin stays put, so the box extends only away from it, whereas GBasicBox::grow moves
    // both corners.
    m_x.grow(d.x);
    m_y.grow(d.y);
    m_z.grow(d.z);
}

void GBox::modify(const Matrix3D& m)
{
    // All four points are transformed before a member changes, as each needs the old origin.
    // Subtracting the new origin then cancels the matrix's shift.
    Vector3D o = m * m_origin;
    Vector3D x = m * (m_origin + m_x);
    Vector3D y = m * (m_origin + m_y);
    Vector3D z = m * (m_origin + m_z);
    m_origin = o;
    m_x = x - o;
    m_y = y - o;
    m_z = z - o;
}

void GBox::rotate(const Vector3D& axis, double angle)
{
    modify(Matrix3D::rot(axis, angle));
}

void GBox::rotate(const Vector3D& point, const Vector3D& axis, double angle)
{
    modify(Matrix3D::rot(point, axis, angle));
}

void GBox::rotate_in_localCS(Vector3D point, Vector3D axis, double angle)
{
    Matrix3D m = to_model_matrix();
    Vector3D p = m * point;
    // The axis is a direction: transforming its tip and subtracting the transformed point removes
    // the frame's shift.
    Vector3D a = m * (point + axis) - p;
    rotate(p, a, angle);
}

Matrix3D GBox::to_model_matrix() const
{
    // Normalizing leaves the edge lengths out of the frame, so an X edge of length 5 runs from 0
    // to 5 in local coordinates, as in get_local_vertex.
    return Matrix3D::hmtr(m_x.normalized(), m_z.normalized(), m_origin);
}

Matrix3D GBox::to_local_matrix() const
{
    return to_model_matrix().inversed();
}

Matrix3D GBox::to_box_matrix(const GBox& other) const
{
    // The right-hand matrix acts first: this box's frame to world, then world to the other's
    // frame.
    return other.to_local_matrix() * to_model_matrix();
}

bool GBox::contains(const Vector3D& p) const
{
    // Signs of dot products suffice, so no edge is normalized. The second test repeats the first
    // from the opposite vertex: with O = 0 and X = (2, 0, 0), a point at x = 3 passes here with 6
    // and fails there with 2.
    Vector3D d = p - m_origin;
    if ((d & m_x) < 0.0 || (d & m_y) < 0.0 || (d & m_z) < 0.0)
        return false;
    Vector3D e = p - get_vertex(V6);
    return (e & m_x) <= 0.0 && (e & m_y) <= 0.0 && (e & m_z) <= 0.0;
}

bool GBox::intersect(const Vector3D& p, const Vector3D& d, double& t1, double& t2) const
{
    struct Face
    {
        Vector3D corner, e1, e2, n;
    };
    // Opposite faces in pairs, each with a corner, its two spanning edges and the third edge as
    // normal. For the unit cube, P = (-1, 0.5, 0.5) and D = (1, 0, 0), the Z pair is parallel and
    // skipped, the X pair gives t = 1 and t = 2, and the Y pair is not tried.
    const Face faces[6] = {
        {m_origin, m_x, m_y, m_z}, {m_origin + m_z, m_x, m_y, m_z},
        {m_origin, m_z, m_y, m_x}, {m_origin + m_x, m_z, m_y, m_x},
        {m_origin, m_x, m_z, m_y}, {m_origin + m_y, m_x, m_z, m_y},
    };
    double hits[2];
    int count = 0;
    for (int i = 0; i < 6; ++i)
    {
        if (i >= 2 && count >= 2)
            break;
        const Face& f = faces[i];
        double dn = d & f.n;
        // Skips faces parallel to the line; the negated comparison also catches NaN.
        if (!(std::fabs(dn) >= kZeroLength))
            continue;
        Vector3D fp = f.corner - p;
        double t = (fp & f.n) / dn;
        bool inside = true;
        for (const Vector3D* e : {&f.e1, &f.e2})
        {
            double sq = e->sqlength();
            if (sq < kZeroLength)
            {
                inside = false;
                break;
            }
            // Where the hit lies along this edge, as a fraction: 0 at the corner, 1 at the far
            // end.
            double s = ((*e & d) * t - (*e & fp)) / sq;
            if (!(s >= 0.0 && s <= 1.0))
            {
                inside = false;
                break;
            }
        }
        if (!inside)
            continue;
        // A second face met at the same point (an edge or a corner) is
        // the same hit.
        if (count == 1 && t == hits[0])
            continue;
        if (count < 2)
            hits[count++] = t;
    }
    if (count == 0)
        return false;
    if (count == 1)
        t1 = t2 = hits[0];
    else
    {
        t1 = std::min(hits[0], hits[1]);
        t2 = std::max(hits[0], hits[1]);
    }
    return true;
}

int GBox::intersect(const Vector3D& p, const Vector3D& d, Vector3D& a, Vector3D& b) const
{
    double t1, t2;
    // A return of 0 leaves a and b untouched, and a return of 1 writes only a.
    if (!intersect(p, d, t1, t2) || t2 < 0.0)
        return 0;
    if (t1 >= 0.0)
    {
        a = p + d * t1;
        b = p + d * t2;
        return 2;
    }
    a = p + d * t2;
    return 1;
}

bool GBox::intersect(const Vector3D& p1, const Vector3D& p2, Vector3D* hit) const
{
    Vector3D a, b;
    // The parameter has no upper limit of 1, so hits beyond p2 count too.
    int r = intersect(p1, p2 - p1, a, b);
    if (hit)
        *hit = a;
    return r != 0;
}

bool GBox::intersect_through(const Vector3D& p1, const Vector3D& p2, Vector3D* hits) const
{
    Vector3D a, b;
    int r = intersect(p1, p2 - p1, a, b);
    if (hits)
    {
        hits[0] = a;
        hits[1] = b;
    }
    return r != 0;
}

bool GBox::intersect_in_localCS(const Vector3D& p1, const Vector3D& p2, Vector3D* hit) const
{
    Matrix3D m = to_model_matrix();
    Vector3D h;
    bool r = intersect(m * p1, m * p2, &h);
    if (hit)
        *hit = r ? m.inversed() * h : Vector3D();
    return r;
}

bool GBox::intersect_in_localCS_through(const Vector3D& p1, const Vector3D& p2,
                                        Vector3D* hits) const
{
    Matrix3D m = to_model_matrix();
    Vector3D w1 = m * p1;
    Vector3D a, b;
    int r = intersect(w1, m * p2 - w1, a, b);
    if (hits)
    {
        Matrix3D inv = m.inversed();
        hits[0] = r ? inv * a : Vector3D();
        // Only points really met are mapped back; an unset b sent through the inverse would pick
        // up the frame's shift.
        hits[1] = r == 2 ? inv * b : Vector3D();
    }
    return r != 0;
}

opstream& operator<<(opstream& os, const GBox& b)
{
    os.writeByte(2);
    return os << b.getOrigin() << b.getX() << b.getY() << b.getZ();
}

ipstream& operator>>(ipstream& is, GBox& b)
{
    int version = is.readByte();
    is.check();
    Vector3D o, x, y, z;
    is >> o >> x >> y >> z;
    // The extra byte follows the vectors and must be consumed to leave the stream at the next
    // object.
    if (version == 1)
    {
        is.readByte();
        is.check();
    }
    // Members change only after the reads, so a read that throws leaves b as it was. The vectors
    // go in directly, without the handedness flip of setAll.
    b.m_origin = o;
    b.m_x = x;
    b.m_y = y;
    b.m_z = z;
    return is;
}
