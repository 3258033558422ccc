#include "plugins/Stormcell/StormcellFilter.h"

#include "math/Projector.h"
#include "render/GRenderingFilter.h"
#include "render/tests/fixtures/RenderFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
/// A default cloud off any scene, with one light straight above.
std::unique_ptr<Cumulonimbus> DefaultCloud()
{
    auto c = std::make_unique<Cumulonimbus>(Cumulonimbus::Detached{});
    c->get_cloud_shader().add_direction(Vector3D(0, 0, 1));
    c->get_cloud_shader().set_dir_to_light(0, Vector3D(0, 0, 1));
    c->set_curr_frame(3);
    return c;
}

std::vector<char> Packed(const Stormcell& f)
{
    std::vector<char> bytes(f.SizeOf());
    EXPECT_EQ(f.Pack(bytes.data()), int(bytes.size()));
    return bytes;
}

TEST(CloudFilter, PackedDefaultCloudUnpacksOnAThreadWithoutAScene)
{
    auto cloud = DefaultCloud();
    cloud->set_dist_to_eye(42.0);
    Stormcell packer;
    packer.add_cloud(cloud.get());
    const std::vector<char> bytes = Packed(packer);
    EXPECT_EQ(bytes.size(), 308u); // 4 + 200 + 5 points + 1 light

    Stormcell unpacked;
    long used = 0;
    std::thread([&] { used = unpacked.UnpackChecked(bytes.data(), long(bytes.size()), nullptr); })
        .join();
    ASSERT_EQ(used, long(bytes.size()));
    ASSERT_EQ(unpacked.elements().size(), 1u);
    EXPECT_EQ(unpacked.get_destroy_clouds(), -1);
    const Cumulonimbus& c = *unpacked.elements()[0].cloud;
    EXPECT_EQ(c.get_imax(), 50);
    EXPECT_EQ(c.get_kmax(), 35);
    EXPECT_EQ(c.get_spheres_number(), 110);
    EXPECT_EQ(c.get_random_seed(), 644165710);
    EXPECT_EQ(c.get_curr_frame(), 3);
    EXPECT_EQ(c.get_dist_to_eye(), 42.0);
    EXPECT_EQ(c.get_cloud_shader().get_dir_to_light(0), Vector3D(0, 0, 1));
    EXPECT_EQ(c.get_cloud_shader().get_phase_constant(),
              cloud->get_cloud_shader().get_phase_constant());
    // The same body as the packed cloud built for the same frame.
    cloud->build_cloud();
    const long n = cloud->get_cloud_shader().get_mngr().get_count();
    ASSERT_EQ(c.get_cloud_shader().get_mngr().get_count(), n);
    EXPECT_TRUE(std::equal(c.get_cloud_shader().density_data(),
                           c.get_cloud_shader().density_data() + n,
                           cloud->get_cloud_shader().density_data()));
    // A second unpack of the same record takes the voxels made once.
    Stormcell again;
    ASSERT_EQ(again.UnpackChecked(bytes.data(), long(bytes.size()), nullptr), used);
    EXPECT_TRUE(std::equal(c.get_cloud_shader().flux_data(), c.get_cloud_shader().flux_data() + n,
                           again.elements()[0].cloud->get_cloud_shader().flux_data()));
}

TEST(CloudFilter, HostileBlocksAreRefused)
{
    auto cloud = DefaultCloud();
    Stormcell packer;
    packer.add_cloud(cloud.get());
    const std::vector<char> good = Packed(packer);
    // Every truncation is refused before a cloud is built.
    Stormcell f;
    for (long n : {0L, 3L, 4L, 100L, 203L, 283L, 307L})
        EXPECT_EQ(f.UnpackChecked(good.data(), n, nullptr), -1) << n;
    struct Patch
    {
        size_t at;
        int32_t value;
    };
    const Patch patches[] = {
        {0, -1},              // negative count
        {0, 1000000},         // more records than bytes
        {4 + 100, 100000},    // a grid beyond the budget
        {4 + 104, -5},        // a negative size
        {4 + 112, 1 << 30},   // cloud elements beyond the budget
        {4 + 136, 1 << 28},   // more profile points than bytes
        {4 + 136, 1},         // too few points for a spline
        {4 + 196 + 80, 9999}, // more directions than bytes
    };
    for (const Patch& p : patches)
    {
        std::vector<char> bad = good;
        std::memcpy(bad.data() + p.at, &p.value, 4);
        EXPECT_EQ(f.UnpackChecked(bad.data(), long(bad.size()), nullptr), -1) << p.at;
    }
    EXPECT_TRUE(f.elements().empty());
    // The empty filter: a zero count.
    Stormcell empty;
    const std::vector<char> none = Packed(empty);
    ASSERT_EQ(none.size(), 4u);
    EXPECT_EQ(f.UnpackChecked(none.data(), 4, nullptr), 4);
    EXPECT_EQ(f.get_destroy_clouds(), -1);
}

// A cloud of uniform density 1 on a 3 x 3 x 3 box whose view rays make
// one step of 1.8: fading 4^(1/1.2) lets a quarter of the light through.
std::unique_ptr<Cumulonimbus> QuarterCloud(const GFColor& ambient)
{
    auto c = std::make_unique<Cumulonimbus>(Cumulonimbus::Detached{});
    c->set_imax(2);
    c->set_jmax(2);
    c->set_kmax(2);
    MultipleScatteringShader& s = c->get_cloud_shader();
    s.allocate(Index3D(2, 2, 2), Cumulonimbus::VoxelStep);
    for (long n = 0; n < 8; ++n)
        s.set_density(n, 1.0f);
    s.set_fading(std::pow(4.0, 1.0 / 1.2));
    s.set_scatter_order(0);
    s.set_ambient_color(ambient);
    c->mark_built();
    c->prepare_cloud(false);
    return c;
}

TEST(CloudFilter, CloudsCompositeFarthestFirst)
{
    Projector camera;
    camera.setProjectorInfo(rendertest::PixelAlignedView(20, 20));
    FilterLocalParameters p;
    p.projector = &camera;
    p.output.x = 10;
    p.output.y = 10;
    p.output.distance = 100.0f;
    const GFColor old(0.2f, 0.4f, 0.6f);
    p.output.color = old;
    // Both boxes sit on the middle of the segment from the eye to the
    // sample.
    const Vector3D E = camera.focusWorldPoint();
    const Vector3D W = camera.fromZPixelToWorld(GPoint{10, 10}, 100.0);
    const Matrix3D toBox = Matrix3D::shift(Vector3D(1.5, 1.5, 1.5) - (E + W) * 0.5);

    const GFColor nearColour(1, 0, 0), farColour(0, 0, 1);
    auto nearCloud = QuarterCloud(nearColour), farCloud = QuarterCloud(farColour);
    nearCloud->set_dist_to_eye(10.0);
    farCloud->set_dist_to_eye(20.0);
    Stormcell f;
    f.add_cloud(nearCloud.get());
    f.add_cloud(farCloud.get());
    f.sort_clouds();
    ASSERT_EQ(f.elements()[0].cloud.get(), farCloud.get());
    Stormcell one;
    one.add_cloud(nearCloud.get());
    for (Stormcell* s : {&f, &one})
    {
        auto& list = const_cast<std::vector<CloudFilterElement>&>(s->elements());
        for (CloudFilterElement& e : list)
            e.transform = toBox;
    }

    FilterLocalParameters single = p;
    one.modify(single);
    EXPECT_NEAR(single.output.opacity, 0.75f, 1e-6);
    EXPECT_NEAR(single.output.color.red, 0.25f * old.red + 0.75f, 1e-6);
    EXPECT_NEAR(single.output.color.blue, 0.25f * old.blue, 1e-6);

    f.modify(p);
    EXPECT_NEAR(p.output.opacity, 1.0f - 0.0625f, 1e-6);
    const GFColor behindNear = old * 0.25f + farColour * 0.75f;
    const GFColor want = behindNear * 0.25f + nearColour * 0.75f;
    EXPECT_NEAR(p.output.color.red, want.red, 1e-6);
    EXPECT_NEAR(p.output.color.green, want.green, 1e-6);
    EXPECT_NEAR(p.output.color.blue, want.blue, 1e-6);

    // While a shadow mask renders the clouds tint nothing.
    FilterLocalParameters masked = single;
    masked.output.color = old;
    masked.output.opacity = 0.0f;
    one.set_render_shadow(true);
    one.modify(masked);
    EXPECT_EQ(masked.output.color, old);
    EXPECT_EQ(masked.output.opacity, 0.0f);
}

TEST(CloudFilter, TheFactoryBuildsAnEmptyFilter)
{
    std::unique_ptr<ABE> built(ABE_Fabric::getFabric().build(Stormcell::ClassID, nullptr));
    auto* f = dynamic_cast<Stormcell*>(static_cast<ABF*>(built.get()));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->elements().empty());
    EXPECT_EQ(built->classID(), Stormcell::ClassID);
}
} // namespace
