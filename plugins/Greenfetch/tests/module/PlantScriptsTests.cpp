// The plant scripts' own process, as the module runs them: a plant built
// there is the plant the engine builds here, the same parameters, geometry,
// progress and state, through an edit of a material (the geometry kept in
// its new colour), an edit of a number (the plant unbuilt), a new seed and
// a build cancelled before it began.
#include "plugins/Greenfetch/PlantEngine/PlantEngineImpl.h"

#include "base/pstream.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
const char* const kTwoParameterPlant =
    "class M(PE.Group):\n"
    "    def __init__(self):\n"
    "        PE.Group.__init__(self)\n"
    "        self.height = 2.0\n"
    "        self.m = PE.Material('bark', color=PE.Color3f(0.4, 0.3, 0.2))\n"
    "        self.UIparams = ['height', 'm']\n"
    "        self.UIparamsInfo = {'height': {'name': 'Height', 'range': (1.0, 5.0)}}\n"
    "    def __call__(self):\n"
    "        stem = PE.SimpCyl(0.1, self.height, lod=0.5, material=self.m)\n"
    "        stem.joints.append(PE.Joint(PE.Disc(0.3, material=self.m), PE.random(3, 0.2, 0.9)))\n"
    "        return stem\n"
    "model = M()\n";

/// Counts what a build reports; cancelled from the start when asked.
struct Reports : IBuildProgress
{
    void begin() override { text += "begin "; }
    void progress(int done, int total, const std::string&) override
    {
        text += std::to_string(done) + "/" + std::to_string(total) + " ";
    }
    void stop() override { text += "stop "; }
    bool isCancelled() override { return cancelled; }
    std::string text;
    bool cancelled = false;
};

std::string Written(PlantGeom* g)
{
    if (!g)
        return "none";
    ompstream os;
    g->write(os, false);
    std::string bytes(os.buffer(), size_t(os.length()));
    bytes += std::to_string(g->getVertexCount()) + " " + std::to_string(g->getObjCount());
    for (int i = 0; i < g->getObjCount(); ++i)
        bytes += " " + std::to_string(g->getObj(i)->getIndexCount());
    return bytes;
}

/// Every field of every parameter, not only what a record keeps.
std::string Params(PlantEngine& engine)
{
    ompstream os;
    writeWholePlantParam(os, engine.params());
    return std::string(os.buffer(), size_t(os.length()));
}

PlantParam* Child(PlantParam* group, const std::string& name)
{
    auto* dir = dynamic_cast<PlantParamDir*>(group);
    for (size_t i = 0; dir && i < dir->children.size(); ++i)
        if (dir->children[i] && dir->children[i]->name == name)
            return dir->children[i].get();
    return nullptr;
}

/// What the engine makes of the plant, step by step, as text.
std::vector<std::string> Steps(PlantEngine& engine)
{
    std::vector<std::string> steps;
    const auto note = [&](const std::string& what)
    {
        steps.push_back(what + ": state " + std::to_string(engine.state()) + " params " +
                        Params(engine) + " geometry " + Written(engine.takeGeometry(false)));
    };
    engine.clear();
    engine.setScript(kTwoParameterPlant, unsigned(std::string(kTwoParameterPlant).size()));
    engine.setSearchPath(GREENFETCH_ENGINE_FOLDER);
    EXPECT_TRUE(engine.compile("plant"));
    note("compiled");
    Reports reports;
    EXPECT_TRUE(engine.build(&reports, true));
    steps.push_back("reports " + reports.text);
    note("built");
    // A material's edit keeps the geometry, in the new transparency.
    auto* transp =
        dynamic_cast<IPlantParamNum*>(Child(Child(engine.params().get(), "m"), "transp"));
    EXPECT_NE(transp, nullptr);
    if (transp)
    {
        transp->setValue(0.5f);
        EXPECT_TRUE(engine.paramChanged(transp));
        note("material edited");
    }
    engine.setGenerationSeed(5);
    note("new seed");
    EXPECT_TRUE(engine.build(nullptr, true));
    note("built again");
    delete engine.takeGeometry(true);
    note("taken");
    auto* height = dynamic_cast<IPlantParamNum*>(Child(engine.params().get(), "height"));
    EXPECT_NE(height, nullptr);
    if (height)
    {
        height->setValue(3.0f);
        EXPECT_TRUE(engine.paramChanged(height));
        note("height edited");
    }
    Reports cancel;
    cancel.cancelled = true;
    try
    {
        engine.build(&cancel, true);
        steps.push_back("not cancelled");
    }
    catch (const VerifyException& e)
    {
        steps.push_back("cancelled: " + e.message + " " + cancel.text +
                        engine.getError()->engineMessage);
    }
    note("after the cancel");
    char* block = nullptr;
    unsigned length = 0;
    EXPECT_TRUE(engine.saveToMemory(block, length, -1));
    steps.push_back(std::string(block, length));
    delete[] block;
    return steps;
}
} // namespace

TEST(PlantScripts, APlantBuiltInTheirOwnProcessIsThePlantBuiltHere)
{
    PlantEngine& engine = PlantEngine::instance();
    ASSERT_TRUE(engine.scriptsApart());
    const std::vector<std::string> apart = Steps(engine);
    engine.runScriptsApart(std::string());
    const std::vector<std::string> here = Steps(engine);
    engine.runScriptsApart(MRV_BIN_DIR "/plantscripts");
    ASSERT_EQ(apart.size(), here.size());
    for (size_t i = 0; i < here.size(); ++i)
        EXPECT_EQ(apart[i], here[i]) << i;
    EXPECT_NE(here[2].find("built: state 2"), std::string::npos) << here[2];
    EXPECT_NE(here[3].find("material edited: state 2"), std::string::npos) << here[3];
    EXPECT_NE(here[7].find("height edited: state 1"), std::string::npos) << here[7];
}
