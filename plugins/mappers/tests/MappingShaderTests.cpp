// The mapping shaders: where each projection puts samples and its
// tangents, the frame the direction and the centre mode give, flat
// extents, frames kept per renderer while two threads draw two objects,
// and the record.
#include "plugins/mappers/MappingShaders.h"

#include "plugins/mappers/tests/MapperShaderSupport.h"

#include "base/GException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <latch>
#include <memory>
#include <thread>

using namespace mapperstest;

namespace
{
// What one sample holds after the shader has run: its coordinates as floats and the tangents of s
// and t beside them.
struct Shaded
{
    float u, v;
    Vector3D du, dv;
};

// Runs a whole cycle of prepare, shade and relax on a renderer made for this call, so a shader can
// be asked about many points in turn without a frame left over from the last one. A refused sample
// fails through EXPECT_TRUE, as ASSERT_TRUE cannot be used in a function that returns a value.
Shaded ShadeOnce(MappingShader& shader, G3D_Object& object, const Vector3D& p)
{
    StorageRenderer r;
    shader.prepare_to_draw(&object, r);
    SurfaceLocalParameters s = SampleAt(p);
    EXPECT_TRUE(shader.doit(s, r));
    shader.relax_after_draw(&object, r);
    return {s.u, s.v, s.dPdu, s.dPdv};
}

// Kind 0 is the plane, 1 the cylinder and any other number the sphere. The direction is set before
// the shader is handed out, so the default argument gives a frame with +z as its axis.
std::unique_ptr<MappingShader> MakeMapper(int kind, const Vector3D& zdir = {0, 0, 1})
{
    std::unique_ptr<MappingShader> m;
    if (kind == 0)
        m = std::make_unique<PlanarMappingShader>();
    else if (kind == 1)
        m = std::make_unique<CylinderMappingShader>();
    else
        m = std::make_unique<SphericalMappingShader>();
    m->set_zdir(zdir);
    return m;
}
} // namespace

TEST(MappingShaders, ProjectionsPlaceSamplesWhereTheFrameSays)
{
    Boxed wide;
    wide.box = GBasicBox(Vector3D(0, 0, 0), Vector3D(4, 2, 1));
    // One component of a unit vector halfway between two axes. The diagonal cases below move
    // exactly 0.5 from a to b, a distance the projection must either ignore or show.
    const double r2 = std::sqrt(0.5);
    struct Case
    {
        const char* what;
        int kind;
        Vector3D zdir, a, b;
        // Whether a and b get the same (u, v).
        bool same;
    };
    // The pairs are chosen so that the answer follows by hand. For the cylinder (1, 0.5, 0.2) and
    // (2, 1, 0.2) have the same y/x of 0.5 and the same z, hence the same angle and height. For
    // the sphere b is twice a, which lies on the same ray from the centre.
    const Case cases[] = {
        // (0, 0, −1) turns nothing: points along z share (u, v), as with +z.
        {"-z keeps the z axis", 0, {0, 0, -1}, {1, 0.5, 0.2}, {1, 0.5, 0.9}, true},
        {"+z projects along z", 0, {0, 0, 1}, {1, 0.5, 0.2}, {1, 0.5, 0.9}, true},
        // (1, 0, 1) projects along (−1, 0, 1)/√2, not along itself.
        {"(1, 0, 1) along (-1, 0, 1)",
         0,
         {1, 0, 1},
         {1, 0.5, 0.2},
         Vector3D(1, 0.5, 0.2) + Vector3D(-r2, 0, r2) * 0.5,
         true},
        {"(1, 0, 1) not along itself",
         0,
         {1, 0, 1},
         {1, 0.5, 0.2},
         Vector3D(1, 0.5, 0.2) + Vector3D(r2, 0, r2) * 0.5,
         false},
        // The cylinder's t stays round the frame's z axis.
        {"cylinder along z", 1, {0, 0, 1}, {1, 0.5, 0.2}, {2, 1, 0.2}, true},
        {"sphere along its radius", 2, {0, 0, 1}, {1, 0.5, 0.2}, {2, 1, 0.4}, true},
    };
    for (const Case& c : cases)
    {
        auto m = MakeMapper(c.kind, c.zdir);
        const Shaded a = ShadeOnce(*m, wide, c.a), b = ShadeOnce(*m, wide, c.b);
        // Two samples count as the same point of the texture when both coordinates agree. One
        // differing coordinate is enough for the "not along itself" case.
        const bool same = std::fabs(a.u - b.u) < 1e-6 && std::fabs(a.v - b.v) < 1e-6;
        EXPECT_EQ(same, c.same) << c.what << ": " << a.u << ", " << a.v << " / " << b.u << ", "
                                << b.v;
    }

    // A box twice as wide as deep: one repeat across each, s's tangent
    // twice as long as t's.
    auto planar = MakeMapper(0);
    // The box is 4 wide in x and 2 deep in y, so u = x/4 and v = y/2: x = 1 gives 0.25, y = 0.5
    // gives 0.25, and x = 3.999 gives 0.99975. At x = 4 the ratio is 1, which wraps to 0, so the
    // far edge reads like the near one.
    EXPECT_EQ(ShadeOnce(*planar, wide, {0, 0, 0.5}).u, 0.0f);
    EXPECT_NEAR(ShadeOnce(*planar, wide, {1, 0.5, 0.5}).u, 0.25, 1e-6);
    EXPECT_NEAR(ShadeOnce(*planar, wide, {1, 0.5, 0.5}).v, 0.25, 1e-6);
    EXPECT_NEAR(ShadeOnce(*planar, wide, {3.999, 1.999, 0.5}).u, 0.99975, 1e-6);
    EXPECT_EQ(ShadeOnce(*planar, wide, {4, 2, 0.5}).u, 0.0f);
    // A tangent is the move that raises its coordinate by one, so its length is the extent: 4 for
    // s and 2 for t.
    const Shaded t = ShadeOnce(*planar, wide, {1, 1, 0.5});
    EXPECT_NEAR(t.du.length(), 2 * t.dv.length(), 1e-12);
    EXPECT_NEAR(t.du.length(), 4, 1e-12);

    // On the cylinder's axis t is 0; just below the x axis just below 1.
    auto cylinder = MakeMapper(1);
    // On the axis no angle exists, so the value 0 is a rule of the shader. Beside it, an offset of
    // 1e-6 at radius 1 is about 1.6e-7 of a turn: below the x axis this wraps to about 0.99999984,
    // which must stay under 1 even as a float.
    EXPECT_EQ(ShadeOnce(*cylinder, wide, {0, 0, 0.5}).v, 0.0f);
    const float below = ShadeOnce(*cylinder, wide, {1, -1e-6, 0.5}).v;
    const float above = ShadeOnce(*cylinder, wide, {1, 1e-6, 0.5}).v;
    EXPECT_GT(below, 0.99999f);
    EXPECT_LT(below, 1.0f);
    EXPECT_GT(above, 0.0f);
    EXPECT_LT(above, 1e-5f);

    // The sphere: 0 at the +z pole, 1 at the −z pole, t a quarter at +y.
    auto sphere = MakeMapper(2);
    // These points lie outside the box, which shows that the sphere uses directions and not
    // extents. Here s is the polar angle over half a turn, and t the angle round z over a full
    // turn: 90/360 = 0.25 at +y.
    EXPECT_EQ(ShadeOnce(*sphere, wide, {0, 0, 2}).u, 0.0f);
    EXPECT_NEAR(ShadeOnce(*sphere, wide, {0, 0, -2}).u, 1.0, 1e-7);
    EXPECT_NEAR(ShadeOnce(*sphere, wide, {0, 3, 0}).v, 0.25, 1e-7);
}

TEST(MappingShaders, TheBoxCentreModeMovesTheFrame)
{
    Boxed off;
    off.box = GBasicBox(Vector3D(2, 2, 2), Vector3D(4, 6, 8));
    PlanarMappingShader m;
    m.set_shift(Vector3D(1, 0, 0));
    // The frame maps world points into its own space, so the point at the frame's origin must come
    // out as zero. Without the box mode that point is the shift itself, wherever the box lies.
    const Vector3D local = m.frame_for(off) * Vector3D(1, 0, 0);
    EXPECT_NEAR(local.length(), 0, 1e-12);
    m.set_center_mode(MappingShader::BoxCenter);
    // The box's centre is (3, 4, 5), and the shift (1, 0, 0) is added to it, which puts the origin
    // at (4, 4, 5).
    const Vector3D centred = m.frame_for(off) * Vector3D(4, 4, 5);
    EXPECT_NEAR(centred.length(), 0, 1e-12);
}

// Checks the tangents against the coordinates themselves, with no formula repeated: a step of
// 0.125 times the tangent must raise s by 0.125 and leave t alone. The sphere is left out of the
// loop, as its s follows an arc and a straight step would not give an exact change.
TEST(MappingShaders, MovingAlongTheSTangentChangesSByOnePerUnit)
{
    Boxed box;
    box.box = GBasicBox(Vector3D(-1, -2, -0.5), Vector3D(2, 1, 3));
    const Vector3D dirs[] = {{0, 0, 1}, {0.3, -0.4, 0.8}, {1, 0, 0}};
    const Vector3D p(0.3, -0.2, 0.4);
    const double step = 0.125;
    for (int kind = 0; kind < 2; ++kind)
        for (const Vector3D& dir : dirs)
        {
            auto m = MakeMapper(kind, dir);
            const Shaded at = ShadeOnce(*m, box, p);
            const Shaded moved = ShadeOnce(*m, box, p + at.du * step);
            // s repeats: the change is taken across the seam.
            EXPECT_NEAR(std::remainder(moved.u - at.u - step, 1.0), 0, 1e-6) << kind << dir;
            EXPECT_NEAR(moved.v, at.v, 1e-6) << kind << " " << dir;
        }
}

TEST(MappingShaders, FlatExtentsGiveZeroAndNoDrawingGivesNothing)
{
    Boxed flat;
    // The box is 2 long in x and has no size in y or z. The plane still gives 0.5/2 = 0.25 for u,
    // while v has no extent to divide by and gets zero for both value and tangent. The cylinder
    // measures s along z, so there it is u that becomes zero.
    flat.box = GBasicBox(Vector3D(0, 1, 0), Vector3D(2, 1, 0));
    const Shaded planar = ShadeOnce(*MakeMapper(0), flat, {0.5, 1, 0});
    EXPECT_NEAR(planar.u, 0.25, 1e-7);
    EXPECT_EQ(planar.v, 0.0f);
    EXPECT_EQ(planar.dv, Vector3D(0, 0, 0));
    EXPECT_TRUE(std::isfinite(planar.u));
    const Shaded cylinder = ShadeOnce(*MakeMapper(1), flat, {0.5, 1, 0});
    EXPECT_EQ(cylinder.u, 0.0f);
    EXPECT_EQ(cylinder.du, Vector3D(0, 0, 0));

    PlanarMappingShader m;
    StorageRenderer r;
    SurfaceLocalParameters s = SampleAt({0.5, 1, 0});
    // A shader answers false for a renderer it has no frame for, both before prepare_to_draw and
    // again after relax_after_draw.
    EXPECT_FALSE(m.doit(s, r));
    m.prepare_to_draw(&flat, r);
    EXPECT_TRUE(m.doit(s, r));
    m.relax_after_draw(&flat, r);
    EXPECT_FALSE(m.doit(s, r));
}

// One shader serves two threads, each with its own renderer and object. If the frame were kept
// once per shader, one thread would measure with the other's extent and its counter would rise.
TEST(MapperThreads, TwoObjectsDrawnAtOnceKeepTheirOwnExtents)
{
    Boxed small, large;
    small.box = GBasicBox(Vector3D(0, 0, 0), Vector3D(1, 1, 1));
    large.box = GBasicBox(Vector3D(0, 0, 0), Vector3D(8, 8, 1));
    PlanarMappingShader shared;
    std::latch prepared(2);
    auto draw = [&](G3D_Object* object, double size, int* wrong)
    {
        StorageRenderer r;
        shared.prepare_to_draw(object, r);
        // Both frames must exist before either thread samples. Without the latch one thread could
        // finish and relax before the other had prepared, and the test would show nothing.
        prepared.arrive_and_wait();
        for (int i = 0; i < 2000; ++i)
        {
            // x covers 97 places from 0 to just below the size, so u never reaches the seam. For
            // size 8 and i = 48, x is about 3.959 and u about 0.495; the tangent's x must be 8
            // throughout.
            const double x = (i % 97) / 97.0 * size;
            SurfaceLocalParameters s = SampleAt({x, 0, 0});
            shared.doit(s, r);
            if (std::fabs(s.u - x / size) > 1e-6 || std::fabs(s.dPdu.x - size) > 1e-12)
                ++*wrong;
        }
        shared.relax_after_draw(object, r);
    };
    // Each thread counts in its own variable, which is read after the joins, so the counters need
    // no lock.
    int wrong_small = 0, wrong_large = 0;
    std::thread a(draw, &small, 1.0, &wrong_small);
    std::thread b(draw, &large, 8.0, &wrong_large);
    a.join();
    b.join();
    EXPECT_EQ(wrong_small, 0);
    EXPECT_EQ(wrong_large, 0);

    // A copy keeps its frames apart from the original's.
    PlanarMappingShader copy(shared);
    StorageRenderer r;
    // Both shaders are prepared for the same renderer, on different boxes. At x = 0.5 the original
    // must still give 0.5/8 = 0.0625 and the copy 0.5/1 = 0.5, even though the copy was prepared
    // last.
    shared.prepare_to_draw(&large, r);
    copy.prepare_to_draw(&small, r);
    SurfaceLocalParameters s = SampleAt({0.5, 0, 0});
    shared.doit(s, r);
    EXPECT_NEAR(s.u, 0.0625, 1e-7);
    copy.doit(s, r);
    EXPECT_NEAR(s.u, 0.5, 1e-7);
}

TEST(MappingShaders, RecordRoundTripsScalesTheShiftAndRefusesOtherVersions)
{
    CylinderMappingShader m;
    m.set_center_mode(1);
    m.set_shift(Vector3D(1, 2, 3));
    m.set_zdir(Vector3D(0, 3, 4));
    const auto bytes = RecordBytes(m);
    CylinderMappingShader back;
    ASSERT_TRUE(ReadRecordBytes(back, bytes));
    // Comparing the bytes written again covers the whole record, including fields this test does
    // not name.
    EXPECT_EQ(RecordBytes(back), bytes);
    EXPECT_EQ(back.get_center_mode(), 1);
    {
        // The factor applies to reads inside this block. The shift is a length and doubles; the
        // direction (0, 3, 4) was brought to unit length as (0, 0.6, 0.8) and must not scale.
        InputScaleKeeper factor(2);
        CylinderMappingShader scaled;
        ASSERT_TRUE(ReadRecordBytes(scaled, bytes));
        EXPECT_EQ(scaled.get_shift(), Vector3D(2, 4, 6));
        EXPECT_NEAR((scaled.get_zdir() - Vector3D(0, 0.6, 0.8)).length(), 0, 1e-15);
    }
    // A direction of length 1 to the last places is kept as written, or
    // it would move at every save: these are the components of one that
    // did.
    PlanarMappingShader unit;
    unit.set_zdir(Vector3D(1, 0, 1));
    auto written = RecordBytes(unit);
    const double half = unit.get_zdir().x;
    const uint64_t seen[2] = {0x3FE6A09E5A0DBBD0u, 0x3FE6A09E72F0BBC2u};
    // The direction's x and z hold the same value. The first pattern replaces its first occurrence
    // and then breaks; that place no longer matches, so the second pattern lands on the next
    // occurrence. The bound at + 8 keeps the comparison inside the record.
    for (const uint64_t bits : seen)
        for (size_t at = 0; at + 8 <= written.size(); ++at)
            if (std::memcmp(&written[at], &half, 8) == 0)
            {
                std::memcpy(&written[at], &bits, 8);
                break;
            }
    PlanarMappingShader kept;
    ASSERT_TRUE(ReadRecordBytes(kept, written));
    EXPECT_EQ(RecordBytes(kept), written);

    auto newer = bytes;
    // The record starts with its version byte, so this makes a version the shader does not know.
    newer[0] = 1;
    CylinderMappingShader refused;
    EXPECT_THROW(ReadRecordBytes(refused, newer), InvalidPStream_Exception);
    auto cut = bytes;
    // With the last bytes gone the record ends too early, which must throw and not leave fields at
    // values that were never read.
    cut.resize(cut.size() - 6);
    EXPECT_THROW(ReadRecordBytes(refused, cut), InvalidPStream_Exception);
}
