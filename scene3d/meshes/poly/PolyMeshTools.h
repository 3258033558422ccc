// Polygon-mesh tools: pieces cut out of a parametric mesh (a grid of
// nu x nv points with parameters (u, v) in [0, 1]) as polygon meshes. Both
// walk the grid cell by cell, split each cell (i, j) into the triangles
// (A, B, C) and (A, C, D) of its corners A (i, j), B (i+1, j), C (i+1, j+1),
// D (i, j+1), keep the corners inside a piece and cut the triangles' edges
// where the piece ends, so that pieces follow the borders of a region or
// of a picture's colours rather than the grid.
//
// `PolyMeshTools` cuts meshes out of grids by a region (`SetIndicator`) or by the colours of a
// picture, looking vertices up in hashes.
#pragma once

#include "base/GRTTIObject.h"
#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"

class PixelMap;

/// A region of the parameter square, for MakeMeshForRegion.
class SetIndicator
{
public:
    SetIndicator() = default;
    SetIndicator(const SetIndicator&) = default;
    SetIndicator& operator=(const SetIndicator&) = default;
    virtual ~SetIndicator();

    /// Whether the parameter point (u, v, 0) lies in the region.
    virtual bool contains(const Vector3D& p) = 0;
    /// For parameter points p and q on two sides of the border, where the
    /// segment from p crosses it: t in [0, 1] from p. `iterations` bounds
    /// the refinement an implementation may do.
    virtual double boundary(Vector3D p, Vector3D q, int iterations) = 0;

    virtual const ::type_info& getTypeInfo_() const { return gTypeInfo_; }
    static const ::type_info gTypeInfo_;
};

class PolyMeshTools
{
public:
    /// The refinement the tools ask of a region's border.
    static constexpr int kBoundaryIterations = 5;

    /// The part of the grid inside the region, in world coordinates (the
    /// mesh's own matrix stays the identity); neighbouring cells share
    /// vertices. A new mesh the caller owns; null for a null argument.
    static PolyMesh* MakeMeshForRegion(ParametricMesh* mesh, SetIndicator* region);
    /// One polygon mesh per colour of the picture laid over the parameter
    /// square (black and colours without faces left out), children of a new
    /// group labelled as the source and placed on it, inserted into the
    /// scene. Null for a null argument or a picture without pixels.
    static G3D_Object* MakeMeshesByColorMask(ParametricMesh* mesh, PixelMap* picture);
};
