// Plants drawn by the strips of a rendering: the hook that prepares the
// rendering builds every unbuilt plant once, before the strips start; a
// strip never builds, so one that meets an unbuilt plant draws its box.
// Each thread bends a copy of imported plants that no other thread holds,
// from its first drawing to its end, however many drawings run at once.
#include "plugins/Greenfetch/PlantContents.h"
#include "plugins/Greenfetch/PlantEngine/PlantEngine.h"
#include "plugins/Greenfetch/PlantObject.h"

#include "gui/application/ScriptConsent.h"
#include "platform/program/TestSupport.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace
{
constexpr int kStrips = 8;
constexpr int kPlants = 30;

// Counts what a strip is handed.
class StripRenderer : public rendertest::TestRenderer
{
public:
    StripRenderer() : rendertest::TestRenderer(16, 16) {}
    void putPolygon(GRenderablePolygon&, bool, bool) override { ++polygons; }
    void putBox(const GBox&) override { ++boxes; }
    long polygons = 0;
    long boxes = 0;
};

// Unbuilt plants of one trusted fixture script, in a list as a view port
// hands its objects to a rendering.
struct UnbuiltPlants
{
    UnbuiltPlants()
    {
        std::ifstream in(GREENFETCH_TEST_DATA "/FixturePlant.py");
        std::stringstream text;
        text << in.rdbuf();
        const std::string script = text.str();
        ScriptConsent::TrustShipped(GString(script));
        IPlantEngine* engine = thePlantEngine();
        engine->clear();
        engine->setScript(script.data(), unsigned(script.size()));
        for (int i = 0; i < kPlants; ++i)
        {
            char* block = nullptr;
            unsigned length = 0;
            EXPECT_TRUE(engine->saveToMemory(block, length, -1));
            auto plant = std::make_unique<PyPlantObject>();
            plant->set_plant_data(block, int32_t(length));
            plant->set_script_allowed(true);
            list.insert(plant.get());
            plants.push_back(std::move(plant));
        }
    }
    // Every strip on a thread of its own, drawing every plant.
    std::vector<std::unique_ptr<StripRenderer>> draw_in_strips()
    {
        std::vector<std::unique_ptr<StripRenderer>> strips;
        for (int s = 0; s < kStrips; ++s)
            strips.push_back(std::make_unique<StripRenderer>());
        std::vector<std::thread> threads;
        for (int s = 0; s < kStrips; ++s)
            threads.emplace_back(
                [this, &strips, s]
                {
                    for (auto& plant : plants)
                        plant->draw(*strips[size_t(s)], RendererType::SoftwarePixel);
                });
        for (std::thread& t : threads)
            t.join();
        return strips;
    }
    std::vector<std::unique_ptr<PyPlantObject>> plants;
    G3D_Object_List list;
};
} // namespace

TEST(ImportedPlantThreads, TheRenderingHookBuildsEachPlantOnceBeforeTheStrips)
{
    UnbuiltPlants scene;
    ViewPortSettings::Reason_BaseInfo info;
    info.list = &scene.list;
    info.renderer_type = RendererType::SoftwarePixel;
    ViewPortSettings::EvokeCallback(ViewPortSettings::Reason_DrawObjects, &info);
    std::vector<const void*> built;
    for (auto& plant : scene.plants)
    {
        ASSERT_NE(plant->geometry(), nullptr);
        EXPECT_TRUE(plant->is_valid());
        built.push_back(plant->geometry());
    }
    const auto strips = scene.draw_in_strips();
    const long triangles = long(scene.plants[0]->triangle_count());
    for (const auto& strip : strips)
    {
        EXPECT_GT(strip->polygons, 0);
        EXPECT_LE(strip->polygons, triangles * kPlants);
        EXPECT_EQ(strip->boxes, 0);
    }
    // Nothing was built again.
    for (size_t i = 0; i < built.size(); ++i)
        EXPECT_EQ(scene.plants[i]->geometry(), built[i]);
}

TEST(ImportedPlantThreads, AStripThatMeetsAnUnbuiltPlantDrawsItsBox)
{
    UnbuiltPlants scene;
    const auto strips = scene.draw_in_strips();
    for (const auto& strip : strips)
    {
        EXPECT_EQ(strip->polygons, 0);
        EXPECT_EQ(strip->boxes, kPlants);
    }
    for (auto& plant : scene.plants)
        EXPECT_EQ(plant->geometry(), nullptr);
}

TEST(ImportedPlantThreads, ACopyStaysWithItsThreadWhileAnotherViewBeginsDrawing)
{
    const int cpus = GForkRendering::m_CPUNumber;
    GForkRendering::m_CPUNumber = 2;
    PyPlantContents set;
    set.wind().setEnable(1);
    rendertest::TestRenderer renderer(8, 8);
    constexpr int kEach = 4;
    int copies[2 * kEach] = {};
    mrvtest::Latch asked[2 * kEach], done;
    std::vector<std::thread> threads;
    auto drawing = [&](int first)
    {
        for (int i = first; i < first + kEach; ++i)
            threads.emplace_back(
                [&, i]
                {
                    copies[i] = set.get_thread_idx(renderer, RendererType::SoftwarePixel);
                    asked[i].open();
                    // Still drawing: the copy stays this thread's.
                    done.wait();
                    EXPECT_EQ(set.get_thread_idx(renderer, RendererType::SoftwarePixel), copies[i]);
                });
        for (int i = first; i < first + kEach; ++i)
            EXPECT_TRUE(asked[i].wait());
    };
    // More threads than copies, then the drawing of another view begins.
    drawing(0);
    WorldViewPort view;
    ViewPortSettings::Reason_BaseInfo info;
    info.viewport = &view;
    info.renderer_type = RendererType::SoftwarePixel;
    ViewPortSettings::EvokeCallback(ViewPortSettings::Reason_DrawBegins, &info);
    drawing(kEach);
    done.open();
    for (std::thread& t : threads)
        t.join();
    const std::set<int> distinct(std::begin(copies), std::end(copies));
    EXPECT_EQ(distinct.size(), size_t(2 * kEach));
    // The threads ended: their copies are free again.
    int next = -1;
    std::thread([&] { next = set.get_thread_idx(renderer, RendererType::SoftwarePixel); }).join();
    EXPECT_EQ(next, 0);
    GForkRendering::m_CPUNumber = cpus;
}
