// The dialogs around the scene tree: the select-by-name dialog starts with
// exactly its preset objects marked, gives back the marks on OK and keeps
// its list on Cancel; the tree dialog's main tree fills it at every size.
#include "app/browsers/SceneTreeDialogs.h"
#include "app/commands/tests/CommandTestScene.h"

#include "platform/program/DialogUser.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/module/Scene3DResource.h"

#include <gtest/gtest.h>

using commandtest::SceneFixture;

namespace
{
/// Objects a, b, c in the scene.
struct NamePicking : SceneFixture
{
    NamePicking()
    {
        for (G3D_Object*& o : objects)
        {
            o = new G3D_Object;
            doc->insert(o);
        }
    }
    G3D_Object_List ListOfObjects(const char* which)
    {
        G3D_Object_List list;
        for (const char* c = which; *c; ++c)
            list.insert(objects[*c - 'a']);
        return list;
    }
    /// The objects of the list as letters, in a, b, c order.
    std::string LettersOf(const G3D_Object_List& list)
    {
        std::string s;
        for (int i = 0; i < 3; ++i)
            if (list.indexOf(objects[i]) >= 0)
                s += char('a' + i);
        return s;
    }
    G3D_Object* objects[3] = {};
};
} // namespace

TEST_F(NamePicking, StartsWithThePresetMarksAndGivesBackTheMarksOnOkOnly)
{
    const struct
    {
        int button;
        const char* after;
    } cases[] = {{IDOK, "b"}, {IDCANCEL, "ac"}};
    for (const auto& k : cases)
    {
        GSelectByNameDialog dialog("Pick", main);
        dialog.set_selected_objects(ListOfObjects("ac"));
        std::string marked, caption;
        const mrvtest::DialogRun run = mrvtest::ActInDialog(
            [&](HWND window)
            {
                G3D_Object_List now;
                dialog.tree().get_marked_objects(now);
                marked = LettersOf(now);
                char text[64] = {};
                GetWindowText(window, text, sizeof text);
                caption = text;
                SendMessage(window, WM_COMMAND, MAKEWPARAM(IDC_SELECT_BY_NAME_INVERT, BN_CLICKED),
                            0);
                PostMessage(window, WM_COMMAND, MAKEWPARAM(k.button, BN_CLICKED), 0);
            },
            [&] { return dialog.DoModal() == k.button; });
        ASSERT_TRUE(run.opened);
        EXPECT_TRUE(run.result);
        EXPECT_EQ(marked, "ac");
        EXPECT_EQ(caption, "Pick");
        G3D_Object_List picked;
        dialog.get_selected_objects(picked);
        EXPECT_EQ(LettersOf(picked), k.after) << k.button;
        // The passive tree never touched the scene's selection.
        EXPECT_EQ(selector.count_selected(false), 0);
    }
}

TEST_F(NamePicking, TheTreeDialogsTreeFillsItAtEverySize)
{
    GSceneTreeDialog dialog;
    ASSERT_TRUE(dialog.Create(main));
    for (SIZE size : {SIZE{200, 300}, SIZE{90, 40}})
    {
        dialog.SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE);
        CRect client, tree;
        dialog.GetClientRect(&client);
        dialog.tree().GetWindowRect(&tree);
        EXPECT_EQ(tree.Width(), client.Width());
        EXPECT_EQ(tree.Height(), client.Height());
    }
    EXPECT_EQ(GMainSceneTreeControl::Get(), &dialog.tree());
    // Closing hides it.
    dialog.SendMessage(WM_CLOSE);
    EXPECT_TRUE(IsWindow(dialog.GetSafeHwnd()));
    EXPECT_FALSE(dialog.IsWindowVisible());
    dialog.DestroyWindow();
}
