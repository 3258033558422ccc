// The application commands: each window command shows a hidden window and
// hides a shown one through the main frame's entry, is checked while the
// window shows and, for the windows that may be missing, disabled without
// it; the project and help commands post the framework's commands to the
// main window; none leaves an undo step.
#include "app/commands/tests/CommandTestScene.h"
#include "app/shell/AppCommands.h"

#include "platform/messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using commandtest::SceneFixture;

namespace
{
/// A tool window that is only a flag.
struct TestWindow : ToolWindowEntry
{
    bool is_visible() override { return visible; }
    void show() override { visible = true; }
    void hide() override { visible = false; }
    CWnd* page() override { return shown; }
    bool visible = false;
    CWnd* shown = nullptr;
};

struct Destroy
{
    void operator()(AbstractAction* action) const { delete action; }
};

std::unique_ptr<AbstractAction, Destroy> Build(const char* name)
{
    const GMetaClass* meta = GMetaClass::FindByName(name);
    GRTTIObject* built = meta ? meta->buildObject() : nullptr;
    return std::unique_ptr<AbstractAction, Destroy>(g_cast<AbstractAction>(built));
}

/// The command the main window was posted last, 0 for none.
UINT Posted(CWnd* main)
{
    UINT last = 0;
    MSG msg;
    while (::PeekMessageA(&msg, main->GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE))
        last = UINT(msg.wParam);
    return last;
}

struct AppCommands : SceneFixture
{
};
} // namespace

TEST_F(AppCommands, EachWindowCommandTogglesItsWindowAndIsCheckedWhileItShows)
{
    const struct
    {
        const char* name;
        CMainFrame::ToolWindow window;
        bool enabledWithout;
    } rows[] = {
        {"ActivateODBCommand", CMainFrame::LibraryWindow, false},
        {"ShowAnimBarCommand", CMainFrame::AnimationBar, true},
        {"ShowTrackEditorCommand", CMainFrame::TrackEditor, true},
        {"ShowPropertyEditorCommand", CMainFrame::PropertiesEditor, true},
        {"ShowCreationBarCommand", CMainFrame::CreationBar, true},
        {"ActivateLandscapePainterCommand", CMainFrame::LandscapePainter, false},
        {"ActivateMaterialEditorCommand", CMainFrame::MaterialEditor, false},
        {"ActivateCurveEditorCommand", CMainFrame::CurveEditor, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto command = Build(row.name);
        ASSERT_TRUE(command);
        // Absent: enabled as the window's kind says, never checked.
        ASSERT_EQ(CMainFrame::ToolWindows::Get(row.window), nullptr);
        EXPECT_EQ(command->isEnable(), row.enabledWithout);
        EXPECT_FALSE(command->getCheck());
        TestWindow window;
        CMainFrame::ToolWindows::Install(row.window, &window);
        EXPECT_TRUE(command->isEnable());
        for (bool shown : {true, false})
        {
            ASSERT_TRUE(command->activate());
            EXPECT_EQ(window.visible, shown);
            EXPECT_EQ(command->getCheck(), shown);
        }
        CMainFrame::ToolWindows::Install(row.window, nullptr);
    }
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(AppCommands, ProjectAndHelpCommandsGoToTheMainWindowAndThePage)
{
    Posted(main);
    const struct
    {
        const char* name;
        UINT posted;
    } rows[] = {{"SaveSceneCommand", 57603}, {"ContextHelpCommand", 57669}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto command = Build(row.name);
        ASSERT_TRUE(command && command->isEnable());
        ASSERT_TRUE(command->activate());
        EXPECT_EQ(Posted(main), row.posted);
    }
    // Without the application object there is no project to make.
    auto fresh = Build("NewSceneCommand");
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->activate());
    // Page help needs a properties editor that shows a page.
    auto help = Build("PEPageHelpCommand");
    ASSERT_TRUE(help);
    EXPECT_FALSE(help->isEnable());
    TestWindow editor;
    CMainFrame::ToolWindows::Install(CMainFrame::PropertiesEditor, &editor);
    EXPECT_FALSE(help->isEnable());
    editor.shown = main;
    EXPECT_TRUE(help->isEnable());
    CMainFrame::ToolWindows::Install(CMainFrame::PropertiesEditor, nullptr);
    EXPECT_FALSE(undo.canUndo());
}
