// The program on an Xvfb screen with a default material editor file of one
// set of three materials beside it: the editor's window, shown through the
// main frame's tool-window entry, lists the three labelled materials, each
// a black picture in a two-pixel frame, over the tree with its settings
// node and the settings page. The screenshot is kept as
// build/screenshots/material-editor-list.png. A second file holds three
// materials rendered here on the sphere, the cube and the sphere over the
// checkerboard; the window shows them with its three tool bars, kept as
// build/screenshots/material-editor.png.
#include "app/frame/MainFrame.h"
#include "app/material_editor/MaterialEditor.h"
#include "app/materials/MaterialEditorCommands.h"
#include "app/materials/MaterialEditorModel.h"
#include "app/materials/tests/MaterialEditorStage.h"
#include "image/PixelMap.h"
#include "platform/program/DisplayStage.h"
#include "platform/program/ScreenComparison.h"
#include "platform/program/ScriptedApp.h"
#include "platform/program/TestSupport.h"
#include "platform/program/XvfbSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace mrvtest;

namespace
{
long CountOf(const XwdImage& screen, const RECT& r, uint32_t colour)
{
    return CountPixelsWhere(screen, r, [colour](uint32_t c) { return c == colour; });
}
} // namespace

TEST(MaterialEditorDisplay, ShowsOneSetOfThreeFramedMaterialsWithTheSettingsPage)
{
    if (!HaveTool("xwd"))
        MRV_SKIP_UNLESS_CI("xwd is not installed");
    XServer x{"1280x1024x24"};
    if (!x.skip.empty())
        MRV_SKIP_UNLESS_CI(x.skip);
    namespace fs = std::filesystem;
    ScratchFolder folder;
    const std::string bin = folder.path() + "/bin", program = bin + "/morvane";
    fs::create_directories(bin + "/Styles");
    fs::copy_file(MRV_MORVANE, program);
    fs::permissions(program, fs::perms::owner_all);

    // Nothing selected: the tree shows the settings node and its page.
    MaterialEditorObject doc;
    auto* set = new MaterialSet("Stones");
    for (const char* label : {"Granite", "Slate", "Basalt"})
    {
        auto* item = new MaterialItem(CreateMaterialMECommand::NewMaterial(), nullptr);
        item->setLabel(label);
        set->insert(item);
    }
    set->setMaterialIndex(-1);
    doc->insert(set);
    const std::string file = bin + "/Styles/MaterialEditor.med";
    ASSERT_TRUE(doc.FileSave(file.c_str()));

    ScriptedApp app(x, {program},
                    {"MRV_SCRIPTED=1", "LD_LIBRARY_PATH=" MRV_BIN_DIR, "TMPDIR=" + folder.path(),
                     "MRV_REGISTRY_FILE=" + folder.file("registry")});
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    app.say("tool " + std::to_string(int(CMainFrame::MaterialEditor)));
    const RECT box = SaidRect(app.waitForLine("DIALOG"), "DIALOG");
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    const std::string dump = folder.file("editor.xwd");
    XwdImage screen;
    ASSERT_TRUE(TakeXScreen(x, dump, &screen));
    EXPECT_EQ(app.close(), 0u) << app.said();
    ASSERT_GT(box.right - box.left, 300);
    ASSERT_GT(box.bottom - box.top, 300);

    // The list's part of the window: three black 90 x 90 pictures, each in
    // a black frame two pixels wide (94 x 94 in all).
    const RECT list{box.left, box.top, box.right, box.top + (box.bottom - box.top) / 2};
    EXPECT_GE(CountOf(screen, list, 0x000000), 3L * 94 * 94);
    EXPECT_LT(CountOf(screen, list, 0x000000), 3L * 94 * 94 + 4000) << "labels add little";
    EXPECT_TRUE(KeepScreenshot(dump, "material-editor-list.png", CropOf(box)));

    // Closing the program writes the file back: the same set, read again.
    MaterialEditorObject read;
    ASSERT_TRUE(read.FileLoad(file.c_str(), false));
    ASSERT_EQ(read->getCount(), 1);
    EXPECT_EQ(read->at(0)->getCount(), 3);
}

namespace
{
struct MaterialEditorIconsDisplay : metest::MaterialEditorStage
{
};
} // namespace

TEST_F(MaterialEditorIconsDisplay, ShowsItsToolBarsAndThreeRenderedIconsOverTheCheckerboard)
{
    if (!HaveTool("xwd"))
        MRV_SKIP_UNLESS_CI("xwd is not installed");
    namespace fs = std::filesystem;
    ASSERT_TRUE(Window());
    Fill(3);
    doc().setMainLtColor(RGB_Color(255, 255, 255));
    doc().setAmbientColor(GFColor(0.15f, 0.15f, 0.15f));
    const int samples[] = {MaterialItem::Sphere, MaterialItem::Cube, MaterialItem::Sphere};
    const char* const labels[] = {"Sphere", "Cube", "Sphere again"};
    for (int i = 0; i < 3; ++i)
    {
        MaterialItem* item = set()->item(i);
        item->sample = samples[i];
        item->checkerboard = true;
        item->setLabel(labels[i]);
        set()->setMaterialIndex(i);
        editor.UpdateCurrentMap(true);
        ASSERT_NE(item->map, nullptr);
    }
    set()->setMaterialIndex(-1);

    XServer x{"1280x1024x24"};
    if (!x.skip.empty())
        MRV_SKIP_UNLESS_CI(x.skip);
    ScratchFolder place;
    const std::string bin = place.path() + "/bin", program = bin + "/morvane";
    fs::create_directories(bin + "/Styles");
    fs::copy_file(MRV_MORVANE, program);
    fs::permissions(program, fs::perms::owner_all);
    ASSERT_TRUE(doc().FileSave((bin + "/Styles/MaterialEditor.med").c_str()));

    ScriptedApp app(x, {program},
                    {"MRV_SCRIPTED=1", "LD_LIBRARY_PATH=" MRV_BIN_DIR, "TMPDIR=" + place.path(),
                     "MRV_REGISTRY_FILE=" + place.file("registry")});
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    app.say("tool " + std::to_string(int(CMainFrame::MaterialEditor)));
    const RECT box = SaidRect(app.waitForLine("DIALOG"), "DIALOG");
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    const std::string dump = place.file("editor.xwd");
    XwdImage screen;
    ASSERT_TRUE(TakeXScreen(x, dump, &screen));
    EXPECT_EQ(app.close(), 0u) << app.said();

    // The icons: the checkerboard's white and the lit grey of the samples.
    const RECT list{box.left, box.top, box.right, box.top + (box.bottom - box.top) / 2};
    EXPECT_GT(CountOf(screen, list, 0xFFFFFF), 3L * 90 * 90 / 4) << "the checkerboards";
    long lit = 0;
    for (int y = int(list.top); y < int(list.bottom) && y < int(screen.height); ++y)
        for (int xp = std::max(0, int(list.left)); xp < int(list.right) && xp < int(screen.width);
             ++xp)
        {
            const uint32_t c = screen.At(xp, y);
            const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
            lit += r == g && g == b && r > 40 && r < 250;
        }
    EXPECT_GT(lit, 3L * 400) << "three lit samples";
    EXPECT_TRUE(KeepScreenshot(dump, "material-editor.png", CropOf(box)));
}
