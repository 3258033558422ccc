// The application's shadow maps in 3ds Max: the "SHMP" reader with its
// damaged streams, and the sampling of one map and of a light's maps.
#include "hostlink/max/ShadowMaps.h"
#include "hostlink/max/tests/ShadowMapSupport.h"

#include "hostlink/mix/FileMapStream.h"
#include "hostsdk/max/include/MaxIO.h"
#include "hostsdk/max/src/MaxHost.h"

#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/OwnerFileAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace maxtest;

namespace
{
constexpr const char* kInvalid = "Invalid shadow map file or version";

TEST(ShadowMapReading, DepthsComeRowAfterRowInTheMaxUnitAndProjectorsAsTheApplicationSent)
{
    maxsim::Host host;
    const struct
    {
        double unit;
        bool perspective;
        double factor;
    } cases[] = {{0.0254, false, 1.0}, {1.0, true, 1.0 / 0.0254}};
    for (const auto& c : cases)
    {
        const ProjectorInfo info = LightView(c.perspective, 2);
        const std::string bytes = Shmp({{info, 2, {1, 2, 3, 4}}}, c.unit, 999);
        auto maps = MapsOf(bytes);
        ASSERT_TRUE(maps);
        ASSERT_EQ(maps->Count(), 1);
        const LightShadowMap& m = *(*maps)[0];
        ASSERT_EQ(m.Width(), 2);
        EXPECT_NEAR(m.m_depths[0][0], 1 * c.factor, 1e-3);
        EXPECT_NEAR(m.m_depths[1][0], 2 * c.factor, 1e-3);
        EXPECT_NEAR(m.m_depths[0][1], 3 * c.factor, 1e-3);
        EXPECT_NEAR(m.m_depths[1][1], 4 * c.factor, 1e-3);
        EXPECT_EQ(m.m_loaded, 1);
        EXPECT_TRUE(m.Projects());
        const Vector3D eye = m.m_projector.getProjectorInfo().getEyePosition();
        EXPECT_EQ(eye, c.perspective ? info.getEyePosition() : Vector3D(0, 0, 1));
    }
}

TEST(ShadowMapReading, DamagedStreamsEndTheReadingWithTheMapsReadWhole)
{
    maxsim::Host host;
    const ProjectorInfo info = LightView(false, 2);
    const std::string one = Shmp({{info, 2, {1, 2, 3, 4}}}, 0.0254);
    const std::string two = Shmp({{info, 2, {1, 2, 3, 4}}, {info, 2, {5, 6, 7, 8}}}, 0.0254);
    // The head is 24 bytes; the first map's projector size follows.
    std::string badMagic = one, badVersion = one, noMaps = one.substr(0, 24);
    badMagic[0] = 'X';
    badVersion[4] = 2;
    noMaps[20] = 0;
    std::string pastEnd = one, hugeResolution = one;
    Int32At(pastEnd, 24, 0x7FFFFFF0);
    Int32At(hugeResolution, 28 + ProjectorBytes(info), 16384);
    const struct
    {
        std::string bytes;
        int maps;
        int boxes;
    } cases[] = {{badMagic, 0, 1},
                 {badVersion, 0, 1},
                 {noMaps, 0, 0},
                 {one.substr(0, 10), 0, 1},
                 {one.substr(0, one.size() - 3), 0, 0},
                 {pastEnd, 0, 0},
                 {hugeResolution, 0, 0},
                 {two.substr(0, two.size() - 1), 1, 0},
                 {two, 2, 0}};
    for (const auto& c : cases)
    {
        mrvtest::MessageBoxAnswer boxes(IDOK);
        auto maps = MapsOf(c.bytes);
        EXPECT_EQ(maps ? maps->Count() : 0, c.maps) << c.bytes.size();
        ASSERT_EQ(int(boxes.count()), c.boxes) << c.bytes.size();
        if (c.boxes)
            EXPECT_EQ(boxes.texts()[0], kInvalid);
    }
}

TEST(ShadowMapReading, AFilePickedInTheDialogIsReadAndACancelGivesNone)
{
    maxsim::Host host;
    const std::filesystem::path folder = TestFolder("maxlink-shm");
    const std::string file = (folder / "light.shm").string();
    std::ofstream(file, std::ios::binary) << Shmp({{LightView(false, 2), 2, {1, 2, 3, 4}}}, 0.0254);
    for (const bool pick : {true, false})
    {
        host.OnDialogIdle([&](HWND dialog) { AnswerFileDialog(dialog, pick ? file : ""); });
        auto maps = LoadShadowMapFile(false);
        EXPECT_EQ(maps ? maps->Count() : 0, pick ? 1 : 0);
    }
    // A file the user may only read is read all the same.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    {
        mrvtest::OwnerFileAccess asUser;
        host.OnDialogIdle([&](HWND dialog) { AnswerFileDialog(dialog, file); });
        auto maps = LoadShadowMapFile(false);
        EXPECT_EQ(maps ? maps->Count() : 0, 1);
    }
    host.OnDialogIdle(nullptr);
}

// ---- sampling ---------------------------------------------------------------------------

/// A parallel light 100 units above the plane z = 0, four by four cells.
struct Flat
{
    LightShadowMap map;
    Flat(int mode, float depth = 100.0f)
    {
        map.SetProjector(LightView(false, 4));
        map.SetResolution(4);
        map.m_depths = depth;
        map.m_filterMode = mode;
        map.m_bias = 1.0f;
    }
    /// The world point at raster position (u, v) and depth d.
    Vector3D At(double u, double v, double d) const
    {
        return RasterPoint(map.m_projector, u, v, d);
    }
};

TEST(ShadowMapSampling, DepthTestsAndSurfacesAnswerByTheirTolerances)
{
    const struct
    {
        int mode;
        double u, v, depth;
        float lit;
    } cases[] = {
        {LightShadowMap::kDepthTests, 1.5, 1.5, 101.0, 1.0f},
        {LightShadowMap::kDepthTests, 1.5, 1.5, 101.2, 0.0f},
        {LightShadowMap::kSurface, 1.5, 1.5, 101.5, 1.0f},
        {LightShadowMap::kSurface, 1.5, 1.5, 102.0, 0.0f},
        {LightShadowMap::kBoth, 1.5, 1.5, 101.5, 0.5f},
        {3, 1.5, 1.5, 50.0, 0.0f},
        // Beyond the raster nothing is read: all light.
        {LightShadowMap::kSurface, 9.5, 9.5, 500.0, 1.0f},
        {LightShadowMap::kDepthTests, 9.5, 9.5, 500.0, 1.0f},
        // Far beyond any raster, where no cell index can be made.
        {LightShadowMap::kDepthTests, 1e12, 1.5, 500.0, 1.0f},
        {LightShadowMap::kSurface, 1.5, -1e12, 500.0, 1.0f},
    };
    for (const auto& c : cases)
    {
        Flat f(c.mode);
        const Vector3D p = f.At(c.u, c.v, c.depth);
        EXPECT_NEAR(f.map.Lookup(p), c.lit, 1e-4) << c.mode << " " << c.depth;
        // Outside the clip volume every mode answers light.
        f.map.m_clip.add_halfspace(p + Vector3D(1, 0, 0), Vector3D(1, 0, 0));
        EXPECT_EQ(f.map.Lookup(p), 1.0f) << c.mode;
    }
}

TEST(ShadowMapSampling, BilinearWeightsTruncateTowardZeroAndSurfacesKeepTheirEdgeCases)
{
    // Column 0 lit, the others shadowing: at u = -0.5 the tests read
    // columns 0 and 1 with fx = -0.5.
    Flat f(LightShadowMap::kDepthTests, 0.0f);
    for (int y = 0; y < 4; ++y)
        f.map.m_depths[0][y] = 100.0f;
    EXPECT_NEAR(f.map.SampleBilinear(f.At(-0.5, 0.0, 100.5)), 1.5, 1e-9);

    // A corner seen empty makes the surface empty: light.
    Flat empty(LightShadowMap::kSurface);
    empty.map.m_depths[2][2] = 1e11f;
    EXPECT_EQ(empty.map.Lookup(empty.At(1.5, 1.5, 500.0)), 1.0f);

    // Corners whose triangles the ray misses give depth 0, so s is the bias.
    Flat miss(LightShadowMap::kSurface);
    const int far[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    EXPECT_EQ(miss.map.QuadDepth(far, miss.At(2.5, 2.5, 50.0)), 0.0);

    // A ray along the reconstructed plane meets it nowhere: an empty surface.
    Flat along(LightShadowMap::kSurface);
    along.map.m_depths[2][0] = 105.0f;
    const int a[2] = {0, 0}, b[2] = {1, 0}, c[2] = {2, 0};
    EXPECT_EQ(along.map.TriangleDepth(a, b, c, along.At(0.5, 0.0, 100.0)), LightShadowMap::kEmpty);
}

TEST(ShadowMapSampling, TheBilinearSampleWeighsTheFourDepthTestsOfItsCells)
{
    // Depths that shadow, light, stand within the tolerance or are empty,
    // seen from inside the raster, on its edges and one cell beyond.
    Flat f(LightShadowMap::kDepthTests);
    const float depths[] = {90.0f, 101.0f, 100.95f, 1e11f, 99.0f};
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            f.map.m_depths[x][y] = depths[(x * 3 + y) % 5];
    for (double u = -1.75; u < 5.0; u += 0.375)
        for (double v = -1.75; v < 5.0; v += 0.375)
            for (const double d : {95.0, 100.0, 102.0})
            {
                const Vector3D p = f.At(u, v, d);
                const Vector2D uv = f.map.m_projector.getPoint(p);
                const int c = int(uv.x), r = int(uv.y);
                const double fx = uv.x - c, fy = uv.y - r;
                const double t00 = f.map.DepthTest(c, r, p), t10 = f.map.DepthTest(c + 1, r, p);
                const double t01 = f.map.DepthTest(c, r + 1, p),
                             t11 = f.map.DepthTest(c + 1, r + 1, p);
                const double weighed = t11 * fx * fy + t00 * (1 - fx) * (1 - fy) +
                                       t01 * (fy - fx * fy) + t10 * (fx - fx * fy);
                EXPECT_EQ(f.map.SampleBilinear(p), weighed) << u << " " << v << " " << d;
            }
}

TEST(ShadowMapSampling, ALightTakesTheLeastLightOfItsMapsAndAStoredMapCannotProject)
{
    LightShadowMapList list;
    for (const bool litFirst : {true, false})
    {
        auto f = std::make_unique<Flat>(LightShadowMap::kDepthTests, 0.0f);
        for (int y = 0; y < 4; ++y)
            f->map.m_depths[litFirst ? 1 : 2][y] = 100.0f;
        list.Append(std::make_unique<LightShadowMap>(f->map));
    }
    const Vector3D p = RasterPoint((*list[0]).m_projector, 1.75, 1.0, 100.5);
    const float at[3] = {float(p.x), float(p.y), float(p.z)};
    EXPECT_NEAR(list[0]->Lookup(p), 0.25, 1e-4);
    EXPECT_NEAR(list[1]->Lookup(p), 0.75, 1e-4);
    EXPECT_NEAR(list.ShadowFactor(at), 0.25, 1e-4);

    // Saved and loaded, a map keeps its raster but has no projector.
    ISave save;
    list[0]->Save(&save);
    ILoad load(save.Bytes());
    LightShadowMap stored;
    ASSERT_TRUE(stored.Load(&load));
    EXPECT_EQ(stored.m_depths[1][3], 100.0f);
    EXPECT_FALSE(stored.Projects());
    EXPECT_EQ(stored.Lookup(p), 1.0f);
}
} // namespace
