#include "PlantTestSupport.h"

#include "plugins/Sproutgram/PlantTarget.h"

#include "base/ResourceFile.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/vegetation/CellSuite.h"

#include <memory>

namespace planttest
{
std::string Source(const std::string& body)
{
    return "OBJECT P\nCONSTRUCTOR\n" + body + "\nEND\nEND\n";
}

namespace
{
void WalkPlantCells(CellSuite* suite, int depth, std::vector<WalkedCell>& out)
{
    for (long i = 0; suite && i < suite->getCount(); ++i)
    {
        out.push_back({suite->at(i), depth});
        WalkPlantCells(suite->at(i)->branch, depth + 1, out);
    }
}
} // namespace

std::vector<WalkedCell> Cells(Plant& plant)
{
    std::vector<WalkedCell> cells;
    WalkPlantCells(plant.root, 0, cells);
    return cells;
}

PlantScene::PlantScene()
{
    SuspendedDestruction::Enable(true);
}

PlantScene::~PlantScene()
{
    SuspendedDestruction::DestroyAll();
    SuspendedDestruction::Enable(false);
}

PlantBuild PlantScene::BuildText(const std::string& text)
{
    PlantBuild run;
    const size_t before = boxes.texts().size();
    PlantLSystemTarget target;
    run.built = target.build_from(text.c_str(), nullptr, nullptr);
    run.error_message = target.error_message.str();
    if (auto* plant = g_cast<Plant>(target.output.get()))
    {
        target.output.reset();
        run.plant.reset(plant);
    }
    const std::vector<std::string> all = boxes.texts();
    run.boxes.assign(all.begin() + long(before), all.end());
    SuspendedDestruction::DestroyAll();
    return run;
}

std::string PlantScene::Materials(const std::string& name, const std::vector<std::string>& labels)
{
    const std::string path = folder.file(name);
    ResourceFile file(path.c_str(), 3);
    file.set_type(Shader::resource_type);
    for (const std::string& label : labels)
    {
        GOwned<Shader> material(new Shader(Shader::MaterialShader, label.c_str()));
        EXPECT_TRUE(file.put(material.get(), label.c_str()));
    }
    file.close();
    return path;
}
} // namespace planttest
