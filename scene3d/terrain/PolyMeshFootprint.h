// PolyMeshFootprint: the landscape modificator of a polygon mesh. Following
// the mesh's terrain modification, the terrain takes the mesh's edges as
// skeleton lines (1) or presses its faces, split into fan triangles, into
// the ground (2); with 0 the mesh leaves the terrain alone. Vertices are
// handed out in the mesh's own coordinates. A mesh carries at most one
// footprint; the meshes reach it through PolyMeshFootprintHooks.
#pragma once

#include "scene3d/module/Forward.h"
#include "scene3d/terrain/LandscapeModificator.h"

class PolyMeshFootprint : public LandscapeModificator
{
public:
    /// Triangles, overwriting the initial values, not the maximal height,
    /// mode 0.
    PolyMeshFootprint();
    PolyMeshFootprint(const PolyMeshFootprint&) = default;
    PolyMeshFootprint& operator=(const PolyMeshFootprint&) = default;
    ~PolyMeshFootprint() override;

    /// The mesh's first footprint (of this class or a derived one), else a
    /// new one attached to it.
    static PolyMeshFootprint* find_or_attach(PolyMesh& mesh);
    /// Takes the mesh's terrain modification (marked changed when it
    /// differs), influences the terrain when it is above 0, gives segments
    /// for 1 and triangles otherwise.
    static void update(PolyMesh& mesh);

    int32_t get_footprint_mode() const { return m_footprint_mode; }
    /// The mesh it is attached to; null otherwise.
    PolyMesh* getMesh() const;

    /// The mesh's edges, unless the mode is 0 or below.
    int getSegmentsCount() override;
    /// In mode 2 the fan triangles of the faces: n - 2 for n corners.
    int getTrianglesCount() override;
    /// The ends of edge k; nothing for another k.
    void getSegment(int k, Vector3D& a, Vector3D& b) override;
    /// Fan triangle k (mode 2 only): corners 0, j + 1 and j + 2 of its face.
    void getTriangle(int k, Vector3D& a, Vector3D& b, Vector3D& c) override;

    /// Byte 0, the modificator's record, the mode.
    void write(opstream& os) override;
    /// Any version byte.
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    int32_t m_footprint_mode = 0;
};
