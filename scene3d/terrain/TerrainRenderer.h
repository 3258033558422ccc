// TerrainRenderer: draws a square height-field terrain as a view-dependent,
// crack-free triangulation. Preparation computes a quadtree for one view
// (one byte per grid point); every drawing thread then walks it with its
// own instance and hands triangle fans, whose new vertices morph towards
// their true height, to its renderer. The prepared quadtree is shared
// through a reference count, so no instance ever reads a freed one.
//
// The decisions are those of the bottom-up decision matrix over every
// node, but made only for the nodes the quadtree meets from the root and
// the smaller nodes their decisions depend on (the four of half the size
// around each edge midpoint), each once. The terrain keeps bounds of each
// larger node's subtree and 3 x 3 block (TerrainLODBounds: the largest
// height error, the heights' range, the relief of its cells, and the node's
// own error and centre height), made once per change of its heights, which prove a block calm at
// the view's distance (all its nodes keep decision value 2) or a square out of the view: a node
// whose block is calm keeps 255 without looking below it, one calm below its block is decided from
// its own error, and a square out of the view is culled undecided. A square well inside one of the
// view's planes leaves that plane out of every test below it.
//
// `TerrainRenderer` prepares its quadtree as the bottom-up decision matrix over every node would,
// but decides only the nodes the quadtree meets from the root and, on first request, the smaller
// nodes their entries depend on: a node's entry needs the lowest entry at each of its edge
// midpoints, which is that of the four nodes of half its size around the midpoint (no smaller node
// there is lower: a node's entry is never above that of its child at any of its corners).
//
// The terrain keeps `TerrainLODBounds` (per node of half size 4 and more: the largest height error
// inside its square, the lowest and highest heights and the largest step between a cell's centre
// and its neighbours, floats rounded outwards; and per node the same over its 3 x 3 block of
// neighbours of its size, across the borders as the matrices wrap, in half floats rounded outwards,
// with the error of everything below the nine apart), made on first use and dropped with the cached
// box.
//
// A node whose block's bounded projected error at the nearest point of the block's box is at most
// half the tolerance (and, with the normal criterion, whose nodes are all smaller than half a
// pixel) keeps 255 without looking below, since everything its entry depends on lies in that block;
// one calm below its block is decided from its own error alone; a node refined on its own is
// refined whatever lies below; and a square out of the view is culled undecided.
//
// Culling tests the box of a node's square against each half-space of the view volume, kept while
// preparing (all cells in, none possibly seen, or descend to the cells, children wholly in first; a
// cell far enough outside for its centre and the relief around it is out without its neighbours).
// The entries of nodes of half size 4 and more, and of their bottom and left edge midpoints, lie in
// one word a node in the bounds' order, cleared after each view; smaller ones in tiled byte
// matrices. The quadtree matrix is tiles of 16 x 16 bytes made on their first write, side by side
// in blocks of 256; each thread keeps its last scratch for its next preparation. Benchmarks:
// `MeshCastingBenchmarks.cpp` (beside Embree's `rtcIntersect1` on the same triangles) and
// `TerrainLODBenchmarks.cpp` (beside a longest-edge bisection refiner after Lindstrom and Pascucci
// written in the benchmark).
#pragma once

#include "image/Colors.h"
#include "math/Matrix3D.h"
#include "math/Vector3D.h"
#include "render/SurfaceParameters.h"
#include "scene3d/module/Forward.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

class GRenderer;
class Projector;

/// A square of bytes, size x size, in tiles made on their first write;
/// the others read as the fill value. The tiles lie side by side in large
/// blocks, so making and freeing them costs no allocation each.
class TerrainByteMatrix
{
public:
    TerrainByteMatrix(int size, uint8_t fill);
    ~TerrainByteMatrix();
    TerrainByteMatrix(const TerrainByteMatrix&) = delete;
    TerrainByteMatrix& operator=(const TerrainByteMatrix&) = delete;

    /// i and j in [0, size).
    uint8_t get(int i, int j) const
    {
        const uint32_t t = m_tiles[size_t((i >> m_shift) + (j >> m_shift) * m_tilesPerSide)];
        return t ? tile(t)[(i & m_mask) + ((j & m_mask) << m_shift)] : m_fill;
    }
    void set(int i, int j, uint8_t value) { at(i, j) = value; }
    uint8_t& at(int i, int j);
    int size() const { return m_size; }
    /// Every byte back to the fill value; the blocks stay for new tiles.
    void clear();

private:
    static constexpr int kBlockShift = 8; // tiles a block: 2^kBlockShift
    /// Tile numbers start at 1; 0 marks a tile not made.
    uint8_t* tile(uint32_t t) const
    {
        const uint32_t k = t - 1;
        return m_blocks[k >> kBlockShift].get() +
               (size_t(k & ((1u << kBlockShift) - 1)) << (2 * m_shift));
    }

    int m_size, m_shift, m_mask, m_tilesPerSide;
    uint8_t m_fill;
    uint32_t m_made = 0;
    std::vector<uint32_t> m_tiles;
    std::vector<uint32_t> m_made_at; // the slots of m_tiles holding a tile
    std::vector<std::unique_ptr<uint8_t[]>> m_blocks;
};

/// What a terrain's level of detail knows of its heights, per node of half
/// size kFirstSide and more: over the node's square, the largest height
/// error of the nodes inside, the lowest and highest heights and the
/// largest height step from a cell centre to its eight neighbours (floats
/// rounded outwards).
class TerrainLODBounds
{
public:
    static constexpr int kFirstSide = 4;
    struct Node
    {
        float error, low, high, relief;
    };
    /// Of a terrain of 2^n + 1 points a side; empty for another grid.
    explicit TerrainLODBounds(const ZMatrix& terrain);
    /// The bounds of node (i, j) of half size d >= kFirstSide.
    const Node& at(int i, int j, int d) const;
    /// Bounds of a block in the upper halves of floats, rounded outwards.
    struct Block
    {
        uint16_t error, below, low, high;
        static float Float(uint16_t half) { return std::bit_cast<float>(uint32_t(half) << 16); }
    };
    /// Of node (i, j) of half size d >= kFirstSide: its own height error as
    /// the decision matrix measures it and the height at its centre.
    struct Own
    {
        double error;
        float height;
    };
    const Own& own(int i, int j, int d) const;
    /// The bounds over the node and its eight neighbours of its size
    /// (across the borders as the level of detail's matrices wrap), the
    /// error that of the node and of every node below the nine, `below`
    /// that of the nodes below the nine alone.
    const Block& block(int i, int j, int d) const;
    bool empty() const { return m_levels.empty(); }
    /// The blocks and own values of level k (half size kFirstSide << k), in
    /// the nodes' order of that level.
    const Block* blocks(size_t k) const { return m_blocks[k].data(); }
    const Node* nodes(size_t k) const { return m_levels[k].data(); }
    const Own* owns(size_t k) const { return m_own[k].data(); }

private:
    int m_size = 0;
    std::vector<std::vector<Node>> m_levels;  // from half size kFirstSide up
    std::vector<std::vector<Block>> m_blocks; // the same levels' blocks
    std::vector<std::vector<Own>> m_own;      // and their nodes' own
};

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
    /// The quadtree matrix; indices wrap around the grid.
    uint8_t QT(int i, int j) const { return m_qt->get(i & m_mask, j & m_mask); }
    void set_QT(int i, int j, uint8_t value) { m_qt->set(i & m_mask, j & m_mask, value); }
    double meter2pixel(double x) const
    {
        // The larger of x / width and x / height, one division.
        if (m_pixels_positive)
            return x >= 0 ? x / m_least_pixel : x / m_most_pixel;
        const double w = x / m_pixel_width, h = x / m_pixel_height;
        return w < h ? h : w;
    }
    double get_height_error(int i, int j, int d) const;
    double get_normal_error(int i, int j, int d) const;
    /// Whether a cell of the node's square is in the view: its centre, or
    /// the sphere through its eight neighbours, reaches the clipping volume.
    bool get_quad_visibility(int i, int j, int d) const;
    double calc_decision_variable(int i, int j, int d, int w);
    /// The node's decision value as the bottom-up decision matrix gives it.
    double get_decision_variable(int i, int j, int d);
    void setup_quadtree(int i, int j, int d, int depth);
    void emit(int i, int j, int d);
    void morph_emit(int i, int j, int d, int i1, int j1, int i2, int j2, int q1, int q2);
    void emit_node(int i, int j, int d, int i1, int j1, int i2, int j2, float morph);
    void emit_fan();
    /// The fans of the node and below it; whether the node is refined.
    bool make_fans(int i, int j, int d, int diagonal);
    void render_wireframe(Node& a, Node& b, Node& c);

private:
    bool culling_allowed(GRenderer* renderer) const;
    /// The node words of the bounds' levels (all 0) and the levels' arrays
    /// of the terrain's bounds; the number of levels.
    size_t prepare_levels();
    bool refined(int i, int j) const { return QT(i, j) != 0; }
    void fan_centre(int i, int j, int d, int diagonal, int q);
    static int SubtreeNodes(int d);
    /// Every node of the 3 x 3 block of squares of half size d around
    /// (i, j) keeps decision value 2 (by the bounds).
    /// With `below`, every node below the nine does. `nearest2` keeps the
    /// squared distance of the block's box from the eye for the block's
    /// other question (negative until it is known).
    /// `level` is the bounds' level of d and `b` the node's block.
    bool calm_block(int i, int j, int d, size_t level, const TerrainLODBounds::Block& b, bool below,
                    double& nearest2) const;
    struct ErrorNeed;
    /// The need of a block's error (its half) in pixels at the focus
    /// distance, as the calm test makes it, and the focus distance times it
    /// squared.
    const ErrorNeed& error_need(uint16_t half) const;
    /// The local box of the grid's squares [i0, i1] x [j0, j1] and heights.
    void square_box(int i0, int i1, int j0, int j1, double low, double high, Vector3D& lo,
                    Vector3D& hi) const;
    /// The node's entry of the decision matrix, made on first request.
    uint8_t decision(int i, int j, int d);
    /// decision of a node of the bounds' levels, (i, j) within the grid,
    /// at place `order` of its level `level`.
    uint8_t bounded_decision(int i, int j, int d, size_t level, size_t order);
    /// Makes the entry of a node not yet decided; `word` its word, if it has
    /// one, at place `order` of the bounds' level `level`, its block found
    /// not calm (`nearest2` as calm_block left it).
    uint8_t decide(int i, int j, int d, uint32_t* word, size_t level, size_t order,
                   double nearest2);
    /// calc_decision_variable with the node's own error and centre height
    /// from the bounds (null: from the heights).
    double decision_value(int i, int j, int d, int w, const TerrainLODBounds::Own* own);
    /// At an edge midpoint of nodes of half size d: the lowest entry of the
    /// smaller nodes with a corner there (any value up to 127 once one is
    /// refined), made on first request.
    uint8_t corner_low(int x, int y, int d);
    /// corner_low of a midpoint of the bounds' levels, (x, y) within the
    /// grid, kept in the word at place `order` of level `level` (as its
    /// node's bottom midpoint, else its left one).
    uint8_t midpoint_low(int x, int y, int d, size_t level, size_t order, bool bottom);
    /// Keeps an entry found for (i, j): its bits in the node's word when it
    /// has one, else in the entries made below the bounds' levels.
    uint8_t keep_entry(uint32_t* word, uint32_t bits, int i, int j, uint8_t entry);
    /// setup_quadtree, knowing whether the whole square is in the view and,
    /// when not, the planes of the view to ask (`planes`, see
    /// box_visibility).
    /// `order` is the node's place in its level of the bounds, if it has one.
    /// Whether the node is not culled (its entry not 255).
    bool setup_quadtree(int i, int j, int d, int depth, bool inView, uint32_t planes, size_t order);
    /// What the bounds tell of the cells of the node's square: 0 none is in
    /// the view, 2 every one is, 1 not known. `planes` holds the planes of
    /// the view still to be asked; those the square lies well inside leave
    /// it, and no square or cell below need ask them (they would find it
    /// inside the same way).
    int box_visibility(int i, int j, int d, uint32_t& planes) const;
    /// box_visibility of the four squares (ci[k], cj[k]) of half size
    /// d >= kFirstSide at once, each starting from `planes`.
    void boxes_visibility(const int (&ci)[4], const int (&cj)[4], int d, uint32_t planes,
                          int (&box)[4], uint32_t (&left)[4]) const;
    bool leaf_visible(int i, int j, uint32_t planes) const;
    /// leaf_visible of any of four cells.
    bool leaves_visible(const int (&ci)[4], const int (&cj)[4], uint32_t planes) const;
    /// leaf_visible of a cell whose centre lies `dist` outside the view.
    bool leaf_reaches(int i, int j, const Vector3D& centre, double dist) const;
    /// leaf_reaches by the cell's nine points alone.
    bool samples_reach(int i, int j, const Vector3D& centre, double dist) const;
    /// GClippingVolume::distance of the view's volume, from its planes kept,
    /// asking only `planes`: the same sign, and outside the same value.
    double volume_distance(const Vector3D& p, uint32_t planes) const;
    /// get_quad_visibility of a node of d > 1 whose box tells nothing.
    bool cells_visible(int i, int j, int d, uint32_t planes) const;
    /// get_vertex without the call.
    Vector3D point(int i, int j) const;
    Vector3D point(int i, int j, float z) const;
    /// Below the depth limit: the visible nodes under (i, j, d) marked 1.
    void mark_visible_below(int i, int j, int d);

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
    int m_second = 1; // the place in m_nodes of the fan's second vertex (1 or 2)
    int m_fan_vertex_count = 0;
    RGB_Color m_wire_color;
    Vector3D m_cell_scale;
    Matrix3D m_global;
    double m_absLinear[9] = {};   // magnitudes of m_global's linear part
    double m_affineRows[12] = {}; // m_global's upper three rows
    bool m_affine = true;
    bool m_diagonal = false; // m_global's linear part has nothing off its diagonal
    float m_x0 = 0, m_y0 = 0, m_dx = 1, m_dy = 1;
    /// The grid's steps are finite: its points are m_x0 + i m_dx, m_y0 + j m_dy.
    bool m_finite_steps = false;
    Vector3D m_eye;
    double m_pixel_width = 1, m_pixel_height = 1;
    /// Both pixel sizes positive, the smaller and the larger of them.
    bool m_pixels_positive = false;
    double m_least_pixel = 1, m_most_pixel = 1;
    double m_focus_distance = 0;
    bool m_cull = false;
    /// Shared by the prepared instance and every instance drawing from it.
    std::shared_ptr<TerrainByteMatrix> m_qt;
    /// Below the bounds' levels: the entries of the decision matrix made,
    /// and per point whether it is made.
    std::unique_ptr<TerrainByteMatrix> m_d2;
    std::unique_ptr<TerrainByteMatrix> m_marks;
    /// Per level of the bounds and node in their order: the entries of the
    /// node and of its bottom and left edge midpoints, once made.
    std::vector<std::vector<uint32_t>> m_words;
    std::vector<uint32_t*> m_word_levels; // the first word of each level
    std::vector<size_t> m_level_xs;       // each level's column bits in Z order
    /// The first block and own values of each level of the bounds.
    std::vector<const TerrainLODBounds::Block*> m_block_levels;
    std::vector<const TerrainLODBounds::Own*> m_own_levels;
    std::vector<const TerrainLODBounds::Node*> m_node_levels;
    /// The bounds of node (i, j) of half size d of the bounds' levels.
    const TerrainLODBounds::Node& bounds_node(int i, int j, int d) const;
    std::vector<uint32_t*> m_touched; // the words no longer 0
    bool m_calm_possible = false;
    bool m_stopped = false; // the preparation was interrupted
    std::shared_ptr<const TerrainLODBounds> m_bounds;
    bool m_owns_qt = false;
    GRenderablePolygon m_polygon;
    /// The half-spaces of the view's volume while preparing: the normal and
    /// minus_d of each.
    struct Plane
    {
        double nx, ny, nz, minus_d;
        double distance(const Vector3D& p) const
        {
            return (nx * p.x + ny * p.y + nz * p.z) - minus_d;
        }
    };
    std::vector<Plane> m_planes;
    uint32_t m_all_planes = 0; // a bit for each plane
    /// While preparing: the grid's coordinates as the mesh makes them, i and
    /// j from 0 to size; per level of the bounds, what a node's width asks
    /// of the calm test where normals count; a cell's neighbours' steps.
    std::vector<double> m_grid_x, m_grid_y;
    std::vector<double> m_width_need;
    float m_cell_steps = 0; // as the mesh gives its steps
    /// The largest half of a block's error that is calm without its distance
    /// (-1 for none), and the needs of the halves last met.
    int m_quick_half = -1;
    struct ErrorNeed
    {
        uint16_t half;
        double need, far2;
    };
    /// This frame's calm test: whether height errors count (a positive
    /// tolerance and heights), or refine wherever there is one (no
    /// tolerance); whether a block's distance from the eye can prove it.
    bool m_heights_count = false, m_heights_refine = false, m_calm_by_distance = false;
    /// Per level of the bounds and column (row) of its nodes, the terms
    /// along x (y) of the squared distance of the node's block from the
    /// eye; empty where the map has terms off its diagonal.
    std::vector<std::vector<double>> m_block_terms_x, m_block_terms_y;
    void block_terms(size_t levels);
    static constexpr size_t kErrorNeeds = 1024;
    mutable std::vector<ErrorNeed> m_error_needs;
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
