// The program on an Xvfb screen with the OBJ and Poser plug-ins beside a
// copy of it: its File > Import holds "WaveFront Object..." and "Poser
// OBJ Sequence...".
#include "platform/program/ScriptedApp.h"
#include "platform/program/TestSupport.h"
#include "platform/program/XvfbSession.h"

#include <gtest/gtest.h>

#include <string>

using namespace mrvtest;

TEST(ImportMenuDisplay, FileImportListsTheOBJAndPoserEntries)
{
    XServer x{"1280x1024x24"};
    if (!x.skip.empty())
        MRV_SKIP_UNLESS_CI(x.skip);
    ScratchFolder folder;
    const std::string program =
        CopyProgramWithPlugins(folder.path(), MRV_MORVANE, {MRV_OBJ_PLUGIN, MRV_POSER_PLUGIN});
    ScriptedApp app(x, {program},
                    {"MRV_SCRIPTED=1", "LD_LIBRARY_PATH=" MRV_BIN_DIR, "TMPDIR=" + folder.path(),
                     "MRV_REGISTRY_FILE=" + folder.file("registry")});
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitFor("SHOWN\n")) << app.said();
    app.say("views");
    const std::string menus = app.waitForLine("MENUBAR");
    ASSERT_TRUE(app.waitFor("VIEWS\n")) << app.said();
    EXPECT_EQ(app.close(), 0u) << app.said();
    const size_t import = menus.find("Import");
    ASSERT_NE(import, std::string::npos) << menus;
    const size_t end = menus.find(']', import);
    const std::string entries = menus.substr(import, end - import);
    EXPECT_NE(entries.find("WaveFront Object..."), std::string::npos) << entries;
    EXPECT_NE(entries.find("Poser OBJ Sequence..."), std::string::npos) << entries;
}
