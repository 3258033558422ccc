// RenderableMesh: the base of the renderable meshes: the vertex and face
// interface every mesh kind answers, the split of triangles at a texture
// seam, the forest and the areas on the mesh, and the class-wide projection
// of areas into a view port that finds the area under a pixel.
//
// The invisibility flag is held by the area-edit behaviour (an invisible mesh draws nothing), and a
// mesh leaves itself out of the environment maps of its areas' texture contents. The projection of
// areas (`AreasOnViewportList` of `ProjectedArea` records) is made stale by the call-backs of areas
// and of moved objects; the boundary lines of areas are a hook (`MeshAreaHooks`).
#pragma once

#include "math/Matrix3D.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/module/Forward.h"

class CPoint;
class GRenderablePolygon;
class GRenderablePolygonArray;
template <class T> class TGSortedVector;
class WorldViewPort;

class RenderableMesh : public RenderableObject
{
public:
    // Every mesh, copied or read ones too, follows the changes of its
    // areas and of its place that make the projected areas stale; windows
    // onto other meshes (made on rendering threads) do not.
    RenderableMesh();
    RenderableMesh(const RenderableMesh& other);
    explicit RenderableMesh(StreamableInit init);
    ~RenderableMesh() override;

    /// The areas of the mesh's area-edit behaviour, null when it has none.
    AreaCollection* get_areas_list();
    /// The area-edit behaviour's invisibility flag; false without one.
    bool get_invisible();
    /// Does nothing without an area-edit behaviour.
    void set_invisible(bool on);
    /// Whether an area of the mesh holds a garden; found once and kept.
    bool mesh_has_garden();

    // Vertices, normals and triangular faces by linear index. A mesh kind
    // answers them; the base has none.
    virtual long get_vertices_count() { return 0; }
    virtual Vector3D get_vertex(long index);
    virtual Vector3D get_normal(long index);
    virtual long nearest_vertex(const Vector3D& point);
    virtual long get_faces_count() { return 0; }
    /// The three vertex indices of a face; false for a face out of range.
    virtual bool get_face(long face, long* vertices, int count);
    /// Empties the set; kinds then insert the neighbours.
    virtual void neighbouring_vertices(long vertex, TGSortedVector<long>& set);
    /// The base: point (s, t, 0), normal (0, 0, 1).
    virtual void get_pos_and_norm(float s, float t, Vector3D& point, Vector3D& normal,
                                  bool with_normal);
    /// The z range of the bounding box about its centre.
    virtual void get_heights_range(float& min, float& max);
    /// Right by bottom pixels of (40, 20, 20), with alpha.
    PixelMap* get_2D_representation(const GRect& rect) override;
    virtual void get_min_max_st(Vector2D& min, Vector2D& max)
    {
        min = Vector2D(0, 0);
        max = Vector2D(1, 1);
    }
    virtual void get_parametric_coordinates(long vertex, float& s, float& t) const {}
    virtual bool is_closed() { return true; }
    virtual double get_mesh_square() { return 1.0; }
    /// The last child that is a forester, else null.
    virtual Forester* get_forester() const;
    /// Hands the call to the forester when there is one.
    virtual void draw_forest(GRenderer& renderer, RendererType type);
    virtual void gl_draw_forest(GRenderer& renderer);
    virtual bool ray_intersects_mesh(const Vector3D& origin, const Vector3D& direction,
                                     Vector3D& hit, float& s, float& t);
    virtual void reset_local_cs() {}
    virtual bool mesh_has_been_built() { return true; }
    /// A polygon whose texture coordinates jump by more than 0.5 across
    /// two edges crosses the seam of a closed grid: direction 0 for s
    /// (tested first), 1 for t.
    virtual bool need_subdivide(const GRenderablePolygon& polygon, int& direction);
    /// Splits a triangle at the seam into three whose seam samples carry
    /// the coordinate exactly 0 or 1; a split that cannot be made gives one
    /// copy of the input.
    virtual void subdivide(const GRenderablePolygon& polygon, int direction,
                           GRenderablePolygonArray& out);
    virtual void compute_bump_vectors(GRenderablePolygon&) {}
    /// The derivatives of position by u and by v of a triangle's plane
    /// into its three corners; zero along a coordinate that does not change.
    static void TriangleTangents(GRenderablePolygon& triangle);

    /// Areas without a boundary object get one (a line on the mesh).
    void check_disappearing_areas();

    /// The areas projected into one view port. The view port they were
    /// projected for; null makes them stale.
    static WorldViewPort* get_viewport();
    static void set_viewport(WorldViewPort* viewport);
    static AreasOnViewportList& get_areas_collection();
    /// Removes and deletes every projected area.
    static void empty_areas_collection();
    /// Adds the outlines of the mesh's areas, as the view port of
    /// get_viewport sees them; nothing without one.
    void project_areas();
    /// The smallest projected area holding the pixel; an area covering a
    /// whole mesh only where a ray from the pixel hits that mesh.
    static Area* get_area_projected(const CPoint& pixel);
    /// A point whose coordinates are all the largest float: no position.
    static const Vector3D& NoPosition();

    const Matrix3D& get_global_matrix() const { return m_globalMatrix; }
    void set_global_matrix(const Matrix3D& m) { m_globalMatrix = m; }
    const Matrix3D& get_inversed_scale() const { return m_inversedScale; }
    void set_inversed_scale(const Matrix3D& m) { m_inversedScale = m; }
    bool get_planar_mapping() const { return m_planarMapping; }
    void set_planar_mapping(bool on) { m_planarMapping = on; }

    G_DECLARE_META()

protected:
    struct NoAreaFollowing
    {
    };
    /// A mesh that registers no call-backs: a window onto another mesh.
    explicit RenderableMesh(NoAreaFollowing);
    /// 1 when a contents item of an area is a garden, else 0.
    int contents_state();
    /// Leaves the mesh out of the maps of the first environment-map shader
    /// of every texture contents of its areas.
    void exclude_from_environment();

private:
    Matrix3D m_globalMatrix;
    Matrix3D m_inversedScale;
    int32_t m_contentsState = -1;
    bool m_followsAreas = true;
    void register_callbacks();
    static void AreaChanged(GCallBackReason reason, void* info, void* data);
    static void ObjectMoved(GCallBackReason reason, void* info, void* data);
    bool m_planarMapping = true;
};
