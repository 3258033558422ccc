/*
 * Turns the attributes that plant components share into transforms, normals and joint weights. The
 * constructor has the parent place the child, readComponentAttributes fills the other fields, and
 * localMatrix combines the two, so it is meaningful only after both have run. worldMatrix chains
 * local matrices up the parent references, while buildSkeleton carries its matrix down through the
 * children. The weighting methods write to vertices already emitted into the mesh that meshIndex
 * names.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "plugins/Greenfetch/PlantEngine/Component.h"

#include "plugins/Greenfetch/PlantEngine/PlantEngineImpl.h"
#include "plugins/Greenfetch/PlantEngine/PyValues.h"

#include <algorithm>
#include <cmath>

namespace PE
{
namespace
{
const char* const kSource = "PlantEngine/Component";
#define COMPONENT_SITE(line) (pyvalues::Site{kSource, line})

Vec3f readVector(PyObject* object, const char* name, int line)
{
    PyObjectRef v = pyvalues::attribute(object, name, COMPONENT_SITE(line));
    const pyvalues::Site site = COMPONENT_SITE(line);
    return Vec3f(
        float(pyvalues::toDouble(pyvalues::attribute(v.get(), "x", site).get(), "x", site)),
        float(pyvalues::toDouble(pyvalues::attribute(v.get(), "y", site).get(), "y", site)),
        float(pyvalues::toDouble(pyvalues::attribute(v.get(), "z", site).get(), "z", site)));
}

double readNumber(PyObject* object, const char* name, int line)
{
    return pyvalues::toDouble(pyvalues::attribute(object, name, COMPONENT_SITE(line)).get(), name,
                              COMPONENT_SITE(line));
}

int32_t readInteger(PyObject* object, const char* name, int line)
{
    return pyvalues::toInt(pyvalues::attribute(object, name, COMPONENT_SITE(line)).get(), name,
                           COMPONENT_SITE(line));
}

/// The axis a letter of the rotation order names; anything else is zero.
Vec3f orderAxis(const std::string& order, size_t i)
{
    if (i >= order.size())
        return Vec3f();
    switch (order[i])
    {
    case 'X':
        return Vec3f(1, 0, 0);
    case 'Y':
        return Vec3f(0, 1, 0);
    case 'Z':
        return Vec3f(0, 0, 1);
    default:
        return Vec3f();
    }
}

constexpr float kTiny = 1e-6f;
} // namespace

// The derived part of this child does not exist yet, so the placement is left to the parent, which
// is complete and fills only base fields. The object must carry jpoint before construction; a root
// reads nothing here.
Component::Component(const RCPtr<Component>& parentHolder, PyObject* object) : parent(parentHolder)
{
    if (!parent)
        return;
    const bool norm = readInteger(object, "norm", 25) != 0;
    PyObjectRef jpoint = pyvalues::attribute(object, "jpoint", COMPONENT_SITE(29));
    parent->attachChild(jpoint.get(), position, frame, attachment, norm);
    if (pyvalues::hasAttribute(object, "flexible"))
        flexible = readInteger(object, "flexible", 29) != 0;
}

Component::~Component() = default;

void Component::attachChild(PyObject*, Vec3f&, Basis3f&, Attachment&, bool) {}

void Component::readComponentAttributes(PyObject* object)
{
    PyObjectRef m = pyvalues::attribute(object, "material", COMPONENT_SITE(43));
    material = PlantEngine::instance().getMaterial(m.get());
    scale = readVector(object, "scale", 49);
    rotate = readVector(object, "rotate", 55);
    shift = readVector(object, "shift", 61);
    lod = float(readNumber(object, "lod", 67));
    geom = readInteger(object, "geom", 73);
    PyObjectRef order = pyvalues::attribute(object, "rot_order", COMPONENT_SITE(79));
    rotOrder = pyvalues::toString(order.get(), "rot_order", COMPONENT_SITE(79));
    // Only the object True counts: the integer 1 does not.
    twoSided = false;
    if (pyvalues::hasAttribute(object, "twoside"))
        twoSided = pyvalues::attribute(object, "twoside", COMPONENT_SITE(86)).get() == Py_True;
    primScale = float(readNumber(object, "prim_scale", 92));
    // Converted to radians here, whereas rotate is kept as read and goes to rotationAboutAxis
    // unconverted.
    twistAngle = float(readNumber(object, "twist_angle", 98) * plantconst::kRadiansPerDegree);
    twistProfile = pyvalues::attribute(object, "twist_profile", COMPONENT_SITE(105));
    twistChilds = readInteger(object, "twist_childs", 111) != 0;
}

/// The attachment placement: the frame's axes as columns, the position as
/// the translation.
static PlantMatrix placementOf(const Basis3f& f, const Vec3f& p)
{
    const float e[16] = {
        f.rows[0].x, f.rows[1].x, f.rows[2].x, p.x, f.rows[0].y, f.rows[1].y, f.rows[2].y, p.y,
        f.rows[0].z, f.rows[1].z, f.rows[2].z, p.z, 0,           0,           0,           1};
    return PlantMatrix(e);
}

// Composed from the fields at every call and not cached, so a later write to shift, such as
// Branch::castChild makes on a welded child, changes the result.
PlantMatrix Component::localMatrix() const
{
    // The angles follow the letters, not the axes: rotate.x belongs to the first letter and is
    // applied first. With the order ZXY, rotate.x turns about Z, then rotate.y about X, then
    // rotate.z about Y.
    const PlantMatrix R = PlantMatrix::multiply(
        PlantMatrix::multiply(PlantMatrix::rotationAboutAxis(orderAxis(rotOrder, 2), rotate.z),
                              PlantMatrix::rotationAboutAxis(orderAxis(rotOrder, 1), rotate.y)),
        PlantMatrix::rotationAboutAxis(orderAxis(rotOrder, 0), rotate.x));
    const PlantMatrix S = PlantMatrix::scaling(scale.x, scale.y, scale.z);
    const PlantMatrix T = PlantMatrix::translation(shift);
    // The rightmost factor acts first, so shift is measured along the placement's axes, neither
    // turned nor stretched by this component.
    return PlantMatrix::multiply(
        PlantMatrix::multiply(PlantMatrix::multiply(placementOf(frame, position), T), R), S);
}

PlantMatrix Component::worldMatrix(bool includeSelf) const
{
    PlantMatrix m = includeSelf ? localMatrix() : placementOf(frame, position);
    for (const Component* p = parent.get(); p; p = p->parent.get())
        m = PlantMatrix::multiply(p->localMatrix(), m);
    return m;
}

void Component::detachTree()
{
    // The caller must hold a reference of its own, because the children release theirs to this
    // component inside the loop.
    parent.reset();
    for (RCPtr<Component>& child : children)
        if (child)
            child->detachTree();
    children.clear();
}

void Component::computeNormals(PlantMesh& mesh)
{
    // The vertex normals serve as accumulators and are normalised last. Unit triangle normals make
    // large and small faces count alike: faces toward (0, 0, 1) and (1, 0, 0) give about (0.71, 0,
    // 0.71) whatever their areas.
    PlantVertex* v = mesh.vertexData();
    const size_t n = mesh.vertexCount();
    for (size_t i = 0; i < n; ++i)
        v[i].setNormal(Vec3f());
    for (const PlantTriangle& t : mesh.triangles)
    {
        if (t.a >= n || t.b >= n || t.c >= n)
            continue;
        const Vec3f a = v[t.a].position(), b = v[t.b].position(), c = v[t.c].position();
        const Vec3f normal = normalize(cross(b - a, c - a));
        for (uint32_t k : {t.a, t.b, t.c})
            v[k].setNormal(v[k].normal() + normal);
    }
    // Both ends of a seam take the sum of their raw totals, so this must come before normalising;
    // afterwards the sums would no longer have unit length.
    for (const auto& [first, second] : seamPairs)
    {
        if (first < 0 || second < 0 || size_t(first) >= n || size_t(second) >= n)
            continue;
        const Vec3f sum = v[first].normal() + v[second].normal();
        v[first].setNormal(sum);
        v[second].setNormal(sum);
    }
    for (size_t i = 0; i < n; ++i)
        v[i].setNormal(normalize(v[i].normal()));
}

Basis3f Component::unscaledAxes() const
{
    const PlantMatrix unit = localMatrix().withoutScale();
    Basis3f b = Basis3f::identity();
    for (Vec3f& row : b.rows)
        row = unit.transformPoint(row);
    return b;
}

// The base adds no joint and passes parentJoint and level on unchanged. The children get a zero
// origin and identity axes because W already holds this component's placement.
void Component::buildSkeleton(PlantGeom& geometry, const Vec3f& origin, const Basis3f& axes,
                              const PlantMatrix& matrix, int parentJoint, int level)
{
    const PlantMatrix L = localMatrix();
    const Vec3f t = L.transformPoint(Vec3f());
    const PlantMatrix S = PlantMatrix::relativeFrame(axes, origin, unscaledAxes(), t);
    PlantMatrix W = PlantMatrix::multiply(matrix, S);
    // The top call has no joint and an identity matrix; it gets the same quarter turn about z that
    // makeGeometry gives the meshes.
    if (parentJoint < 0 && matrix.isIdentity())
        W = PlantMatrix::multiply(
            PlantMatrix::rotationAboutAxis(Vec3f(0, 0, 1), plantconst::kHalfPiF), W);
    for (const RCPtr<Component>& child : children)
        child->buildSkeleton(geometry, Vec3f(), Basis3f::identity(), W, parentJoint, level);
}

void Component::weightJoint(PlantGeom& geometry, int joint)
{
    if (meshIndex < 0 || joint < 0 || size_t(meshIndex) >= geometry.meshes.size() ||
        size_t(joint) >= geometry.joints.size())
        return;
    const PlantJoint& j = geometry.joints[size_t(joint)];
    const float s = j.start, e = j.end, m = (s + e) / 2;
    PlantMesh& mesh = geometry.meshes[size_t(meshIndex)];
    PlantVertex* v = mesh.vertexData();
    for (size_t i = 0, n = mesh.vertexCount(); i < n; ++i)
    {
        v[i].joint = joint;
        if (v[i].v >= m)
            v[i].weight = 1;
        else if (s != m)
        {
            const float t = std::clamp((v[i].v - s) / (m - s), 0.0f, 1.0f);
            v[i].weight = t * t * (3 - 2 * t);
        }
        else
            v[i].weight = 0;
    }
}

void Component::bindToJoint(PlantGeom& geometry, int joint, float weight)
{
    if (meshIndex < 0 || joint < 0 || size_t(meshIndex) >= geometry.meshes.size())
        return;
    PlantMesh& mesh = geometry.meshes[size_t(meshIndex)];
    PlantVertex* v = mesh.vertexData();
    for (size_t i = 0, n = mesh.vertexCount(); i < n; ++i)
    {
        v[i].joint = joint;
        v[i].weight = weight;
    }
}

// Turns the frame about rows[0], taken to be of unit length, until rows[2] points as nearly as it
// can along the world x axis. With rows[0] = (0, 1, 0) and w = (1, 0, 0), c is (0, 0, -1), rows[2]
// becomes (1, 0, 0) and rows[1] becomes (0, 0, 1).
void Component::turnTowardAxis(Basis3f& axes) const
{
    const Vec3f w = worldMatrix(false).inverse().transformDirection(Vec3f(1, 0, 0));
    Vec3f c = cross(axes.rows[0], w);
    // Parallel vectors leave no preferred direction, and normalising c would divide by nearly
    // zero, so the frame stays as it was.
    if (std::sqrt(dot(c, c)) <= kTiny)
        return;
    c = normalize(c);
    axes.rows[2] = cross(c, axes.rows[0]);
    axes.rows[1] = cross(axes.rows[2], axes.rows[0]);
}
} // namespace PE
