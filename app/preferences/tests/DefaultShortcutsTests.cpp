// The application's default shortcuts: each action's hot key as the table
// gives it, no key held twice, the key shown in the tool tip but not in
// the menu item, and key presses in a view port that run the bound action
// with exactly the modifiers held, ahead of everything else.
#include "animation/MovieController.h"
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/CAnimatorBar.h"
#include "app/commands/ActionCategories.h"
#include "app/commands/tests/CommandTestScene.h"
#include "gui/NamesMapper.h"
#include "platform/program/MessagePump.h"
#include "platform/windows_ui.h"
#include "scene3d/actions/AbstractAction.h"
#include "scene3d/actions/Shortcuts.h"
#include "scene3d/actions/tests/GivenKeys.h"
#include "scene3d/viewbase/RendererType.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using commandtest::SceneFixture;

namespace
{
/// The actions collected with their names and categories, the shortcuts at
/// their defaults, and one top view port.
struct DefaultShortcuts : SceneFixture
{
    const NamesMapper::Tables namesBefore = NamesMapper::Current();
    DefaultShortcuts()
    {
        NamesMapper::Reset();
        NamesMapper::Initialize(CString(ActionCategoriesText()));
        NamesMapper::InitializeFromMXM(g_hAppModule, IDS_NAMES_TABLE);
        shortcuts->RestoreDefaults();
        contexts.Init();
        if (GProjection* frame = Open(WorldViewPort::WVP_Top))
            port = frame->get_viewport();
        if (port)
        {
            port->set_renderer_type(RendererType::Wireframe);
            port->need_redraw_scene(false);
        }
    }
    ~DefaultShortcuts() override
    {
        shortcuts->RestoreDefaults();
        NamesMapper::Restore(namesBefore);
    }
    /// Offers a key press with the modifiers (1 Shift, 2 Ctrl, 4 Alt) held
    /// to the view port as its message loop does; true when it is taken.
    bool Press(UINT key, int modifiers)
    {
        const UINT held[][2] = {{1, VK_SHIFT}, {2, VK_CONTROL}, {4, VK_MENU}};
        std::vector<UINT> down;
        for (const auto& h : held)
            if (modifiers & int(h[0]))
                down.push_back(h[1]);
        // The modifiers as the thread took them off its queue before the key.
        scenetest::GivenKeys keys;
        for (const UINT vk : down)
            keys.give({vk}, true);
        keys.take(int(down.size()));
        MSG msg{port->GetSafeHwnd(), UINT((modifiers & 4) ? WM_SYSKEYDOWN : WM_KEYDOWN), key, 1};
        const bool taken = port->PreTranslateMessage(&msg) != FALSE;
        for (const UINT vk : down)
            keys.give({vk}, false);
        keys.take(int(down.size()));
        return taken;
    }

    ShortcutManager* shortcuts = ShortcutManager::Get();
    WorldViewPort* port = nullptr;
};
} // namespace

TEST_F(DefaultShortcuts, EachActionHasItsDefaultKeyAndNoKeyIsHeldTwice)
{
    int ours = 0;
    std::set<std::string> held;
    for (int i = 0; i < shortcuts->getShortcutCount(); ++i)
    {
        AbstractShortcut* s = shortcuts->getShortcutAt(i);
        if (std::string(s->getMetaClass()->getName()).rfind("ShortcutFor_", 0) != 0)
            continue;
        ++ours;
        if (s->get_key() != 0)
            EXPECT_TRUE(held.insert(s->getHotKeyString().c_str()).second)
                << s->getHotKeyString().c_str() << " twice";
    }
    EXPECT_EQ(ours, 78);
    EXPECT_EQ(held.size(), 78u - 8u) << "eight have no key";
    const struct
    {
        const char* action;
        const char* key;
    } cases[] = {
        {"ViewportFOVContext", "Shift+F12"},
        {"LookAtSceneAllCommand", "Ctrl+Home"},
        {"DisableWVPCommand", "Ctrl+Space"},
        {"StepForwardCommand", "Ctrl+]"},
        {"StepBackwardCommand", "Ctrl+["},
        {"ToggleSelectionLockCommand", "Space"},
        {"DeleteSelectedCommand", "Delete"},
        {"DuplicateSelectedCommand", "Ctrl+Insert"},
        {"SelectNextObjectOfTheSameTypeCommand", "Tab"},
        {"CreateWaterfallContext", "Shift+W"},
        {"SkeletonCreationContext", "F12"},
        {"NextLayoutSplitterCommand", "Ctrl+Page Down"},
        {"PrevLayoutSplitterCommand", "Ctrl+Page Up"},
        {"LastFrameCommand", "Ctrl+Shift+L"},
        {"NextKeyCommand", "Ctrl+Shift+N"},
        {"UndoWVPCommand", "none"},
        {"SelectAndManipulateCommand", "none"},
        {"Poser::CreatePoserCommand", "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(shortcuts->getShortcutText(c.action).c_str()), c.key) << c.action;
}

TEST_F(DefaultShortcuts, TheToolTipShowsTheKeyAndTheMenuItemTheBareName)
{
    const unsigned id = contexts.get_id_for_action("LookAtSceneAllCommand");
    ASSERT_NE(id, 0u);
    EXPECT_STREQ(contexts.GetToolTipText(id), "Zoom Extents All (Ctrl+Home)");
    AbstractAction* action = contexts.get_action(GString("LookAtSceneAllCommand"));
    ASSERT_NE(action, nullptr);
    EXPECT_STREQ(action->ai_menuitem(nullptr, false), "Zoom Extents All");
}

TEST_F(DefaultShortcuts, AViewPortRunsTheActionOfTheKeyWithExactlyTheModifiersHeld)
{
    ASSERT_NE(port, nullptr);
    MovieController controller;
    MovieController* before = MovieController::Get();
    MovieController::Set(&controller);
    controller.setFrameRange(0, 99, false);
    controller.setCurrentFrame(15, GAnimationTrack::first_field);
    CAnimatorBar bar;
    ASSERT_TRUE(bar.Create(nullptr));

    // L: the left view, looking along +X, one step of the view port's own
    // buffer.
    EXPECT_TRUE(Press('L', 0));
    const Vector3D left = port->getCameraInfo().normal;
    EXPECT_NEAR(left.x, 1, 1e-9);
    EXPECT_NEAR(left.y, 0, 1e-9);
    EXPECT_NEAR(left.z, 0, 1e-9);
    EXPECT_EQ(port->undo_buffer().get_current(), 0);
    // Ctrl+Shift+L: the last frame, through the animator bar.
    EXPECT_TRUE(Press('L', 3));
    EXPECT_TRUE(mrvtest::PumpMessagesUntil([&] { return controller.getCurrentFrame() == 99; }))
        << controller.getCurrentFrame();
    // Held keys must match exactly; keys no shortcut holds go on.
    const struct
    {
        UINT key;
        int modifiers;
        bool taken;
    } cases[] = {
        {'T', 2, true},       // Ctrl+T: no module here registers its class, yet it is taken
        {VK_SPACE, 6, false}, // Ctrl+Alt+Space: neither Space nor Ctrl+Space
        {VK_LEFT, 0, false},  // the arrows are the contexts'
        {'O', 2, false},      // Ctrl+O: left to the frame's accelerator
    };
    for (const auto& c : cases)
        EXPECT_EQ(Press(c.key, c.modifiers), c.taken) << c.key << " " << c.modifiers;
    EXPECT_EQ(port->undo_buffer().get_current(), 0) << "nothing else changed the view";

    bar.DestroyWindow();
    MovieController::Set(before);
}
