/*
 * Slices a road's cells into cross-sections and triangles, computed afresh from the road at each
 * request. An index is split into a cell and a place inside it, using parts_per_cell for both the
 * counts and the lookups, so the two agree as long as the road does not change between them. Every
 * point comes from edge_point, which follows the cell's Hermite curve along either edge. The
 * camera behaviour at the end merely holds and streams a road.
 */
#include "scene3d/vegetation/RoadFootprint.h"

#include "base/pstream.h"
#include "math/Vector3D.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/vegetation/Road.h"

#include <cmath>

G_IMPLEMENT_META(RoadFootprint, LandscapeModificator, &g_h3DModule)
G_IMPLEMENT_META(CameraAboveRoadBehavior, GBehaviour, &g_h3DModule)

namespace
{
// Steps lower than this make no terraces.
constexpr double kNoSteps = 1e-12;

Vector3D FootprintUnit(const Vector3D& v)
{
    const double l = v.length();
    return l > 0 ? v * (1.0 / l) : Vector3D();
}
} // namespace

RoadFootprint::RoadFootprint()
{
    set_type(lmSegments);
    overwrite_initial_values(true);
    select_maximal_height(false);
}

RoadFootprint::~RoadFootprint() = default;

Road* RoadFootprint::get_road() const
{
    return g_cast<Road>(static_cast<GObject*>(get3Downer()));
}

int RoadFootprint::parts_per_cell() const
{
    // A density of 3 gives 8 parts and a negative one counts as 0, giving 2. The result is at
    // least 1, so getSegment and getTriangle can divide by it.
    const Road* road = get_road();
    return road ? 2 * (std::max(road->get_mesh_density(), 0) + 1) : 1;
}

Vector3D RoadFootprint::edge_point(const RoadCell& cell, int side, double t) const
{
    const Road* road = get_road();
    const double half = road ? road->get_skeleton_width() : 0.0;
    const CellData& d = cell.data;
    // The first cell has no predecessor and uses its own axes at both ends.
    const CellData& before = d.previous ? *d.previous : d;
    const double sign = 2.0 * side - 1.0;
    // r · L with r = skeleton / width, as a unit side times the skeleton
    // width, so that a road of no width gives no NaN.
    const Vector3D s0 = d.origin + FootprintUnit(before.axes.y) * (sign * half);
    const Vector3D s1 = d.apex + FootprintUnit(d.axes.y) * (sign * half);
    const double s = double(cell.tension);
    return CellSegments::Hermite(s0, s1, before.axes.x * s, d.axes.x * s, t);
}

int RoadFootprint::getSegmentsCount()
{
    const Road* road = get_road();
    return road ? road->cells_count() * parts_per_cell() : 0;
}

int RoadFootprint::getTrianglesCount()
{
    const Road* road = get_road();
    if (!road || road->get_skeleton_width() == 0)
        return 0;
    return road->cells_count() * parts_per_cell() * 2;
}

void RoadFootprint::getSegment(int i, Vector3D& a, Vector3D& b)
{
    const Road* road = get_road();
    const int n = parts_per_cell();
    const RoadCell* cell = road && i >= 0 ? road->cell_at(i / n) : nullptr;
    if (!cell)
        return;
    // The parameter stops at (n - 1) / n: a cell's far end is the cross-section at 0 of the cell
    // after it.
    const double t = double(i % n) / n;
    a = edge_point(*cell, 0, t);
    b = edge_point(*cell, 1, t);
}

void RoadFootprint::getTriangle(int i, Vector3D& a, Vector3D& b, Vector3D& c)
{
    const Road* road = get_road();
    const int n = parts_per_cell();
    const RoadCell* cell = road && i >= 0 ? road->cell_at(i / (2 * n)) : nullptr;
    if (!cell)
        return;
    // Triangles 2k and 2k + 1 share one part of the strip, so an odd index steps back to its
    // pair's even one. With n = 4, index 5 gives q = 4, t0 = 0.5 and t1 = 0.75.
    const int q = (i % 2 == 0 ? i : i - 1) % (2 * n);
    const double t0 = double(q) / (2 * n), t1 = t0 + 1.0 / n;
    if (i % 2 == 1)
    {
        a = edge_point(*cell, 0, t0);
        b = edge_point(*cell, 0, t1);
        c = edge_point(*cell, 1, t0);
    }
    else
    {
        a = edge_point(*cell, 1, t1);
        b = edge_point(*cell, 0, t1);
        c = edge_point(*cell, 1, t0);
    }
    const double h = road->get_steps_height();
    // With steps of 0.5 a height of 1.3 becomes 1.0 and -1.3 becomes -1.0. The test also keeps a
    // zero height out of the division.
    if (h > kNoSteps)
        for (Vector3D* p : {&a, &b, &c})
            p->z = std::trunc(p->z / h) * h;
}

void RoadFootprint::write(opstream& os)
{
    os.writeByte(kVersion);
    LandscapeModificator::write(os);
}

void RoadFootprint::read(ipstream& is)
{
    is.readByte();
    LandscapeModificator::read(is);
}

CameraAboveRoadBehavior::CameraAboveRoadBehavior(Road* road)
{
    set_road(road);
}

CameraAboveRoadBehavior::~CameraAboveRoadBehavior() = default;

Road* CameraAboveRoadBehavior::get_road() const
{
    return g_cast<Road>(m_road.get());
}

void CameraAboveRoadBehavior::set_road(Road* road)
{
    m_road = road;
}

void CameraAboveRoadBehavior::write(opstream& os)
{
    os.writeByte(kVersion);
    GBehaviour::write(os);
    os.writeStreamablePointer(get_road(), false);
}

void CameraAboveRoadBehavior::read(ipstream& is)
{
    is.readByte();
    GBehaviour::read(is);
    // An object of another class leaves the behaviour without a road.
    m_road = g_cast<Road>(is.readPointer<GObject>());
}
