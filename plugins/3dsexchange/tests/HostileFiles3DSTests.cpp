// Damaged and hostile 3DS files: indices out of range, lengths below a
// header's or past their parent, counts beyond their chunk, and a point
// whose first word is the marker of our own streams. Each reads as far as
// it is valid; under the sanitizers nothing is read or written outside an
// array.
#include "plugins/3dsexchange/tests/Scenes3DS.h"

#include "app/external/ImportReport.h"
#include "scene3d/cameras/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace scenes3ds;
using namespace chunks3ds;
using _3DSExportImport::Reader3DS;

namespace
{
/// A mesh of the given vertex, face and other chunks.
Chunk Mesh(const char* name, std::vector<Chunk> kids)
{
    // An object chunk holding its name and a single mesh chunk, with the given chunks as that
    // mesh's children.
    return {0x4000, Str(name), {{0x4100, "", kids}}};
}

// The count, then the corners of a unit square: (0,0,0), (1,0,0), (1,1,0), (0,1,0). Valid indices
// in the cases using it are therefore 0 to 3.
const Chunk kFourPoints{0x4110, Word(4) + Floats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}), {}};

/// The bytes with the dword at the offset replaced.
std::string WithDWord(std::string bytes, size_t at, uint32_t value)
{
    // Four bytes replace four, so the size and the offsets of everything after them stay as they
    // were.
    const std::string d = DWord(value);
    bytes.replace(at, 4, d);
    return bytes;
}

// One damaged file and what must be left of it: `file` builds the bytes, `check` looks at the
// reader after it has read them.
struct Case
{
    const char* name;
    std::function<std::string()> file;
    std::function<void(Reader3DS&)> check;
};

TEST(HostileFiles3DS, EachReadsAsFarAsItIsValid)
{
    const Case cases[] = {
        {"a face naming a missing vertex is dropped and the groups follow",
         []
         {
             // Each face is three indices and a flags word. The second names vertex 9 of 4. Red
             // lists faces 0 and 2, Blue lists face 1, and the smoothing groups are 1, 2 and 4,
             // all by the file's numbering.
             return File({Material("Red"), Material("Blue"),
                          Mesh("M", {kFourPoints,
                                     {0x4120,
                                      Word(3) + Words({0, 1, 2, 7, 0, 9, 2, 7, 0, 2, 3, 7}),
                                      {{0x4130, Str("Red") + Words({2, 0, 2}), {}},
                                       {0x4130, Str("Blue") + Words({1, 1}), {}},
                                       {0x4150, DWord(1) + DWord(2) + DWord(4), {}}}}})});
         },
         [](Reader3DS& r)
         {
             ASSERT_EQ(r.mesh_count(), 1);
             Emulated3DSMesh& m = *r.mesh(0);
             ASSERT_EQ(m.get_faces_count(), 2);
             // The file's face 2 has become face 1, so its corners, material and smoothing group
             // must move with it. Without the renumbering it would get Blue and group 2, which
             // belong to the dropped face.
             EXPECT_EQ(m.ivertex(1, 2), 3);
             EXPECT_EQ(m.get_material_index(0), 0);
             EXPECT_EQ(m.get_material_index(1), 0);
             EXPECT_EQ(m.get_smooth_group()[1], 4u);
         }},
        {"group entries beyond the faces and mapping beyond the vertices are passed over",
         []
         {
             // Six mapping pairs stand against 4 vertices, so (5,5) and (6,6) have no vertex. Of
             // the group's entries 0, 40000 and 1 only 0 is a face; 1 is just past the end, and
             // 40000 would be negative if held in a signed 16-bit number.
             return File(
                 {Material("Red"),
                  Mesh("M", {kFourPoints,
                             {0x4140, Word(6) + Floats({0, 0, 1, 0, 1, 1, 0, 1, 5, 5, 6, 6}), {}},
                             {0x4120,
                              Word(1) + Words({0, 1, 2, 7}),
                              {{0x4130, Str("Red") + Words({3, 0, 40000, 1}), {}}}}})});
         },
         [](Reader3DS& r)
         {
             ASSERT_EQ(r.mesh_count(), 1);
             Emulated3DSMesh& m = *r.mesh(0);
             EXPECT_EQ(m.get_material_index(0), 0);
             float u, v;
             // Vertex 3 is the last valid one; its pair (0,1) must survive the surplus pairs after
             // it.
             m.get_parametric_coordinates(3, u, v);
             EXPECT_EQ(v, 1);
         }},
        {"a length below a header's ends its parent, the next object is read",
         []
         {
             std::vector<size_t> at;
             std::string bytes = File({QuadMesh("Cut", ""), QuadMesh("Next", "")}, &at);
             // Headers: main, version, editor, object, mesh, points, ...
             return WithDWord(bytes, at[5] + 2, 3);
         },
         [](Reader3DS& r)
         {
             ASSERT_EQ(r.mesh_count(), 2);
             // The mesh is still made but has no points, because the damaged chunk was its first.
             // The object around it keeps its own valid length, which is how the next one is
             // found.
             EXPECT_EQ(r.mesh(0)->get_vertices_count(), 0);
             EXPECT_EQ(r.mesh(1)->get_vertices_count(), 4);
         }},
        {"a length past its parent's end ends the parent",
         []
         {
             std::vector<size_t> at;
             std::string bytes = File({QuadMesh("Long", ""), QuadMesh("Next", "")}, &at);
             return WithDWord(bytes, at[5] + 2, 100000);
         },
         [](Reader3DS& r)
         {
             ASSERT_EQ(r.mesh_count(), 2);
             EXPECT_EQ(r.mesh(1)->get_faces_count(), 2);
         }},
        {"a file cut short keeps the chunks that end within it",
         []
         {
             const std::string bytes = AnimatedFile(
                 {QuadMesh("A", "")}, {{0xB002, "", {NodeHeader("A")}}, {0xB009, DWord(7), {}}});
             // The main chunk's length, at offset 2, is raised to 1,073,741,824 and the last three
             // bytes are cut off, so both the main chunk and the last one run past the data.
             return WithDWord(bytes, 2, 1u << 30).substr(0, bytes.size() - 3);
         },
         [](Reader3DS& r)
         {
             ASSERT_EQ(r.mesh_count(), 1);
             EXPECT_EQ(r.mesh(0)->get_vertices_count(), 4);
             // The node's own chunk is whole, but it is not kept: the cut falls in the section
             // around it.
             EXPECT_EQ(r.node_count(), 0);
         }},
        {"counts larger than their chunk stop at its end",
         []
         {
             // Nine floats make 3 points, whatever the count says. After the one face comes the
             // group chunk, whose first word, taken as a face's index, would be 0x4130 = 16688,
             // far beyond those 3 points.
             return File(
                 {Material("Red"),
                  Mesh("M", {{0x4110, Word(60000) + Floats({0, 0, 0, 1, 0, 0, 1, 1, 0}), {}},
                             {0x4140, Word(60000) + Floats({0, 0}), {}},
                             {0x4120,
                              Word(60000) + Words({0, 1, 2, 7}),
                              {{0x4130, Str("Red") + Words({60000, 0}), {}}}}})});
         },
         [](Reader3DS& r)
         {
             ASSERT_EQ(r.mesh_count(), 1);
             EXPECT_EQ(r.mesh(0)->get_vertices_count(), 3);
             EXPECT_EQ(r.mesh(0)->get_faces_count(), 1);
         }},
        {"key counts larger than their track stop at its end",
         []
         {
             Chunk track = Track(0xB020, {{0, Floats({1, 2, 3})}});
             // The key count is the dword at offset 10 of the track's data. The new value is the
             // largest unsigned one, and -1 when taken as signed.
             track.data.replace(10, 4, DWord(0xFFFFFFFF));
             return AnimatedFile({QuadMesh("Box", "")}, {{0xB002, "", {NodeHeader("Box"), track}}});
         },
         [](Reader3DS& r)
         {
             ASSERT_EQ(r.node_count(), 1);
             EXPECT_EQ(r.node(0)->m_tracks.m_pos_track.getCount(), 1);
         }},
        {"a point whose x is the stream marker reads as three floats, and the import's "
         "check makes that x, which is no number, 0",
         []
         {
             // As a float this has all exponent bits set and a nonzero fraction, so it is a NaN.
             // The bits are copied into `x`, since converting the integer would give an ordinary
             // large number.
             uint32_t marker = 0x7F810000;
             float x;
             std::memcpy(&x, &marker, 4);
             return File({Mesh("M", {{0x4110, Word(2) + Floats({x, 2, 3, 4, 5, 6}), {}}})});
         },
         [](Reader3DS& r)
         {
             ASSERT_EQ(r.mesh_count(), 1);
             Emulated3DSMesh& m = *r.mesh(0);
             ASSERT_EQ(m.get_vertices_count(), 2);
             ImportReport report;
             // The reader leaves the value in the mesh; it is this check that counts it and sets
             // it to 0. The 2, 3 and 4 expected below show that no float was skipped or shifted.
             report.check(m);
             EXPECT_EQ(report.values_out_of_range(), 1);
             EXPECT_EQ(m.ivector(0).x, 0);
             EXPECT_EQ(m.ivector(0).y, 2);
             EXPECT_EQ(m.ivector(0).z, 3);
             EXPECT_EQ(m.ivector(1).x, 4);
         }},
        {"a camera or light whose numbers are not numbers is left out",
         []
         {
             const float nan = std::nanf("");
             // The camera has a NaN in its position's x and the omni light in its y. The spot's
             // numbers are all finite, but with position and target both at the origin it has no
             // direction.
             return File(
                 {{0x4000, Str("Cam"), {{0x4700, Floats({nan, 0, 0, 1, 0, 0, 0, 50}), {}}}},
                  {0x4000, Str("Omni"), {{0x4600, Floats({0, nan, 0}), {}}}},
                  {0x4000,
                   Str("Spot"),
                   {{0x4600, Floats({0, 0, 0}), {{0x4610, Floats({0, 0, 0, 30, 40}), {}}}}}}});
         },
         [](Reader3DS& r)
         {
             EXPECT_EQ(r.camera_count(), 0);
             // The spot's target is its own position: it keeps its place.
             ASSERT_EQ(r.light_count(), 1);
             const Vector3D c = r.light(0)->get_center();
             EXPECT_EQ(c.x, 0);
             EXPECT_EQ(c.z, 0);
         }},
        {"a field of view too narrow to place the eye is left out",
         []
         {
             // The camera looks along y from -10 to the origin. Its key at frame 0 is an angle of
             // 1e-40, below the smallest normal float, and the one at frame 10 is 30.
             return AnimatedFile(
                 {{0x4000, Str("Cam"), {{0x4700, Floats({0, -10, 0, 0, 0, 0, 0, 50}), {}}}}},
                 {{0xB003,
                   "",
                   {NodeHeader("Cam"),
                    Track(0xB023, {{0, Floats({1e-40f})}, {10, Floats({30})}})}}});
         },
         [](Reader3DS& r)
         {
             ASSERT_EQ(r.camera_count(), 1);
             Camera& camera = *r.camera(0);
             ASSERT_EQ(camera.raster_angle_track().getCount(), 1);
             // The key left is the one of frame 10, now first in the track.
             EXPECT_EQ(camera.raster_angle_track().key_at(0)->frame, 10);
             // An eye placed by the tiny angle would go off along y, the line of sight, so y is
             // the coordinate to test.
             EXPECT_TRUE(std::isfinite(camera.GetCamera3DS().eye.y));
         }},
    };
    for (const Case& c : cases)
    {
        // Names the case in any failure below. A failed ASSERT inside `check` returns from that
        // function only, so the remaining cases still run.
        SCOPED_TRACE(c.name);
        Reader3DS reader;
        const std::string bytes = c.file();
        // Reading reports success for every case: damage inside the file shows in what was read
        // and not in the result.
        EXPECT_TRUE(reader.read(bytes.data(), bytes.size(), Reader3DS::Everything));
        c.check(reader);
    }
}
} // namespace
