/*
 * Turns the leaf parameters of a Python component into triangle meshes for the plant geometry. For
 * each primitive, initFromScript copies the script's values into fields, emit builds the mesh from
 * them in the leaf's own frame with the base at the origin, and transformMesh then moves it by the
 * world matrix. emit also stores the new mesh's position in meshIndex, which the rigid leaf's
 * skeleton step uses to find its vertices again, so emit must come first.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "plugins/Greenfetch/PlantEngine/Leaves.h"

#include "plugins/Greenfetch/PlantEngine/PlantMatrix.h"
#include "plugins/Greenfetch/PlantEngine/PyValues.h"

#include <cmath>

namespace PE
{
namespace
{
const char* const kHermLeaf = "PlantEngine/HermLeaf";
const char* const kSimpLeaf = "PlantEngine/SimpLeaf";
const char* const kNeedle = "PlantEngine/Needle";

/// Sections along each strip of a Hermite leaf.
constexpr int kLeafSections = 10;
/// Vertices of one strip: two per section boundary.
constexpr int kStripVertices = 2 * (kLeafSections + 1);
/// A needle below this level of detail is two-sided.
constexpr float kTwoSidedNeedleLod = 0.3f;

Vec3f readPoint(PyObject* object, const char* name, int line)
{
    const pyvalues::Site site{kHermLeaf, line};
    PyObjectRef v = pyvalues::attribute(object, name, site);
    // The coordinates are read without a presence check: a missing one is 0.
    return Vec3f(pointFloat(v.get(), "x"), pointFloat(v.get(), "y"), pointFloat(v.get(), "z"));
}

/// The cubic Hermite curve from the origin to E with the tangents t0, t1.
Vec3f hermite(const Vec3f& E, const Vec3f& t0, const Vec3f& t1, float t)
{
    // At t = 0 this gives the origin with slope t0, at t = 1 it gives E with slope t1. Halfway it
    // is E / 2 + (t0 - t1) / 8.
    const float s = 1 - t;
    return E * (t * t * (3 - 2 * t)) + (t0 * s - t1 * t) * (t * s);
}

// The end point is not kept here because all curves of a leaf share E; u is the texture coordinate
// across the blade.
struct Curve
{
    Vec3f t0, t1;
    float u;
};

/// One strip between two curves: eleven pairs of vertices with the normal
/// turning from n0 to n1, and twenty faces.
void writeStrip(PlantMesh& mesh, size_t firstVertex, size_t firstFace, const Vec3f& E,
                const Curve& a, const Curve& b, const Vec3f& n0, const Vec3f& n1, int32_t material)
{
    for (int i = 0; i <= kLeafSections; ++i)
    {
        const float t = float(i) / float(kLeafSections);
        // One normal serves both vertices of a pair. It is blended from the two ends and negated
        // to face the side from which the triangles below wind counter-clockwise.
        const Vec3f m = -normalize(n1 * t + n0 * (1 - t));
        for (int side = 0; side < 2; ++side)
        {
            const Curve& c = side ? b : a;
            PlantVertex& v = mesh.vertices[firstVertex + size_t(2 * i + side)];
            v.setPosition(hermite(E, c.t0, c.t1, t));
            v.setNormal(m);
            v.u = c.u;
            v.v = t;
        }
    }
    for (int j = 0; j < kLeafSections; ++j)
    {
        // Pairs lie in sequence, curve a on even and b on odd offsets. For j = 0 the faces are 0,
        // 1, 2 and 2, 1, 3, sharing the edge 1-2 and winding alike.
        const uint32_t o = uint32_t(firstVertex) + uint32_t(2 * j);
        mesh.triangles[firstFace + size_t(2 * j)] = {o, o + 1, o + 2, material};
        mesh.triangles[firstFace + size_t(2 * j + 1)] = {o + 2, o + 1, o + 3, material};
    }
}
} // namespace

// ---- HermLeaf ----

void HermLeaf::initFromScript(PyObject* object)
{
    readComponentAttributes(object);
    end = readPoint(object, "end", 31);
    tl0 = readPoint(object, "tl0", 36);
    tl1 = readPoint(object, "tl1", 41);
    tm0 = readPoint(object, "tm0", 46);
    tm1 = readPoint(object, "tm1", 51);
    tr0 = readPoint(object, "tr0", 56);
    tr1 = readPoint(object, "tr1", 61);
    // Only size takes primScale; the points stay as read, so end * size in segmentVector matches
    // the tip that emit draws.
    size = readFloat(object, "size", kHermLeaf, 66) * primScale;
}

void HermLeaf::emit(PlantGeom& g, const PlantMatrix& world)
{
    PlantMesh& mesh = g.addMesh(twoSided ? 1 : 0);
    meshIndex = int32_t(g.meshes.size()) - 1;
    // 44 vertices and 40 triangles. The middle curve is stored once per strip, so each half keeps
    // its own normal along the midrib.
    mesh.vertices.resize(size_t(2 * kStripVertices));
    mesh.triangles.resize(size_t(4 * kLeafSections));
    const float s = size;
    const Vec3f E = end * s;
    const Curve left{tl0 * s, tl1 * s, 0.0f};
    const Curve middle{tm0 * s, tm1 * s, 0.5f};
    const Curve right{tr0 * s, tr1 * s, 1.0f};
    const int32_t material = faceMaterial();
    // The operands swap between base and tip: side curves that spread from the midrib at the base
    // close in on it at the tip, and an unswapped product would turn the normal over along the
    // blade.
    writeStrip(mesh, 0, 0, E, left, middle, normalize(cross(left.t0, middle.t0)),
               normalize(cross(middle.t1, left.t1)), material);
    writeStrip(mesh, kStripVertices, 2 * kLeafSections, E, middle, right,
               normalize(cross(middle.t0, right.t0)), normalize(cross(right.t1, middle.t1)),
               material);
    g.transformMesh(mesh, world, true);
}

// ---- SimpLeaf ----

void SimpLeaf::initFromScript(PyObject* object)
{
    readComponentAttributes(object);
    length = readFloat(object, "length", kSimpLeaf, 30) * primScale;
    width = readFloat(object, "width", kSimpLeaf, 35) * primScale;
    // An angle in radians, so it takes no scale.
    angle = readFloat(object, "angle", kSimpLeaf, 40);
}

void SimpLeaf::emit(PlantGeom& g, const PlantMatrix& world)
{
    PlantMesh& mesh = g.addMesh(twoSided ? 1 : 0);
    meshIndex = int32_t(g.meshes.size()) - 1;
    mesh.vertices.resize(6);
    const float w = width, ca = std::cos(angle), sa = std::sin(angle);
    for (int i = 0; i < 2; ++i)
    {
        const float x = float(i) * length;
        // Row i holds left edge, midrib and right edge. Width is that of one half, so a flat leaf
        // (angle 0) spans twice the width; a positive angle lifts both edges towards +z.
        PlantVertex* v = &mesh.vertices[size_t(3 * i)];
        v[0].setPosition(Vec3f(x, -w * ca, w * sa));
        v[0].setNormal(Vec3f(0, sa, ca));
        v[0].u = 0;
        v[1].setPosition(Vec3f(x, 0, 0));
        // Both halves share the midrib vertices, so this upright normal smooths the shading over
        // the fold.
        v[1].setNormal(Vec3f(0, 0, 1));
        v[1].u = 0.5f;
        v[2].setPosition(Vec3f(x, w * ca, w * sa));
        v[2].setNormal(Vec3f(0, -sa, ca));
        v[2].u = 1;
        for (int k = 0; k < 3; ++k)
            v[k].v = float(i);
    }
    const int32_t m = faceMaterial();
    // Two triangles per half, split along 0-4 and 1-5, all wound to face +z when the leaf is flat.
    mesh.triangles = {{0, 4, 1, m}, {4, 0, 3, m}, {1, 5, 2, m}, {5, 1, 4, m}};
    g.transformMesh(mesh, world, true);
}

void SimpLeaf::buildSkeleton(PlantGeom& g, const Vec3f& origin, const Basis3f& axes,
                             const PlantMatrix& matrix, int parentJoint, int level)
{
    if (flexible)
    {
        MeshedPrimitive::buildSkeleton(g, origin, axes, matrix, parentJoint, level);
        return;
    }
    // Without a valid mesh index there are no vertices to bind.
    if (meshIndex < 0 || size_t(meshIndex) >= g.meshes.size())
        return;
    PlantMesh& mesh = g.meshes[size_t(meshIndex)];
    PlantVertex* v = mesh.vertexData();
    for (size_t i = 0, n = mesh.vertexCount(); i < n; ++i)
    {
        v[i].joint = parentJoint;
        v[i].weight = 1;
    }
}

// ---- Needle ----

void Needle::initFromScript(PyObject* object)
{
    readComponentAttributes(object);
    length = readFloat(object, "length", kNeedle, 29) * primScale;
    radius = readFloat(object, "radius", kNeedle, 35) * primScale;
}

void Needle::emit(PlantGeom& g, const PlantMatrix& world)
{
    PlantMesh& mesh = g.addMesh(lod < kTwoSidedNeedleLod ? 1 : 0);
    meshIndex = int32_t(g.meshes.size()) - 1;
    // The count is truncated: lod 0 gives 1 triangle, 0.5 gives 3 and 1 gives 5. With 3 or more
    // the ring closes; 1 spans 90 degrees and 2 span 120.
    const int k = int(4 * lod + 1);
    // Fewer than three triangles cover only part of the ring.
    const float c = k >= 3 ? plantconst::kTwoPiF / float(k) : plantconst::kPiF / float(k + 1);
    // Triangles share no vertices, so each is shaded flat with the outward normal at its middle
    // angle.
    mesh.vertices.resize(size_t(3 * k));
    mesh.triangles.resize(size_t(k));
    const int32_t material = faceMaterial();
    for (int i = 0; i < k; ++i)
    {
        const float a0 = float(i) * c, a1 = float(i + 1) * c, m = (a0 + a1) / 2;
        const Vec3f normal(0, std::cos(m), std::sin(m));
        PlantVertex* v = &mesh.vertices[size_t(3 * i)];
        v[0].setPosition(Vec3f(length, 0, 0));
        v[0].u = 0;
        v[0].v = 0.5f;
        v[1].setPosition(Vec3f(0, radius * std::cos(a0), radius * std::sin(a0)));
        v[1].u = 0;
        v[1].v = 0;
        v[2].setPosition(Vec3f(0, radius * std::cos(a1), radius * std::sin(a1)));
        v[2].u = 1;
        v[2].v = 0;
        for (int j = 0; j < 3; ++j)
            v[j].setNormal(normal);
        const uint32_t first = uint32_t(3 * i);
        mesh.triangles[size_t(i)] = {first, first + 1, first + 2, material};
    }
    g.transformMesh(mesh, world, true);
}

void Needle::buildSkeleton(PlantGeom& g, const Vec3f& origin, const Basis3f& axes,
                           const PlantMatrix&, int parentJoint, int level)
{
    // Unlike the rigid SimpLeaf, which stores a negative parent as it is, a needle without a
    // parent joint gets one of its own.
    if (parentJoint < 0)
        addOwnJoint(g, origin, axes, parentJoint, level);
    else
        bindToJoint(g, parentJoint, 1.0f);
}
} // namespace PE
