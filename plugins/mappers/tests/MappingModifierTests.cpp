// The mapping modifier: its coordinates against a transcription of the
// projection on a sphere and a box for every kind and several frames, the
// frame's edge cases, what marks it changed, its listeners and its record.
#include "plugins/mappers/MappingFrame.h"
#include "plugins/mappers/MappingModifier.h"

#include "plugins/mappers/tests/MapperMeshes.h"
#include "plugins/mappers/tests/MapperShaderSupport.h"

#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "math/GBox.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using mapperstest::Mesh;

namespace
{
constexpr double kPi = 3.141592653589793;

// The order of the arguments sets the sign: with z along the direction, Cross(z, x) gives the y
// that makes x, y, z right-handed.
Vector3D Cross(const Vector3D& a, const Vector3D& b)
{
    return Vector3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

double Dot(const Vector3D& a, const Vector3D& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Divides by the length, so v must not be zero.
Vector3D Unit(const Vector3D& v)
{
    return v / std::sqrt(Dot(v, v));
}

/// The azimuth as the math library's polar form gives it.
double Azimuth(double x, double y)
{
    // Close to the y axis the angle is set directly. A point with y = 0 as well falls in the
    // second case and gets 3π/2, not 0.
    if (std::fabs(x) < 1e-12)
        return y > 0 ? kPi / 2 : 3 * kPi / 2;
    // atan2 gives −π to π, and negative angles are moved up one turn: (1, −1) gives −π/4 and
    // becomes 7π/4.
    const double a = std::atan2(y, x);
    return a < 0 ? a + 2 * kPi : a;
}

/// The modifier's coordinates written out: the frame from its axes, each
/// projection, and the scaling with float extremes.
std::vector<Vector2D> TranscribedCoordinates(Emulated3DSMesh& mesh, int type,
                                             const Vector3D& direction, const Vector3D& shift)
{
    const Vector3D z = Unit(direction);
    // The x axis is the world's x axis made perpendicular to z. For direction (0, 2, 0), z is (0,
    // 1, 0), w is (0, 0, −1), and x comes out as (1, 0, 0).
    const Vector3D w = Cross(z, Vector3D(1, 0, 0));
    Vector3D x;
    // w vanishes when the direction runs along the world's x axis. Normalising it would then
    // divide by zero, so a fixed axis is taken by sign.
    if (std::sqrt(Dot(w, w)) > 1e-12)
        x = Unit(Cross(Unit(w), z));
    else
        x = z.x > 0 ? Vector3D(0, 0, -1) : Vector3D(0, 0, 1);
    const Vector3D y = Cross(z, x);
    // The origin of the projection is the centre of the mesh's box moved by the shift, so the
    // shift is in the mesh's coordinates, not the frame's.
    const Vector3D c = mesh.bounding_box().getCenter() + shift;
    std::vector<Vector2D> out;
    for (long i = 0; i < mesh.get_vertices_count(); ++i)
    {
        const Vector3D d = mesh.get_vertex(i) - c;
        const Vector3D p(Dot(d, x), Dot(d, y), Dot(d, z));
        if (type == 0)
            out.emplace_back(p.x, p.y);
        else if (type == 1)
            out.emplace_back(Azimuth(p.x, p.y) / (2 * kPi), p.z);
        else
        {
            const double r = std::sqrt(Dot(p, p));
            // v runs from 0 at −z through 0.5 at the equator to 1 at +z. The clamp keeps a
            // quotient rounded just past 1 from turning acos into NaN.
            const double v = 1 - std::acos(std::clamp(p.z / r, -1.0, 1.0)) / kPi;
            // On the axis the azimuth means nothing, and Azimuth(0, 0) would give 3π/2, that is u
            // = 0.75. Both poles take u = 0 instead.
            const bool pole = v < 1e-12 || 1 - v < 1e-12;
            out.emplace_back(pole ? 0.0 : Azimuth(p.x, p.y) / (2 * kPi), v);
        }
    }
    // The extremes start inverted, at the largest float and its negative, so the first coordinate
    // replaces both.
    float lo_u = 3.4028235e38f, lo_v = lo_u, hi_u = -lo_u, hi_v = -lo_u;
    for (const Vector2D& q : out)
    {
        lo_u = std::min(lo_u, float(q.x));
        hi_u = std::max(hi_u, float(q.x));
        lo_v = std::min(lo_v, float(q.y));
        hi_v = std::max(hi_v, float(q.y));
    }
    const float ru = hi_u - lo_u, rv = hi_v - lo_v;
    // If either extent is nearly zero, neither coordinate is scaled, which also avoids dividing by
    // it. Otherwise values from 2 to 6 turn 3 into 0.25. The clamp is needed because the extremes
    // were rounded to float while q was not.
    if (ru > 1e-12 && rv > 1e-12)
        for (Vector2D& q : out)
            q = Vector2D(std::clamp((q.x - lo_u) / ru, 0.0, 1.0),
                         std::clamp((q.y - lo_v) / rv, 0.0, 1.0));
    return out;
}

// Runs a new modifier on the mesh and returns the new coordinates. The ones the mesh had before go
// to old if the caller asks for them.
std::vector<Vector2D> Mapped(Emulated3DSMesh& mesh, int type, const Vector3D& dir,
                             const Vector3D& shift, std::vector<Vector2D>* old = nullptr)
{
    MappingModifier m;
    // The owner must be set before apply_mapping, which leaves its vectors untouched without one.
    m.set_owner(&mesh);
    m.set_mapping_type(type);
    m.set_dir(dir);
    m.set_shift(shift);
    std::vector<Vector2D> previous, coords;
    m.apply_mapping(previous, coords);
    if (old)
        *old = previous;
    return coords;
}

// Copies the bytes out, because the stream and its buffer end with this function.
std::vector<uint8_t> ModifierBytes(MappingModifier& m)
{
    ompstream os;
    m.write(os);
    const auto* b = reinterpret_cast<const uint8_t*>(os.buffer());
    return std::vector<uint8_t>(b, b + os.length());
}

void ReadModifier(MappingModifier& m, const std::vector<uint8_t>& bytes)
{
    impstream is(bytes.data(), long(bytes.size()));
    m.read(is);
    // A reader that stops early or runs past the record is caught here, even if every field looks
    // right.
    EXPECT_EQ(is.tellg(), long(bytes.size()));
}

} // namespace

TEST(MappingModifier, CoordinatesFollowTheTranscriptionOnASphereAndABox)
{
    Mesh sphere, box;
    mapperstest::FillUVSphere(sphere, Vector3D(1, -2, 0.5), 1.5);
    mapperstest::FillBox(box, Vector3D(-1, 0.5, 2), Vector3D(3, 1.5, 5));
    // Each vertex gets its own s, so old coordinates returned in the wrong order would show.
    for (long i = 0; i < sphere.get_vertices_count(); ++i)
        sphere.set_parametric_coordinates(i, float(i) * 0.01f, 0.5f);
    // Two directions run along x and take the fallback axis. The last has length 2, so an
    // implementation that forgot to normalise would differ.
    const Vector3D dirs[] = {{0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0.3, -0.5, 0.8}, {0, 2, 0}};
    const Vector3D shifts[] = {{0, 0, 0}, {0.2, -0.1, 0.3}};
    for (Mesh* mesh : {&sphere, &box})
        for (int type = 0; type < 3; ++type)
            for (const Vector3D& dir : dirs)
                for (const Vector3D& shift : shifts)
                {
                    std::vector<Vector2D> old;
                    const auto got = Mapped(*mesh, type, dir, shift, &old);
                    const auto want = TranscribedCoordinates(*mesh, type, dir, shift);
                    ASSERT_EQ(got.size(), want.size());
                    ASSERT_EQ(old.size(), want.size());
                    for (size_t i = 0; i < got.size(); ++i)
                    {
                        SCOPED_TRACE(::testing::Message()
                                     << "type " << type << " dir " << dir << " vertex " << i);
                        // The tolerance covers the rounding of the extremes to float.
                        EXPECT_NEAR(got[i].x, want[i].x, 1e-6);
                        EXPECT_NEAR(got[i].y, want[i].y, 1e-6);
                        float s, t;
                        mesh->get_parametric_coordinates(long(i), s, t);
                        // Compared exactly, since a float survives conversion to double. The mesh
                        // is read after the call, so this also fails if apply_mapping had already
                        // written new coordinates into it.
                        EXPECT_EQ(old[i].x, s);
                        EXPECT_EQ(old[i].y, t);
                    }
                }
}

TEST(MappingModifier, FrameEdgeCases)
{
    // Along the x axis the frame's x axis is picked by the direction's sign.
    const Vector3D ax = mappers::FrameXAxis(Vector3D(1, 0, 0));
    const Vector3D bx = mappers::FrameXAxis(Vector3D(-1, 0, 0));
    EXPECT_EQ(ax, Vector3D(0, 0, -1));
    EXPECT_EQ(bx, Vector3D(0, 0, 1));

    // A flat mesh in the frame's x–z plane: no extent in v, raw values.
    // Along +y the frame is (x, −z, y): a mesh at one z has one v.
    Mesh flat;
    mapperstest::FillMapperMesh(flat, {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {2, 3, 0}},
                                {{0, 1, 2}, {1, 3, 2}});
    const auto raw = Mapped(flat, MappingModifier::Planar, Vector3D(0, 1, 0), Vector3D(0, 0, 0));
    const auto want = TranscribedCoordinates(flat, 0, Vector3D(0, 1, 0), Vector3D(0, 0, 0));
    ASSERT_EQ(raw.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(raw[i].x, want[i].x, 1e-12);
        EXPECT_NEAR(raw[i].y, want[i].y, 1e-12);
    }
    EXPECT_EQ(raw[0].y, raw[3].y);
    // Vertices 0 and 3 lie at x = 0 and x = 2, so raw u differs by 2. Scaled values could differ
    // by at most 1.
    EXPECT_NEAR(raw[3].x - raw[0].x, 2.0, 1e-12);

    // The spherical poles get u = 0, at v 1 (+z) and 0 (−z).
    Mesh sphere;
    mapperstest::FillUVSphere(sphere, Vector3D(0, 0, 0), 1);
    const auto s = Mapped(sphere, MappingModifier::Spherical, Vector3D(0, 0, 1), Vector3D(0, 0, 0));
    // Relies on FillUVSphere making the +z pole vertex 0 and the −z pole vertex 1. Since 0 is also
    // the smallest u, scaling leaves it at 0.
    EXPECT_EQ(s[0].x, 0.0);
    EXPECT_NEAR(s[0].y, 1.0, 1e-6);
    EXPECT_EQ(s[1].x, 0.0);
    EXPECT_NEAR(s[1].y, 0.0, 1e-6);

    // A closed ring: the largest azimuth present maps to 1.
    Mesh ring;
    std::vector<Vector3D> points;
    std::vector<std::array<long, 3>> faces;
    for (int j = 0; j < 12; ++j)
    {
        // The offset of 0.2 keeps the points clear of the jump from 2π to 0: the azimuths run from
        // 0.2 to about 5.96.
        const double phi = 2 * kPi * j / 12 + 0.2;
        points.emplace_back(std::cos(phi), std::sin(phi), 0);
        points.emplace_back(std::cos(phi), std::sin(phi), 1);
        // Vertices 2j and 2j + 1 are the bottom and top of column j. The remainder closes the
        // ring: for j = 11, a is 22 and b is 0.
        const long a = 2 * j, b = 2 * ((j + 1) % 12);
        faces.push_back({a, b, a + 1});
        faces.push_back({b, b + 1, a + 1});
    }
    mapperstest::FillMapperMesh(ring, points, faces);
    const auto r = Mapped(ring, MappingModifier::Cylinder, Vector3D(0, 0, 1), Vector3D(0, 0, 0));
    double largest = 0, smallest = 1;
    for (const Vector2D& q : r)
    {
        largest = std::max(largest, q.x);
        smallest = std::min(smallest, q.x);
    }
    // Not 11/12: the scaling spreads the azimuths present over [0, 1].
    EXPECT_NEAR(largest, 1.0, 1e-6);
    EXPECT_EQ(smallest, 0.0);
}

TEST(MappingModifier, OnlyRealChangesMarkItChangedAndNoOwnerMapsNothing)
{
    MappingModifier m;
    // Cleared first, so that the flag tells only of the setters that follow.
    m.set_change_state(false);
    // (0, 0, 5) is stored as (0, 0, 1), the direction a new modifier already has. The flag
    // therefore depends on the normalised value, not on the argument.
    m.set_dir(Vector3D(0, 0, 5));
    m.set_mapping_type(0);
    m.set_shift(Vector3D(0, 0, 0));
    EXPECT_FALSE(m.get_change_state());
    EXPECT_EQ(m.get_dir(), Vector3D(0, 0, 1));
    m.set_dir(Vector3D(0, 3, 0));
    EXPECT_TRUE(m.get_change_state());
    EXPECT_EQ(m.get_dir(), Vector3D(0, 1, 0));

    // Filled beforehand to show that without an owner both vectors keep their contents instead of
    // being cleared. apply() still returns 1.
    std::vector<Vector2D> old = {{7, 7}}, coords = {{8, 8}};
    m.apply_mapping(old, coords);
    EXPECT_EQ(old.size(), 1u);
    EXPECT_EQ(coords[0].x, 8.0);
    EXPECT_EQ(m.apply(), 1);
}

TEST(MappingModifier, TakesMeshesButNotTerrainsAndFollowsItsAttachment)
{
    MappingModifier m;
    EXPECT_EQ(m.need_attach(Emulated3DSMesh::gMetaClass_), 1);
    EXPECT_EQ(m.need_attach(ZMatrix::gMetaClass_), 0);
    Mesh mesh;
    // The second argument chooses: 1 attaches, 0 detaches. Attaching sets both the mesh and the
    // owner.
    m.attach_to_object(&mesh, 1);
    EXPECT_EQ(m.get_mesh(), &mesh);
    EXPECT_EQ(m.get_owner(), &mesh);
    m.attach_to_object(&mesh, 0);
    EXPECT_EQ(m.get_mesh(), nullptr);
}

namespace
{
struct HeardModifier
{
    int calls = 0;
    void* info = nullptr;
};
// The data pointer given at registration comes back here, so it must point to a HeardModifier.
// Other reasons are ignored.
void HearMappingModifier(GCallBackReason reason, void* info, void* data)
{
    auto* heard = static_cast<HeardModifier*>(data);
    if (reason == MappingModifier::CoordinatesReplaced)
    {
        ++heard->calls;
        heard->info = info;
    }
}
} // namespace

TEST(MappingModifier, ListenersHearTheModifierUntilTheyLeave)
{
    HeardModifier heard;
    // Listeners belong to the class: this one is registered before any modifier exists. heard
    // lives on the stack, so it must be unregistered before the test returns.
    ASSERT_TRUE(MappingModifier::RegisterCallback(MappingModifier::CoordinatesReplaced,
                                                  &HearMappingModifier, &heard));
    MappingModifier m;
    EXPECT_EQ(MappingModifier::EvokeCallback(MappingModifier::CoordinatesReplaced, &m), 1);
    EXPECT_EQ(heard.calls, 1);
    EXPECT_EQ(heard.info, &m);
    EXPECT_EQ(MappingModifier::UnRegisterCallback(MappingModifier::CoordinatesReplaced,
                                                  &HearMappingModifier, &heard),
              1);
    EXPECT_EQ(MappingModifier::EvokeCallback(MappingModifier::CoordinatesReplaced, &m), 0);
    EXPECT_EQ(heard.calls, 1);
}

TEST(MappingModifier, RecordRoundTripsAndOlderOrDamagedOnesReadAsStored)
{
    MappingModifier m;
    m.set_mapping_type(2);
    m.set_shift(Vector3D(1, 2, 3));
    // Already of unit length, as 0.36 + 0.64 = 1, so the setter's normalising does not alter what
    // the later checks expect.
    m.set_dir(Vector3D(0, 0.6, 0.8));
    m.set_dir_from_viewport(false);
    m.set_change_state(false);
    const auto bytes = ModifierBytes(m);
    // 83 bytes in all. The first is the version, and the last 4 are the word that version 0 lacks.
    ASSERT_EQ(bytes.size(), 1 + 1 + 9 + 4 + 4 + 2 * 28 + 4 + 4u);
    {
        MappingModifier back;
        ReadModifier(back, bytes);
        EXPECT_EQ(ModifierBytes(back), bytes);
        EXPECT_FALSE(back.get_dir_from_viewport());
    }
    {
        // Version 0 lacks the last word and keeps the viewport flag.
        auto old = bytes;
        old[0] = 0;
        // Leaves 79 bytes, and ReadModifier checks that exactly those are consumed.
        old.resize(old.size() - 4);
        MappingModifier back;
        ReadModifier(back, old);
        EXPECT_TRUE(back.get_dir_from_viewport());
        EXPECT_EQ(back.get_mapping_type(), 2);
        EXPECT_FALSE(back.get_change_state());
    }
    {
        // The unit factor scales the shift, not the direction.
        const double saved = GSUSInfo::InputScale();
        MappingModifier back;
        ReadModifier(back, mapperstest::WithWriterScale(bytes, 2));
        // The input scale is global and reading a record with another writer's scale can change
        // it, so it is put back for whatever is read next.
        GSUSInfo::InputScale(saved * GSUSInfo::Scale());
        // The factor 2 turns (1, 2, 3) into (2, 4, 6). Scaling the direction too would cost it its
        // unit length.
        EXPECT_EQ(back.get_shift(), Vector3D(2, 4, 6));
        EXPECT_EQ(back.get_dir(), Vector3D(0, 0.6, 0.8));
    }
    auto newer = bytes;
    newer[0] = 2;
    MappingModifier refused;
    // Read directly rather than through ReadModifier, as the exception is what is expected.
    impstream is(newer.data(), long(newer.size()));
    EXPECT_THROW(refused.read(is), InvalidPStream_Exception);
    auto cut = bytes;
    // 73 of 83 bytes remain, so the data ends inside the record and read must throw rather than
    // accept a part of it.
    cut.resize(cut.size() - 10);
    impstream short_is(cut.data(), long(cut.size()));
    EXPECT_THROW(refused.read(short_is), InvalidPStream_Exception);
}
