/*
 * Implements the surface values carried by polygon vertices, the polygons that own such vertices,
 * and an owning array of those polygons. Vertices are copied with assign and blended with the
 * arithmetic operators, which is how create_vertex makes a point on an edge. Each polygon recycles
 * a few plain vertices: freeItem parks them in m_spare and newVertex hands them out again, reset.
 * Both containers call shut_down in their own destructors so that their freeItem overrides still
 * apply.
 */
#include "render/SurfaceParameters.h"

#include "render/RendModule.h"

#include "base/AddressPoison.h"

#include <typeinfo>

G_IMPLEMENT_META(SurfaceLocalParameters, GRTTIObject, &g_hRendModule)

// --- SurfaceLocalParameters ------------------------------------------------------------

SurfaceLocalParameters::~SurfaceLocalParameters() = default;

// Copies vertex i whole, then moves the blended fields the fraction t towards vertex j: depths 2
// and 6 at t 0.25 give 3. Pixel coordinates, coverage, mask and ids stay those of i, as does the
// normal unless with_normal is set. The target must not be vertex j itself, since assign would
// overwrite it before the differences are taken.
void SurfaceLocalParameters::interpolate_for_Phong(const GRenderablePolygon& poly, float t, int i,
                                                   int j, bool with_normal)
{
    const SurfaceLocalParameters& a = *poly.at(i);
    const SurfaceLocalParameters& b = *poly.at(j);
    assign(a);
    output.opacity += t * (b.output.opacity - a.output.opacity);
    output.color += (b.output.color - a.output.color) * t;
    u += t * (b.u - a.u);
    v += t * (b.v - a.v);
    output.depth += t * (b.output.depth - a.output.depth);
    position += (b.position - a.position) * t;
    dPdu += (b.dPdu - a.dPdu) * t;
    dPdv += (b.dPdv - a.dPdv) * t;
    if (with_normal)
        normal += (b.normal - a.normal) * t;
}

// Polygon copies, assign_triangle and both interpolations rely on this list, so a field left out
// of it does not travel with a vertex.
void SurfaceLocalParameters::assign(const SurfaceLocalParameters& s)
{
    output.opacity = s.output.opacity;
    output.color = s.output.color;
    output.x = s.output.x;
    output.y = s.output.y;
    output.depth = s.output.depth;
    output.coverage = s.output.coverage;
    output.surface_id = s.output.surface_id;
    output.mask = s.output.mask;
    output.element_kind = s.output.element_kind;
    u = s.u;
    v = s.v;
    position = s.position;
    normal = s.normal;
    dPdu = s.dPdu;
    dPdv = s.dPdv;
}

// The four operators act on the same set of fields, those that can be interpolated. Pixel
// coordinates, coverage, mask, surface id and element kind are left as they are in the target.
SurfaceLocalParameters& SurfaceLocalParameters::operator+=(const SurfaceLocalParameters& s)
{
    position += s.position;
    normal += s.normal;
    u += s.u;
    v += s.v;
    dPdu += s.dPdu;
    dPdv += s.dPdv;
    output.depth += s.output.depth;
    output.color += s.output.color;
    output.opacity += s.output.opacity;
    return *this;
}

SurfaceLocalParameters& SurfaceLocalParameters::operator-=(const SurfaceLocalParameters& s)
{
    position -= s.position;
    normal -= s.normal;
    u -= s.u;
    v -= s.v;
    dPdu -= s.dPdu;
    dPdv -= s.dPdv;
    output.depth -= s.output.depth;
    output.color -= s.output.color;
    output.opacity -= s.output.opacity;
    return *this;
}

SurfaceLocalParameters& SurfaceLocalParameters::operator*=(float f)
{
    position *= f;
    normal *= f;
    u *= f;
    v *= f;
    dPdu *= f;
    dPdv *= f;
    output.depth *= f;
    output.color *= f;
    output.opacity *= f;
    return *this;
}

SurfaceLocalParameters& SurfaceLocalParameters::operator/=(float f)
{
    position /= f;
    normal /= f;
    u /= f;
    v /= f;
    dPdu /= f;
    dPdv /= f;
    output.depth /= f;
    output.color /= f;
    output.opacity /= f;
    return *this;
}

// --- GRenderablePolygon ----------------------------------------------------------------

GRenderablePolygon::GRenderablePolygon(long count, const GMetaClass* vertex_class)
    : GPolygonFor3DClipping(count > 0 ? count : 4, 4, true, 1),
      m_vertexClass(vertex_class ? vertex_class : &SurfaceLocalParameters::gMetaClass_)
{
    // Creates the vertices, which needs m_vertexClass already set. A negative count gives an empty
    // polygon.
    setCount(count);
}

GRenderablePolygon::GRenderablePolygon(const GRenderablePolygon& other)
    : GPolygonFor3DClipping(other.getCount() > 0 ? other.getCount() : 4, 4, true, other.mode()),
      m_vertexClass(other.m_vertexClass)
{
    *this = other;
}

GRenderablePolygon& GRenderablePolygon::operator=(const GRenderablePolygon& other)
{
    if (&other == this)
        return *this;
    // Vertices made for another class cannot be reused, so they are dropped first. With the same
    // class the existing ones stay and are overwritten below.
    if (other.m_vertexClass != m_vertexClass)
        free_all();
    m_vertexClass = other.m_vertexClass;
    setCount(other.getCount());
    for (long i = 0; i < getCount(); ++i)
        at(i)->assign(*other.at(i));
    return *this;
}

namespace
{
/// The most dropped vertices a polygon keeps: a triangle's and its cuts'.
constexpr size_t kSpareVertices = 8;
} // namespace

GRenderablePolygon::~GRenderablePolygon()
{
    // Vertices go through this class's freeItem.
    shut_down();
    // Comes after shut_down, which can itself add vertices to m_spare. The poisoning is lifted
    // first because the destructor touches the memory.
    for (SurfaceLocalParameters* vertex : m_spare)
    {
        MRV_UNPOISON(vertex, sizeof(SurfaceLocalParameters));
        delete vertex;
    }
}

// Does not return null: a spare is used first if the class is the plain one, then the class's own
// builder, and a plain vertex if the builder yields something else.
SurfaceLocalParameters* GRenderablePolygon::newVertex() const
{
    if (m_vertexClass == &SurfaceLocalParameters::gMetaClass_ && !m_spare.empty())
    {
        SurfaceLocalParameters* vertex = m_spare.back();
        m_spare.pop_back();
        // Must precede the reset, which writes to the vertex. The reset clears values left from
        // its earlier use.
        MRV_UNPOISON(vertex, sizeof(SurfaceLocalParameters));
        *vertex = SurfaceLocalParameters();
        return vertex;
    }
    if (m_vertexClass != &SurfaceLocalParameters::gMetaClass_)
    {
        GRTTIObject* object = m_vertexClass->buildObject();
        if (SurfaceLocalParameters* vertex = g_cast<SurfaceLocalParameters>(object))
            return vertex;
        delete object;
    }
    return new SurfaceLocalParameters;
}

// Shrinks from the end and grows with fresh vertices; those that remain keep their values. Going
// from 5 to 3 leaves the first three untouched.
void GRenderablePolygon::setCount(long n)
{
    if (n < 0)
        n = 0;
    while (getCount() > n)
        at_free(getCount() - 1);
    if (getLimit() < n)
        setLimit(n);
    while (getCount() < n)
        GCollection::v_at_insert(getCount(), newVertex());
}

void GRenderablePolygon::assign_triangle(const SurfaceLocalParameters& a,
                                         const SurfaceLocalParameters& b,
                                         const SurfaceLocalParameters& c)
{
    setCount(3);
    at(0)->assign(a);
    at(1)->assign(b);
    at(2)->assign(c);
}

Vector3D GRenderablePolygon::get_vector(const void* vertex) const
{
    return static_cast<const SurfaceLocalParameters*>(vertex)->position;
}

void* GRenderablePolygon::create_vertex_at_pos(const Vector3D& p)
{
    SurfaceLocalParameters* vertex = newVertex();
    vertex->position = p;
    return vertex;
}

void* GRenderablePolygon::create_vertex(long i, long j, double t)
{
    SurfaceLocalParameters* vertex = newVertex();
    const SurfaceLocalParameters& a = *at(i);
    vertex->assign(*at(j));
    *vertex -= a;
    *vertex *= float(t);
    *vertex += a;
    // The position in full precision: a cut far from the origin must land
    // on the cutting plane.
    vertex->position = a.position + (at(j)->position - a.position) * t;
    return vertex;
}

void GRenderablePolygon::freeItem(void* item)
{
    auto* vertex = static_cast<SurfaceLocalParameters*>(item);
    // The exact type is tested because newVertex hands spares out as plain vertices. Subclass
    // objects, and any beyond the limit, are deleted.
    if (vertex && m_spare.size() < kSpareVertices &&
        typeid(*vertex) == typeid(SurfaceLocalParameters))
    {
        if (m_spare.empty())
            m_spare.reserve(kSpareVertices);
        m_spare.push_back(vertex);
        // Poisoned after it is stored; newVertex or the destructor lifts this before touching the
        // vertex again.
        MRV_POISON(vertex, sizeof(SurfaceLocalParameters));
        return;
    }
    delete vertex;
}

// --- GRenderablePolygonArray -----------------------------------------------------------

// Room is made at the first polygon: most subdivisions give none.
GRenderablePolygonArray::GRenderablePolygonArray() : GCollection(0, 4, true) {}

GRenderablePolygonArray::GRenderablePolygonArray(const GRenderablePolygonArray& other)
    : GCollection(other.getCount() > 0 ? other.getCount() : 4, 4, true)
{
    // Copies deeply, and keeps null entries as null so that indexes match those of the source.
    for (long i = 0; i < other.getCount(); ++i)
        append(other.at(i) ? new GRenderablePolygon(*other.at(i)) : nullptr);
}

GRenderablePolygonArray& GRenderablePolygonArray::operator=(const GRenderablePolygonArray& other)
{
    // Without this test, free_all would empty the source before it is copied.
    if (&other == this)
        return *this;
    free_all();
    for (long i = 0; i < other.getCount(); ++i)
        append(other.at(i) ? new GRenderablePolygon(*other.at(i)) : nullptr);
    return *this;
}

GRenderablePolygonArray::~GRenderablePolygonArray()
{
    shut_down();
}

void GRenderablePolygonArray::freeItem(void* item)
{
    delete static_cast<GRenderablePolygon*>(item);
}
