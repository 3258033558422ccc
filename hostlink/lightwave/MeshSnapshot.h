// One LightWave object's points and face polygons as plain arrays, and
// the link Mesh's arrays made of them.
#pragma once

#include "hostlink/comm/Geometry.h"
#include "hostsdk/lightwave/include/LWServices.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lwlink
{
using Float3 = std::array<float, 3>;

struct SnapshotPoint
{
    LWPointID id = 0;
    Float3 position[2] = {}; // base, final
    std::vector<std::int32_t> polygons;
};

struct SnapshotCorner
{
    std::int32_t point = -1;
};

struct SnapshotPolygon
{
    LWPolygonID id = 0;
    Float3 normal[2] = {}; // from base, from final positions
    std::vector<SnapshotCorner> corners;
};

enum PositionKind : int
{
    kBasePositions = 0,
    kFinalPositions = 1,
};

struct ObjectSnapshot
{
    std::string fileName;
    LWItemID item = 0;
    /// Ascending by identifier.
    std::vector<SnapshotPoint> points;
    /// The face polygons only.
    std::vector<SnapshotPolygon> polygons;
};

/// Null without the object service or a mesh.
ObjectSnapshot* TakeObjectSnapshot(LWItemID item, LWGlobalFunc global, int kind);
void FreeObjectSnapshot(ObjectSnapshot* snapshot);
std::int32_t FindPointIndex(const ObjectSnapshot& snapshot, LWPointID id);
void ComputePolygonNormals(ObjectSnapshot& snapshot, int kind);

/// Vertices, triangles and one normal a triangle, in the link's axes.
struct MeshArrays
{
    std::vector<comm::uniPoint3D> vertices;
    std::vector<comm::uniTriangle> triangles;
    std::vector<comm::uniPoint3D> normals;
};
bool BuildMeshArrays(const ObjectSnapshot& snapshot, MeshArrays& arrays);
/// Appends the polygon's triangles, each with the normal; false for fewer
/// than three corners.
bool Triangulate(const std::vector<comm::uniPoint3D>& vertices, const comm::uniPoint3D& normal,
                 const std::vector<std::int32_t>& corners, MeshArrays& arrays);
} // namespace lwlink
