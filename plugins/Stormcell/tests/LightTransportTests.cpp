#include "plugins/Stormcell/MultipleScatteringShader.h"

#include "base/pstream.h"
#include "math/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// A shader on a 4 x 4 x 5 grid of step 3 whose density grows with height,
// 1 + k on plane k: trilinear lookups are exact on it, so the march can be
// written out independently. One light straight above.
class SmallCloud : public ::testing::Test
{
protected:
    static constexpr double Step = 3.0;
    static constexpr int N = 4, K = 5;

    SmallCloud() : shader(MultipleScatteringShader::Detached{})
    {
        EXPECT_TRUE(shader.allocate(Index3D(N, N, K), Step));
        const FloatArray3DManager& g = shader.get_mngr();
        for (int k = 0; k < K; ++k)
            for (int j = 0; j < N; ++j)
                for (int i = 0; i < N; ++i)
                    shader.set_density(g.get_index(i, j, k), float(1 + k));
        shader.add_direction(Vector3D(0, 0, 1));
        shader.set_dir_to_light(0, Vector3D(0, 0, 1));
    }

    MultipleScatteringShader shader;
};

TEST_F(SmallCloud, FluxFollowsBeersLawTowardsTheLight)
{
    shader.begin_render();
    // The mean density is 3; half the mean edge is (9 + 9 + 12) / 6.
    const double k = std::log(3.0) / (30.0 / 6.0 * 3.0);
    EXPECT_NEAR(shader.get_extinction(), k, 1e-9);
    const FloatArray3DManager& g = shader.get_mngr();
    // The inner planes and the top face, which faces the light and gets
    // none of it.
    for (int kk = 1; kk < K; ++kk)
    {
        // From plane kk up to the top face at 12: n whole steps, each
        // sampled at its middle where the density is 1 + z / 3.
        const double z = kk * Step, length = (K - 1) * Step - z;
        double tau = 0.0;
        for (int s = 0; s < int(length / Step); ++s)
            tau += (1.0 + (z + (s + 0.5) * Step) / Step) * Step * k;
        const double expected = length < 1e-12 ? 0.0 : std::exp(-tau) * 10.0;
        SCOPED_TRACE(kk);
        EXPECT_NEAR(g.get_value_of(shader.flux_data(), Index3D(1, 1, std::min(kk, K - 2)),
                                   Vector3D(0, 0, kk == K - 1 ? 1.0 : 0.0)),
                    expected, 1e-4 * std::max(1.0, expected));
    }
}

TEST_F(SmallCloud, ViewAndShadowRays)
{
    shader.begin_render();
    GFColor colour;
    double t = 0.0, distance = 0.0;
    // A ray straight down through the cloud: it is darkened, and its colour
    // is more than the ambient.
    Math::SetRand(1);
    ASSERT_TRUE(shader.shade(Vector3D(4, 4, 30), Vector3D(4, 4, -10), colour, t));
    EXPECT_GT(t, 0.0);
    EXPECT_LT(t, 1.0);
    EXPECT_GT(colour.red, shader.get_ambient_color().red);
    ASSERT_TRUE(shader.shadow(Vector3D(4, 4, 30), Vector3D(4, 4, -10), distance, t));
    EXPECT_NEAR(distance, 1.5, 1e-9); // the middle of the first step
    EXPECT_LT(t, 1.0);
    // A segment that ends before the box, and one that has no length.
    EXPECT_FALSE(shader.shade(Vector3D(4, 4, 30), Vector3D(4, 4, 20), colour, t));
    EXPECT_FALSE(shader.shadow(Vector3D(4, 4, 4), Vector3D(4, 4, 4), distance, t));
    // Scattering switched off leaves the ambient colour.
    shader.set_scatter_order(0);
    ASSERT_TRUE(shader.shade(Vector3D(4, 4, 30), Vector3D(4, 4, -10), colour, t));
    EXPECT_FLOAT_EQ(colour.red, shader.get_ambient_color().red);
}

TEST_F(SmallCloud, FadingDecidesWhetherTheCloudShows)
{
    GFColor colour;
    double t = 0.0, distance = 0.0;
    shader.set_fading(0.9);
    shader.begin_render();
    EXPECT_FALSE(shader.shade(Vector3D(4, 4, 30), Vector3D(4, 4, -10), colour, t));
    EXPECT_FALSE(shader.shadow(Vector3D(4, 4, 30), Vector3D(4, 4, -10), distance, t));
    // Fading 1: no extinction, the ambient colour and full transparency.
    shader.set_fading(1.0);
    shader.begin_render();
    ASSERT_TRUE(shader.shade(Vector3D(4, 4, 30), Vector3D(4, 4, -10), colour, t));
    EXPECT_EQ(t, 1.0);
    EXPECT_EQ(colour, shader.get_ambient_color());
}

TEST(ScatteringShader, PhaseFunction)
{
    MultipleScatteringShader s{MultipleScatteringShader::Detached{}};
    EXPECT_NEAR(s.phase_function(1.0), 0.2194232, 1e-7);
    EXPECT_NEAR(s.phase_function(1.0), 2 * 0.056172332855963056 / 0.512, 1e-15);
    s.set_asymmetry(0.5);
    EXPECT_DOUBLE_EQ(s.get_phase_constant(), 0.039788735772973836);
    s.set_asymmetry(1.0);
    EXPECT_EQ(s.phase_function(1.0), MultipleScatteringShader::Infinite);
}

TEST(ScatteringShader, LightRecordsAndVoxelIndexes)
{
    MultipleScatteringShader s{MultipleScatteringShader::Detached{}};
    EXPECT_EQ(s.get_dir_to_light(3), Vector3D(0, 0, 1));
    s.set_dir_to_light(3, Vector3D(1, 0, 0)); // ignored
    s.add_direction(Vector3D(0, 2, 0));
    s.add_direction(Vector3D(0, 0, 3));
    s.set_remove_default(false);
    s.remove_all_lights();
    EXPECT_EQ(s.get_sources_count(), 2);
    EXPECT_EQ(s.get_light(0), nullptr);
    s.set_remove_default(true);
    s.remove_all_lights();
    EXPECT_EQ(s.get_sources_count(), 0);
    // Indexes outside the arrays read 0 and change nothing; a grid beyond
    // the budget gets no arrays.
    ASSERT_TRUE(s.allocate(Index3D(2, 2, 2), 1.0));
    s.set_density(8, 5.0f);
    s.set_density(-1, 5.0f);
    EXPECT_EQ(s.get_density(8), 0.0f);
    EXPECT_FALSE(s.allocate(Index3D(100000, 100000, 100000), 1.0));
    EXPECT_EQ(s.density_data(), nullptr);
    EXPECT_EQ(s.get_mngr().get_count(), 0);
}

std::string WrittenTransport(MultipleScatteringShader& s)
{
    auto* io = new GMemoryIO(IO_ReadWrite);
    opstream out(io);
    s.write(out);
    return std::string(io->buffer(), size_t(io->length()));
}

void ReadFrom(MultipleScatteringShader& s, const std::string& bytes, bool expectGood)
{
    ipstream in(new GMemoryIO(bytes.data(), long(bytes.size()), IO_Read));
    try
    {
        s.read(in);
        EXPECT_EQ(!in.fail(), expectGood);
    }
    catch (const std::exception&)
    {
        EXPECT_FALSE(expectGood);
    }
}

TEST(ScatteringShader, StreamsOfEveryVersion)
{
    MultipleScatteringShader a{MultipleScatteringShader::Detached{}};
    a.add_direction(Vector3D(1, 0, 0));
    a.add_direction(Vector3D(0, 1, 0));
    a.set_asymmetry(0.5);
    a.set_fading(4.0);
    a.set_scatter_order(0);
    const std::string v3 = WrittenTransport(a);
    MultipleScatteringShader b{MultipleScatteringShader::Detached{}};
    ReadFrom(b, v3, true);
    EXPECT_EQ(b.get_sources_count(), 2);
    EXPECT_DOUBLE_EQ(b.get_phase_constant(), 0.039788735772973836);
    EXPECT_EQ(b.get_fading(), 4.0);
    EXPECT_EQ(b.get_scatter_order(), 0);
    EXPECT_EQ(b.get_cloud_color(), a.get_cloud_color());

    // Version 2 holds one direction and no count; versions below 1 no
    // tracks. Both are made from the version-3 bytes: the records after
    // the directions are the same.
    constexpr size_t Direction = 28; // a marker word and three doubles
    const std::string tail = v3.substr(1 + 4 + 2 * Direction);
    const std::string v2 = std::string(1, '\2') + v3.substr(5, Direction) + tail;
    MultipleScatteringShader c{MultipleScatteringShader::Detached{}};
    ReadFrom(c, v2, true);
    EXPECT_EQ(c.get_sources_count(), 1);
    EXPECT_EQ(c.get_fading(), 4.0);

    // A count of directions beyond the data is refused.
    std::string hostile = v3.substr(0, 1) + std::string("\xff\xff\xff\x7f", 4) + v3.substr(5);
    MultipleScatteringShader d{MultipleScatteringShader::Detached{}};
    ReadFrom(d, hostile, false);
}
} // namespace
