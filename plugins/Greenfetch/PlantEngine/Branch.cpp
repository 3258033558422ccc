/*
 * Turns a script's branch object into a mesh swept along a path curve. initFromScript reads and
 * scales the attributes, resolves the curves and samples the path; it has to run before the other
 * methods, which use those results. attachChild places a child on the path. emit then builds
 * either a regular tube (geom 1) or, for other values, a triangulated surface whose rings and
 * points follow the curvature. Both get their points from ringAt and ringPoint, with u running
 * around the branch and v along it.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "plugins/Greenfetch/PlantEngine/Branch.h"

#include "plugins/Greenfetch/PlantEngine/PlantEngineImpl.h"
#include "plugins/Greenfetch/PlantEngine/PyValues.h"
#include "plugins/Greenfetch/PlantEngine/SimplePrims.h"
#include "plugins/Greenfetch/PlantEngine/Triangulation2D.h"

#include <cmath>

namespace PE
{
namespace
{
const char* const kSource = "PlantEngine/Branch";
/// "nadir", "locdir", and storing its "x", "y", "z".
constexpr int kNadirLines[5] = {37, 60, 65, 67, 69};
constexpr int kMappingLines[3] = {130, 138, 143};
/// Ranges shorter than this are not meshed.
constexpr float kShortestRange = 1e-6f;
/// Points closer than this share of the length behind the previous ring
/// are dropped (they would fold back at a tight bend).
constexpr float kGapShare = 0.001f;
/// A straight path of fewer segments takes its side vector once.
constexpr int kFewSegments = 5;

float readNumber(PyObject* object, const char* name, int line)
{
    return readFloat(object, name, kSource, line);
}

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
} // namespace

Branch::Branch(const RCPtr<Component>& parentHolder, PyObject* object)
    : SweptPrimitive(parentHolder, object, kSource, kNadirLines, StepLimit::Always)
{
}

Branch::~Branch() = default;

void Branch::initFromScript(PyObject* object)
{
    readComponentAttributes(object);
    limitDetail();
    length = readNumber(object, "length", 78);
    radius = readNumber(object, "radius", 83);
    shape = readObject(object, "shape", 88);
    PyObjectRef path = readObject(object, "path", 93);
    profile0 = readObject(object, "profile0", 98);
    profile1 = readObject(object, "profile1", 103);
    bprofile = readObject(object, "bprofile", 108);
    // Scaled once, here; ringAt, attachChild and buildRange use both as final sizes.
    radius *= primScale;
    length *= primScale;
    pathCurve.load(path.get());
    resolveCurves();
    PlantEngine& engine = PlantEngine::instance();
    // Only pointers to the engine's tables are kept, so these must stay valid for as long as the
    // branch is evaluated.
    m_profile0 = &engine.curveTable(profile0.get());
    m_profile1 = &engine.curveTable(profile1.get());
    m_blend = &engine.curveTable(bprofile.get());

    // Ascending path shares from 0 up to the first value of at least 1; attachChild searches them
    // for a child's segment. The loop relies on nextPathStep moving forward each time.
    pathSamples = {0};
    for (float f = 0; f < 1;)
    {
        f = nextPathStep(f, 1, pathCurve.tangent(tau(f)));
        pathSamples.push_back(f);
    }
    readMappings(object, kMappingLines);
}

// ---- sampling ----

float Branch::profileAt(float w, float b) const
{
    // Blends linearly from profile0 at b = 0 to profile1 at b = 1: radii 1 and 0.6 at b = 0.5 give
    // 0.8.
    const float p0 = m_profile0->evaluate(w);
    return p0 + (m_profile1->evaluate(w) - p0) * b;
}

float Branch::nextRingStep(float w0, float b) const
{
    // The turn allowed between two ring points: 22.5 degrees at lod 1, 90 at lod 0, about 39.4 at
    // lod 0.5. On a circular profile that makes about 16 or 4 points around.
    const float tol = plantconst::kPiF / 8 +
                      (plantconst::kHalfPiF - plantconst::kPiF / 8) * (1 - lod) * (1 - lod);
    auto q = [&](float w)
    {
        const float rho = profileAt(w, b), a = plantconst::kTwoPiF * w;
        return Vec2f(rho * std::cos(a), rho * std::sin(a));
    };
    // The first chord is the reference direction; x advances until a later chord turns away from
    // it by the tolerance.
    const Vec2f c0 = q(std::min(w0 + kStep, 1.0f)) - q(w0);
    float x = w0 + kStep;
    // q at x is the chord end of the step before: each point is taken once.
    Vec2f qx = q(x);
    while (x <= 1)
    {
        const float next = x + kStep;
        const Vec2f qn = q(std::min(next, 1.0f));
        if (angle(qn - qx, c0) >= tol)
            break;
        x = next;
        qx = qn;
    }
    // A stop close to the end snaps to 1, which avoids a sliver and lets the caller's loop finish
    // exactly on the seam.
    return x >= kSnapShare ? 1.0f : x;
}

Branch::Ring Branch::ringAt(float f) const
{
    const float t = tau(f);
    Ring ring;
    ring.C = pathCurve.position(t) * float(length);
    ring.T = pathCurve.tangent(t);
    ring.N = pathCurve.sideVector(t, ring.T);
    // N and B span the ring's plane, and ringPoint measures its angle from B toward N.
    ring.B = cross(ring.N, ring.T);
    ring.r = shapeAt(f) * float(radius);
    ring.b = m_blend->evaluate(f);
    ring.twist = twistAt(f);
    return ring;
}

Vec3f Branch::ringPoint(const Ring& ring, float w, bool twisted) const
{
    // Untwisted, w = 0 lies along B and w = 0.25 along N; w = 1 returns to the start.
    const float theta = plantconst::kTwoPiF * w + (twisted ? ring.twist : 0.0f);
    const float rho = profileAt(w, ring.b) * ring.r;
    return ring.C + (ring.B * std::cos(theta) + ring.N * std::sin(theta)) * rho;
}

// ---- children ----

void Branch::attachChild(PyObject* jpoint, Vec3f& where, Basis3f& axes, Attachment& record,
                         bool norm)
{
    float s = 0, angles[3] = {0, 0, 0};
    int32_t dist = 0;
    readJointPoint(jpoint, s, dist, angles);
    record = Attachment{0, s, float(dist)};

    float lo = 0, hi = 0;
    if (geom == 1)
    {
        // At lod 0.6 the step is 0.1, so s = 0.37 falls between 0.3 and 0.4. At s = 1 both ends
        // are clamped to 1.
        const float g = 1 / (10 * lod + 4);
        lo = std::min(g * std::floor(s / g), 1.0f);
        hi = std::min(lo + g, 1.0f);
    }
    else if (pathSamples.size() >= 2)
    {
        // Finds the first sample not below s, or the last one: with samples 0, 0.4, 1 and s = 0.5
        // the segment is 0.4 to 1.
        size_t upper = 1;
        while (upper + 1 < pathSamples.size() && pathSamples[upper] < s)
            ++upper;
        lo = pathSamples[upper - 1];
        hi = pathSamples[upper];
    }
    const float len = float(length);
    // The child sits on the straight chord between the two shares, not on the curve itself. Equal
    // ends would divide by zero, so they take the curve point.
    if (lo != hi)
    {
        const float m = (s - lo) / (hi - lo);
        where = (pathCurve.position(tau(lo)) * (1 - m) + pathCurve.position(tau(hi)) * m) * len;
    }
    else
        where = pathCurve.position(tau(s)) * len;

    axes = childFrame(s, angles);
    // Only dist 1 moves the child out from the axis, by the branch's radius at s along the first
    // axis of its frame.
    if (dist == 1)
        where = where + axes.rows[0] * (shapeAt(s) * float(radius));
    if (norm)
        turnTowardAxis(axes);
}

// ---- emitting ----

void Branch::emit(PlantGeom& g, const PlantMatrix& world)
{
    // A ring left from an earlier emit would otherwise be taken as the start of this mesh.
    lastRing.clear();
    PlantMesh* mesh = beginMesh(g);
    if (!mesh)
        return;
    if (geom == 1)
        emitTube(*mesh);
    else
    {
        std::vector<BuiltRange> built;
        emitAdaptive(*mesh, built);
    }
    finishMesh(g, world);
}

void Branch::emitTube(PlantMesh& mesh)
{
    // At lod 1 a full path gets 12 segments with 13 points per ring, the last point repeating the
    // first place with u = 1. That gives 169 vertices and 288 triangles.
    const int c = int(10 * lod + 2), k = int(10 * lod + 3);
    const bool oneSide = pathCurve.numSegm() < kFewSegments && pathCurve.isStraight();
    const Vec3f fixedN = pathCurve.sideVector(tau(0), pathCurve.tangent(tau(0)));
    int firstRing = -1;
    for (size_t i = 0; i < materialRanges.size(); ++i)
    {
        const MaterialRange& range = materialRanges[i];
        if (range.to - range.from < kShortestRange)
            continue;
        // A range gets its share of the segments, at least one: half the path at c = 12 gets 6.
        const int n = std::max(1, int((range.to - range.from) * float(c)));
        for (int j = 0; j <= n; ++j)
        {
            const float f = range.from + float(j) * (range.to - range.from) / float(n);
            Ring ring = ringAt(f);
            if (oneSide)
            {
                ring.N = fixedN;
                ring.B = cross(ring.N, ring.T);
            }
            const uint32_t start = uint32_t(mesh.vertices.size());
            for (int p = 0; p < k; ++p)
            {
                const float w = float(p) / float(k - 1);
                mesh.vertices.push_back(makeVertex(ringPoint(ring, w, true), w, f));
            }
            // The very first ring's seam pair is held back and added after the loop, if any range
            // was meshed.
            if (firstRing < 0)
                firstRing = int(start);
            else if (j > 0)
                seamPairs.emplace_back(int32_t(start), int32_t(start) + k - 1);
            // The first ring of a range has no ring behind it in that range to join to.
            if (j == 0)
                continue;
            const uint32_t a = start - uint32_t(k), bb = start;
            for (int p = 0; p + 1 < k; ++p)
            {
                const uint32_t q = uint32_t(p);
                mesh.triangles.push_back({a + q, a + q + 1, bb + q + 1, int32_t(i)});
                mesh.triangles.push_back({a + q, bb + q + 1, bb + q, int32_t(i)});
            }
        }
    }
    if (firstRing >= 0)
        seamPairs.emplace_back(firstRing, firstRing + k - 1);
}

void Branch::emitAdaptive(PlantMesh& mesh, std::vector<BuiltRange>& built)
{
    for (size_t i = 0; i < materialRanges.size(); ++i)
    {
        const MaterialRange& range = materialRanges[i];
        // The base is the vertex count before this range. The triangulation counts its corners
        // from 0, so the base is added when triangles are copied.
        BuiltRange b{i, uint32_t(mesh.vertices.size()), 0, std::make_unique<Triangulation2D>()};
        if (range.to - range.from < kShortestRange)
            continue;
        buildRange(mesh, *b.triangulation, range);
        b.count = uint32_t(mesh.vertices.size()) - b.base;
        b.triangulation->insertAll();
        for (const TriangleRec* t : b.triangulation->triangles)
            mesh.triangles.push_back({b.base + uint32_t(t->corners[0]),
                                      b.base + uint32_t(t->corners[1]),
                                      b.base + uint32_t(t->corners[2]), int32_t(i)});
        built.push_back(std::move(b));
    }
    // Runs after all ranges are built and before the children are welded, so welding works on the
    // bent base.
    if (parent && dynamic_cast<Branch*>(parent.get()) && attachment.b == 2)
        bendBase(mesh);
    weldChildren(mesh, built);
}

void Branch::buildRange(PlantMesh& mesh, Triangulation2D& R, const MaterialRange& range)
{
    const float from = range.from, to = range.to, span = to - from;
    const float minGap = kGapShare * float(length);
    auto add = [&](const PlantVertex& v, float x, float y)
    {
        mesh.vertices.push_back(v);
        R.points.emplace_back(x, y);
    };

    // The corners, each end's point at angle 0 twice (u 0 and 1); they are
    // the triangulation's corners and seam pairs.
    const int32_t corner = int32_t(mesh.vertices.size());
    // These four vertices get no entry in R.points, so point i of the triangulation belongs to the
    // range's vertex 4 + i.
    for (float f : {from, to})
    {
        const Vec3f p = ringPoint(ringAt(f), 0, false);
        mesh.vertices.push_back(makeVertex(p, 0, f));
        mesh.vertices.push_back(makeVertex(p, 1, f));
    }
    seamPairs.emplace_back(corner, corner + 1);
    seamPairs.emplace_back(corner + 2, corner + 3);

    float f = from;
    if (!lastRing.empty())
    {
        // The previous range's last ring becomes this one's first row, at y = 0, so neighbouring
        // ranges meet in the same points. The walk then starts one step further on.
        for (const PlantVertex& v : lastRing)
            add(v, v.u, 0);
        lastRing.clear();
        f = nextPathStep(from, to, pathCurve.tangent(tau(from)));
    }
    bool havePrevious = false;
    Vec3f prevC, prevT;
    for (;;)
    {
        const Ring ring = ringAt(f);
        const bool atEnd = f == from || f == to;
        int32_t first = -1, last = -1;
        for (float w = 0;;)
        {
            const PlantVertex v = makeVertex(ringPoint(ring, w, true), w, f);
            if (f == 0)
                baseRing.push_back(v);
            const bool dropped = havePrevious && dot(v.position() - prevC, prevT) < minGap;
            // The ends at u 0 and 1 are already stored as corners; adding them again would
            // duplicate points.
            const bool isCorner = atEnd && (w == 0 || w == 1);
            if (!dropped && !isCorner)
            {
                last = int32_t(mesh.vertices.size());
                if (first < 0)
                    first = last;
                // Both coordinates run from 0 to 1 within the range: f = 0.5 in a range from 0.25
                // to 0.75 gives y = 0.5.
                add(v, w, (f - from) / span);
                if (f == to)
                    lastRing.push_back(v);
            }
            if (w >= 1)
                break;
            w = nextRingStep(w, ring.b);
        }
        // End rings have their pairs from the corners; an inner ring needs at least two kept
        // points to form one.
        if (from < f && f < to && first >= 0 && last > first)
            seamPairs.emplace_back(first, last);
        // Updated even when points of this ring were dropped, so the next ring is measured against
        // this one.
        havePrevious = true;
        prevC = ring.C;
        prevT = ring.T;
        // An exact comparison: the walk ends only because nextPathStep finally returns `to`
        // itself.
        if (f == to)
            break;
        f = nextPathStep(f, to, ring.T);
    }
}
} // namespace PE
