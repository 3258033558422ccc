// The plant geometry container: merging, sharing, instancing, skinning and
// the "VLO1" chunk, with hostile chunks that must be refused.
#include "plugins/Greenfetch/PlantEngine/PlantGeom.h"

#include "base/pstream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{
PlantMaterial material(const char* name, float r, const char* colorTexture = "")
{
    PlantMaterial m;
    // Name, red and colour texture are the properties the merging test varies; green and blue are
    // the same everywhere, so they cannot keep two materials apart.
    m.name = name;
    m.r = r;
    m.g = 0.5f;
    m.b = 0.25f;
    m.colorTexture = colorTexture;
    return m;
}

/// A square of two triangles at height z, of material `mat`.
void addSquare(PlantGeom& g, float z, int mat, int twoSided = 0)
{
    PlantMesh& mesh = g.addMesh(twoSided);
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners)
    {
        PlantVertex v;
        v.x = c[0];
        v.y = c[1];
        v.z = z;
        v.v = c[1];
        mesh.vertices.push_back(v);
    }
    // The triangles share the diagonal from corner 0 to corner 2. Indices count from the mesh's
    // own first vertex, not from that of the plant.
    mesh.triangles = {{0, 1, 2, mat}, {0, 2, 3, mat}};
}

std::string chunkOf(PlantGeom& g)
{
    ompstream out;
    g.write(out, true);
    return std::string(out.buffer(), size_t(out.length()));
}

/// Reads a chunk; false when it was refused with a VerifyException.
bool readChunk(const std::string& bytes, PlantGeom& into)
{
    impstream in(bytes.data(), long(bytes.size()));
    try
    {
        // read() has two ways to refuse: it returns false for a tag it does not know and throws
        // for damaged content. Both come out of this helper as false.
        return into.read(in, true);
    }
    catch (const VerifyException&)
    {
        return false;
    }
}

/// A finished two-joint plant: a trunk joint and a child joint one unit up,
/// with the squares bound to the child at weight 0.5.
PlantGeom skinnedPlant()
{
    PlantGeom g;
    g.materials.push_back(material("bark", 1));
    addSquare(g, 0, 0);
    addSquare(g, 2, 0);
    g.joints.resize(2);
    // The link is stored twice, as the parent's list of children and as the child's parent number,
    // and the two have to agree.
    g.joints[0].children = {1};
    g.joints[1].parent = 0;
    g.joints[1].local = PlantMatrix::translation(Vec3f(0, 0, 1));
    g.joints[1].segment = Vec3f(0, 0, 1);
    // The vertices are bound while they still lie in their meshes; finish() then gathers them into
    // the plant's shared array.
    for (PlantMesh& m : g.meshes)
        for (PlantVertex& v : m.vertices)
        {
            v.joint = 1;
            v.weight = 0.5f;
        }
    g.finish();
    // Comes last, when the local matrices are complete, because the later tests expect a skeleton
    // in its rest position.
    g.updateJoints(true);
    return g;
}

TEST(PlantGeom, FinishMergesMaterialsAndSharesVertices)
{
    struct Case
    {
        const char* what;
        PlantMaterial a, b;
        int materials;
    } cases[] = {
        {"names differ only", material("leaf", 0.5f), material("other leaf", 0.5f), 1},
        {"same colour texture, other colours", material("a", 0.1f, "bark.bmp"),
         material("b", 0.9f, "bark.bmp"), 1},
        {"other colours, no texture", material("a", 0.1f), material("b", 0.9f), 2},
        {"one with a colour texture", material("a", 0.1f, "bark.bmp"), material("b", 0.1f), 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PlantGeom g;
        g.materials = {c.a, c.b};
        addSquare(g, 0, 0);
        // The second square uses material 1 and is two-sided, which lets the last check follow
        // that flag through the merging.
        addSquare(g, 1, 1, 1);
        g.finish();
        ASSERT_EQ(g.getMaterialCount(), c.materials);
        // The finished plant has one drawable object for each material that is left.
        ASSERT_EQ(g.getObjCount(), c.materials);
        ASSERT_EQ(g.getVertexCount(), 8);
        // After finish() a mesh no longer has vertices apart from the plant's: the second mesh
        // looks into the shared array, four vertices on.
        EXPECT_EQ(g.meshes[1].getVertices(), g.getVertices() + 4);
        EXPECT_EQ(g.meshes[1].getVertices()->z, 1.0f);
        std::vector<uint32_t> all;
        // With one material a single object holds all twelve indices, with two each holds six.
        // Joined in order they give the same list, so one expected value fits all cases.
        for (int k = 0; k < g.getObjCount(); ++k)
        {
            IPlantObj* obj = g.getObj(k);
            all.insert(all.end(), obj->getIndices(), obj->getIndices() + obj->getIndexCount());
        }
        // The second square's indices are offset by the first's four vertices.
        EXPECT_EQ(all, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
        // The last material must be two-sided. When both were merged into one, it is the first
        // that has taken the flag over from the second mesh.
        EXPECT_EQ(g.getMaterial(c.materials - 1)->twoSided, 1);
    }
}

TEST(PlantGeom, InstanceCopiesTheOneMeshTransformed)
{
    PlantGeom leaf;
    addSquare(leaf, 0, 0);
    PlantGeom plant;
    // The right-hand factor acts first: (1, 0, 0) is turned to (0, 1, 0) and then lifted to (0, 1,
    // 5). The other order would give the same result here, since the lift runs along the axis.
    const PlantMatrix M =
        PlantMatrix::multiply(PlantMatrix::translation(Vec3f(0, 0, 5)),
                              PlantMatrix::rotationAboutAxis(Vec3f(0, 0, 1), 1.5707964f));
    // The result is the number of the new mesh in the plant, counted from 0.
    EXPECT_EQ(plant.instance(leaf, M), 0);
    EXPECT_EQ(plant.instance(leaf, PlantMatrix()), 1);
    const PlantVertex& corner = plant.meshes[0].vertices[1]; // (1, 0, 0) turned and lifted
    EXPECT_NEAR(corner.x, 0, 1e-6f);
    EXPECT_NEAR(corner.y, 1, 1e-6f);
    EXPECT_EQ(corner.z, 5);
    EXPECT_EQ(plant.meshes[1].vertices[1].x, 1);

    PlantGeom empty;
    // A source without a mesh is no error: it adds nothing and returns -1.
    EXPECT_EQ(plant.instance(empty, M), -1);
    addSquare(leaf, 1, 0);
    try
    {
        // The leaf has two meshes by now, and instance() takes one at most, so this must throw.
        plant.instance(leaf, M);
        FAIL() << "two meshes were instanced";
    }
    catch (const VerifyException& e)
    {
        EXPECT_EQ(e.file, "PlantEngine/PlantGeomImpl");
        EXPECT_EQ(e.line, 289);
    }
}

TEST(PlantGeom, DeformBlendsTheJointAndItsParent)
{
    PlantGeom g = skinnedPlant();
    std::vector<Vec3f> rest;
    for (int i = 0; i < g.getVertexCount(); ++i)
        rest.push_back(g.getVertices()[i].position());

    // Turn the child a quarter about z at its origin: each point goes half
    // way between its turned and its unmoved place.
    g.setJointLocal(
        PlantMatrix::multiply(PlantMatrix::translation(Vec3f(0, 0, 1)),
                              PlantMatrix::rotationAboutAxis(Vec3f(0, 0, 1), 1.5707964f)),
        1);
    // Starting both at 9, outside the plant, shows that deform() sets the bounds afresh. Had it
    // merely widened them, max.z would have stayed 9 and not become 2.
    Vec3f min(9, 9, 9), max(9, 9, 9);
    g.deform(rest, min, max);
    for (int i = 0; i < g.getVertexCount(); ++i)
    {
        const Vec3f r = rest[size_t(i)];
        const Vec3f turned(-r.y, r.x, r.z); // about the z axis through (0, 0, 1)
        // Weight 0.5 gives half to the turned joint and half to its unmoved parent. The corner (1,
        // 0, 2) turns to (0, 1, 2) and so ends at (0.5, 0.5, 2).
        const Vec3f want = (turned + r) * 0.5f;
        const Vec3f got = g.getVertices()[i].position();
        EXPECT_NEAR(got.x, want.x, 1e-5f);
        EXPECT_NEAR(got.y, want.y, 1e-5f);
        EXPECT_NEAR(got.z, want.z, 1e-5f);
    }
    // From the corner (0, 1): turned it lies at (-1, 0), and half way is (-0.5, 0.5).
    EXPECT_NEAR(min.x, -0.5f, 1e-5f);
    EXPECT_NEAR(max.z, 2, 1e-5f);

    // A rest array of the wrong length changes nothing.
    const std::string before = chunkOf(g);
    rest.pop_back();
    Vec3f untouchedMin(7, 7, 7), untouchedMax(8, 8, 8);
    g.deform(rest, untouchedMin, untouchedMax);
    EXPECT_EQ(chunkOf(g), before);
    // The length is checked before anything is written, so the caller's bounds keep their values
    // too.
    EXPECT_EQ(untouchedMin, Vec3f(7, 7, 7));
    EXPECT_EQ(untouchedMax, Vec3f(8, 8, 8));
}

TEST(PlantGeom, BuiltInSwayMovesOnlyBoundVerticesAndRepeats)
{
    PlantGeom g = skinnedPlant();
    g.joints[1].segment = Vec3f(0, 0, 1);
    g.vertices[0].joint = -1; // one vertex on no joint
    // Must come before the first animateWind(), whose poses are measured from the saved rest pose.
    g.saveRestPose();
    auto positions = [&]()
    {
        std::vector<Vec3f> out;
        for (const PlantVertex& v : g.vertices)
            out.push_back(v.position());
        return out;
    };
    const std::vector<Vec3f> rest = positions();

    g.setWindStrength(0); // no amplitude: the plant stays at rest
    g.animateWind(1.5f);
    EXPECT_EQ(positions(), rest);

    g.setWindStrength(2);
    g.animateWind(1.5f);
    const std::vector<Vec3f> swayed = positions();
    EXPECT_NE(swayed, rest);
    // Vertex 0 was taken off its joint above, so the wind has nothing to move it by.
    EXPECT_EQ(swayed[0], rest[0]);
    g.animateWind(1.5f); // seeded: the same time gives the same pose
    // Each call starts from the rest pose and not from the last one; otherwise the second sway
    // would add to the first.
    EXPECT_EQ(positions(), swayed);
}

TEST(PlantGeom, BoundsAndSize)
{
    PlantGeom g;
    g.updateBounds();
    for (int a = 0; a < 3; ++a)
    {
        // With no vertices the box is inside out, the minimum at the largest float and the maximum
        // at its negative, so any vertex would replace both.
        EXPECT_EQ(g.boundsMin()[a], 3.4028235e38f);
        EXPECT_EQ(g.boundsMax()[a], -3.4028235e38f);
    }
    EXPECT_EQ(g.updateSize(false), 0);

    g.materials.push_back(material("m", 1));
    addSquare(g, 0, 0);
    addSquare(g, 2, 0);
    g.finish();
    // The box measures 1 by 1 by 2, and the size is its diagonal: the root of 1 + 1 + 4.
    EXPECT_FLOAT_EQ(g.updateSize(false), std::sqrt(6.0f));
    // Written straight into the vertex array, which the cached size does not notice. The true
    // below asks for a new measurement, with a height of 10.
    g.getVertices()[0].z = 10;
    EXPECT_FLOAT_EQ(g.updateSize(false), std::sqrt(6.0f)); // cached
    EXPECT_FLOAT_EQ(g.updateSize(true), std::sqrt(1 + 1 + 100.0f));
}

TEST(PlantThumbnail, BlockLayoutAndRange)
{
    PlantThumbnail t;
    t.setSize(3, 2);
    const uint8_t red[4] = {255, 0, 0, 7};
    // Pixel (2, 1) is the last of the six: 1 times 3 plus 2 gives index 5. Five blank pixels of
    // four bytes stand before it, the 20 zeros expected below.
    t.setPixel(2, 1, red);
    t.setPixel(3, 0, red); // out of range: ignored
    ompstream out;
    t.write(out);
    std::string want;
    // The block starts with its version, the width and the height; the pixels follow row by row.
    for (uint32_t w : {1u, 3u, 2u})
        want.append(reinterpret_cast<const char*>(&w), 4);
    want.append(20, '\0');
    want.append(reinterpret_cast<const char*>(red), 4);
    EXPECT_EQ(std::string(out.buffer(), size_t(out.length())), want);

    PlantThumbnail back;
    impstream in(out.buffer(), out.length());
    back.read(in);
    uint8_t pixel[4];
    back.getPixel(pixel, 2, 1);
    EXPECT_EQ(std::memcmp(pixel, red, 4), 0);
    // Outside the picture the caller's bytes are set to zero and not left alone: `pixel` still
    // held the red from the read before.
    back.getPixel(pixel, -1, 0);
    EXPECT_EQ(pixel[0] | pixel[1] | pixel[2] | pixel[3], 0);

    // A size the bytes cannot hold is refused before its pixels are made.
    std::string huge;
    for (uint32_t w : {1u, 0x7fffffffu, 0x7fffffffu})
        huge.append(reinterpret_cast<const char*>(&w), 4);
    impstream bad(huge.data(), long(huge.size()));
    // Twelve bytes claim a picture of about 1.8e19 bytes. The size has to be compared with what
    // the stream holds before any memory is asked for.
    EXPECT_THROW(back.read(bad), VerifyException);
}

TEST(PlantGeomChunk, WriteReadWriteIsByteIdentical)
{
    PlantGeom g = skinnedPlant();
    g.materials[0].colorTexture = "bark.bmp";
    const std::string first = chunkOf(g);
    ASSERT_EQ(first.substr(0, 4), "VLO1");
    PlantGeom back;
    ASSERT_TRUE(readChunk(first, back));
    EXPECT_EQ(back.getVertexCount(), 8);
    EXPECT_EQ(back.getJointCount(), 2);
    EXPECT_EQ(back.getMaterial(0)->colorTexture, "bark.bmp");
    // Comparing bytes covers the fields that the checks above do not name, such as matrices,
    // weights and triangles.
    EXPECT_EQ(chunkOf(back), first);

    // Another tag is no chunk: false, nothing read.
    PlantGeom other;
    impstream in("VLO2", 4);
    EXPECT_FALSE(other.read(in, true));
}

/// Offsets into the chunk of `skinnedPlant` (two meshes of four vertices and
/// two triangles, two joints, one material).
constexpr size_t kMeshRecord = 4 + 4 + 4 * 40 + 4 + 2 * 16 + 4 + 4 + 64;
// Behind the tag, the version and the mesh count, so at byte 12. A mesh record is 276 bytes long.
constexpr size_t kFirstMesh = 4 + 4 + 4;
constexpr size_t kFirstTriangle = kFirstMesh + 4 + 4 + 4 * 40 + 4;
// The joint is the last word of a 40-byte vertex, behind nine floats of 36 bytes together.
constexpr size_t kFirstVertexJoint = kFirstMesh + 4 + 4 + 36;
// The parent is the word just before the last 64 bytes of a mesh record; for the second mesh that
// is 12 + 276 + 276 - 64 - 4 = 496.
constexpr size_t kSecondMeshParent = kFirstMesh + kMeshRecord + kMeshRecord - 64 - 4;
constexpr size_t kFirstJoint = kFirstMesh + 2 * kMeshRecord + 4;
constexpr size_t kJointParent = 4 + 36 + 3 * 68;
// A joint record varies in length with its number of children, so this one holds for joint 0
// alone, which has one child.
constexpr size_t kJointRecord0 = kJointParent + 4 + 4 + 4 + 20; // one child

void put(std::string& bytes, size_t at, int32_t value)
{
    // Overwrites four bytes and leaves the length as it is. memcpy also serves where the offset is
    // not aligned for an integer.
    std::memcpy(&bytes[at], &value, 4);
}

/// Bytes behind a stream that cannot tell its length (a pipe, say).
class UnsizedIO : public GIO
{
public:
    explicit UnsizedIO(std::string bytes) : GIO(IO_Read), m_bytes(std::move(bytes)) {}
    long gread(void* data, long count) override
    {
        // Returns fewer bytes than asked for near the end, and 0 once all have been read.
        const long n = std::min(count, long(m_bytes.size() - m_at));
        std::memcpy(data, m_bytes.data() + m_at, size_t(n));
        m_at += size_t(n);
        return n;
    }
    // -1 says that the length is unknown, which takes from the reader the usual test of a count
    // against the bytes that remain.
    long gsize() override { return -1; }
    long gtell() override { return -1; }

private:
    std::string m_bytes;
    size_t m_at = 0;
};

TEST(PlantGeomChunk, AStreamOfUnknownLengthStillRefusesHugeCounts)
{
    std::string chunk = "VLO1";
    for (uint32_t v : {1u, 0x7fffffffu}) // version, mesh count
        chunk.append(reinterpret_cast<const char*>(&v), 4);
    ipstream in(new UnsizedIO(chunk)); // the stream owns its layer
    PlantGeom g;
    // The stream ends right after a count of 2147483647 meshes. The reader must refuse it without
    // first making room for that many.
    EXPECT_THROW(g.read(in, true), VerifyException);
}

TEST(PlantGeomChunk, HostileChunksAreRefused)
{
    PlantGeom g = skinnedPlant();
    const std::string good = chunkOf(g);
    // One word is changed at a time. The values lie just past what is allowed: 4 is the first
    // index beyond a mesh of four vertices, and 2 the first joint beyond a skeleton of two. A
    // triangle is four words, so its material stands at + 12.
    struct Edit
    {
        const char* what;
        size_t at;
        int32_t value;
    } edits[] = {
        {"a vertex index past its mesh", kFirstTriangle, 4},
        {"a material index past the list", kFirstTriangle + 12, 1},
        {"a negative material index", kFirstTriangle + 12, -1},
        {"a vertex joint past the skeleton", kFirstVertexJoint, 2},
        {"a mesh parent at or above itself", kSecondMeshParent, 1},
        {"a root joint with a parent above it", kFirstJoint + kJointParent, 1},
        {"a joint that is its own parent", kFirstJoint + kJointRecord0 + kJointParent, 1},
        {"a child that names a joint below it", kFirstJoint + kJointParent + 8, 0},
        {"a huge mesh count", 8, 0x7fffffff},
        {"a negative vertex count", kFirstMesh + 4, -1},
        {"a huge child count", kFirstJoint + kJointParent + 4, 0x40000000},
    };
    for (const Edit& e : edits)
    {
        SCOPED_TRACE(e.what);
        std::string bad = good;
        put(bad, e.at, e.value);
        PlantGeom into;
        EXPECT_FALSE(readChunk(bad, into));
        // A refused chunk leaves nothing behind, even when the damage lies in the joints and the
        // meshes before them had already been read.
        EXPECT_EQ(into.getMeshCount(), 0);
        EXPECT_EQ(into.getJointCount(), 0);
    }
    // The unedited chunk reads: the offsets above are where they should be.
    PlantGeom into;
    EXPECT_TRUE(readChunk(good, into));

    // Starts at 4, where the tag is whole, so each of these prefixes is recognised as a chunk and
    // must be refused for its missing bytes.
    for (size_t n = 4; n < good.size(); ++n)
    {
        PlantGeom cut;
        EXPECT_FALSE(readChunk(good.substr(0, n), cut)) << "prefix of " << n << " bytes";
    }
}
} // namespace
