// Context menus of controls routed through command updates, menu item
// moves between menus, and cursors by name.
#include "gui/dialogs/GMenu.h"
#include "platform/menus.h"
#include "platform/mfc/afxwin.h"
#include "platform/resources.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

namespace
{
// Drives menus and cursors through real windows and handles. In the first test a child control
// owns a context menu, and the frame reacts to the idle message of the menu loop by sampling two
// item states and injecting Escape, which lets the blocking call return. OwnerControl's message
// map handles paste but not copy, and that difference is what the sampled states show. The later
// tests merge one menu into another by handle, load a menu resource and compare cursor handles
// obtained by name or number.
class OwnerControl : public CWnd
{
    DECLARE_MESSAGE_MAP()
public:
    void OnPaste() {}
};
BEGIN_MESSAGE_MAP(OwnerControl, CWnd)
ON_COMMAND(ID_EDIT_PASTE, OnPaste)
END_MESSAGE_MAP()

class IdleFrame : public CFrameWnd
{
public:
    UINT copyState = 0, pasteState = 0;
    int idles = 0;
    HMENU popup = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The count rises only once popup is set, because the null test short-circuits before it.
        // The post-increment lets the first such message sample and inject; later ones just pass
        // through.
        if (message == WM_ENTERIDLE && popup && idles++ == 0)
        {
            // The states are read while the menu is open, since that is when command updates must
            // already have been applied.
            copyState = ::GetMenuState(popup, 0, MF_BYPOSITION);
            pasteState = ::GetMenuState(popup, 1, MF_BYPOSITION);
            // Escape goes down and up to close the menu. Without it TrackPopupMenu would stay in
            // its modal loop and the test would hang.
            MrvInjectKey(VK_ESCAPE, TRUE);
            MrvInjectKey(VK_ESCAPE, FALSE);
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(GMenuTest, ControlOwnedMenuIsUpdatedThroughTheControl)
{
    // A CFrameWnd deletes itself when its window is destroyed, so it lives on the heap and is
    // ended with DestroyWindow, not delete.
    auto* frame = new IdleFrame;
    ASSERT_TRUE(frame->Create(nullptr, "frame"));
    OwnerControl control;
    ASSERT_TRUE(control.CreateEx(0, nullptr, "owner", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50,
                                 frame->m_hWnd, nullptr));
    frame->ShowWindow(SW_SHOW);

    GMenu menu;
    ASSERT_TRUE(menu.CreateMenu());
    HMENU popup = ::CreatePopupMenu();
    ::AppendMenu(popup, MF_STRING, ID_EDIT_COPY, "Copy");
    ::AppendMenu(popup, MF_STRING, ID_EDIT_PASTE, "Paste");
    ::AppendMenu(menu.m_hMenu, MF_POPUP, (UINT_PTR)popup, "_POPUP_");
    // Setting the handle arms the frame's idle branch, so it has to happen before the menu is
    // tracked.
    frame->popup = popup;
    // Remembered to prove that tracking leaves the control's window procedure as it found it.
    WNDPROC before = (WNDPROC)::GetWindowLongPtr(control.m_hWnd, GWLP_WNDPROC);

    // With TPM_RETURNCMD the result is the chosen command, and Escape chooses none, hence 0.
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, &control), 0);
    EXPECT_EQ(frame->idles > 0, true); // the idle message reached the frame
    // Copy has no handler in OwnerControl's map, so its item is greyed; paste has one and stays
    // enabled.
    EXPECT_TRUE(frame->copyState & MF_GRAYED);
    EXPECT_FALSE(frame->pasteState & MF_GRAYED);
    EXPECT_EQ((WNDPROC)::GetWindowLongPtr(control.m_hWnd, GWLP_WNDPROC), before);

    control.DestroyWindow();
    frame->DestroyWindow();
}

// The target holds 1 and 9. Inserting the source's three items at position 1 gives 1, 2,
// separator, Sub, 9, which is five items.
TEST(GMenuTest, InsertMovesEveryItemAndDestroysTheSource)
{
    GMenu target;
    ASSERT_TRUE(target.CreatePopupMenu());
    ::AppendMenu(target.m_hMenu, MF_STRING, 1, "First");
    ::AppendMenu(target.m_hMenu, MF_STRING, 9, "Last");
    CMenu* source = new CMenu;
    ASSERT_TRUE(source->CreatePopupMenu());
    HMENU sub = ::CreatePopupMenu();
    ::AppendMenu(sub, MF_STRING, 5, "Inner");
    ::AppendMenu(source->m_hMenu, MF_STRING | MF_CHECKED, 2, "Two");
    ::AppendMenu(source->m_hMenu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenu(source->m_hMenu, MF_POPUP, (UINT_PTR)sub, "Sub");
    // The handle is copied out because the wrapper is deleted before the handle is tested.
    HMENU sourceHandle = source->m_hMenu;
    EXPECT_NE(target.InsertMenu(1, source), 0);
    delete source;
    EXPECT_FALSE(::IsMenu(sourceHandle));
    ASSERT_EQ(::GetMenuItemCount(target.m_hMenu), 5);
    EXPECT_EQ(::GetMenuItemID(target.m_hMenu, 1), 2u);
    EXPECT_TRUE(::GetMenuState(target.m_hMenu, 1, MF_BYPOSITION) & MF_CHECKED);
    EXPECT_EQ(::GetMenuItemID(target.m_hMenu, 2), 0u);
    // The same submenu handle must turn up in the target: the popup is moved, not copied, and
    // outlives the source menu.
    EXPECT_EQ(::GetSubMenu(target.m_hMenu, 3), sub);
    EXPECT_EQ(::GetMenuItemID(target.m_hMenu, 4), 9u);
    char text[32] = {};
    ::GetMenuString(target.m_hMenu, 3, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Sub");
    // A null source is refused with 0.
    EXPECT_EQ(target.InsertMenu(0, nullptr), 0);
}

TEST(GMenuTest, EditPopupResourceLoads)
{
    LPCSTR name = MAKEINTRESOURCE(10007);
    // Finding the module first separates a resource that is absent from a menu that fails to load.
    HINSTANCE module = AfxFindResourceHandle(name, RT_MENU);
    ASSERT_NE(module, nullptr);
    GMenu menu;
    ASSERT_TRUE(menu.LoadMenu(10007));
    HMENU popup = ::GetSubMenu(menu.m_hMenu, 0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(::GetMenuItemID(popup, 0), UINT(ID_EDIT_COPY));
    EXPECT_EQ(::GetMenuItemID(popup, 1), UINT(ID_EDIT_PASTE));
}

TEST(GCursorTest, SystemCursorsAndMissingOnes)
{
    GCursor arrow(IDC_ARROW);
    EXPECT_NE(HICON(arrow), nullptr);
    // Two conversions of one cursor must give the same handle.
    EXPECT_EQ(HICON(arrow), HICON(arrow));
    GCursor missing("IDC_NO_SUCH_CURSOR");
    EXPECT_EQ(HICON(missing), nullptr);
    GCursor none(0u);
    EXPECT_EQ(HICON(none), nullptr);
}

TEST(GCursorTest, FrameworkCursorsLoadByName)
{
    GCursor arrow(IDC_ARROW);
    for (const char* name :
         {"IDC_COLORPICKER",   "IDC_GCADDSEL",      "IDC_GCARROW",        "IDC_STD_AXE_X",
          "IDC_STD_AXE_XY",    "IDC_STD_AXE_XYZ",   "IDC_STD_AXE_XZ",     "IDC_STD_AXE_Y",
          "IDC_STD_AXE_YZ",    "IDC_STD_AXE_Z",     "IDC_STD_CLOSE_HAND", "IDC_STD_CROSS",
          "IDC_STD_CSHIFT_X",  "IDC_STD_CSHIFT_XY", "IDC_STD_CSHIFT_XYZ", "IDC_STD_CSHIFT_XZ",
          "IDC_STD_CSHIFT_Y",  "IDC_STD_CSHIFT_YZ", "IDC_STD_CSHIFT_Z",   "IDC_STD_HAND",
          "IDC_STD_OPEN_HAND", "IDC_STD_OSHIFT_X",  "IDC_STD_OSHIFT_XY",  "IDC_STD_OSHIFT_XYZ",
          "IDC_STD_OSHIFT_XZ", "IDC_STD_OSHIFT_Y",  "IDC_STD_OSHIFT_YZ",  "IDC_STD_OSHIFT_Z",
          "IDC_STD_ROT_X",     "IDC_STD_ROT_Y",     "IDC_STD_ROT_Z",      "IDC_STD_TARGET"})
    {
        GCursor cursor(name);
        EXPECT_NE(HICON(cursor), nullptr) << name;
        // Comparing with the arrow catches a lookup that would quietly fall back to the standard
        // cursor.
        EXPECT_NE(HICON(cursor), HICON(arrow)) << name;
    }
}
} // namespace
