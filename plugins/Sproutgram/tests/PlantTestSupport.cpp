/*
 * Grows plants from source text for the tests, by two routes. Translate joins parser, grammar and
 * translator by hand and stops after the derivation, before materials are loaded. BuildText runs a
 * whole PlantLSystemTarget and returns the plant with the error text and the boxes of that build.
 * Cells lists the cell tree of either plant. The fixture switches deferred destruction on for its
 * lifetime, and BuildText empties that queue after each build.
 */
#include "plugins/Sproutgram/tests/PlantTestSupport.h"

#include "plugins/Grammarcore/Parser.h"
#include "plugins/Sproutgram/CellTreeTranslator.h"
#include "plugins/Sproutgram/PlantTarget.h"
#include "plugins/Sproutgram/PlantsGrammar.h"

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
    // The test for null is what ends the recursion at a cell without a branch.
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

Translation Translate(const std::string& body)
{
    Translation run;
    run.plant.reset(new Plant);
    Plant& plant = *run.plant;
    // The turtle starts in the root suite, so both pointers name the same one.
    plant.root = plant.current_suite = new CellSuite;
    plant.state.tree = &plant;
    auto* grammar = new PlantsGrammar;
    LParser parser(GString(Source(body)), grammar);
    GStringSuite strings;
    parser.setGStringTable(&strings);
    CellTreeTranslator translator(grammar, &plant);
    grammar->translator = &translator;
    translator.strings = &strings;
    const bool parsed = parser.parse();
    EXPECT_TRUE(parsed) << parser.get_error_message().str();
    if (!parsed)
    {
        // The translator is a local, so the grammar must let go of it before the function returns,
        // here as well as after a derivation.
        grammar->translator = nullptr;
        parser.freeOnFailure();
        return run;
    }
    std::unique_ptr<Grammar> owned(grammar);
    grammar->derive();
    for (const GString& text : translator.messages())
        run.messages.push_back(text.str());
    grammar->translator = nullptr;
    translator.strings = nullptr;
    return run;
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
        // The target gives up its output first, so the plant has one owner at a time.
        target.output.reset();
        run.plant.reset(plant);
    }
    const std::vector<std::string> all = boxes.texts();
    // The box recorder gathers over the whole test; the texts from before this build are left out.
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
