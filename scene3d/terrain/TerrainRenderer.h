// TerrainRenderer: draws a square height-field terrain as a view-dependent,
// crack-free triangulation. Preparation computes a quadtree for one view
// (one byte per grid point); every drawing thread then walks it with its
// own instance and hands triangle fans, whose new vertices morph towards
// their true height, to its renderer. The prepared quadtree is shared
// through a reference count, so no instance ever reads a freed one.
#pragma once

#include "math/Matrix3D.h"
#include "math/Vector3D.h"
#include "render/SurfaceParameters.h"
#include "image/Colors.h"

#include <cstdint>
#include <memory>
#include <vector>

class GRenderer;
class MeshModifierShader;
class Projector;
class RenderingProgress;
class ZMatrix;

class TerrainRenderer
{
public:
    /// One vertex of the fan buffer.
    struct Node
    {
        int i = 0, j = 0;
        /// The two grid points between which the vertex morphs.
        int i1 = 0, j1 = 0, i2 = 0, j2 = 0;
        int half_size = 0;
        /// 1 at the true position, 0 midway between the morph points.
        float morph = 1.0f;
        /// Surface data computed: 2 position, 4 normal, 8 texture
        /// coordinates, 16 derivatives.
        int ready = 0;
        SurfaceLocalParameters sample;
    };

    TerrainRenderer();
    TerrainRenderer(const TerrainRenderer&) = delete;
    TerrainRenderer& operator=(const TerrainRenderer&) = delete;
    virtual ~TerrainRenderer();

    /// Prepares the quadtree of the terrain for this view. The renderer
    /// (null allowed) serves the interruption and the culling decision.
    void init(ZMatrix* terrain, Projector* view, GRenderer* renderer);
    /// Draws from the quadtree of a prepared instance, which it shares.
    void init(const TerrainRenderer& prepared);
    /// Draws into the renderer; the number of triangles emitted.
    int render(GRenderer* renderer, bool wireframe);
    void free();

    double get_height_res() const { return m_height_res; }
    void set_height_res(double r) { m_height_res = r; }
    double get_normal_res() const { return m_normal_res; }
    void set_normal_res(double r) { m_normal_res = r; }
    int get_maximum_lod() const { return m_maximum_lod; }
    void set_maximum_lod(int n) { m_maximum_lod = n; }
    ZMatrix* get_terrain() const { return m_terrain; }
    bool get_cull() const { return m_cull; }
    int get_vertex_count() const { return m_vertex_count; }
    int get_fan_count() const { return m_fan_count; }
    /// The quadtree entry of node (i, j): 0 not refined, 1..254 refined
    /// with its morph level, 255 culled.
    int get_qt(int i, int j) const;

protected:
    virtual void render(Node& a, Node& b, Node& c);
    virtual void render(Node&) {}
    virtual void init_node(Node& node, int what);
    virtual void begin_fan();
    virtual void end_fan() {}

    int get_size() const { return m_size; }
    float get_height(int i, int j) const;
    Vector3D get_vertex(int i, int j) const;
    Vector3D get_vertex(int i, int j, float z) const;
    Vector3D get_normal(int i, int j) const;
    uint8_t& QT(int i, int j) { return (*m_qt)[size_t((i & m_mask) + (j & m_mask) * m_size)]; }
    uint8_t QT(int i, int j) const
    {
        return (*m_qt)[size_t((i & m_mask) + (j & m_mask) * m_size)];
    }
    uint8_t& D2(int i, int j) { return m_d2[size_t((i & m_mask) + (j & m_mask) * m_size)]; }
    double meter2pixel(double x) const;
    double get_height_error(int i, int j, int d) const;
    double get_normal_error(int i, int j, int d) const;
    bool get_quad_visibility(int i, int j, int d);
    double calc_decision_variable(int i, int j, int d, int w);
    void calc_decision_matrix();
    double get_decision_variable(int i, int j);
    void clear_quadtree(int i, int j, int d, unsigned char value);
    void setup_quadtree(int i, int j, int d, int depth);
    void emit(int i, int j, int d);
    void morph_emit(int i, int j, int d, int i1, int j1, int i2, int j2, int q1, int q2);
    void emit_node(int i, int j, int d, int i1, int j1, int i2, int j2, float morph);
    void emit_fan();
    void make_fans(int i, int j, int d, int diagonal);
    void render_wireframe(Node& a, Node& b, Node& c);

private:
    bool culling_allowed(GRenderer* renderer) const;
    bool refined(int i, int j) const { return QT(i, j) != 0; }
    void fan_centre(int i, int j, int d, int diagonal, int q);
    static int SubtreeNodes(int d);

    ZMatrix* m_terrain = nullptr;
    MeshModifierShader* m_modifier_shader = nullptr;
    Projector* m_projector = nullptr;
    GRenderer* m_renderer = nullptr;
    std::unique_ptr<RenderingProgress> m_progress;
    bool m_wireframe = false;
    double m_height_res = 1.0;
    double m_normal_res = 0.12;
    int m_maximum_lod = 4096;
    int m_size = 0;
    int m_mask = 0;
    int m_vertex_count = 0, m_triangle_count = 0, m_fan_count = 0;
    int m_node_total = 0, m_node_done = 0;
    Node m_nodes[3];
    int m_node_count = 0;
    int m_fan_vertex_count = 0;
    RGB_Color m_wire_color;
    Vector3D m_cell_scale;
    Matrix3D m_global;
    Vector3D m_eye;
    double m_pixel_width = 1, m_pixel_height = 1;
    double m_focus_distance = 0;
    bool m_cull = false;
    /// Shared by the prepared instance and every instance drawing from it.
    std::shared_ptr<std::vector<uint8_t>> m_qt;
    std::vector<uint8_t> m_d2;
    bool m_owns_qt = false;
    GRenderablePolygon m_polygon;
};

/// The prepared quadtrees of one terrain, one per view: a shadow-map,
/// environment-map or second-view pass never draws with the culling and
/// refinement made for another view. Entries are shared, so a drawing
/// thread keeps its quadtree alive after the cache drops it. The terrain
/// serialises the calls with its lock.
class TerrainLODCache
{
public:
    /// The quadtree for the renderer's view, prepared on first request.
    std::shared_ptr<const TerrainRenderer> prepared(ZMatrix& terrain, GRenderer& renderer);
    void clear() { m_entries.clear(); }
    int count() const { return int(m_entries.size()); }

private:
    struct Entry
    {
        std::vector<double> key;
        std::shared_ptr<TerrainRenderer> renderer;
    };
    std::vector<Entry> m_entries;
};
