// Keyboard shortcuts: binding, text form, registry and initialisation file.
#include "base/GInitializationFile.h"
#include "gui/RegistryManager.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"
#include "scene3d/actions/ActionManager.h"
#include "scene3d/actions/Shortcuts.h"
#include "scene3d/actions/tests/GivenKeys.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{
class ShortcutActionA : public AbstractAction
{
    ACTION_DECLARE_INFO()
    G_DECLARE_META()
};
class ShortcutActionB : public AbstractAction
{
    ACTION_DECLARE_INFO()
    G_DECLARE_META()
};
G_IMPLEMENT_META(ShortcutActionA, AbstractAction, nullptr)
ACTION_IMPLEMENT_INFO(ShortcutActionA)
G_IMPLEMENT_META(ShortcutActionB, AbstractAction, nullptr)
ACTION_IMPLEMENT_INFO(ShortcutActionB)

// A: Ctrl+F9 by default; B: no key.
ACTION_SHORTCUT(ShortcutActionA, VK_F9, 2, nullptr)
ACTION_SHORTCUT(ShortcutActionB, 0, 0, nullptr)

class ShortcutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = ShortcutManager::Get();
        manager->RestoreDefaults();
        a = manager->getShortcutByName("ShortcutActionA");
        b = manager->getShortcutByName("ShortcutActionB");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
    }
    void TearDown() override { manager->RestoreDefaults(); }

    ShortcutManager* manager = nullptr;
    AbstractShortcut* a = nullptr;
    AbstractShortcut* b = nullptr;
};

TEST_F(ShortcutTest, EveryKeyNameSurvivesTextAndRegistry)
{
    mrvtest::ScratchFolder folder("mrv-shortcuts-");
    ASSERT_FALSE(folder.path().empty());
    SetEnvironmentVariableA("MRV_REGISTRY_FILE", folder.file("registry.txt").c_str());
    RegistryManager::get().Initialize("Velmark", "ShortcutTests");

    // Every name with every modifier through the text; through the
    // registry (which writes a file per value) every name once, the
    // modifiers taking turns.
    // A is the only holder of each key: other shortcuts of this program
    // (MoveContext has F6) would take a key from it, as they should.
    for (int i = 0; i < manager->getShortcutCount(); ++i)
        if (AbstractShortcut* other = manager->getShortcutAt(i); other && other != a)
            other->set_key(0, 0);
    const unsigned short modifiers[] = {0, 1, 2, 4, 5, 7};
    int names = 0;
    for (unsigned code = 1; code < 256; ++code)
    {
        if (!ShortcutManager::keys[code].name)
            continue;
        const std::string name = ShortcutManager::keys[code].name;
        for (unsigned short flags : modifiers)
        {
            SCOPED_TRACE(name + " with modifiers " + std::to_string(flags));
            a->set_key((unsigned short)code, flags);
            GString text;
            manager->getShortcuts(text);
            a->set_key(0, 0);
            manager->setShortcuts(text);
            EXPECT_EQ(a->get_key(), code);
            EXPECT_EQ(a->get_flags(), flags);
        }
        const unsigned short flags = modifiers[names++ % 6];
        SCOPED_TRACE(name + " in the registry with modifiers " + std::to_string(flags));
        a->set_key((unsigned short)code, flags);
        manager->writeRegistry();
        a->set_key(0, 0);
        manager->readRegistry();
        EXPECT_EQ(a->get_key(), code);
        EXPECT_EQ(a->get_flags(), flags);
    }
    EXPECT_EQ(names, 117);
    // The registry holds the hot-key string under the action's name.
    a->set_key(VK_PRIOR, 1);
    manager->writeRegistry();
    EXPECT_STREQ(LPCSTR(RegistryManager::get().GetProfileString("Shortcuts", "ShortcutActionA")),
                 "Shift+Page Up");
    SetEnvironmentVariableA("MRV_REGISTRY_FILE", nullptr);
}

// Keys of the keyboard by their names, written and read back as text.
TEST_F(ShortcutTest, KeysOfTheKeyboardHaveTheirNames)
{
    const std::pair<unsigned short, const char*> cases[] = {
        {VK_SNAPSHOT, "Print Screen"}, {VK_PRINT, "Print"},   {VK_PAUSE, "Pause"},
        {VK_SCROLL, "Scroll Lock"},    {VK_INSERT, "Insert"}, {VK_F12, "F12"},
    };
    for (const auto& [code, name] : cases)
    {
        SCOPED_TRACE(name);
        EXPECT_STREQ(ShortcutManager::keys[code].name, name);
        GString line(GString("ShortcutActionA Ctrl+") + name);
        manager->addShortcat(line);
        EXPECT_EQ(a->get_key(), code);
        EXPECT_EQ(a->getHotKeyString(), GString("Ctrl+") + name);
    }
}

TEST_F(ShortcutTest, CombinationAndToolTip)
{
    ActionManager actions;
    actions.Init();
    const unsigned id = actions.get_id_for_action("ShortcutActionA");
    ASSERT_NE(id, 0u);

    GString line("ShortcutActionA Alt+Shift+X");
    manager->addShortcat(line);
    EXPECT_EQ(a->get_flags(), 5);
    EXPECT_EQ(a->get_key(), 88);
    EXPECT_EQ(a->getHotKeyString(), "Alt+Shift+X");
    EXPECT_EQ(manager->getShortcutText("ShortcutActionA"), "Alt+Shift+X");
    EXPECT_STREQ(actions.GetToolTipText(id), "ShortcutActionA (Alt+Shift+X)");
    EXPECT_STREQ(actions.GetStatusBarText(id), "ShortcutActionA (Alt+Shift+X)");

    // Modifiers alone, unknown keys and unknown actions change nothing.
    for (const char* text : {"ShortcutActionA Ctrl+Shift", "ShortcutActionA Ctrl+Nokey",
                             "ShortcutActionA", "NoSuchAction Ctrl+F2"})
    {
        GString other(text);
        manager->addShortcat(other);
        EXPECT_EQ(a->getHotKeyString(), "Alt+Shift+X") << text;
    }

    GString none("ShortcutActionA none");
    manager->addShortcat(none);
    EXPECT_EQ(a->getHotKeyString(), "none");
    GString tip("Tip");
    EXPECT_EQ(manager->addShortcutText("ShortcutActionA", tip), "Tip");
    EXPECT_STREQ(actions.GetToolTipText(id), "ShortcutActionA");
}

TEST_F(ShortcutTest, KeyCombinationBelongsToOneAction)
{
    ASSERT_EQ(a->getHotKeyString(), "Ctrl+F9");
    EXPECT_EQ(manager->getShortcutByHotKeyString("Ctrl+F9"), a);
    GString line("ShortcutActionB Ctrl+F9");
    manager->addShortcat(line);
    EXPECT_EQ(a->get_key(), 0);
    EXPECT_EQ(a->get_flags(), 0);
    EXPECT_EQ(manager->getShortcutByHotKeyString("Ctrl+F9"), b);
    EXPECT_EQ(manager->getShortcutByHotKeyString("none"), nullptr);

    // Written in another order it is still the same combination, and the
    // tool tip of the action that lost it no longer shows it.
    ActionManager actions;
    actions.Init();
    const unsigned idB = actions.get_id_for_action("ShortcutActionB");
    EXPECT_STREQ(actions.GetToolTipText(idB), "ShortcutActionB (Ctrl+F9)");
    GString reordered("ShortcutActionA Shift+Ctrl+F9");
    manager->addShortcat(reordered);
    GString back("ShortcutActionA Ctrl+Shift+F9");
    manager->addShortcat(back);
    EXPECT_EQ(a->getHotKeyString(), "Ctrl+Shift+F9");
    GString taken("ShortcutActionB Shift+Ctrl+F9");
    manager->addShortcat(taken);
    EXPECT_EQ(a->get_key(), 0);
    EXPECT_EQ(b->getHotKeyString(), "Ctrl+Shift+F9");
    EXPECT_STREQ(actions.GetToolTipText(actions.get_id_for_action("ShortcutActionA")),
                 "ShortcutActionA");
}

TEST_F(ShortcutTest, ModifiersAsTheKeyWasGiven)
{
    // Left and right bits do not matter; another modifier does.
    EXPECT_TRUE(a->test(VK_F9, 0x402));
    EXPECT_TRUE(a->test(VK_F9, 0x802));
    EXPECT_FALSE(a->test(VK_F9, 0x403));
    EXPECT_FALSE(a->test(VK_F8, 2));

    // Ctrl+F9 is typed and let go before the program takes F9 off its
    // queue: F9 still comes with Ctrl.
    scenetest::GivenKeys keys;
    ASSERT_TRUE(keys.ready());
    EXPECT_EQ(manager->getAction(VK_F9), nullptr);
    keys.give({VK_CONTROL, VK_F9}, true);
    keys.give({VK_F9, VK_CONTROL}, false);
    keys.take(2);
    EXPECT_STREQ(manager->getAction(VK_F9), "ShortcutActionA");
    EXPECT_EQ(manager->getOnKeyHotKeyString(VK_F9, 0), "Ctrl+F9");
    keys.take(2);
    EXPECT_EQ(manager->getAction(VK_F9), nullptr) << "Ctrl was let go";
    // Shift with it makes another combination.
    keys.give({VK_CONTROL, VK_SHIFT}, true);
    keys.take(2);
    EXPECT_EQ(manager->getAction(VK_F9), nullptr);
    keys.give({VK_SHIFT, VK_CONTROL}, false);
    keys.take(2);
}

TEST_F(ShortcutTest, TextReplacesAllBindings)
{
    b->set_key('Q', 1);
    manager->setShortcuts("");
    EXPECT_EQ(a->getHotKeyString(), "Ctrl+F9") << "an empty text keeps everything";
    EXPECT_EQ(b->getHotKeyString(), "Shift+Q");

    // Comments, blanks around lines and carriage returns; a line longer
    // than any buffer is read whole.
    const std::string longName(300, 'L');
    manager->setShortcuts("; comment ShortcutActionA F1\r\n"
                          "\t ShortcutActionB   Ctrl+Num 0 \r\n" +
                          GString(longName.c_str()) + " F3\n");
    EXPECT_EQ(a->get_key(), 0) << "not mentioned: loses its key";
    EXPECT_EQ(b->getHotKeyString(), "Ctrl+Num 0");

    GString text;
    manager->getShortcuts(text);
    EXPECT_NE(text.find("ShortcutActionA none\n"), -1);
    EXPECT_NE(text.find("ShortcutActionB Ctrl+Num 0\n"), -1);
}

TEST_F(ShortcutTest, InitializationFile)
{
    mrvtest::ScratchFolder folder("mrv-shortcuts-ini-");
    ASSERT_FALSE(folder.path().empty());
    const std::string path = folder.file("keys.ini");
    {
        std::ofstream out(path);
        out << "[Other]\nkept\n";
    }
    b->set_key(VK_NEXT, 6);
    ASSERT_TRUE(manager->writeINI(path.c_str()));

    GInitializationFile file(path.c_str());
    EXPECT_EQ(file.getTopic("Other"), "kept");
    GString topic = file.getTopic("Shortcut");
    EXPECT_NE(topic.find("ShortcutActionB Ctrl+Alt+Page Down"), -1) << topic.c_str();
    EXPECT_EQ(topic.find("\r"), -1);

    manager->RestoreDefaults();
    manager->readINI(path.c_str());
    EXPECT_EQ(b->get_key(), VK_NEXT);
    EXPECT_EQ(b->get_flags(), 6);
    EXPECT_EQ(a->getHotKeyString(), "Ctrl+F9");
}
} // namespace
