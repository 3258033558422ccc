// Imported mesh animations: frame files and their numbers, the meshes of a
// sequence, blending between files, frame changes through the movie
// controller, damaged and missing files, deleted meshes, the records of
// both versions, and replacements held back while a drawing runs.
#include "scene3d/meshes/poly/ImportedPolyMeshAnimationManager.h"

#include "animation/MovieController.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "platform/program/TestSupport.h"
#include "scene3d/meshes/poly/PolyMesh.h"
#include "scene3d/meshes/poly/PolyMeshUpdates.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace scenetest;

namespace
{
/// Mesh `block` of frame file n: a triangle whose vertices move with n.
RawMeshBlock FramePose(int n, int block)
{
    // Worked example: n = 3, block 0 gives the vertices (3, 4.5, 0), (4, 4.5, 0.25) and (5, 4.5,
    // 0.5). Block 1 adds 10 to y and 1 to z, so a pose loaded into the wrong mesh is noticed as
    // well as one from the wrong file.
    RawMeshBlock b;
    b.label = GString::Format("part%d", block);
    for (int k = 0; k < 3; ++k)
        b.vertices.append(Vector3D(n + k, 10.0 * block + n * n * 0.5, k * 0.25 + block));
    b.normals.append(Vector3D(0, std::sin(n * 0.3), std::cos(n * 0.3)));
    PolygonData p;
    p.m_normal = Vector3D(0, 0, 1);
    // The three corners share u = 0.1 * n, which lets a blend between files be checked on the
    // texture coordinates too.
    for (int k = 0; k < 3; ++k)
        p.add_corner(k, 0, Vector2D(0.1 * n, 0.5 * k));
    b.polygons.append(p);
    return b;
}

/// Frame files of a sequence in a scratch folder.
class Sequence
{
public:
    explicit Sequence(const char* base = "walk") : m_base(base) {}
    std::string file(int n) const
    {
        // The number is padded to four digits, so file 3 of the default sequence is
        // walk.0003.mrvmesh.
        return m_folder.file(m_base + GString::Format(".%04d.mrvmesh", n).str());
    }
    /// Frame file n with `blocks` blocks; `cut` bytes off its end.
    void write(int n, int blocks = 1, size_t cut = 0) const
    {
        // The blocks follow each other without a count in front, so a reader learns their number
        // by reading to the end. `cut` must not exceed the bytes written, as the subtraction is
        // unsigned.
        ompstream os;
        for (int b = 0; b < blocks; ++b)
            FramePose(n, b).write(os);
        std::string bytes(os.buffer(), size_t(os.length()));
        bytes.resize(bytes.size() - cut);
        mrvtest::WriteText(file(n), bytes);
    }

private:
    mrvtest::ScratchFolder m_folder{"mrv-meshanim-"};
    std::string m_base;
};

/// The global movie controller of a test, the previous one put back after.
class Controller
{
public:
    // The previous controller is fetched before Set replaces it. The destructor puts it back while
    // `controller` still exists, so the global pointer is not left on a dead object. Tests declare
    // this ahead of their managers, which are then destroyed first.
    Controller() : m_before(MovieController::Get()) { MovieController::Set(&controller); }
    ~Controller() { MovieController::Set(m_before); }
    void go(long frame) { controller.setCurrentFrame(frame, GAnimationTrack::first_field); }
    MovieController controller;

private:
    MovieController* m_before;
};

double Gap(const TGVector<Vector3D>& a, const TGVector<Vector3D>& b)
{
    // Lists of different lengths get a huge distance, so they fail a comparison with zero even
    // when their common part agrees. Two empty lists are equal.
    double d = a.getCount() == b.getCount() ? 0.0 : 1e300;
    for (long i = 0; i < a.getCount() && i < b.getCount(); ++i)
        d = std::max(d, Distance(a[i], b[i]));
    return d;
}

/// Whether the mesh holds the vertices of frame file n, block `block`.
bool Shows(const PolyMesh* mesh, int n, int block = 0)
{
    // The expected pose goes through float, the precision in which a frame file keeps coordinates,
    // and can then be compared exactly. A null mesh shows nothing, so the result is false.
    const RawMeshBlock pose = FramePose(n, block);
    TGVector<Vector3D> rounded;
    for (const Vector3D& v : pose.vertices)
        rounded.append(Vector3D(float(v.x), float(v.y), float(v.z)));
    return mesh && Gap(mesh->get_vertices(), rounded) == 0.0;
}
} // namespace

TEST(ImportedPolyMeshAnimation, FrameNumbersInNames)
{
    struct Case
    {
        const char* name;
        bool valid;
    } const cases[] = {
        {"walk.0012.mrvmesh", true},   {"a/b.c/walk.0000.mrvmesh", true},
        {"walk.12.mrvmesh", false},    {"walk.mrvmesh", false},
        {"walk.10000.mrvmesh", false}, {"walk.00a2.mrvmesh", false},
    };
    // A valid name has exactly four digits between the last two dots: 12 is too short, 10000 too
    // long and 00a2 has a letter. Dots in the folder name do not matter.
    for (const Case& c : cases)
        EXPECT_EQ(ImportedPolyMeshAnimationManager::has_valid_frame_number(GFile(c.name)), c.valid)
            << c.name;
    Tree<ImportedPolyMeshAnimationManager> manager;
    manager.set_file(GFile("dir/walk.0007.mrvmesh"));
    EXPECT_EQ(manager.make_file_name_by_number(12), GFile("dir/walk.0012.mrvmesh"));
    // Four digits are a minimum when a name is made. File 10000 gets a name with five, which the
    // check for valid numbers then refuses.
    const GFile far = manager.make_file_name_by_number(10000);
    EXPECT_EQ(far, GFile("dir/walk.10000.mrvmesh"));
    EXPECT_FALSE(ImportedPolyMeshAnimationManager::has_valid_frame_number(far));
}

TEST(ImportedPolyMeshAnimation, ImportCountsTheFilesAndKeysFileNumbers)
{
    Sequence walk;
    for (int n = 3; n <= 7; ++n)
        walk.write(n);
    Controller c;
    // The frame is set before the manager is made, because the manager takes the current frame as
    // its start. Here frame 10 belongs to file 3.
    c.go(10);
    Tree<ImportedPolyMeshAnimationManager> manager{GFile(walk.file(3))};
    EXPECT_EQ(manager.get_first_file_number(), 3);
    EXPECT_EQ(manager.get_start_frame(), 10);
    EXPECT_EQ(manager.get_files_count(), 5);
    // The file number is 3 + (frame - 10), held within 3 to 7. Frame 12 gives 5, frame -5 gives 3
    // and frame 1000 gives 7.
    for (int n : {-5, 0, 10})
        EXPECT_EQ(manager.get_file_number_for_frame(n), 3) << n;
    EXPECT_EQ(manager.get_file_number_for_frame(12), 5);
    for (int n : {14, 15, 1000})
        EXPECT_EQ(manager.get_file_number_for_frame(n), 7) << n;
    ASSERT_EQ(manager.get_meshes_count(), 1);
    EXPECT_TRUE(Shows(manager.get_mesh(0), 3));
    EXPECT_STREQ(manager.get_mesh(0)->get_label(), "part0");
    EXPECT_EQ(manager.get_mesh(0)->get_owner(), &manager) << "the meshes are children";
    EXPECT_EQ(manager.get_file_number_track().getCount(), 5);

    // Each later frame shows the next file; past the last, the last.
    const int expected[][2] = {{11, 4}, {14, 7}, {20, 7}, {2, 3}, {12, 5}};
    // The frames jump forwards and backwards, so a pose has to depend on the current frame alone
    // and not on the one shown before.
    for (const auto& e : expected)
    {
        c.go(e[0]);
        EXPECT_DOUBLE_EQ(manager.get_file_number(), e[1]) << "frame " << e[0];
        EXPECT_TRUE(Shows(manager.get_mesh(0), e[1])) << "frame " << e[0];
    }
}

TEST(ImportedPolyMeshAnimation, AGapEndsTheCountAndAMissingFileChangesNothing)
{
    Sequence walk;
    // File 5 is left out. Counting from 3 stops at the gap, so file 6 is not part of the sequence
    // and the count is 2.
    for (int n : {3, 4, 6})
        walk.write(n);
    Controller c;
    Tree<ImportedPolyMeshAnimationManager> manager{GFile(walk.file(3))};
    EXPECT_EQ(manager.get_files_count(), 2);

    // Starting at the absent file keeps its number but finds no files, although file 6 exists.
    // There are then neither meshes nor keys.
    Tree<ImportedPolyMeshAnimationManager> missing{GFile(walk.file(5))};
    EXPECT_EQ(missing.get_first_file_number(), 5);
    EXPECT_EQ(missing.get_files_count(), 0);
    EXPECT_EQ(missing.get_meshes_count(), 0);
    EXPECT_EQ(missing.get_file_number_track().getCount(), 0);
}

TEST(ImportedPolyMeshAnimation, EveryBlockMakesAMeshAndFractionsBlend)
{
    Sequence walk;
    for (int n = 3; n <= 6; ++n)
        walk.write(n, 2);
    Controller c;
    Tree<ImportedPolyMeshAnimationManager> manager{GFile(walk.file(3))};
    ASSERT_EQ(manager.get_meshes_count(), 2);
    EXPECT_TRUE(Shows(manager.get_mesh(1), 3, 1));

    // Here the number is set directly instead of through a frame change. 4.25 takes three quarters
    // of file 4 and one quarter of file 5.
    manager.set_file_number(4.25);
    manager.update_meshes();
    for (int block = 0; block < 2; ++block)
    {
        const PolyMesh* mesh = manager.get_mesh(block);
        const RawMeshBlock a = FramePose(4, block), b = FramePose(5, block);
        for (long i = 0; i < 3; ++i)
        {
            const Vector3D& va = a.vertices[i];
            const Vector3D& vb = b.vertices[i];
            // For vertex 0 of block 0, x is 4 * 0.75 + 5 * 0.25 = 4.25 and y is 8 * 0.75 + 12.5 *
            // 0.25 = 9.125. The y of a pose grows with the square of n, so this differs from 4.25
            // * 4.25 * 0.5, about 9.03.
            const Vector3D blend(double(float(va.x)) * 0.75 + double(float(vb.x)) * 0.25,
                                 double(float(va.y)) * 0.75 + double(float(vb.y)) * 0.25,
                                 double(float(va.z)) * 0.75 + double(float(vb.z)) * 0.25);
            EXPECT_LT(Distance(mesh->get_vertices()[i], blend), 1e-6) << block << " " << i;
        }
        // u is 0.4 in file 4 and 0.5 in file 5: 0.4 * 0.75 + 0.5 * 0.25 = 0.425.
        EXPECT_NEAR(mesh->get_polygons()[0].m_texture_coordinates[0].x, 0.425, 1e-6);
        // The two normals are 0.3 radians apart, so their weighted sum is only about 0.992 long. A
        // length of 1 shows that the blend normalizes it again.
        EXPECT_NEAR(mesh->get_normals()[0].length(), 1.0, 1e-12);
    }
    // A whole number must give the file's pose exactly, without a trace of a neighbour.
    manager.set_file_number(5);
    manager.update_meshes();
    EXPECT_TRUE(Shows(manager.get_mesh(1), 5, 1));
}

TEST(ImportedPolyMeshAnimation, DamagedFilesAndDeletedMeshes)
{
    Sequence walk;
    for (int n = 3; n <= 6; ++n)
        walk.write(n, 3);
    // A block ends with the three doubles of its last face normal, so seven missing bytes damage
    // the last double of the third block and leave the first two blocks whole.
    walk.write(5, 3, 7); // the third block of file 5 is cut short
    Controller c;
    c.go(0);
    Tree<ImportedPolyMeshAnimationManager> manager{GFile(walk.file(3))};
    ASSERT_EQ(manager.get_meshes_count(), 3);
    // With the start at frame 0, frame 2 asks for file 5.
    c.go(2);
    EXPECT_TRUE(Shows(manager.get_mesh(0), 5, 0));
    EXPECT_TRUE(Shows(manager.get_mesh(1), 5, 1));
    EXPECT_TRUE(Shows(manager.get_mesh(2), 3, 2)) << "the damaged block leaves its mesh";

    // A deleted mesh is skipped, its block still read.
    GStreamable::destroy(manager.get_mesh(1));
    // The deleted mesh leaves an empty slot, so index 2 still means the third mesh and the third
    // block. Closing the gap would pair the meshes with the wrong blocks.
    EXPECT_EQ(manager.get_mesh(1), nullptr);
    c.go(3);
    EXPECT_TRUE(Shows(manager.get_mesh(0), 6, 0));
    EXPECT_TRUE(Shows(manager.get_mesh(2), 6, 2));
    // Writing a record has to cope with the empty slot.
    std::string record = WriteRecord(manager);
    EXPECT_FALSE(record.empty());

    // Another file of fewer blocks reads what it has.
    walk.write(4, 1);
    // Frame 1 asks for file 4, which now has one block. Mesh 2 finds no block there and keeps its
    // pose from file 6.
    c.go(1);
    EXPECT_TRUE(Shows(manager.get_mesh(0), 4, 0));
    EXPECT_TRUE(Shows(manager.get_mesh(2), 6, 2));
}

TEST(ImportedPolyMeshAnimation, RecordsOfBothVersions)
{
    Sequence walk;
    for (int n = 3; n <= 7; ++n)
        walk.write(n, 2);
    Controller c;
    c.go(0);
    Tree<ImportedPolyMeshAnimationManager> manager{GFile(walk.file(3))};
    c.go(3);
    ASSERT_TRUE(Shows(manager.get_mesh(1), 6, 1));

    using Owned = std::unique_ptr<ImportedPolyMeshAnimationManager,
                                  void (*)(ImportedPolyMeshAnimationManager*)>;
    // Managers read from a record belong to the test and are released through
    // GStreamable::destroy. The lambda captures nothing, so it converts to the function pointer
    // that Owned expects.
    const auto destroy = [](ImportedPolyMeshAnimationManager* m) { GStreamable::destroy(m); };
    Owned back(ReadRecord<ImportedPolyMeshAnimationManager>(WriteRecord(manager)), destroy);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->get_first_file_number(), 3);
    EXPECT_EQ(back->get_files_count(), 5);
    // The record was written at frame 3, so the number comes back as 3 + 3 = 6.
    EXPECT_DOUBLE_EQ(back->get_file_number(), 6);
    ASSERT_EQ(back->get_meshes_count(), 2);
    EXPECT_EQ(back->get_mesh(1)->get_owner(), back.get());
    EXPECT_TRUE(Shows(back->get_mesh(1), 6, 1));
    EXPECT_EQ(back->get_file_number_track().getCount(), 5);
    c.go(1);
    EXPECT_TRUE(Shows(back->get_mesh(0), 4, 0)) << "the read manager follows the frames";

    // Version 0 has no file number and no track: the meshes show the file
    // of the file number the manager has (0, taken as the first file).
    FixtureRecord v0("ImportedPolyMeshAnimationManager",
                     [&](opstream& os)
                     {
                         // This record is written by hand in the order in which version 0 is read:
                         // version, base object, mesh count, mesh pointers, file name and four
                         // words. Changing the order would make the reader take one field for
                         // another.
                         os.writeByte(0);
                         manager.G3D_Object::write(os);
                         os.writeDWord(2);
                         for (long i = 0; i < 2; ++i)
                             os.writeStreamablePointer(manager.get_mesh(i), false);
                         os << manager.get_file();
                         for (uint32_t word : {3u, 0u, 5u, 0u})
                             os.writeDWord(word);
                     });
    Owned old(ReadRecord<ImportedPolyMeshAnimationManager>(WriteRecord(v0)), destroy);
    ASSERT_TRUE(old);
    EXPECT_DOUBLE_EQ(old->get_file_number(), 0);
    EXPECT_EQ(old->get_file_number_track().getCount(), 0);
    ASSERT_EQ(old->get_meshes_count(), 2);
    // The meshes showed file 4 when their record was written, so pose 3 can only come from loading
    // the first file again after reading.
    EXPECT_TRUE(Shows(old->get_mesh(0), 3, 0));
    EXPECT_TRUE(Shows(old->get_mesh(1), 3, 1));

    // A version above 1 is refused.
    FixtureRecord v2("ImportedPolyMeshAnimationManager", [](opstream& os) { os.writeByte(2); });
    EXPECT_THROW(ReadRecord<ImportedPolyMeshAnimationManager>(WriteRecord(v2)),
                 InvalidPStream_Exception);
}

TEST(ImportedPolyMeshAnimation, ReplacementsWaitForTheRunningDrawings)
{
    Sequence walk;
    for (int n = 3; n <= 5; ++n)
        walk.write(n);
    Controller c;
    c.go(0);
    Tree<ImportedPolyMeshAnimationManager> manager{GFile(walk.file(3))};
    // Two drawings overlap, and the replacements have to outlast the end of the first.
    PolyMeshUpdates::DrawingBegins();
    PolyMeshUpdates::DrawingBegins();
    // Frame 2 asks for file 5. The pose is loaded but waits, and the mesh keeps showing file 3.
    c.go(2);
    EXPECT_TRUE(Shows(manager.get_mesh(0), 3)) << "not while drawings run";
    EXPECT_EQ(PolyMeshUpdates::Waiting(), 1u);
    // The waiting poses are kept by mesh, so file 4 takes the place of file 5 and the number
    // waiting stays 1. File 5 is never shown.
    c.go(1);
    EXPECT_EQ(PolyMeshUpdates::Waiting(), 1u) << "the later pose takes the place";
    PolyMeshUpdates::DrawingEnds();
    EXPECT_TRUE(Shows(manager.get_mesh(0), 3));
    PolyMeshUpdates::DrawingEnds();
    EXPECT_TRUE(Shows(manager.get_mesh(0), 4)) << "after the last drawing";
    EXPECT_EQ(PolyMeshUpdates::Waiting(), 0u);

    // A mesh deleted while its pose waits takes nothing with it.
    PolyMeshUpdates::DrawingBegins();
    c.go(2);
    EXPECT_EQ(PolyMeshUpdates::Waiting(), 1u);
    // The mesh's waiting pose must go with it, or the end of the drawing would hand geometry to an
    // object that no longer exists.
    GStreamable::destroy(manager.get_mesh(0));
    EXPECT_EQ(PolyMeshUpdates::Waiting(), 0u);
    // The count of drawings is shared by the whole program. Each begin needs its end here, or
    // later tests would find their replacements held back.
    PolyMeshUpdates::DrawingEnds();
    // One more frame change with the only mesh deleted: the manager has to pass over the empty
    // slot.
    c.go(0);
}
