// CameraRollAnimWithChildObject.3ds of assimp's test models imported through
// the 3DS entry into an empty scene, shown in a top view port in wire frame
// on an Xvfb screen: the scene holds Box01 and the camera at the
// top and Box02 inside the camera, and the view shows the camera in the
// cameras' colour beside the lines of both boxes. The screenshot is kept as
// build/screenshots/3ds-import-scene.png.
#include "platform/program/DisplayStage.h"
#include "plugins/3dsexchange/tests/Scenes3DS.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
constexpr uint32_t kCameraBlue = 0x0000FFu; // cameras' own colour
constexpr uint32_t kMeshGreen = 0x008000u;  // the imported meshes' lines

/// The "OBJECT label in parent" lines the program said, in order.
std::vector<std::string> Objects(const std::string& said)
{
    std::vector<std::string> objects;
    std::istringstream in(said);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("OBJECT ", 0) == 0)
            objects.push_back(line.substr(7));
    return objects;
}
} // namespace

TEST(ImportSceneDisplay, TheImportedCameraHoldsItsChildAndShowsInTheViewPort)
{
    REQUIRE_3DS_TOOL(MRV_ASSIMP_MODELS);
    DisplayStage stage;
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");
    ShownRun run;
    ASSERT_TRUE(ShowAndCheck(stage,
                             {MRV_3DS_IMPORT_SCENE_APP, std::string(MRV_ASSIMP_MODELS) +
                                                            "/CameraRollAnimWithChildObject.3ds"},
                             dump, &run));
    const RECT& view = run.view;
    const XwdImage& screen = run.screen;

    const std::vector<std::string> objects = Objects(run.said);
    auto has = [&](const std::string& line)
    { return std::find(objects.begin(), objects.end(), line) != objects.end(); };
    EXPECT_TRUE(has("Box01 in scene")) << run.said;
    EXPECT_FALSE(has("Box02 in scene")) << run.said;
    bool insideCamera = false;
    for (const std::string& o : objects)
        insideCamera = insideCamera || (o.rfind("Box02 in ", 0) == 0 && o != "Box02 in scene");
    EXPECT_TRUE(insideCamera) << run.said;

    std::map<uint32_t, long> colours;
    for (int y = view.top; y < view.bottom; ++y)
        for (int x = view.left; x < view.right; ++x)
            ++colours[screen.At(x, y)];
    // The camera's symbol (the axes' blue end is a few pixels) and both
    // boxes.
    EXPECT_GT(colours[kCameraBlue], 60) << "the camera";
    EXPECT_GT(colours[kMeshGreen], 400) << "the meshes";
    EXPECT_TRUE(KeepScreenshot(dump, "3ds-import-scene.png", "660x540+0+0"));
}
