#include "scene3d/terrain/TerrainRenderer.h"

#include "math/GClippingVolume.h"
#include "math/Projector.h"
#include "render/GRenderer.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/terrain/MeshModifierShader.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <utility>

namespace
{
const char* const kPreparing = "LOD calculation. Processed %.1lf%% of object '%s'.";
const char* const kDrawing = "LOD rendering. Drawn %.1lf%% of object '%s'.";
/// The smallest squares whose preparation reports the progress.
constexpr int kReportedHalfSize = 64;

double Decode(uint8_t byte)
{
    return byte * 2.0 / 255.0;
}

/// The largest entry that decodes to at most 1 (refined): 127 gives
/// 254 / 255, 128 gives 256 / 255.
constexpr uint8_t kLargestRefined = 127;

/// A decision value as the decision matrix keeps it.
uint8_t Quantise(double v)
{
    return static_cast<uint8_t>(std::clamp(int(v * 0.5 * 255), 0, 255));
}

// The six triples (midpoint; ends) of a node's nine samples k = 3 column +
// row: each edge midpoint against its edge, the centre against both
// diagonals.
const int kTriples[6][3] = {{1, 0, 2}, {3, 0, 6}, {4, 0, 8}, {7, 6, 8}, {5, 2, 8}, {4, 2, 6}};

void Samples(int i, int j, int d, int (&si)[9], int (&sj)[9])
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
        {
            si[3 * c + r] = i + (r - 1) * d;
            sj[3 * c + r] = j + (c - 1) * d;
        }
}

/// The largest distance of a midpoint of node (i, j, d) from the middle of
/// its ends (TerrainRenderer::get_height_error).
double HeightError(const ZMatrix& z, int i, int j, int d)
{
    int si[9], sj[9];
    Samples(i, j, d, si, sj);
    float h[9];
    for (int k = 0; k < 9; ++k)
        h[k] = z[si[k]][sj[k]];
    double e = 0;
    for (const auto& t : kTriples)
        e = std::max(e, std::fabs(double(h[t[0]]) - (double(h[t[1]]) + h[t[2]]) / 2));
    return e;
}

/// The bits of a number below 2^kSpreadBits spread to the even places.
constexpr int kSpreadBits = 12;
constexpr std::array<uint32_t, 1u << kSpreadBits> kSpread = []
{
    std::array<uint32_t, 1u << kSpreadBits> table{};
    for (uint32_t x = 0; x < table.size(); ++x)
    {
        uint32_t y = 0;
        for (int b = 0; b < kSpreadBits; ++b)
            y |= ((x >> b) & 1u) << (2 * b);
        table[x] = y;
    }
    return table;
}();

/// The low 16 bits of x spread to the even places: one look-up for the
/// levels' places of every terrain up to 2^kSpreadBits nodes a side.
inline uint32_t SpreadBits(uint32_t x)
{
    constexpr uint32_t low = (1u << kSpreadBits) - 1;
    if ((x & 0xffffu) <= low)
        return kSpread[x & low];
    return kSpread[x & low] | (kSpread[(x >> kSpreadBits) & 0xfu] << (2 * kSpreadBits));
}

/// Node (a, b) of a level in Z order: the four children of a node lie side
/// by side, in one cache line.
inline size_t ZOrder(int a, int b)
{
    return size_t(SpreadBits(uint32_t(a)) | (SpreadBits(uint32_t(b)) << 1));
}

/// The float no smaller than v.
float Up(double v)
{
    float f = float(v);
    if (double(f) < v)
        f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}

/// The upper half of the float's bits, rounded up or down.
uint16_t HalfOutwards(float v, bool up)
{
    const uint32_t bits = std::bit_cast<uint32_t>(v);
    uint16_t half = uint16_t(bits >> 16);
    // Away from zero where that is the way out, else the truncation.
    if ((bits & 0xffffu) != 0 && std::isfinite(v) && (v > 0) == up)
        ++half;
    return half;
}

/// One axis' squared distance term of SquaredDistanceToBox with a diagonal
/// map: its scale `a`, shift `t` and magnitude `abs_a`, the box [lo, hi].
inline double DiagonalTerm(double a, double t, double abs_a, double lo, double hi, double at)
{
    const double c = (lo + hi) * 0.5, h = (hi - lo) * 0.5;
    const double d = std::max(std::fabs(at - (a * c + t)) - abs_a * h, 0.0);
    return d * d;
}

/// The squared distance from p to the world box of the local box [lo, hi]
/// under the affine map whose rows are `linear` (3 x 4) and whose linear
/// part's magnitudes are `abs` (0 inside).
double SquaredDistanceToBox(const double (&linear)[12], const double (&abs)[9], const Vector3D& lo,
                            const Vector3D& hi, const Vector3D& p, bool diagonal)
{
    const Vector3D c = (lo + hi) * 0.5, h = (hi - lo) * 0.5;
    const double at[3] = {p.x, p.y, p.z};
    double sum = 0;
    if (diagonal && std::isfinite(c.x + c.y + c.z + h.x + h.y + h.z))
    {
        // The terms of the zeros off the diagonal: zeros, which change at
        // most the sign of a zero, and no distance.
        const double los[3] = {lo.x, lo.y, lo.z}, his[3] = {hi.x, hi.y, hi.z};
        for (int r = 0; r < 3; ++r)
            sum +=
                DiagonalTerm(linear[5 * r], linear[4 * r + 3], abs[4 * r], los[r], his[r], at[r]);
        return sum;
    }
    for (int r = 0; r < 3; ++r)
    {
        const double* row = linear + 4 * r;
        const double centre = row[0] * c.x + row[1] * c.y + row[2] * c.z + row[3];
        const double e = abs[3 * r] * h.x + abs[3 * r + 1] * h.y + abs[3 * r + 2] * h.z;
        const double d = std::max(std::fabs(at[r] - centre) - e, 0.0);
        sum += d * d;
    }
    return sum;
}

/// The scratch matrices this thread used last (the decisions, the
/// marks), kept with their memory for the thread's next preparation.
std::unique_ptr<TerrainByteMatrix>& SpareScratch(int k)
{
    thread_local std::unique_ptr<TerrainByteMatrix> spare[2];
    return spare[k];
}

/// What this thread's last preparation let go, kept with its memory: the
/// node words, all 0, the list of those it touched, the grid's coordinates
/// and the blocks' distance terms.
struct SpareLists
{
    std::vector<std::vector<uint32_t>> words;
    std::vector<uint32_t*> touched;
    std::vector<double> grid_x, grid_y;
    std::vector<std::vector<double>> terms_x, terms_y;
};

SpareLists& Spares()
{
    thread_local SpareLists spare;
    return spare;
}

/// The quadtree matrix this thread let go last, kept with its memory when
/// no drawing instance shared it any more.
std::shared_ptr<TerrainByteMatrix>& SpareQuadtree()
{
    thread_local std::shared_ptr<TerrainByteMatrix> spare;
    return spare;
}

std::unique_ptr<TerrainByteMatrix> TakeScratch(int k, int size, uint8_t fill)
{
    std::unique_ptr<TerrainByteMatrix>& spare = SpareScratch(k);
    if (!spare || spare->size() != size)
        return std::make_unique<TerrainByteMatrix>(size, fill);
    spare->clear();
    return std::move(spare);
}

/// Calls f(k) for each plane k of `count` asked by the mask, in order:
/// the mask's bits, then every plane past them.
template <class F>
[[gnu::always_inline]] inline void ForPlanes(uint32_t planes, size_t count, F&& f)
{
    if (count < 32)
        planes &= (1u << count) - 1;
    for (; planes != 0; planes &= planes - 1)
        f(size_t(std::countr_zero(planes)));
    for (size_t k = 32; k < count; ++k)
        f(k);
}

/// The larger step along one axis from a cell's centre `at` to its two
/// neighbours, at k - 1 and k + 1 of the grid whose points are x0 + k dx.
inline double CellStep(float x0, float dx, int k, double at)
{
    double step = 0;
    for (int n = -1; n <= 1; n += 2)
        step = std::max(step, std::fabs(double(x0 + float(k + n) * dx) - at));
    return step;
}

// A point's mark: its decision (or, at an edge midpoint, the lowest
// decision of the nodes with a corner there) is made.
constexpr uint8_t kDecided = 1;
// A node's word: its entry (bits 0 to 7), those of its bottom and left
// edge midpoints, and whether each is known.
constexpr int kBottomShift = 8, kLeftShift = 16;
constexpr uint32_t kNodeKnown = 1u << 24, kBottomKnown = 1u << 25, kLeftKnown = 1u << 26;
// Of a fan's edges (bottom, right, top, left), the children at its first and
// second corners: bottom left 0, bottom right 1, top left 2, top right 3.
constexpr int kEdgeChildren[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
// The four nodes of half the size around an edge midpoint, in the order asked.
constexpr std::pair<int, int> kAround[4] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

} // namespace

// ---- byte matrices ----------------------------------------------------------------------

TerrainByteMatrix::TerrainByteMatrix(int size, uint8_t fill) : m_size(size), m_fill(fill)
{
    int side = 1, shift = 0;
    while (side < 16 && side < size)
        side *= 2, ++shift;
    m_shift = shift;
    m_mask = side - 1;
    m_tilesPerSide = std::max(1, (size + side - 1) / side);
    m_tiles.resize(size_t(m_tilesPerSide) * size_t(m_tilesPerSide));
}

TerrainByteMatrix::~TerrainByteMatrix() = default;

uint8_t& TerrainByteMatrix::at(int i, int j)
{
    uint32_t& t = m_tiles[size_t((i >> m_shift) + (j >> m_shift) * m_tilesPerSide)];
    if (t == 0)
    {
        const size_t bytes = size_t(1) << (2 * m_shift);
        if ((m_made >> kBlockShift) == m_blocks.size())
            m_blocks.emplace_back(new uint8_t[bytes << kBlockShift]);
        t = ++m_made;
        m_made_at.push_back(uint32_t(&t - m_tiles.data()));
        std::memset(tile(t), m_fill, bytes);
    }
    return tile(t)[(i & m_mask) + ((j & m_mask) << m_shift)];
}

void TerrainByteMatrix::clear()
{
    for (uint32_t slot : m_made_at)
        m_tiles[slot] = 0;
    m_made_at.clear();
    m_made = 0;
}

// ---- bounds -----------------------------------------------------------------------------

TerrainLODBounds::TerrainLODBounds(const ZMatrix& z)
{
    const int n = int(z.get_nu()) - 1;
    if (n < 2 * kFirstSide || n != int(z.get_nv()) - 1 || (n & (n - 1)) != 0)
        return;
    m_size = n;
    // The first level from the heights: every node of its square.
    const int d0 = kFirstSide, side0 = n / (2 * d0);
    std::vector<Node> first(size_t(side0) * size_t(side0));
    std::vector<Own> own(first.size());
    // Per level: the largest error of the nodes below each node.
    std::vector<std::vector<float>> below(1, std::vector<float>(first.size()));
    for (int a = 0; a < side0; ++a)
        for (int b = 0; b < side0; ++b)
        {
            const int i = d0 + 2 * d0 * a, j = d0 + 2 * d0 * b;
            double error = 0, relief = 0;
            float low = z[i][j], high = low;
            for (int d = 1; d <= d0; d *= 2)
            {
                if (d == d0)
                    below[0][ZOrder(a, b)] = Up(error);
                for (int ci = i - d0 + d; ci < i + d0; ci += 2 * d)
                    for (int cj = j - d0 + d; cj < j + d0; cj += 2 * d)
                    {
                        error = std::max(error, HeightError(z, ci, cj, d));
                        if (d == 1)
                            for (int u = -1; u <= 1; ++u)
                                for (int v = -1; v <= 1; ++v)
                                    relief = std::max(
                                        relief, std::fabs(double(z[ci + u][cj + v]) - z[ci][cj]));
                    }
            }
            for (int u = i - d0; u <= i + d0; ++u)
                for (int v = j - d0; v <= j + d0; ++v)
                {
                    low = std::min(low, z[u][v]);
                    high = std::max(high, z[u][v]);
                }
            first[ZOrder(a, b)] = Node{Up(error), low, high, Up(relief)};
            own[ZOrder(a, b)] = Own{HeightError(z, i, j, d0), z[i][j]};
        }
    m_levels.push_back(std::move(first));
    m_own.push_back(std::move(own));
    // Each level above from its children and its own error.
    for (int d = 2 * d0; 2 * d <= n; d *= 2)
    {
        const int side = n / (2 * d);
        const std::vector<Node>& children = m_levels.back();
        std::vector<Node> level(size_t(side) * size_t(side));
        std::vector<Own> own(level.size());
        below.emplace_back(level.size());
        for (int a = 0; a < side; ++a)
            for (int b = 0; b < side; ++b)
            {
                const int i = d + 2 * d * a, j = d + 2 * d * b;
                Node node{0.0f, z[i][j], z[i][j], 0.0f};
                for (int u = 0; u < 2; ++u)
                    for (int v = 0; v < 2; ++v)
                    {
                        const Node& c = children[ZOrder(2 * a + u, 2 * b + v)];
                        node.error = std::max(node.error, c.error);
                        node.low = std::min(node.low, c.low);
                        node.high = std::max(node.high, c.high);
                        node.relief = std::max(node.relief, c.relief);
                    }
                below.back()[ZOrder(a, b)] = node.error;
                const double error = HeightError(z, i, j, d);
                node.error = std::max(node.error, Up(error));
                level[ZOrder(a, b)] = node;
                own[ZOrder(a, b)] = Own{error, z[i][j]};
            }
        m_levels.push_back(std::move(level));
        m_own.push_back(std::move(own));
    }
    // The 3 x 3 blocks of each level, across the borders as the matrices
    // wrap: the node's own error and those of the nodes below the nine.
    for (size_t k = 0; k < m_levels.size(); ++k)
    {
        const std::vector<Node>& level = m_levels[k];
        const int d = kFirstSide << k, side = n / (2 * d);
        std::vector<Block> blocks(level.size());
        for (int a = 0; a < side; ++a)
            for (int b = 0; b < side; ++b)
            {
                Node block = level[ZOrder(a, b)];
                float lower = 0;
                for (int u = -1; u <= 1; ++u)
                    for (int v = -1; v <= 1; ++v)
                    {
                        const size_t c = ZOrder((a + u + side) % side, (b + v + side) % side);
                        lower = std::max(lower, below[k][c]);
                        block.low = std::min(block.low, level[c].low);
                        block.high = std::max(block.high, level[c].high);
                        block.relief = std::max(block.relief, level[c].relief);
                    }
                block.error = std::max(lower, Up(HeightError(z, d + 2 * d * a, d + 2 * d * b, d)));
                blocks[ZOrder(a, b)] =
                    Block{HalfOutwards(block.error, true), HalfOutwards(lower, true),
                          HalfOutwards(block.low, false), HalfOutwards(block.high, true)};
            }
        m_blocks.push_back(std::move(blocks));
    }
}

namespace
{
/// The index of the bounds' level of half size d, a power of 2.
size_t BoundsLevel(int d)
{
    return size_t(std::countr_zero(unsigned(d)) -
                  std::countr_zero(unsigned(TerrainLODBounds::kFirstSide)));
}

/// The place in its level of node (i, j) of half size d (i, j not
/// negative): ZOrder(i / (2 d), j / (2 d)).
inline size_t NodeOrder(int i, int j, int d)
{
    const int shift = std::countr_zero(unsigned(d)) + 1;
    return ZOrder(int(unsigned(i) >> shift), int(unsigned(j) >> shift));
}
} // namespace

const TerrainLODBounds::Node& TerrainLODBounds::at(int i, int j, int d) const
{
    return m_levels[BoundsLevel(d)][NodeOrder(i, j, d)];
}

const TerrainLODBounds::Block& TerrainLODBounds::block(int i, int j, int d) const
{
    return m_blocks[BoundsLevel(d)][NodeOrder(i, j, d)];
}

const TerrainLODBounds::Own& TerrainLODBounds::own(int i, int j, int d) const
{
    return m_own[BoundsLevel(d)][NodeOrder(i, j, d)];
}

inline const TerrainLODBounds::Node& TerrainRenderer::bounds_node(int i, int j, int d) const
{
    return m_node_levels[BoundsLevel(d)][NodeOrder(i, j, d)];
}

TerrainRenderer::TerrainRenderer() : m_wire_color(0, 192, 0), m_polygon(3) {}

TerrainRenderer::~TerrainRenderer()
{
    free();
}

void TerrainRenderer::free()
{
    if (m_owns_qt && m_qt && m_qt.use_count() == 1)
        SpareQuadtree() = std::move(m_qt);
    m_qt.reset();
    m_owns_qt = false;
    m_d2.reset();
    m_marks.reset();
    m_bounds.reset();
    m_size = 0;
    m_mask = 0;
    m_terrain = nullptr;
    m_modifier_shader = nullptr;
}

int TerrainRenderer::get_qt(int i, int j) const
{
    return m_qt && m_size ? QT(i, j) : 0;
}

float TerrainRenderer::get_height(int i, int j) const
{
    return (*m_terrain)[i][j];
}

inline Vector3D TerrainRenderer::point(int i, int j, float z) const
{
    // The mesh's own sums (ProjectableMesh::get_x), without its virtual call.
    if (m_finite_steps)
        return Vector3D(m_x0 + float(i) * m_dx, m_y0 + float(j) * m_dy, z);
    return Vector3D(m_terrain->get_x(static_cast<unsigned short>(i)),
                    m_terrain->get_y(static_cast<unsigned short>(j)), z);
}

inline Vector3D TerrainRenderer::point(int i, int j) const
{
    return point(i, j, (*m_terrain)[i][j]);
}

Vector3D TerrainRenderer::get_vertex(int i, int j) const
{
    return point(i, j);
}

Vector3D TerrainRenderer::get_vertex(int i, int j, float z) const
{
    return point(i, j, z);
}

Vector3D TerrainRenderer::get_normal(int i, int j) const
{
    return m_terrain->Normal(static_cast<unsigned short>(i), static_cast<unsigned short>(j));
}

bool TerrainRenderer::culling_allowed(GRenderer* renderer) const
{
    Shader* shader = nullptr;
    if (renderer)
    {
        auto* evaluator = dynamic_cast<ShaderRendererEvaluator*>(renderer->getEvaluator());
        if (!evaluator)
            return true;
        shader = evaluator->get_shader();
    }
    else if (m_terrain)
        shader = m_terrain->get_shaders();
    return !(shader && (shader->displacement_shaders_exist() || shader->isTranslucent()));
}

size_t TerrainRenderer::prepare_levels()
{
    // One word a node of each level of the bounds, as they lie, all 0
    // between preparations.
    SpareLists& spare = Spares();
    m_words.swap(spare.words);
    m_touched.swap(spare.touched);
    m_grid_x.swap(spare.grid_x);
    m_grid_y.swap(spare.grid_y);
    m_block_terms_x.swap(spare.terms_x);
    m_block_terms_y.swap(spare.terms_y);
    size_t levels = 0;
    for (int d = TerrainLODBounds::kFirstSide; 2 * d <= m_size; d *= 2)
        ++levels;
    m_words.resize(levels);
    for (size_t k = 0; k < levels; ++k)
    {
        const size_t side = size_t(m_size / (2 * (TerrainLODBounds::kFirstSide << k)));
        if (m_words[k].size() != side * side)
            m_words[k].assign(side * side, 0u);
    }
    m_word_levels.resize(levels);
    m_level_xs.resize(levels);
    for (size_t k = 0; k < levels; ++k)
    {
        m_word_levels[k] = m_words[k].data();
        // A level's column bits in Z order: those of its side less one.
        m_level_xs[k] =
            SpreadBits(uint32_t(m_size / (2 * (TerrainLODBounds::kFirstSide << k)) - 1));
    }
    m_touched.clear();
    m_bounds = m_terrain->lod_bounds();
    m_block_levels.clear();
    m_own_levels.clear();
    m_node_levels.clear();
    if (m_bounds && !m_bounds->empty())
        for (size_t k = 0; k < levels; ++k)
        {
            m_block_levels.push_back(m_bounds->blocks(k));
            m_own_levels.push_back(m_bounds->owns(k));
            m_node_levels.push_back(m_bounds->nodes(k));
        }
    return levels;
}

void TerrainRenderer::init(ZMatrix* terrain, Projector* view, GRenderer* renderer)
{
    free();
    if (!terrain || !view || terrain->get_nu() < 3 || terrain->get_nu() != terrain->get_nv())
        return;
    const int size = int(terrain->get_nu()) - 1;
    if ((size & (size - 1)) != 0)
        return; // the quadtree needs 2^n + 1 points a side
    // P1: the terrain, the view and the renderer.
    m_terrain = terrain;
    m_projector = view;
    m_renderer = renderer;
    m_modifier_shader = MeshModifierShader::Of(terrain);
    m_eye = view->focusWorldPoint();
    m_pixel_width = view->getProjectorInfo().getPixelWidth();
    m_pixel_height = view->getProjectorInfo().getPixelHeight();
    m_pixels_positive = m_pixel_width > 0 && m_pixel_height > 0;
    m_least_pixel = std::min(m_pixel_width, m_pixel_height);
    m_most_pixel = std::max(m_pixel_width, m_pixel_height);
    m_focus_distance = view->getProjectorInfo().focus_distance();
    // P2: culling.
    m_cull = culling_allowed(renderer);
    // P3: progress.
    m_progress = std::make_unique<RenderingProgress>(GString(kPreparing), renderer);
    m_progress->set_object_name(GString(terrain->get_label()));
    m_progress->info(0);
    // P4: the matrices.
    m_size = size;
    m_mask = size - 1;
    m_global = terrain->make_global();
    const Vector3D scale = m_global.get_scale();
    m_cell_scale = Vector3D(scale.x * terrain->get_dx(), scale.y * terrain->get_dy(), scale.z);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m_absLinear[3 * r + c] = std::fabs(m_global.elem(r, c));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m_affineRows[4 * r + c] = m_global.elem(r, c);
    m_affine = m_global.elem(3, 0) == 0 && m_global.elem(3, 1) == 0 && m_global.elem(3, 2) == 0 &&
               m_global.elem(3, 3) == 1;
    m_diagonal = true;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m_diagonal = m_diagonal && (r == c || m_global.elem(r, c) == 0);
    m_x0 = terrain->get_x(0);
    m_y0 = terrain->get_y(0);
    m_dx = terrain->get_dx();
    m_dy = terrain->get_dy();
    m_finite_steps = std::isfinite(m_dx) && std::isfinite(m_dy);
    std::shared_ptr<TerrainByteMatrix>& spare = SpareQuadtree();
    if (spare && spare->size() == size && spare.use_count() == 1)
    {
        spare->clear();
        m_qt = std::move(spare);
    }
    else
        m_qt = std::make_shared<TerrainByteMatrix>(size, uint8_t(0));
    m_owns_qt = true;
    m_d2 = TakeScratch(0, size, uint8_t(255));
    m_marks = TakeScratch(1, size, uint8_t(0));
    const size_t levels = prepare_levels();
    m_planes.clear();
    const GClippingVolume& volume = view->clipping_volume();
    for (long k = 0; k < volume.getCount(); ++k)
    {
        const GClippingHalfSpace* h = volume.at(k);
        const Vector3D& n = h->get_normal();
        m_planes.push_back(Plane{n.x, n.y, n.z, h->get_minus_d()});
    }
    // Planes past the mask's bits are asked always.
    m_all_planes = m_planes.size() >= 32 ? ~0u : (1u << m_planes.size()) - 1;
    m_grid_x.resize(size_t(size) + 1);
    m_grid_y.resize(size_t(size) + 1);
    for (int k = 0; k <= size; ++k)
    {
        m_grid_x[size_t(k)] = m_x0 + double(float(k) * m_dx);
        m_grid_y[size_t(k)] = m_y0 + double(float(k) * m_dy);
    }
    m_width_need.assign(levels, 0.0);
    const double cell = std::max(m_cell_scale.x, m_cell_scale.y);
    if (m_normal_res != 0 && cell > 0)
        for (size_t k = 0; k < levels; ++k)
            m_width_need[k] =
                meter2pixel(2.0 * (TerrainLODBounds::kFirstSide << k) * cell) * (1 + 1e-9);
    m_cell_steps = std::fabs(terrain->get_dx()) + std::fabs(terrain->get_dy());
    // The largest half of the blocks' errors whose need is within half the
    // tolerance: the needs grow with the halves (each step rounds upwards
    // or to nearest, never down past a smaller one's).
    m_error_needs.assign(kErrorNeeds, ErrorNeed{0xFFFFu, 0.0, 0.0});
    m_heights_count = m_height_res > 0 && m_cell_scale.z > 0;
    m_heights_refine = !(m_height_res > 0) && m_cell_scale.z > 0;
    m_calm_by_distance = m_focus_distance != 0 && m_affine;
    block_terms(levels);
    m_quick_half = -1;
    if (m_height_res > 0 && m_cell_scale.z > 0)
    {
        const auto within = [&](uint32_t h)
        {
            const double e = TerrainLODBounds::Block::Float(uint16_t(h));
            return meter2pixel(e * m_cell_scale.z) * (1 + 1e-9) <= m_height_res / 2;
        };
        // Halves of positive floats, 0 to infinity, order as their floats.
        uint32_t lo = 0, hi = 0x7F80;
        if (within(0))
        {
            while (lo < hi)
            {
                const uint32_t mid = (lo + hi + 1) / 2;
                within(mid) ? lo = mid : hi = mid - 1;
            }
            m_quick_half = int(lo);
        }
    }
    // P5: the quadtree from the root, deciding the nodes it meets.
    m_calm_possible = m_bounds && !m_bounds->empty();
    m_stopped = false;
    m_node_total = SubtreeNodes(size / 2);
    m_node_done = 0;
    setup_quadtree(size / 2, size / 2, size / 2, 1);
    // P6.
    m_progress->info(1.0);
    m_progress.reset();
    SpareScratch(0) = std::move(m_d2);
    SpareScratch(1) = std::move(m_marks);
    for (uint32_t* w : m_touched)
        *w = 0;
    m_touched.clear();
    SpareLists& lists = Spares();
    lists.words.swap(m_words);
    lists.touched.swap(m_touched);
    lists.grid_x.swap(m_grid_x);
    lists.grid_y.swap(m_grid_y);
    lists.terms_x.swap(m_block_terms_x);
    lists.terms_y.swap(m_block_terms_y);
    m_block_levels.clear();
    m_own_levels.clear();
    m_node_levels.clear();
    m_bounds.reset();
    m_projector = nullptr;
    m_renderer = nullptr;
}

void TerrainRenderer::init(const TerrainRenderer& prepared)
{
    free();
    m_terrain = prepared.m_terrain;
    m_modifier_shader = prepared.m_modifier_shader;
    m_height_res = prepared.m_height_res;
    m_normal_res = prepared.m_normal_res;
    m_maximum_lod = prepared.m_maximum_lod;
    m_size = prepared.m_size;
    m_mask = prepared.m_mask;
    m_cell_scale = prepared.m_cell_scale;
    m_global = prepared.m_global;
    m_x0 = prepared.m_x0;
    m_y0 = prepared.m_y0;
    m_dx = prepared.m_dx;
    m_dy = prepared.m_dy;
    m_finite_steps = prepared.m_finite_steps;
    m_eye = prepared.m_eye;
    m_pixel_width = prepared.m_pixel_width;
    m_pixel_height = prepared.m_pixel_height;
    m_focus_distance = prepared.m_focus_distance;
    m_cull = prepared.m_cull;
    m_qt = prepared.m_qt;
    m_owns_qt = false;
}

double TerrainRenderer::get_height_error(int i, int j, int d) const
{
    return HeightError(*m_terrain, i, j, d);
}

double TerrainRenderer::get_normal_error(int i, int j, int d) const
{
    int si[9], sj[9];
    Samples(i, j, d, si, sj);
    Vector3D n[9];
    for (int k = 0; k < 9; ++k)
        n[k] = get_normal(si[k], sj[k]);
    double e = 0;
    for (const auto& t : kTriples)
        e = std::max(e, (n[t[0]] - (n[t[1]] + n[t[2]]).normalized()).length());
    return e;
}

bool TerrainRenderer::leaf_visible(int i, int j, uint32_t planes) const
{
    const Vector3D centre = point(i, j);
    const double dist = volume_distance(centre, planes);
    return dist >= 0 || leaf_reaches(i, j, centre, dist);
}

#if defined(__SSE2__)
bool TerrainRenderer::leaves_visible(const int (&ci)[4], const int (&cj)[4], uint32_t planes) const
{
    // leaf_visible of four cells: their distances from the planes asked
    // two a register, each the same sums in the same order, and outside
    // the largest of the negative ones as volume_distance keeps it.
    Vector3D centre[4];
    alignas(16) double x[4], y[4], z[4];
    for (int k = 0; k < 4; ++k)
    {
        centre[k] = point(ci[k], cj[k]);
        x[k] = centre[k].x, y[k] = centre[k].y, z[k] = centre[k].z;
    }
    const __m128d zero = _mm_setzero_pd();
    __m128d best[2], outside[2], unordered[2];
    for (int p = 0; p < 2; ++p)
    {
        best[p] = _mm_set1_pd(-std::numeric_limits<double>::infinity());
        outside[p] = unordered[p] = zero;
    }
    ForPlanes(
        planes, m_planes.size(), [&](size_t k) __attribute__((always_inline)) {
            const Plane& h = m_planes[k];
            const __m128d nx = _mm_set1_pd(h.nx), ny = _mm_set1_pd(h.ny), nz = _mm_set1_pd(h.nz);
            const __m128d md = _mm_set1_pd(h.minus_d);
            for (int p = 0; p < 2; ++p)
            {
                const __m128d s =
                    _mm_sub_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(nx, _mm_load_pd(x + 2 * p)),
                                                     _mm_mul_pd(ny, _mm_load_pd(y + 2 * p))),
                                          _mm_mul_pd(nz, _mm_load_pd(z + 2 * p))),
                               md);
                const __m128d below = _mm_cmplt_pd(s, zero);
                best[p] = _mm_or_pd(_mm_and_pd(below, _mm_max_pd(best[p], s)),
                                    _mm_andnot_pd(below, best[p]));
                outside[p] = _mm_or_pd(outside[p], below);
                unordered[p] = _mm_or_pd(unordered[p], _mm_cmpunord_pd(s, s));
            }
        });
    alignas(16) double dist[4];
    _mm_store_pd(dist, best[0]);
    _mm_store_pd(dist + 2, best[1]);
    const int out = _mm_movemask_pd(outside[0]) | (_mm_movemask_pd(outside[1]) << 2);
    const int odd = _mm_movemask_pd(unordered[0]) | (_mm_movemask_pd(unordered[1]) << 2);
    if ((out | odd) != 15)
        return true; // one centre is in the view
    // The cells lie two columns and two rows of one smallest node of the
    // bounds: their steps to their neighbours are two along each axis, and
    // their relief is that node's.
    const bool steps = m_finite_steps && m_calm_possible;
    double sx[2] = {}, sy[2] = {}, sz = 0;
    if (steps)
    {
        for (int a = 0; a < 2; ++a)
        {
            sx[a] = CellStep(m_x0, m_dx, ci[a], centre[a].x);
            sy[a] = CellStep(m_y0, m_dy, cj[2 * a], centre[2 * a].y);
        }
        sz = bounds_node(ci[0], cj[0], TerrainLODBounds::kFirstSide).relief;
    }
    for (int k = 0; k < 4; ++k)
    {
        // A distance that is no number goes the plain way.
        if ((odd >> k) & 1)
        {
            if (leaf_visible(ci[k], cj[k], planes))
                return true;
            continue;
        }
        const double x = sx[k & 1], y = sy[k >> 1];
        if (steps && x * x + y * y + sz * sz < dist[k] * dist[k])
            continue;
        if (samples_reach(ci[k], cj[k], centre[k], dist[k]))
            return true;
    }
    return false;
}
#endif

bool TerrainRenderer::leaf_reaches(int i, int j, const Vector3D& centre, double dist) const
{
    if (m_finite_steps && m_calm_possible)
    {
        // The steps to the neighbours at most: the grid's, and the relief
        // of the cells around.
        const double sx = CellStep(m_x0, m_dx, i, centre.x);
        const double sy = CellStep(m_y0, m_dy, j, centre.y);
        const double sz = bounds_node(i, j, TerrainLODBounds::kFirstSide).relief;
        if (sx * sx + sy * sy + sz * sz < dist * dist)
            return false;
    }
    return samples_reach(i, j, centre, dist);
}

bool TerrainRenderer::samples_reach(int i, int j, const Vector3D& centre, double dist) const
{
    int si[9], sj[9];
    Samples(i, j, 1, si, sj);
    double r2 = 0;
    for (int k = 0; k < 9; ++k)
        r2 = std::max(r2, (point(si[k], sj[k]) - centre).sqlength());
    return r2 >= dist * dist;
}

double TerrainRenderer::volume_distance(const Vector3D& p, uint32_t planes) const
{
    // GClippingVolume::distance over the planes kept. The planes left out
    // hold the point well inside: they change neither the sign nor, outside
    // another plane, the value.
    if (m_planes.empty())
        return double(std::numeric_limits<float>::max());
    bool outside = false, first = true;
    double best = 0.0;
    ForPlanes(
        planes, m_planes.size(), [&](size_t k) __attribute__((always_inline)) {
            const double s = m_planes[k].distance(p);
            if (s < 0.0)
            {
                if (!outside || s > best)
                    best = s;
                outside = true;
            }
            else if (!outside && (first || s < best))
                best = s;
            first = false;
        });
    return best;
}

int TerrainRenderer::box_visibility(int i, int j, int d, uint32_t& planes) const
{
    if (d < TerrainLODBounds::kFirstSide || !m_bounds || m_bounds->empty())
        return 1;
    if (m_planes.empty())
        return 2;
    const TerrainLODBounds::Node& b = bounds_node(i, j, d);
    Vector3D lo, hi;
    square_box(i - d, i + d, j - d, j + d, b.low, b.high, lo, hi);
    // The sphere of a cell's centre through its neighbours, at most.
    const double radius = (m_cell_steps + b.relief) * 1.0001 + 1e-6;
    bool inside = true, outside = false, unsure = false;
    // The planes the box is well inside are not asked, as its parent was.
    ForPlanes(
        planes, m_planes.size(), [&](size_t k) __attribute__((always_inline)) {
            const Plane& h = m_planes[k];
            // The box's corners nearest to and farthest into the half-space.
            const Vector3D near(h.nx >= 0 ? lo.x : hi.x, h.ny >= 0 ? lo.y : hi.y,
                                h.nz >= 0 ? lo.z : hi.z);
            const Vector3D far(h.nx >= 0 ? hi.x : lo.x, h.ny >= 0 ? hi.y : lo.y,
                               h.nz >= 0 ? hi.z : lo.z);
            const double smin = h.distance(near), smax = h.distance(far);
            const double eps = 1e-9 * (1 + std::fabs(smin) + std::fabs(smax));
            if (smin < eps)
                inside = false;
            if (smax < -eps)
                outside = true;
            // Cells beyond this plane: near it they may be seen.
            if (!(smin >= eps || smax < -(radius + eps)))
                unsure = true;
            // Well inside, by a margin no rounding below can undo, every box
            // and point below is inside too.
            if (k < 32 && smin >= 2 * eps)
                planes &= ~(1u << k);
        });
    if (inside)
        return 2;
    return outside && !unsure ? 0 : 1;
}

#if defined(__SSE2__)
void TerrainRenderer::boxes_visibility(const int (&ci)[4], const int (&cj)[4], int d,
                                       uint32_t planes, int (&box)[4], uint32_t (&left)[4]) const
{
    // box_visibility's sums and tests for four boxes, two a register: the
    // same operations in the same order on each.
    alignas(16) double lo[3][4], hi[3][4], radius[4];
    for (int k = 0; k < 4; ++k)
    {
        const TerrainLODBounds::Node& b = bounds_node(ci[k], cj[k], d);
        Vector3D l, u;
        square_box(ci[k] - d, ci[k] + d, cj[k] - d, cj[k] + d, b.low, b.high, l, u);
        lo[0][k] = l.x, lo[1][k] = l.y, lo[2][k] = l.z;
        hi[0][k] = u.x, hi[1][k] = u.y, hi[2][k] = u.z;
        radius[k] = (m_cell_steps + b.relief) * 1.0001 + 1e-6;
        left[k] = planes;
    }
    const __m128d one = _mm_set1_pd(1.0), tiny = _mm_set1_pd(1e-9), two = _mm_set1_pd(2.0);
    const __m128d sign = _mm_set1_pd(-0.0), all = _mm_cmpeq_pd(one, one);
    __m128d inside[2], outside[2], unsure[2];
    for (int p = 0; p < 2; ++p)
    {
        inside[p] = all;
        outside[p] = unsure[p] = _mm_setzero_pd();
    }
    // The planes the boxes are well inside are not asked, as their parent was.
    ForPlanes(
        planes, m_planes.size(), [&](size_t k) __attribute__((always_inline)) {
            const Plane& h = m_planes[k];
            const __m128d nx = _mm_set1_pd(h.nx), ny = _mm_set1_pd(h.ny), nz = _mm_set1_pd(h.nz);
            const __m128d md = _mm_set1_pd(h.minus_d);
            // The boxes' corners nearest to and farthest into the half-space.
            const double(&nearx)[4] = h.nx >= 0 ? lo[0] : hi[0],
                  (&farx)[4] = h.nx >= 0 ? hi[0] : lo[0];
            const double(&neary)[4] = h.ny >= 0 ? lo[1] : hi[1],
                  (&fary)[4] = h.ny >= 0 ? hi[1] : lo[1];
            const double(&nearz)[4] = h.nz >= 0 ? lo[2] : hi[2],
                  (&farz)[4] = h.nz >= 0 ? hi[2] : lo[2];
            for (int p = 0; p < 2; ++p)
            {
                const auto dot = [&](const double(&x)[4], const double(&y)[4], const double(&z)[4])
                {
                    const __m128d s = _mm_add_pd(_mm_add_pd(_mm_mul_pd(nx, _mm_load_pd(x + 2 * p)),
                                                            _mm_mul_pd(ny, _mm_load_pd(y + 2 * p))),
                                                 _mm_mul_pd(nz, _mm_load_pd(z + 2 * p)));
                    return _mm_sub_pd(s, md);
                };
                const __m128d smin = dot(nearx, neary, nearz), smax = dot(farx, fary, farz);
                const __m128d eps =
                    _mm_mul_pd(tiny, _mm_add_pd(_mm_add_pd(one, _mm_andnot_pd(sign, smin)),
                                                _mm_andnot_pd(sign, smax)));
                inside[p] = _mm_andnot_pd(_mm_cmplt_pd(smin, eps), inside[p]);
                outside[p] = _mm_or_pd(outside[p], _mm_cmplt_pd(smax, _mm_xor_pd(eps, sign)));
                const __m128d r = _mm_load_pd(radius + 2 * p);
                const __m128d sure =
                    _mm_or_pd(_mm_cmpge_pd(smin, eps),
                              _mm_cmplt_pd(smax, _mm_xor_pd(_mm_add_pd(r, eps), sign)));
                unsure[p] = _mm_or_pd(unsure[p], _mm_andnot_pd(sure, all));
                // Well inside, by a margin no rounding below can undo.
                if (k < 32)
                {
                    const int well = _mm_movemask_pd(_mm_cmpge_pd(smin, _mm_mul_pd(two, eps)));
                    for (int l = 0; l < 2; ++l)
                        if (well & (1 << l))
                            left[2 * p + l] &= ~(1u << k);
                }
            }
        });
    for (int p = 0; p < 2; ++p)
    {
        const int in = _mm_movemask_pd(inside[p]), out = _mm_movemask_pd(outside[p]);
        const int doubt = _mm_movemask_pd(unsure[p]);
        for (int l = 0; l < 2; ++l)
            box[2 * p + l] = (in >> l) & 1 ? 2 : ((out >> l) & 1) && !((doubt >> l) & 1) ? 0 : 1;
    }
}
#endif

bool TerrainRenderer::get_quad_visibility(int i, int j, int d) const
{
    if (d == 1)
        return leaf_visible(i, j, m_all_planes);
    uint32_t planes = m_all_planes;
    const int box = box_visibility(i, j, d, planes);
    if (box != 1)
        return box == 2;
    return cells_visible(i, j, d, planes);
}

bool TerrainRenderer::cells_visible(int i, int j, int d, uint32_t planes) const
{
    const int h = d / 2;
    const int ci[4] = {i - h, i + h, i - h, i + h}, cj[4] = {j - h, j - h, j + h, j + h};
    // The cells' heights, with their neighbours', on their way together
    // below the bounds' smallest nodes.
    if (d == TerrainLODBounds::kFirstSide)
        for (int r = i - d; r <= i + d; ++r)
            __builtin_prefetch((*m_terrain)[r] + j - d),
                __builtin_prefetch((*m_terrain)[r] + j + d);
    if (h == 1)
#if defined(__SSE2__)
        return leaves_visible(ci, cj, planes);
#else
        return leaf_visible(ci[0], cj[0], planes) || leaf_visible(ci[1], cj[1], planes) ||
               leaf_visible(ci[2], cj[2], planes) || leaf_visible(ci[3], cj[3], planes);
#endif
    // Their bounds on their way together.
    if (h >= TerrainLODBounds::kFirstSide && m_calm_possible)
        for (int k = 0; k < 4; ++k)
            __builtin_prefetch(&bounds_node(ci[k], cj[k], h));
    // A child wholly in the view answers before any search below.
    int box[4];
    uint32_t left[4];
#if defined(__SSE2__)
    if (h >= TerrainLODBounds::kFirstSide && m_calm_possible && !m_planes.empty())
    {
        boxes_visibility(ci, cj, h, planes, box, left);
        for (int k = 0; k < 4; ++k)
            if (box[k] == 2)
                return true;
    }
    else
#endif
        for (int k = 0; k < 4; ++k)
            if ((box[k] = box_visibility(ci[k], cj[k], h, left[k] = planes)) == 2)
                return true;
    for (int k = 0; k < 4; ++k)
        if (box[k] == 1 && cells_visible(ci[k], cj[k], h, left[k]))
            return true;
    return false;
}

double TerrainRenderer::calc_decision_variable(int i, int j, int d, int w)
{
    const bool kept = d >= TerrainLODBounds::kFirstSide && m_calm_possible;
    return decision_value(i, j, d, w, kept ? &m_bounds->own(i, j, d) : nullptr);
}

inline double TerrainRenderer::decision_value(int i, int j, int d, int w,
                                              const TerrainLODBounds::Own* own)
{
    // The error first: its nine heights, the centre's among them, are read
    // together; the bounds keep both for their levels' nodes.
    const double error = own ? own->error : get_height_error(i, j, d);
    double p = 1;
    if (m_focus_distance != 0)
    {
        const Vector3D P = m_global * (own ? point(i, j, own->height) : point(i, j));
        const double e = (m_eye - P).length();
        if (e > m_focus_distance)
            p = m_focus_distance / e;
    }
    const double E = meter2pixel(error * m_cell_scale.z * p);
    const double r = m_height_res;
    double g = E <= r ? 2 - (E - r / 2) / (r / 2) : 1 - (E - r) / r;
    g = std::clamp(g, 0.0, 2.0);
    if (!(r > 0))
        g = E > 0 ? 0.0 : 2.0;
    const double M = meter2pixel(w * std::max(m_cell_scale.x, m_cell_scale.y) * p);
    if (m_normal_res == 0 || g <= 0 || M <= 0.5)
        return g;
    double o = M <= 1 ? 2 - 2 * (M - 0.5) : 2 - M;
    o = std::clamp(o, 0.0, 2.0);
    if (o >= g)
        return g;
    // Cells with detail patches are refined down to single cells, where
    // the patches take over.
    if (d == 1 && m_modifier_shader &&
        (m_modifier_shader->get_fmatrix(i - 1, j - 1) || m_modifier_shader->get_fmatrix(i - 1, j) ||
         m_modifier_shader->get_fmatrix(i, j - 1) || m_modifier_shader->get_fmatrix(i, j)))
        return o;
    return get_normal_error(i, j, d) > m_normal_res ? o : g;
}

inline void TerrainRenderer::square_box(int i0, int i1, int j0, int j1, double low, double high,
                                        Vector3D& lo, Vector3D& hi) const
{
    // The grid's coordinates as the mesh makes them, a little wider.
    const double x0 = m_grid_x[size_t(i0)], x1 = m_grid_x[size_t(i1)];
    const double y0 = m_grid_y[size_t(j0)], y1 = m_grid_y[size_t(j1)];
    const double slack =
        1e-5 * (std::fabs(m_x0) + std::fabs(m_y0) + std::fabs(x1 - x0) + std::fabs(y1 - y0)) + 1e-9;
    lo = Vector3D(std::min(x0, x1) - slack, std::min(y0, y1) - slack, low);
    hi = Vector3D(std::max(x0, x1) + slack, std::max(y0, y1) + slack, high);
}

[[gnu::always_inline]] inline bool TerrainRenderer::calm_block(int i, int j, int d, size_t level,
                                                               const TerrainLODBounds::Block& b,
                                                               bool below, double& nearest2) const
{
    // Decision value 2 needs a projected height error of at most half the
    // tolerance at every node and, where normals count, nodes of at most
    // half a pixel: in pixels at the focus distance `need`, at most `limit`
    // once scaled by the nodes' focus factor p.
    const uint16_t half = below ? b.below : b.error;
    const double r = m_height_res;
    const double limit[2] = {r / 2, 0.5};
    const double need1 = m_width_need[level];
    // The focus distance times each need, squared: kept with the half.
    double need0 = 0, far0sq = 0;
    if (m_heights_count)
    {
        // need[0] grows with the half: at most the frame's quickest one it
        // is within the limit, as computing it would show.
        if (half <= m_quick_half && need1 <= limit[1])
            return true; // p is at most 1
        const ErrorNeed& height = error_need(half);
        need0 = height.need;
        far0sq = height.far2;
    }
    else if (m_heights_refine && TerrainLODBounds::Block::Float(half) > 0)
        return false;
    else
        far0sq = (m_focus_distance * 0.0) * (m_focus_distance * 0.0);
    if (need0 <= limit[0] && need1 <= limit[1])
        return true; // p is at most 1
    if (!m_calm_by_distance)
        return false;
    // p is at most focus / nearest, the nearest point of the block's box;
    // the whole grid along an axis where the block wraps. The block's two
    // questions share the box.
    if (nearest2 < 0)
    {
        const double low = TerrainLODBounds::Block::Float(b.low);
        const double high = TerrainLODBounds::Block::Float(b.high);
        // The box's terms along the grid, kept for the frame per level and
        // column or row, each with the slack of a block that does not wrap
        // (the slack covers the grid's rounding along its own axis).
        if (!m_block_terms_x.empty() && std::isfinite(low + high))
        {
            const int shift = std::countr_zero(unsigned(d)) + 1;
            const double tz = DiagonalTerm(m_affineRows[10], m_affineRows[11], m_absLinear[8], low,
                                           high, m_eye.z);
            nearest2 = (m_block_terms_x[level][size_t(unsigned(i) >> shift)] +
                        m_block_terms_y[level][size_t(unsigned(j) >> shift)] + tz) *
                       (1 - 2e-9);
        }
        else
        {
            int i0 = i - 3 * d, i1 = i + 3 * d, j0 = j - 3 * d, j1 = j + 3 * d;
            if (i0 < 0 || i1 > m_size)
                i0 = 0, i1 = m_size;
            if (j0 < 0 || j1 > m_size)
                j0 = 0, j1 = m_size;
            Vector3D lo, hi;
            square_box(i0, i1, j0, j1, low, high, lo, hi);
            nearest2 = SquaredDistanceToBox(m_affineRows, m_absLinear, lo, hi, m_eye, m_diagonal) *
                       (1 - 2e-9);
        }
    }
    if (!(need0 <= limit[0]) && !(nearest2 * limit[0] * limit[0] >= far0sq))
        return false;
    const double far1 = m_focus_distance * need1;
    return need1 <= limit[1] || nearest2 * limit[1] * limit[1] >= far1 * far1;
}

void TerrainRenderer::block_terms(size_t levels)
{
    m_block_terms_x.resize(levels);
    m_block_terms_y.resize(levels);
    bool finite = m_diagonal && m_calm_by_distance;
    for (size_t k = 0; k < levels && finite; ++k)
    {
        // A block's box along each axis as calm_block makes it: the whole
        // grid where the block wraps.
        const int d = TerrainLODBounds::kFirstSide << k, side = m_size / (2 * d);
        std::vector<double>* terms[2] = {&m_block_terms_x[k], &m_block_terms_y[k]};
        for (int r = 0; r < 2; ++r)
        {
            terms[r]->resize(size_t(side));
            for (int a = 0; a < side; ++a)
            {
                int i0 = 2 * d * a + d - 3 * d, i1 = 2 * d * a + d + 3 * d;
                if (i0 < 0 || i1 > m_size)
                    i0 = 0, i1 = m_size;
                Vector3D lo, hi;
                square_box(i0, i1, i0, i1, 0, 0, lo, hi);
                const double l = r == 0 ? lo.x : lo.y, h = r == 0 ? hi.x : hi.y;
                finite = finite && std::isfinite(l + h);
                (*terms[r])[size_t(a)] =
                    DiagonalTerm(m_affineRows[5 * r], m_affineRows[4 * r + 3], m_absLinear[4 * r],
                                 l, h, r == 0 ? m_eye.x : m_eye.y);
            }
        }
    }
    if (!finite)
        m_block_terms_x.clear(), m_block_terms_y.clear();
}

inline const TerrainRenderer::ErrorNeed& TerrainRenderer::error_need(uint16_t half) const
{
    // A few halves recur over the frame: their needs are kept.
    ErrorNeed& kept = m_error_needs[half & (kErrorNeeds - 1)];
    if (kept.half == half)
        return kept;
    const double error = TerrainLODBounds::Block::Float(half);
    const double need = meter2pixel(error * m_cell_scale.z) * (1 + 1e-9);
    const double far = m_focus_distance * need;
    kept = ErrorNeed{half, need, far * far};
    return kept;
}

uint8_t TerrainRenderer::decision(int i, int j, int d)
{
    i &= m_mask;
    j &= m_mask;
    // Nodes of the bounds' levels keep their entry in their word, smaller
    // ones in the matrices.
    if (d >= TerrainLODBounds::kFirstSide && m_calm_possible)
        return bounded_decision(i, j, d, BoundsLevel(d), NodeOrder(i, j, d));
    if (m_marks->get(i, j) & kDecided)
        return m_d2->get(i, j);
    return decide(i, j, d, nullptr, 0, 0, -1);
}

// In line where asked: most nodes asked are known or calm, and no call is made for them.
[[gnu::always_inline]] inline uint8_t TerrainRenderer::bounded_decision(int i, int j, int d,
                                                                        size_t level, size_t order)
{
    uint32_t& w = m_word_levels[level][order];
    if (w & kNodeKnown)
        return uint8_t(w);
    if (w == 0)
        m_touched.push_back(&w);
    // The smaller nodes a decision here depends on lie in the 3 x 3 block
    // of this level's squares around it: calm, every one keeps 255.
    double nearest2 = -1;
    if (m_focus_distance >= 0 &&
        calm_block(i, j, d, level, m_block_levels[level][order], false, nearest2))
    {
        w |= kNodeKnown | 255u;
        return 255;
    }
    return decide(i, j, d, &w, level, order, nearest2);
}

uint8_t TerrainRenderer::decide(int i, int j, int d, uint32_t* word, size_t level, size_t order,
                                double nearest2)
{
    const TerrainLODBounds::Block* block =
        word && m_focus_distance >= 0 ? &m_block_levels[level][order] : nullptr;
    // Refined on its own, it is refined whatever the nodes below.
    const double v = decision_value(i, j, d, 2 * d, word ? &m_own_levels[level][order] : nullptr);
    uint8_t q = Quantise(v);
    uint8_t low = 255;
    // Calm below, the nodes lowering its edge midpoints all keep 255.
    if (q > 0 && d >= 2 && !(block && calm_block(i, j, d, level, *block, true, nearest2)))
    {
        // Of the bounds' levels, the midpoints' words are the node's own
        // (bottom and left) and those of its neighbours above and to the
        // right, one step along Z order (wrapping as the level's side does).
        const size_t xs = word ? m_level_xs[level] : 0, ys = xs << 1;
        const size_t above = (((order | ~ys) + 2) & ys) | (order & xs);
        const size_t right = (((order | ~xs) + 1) & xs) | (order & ys);
        for (int e = 0; e < 4; ++e)
        {
            const int x = e < 2 ? i : e == 2 ? i - d : i + d;
            const int y = e == 0 ? j - d : e == 1 ? j + d : j;
            const size_t at = e == 1 ? above : e == 3 ? right : order;
            const uint8_t entry = word ? midpoint_low(x & m_mask, y & m_mask, d, level, at, e < 2)
                                       : corner_low(x, y, d);
            low = std::min(low, entry);
            // A neighbour below is refined: so is this node.
            if (low <= kLargestRefined)
            {
                q = 0;
                break;
            }
        }
    }
    // Decode(low) is below 2 for every entry but 255.
    if (q > 0 && low < 255)
        q = Quantise(v * (Decode(low) - 1));
    return keep_entry(word, kNodeKnown | q, i, j, q);
}

uint8_t TerrainRenderer::corner_low(int x, int y, int d)
{
    x &= m_mask;
    y &= m_mask;
    // Of the bounds' levels, the bottom midpoint of the node above the
    // point or the left one of the node to its right keeps it in its word.
    if (d >= TerrainLODBounds::kFirstSide && m_calm_possible)
    {
        const bool bottom = (x & (2 * d - 1)) == d;
        return midpoint_low(
            x, y, d, BoundsLevel(d),
            bottom ? NodeOrder(x, (y + d) & m_mask, d) : NodeOrder((x + d) & m_mask, y, d), bottom);
    }
    if (m_marks->get(x, y) & kDecided)
        return m_d2->get(x, y);
    // The four nodes of half size d / 2 around the point: no smaller node
    // there is lower, since a node's entry is never above that of its child
    // at any of its corners (the child's corners hold two of the node's
    // edge midpoints). Once one is refined the exact lowest value no longer
    // matters.
    const int h = d / 2;
    uint8_t low = 255;
    for (const auto& [a, b] : kAround)
        if ((low = std::min(low, decision(x + a * h, y + b * h, h))) <= kLargestRefined)
            break;
    return keep_entry(nullptr, 0, x, y, low);
}

uint8_t TerrainRenderer::midpoint_low(int x, int y, int d, size_t level, size_t order, bool bottom)
{
    uint32_t* const word = &m_word_levels[level][order];
    if (*word == 0)
        m_touched.push_back(word);
    const uint32_t known = bottom ? kBottomKnown : kLeftKnown;
    const int shift = bottom ? kBottomShift : kLeftShift;
    if (*word & known)
        return uint8_t(*word >> shift);
    const int h = d / 2;
    uint8_t low = 255;
    if (h >= TerrainLODBounds::kFirstSide)
    {
        // Their blocks' bounds and words on their way together.
        const size_t below = level - 1;
        // They are children of the node whose word holds the point and of
        // its neighbour below or to the left, whose place in Z order is one
        // step back along that axis (wrapping as the level's side does).
        const size_t xs = m_level_xs[level], ys = xs << 1;
        const size_t z = order;
        const size_t back =
            bottom ? (((z & ys) - 2) & ys) | (z & xs) : (((z & xs) - 1) & xs) | (z & ys);
        const size_t place[4] = {bottom ? 4 * back + 2 : 4 * back + 1,
                                 bottom ? 4 * back + 3 : 4 * z, bottom ? 4 * z : 4 * back + 3,
                                 bottom ? 4 * z + 1 : 4 * z + 2};
        for (int k = 0; k < 4; ++k)
        {
            __builtin_prefetch(&m_block_levels[below][place[k]]);
            __builtin_prefetch(&m_word_levels[below][place[k]]);
        }
        for (int k = 0; k < 4; ++k)
        {
            // A node decided before answers without the call.
            const uint32_t w = m_word_levels[below][place[k]];
            const uint8_t entry =
                w & kNodeKnown
                    ? uint8_t(w)
                    : bounded_decision((x + kAround[k].first * h) & m_mask,
                                       (y + kAround[k].second * h) & m_mask, h, below, place[k]);
            if ((low = std::min(low, entry)) <= kLargestRefined)
                break;
        }
    }
    else
        for (const auto& [a, b] : kAround)
            if ((low = std::min(low, decision(x + a * h, y + b * h, h))) <= kLargestRefined)
                break;
    *word |= known | (uint32_t(low) << shift);
    return low;
}

uint8_t TerrainRenderer::keep_entry(uint32_t* word, uint32_t bits, int i, int j, uint8_t entry)
{
    if (word)
        *word |= bits;
    else
    {
        m_marks->set(i, j, kDecided);
        if (entry != 255)
            m_d2->set(i, j, entry);
    }
    return entry;
}

double TerrainRenderer::get_decision_variable(int i, int j, int d)
{
    return Decode(decision(i, j, d));
}

void TerrainRenderer::setup_quadtree(int i, int j, int d, int depth)
{
    const bool bounded = d >= TerrainLODBounds::kFirstSide && m_calm_possible;
    setup_quadtree(i, j, d, depth, !m_cull, m_all_planes, bounded ? NodeOrder(i, j, d) : 0);
}

bool TerrainRenderer::setup_quadtree(int i, int j, int d, int depth, bool inView, uint32_t planes,
                                     size_t order)
{
    // Larger squares report the progress; once interrupted, nothing more
    // is split.
    if (d >= kReportedHalfSize && m_progress && !m_stopped &&
        !m_progress->info(0.95 * double(m_node_done) / double(m_node_total)))
        m_stopped = true;
    bool unsure = false;
    if (!inView)
    {
        // Every cell below is in the view when the whole square is.
        const int box = box_visibility(i, j, d, planes);
        if (box == 0)
        {
            set_QT(i, j, 255);
            m_node_done += SubtreeNodes(d);
            return false;
        }
        inView = box == 2;
        unsure = box == 1;
    }
    // Of the bounds' levels, the node's place is known.
    const bool bounded = d >= TerrainLODBounds::kFirstSide && m_calm_possible;
    const double v =
        bounded ? Decode(bounded_decision(i & m_mask, j & m_mask, d, BoundsLevel(d), order))
                : get_decision_variable(i, j, d);
    const bool split = v < 1 && d > 1 && depth < m_maximum_lod && !m_stopped;
    // A node split below learns it from its children.
    if (unsure && !split && !(d == 1 ? leaf_visible(i, j, planes) : cells_visible(i, j, d, planes)))
    {
        set_QT(i, j, 255);
        m_node_done += SubtreeNodes(d);
        return false;
    }
    if (!split)
        m_node_done += SubtreeNodes(d);
    if (v >= 1)
    {
        // The node and all below it stay 0 (the root is always drawn).
        if (depth == 1)
            set_QT(i, j, 1);
        return true;
    }
    if (split)
    {
        const int h = d / 2;
        const std::pair<int, int> children[4] = {
            {i - h, j - h}, {i + h, j - h}, {i - h, j + h}, {i + h, j + h}};
        // The children's bounds and words on their way together.
        // Their places in Z order follow from the node's.
        const bool below = h >= TerrainLODBounds::kFirstSide && m_calm_possible;
        if (below)
            for (size_t k = 0; k < 4; ++k)
            {
                const size_t level = BoundsLevel(h);
                __builtin_prefetch(&m_node_levels[level][4 * order + k]);
                __builtin_prefetch(&m_word_levels[level][4 * order + k]);
            }
        bool seen = false;
        for (size_t k = 0; k < 4; ++k)
        {
            const auto& [ci, cj] = children[k];
            const bool child =
                setup_quadtree(ci, cj, h, depth + 1, inView, planes, below ? 4 * order + k : 0);
            seen = seen || child;
        }
        if (unsure && !seen)
        {
            // No cell is in the view: the children stay unmarked.
            for (const auto& [ci, cj] : children)
                set_QT(ci, cj, 0);
            set_QT(i, j, 255);
            return false;
        }
    }
    else if (d > 1 && m_cull)
        mark_visible_below(i, j, d);
    set_QT(i, j, static_cast<uint8_t>((1 - v) * 253 + 1));
    return true;
}

void TerrainRenderer::mark_visible_below(int i, int j, int d)
{
    // Below the depth limit the nodes keep their visibility marks.
    const int h = d / 2;
    for (const auto& [ci, cj] :
         {std::pair{i - h, j - h}, {i + h, j - h}, {i - h, j + h}, {i + h, j + h}})
        if (get_quad_visibility(ci, cj, h))
        {
            set_QT(ci, cj, 1);
            if (h > 1)
                mark_visible_below(ci, cj, h);
        }
}

int TerrainRenderer::render(GRenderer* renderer, bool wireframe)
{
    if (!m_terrain || m_size == 0 || !m_qt || !renderer)
        return 0;
    // D1.
    m_renderer = renderer;
    m_projector = renderer;
    m_wireframe = wireframe;
    m_cull = culling_allowed(renderer);
    // D2.
    if (!wireframe)
    {
        m_progress = std::make_unique<RenderingProgress>(GString(kDrawing), renderer);
        m_progress->set_object_name(GString(m_terrain->get_label()));
        m_progress->info(0);
    }
    // D3.
    m_vertex_count = m_triangle_count = m_fan_count = 0;
    m_node_count = m_fan_vertex_count = 0;
    long long total = 0;
    for (long long n = (long long)(m_size)*m_size / 4; n >= 1; n /= 4)
        total += n;
    m_node_total = int(std::min<long long>(total, 0x7fffffff));
    m_node_done = 0;
    make_fans(m_size / 2, m_size / 2, m_size / 2, 0);
    // D4.
    if (m_progress)
        m_progress->info(1.0);
    m_progress.reset();
    m_renderer = nullptr;
    m_projector = nullptr;
    return m_triangle_count;
}

namespace
{
/// Per power of 2, 2^k: the nodes of a subtree of that half size, d^2 +
/// d^2 / 4 + ... + 1, at most the largest int.
constexpr std::array<int, 32> kSubtreeNodes = []
{
    std::array<int, 32> nodes{};
    for (int k = 0; k < 32; ++k)
    {
        long long n = 0;
        for (long long m = (1ll << k) * (1ll << k); m >= 1; m /= 4)
            n += m;
        nodes[size_t(k)] = int(std::min<long long>(n, 0x7fffffff));
    }
    return nodes;
}();
} // namespace

inline int TerrainRenderer::SubtreeNodes(int d)
{
    if (d > 0 && (d & (d - 1)) == 0) [[likely]]
        return kSubtreeNodes[size_t(std::countr_zero(unsigned(d)))];
    long long n = 0;
    for (long long k = (long long)(d)*d; k >= 1; k /= 4)
        n += k;
    return int(std::min<long long>(n, 0x7fffffff));
}

void TerrainRenderer::fan_centre(int i, int j, int d, int diagonal, int q)
{
    if (diagonal == 1)
        morph_emit(i, j, d, i + d, j + d, i - d, j - d, q, 254);
    else
        morph_emit(i, j, d, i + d, j - d, i - d, j + d, q, 254);
}

bool TerrainRenderer::make_fans(int i, int j, int d, int diagonal)
{
    const int q = QT(i, j);
    if (q == 0 || q == 255 || m_renderer->interrupted())
    {
        m_node_done += SubtreeNodes(d);
        return q != 0;
    }
    ++m_node_done;
    const int h = d / 2;
    // Whether each child is refined: bottom left, bottom right, top left,
    // top right.
    bool child[4] = {false, false, false, false};
    if (d >= 2)
    {
        child[0] = make_fans(i - h, j - h, h, 1);
        child[1] = make_fans(i + h, j - h, h, 0);
        child[2] = make_fans(i - h, j + h, h, 0);
        child[3] = make_fans(i + h, j + h, h, 1);
    }
    fan_centre(i, j, d, diagonal, q);
    // The edges in turn: bottom, right, top, left, each by its outward
    // step (ux, uy); on the grid's border where a multiple of its size (a
    // power of 2).
    const int h3 = 3 * d / 2;
    for (int e = 0; e < 4; ++e)
    {
        const int ux = e == 1 ? 1 : e == 3 ? -1 : 0, uy = e == 0 ? -1 : e == 2 ? 1 : 0;
        // The edge's midpoint, its first and second corners, the children
        // on this side at those corners.
        const int mi = i + ux * d, mj = j + uy * d;
        struct Edge
        {
            int ci, cj, mi, mj, c2i, c2j, a, b;
        };
        const Edge E{mi + uy * d,         mj - ux * d,        mi, mj, mi - uy * d, mj + ux * d,
                     kEdgeChildren[e][0], kEdgeChildren[e][1]};
        const bool border = ((e & 1 ? mi : mj) & m_mask) == 0;
        const bool aRefined = child[E.a];
        const bool bRefined = child[E.b];
        // The neighbour across the edge and its children there, read only
        // where neither child on this side is refined.
        const auto neighbourSplit = [&]
        {
            const int ni = i + ux * h3, nj = j + uy * h3, si = uy * uy * h, sj = ux * ux * h;
            return d >= 2 && (refined(ni - si, nj - sj) || refined(ni + si, nj + sj));
        };
        if (e < 3)
        {
            if (aRefined)
            {
                if (!bRefined)
                    emit(E.mi, E.mj, d);
            }
            else if (bRefined)
            {
                emit(E.ci, E.cj, d);
                emit(E.mi, E.mj, d);
                emit_fan();
                fan_centre(i, j, d, diagonal, q);
            }
            else
            {
                emit(E.ci, E.cj, d);
                const int nq = QT(i + 2 * ux * d, j + 2 * uy * d);
                if (nq == 0 && !border)
                    continue;
                if (neighbourSplit())
                    emit(E.mi, E.mj, d);
                else
                    morph_emit(E.mi, E.mj, d, E.ci, E.cj, E.c2i, E.c2j, q, nq);
            }
            continue;
        }
        // The left edge closes the fan.
        if (aRefined)
        {
            if (!bRefined)
                emit(E.mi, E.mj, d);
            emit(E.c2i, E.c2j, d);
            emit_fan();
        }
        else if (bRefined)
        {
            emit(E.ci, E.cj, d);
            emit(E.mi, E.mj, d);
            emit_fan();
            fan_centre(i, j, d, diagonal, q);
            emit(E.c2i, E.c2j, d);
            emit_fan();
        }
        else
        {
            emit(E.ci, E.cj, d);
            const int nq = QT(i + 2 * ux * d, j + 2 * uy * d);
            if (nq != 0 || border)
            {
                if (!neighbourSplit())
                    morph_emit(E.mi, E.mj, d, E.ci, E.cj, E.c2i, E.c2j, q, nq);
                else
                    emit(E.mi, E.mj, d);
            }
            emit(E.c2i, E.c2j, d);
            emit_fan();
        }
    }
    return true;
}

void TerrainRenderer::emit(int i, int j, int d)
{
    emit_node(i, j, d, i, j, i, j, 1.0f);
}

void TerrainRenderer::morph_emit(int i, int j, int d, int i1, int j1, int i2, int j2, int q1,
                                 int q2)
{
    const int x = std::clamp(std::min(q1, q2), 1, 254);
    emit_node(i, j, d, i1, j1, i2, j2, float(x - 1) * (1.0f / 253.0f));
}

void TerrainRenderer::emit_node(int i, int j, int d, int i1, int j1, int i2, int j2, float morph)
{
    // The fan's centre, then its last two vertices, which swap places
    // rather than being copied.
    Node& n = m_nodes[m_node_count == 0 ? 0 : m_node_count == 1 ? m_second : 3 - m_second];
    n.i = i;
    n.j = j;
    n.i1 = i1;
    n.j1 = j1;
    n.i2 = i2;
    n.j2 = j2;
    n.half_size = d;
    n.morph = morph;
    n.ready = 0;
    if (m_fan_vertex_count == 0)
        begin_fan();
    render(n);
    if (++m_node_count == 3)
    {
        render(m_nodes[0], m_nodes[m_second], m_nodes[3 - m_second]);
        m_second = 3 - m_second;
        m_node_count = 2;
        ++m_triangle_count;
    }
    ++m_vertex_count;
    ++m_fan_vertex_count;
}

void TerrainRenderer::emit_fan()
{
    if (m_fan_vertex_count > 0)
        end_fan();
    m_node_count = 0;
    m_fan_vertex_count = 0;
    ++m_fan_count;
}

void TerrainRenderer::begin_fan()
{
    m_wire_color = RGB_Color(0, 192, 0);
}

void TerrainRenderer::init_node(Node& node, int what)
{
    const int need = what & ~node.ready;
    SurfaceLocalParameters& s = node.sample;
    const bool exact = node.morph == 1.0f;
    if (need & 2)
    {
        float z = get_height(node.i, node.j);
        if (!exact)
        {
            const float mean = (get_height(node.i1, node.j1) + get_height(node.i2, node.j2)) / 2;
            z = node.morph == 0.0f ? mean : mean * (1 - node.morph) + z * node.morph;
        }
        s.position = point(node.i, node.j, z);
    }
    if (need & 4)
    {
        Vector3D n = get_normal(node.i, node.j);
        if (!exact)
        {
            const Vector3D a =
                (get_normal(node.i1, node.j1) + get_normal(node.i2, node.j2)).normalized();
            n = node.morph == 0.0f ? a : (n * node.morph + a * (1 - node.morph)).normalized();
        }
        s.normal = n;
    }
    if (need & 8)
    {
        double u = 0, v = 0;
        m_terrain->get_parametric_coordinats(node.i, node.j, u, v);
        s.u = float(u);
        s.v = float(v);
    }
    if (need & 16)
    {
        Vector3D du, dv;
        m_terrain->get_position_derivative(node.i, node.j, du, dv);
        if (!exact)
        {
            Vector3D du1, dv1, du2, dv2;
            m_terrain->get_position_derivative(node.i1, node.j1, du1, dv1);
            m_terrain->get_position_derivative(node.i2, node.j2, du2, dv2);
            du = du * node.morph + (du1 + du2) * (0.5 * (1 - node.morph));
            dv = dv * node.morph + (dv1 + dv2) * (0.5 * (1 - node.morph));
        }
        s.dPdu = du;
        s.dPdv = dv;
    }
    node.ready |= need;
}

void TerrainRenderer::render(Node& t0, Node& t1, Node& t2)
{
    if (m_renderer->interrupted())
        return;
    if (m_wireframe)
    {
        render_wireframe(t0, t1, t2);
        return;
    }
    if (m_progress && m_node_total > 0)
        m_progress->info(double(m_node_done) / m_node_total);
    bool clip = true;
    if (m_cull)
    {
        init_node(t0, 2);
        init_node(t1, 2);
        init_node(t2, 2);
        const Vector3D& p0 = t0.sample.position;
        const Vector3D& p1 = t1.sample.position;
        const Vector3D& p2 = t2.sample.position;
        const double dist = m_renderer->clipping_volume().distance(p0);
        const double r2 = std::max((p1 - p0).sqlength(), (p2 - p0).sqlength());
        if (dist >= 0)
            clip = r2 > dist * dist;
        else if (r2 < dist * dist)
            return;
        if (!m_terrain->get_double_sided() && m_renderer->getIO())
        {
            const Vector3D normal = ((p1 - p0) * (p2 - p0)).normalized();
            const Vector3D eye = m_renderer->fromLocalPointToEye(p0);
            if ((normal & eye) < -0.001)
                return;
        }
    }
    init_node(t0, -1);
    init_node(t1, -1);
    init_node(t2, -1);
    m_polygon.setCount(3);
    void* const* samples = m_polygon.items();
    *static_cast<SurfaceLocalParameters*>(samples[0]) = t0.sample;
    *static_cast<SurfaceLocalParameters*>(samples[1]) = t1.sample;
    *static_cast<SurfaceLocalParameters*>(samples[2]) = t2.sample;
    int level = -1;
    if (m_terrain->need_subdivide(m_polygon, level))
    {
        GRenderablePolygonArray pieces;
        m_terrain->subdivide(m_polygon, level, pieces);
        for (long k = 0; k < pieces.getCount(); ++k)
            m_renderer->putPolygon(*pieces.at(k), clip, GRenderer::kBothSides);
    }
    else
        m_renderer->putPolygon(m_polygon, clip, GRenderer::kBothSides);
}

void TerrainRenderer::render_wireframe(Node& t0, Node& t1, Node& t2)
{
    init_node(t0, 2);
    init_node(t1, 2);
    init_node(t2, 2);
    const Vector3D& p0 = t0.sample.position;
    const Vector3D& p1 = t1.sample.position;
    const Vector3D& p2 = t2.sample.position;
    const Vector3D normal = ((p1 - p0) * (p2 - p0)).normalized();
    const Vector3D eye = m_renderer->fromLocalPointToEye(p0);
    if ((normal & eye) <= 0.001)
        return;
    m_renderer->putLine(p0, p1, m_wire_color);
    m_renderer->putLine(p1, p2, m_wire_color);
    m_renderer->putLine(p2, p0, m_wire_color);
}

namespace
{
/// What decides a quadtree: the projection of the terrain's points onto
/// the raster, the resolution and the eye.
std::vector<double> ViewKey(const Projector& view)
{
    std::vector<double> key;
    const Matrix3D& m = view.getProjector();
    for (int k = 0; k < 16; ++k)
        key.push_back(m[k]);
    key.push_back(view.get_resolution().x);
    key.push_back(view.get_resolution().y);
    const Vector3D& eye = view.focusWorldPoint();
    key.push_back(eye.x);
    key.push_back(eye.y);
    key.push_back(eye.z);
    return key;
}

const size_t kMostViews = 16;
} // namespace

std::shared_ptr<const TerrainRenderer> TerrainLODCache::prepared(ZMatrix& terrain,
                                                                 GRenderer& renderer)
{
    std::vector<double> key = ViewKey(renderer);
    for (const Entry& e : m_entries)
        if (e.key == key)
            return e.renderer;
    Projector view(renderer);
    auto prepared = std::make_shared<TerrainRenderer>();
    prepared->init(&terrain, &view, &renderer);
    if (m_entries.size() >= kMostViews)
        m_entries.erase(m_entries.begin());
    m_entries.push_back(Entry{std::move(key), prepared});
    return prepared;
}
