#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "plugins/Greenfetch/PlantEngine/Tape.h"

#include "plugins/Greenfetch/PlantEngine/PlantEngineImpl.h"
#include "plugins/Greenfetch/PlantEngine/PyValues.h"
#include "plugins/Greenfetch/PlantEngine/SimplePrims.h"
#include "plugins/Greenfetch/PlantEngine/Triangulation2D.h"

#include <algorithm>
#include <cmath>

namespace PE
{
namespace
{
const char* const kSource = "PlantEngine/Tape";
constexpr int kNadirLines[5] = {24, 47, 52, 54, 56};
constexpr int kMappingLines[3] = {114, 122, 127};
constexpr int kLineProfiles = 97;
constexpr int kLineProfileItem = 103;
constexpr float kShortestRange = 1e-6f;

PyObjectRef readObject(PyObject* object, const char* name, int line)
{
    return pyvalues::attribute(object, name, pyvalues::Site{kSource, line});
}

PlantVertex makeVertex(const Vec3f& p, float u, float v)
{
    PlantVertex out;
    out.setPosition(p);
    out.u = u;
    out.v = v;
    return out;
}

float smoothStep(float g)
{
    return g * g * (3 - 2 * g);
}
} // namespace

Tape::Tape(const RCPtr<Component>& parentHolder, PyObject* object)
    : SweptPrimitive(parentHolder, object, kSource, kNadirLines, StepLimit::OnceTurning)
{
}

void Tape::initFromScript(PyObject* object)
{
    readComponentAttributes(object);
    limitDetail();
    length = readFloat(object, "length", kSource, 65);
    radius = readFloat(object, "radius", kSource, 70);
    shape = readObject(object, "shape", 75);
    PyObjectRef path = readObject(object, "path", 80);
    pathCurve.load(path.get());
    resolveCurves();
    radius *= primScale;
    length *= primScale;

    profiles.clear();
    profiles[0.0f].load(readObject(object, "profile0", 89).get());
    profiles[1.0f].load(readObject(object, "profile1", 93).get());
    PyObjectRef list = readObject(object, "profiles", kLineProfiles);
    if (!PyList_Check(list.get()))
        throw VerifyException("\"profiles\" is no list", kSource, kLineProfiles);
    const pyvalues::Site item{kSource, kLineProfileItem};
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list.get()); ++i)
    {
        PyObject* t = PyList_GET_ITEM(list.get(), i);
        if (!PyTuple_Check(t) || PyTuple_GET_SIZE(t) < 2)
            throw VerifyException("An item of \"profiles\" is no (position, profile)", kSource,
                                  kLineProfileItem);
        const float at = float(pyvalues::toDouble(PyTuple_GET_ITEM(t, 0), "profiles", item));
        if (!std::isfinite(at))
            throw VerifyException("An item of \"profiles\" stands at no number", kSource,
                                  kLineProfileItem);
        PyObject* curve = PyTuple_GET_ITEM(t, 1);
        if (!pyvalues::hasAttribute(curve, "P") || !pyvalues::hasAttribute(curve, "isClosed"))
            throw VerifyException("An item of \"profiles\" holds no PE.Spline2D", kSource,
                                  kLineProfileItem);
        // Load first, so that a bad curve leaves the map as it was.
        SplineCurve2D loaded;
        loaded.load(curve);
        profiles[at] = std::move(loaded);
    }
    readMappings(object, kMappingLines);
}

// ---- cross-sections ----

Tape::Blend Tape::blendAt(float f) const
{
    auto upper = profiles.lower_bound(f);
    auto A = upper == profiles.begin() ? upper : std::prev(upper);
    if (std::next(A) == profiles.end())
        A = std::prev(A);
    auto Bn = std::next(A);
    const float G = std::clamp((f - A->first) / (Bn->first - A->first), 0.0f, 1.0f);
    return Blend{&A->second, &Bn->second, smoothStep(G)};
}

Vec2f Tape::blendPoint(const Blend& blend, float w) const
{
    const Vec2f a = blend.a->position(blend.a->arcToParam(w));
    const Vec2f b = blend.b->position(blend.b->arcToParam(w));
    return a * (1 - blend.H) + b * blend.H;
}

Vec2f Tape::profilePoint(float f, float w) const
{
    return blendPoint(blendAt(f), w);
}

float Tape::nextRingStep(float w0, const Blend& blend) const
{
    if (flat)
        return 1;
    const float tol = plantconst::kPiF / 10 +
                      (plantconst::kPiF / 3 - plantconst::kPiF / 10) * (1 - lod) * (1 - lod);
    const float maxStep = SweepTolerances(lod).maxPathStep;
    auto dir = [&](float w)
    {
        const Vec2f a = blend.a->derivative(blend.a->arcToParam(w));
        const Vec2f b = blend.b->derivative(blend.b->arcToParam(w));
        return normalize(a * (1 - blend.H) + b * blend.H);
    };
    const Vec2f d0 = dir(w0);
    bool turned = false;
    float x = w0 + kStep;
    while (x <= 1)
    {
        if (turned && x - w0 >= maxStep)
            break;
        const float a = angle(dir(x), d0);
        turned = turned || a > 0;
        if (a >= tol)
            break;
        x += kStep;
    }
    return x >= kSnapShare ? 1.0f : x;
}

void Tape::ringFrame(float f, bool twisted, Vec3f& C, Vec3f& T, Vec3f& N, Vec3f& B) const
{
    const float t = tau(f);
    C = pathCurve.position(t) * float(length);
    T = pathCurve.tangent(t);
    N = pathCurve.sideVector(t, T);
    B = cross(N, T);
    const float tw = twisted ? twistAt(f) : 0.0f;
    if (tw != 0)
    {
        Basis3f turned;
        turned.rows[0] = N;
        turned.rows[1] = B;
        turned.rows[2] = T;
        turned.rotate(T, tw);
        N = turned.rows[0];
        B = turned.rows[1];
    }
}

// ---- children ----

void Tape::attachChild(PyObject* jpoint, Vec3f& where, Basis3f& axes, Attachment& record, bool norm)
{
    float s = 0, angles[3] = {0, 0, 0};
    int32_t dist = 0;
    readJointPoint(jpoint, s, dist, angles);
    record = Attachment{0, s, float(dist)};
    where = pathCurve.position(tau(s)) * float(length);
    axes = childFrame(s, angles);
    if (norm)
        turnTowardAxis(axes);
}

// ---- emitting ----

void Tape::emit(PlantGeom& g, const PlantMatrix& world)
{
    // Flat only when both profiles are straight: a curved second profile
    // keeps its shape.
    flat = profiles.size() == 2 && profiles.begin()->second.numSegm() <= 1 &&
           profiles.rbegin()->second.numSegm() <= 1;
    PlantMesh* mesh = beginMesh(g);
    if (!mesh)
        return;
    if (geom == 1)
        emitStrip(*mesh);
    else
        emitAdaptive(*mesh);
    finishMesh(g, world);
}

void Tape::emitStrip(PlantMesh& mesh)
{
    const int c = int(10 * lod + 7), k = flat ? 2 : int(10 * lod + 3);
    for (size_t i = 0; i < materialRanges.size(); ++i)
    {
        const MaterialRange& range = materialRanges[i];
        if (range.to - range.from < kShortestRange)
            continue;
        const int n = std::max(1, int((range.to - range.from) * float(c)));
        for (int j = 0; j <= n; ++j)
        {
            const float f = range.from + float(j) * (range.to - range.from) / float(n);
            Vec3f C, T, N, B;
            ringFrame(f, true, C, T, N, B);
            const float r = shapeAt(f) * float(radius);
            const Blend blend = blendAt(f);
            const uint32_t start = uint32_t(mesh.vertices.size());
            for (int p = 0; p < k; ++p)
            {
                const float w = float(p) / float(k - 1);
                const Vec2f q = blendPoint(blend, w);
                mesh.vertices.push_back(makeVertex(C + (B * q.x + N * q.y) * r, w, f));
            }
            if (j == 0)
                continue;
            const uint32_t a = start - uint32_t(k), b = start;
            for (uint32_t p = 0; p + 1 < uint32_t(k); ++p)
            {
                mesh.triangles.push_back({a + p, b + p + 1, a + p + 1, int32_t(i)});
                mesh.triangles.push_back({a + p, b + p, b + p + 1, int32_t(i)});
            }
        }
    }
}

void Tape::emitAdaptive(PlantMesh& mesh)
{
    for (size_t i = 0; i < materialRanges.size(); ++i)
    {
        const MaterialRange& range = materialRanges[i];
        if (range.to - range.from < kShortestRange)
            continue;
        const float from = range.from, to = range.to, span = to - from;
        const uint32_t base = uint32_t(mesh.vertices.size());
        Triangulation2D R;
        auto add = [&](const PlantVertex& v, float x, float y)
        {
            mesh.vertices.push_back(v);
            R.points.emplace_back(x, y);
        };
        // The corners: the first and last cross-section points at both
        // ends, without the twist.
        for (float f : {from, to})
        {
            Vec3f C, T, N, B;
            ringFrame(f, false, C, T, N, B);
            const float r = shapeAt(f) * float(radius);
            const Blend blend = blendAt(f);
            for (float w : {0.0f, 1.0f})
            {
                const Vec2f q = blendPoint(blend, w);
                mesh.vertices.push_back(makeVertex(C + (B * q.x + N * q.y) * r, w, f));
            }
        }
        for (float f = from;;)
        {
            Vec3f C, T, N, B;
            ringFrame(f, true, C, T, N, B);
            const float r = shapeAt(f) * float(radius);
            const Blend blend = blendAt(f);
            const float v = std::clamp((f - from) / span, 0.0f, 1.0f);
            const bool atEnd = f == from || f == to;
            for (float w = 0;;)
            {
                if (!(atEnd && (w == 0 || w == 1)))
                {
                    const Vec2f q = blendPoint(blend, w);
                    add(makeVertex(C + (B * q.x + N * q.y) * r, w, f), w, v);
                }
                if (w >= 1)
                    break;
                w = nextRingStep(w, blend);
            }
            if (f == to)
                break;
            f = nextPathStep(f, to, T);
        }
        R.insertAll();
        for (const TriangleRec* t : R.triangles)
            mesh.triangles.push_back({base + uint32_t(t->corners[0]),
                                      base + uint32_t(t->corners[2]),
                                      base + uint32_t(t->corners[1]), int32_t(i)});
    }
}
} // namespace PE
