/*
 * Builds, stores and poses plant meshes. A chunk is read record by record into meshes, joints and
 * materials, its cross references are checked, and `finish` then joins the meshes' vertices into
 * one array with an index list per material. From then on a mesh only points at its slice of that
 * array, so code that clears, copies or replaces the array must deal with those pointers as well.
 * For motion, `saveRestPose` records positions and local matrices, `animateWind` turns the joints
 * away from that record, and `deform` skins the shared vertices from it. `write` stores the meshes
 * with their own slices and not the shared array or the index lists, which reading rebuilds.
 */
#include "plugins/Greenfetch/PlantEngine/PlantGeom.h"

#include "base/pstream.h"
#include "plugins/Greenfetch/PlantEngine/PlantRecords.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

using namespace plantrecords;

namespace
{
const char* const kSource = "PlantEngine/PlantGeomImpl";
// The line `instance` reports in place of its own __LINE__ when the source geometry has more than
// one mesh.
constexpr int kLineInstanceMeshes = 289;

constexpr uint32_t kRecordVersion = 1;
// Four characters with no terminating zero, so a comparison or a write must give the length 4
// itself.
const char kChunkTag[4] = {'V', 'L', 'O', '1'};

// Smallest sizes of the records, for the count checks.
constexpr uint64_t kVertexBytes = 40;
constexpr uint64_t kTriangleBytes = 16;
// 84 bytes for a mesh without vertices and triangles: version, two counts, sidedness, parent and a
// matrix without its kind word.
constexpr uint64_t kMeshBytes = 4 + 4 + 4 + 4 + 4 + 64;
// 272 bytes for a joint without children: version, three vectors, three matrices of 64 + 4 bytes,
// parent, child count and five closing words.
constexpr uint64_t kJointBytes = 4 + 36 + 3 * 68 + 4 + 4 + 20;
// 85 bytes with six empty strings, each counted as its 4-byte length. With 850 bytes left, a count
// above 10 therefore cannot be true. A minimum set too high would refuse good chunks.
constexpr uint64_t kMaterialBytes = 4 + 1 + 4 + 40 + 5 * 4 + 16;
constexpr uint64_t kPixelBytes = 4;

// The wind's few-joint rule and its defaults.
constexpr size_t kFewJoints = 10;
constexpr int kWindTerms = 5;
constexpr float kWindStrength = 0.7f;
constexpr float kWindPeriod = 10;
constexpr float kTiny = 1e-6f;

[[noreturn]] void fail(int line, const char* message = "")
{
    throw VerifyException(message, kSource, line);
}

void writeMatrix(opstream& out, const PlantMatrix& m, bool withKind)
{
    for (int i = 0; i < 16; ++i)
        writeF32(out, m[i]);
    if (withKind)
        writeU32(out, m.kind());
}

PlantMatrix readMatrix(PlantRecordReader& in, bool withKind, int line)
{
    // Sixteen floats in the order `writeMatrix` puts them out. The kind word follows only for
    // joint matrices; a mesh matrix has none, so both sides must pass the same `withKind` or the
    // rest of the record shifts by 4 bytes.
    float e[16];
    for (float& v : e)
        v = in.f32(line);
    if (!withKind)
        return PlantMatrix(e);
    // The file holds a 32-bit word, of which only the low 16 bits count.
    const uint16_t stored = uint16_t(in.u32(line) & 0xFFFF);
    PlantMatrix m;
    // Only the three kinds exist; any other word is general.
    const bool known = stored == PlantMatrix::Kind_General || stored == PlantMatrix::Kind_Rigid ||
                       stored == PlantMatrix::Kind_Identity;
    m.setRaw(e, known ? stored : uint16_t(PlantMatrix::Kind_General));
    return m;
}

Vec3f readVec3(PlantRecordReader& in, int line)
{
    // The three reads stand in one declaration because its initialisers run from left to right. As
    // arguments of a constructor call they would have no fixed order, and the components could
    // change places.
    const float x = in.f32(line), y = in.f32(line), z = in.f32(line);
    return {x, y, z};
}

void writeVec3(opstream& out, const Vec3f& v)
{
    writeF32(out, v.x);
    writeF32(out, v.y);
    writeF32(out, v.z);
}
} // namespace

// ---- materials ----

bool PlantMaterial::looksLike(const PlantMaterial& o) const
{
    if (twoSided != o.twoSided || transp != o.transp || ambient != o.ambient ||
        diffuse != o.diffuse || specular != o.specular || power != o.power ||
        bumpAmpl != o.bumpAmpl || dispAmpl != o.dispAmpl || shift_u != o.shift_u ||
        shift_v != o.shift_v || scale_u != o.scale_u || scale_v != o.scale_v ||
        alphaTexture != o.alphaTexture || blendTexture != o.blendTexture ||
        bumpTexture != o.bumpTexture || dispTexture != o.dispTexture)
        return false;
    // One textured side is enough to decide by texture: two materials with the same colour texture
    // merge even when r is 0.2 in one and 0.9 in the other, while a textured and an untextured one
    // never match.
    if (!colorTexture.empty() || !o.colorTexture.empty())
        return colorTexture == o.colorTexture;
    return r == o.r && g == o.g && b == o.b;
}

bool PlantMaterial::operator==(const PlantMaterial& o) const
{
    // Adds what `looksLike` leaves out: the name, and the colour of a textured material.
    return looksLike(o) && name == o.name && colorTexture == o.colorTexture && r == o.r &&
           g == o.g && b == o.b;
}

// ---- meshes ----

PlantMesh::PlantMesh(const PlantMesh& other)
{
    *this = other;
}

// The class declares copying and no move, so a vector of meshes that grows copies its elements
// too. A mesh that pointed into a shared array owns its vertices again after such a growth;
// `assign` reserves its list for this reason.
PlantMesh& PlantMesh::operator=(const PlantMesh& other)
{
    // Without this return, assigning a finished mesh to itself would detach it from the shared
    // array.
    if (this == &other)
        return *this;
    // A copy owns its vertices, also of a mesh that points into a shared array.
    if (other.external)
        vertices.assign(other.external, other.external + other.externalCount);
    else
        vertices = other.vertices;
    triangles = other.triangles;
    twoSided = other.twoSided;
    // `vertexData` prefers the external pointer, so a leftover one would hide the vertices just
    // copied.
    external = nullptr;
    externalCount = 0;
    parent = other.parent;
    matrix = other.matrix;
    return *this;
}

int PlantMesh::getVertexCount()
{
    return int(vertexCount());
}

const PlantVertex* PlantMesh::getVertices()
{
    return vertexData();
}

void PlantMesh::read(PlantRecordReader& in)
{
    in.u32(__LINE__); // version, not checked
    // `count` sets the number of vertices against the bytes left before the resize, so a damaged
    // count does not lead to a huge allocation.
    const uint32_t n = in.count(in.i32(__LINE__), kVertexBytes, __LINE__);
    vertices.resize(n);
    for (PlantVertex& v : vertices)
    {
        v.x = in.f32(__LINE__);
        v.y = in.f32(__LINE__);
        v.z = in.f32(__LINE__);
        v.nx = in.f32(__LINE__);
        v.ny = in.f32(__LINE__);
        v.nz = in.f32(__LINE__);
        v.u = in.f32(__LINE__);
        v.v = in.f32(__LINE__);
        v.weight = in.f32(__LINE__);
        v.joint = in.i32(__LINE__);
    }
    const uint32_t t = in.count(in.i32(__LINE__), kTriangleBytes, __LINE__);
    triangles.resize(t);
    for (PlantTriangle& tri : triangles)
    {
        tri.a = in.u32(__LINE__);
        tri.b = in.u32(__LINE__);
        tri.c = in.u32(__LINE__);
        tri.material = in.i32(__LINE__);
        // Vertex indices can be checked here because n is already known. Joint and material
        // indices have to wait for `checkIndices`, as those lists come later in the chunk.
        if (tri.a >= n || tri.b >= n || tri.c >= n)
            in.fail(__LINE__, "A triangle names a vertex its mesh does not have");
    }
    twoSided = in.i32(__LINE__);
    parent = in.i32(__LINE__);
    matrix = readMatrix(in, false, __LINE__);
    // The record just read is in the mesh's own vector; a slice from earlier use must not cover
    // it.
    external = nullptr;
    externalCount = 0;
}

void PlantMesh::write(opstream& out)
{
    writeU32(out, kRecordVersion);
    // Goes through `vertexData` because `finish` empties the mesh's own vector; reading that
    // directly would write a finished mesh with no vertices.
    const PlantVertex* v = vertexData();
    const size_t n = vertexCount();
    writeI32(out, int32_t(n));
    for (size_t i = 0; i < n; ++i)
    {
        const float f[9] = {v[i].x,  v[i].y, v[i].z, v[i].nx,    v[i].ny,
                            v[i].nz, v[i].u, v[i].v, v[i].weight};
        for (float x : f)
            writeF32(out, x);
        writeI32(out, v[i].joint);
    }
    writeI32(out, int32_t(triangles.size()));
    for (const PlantTriangle& t : triangles)
    {
        writeU32(out, t.a);
        writeU32(out, t.b);
        writeU32(out, t.c);
        writeI32(out, t.material);
    }
    writeI32(out, twoSided);
    writeI32(out, parent);
    writeMatrix(out, matrix, false);
}

// ---- thumbnail ----

void PlantThumbnail::getPixel(uint8_t out[4], int column, int row)
{
    std::memset(out, 0, 4);
    if (column < 0 || row < 0 || column >= m_width || row >= m_height)
        return;
    // Pixels lie row by row: with a width of 4, column 1 of row 2 is element 9. The range test
    // above also covers an empty image, as no column is below a width of 0.
    const uint32_t p = m_pixels[size_t(row) * size_t(m_width) + size_t(column)];
    std::memcpy(out, &p, 4);
}

void PlantThumbnail::setPixel(int column, int row, const uint8_t pixel[4])
{
    if (column < 0 || row < 0 || column >= m_width || row >= m_height)
        return;
    std::memcpy(&m_pixels[size_t(row) * size_t(m_width) + size_t(column)], pixel, 4);
}

void PlantThumbnail::setSize(int width, int height)
{
    // A negative size counts as 0, which keeps the product below from wrapping to a huge value
    // when it is cast to size_t.
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_pixels.assign(size_t(m_width) * size_t(m_height), 0);
}

void PlantThumbnail::read(ipstream& stream)
{
    PlantRecordReader in(stream, kSource);
    in.u32(__LINE__); // version, not checked
    const int32_t w = in.i32(__LINE__);
    const int32_t h = in.i32(__LINE__);
    if (w < 0 || h < 0)
        in.fail(__LINE__, "The thumbnail has a negative size");
    // The product is taken in 64 bits, where two 32-bit sizes cannot overflow. 65536 x 65536 is
    // one more than 32 bits hold, so it is passed on as -1, a count that no block can have.
    in.count(int64_t(w) * int64_t(h) > int64_t(UINT32_MAX) ? -1 : int64_t(w) * int64_t(h),
             kPixelBytes, __LINE__);
    // The old image goes first and the new pixels gather in a local vector. If the stream ends
    // half way, the thumbnail is left empty and not with a size that its pixels do not match.
    setSize(0, 0);
    std::vector<uint32_t> pixels(size_t(int64_t(w) * int64_t(h)));
    for (uint32_t& p : pixels)
        p = in.u32(__LINE__);
    m_width = w;
    m_height = h;
    m_pixels = std::move(pixels);
}

void PlantThumbnail::write(opstream& out)
{
    writeU32(out, kRecordVersion);
    writeI32(out, m_width);
    writeI32(out, m_height);
    for (uint32_t p : m_pixels)
        writeU32(out, p);
}

// ---- the geometry ----

PlantGeom::PlantGeom()
{
    setWindDirection(0, false);
    setWindStrength(kWindStrength);
    setWindPeriod(kWindPeriod);
}

IPlantMesh* PlantGeom::getMesh(int i)
{
    return i >= 0 && size_t(i) < meshes.size() ? &meshes[size_t(i)] : nullptr;
}

IPlantObj* PlantGeom::getObj(int i)
{
    return i >= 0 && size_t(i) < objs.size() ? &objs[size_t(i)] : nullptr;
}

PlantMaterial* PlantGeom::getMaterial(int i)
{
    return i >= 0 && size_t(i) < materials.size() ? &materials[size_t(i)] : nullptr;
}

PlantJoint* PlantGeom::getJoint(int i)
{
    return i >= 0 && size_t(i) < joints.size() ? &joints[size_t(i)] : nullptr;
}

// Sets only the local matrix; world matrices and vertices follow at the next `deform`. An index
// out of range is ignored.
void PlantGeom::setJointLocal(const PlantMatrix& local, int joint)
{
    if (joint >= 0 && size_t(joint) < joints.size())
        joints[size_t(joint)].local = local;
}

void PlantGeom::clearVertices()
{
    // Meshes that point into the shared array keep their own copy.
    for (PlantMesh& mesh : meshes)
        if (mesh.external)
            mesh = PlantMesh(mesh);
    // The copies above must be made before this: once the array is cleared, the meshes' pointers
    // lead to elements that no longer exist. Joints, materials and the rest pose stay.
    vertices.clear();
    objs.clear();
}

void PlantGeom::clearMeshes()
{
    // The shared vertices and the objs stay, and `deform` needs no meshes, so a finished geometry
    // can still be posed. It can no longer be written with its triangles, since `write` takes them
    // from the meshes.
    meshes.clear();
}

void PlantGeom::clear()
{
    vertices.clear();
    objs.clear();
    meshes.clear();
    joints.clear();
    materials.clear();
    restPositions.clear();
    restLocals.clear();
    // Marks the size as not measured. The wind settings and the bounds are kept, as a chunk does
    // not fill them.
    size = -1;
}

void PlantGeom::updateBounds()
{
    // Starts from an inverted box so that the first vertex sets both ends. With no vertices the
    // box stays inverted, with a minimum above its maximum.
    for (int a = 0; a < 3; ++a)
    {
        m_boundsMin[a] = FLT_MAX;
        m_boundsMax[a] = -FLT_MAX;
    }
    for (const PlantVertex& v : vertices)
    {
        const float p[3] = {v.x, v.y, v.z};
        for (int a = 0; a < 3; ++a)
        {
            m_boundsMin[a] = std::min(m_boundsMin[a], p[a]);
            m_boundsMax[a] = std::max(m_boundsMax[a], p[a]);
        }
    }
}

float PlantGeom::updateSize(bool force)
{
    // The cached diagonal is reused until `force` is set. `deform` changes the bounds but not this
    // value, so the size stays that of the pose in which it was measured.
    if (size >= 0 && !force)
        return size;
    // No vertices give 0 without storing it, so a later call still measures once vertices exist.
    if (vertices.empty())
        return 0;
    updateBounds();
    const Vec3f d(m_boundsMax[0] - m_boundsMin[0], m_boundsMax[1] - m_boundsMin[1],
                  m_boundsMax[2] - m_boundsMin[2]);
    // The diagonal of the bounds: a box of 3 x 4 x 12 gives 13.
    size = std::sqrt(dot(d, d));
    return size;
}

void PlantGeom::saveRestPose()
{
    // Takes the current state as the rest, so it belongs after `finish`, which fills the shared
    // vertices, and before the first sway; a later call would make a bent pose the new rest.
    restPositions.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i)
        restPositions[i] = vertices[i].position();
    restLocals.resize(joints.size());
    for (size_t i = 0; i < joints.size(); ++i)
        restLocals[i] = joints[i].local;
}

void PlantGeom::clearRestPose()
{
    // `animateWind` compares the number of rest matrices with the joints, so for a plant with
    // joints it does nothing until the rest pose is saved again.
    restPositions.clear();
    restLocals.clear();
}

PlantMesh& PlantGeom::addMesh(int twoSided)
{
    // The reference answered holds only until the next mesh is added, as the vector may then move
    // its elements.
    meshes.emplace_back(twoSided);
    return meshes.back();
}

std::vector<int32_t> PlantGeom::finish()
{
    // 1. Merge equal materials.
    std::vector<int32_t> map(materials.size());
    // The first of several equal materials is kept, with its name. For materials A, B and a third
    // that looks like A, `kept` becomes A, B and `map` 0, 1, 0.
    std::vector<PlantMaterial> kept;
    for (size_t k = 0; k < materials.size(); ++k)
    {
        size_t hit = kept.size();
        for (size_t j = 0; j < kept.size(); ++j)
            if (materials[k].looksLike(kept[j]))
            {
                hit = j;
                break;
            }
        if (hit == kept.size())
            kept.push_back(materials[k]);
        map[k] = int32_t(hit);
    }
    materials = std::move(kept);

    // 2. Rewrite the material indices and count the triangles per material.
    std::vector<size_t> perMaterial(materials.size(), 0);
    size_t total = 0;
    for (PlantMesh& mesh : meshes)
    {
        const size_t n = mesh.vertexCount();
        for (PlantTriangle& t : mesh.triangles)
        {
            // Both indices are tested before use because meshes also come from a build and not
            // only from `read`. The material is tested against the size of `map`, the old list, as
            // triangles still carry the old numbers here.
            if (t.material < 0 || size_t(t.material) >= map.size())
                fail(__LINE__, "A triangle names a material the geometry does not have");
            if (t.a >= n || t.b >= n || t.c >= n)
                fail(__LINE__, "A triangle names a vertex its mesh does not have");
            t.material = map[size_t(t.material)];
            ++perMaterial[size_t(t.material)];
        }
        total += n;
    }

    // 3. The shared vertex array and one obj per material.
    std::vector<PlantVertex> shared;
    shared.reserve(total);
    std::vector<size_t> first(meshes.size());
    for (size_t m = 0; m < meshes.size(); ++m)
    {
        // Slices are remembered as offsets and not as pointers. The vertices are copied through
        // `vertexData`, so a second `finish` works too: it reads the old shared array, which is
        // replaced only in step 4.
        first[m] = shared.size();
        const PlantVertex* v = meshes[m].vertexData();
        shared.insert(shared.end(), v, v + meshes[m].vertexCount());
    }
    objs.assign(materials.size(), PlantObj());
    for (size_t k = 0; k < objs.size(); ++k)
    {
        objs[k].material = int32_t(k);
        objs[k].indices.reserve(perMaterial[k] * 3);
    }
    for (size_t m = 0; m < meshes.size(); ++m)
    {
        // Triangle indices count within their mesh; adding the slice's start makes them count in
        // the shared array. In a mesh that starts at 100, the triangle 0, 1, 2 becomes 100, 101,
        // 102.
        const uint32_t base = uint32_t(first[m]);
        for (const PlantTriangle& t : meshes[m].triangles)
        {
            PlantObj& obj = objs[size_t(t.material)];
            obj.indices.push_back(base + t.a);
            obj.indices.push_back(base + t.b);
            obj.indices.push_back(base + t.c);
            // Set again for each triangle, so where meshes of different sidedness share a
            // material, the last one in mesh order decides.
            obj.twoSided = meshes[m].twoSided;
        }
    }

    // 4. Each mesh sees its slice of the shared array.
    vertices = std::move(shared);
    for (size_t m = 0; m < meshes.size(); ++m)
    {
        PlantMesh& mesh = meshes[m];
        // The count has to be taken before the mesh's own vector is cleared, because for a mesh
        // not finished before it comes from there.
        mesh.externalCount = mesh.vertexCount();
        mesh.vertices.clear();
        mesh.vertices.shrink_to_fit();
        mesh.external = mesh.externalCount ? vertices.data() + first[m] : nullptr;
        if (!mesh.external)
            mesh.externalCount = 0;
    }

    // 5. The materials' sidedness comes from their objs.
    for (size_t k = 0; k < materials.size(); ++k)
        materials[k].twoSided = uint8_t(objs[k].twoSided != 0);
    // The caller needs this map for material numbers it keeps elsewhere, since those in the
    // triangles are already rewritten.
    return map;
}

// `other` must hold at most one mesh and stays unchanged, as the copy owns its vertices. Material
// numbers, parent and matrix are copied as they are, so both geometries must list their materials
// in the same order.
int PlantGeom::instance(const PlantGeom& other, const PlantMatrix& M)
{
    if (other.meshes.empty())
        return -1;
    if (other.meshes.size() > 1)
        fail(kLineInstanceMeshes);
    meshes.push_back(other.meshes.front());
    transformMesh(meshes.back(), M, true);
    return int(meshes.size()) - 1;
}

void PlantGeom::transformMesh(PlantMesh& mesh, const PlantMatrix& M, bool withNormals)
{
    if (M.isIdentity())
        return;
    // Works on whatever `vertexData` answers: for a finished mesh this changes the shared array
    // itself. The mesh's own `matrix` is not updated.
    PlantVertex* v = mesh.vertexData();
    for (size_t i = 0, n = mesh.vertexCount(); i < n; ++i)
    {
        v[i].setPosition(M.transformPoint(v[i].position()));
        if (withNormals)
            v[i].setNormal(M.transformDirection(v[i].normal()));
    }
}

void PlantGeom::updateJoints(bool withInverse)
{
    // A parent lies below its child (the skeleton pass appends children
    // after their parent, and the reader refuses anything else), so one walk
    // in index order visits every parent before its children.
    for (size_t j = 0; j < joints.size(); ++j)
    {
        PlantJoint& joint = joints[j];
        const int32_t p = joint.parent;
        // A parent's world matrix times the child's local one places the child; a joint without a
        // usable parent is placed by its local matrix alone.
        if (p >= 0 && size_t(p) < j)
            joint.world = PlantMatrix::multiply(joints[size_t(p)].world, joint.local);
        else
            joint.world = joint.local;
        joint.position = joint.world.transformPoint(Vec3f());
        joint.endPoint = joint.world.transformPoint(joint.segment);
        // Wanted only when the current pose is to become the bind pose. `deform` passes false: a
        // fresh inverse in each pose would cancel the motion.
        if (withInverse)
            joint.inverseBind = joint.world.inverse();
    }
}

namespace
{
/// The joints' skinning transforms for the vertex loop, kept compact (the
/// loop reaches two random joints per vertex): the 3 x 4 upper rows of each
/// and its parent; the whole matrices only where one is not affine, so that
/// a vertex costs no branch on the matrix kind and no division.
struct SkinTransforms
{
    // Each joint's translation stands at places 3, 7 and 11 of its twelve values.
    std::vector<float> rows;      // 12 per joint
    std::vector<int32_t> parents; // -1 for none
    std::vector<PlantMatrix> full;
    // One joint whose last row is not 0, 0, 0, 1 turns this off for the whole geometry, so the
    // choice of path is the same for each vertex.
    bool affine = true;

    Vec3f apply(size_t j, const Vec3f& p) const
    {
        if (!affine)
            return full[j].transformPoint(p);
        const float* m = &rows[j * 12];
        return Vec3f(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3],
                     m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                     m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]);
    }
};

/// The vertex loop of deform. It takes no fuzzing coverage: its branches are
/// few and fixed, and the counters would be most of its cost in the
/// sanitized build that also measures it.
#if defined(__clang__)
__attribute__((no_sanitize("coverage")))
#endif
void skinVertices(PlantVertex* v, const Vec3f* r, size_t n, const SkinTransforms& skin,
                  Vec3f& lo, Vec3f& hi)
{
    const size_t jointCount = skin.parents.size();
    const float* rows = skin.rows.data();
    const int32_t* parents = skin.parents.data();
    lo = Vec3f(FLT_MAX, FLT_MAX, FLT_MAX);
    hi = Vec3f(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (size_t i = 0; i < n; ++i)
    {
        // A vertex without a valid joint keeps its position but still counts for the bounds below.
        const int32_t j = v[i].joint;
        if (j >= 0 && size_t(j) < jointCount)
        {
            const int32_t k = parents[j];
            if (skin.affine)
            {
                // The common case, written out: two affine transforms and a blend.
                const float rx = r[i].x, ry = r[i].y, rz = r[i].z;
                // Reads the rest position and not the vertex itself, so the result depends only on
                // the current joints and errors do not add up from frame to frame.
                const float* a = rows + size_t(j) * 12;
                float px = a[0] * rx + a[1] * ry + a[2] * rz + a[3];
                float py = a[4] * rx + a[5] * ry + a[6] * rz + a[7];
                float pz = a[8] * rx + a[9] * ry + a[10] * rz + a[11];
                if (k >= 0)
                {
                    const float* b = rows + size_t(k) * 12;
                    // The weight is the share of the vertex's own joint and the remainder goes to
                    // its parent: 0.25 gives a quarter own and three quarters parent. Without a
                    // parent the weight is not used.
                    const float w = v[i].weight, u = 1 - w;
                    px = px * w + (b[0] * rx + b[1] * ry + b[2] * rz + b[3]) * u;
                    py = py * w + (b[4] * rx + b[5] * ry + b[6] * rz + b[7]) * u;
                    pz = pz * w + (b[8] * rx + b[9] * ry + b[10] * rz + b[11]) * u;
                }
                v[i].x = px;
                v[i].y = py;
                v[i].z = pz;
            }
            else
            {
                Vec3f p = skin.apply(size_t(j), r[i]);
                if (k >= 0)
                {
                    const float w = v[i].weight;
                    p = p * w + skin.apply(size_t(k), r[i]) * (1 - w);
                }
                v[i].setPosition(p);
            }
        }
        lo.x = std::min(lo.x, v[i].x), hi.x = std::max(hi.x, v[i].x);
        lo.y = std::min(lo.y, v[i].y), hi.y = std::max(hi.y, v[i].y);
        lo.z = std::min(lo.z, v[i].z), hi.z = std::max(hi.z, v[i].z);
    }
}
} // namespace

void PlantGeom::deform(const std::vector<Vec3f>& rest, Vec3f& min, Vec3f& max)
{
    // The joints are brought up to date even when the rest positions do not fit. In that case the
    // vertices, the bounds, `min` and `max` stay as they were.
    updateJoints(false);
    if (rest.size() != vertices.size())
        return;
    // Each joint's skinning transform once; the vertices then cost one or two
    // point transforms each, whatever the number of joints.
    const size_t jointCount = joints.size();
    SkinTransforms skin;
    skin.rows.resize(jointCount * 12);
    skin.parents.resize(jointCount);
    skin.full.resize(jointCount);
    for (size_t j = 0; j < jointCount; ++j)
    {
        // The inverse bind matrix takes a rest position into the joint's space and the world
        // matrix takes it to the present pose. In the bind pose the two cancel and the vertices
        // come out at rest. Only positions are skinned; normals keep their values.
        skin.full[j] = PlantMatrix::multiply(joints[j].world, joints[j].inverseBind);
        const float* e = skin.full[j].elements();
        std::copy(e, e + 12, &skin.rows[j * 12]);
        skin.affine = skin.affine && e[12] == 0 && e[13] == 0 && e[14] == 0 && e[15] == 1;
        const int32_t k = joints[j].parent;
        // A parent out of range becomes -1, which lets the vertex loop index parents with a test
        // for the sign alone.
        skin.parents[j] = k >= 0 && size_t(k) < jointCount ? k : -1;
    }
    Vec3f lo, hi;
    skinVertices(vertices.data(), rest.data(), vertices.size(), skin, lo, hi);
    m_boundsMin[0] = lo.x, m_boundsMin[1] = lo.y, m_boundsMin[2] = lo.z;
    m_boundsMax[0] = hi.x, m_boundsMax[1] = hi.y, m_boundsMax[2] = hi.z;
    min = lo;
    max = hi;
}

void PlantGeom::setWindDirection(float angle, bool scaled)
{
    const float a = scaled ? angle * (1 / plantconst::kPiF) : angle;
    // A unit vector in the y-z plane; an angle of 0 points along +y.
    windDirection = Vec3f(0, std::cos(a), -std::sin(a));
}

void PlantGeom::setWindStrength(float strength)
{
    // A negative strength counts as 0, which keeps the logarithm defined and makes all amplitudes
    // 0. The default 0.7 gives a base of 0.49 and amplitudes from about 0.053 to 0.265, in five
    // equal steps.
    const float s = std::max(strength, 0.0f);
    windBase = s * s;
    for (int i = 0; i < kWindTerms; ++i)
        windAmplitude[i] = std::log(1 + s) * 0.1f * float(i + 1);
}

void PlantGeom::setWindPeriod(float period)
{
    for (int i = 0; i < kWindTerms; ++i)
        windFrequency[i] = plantconst::kTwoPiF / period * float(i + 1);
}

void PlantGeom::animateWind(float time)
{
    // Needs a `saveRestPose` made with the present number of joints; otherwise nothing moves.
    if (restLocals.size() != joints.size())
        return;
    // Reseeding on each call gives a joint the same phase in each frame; with a running generator
    // the plant would jitter.
    windRandom.setState(windSeed);
    // With fewer than 10 joints the first joint sways as well; from 10 on it is left out and keeps
    // its local matrix.
    const bool few = joints.size() < kFewJoints;
    for (size_t index = few ? 0 : 1; index < joints.size(); ++index)
    {
        PlantJoint& J = joints[index];
        // Drawn before any test on the joint, so that a joint that stays at rest still uses up its
        // number and the phases of those after it do not shift.
        const float phase = float(windRandom.uniform(0, plantconst::kTwoPiF));
        const float segments = float(std::max(J.segmentCount, 1));
        float x = 0;
        if (few)
        {
            float sum = windBase;
            for (int g = 1; g <= 4; ++g)
                sum +=
                    std::cos(time * windFrequency[g - 1] + phase * float(g)) * 1.5f / float(g * g);
            // Small plants ignore level and segment index. The four cosines weigh 1.5, 0.375,
            // about 0.167 and about 0.094, and the wind base shifts the sum to one side.
            x = windAmplitude[0] * 10 / segments * sum;
        }
        else if (J.level >= windMinLevel)
        {
            // Levels above 4 share the last term. A joint of level 2 sums the terms 2, 3 and 4
            // with the divisors 1, 4 and 9; one of level 4 has a single, faster term.
            const int L = std::clamp(J.level, 0, 4);
            float sum = windBase;
            for (int i = L; i <= 4; ++i)
            {
                const float h = float(i - L + 1);
                sum += (std::cos(time * windFrequency[i] + phase * h) + 1) / (h * h);
            }
            // The bend grows along a branch: segment index 2 of 4 segments gets three quarters of
            // the amplitude times the sum.
            x = float(J.segmentIndex + 1) * windAmplitude[L] / segments * sum;
        }
        // Reached with zero strength, and by joints below the minimum level in larger plants. The
        // rest matrix is put back, as the joint may still hold the bend of an earlier call.
        if (std::fabs(x) < kTiny)
        {
            J.local = restLocals[index];
            continue;
        }
        const Vec3f axis = cross(J.segment, windDirection);
        const float t = std::min(angle(J.segment, windDirection) / plantconst::kTwoPiF, 1.0f);
        // A smooth step on the angle between segment and wind as a part of a full turn: a right
        // angle gives t = 0.25 and a factor of 0.15625, so a segment already along the wind hardly
        // turns.
        const float bend = t * t * (3 - 2 * t);
        // A segment parallel to the wind has a cross product of nearly zero length, which cannot
        // be normalised; it gets the identity and no bend.
        const PlantMatrix B = length(axis) < kTiny
                                  ? PlantMatrix()
                                  : PlantMatrix::rotationAboutAxis(normalize(axis), x * bend);
        // Starts from the saved matrix and not from the current one, so bends do not pile up over
        // the frames.
        J.local = PlantMatrix::multiply(restLocals[index], B);
    }
    Vec3f min, max;
    deform(restPositions, min, max);
}

void PlantGeom::assign(IPlantGeom* other)
{
    // A null pointer or another implementation of the interface fails the cast and leaves this
    // geometry as it is.
    auto* from = dynamic_cast<PlantGeom*>(other);
    if (!from || from == this)
        return;
    // Must come before the meshes, whose new pointers lead into this copy.
    vertices = from->vertices;
    objs = from->objs;
    meshes.clear();
    // Keeps the vector from growing in the loop. Growth would copy the meshes already done and
    // turn their slices back into vertices of their own.
    meshes.reserve(from->meshes.size());
    for (const PlantMesh& m : from->meshes)
    {
        meshes.push_back(m); // a copy owns its vertices ...
        if (m.external)
        {
            // ... but one that saw the shared array sees our copy of it.
            PlantMesh& mine = meshes.back();
            mine.vertices.clear();
            // The slice's offset in the source array is applied to our array, which has the same
            // length and order.
            mine.external = vertices.data() + (m.external - from->vertices.data());
            mine.externalCount = m.externalCount;
        }
    }
    joints = from->joints;
    materials = from->materials;
    size = from->size;
    restPositions = from->restPositions;
    restLocals = from->restLocals;
    windDirection = from->windDirection;
    windSeed = from->windSeed;
    windMinLevel = from->windMinLevel;
    windRandom = from->windRandom;
    windBase = from->windBase;
    std::copy(std::begin(from->windFrequency), std::end(from->windFrequency), windFrequency);
    std::copy(std::begin(from->windAmplitude), std::end(from->windAmplitude), windAmplitude);
    std::copy(std::begin(from->m_boundsMin), std::end(from->m_boundsMin), m_boundsMin);
    std::copy(std::begin(from->m_boundsMax), std::end(from->m_boundsMax), m_boundsMax);
}

// ---- the chunk ----

void PlantGeom::readJoint(PlantRecordReader& in, PlantJoint& joint)
{
    in.u32(__LINE__); // version, not checked
    joint.position = readVec3(in, __LINE__);
    joint.endPoint = readVec3(in, __LINE__);
    joint.segment = readVec3(in, __LINE__);
    joint.world = readMatrix(in, true, __LINE__);
    joint.inverseBind = readMatrix(in, true, __LINE__);
    joint.local = readMatrix(in, true, __LINE__);
    joint.parent = in.i32(__LINE__);
    // The indices are only stored here. A child lies after its parent and may not be read yet, so
    // `checkIndices` tests them at the end.
    joint.children.resize(in.count(in.i32(__LINE__), 4, __LINE__));
    for (int32_t& c : joint.children)
        c = in.i32(__LINE__);
    joint.level = in.i32(__LINE__);
    joint.segmentIndex = in.i32(__LINE__);
    joint.segmentCount = in.i32(__LINE__);
    joint.start = in.f32(__LINE__);
    joint.end = in.f32(__LINE__);
}

void PlantGeom::writeJoint(opstream& out, const PlantJoint& joint)
{
    writeU32(out, kRecordVersion);
    writeVec3(out, joint.position);
    writeVec3(out, joint.endPoint);
    writeVec3(out, joint.segment);
    writeMatrix(out, joint.world, true);
    writeMatrix(out, joint.inverseBind, true);
    writeMatrix(out, joint.local, true);
    writeI32(out, joint.parent);
    writeI32(out, int32_t(joint.children.size()));
    for (int32_t c : joint.children)
        writeI32(out, c);
    writeI32(out, joint.level);
    writeI32(out, joint.segmentIndex);
    writeI32(out, joint.segmentCount);
    writeF32(out, joint.start);
    writeF32(out, joint.end);
}

void PlantGeom::readMaterial(PlantRecordReader& in, PlantMaterial& m)
{
    in.u32(__LINE__); // version, not checked
    // Counts when `finish` looks for equal materials; after that it is overwritten with the
    // sidedness of the triangles that use the material.
    m.twoSided = in.u8(__LINE__);
    m.name = in.string(__LINE__);
    // The order of this list is the order in the file and must match `writeMaterial`; the order of
    // the struct's fields does not matter.
    float* numbers[] = {&m.r,       &m.g,        &m.b,     &m.transp,   &m.ambient,
                        &m.diffuse, &m.specular, &m.power, &m.bumpAmpl, &m.dispAmpl};
    for (float* f : numbers)
        *f = in.f32(__LINE__);
    std::string* textures[] = {&m.colorTexture, &m.alphaTexture, &m.blendTexture, &m.bumpTexture,
                               &m.dispTexture};
    for (std::string* t : textures)
        *t = in.string(__LINE__);
    m.shift_u = in.f32(__LINE__);
    m.shift_v = in.f32(__LINE__);
    m.scale_u = in.f32(__LINE__);
    m.scale_v = in.f32(__LINE__);
}

void PlantGeom::writeMaterial(opstream& out, const PlantMaterial& m)
{
    writeU32(out, kRecordVersion);
    writeU8(out, m.twoSided);
    writeString(out, m.name);
    for (float f : {m.r, m.g, m.b, m.transp, m.ambient, m.diffuse, m.specular, m.power, m.bumpAmpl,
                    m.dispAmpl})
        writeF32(out, f);
    for (const std::string* t :
         {&m.colorTexture, &m.alphaTexture, &m.blendTexture, &m.bumpTexture, &m.dispTexture})
        writeString(out, *t);
    for (float f : {m.shift_u, m.shift_v, m.scale_u, m.scale_v})
        writeF32(out, f);
}

void PlantGeom::checkIndices(PlantRecordReader& in) const
{
    const size_t jointCount = joints.size();
    for (size_t m = 0; m < meshes.size(); ++m)
    {
        const PlantMesh& mesh = meshes[m];
        // -1 means no parent, so mesh 0 can have no other value. The index is widened to 64 bits
        // to compare it with the signed parent.
        if (mesh.parent < -1 || mesh.parent >= int64_t(m))
            in.fail(__LINE__, "A mesh's parent does not lie below it");
        for (const PlantVertex& v : mesh.vertices)
            if (v.joint >= 0 && size_t(v.joint) >= jointCount)
                in.fail(__LINE__, "A vertex names a joint the geometry does not have");
        for (const PlantTriangle& t : mesh.triangles)
            if (t.material < 0 || size_t(t.material) >= materials.size())
                in.fail(__LINE__, "A triangle names a material the geometry does not have");
    }
    for (size_t j = 0; j < jointCount; ++j)
    {
        const PlantJoint& joint = joints[j];
        if (joint.parent < -1 || joint.parent >= int64_t(j))
            in.fail(__LINE__, "A joint's parent does not lie below it");
        // The first test also refuses negative numbers, and the range test comes before the
        // lookup, so `joints` is not indexed out of range. Each listed child must name this joint
        // as its parent; a child missing from the list is not reported.
        for (int32_t c : joint.children)
            if (c <= int64_t(j) || size_t(c) >= jointCount ||
                joints[size_t(c)].parent != int32_t(j))
                in.fail(__LINE__, "A joint lists a child that is not its own");
    }
}

bool PlantGeom::read(ipstream& stream, bool checkTag)
{
    PlantRecordReader in(stream, kSource);
    // Another tag leaves the geometry as it was, because `clear` comes later, but its 4 bytes are
    // already taken from the stream.
    if (checkTag && in.bytes(4, __LINE__) != std::string(kChunkTag, 4))
        return false;
    clear();
    try
    {
        in.u32(__LINE__); // version, not checked
        meshes.resize(in.count(in.i32(__LINE__), kMeshBytes, __LINE__));
        for (PlantMesh& mesh : meshes)
            mesh.read(in);
        joints.resize(in.count(in.i32(__LINE__), kJointBytes, __LINE__));
        for (PlantJoint& joint : joints)
            readJoint(in, joint);
        materials.resize(in.count(in.i32(__LINE__), kMaterialBytes, __LINE__));
        for (PlantMaterial& material : materials)
            readMaterial(in, material);
        // Has to run before `finish`, which empties the meshes' own vertex vectors that this check
        // walks through.
        checkIndices(in);
        finish();
    }
    catch (...)
    {
        // Failed allocations and refused indices end here as well, so a caller sees either a
        // finished geometry or an empty one, never half a chunk.
        clear();
        throw;
    }
    return true;
}

bool PlantGeom::write(opstream& out, bool writeTag)
{
    if (writeTag)
        out.writeBytes(kChunkTag, 4);
    writeU32(out, kRecordVersion);
    writeI32(out, int32_t(meshes.size()));
    // After `finish` the triangles carry the merged material numbers, which fit the merged list
    // written below. The order of meshes, joints and materials is the one `read` expects.
    for (PlantMesh& mesh : meshes)
        mesh.write(out);
    writeI32(out, int32_t(joints.size()));
    for (const PlantJoint& joint : joints)
        writeJoint(out, joint);
    writeI32(out, int32_t(materials.size()));
    for (const PlantMaterial& material : materials)
        writeMaterial(out, material);
    return true;
}
