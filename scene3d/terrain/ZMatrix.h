// ZMatrix: the terrain, a square height field of 2^p + 1 nodes a side on a
// projectable mesh. Its heights (the skin) are rebuilt from its inputs
// only when they changed, under the terrain's lock.
//
// `ZMatrix` (`scene3d/terrain/`) is the square (2^p + 1)² terrain with its parameters, labels
// "Landscape<n>" by the live count, drawing steps, sub-grids, skin flags under its lock, class
// call-backs and its record (version 13, every older version read; line counts bounded;
// "AreasConvertor" only through the class registry, else a log line). Its skin rebuild clears the
// heights and runs the solution; mesh modifiers come later; shaded renderings go through the
// level-of-detail renderer below. The terrain benchmark
// (`scene3d/terrain/benchmarks/TerrainBenchmarks.cpp`) compares the ray test with Embree 3
// (`libembree-dev`, found optionally by CMake; without it the anchor is skipped).
//
// `ZMatrix::run_solution` (`ZMatrixSolution.cpp`) gathers the scene's skeleton lines in creation
// order, reseeds the thread's generator with 1 and solves coarse to fine (levels min(p, 5) ... p,
// the iteration count halving each level) with `Solution` (`DiffusionSolution.h`), the terrain's
// form of `LinearDiffusionEquationSolution`: alternating implicit sweeps, each grid line solved by
// the Thomas algorithm in doubles (`Progon`), the coefficients drawn per node and changed inside
// areas by `SolutionParametersContents` (coefficients, freezing, or smoothing in a final pass).
//
// The interrupted flag, progress counts and call-backs of solutions are class-wide, so every solver
// and every whole run holds the re-entrant `SolutionLock`: one solution runs at a time. Esc leaves
// the terrain dirty; without lines the heights stay and the terrain is clean.
// `scene3d/terrain/benchmarks/SolutionBenchmarks.cpp` measures `Progon` beside LAPACK's `dgtsv` and
// `run_solution` beside Eigen's `ConjugateGradient` on the steady-state system (both anchors
// optional: `liblapack-dev`, `libeigen3-dev`).
//
// `ZMatrix::render_terrain` keeps the prepared quadtrees in a `TerrainLODCache`, one per view
// (keyed by the projection, resolution and eye, at most 16, cleared at the start and end of every
// rendering), shared through `shared_ptr`, so a shadow or second-view pass never draws with another
// view's culling and no thread reads a freed quadtree; shaded rendering types with level of detail
// and 3-D clipping on take this path.
//
// `ZMatrix::rebuild_skin` applies the enabled pre-process modifiers (lowest priority first) before
// the solution and then runs `MeshModifierGroupList::build_and_apply`: the post-process modifiers
// of factor below 2 share one group on a view of the heights; the refined ones form groups of
// overlapping areas (regions that cross or hold one another; a group takes in, until nothing
// changes, every single modifier whose area overlaps one of its own, so no two groups share a
// cell), each run on one bilinear copy refined by the group's greatest factor over its box, whose
// values go back to the grid and, for every grid point whose cell has a corner in an area, to a
// detail patch of the terrain's `MeshModifierShader` (the collection is sized first and sorted
// last). `smooth_along_boundary` measures the distance to the outline in chart units (one and a
// half cells of the working grid). A changed, enabled modifier makes `smart_rebuild_skin` rebuild.
#pragma once

#include "animation/OwnerBoundTrack.h"
#include "base/CallBack.h"
#include "base/GObject.h"
#include "base/Locks.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/module/Forward.h"

#include <memory>
#include <mutex>
#include <vector>

class BitMatrix;

/// A skeleton line of the terrain: a weak pointer to its landscape
/// modificator, the modificator in force and a saved copy of it. Lines of
/// equal kind are ordered by a creation serial, so that equal inputs give
/// equal terrains.
struct PLine
{
    PLine() = default;
    PLine(GStreamable* modificator, int kind, unsigned long serial);

    GStreamable* get() const;
    bool operator<(const PLine& o) const
    {
        return kind != o.kind ? kind < o.kind : serial < o.serial;
    }
    bool operator==(const PLine& o) const { return inForce == o.inForce; }

    GPointer weak;
    GStreamable* inForce = nullptr;
    GStreamable* saved = nullptr;
    int kind = 0;
    unsigned long serial = 0;
};

/// Inserts at the sorted place; a line already present is ignored.
void InsertSkeletonLine(std::vector<PLine>& lines, const PLine& line);

class ZMatrix : public ProjectableMesh
{
public:
    /// Reasons of the class-wide terrain call-backs; the data points to a
    /// ZMatrix* of the terrain concerned.
    enum Reason
    {
        skin_rebuilt = 0, ///< rebuild_skin finished the heights
        /// Like skin_rebuilt, the meshes that follow the height fields hear
        /// of it; nothing raises it yet.
        surface_changed = 7,
    };

    ZMatrix(unsigned short power, float x0, float y0, float dx, float dy);
    ZMatrix(const ZMatrix& other);
    explicit ZMatrix(StreamableInit init);
    ~ZMatrix() override;

    ZMatrix& operator=(const FMatrix& heights);

    // Parameters.
    short get_iterations() const { return m_iterations; }
    void set_iterations(short n) { m_iterations = n; }
    float get_scale_time() const { return m_scaleTime; }
    void set_scale_time(float v);
    float get_dispersion() const { return m_dispersion; }
    void set_dispersion(float v);
    double get_solver_step_factor() const { return m_stepFactor; }
    void set_solver_step_factor(double f) { m_stepFactor = f; }
    GDoubleAnimationTrack& get_scale_time_track() { return m_scaleTimeTrack; }
    GDoubleAnimationTrack& get_dispersion_track() { return m_dispersionTrack; }
    static void SetDefaultScaleTime(float v);
    static void SetDefaultDispersion(float v);
    bool get_visible() const { return (m_flags & 1) == 0; }
    void set_visible(bool on);
    unsigned char get_CastShadow() const { return (m_flags & 2) ? 1 : 0; }
    void set_CastShadow(bool on);
    unsigned short get_flags() const { return m_flags; }
    bool get_enable_lod() const { return m_lod != 0; }
    void set_enable_lod(bool on) { m_lod = on ? 1 : 0; }
    bool draw_surface_only() const { return m_surfaceOnly != 0; }
    void draw_surface_only(bool on) { m_surfaceOnly = on ? 1 : 0; }
    unsigned short get_option_rebuild_skin() const { return m_rebuildOption; }
    void set_option_rebuild_skin(unsigned short o) { m_rebuildOption = o; }
    bool get_option_rebuild_skin(unsigned short value) const;
    std::vector<PLine>& get_skeleton_lines() { return m_lines; }
    /// Inserts at the sorted place; a line already present is ignored.
    void insert_line(const PLine& line);
    bool get_dirty() const { return m_dirty != 0; }
    bool get_skin_valid() const { return m_skinValid != 0; }
    ZMatrix* get_start_value() const { return m_startValue; }
    /// The prepared level-of-detail quadtrees of the present rendering.
    TerrainLODCache* get_lod_renderer() const { return m_lodRenderers.get(); }
    /// The bounds of the level of detail over the present heights: made on
    /// first use and dropped with the cached box (reset_bounding_box).
    std::shared_ptr<const TerrainLODBounds> lod_bounds();
    void reset_bounding_box() override;

    // Grid.
    /// p when the grid is square with 2^p + 1 nodes, else -1.
    int get_power_two() const;
    static int get_min_power() { return 5; }
    double get_size() const { return double(int(get_nu()) - 1) * get_dx(); }
    void changeNumberPoints(short power);
    void set_new_size(double size);
    /// A terrain of power p + k over the same origin with zero heights;
    /// the caller owns it.
    virtual ZMatrix* create_submesh(short k);
    /// The diffusion coefficient; draws one random number.
    virtual double koefficients(unsigned short u, unsigned short v);
    short get_auto_step() const override;
    void set_loc_matr(const Matrix3D& m) override;
    void set_state(unsigned long flags, unsigned char on) override;
    bool need_subdivide(const GRenderablePolygon&, int&) override { return false; }

    // Skin.
    void invalidate_skin() { m_dirty = 1; }
    void update_skin() override;
    virtual void prepare_to_draw();
    /// Rebuilds when the skin is dirty or an input changed: an enabled
    /// mesh modifier or the skeleton lines.
    void smart_rebuild_skin();
    /// Pre-process modifiers, the solution, then the post-process pass.
    void rebuild_skin();
    void clear_skin();
    void storeStartValue();
    void getBoundaryAttribute(BitMatrix& bits);

    // Solution.
    /// The skeleton lines of the scene that apply to this terrain, in their
    /// creation order.
    void collect_lines(std::vector<PLine>& lines);
    /// The scene's skeleton lines of this terrain are not the stored ones,
    /// or the modificator of one of them changed since the last rendering.
    bool lines_changed();
    /// Clears the changed marks of the stored lines' modificators.
    void clear_line_changes();
    void remove_deleted_lines(const std::vector<PLine>& lines);
    void update_lines(const std::vector<PLine>& lines);
    bool check_line(LandscapeModificator* modificator);
    bool check_segment(const Vector3D& a, const Vector3D& b) const;
    /// The heights from the skeleton lines, level by level; Esc leaves the
    /// terrain dirty. One solution runs at a time.
    void run_solution(SolutionProgress* progress = nullptr);
    /// Two iterations over the whole terrain without lines.
    void smoothing(SolutionProgress* progress = nullptr);
    void define_report(bool forSmoothing);

    // Drawing.
    void draw(GRenderer& renderer, RendererType type) override;
    void draw_surface(GRenderer& renderer, RendererType type);
    /// In an OpenGL view straight down without perspective: the colour map
    /// of the heights on one quad under the scene; elsewhere nothing, and
    /// false.
    bool draw_height_map(GRenderer& renderer);
    /// The lines of the surface along both grid directions, at most
    /// kSurfaceLines a side, in the colour: the terrain in a view that
    /// shows no height map.
    void draw_surface_lines(GRenderer& renderer, const RGB_Color& color);
    static constexpr int kSurfaceLines = 16;
    /// The texture of its OpenGL drawing: the surface seen from above
    /// through its shaders, 256 samples a side scaled down to 64; false
    /// without the mesh shader of its areas.
    bool create_global_texture(PixelMap& out) override;
    using ProjectableMesh::create_global_texture;
    /// Draws through the level-of-detail renderer: filled from the quadtree
    /// prepared once per view and rendering, outlines from a fresh one.
    void render_terrain(GRenderer& renderer, bool wireframe);
    PixelMap* get_2D_representation(const GRect& rect) override;

    G_DECLARE_CLASS_CALLBACKS()
    /// The number of live terrains.
    static int LiveCount();

    /// Version 13: iterations, scale time, dispersion, flags, start value,
    /// dirty, the lines' modificators, rebuild option, tracks, step factor
    /// and level-of-detail flag.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    static void RenderingBeginningCallBack(GCallBackReason reason, void* info, void* data);
    static void RenderingEndedCallBack(GCallBackReason reason, void* info, void* data);
    void register_rendering_callbacks();
    void drop_lod_renderer();
    /// An enabled modifier of the mode (pre- or post-process) changed.
    bool modifiers_changed(int mode);

    GCriticalSection m_lock;
    // Applying a value sets the parameter (marking the skin dirty when it
    // changes).
    OwnerBoundTrack<GDoubleAnimationTrack, ZMatrix> m_scaleTimeTrack{
        *this, "ZMatrix_m_scale_time_track",
        TrackAccessors<&ZMatrix::get_scale_time, &ZMatrix::set_scale_time>()};
    OwnerBoundTrack<GDoubleAnimationTrack, ZMatrix> m_dispersionTrack{
        *this, "ZMatrix_m_dispersion_track",
        TrackAccessors<&ZMatrix::get_dispersion, &ZMatrix::set_dispersion>()};
    short m_iterations = 40;
    float m_scaleTime = 1.0f;
    float m_dispersion = 0.73f;
    double m_stepFactor = 1.0;
    unsigned short m_flags = 0;
    unsigned short m_rebuildOption = 1;
    ZMatrix* m_startValue = nullptr;
    unsigned char m_dirty = 1;
    std::vector<PLine> m_lines;
    unsigned char m_skinValid = 0;
    int32_t m_lod = 0;
    std::unique_ptr<TerrainLODCache> m_lodRenderers;
    std::mutex m_boundsLock;
    std::shared_ptr<const TerrainLODBounds> m_lodBounds;
    unsigned char m_surfaceOnly = 0;
};
