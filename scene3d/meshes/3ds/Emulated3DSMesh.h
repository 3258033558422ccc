// Emulated3DSMesh: the scene's triangle mesh in the shape of a 3DS mesh.
// Vertices with mapping coordinates, faces with the 3DS edge and wrap
// flags, a material index and a smoothing group each, optional explicit
// normals and texture vertices, and the mesh matrix of the 3DS object. It
// answers the renderable mesh's geometric questions, renders with its 3DS
// material, computes vertex normals from smoothing groups (bit masks or
// numbers), builds smoothing groups by angle and keeps its own record.
//
// Rendering threads share one mesh: the smoothed normals are built once,
// under a lock taken once per mesh, before any thread reads them.
//
// `Emulated3DSMesh` (on `RenderableMesh` and `Abs3Mesh`) is the triangle mesh of the exchange
// formats and the plants: faces with the 3DS edge and wrap flags, a material index into the mesh's
// `EmulatedMaterial3DS` and a smoothing group each (bit masks as 3DS keeps them, or group numbers),
// mapping coordinates per vertex, explicit normals and texture vertices, and the 3DS mesh matrix.
// Shading normals: a non-zero explicit normal, else the face normal of a flat face, else the
// normalised sum of the unit face normals of the corner's group, kept per vertex and group key;
// rendering threads share them, built once under one lock per mesh before any thread reads them.
//
// `auto_smooth` floods groups over edges below an angle; in bit-mask mode each new group takes the
// lowest bit no touching face uses (old values and new groups alike), so groups split at a sharp
// edge stay apart. It answers the renderable mesh's questions (box, nearest vertex, neighbours, (s,
// t) → position across the mapping seam, the ray test, area, baking the rotation), draws its
// visible edges, its box, or its faces through its 3DS material with back faces left to two-sided
// or translucent entries, and keeps a record of versions 0 to 8 whose counts and indices are
// checked (a refused record throws the stream exception).
//
// `native_material` asks the seam `SetFloraMaterialFinder` first, which the mesh shader fills
// (`MeshShader.cpp`) for the flora materials of its areas, so a mesh made area-editable keeps its
// 3DS material for exports; old records (versions 0 to 3) go through
// `MeshAreaHooks::convert_into_areaeditable`. The placing-conditions preview's `FaceEdgeVisible` is
// installed here.
#pragma once

#include "base/InstalledHook.h"
#include "math/Abs3Mesh.h"
#include "math/Matrix3D.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/module/Forward.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class PixelMap;
class GBox;

class Emulated3DSMesh : public RenderableMesh, public Abs3Mesh
{
public:
    static constexpr uint8_t Version = 8;
    /// Face flags: the visible edges (0→1, 1→2, 2→0) and the wraps.
    enum FaceFlag : uint8_t
    {
        Edge0Visible = 0x01,
        Edge1Visible = 0x02,
        Edge2Visible = 0x04,
        WrapS = 0x08,
        WrapT = 0x10,
    };
    /// Smoothing blocks of the record.
    enum SmoothingRecord : uint8_t
    {
        NoSmoothing = 0,
        SmoothingAs3DS = 1,
        SmoothingByNumber = 2,
    };

    Emulated3DSMesh();
    explicit Emulated3DSMesh(const ParametricMesh& m);
    Emulated3DSMesh(const ParametricMesh& m, unsigned short first_row, unsigned short last_row);
    explicit Emulated3DSMesh(StreamableInit init);
    Emulated3DSMesh(const Emulated3DSMesh&) = delete;
    Emulated3DSMesh& operator=(const Emulated3DSMesh&) = delete;
    ~Emulated3DSMesh() override;

    // --- storage --------------------------------------------------------------------------
    /// Also drops the smoothed normals, explicit normals and texture vertices.
    void Free() override;
    /// Frees everything, then n zeroed vertices and (s, t) pairs.
    void set_vertex_count(long n);
    /// Keeps the vertices; n zeroed faces, flags 0xFF, material -1. The
    /// smoothing groups stay as they are.
    void set_face_count(long n);
    void set_normals_count(long n);
    void set_texvert_count(long n);
    long get_vertices_count() override { return n_vertices(); }
    long get_faces_count() override { return n_triangles(); }
    long get_normals_count() const { return m_nVNormals; }
    long get_texvert_count() const { return long(m_texverts.size()); }
    Vector3D get_vertex(long i) override { return vector(i); }

    // --- element access (indices are not checked) -----------------------------------------
    long ivertex(long face, short corner) const { return vertex(face, corner); }
    void ivertex(long face, short corner, long v) { vertex(face, corner, v); }
    Vector3D& ivector(long v) { return m_vertices[v]; }
    Vector3D& ivector(long face, short corner) { return m_vertices[vertex(face, corner)]; }
    void set_inormal(long face, short corner, long n)
    {
        m_nindices[3 * face + corner] = int32_t(n);
    }
    long get_inormal(long face, short corner) const { return m_nindices[3 * face + corner]; }
    void set_vnormal(long n, const Vector3D& v) { m_vnormals[n] = v; }
    const Vector3D& get_vnormal(long n) const { return m_vnormals[n]; }
    void set_vnormal(long face, short corner, const Vector3D& v)
    {
        m_vnormals[get_inormal(face, corner)] = v;
    }
    const Vector3D& get_vnormal(long face, short corner) const
    {
        return m_vnormals[get_inormal(face, corner)];
    }
    Vector3D& texvert(long n) { return m_texverts[n]; }
    Vector3D& texvert(long face, short corner) { return m_texverts[itexvert(face, corner)]; }
    int32_t& itexvert(long face, short corner) { return m_tindices[3 * face + corner]; }
    bool edge_visible(long face, int edge) const { return (m_flags[face] >> edge) & 1; }
    void edge_visible(long face, int edge, bool on) { flag(face, uint8_t(1u << edge), on); }
    bool wrap_s(long face) const { return m_flags[face] & WrapS; }
    void wrap_s(long face, bool on) { flag(face, WrapS, on); }
    bool wrap_t(long face) const { return m_flags[face] & WrapT; }
    void wrap_t(long face, bool on) { flag(face, WrapT, on); }
    uint8_t get_face_flags(long face) const { return m_flags[face]; }
    short get_material_index(long face) const { return m_materials[face]; }
    void set_material_index(long face, short m) { m_materials[face] = m; }
    /// Null without groups.
    const uint32_t* get_smooth_group() const { return m_groups.get(); }
    /// Takes the array (one value per face, or null) and the mode.
    void set_smooth_group(uint32_t* groups, bool as3ds);
    bool is_smooth_as3ds() const { return m_as3ds; }
    const Matrix3D& get_keyframer_matrix() const { return m_keyframer; }
    void set_keyframer_matrix(const Matrix3D& m) { m_keyframer = m; }

    // --- mapping coordinates --------------------------------------------------------------
    void set_parametric_coordinates(long vertex, float s, float t);
    void set_parametric_coordinates(long face, int corner, float s, float t)
    {
        set_parametric_coordinates(ivertex(face, short(corner)), s, t);
    }
    void get_parametric_coordinates(long vertex, float& s, float& t) const override;
    virtual void get_parametric_coordinates(long face, int corner, float& s, float& t) const
    {
        get_parametric_coordinates(vertex(face, short(corner)), s, t);
    }
    /// Some (s, t) is not zero.
    bool has_parametric_coordinates() const;
    /// The corner's texture vertex (x, y) when there are texture
    /// vertices, else its (s, t).
    void get_uv(long face, int corner, float& u, float& v) const;
    void get_min_max_st(Vector2D& min, Vector2D& max) override;

    // --- normals and smoothing ------------------------------------------------------------
    /// The vertex normal; the unit z vector when it cannot be made.
    Vector3D get_normal(long vertex) override;
    /// The shading normal of a face corner: a non-zero explicit normal,
    /// else the face normal for a flat face, else the smoothed normal.
    virtual Vector3D get_normal(long face, short corner);
    Vector3D get_smoothed_normal(long face, short corner) const;
    /// Builds the smoothed normals (once; the lock makes other threads wait).
    void calculate_smoothed_normals();
    virtual void free_normals();
    long count_of_smoothing_groups() const;
    double angle_between_faces(long a, long b) const;
    /// Exactly two corner pairs of the faces share a vertex.
    bool has_adjacent_edge(long a, long b) const;
    /// Per face, the other faces sharing a vertex (by_vertex) or an edge.
    std::vector<std::vector<long>> adjacent_faces_list(bool by_vertex) const;
    /// Group numbers from 1 by flooding over edges where the faces' normals
    /// differ by less than max_angle; 0 for faces of another material
    /// (material -1: every face). Empty for a degenerate mesh.
    std::unique_ptr<uint32_t[]> build_smoothing_groups(double max_angle, short material) const;
    /// New groups for the eligible faces that keep apart from every
    /// neighbouring group in both modes.
    void auto_smooth(double max_angle, short material = -1);

    // --- geometry -------------------------------------------------------------------------
    GBox bounding_box() override;
    void calculate_bounding_box();
    long nearest_vertex(const Vector3D& p) override;
    bool get_face(long face, long* out, int count) override;
    /// From the neighbour lists of all vertices, built once for the present
    /// faces (the lock once per call).
    void neighbouring_vertices(long vertex, TGSortedVector<long>& out) override;
    void get_pos_and_norm(float s, float t, Vector3D& pos, Vector3D& normal,
                          bool with_normal) override;
    double get_mesh_square() override;
    /// Closed unless its coordinates are planar: only then s and t do not
    /// wrap around.
    bool is_closed() override { return !get_planar_mapping(); }
    bool ray_intersects_mesh(const Vector3D& origin, const Vector3D& dir, Vector3D& hit, float& s,
                             float& t) override;
    void reset_local_cs() override;
    void assign_parametric_mesh(const ParametricMesh& m);
    void assign_parametric_mesh(const ParametricMesh& m, unsigned short first_row,
                                unsigned short last_row);
    void assign_parametric_mesh(const ParametricMesh& m, unsigned short first_column,
                                unsigned short first_row, unsigned short last_column,
                                unsigned short last_row);

    // --- drawing and picking --------------------------------------------------------------
    /// In a wire-frame view the mouse must meet the box and come within 4
    /// pixels of a visible edge; otherwise as any object.
    bool in(const Projector& projector, const GPoint& mouse) override;
    /// A visible edge passes within 4 pixels of the point.
    bool in_lines(const Projector& projector, const GPoint& pixel);
    void draw(GRenderer& renderer, RendererType type) override;
    void draw_lines(GRenderer& renderer);
    void render(GRenderer& renderer);
    void draw_triangle(GRenderer& renderer, long face, bool smooth, EmulatedMaterial3DS* material);
    void compute_bump_vectors(GRenderablePolygon& polygon) override;
    bool need_subdivide(const GRenderablePolygon& polygon, int& direction) override;
    // OpenGL previews: faces drawn in runs of one material, each run with
    // its entry's texture (names made by gl_init_material).
    int gl_get_priority() override { return 30; }
    bool gl_list_enabled(RendererType type) override { return type > RendererType::Wireframe; }
    /// One texture per entry of the native material (else per attached
    /// shader), made anew when their number changes.
    void gl_init_material(GRenderer& renderer) override;
    /// The faces (at least 3), sorted by material index.
    void gl_draw(GRenderer& renderer) override;
    /// The picture of entry i: its first texture's, a 2 x 2 of its colour,
    /// or a grey 2 x 2 without any material.
    PixelMap gl_get_map_from_material(int entry) const;

    /// The first 3DS material among the attached shaders (or, through the
    /// area hook, among the flora materials of an attached mesh shader).
    EmulatedMaterial3DS* native_material() const;
    /// The area side of native_material: the 3DS material among the flora
    /// materials of the areas of an attached mesh shader, or null. Area
    /// editing installs it; until then only attached 3DS materials count.
    typedef EmulatedMaterial3DS* (*FloraMaterialFinder)(Shader* attached);
    using FloraMaterialHook = GHook<FloraMaterialFinder, Emulated3DSMesh>;

    void write(opstream& os) override;
    /// Versions 0 to 8; counts and indices are checked, refused records
    /// throw the stream exception.
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    /// Puts the own vertices and normals back where a derived mesh shows
    /// other arrays of the same counts in their place; every change of
    /// the storage calls it first. Nothing here.
    virtual void show_own_arrays() {}
    /// The preview's texture names, one per material entry.
    const std::vector<unsigned>& gl_texture_names() const { return m_textureNames; }

    /// The explicit normals shown: the own ones, or an array of the same
    /// count that a derived mesh shows in their place.
    Vector3D* m_vnormals = nullptr;
    int32_t m_nVNormals = 0;

private:
    struct NormalNode
    {
        Vector3D sum;
        uint32_t key = 0;
    };
    void flag(long face, uint8_t bit, bool on)
    {
        m_flags[face] = on ? uint8_t(m_flags[face] | bit) : uint8_t(m_flags[face] & ~bit);
    }
    void accumulate(long vertex, uint32_t key, const Vector3D& n);
    Vector3D smoothed(long vertex, uint32_t group) const;
    bool face_eligible(long face, short material) const
    {
        return material == -1 || (!m_materials.empty() && m_materials[face] == material);
    }
    /// Builds the normals when they are dirty; the lock once per call.
    void ensure_normals();
    /// The work of calculate_smoothed_normals, under the lock.
    void build_normals();
    /// Throws the stream exception unless every index lies in its array.
    void check_indices() const;

    /// The vertices joined to each vertex by a face edge, sorted: those of
    /// vertex v are next[first[v]] up to next[first[v + 1]]. Current while
    /// the topology stamp is the one it was built for.
    struct Adjacency
    {
        std::vector<int32_t> first;
        std::vector<long> next;
        unsigned long stamp = 0;
        bool built = false;
    };
    void build_adjacency();

    /// The own explicit normals.
    std::vector<Vector3D> m_normalStore;
    std::vector<int32_t> m_nindices;
    std::vector<Vector3D> m_texverts;
    std::vector<int32_t> m_tindices;
    std::unique_ptr<GBox> m_box;
    std::vector<uint8_t> m_flags;
    std::vector<float> m_st;
    std::vector<int16_t> m_materials;
    std::unique_ptr<uint32_t[]> m_groups;
    long m_groupsCount = 0;
    bool m_as3ds = true;
    std::vector<std::vector<NormalNode>> m_accumulators;
    std::atomic<bool> m_normalsDirty{true};
    Matrix3D m_keyframer;
    std::mutex m_normalLock;
    Adjacency m_adjacency;
    std::mutex m_adjacencyLock;
    /// The shader whose elements give entry i's picture and placement.
    Shader* gl_material_source(int entry) const;
    std::vector<unsigned> m_textureNames;
};
