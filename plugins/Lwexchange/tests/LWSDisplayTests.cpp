// The LightWave scene entry on an Xvfb screen: "LightWave Scene" of an
// import with its seven boxes as a first import of the run finds them, and
// move_x_oldformat_6.lws of assimp's test models imported into a top view
// port, where its cube shows in wire frame in its item colour. The screenshots are kept as
// build/screenshots/lws-load-dialog.png and lws-import.png.
#include "plugins/Lwexchange/tests/LWTestSupport.h"

#include "platform/program/DisplayStage.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace mrvtest;

namespace
{
/// The colour of items whose colour value is outside the table (the
/// sample's cube gives -1).
constexpr uint32_t kItemCyan = 0x63E3F7u;
} // namespace

TEST(LWSDisplay, TheLoadDialogAsAFirstImportFindsIt)
{
    DisplayStage stage;
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const ComposedWindow w = ShowComposed(stage.x(), {MRV_LWS_SCENE_APP, "dialog"}, stage.env(),
                                          stage.file("capture.bmp"), stage.file("screen.xwd"));
    ASSERT_EQ(ComposedMismatch(w), "");
    EXPECT_GT(w.view.right - w.view.left, 100);
    EXPECT_TRUE(KeepScreenshot(stage.file("screen.xwd"), "lws-load-dialog.png"));
}

TEST(LWSDisplay, TheSampleSceneShowsItsCube)
{
    LW_REQUIRE_MODELS();
    DisplayStage stage;
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");
    ShownRun run;
    ASSERT_TRUE(ShowAndCheck(
        stage, {MRV_LWS_SCENE_APP, "import", lwtest::Model("LWS/move_x_oldformat_6.lws")}, dump,
        &run));
    const RECT& view = run.view;
    const XwdImage& screen = run.screen;
    EXPECT_NE(run.said.find("OBJECT simple_cube\n"), std::string::npos) << run.said;
    std::map<uint32_t, long> colours;
    for (int y = view.top; y < view.bottom; ++y)
        for (int x = view.left; x < view.right; ++x)
            ++colours[screen.At(x, y)];
    EXPECT_GT(colours[kItemCyan], 300) << "the cube in its item colour";
    EXPECT_TRUE(KeepScreenshot(dump, "lws-import.png", "660x540+0+0"));
}
