/*
 * Checks the seeded cloud body through its density array, on clouds detached from any scene.
 * BuiltCloud sets swirl, frame and seed and then builds, and the tests compare the resulting
 * samples byte for byte or against fixed bounds. The last test covers the rebuild mark and the
 * default box.
 */
#include "plugins/Stormcell/Cumulonimbus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace
{
// Raw bytes make the comparison exact, with no tolerance for rounding; a default grid gives 87500
// * 4 = 350000 bytes.
std::string DensityBytes(const Cumulonimbus& c)
{
    const MultipleScatteringShader& s = c.get_cloud_shader();
    return std::string(reinterpret_cast<const char*>(s.density_data()),
                       size_t(s.get_mngr().get_count()) * sizeof(float));
}

size_t Hash(const Cumulonimbus& c)
{
    return std::hash<std::string>{}(DensityBytes(c));
}

// A cloud off any scene, its body built at a frame.
struct BuiltCloud
{
    // The setters come before build_cloud so that the body is made from these values.
    explicit BuiltCloud(double swirl = 0.1, int frame = 0, int seed = 644165710)
    {
        cloud.set_swirling_coeff(swirl);
        cloud.set_curr_frame(frame);
        cloud.set_random_seed(seed);
        cloud.build_cloud();
    }
    Cumulonimbus cloud{Cumulonimbus::Detached{}};
};

TEST(CloudBody, BuildsAreReproducible)
{
    const BuiltCloud a, b;
    EXPECT_EQ(Hash(a.cloud), Hash(b.cloud));
    EXPECT_EQ(DensityBytes(a.cloud), DensityBytes(b.cloud));
    // Swirl and frame equal those of a, so the seed alone has to change the body.
    const BuiltCloud other(0.1, 0, 7);
    EXPECT_NE(Hash(a.cloud), Hash(other.cloud));
}

TEST(CloudBody, SwirlMakesTheBodyDependOnTheFrame)
{
    // Without swirl the frame number must leave no trace in the body.
    const BuiltCloud still0(0.0, 0), still9(0.0, 9);
    EXPECT_EQ(DensityBytes(still0.cloud), DensityBytes(still9.cloud));
    // Swirling draws two more numbers a direction: another body at frame
    // 0 already, and one that changes from frame to frame.
    const BuiltCloud swirl0(0.1, 0), swirl9(0.1, 9);
    EXPECT_NE(DensityBytes(still0.cloud), DensityBytes(swirl0.cloud));
    EXPECT_NE(DensityBytes(swirl0.cloud), DensityBytes(swirl9.cloud));
}

TEST(CloudBody, DensityIsBoundedAndTheFarPlanesStayEmpty)
{
    const BuiltCloud b;
    const MultipleScatteringShader& s = b.cloud.get_cloud_shader();
    const FloatArray3DManager& g = s.get_mngr();
    // 50 * 50 * 35 samples; the far-plane indexes 49 and 34 below hold just for this size.
    ASSERT_EQ(g.get_count(), 87500);
    const float* d = s.density_data();
    // Equality demands that the peak reaches 10, not merely that it stays below.
    EXPECT_EQ(*std::max_element(d, d + g.get_count()), 10.0f);
    EXPECT_GE(*std::min_element(d, d + g.get_count()), 0.0f);
    for (long n = 0; n < g.get_count(); ++n)
    {
        const Index3D c = g.get_index_3d(n);
        if (c.i == 49 || c.j == 49 || c.k == 34)
        {
            // Asserting stops at the first filled sample instead of reporting thousands.
            ASSERT_EQ(d[n], 0.0f) << c.i << " " << c.j << " " << c.k;
        }
    }
    // The base's core has half the full density.
    Cumulonimbus base{Cumulonimbus::Detached{}};
    // With no spheres the base alone is left, so its peak of 5 can be measured against the 10
    // above.
    base.set_spheres_number(0);
    base.build_cloud();
    const MultipleScatteringShader& bs = base.get_cloud_shader();
    EXPECT_EQ(*std::max_element(bs.density_data(), bs.density_data() + g.get_count()), 5.0f);
}

TEST(CloudBody, ParametersMarkTheCloudOnlyWhenTheyChange)
{
    Cumulonimbus c{Cumulonimbus::Detached{}};
    // Preparing leaves the mark clear, so later changes of it come from the setters.
    c.prepare_cloud(false);
    EXPECT_FALSE(c.get_need_rebuild());
    // 50 is already the default for both sizes, so setting it again must not ask for a rebuild.
    c.set_imax(50);
    c.set_jmax(50);
    EXPECT_FALSE(c.get_need_rebuild());
    c.set_jmax(60);
    EXPECT_TRUE(c.get_need_rebuild());
    // A fresh cloud is measured because c now has another jmax: 49 steps of 3 give 147, 34 give
    // 102.
    const GBox box = Cumulonimbus{Cumulonimbus::Detached{}}.bounding_box();
    EXPECT_DOUBLE_EQ(box.getXlen(), 147.0);
    EXPECT_DOUBLE_EQ(box.getZlen(), 102.0);
}
} // namespace
