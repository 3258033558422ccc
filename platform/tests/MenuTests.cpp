// Menus from resources, menu loops driven by keys and the mouse, the menu
// bar and accelerators.
#include "platform/tests/WinTestUtil.h"

#include "platform/tests/data/WinTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace wintest;

namespace
{
HINSTANCE Self()
{
    return GetModuleHandle(nullptr);
}

// Menu messages in the order the owner got them, with the item id added for WM_MENUSELECT.
std::vector<std::string> gSeen;
std::vector<int> gCommands;
// Input to give once a menu is open. TrackPopupMenu does not return until the menu closes, so this
// has to be set before the call.
std::function<void()> gOnIdle;
std::vector<HELPINFO> gHelp;

// Owner of the menus under test: logs the messages of the menu loop, collects commands and help
// requests, and feeds the loop its input when it reports being idle.
LRESULT CALLBACK Owner(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m)
    {
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
    case WM_INITMENU:
    case WM_INITMENUPOPUP:
        gSeen.push_back(MessageName(m));
        break;
    case WM_MENUSELECT:
        gSeen.push_back(std::string("WM_MENUSELECT ") + std::to_string(LOWORD(wp)));
        break;
    case WM_ENTERIDLE:
        if (wp == MSGF_MENU && gOnIdle)
        {
            // The copy keeps the callable alive while the global is cleared. Clearing first makes
            // the hook run once, though the loop may report idle again while the input is handled.
            auto f = gOnIdle;
            gOnIdle = nullptr;
            f();
        }
        return 0;
    case WM_COMMAND:
        // The high word tells where a command came from, 0 for a menu and 1 for an accelerator, so
        // both parts are kept in one number.
        gCommands.push_back(LOWORD(wp) | (HIWORD(wp) << 16));
        return 0;
    case WM_HELP:
        // Copied whole, because the pointer belongs to the sender of the message.
        gHelp.push_back(*reinterpret_cast<HELPINFO*>(lp));
        return TRUE;
    default:
        break;
    }
    return DefWindowProc(h, m, wp, lp);
}

struct Menus : ::testing::Test
{
    HWND owner = nullptr;
    HMENU bar = nullptr;
    void SetUp() override
    {
        // The fixture is built anew for each test, but a window class can be registered under its
        // name only once in a process.
        static bool registered = false;
        if (!registered)
        {
            WNDCLASS wc{};
            wc.lpfnWndProc = Owner;
            wc.lpszClassName = "MenuOwner";
            wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
            RegisterClass(&wc);
            registered = true;
        }
        // Each test loads its own copy of the menu, so items changed or removed in one do not
        // affect the next. The window takes ownership of it.
        bar = LoadMenu(Self(), MAKEINTRESOURCE(IDR_MAIN));
        ASSERT_NE(bar, nullptr);
        owner = CreateWindowEx(0, "MenuOwner", "Menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50,
                               400, 300, nullptr, bar, nullptr, nullptr);
        Pump();
        // Cleared after the pump, so messages from creating the window do not count.
        gSeen.clear();
        gCommands.clear();
        gOnIdle = nullptr;
    }
    void TearDown() override
    {
        DestroyWindow(owner); // destroys its menu
        Pump();
    }
    // Matches at the start of an entry only. A prefix also catches longer names: WM_INITMENU would
    // match WM_INITMENUPOPUP too.
    static std::vector<std::string> Only(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const auto& s : gSeen)
            if (s.rfind(prefix, 0) == 0)
                out.push_back(s);
        return out;
    }
};
} // namespace

TEST_F(Menus, LoadedMenusAnswerQueries)
{
    EXPECT_EQ(GetMenu(owner), bar);
    EXPECT_EQ(GetMenuItemCount(bar), 3);
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(GetMenuItemID(file, 0), UINT(ID_FILE_NEW));
    EXPECT_EQ(GetMenuItemID(file, 2), 0u);      // separator
    EXPECT_EQ(GetMenuItemID(bar, 0), UINT(-1)); // pop-up
    // A search by command goes down into the pop-ups, so items of File are found from the bar.
    EXPECT_EQ(GetMenuState(bar, ID_FILE_OPEN, MF_BYCOMMAND) & MF_GRAYED, UINT(MF_GRAYED));
    EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION) & MF_SEPARATOR, UINT(MF_SEPARATOR));
    // For a pop-up the high byte holds its item count, here the 4 items of File, and the low byte
    // its flags.
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), UINT(MF_POPUP | (4 << 8)));
    char text[32];
    // The length leaves out the terminating null: 4 for "&New", 1 for the tab and 6 for "Ctrl+N".
    EXPECT_EQ(GetMenuString(bar, ID_FILE_NEW, text, sizeof text, MF_BYCOMMAND), 11);
    EXPECT_STREQ(text, "&New\tCtrl+N");
    EXPECT_EQ(GetMenuState(bar, ID_VIEW_GRID, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
    // The result is the state before the change, as with EnableMenuItem below, where -1 marks an
    // id that does not exist.
    EXPECT_EQ(CheckMenuItem(bar, ID_VIEW_GRID, MF_UNCHECKED), DWORD(MF_CHECKED));
    EXPECT_EQ(EnableMenuItem(bar, ID_FILE_OPEN, MF_ENABLED), UINT(MF_GRAYED));
    EXPECT_EQ(EnableMenuItem(bar, 9999, MF_GRAYED), UINT(-1));
    EXPECT_TRUE(ModifyMenu(bar, ID_EDIT_COPY, MF_BYCOMMAND | MF_STRING, ID_EDIT_COPY, "Duplicate"));
    GetMenuString(bar, ID_EDIT_COPY, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Duplicate");
    HMENU edit = GetSubMenu(bar, 1);
    EXPECT_TRUE(InsertMenu(edit, 0, MF_BYPOSITION | MF_STRING, 777, "First"));
    EXPECT_EQ(GetMenuItemID(edit, 0), 777u);
    EXPECT_TRUE(DeleteMenu(edit, 777, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(edit), 2);
    HMENU view = GetSubMenu(bar, 2);
    HMENU size = GetSubMenu(view, 1);
    EXPECT_TRUE(RemoveMenu(view, 1, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(size)); // removed, not destroyed
    // Once detached, the pop-up no longer goes with the bar and has to be destroyed on its own.
    DestroyMenu(size);
    EXPECT_FALSE(IsMenu(size));
}

TEST_F(Menus, PopupMenuChosenWithKeysReturnsTheCommand)
{
    HMENU file = GetSubMenu(bar, 0);
    gOnIdle = []
    {
        Key(VK_DOWN); // New
        Key(VK_DOWN); // Open (grayed, but can be highlighted)
        Key(VK_DOWN); // Exit, past the separator
        Key(VK_RETURN);
    };
    BOOL id = TrackPopupMenu(file, TPM_RETURNCMD | TPM_LEFTALIGN, 100, 100, 0, owner, nullptr);
    EXPECT_EQ(id, ID_FILE_EXIT);
    EXPECT_EQ(Only("WM_ENTERMENULOOP").size(), 1u);
    EXPECT_EQ(gSeen.front(), "WM_ENTERMENULOOP");
    EXPECT_EQ(gSeen[1], "WM_INITMENU");
    EXPECT_EQ(gSeen[2], "WM_INITMENUPOPUP");
    // The separator is never selected, and the closing menu reports a last selection of 0.
    EXPECT_EQ(Only("WM_MENUSELECT"),
              (std::vector<std::string>{"WM_MENUSELECT " + std::to_string(ID_FILE_NEW),
                                        "WM_MENUSELECT " + std::to_string(ID_FILE_OPEN),
                                        "WM_MENUSELECT " + std::to_string(ID_FILE_EXIT),
                                        "WM_MENUSELECT 0"}));
    EXPECT_EQ(gSeen.back(), "WM_EXITMENULOOP");
    Pump();
    EXPECT_TRUE(gCommands.empty()); // TPM_RETURNCMD posts nothing
    EXPECT_EQ(MrvActiveMenu(), nullptr);
}

TEST_F(Menus, F1AsksTheOwnerForHelpOnTheSelectedItemAndTheMenuStaysOpen)
{
    HMENU file = GetSubMenu(bar, 0);
    // SetUp does not clear the help requests, so that is done here before counting them.
    gHelp.clear();
    gOnIdle = []
    {
        Key(VK_DOWN); // New
        Key(VK_F1);
        Key(VK_DOWN); // Open
        Key(VK_DOWN); // Exit
        // Had F1 closed the menu, the keys after it would not reach Exit and the returned command
        // would differ.
        Key(VK_RETURN);
    };
    BOOL id = TrackPopupMenu(file, TPM_RETURNCMD | TPM_LEFTALIGN, 100, 100, 0, owner, nullptr);
    EXPECT_EQ(id, ID_FILE_EXIT);
    ASSERT_EQ(gHelp.size(), 1u);
    EXPECT_EQ(gHelp[0].iContextType, HELPINFO_MENUITEM);
    EXPECT_EQ(gHelp[0].iCtrlId, ID_FILE_NEW);
    EXPECT_EQ(gHelp[0].hItemHandle, HANDLE(file));
}

TEST_F(Menus, GrayedItemsCannotBeChosenAndEscapeCancels)
{
    HMENU file = GetSubMenu(bar, 0);
    gOnIdle = []
    {
        Key(VK_DOWN);
        Key(VK_DOWN);
        Key(VK_RETURN); // on Open: grayed, nothing happens
        // Enter on the grayed item leaves the loop running, so Esc is needed to end it.
        Key(VK_ESCAPE);
    };
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 0);
    // Without TPM_RETURNCMD the command is posted.
    gOnIdle = []
    {
        Key(VK_DOWN);
        Key(VK_RETURN);
    };
    EXPECT_TRUE(TrackPopupMenu(file, 0, 100, 100, 0, owner, nullptr));
    // The return value only says that the call worked; the command sits in the queue until it is
    // pumped.
    Pump();
    EXPECT_EQ(gCommands, (std::vector<int>{ID_FILE_NEW}));
    // TPM_NONOTIFY: the owner hears nothing.
    gSeen.clear();
    // With TPM_NONOTIFY no WM_ENTERIDLE arrives, so the Esc that ends the loop has to be queued
    // before it starts.
    PostMessage(owner, WM_KEYDOWN, VK_ESCAPE, 0); // nobody calls the idle hook now
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD | TPM_NONOTIFY, 100, 100, 0, owner, nullptr), 0);
    EXPECT_TRUE(gSeen.empty());
}

TEST_F(Menus, SubMenusOpenToTheRightAndTheMouseChooses)
{
    HMENU view = GetSubMenu(bar, 2);
    gOnIdle = []
    {
        Key(VK_DOWN); // Grid
        Key(VK_DOWN); // Size >
        Key(VK_RIGHT);
        Key(VK_DOWN); // Small
        Key(VK_RETURN);
    };
    EXPECT_EQ(TrackPopupMenu(view, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), ID_VIEW_SMALL);
    // One message for the tracked pop-up and one for the submenu opened inside it.
    EXPECT_EQ(Only("WM_INITMENUPOPUP").size(), 2u);
    // The mouse: a click on the first item of the open pop-up.
    gOnIdle = []
    {
        // The pop-up's window exists only while the loop runs, so its position is read inside the
        // hook.
        HWND popup = MrvMenuWindow(0);
        RECT r;
        GetWindowRect(popup, &r);
        MrvInjectMouse(WM_MOUSEMOVE, r.left + 20, r.top + 10, 0);
        MrvInjectMouse(WM_LBUTTONDOWN, r.left + 20, r.top + 10, 0);
        MrvInjectMouse(WM_LBUTTONUP, r.left + 20, r.top + 10, 0);
    };
    EXPECT_EQ(TrackPopupMenu(GetSubMenu(bar, 1), TPM_RETURNCMD, 120, 120, 0, owner, nullptr),
              ID_EDIT_COPY);
    // A click outside cancels; so does WM_CANCELMODE to the owner.
    gOnIdle = []
    {
        MrvInjectMouse(WM_LBUTTONDOWN, 5, 5, 0);
        MrvInjectMouse(WM_LBUTTONUP, 5, 5, 0);
    };
    EXPECT_EQ(TrackPopupMenu(view, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 0);
    // A local copy lets the lambda capture just the handle and not the fixture.
    HWND o = owner;
    gOnIdle = [o] { SendMessage(o, WM_CANCELMODE, 0, 0); };
    EXPECT_EQ(TrackPopupMenu(view, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 0);
}

TEST_F(Menus, MenuBarTakesItsRowAndAltMnemonicsOpenIt)
{
    RECT wr, cr;
    GetWindowRect(owner, &wr);
    GetClientRect(owner, &cr);
    POINT o{0, 0};
    ClientToScreen(owner, &o);
    // From the window's top to its client area: the 4-pixel border, the caption and one menu row.
    EXPECT_EQ(o.y - wr.top, 4 + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU));
    // Alt+F opens File; N chooses New.
    MrvInjectKey(VK_MENU, TRUE);
    Key('F');
    MrvInjectKey(VK_MENU, FALSE);
    Key('N');
    Pump();
    Pump();
    EXPECT_EQ(gCommands, (std::vector<int>{ID_FILE_NEW}));
    EXPECT_EQ(gSeen.front(), "WM_ENTERMENULOOP");
    // A click on "Edit" in the bar, then on its "Paste".
    gCommands.clear();
    // Half a menu row above the client area is the middle of the bar.
    int x = o.x + 50, y = o.y - GetSystemMetrics(SM_CYMENU) / 2; // the second bar item
    gOnIdle = []
    {
        HWND popup = MrvMenuWindow(0);
        RECT r;
        GetWindowRect(popup, &r);
        // 28 pixels below the pop-up's top reaches the second item; the first was hit at 10.
        MrvInjectMouse(WM_MOUSEMOVE, r.left + 20, r.top + 3 + 17 + 8, 0);
        MrvInjectMouse(WM_LBUTTONDOWN, r.left + 20, r.top + 3 + 17 + 8, 0);
        MrvInjectMouse(WM_LBUTTONUP, r.left + 20, r.top + 3 + 17 + 8, 0);
    };
    MrvInjectMouse(WM_LBUTTONDOWN, x, y, 0);
    MrvInjectMouse(WM_LBUTTONUP, x, y, 0);
    Pump();
    Pump();
    EXPECT_EQ(gCommands, (std::vector<int>{ID_EDIT_PASTE}));
}

TEST_F(Menus, AcceleratorsTranslateKeysIntoCommands)
{
    HACCEL keys = LoadAccelerators(Self(), MAKEINTRESOURCE(IDR_KEYS));
    ASSERT_NE(keys, nullptr);
    SetFocus(owner);
    // Drains the queue as a program's message loop does. A key taken as an accelerator must not be
    // dispatched too, or it would act twice.
    auto run = [&]
    {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            if (!TranslateAccelerator(owner, keys, &m))
            {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
    };
    MrvInjectKey(VK_CONTROL, TRUE);
    Key('N');
    Key('O'); // its menu item is grayed: taken, no command
    Key('C'); // "^C": the control character
    MrvInjectKey(VK_CONTROL, FALSE);
    Key(VK_F7); // needs Shift
    MrvInjectKey(VK_SHIFT, TRUE);
    Key(VK_F7);
    MrvInjectKey(VK_SHIFT, FALSE);
    // The whole sequence is injected before the loop starts, when Ctrl and Shift are already
    // released again. Translation therefore has to use the key state that belongs to each message,
    // not the latest one.
    run();
    // The high word 1 marks an accelerator. Ctrl+O and the F7 without Shift leave no entry.
    EXPECT_EQ(gCommands, (std::vector<int>{ID_FILE_NEW | (1 << 16), ID_EDIT_COPY | (1 << 16),
                                           ID_VIEW_GRID | (1 << 16)}));
    DestroyAcceleratorTable(keys);
}
