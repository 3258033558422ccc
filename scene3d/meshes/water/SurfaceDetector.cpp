/*
 * Finds the highest surface under a point across several meshes and uses that height to refine a
 * route between two points. Both classes work on m_meshes, which collect_meshes(), copy_from() or
 * a read must fill first; an empty list answers height 0. Entries read as null once their mesh is
 * deleted, so the queries skip those. The route search puts each candidate on the surface, then
 * prices it by length, climbing and water.
 */
#include "scene3d/meshes/water/SurfaceDetector.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "math/GBox.h"
#include "math/Matrix3D.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/water/WaterDetector.h"
#include "scene3d/module/Scene3DModule.h"

#include <algorithm>
#include <cmath>

G_IMPLEMENT_META(SurfaceDetector, GStreamable, &g_h3DModule)
G_IMPLEMENT_META(ProjectorOnMultipleMeshes, SurfaceDetector, &g_h3DModule)

namespace
{
// Counts read from a record above this are refused.
constexpr uint32_t kMaxMeshes = 1u << 20;

bool IsWaterSurface(const ProjectableMesh* mesh)
{
    const GMetaClass* water = GMetaClass::FindByName("WaterSurface");
    return water && mesh->getMetaClass()->isKindOf(water);
}
} // namespace

SurfaceDetector::SurfaceDetector(bool collect)
{
    // Inside a constructor the virtual call reaches this class's own version, so a derived class
    // must collect in its own constructor.
    if (collect)
        collect_meshes();
}

SurfaceDetector::~SurfaceDetector() = default;

void SurfaceDetector::collect_meshes()
{
    m_meshes.clear();
    for (Scene_Iterator it(true); it(); ++it)
        if (auto* mesh = g_cast<ProjectableMesh>(it.object()))
            m_meshes.emplace_back(mesh);
}

void SurfaceDetector::copy_from(const MeshList& v)
{
    m_meshes.clear();
    for (const auto& p : v)
        m_meshes.emplace_back(p.get());
}

void SurfaceDetector::smart_rebuild_skin()
{
    for (const auto& p : m_meshes)
        if (ProjectableMesh* mesh = p.get())
            mesh->update_skin();
}

Vector3D SurfaceDetector::put_on_surface(const MeshList& list, const Vector3D& p)
{
    double best = ProjectableMesh::VeryLowAltitude;
    bool none = true;
    for (const auto& entry : list)
    {
        ProjectableMesh* mesh = entry.get();
        if (!mesh)
            continue;
        // Each land is asked at the caller's point, whatever the others found.
        const Matrix3D global = mesh->make_global();
        const bool identity = global.getFlags() == Matrix3D::Identity;
        Vector3D local = identity ? p : global.inversed() * p;
        unsigned char found = 1;
        local.z = mesh->get_visible_z(local.x, local.y, found);
        // Heights are compared in world space, since local ones depend on each mesh's placement. A
        // tilted mesh also shifts q.x and q.y away from p, so only q.z is used.
        const Vector3D q = identity ? local : global * local;
        if (found && q.z > best)
            best = q.z;
        none = none && !found;
    }
    // Without a hit, best still holds VeryLowAltitude, which must not reach the caller as a
    // height.
    if (none)
        best = 0;
    return Vector3D(p.x, p.y, best);
}

Vector3D SurfaceDetector::put_on_surface(const Vector3D& p)
{
    return put_on_surface(m_meshes, p);
}

Vector3D SurfaceDetector::get_normal_at(const Vector3D& p)
{
    double best = ProjectableMesh::VeryLowAltitude;
    Vector3D n(0, 0, 1);
    for (const auto& entry : m_meshes)
    {
        ProjectableMesh* mesh = entry.get();
        if (!mesh)
            continue;
        const Matrix3D global = mesh->make_global();
        const bool identity = global.getFlags() == Matrix3D::Identity;
        Vector3D local = identity ? p : global.inversed() * p;
        unsigned char found = 1;
        local.z = mesh->get_visible_z(local.x, local.y, found);
        const Vector3D q = identity ? local : global * local;
        if (found && q.z > best)
        {
            best = q.z;
            // A normal is a direction, so only the rotation applies to it, not the shift.
            n = global.get_rotate() * mesh->make_normal(local.x, local.y);
        }
    }
    const double l = n.length();
    return l > 0 ? n / l : Vector3D(0, 0, 1);
}

void SurfaceDetector::write(opstream& os)
{
    os.writeByte(0);
    os.writeDWord(uint32_t(m_meshes.size()));
    for (const auto& entry : m_meshes)
        os.writePointer(entry.get());
}

void SurfaceDetector::read(ipstream& is)
{
    is.readByte();
    read_collection(is);
}

void SurfaceDetector::read_collection(ipstream& is)
{
    m_meshes.clear();
    const uint32_t n = is.readDWord();
    // Tested before the loop, so a refused count adds no entries; the list is already empty when
    // this throws.
    if (is.fail() || n > kMaxMeshes)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    is.checkCount(n, 1);
    for (uint32_t i = 0; i < n; ++i)
        m_meshes.emplace_back(is.readPointer<ProjectableMesh>());
}

ProjectorOnMultipleMeshes::ProjectorOnMultipleMeshes(bool collect)
{
    if (collect)
        collect_meshes();
}

ProjectorOnMultipleMeshes::~ProjectorOnMultipleMeshes() = default;

// Leaving water out makes put_on_surface() return the ground beneath a lake, the point
// inbetween_point() then tests against m_water.
void ProjectorOnMultipleMeshes::collect_meshes()
{
    m_meshes.clear();
    for (Scene_Iterator it(true); it(); ++it)
        if (auto* mesh = g_cast<ProjectableMesh>(it.object()))
            if (!IsWaterSurface(mesh))
                m_meshes.emplace_back(mesh);
}

double ProjectorOnMultipleMeshes::get_minimal_patch_size()
{
    double r = 100.0;
    for (const auto& entry : m_meshes)
    {
        ProjectableMesh* mesh = entry.get();
        if (!mesh || mesh->get_nu() == 0)
            continue;
        GBox box = mesh->bounding_box();
        box.modify(mesh->make_global());
        // The shorter world-space side over the grid count: a 40 x 40 box with 41 gives 40 / 41,
        // about 0.976.
        const double e = std::min(box.getX().length(), box.getY().length());
        r = std::min(r, e / mesh->get_nu());
    }
    return r;
}

// With w = 1 only length counts, with w = 0 only height change, down as dear as up. For a (0, 0,
// 0), p (3, 0, 4), b (6, 0, 0) and w 0.5 the cost is 0.5 * 10 + 0.5 * 8 = 9.
double ProjectorOnMultipleMeshes::pedestrian_criterion(const Vector3D& a, const Vector3D& p,
                                                       const Vector3D& b, double w)
{
    return w * ((b - p).length() + (a - p).length()) +
           (1 - w) * (std::fabs(b.z - p.z) + std::fabs(a.z - p.z));
}

Vector3D ProjectorOnMultipleMeshes::inbetween_point(Vector3D& a, Vector3D& b, double w,
                                                    double precision, double& cost)
{
    a = put_on_surface(a);
    b = put_on_surface(b);
    // Horizontal and at right angles to a-b: for (-6, 1) and (6, 3) it is (2, -12).
    Vector3D d(b.y - a.y, a.x - b.x, 0);
    const Vector3D M((a.x + b.x) / 2, (a.y + b.y) / 2, 0);
    const double L = (a - b).length();
    if (L <= 1e-12)
        return M;
    d = d / d.length();
    // A precision that cannot narrow the window would never end the search.
    precision = std::max(std::fabs(precision), 1e-9);
    // t is a fraction of L along d, so precision is relative too. Each round samples eight points
    // and narrows the window around the best so far; at precision 0.01 the steps run 0.286, 0.079,
    // 0.020, 0.003, then the search stops. A best point at an end lets the window pass 1 or -1.
    double lo = -1, hi = 1, bestCost = 3.4028234663852886e38, bestT = 0, step;
    do
    {
        step = (hi - lo) / 7;
        for (int i = 0; i <= 7; ++i)
        {
            const double t = lo + i * step;
            const Vector3D P = put_on_surface(M + d * (t * L));
            double c = pedestrian_criterion(a, P, b, w);
            double depth = 0;
            // Water is dear, not forbidden: a wet point still wins when the dry samples cost over
            // five times as much.
            if (m_water && m_water->under_water(P, depth))
                c *= 5;
            if (c < bestCost)
            {
                bestCost = c;
                bestT = t;
            }
        }
        lo = bestT - step + precision;
        hi = bestT + step - precision;
    } while (std::fabs(step) > precision);
    cost += bestCost;
    return put_on_surface(M + d * (bestT * L));
}

void ProjectorOnMultipleMeshes::write(opstream& os)
{
    os.writeByte(1);
    SurfaceDetector::write(os);
}

void ProjectorOnMultipleMeshes::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    // In version 0 the count follows this byte directly; otherwise a base record follows, whose
    // own leading byte SurfaceDetector::read() consumes.
    if (v != 0)
        SurfaceDetector::read(is);
    else
        read_collection(is);
}
