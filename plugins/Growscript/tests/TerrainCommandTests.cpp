// Terrains of NEW, their skins, skin parameters, land vertices, visibility
// and grid exponents.
#include "plugins/Growscript/tests/ScriptTestSupport.h"

#include "render/GRenderer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/terrain/LandscapeModificator.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
class ScriptTerrains : public scripttest::ScriptScene
{
protected:
    /// The last terrain of the scene.
    static ZMatrix* LastTerrain()
    {
        G3D_Scene* scene = G3D_Object::Scene();
        for (long i = scene->getCount(); i-- > 0;)
            if (auto* terrain = g_cast<ZMatrix>(scene->at(i)))
                return terrain;
        return nullptr;
    }
    /// A terrain of 5 x 5 heights labelled "land" in the scene, each height
    /// its index in the grid.
    static ZMatrix* Land()
    {
        auto* terrain = new ZMatrix(2, 0, 0, 1, 1);
        terrain->set_label("land");
        // The stored display step, not the automatic one.
        terrain->setAutoDetails(false);
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                (*terrain)[i][j] = float(i * 5 + j);
        G3D_Object::Scene()->insert(terrain);
        return terrain;
    }
    static std::vector<float> Heights(ZMatrix& terrain)
    {
        std::vector<float> heights;
        for (int i = 0; i < terrain.get_nu(); ++i)
            for (int j = 0; j < terrain.get_nv(); ++j)
                heights.push_back(terrain[i][j]);
        return heights;
    }
    void Run(const std::string& body)
    {
        const scripttest::ScriptResult run = RunBody("VAR h = HANDLE(\"land\"); " + body);
        EXPECT_TRUE(run.ran) << run.error_message;
    }
    std::string Written(const std::string& body)
    {
        const scripttest::ScriptResult run = RunWriting(body);
        EXPECT_TRUE(run.ran) << run.error_message;
        std::string written = ScriptScene::Written();
        while (!written.empty() && written.back() == '\n')
            written.pop_back();
        return written;
    }
};

TEST_F(ScriptTerrains, NewMakesASquareGridOfWholeSpacingWithItsExponentHeld)
{
    const struct
    {
        const char* exponent;
        const char* size;
        int side;
        float spacing;
        float first;
    } cases[] = {
        {"8", "1024", 257, 4, -512},   {"6", "1000", 65, 15, -500},
        {"20", "1024", 2049, 0, -512}, {"10000000000", "64", 2049, 0, -32},
        {"0", "1024", 5, 256, -512},   {"-7", "-100", 5, -25, 50},
    };
    for (const auto& c : cases)
    {
        const scripttest::ScriptResult run =
            RunBody(std::string("VAR l = NEW(\"Terrain\", ") + c.exponent + ", " + c.size + ");");
        ASSERT_TRUE(run.ran) << run.error_message;
        ZMatrix* terrain = LastTerrain();
        ASSERT_NE(terrain, nullptr) << c.exponent;
        EXPECT_EQ(terrain->get_nu(), c.side) << c.exponent;
        EXPECT_EQ(terrain->get_nv(), c.side) << c.exponent;
        EXPECT_EQ(terrain->get_x(0), c.first) << c.exponent;
        EXPECT_EQ(terrain->get_y(0), c.first) << c.exponent;
        EXPECT_EQ(terrain->get_x(terrain->get_nu() - 1), c.first + float(c.side - 1) * c.spacing)
            << c.exponent;
        EXPECT_EQ(Heights(*terrain), std::vector<float>(size_t(c.side) * c.side, 0.0f));
        // One area behaviour, the one the mesh shader finds.
        int behaviours = 0;
        for (GBehaviour* b = terrain->get_behaviours(); b; b = b->get_next())
            behaviours += g_cast<AreaEditBehaviour>(b) ? 1 : 0;
        EXPECT_EQ(behaviours, 1);
        ASSERT_NE(MeshShader::Of(terrain), nullptr);
        EXPECT_NE(MeshShader::Of(terrain)->get_area_collection(), nullptr);
        G3D_Object::Scene()->remove(terrain);
        delete terrain;
    }
    const ZMatrix exact(8, -512, -512, 4, 4);
    EXPECT_EQ(exact.get_x(256), 512);
}

TEST_F(ScriptTerrains, BuildSkinFlattensSmoothsOrLeavesTheHeights)
{
    ZMatrix* terrain = Land();
    const std::vector<float> original = Heights(*terrain);
    Run("BUILD_SKIN land = h, flag = 3;");
    EXPECT_EQ(Heights(*terrain), original);
    // Not a terrain: nothing.
    Run("VAR k = NEW(\"Skeleton\"); BUILD_SKIN land = k, flag = 0;");
    EXPECT_EQ(Heights(*terrain), original);

    terrain->set(2, 2, 100);
    Run("BUILD_SKIN land = h;");
    EXPECT_LT((*terrain)[2][2], 100);
    EXPECT_NE(Heights(*terrain), original);

    Run("BUILD_SKIN land = h, flag = 0;");
    EXPECT_EQ(Heights(*terrain), std::vector<float>(25, 0.0f));
}

struct SkinProgressSeen
{
    std::vector<std::string> texts;
    static void Report(GCallBackReason, void* info, void* data)
    {
        auto* progress = static_cast<const RenderingProgress::Info*>(info);
        if (progress && progress->text)
            static_cast<SkinProgressSeen*>(data)->texts.emplace_back(progress->text);
    }
};

TEST_F(ScriptTerrains, BuildSkinSolvesTheSkeletonLinesShowingTheSolversProgress)
{
    const std::string make = "VAR h = NEW(\"Terrain\", 5, 32);";
    auto* line =
        new ProjectableBrokenLine3D(1, RGB_Color(0, 128, 0), RGB_Color(64, 255, 255), 0, 1);
    line->insert_last(Vector3D(-10, -10, 0));
    line->insert_last(Vector3D(10, 10, 8));
    G3D_Object::Scene()->insert(line);

    const unsigned period = RenderingProgress::GetTimePeriodToTest();
    RenderingProgress::SetTimePeriodToTest(0);
    SkinProgressSeen seen;
    RenderingProgress::RegisterCallback(GAnyReason, &SkinProgressSeen::Report, &seen);
    const scripttest::ScriptResult run = RunBody(
        make + " SET_LAND_VERTEX land = h, s = 3, t = 3, z = 50; BUILD_SKIN land = h, flag = 2;");
    RenderingProgress::UnRegisterCallback(GAnyReason, &SkinProgressSeen::Report, &seen);
    RenderingProgress::SetTimePeriodToTest(period);
    ASSERT_TRUE(run.ran) << run.error_message;

    ZMatrix* terrain = LastTerrain();
    ASSERT_NE(terrain, nullptr);
    // The vertex set by hand is gone; the line raised the land along it.
    EXPECT_NE((*terrain)[3][3], 50);
    float highest = 0;
    for (float z : Heights(*terrain))
        highest = std::max(highest, z);
    EXPECT_GT(highest, 1);
    ASSERT_FALSE(seen.texts.empty());
    EXPECT_EQ(seen.texts.front(), "Skin done 0.0%.");
    EXPECT_NE(std::find(seen.texts.begin(), seen.texts.end(), "Skin done 100.0%."),
              seen.texts.end());
}

TEST_F(ScriptTerrains, SkinParametersAreGivenInTenthsAndHundredths)
{
    ZMatrix* terrain = Land();
    Run("SET_SKIN_PARAMETERS land = h, evolution = 5, roughness = 50;");
    EXPECT_FLOAT_EQ(terrain->get_scale_time(), 0.5f);
    EXPECT_FLOAT_EQ(terrain->get_dispersion(), 0.5f);
    EXPECT_TRUE(terrain->get_dirty());
}

TEST_F(ScriptTerrains, ALandVertexOutsideTheGridChangesNoHeight)
{
    ZMatrix* terrain = Land();
    const std::vector<float> original = Heights(*terrain);
    for (const char* s : {"-1", "5", "1000000000000", "-1000000000000"})
    {
        Run(std::string("SET_LAND_VERTEX land = h, s = ") + s + ", t = 1, z = -9;");
        EXPECT_EQ(Heights(*terrain), original) << s;
    }
    Run("SET_LAND_VERTEX land = h, s = 4.9, t = 1, z = -9;");
    EXPECT_EQ((*terrain)[4][1], -9);
    // Any projectable mesh takes it.
    EXPECT_EQ(Heights(*terrain).size(), original.size());
}

TEST_F(ScriptTerrains, VisibilityHidesWithoutAFlagAndShowsWithOne)
{
    ZMatrix* terrain = Land();
    Run("SET_VISIBILITY land = h;");
    EXPECT_FALSE(terrain->get_visible());
    EXPECT_EQ(terrain->get_flags() & 1, 1);
    Run("SET_VISIBILITY land = h, flag = 1;");
    EXPECT_TRUE(terrain->get_visible());
    EXPECT_EQ(terrain->get_flags() & 1, 0);
    // A terrain of NEW hides through its area behaviour too.
    ASSERT_TRUE(RunBody("VAR n = NEW(\"Terrain\", 2, 8); SET_VISIBILITY land = n;").ran);
    ZMatrix* made = nullptr;
    for (long i = 0; i < G3D_Object::Scene()->getCount(); ++i)
        if (auto* other = g_cast<ZMatrix>(G3D_Object::Scene()->at(i)); other && other != terrain)
            made = other;
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->get_visible());
    EXPECT_TRUE(made->get_invisible());
}

TEST_F(ScriptTerrains, LandNodesAreHeldToTheTerrainsExponentsAndReadBack)
{
    ZMatrix* terrain = Land();
    // The display step as stored, unwidened by the renderer's detail.
    const int detail = GRenderer::GetAdaptiveLOD();
    GRenderer::SetAdaptiveLOD(101);
    const struct
    {
        const char* n;
        const char* read;
        int side;
        short step;
    } cases[] = {{"3", "5", 33, 20}, {"12", "11", 2049, 9}, {"7", "7", 129, 14}, {"", "5", 33, 20}};
    for (const auto& c : cases)
    {
        const std::string n = *c.n ? std::string(", n = ") + c.n : std::string();
        EXPECT_EQ(Written("VAR h = HANDLE(\"land\"); SET_LAND_NODES land = h" + n +
                          "; WRITELN id = f, string = FORMAT(\"%d\", GET_LAND_NODES(h));"),
                  c.read)
            << c.n;
        EXPECT_EQ(terrain->get_nu(), c.side) << c.n;
        EXPECT_EQ(terrain->get_mesh_step(), c.step) << c.n;
    }
    // The present exponent changes nothing, not even the display step.
    terrain->change_mesh_step(3);
    Run("SET_LAND_NODES land = h, n = 5;");
    EXPECT_EQ(terrain->get_mesh_step(), 3);
    EXPECT_EQ(terrain->get_nu(), 33);
    GRenderer::SetAdaptiveLOD(detail);

    EXPECT_EQ(Written("VAR k = NEW(\"Skeleton\"); WRITELN id = f, string = FORMAT(\"%d %d %d\","
                      " GET_LAND_NODES(k), GET_LAND_NODES(0), GET_LAND_NODES(99));"),
              "-1 -1 -1");
}
} // namespace
