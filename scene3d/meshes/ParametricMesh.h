// ParametricMesh: a mesh whose vertices form a grid of nu columns by nv
// rows, open or closed in each direction; ParametricMeshLineIterator walks
// the grid lines drawn at the mesh step.
//
// A parametric mesh draws its grid lines in the selector's colours, is picked by grid lines or box
// edges and has a flat grid picture; `ParametricSubMesh` is a window of it.
#pragma once

#include "scene3d/meshes/RenderableMesh.h"

#include <memory>
#include <mutex>
#include <vector>

class GBox;

class ParametricMesh : public RenderableMesh
{
public:
    ParametricMesh();
    /// Copies all but the cached box and the version.
    ParametricMesh(const ParametricMesh& other);
    explicit ParametricMesh(StreamableInit init) : RenderableMesh(init) {}
    explicit ParametricMesh(NoAreaFollowing tag);
    ~ParametricMesh() override;

    virtual void reset_bounding_box();
    virtual unsigned short get_nu() const = 0;
    virtual unsigned short get_nv() const = 0;
    virtual unsigned char set_nu(unsigned short) { return 0; }
    virtual unsigned char set_nv(unsigned short) { return 0; }
    virtual Vector3D get_vertex(unsigned short u, unsigned short v) = 0;
    virtual void set_vertex(unsigned short, unsigned short, const Vector3D&) {}
    virtual Vector3D Normal(unsigned short u, unsigned short v) = 0;
    virtual void get_parametric_coordinats(long u, long v, double& s, double& t);
    /// Bilinear within the cell; GLibraryException 12152 outside [0, 1].
    virtual Vector3D position_from_parametric_coordinates(double s, double t);
    virtual Vector3D normal_from_parametric_coordinates(double s, double t);
    /// Forward differences scaled by the vertex counts.
    virtual void get_position_derivative(int u, int v, Vector3D& du, Vector3D& dv);
    virtual void change_mesh_step(short step) { m_meshStep = step < 1 ? short(1) : step; }
    virtual Vector3D Vec3D(unsigned short u, unsigned short v) { return get_vertex(u, v); }
    virtual short get_auto_step() const { return 10; }

    /// Faces along u: nu when closed, else nu - 1; none without two nodes.
    unsigned short get_u_faces() const { return Faces(get_nu(), m_closedu); }
    unsigned short get_v_faces() const { return Faces(get_nv(), m_closedv); }
    unsigned char get_closedu() const { return m_closedu; }
    void set_closedu(unsigned char c) { m_closedu = c; }
    unsigned char get_closedv() const { return m_closedv; }
    void set_closedv(unsigned char c) { m_closedv = c; }
    unsigned char get_double_sided() const { return m_doubleSided; }
    void set_double_sided(unsigned char d) { m_doubleSided = d; }
    unsigned char get_smoothed() const { return m_smoothed; }
    void set_smoothed(unsigned char s) { m_smoothed = s; }
    long get_version() const { return m_version; }
    bool isAutoDetails() const { return m_autoDetails; }
    void setAutoDetails(bool on) { m_autoDetails = on; }
    /// The step of line drawing: the stored or automatic step widened by
    /// the renderer's adaptive level of detail.
    short get_mesh_step() const;
    /// Switches the selection-display bit of the state word.
    void display_selection(unsigned char on);
    /// A drawn grid line passes within 4 pixels of the pixel.
    bool in_lines(const Projector& projector, GPoint pixel);

    /// Ray and one of the two triangles of cell (u, v): the first is
    /// (u, v), (u + 1, v), (u + 1, v + 1), the other (u, v), (u + 1, v + 1),
    /// (u, v + 1). s and t are the hit's parametric coordinates.
    bool ray_crosses_triangle(const Vector3D& origin, const Vector3D& direction, int u, int v,
                              bool first, Vector3D& hit, float& s, float& t);

    /// Axis-aligned boxes of squares of cells: 2 cells a side, then 4
    /// squares of the level below a side, up to a few squares. Each square
    /// holds low x, y, z and high x, y, z.
    struct CellBoxes
    {
        struct Level
        {
            long side = 0, nbu = 0, nbv = 0;
            std::vector<float> box;
        };
        std::vector<Level> levels;
    };
    /// Made on first use under a lock and dropped with the cached box.
    std::shared_ptr<const CellBoxes> cell_boxes();

    // RenderableMesh
    long get_vertices_count() override { return long(get_nu()) * get_nv(); }
    Vector3D get_vertex(long index) override;
    Vector3D get_normal(long index) override;
    long nearest_vertex(const Vector3D& point) override;
    long get_faces_count() override { return 2L * get_u_faces() * get_v_faces(); }
    bool get_face(long face, long* vertices, int count) override;
    void neighbouring_vertices(long vertex, TGSortedVector<long>& set) override;
    void get_parametric_coordinates(long vertex, float& s, float& t) const override;
    bool is_closed() override { return m_closedu || m_closedv; }

    GBox bounding_box() override;
    void object_modified() override;
    /// The grid as white lines on green, at the rectangle's size or at
    /// least max(nu, nv) - 1 pixels square.
    PixelMap* get_2D_representation(const GRect& rect) override;
    /// Skeleton the box, wireframe the grid lines, any other shaded through
    /// the parametric mesh renderer.
    void draw(GRenderer& renderer, RendererType type) override;
    /// In a world view port drawing the wireframe the grid lines, bounding
    /// boxes or skeletons the box edges, else the object's own picking.
    bool in(const Projector& projector, const GPoint& mouse) override;

    /// Byte 2, the mesh's part, step, smoothed, closedu, closedv, double
    /// sided, auto details.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

    static constexpr unsigned long SelectionDisplayBit = 0x1000;

protected:
    /// The line through `origin` along `direction` and the triangle A,
    /// A + e1, A + e2: the crossing point and its weights of e1 and e2.
    /// With `rayOnly` points behind the origin do not count.
    static bool LineCrossesTriangle(const Vector3D& origin, const Vector3D& direction,
                                    const Vector3D& A, const Vector3D& e1, const Vector3D& e2,
                                    bool rayOnly, Vector3D& hit, double& b1, double& b2);

    /// A difference of wrapped chart coordinates brought into [-0.5, 0.5],
    /// and a coordinate brought back into [0, 1].
    static double WrapDifference(double d) { return d > 0.5 ? d - 1 : d < -0.5 ? d + 1 : d; }
    static double IntoUnit(double x) { return x < 0 ? x + 1 : x > 1 ? x - 1 : x; }

    virtual void create_bounding_box();
    /// The grid lines at the mesh step in the selector's colour, halved
    /// where the surface faces away from the eye.
    void draw_line(GRenderer& renderer);
    void cache_box(const GBox& box);
    /// The bilinear interpolation of the normals, not normalized.
    Vector3D interpolate_normal(double s, double t);

private:
    static unsigned short Faces(unsigned short nodes, bool closed)
    {
        return closed ? nodes : nodes > 0 ? static_cast<unsigned short>(nodes - 1) : 0;
    }
    /// Bilinear across the face holding (s, t), of its vertices or normals.
    Vector3D interpolate(double s, double t, bool normals);
    bool m_autoDetails = false;
    std::unique_ptr<GBox> m_box;
    std::mutex m_cellBoxesLock;
    std::shared_ptr<const CellBoxes> m_cellBoxes;
    unsigned char m_closedu = 0;
    unsigned char m_closedv = 0;
    unsigned char m_doubleSided = 0;
    unsigned char m_smoothed = 1;
    short m_meshStep = 1;
    int32_t m_version = 0;
};

/// Walks the grid lines of one direction at the mesh step, ending exactly
/// on the last line; the closing line of a closed direction is index 0.
class ParametricMeshLineIterator
{
public:
    ParametricMeshLineIterator(const ParametricMesh& mesh, bool along_u, bool skip_first);

    ParametricMeshLineIterator& operator++();
    ParametricMeshLineIterator operator++(int)
    {
        ParametricMeshLineIterator old = *this;
        ++*this;
        return old;
    }
    explicit operator bool() const { return m_position < int(m_limit); }
    unsigned index() const { return m_count ? unsigned(m_position) % m_count : 0; }

private:
    int m_step;
    unsigned m_count;
    unsigned m_limit;
    int m_threshold;
    int m_position = 0;
};

/// Walks the drawn grid lines, u lines first, then v lines: segment(u0,
/// v0, u1, v1) for each segment between grid vertices, returning false to
/// stop the walk, and line_done() after each line, likewise.
template <class Segment, class LineDone>
void WalkGridLines(const ParametricMesh& mesh, Segment segment, LineDone line_done)
{
    for (int pass = 0; pass < 2; ++pass)
    {
        const bool alongU = pass == 0;
        for (ParametricMeshLineIterator outer(mesh, alongU, false); outer; ++outer)
        {
            const unsigned short line = static_cast<unsigned short>(outer.index());
            unsigned short prev = 0;
            for (ParametricMeshLineIterator inner(mesh, !alongU, true); inner; ++inner)
            {
                const unsigned short at = static_cast<unsigned short>(inner.index());
                const bool more =
                    alongU ? segment(line, prev, line, at) : segment(prev, line, at, line);
                if (!more)
                    return;
                prev = at;
            }
            if (!line_done())
                return;
        }
    }
}

/// A rectangular window of faces of another parametric mesh (which it does
/// not own); the renderer draws large meshes through one, block by block.
class ParametricSubMesh : public ParametricMesh
{
public:
    explicit ParametricSubMesh(ParametricMesh& mesh);
    ParametricSubMesh(ParametricMesh& mesh, unsigned short u_first, unsigned short v_first,
                      unsigned short u_last, unsigned short v_last);
    ParametricSubMesh(const ParametricSubMesh& other) = default;
    explicit ParametricSubMesh(StreamableInit init) : ParametricMesh(init) {}
    ~ParametricSubMesh() override;

    using ParametricMesh::get_vertex;
    /// The whole parent.
    void set_mesh(ParametricMesh& mesh);
    /// Faces u_first..u_last by v_first..v_last, clipped to the parent;
    /// closed where it takes in the parent's closing face. An invalid
    /// window is one vertex without faces.
    void set_mesh(ParametricMesh& mesh, unsigned short u_first, unsigned short v_first,
                  unsigned short u_last, unsigned short v_last);
    ParametricMesh* get_mesh() const { return m_mesh; }
    unsigned short get_u_first() const { return m_uFirst; }
    unsigned short get_v_first() const { return m_vFirst; }

    unsigned short get_nu() const override { return m_uLast - m_uFirst + 2; }
    unsigned short get_nv() const override { return m_vLast - m_vFirst + 2; }
    Vector3D get_vertex(unsigned short u, unsigned short v) override;
    void set_vertex(unsigned short u, unsigned short v, const Vector3D& p) override;
    Vector3D Normal(unsigned short u, unsigned short v) override;
    void get_parametric_coordinats(long u, long v, double& s, double& t) override;
    Vector3D position_from_parametric_coordinates(double s, double t) override;
    void get_position_derivative(int u, int v, Vector3D& du, Vector3D& dv) override;

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    ParametricMesh* m_mesh = nullptr;
    unsigned short m_uFirst = 0, m_vFirst = 0, m_uLast = 0, m_vLast = 0;
};
