/*
 * Cuts a set of vertices down to the part inside half-spaces, making a new vertex at each
 * crossing. The vertices sit in the collection as untyped pointers; the virtual get_vector,
 * create_vertex_at_pos, create_vertex and freeItem know their real type, so the same cutting code
 * serves bare positions and eight-component vertices. A clip marks the old vertices as inside or
 * outside, builds the new list while the old one can still be read by index, and hands it to
 * replaceVertices, which swaps the lists and frees what was dropped. Polygon cuts need the
 * vertices in order round the outline, which sort() makes from angles round the cached centre.
 */
#include "math/PolygonClipping.h"

#include "math/GClippingVolume.h"
#include "math/GeometryInternal.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

using namespace mrv_geometry;

// --- Vertex8D ---------------------------------------------------------------------

Vertex8D& Vertex8D::operator+=(const Vertex8D& v)
{
    position += v.position;
    normal += v.normal;
    uv += v.uv;
    return *this;
}

Vertex8D& Vertex8D::operator/=(float f)
{
    position /= f;
    normal /= f;
    uv /= f;
    return *this;
}

Vertex8D operator+(const Vertex8D& a, const Vertex8D& b)
{
    return Vertex8D(a.position + b.position, a.normal + b.normal, a.uv + b.uv);
}

Vertex8D operator-(const Vertex8D& a, const Vertex8D& b)
{
    return Vertex8D(a.position - b.position, a.normal - b.normal, a.uv - b.uv);
}

Vertex8D operator*(const Vertex8D& a, double f)
{
    return Vertex8D(a.position * f, a.normal * f, a.uv * f);
}

Vertex8D operator*(double f, const Vertex8D& a)
{
    return a * f;
}

Vertex8D operator/(const Vertex8D& a, double f)
{
    return Vertex8D(a.position / f, a.normal / f, a.uv / f);
}

// --- GPolygonFor3DClipping -----------------------------------------------------------

GPolygonFor3DClipping::GPolygonFor3DClipping() : GCollection(10, 10, true), m_mode(1) {}

GPolygonFor3DClipping::GPolygonFor3DClipping(long capacity, long step, unsigned char owns,
                                             unsigned char mode)
    : GCollection(capacity, step, owns != 0), m_mode(mode)
{
}

GPolygonFor3DClipping::~GPolygonFor3DClipping()
{
    // The collection releases its items through freeItem, which must run
    // while this class is still whole.
    shut_down();
}

// This cast, create_vertex_at_pos, create_vertex and freeItem must agree on the type of the items,
// so a subclass that stores another type has to override all of them.
Vector3D GPolygonFor3DClipping::get_vector(const void* vertex) const
{
    return *static_cast<const Vector3D*>(vertex);
}

void* GPolygonFor3DClipping::create_vertex_at_pos(const Vector3D& p)
{
    return new Vector3D(p);
}

// The new vertex is returned, not inserted, so the indices i and j of the current list stay valid
// while a clip is running. With a.x = 2, b.x = 10 and t = 0.25 the new x is 4.
void* GPolygonFor3DClipping::create_vertex(long i, long j, double t)
{
    Vector3D a = position(i), b = position(j);
    return create_vertex_at_pos(a + (b - a) * t);
}

void GPolygonFor3DClipping::freeItem(void* item)
{
    delete static_cast<Vector3D*>(item);
}

void GPolygonFor3DClipping::put_box_vertex(const GBox& box, GBox::Vertex v)
{
    GCollection::insert(create_vertex_at_pos(box.get_vertex(v)));
}

void GPolygonFor3DClipping::put_box(const GBox& box)
{
    for (int v = 0; v < 8; ++v)
        put_box_vertex(box, GBox::Vertex(v));
}

// Appends to what the collection already holds. A face number outside 0 to 5 is taken as face 0.
void GPolygonFor3DClipping::put_box_face(const GBox& box, int face)
{
    static const int kFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {4, 5, 1, 0},
                                     {6, 7, 3, 2}, {5, 6, 2, 1}, {4, 7, 3, 0}};
    const int* f = kFaces[(face >= 0 && face < 6) ? face : 0];
    for (int k = 0; k < 4; ++k)
        put_box_vertex(box, GBox::Vertex(f[k]));
}

Vector3D GPolygonFor3DClipping::massCenter()
{
    long n = getCount();
    Vector3D c;
    for (long i = 0; i < n; ++i)
        c += position(i);
    if (n > 0)
        c /= double(n);
    // angleAt measures round this stored centre, so it has to be refreshed after the vertices
    // change and before angles are read.
    m_massCenter = c;
    return c;
}

// Needs at least two vertices and a current cached centre. The plain angle runs only from 0 to pi,
// so the cross products tell which side of u0 the vertex is on. For a square with corners 0 to 3
// in order, corner 1 gives pi/2, while corner 3 also measures pi/2 but has the opposite cross
// product and becomes 3 pi/2.
float GPolygonFor3DClipping::angleAt(int k) const
{
    Vector3D u0 = position(0) - m_massCenter;
    Vector3D u1 = position(1) - m_massCenter;
    Vector3D uk = position(k) - m_massCenter;
    double a = u0 ^ uk;
    // At 0 or pi the vectors are parallel and their cross product has no direction to compare, so
    // these angles are returned before the side test.
    if (a == 0.0 || a == kPi)
        return float(a);
    if (((u0 * uk) ^ (u0 * u1)) > 0.1)
        return float(2 * kPi - a);
    return float(a);
}

void GPolygonFor3DClipping::sort()
{
    long n = getCount();
    // Three vertices form the same outline in whatever order they stand, so sorting starts at
    // four.
    if (m_mode != 1 || n <= 3)
        return;
    massCenter();
    // Every angle is taken against the vertices 0 and 1 as they stand
    // before any moves.
    std::vector<float> angle(static_cast<size_t>(n));
    std::vector<void*> items(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i)
    {
        angle[size_t(i)] = angleAt(int(i));
        items[size_t(i)] = GCollection::at(i);
    }
    std::vector<long> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0L);
    std::stable_sort(order.begin(), order.end(),
                     [&angle](long a, long b) { return angle[size_t(a)] < angle[size_t(b)]; });
    std::vector<void*> sorted(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i)
        sorted[size_t(i)] = items[size_t(order[size_t(i)])];
    // Every vertex is flagged as kept, because only the order changes and nothing may be freed.
    replaceVertices(sorted.data(), n, std::vector<char>(size_t(n), 1).data());
}

long GPolygonFor3DClipping::clipByHalfSpace(const GClippingHalfSpace& h)
{
    return m_mode == 1 ? clipByHalfSpaceAs2D(h) : clipByHalfSpaceAs3D(h);
}

// Sorts first because the polygon cut takes each vertex and its successor in the list for an edge
// of the outline.
long GPolygonFor3DClipping::clipByHalfSpaceAs2D(const GClippingHalfSpace& h)
{
    if (getCount() > 3)
        sort();
    return clipByHalfSpaceAsPolygon(h);
}

namespace
{
/// `n` values, on the stack when they are few (a clipped polygon's corners
/// mostly are), else on the heap.
template <class T> class Scratch
{
public:
    // Up to 32 values stay in the object. For a polygon of 17 corners the flags fit there, while
    // the result list of 34 pointers goes to the heap.
    Scratch(size_t n, T value)
    {
        if (n > kFew)
        {
            m_more.assign(n, value);
            m_data = m_more.data();
        }
        else
            std::fill_n(m_few, n, value);
    }
    // m_data may point into the object's own array, so a member-wise copy would point into the
    // object it was copied from.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    T& operator[](size_t i) { return m_data[i]; }
    T* data() { return m_data; }

private:
    static constexpr size_t kFew = 32;
    T m_few[kFew];
    std::vector<T> m_more;
    T* m_data = m_few;
};

/// The crossing parameter of the segment a -> b with the plane of h.
double Crossing(const GClippingHalfSpace& h, const Vector3D& a, const Vector3D& b)
{
    // The ends are copied so that clip_segment works on these and not on the caller's points.
    Vector3D ca(a), cb(b);
    double t = 0.0;
    h.clip_segment(ca, cb, t);
    return t;
}
} // namespace

// Walks the edges and emits what each adds at its far end. With corners 0 and 1 of a square inside
// and 2 and 3 outside, edge 0-1 gives 1, edge 1-2 a cut, edge 2-3 nothing, and edge 3-0 a cut and
// then 0. The list becomes 1, cut, cut, 0, still in order, and the old corners 2 and 3 are freed.
long GPolygonFor3DClipping::clipByHalfSpaceAsPolygon(const GClippingHalfSpace& h)
{
    long n = getCount();
    if (n == 0)
        return 0;
    Scratch<char> inside(size_t(n), 0);
    long in = 0;
    for (long i = 0; i < n; ++i)
    {
        inside[size_t(i)] = h.contains(position(i));
        in += inside[size_t(i)];
    }
    if (in == n)
        return n;
    // Each edge gives at most two vertices.
    Scratch<void*> result(2 * size_t(n), nullptr);
    size_t made = 0;
    Scratch<char> kept(size_t(n), 0);
    // With no vertex inside, the result stays empty, so replaceVertices clears the collection and
    // the count returned is 0.
    if (in > 0)
    {
        for (long i = 0; i < n; ++i)
        {
            long j = next_vertex_index(i);
            bool ii = inside[size_t(i)], ij = inside[size_t(j)];
            if (ii && ij)
            {
                result[made++] = GCollection::at(j);
                kept[size_t(j)] = 1;
            }
            else if (ii || ij)
            {
                // Cut from the end inside, so that an edge two polygons
                // share is cut at one point whichever way each runs along
                // it, and no pixel falls between them.
                const long a = ii ? i : j, b = ii ? j : i;
                // The parameter is measured from a towards b, so create_vertex must get the
                // indices in the same order as Crossing gets the positions.
                result[made++] = create_vertex(a, b, Crossing(h, position(a), position(b)));
                if (ij)
                {
                    result[made++] = GCollection::at(j);
                    kept[size_t(j)] = 1;
                }
            }
        }
    }
    replaceVertices(result.data(), long(made), kept.data());
    return getCount();
}

// The points have no edges to follow, so every inside point is joined to every outside one. All
// these segments lie in the convex body, so the extra crossings fall within the cut section and do
// not enlarge the body. A cube with four corners on each side becomes 4 + 4 * 4 = 20 points.
long GPolygonFor3DClipping::clipByHalfSpaceAs3D(const GClippingHalfSpace& h)
{
    long n = getCount();
    std::vector<long> in, out;
    for (long i = 0; i < n; ++i)
        (h.contains(position(i)) ? in : out).push_back(i);
    if (out.empty())
        return n;
    std::vector<void*> result;
    result.reserve(in.size() * (1 + out.size()));
    std::vector<char> kept(static_cast<size_t>(n), 0);
    for (long i : in)
    {
        result.push_back(GCollection::at(i));
        kept[size_t(i)] = 1;
    }
    for (long i : in)
        for (long j : out)
            result.push_back(create_vertex(i, j, Crossing(h, position(i), position(j))));
    replaceVertices(result.data(), long(result.size()), kept.data());
    return getCount();
}

// kept has one flag for each old vertex, by its old index. A vertex that appears in items must be
// flagged, or an owning collection would free an object it still lists.
void GPolygonFor3DClipping::replaceVertices(void* const* items, long count, const char* kept)
{
    // Take the old vertices out first, so that releasing them cannot touch
    // the new list.
    const long n = getCount();
    Scratch<void*> old(size_t(n), nullptr);
    std::copy_n(GCollection::items(), n, old.data());
    remove_all();
    for (long i = 0; i < count; ++i)
        GCollection::insert(items[i]);
    if (isOwner())
        for (long i = 0; i < n; ++i)
            if (!kept[i])
                freeItem(old[size_t(i)]);
}

// Ends at the first half-space that leaves nothing. The closing sort() has no effect in mode 0.
long GPolygonFor3DClipping::clipByVolume(const GClippingVolume& v)
{
    for (long i = 0; i < v.getCount(); ++i)
        if (clipByHalfSpace(*v.at(i)) == 0)
            return 0;
    sort();
    return getCount();
}

// Does not sort and ignores the mode, so the vertices must already be in order round the polygon;
// each cut preserves that order.
long GPolygonFor3DClipping::clipByVolumeAsPolygon(const GClippingVolume& v)
{
    // A small polygon inside every half-space stays as it is: its positions
    // are read once and tested, and nothing is allocated.
    constexpr long kReadOnce = 8;
    if (const long n = getCount(); n > 0 && n <= kReadOnce)
    {
        Vector3D p[kReadOnce];
        void* const* const vertices = items();
        for (long i = 0; i < n; ++i)
            p[i] = get_vector(vertices[i]);
        bool inside = true;
        void* const* const halves = v.items();
        for (long k = 0; inside && k < v.getCount(); ++k)
        {
            const GClippingHalfSpace& h = *static_cast<const GClippingHalfSpace*>(halves[k]);
            for (long i = 0; i < n; ++i)
                inside = inside && h.contains(p[i]);
        }
        if (inside)
            return n;
    }
    for (long i = v.getCount() - 1; i >= 0; --i)
        if (clipByHalfSpaceAsPolygon(*v.at(i)) == 0)
            return 0;
    return getCount();
}

// --- Vertex8DCollection --------------------------------------------------------------

Vertex8DCollection::Vertex8DCollection() = default;

Vertex8DCollection::Vertex8DCollection(const GBox& b) : GPolygonFor3DClipping(8, 10, 1, 0)
{
    // The base part is complete by now, so the virtual create_vertex_at_pos called inside makes
    // Vertex8D objects and not bare positions.
    put_box(b);
}

Vertex8DCollection::Vertex8DCollection(const GBox& b, int face) : GPolygonFor3DClipping(4, 10, 1, 1)
{
    put_box_face(b, face);
}

// Copies count entries from each of the three arrays. A count of 0 or less gives an empty
// collection with room for 10.
Vertex8DCollection::Vertex8DCollection(Vector3D* positions, Vector3D* seconds, Vector2D* coords,
                                       int count, unsigned char mode)
    : GPolygonFor3DClipping(count > 0 ? count : 10, 10, 1, mode)
{
    for (int i = 0; i < count; ++i)
        insert(new Vertex8D(positions[i], seconds[i], coords[i]));
}

Vertex8DCollection::Vertex8DCollection(long capacity, long step, unsigned char owns,
                                       unsigned char mode)
    : GPolygonFor3DClipping(capacity, step, owns, mode)
{
}

Vertex8DCollection::~Vertex8DCollection()
{
    // Must happen here: in the base destructor freeItem would resolve to the base version, which
    // deletes the items as Vector3D.
    shut_down();
}

void Vertex8DCollection::insert(Vertex8D* v)
{
    GCollection::insert(v);
}

Vertex8D Vertex8DCollection::massCenter()
{
    long n = getCount();
    // Starts from explicit zeros because a default Vertex8D has the normal (1, 0, 0), which would
    // be added to the sum. Two normals (0, 0, 1) would then average to (0.5, 0, 1).
    Vertex8D sum{Vector3D(), Vector3D(), Vector2D()};
    if (n == 0)
    {
        GPolygonFor3DClipping::massCenter();
        return Vertex8D();
    }
    for (long i = 0; i < n; ++i)
        sum += *at(i);
    Vertex8D c = sum / double(n);
    // The base version is called for its side effect, the cached centre that angleAt uses.
    GPolygonFor3DClipping::massCenter();
    return c;
}

Vector3D Vertex8DCollection::get_vector(const void* vertex) const
{
    return static_cast<const Vertex8D*>(vertex)->position;
}

void* Vertex8DCollection::create_vertex_at_pos(const Vector3D& p)
{
    Vertex8D* v = new Vertex8D;
    v->position = p;
    return v;
}

// Interpolates the normal without bringing it back to unit length: halfway between (1, 0, 0) and
// (0, 1, 0) it is (0.5, 0.5, 0).
void* Vertex8DCollection::create_vertex(long i, long j, double t)
{
    const Vertex8D& a = *at(i);
    const Vertex8D& b = *at(j);
    return new Vertex8D(a + (b - a) * t);
}

void Vertex8DCollection::freeItem(void* item)
{
    delete static_cast<Vertex8D*>(item);
}
