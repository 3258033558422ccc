// Shadow maps between Maya and the application in this process: what is
// captured of Maya's depth maps (116), the order in which a point light's
// six maps are flushed, and the application's buffers merged into Maya's
// maps while it renders a frame (render type 1).
#include "hostlink/maya/tests/RenderSupport.h"

#include "hostlink/maya/ShadowMaps.h"
#include "platform/program/MessageBoxAnswer.h"

#include <cmath>

namespace
{
using mayatest::RenderScene;

constexpr float kNothing = comm::kNoDepth;

/// A depth map of the kind, res x res, with its values.
struct Map
{
    Map(MRenderShadowData::LightType type, unsigned short res, std::vector<float> values,
        MFloatPoint at = MFloatPoint(0, 0, 0))
        : depths(std::move(values))
    {
        data.lightType = type;
        data.shadowResX = data.shadowResY = res;
        data.lightPosition = at;
        data.projectionMatrix.matrix[2][3] = -1;
        data.projectionMatrix.matrix[3][3] = 0;
        data.depthMaps = depths.empty() ? nullptr : depths.data();
    }
    MRenderShadowData data;
    std::vector<float> depths;
};

std::vector<std::int32_t> Lights(const std::vector<comm::CShadowProjParamSet>& sets)
{
    std::vector<std::int32_t> lights;
    for (const comm::CShadowProjParamSet& set : sets)
        lights.push_back(set.value);
    return lights;
}

/// The floor y = 0 of a Y-up scene, a square of half side `half`.
void Floor(mayasim::Host& maya, double half)
{
    mayasim::Node* plane = maya.createNode(mayasim::NodeKind::kTransform, "floor");
    maya.createNode(mayasim::NodeKind::kMesh, "floorShape", plane)->points = {
        {-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
    maya.findNode("floorShape")->polygons = {{0, 1, 2, 3}};
}

/// Render Shadow of the one light at the resolution; false when it failed.
bool MapsOf(std::int32_t kind, const std::string& light, std::int32_t resolution,
            std::vector<comm::CShadowProjParamSet>& sets)
{
    comm::CClientRenderParams params = RenderScene::Request(1, 1, 4, 4);
    params.viewport.Block().Set("XShadowRes", comm::MultiValue::OfInt(resolution));
    params.lights.push_back(comm::SceneObjectDesc(kind, light));
    return maya::OnRenderShadow(params, sets, "");
}

TEST(MayaShadowCapture, ASpotMapIsCapturedAsDepthsAndNothingAsNoDepth)
{
    mayasim::Host maya;
    std::vector<comm::CShadowProjParamSet> sets;
    maya::ShadowRenderCallback callback(sets);
    callback.queue = {3};
    // Row 0 (the bottom) first: 0.5 and nothing, then 0.25 and 1.
    Map spot(MRenderShadowData::kSpot, 2, {0.5f, 0, 0.25f, 1});
    spot.data.projectionMatrix.matrix[0][0] = spot.data.projectionMatrix.matrix[1][1] = 1;
    EXPECT_TRUE(callback.shadowCastCallback(spot.data));
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].value, 3);
    EXPECT_EQ(sets[0].map.Depths(), (std::vector<float>{-4, -1, -2, kNothing}));
    // With nobody left in the queue a map is passed over.
    EXPECT_TRUE(callback.shadowCastCallback(spot.data));
    EXPECT_EQ(sets.size(), 1u);
}

TEST(MayaShadowCapture, APointLightsSixMapsAreFlushedAsOneLightWhenTheNextLightStarts)
{
    mayasim::Host maya;
    const Map first(MRenderShadowData::kPoint, 4, std::vector<float>(16, 0.1f), {0, 0, 0});
    const Map second(MRenderShadowData::kPoint, 4, std::vector<float>(16, 0.1f), {5, 0, 0});
    const Map spot(MRenderShadowData::kSpot, 4, std::vector<float>(16, 0.1f));
    struct Case
    {
        std::vector<const Map*> maps;
        std::vector<std::int32_t> before; // the lights flushed before the picture ends
        std::vector<std::int32_t> after;
    };
    const std::vector<std::int32_t> six0(6, 0), six1(6, 1);
    std::vector<std::int32_t> twelve = six0;
    twelve.insert(twelve.end(), six1.begin(), six1.end());
    std::vector<std::int32_t> pointThenSpot = six0;
    pointThenSpot.push_back(1);
    const Case cases[] = {
        {{&first, &first, &first, &first, &first, &first}, {}, six0},
        {{&first, &first, &first, &first, &first, &first, &second}, six0, twelve},
        {{&first, &first, &first, &first, &first, &first, &spot}, pointThenSpot, pointThenSpot},
    };
    for (const Case& c : cases)
    {
        std::vector<comm::CShadowProjParamSet> sets;
        maya::ShadowRenderCallback callback(sets);
        callback.queue = {0, 1};
        for (const Map* map : c.maps)
            callback.shadowCastCallback(map->data);
        EXPECT_EQ(Lights(sets), c.before);
        callback.renderCallback(MRenderData());
        EXPECT_EQ(Lights(sets), c.after);
    }
}

TEST(MayaShadowCapture, APointLightAboveAPlaneGivesEachFaceTheDepthsItSees)
{
    mayasim::Host maya; // Y-up
    ASSERT_TRUE(MAnimControl::setMinMaxTime(MTime(1), MTime(1)));
    Floor(maya, 1000);
    mayasim::Node* bulb = maya.createNode(mayasim::NodeKind::kTransform, "Bulb");
    bulb->local.matrix[3][1] = 10;
    maya.createNode(mayasim::NodeKind::kPointLight, "BulbShape", bulb);
    std::vector<comm::CShadowProjParamSet> sets;
    ASSERT_TRUE(MapsOf(comm::kOmniLight, "Bulb", 32, sets));
    ASSERT_EQ(sets.size(), 6u);
    EXPECT_FALSE(maya.findNode("BulbShape")->light.depthMapShadows); // put back
    // Face k looks through its rotation; the plane y = 0 lies 10 below.
    static const double kRotation[6][3][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
    int seen[6] = {};
    for (int p = 0; p < 6; ++p)
    {
        EXPECT_EQ(sets[std::size_t(p)].value, 0);
        const comm::CShadowBuffer& buffer = sets[std::size_t(p)].map;
        for (int j = 0; j < 32; ++j)
            for (int k = 0; k < 32; ++k)
            {
                const double d[3] = {(k - 16) / 16.0, -(j - 16) / 16.0, -1};
                // The world direction: d times the rotation's transpose.
                double dy = 0;
                for (int a = 0; a < 3; ++a)
                    dy += d[a] * kRotation[p][1][a];
                const float stored = buffer.At(k, j);
                if (stored == kNothing)
                    continue;
                ++seen[p];
                ASSERT_LT(dy, 0) << p;
                EXPECT_NEAR(stored, 10 / dy, 1e-3) << "face " << p << " at " << k << ", " << j;
            }
    }
    EXPECT_EQ(seen[0], 0);       // up sees no floor
    EXPECT_EQ(seen[1], 32 * 32); // down sees it all
    for (int side = 2; side < 6; ++side)
        EXPECT_GT(seen[side], 32 * 10) << side;
}

TEST(MayaShadowCapture, ADirectionalLightsMapHoldsTheDepthsBelowItAndItsFramePoints)
{
    mayasim::Host maya; // Y-up
    ASSERT_TRUE(MAnimControl::setMinMaxTime(MTime(1), MTime(1)));
    Floor(maya, 100);
    // The sun 10 above, its -Z looking down.
    mayasim::Node* sun = maya.createNode(mayasim::NodeKind::kTransform, "Sun");
    const double rows[4][4] = {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, 10, 0, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            sun->local.matrix[i][j] = rows[i][j];
    maya.createNode(mayasim::NodeKind::kDirectionalLight, "SunShape", sun);
    std::vector<comm::CShadowProjParamSet> sets;
    ASSERT_TRUE(MapsOf(comm::kParallelLight, "Sun", 8, sets));
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].map.Width(), 8);
    for (float depth : sets[0].map.Depths())
        EXPECT_NEAR(depth, -10, 1e-4);
    // Its centre at the light, in the link's axes.
    EXPECT_NEAR(sets[0].first[0], 0, 1e-9);
    EXPECT_NEAR(sets[0].first[1], 0, 1e-9);
    EXPECT_NEAR(sets[0].first[2], 10, 1e-9);
}

/// A scene whose last picture is read back.
struct PictureScene : RenderScene
{
    /// Red of the picture's pixel (rows from the bottom).
    int Red(int column, int row)
    {
        const auto& picture = maya.pictures().back();
        return picture
            .rgba[(std::size_t(row) * std::size_t(picture.width) + std::size_t(column)) * 4 + 2];
    }
};

/// The spot light "Spot" 10 above a grey floor, the camera beside it.
struct LitFloor : PictureScene
{
    LitFloor()
    {
        Ground("floor", 0, 100, "0.8 0.8 0.8");
        mayasim::Node* spot = maya.createNode(mayasim::NodeKind::kTransform, "Spot");
        spot->local.matrix[3][2] = 10;
        maya.createNode(mayasim::NodeKind::kSpotLight, "SpotShape", spot)->light.coneAngle = 1.2;
    }
    /// The application's buffer for the spot: -5 (above the floor) over
    /// the map's columns below `shadowed`, nothing elsewhere.
    static comm::CClientRenderParams Request(int size, int shadowed)
    {
        comm::CClientRenderParams params = RenderScene::Request(1, 1, 8, 6);
        params.renderType = comm::kRenderWithShadowMaps;
        comm::CShadowInfo info;
        info.name = "Spot";
        comm::CShadowProjParamSet set;
        set.map = comm::CShadowBuffer(size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                set.map.At(x, y) = x < shadowed ? -5.0f : kNothing;
        info.sets.push_back(set);
        params.shadowInfos.push_back(info);
        return params;
    }
};

TEST(MayaShadowMerging, TheApplicationsSpotBufferDarkensWhatItCoversInMayasPicture)
{
    LitFloor scene;
    comm::CZBuffer buffer(8, 6, 1);
    {
        mrvtest::MessageBoxAnswer answer(IDOK);
        ASSERT_TRUE(maya::OnRender(LitFloor::Request(64, 32), &buffer, nullptr, ""));
        EXPECT_TRUE(answer.texts().empty());
    }
    EXPECT_LT(scene.Red(2, 3) * 2, scene.Red(5, 3));
    // Nothing of the buffer changes nothing.
    ASSERT_TRUE(maya::OnRender(LitFloor::Request(64, 0), &buffer, nullptr, ""));
    EXPECT_EQ(scene.Red(2, 3), scene.Red(5, 3));
    EXPECT_FALSE(scene.maya.findNode("SpotShape")->light.depthMapShadows);
}

TEST(MayaShadowMerging, ABufferOfAnotherSizeIsRefusedWithItsMessageAndThePictureStillRendered)
{
    LitFloor scene;
    comm::CZBuffer buffer(8, 6, 1);
    mrvtest::MessageBoxAnswer answer(IDOK);
    ASSERT_TRUE(maya::OnRender(LitFloor::Request(32, 32), &buffer, nullptr, ""));
    EXPECT_EQ(answer.texts(),
              (std::vector<std::string>{
                  "Error : shadow map size and shadow buffer size are different !"}));
    ASSERT_EQ(scene.maya.pictures().size(), 1u);
    EXPECT_EQ(scene.Red(2, 3), scene.Red(5, 3));
}

/// The directional light "Sun" 10 above the floor, looking down: its map
/// covers the application's x and y from -10 to 10 at 64 a side, the
/// floor 10 away. Z-up or Y-up, the same place in the application's axes.
struct SunlitFloor : PictureScene
{
    explicit SunlitFloor(bool yUp)
    {
        maya.setYAxisUp(yUp);
        mayasim::Node* sun = maya.createNode(mayasim::NodeKind::kTransform, "Sun");
        if (yUp)
        {
            Floor(maya, 100);
            Shade("floorShape", "0.8 0.8 0.8", 0);
            // Its -Z down, its Y along -z (the application's y).
            const double rows[4][4] = {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, 10, 0, 1}};
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    sun->local.matrix[i][j] = rows[i][j];
        }
        else
        {
            Ground("floor", 0, 100, "0.8 0.8 0.8");
            sun->local.matrix[3][2] = 10;
        }
        maya.createNode(mayasim::NodeKind::kDirectionalLight, "SunShape", sun);
    }
    /// The application's parallel map of the sun, as its projector writes
    /// it: 8 pixels a unit over x from -6 to 2 and y from 5 down to -3, its
    /// depths the z below its plane at height 12. A roof at height 4 over
    /// x < 0 and a cellar at -3 (below Maya's floor) over 0 <= x < 1.
    static comm::CClientRenderParams Request()
    {
        comm::CClientRenderParams params = RenderScene::Request(1, 1, 8, 6);
        params.renderType = comm::kRenderWithShadowMaps;
        comm::CShadowProjParamSet set;
        const double rows[4][4] = {{8, 0, 0, 0}, {0, -8, 0, 0}, {0, 0, 1, 0}, {48, 40, -12, 1}};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                set.projection[i][j] = rows[i][j];
        set.map = comm::CShadowBuffer(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                set.map.At(x, y) = x < 48 ? -8.0f : x < 56 ? -15.0f : kNothing;
        comm::CShadowInfo info;
        info.name = "Sun";
        info.sets.push_back(set);
        params.shadowInfos.push_back(info);
        return params;
    }
};

/// Keeps the directional map as the call-backs before it left it.
struct DirectionalMapWatcher : MRenderCallback
{
    bool shadowCastCallback(const MRenderShadowData& data) override
    {
        if (data.lightType == MRenderShadowData::kDirectional && data.depthMaps)
        {
            resX = data.shadowResX;
            depths.assign(data.depthMaps,
                          data.depthMaps + std::size_t(data.shadowResX) * data.shadowResY);
        }
        return true;
    }
    float At(int column, int row) const { return depths[std::size_t(row) * resX + column]; }
    std::vector<float> depths;
    std::size_t resX = 0;
};

TEST(MayaShadowMerging, TheApplicationsParallelBufferTakesMayasMapToItsNearerDepths)
{
    // Map corner (c, r) is the application's ((c - 32) / 3.2, (r - 32) / 3.2).
    struct Case
    {
        int column, row;
        float depth; // the distance below the sun
    } const cases[] = {
        {20, 32, 6},  // under the roof
        {13, 24, 6},  // under the roof, near the application's left and bottom edges
        {20, 50, 10}, // beyond the application's top edge
        {10, 32, 10}, // beyond its left edge
        {32, 32, 10}, // over the cellar: Maya's floor is nearer
        {36, 32, 10}, // where the application has nothing
        {40, 32, 10}, // beyond its right edge
    };
    for (const bool yUp : {false, true})
    {
        SCOPED_TRACE(yUp ? "Y-up" : "Z-up");
        SunlitFloor scene(yUp);
        DirectionalMapWatcher watcher;
        ASSERT_TRUE(MRenderCallback::addCallback(&watcher, 1)); // after the plug-in's
        comm::CZBuffer buffer(8, 6, 1);
        ASSERT_TRUE(maya::OnRender(SunlitFloor::Request(), &buffer, nullptr, ""));
        MRenderCallback::removeCallback(&watcher);
        ASSERT_EQ(watcher.depths.size(), 64u * 64u);
        for (const Case& c : cases)
            EXPECT_NEAR(watcher.At(c.column, c.row), c.depth, 1e-4) << c.column << ", " << c.row;
        // The roof's shadow darkens the floor left of the centre only.
        EXPECT_LT(scene.Red(2, 3) * 2, scene.Red(5, 3));
        EXPECT_FALSE(scene.maya.findNode("SunShape")->light.depthMapShadows);
    }
}

TEST(MayaShadowMerging, AnEmptyQueueAndAnInfoWithoutSetsArePassedOver)
{
    mayasim::Host maya;
    std::vector<comm::CShadowInfo> infos(1);
    maya::ShadowRenderCallback_ callback(infos);
    Map spot(MRenderShadowData::kSpot, 2, {0.5f, 0.5f, 0.5f, 0.5f});
    Map point(MRenderShadowData::kPoint, 2, {0.5f, 0.5f, 0.5f, 0.5f});
    for (Map* map : {&spot, &point})
    {
        callback.queue.clear();
        EXPECT_FALSE(callback.shadowCastCallback(map->data)); // no light in the queue
        callback.queue = {0};
        EXPECT_FALSE(callback.shadowCastCallback(map->data)); // a light without sets
        callback.queue = {7};
        EXPECT_FALSE(callback.shadowCastCallback(map->data)); // one the request lacks
        EXPECT_EQ(map->depths, (std::vector<float>(4, 0.5f)));
    }
    // A spot buffer of nothing leaves the map; a nearer depth changes it.
    comm::CShadowProjParamSet set;
    set.map = comm::CShadowBuffer(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            set.map.At(x, y) = kNothing;
    set.map.At(1, 1) = -1; // the map's row 0
    infos[0].sets.push_back(set);
    callback.queue = {0};
    EXPECT_FALSE(callback.shadowCastCallback(spot.data));
    EXPECT_EQ(spot.depths, (std::vector<float>{0.5f, 1, 0.5f, 0.5f}));
}
} // namespace
