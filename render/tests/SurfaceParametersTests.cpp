/*
 * Pins down how a surface vertex copies and blends its fields, and how a polygon builds, cuts,
 * recycles and copies such vertices. A local vertex class with one extra field shows whether a
 * polygon keeps the class it was built with. Another helper fills plain vertices with values that
 * grow linearly with its arguments, so expected midpoints can be worked out by hand. The tests
 * share no state: each builds its own vertices and polygons.
 */
#include "render/SurfaceParameters.h"

#include "math/GClippingHalfSpace.h"
#include "math/GClippingVolume.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
/// A vertex type with a field of its own, built by its meta-class.
class TaggedVertex : public SurfaceLocalParameters
{
public:
    float weight = 0.0f;
    // The cast yields null for a source that is not a TaggedVertex. In that case the base fields
    // are still copied and weight keeps its old value.
    void assign(const SurfaceLocalParameters& s) override
    {
        SurfaceLocalParameters::assign(s);
        if (const TaggedVertex* t = g_cast<TaggedVertex>(&s))
            weight = t->weight;
    }
    G_DECLARE_META()
};
G_IMPLEMENT_META(TaggedVertex, SurfaceLocalParameters, nullptr)

SurfaceLocalParameters Vertex(double x, float red, float u, float depth)
{
    SurfaceLocalParameters s;
    // Position, normal and dPdu all scale with x, so the point halfway between Vertex(1, ...) and
    // Vertex(5, ...) is (3, 6, 0). The normal has length x rather than 1, which lets a test tell
    // whose normal it got.
    s.position = Vector3D(x, 2 * x, 0);
    s.normal = Vector3D(0, 0, x);
    s.output.color = GFColor(red, 0, 1);
    s.output.opacity = red;
    s.output.depth = depth;
    s.u = u;
    s.v = 2 * u;
    s.dPdu = Vector3D(x, 0, 0);
    return s;
}
} // namespace

TEST(SurfaceSample, OpacityTests)
{
    SurfaceOutputParameters o;
    EXPECT_TRUE(o.isAbsolutelyOpaque());
    EXPECT_FALSE(o.isAbsolutelyTransparent());
    // The default range is empty: its minimum lies above its maximum, so the first ordinary depth
    // merged in by min and max replaces both ends.
    EXPECT_EQ(o.min_depth, 3.4028235e38f);
    EXPECT_EQ(o.max_depth, -3.4028235e38f);
    o.opacity = 0.0f;
    EXPECT_TRUE(o.isAbsolutelyTransparent());
    EXPECT_FALSE(o.isAbsolutelyOpaque());
    o.opacity = 0.5f;
    EXPECT_FALSE(o.isAbsolutelyTransparent());
    EXPECT_FALSE(o.isAbsolutelyOpaque());
    SurfaceLocalParameters s;
    EXPECT_EQ(s.position, Vector3D());
    EXPECT_EQ(s.u, 0.0f);
    EXPECT_EQ(s.output.coverage, 1.0f);
}

TEST(SurfaceSample, AssignCopiesTheShadingStateOnly)
{
    SurfaceLocalParameters a = Vertex(1, 0.5f, 0.25f, 3.0f);
    a.output.x = 7;
    a.output.surface_id = -4;
    a.output.mask = 0xF0F0;
    // The depth range, eye direction and geometric normal get values unlike the defaults, so that
    // leaving them out of assign shows up in b. Plain assignment further down does carry them
    // over.
    a.output.min_depth = 1.0f;
    a.output.max_depth = 2.0f;
    a.eye_direction = Vector3D(0, 0, 1);
    a.geometric_normal = Vector3D(1, 0, 0);
    SurfaceLocalParameters b;
    b.assign(a);
    EXPECT_EQ(b.output.x, 7);
    EXPECT_EQ(b.output.surface_id, -4);
    EXPECT_EQ(b.output.mask, 0xF0F0u);
    EXPECT_EQ(b.position, a.position);
    EXPECT_EQ(b.output.min_depth, 3.4028235e38f);
    EXPECT_EQ(b.output.max_depth, -3.4028235e38f);
    EXPECT_EQ(b.eye_direction, Vector3D());
    EXPECT_EQ(b.geometric_normal, Vector3D());
    b = a;
    EXPECT_EQ(b.output.min_depth, 1.0f);
    EXPECT_EQ(b.eye_direction, Vector3D(0, 0, 1));
    EXPECT_EQ(b.geometric_normal, Vector3D(1, 0, 0));
}

TEST(SurfaceSample, PhongInterpolation)
{
    GRenderablePolygon poly(2);
    *poly.at(0) = Vertex(1, 0.2f, 0.0f, 2.0f);
    *poly.at(1) = Vertex(3, 0.6f, 1.0f, 6.0f);
    poly.at(0)->output.x = 11;
    poly.at(0)->output.coverage = 0.5f;
    poly.at(0)->output.surface_id = 8;
    poly.at(1)->output.x = 99;

    SurfaceLocalParameters s;
    // The arguments after the polygon are the fraction, the vertices i and j, and whether to blend
    // the normal as well. Fraction 0 gives vertex i.
    s.interpolate_for_Phong(poly, 0.0f, 0, 1, true);
    EXPECT_EQ(s.position, poly.at(0)->position);
    EXPECT_FLOAT_EQ(s.output.depth, 2.0f);

    // At fraction 1 the blended fields reach vertex j, while the normal stays at vertex i's
    // because the flag is false.
    s.interpolate_for_Phong(poly, 1.0f, 0, 1, false);
    EXPECT_EQ(s.position, poly.at(1)->position);
    EXPECT_FLOAT_EQ(s.output.opacity, 0.6f);
    EXPECT_FLOAT_EQ(s.output.color.red, 0.6f);
    EXPECT_FLOAT_EQ(s.u, 1.0f);
    EXPECT_FLOAT_EQ(s.v, 2.0f);
    EXPECT_FLOAT_EQ(s.output.depth, 6.0f);
    EXPECT_EQ(s.dPdu, Vector3D(3, 0, 0));
    EXPECT_EQ(s.normal, poly.at(0)->normal); // not interpolated
    EXPECT_EQ(s.output.x, 11);               // the rest stays vertex i's
    EXPECT_EQ(s.output.coverage, 0.5f);
    EXPECT_EQ(s.output.surface_id, 8);

    // With the flag set the normal is blended but not rescaled to unit length: z is (1 + 3) / 2 =
    // 2. Depth is (2 + 6) / 2 = 4.
    s.interpolate_for_Phong(poly, 0.5f, 0, 1, true);
    EXPECT_EQ(s.normal, Vector3D(0, 0, 2));
    EXPECT_FLOAT_EQ(s.output.depth, 4.0f);
}

TEST(RenderablePolygon, NewVerticesLieBetweenTheirEnds)
{
    GRenderablePolygon poly(3);
    *poly.at(0) = Vertex(1, 0.2f, 0.0f, 2.0f);
    *poly.at(1) = Vertex(5, 0.6f, 1.0f, 6.0f);
    // Fields that are not blended come from vertex j here, whereas interpolate_for_Phong takes
    // them from vertex i.
    poly.at(1)->output.surface_id = 3;
    // The caller owns the vertex that create_vertex returns; it does not join the polygon, so the
    // smart pointer has to free it.
    std::unique_ptr<SurfaceLocalParameters> mid(
        static_cast<SurfaceLocalParameters*>(poly.create_vertex(0, 1, 0.5)));
    EXPECT_EQ(mid->position, Vector3D(3, 6, 0));
    EXPECT_FLOAT_EQ(mid->output.color.red, 0.4f);
    EXPECT_FLOAT_EQ(mid->output.depth, 4.0f);
    EXPECT_FLOAT_EQ(mid->u, 0.5f);
    EXPECT_FLOAT_EQ(mid->v, 1.0f);
    EXPECT_EQ(mid->output.surface_id, 3); // from vertex j
    std::unique_ptr<SurfaceLocalParameters> at(
        static_cast<SurfaceLocalParameters*>(poly.create_vertex_at_pos(Vector3D(1, 2, 3))));
    EXPECT_EQ(at->position, Vector3D(1, 2, 3));
    EXPECT_EQ(at->u, 0.0f);
    EXPECT_EQ(poly.get_vector(poly.at(1)), Vector3D(5, 10, 0));

    // Clipping makes its new vertices the same way: a half-space x <= 3
    // cuts the edge 0-1 at its middle.
    GRenderablePolygon tri(3);
    *tri.at(0) = Vertex(1, 0.2f, 0.0f, 2.0f);
    *tri.at(1) = Vertex(5, 0.6f, 1.0f, 6.0f);
    *tri.at(2) = Vertex(1, 0.2f, 0.0f, 2.0f);
    // Moved away from vertex 0, with which it would otherwise coincide, leaving a triangle without
    // area.
    tri.at(2)->position = Vector3D(1, 0, 4);
    GClippingVolume volume;
    // A point on the plane, then a normal pointing into the half that is kept. The edge 0-1 runs
    // from x = 1 to x = 5, so it is cut at (3 - 1) / (5 - 1) = 0.5, which gives (3, 6, 0) and
    // depth 4.
    volume.add_halfspace(Vector3D(3, 0, 0), Vector3D(-1, 0, 0));
    ASSERT_GT(tri.clipByVolumeAsPolygon(volume), 0);
    bool found = false;
    // The new vertex is looked up by position because its index after the clip is not part of what
    // is checked. The flag keeps the test from passing when no vertex matches.
    for (long i = 0; i < tri.getCount(); ++i)
        if (tri.at(i)->position == Vector3D(3, 6, 0))
        {
            found = true;
            EXPECT_FLOAT_EQ(tri.at(i)->output.depth, 4.0f);
        }
    EXPECT_TRUE(found);
    for (long i = 0; i < tri.getCount(); ++i)
        EXPECT_LE(tri.at(i)->position.x, 3.0 + 1e-9);
}

TEST(RenderablePolygon, VerticesAClipDropsComeBackAsNew)
{
    // Wholly outside x <= 0: the clip leaves nothing, and the next vertices
    // start from the default state whatever the dropped ones held.
    GRenderablePolygon tri(3);
    for (long i = 0; i < 3; ++i)
    {
        *tri.at(i) = Vertex(1.0 + double(i), 0.7f, 0.5f, 9.0f);
        tri.at(i)->output.surface_id = 5;
        tri.at(i)->eye_direction = Vector3D(0, 0, 1);
    }
    GClippingVolume volume;
    volume.add_halfspace(Vector3D(0, 0, 0), Vector3D(-1, 0, 0));
    EXPECT_EQ(tri.clipByVolumeAsPolygon(volume), 0);
    // One more than the three dropped, so the loop also covers a vertex that cannot be one of
    // them.
    tri.setCount(4);
    const SurfaceLocalParameters fresh;
    for (long i = 0; i < 4; ++i)
    {
        const SurfaceLocalParameters& v = *tri.at(i);
        EXPECT_EQ(v.position, fresh.position) << i;
        EXPECT_EQ(v.eye_direction, fresh.eye_direction) << i;
        EXPECT_EQ(v.output.color.red, fresh.output.color.red) << i;
        EXPECT_EQ(v.output.depth, fresh.output.depth) << i;
        EXPECT_EQ(v.output.surface_id, fresh.output.surface_id) << i;
        EXPECT_EQ(v.u, fresh.u) << i;
        EXPECT_EQ(v.output.element, nullptr) << i;
    }
    // A vertex of another class put in by hand is not handed out again as
    // a plain one.
    tri.setCount(0);
    tri.insert(new TaggedVertex);
    // Drops the tagged vertex, so the two made next would reveal it if it were reused: the cast
    // would then succeed.
    tri.setCount(0);
    tri.setCount(2);
    for (long i = 0; i < 2; ++i)
        EXPECT_EQ(g_cast<TaggedVertex>(tri.at(i)), nullptr) << i;
}

TEST(RenderablePolygon, AssignmentRebuildsOrTrimsVertices)
{
    GRenderablePolygon tagged(3, &TaggedVertex::gMetaClass_);
    EXPECT_NE(g_cast<TaggedVertex>(tagged.at(2)), nullptr);
    // The static_cast is unchecked and relies on the polygon having built its vertices from the
    // class given to its constructor.
    static_cast<TaggedVertex*>(tagged.at(1))->weight = 7.0f;
    tagged.at(1)->u = 0.5f;

    GRenderablePolygon plain(5);
    SurfaceLocalParameters* first = plain.at(0);
    plain = tagged; // another class: every vertex rebuilt
    EXPECT_EQ(plain.getCount(), 3);
    EXPECT_EQ(plain.getVertexClass(), &TaggedVertex::gMetaClass_);
    for (long i = 0; i < 3; ++i)
        EXPECT_NE(g_cast<TaggedVertex>(plain.at(i)), nullptr);
    // The weight exists in the derived class alone, so its arrival shows that the copy goes beyond
    // the base fields.
    EXPECT_EQ(static_cast<TaggedVertex*>(plain.at(1))->weight, 7.0f);
    EXPECT_EQ(plain.at(1)->u, 0.5f);
    (void)first;

    GRenderablePolygon more(5, &TaggedVertex::gMetaClass_);
    // Remembered to check identity: with matching classes the vertex object itself survives the
    // assignment, and pointers to it stay valid.
    SurfaceLocalParameters* kept = more.at(0);
    more = tagged; // same class, fewer: trimmed from the end
    EXPECT_EQ(more.getCount(), 3);
    EXPECT_EQ(more.at(0), kept);

    GRenderablePolygon copy(tagged);
    EXPECT_EQ(copy.getCount(), 3);
    EXPECT_EQ(copy.getVertexClass(), &TaggedVertex::gMetaClass_);
    // Growing past the copied vertices shows that the copy also took the vertex class, from which
    // it builds the new ones.
    copy.setCount(6);
    EXPECT_NE(g_cast<TaggedVertex>(copy.at(5)), nullptr);

    GRenderablePolygonArray parts;
    parts.append(new GRenderablePolygon(tagged));
    parts.append(new GRenderablePolygon(4));
    GRenderablePolygonArray parts2(parts);
    ASSERT_EQ(parts2.getCount(), 2);
    // Copying an array copies its polygons too; the two arrays do not share them.
    EXPECT_NE(parts2.at(0), parts.at(0));
    EXPECT_EQ(parts2.at(1)->getCount(), 4);
    GRenderablePolygonArray parts3;
    parts3.append(new GRenderablePolygon(1));
    parts3 = parts;
    EXPECT_EQ(parts3.getCount(), 2);
    EXPECT_EQ(parts3.at(0)->getVertexClass(), &TaggedVertex::gMetaClass_);
}
