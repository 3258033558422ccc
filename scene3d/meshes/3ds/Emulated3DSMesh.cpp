/*
 * Keeps a triangle mesh with mapping coordinates, edge flags, a material index and a smoothing
 * group for its faces, and draws, picks, measures and stores it. Vertices are allocated first and
 * faces second, because the arrays for corner normals and texture vertices take their size from
 * the face count. Shading normals are made on demand: changes call free_normals(), which marks
 * them stale, and ensure_normals() rebuilds them under a lock before drawing. The bounding box and
 * the vertex adjacency are cached in the same lazy way. Reading a record fills the arrays directly
 * and checks the indices before the mesh is used.
 */
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/TGVector.h"
#include "base/pstream.h"
#include "gui/GLongTask.h"
#include "gui/dialogs/MsgBox.h"
#include "image/GTools.h"
#include "image/PixelMap.h"
#include "math/GBox.h"
#include "platform/standalone/FieldError.h"
#include "render/GRenderer.h"
#include "render/OpenGLRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/3ds/MatEntry.h"
#include "scene3d/meshes/MeshAreaHooks.h"
#include "scene3d/meshes/ParametricMesh.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/module/Scene3DResource.h"
#include "scene3d/shaders/EnvironMapShader.h"
#include "scene3d/shaders/PreviewMaps.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/shaders/TextureShader.h"
#include "scene3d/viewbase/RenderingProgress.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <numeric>

G3D_IMPLEMENT_ANIMATABLE_META(Emulated3DSMesh, RenderableMesh, &::G3DStreamBuilder<Emulated3DSMesh>)

namespace
{
// The responder option every 3DS-style mesh carries.
constexpr unsigned long kMeshOption = 0x1000;
// The status text while the view port's mesh is made.
constexpr unsigned kCreateMeshString = 12238;
// Below this, lengths and determinants count as zero.
constexpr double kTiny = 1e-12;
// The extent a box keeps on every axis.
constexpr double kLeastExtent = 0.0001;
// A coordinate jump larger than this crosses the mapping seam.
constexpr double kSeam = 0.5;
// Lines and interruption: the renderer is asked every so many faces.
constexpr long kInterruptionStep = 128;
// Face flags of a new face: every edge visible, both wraps.
constexpr uint8_t kNewFaceFlags = 0xFF;
// A stored count above this is refused (the 3DS format counts in words;
// built meshes split far below).
constexpr int32_t kMaxStoredCount = 1 << 26;

// Reads a count and refuses it before anything is allocated for it. A failed stream, a negative
// value and one above 2^26 throw; checkCount() then gets the count with the element size. The
// bound also keeps three indices a face within 32 bits: 3 * 2^26 = 201326592.
long CheckedCount(ipstream& is, uint64_t elementSize)
{
    const int32_t n = int32_t(is.readDWord());
    if (is.fail() || n < 0 || n > kMaxStoredCount)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    is.checkCount(uint64_t(n), elementSize);
    return n;
}

double Wrapped(double d)
{
    return d < -kSeam ? d + 1 : d > kSeam ? d - 1 : d;
}

// Moves by at most one unit: 1.25 becomes 0.25 and -0.25 becomes 0.75, while 0 and 1 themselves
// stay.
double Emulated3DSMeshIntoUnit(double x)
{
    return x < 0 ? x + 1 : x > 1 ? x - 1 : x;
}

// Twice the signed area spanned by a and b, positive when b lies counter-clockwise from a.
double Cross2(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}
} // namespace

Emulated3DSMesh::Emulated3DSMesh()
{
    set_options(kMeshOption, true);
}

Emulated3DSMesh::Emulated3DSMesh(const ParametricMesh& m) : Emulated3DSMesh()
{
    assign_parametric_mesh(m);
}

Emulated3DSMesh::Emulated3DSMesh(const ParametricMesh& m, unsigned short first_row,
                                 unsigned short last_row)
    : Emulated3DSMesh()
{
    assign_parametric_mesh(m, first_row, last_row);
}

// Does not set the mesh option; read() sets it once the base class has read its part.
Emulated3DSMesh::Emulated3DSMesh(StreamableInit init) : RenderableMesh(init) {}

Emulated3DSMesh::~Emulated3DSMesh() = default;

// --- storage ------------------------------------------------------------------------------

void Emulated3DSMesh::Free()
{
    // The accumulators hold one chain for each vertex, so they are dropped together with the
    // vertices. The two calls with a count of 0 only empty the normal and texture vertex arrays
    // along with their indices.
    show_own_arrays();
    free_normals();
    Abs3Mesh::Free();
    set_normals_count(0);
    set_texvert_count(0);
    m_st.clear();
    m_flags.clear();
    m_materials.clear();
}

// Allocates vertices with no faces, so it has to come before set_face_count(), which takes care to
// keep the vertices. All mapping coordinates start at 0, and has_parametric_coordinates() takes
// that as no mapping.
void Emulated3DSMesh::set_vertex_count(long n)
{
    if (Allocate(std::max(n, 0L), 0) != 0)
        throw std::bad_alloc();
    m_st.assign(size_t(n_vertices()) * 2, 0.0f);
}

void Emulated3DSMesh::set_face_count(long n)
{
    show_own_arrays();
    n = std::max(n, 0L);
    Vector3D* vertices = m_vertices;
    const int32_t count = m_nVertices;
    std::vector<float> st = std::move(m_st);
    // Allocate() must find no vertices here, or the existing ones would be at its mercy. They are
    // put back before the result is tested, so a failed allocation throws with the vertices and
    // mapping coordinates still in place.
    m_vertices = nullptr;
    m_nVertices = 0;
    const int failed = Allocate(0, n);
    m_vertices = vertices;
    m_nVertices = count;
    m_st = std::move(st);
    if (failed)
        throw std::bad_alloc();
    // New faces show all their edges and have material -1, which the drawing code treats as no
    // material.
    m_flags.assign(size_t(n), kNewFaceFlags);
    m_materials.assign(size_t(n), int16_t(-1));
    // Groups made for another face count would be read past their end.
    if (m_groups && m_groupsCount != n)
        m_groups.reset();
}

// Needs the final face count, because it makes three normal indices for each face. They start at
// 0, so every corner names the first normal until the caller fills them in.
void Emulated3DSMesh::set_normals_count(long n)
{
    show_own_arrays();
    m_normalStore.clear();
    m_nindices.clear();
    if (n > 0)
    {
        m_normalStore.assign(size_t(n), Vector3D());
        m_nindices.assign(size_t(n_triangles()) * 3, 0);
    }
    // m_vnormals points into m_normalStore and owns nothing. It has to be set again after each
    // change of the store's size, since the vector may move its data.
    m_vnormals = m_normalStore.empty() ? nullptr : m_normalStore.data();
    m_nVNormals = int32_t(m_normalStore.size());
}

// Needs the final face count for the same reason as set_normals_count(). Without faces no indices
// are made, and get_uv() then falls back on the coordinates of the vertices.
void Emulated3DSMesh::set_texvert_count(long n)
{
    m_texverts.clear();
    m_tindices.clear();
    if (n > 0)
    {
        m_texverts.assign(size_t(n), Vector3D());
        if (n_triangles() > 0)
            m_tindices.assign(size_t(n_triangles()) * 3, 0);
    }
}

// Takes over the array, which must come from new[] and hold one entry for each face; null removes
// the groups. With as3ds an entry is a mask of bits, otherwise a plain number. The normals depend
// on the groups, so they are dropped.
void Emulated3DSMesh::set_smooth_group(uint32_t* groups, bool as3ds)
{
    m_groups.reset(groups);
    m_groupsCount = groups ? n_triangles() : 0;
    m_as3ds = as3ds;
    free_normals();
}

// --- mapping coordinates ------------------------------------------------------------------

void Emulated3DSMesh::set_parametric_coordinates(long vertex, float s, float t)
{
    // The pairs lie one after another, so vertex 3 uses entries 6 and 7. The index is not checked
    // here.
    m_st[2 * size_t(vertex)] = s;
    m_st[2 * size_t(vertex) + 1] = t;
}

void Emulated3DSMesh::get_parametric_coordinates(long vertex, float& s, float& t) const
{
    s = m_st[2 * size_t(vertex)];
    t = m_st[2 * size_t(vertex) + 1];
}

// There is no separate flag for mapping: one nonzero coordinate is enough, and a mesh with all of
// them at 0 counts as unmapped.
bool Emulated3DSMesh::has_parametric_coordinates() const
{
    return std::any_of(m_st.begin(), m_st.end(), [](float x) { return x != 0.0f; });
}

// Texture vertices come first, as they let two faces that share a vertex give it different
// coordinates. An index outside the array falls back on the pair stored with the vertex.
void Emulated3DSMesh::get_uv(long face, int corner, float& u, float& v) const
{
    if (!m_texverts.empty() && !m_tindices.empty())
    {
        const int32_t i = m_tindices[3 * size_t(face) + corner];
        if (i >= 0 && size_t(i) < m_texverts.size())
        {
            u = float(m_texverts[size_t(i)].x);
            v = float(m_texverts[size_t(i)].y);
            return;
        }
    }
    get_parametric_coordinates(face, corner, u, v);
}

void Emulated3DSMesh::get_min_max_st(Vector2D& min, Vector2D& max)
{
    if (!has_parametric_coordinates())
    {
        RenderableMesh::get_min_max_st(min, max);
        return;
    }
    // Starts from an inverted range so that the first pair sets both ends. Only the coordinates
    // stored with the vertices are scanned, not the texture vertices.
    min = Vector2D(FLT_MAX, FLT_MAX);
    max = Vector2D(-FLT_MAX, -FLT_MAX);
    for (size_t i = 0; i + 1 < m_st.size(); i += 2)
    {
        min = Vector2D(std::min<double>(min.x, m_st[i]), std::min<double>(min.y, m_st[i + 1]));
        max = Vector2D(std::max<double>(max.x, m_st[i]), std::max<double>(max.y, m_st[i + 1]));
    }
}

// --- normals and smoothing ----------------------------------------------------------------

Vector3D Emulated3DSMesh::get_normal(long vertex)
{
    // Normals() returns 0 on success. If the normals cannot be made, the caller gets a fixed unit
    // axis instead of a read from a missing array.
    if (!has_normals() && Normals() != 0)
        return Vector3D::gEz;
    return normal(vertex);
}

// Tries the sources in order: a stored corner normal that is not zero, the flat face normal when
// the face has no group, the sum for its smoothing group, and last the plain vertex normal.
Vector3D Emulated3DSMesh::get_normal(long face, short corner)
{
    if (m_nVNormals > 0 && !m_nindices.empty())
    {
        const int32_t i = m_nindices[3 * size_t(face) + corner];
        if (i >= 0 && i < m_nVNormals && m_vnormals[i].sqlength() != 0)
            return m_vnormals[i];
    }
    if (!m_groups || m_groups[face] == 0)
        return normal_to_triangle(face);
    // Has to run before m_accumulators is looked at, because an empty array can mean either that
    // nothing has been built yet or that the mesh has only one group and uses vertex normals.
    ensure_normals();
    if (!m_accumulators.empty())
        return smoothed(vertex(face, corner), m_groups[face]);
    return has_normals() ? normal(vertex(face, corner)) : Vector3D::gEz;
}

// Being const, it cannot build anything: it gives the fixed axis unless ensure_normals() has
// already filled the accumulators.
Vector3D Emulated3DSMesh::get_smoothed_normal(long face, short corner) const
{
    if (m_accumulators.empty() || !m_groups)
        return Vector3D::gEz;
    return smoothed(vertex(face, corner), m_groups[face]);
}

// In number mode one node at most matches and the loop stops there. In mask mode the nodes of all
// shared bits are added. If face A has mask 1 and face B mask 3, the corner of B gets A + B from
// bit 0 and B from bit 1, so B weighs double, while the corner of A gets A + B.
Vector3D Emulated3DSMesh::smoothed(long vertex, uint32_t group) const
{
    Vector3D sum;
    for (const NormalNode& node : m_accumulators[size_t(vertex)])
    {
        if (m_as3ds ? (node.key & group) != 0 : node.key == group)
        {
            sum = sum + node.sum;
            if (!m_as3ds)
                break;
        }
    }
    return sum.normalized();
}

// Key 0 marks a node not used yet, so key must not be 0; build_normals() skips group 0 for that
// reason. The search stops at the free node or at the one with the same key, which keeps each key
// in a chain once.
void Emulated3DSMesh::accumulate(long vertex, uint32_t key, const Vector3D& n)
{
    std::vector<NormalNode>& chain = m_accumulators[size_t(vertex)];
    auto it =
        std::find_if(chain.begin(), chain.end(),
                     [key](const NormalNode& node) { return node.key == 0 || node.key == key; });
    if (it == chain.end())
        it = chain.insert(chain.end(), NormalNode{});
    it->sum = it->sum + n;
    it->key = key;
}

// Both callers hold m_normalLock. Several groups need a sum for each group at each vertex; with
// one group or none, a single normal for each vertex is enough and Normals() makes it. A mesh with
// two vertices or fewer, or without faces, stays marked as stale.
void Emulated3DSMesh::build_normals()
{
    if (n_vertices() <= 2 || n_triangles() == 0)
        return;
    free_normals();
    if (count_of_smoothing_groups() > 1)
    {
        m_accumulators.assign(size_t(n_vertices()), std::vector<NormalNode>(1));
        for (long f = 0; f < n_triangles(); ++f)
        {
            const uint32_t g = m_groups[f];
            if (g == 0)
                continue;
            const Vector3D n = normal_to_triangle(f);
            for (short k = 0; k < 3; ++k)
            {
                const long v = vertex(f, k);
                if (!m_as3ds)
                    accumulate(v, g, n);
                else
                    for (int bit = 31; bit >= 0; --bit)
                        if (g & (1u << bit))
                            accumulate(v, 1u << bit, n);
            }
        }
    }
    else
        Normals();
    // Must come last. The release store pairs with the acquire load in ensure_normals(): a thread
    // that sees false there also sees the finished arrays.
    m_normalsDirty.store(false, std::memory_order_release);
}

// Rebuilds even when the normals are not marked stale, unlike ensure_normals().
void Emulated3DSMesh::calculate_smoothed_normals()
{
    std::lock_guard<std::mutex> lock(m_normalLock);
    build_normals();
}

// The first test spares the lock once the normals are ready. The second one is needed because
// another thread may have built them while this one waited; the lock already orders that load, so
// relaxed is enough.
void Emulated3DSMesh::ensure_normals()
{
    if (!m_normalsDirty.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(m_normalLock);
    if (m_normalsDirty.load(std::memory_order_relaxed))
        build_normals();
}

// Takes no lock, because build_normals() calls it with m_normalLock held and a std::mutex cannot
// be locked twice by one thread. Callers that change the mesh must therefore keep other threads
// from reading the normals meanwhile.
void Emulated3DSMesh::free_normals()
{
    m_accumulators.clear();
    NormalsFree();
    m_normalsDirty.store(true, std::memory_order_release);
}

// Counts the bits in use in mask mode and the different nonzero numbers otherwise. Masks 1 and 6
// give 7, so three groups; numbers 0, 2, 2, 5 give two, as 0 means no group and sorts to the
// front, where it is taken off.
long Emulated3DSMesh::count_of_smoothing_groups() const
{
    if (!m_groups)
        return 0;
    const long n = n_triangles();
    if (m_as3ds)
    {
        uint32_t bits = 0;
        for (long f = 0; f < n; ++f)
            bits |= m_groups[f];
        return std::popcount(bits);
    }
    std::vector<uint32_t> numbers(m_groups.get(), m_groups.get() + n);
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return long(numbers.size()) - (numbers.empty() || numbers.front() != 0 ? 0 : 1);
}

double Emulated3DSMesh::angle_between_faces(long a, long b) const
{
    return normal_to_triangle(a) ^ normal_to_triangle(b);
}

// Counts equal corner pairs and wants exactly two. Faces 0 1 2 and 2 1 3 share 1 and 2 and pass;
// two faces on the same three vertices give three pairs and do not.
bool Emulated3DSMesh::has_adjacent_edge(long a, long b) const
{
    int equal = 0;
    for (short i = 0; i < 3; ++i)
        for (short j = 0; j < 3; ++j)
            equal += vertex(a, i) == vertex(b, j);
    return equal == 2;
}

namespace
{
/// Adds to each face's list the faces that share an edge with it
/// (has_adjacent_edge), each pair in both lists, some more than once.
void AddFacesSharingAnEdge(const Emulated3DSMesh& mesh,
                           const std::vector<std::vector<long>>& byVertex,
                           std::vector<std::vector<long>>& faces)
{
    // Two corner pairs share a vertex when the faces have two different
    // points in common, found through the pairs of their points (so a
    // point many faces hold costs no pass over all of them for each), or
    // when one face holds a point twice and the other holds it once.
    const long nf = mesh.n_triangles();
    // The candidates come from a coarse search, so has_adjacent_edge() decides for each pair. A
    // pair may arrive more than once; adjacent_faces_list() removes the repeats.
    auto meet = [&](long a, long b)
    {
        if (a != b && mesh.has_adjacent_edge(a, b))
        {
            faces[size_t(a)].push_back(b);
            faces[size_t(b)].push_back(a);
        }
    };
    std::vector<std::pair<uint64_t, long>> edges;
    edges.reserve(size_t(nf) * 3);
    for (long f = 0; f < nf; ++f)
    {
        const uint64_t p[3] = {uint64_t(mesh.vertex(f, 0)), uint64_t(mesh.vertex(f, 1)),
                               uint64_t(mesh.vertex(f, 2))};
        for (int i = 0; i < 3; ++i)
        {
            const uint64_t u = p[i], w = p[(i + 1) % 3];
            // The smaller vertex goes into the upper 32 bits, so both directions of an edge give
            // one key: 5 to 2 and 2 to 5 both become 2 << 32 | 5. An edge from a point to itself
            // is left out.
            if (u != w)
                edges.emplace_back(std::min(u, w) << 32 | std::max(u, w), f);
        }
        // Handles a face that holds one point twice, such as 4 4 7. It shares two corner pairs
        // with any face that has point 4 once, even without a common edge, so all faces around
        // that point are tried.
        for (int i = 0; i < 3; ++i)
            if (p[i] == p[(i + 1) % 3] && p[i] != p[(i + 2) % 3])
                for (long other : byVertex[size_t(p[i])])
                    meet(f, other);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    // After the sort the faces on one edge form a run, and each pair within the run is tried:
    // three faces on an edge make three pairs. The unique step before it drops a face listed twice
    // on the same edge.
    for (size_t first = 0; first < edges.size();)
    {
        size_t end = first + 1;
        while (end < edges.size() && edges[end].first == edges[first].first)
            ++end;
        for (size_t i = first; i < end; ++i)
            for (size_t j = i + 1; j < end; ++j)
                meet(edges[i].second, edges[j].second);
        first = end;
    }
}
} // namespace

std::vector<std::vector<long>> Emulated3DSMesh::adjacent_faces_list(bool by_vertex) const
{
    const long nf = n_triangles();
    std::vector<std::vector<long>> byVertex(size_t(std::max(0L, n_vertices())));
    for (long f = 0; f < nf; ++f)
        for (short k = 0; k < 3; ++k)
        {
            std::vector<long>& list = byVertex[size_t(vertex(f, k))];
            // Faces are visited in rising order, so looking at the last entry is enough to keep a
            // face with a repeated point from being listed twice.
            if (list.empty() || list.back() != f)
                list.push_back(f);
        }
    std::vector<std::vector<long>> faces(static_cast<size_t>(nf));
    // With by_vertex one common vertex makes two faces neighbours; otherwise they need a common
    // edge. In both cases a face is not its own neighbour.
    if (by_vertex)
        for (long f = 0; f < nf; ++f)
        {
            std::vector<long>& out = faces[size_t(f)];
            for (short k = 0; k < 3; ++k)
                for (long other : byVertex[size_t(vertex(f, k))])
                    if (other != f)
                        out.push_back(other);
        }
    else
        AddFacesSharingAnEdge(*this, byVertex, faces);
    for (std::vector<long>& out : faces)
    {
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
    return faces;
}

// Floods from each face without a number to its neighbours across edges and numbers the regions
// from 1. Faces that do not fit the material keep 0. Returns null when there is nothing to smooth,
// or when a material is asked for and the mesh has no material array.
std::unique_ptr<uint32_t[]> Emulated3DSMesh::build_smoothing_groups(double max_angle,
                                                                    short material) const
{
    const long nf = n_triangles();
    if (n_vertices() <= 2 || nf == 0 || (material != -1 && m_materials.empty()))
        return nullptr;
    auto groups = std::make_unique<uint32_t[]>(size_t(nf));
    const std::vector<std::vector<long>> neighbours = adjacent_faces_list(false);
    std::vector<long> stack;
    stack.reserve(2048);
    uint32_t number = 1;
    for (long start = 0; start < nf; ++start)
    {
        if (!face_eligible(start, material) || groups[start] != 0)
            continue;
        // A face is numbered as it is found, so that it is walked once
        // however many of its neighbours reach it.
        groups[start] = number;
        stack.push_back(start);
        while (!stack.empty())
        {
            const long f = stack.back();
            stack.pop_back();
            const std::vector<long>& list = neighbours[size_t(f)];
            // The angle is measured between neighbours, not against the starting face. With a
            // limit of 30 a strip that turns by 20 at each face becomes one group, however far its
            // ends have turned. The list is pushed backwards so that the lowest face is taken
            // next.
            for (auto it = list.rbegin(); it != list.rend(); ++it)
                if (face_eligible(*it, material) && groups[*it] == 0 &&
                    angle_between_faces(f, *it) < max_angle)
                {
                    groups[*it] = number;
                    stack.push_back(*it);
                }
        }
        ++number;
    }
    return groups;
}

void Emulated3DSMesh::auto_smooth(double max_angle, short material)
{
    std::unique_ptr<uint32_t[]> groups = build_smoothing_groups(max_angle, material);
    if (!groups)
        return;
    const long nf = n_triangles();
    if (!m_groups)
    {
        // Without earlier groups the region numbers are used as they are, in number mode, and the
        // mesh takes over the array.
        set_smooth_group(groups.release(), false);
        return;
    }
    uint32_t largest = 0;
    for (long f = 0; f < nf; ++f)
        largest = std::max(largest, groups[f]);
    // From here groups[] holds region numbers, with 0 for faces that keep their old value, and
    // m_groups still holds the old values until the last loop writes the new ones.
    if (m_as3ds)
    {
        // Each new group takes the lowest bit that no face touching it
        // uses: faces that keep their values, and new groups already given
        // a bit. So groups split at a sharp edge stay apart.
        const std::vector<std::vector<long>> touching = adjacent_faces_list(true);
        std::vector<std::vector<long>> members(size_t(largest) + 1);
        for (long f = 0; f < nf; ++f)
            members[groups[f]].push_back(f);
        std::vector<uint32_t> bits(size_t(largest) + 1, 0);
        for (uint32_t d = 1; d <= largest; ++d)
        {
            uint32_t used = 0;
            for (long f : members[d])
                for (long n : touching[size_t(f)])
                {
                    // A touching face that keeps its value blocks all the bits of its mask. A
                    // region with a lower number blocks the bit just given to it; one with a
                    // higher number has none yet and will avoid this region's bit in its own turn.
                    const uint32_t other = groups[n];
                    if (other == 0)
                        used |= m_groups[n];
                    else if (other < d)
                        used |= bits[other];
                }
            // Picks the lowest clear bit: with bits 0, 1 and 3 in use (binary 1011) the count of
            // trailing ones is 2, and the region gets value 4. When all 32 are in use, the
            // remainder brings it back to bit 0.
            const int chosen = used == ~0u ? 32 : std::countr_one(used);
            bits[d] = 1u << (chosen % 32);
        }
        for (long f = 0; f < nf; ++f)
            if (groups[f] != 0)
                m_groups[f] = bits[groups[f]];
    }
    else
    {
        // New numbers start above the largest one that stays. If the kept faces use 3 and 7,
        // regions 1 and 2 become 8 and 9. Old numbers of faces being replaced do not count.
        uint32_t base = 0;
        for (long f = 0; f < nf; ++f)
            if (groups[f] == 0)
                base = std::max(base, m_groups[f]);
        for (long f = 0; f < nf; ++f)
            if (groups[f] != 0)
                m_groups[f] = base + groups[f];
    }
    // The groups were changed in place, without set_smooth_group(), so the normals have to be
    // dropped here.
    free_normals();
}

// --- geometry -----------------------------------------------------------------------------

GBox Emulated3DSMesh::bounding_box()
{
    // The box is kept until m_box is reset. Code that moves vertices has to reset it, as
    // reset_local_cs() and read() do, or drawing and picking go on using the old box.
    if (!m_box)
        calculate_bounding_box();
    return *m_box;
}

// Only vertices used by a face count, so a loose vertex does not widen the box. Without faces the
// box starts at the origin.
void Emulated3DSMesh::calculate_bounding_box()
{
    Vector3D lo(0, 0, 0), hi(0, 0, 0);
    const long nf = n_triangles();
    if (nf > 0 && m_vertices)
    {
        lo = hi = vector(0, short(0));
        for (long f = 0; f < nf; ++f)
            for (short k = 0; k < 3; ++k)
            {
                const Vector3D& p = vector(f, k);
                lo = Vector3D(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
                hi = Vector3D(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
            }
    }
    const Vector3D e = hi - lo;
    // One thin axis widens all three: a flat mesh at z = 5 gets a box from 5 to 5.0001 and grows
    // by the same amount in x and y. The negated test also catches NaN, for which each comparison
    // is false.
    if (!(e.x >= kLeastExtent && e.y >= kLeastExtent && e.z >= kLeastExtent))
        hi = hi + Vector3D(kLeastExtent, kLeastExtent, kLeastExtent);
    m_box = std::make_unique<GBox>(GBasicBox(lo, hi));
}

// Compares squared distances, which gives the same order without roots. On a tie the lower index
// wins, and an empty mesh gives 0, so the caller has to check that there are vertices.
long Emulated3DSMesh::nearest_vertex(const Vector3D& p)
{
    long best = 0;
    double bestDistance = DBL_MAX;
    for (long i = 0; i < n_vertices(); ++i)
    {
        const double d = (vector(i) - p).sqlength();
        if (d < bestDistance)
        {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// The out array must have room for three indices; it is not touched when the face does not exist.
bool Emulated3DSMesh::get_face(long face, long* out, int)
{
    if (!m_triangles || !m_vertices || face < 0 || face >= n_triangles())
        return false;
    for (short k = 0; k < 3; ++k)
        out[k] = vertex(face, k);
    return true;
}

void Emulated3DSMesh::neighbouring_vertices(long v, TGSortedVector<long>& out)
{
    RenderableMesh::neighbouring_vertices(v, out);
    // The lock is held until the copy is done, since another thread that finds a different stamp
    // would replace the arrays being read here.
    const std::lock_guard<std::mutex> hold(m_adjacencyLock);
    if (!m_adjacency.built || m_adjacency.stamp != topology_stamp())
        build_adjacency();
    if (v < 0 || size_t(v) + 1 >= m_adjacency.first.size())
        return;
    // The neighbours of v are the entries of next from first[v] up to, but not including, first[v
    // + 1]. This is why first has one entry more than there are vertices.
    const size_t begin = size_t(m_adjacency.first[size_t(v)]);
    const size_t end = size_t(m_adjacency.first[size_t(v) + 1]);
    out.reserve(long(end - begin));
    // The list is sorted and without repeats already.
    for (size_t i = begin; i < end; ++i)
        out.TGVector<long>::append(m_adjacency.next[i]);
}

// Builds the lists in two passes over the faces: the first counts two entries for each corner, the
// second fills them in. With faces 0 1 2 and 0 2 3, vertex 0 gets room for four entries, receives
// 1, 2, 2, 3 and keeps 1, 2, 3.
void Emulated3DSMesh::build_adjacency()
{
    const size_t vertices = size_t(std::max(n_vertices(), 0L));
    std::vector<int32_t> count(vertices + 1, 0);
    for (long f = 0; f < n_triangles(); ++f)
        for (short k = 0; k < 3; ++k)
            if (const long a = vertex(f, k); a >= 0 && size_t(a) < vertices)
                count[size_t(a)] += 2;
    std::vector<int32_t> first(vertices + 1, 0);
    for (size_t v = 0; v < vertices; ++v)
        first[v + 1] = first[v] + count[v];
    std::vector<long> next(static_cast<size_t>(first[vertices]));
    // A separate write position for each list, so that first keeps the starts while the lists are
    // filled.
    std::vector<int32_t> fill(first.begin(), first.end() - 1);
    for (long f = 0; f < n_triangles(); ++f)
        for (short k = 0; k < 3; ++k)
            if (const long a = vertex(f, k); a >= 0 && size_t(a) < vertices)
            {
                next[size_t(fill[size_t(a)]++)] = vertex(f, short((k + 1) % 3));
                next[size_t(fill[size_t(a)]++)] = vertex(f, short((k + 2) % 3));
            }
    // Each list sorted without repeats, packed to the front.
    int32_t kept = 0;
    for (size_t v = 0; v < vertices; ++v)
    {
        // Both ends are taken before first[v] is overwritten. first[v + 1] still holds its old
        // value at this point, and kept is never past the old start, so packing does not run over
        // a list not handled yet.
        const auto begin = next.begin() + first[v], end = next.begin() + first[v + 1];
        std::sort(begin, end);
        const auto last = std::unique(begin, end);
        first[v] = kept;
        kept = int32_t(std::copy(begin, last, next.begin() + kept) - next.begin());
    }
    first[vertices] = kept;
    next.resize(size_t(kept));
    m_adjacency.first = std::move(first);
    m_adjacency.next = std::move(next);
    // Remembers which state of the faces the lists belong to. Code that writes m_triangles
    // directly must call topology_changed(), as read() does, for them to be rebuilt.
    m_adjacency.stamp = topology_stamp();
    m_adjacency.built = true;
}

void Emulated3DSMesh::get_pos_and_norm(float s, float t, Vector3D& pos, Vector3D& normal_out,
                                       bool with_normal)
{
    // Searches for the face whose triangle in mapping space contains (s, t) and carries its
    // weights over to the corner positions and normals.
    if (!has_parametric_coordinates())
    {
        RenderableMesh::get_pos_and_norm(s, t, pos, normal_out, with_normal);
        return;
    }
    const bool planar = get_planar_mapping();
    long fallback = 0;
    double fallbackDistance = 1;
    bool found = false;
    // Lowers one corner's coordinate of a face straddling the seam; the
    // query moves along, and the face is passed over when it misses.
    auto place = [planar](double(&c)[3], double q, double& query)
    {
        int lowered = -1;
        if (!planar)
        {
            static constexpr int kPairs[6][3] = {{1, 0, 1}, {0, 1, 0}, {2, 1, 2},
                                                 {1, 2, 1}, {0, 2, 0}, {2, 0, 2}};
            for (const auto& p : kPairs)
                if (c[p[0]] - c[p[1]] > kSeam)
                {
                    lowered = p[2];
                    break;
                }
        }
        if (lowered >= 0)
        {
            c[lowered] -= 1;
            const double lo = std::min({c[0], c[1], c[2]}), hi = std::max({c[0], c[1], c[2]});
            if (q - 1 < lo && q > hi)
                return false;
            query = q - 1;
            return true;
        }
        const double lo = std::min({c[0], c[1], c[2]}), hi = std::max({c[0], c[1], c[2]});
        if (q < lo || q > hi)
            return false;
        query = q;
        return true;
    };
    for (long f = 0; f < n_triangles(); ++f)
    {
        double cs[3], ct[3];
        for (int k = 0; k < 3; ++k)
        {
            float a, b;
            get_parametric_coordinates(f, k, a, b);
            cs[k] = a;
            ct[k] = b;
            // Remembers the nearest corner in case no face contains the point. The limit starts at
            // 1, so if no corner is closer than that, vertex 0 is used.
            const double d = std::fabs(s - a) + std::fabs(t - b);
            if (d < fallbackDistance)
            {
                fallbackDistance = d;
                fallback = vertex(f, short(k));
            }
        }
        double qs, qt;
        if (!place(cs, s, qs) || !place(ct, t, qt))
            continue;
        // Each product is twice the signed area between the query and one side of the triangle.
        // Mixed signs mean that the point is outside. The test works for both orientations, and a
        // zero counts as inside, so points on an edge belong to the face.
        const double z0 = Cross2(cs[0] - qs, ct[0] - qt, cs[1] - qs, ct[1] - qt);
        const double z1 = Cross2(cs[1] - qs, ct[1] - qt, cs[2] - qs, ct[2] - qt);
        const double z2 = Cross2(cs[2] - qs, ct[2] - qt, cs[0] - qs, ct[0] - qt);
        if (z0 * z1 < 0 || z1 * z2 < 0 || z0 * z2 < 0)
            continue;
        const double e1s = cs[1] - cs[0], e1t = ct[1] - ct[0];
        const double e2s = cs[2] - cs[0], e2t = ct[2] - ct[0];
        const double d = Cross2(e1s, e1t, e2s, e2t);
        // A face squeezed to a line or a point in mapping space has no weights to solve for.
        if (std::fabs(d) < kTiny)
            continue;
        // Cramer's rule for the weights. With corners (0, 0), (1, 0), (0, 1) and the query (0.25,
        // 0.5), d is 1, w1 is 0.25, w2 is 0.5 and w0 is 0.25.
        const double w1 = Cross2(qs - cs[0], qt - ct[0], e2s, e2t) / d;
        const double w2 = Cross2(e1s, e1t, qs - cs[0], qt - ct[0]) / d;
        const double w0 = 1 - w1 - w2;
        pos = vector(f, short(0)) * w0 + vector(f, short(1)) * w1 + vector(f, short(2)) * w2;
        found = true;
        if (!with_normal)
            return;
        if (!has_normals() && Normals() != 0)
            return;
        normal_out = normal(f, short(0)) * w0 + normal(f, short(1)) * w1 + normal(f, short(2)) * w2;
    }
    if (found || n_vertices() == 0)
        return;
    // No face contains the point, so the nearest corner found above stands in. An empty mesh has
    // already returned with the outputs untouched.
    pos = vector(fallback);
    if (has_normals() || Normals() == 0)
        normal_out = normal(fallback);
}

// Sums the triangles after the global matrix is applied, so scaling counts in the result. Each one
// is half the length of the cross product of two edges: sides 3 and 4 at a right angle give 6.
double Emulated3DSMesh::get_mesh_square()
{
    const Matrix3D global = make_global();
    double sum = 0;
    for (long f = 0; f < n_triangles(); ++f)
    {
        const Vector3D p0 = global * vector(f, short(0));
        const Vector3D p1 = global * vector(f, short(1));
        const Vector3D p2 = global * vector(f, short(2));
        sum += 0.5 * std::sqrt(((p1 - p0) * (p2 - p0)).sqlength());
    }
    return sum;
}

namespace
{
/// How far outside a face, in its own barycentric units, the line of a ray
/// must pass for the face to be passed over before the exact test.
constexpr double kMissMargin = 1e-6;
/// Skinny faces and grazing rays (the sine of the face's angle times that
/// of the ray's to its plane below this) always take the exact test.
constexpr double kWellConditioned = 1e-3;

/// Whether the line through the origin along dir passes clearly outside the
/// face (corner r0 from the origin, edges e1 and e2): the barycentric
/// coordinates of its crossing of the face's plane, without roots. Faces
/// it does not rule out go through the exact test.
bool ClearlyMissed(const Vector3D& r0, const Vector3D& e1, const Vector3D& e2, const Vector3D& dir)
{
    const Vector3D p = dir * e2;
    const double det = e1 & p;
    const double scale = std::sqrt(e1.sqlength() * e2.sqlength() * dir.sqlength());
    // Written as a negation so that NaN, too, leaves the decision to the exact test. Comparing
    // against the product of the lengths makes the limit independent of the size of the face and
    // of dir.
    if (!(std::fabs(det) > kWellConditioned * scale))
        return false;
    // With the ray's origin at zero, u and v are the weights of the second and third corners. The
    // margin keeps hits close to an edge for the exact test, and a line that meets the plane
    // behind the origin is not ruled out here.
    const double u = -(r0 & p) / det;
    if (u < -kMissMargin || u > 1 + kMissMargin)
        return true;
    const Vector3D q = e1 * r0;
    const double v = (dir & q) / det;
    return v < -kMissMargin || u + v > 1 + kMissMargin;
}
} // namespace

// Gives the nearest hit over all faces. hit is written only when something is hit, and s and t
// only when the mesh has mapping coordinates as well. Comparing g with cosines below relies on dir
// having unit length.
bool Emulated3DSMesh::ray_intersects_mesh(const Vector3D& origin, const Vector3D& dir,
                                          Vector3D& hit, float& s, float& t)
{
    const bool mapped = has_parametric_coordinates();
    const bool planar = get_planar_mapping();
    double best = FLT_MAX;
    bool found = false;
    for (long f = 0; f < n_triangles(); ++f)
    {
        const Vector3D r0 = vector(f, short(0)) - origin;
        const Vector3D r1 = vector(f, short(1)) - origin;
        const Vector3D r2 = vector(f, short(2)) - origin;
        if (ClearlyMissed(r0, r1 - r0, r2 - r0, dir))
            continue;
        const Vector3D c = (r0 + r1 + r2).normalized();
        const double g = c & dir;
        if (g < 0)
            continue;
        // The corners lie in a cone around the direction to the face's centre. If the ray leaves
        // that axis by more than the widest corner does, its cosine g is below all three and the
        // face cannot be hit.
        if (std::min({c & r0.normalized(), c & r1.normalized(), c & r2.normalized()}) > g)
            continue;
        const Vector3D e1 = r1 - r0, e2 = r2 - r0;
        const double l1 = std::sqrt(e1.sqlength()), l2 = std::sqrt(e2.sqlength());
        if (l1 < kTiny || l2 < kTiny)
            continue;
        const Vector3D n = e1 * e2;
        const double v = n & dir;
        if (std::fabs(v) < kTiny)
            continue;
        // The point where the ray crosses the face's plane, measured from corner 0. Adding r0
        // gives it from the ray's origin, which is how the distance and the hit are made below.
        const Vector3D X = dir * ((n & r0) / v) - r0;
        const Vector3D u1 = e1 / l1, u2 = e2 / l2;
        const double k = u1 & u2, D = 1 - k * k;
        if (D < kTiny)
            continue;
        // Solves X = a * e1 + b * e2 for edges that need not be at right angles. For perpendicular
        // edges of length 4 and 2, k is 0, and an X one unit along each gives a = 0.25 and b =
        // 0.5.
        const double a = ((u1 & X) - k * (u2 & X)) / (l1 * D);
        const double b = ((u2 & X) - k * (u1 & X)) / (l2 * D);
        // The negation also turns away NaN.
        if (!(a >= 0 && a <= 1 && b >= 0 && b <= 1 && a + b < 1))
            continue;
        const double L = std::sqrt((X + r0).sqlength());
        if (L > best)
            continue;
        best = L;
        found = true;
        hit = origin + X + r0;
        if (mapped)
        {
            float s0, t0, s1, t1, s2, t2;
            get_parametric_coordinates(f, 0, s0, t0);
            get_parametric_coordinates(f, 1, s1, t1);
            get_parametric_coordinates(f, 2, s2, t2);
            double ds1 = s1 - s0, ds2 = s2 - s0, dt1 = t1 - t0, dt2 = t2 - t0;
            if (!planar)
            {
                // Takes the short way across the seam: from 0.9 to 0.1 the difference -0.8 becomes
                // 0.2. With a = 0.75 and b = 0 the result is 1.05, which is brought back to 0.05.
                // Planar mapping has no seam and keeps the plain differences.
                ds1 = Wrapped(ds1);
                ds2 = Wrapped(ds2);
                dt1 = Wrapped(dt1);
                dt2 = Wrapped(dt2);
            }
            s = float(Emulated3DSMeshIntoUnit(s0 + a * ds1 + b * ds2));
            t = float(Emulated3DSMeshIntoUnit(t0 + a * dt1 + b * dt2));
        }
    }
    return found;
}

void Emulated3DSMesh::reset_local_cs()
{
    const Vector3D c = get_center();
    // Rotation and scale about the centre, worked out before set_loc_matr() replaces the matrix
    // they come from.
    const Matrix3D m = Matrix3D::shift(c) * get_rot_scale_loc_matr() * Matrix3D::shift(-c);
    for (long i = 0; i < n_vertices(); ++i)
        m_vertices[i] = m * m_vertices[i];
    // The vertices now carry the rotation and scale, so the matrix keeps only the shift; leaving
    // them in it would apply them twice.
    set_loc_matr(construct_loc_matr(Matrix3D(), get_shift_vector()));
    for (long i = 0; i < G3D_Object::getCount(); ++i)
        if (G3D_Object* child = G3D_Object::at(i))
            if (child->get_owner() == this)
                child->set_loc_matr(m * child->get_loc_matr());
    m_box.reset();
    free_normals();
}

void Emulated3DSMesh::assign_parametric_mesh(const ParametricMesh& m)
{
    assign_parametric_mesh(m, 0, 0, m.get_nu(), m.get_nv());
}

void Emulated3DSMesh::assign_parametric_mesh(const ParametricMesh& m, unsigned short first_row,
                                             unsigned short last_row)
{
    assign_parametric_mesh(m, 0, first_row, m.get_nu(), last_row);
}

void Emulated3DSMesh::assign_parametric_mesh(const ParametricMesh& m, unsigned short first_column,
                                             unsigned short first_row, unsigned short last_column,
                                             unsigned short last_row)
{
    auto& grid = const_cast<ParametricMesh&>(m);
    set_loc_matr(grid.get_loc_matr());
    ParametricSubMesh sub(grid, first_column, first_row, last_column, last_row);
    const long nu = sub.get_nu(), nv = sub.get_nv();
    const bool cu = sub.get_closedu(), cv = sub.get_closedv();
    // Vertices are stored row by row, so column i of row j is vertex j * nu + i. They must exist
    // before the faces are allocated.
    set_vertex_count(nu * nv);
    for (long j = 0; j < nv; ++j)
        for (long i = 0; i < nu; ++i)
        {
            const long k = j * nu + i;
            m_vertices[k] = sub.get_vertex((unsigned short)i, (unsigned short)j);
            double s, t;
            sub.get_parametric_coordinats(i, j, s, t);
            set_parametric_coordinates(k, float(s), float(t));
        }
    // A closed direction has one more strip, from the last line back to the first: four columns
    // make four quads when closed and three when open.
    const long qu = cu ? nu : nu - 1, qv = cv ? nv : nv - 1;
    set_face_count(std::max(0L, qu) * std::max(0L, qv) * 2);
    long f = 0;
    for (long j = 0; j < qv; ++j)
        for (long i = 0; i < qu; ++i)
        {
            const long i1 = (i + 1) % nu, j1 = (j + 1) % nv;
            const long a = j * nu + i, b = j * nu + i1, c = j1 * nu + i1, d = j1 * nu + i;
            vertex(f, 0, a), vertex(f, 1, b), vertex(f, 2, c);
            // Edge e runs from corner e to the next one. Edge 2 of the first triangle and edge 0
            // of the second are both the diagonal between a and c, so hiding them makes the wire
            // frame show quads.
            edge_visible(f++, 2, false);
            vertex(f, 0, a), vertex(f, 1, c), vertex(f, 2, d);
            edge_visible(f++, 0, false);
        }
    m_box.reset();
}

// --- drawing ------------------------------------------------------------------------------

void Emulated3DSMesh::draw(GRenderer& renderer, RendererType type)
{
    RenderableObject::draw(renderer, type);
    if (!get_invisible())
    {
        if (type == RendererType::Wireframe)
            draw_lines(renderer);
        else if (type == RendererType::Skeleton)
            renderer.putBox(bounding_box());
        else if (must_render(renderer, type) && renderer.isBoxVisible(bounding_box()))
        {
            begin_render(renderer, true);
            render(renderer);
            end_render(renderer);
        }
    }
    // Only a mesh without an owner goes on to draw_forest(), and it does so even when it is itself
    // invisible.
    if (!get_owner())
        draw_forest(renderer, type);
}

bool Emulated3DSMesh::in(const Projector& projector, const GPoint& mouse)
{
    RendererType type = RendererType::BoundingBoxes;
    // The mesh is picked by its lines only when the view port under the pointer is known to draw
    // wire frames; otherwise the base class decides.
    if (!ViewPortSettings::RendererTypeOf(PointedViewport(), type) ||
        type != RendererType::Wireframe)
        return G3D_Object::in(projector, mouse);
    const Vector3D origin = projector.pixelToLocal(mouse);
    const Vector3D direction = projector.fromPixelToEye(mouse);
    double t1 = 0, t2 = 0;
    // The box test comes first because it is cheap, while in_lines() projects every visible edge.
    return bounding_box().intersect(origin, direction, t1, t2) && in_lines(projector, mouse);
}

bool Emulated3DSMesh::in_lines(const Projector& projector, const GPoint& pixel)
{
    for (long f = n_triangles(); f-- > 0;)
        for (short e = 0; e < 3; ++e)
        {
            if (!edge_visible(f, e))
                continue;
            // Copies, because clip_segment() cuts them to the visible part. Only that part is
            // projected and compared with the pixel.
            Vector3D a = vector(f, e), b = vector(f, short((e + 1) % 3));
            if (projector.clipping_volume().clip_segment(a, b) &&
                GTools::line_contains_point(projector.getPixel(a), projector.getPixel(b), 4, pixel))
                return true;
        }
    return false;
}

void Emulated3DSMesh::draw_lines(GRenderer& renderer)
{
    for (long f = n_triangles(); f-- > 0;)
    {
        for (short e = 0; e < 3; ++e)
            if (edge_visible(f, e))
                renderer.putLine(vector(f, e), vector(f, short((e + 1) % 3)));
        // The faces run downwards, so the renderer is asked at each multiple of 128 and once more
        // at face 0.
        if (f % kInterruptionStep == 0 && renderer.interrupted())
            return;
    }
}

void Emulated3DSMesh::render(GRenderer& renderer)
{
    EmulatedMaterial3DS* material = native_material();
    RenderingProgress progress(GString(g_h3DModule, IDS_MESH_DRAWN), &renderer,
                               get_label() ? get_label() : "");
    // Brings the normals up to date once before the loop, so the calls made for each face only
    // have to read the flag.
    ensure_normals();
    const long nf = n_triangles();
    for (long f = 0; f < nf; ++f)
    {
        draw_triangle(renderer, f, true, material);
        if (!progress.info(double(f) / double(nf)))
            break;
    }
    renderer.piece_drawn(true);
}

void Emulated3DSMesh::draw_triangle(GRenderer& renderer, long face, bool smooth,
                                    EmulatedMaterial3DS* material)
{
    const Vector3D& p0 = vector(face, short(0));
    const Vector3D& p1 = vector(face, short(1));
    const Vector3D& p2 = vector(face, short(2));
    // No point of the face is farther from p0 than h, the longer of the two edges there. When p0
    // lies outside by more than h, the whole face is outside and can be left out.
    const double d = renderer.clipping_volume().distance(p0);
    const double h = std::sqrt(std::max((p2 - p0).sqlength(), (p1 - p0).sqlength()));
    const bool clipping = renderer.use_3D_clipping();
    if (clipping && d < 0 && -d > h)
        return;
    GRenderablePolygon polygon(3);
    const Vector3D flat = smooth ? Vector3D() : normal_to_triangle(face);
    if (smooth)
        ensure_normals();
    for (short k = 0; k < 3; ++k)
    {
        SurfaceLocalParameters& s = *polygon.at(k);
        s.position = vector(face, k);
        s.normal = smooth ? get_normal(face, k) : flat;
    }
    const short index = m_materials.empty() ? short(-1) : m_materials[size_t(face)];
    if (clipping && material)
    {
        // A face counts as turned away only if all three corner normals are. Without a material
        // entry it is then dropped; with one it is still drawn if the material is translucent, the
        // entry is two-sided or an environment map is being made.
        bool back = true;
        for (short k = 0; k < 3 && back; ++k)
            back = (renderer.fromLocalPointToEye(polygon.at(k)->position) &
                    polygon.at(k)->normal) <= 0;
        if (back)
        {
            if (index < 0)
                return;
            if (!EnvironMapShader::IsBusy())
            {
                const MatEntry* entry = material->get_mat_entry(index);
                if (!material->isTranslucent() && !(entry && entry->m_two_sided))
                    return;
            }
        }
    }
    for (short k = 0; k < 3; ++k)
        get_uv(face, k, polygon.at(k)->u, polygon.at(k)->v);
    compute_bump_vectors(polygon);
    if (material)
    {
        const uint8_t fl = m_flags[size_t(face)];
        material->triangle(renderer, p0, fl & Edge0Visible, p1, (fl & Edge1Visible) != 0, p2,
                           (fl & Edge2Visible) != 0);
        if (index >= 0)
            material->set_current_entry(renderer, index);
    }
    // p0 lies d inside the clipping volume and the face reaches at most h from it. With d = 5 and
    // h = 3 it cannot touch the boundary; with h = 6 it might, and the renderer is told so.
    const bool crossing = h > d;
    int direction = 0;
    if (need_subdivide(polygon, direction))
    {
        GRenderablePolygonArray pieces;
        subdivide(polygon, direction, pieces);
        for (long i = 0; i < pieces.getCount(); ++i)
            renderer.putPolygon(*pieces.at(i), crossing, GRenderer::kBothSides);
    }
    else
        renderer.putPolygon(polygon, crossing, GRenderer::kBothSides);
}

void Emulated3DSMesh::compute_bump_vectors(GRenderablePolygon& polygon)
{
    TriangleTangents(polygon);
}

// Planar mapping is taken without a seam here, as in get_pos_and_norm() and ray_intersects_mesh(),
// so such faces stay whole. Faces of a mesh with texture vertices are not split either.
bool Emulated3DSMesh::need_subdivide(const GRenderablePolygon& polygon, int& direction)
{
    if (get_planar_mapping() || !m_texverts.empty())
        return false;
    return RenderableMesh::need_subdivide(polygon, direction);
}

// --- OpenGL previews ----------------------------------------------------------------------

namespace
{
// The grey of a face without material in a preview.
constexpr RGB_Color kNoMaterialGrey(128, 128, 128);

RGB_Color ToRGB(const GFColor& c)
{
    // Clamped before scaling, so that 1.2 gives 255 instead of wrapping round in a byte; 0.5 gives
    // 127.5 and rounds to 128.
    auto channel = [](float x)
    { return (unsigned char)(std::lround(std::clamp(x, 0.0f, 1.0f) * 255.0f)); };
    return RGB_Color(channel(c.red), channel(c.green), channel(c.blue));
}
} // namespace

// A native material gives the shader of the entry. Without one, or without that entry, the mesh's
// whole shader list is used, whatever the number; the result is null when the mesh has no shaders.
Shader* Emulated3DSMesh::gl_material_source(int entry) const
{
    if (EmulatedMaterial3DS* native = native_material())
        if (Shader* s = native->get_entry(entry))
            return s;
    return get_shaders();
}

PixelMap Emulated3DSMesh::gl_get_map_from_material(int entry) const
{
    Shader* source = gl_material_source(entry);
    if (!source)
        return PreviewMaps::Plain(kNoMaterialGrey);
    // The first shader that can be shown decides. A material entry ends the search either way,
    // with its picture or with its plain diffuse colour, while other shaders are passed over until
    // one gives a map with a width.
    for (long i = 0; i < source->getCount(); ++i)
    {
        Shader* s = source->at(i);
        if (auto* m = g_cast<MatEntry>(s))
        {
            if (const PixelMap* picture = m->m_texture1_map.get_map())
                return *picture;
            return PreviewMaps::Plain(ToRGB(m->m_diffuse));
        }
        if (PixelMap map = PreviewMaps::OfShader(s); map.get_width() > 0)
            return map;
    }
    // An empty map means that there is nothing to show; gl_init_material() tests the width and
    // then sets no texture.
    return PixelMap(0, 0, AbstractImage::RGBAlpha);
}

void Emulated3DSMesh::gl_init_material(GRenderer& renderer)
{
    auto* gl = dynamic_cast<OpenGLRenderer*>(&renderer);
    if (!gl)
        return;
    EmulatedMaterial3DS* native = native_material();
    Shader* root = get_shaders();
    const size_t n = size_t(native ? native->entryCount() : root ? root->getCount() : 0);
    // Texture names are made anew only when their number changes. Otherwise the old names are used
    // again and just get their pictures replaced, so calling this repeatedly does not pile up
    // textures.
    if (n != m_textureNames.size())
    {
        if (!m_textureNames.empty())
            gl->delete_texture(int(m_textureNames.size()), m_textureNames.data());
        m_textureNames.assign(n, 0);
        if (n > 0)
            gl->gen_texture_uid(int(n), m_textureNames.data());
    }
    for (size_t i = 0; i < n; ++i)
    {
        gl->bind_texture(m_textureNames[i]);
        PixelMap map = gl_get_map_from_material(int(i));
        if (map.get_width() > 0)
            gl->setTexture(map, OpenGLRenderer::gModulate);
    }
}

void Emulated3DSMesh::gl_draw(GRenderer& renderer)
{
    auto* gl = dynamic_cast<OpenGLRenderer*>(&renderer);
    const long nf = n_triangles();
    if (!gl || nf < 3)
        return;
    GWaitCursor wait;
    MsgBox::put_information("%s", GString(g_h3DModule, kCreateMeshString).c_str());
    ensure_normals();
    // Faces are drawn in the order of their material, so each texture is bound once and not at
    // every change between neighbouring faces. The stable sort keeps the face order within a
    // material.
    std::vector<long> order(static_cast<size_t>(nf));
    std::iota(order.begin(), order.end(), 0L);
    std::stable_sort(order.begin(), order.end(),
                     [this](long a, long b)
                     { return m_materials[size_t(a)] < m_materials[size_t(b)]; });
    GRenderablePolygon polygon(3);
    // Material indices start at -1 for none, so -2 differs from the first face's index. The names
    // bound below come from gl_init_material(), which has to run before.
    int bound = -2;
    for (long f : order)
    {
        const int m = m_materials[size_t(f)];
        if (m != bound && m >= 0 && size_t(m) < m_textureNames.size())
            gl->bind_texture(m_textureNames[size_t(m)]);
        bound = m;
        // The placement of the entry's first texture.
        const MatEntry* entry = nullptr;
        if (Shader* source = gl_material_source(m))
            for (long i = 0; i < source->getCount() && !entry; ++i)
                entry = g_cast<MatEntry>(source->at(i));
        for (short k = 0; k < 3; ++k)
        {
            SurfaceLocalParameters& s = *polygon.at(k);
            s.position = vector(f, k);
            s.normal = get_normal(f, k).normalized();
            float u, v;
            get_uv(f, k, u, v);
            // Turns v over before the entry's placement is applied, so modify_coords() works on
            // the flipped value.
            v = 1 - v;
            if (entry)
                entry->m_texture1_mask.modify_coords(u, v, true);
            s.u = u;
            s.v = v;
        }
        gl->putPolygon(polygon, OpenGLRenderer::kTextured, OpenGLRenderer::kPolygons);
    }
}

EmulatedMaterial3DS* Emulated3DSMesh::native_material() const
{
    Shader* root = get_shaders();
    if (!root)
        return nullptr;
    // For each shader in turn the hook, if one is set, is asked first and the plain cast comes
    // second; the first match in the list wins. Only direct children of the shader list are looked
    // at.
    const FloraMaterialFinder flora = FloraMaterialHook::Get();
    for (long i = 0; i < root->getCount(); ++i)
    {
        Shader* s = root->at(i);
        if (!s)
            continue;
        if (flora)
            if (EmulatedMaterial3DS* found = flora(s))
                return found;
        if (auto* material = g_cast<EmulatedMaterial3DS>(s))
            return material;
    }
    return nullptr;
}

// --- record -------------------------------------------------------------------------------

void Emulated3DSMesh::write(opstream& os)
{
    // The order here is the file format, and read() takes the fields back in the same order.
    // Flags, mapping pairs and materials are written without a count, because their sizes follow
    // from the vertex and face counts at the front.
    os.writeByte(Version);
    RenderableMesh::write(os);
    const long nv = n_vertices(), nf = n_triangles();
    os.writeDWord(uint32_t(nv));
    os.writeDWord(uint32_t(nf));
    for (long i = 0; i < nv; ++i)
        os << m_vertices[i];
    for (long i = 0; i < 3 * nf; ++i)
        os.writeDWord(uint32_t(m_triangles[i]));
    for (uint8_t f : m_flags)
        os.writeByte(f);
    for (float x : m_st)
        os << x;
    for (int16_t m : m_materials)
        os.writeWord(uint16_t(m));
    os << m_keyframer;
    const SmoothingRecord smoothing = !m_groups ? NoSmoothing
                                      : m_as3ds ? SmoothingAs3DS
                                                : SmoothingByNumber;
    os.writeByte(smoothing);
    if (smoothing != NoSmoothing)
        for (long f = 0; f < nf; ++f)
            os.writeDWord(m_groups[f]);
    // Normals and texture vertices each carry their own count; with 0 neither the values nor the
    // indices follow.
    os.writeDWord(uint32_t(m_nVNormals));
    if (m_nVNormals > 0)
    {
        for (int32_t n = 0; n < m_nVNormals; ++n)
            os << m_vnormals[n];
        for (int32_t i : m_nindices)
            os.writeDWord(uint32_t(i));
    }
    os.writeDWord(uint32_t(m_texverts.size()));
    if (!m_texverts.empty())
    {
        for (const Vector3D& v : m_texverts)
            os << v.x << v.y << v.z;
        for (int32_t i : m_tindices)
            os.writeDWord(uint32_t(i));
    }
    os.writeDWord(get_planar_mapping() ? 1 : 0);
}

void Emulated3DSMesh::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    RenderableMesh::read(is);
    const long nv = CheckedCount(is, 3 * sizeof(float));
    const long nf = CheckedCount(is, 3 * sizeof(int32_t));
    // Both sizes have to be set before the loops below, which fill the arrays in place; vertices
    // go first because set_face_count() preserves them.
    set_vertex_count(nv);
    set_face_count(nf);
    for (long i = 0; i < nv; ++i)
        is >> m_vertices[i];
    for (long i = 0; i < 3 * nf; ++i)
        m_triangles[i] = int32_t(is.readDWord());
    // The loop above wrote the indices directly, so lists built for the former faces must be
    // marked as out of date.
    topology_changed();
    is.check();
    if (nf > 0)
        is.readBytes(m_flags.data(), size_t(nf));
    for (float& x : m_st)
        is >> x;
    for (int16_t& m : m_materials)
        m = int16_t(is.readWord());
    if (version >= 1)
    {
        if (version < 3)
            m_keyframer.read_old(is);
        else
            is >> m_keyframer;
    }
    m_groups.reset();
    m_groupsCount = 0;
    if (version >= 2)
    {
        const uint8_t smoothing = is.readByte();
        if (smoothing != NoSmoothing)
        {
            // The groups take one 32-bit value for each face, and the stream is asked about that
            // amount before the array is made.
            is.checkCount(uint64_t(nf), sizeof(uint32_t));
            auto groups = std::make_unique<uint32_t[]>(size_t(std::max(nf, 1L)));
            for (long f = 0; f < nf; ++f)
                groups[f] = is.readDWord();
            set_smooth_group(groups.release(), smoothing == SmoothingAs3DS);
        }
    }
    is.check();
    set_options(kMeshOption, true);
    if (version < 4)
        MeshAreaHooks::convert_into_areaeditable(this);
    if (version >= 5)
    {
        const long nn = CheckedCount(is, 3 * sizeof(float));
        // Comes after set_face_count(), since the index array filled below gets its size from the
        // face count.
        set_normals_count(nn);
        if (nn > 0)
        {
            for (Vector3D& n : m_normalStore)
                if (version == 6)
                    is >> n.x >> n.y >> n.z;
                else
                    is >> n;
            is.checkCount(uint64_t(nf) * 3, sizeof(int32_t));
            for (int32_t& i : m_nindices)
                i = int32_t(is.readDWord());
        }
    }
    if (version >= 6)
    {
        const long nt = CheckedCount(is, 3 * sizeof(double));
        set_texvert_count(nt);
        if (nt > 0)
        {
            for (Vector3D& v : m_texverts)
                is >> v.x >> v.y >> v.z;
            is.checkCount(uint64_t(m_tindices.size()), sizeof(int32_t));
            for (int32_t& i : m_tindices)
                i = int32_t(is.readDWord());
        }
    }
    if (version >= 8)
        set_planar_mapping(is.readDWord() != 0);
    is.check();
    // Most methods use these indices without a check of their own, so a record with a bad one has
    // to be refused before the mesh is drawn or measured.
    check_indices();
    // A record without groups gets group 1 on every face, which makes the whole mesh smooth. With
    // a single group build_normals() uses the plain vertex normals.
    if (!m_groups && nf > 0)
    {
        auto groups = std::make_unique<uint32_t[]>(size_t(nf));
        std::fill(groups.get(), groups.get() + nf, 1u);
        set_smooth_group(groups.release(), m_as3ds);
    }
    // A mesh that is read into again may still hold a box and normals made from its former
    // vertices.
    m_box.reset();
    free_normals();
}

// Throws at the first index that points outside its array. Indices are stored unsigned and
// converted back, so a stored 0xFFFFFFFF arrives as -1, and the test for negative values catches
// it.
void Emulated3DSMesh::check_indices() const
{
    const long nv = n_vertices();
    for (long i = 0; i < 3 * n_triangles(); ++i)
        if (m_triangles[i] < 0 || m_triangles[i] >= nv)
            throw InvalidPStream_Exception(mrv::FieldError("Emulated3DSMesh", "face's vertex index",
                                                           m_triangles[i], "names no vertex"));
    for (int32_t i : m_nindices)
        if (i < 0 || i >= m_nVNormals)
            throw InvalidPStream_Exception(
                mrv::FieldError("Emulated3DSMesh", "corner's normal index", i, "names no normal"));
    for (int32_t i : m_tindices)
        if (i < 0 || size_t(i) >= m_texverts.size())
            throw InvalidPStream_Exception(mrv::FieldError(
                "Emulated3DSMesh", "corner's texture vertex index", i, "names no texture vertex"));
}
