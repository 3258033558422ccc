// The surf of a river: the crest's shape, the fronts, which vertices it
// moves, its setters' marks, its warnings and its record.
#include "plugins/Vevuz/tests/RiverTestScene.h"

#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/RiverWarnings.h"
#include "plugins/Vevuz/SurfOnRiverSurface.h"

#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "image/GTools.h"
#include "platform/program/MessageBoxAnswer.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

using rivertest::RiverScene;

namespace
{
// A river (shores along x at y = 0 and y = -100, 300 long) on a landscape
// under it, with a surf; the mesh is prepared once without the surf.
struct SurfRiver
{
    RiverScene s;
    ZMatrix* land = new ZMatrix(4, -50, -150, 25, 25);
    SurfOnRiverSurface* surf = new SurfOnRiverSurface;
    int nx = 0, ny = 0;
    explicit SurfRiver(bool withLand = true)
    {
        if (withLand)
        {
            s.scene.insert(land);
            s.river->set_land(land);
        }
        else
            delete land;
        s.river->attach_modifier(surf);
        surf->setEnable(0);
        s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
        s.river->getNxNyNumber(nx, ny);
        surf->setEnable(1);
    }
    std::vector<Vector3D> vertices()
    {
        std::vector<Vector3D> v;
        for (long i = 0; i < s.river->get_vertices_count(); ++i)
            v.push_back(s.river->ivector(i));
        return v;
    }
};

bool SameBits(const Vector3D& a, const Vector3D& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

// The crest's front leans by at most 5/9 of the half wave for the sharp
// form and 0.56 for the dull one, both at U = 0.58335, and not at all for
// other forms; it starts and ends at no lean.
TEST(RiverSurf, TheCrestLeansByItsForm)
{
    SurfOnRiverSurface surf;
    struct
    {
        int form;
        double peak;
    } cases[] = {{0, 5.0 / 9.0}, {1, 0.56}, {2, 0.0}, {7, 0.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.form);
        surf.set_wave_form(c.form);
        EXPECT_NEAR(surf.get_horizontal_displacement(0.58335), c.peak, 1e-6);
        for (double u : {0.2, 0.4, 0.55, 0.62, 0.8, 0.95})
            EXPECT_LE(surf.get_horizontal_displacement(u), c.peak + 1e-12) << u;
        EXPECT_NEAR(surf.get_horizontal_displacement(0.1667), 0.0, 1e-12);
        EXPECT_NEAR(surf.get_horizontal_displacement(1.0), 0.0, 1e-12);
    }
}

// No harmonics, or a front wider than the river is long, make endless
// fronts; otherwise the series follows the box that is 1 over a front and
// 0 over the quiet water between fronts.
TEST(RiverSurf, FrontsFollowTheirBox)
{
    SurfRiver r;
    r.surf->set_garm_number(0);
    EXPECT_FALSE(r.surf->compute_fourier_coeff());
    r.surf->set_garm_number(4);
    r.surf->set_front_width(301);
    EXPECT_FALSE(r.surf->compute_fourier_coeff());
    // Fronts of 60 and quiet water of 90: a period of 150.
    r.surf->set_front_width(60);
    r.surf->set_quiet_width(90);
    r.surf->set_garm_number(200);
    ASSERT_TRUE(r.surf->compute_fourier_coeff());
    const double q = 2 * std::numbers::pi / 150;
    EXPECT_NEAR(r.surf->get_front_amplitude(30 * q), 1.0, 0.02);
    EXPECT_NEAR(r.surf->get_front_amplitude(10 * q), 1.0, 0.05);
    EXPECT_EQ(r.surf->get_front_amplitude(105 * q), 0.0);
    EXPECT_EQ(r.surf->get_front_amplitude(80 * q), 0.0);
}

// Waves running along the shores leave the shore vertices bitwise as they
// were (their weight is 0 there) while they lift the water between.
TEST(RiverSurf, WeightlessVerticesAreNotWritten)
{
    SurfRiver r;
    r.surf->set_azimuth(90); // travelling along -x, the shores' direction
    const std::vector<Vector3D> flat = r.vertices();
    ASSERT_EQ(long(flat.size()), long(r.nx) * r.ny);
    r.surf->do_apply();
    const std::vector<Vector3D> moved = r.vertices();
    int inner = 0;
    for (int j = 0; j < r.ny; ++j)
        for (int i = 0; i < r.nx; ++i)
        {
            const size_t v = size_t(j) * r.nx + i;
            if (i == 0 || i == r.nx - 1)
                EXPECT_TRUE(SameBits(flat[v], moved[v])) << i << ", " << j;
            else
                inner += moved[v].z > flat[v].z;
        }
    EXPECT_GT(inner, (r.nx - 2) * r.ny / 2);
    for (const Vector3D& p : moved)
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

// With endless fronts the heights stay within the crest's amplitude, and
// every vertex stays finite for any azimuth.
TEST(RiverSurf, EveryAzimuthKeepsTheWaterFinite)
{
    for (double azimuth : {0.0, 45.0, 90.0, -90.0, 180.0, 271.0})
    {
        SCOPED_TRACE(azimuth);
        SurfRiver r;
        r.surf->set_garm_number(0);
        r.surf->set_azimuth(azimuth);
        r.surf->do_apply();
        for (const Vector3D& p : r.vertices())
        {
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            ASSERT_LE(p.z, r.surf->get_average_amp() + 1e-9);
        }
    }
}

// Setters mark the river only for a change: the period of 0 is ignored, an
// azimuth changed by less than 0.01 radian is stored without a rebuild.
TEST(RiverSurf, SettersMarkTheRiverOnlyForAChange)
{
    SurfRiver r;
    r.s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
    ASSERT_FALSE(r.s.river->get_mesh_changed());
    r.surf->set_wave_period(0);
    EXPECT_NEAR(r.surf->get_wave_period(), 30.0, 1e-9);
    EXPECT_FALSE(r.s.river->get_mesh_changed());
    r.surf->set_azimuth(0.5);
    EXPECT_NEAR(r.surf->get_azimuth(), 0.5, 1e-12);
    EXPECT_FALSE(r.s.river->get_mesh_changed());
    r.surf->set_average_amp(2.0);
    EXPECT_FALSE(r.s.river->get_mesh_changed());
    r.surf->set_azimuth(1.2);
    EXPECT_TRUE(r.s.river->get_mesh_changed());
    r.s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
    r.surf->set_wave_period(31);
    EXPECT_FALSE(r.s.river->get_mesh_changed()); // 2 pi / 30 - 2 pi / 31 < 0.01
    r.surf->set_wave_period(20);
    EXPECT_TRUE(r.s.river->get_mesh_changed());
    // The river's frame rate slows the waves.
    r.surf->rescale(2);
    EXPECT_NEAR(r.surf->get_wave_period(), 40.0, 1e-9);
}

// Without a landscape the surf warns through the module's sink and leaves
// the water flat; Esc stops a frame and the frame is not counted.
TEST(RiverSurf, NoLandscapeOrEscLeavesTheWater)
{
    {
        mrvtest::MessageBoxAnswer boxes;
        SurfRiver r(false);
        const std::vector<Vector3D> flat = r.vertices();
        r.surf->do_apply();
        RiverWarnings::Flush();
        EXPECT_EQ(boxes.texts(),
                  std::vector<std::string>{
                      "There is no landscape in the Scene. Surf cannot be applied."});
        const std::vector<Vector3D> after = r.vertices();
        for (size_t v = 0; v < flat.size(); ++v)
            ASSERT_TRUE(SameBits(flat[v], after[v]));
    }
    SurfRiver r;
    const long before = r.surf->get_last_computed_frame();
    const std::vector<Vector3D> flat = r.vertices();
    GTools::Interrupt();
    r.surf->do_apply();
    GTools::ResetInterrupt();
    EXPECT_EQ(r.surf->get_last_computed_frame(), before);
    const std::vector<Vector3D> after = r.vertices();
    for (size_t v = 0; v < flat.size(); ++v)
        ASSERT_TRUE(SameBits(flat[v], after[v]));
}

// The record reads back every field; a hostile count of harmonics is
// refused with the stream error.
TEST(RiverSurf, TheRecordReadsBack)
{
    SurfOnRiverSurface surf;
    surf.set_average_amp(3.5);
    surf.set_amp_var(0.25);
    surf.set_wave_length(42);
    surf.set_front_width(70);
    surf.set_quiet_width(80);
    surf.set_breakers_appear(0.3);
    surf.set_overturn_dist(0.15);
    surf.set_wave_decay_factor(6);
    surf.set_garm_number(7);
    surf.set_random_seed(99);
    surf.set_wave_form(1);
    surf.set_overturn_wave_flag(1);
    surf.set_wave_period(24);
    surf.set_azimuth(33);
    ompstream os;
    surf.write(os);
    const std::vector<char> bytes(os.buffer(), os.buffer() + os.length());
    impstream is(bytes.data(), long(bytes.size()));
    SurfOnRiverSurface back;
    back.read(is);
    EXPECT_EQ(back.get_average_amp(), 3.5);
    EXPECT_EQ(back.get_amp_var(), 0.25);
    EXPECT_EQ(back.get_wave_length(), 42);
    EXPECT_EQ(back.get_front_width(), 70);
    EXPECT_EQ(back.get_quiet_width(), 80);
    EXPECT_EQ(back.get_breakers_appear(), 0.3);
    EXPECT_EQ(back.get_overturn_dist(), 0.15);
    EXPECT_EQ(back.get_wave_decay_factor(), 6);
    EXPECT_EQ(back.get_garm_number(), 7);
    EXPECT_EQ(back.get_random_seed(), 99);
    EXPECT_EQ(back.get_wave_form(), 1);
    EXPECT_EQ(back.get_overturn_wave_flag(), 1);
    EXPECT_NEAR(back.get_wave_period(), 24, 1e-12);
    EXPECT_NEAR(back.get_azimuth(), 33, 1e-12);
    // A count of harmonics no record holds, found by a marker value.
    const int32_t marker = 0x13572468;
    surf.set_garm_number(marker);
    ompstream marked;
    surf.write(marked);
    std::vector<char> hostile(marked.buffer(), marked.buffer() + marked.length());
    auto at = std::search(hostile.begin(), hostile.end(), reinterpret_cast<const char*>(&marker),
                          reinterpret_cast<const char*>(&marker) + 4);
    ASSERT_NE(at, hostile.end());
    const int32_t huge = 0x7fffffff;
    std::memcpy(&*at, &huge, 4);
    impstream bad(hostile.data(), long(hostile.size()));
    SurfOnRiverSurface refused;
    EXPECT_THROW(refused.read(bad), InvalidPStream_Exception);

    // A length that overflows once scaled by the file's unit (written in
    // decametres, read in metres) would be written back unreadable: it is
    // refused too.
    const GSUSInfo::SUSInfo system = GSUSInfo::GetInfo();
    GSUSInfo::SetInfo(SUSUnit::Metres, 10.0, false);
    SurfOnRiverSurface wide;
    wide.set_wave_length(1e308);
    ompstream big;
    wide.write(big);
    GSUSInfo::SetInfo(SUSUnit::Metres, 1.0, false);
    impstream scaled(big.buffer(), big.length());
    SurfOnRiverSurface overflowed;
    EXPECT_THROW(overflowed.read(scaled), InvalidPStream_Exception);
    GSUSInfo::SetInfo(system);
}
