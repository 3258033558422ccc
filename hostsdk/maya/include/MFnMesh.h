// MFnMesh: a polygon mesh shape's points and polygons, and a new mesh.
#pragma once

#include "hostsdk/maya/include/MArrays.h"
#include "hostsdk/maya/include/MDagPath.h"
#include "hostsdk/maya/include/MTransformationMatrix.h"

class MFnMesh : public MFnDagNode
{
public:
    MFnMesh() = default;
    /// A mesh shape, or a transform whose one shape is a mesh.
    explicit MFnMesh(const MDagPath& path, MStatus* status = nullptr);
    explicit MFnMesh(const MObject& node, MStatus* status = nullptr);

    /// Makes a mesh of the polygons (their vertex counts, then their vertex
    /// ids in order) under a new transform when `parent` is null; attaches
    /// to the mesh (its path through the transform) and gives the
    /// transform.
    MObject create(int numVertices, int numPolygons, const MFloatPointArray& vertices,
                   const MIntArray& polygonCounts, const MIntArray& polygonConnects,
                   MObject parent = MObject::kNullObj, MStatus* status = nullptr);
    MStatus setObject(const MDagPath& path) override;
    int numPolygons(MStatus* status = nullptr) const;
    MStatus getPoints(MPointArray& points, MSpace::Space space = MSpace::kObject) const;
    MStatus getPolygonVertices(int polygon, MIntArray& vertices) const;
    /// Newell's normal of the polygon, of length 1 (0 when it has none).
    MStatus getPolygonNormal(int polygon, MVector& normal,
                             MSpace::Space space = MSpace::kObject) const;
};
