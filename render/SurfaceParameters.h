// Surface samples and renderable polygons: the unit of work between
// geometry, shaders and output sinks. Geometry fills the vertices of a
// polygon; the rasteriser interpolates samples over the covered pixels; the
// evaluator (shader) writes colour and opacity; the output part goes to the
// renderer's output sink.
#pragma once

#include "math/PolygonClipping.h"
#include "math/Vector3D.h"

#include "base/GCollection.h"
#include "base/GRTTIObject.h"
#include "image/Colors.h"

class ABV_C;
class GMetaClass;

/// What a shaded sample hands to an output sink.
struct SurfaceOutputParameters
{
    float opacity = 1.0f;
    GFColor color;
    /// The pixel, relative to the renderer's raster.
    long x = 0;
    long y = 0;
    float depth = 0.0f;
    /// Depth range of the covered part of the pixel; empty (min > max)
    /// when the sample has none.
    float min_depth = 3.4028235e38f;
    float max_depth = -3.4028235e38f;
    /// Covered fraction of the pixel.
    float coverage = 1.0f;
    /// Surface identifier; negative on a face seen from behind.
    long surface_id = 0;
    /// Sub-pixel coverage bits, one byte per sub-row (sub-row 0 lowest).
    unsigned long mask = 0;
    /// A-buffer element kind: 0 plain, positive cover, negative grass root.
    long element_kind = 0;
    /// A ready-made A-buffer element to store instead of making one. The
    /// sink it is handed to always takes it over: it stores it (or a clone,
    /// giving the original back to its pool), or gives it back to its pool
    /// when it cannot store it. The caller never touches it again.
    ABV_C* element = nullptr;

    bool isAbsolutelyOpaque() const { return opacity >= 1.0f; }
    bool isAbsolutelyTransparent() const { return !(opacity > 0.0f); }
};

class GRenderablePolygon;

/// One surface sample: its output part, then the geometry shaders read.
/// Subclasses add fields; they extend assign and the arithmetic operators.
class SurfaceLocalParameters : public GRTTIObject
{
public:
    SurfaceOutputParameters output;
    /// Unit vector from the sample toward the eye.
    Vector3D eye_direction;
    /// Position in the renderer's local coordinate system.
    Vector3D position;
    /// Shading normal.
    Vector3D normal;
    /// Normal of the polygon's plane (filled by the rasteriser).
    Vector3D geometric_normal;
    float u = 0.0f;
    float v = 0.0f;
    /// Texture tangents dP/du and dP/dv.
    Vector3D dPdu;
    Vector3D dPdv;

    SurfaceLocalParameters() = default;
    /// Every field.
    SurfaceLocalParameters(const SurfaceLocalParameters&) = default;
    SurfaceLocalParameters& operator=(const SurfaceLocalParameters&) = default;
    ~SurfaceLocalParameters() override;

    /// assign(vertex i), then t (vertex j - vertex i) added to opacity,
    /// colour, u, v, depth, position and the tangents (and the normal when
    /// with_normal). Pixel x and y are not interpolated.
    virtual void interpolate_for_Phong(const GRenderablePolygon& poly, float t, int i, int j,
                                       bool with_normal);
    /// Copies the shading state: opacity, colour, pixel, depth, coverage,
    /// surface id, mask, element kind, u, v, position, normal, tangents. Not
    /// the depth range, the element, the eye direction or the geometric
    /// normal.
    virtual void assign(const SurfaceLocalParameters& s);
    /// Component-wise on the interpolated set: position, normal, u, v,
    /// tangents, depth, colour, opacity.
    virtual SurfaceLocalParameters& operator+=(const SurfaceLocalParameters& s);
    virtual SurfaceLocalParameters& operator-=(const SurfaceLocalParameters& s);
    virtual SurfaceLocalParameters& operator*=(float f);
    virtual SurfaceLocalParameters& operator/=(float f);

    G_DECLARE_META()
};

/// A polygon whose vertices are owned samples of one class (by default
/// SurfaceLocalParameters). The clipping code makes new vertices through
/// the vertex class.
class GRenderablePolygon : public GPolygonFor3DClipping
{
public:
    /// `vertex_class` null means SurfaceLocalParameters; `count` default
    /// vertices are made.
    explicit GRenderablePolygon(long count = 0, const GMetaClass* vertex_class = nullptr);
    GRenderablePolygon(const GRenderablePolygon& other);
    /// Takes the other's vertex class (rebuilding every vertex when it
    /// differs) and count, then assigns each vertex.
    GRenderablePolygon& operator=(const GRenderablePolygon& other);
    ~GRenderablePolygon() override;

    /// Removes vertices from the end, or appends new ones, until n remain.
    void setCount(long n);
    /// Becomes the triangle of the three samples: three vertices again,
    /// whatever clipping (which works in place) left of the last polygon.
    void assign_triangle(const SurfaceLocalParameters& a, const SurfaceLocalParameters& b,
                         const SurfaceLocalParameters& c);
    SurfaceLocalParameters* at(long i) const
    {
        return static_cast<SurfaceLocalParameters*>(GCollection::at(i));
    }
    SurfaceLocalParameters* operator[](long i) const { return at(i); }
    const GMetaClass* getVertexClass() const { return m_vertexClass; }
    /// A new default vertex of the polygon's vertex class (not inserted).
    SurfaceLocalParameters* newVertex() const;

    /// The vertex position.
    Vector3D get_vector(const void* vertex) const override;
    /// A new vertex (not inserted) at p, everything else default.
    void* create_vertex_at_pos(const Vector3D& p) override;
    /// A new vertex (not inserted): vertex i + t (vertex j - vertex i) on
    /// the interpolated set, the rest from vertex j.
    void* create_vertex(long i, long j, double t) override;

protected:
    /// Keeps a few plain vertices for the next ones (a clip drops and makes
    /// vertices at every cut); deletes the rest.
    void freeItem(void* item) override;

private:
    const GMetaClass* m_vertexClass;
    /// Dropped plain vertices, marked not to be touched until reused.
    mutable std::vector<SurfaceLocalParameters*> m_spare;
};

/// An owning list of polygons: the result of subdividing a polygon.
class GRenderablePolygonArray : public GCollection
{
public:
    GRenderablePolygonArray();
    /// Copies of every polygon.
    GRenderablePolygonArray(const GRenderablePolygonArray& other);
    GRenderablePolygonArray& operator=(const GRenderablePolygonArray& other);
    ~GRenderablePolygonArray() override;

    GRenderablePolygon* at(long i) const
    {
        return static_cast<GRenderablePolygon*>(GCollection::at(i));
    }
    /// Appends; the array owns the polygon.
    long append(GRenderablePolygon* p) { return GCollection::insert(p); }

    void freeItem(void* item) override;
};
