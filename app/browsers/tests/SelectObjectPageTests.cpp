// The object selection page: the caption "Select Objects" unless a handler
// offers the "Exclude Hidden Objects" switch, which then replaces it at the
// next exchange; the list goes into the tree's marks and back; and clicks in
// the page's tree never change the scene's selection.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/browsers/SelectObjectPage.h"
#include "app/commands/tests/CommandTestScene.h"

#include "scene3d/G3D_Object.h"

#include <gtest/gtest.h>

using commandtest::SceneFixture;

namespace
{
struct SelectObjectPage : SceneFixture
{
    SelectObjectPage()
    {
        for (G3D_Object*& o : objects)
        {
            o = new G3D_Object;
            doc->insert(o);
        }
        EXPECT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 400,
                                  nullptr, nullptr));
        EXPECT_TRUE(page.Create(g_hAppModule, IDD_SELECT_OBJECT, &host));
        page.ShowWindow(SW_SHOW);
    }
    ~SelectObjectPage() override
    {
        page.DestroyWindow();
        host.DestroyWindow();
    }
    bool Shown(int id) { return (page.GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0; }

    G3D_Object* objects[3] = {};
    CWnd host;
    CPESelectObjectDialog page{nullptr};
};
} // namespace

TEST_F(SelectObjectPage, TheSwitchReplacesTheCaptionOnlyWhenOffered)
{
    page.UpdateData(FALSE);
    EXPECT_TRUE(Shown(IDC_SELECT_OBJECT_CAPTION));
    EXPECT_FALSE(Shown(IDC_SELECT_OBJECT_EXCLUDE));
    EXPECT_FALSE(GSelectObjectHandler::get_exclude_hidden_object(&page));

    GSelectObjectHandler::set_exclude_hidden_object(&page, true);
    page.UpdateData(FALSE);
    EXPECT_FALSE(Shown(IDC_SELECT_OBJECT_CAPTION));
    EXPECT_TRUE(Shown(IDC_SELECT_OBJECT_EXCLUDE));
    EXPECT_EQ(page.IsDlgButtonChecked(IDC_SELECT_OBJECT_EXCLUDE), 1u);
    EXPECT_TRUE(GSelectObjectHandler::get_exclude_hidden_object(&page));
    // A missing page answers nothing.
    EXPECT_FALSE(GSelectObjectHandler::get_exclude_hidden_object(nullptr));
}

TEST_F(SelectObjectPage, TheListBecomesTheMarksAndTheSceneSelectionStays)
{
    G3D_Object_List list;
    list.insert(objects[0]);
    list.insert(objects[2]);
    GSelectObjectHandler::set_list(&page, list);
    G3D_Object_List back;
    ASSERT_EQ(GSelectObjectHandler::get_list(&page, back), 1);
    EXPECT_TRUE(GSceneTreeCtrl::SameObjects(back, list));
    G3D_Object_List none;
    EXPECT_EQ(GSelectObjectHandler::get_list(nullptr, none), 0);

    // Clicks on the tree mark and unmark but never select.
    CRect r;
    GSceneTreeCtrl& tree = page.tree();
    ASSERT_TRUE(tree.GetItemRect(tree.find_item(objects[1]), &r, TRUE));
    const CPoint p = r.CenterPoint();
    for (int i = 0; i < 2; ++i)
    {
        tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(p.x, p.y));
        tree.SendMessage(WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(p.x, p.y));
    }
    EXPECT_EQ(selector.count_selected(false), 0);
    G3D_Object_List after;
    GSelectObjectHandler::get_list(&page, after);
    EXPECT_TRUE(GSceneTreeCtrl::SameObjects(after, list));
}
