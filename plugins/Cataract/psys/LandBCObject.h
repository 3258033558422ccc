// LandBCObject: a height-field terrain (any ProjectableMesh) as a collision
// object of the particle engine. Heights and normals are bilinear in the
// grid cell of a point; a crossing is found by walking the step through
// the grid cells it passes, piece by piece between grid lines, and taking
// the linear zero of the height difference in the first piece where it
// changes sign.
//
// A rebuild makes one collision object per live entry of the set: `LandBCObject` for a
// `ProjectableMesh` (bilinear heights and normals per grid cell, the far edges belonging to the
// last cells; a crossing found by walking the step, clipped to the grid, piece by piece between
// grid lines), `MeshBCObject` for a `RenderableMesh` and `TriMeshBCObject` for a `GTriMesh`
// (triangles copied once with unit normal, centroid and bounding-sphere radius, vertices read from
// the mesh at every exact test; front faces only, ties to the lowest triangle; a bounding-volume
// tree over the copied triangles, built at the first search after they change, median splits of
// their centroids into leaves of four, leads both searches to the triangles whose box meets the
// step or the contact reach; the end point and the segment are tested against the mesh box grown by
// the contact distance, since a flat quad has a box without thickness and a fast particle ends
// beyond a thin wall), all three in `psys/` over `BCFrame` (the particle frame into the target's
// local frame and back), and, when a river is bound and alive, `RiverBCObject` first in the
// engine's list (water plane z = 0 of the river; it adds a `CircularWavesOnRiver` to the river
// through an `AddRemPerturbationCommand` without undo and with mask 0, removes it when destroyed
// unless the river is gone, and on every non-drawing impact offers a wave source and throws a
// splash by their probabilities).
//
// The river object sits beside the waterfall, not in `psys/`, because it reads and writes the
// waterfall; the rain has one of its own. Its draws come from a generator of its own seeded per
// frame from the waterfall's seed, never from the thread's, so the emitter's sequence of a frame is
// the same whether its particles met the water or not.
#pragma once

#include "plugins/Cataract/psys/BCFrame.h"
#include "plugins/Cataract/psys/PSys.h"

class G3D_Object;
class ProjectableMesh;

class LandBCObject : public BCObject
{
public:
    /// A point in grid coordinates: (x - x0) / dx, (y - y0) / dy and the
    /// terrain's local height.
    struct GridPoint
    {
        double gx = 0, gy = 0, z = 0;
    };

    /// Neither is owned; friction and bounce are the caller's to set.
    LandBCObject(G3D_Object* owner, ProjectableMesh* terrain);

    void update_transform(int32_t frame) override;
    bool is_inside(const BaseParticle& particle) override;
    int intersect(float distance, const BaseParticle& from, const BaseParticle& to, float& t,
                  vec3f& push_dir, vec3f& normal, int modes) override;

    /// The bilinear height of the terrain at a grid point inside the grid
    /// (the far edges belong to the last cells).
    double height(double gx, double gy) const;
    /// A particle-frame point in grid coordinates.
    GridPoint grid_point(const vec3f& p) const
    {
        const Vector3D l = m_frame.local(p);
        return {(l.x - m_x0) / m_dx, (l.y - m_y0) / m_dy, l.z};
    }
    const BCFrame& frame() const { return m_frame; }

private:
    /// The cell of a grid point with its corner heights.
    struct Cell
    {
        int iu = 0, iv = 0;
        double fu = 0, fv = 0;
        double h00 = 0, h10 = 0, h01 = 0, h11 = 0;
        double height() const;
        double lowest() const;
        double highest() const;
    };
    Cell cell(double gx, double gy) const;
    /// The bilinear normal of the cell turned into the particle frame.
    vec3f normal_at(const Cell& c) const;
    bool in_grid(const GridPoint& q) const;
    /// The end point lies inside the grid, within the height range and
    /// below the surface.
    bool below_surface(const GridPoint& q) const;
    /// Refreshes the last grid indices; false for a grid without a cell.
    bool refresh_grid();
    int crossing(const BaseParticle& from, const BaseParticle& to, bool precheck, float& t,
                 vec3f& push_dir, vec3f& normal);

    G3D_Object* m_owner;
    ProjectableMesh* m_terrain;
    BCFrame m_frame;
    int32_t m_last_u = 0;
    int32_t m_last_v = 0;
    float m_min_height = 0;
    float m_max_height = 0;
    /// The grid's origin and steps, taken with the frame.
    double m_x0 = 0, m_y0 = 0, m_dx = 1, m_dy = 1;
};
