// ProjectableMesh: a parametric mesh whose surface is a height grid over a
// rectangle of the ground plane, row i along x and column j along y, so
// that any ground point projects vertically onto it. Bilinear heights and
// normals, heights on the grid triangles, a marching ray test, coloured
// height maps, the OpenGL preview and the hidden-vertex switch.
//
// `ProjectableMesh` (`scene3d/meshes/`) is a `ParametricMesh` and an `FMatrix` of heights, row i
// along x and column j along y over a uniform ground rectangle: bilinear heights and normals that
// extrapolate from the border cells, heights on the grid triangles (diagonal (i, j)–(i+1, j+1)),
// coloured height maps, its OpenGL strips and its record (version 2; lengths scaled on reading;
// counts bounded before anything is made). Grid lines answer their own heights exactly; the lookups
// inside cells take a lean path. Its ray test walks squares of lowest and highest heights (16 cells
// a side, then 8 squares a side, made on first use under a lock and dropped with the cached box),
// then the cells, and answers the nearest hit in front of the origin.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "image/PixelMap.h"
#include "math/FMatrix.h"
#include "scene3d/meshes/ParametricMesh.h"
#include "scene3d/module/Forward.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

/// The track of the hidden-vertex switch: its value v switches the pass on
/// when floor(v + 0.5) is not 0.
using ProjectableMeshShieldingTrack = OwnerBoundTrack<GDoubleAnimationTrack, ProjectableMesh>;

class ProjectableMesh : public ParametricMesh, public FMatrix
{
public:
    /// The height answered where the mesh has none.
    static constexpr double VeryLowAltitude = -3.4028234663852886e38;

    ProjectableMesh();
    ProjectableMesh(unsigned short nu, unsigned short nv, float x0, float y0, float dx, float dy);
    /// The grid, heights, shielding switch and map resolution; maps,
    /// texture and track start fresh.
    ProjectableMesh(const ProjectableMesh& other);
    explicit ProjectableMesh(StreamableInit init);
    ~ProjectableMesh() override;

    // Grid access.
    using ParametricMesh::get_vertex;
    unsigned short get_nu() const override { return static_cast<unsigned short>(getRows()); }
    unsigned short get_nv() const override { return static_cast<unsigned short>(getCols()); }
    unsigned char set_nu(unsigned short nu) override;
    unsigned char set_nv(unsigned short nv) override;
    virtual float get_x(unsigned short i) const;
    virtual float get_y(unsigned short j) const;
    float get_z(unsigned short i, unsigned short j) const { return (*this)[i][j]; }
    float get_dx() const { return m_dx; }
    float get_dy() const { return m_dy; }
    float get_dxdy() const { return m_dxdy; }
    float get_x_last() const;
    float get_y_last() const;
    virtual bool check_index_u(unsigned short i) const { return i < get_nu(); }
    virtual bool check_index_v(unsigned short j) const { return j < get_nv(); }
    Vector3D get_vertex(unsigned short i, unsigned short j) override;
    /// Stores only the point's z.
    void set_vertex(unsigned short i, unsigned short j, const Vector3D& v) override;
    /// Indices outside the grid are ignored; drops the cached box.
    void set(int i, int j, float z);
    /// All heights 0.
    void clear();
    /// New ground rectangle: x0, y0 kept, steps dx, dy.
    void resize_xy_plan(float dx, float dy);
    /// New ground rectangle from origin (x0, y0) with steps dx, dy.
    void resize_xy_plan(float x0, float y0, float dx, float dy);
    /// Resamples the heights bilinearly onto nu' x nv' points over the
    /// same rectangle.
    void changeNumberPoints(unsigned short nu, unsigned short nv);

    // Projection and interpolation.
    float make_z(double x, double y) const
    {
        // Inside a cell, clear of its borders: the plain bilinear formula.
        const long rows = getRows(), cols = getCols();
        if (rows >= 2 && cols >= 2)
        {
            const double qx = (x - m_x0) * m_invDx, qy = (y - m_y0) * m_invDy;
            long i = long(qx), j = long(qy);
            i = i < 0 ? 0 : i > rows - 2 ? rows - 2 : i;
            j = j < 0 ? 0 : j > cols - 2 ? cols - 2 : j;
            const double fx = qx - double(i), fy = qy - double(j);
            if (fx > kEdge && fx < 1 - kEdge && fy > kEdge && fy < 1 - kEdge)
            {
                const float* r0 = (*this)[i];
                const float* r1 = (*this)[i + 1];
                return float(((1 - fx) * r0[j] + fx * r1[j]) * (1 - fy) +
                             fy * ((1 - fx) * r0[j + 1] + fx * r1[j + 1]));
            }
        }
        return make_z_exact(x, y);
    }
    /// Bilinear interpolation of a height grid laid on this mesh's origin
    /// with the given steps; beyond the grid it extrapolates from the
    /// border cell.
    float interpolate(const Vector2D& p, const Vector2D& step, const FMatrix& heights) const;
    Vector3D make_normal(double x, double y);
    /// Backward differences; rows and columns 0 take the normal of 1.
    Vector3D Normal(unsigned short i, unsigned short j) override;
    /// The height on the grid triangles (diagonal (i, j)-(i+1, j+1)), or
    /// VeryLowAltitude with found = 0 outside the grid.
    virtual double get_visible_z(double x, double y, unsigned char& found);
    /// Also drops the height blocks of the ray test.
    void reset_bounding_box() override;
    Vector3D position_from_parametric_coordinates(double u, double v) override;
    void get_pos_and_norm(float s, float t, Vector3D& point, Vector3D& normal,
                          bool with_normal) override;
    double get_s(double x, double) const;
    double get_t(double, double y) const;
    double get_mesh_square() override;
    virtual Matrix3D getRotMatrix();
    bool ray_intersects_mesh(const Vector3D& origin, const Vector3D& direction, Vector3D& hit,
                             float& s, float& t) override;
    void getHeightRange(float& min, float& max) { get_heights_range(min, max); }
    /// Visits, in order from S to E (local points), the cells (i, j) whose
    /// heights can meet the segment, with the segment's parameters t0 <= t1
    /// over the cell; squares of cells the segment passes above or below
    /// are skipped. Stops when visit answers true, and answers that.
    typedef bool (*CellVisitor)(void* data, long i, long j, double t0, double t1);
    bool walk_cells(const Vector3D& S, const Vector3D& E, CellVisitor visit, void* data);
    /// Nothing here; terrains rebuild their heights.
    virtual void update_skin() {}

    // Maps and textures.
    int get_map_resolution() const { return m_mapResolution; }
    void set_map_resolution(int r);
    bool get_need_make_map() const { return m_needMakeMap; }
    void set_need_make_map(bool on) { m_needMakeMap = on; }
    PixelMap* get_height_map() const { return m_heightMap; }
    void set_height_map(PixelMap* map) { m_heightMap = map; }
    bool get_map_from_outside() const { return m_mapFromOutside; }
    void set_map_from_outside(bool on) { m_mapFromOutside = on; }
    bool get_calculate_shielding() const { return m_calculateShielding; }
    void set_calculate_shielding(bool on) { m_calculateShielding = on; }
    ProjectableMeshShieldingTrack& get_shielding_track() { return m_shieldingTrack; }
    int get_texture_id() const { return m_textureId; }
    PixelMap& get_global_texture() { return m_globalTexture; }

    void make_map();
    static RGB_Color getColorForHeight(float z, float min, float max);
    void drawAsGeoMap(GRenderer& renderer);
    PixelMap* get_2D_representation(const GRect& rect) override;
    virtual bool create_global_texture();

    static void DrawAsGeographicMap(bool on);
    static bool DrawAsGeographicMap();
    static int getColorScheme();
    /// Answers the previous scheme; a change marks every mesh's map.
    static int setColorScheme(int scheme);

    // Drawing.
    void draw(GRenderer& renderer, RendererType type) override;
    int gl_get_priority() override { return 30; }
    void gl_draw_list(GRenderer& renderer) override;
    void gl_init_material(GRenderer& renderer) override;
    void gl_draw(GRenderer& renderer) override;

    /// The mesh part, byte 2, rows and columns, heights row by row, x and
    /// y coordinates, the shielding switch and its track.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    /// A height field or the areas on one changed: every mesh built to
    /// follow them rebuilds its drawing. The terrain calls it.
    static void HeightFieldsChanged();

    G_DECLARE_META()

protected:
    virtual bool create_global_texture(PixelMap& out);
    void create_bounding_box() override;
    /// dx, dy and dxdy from the coordinate arrays.
    void recompute_steps();
    void register_callbacks();
    void unregister_callbacks();

    std::vector<float> m_xs;
    std::vector<float> m_ys;

    /// Fractions this close to a cell border take the exact road.
    static constexpr double kEdge = 1e-4;

private:
    /// Lowest and highest heights of squares of cells, level by level:
    /// 16 cells a side, then 8 squares of the level below a side.
    struct HeightBlocks
    {
        struct Level
        {
            long side = 0, nbi = 0, nbj = 0;
            std::vector<float> lo, hi;
        };
        std::vector<Level> levels;
    };
    /// Made on first use, dropped with the box; null for small grids.
    std::shared_ptr<const HeightBlocks> height_blocks();
    /// The walk of ray_intersects_mesh and walk_cells: visits, in order
    /// from S to E, the cells whose heights meet the segment's heights over
    /// them (with a margin for rounding), skipping the squares of cells
    /// whose heights do not; stops when visit(i, j, t0, t1) answers true.
    template <class F> bool walk_heights(const Vector3D& S, const Vector3D& E, F visit);
    /// Visits the squares of a grid of the given size that the line
    /// (sx, sy) + t (dx, dy) crosses for t in [ta, tb], in order, within the
    /// index bounds; stops when visit answers true.
    template <class F>
    static bool WalkGrid(double sx, double sy, double dx, double dy, double ta, double tb,
                         double size, long loI, long hiI, long loJ, long hiJ, F visit);
    /// make_z near cell borders and beyond the grid: grid lines answer
    /// their heights exactly.
    float make_z_exact(double x, double y) const;
    /// ray_crosses_triangle on the height rows directly.
    bool cross_triangle(const Vector3D& origin, const Vector3D& direction, long i, long j,
                        bool first, Vector3D& hit, float& s, float& t);
    static void ChangeCallback(GCallBackReason reason, void* info, void* data);
    /// Cell (i, i1) holding the coordinate along one axis, clamped to the
    /// border cell; f the fraction, not clamped.
    static void Cell(double p, double origin, double step, long count, long& i, long& i1,
                     double& f);
    /// The shielding switch as a key: 1 or 0.
    static void TakeShielding(const ProjectableMesh& mesh, GDoubleAnimatableParameter& key);
    static void ApplyShielding(ProjectableMesh& mesh, const GDoubleAnimatableParameter& key);

    PixelMap m_globalTexture;
    int32_t m_textureId = -1;
    ProjectableMeshShieldingTrack m_shieldingTrack{
        *this, "ProjectableMesh_m_calculate_shielding_track", &TakeShielding, &ApplyShielding};
    float m_dx = 1, m_dy = 1, m_dxdy = 1;
    double m_x0 = 0, m_y0 = 0, m_invDx = 1, m_invDy = 1;
    bool m_calculateShielding = false;
    PixelMap* m_heightMap = nullptr;
    int32_t m_mapResolution = 256;
    bool m_needMakeMap = true;
    bool m_mapFromOutside = false;
    bool m_callbacks = false;
    std::mutex m_blocksLock;
    std::shared_ptr<const HeightBlocks> m_blocks;
    std::atomic<bool> m_haveBlocks{false};
};
