// The preview of placing conditions: the wire frame of a mesh whose edges
// are drawn in the highlight colour where the conditions (or, for flora
// contents, the mesh shader's choice) hold at both ends. A preview object
// of the property page's preview window; it has no geometry of its own.
//
// The `PlacingConditionsPreviewer` draws a mesh's wire frame with the edges where the conditions
// hold highlighted. What higher rooms answer goes through seams they fill: `LineOnMeshHooks` in
// `Area.h` (the mesh of a line on a mesh, moving it onto its region, the seedlings of other
// gardens) and the previewer's `SelectContents` (the mesh shader's choice) and `FaceEdgeVisible`
// (edges of 3DS-style meshes), both installed by the mesh shader.
#pragma once

#include "scene3d/areas/PlacingConditions.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/module/Forward.h"

class PlacingConditionsPreviewer : public RenderableMesh
{
public:
    PlacingConditionsPreviewer();
    /// Holds the mesh, the area and the contents weakly, and a copy of the
    /// conditions; finds the mesh's mesh shader. It counts as displayed, so
    /// that its edges keep their colours outside any scene.
    PlacingConditionsPreviewer(RenderableMesh* mesh, Area* area,
                               const PlacingConditions& conditions, Contents* contents);
    PlacingConditionsPreviewer(const PlacingConditionsPreviewer& other);
    explicit PlacingConditionsPreviewer(StreamableInit init);
    ~PlacingConditionsPreviewer() override;

    /// 1 when the conditions hold at the target's vertex: inside the area
    /// and valid, or, for a flora contents under a mesh shader, chosen
    /// there by the shader; 0 without a target.
    virtual int CheckPlacingConditions(GRenderer& renderer, long vertex);

    /// The wire frame of the target (nothing without one).
    void draw(GRenderer& renderer, RendererType type) override;
    /// The box of the target's vertices; an empty box without a target.
    GBox bounding_box() override;
    long get_vertices_count() override { return 0; }
    Vector3D get_vertex(long) override { return Vector3D(0, 0, 0); }
    Vector3D get_normal(long) override { return Vector3D(0, 0, 1); }
    long nearest_vertex(const Vector3D&) override { return 0; }
    long get_faces_count() override { return 0; }
    bool get_face(long, long*, int) override { return false; }

    RenderableMesh* get_mesh() const { return m_mesh.get(); }
    PlacingConditions& conditions() { return m_conditions; }

    /// The contents the mesh shader chooses at a surface point (by weight);
    /// filled by the mesh shader.
    static TextureContents* (*SelectContents)(Shader* meshShader, GRenderer& renderer,
                                              const Vector3D& position, const Vector3D& normal,
                                              float s, float t);
    /// Whether face `face` of a 3DS-style mesh shows its edge 0 (a-b),
    /// 1 (b-c) or 2 (c-a); filled by that mesh (all edges show without).
    static bool (*FaceEdgeVisible)(RenderableMesh* mesh, long face, int edge);

    G_DECLARE_META()

private:
    Shader* mesh_shader() const;
    void draw_faces(GRenderer& renderer, const RGB_Color& plain, const RGB_Color& highlight);
    void draw_grid(GRenderer& renderer, const RGB_Color& plain, const RGB_Color& highlight);

    GPointer m_area;
    TGPointer<Contents> m_contents;
    TGPointer<RenderableMesh> m_mesh;
    GPointer m_meshShader;
    PlacingConditions m_conditions;
};
