// Mesh snapshots of LightWave objects and their triangles.
#include "hostlink/lightwave/MeshSnapshot.h"

#include "platform/opengl.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace lwlink
{
namespace
{
struct Scan
{
    LWMeshInfo* mesh;
    ObjectSnapshot* snapshot;
};

int AddPoint(void* data, LWPointID id)
{
    auto& points = static_cast<Scan*>(data)->snapshot->points;
    SnapshotPoint point;
    point.id = id;
    const auto at = std::upper_bound(points.begin(), points.end(), id,
                                     [](LWPointID i, const SnapshotPoint& p) { return i < p.id; });
    points.insert(at, point);
    return 0;
}

int AddFace(void* data, LWPolygonID id)
{
    auto& scan = *static_cast<Scan*>(data);
    if (scan.mesh->polType(scan.mesh, id) == kLWFacePolygon)
    {
        SnapshotPolygon polygon;
        polygon.id = id;
        scan.snapshot->polygons.push_back(polygon);
    }
    return 0;
}

Float3 Minus(const Float3& a, const Float3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

/// What the tessellator hands back: triangles of corner indices.
struct Collector
{
    MeshArrays* arrays;
    comm::uniPoint3D normal;
    comm::uniTriangle triangle;
    int corner = 0;
};

void CALLBACK TessBegin(GLenum, void* data)
{
    static_cast<Collector*>(data)->corner = 0;
}

void CALLBACK TessVertex(void* vertex, void* data)
{
    auto& c = *static_cast<Collector*>(data);
    c.triangle[c.corner++] = int(reinterpret_cast<std::intptr_t>(vertex));
    if (c.corner < 3)
        return;
    c.arrays->triangles.push_back(c.triangle);
    c.arrays->normals.push_back(c.normal);
    c.corner = 0;
}

/// Given at all, it makes the tessellator give separate triangles only.
void CALLBACK TessEdgeFlag(GLboolean, void*) {}
} // namespace

ObjectSnapshot* TakeObjectSnapshot(LWItemID item, LWGlobalFunc global, int kind)
{
    const auto* objects = static_cast<const LWObjectInfo*>(global(kLWObjectInfo, 0));
    if (!objects)
        return nullptr;
    LWMeshInfo* mesh = objects->meshInfo(item, 1);
    if (!mesh)
        return nullptr;
    struct Release
    {
        LWMeshInfo* mesh;
        ~Release()
        {
            if (mesh->destroy)
                mesh->destroy(mesh);
        }
    } release{mesh};
    auto snapshot = std::make_unique<ObjectSnapshot>();
    snapshot->item = item;
    const char* file = objects->filename(item);
    snapshot->fileName = file ? file : "";
    Scan scan{mesh, snapshot.get()};
    snapshot->points.reserve(std::size_t(std::max(0, mesh->numPoints(mesh))));
    snapshot->polygons.reserve(std::size_t(std::max(0, mesh->numPolygons(mesh))));
    if (mesh->scanPoints(mesh, AddPoint, &scan) != 0 || mesh->scanPolys(mesh, AddFace, &scan) != 0)
        return nullptr;
    for (std::size_t i = 0; i < snapshot->polygons.size(); ++i)
    {
        SnapshotPolygon& polygon = snapshot->polygons[i];
        const int size = mesh->polSize(mesh, polygon.id);
        for (int c = 0; c < size; ++c)
        {
            const std::int32_t point =
                FindPointIndex(*snapshot, mesh->polVertex(mesh, polygon.id, c));
            polygon.corners.push_back({point});
            if (point >= 0)
                snapshot->points[std::size_t(point)].polygons.push_back(std::int32_t(i));
        }
    }
    for (SnapshotPoint& point : snapshot->points)
        if (kind == kBasePositions)
            mesh->pntBasePos(mesh, point.id, point.position[0].data());
        else
            mesh->pntOtherPos(mesh, point.id, point.position[1].data());
    ComputePolygonNormals(*snapshot, kind);
    return snapshot.release();
}

void FreeObjectSnapshot(ObjectSnapshot* snapshot)
{
    delete snapshot;
}

std::int32_t FindPointIndex(const ObjectSnapshot& snapshot, LWPointID id)
{
    const auto& points = snapshot.points;
    const auto at = std::lower_bound(points.begin(), points.end(), id,
                                     [](const SnapshotPoint& p, LWPointID i) { return p.id < i; });
    return at != points.end() && at->id == id ? std::int32_t(at - points.begin()) : -1;
}

void ComputePolygonNormals(ObjectSnapshot& snapshot, int kind)
{
    const auto k = std::size_t(kind);
    for (SnapshotPolygon& polygon : snapshot.polygons)
    {
        polygon.normal[k] = {0, 0, 0};
        if (polygon.corners.size() < 3 ||
            std::any_of(polygon.corners.begin(), polygon.corners.end(),
                        [](const SnapshotCorner& c) { return c.point < 0; }))
            continue;
        const auto at = [&](const SnapshotCorner& c)
        { return snapshot.points[std::size_t(c.point)].position[k]; };
        const Float3 p0 = at(polygon.corners.front());
        const Float3 a = Minus(at(polygon.corners[1]), p0);
        const Float3 b = Minus(at(polygon.corners.back()), p0);
        Float3 n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length > 0)
            for (float& v : n)
                v /= length;
        polygon.normal[k] = n;
    }
}

bool Triangulate(const std::vector<comm::uniPoint3D>& vertices, const comm::uniPoint3D& normal,
                 const std::vector<std::int32_t>& corners, MeshArrays& arrays)
{
    if (corners.size() < 3)
        return false;
    if (corners.size() == 3)
    {
        comm::uniTriangle triangle;
        for (int i = 0; i < 3; ++i)
            triangle[i] = corners[std::size_t(i)];
        arrays.triangles.push_back(triangle);
        arrays.normals.push_back(normal);
        return true;
    }
    GLUtesselator* tessellator = gluNewTess();
    if (!tessellator)
        return false;
    using Callback = void(CALLBACK*)();
    gluTessCallback(tessellator, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(TessBegin));
    gluTessCallback(tessellator, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(TessVertex));
    gluTessCallback(tessellator, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(TessEdgeFlag));
    gluTessNormal(tessellator, normal[0], normal[1], normal[2]);
    Collector collector{&arrays, normal, {}, 0};
    // The tessellator reads the positions while the polygon is open.
    std::vector<std::array<GLdouble, 3>> positions;
    positions.reserve(corners.size());
    gluTessBeginPolygon(tessellator, &collector);
    gluTessBeginContour(tessellator);
    for (const std::int32_t corner : corners)
    {
        const comm::uniPoint3D& v = vertices[std::size_t(corner)];
        positions.push_back({v[0], v[1], v[2]});
        gluTessVertex(tessellator, positions.back().data(),
                      reinterpret_cast<void*>(std::intptr_t(corner)));
    }
    gluTessEndContour(tessellator);
    gluTessEndPolygon(tessellator);
    gluDeleteTess(tessellator);
    return true;
}

bool BuildMeshArrays(const ObjectSnapshot& snapshot, MeshArrays& arrays)
{
    arrays = MeshArrays{};
    for (const SnapshotPoint& point : snapshot.points)
    {
        comm::uniPoint3D v;
        for (int i = 0; i < 3; ++i)
            v[i] = point.position[0][std::size_t(i)];
        arrays.vertices.push_back(v);
    }
    for (const SnapshotPolygon& polygon : snapshot.polygons)
    {
        if (polygon.corners.size() < 3)
            continue;
        comm::uniPoint3D normal;
        std::vector<std::int32_t> corners;
        for (int i = 0; i < 3; ++i)
            normal[i] = polygon.normal[0][std::size_t(i)];
        for (const SnapshotCorner& corner : polygon.corners)
            corners.push_back(corner.point);
        if (std::any_of(corners.begin(), corners.end(), [](std::int32_t c) { return c < 0; }) ||
            !Triangulate(arrays.vertices, normal, corners, arrays))
            return false;
    }
    for (auto& v : arrays.vertices)
        std::swap(v[1], v[2]);
    for (auto& t : arrays.triangles)
        std::swap(t[1], t[2]);
    for (auto& n : arrays.normals)
        std::swap(n[1], n[2]);
    return true;
}
} // namespace lwlink
