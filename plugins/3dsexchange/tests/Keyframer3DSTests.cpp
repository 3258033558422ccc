// The keyframer section of 3DS files written here: node identifiers,
// instances, rotation, scale, colour and angle keys with their optional
// fields, parents that would make a cycle, meshes placed by a dummy node
// above them or inside a mesh, and the current time brought into the
// segment (3ds Max's ticks taken as frames).
#include "plugins/3dsexchange/tests/Scenes3DS.h"

#include "plugins/3dsexchange/3ds/Keyframer3DS.h"
#include "scene3d/cameras/Camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace scenes3ds;
using namespace chunks3ds;
using _3DSExportImport::KeyframerNode;
using _3DSExportImport::Reader3DS;

namespace
{
const double kQuarterTurn = std::acos(-1.0) / 2;

Chunk ObjectNode(const char* name, std::vector<Chunk> more = {}, uint16_t parent = 0xFFFF)
{
    std::vector<Chunk> kids = {NodeHeader(name, parent)};
    kids.insert(kids.end(), more.begin(), more.end());
    return {0xB002, "", kids};
}

std::string Rotation(float angle, float x, float y, float z)
{
    return Floats({angle, x, y, z});
}

void ExpectMatrix(const Matrix3D& a, const Matrix3D& b)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a.elem(r, c), b.elem(r, c), 1e-6) << r << ", " << c;
}

TEST(Keyframer3DS, NodesWithoutAnIdentifierAreNumberedByObjectNodesBeforeThem)
{
    Reader3DS reader;
    Read(reader, AnimatedFile({Material("Red"), QuadMesh("A", "Red")},
                              {{0xB001, "", {NodeHeader("$AMBIENT$")}},
                               ObjectNode("A"),
                               ObjectNode("B"),
                               ObjectNode("C")}));
    ASSERT_EQ(reader.node_count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(reader.node(i)->m_id, i);
    EXPECT_EQ(reader.node(0)->m_kind, KeyframerNode::Object);
    EXPECT_EQ(reader.node(0)->m_object, reader.find_mesh("A"));
    EXPECT_EQ(reader.node(1)->m_object, nullptr);
}

TEST(Keyframer3DS, AnInstanceNodeAnimatesACopyOfItsMesh)
{
    const std::string move = Floats({1, 2, 3});
    Reader3DS reader;
    Read(reader,
         AnimatedFile({Material("Red"), QuadMesh("Box", "Red")},
                      {ObjectNode("Box", {{0xB011, Str("copy"), {}},
                                          Track(0xB020, {{0, Floats({0, 0, 0})}, {10, move}})})}));
    ASSERT_EQ(reader.mesh_count(), 2);
    Emulated3DSMesh* box = reader.mesh(0);
    Emulated3DSMesh* copy = reader.mesh(1);
    EXPECT_STREQ(copy->get_label(), "Box.copy");
    EXPECT_EQ(copy->get_vertices_count(), box->get_vertices_count());
    EXPECT_EQ(copy->get_position_track().getCount(), 2);
    EXPECT_EQ(box->get_position_track().getCount(), 0);
    EXPECT_EQ(reader.node(0)->m_object, copy);
}

TEST(Keyframer3DS, RotationKeysStandAloneAndScaleKeysTakeTheRotationOfTheirFrame)
{
    const Matrix3D quarter = Matrix3D::rot(Vector3D(0, 0, 1), kQuarterTurn).transposed();
    Reader3DS reader;
    Read(reader,
         AnimatedFile({Material("Red"), QuadMesh("Box", "Red")},
                      {ObjectNode("Box", {Track(0xB021, {{0, Rotation(kQuarterTurn, 0, 0, 1)},
                                                         {20, Rotation(kQuarterTurn, 0, 0, 1)}}),
                                          Track(0xB022, {{10, Floats({2, 2, 2})}})})}));
    ASSERT_EQ(reader.node_count(), 1);
    const auto& rotations = reader.node(0)->m_tracks.m_rot_track;
    ASSERT_EQ(rotations.getCount(), 2);
    // A quarter turn at both frames, not a half turn at the second.
    ExpectMatrix(rotations.at(0)->value, quarter);
    ExpectMatrix(rotations.at(1)->value, quarter);
    // The mesh's matrix track: the two rotations and, at frame 10, the
    // rotation there times the scale.
    GMatrix3DAnimationTrack& matrices = reader.find_mesh("Box")->get_rot_scale_track();
    ASSERT_EQ(matrices.getCount(), 3);
    EXPECT_EQ(matrices.key_at(1)->frame, 10);
    GMatrix3DAnimatableParameter between(10);
    ASSERT_TRUE(reader.node(0)->m_tracks.m_rot_track.get_parameter_for_frame(
        10, between, GAnimationTrack::first_field));
    ExpectMatrix(static_cast<GMatrix3DAnimatableParameter*>(matrices.key_at(1))->value,
                 between.value * Matrix3D::scale(2, 2, 2));
}

TEST(Keyframer3DS, KeyFlagsSayWhichFieldsFollowAndAnglesBecomeRadians)
{
    Reader3DS reader;
    Read(reader,
         AnimatedFile({{0x4000, Str("Cam"), {{0x4700, Floats({0, 0, 0, 10, 0, 0, 0, 50}), {}}}}},
                      {{0xB003,
                        "",
                        {NodeHeader("Cam"),
                         Track(0xB023, {{0, Floats({45}), 0x0009, {0.5f, 0.25f}},
                                        {30, Floats({45})},
                                        {60, Floats({45}), 0x001F, {5, -5, 0.5f, 3, -2}}}),
                         Track(0xB024, {{0, Floats({0})}, {30, Floats({90})}})}}}));
    ASSERT_EQ(reader.node_count(), 1);
    const auto& fov = reader.node(0)->m_tracks.m_fov_track;
    ASSERT_EQ(fov.getCount(), 3);
    const GDoubleAnimatableParameter& first = *fov.at(0);
    EXPECT_EQ(first.tension, 0.5);
    EXPECT_EQ(first.ease_to, 0.25);
    EXPECT_EQ(first.continuity, 0);
    EXPECT_EQ(first.bias, 0);
    EXPECT_EQ(first.ease_from, 0);
    EXPECT_EQ(first.value, 0.7853981633974483);
    // Fields beyond their ranges are held within them.
    const GDoubleAnimatableParameter& last = *fov.at(2);
    EXPECT_EQ(last.tension, 1);
    EXPECT_EQ(last.continuity, -1);
    EXPECT_EQ(last.bias, 0.5);
    EXPECT_EQ(last.ease_to, 1);
    EXPECT_EQ(last.ease_from, 0);
    // Bound to the camera of the name: its field of view and roll tracks.
    ASSERT_EQ(reader.camera_count(), 1);
    Camera& camera = *reader.camera(0);
    EXPECT_EQ(camera.raster_angle_track().getCount(), 3);
    ASSERT_EQ(camera.careen_track().getCount(), 2);
    EXPECT_NEAR(static_cast<GDoubleAnimatableParameter*>(camera.careen_track().key_at(1))->value,
                kQuarterTurn, 1e-12);
}

TEST(Keyframer3DS, AParentThatIsTheNodesOwnDescendantLeavesItAtTheTop)
{
    Reader3DS reader;
    // A's parent is B, B's parent is A; C's parent is A.
    Read(reader, AnimatedFile({}, {ObjectNode("A", {{0xB030, Word(1), {}}}, 2),
                                   ObjectNode("B", {{0xB030, Word(2), {}}}, 1),
                                   ObjectNode("C", {{0xB030, Word(3), {}}}, 1),
                                   ObjectNode("D", {{0xB030, Word(4), {}}}, 4)}));
    ASSERT_EQ(reader.node_count(), 4);
    KeyframerNode* a = reader.node(0);
    KeyframerNode* b = reader.node(1);
    KeyframerNode* c = reader.node(2);
    EXPECT_EQ(c->m_parent, a);
    EXPECT_EQ(reader.node(3)->m_parent, nullptr);
    // No chain of parents comes back to where it started.
    for (KeyframerNode* n : {a, b, c})
    {
        int steps = 0;
        for (KeyframerNode* p = n->m_parent; p && steps < 10; p = p->m_parent)
        {
            EXPECT_NE(p, n);
            ++steps;
        }
        EXPECT_LT(steps, 10);
    }
    EXPECT_EQ(reader.find_node(2), b);
    EXPECT_EQ(reader.find_node("C", KeyframerNode::Object), c);
    EXPECT_EQ(reader.find_node(0xFFFF), nullptr);
}

namespace
{
/// The lowest and highest corner of the mesh's box in the world (its own
/// placement at the frame it was taken to, and its owners').
std::pair<Vector3D, Vector3D> WorldBox(Emulated3DSMesh& mesh, const Matrix3D& above = Matrix3D())
{
    Vector3D low(1e30, 1e30, 1e30), high(-1e30, -1e30, -1e30);
    const Matrix3D global = above * mesh.get_loc_matr();
    for (long i = 0; i < mesh.get_vertices_count(); ++i)
    {
        const Vector3D p = global * mesh.ivector(i);
        low = Vector3D(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = Vector3D(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    return {low, high};
}

void ExpectBox(const std::pair<Vector3D, Vector3D>& box, const Vector3D& low, const Vector3D& high)
{
    EXPECT_NEAR((box.first - low).length(), 0, 1e-5)
        << box.first.x << " " << box.first.y << " " << box.first.z;
    EXPECT_NEAR((box.second - high).length(), 0, 1e-5)
        << box.second.x << " " << box.second.y << " " << box.second.z;
}
} // namespace

TEST(Keyframer3DS, MeshesUnderADummyEndWhereTheirMatricesPutThemAtEachKeyFrame)
{
    Reader3DS reader;
    Read(reader, chunks3ds::DummyPlacedFile());
    ASSERT_EQ(reader.mesh_count(), 2);
    ASSERT_EQ(reader.node_count(), 3);
    EXPECT_EQ(reader.node(0)->m_object, nullptr) << "the dummy binds nothing";
    const struct
    {
        const char* name;
        Vector3D low, high;
        Matrix3D matrix;
    } meshes[] = {
        {"Near",
         {5, -4, 0},
         {7, -2, 2},
         Matrix3D(0, 2, 0, 5, -2, 0, 0, -2, 0, 0, 2, 0, 0, 0, 0, 1)},
        {"Far", {8, -1, 0}, {10, 1, 2}, Matrix3D(0, 2, 0, 8, -2, 0, 0, 1, 0, 0, 2, 0, 0, 0, 0, 1)},
    };
    for (const auto& m : meshes)
    {
        SCOPED_TRACE(m.name);
        Emulated3DSMesh* mesh = reader.find_mesh(m.name);
        ASSERT_NE(mesh, nullptr);
        // Its keys at the dummy's two key frames, each the dummy's
        // placement times its own.
        ASSERT_EQ(mesh->get_position_track().getCount(), 2);
        ASSERT_EQ(mesh->get_rot_scale_track().getCount(), 2);
        mesh->go_to_frame(0, GAnimationTrack::first_field);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(mesh->get_loc_matr().elem(r, c), m.matrix.elem(r, c), 1e-5)
                    << r << ", " << c;
        ExpectBox(WorldBox(*mesh), m.low, m.high);
        // The dummy rises by 4 at frame 10 and takes its meshes with it.
        mesh->go_to_frame(10, GAnimationTrack::first_field);
        ExpectBox(WorldBox(*mesh), m.low + Vector3D(0, 0, 4), m.high + Vector3D(0, 0, 4));
    }
}

TEST(Keyframer3DS, AMeshUnderAMeshTakesItsParentsPlacementWithoutItsPivot)
{
    using namespace chunks3ds;
    // The parent turned a quarter turn (clockwise from above) and moved to
    // (3, 0, 0) about its pivot (0.5, 0.5, 0); the child moved by (2, 0, 0)
    // in it: the child spans (3, -3, 0) to (4, -2, 1), where its matrix
    // puts it.
    const auto node = [](uint16_t id, const char* name, uint16_t parent, std::string position,
                         std::string turn, std::vector<Chunk> more) -> Chunk
    {
        std::vector<Chunk> kids = {{0xB030, Word(id), {}}, NodeHeader(name, parent)};
        kids.insert(kids.end(), more.begin(), more.end());
        kids.push_back(Track(0xB020, {{0, position}}));
        kids.push_back(Track(0xB021, {{0, turn}}));
        return {0xB002, "", kids};
    };
    Reader3DS reader;
    Read(reader,
         AnimatedFile({PlacedCube("Parent", {0, -1, 0, 1, 0, 0, 0, 0, 1, 2.5f, 0.5f, 0}),
                       PlacedCube("Child", {0, -1, 0, 1, 0, 0, 0, 0, 1, 3, -2, 0})},
                      {node(0, "Parent", 0xFFFF, Floats({3, 0, 0}), Floats({1.5707964f, 0, 0, 1}),
                            {{0xB013, Floats({0.5f, 0.5f, 0}), {}}}),
                       node(1, "Child", 0, Floats({2, 0, 0}), Floats({0, 0, 0, 1}), {})}));
    Emulated3DSMesh* parent = reader.find_mesh("Parent");
    Emulated3DSMesh* child = reader.find_mesh("Child");
    ASSERT_TRUE(parent && child);
    EXPECT_EQ(reader.node(1)->m_parent, reader.node(0));
    parent->go_to_frame(0, GAnimationTrack::first_field);
    child->go_to_frame(0, GAnimationTrack::first_field);
    ExpectBox(WorldBox(*parent), {2.5f, -0.5f, 0}, {3.5f, 0.5f, 1});
    // Inside its parent, as the import puts it.
    ExpectBox(WorldBox(*child, parent->get_loc_matr()), {3, -3, 0}, {4, -2, 1});
}

TEST(Keyframer3DS, TheHeaderChunksGiveTheFrames)
{
    Reader3DS reader;
    Read(reader, AnimatedFile({}, {{0xB00A, Word(5) + Str("") + DWord(100), {}},
                                   {0xB008, DWord(0) + DWord(90), {}},
                                   {0xB009, DWord(30), {}}}));
    EXPECT_EQ(reader.m_animation_length, 100);
    EXPECT_EQ(reader.m_segment_start, 0);
    EXPECT_EQ(reader.m_segment_end, 90);
    EXPECT_EQ(reader.m_current_frame, 30);
    // Without Keyframes the section is not read.
    Reader3DS still;
    Read(still, AnimatedFile({}, {{0xB009, DWord(30), {}}}),
         Reader3DS::Everything & ~Reader3DS::Keyframes);
    EXPECT_EQ(still.m_current_frame, -1);
}

TEST(Keyframer3DS, TheCurrentTimeLiesInTheSegmentAndTicksBecomeFrames)
{
    // The segment, or 0 to the length without one; the time as the file
    // holds it and as it is taken.
    struct Case
    {
        long first, last, length, time, frame;
    } const cases[] = {
        {0, 300, 300, 28800, 180}, // 3ds Max's ticks: 160 a frame
        {0, 300, 300, 150, 150},   // a frame of the segment
        {10, 300, 300, 5, 10},     // before the segment
        {0, 300, 300, 400, 300},   // past it, and no whole frame in ticks
        {0, 300, 300, 60000, 300}, // ticks past the segment too
        {-1, -1, 100, 16000, 100}, // the length without a segment
        {-1, -1, 100, 4800, 30},
    };
    for (const Case& c : cases)
    {
        std::vector<Chunk> header = {{0xB00A, Word(5) + Str("") + DWord(uint32_t(c.length)), {}},
                                     {0xB009, DWord(uint32_t(c.time)), {}}};
        if (c.first >= 0)
            header.insert(header.begin() + 1,
                          {0xB008, DWord(uint32_t(c.first)) + DWord(uint32_t(c.last)), {}});
        Reader3DS reader;
        Read(reader, AnimatedFile({}, header));
        EXPECT_EQ(reader.m_current_frame, c.frame) << c.time;
    }
}
} // namespace
