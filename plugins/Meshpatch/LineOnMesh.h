// Lines on meshes: the boundary of an area of a mesh drawn in the view
// ports. Its points are (s, t) pairs of the mesh's parametric coordinates,
// and the area's (s, t) polygon is the shape that counts: the line's 3-D
// vertices are derived from it, rebuilt when the polygon or a terrain
// changes and re-projected by ray casts when a mapping command gives the
// mesh new coordinates.
#pragma once

#include "base/CallBack.h"
#include "math/Matrix3D.h"
#include "math/Vector2D.h"
#include "scene3d/lines/BrokenLineVertex.h"
#include "scene3d/lines/LinePointCreator.h"
#include "scene3d/meshes/shader/AbstractLineOnMesh.h"

#include <vector>

class MeshAreaBehaviour;

/// A vertex with the (s, t) it was made from. s and t are not streamed:
/// the line restores them from its area's polygon.
class PointOnMesh : public BrokenLineVertex
{
public:
    PointOnMesh() = default;
    PointOnMesh(const Vector3D& position, float s, float t);
    ~PointOnMesh() override;

    float s = 0;
    float t = 0;

    G_DECLARE_META()
};

class BrokenLineOnMesh : public AbstractLineOnMesh
{
public:
    /// The largest polygon a line keeps (GPolyline counts in 16 bits).
    static constexpr int kMaxPoints = 32767;
    /// Above this many points fractal asks first.
    static constexpr int kQuestionPoints = 128;
    /// The seed of every subdivision, so a polygon always gives the same.
    static constexpr long kFractalSeed = 15021991;
    static constexpr double kDefaultAmplitude = 0.15;
    /// The fractal amplitude's range, the page's and a stored line's.
    static constexpr double kMinAmplitude = 0, kMaxAmplitude = 1;

    BrokenLineOnMesh();
    ~BrokenLineOnMesh() override;

    /// A new line made from this one (its own area clone, same mesh).
    virtual BrokenLineOnMesh* copy_line() const;
    /// A copy is made by copy_line, not through a stream: the mesh and the
    /// behaviour stay the source's.
    GStreamable* clone(bool deep = true) const override { return copy_line(); }

    PointOnMesh* point(int i) const;
    RenderableMesh* mesh() const;
    /// The area's region, or null.
    Polyangle* polygon() const;

    double get_amplitude() const { return m_amplitude; }
    void set_amplitude(double a) { m_amplitude = a; }
    bool is_updating() const { return m_updating; }
    void set_updating(bool on) { m_updating = on; }

    /// The seven matrices and the mesh's diagonal from the present places.
    void update_matrices();
    const Matrix3D& mesh_to_world() const { return m_meshToWorld; }
    const Matrix3D& world_to_mesh() const { return m_worldToMesh; }
    const Matrix3D& world_to_mesh_rotation() const { return m_worldToMeshRotation; }
    const Matrix3D& mesh_to_line() const { return m_meshToLine; }
    const Matrix3D& line_to_mesh() const { return m_lineToMesh; }
    const Matrix3D& line_to_world() const { return m_lineToWorld; }
    const Matrix3D& world_to_line() const { return m_worldToLine; }
    double mesh_diagonal() const { return m_meshDiagonal; }

    /// Polygon edits made while the line ignores its own notices; 0 (or the
    /// count) when the line has no mesh, area or valid index.
    int insert_area_point(int index, double s, double t);
    int remove_area_point(int index);
    int set_area_point(int index, float s, float t);
    /// Replaces the polygon's points (the line ignores the notices).
    void set_area_points(const std::vector<Vector2D>& points);
    std::vector<Vector2D> area_points() const;

    /// The 3-D vertices from the (s, t) polygon; the new vertex count.
    int rebuild_from_area();
    void correct_points() override { rebuild_from_area(); }
    /// Keeps the line where it is in space and finds its new (s, t) by one
    /// ray per vertex; a ray that misses leaves its vertex.
    void reproject();
    /// Makes s and t continuous along the line across the seams of a closed
    /// mesh.
    void fix_wrapping();
    /// Replaces the boundary by a path along the mesh's vertices.
    void snap_to_mesh_points();
    /// That path: for each edge the chain of vertices from its start up to
    /// its end; false without mesh or area, or past the point limit.
    bool snap_path(std::vector<Vector2D>& path) const;

    /// Doubles the points with a seeded random offset across each edge;
    /// asks first above 128 points, and refuses past 32767.
    void fractal(bool answered = false) override;
    bool fractal_asks() const override;
    /// Removes every second point (odd indices, last first).
    void unfractal() override;

    /// The label, and the area's name without a trailing " (full)".
    void set_label(const char* label) override;
    bool can_insert(const GMetaClass* objectClass) const override;
    void* create_item(const Vector3D& v) override;

    /// Version 2: the line on mesh, the amplitude.
    void write(opstream& os) override;
    /// Versions 0 to 2; s and t come from the area's polygon.
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    /// The common part of every constructor.
    virtual void init_line_on_mesh();

private:
    static void AreaChanged(GCallBackReason reason, void* info, void* data);
    static void TerrainChanged(GCallBackReason reason, void* info, void* data);
    static void CoordinatesReplaced(GCallBackReason reason, void* info, void* data);
    bool mesh_is_projectable() const;
    /// An edit of an existing polygon point while the line ignores its own
    /// notices; the point count (0 without mesh or area).
    template <class Edit> int edit_area_point(int index, Edit edit);
    /// One greedy walk from vertex a to b over the mesh's neighbours of
    /// each vertex; false when it would pass the point limit.
    bool walk(long a, long b, std::vector<Vector2D>& out) const;

    bool m_updating = false;
    Matrix3D m_meshToWorld;
    Matrix3D m_worldToMesh;
    Matrix3D m_worldToMeshRotation;
    Matrix3D m_meshToLine;
    Matrix3D m_lineToMesh;
    Matrix3D m_lineToWorld;
    Matrix3D m_worldToLine;
    double m_meshDiagonal = 0;
    double m_amplitude = kDefaultAmplitude;
};

/// Interactive point insertion on a line on a mesh makes no cursor object
/// of its own.
class LinePointOnMeshCreator : public LinePointCreator
{
public:
    LinePointOnMeshCreator(RenderableMesh* mesh = nullptr, Abstract_BrokenLine3D* line = nullptr);
    ~LinePointOnMeshCreator() override;

    PointCursor* create(const Vector3D& position, long index, unsigned count,
                        Vector3D* anchors) override;

    G_DECLARE_META()
};

namespace Meshpatch
{
/// The first behaviour of the object that is a MeshAreaBehaviour.
MeshAreaBehaviour* AreaBehaviourOf(G3D_Object* object);
/// "Area %d" with the first n from `first` on that no area of the list is
/// named, alone or in its " (full)" form; `first` < 0 starts at the count
/// plus 1 and checks the plain name only.
GString NextAreaName(AreaCollection* areas, int first);
/// A new empty region and area: for closed meshes the seam-aware kinds.
Area* MakeArea(bool closed);
} // namespace Meshpatch
