// The plantengine tool on the shipped plants and on a broken script; its
// JSON is read back by the build's Python.
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
/// Runs plantengine on `script` and checks its JSON with `check`, a Python
/// expression over the parsed document d; answers the tool's exit code.
DWORD runTool(const std::string& script, const std::string& check, const std::string& options = "")
{
    mrvtest::ScratchFolder folder("greenfetch-tool");
    std::string output;
    DWORD exitCode = 99;
    EXPECT_TRUE(mrvtest::RunProgram(mrvtest::QuoteArgument(PLANTENGINE_TOOL) + " " + options +
                                        mrvtest::QuoteArgument(script),
                                    &output, &exitCode));
    const std::string json = folder.file("out.json");
    mrvtest::WriteText(json, output);
    std::string verdict;
    EXPECT_TRUE(mrvtest::RunProgram(
        mrvtest::QuoteArgument(MRV_PYTHON3_EXECUTABLE) +
            " -I -c \"import json, sys; d = json.load(open(sys.argv[1])); print(" + check + ")\" " +
            mrvtest::QuoteArgument(json),
        &verdict, nullptr));
    EXPECT_EQ(verdict, "True\n") << check << "\n" << output;
    return exitCode;
}

std::string engineFile(const std::string& name)
{
    return std::string(GREENFETCH_ENGINE_FOLDER) + "/" + name;
}

TEST(PlantEngineTool, BuildsTheShippedPlants)
{
    EXPECT_EQ(
        runTool(engineFile("SimplePlant.py"),
                "d['built'] and d['state'] == 2 and [c['name'] for c in "
                "d['params']['children']] == ['height', 'leaves', 'bend', 'stemColor', "
                "'radius', 'leaf'] and d['params']['children'][5]['children'][2]['material']"),
        0u);
    EXPECT_EQ(runTool(engineFile("Grass.py"),
                      "d['built'] and d['params']['children'][3]['choice'] == 'meadow'",
                      "--variation-range 1 --variation-seed 9 "),
              0u);
}

TEST(PlantEngineTool, ReportsTheErrorRecord)
{
    mrvtest::ScratchFolder folder("greenfetch-script");
    const std::string script = folder.file("broken.py");
    mrvtest::WriteText(script, "class M(PE.Group):\n"
                               "    def __call__(self):\n"
                               "        return self.nothing\n"
                               "model = M()\n");
    EXPECT_EQ(runTool(script, "not d['built'] and d['state'] == 1 and d['error']['type'] == "
                              "'AttributeError' and d['error']['line'] == 3 and "
                              "d['error']['engineLine'] == 1060"),
              1u);
}
} // namespace

namespace
{
TEST(PlantEngineTool, SavesLoadsAndDumpsPlantFiles)
{
    mrvtest::ScratchFolder folder("greenfetch-tool-files");
    const std::string plant = folder.file("fixture.msh"), first = folder.file("first.vlo"),
                      again = folder.file("again.vlo");
    const std::string fixture = std::string(GREENFETCH_TEST_DATA) + "/FixturePlant.py";
    // A trunk of 7 x 7 vertices and 72 faces, 12 twigs of 10 and 8, 36 leaves
    // of 8 and 6; the trunk's joint; bark and leaf.
    EXPECT_EQ(runTool(fixture,
                      "d['built'] and d['geometry'] == {'vertices': 49 + 12 * 10 + 36 * 8, "
                      "'faces': 72 + 12 * 8 + 36 * 6, 'meshes': 1 + 12 + 36, 'objs': 2, "
                      "'joints': 1, 'materials': 2}",
                      "--save " + mrvtest::QuoteArgument(plant) + " --dump-geometry " +
                          mrvtest::QuoteArgument(first) + " "),
              0u);
    // The saved plant builds again to the same chunk; the chunk itself loads
    // as a ready geometry.
    EXPECT_EQ(runTool(plant, "d['built'] and d['params']['children'][0]['name'] == 'height'",
                      "--dump-geometry " + mrvtest::QuoteArgument(again) + " --load "),
              0u);
    EXPECT_EQ(mrvtest::ReadBytes(first), mrvtest::ReadBytes(again));
    EXPECT_FALSE(mrvtest::ReadBytes(first).empty());
    EXPECT_EQ(runTool(first, "d['state'] == 3 and d['geometry']['materials'] == 2", "--load "), 0u);
}
} // namespace
