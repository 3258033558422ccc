// One object shared by the cells of a plant (a primitive cell's library
// object) drawn by eight threads at once, each cell with a material of its
// own: every drawing wears its cell's material and the object keeps its own
// shader.
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/ShadedCell.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
/// The material this thread's cell draws with.
thread_local const Shader* tExpected = nullptr;

/// Counts the drawings that wear another root shader than their cell's.
class SharedObject : public RenderableObject
{
public:
    void draw(GRenderer&, RendererType) override
    {
        ++drawn;
        if (get_shaders() != tExpected)
            ++wrong;
    }
    std::atomic<long> drawn{0};
    std::atomic<long> wrong{0};
};

TEST(SharedCellObjectThreads, EachDrawingWearsItsCellsMaterialAndTheObjectKeepsItsOwn)
{
    constexpr int kThreads = 8, kDrawings = 400;
    Plant plant;
    auto* table = new MaterialsTable;
    for (int i = 0; i < kThreads; ++i)
        table->insert(new Shader(Shader::MaterialShader, "Material"));
    plant.set_materials(table);
    SharedObject shared;
    auto* own = new Shader(Shader::MaterialShader, "Own");
    shared.new_shaders(own, true);

    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(
            [&, i]
            {
                CellData data;
                data.tree = &plant;
                data.material = i;
                ShadedCell cell(data);
                tExpected = table->at(i);
                rendertest::TestRenderer renderer(8, 8);
                for (int n = 0; n < kDrawings; ++n)
                    cell.drawWithLocalMaterials(&shared, renderer, RendererType::SoftwarePixel);
            });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(shared.drawn, kThreads * kDrawings);
    EXPECT_EQ(shared.wrong, 0);
    EXPECT_EQ(shared.get_shaders(), own);
}
} // namespace
