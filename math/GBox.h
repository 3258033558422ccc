// Boxes: GBasicBox, the axis-aligned box of two corners (bounds of objects
// and points), and GBox, the parallelepiped of an origin corner and three
// edge vectors that moves with its object.
#pragma once

#include "math/Matrix3D.h"
#include "math/Vector3D.h"

#include <iosfwd>

class opstream;
class ipstream;

class GBasicBox
{
public:
    /// The inverted empty box, ready for add_point.
    GBasicBox();
    GBasicBox(const Vector3D& origin, const Vector3D& opposite)
        : m_origin(origin), m_opposite(opposite)
    {
    }

    const Vector3D& origin() const { return m_origin; }
    void origin(const Vector3D& v) { m_origin = v; }
    const Vector3D& opposite() const { return m_opposite; }
    void opposite(const Vector3D& v) { m_opposite = v; }
    Vector3D size() const { return m_opposite - m_origin; }
    /// opposite = origin + s.
    void size(const Vector3D& s) { m_opposite = m_origin + s; }
    Vector3D center() const { return (m_origin + m_opposite) / 2; }
    /// Moves the box so that its centre is c.
    void center(const Vector3D& c);

    /// opposite = origin.
    void Empty() { m_opposite = m_origin; }
    /// Empty, or flat on some axis.
    bool isEmpty() const;
    /// Both ends included.
    bool contains(const Vector3D& p) const;
    /// Widens the box by d on every side.
    void grow(const Vector3D& d);
    void add_point(const Vector3D& p);

    GBasicBox& operator+=(const Vector3D& v);
    GBasicBox& operator-=(const Vector3D& v);
    GBasicBox& operator*=(double f);
    GBasicBox& operator/=(double f);
    /// Component by component.
    GBasicBox& operator*=(const Vector3D& s);
    GBasicBox operator+(const Vector3D& v) const { return GBasicBox(*this) += v; }
    GBasicBox operator-(const Vector3D& v) const { return GBasicBox(*this) -= v; }
    GBasicBox operator*(double f) const { return GBasicBox(*this) *= f; }
    GBasicBox operator/(double f) const { return GBasicBox(*this) /= f; }
    GBasicBox operator*(const Vector3D& s) const { return GBasicBox(*this) *= s; }

    /// Union; an empty box takes the other, an empty other changes nothing.
    GBasicBox& operator|=(const GBasicBox& b);
    GBasicBox operator|(const GBasicBox& b) const { return GBasicBox(*this) |= b; }
    /// Intersection; the result may be empty.
    GBasicBox& operator&=(const GBasicBox& b);
    GBasicBox operator&(const GBasicBox& b) const { return GBasicBox(*this) &= b; }

private:
    Vector3D m_origin;
    Vector3D m_opposite;
};

opstream& operator<<(opstream& os, const GBasicBox& b);
ipstream& operator>>(ipstream& is, GBasicBox& b);
std::ostream& operator<<(std::ostream& os, const GBasicBox& b);

class GBox
{
public:
    /// Vertex numbers: 0 = O, 1 = O + X, 2 = O + X + Y, 3 = O + Y, and
    /// 4 to 7 the same plus Z.
    enum Vertex
    {
        V0 = 0,
        V1,
        V2,
        V3,
        V4,
        V5,
        V6,
        V7
    };

    /// The unit cube.
    GBox();
    GBox(const Vector3D& origin, const Vector3D& x, const Vector3D& y, const Vector3D& z);
    explicit GBox(const GBasicBox& b);
    GBox(const GBox&) = default;
    GBox& operator=(const GBox&) = default;
    virtual ~GBox();

    const Vector3D& getOrigin() const { return m_origin; }
    const Vector3D& getX() const { return m_x; }
    const Vector3D& getY() const { return m_y; }
    const Vector3D& getZ() const { return m_z; }
    double getXlen() const { return m_x.length(); }
    double getYlen() const { return m_y.length(); }
    double getZlen() const { return m_z.length(); }

    /// Stores the box, flipping Z (and moving O to O + Z) when the edges
    /// are left-handed.
    virtual void setAll(const Vector3D& origin, const Vector3D& x, const Vector3D& y,
                        const Vector3D& z);
    void setOrigin(const Vector3D& origin) { setAll(origin, m_x, m_y, m_z); }
    void setToUnit();
    void setCenter(const Vector3D& c) { setOrigin(c - (m_x + m_y + m_z) / 2); }
    Vector3D getCenter() const { return m_origin + (m_x + m_y + m_z) / 2; }

    Vector3D get_vertex(Vertex v) const;
    Vector3D get_vertex(int v) const { return get_vertex(Vertex(v)); }
    /// The vertex in the box's own frame (edge lengths along the axes).
    Vector3D get_local_vertex(Vertex v) const;
    /// Edge i (0 to 11) as its two vertices; other numbers change nothing.
    void edge(int i, Vector3D& from, Vector3D& to) const;
    GBasicBox bounds() const;

    /// Lengthens each edge along itself by the matching component of d.
    virtual void grow(const Vector3D& d);
    /// Transforms the box as four points (may throw VectorInFocus3D_Exception).
    virtual void modify(const Matrix3D& m);
    void rotate(const Vector3D& axis, double angle);
    void rotate(const Vector3D& point, const Vector3D& axis, double angle);
    /// Point and axis given in the box's own frame.
    void rotate_in_localCS(Vector3D point, Vector3D axis, double angle);

    /// The rigid frame from the box's coordinates (x along X, z along Z,
    /// unscaled) to world coordinates.
    virtual Matrix3D to_model_matrix() const;
    Matrix3D to_world_matrix() const { return to_model_matrix(); }
    virtual Matrix3D to_local_matrix() const;
    /// From this box's frame into the other's.
    Matrix3D to_box_matrix(const GBox& other) const;

    /// Faces included.
    bool contains(const Vector3D& p) const;

    /// The line P + t D against the faces: true when a face is hit, t1 <= t2
    /// the parameters (equal when only one point is met).
    bool intersect(const Vector3D& p, const Vector3D& d, double& t1, double& t2) const;
    /// 0: missed or behind P; 2: entry a and exit b; 1: P inside, a = exit.
    int intersect(const Vector3D& p, const Vector3D& d, Vector3D& a, Vector3D& b) const;
    /// The ray from p1 through p2; hit receives the first point met.
    bool intersect(const Vector3D& p1, const Vector3D& p2, Vector3D* hit = nullptr) const;
    /// The same, with both points in hits[0] and hits[1].
    bool intersect_through(const Vector3D& p1, const Vector3D& p2, Vector3D* hits) const;
    /// The same with points in the box's own frame.
    bool intersect_in_localCS(const Vector3D& p1, const Vector3D& p2,
                              Vector3D* hit = nullptr) const;
    bool intersect_in_localCS_through(const Vector3D& p1, const Vector3D& p2, Vector3D* hits) const;

    friend ipstream& operator>>(ipstream& is, GBox& b);

private:
    Vector3D m_origin;
    Vector3D m_x;
    Vector3D m_y;
    Vector3D m_z;
};

opstream& operator<<(opstream& os, const GBox& b);
/// Versions 0 to 2; version 1 carries one more byte.
ipstream& operator>>(ipstream& is, GBox& b);
/// The origin and the three edges, as failed test comparisons show them.
std::ostream& operator<<(std::ostream& os, const GBox& b);
