/*
 * Turns the script objects of simple plant primitives into sizes, child frames and triangle
 * meshes. initFromScript has to run first, because attachChild, emit and the skeleton step work on
 * the scaled sizes and profiles it stores. attachChild then turns a joint point into a position
 * and a frame. emit builds a mesh around the x axis in the primitive's own space, records its
 * index in meshIndex and only then moves it to the world. Revo goes back to its Python shape
 * object for every ring, while GenRevo evaluates points it copied when loading.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "plugins/Greenfetch/PlantEngine/SimplePrims.h"

#include "plugins/Greenfetch/PlantEngine/PlantEngineImpl.h"
#include "plugins/Greenfetch/PlantEngine/PyValues.h"

#include <cmath>

namespace PE
{
float readFloat(PyObject* object, const char* name, const char* source, int line)
{
    const pyvalues::Site site{source, line};
    return float(pyvalues::toDouble(pyvalues::attribute(object, name, site).get(), name, site));
}

/// A joint point's number, 0 when it has none (joint points are read
/// without a presence check).
float pointFloat(PyObject* jpoint, const char* name)
{
    PyObject* v = jpoint ? PyObject_GetAttrString(jpoint, name) : nullptr;
    double out = v ? PyFloat_AsDouble(v) : 0;
    Py_XDECREF(v);
    // This one check covers both a failed lookup and a failed conversion. PyFloat_AsDouble answers
    // -1 on failure, so out is set back to 0, and the error is cleared because a pending exception
    // would otherwise surface in a later, unrelated Python call.
    if (PyErr_Occurred())
    {
        PyErr_Clear();
        out = 0;
    }
    return float(out);
}

int32_t pointInt(PyObject* jpoint, const char* name)
{
    PyObject* v = jpoint ? PyObject_GetAttrString(jpoint, name) : nullptr;
    long out = v ? PyLong_AsLong(v) : 0;
    Py_XDECREF(v);
    // An integer too large for a C long also ends here, as an OverflowError, and reads as 0.
    if (PyErr_Occurred())
    {
        PyErr_Clear();
        out = 0;
    }
    return int32_t(out);
}

namespace
{
/// Turns the frame about its own rows by ax, ay, az.
void turnByRows(Basis3f& frame, const float (&angles)[3])
{
    // The axis is read inside the loop, so a turn is about a row as the earlier turns left it: the
    // second angle turns about the already turned row 1. Another order of the angles gives a
    // different frame.
    for (int i = 0; i < 3; ++i)
    {
        const Vec3f axis = frame.rows[i];
        frame.rotate(axis, angles[i]);
    }
}

/// The mesh of a surface of revolution: rings of `c` vertices from
/// `ring(i)` = (x, r, v) for i = 0 ... n, the first and last vertex of each
/// ring a seam pair.
template <class Ring>
void revolve(PlantGeom& g, Component& owner, int32_t material, int c, int n, Ring ring,
             std::vector<std::pair<int32_t, int32_t>>& seams)
{
    PlantMesh& mesh = g.addMesh(owner.twoSided ? 1 : 0);
    owner.meshIndex = int32_t(g.meshes.size()) - 1;
    // One ring more than the n bands, and one vertex more per ring than its c - 1 faces. With c =
    // 12 and n = 15 that is 16 * 12 = 192 vertices and 2 * 15 * 11 = 330 triangles. c must be at
    // least 2, since the angle step and u divide by c - 1.
    mesh.vertices.resize(size_t(c) * size_t(n + 1));
    mesh.triangles.resize(size_t(2) * size_t(n) * size_t(c - 1));
    const float step = plantconst::kTwoPiF / float(c - 1);
    for (int i = 0; i <= n; ++i)
    {
        float x, r, v;
        ring(i, x, r, v);
        float a = 0;
        for (int j = 0; j < c; ++j, a += step)
        {
            PlantVertex& p = mesh.vertices[size_t(i) * size_t(c) + size_t(j)];
            p.setPosition(Vec3f(x, r * std::cos(a), r * std::sin(a)));
            p.u = float(j) / float(c - 1);
            p.v = v;
        }
        // Both vertices lie at the same point, up to the rounding of the summed angle, but carry u
        // = 0 and u = 1. With c = 12, ring 2 adds the pair 24 and 35.
        seams.emplace_back(i * c, i * c + c - 1);
    }
    size_t f = 0;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k <= c - 2; ++k)
        {
            // A and B are neighbours on ring i, C and D their counterparts on ring i + 1; k stops
            // at c - 2 so that B stays on A's ring. For c = 12, i = 1, k = 0 they are 12, 13, 24
            // and 25. Both triangles wind the same way, facing outwards when x grows with i.
            const uint32_t A = uint32_t(i * c + k), B = A + 1, C = A + uint32_t(c), D = C + 1;
            mesh.triangles[f++] = {A, B, C, material};
            mesh.triangles[f++] = {B, D, C, material};
        }
}

const char* const kRevo = "PlantEngine/Revo";
const char* const kGenRevo = "PlantEngine/GenRevo";
const char* const kSimpCyl = "PlantEngine/SimpCyl";
const char* const kDisc = "PlantEngine/Disc";
const char* const kBall = "PlantEngine/Ball";
} // namespace

// ---- the skeleton pass ----

void MeshedPrimitive::buildSkeleton(PlantGeom& g, const Vec3f& origin, const Basis3f& axes,
                                    const PlantMatrix&, int parentJoint, int level)
{
    if (!flexible)
        bindToJoint(g, parentJoint, 1.0f);
    else
        addOwnJoint(g, origin, axes, parentJoint, level);
}

void MeshedPrimitive::addOwnJoint(PlantGeom& g, const Vec3f& origin, const Basis3f& axes,
                                  int parentJoint, int level)
{
    const PlantMatrix L = localMatrix();
    PlantMatrix R =
        PlantMatrix::relativeFrame(axes, origin, unscaledAxes(), L.transformPoint(Vec3f()));
    // Only a joint without a parent (a negative parentJoint) gets this extra quarter turn about z.
    if (parentJoint < 0)
        R = PlantMatrix::multiply(
            PlantMatrix::rotationAboutAxis(Vec3f(0, 0, 1), plantconst::kHalfPiF), R);
    PlantJoint joint;
    joint.segment = segmentVector();
    joint.world = R;
    joint.local = R;
    joint.parent = parentJoint >= 0 && size_t(parentJoint) < g.joints.size() ? parentJoint : -1;
    joint.level = level;
    joint.segmentIndex = 0;
    joint.segmentCount = 1;
    joint.start = 0;
    joint.end = 1;
    g.joints.push_back(joint);
    const int index = int(g.joints.size()) - 1;
    // The parent is reached by index after the push, since push_back may move the joints and leave
    // an earlier reference dangling.
    if (joint.parent >= 0)
        g.joints[size_t(joint.parent)].children.push_back(index);
    weightJoint(g, index);
}

// ---- Revo ----

void Revo::initFromScript(PyObject* object)
{
    readComponentAttributes(object);
    // Sizes are stored already multiplied by primScale, so emit and segmentVector must not scale
    // them again.
    length = readFloat(object, "length", kRevo, 29) * primScale;
    radius = readFloat(object, "radius", kRevo, 34) * primScale;
    shape = pyvalues::attribute(object, "shape", pyvalues::Site{kRevo, 39});
}

void Revo::emit(PlantGeom& g, const PlantMatrix& world)
{
    // The counts are cut to whole numbers: lod 1 gives 12 vertices per ring and 15 bands, lod 0.5
    // gives 8 and 9, and lod 0 still leaves 5 and 3.
    const int c = int(7 * lod + 5), n = int(12 * lod + 3);
    PlantEngine& engine = PlantEngine::instance();
    revolve(
        g, *this, faceMaterial(), c, n,
        [&](int i, float& x, float& r, float& v)
        {
            const float h = float(i) / float(n);
            // A curve value of -0.3 gives the same ring as 0.3. With the sign kept, a ring would
            // start half a turn round, and a change of sign between two rings would twist the
            // surface through the axis.
            r = std::fabs(engine.evaluateCurve(shape.get(), h)) * radius;
            x = length * h;
            v = h;
        },
        seamPairs);
    PlantMesh& mesh = g.meshes[size_t(meshIndex)];
    computeNormals(mesh);
    g.transformMesh(mesh, world, true);
}

// ---- GenRevo ----

void GenRevo::initFromScript(PyObject* object)
{
    readComponentAttributes(object);
    length = readFloat(object, "length", kGenRevo, 29) * primScale;
    radius = readFloat(object, "radius", kGenRevo, 35) * primScale;
    PyObjectRef profile = pyvalues::attribute(object, "shape", pyvalues::Site{kGenRevo, 41});
    shape.load(profile.get());
}

void GenRevo::attachChild(PyObject* jpoint, Vec3f& where, Basis3f& axes, Attachment& record,
                          bool norm)
{
    // s runs over the whole axis from -length to +length, with the middle at s = 0.5: for length
    // 2, s = 0.75 gives x = (1.5 - 1) * 2 = 1.
    const float s = pointFloat(jpoint, "s");
    const int32_t dist = pointInt(jpoint, "dist");
    record = Attachment{0, s, float(dist)};
    where = Vec3f((2 * s - 1) * length, 0, 0);
    axes = Basis3f::identity();
    const Vec3f first = axes.rows[0];
    axes.rotate(first, pointFloat(jpoint, "ax"));
    // The offset comes after the ax turn and before the other two, so ax chooses the side of the
    // surface and ay and az tilt the child without moving it. With ax = 0 the child moves towards
    // -z; a quarter turn makes row 2 point to -y, so it moves towards +y. Any dist but 1 leaves it
    // on the axis.
    if (dist == 1)
        where = where - axes.rows[2] * (shape.position(s).y * radius);
    const Vec3f second = axes.rows[1];
    axes.rotate(second, pointFloat(jpoint, "ay"));
    const Vec3f third = axes.rows[2];
    axes.rotate(third, pointFloat(jpoint, "az"));
    if (norm)
        turnTowardAxis(axes);
}

void GenRevo::emit(PlantGeom& g, const PlantMatrix& world)
{
    const int c = int(10 * lod + 5), n = int(15 * lod + 3);
    revolve(
        g, *this, faceMaterial(), c, n,
        [&](int i, float& x, float& r, float& v)
        {
            const float e = float(i) / float(n);
            // Going through arcToParam spaces the rings evenly along the profile's length instead
            // of by its parameter, and v becomes the fraction of that length.
            const Vec2f P = shape.position(shape.arcToParam(e));
            x = P.x * length;
            r = std::fabs(P.y) * radius;
            v = e;
        },
        seamPairs);
    PlantMesh& mesh = g.meshes[size_t(meshIndex)];
    computeNormals(mesh);
    g.transformMesh(mesh, world, true);
}

// ---- SimpCyl ----

void SimpCyl::initFromScript(PyObject* object)
{
    readComponentAttributes(object);
    length = readFloat(object, "length", kSimpCyl, 29) * primScale;
    radius = readFloat(object, "radius", kSimpCyl, 35) * primScale;
}

// Works like GenRevo::attachChild, except that s measures from the origin to length, and the
// offset for dist 1 is the constant radius.
void SimpCyl::attachChild(PyObject* jpoint, Vec3f& where, Basis3f& axes, Attachment& record,
                          bool norm)
{
    const float s = pointFloat(jpoint, "s");
    const int32_t dist = pointInt(jpoint, "dist");
    record = Attachment{0, s, float(dist)};
    where = Vec3f(s * length, 0, 0);
    axes = Basis3f::identity();
    const Vec3f first = axes.rows[0];
    axes.rotate(first, pointFloat(jpoint, "ax"));
    if (dist == 1)
        where = where - axes.rows[2] * radius;
    const Vec3f second = axes.rows[1];
    axes.rotate(second, pointFloat(jpoint, "ay"));
    const Vec3f third = axes.rows[2];
    axes.rotate(third, pointFloat(jpoint, "az"));
    if (norm)
        turnTowardAxis(axes);
}

void SimpCyl::emit(PlantGeom& g, const PlantMatrix& world)
{
    // c counts the sides here, not the vertices of a ring: lod 1 gives 10 sides, 11 columns of two
    // vertices and 20 triangles. The last column repeats the first with u = 1, so the triangle
    // loop needs no wrap-around. The ends stay open.
    const int c = int(7 * lod + 3);
    PlantMesh& mesh = g.addMesh(twoSided ? 1 : 0);
    meshIndex = int32_t(g.meshes.size()) - 1;
    mesh.vertices.resize(size_t(2) * size_t(c + 1));
    mesh.triangles.resize(size_t(2) * size_t(c));
    const float step = plantconst::kTwoPiF / float(c);
    float a = 0;
    for (int i = 0; i <= c; ++i, a += step)
    {
        const float ca = std::cos(a), sa = std::sin(a);
        for (int end = 0; end < 2; ++end)
        {
            PlantVertex& v = mesh.vertices[size_t(2 * i + end)];
            v.setPosition(Vec3f(end ? length : 0, radius * ca, radius * sa));
            // A cylinder's normal is simply its radial direction, so it is set directly and
            // computeNormals is not needed.
            v.setNormal(Vec3f(0, ca, sa));
            v.u = float(i) / float(c);
            v.v = float(end);
        }
    }
    const int32_t material = faceMaterial();
    for (int i = 0; i < c; ++i)
    {
        // Even indices lie at x = 0 and odd ones at x = length. For i = 2 the triangles are 4, 7,
        // 5 and 4, 6, 7.
        const uint32_t k = uint32_t(2 * i);
        mesh.triangles[size_t(2 * i)] = {k, k + 3, k + 1, material};
        mesh.triangles[size_t(2 * i + 1)] = {k, k + 2, k + 3, material};
    }
    g.transformMesh(mesh, world, true);
}

// ---- Disc and Ball ----

void Disc::initFromScript(PyObject* object)
{
    readComponentAttributes(object);
    radius = readFloat(object, "radius", kDisc, 29) * primScale;
}

void Disc::attachChild(PyObject* jpoint, Vec3f& where, Basis3f& axes, Attachment& record, bool norm)
{
    const float s = pointFloat(jpoint, "s");
    record = Attachment{0, s, float(pointInt(jpoint, "dist"))};
    // Row 0 starts along y and row 2 along x, so the turn by s sweeps row 0 round the circle in
    // the yz plane, pointing outwards. s = 0.25 puts the child at (0, 0, radius). The position is
    // taken before the joint point's own angles, which therefore only tilt the child.
    axes.rows[0] = Vec3f(0, 1, 0);
    axes.rows[1] = Vec3f(0, 0, 1);
    axes.rows[2] = Vec3f(1, 0, 0);
    const Vec3f third = axes.rows[2];
    axes.rotate(third, plantconst::kTwoPiF * s);
    where = axes.rows[0] * radius;
    turnByRows(axes,
               {pointFloat(jpoint, "ax"), pointFloat(jpoint, "ay"), pointFloat(jpoint, "az")});
    if (norm)
        turnTowardAxis(axes);
}

void Ball::initFromScript(PyObject* object)
{
    readComponentAttributes(object);
    radius = readFloat(object, "radius", kBall, 29) * primScale;
}

void Ball::attachChild(PyObject* jpoint, Vec3f& where, Basis3f& axes, Attachment& record, bool norm)
{
    const float u = pointFloat(jpoint, "u"), v = pointFloat(jpoint, "v");
    record = Attachment{1, u, v};
    // u turns about x and v then swings row 0 away from +x about the turned row 2. v = 0 is the
    // pole at +x whatever u is, v = 1 the pole at -x; u = 0, v = 0.5 gives (0, radius, 0).
    axes = Basis3f::identity();
    const Vec3f first = axes.rows[0];
    axes.rotate(first, plantconst::kTwoPiF * u);
    const Vec3f third = axes.rows[2];
    axes.rotate(third, plantconst::kPiF * v);
    where = axes.rows[0] * radius;
    turnByRows(axes,
               {pointFloat(jpoint, "ax"), pointFloat(jpoint, "ay"), pointFloat(jpoint, "az")});
    if (norm)
        turnTowardAxis(axes);
}
} // namespace PE
