/*
 * Turns a path curve and its shape and twist functions into the data that sweeping code needs:
 * material ranges, frames along the path, adaptive steps, and a joint chain with vertex weights.
 * Control starts with the script values, then the curves are resolved, because shapeAt and
 * nextPathStep read the resolved tables. A mesh is opened by beginMesh, filled with triangles that
 * name a range, and closed by finishMesh. The skeleton comes after the mesh, since its joints find
 * their vertices through meshIndex and each vertex's v.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "plugins/Greenfetch/PlantEngine/SweptPrimitive.h"

#include "plugins/Greenfetch/PlantEngine/PlantEngineImpl.h"
#include "plugins/Greenfetch/PlantEngine/PyValues.h"

#include <algorithm>
#include <cmath>

namespace PE
{
namespace
{
/// Components shorter than this make no joint.
constexpr double kShortest = 0.01;
/// At most this many joints along one path.
constexpr int kMaxSegments = 8;
/// The skeleton's segments are at least this share of the plant's size.
constexpr float kSegmentShare = 0.125f;
// Below this segment length jointSegments answers 0 instead of dividing by almost nothing.
constexpr float kTinySegment = 1e-6f;
/// Joint points carry no line of their own in the check table.
constexpr int kLineJointPoint = 0;
} // namespace

/// The sampling step along the path and around the cross-section.
const float kStep = 0.01f;
/// A step that reaches this share of the way ends there.
const float kSnapShare = 0.95f;

namespace
{
} // namespace

// ---- material ranges ----

std::vector<MaterialRange> mapMaterials(const PlantMaterialEntry* base,
                                        std::vector<MaterialMapping> mappings)
{
    std::vector<MaterialRange> ranges{MaterialRange{base, 0, 1, 0}};
    std::stable_sort(mappings.begin(), mappings.end(),
                     [](const MaterialMapping& a, const MaterialMapping& b)
                     { return a.order < b.order; });
    for (const MaterialMapping& m : mappings)
    {
        const float from = std::max(m.from, 0.0f), to = std::min(m.to, 1.0f);
        // The negated test also skips a mapping with a NaN bound, which would otherwise break the
        // ordering of the ranges.
        if (!(from < to))
            continue;
        auto firstFrom = [&](float x)
        {
            return size_t(std::find_if(ranges.begin(), ranges.end(),
                                       [&](const MaterialRange& r) { return r.from >= x; }) -
                          ranges.begin());
        };
        // Both are indices of the first range starting at or after a bound. Since to is above 0
        // and the first range starts at 0, hi is at least 1. They are equal when no range starts
        // within [from, to).
        const size_t lo = firstFrom(from), hi = firstFrom(to);
        const MaterialRange added{m.material, from, to, 0};
        if (lo == hi)
        {
            // One range E holds the whole mapping: split it around it.
            const size_t e = hi - 1;
            // A mapping of [0.2, 0.5] on the single range [0, 1] gives [0, 0.2], [0.2, 0.5], [0.5,
            // 1]. The tail is copied before the range is shortened, and is left out when the
            // mapping ends exactly where the range does.
            if (ranges[e].to > to)
            {
                MaterialRange tail = ranges[e];
                tail.from = to;
                ranges.insert(ranges.begin() + std::ptrdiff_t(e + 1), tail);
            }
            ranges[e].to = from;
            ranges.insert(ranges.begin() + std::ptrdiff_t(e + 1), added);
            continue;
        }
        if (lo > 0)
            ranges[lo - 1].to = from;
        // The last range starting before to keeps only its part beyond to, and the ranges between
        // are erased. With [0, 0.2], [0.2, 0.5], [0.5, 1], a mapping of [0.1, 0.3] gives lo 1 and
        // hi 2, and leaves [0, 0.1], [0.1, 0.3], [0.3, 0.5], [0.5, 1].
        size_t keep = hi - 1;
        ranges[keep].from = to;
        // A range that ended exactly at to is now empty, so it is erased with the others.
        if (ranges[keep].from == ranges[keep].to)
            ++keep;
        ranges.erase(ranges.begin() + std::ptrdiff_t(lo), ranges.begin() + std::ptrdiff_t(keep));
        ranges.insert(ranges.begin() + std::ptrdiff_t(lo), added);
    }
    return ranges;
}

// From lod 0 to lod 1 the angle falls from 18 to 1.8 degrees, the shape tolerance from 0.02 to
// 0.002 and the longest step from the whole path to a tenth of it.
SweepTolerances::SweepTolerances(float lod)
    : pathAngle((1 - 0.9f * lod) * plantconst::kPiF * 0.1f), shape((1 - lod) * 0.018f + 0.002f),
      maxPathStep(1 / (9 * lod + 1))
{
}

// ---- construction and reading ----

SweptPrimitive::SweptPrimitive(const RCPtr<Component>& parentHolder, PyObject* object,
                               const char* source, const int (&lines)[5], StepLimit limit)
    : Component(parentHolder, object), m_source(source), m_stepLimit(limit)
{
    const pyvalues::Site site{source, lines[0]};
    PyObjectRef nadir = pyvalues::attribute(object, "nadir", site);
    // Without a direction, "locdir" keeps what the script put there.
    if (nadir.get() == Py_None)
        return;
    Vec3f D;
    float* out[3] = {&D.x, &D.y, &D.z};
    const char* names[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i)
        *out[i] = float(pyvalues::toDouble(pyvalues::attribute(nadir.get(), names[i], site).get(),
                                           names[i], site));
    const Vec3f L = worldMatrix(false).inverse().transformDirection(normalize(D));
    PyObjectRef locdir = pyvalues::attribute(object, "locdir", pyvalues::Site{source, lines[1]});
    const float values[3] = {L.x, L.y, L.z};
    for (int i = 0; i < 3; ++i)
    {
        const pyvalues::Site store{source, lines[2 + i]};
        pyvalues::setAttribute(locdir.get(), names[i], pyvalues::makeFloat(values[i], store).get(),
                               store);
    }
}

// The ranges are replaced only after every item has been read, so an item that raises leaves the
// former ones. Items beyond the fourth in a tuple are ignored. The base range takes the
// component's material as it is at this call.
void SweptPrimitive::readMappings(PyObject* object, const int (&lines)[3])
{
    PyObjectRef list = pyvalues::attribute(object, "mappings", pyvalues::Site{m_source, lines[0]});
    if (!PyList_Check(list.get()))
        throw VerifyException("\"mappings\" is no list", m_source, lines[0]);
    std::vector<MaterialMapping> mappings;
    const pyvalues::Site item{m_source, lines[1]};
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list.get()); ++i)
    {
        PyObject* t = PyList_GET_ITEM(list.get(), i);
        if (!PyTuple_Check(t) || PyTuple_GET_SIZE(t) < 4)
            throw VerifyException("An item of \"mappings\" is no (material, from, to, order)",
                                  m_source, lines[1]);
        PyObject* m = PyTuple_GET_ITEM(t, 0);
        if (m == Py_None)
            throw VerifyException("", m_source, lines[2]);
        MaterialMapping mapping;
        mapping.material = PlantEngine::instance().getMaterial(m);
        mapping.from = float(pyvalues::toDouble(PyTuple_GET_ITEM(t, 1), "from", item));
        mapping.to = float(pyvalues::toDouble(PyTuple_GET_ITEM(t, 2), "to", item));
        mapping.order = pyvalues::toInt(PyTuple_GET_ITEM(t, 3), "order", item);
        mappings.push_back(mapping);
    }
    materialRanges = mapMaterials(material, std::move(mappings));
}

// ---- path helpers ----

void SweptPrimitive::limitDetail()
{
    lod = lod >= 0 ? std::min(lod, 1.0f) : 0.0f;
}

// Must run before shapeAt, which uses m_shape without a check. The tables belong to the engine,
// and only pointers are kept here. Clearing m_twist first keeps a rebuild without twist from using
// the former profile.
void SweptPrimitive::resolveCurves()
{
    PlantEngine& engine = PlantEngine::instance();
    m_shape = &engine.curveTable(shape.get());
    m_twist = nullptr;
    if (twistAngle != 0 && twistProfile && twistProfile.get() != Py_None)
        m_twist = &engine.curveTable(twistProfile.get());
}

float SweptPrimitive::shapeAt(float f) const
{
    return m_shape->evaluate(f);
}

float SweptPrimitive::twistAt(float f) const
{
    if (!m_twist)
        return 0;
    // The profile value 0.5 means no twist, 0 the full angle backwards and 1 the full angle
    // forwards; 0.75 gives half of twistAngle.
    return (m_twist->evaluate(f) - 0.5f) * 2 * twistAngle;
}

// N is a unit vector across T, so the three rows form a right-handed orthonormal frame.
Basis3f SweptPrimitive::pathFrame(float f) const
{
    const float t = tau(f);
    const Vec3f T = pathCurve.tangent(t), N = pathCurve.sideVector(t, Vec3f());
    Basis3f b;
    b.rows[0] = T;
    b.rows[1] = cross(N, T);
    b.rows[2] = N;
    return b;
}

void SweptPrimitive::readJointPoint(PyObject* jpoint, float& s, int32_t& dist,
                                    float (&angles)[3]) const
{
    const pyvalues::Site site{m_source, kLineJointPoint};
    auto number = [&](const char* name) {
        return float(pyvalues::toDouble(pyvalues::attribute(jpoint, name, site).get(), name, site));
    };
    s = number("s");
    dist = pyvalues::toInt(pyvalues::attribute(jpoint, "dist", site).get(), "dist", site);
    angles[0] = number("ax");
    angles[1] = number("ay");
    angles[2] = number("az");
}

// The twist is added to the caller's own array, so passing the same angles again would add it
// twice.
Basis3f SweptPrimitive::childFrame(float s, float (&angles)[3]) const
{
    Basis3f frame = pathFrame(s);
    if (twistChilds)
        angles[0] += twistAt(s);
    for (int i = 0; i < 3; ++i)
    {
        // The axis is copied because rotate changes the row it comes from. Each turn is about an
        // axis already moved by the turns before it, so the order of the three matters.
        const Vec3f axis = frame.rows[i];
        frame.rotate(axis, angles[i]);
    }
    return frame;
}

// Walks in steps of kStep and stops at the first sample that breaks a tolerance. The angle is
// measured against T0, the tangent at the start, so a gentle bend adds up until it forces a ring.
float SweptPrimitive::nextPathStep(float f0, float end, const Vec3f& T0) const
{
    const SweepTolerances tol(lod);
    // The shape's change over the first step stands for its slope; later steps are compared with
    // it, so a steadily tapering shape needs no extra rings.
    const float d0 = shapeAt(std::min(f0 + kStep, end)) - shapeAt(f0);
    bool turned = m_stepLimit == StepLimit::Always;
    float x = f0 + kStep;
    while (x <= end)
    {
        if (turned && x - f0 >= tol.maxPathStep)
            break;
        const float a = angle(pathCurve.tangent(tau(x)), T0);
        if (a > 0 && !turned)
            turned = true;
        if (a >= tol.pathAngle)
            break;
        if (std::fabs(shapeAt(std::min(x + kStep, end)) - shapeAt(x) - d0) >= tol.shape)
            break;
        x += kStep;
    }
    // The share is taken of end itself, not of the distance from f0: with end 1, a stop at 0.96
    // becomes 1 and one at 0.9 stays. It also brings back an x that ran past end.
    return x >= kSnapShare * end ? end : x;
}

PlantMesh* SweptPrimitive::beginMesh(PlantGeom& g)
{
    if (geom == 0 || primScale == 0 || length == 0)
        return nullptr;
    PlantMesh& mesh = g.addMesh(twoSided ? 1 : 0);
    meshIndex = int32_t(g.meshes.size()) - 1;
    seamPairs.clear();
    for (MaterialRange& r : materialRanges)
        r.materialIndex = r.material ? r.material->index : 0;
    return &mesh;
}

// Until here a triangle's material is an index into materialRanges; it is now replaced by the
// geometry's material index. A second call on the same mesh would translate it again, so this runs
// once, after the last triangle.
void SweptPrimitive::finishMesh(PlantGeom& g, const PlantMatrix& world)
{
    PlantMesh& mesh = g.meshes[size_t(meshIndex)];
    computeNormals(mesh);
    for (PlantTriangle& t : mesh.triangles)
        t.material = materialRanges[size_t(t.material)].materialIndex;
    g.transformMesh(mesh, world, true);
}

// ---- the skeleton ----

int SweptPrimitive::jointSegments(PlantGeom& g)
{
    if (length <= kShortest)
        return 1;
    const float S = kSegmentShare * g.updateSize(false);
    // With 0 segments the loop of buildSkeleton does not run, so no joint is made and no child is
    // visited.
    if (S < kTinySegment)
        return 0;
    // A path of 3.7 units in a plant of size 8 has segments of 1 and gives 3 joints. Clamping
    // before the conversion keeps a huge ratio from overflowing int.
    const double n = std::trunc(double(pathCurve.length()) * length / double(S));
    return int(std::clamp(n, 1.0, double(kMaxSegments)));
}

void SweptPrimitive::buildSkeleton(PlantGeom& g, const Vec3f& P0, const Basis3f& F0,
                                   const PlantMatrix& W, int parentJoint, int level)
{
    const int n = jointSegments(g);
    const float len = float(length);
    int J = parentJoint;
    PlantMatrix E;
    Vec3f prevP;
    Basis3f prevF = Basis3f::identity();
    for (int j = 0; j < n; ++j)
    {
        const float f0 = float(j) / float(n), f1 = float(j + 1) / float(n);
        Vec3f Pj;
        Basis3f Fj = Basis3f::identity();
        if (j > 0)
        {
            Pj = pathCurve.position(tau(f0)) * len;
            Fj = pathFrame(f0);
        }
        // The first segment stays in the component's own axes; later ones are expressed in the
        // axes of the frame at their start.
        Vec3f G = pathCurve.position(tau(f1)) * len - Pj;
        if (j > 0)
            G = Vec3f(dot(G, Fj.rows[0]), dot(G, Fj.rows[1]), dot(G, Fj.rows[2]));
        PlantMatrix R;
        if (j == 0)
        {
            R = PlantMatrix::multiply(
                W, PlantMatrix::relativeFrame(F0, P0, unscaledAxes(),
                                              localMatrix().transformPoint(Vec3f())));
            if (parentJoint < 0 && W.isIdentity())
                R = PlantMatrix::multiply(
                    PlantMatrix::rotationAboutAxis(Vec3f(0, 0, 1), plantconst::kHalfPiF), R);
        }
        else
            R = PlantMatrix::relativeFrame(prevF, prevP, Fj, Pj);

        int childLevel = level;
        if (flexible && length > kShortest)
        {
            PlantJoint joint;
            joint.segment = G;
            joint.world = R;
            joint.local = R;
            // A joint index outside the geometry makes this joint a root.
            joint.parent = J >= 0 && size_t(J) < g.joints.size() ? J : -1;
            joint.level = level;
            joint.segmentIndex = j;
            joint.segmentCount = n;
            joint.start = f0;
            joint.end = f1;
            g.joints.push_back(joint);
            const int index = int(g.joints.size()) - 1;
            if (joint.parent >= 0)
                g.joints[size_t(joint.parent)].children.push_back(index);
            weightJoint(g, index);
            J = index;
            childLevel = level + 1;
            // The new joint already carries R, so its children start from a fresh matrix. Without
            // a joint of its own, the branches below must hand R on: a short flexible part as it
            // is, a rigid one multiplied up over its segments.
            E = PlantMatrix();
        }
        else if (flexible)
        {
            Component::weightJoint(g, J);
            E = R;
        }
        else
            E = PlantMatrix::multiply(E, R);

        const bool last = j == n - 1;
        for (const RCPtr<Component>& child : children)
        {
            const float s = child->attachment.a;
            // Half-open stretches give a child on a boundary to one segment only: with four
            // segments, s 0.5 goes to the third, and s 1 to the last. A child outside [0, 1] is
            // not visited.
            if (s >= f0 && (s < f1 || (last && s <= 1)))
                child->buildSkeleton(g, Pj, Fj, E, J, childLevel);
        }
        prevP = Pj;
        prevF = Fj;
    }
    if (!flexible)
        bindToJoint(g, parentJoint, 1.0f);
}

void SweptPrimitive::weightJoint(PlantGeom& g, int joint)
{
    if (meshIndex < 0 || joint < 0 || size_t(meshIndex) >= g.meshes.size() ||
        size_t(joint) >= g.joints.size())
        return;
    const PlantJoint& j = g.joints[size_t(joint)];
    const float s0 = j.start, s1 = j.end, m = (s0 + s1) / 2;
    PlantMesh& mesh = g.meshes[size_t(meshIndex)];
    PlantVertex* v = mesh.vertexData();
    for (size_t i = 0, count = mesh.vertexCount(); i < count; ++i)
    {
        // Both ends count, so neighbouring joints share the boundary vertices and the one
        // processed later wins.
        if (v[i].v < s0 || v[i].v > s1)
            continue;
        v[i].joint = joint;
        // For a stretch from 0.25 to 0.5 the middle is 0.375; a vertex at 0.3125 has h 0.5 and
        // weight 0.5.
        const float h = std::clamp((v[i].v - s0) / (m - s0), 0.0f, 1.0f);
        v[i].weight = v[i].v >= m ? 1.0f : h * h * (3 - 2 * h);
    }
}
} // namespace PE
