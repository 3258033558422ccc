// Clipping of vertex sets by half-spaces and volumes: a closed convex
// polygon (mode 1) or the corner points of a convex body (mode 0), with a
// new vertex made at every cut.
#pragma once

#include "math/GBox.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"

#include "base/GCollection.h"

#include <vector>

class GClippingHalfSpace;
class GClippingVolume;

/// A vertex of eight components: a position, a second vector and a 2-D
/// coordinate (callers keep normals and texture coordinates there); all
/// are interpolated at cuts.
struct Vertex8D
{
    Vector3D position;
    Vector3D normal;
    Vector2D uv;

    Vertex8D() : normal(1, 0, 0) {}
    Vertex8D(const Vector3D& p, const Vector3D& n, const Vector2D& c)
        : position(p), normal(n), uv(c)
    {
    }
    /// A box vertex with the default second vector and coordinate.
    Vertex8D(const GBox& box, GBox::Vertex v) : position(box.get_vertex(v)), normal(1, 0, 0) {}

    Vertex8D& operator+=(const Vertex8D& v);
    Vertex8D& operator/=(float f);
};

Vertex8D operator+(const Vertex8D& a, const Vertex8D& b);
Vertex8D operator-(const Vertex8D& a, const Vertex8D& b);
Vertex8D operator*(const Vertex8D& a, double f);
Vertex8D operator*(double f, const Vertex8D& a);
Vertex8D operator/(const Vertex8D& a, double f);

class GPolygonFor3DClipping : public GCollection
{
public:
    /// Empty, mode 1 (polygon), room for 10, growing by 10, owning.
    GPolygonFor3DClipping();
    GPolygonFor3DClipping(long capacity, long step, unsigned char owns, unsigned char mode);
    ~GPolygonFor3DClipping() override;

    /// 1: a closed convex polygon in order; 0: the points of a convex body.
    unsigned char mode() const { return m_mode; }
    void set_mode(unsigned char mode) { m_mode = mode; }

    /// The position of a vertex object of this collection.
    virtual Vector3D get_vector(const void* vertex) const;
    /// A new vertex object at a position.
    virtual void* create_vertex_at_pos(const Vector3D& p);
    /// A new vertex between vertices i and j, at i + t (j - i).
    virtual void* create_vertex(long i, long j, double t);

    Vector3D position(long i) const { return get_vector(GCollection::at(i)); }

    void put_box_vertex(const GBox& box, GBox::Vertex v);
    /// Vertices 0 to 7.
    void put_box(const GBox& box);
    /// The four vertices of one face, in order round the face.
    void put_box_face(const GBox& box, int face);

    long next_vertex_index(long i) const { return (i + 1) % getCount(); }

    /// The average position (also kept as the cached centre).
    Vector3D massCenter();
    const Vector3D& cachedMassCenter() const { return m_massCenter; }
    /// The angle of vertex k round the cached centre, from vertex 0, on the
    /// side of vertex 1; 0 to 2 pi.
    float angleAt(int k) const;
    /// Orders a polygon of more than 3 vertices by angleAt (mode 1 only).
    void sort();

    long clipByHalfSpace(const GClippingHalfSpace& h);
    long clipByHalfSpaceAs2D(const GClippingHalfSpace& h);
    long clipByHalfSpaceAs3D(const GClippingHalfSpace& h);
    long clipByHalfSpaceAsPolygon(const GClippingHalfSpace& h);
    /// By every half-space, first to last, then sort(); the count left.
    long clipByVolume(const GClippingVolume& v);
    /// As a polygon, last half-space to first; the count left.
    long clipByVolumeAsPolygon(const GClippingVolume& v);

protected:
    void freeItem(void* item) override;

private:
    /// Replaces the vertex list, releasing the old vertices not kept.
    void replaceVertices(void* const* items, long count, const char* kept);

    unsigned char m_mode;
    Vector3D m_massCenter;
};

class Vertex8DCollection : public GPolygonFor3DClipping
{
public:
    Vertex8DCollection();
    /// The eight box vertices, mode 0.
    explicit Vertex8DCollection(const GBox& b);
    /// The four vertices of one face, mode 1.
    Vertex8DCollection(const GBox& b, int face);
    Vertex8DCollection(Vector3D* positions, Vector3D* seconds, Vector2D* coords, int count,
                       unsigned char mode);
    Vertex8DCollection(long capacity, long step, unsigned char owns, unsigned char mode);
    ~Vertex8DCollection() override;

    Vertex8D* at(long i) const { return static_cast<Vertex8D*>(GCollection::at(i)); }
    /// Appends; the collection takes the vertex over.
    void insert(Vertex8D* v);
    /// The average of all eight components.
    Vertex8D massCenter();

    Vector3D get_vector(const void* vertex) const override;
    void* create_vertex_at_pos(const Vector3D& p) override;
    void* create_vertex(long i, long j, double t) override;

protected:
    void freeItem(void* item) override;
};
