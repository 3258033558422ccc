// The standard controls on their own: edit, list box, combo box, scroll bar,
// up-down, owner-drawn buttons and control colours.
#include "platform/tests/WinTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace wintest;

namespace
{
// ControlHost appends to this list as messages arrive: WM_COMMAND becomes "id:code", an up-down
// step "notify:position,delta", a scroll request "h" or "v" and its code. Tests compare its front,
// its back or the whole of it, so a test clears it just before the step it checks, or setup noise
// would shift the indices.
std::vector<std::string> gControlNotes;
// Copies, because the structure behind lParam lasts only as long as the message. The plain fields
// stay readable afterwards; the device context in a copy does not stay usable.
std::vector<DRAWITEMSTRUCT> gDraws;
// Null means the statics get the default colours. The test that sets a brush also deletes it, as
// TearDown just resets the pointer.
HBRUSH gStaticBrush = nullptr;

// Parent of the controls under test: it records what they report and answers their drawing
// questions. The scroll bar test also uses the class for a child window with a bar of its own.
LRESULT CALLBACK ControlHost(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m)
    {
    case WM_COMMAND:
        // The low word is the control's id, the high word its notification code. The sender's
        // handle is not kept, so controls living side by side in one test need different ids.
        gControlNotes.push_back(std::to_string(LOWORD(wp)) + ":" + std::to_string(HIWORD(wp)));
        return 0;
    case WM_NOTIFY:
    {
        auto* nm = reinterpret_cast<NMUPDOWN*>(lp);
        // iPos is the position before the step and iDelta the change proposed: going from 2 to 3
        // is noted as "notify:2,1". Returning 0 lets the change happen.
        gControlNotes.push_back("notify:" + std::to_string(nm->iPos) + "," +
                                std::to_string(nm->iDelta));
        return 0;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        gControlNotes.push_back(std::string(m == WM_HSCROLL ? "h" : "v") +
                                std::to_string(LOWORD(wp)));
        return 0;
    case WM_DRAWITEM:
        gDraws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
        return TRUE;
    case WM_MEASUREITEM:
        // An owner-drawn list with fixed heights asks this while it is being created, so the
        // answer must be ready before Child returns. The owner-draw test counts on 20.
        reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = 20;
        return TRUE;
    case WM_CTLCOLORSTATIC:
        if (gStaticBrush)
            return LRESULT(gStaticBrush);
        break;
    default:
        break;
    }
    return DefWindowProc(h, m, wp, lp);
}

struct Controls : ::testing::Test
{
    HWND host = nullptr;
    void SetUp() override
    {
        // Window classes belong to the process, while SetUp runs for each test; registering the
        // same name again would fail.
        static bool registered = false;
        if (!registered)
        {
            WNDCLASS wc{};
            wc.lpfnWndProc = ControlHost;
            wc.lpszClassName = "ControlHost";
            wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
            RegisterClass(&wc);
            registered = true;
        }
        // A popup without a border, so its client area starts at screen position (100, 100). The
        // up-down test adds that 100 to compare screen coordinates.
        host = CreateWindowEx(0, "ControlHost", "host", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300,
                              nullptr, nullptr, nullptr, nullptr);
        Pump();
        // Cleared after the pump, so nothing recorded while the host was created and shown counts
        // in the test.
        gControlNotes.clear();
        gDraws.clear();
    }
    void TearDown() override
    {
        // Destroying the host destroys its children too, so tests need not destroy their controls
        // unless a later step needs the place free.
        DestroyWindow(host);
        Pump();
        gStaticBrush = nullptr;
    }
    // Makes a visible child of the host, so SetUp must have run. The font is set at once, before
    // any test measures rows or fields.
    HWND Child(const char* cls, DWORD style, int id, int x, int y, int w, int h,
               const char* text = "")
    {
        // For a child window the menu argument carries the control id, which comes back in the low
        // word of WM_COMMAND.
        HWND c = CreateWindowEx(0, cls, text, style | WS_CHILD | WS_VISIBLE, x, y, w, h, host,
                                reinterpret_cast<HMENU>(INT_PTR(id)), nullptr, nullptr);
        SendMessage(c, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        return c;
    }
    // Letters and digits have virtual key codes equal to their upper-case ASCII codes, so toupper
    // gives the key and shift is held around capitals: "Hello" is Shift+H, then E, L, L, O. Other
    // characters have no such mapping. The keys go to the focused window, so set the focus first.
    static void Type(const char* s)
    {
        for (; *s; ++s)
        {
            bool upper = *s >= 'A' && *s <= 'Z';
            if (upper)
                MrvInjectKey(VK_SHIFT, TRUE);
            Key(UINT(toupper((unsigned char)*s)));
            if (upper)
                MrvInjectKey(VK_SHIFT, FALSE);
        }
        Pump();
    }
    // Text longer than 255 characters comes back cut off.
    static std::string Text(HWND h)
    {
        char buf[256];
        GetWindowText(h, buf, sizeof buf);
        return buf;
    }
    // Gives start and end in ascending order, whichever end the caret is at; with nothing selected
    // both are the caret position.
    static std::pair<int, int> Sel(HWND edit)
    {
        DWORD a = 0, b = 0;
        SendMessage(edit, EM_GETSEL, WPARAM(&a), LPARAM(&b));
        return {int(a), int(b)};
    }
};

std::string ClipboardText()
{
    std::string out;
    // A marker distinct from "", so a clipboard that cannot be opened is not mistaken for one
    // without text.
    if (!OpenClipboard(nullptr))
        return "<closed>";
    if (HANDLE h = GetClipboardData(CF_TEXT))
    {
        // The clipboard keeps ownership of the handle: the text is copied out while it is locked
        // and the handle is not freed.
        out = static_cast<const char*>(GlobalLock(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    return out;
}
} // namespace

TEST_F(Controls, EditTypesSelectsCopiesCutsPastesAndUndoes)
{
    HWND e = Child(WC_EDIT, ES_AUTOHSCROLL | WS_BORDER, 10, 10, 10, 200, 20);
    SetFocus(e);
    Pump();
    // Taking the focus sends a note of its own; clearing here makes index 0 belong to the first
    // keystroke.
    gControlNotes.clear();
    Type("Hello");
    EXPECT_EQ(Text(e), "Hello");
    EXPECT_EQ(Sel(e), std::make_pair(5, 5));
    // Every keystroke: EN_UPDATE, then EN_CHANGE.
    ASSERT_GE(gControlNotes.size(), 2u);
    EXPECT_EQ(gControlNotes[0], "10:" + std::to_string(EN_UPDATE));
    EXPECT_EQ(gControlNotes[1], "10:" + std::to_string(EN_CHANGE));
    // Shift+Home selects back to the start; Ctrl+C copies.
    MrvInjectKey(VK_SHIFT, TRUE);
    Key(VK_HOME);
    MrvInjectKey(VK_SHIFT, FALSE);
    Pump();
    // The caret now stands at 0, yet the pair is still (0, 5), lower end first.
    EXPECT_EQ(Sel(e), std::make_pair(0, 5));
    MrvInjectKey(VK_CONTROL, TRUE);
    Key('C');
    MrvInjectKey(VK_CONTROL, FALSE);
    Pump();
    EXPECT_EQ(ClipboardText(), "Hello");
    // Typing replaces the selection; undo brings it back.
    Type("x");
    EXPECT_EQ(Text(e), "x");
    EXPECT_TRUE(SendMessage(e, EM_CANUNDO, 0, 0));
    SendMessage(e, WM_UNDO, 0, 0);
    EXPECT_EQ(Text(e), "Hello");
    // Cut and paste through the clipboard.
    SendMessage(e, EM_SETSEL, 1, 3);
    EXPECT_EQ(Sel(e), std::make_pair(1, 3));
    SendMessage(e, WM_CUT, 0, 0);
    EXPECT_EQ(Text(e), "Hlo");
    EXPECT_EQ(ClipboardText(), "el");
    // The cut leaves the caret at 1. End moves it to 3, so the paste appends "el" to "Hlo" rather
    // than restoring "Hello".
    Key(VK_END);
    Pump();
    SendMessage(e, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(e), "Hloel");
    // Arrows move the caret; shift extends, a plain arrow collapses.
    Key(VK_LEFT);
    Key(VK_LEFT);
    MrvInjectKey(VK_SHIFT, TRUE);
    Key(VK_LEFT);
    MrvInjectKey(VK_SHIFT, FALSE);
    Pump();
    EXPECT_EQ(Sel(e), std::make_pair(2, 3));
    Key(VK_DELETE);
    Pump();
    EXPECT_EQ(Text(e), "Hlel");
    Key(VK_BACK);
    Pump();
    EXPECT_EQ(Text(e), "Hel");
    // 0 to -1 selects everything, so the replacement becomes the whole text.
    SendMessage(e, EM_SETSEL, 0, -1);
    SendMessage(e, EM_REPLACESEL, TRUE, LPARAM("Oak"));
    EXPECT_EQ(Text(e), "Oak");
    EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
    // Return (the main key or the keypad's, one virtual key) breaks the
    // line of a multi-line edit only.
    Key(VK_RETURN);
    Pump();
    EXPECT_EQ(Text(e), "Oak");
    HWND lines = Child(WC_EDIT, ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, 11, 10, 40, 200, 60);
    SetFocus(lines);
    Type("ab");
    Key(VK_RETURN);
    Type("c");
    EXPECT_EQ(Text(lines), "ab\r\nc");
    EXPECT_EQ(SendMessage(lines, EM_GETLINECOUNT, 0, 0), 2);
}

TEST_F(Controls, EditLimitsNumbersReadOnlyAndPasswords)
{
    HWND e = Child(WC_EDIT, ES_NUMBER, 11, 10, 10, 100, 20);
    SetFocus(e);
    Type("1a2");
    EXPECT_EQ(Text(e), "12");
    // Two characters are there already, so the 3 still fits; the 4 and the 5 are refused, which
    // makes EN_MAXTEXT the last note.
    SendMessage(e, EM_LIMITTEXT, 3, 0);
    gControlNotes.clear();
    Type("345");
    EXPECT_EQ(Text(e), "123");
    EXPECT_EQ(gControlNotes.back(), "11:" + std::to_string(EN_MAXTEXT));
    SendMessage(e, EM_SETREADONLY, TRUE, 0);
    // With everything selected, a key that got through would leave "9" and a cut would leave
    // nothing, so unchanged text shows that both were refused.
    SendMessage(e, EM_SETSEL, 0, -1);
    Type("9");
    SendMessage(e, WM_CUT, 0, 0);
    EXPECT_EQ(Text(e), "123");
    HWND p = Child(WC_EDIT, ES_PASSWORD, 12, 10, 40, 100, 20);
    SetWindowText(p, "secret");
    EXPECT_EQ(Text(p), "secret");
    EXPECT_EQ(SendMessage(p, EM_GETPASSWORDCHAR, 0, 0), '*');
    // Emptied first, so the "" expected below can't be hidden by text that an earlier copy left
    // behind.
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
    SendMessage(p, EM_SETSEL, 0, -1);
    SendMessage(p, WM_COPY, 0, 0);
    EXPECT_EQ(ClipboardText(), ""); // passwords do not leave the control
    // A single-line edit keeps the first line of what it gets.
    SetWindowText(p, "one\r\ntwo");
    EXPECT_EQ(Text(p), "one");
    SetFocus(p);
    // No pump follows the change of focus: both notes must have arrived when SetFocus returns, the
    // loser's before the winner's.
    gControlNotes.clear();
    SetFocus(e);
    EXPECT_EQ(gControlNotes, (std::vector<std::string>{"12:" + std::to_string(EN_KILLFOCUS),
                                                       "11:" + std::to_string(EN_SETFOCUS)}));
}

TEST_F(Controls, ListBoxSortsSelectsAndNotifies)
{
    HWND l = Child(WC_LISTBOX, LBS_SORT | LBS_NOTIFY | WS_VSCROLL, 20, 10, 10, 150, 60);
    // Each call returns the index where the string landed. Case is ignored: "birch" goes before
    // "Pine", which byte order would not do, and "Oak" goes between them. With "Ash" appended the
    // list is birch, Oak, Pine, Ash.
    EXPECT_EQ(SendMessage(l, LB_ADDSTRING, 0, LPARAM("Pine")), 0);
    EXPECT_EQ(SendMessage(l, LB_ADDSTRING, 0, LPARAM("birch")), 0);
    EXPECT_EQ(SendMessage(l, LB_ADDSTRING, 0, LPARAM("Oak")), 1);
    EXPECT_EQ(SendMessage(l, LB_INSERTSTRING, WPARAM(-1), LPARAM("Ash")), 3); // no sorting
    EXPECT_EQ(SendMessage(l, LB_GETCOUNT, 0, 0), 4);
    // -1 starts the search at the first item. FINDSTRING matches a prefix, FINDSTRINGEXACT the
    // whole string, both ignoring case.
    EXPECT_EQ(SendMessage(l, LB_FINDSTRING, WPARAM(-1), LPARAM("pi")), 2);
    EXPECT_EQ(SendMessage(l, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("oak")), 1);
    EXPECT_EQ(SendMessage(l, LB_FINDSTRING, WPARAM(-1), LPARAM("z")), LB_ERR);
    SendMessage(l, LB_SETITEMDATA, 1, 777);
    EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 1, 0), 777);
    // Programmatic selection does not notify; a click does.
    EXPECT_EQ(SendMessage(l, LB_SETCURSEL, 1, 0), 1);
    EXPECT_TRUE(gControlNotes.empty());
    int ih = int(SendMessage(l, LB_GETITEMHEIGHT, 0, 0));
    // Aims at the middle of row 2, which is right while the list is scrolled to its top. The click
    // also gives the list the focus that the Down key below needs.
    Click(l, 20, ih * 2 + ih / 2);
    Pump();
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 2);
    ASSERT_FALSE(gControlNotes.empty());
    EXPECT_EQ(gControlNotes.back(), "20:" + std::to_string(LBN_SELCHANGE));
    Key(VK_DOWN);
    Pump();
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 3);
    char buf[16];
    SendMessage(l, LB_GETTEXT, 3, LPARAM(buf));
    EXPECT_STREQ(buf, "Ash");
    // Returns the count left. The selected "Ash" moves from index 3 to 2, and the selection moves
    // with it.
    EXPECT_EQ(SendMessage(l, LB_DELETESTRING, 0, 0), 3);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessage(l, LB_GETTEXT, 9, LPARAM(buf)), LB_ERR);
}

TEST_F(Controls, ListsShowAScrollBarOnlyWhenTheirItemsDoNotFit)
{
    struct Case
    {
        DWORD style;
        int items;
        bool bar;
    };
    // A list 60 pixels high holds four lines.
    const Case cases[] = {
        {WS_VSCROLL, 2, false},
        {WS_VSCROLL, 12, true},
        {WS_VSCROLL | LBS_DISABLENOSCROLL, 2, true},
        {0, 12, false},
    };
    for (const Case& c : cases)
    {
        HWND l = Child(WC_LISTBOX, c.style | LBS_NOTIFY, 21, 10, 10, 150, 60);
        for (int i = 0; i < c.items; ++i)
            SendMessage(l, LB_ADDSTRING, 0, LPARAM(("tree " + std::to_string(i)).c_str()));
        Pump();
        // The list takes the style bit away while its bar is hidden, so the bit tells the present
        // state, not the style asked for at creation.
        bool bar = (GetWindowLong(l, GWL_STYLE) & WS_VSCROLL) != 0;
        EXPECT_EQ(bar, c.bar) << c.style << " " << c.items;
        RECT client;
        GetClientRect(l, &client);
        // The list is 150 wide; a bar takes more than 10 pixels off the client area, while a
        // border alone does not, so 140 separates the two cases.
        EXPECT_EQ(client.right < 140, c.bar) << client.right;
        DestroyWindow(l);
    }
    // The bar comes and goes with the items.
    HWND l = Child(WC_LISTBOX, WS_VSCROLL, 22, 10, 10, 150, 60);
    SendMessage(l, LB_ADDSTRING, 0, LPARAM("Oak"));
    EXPECT_FALSE(GetWindowLong(l, GWL_STYLE) & WS_VSCROLL);
    for (int i = 0; i < 10; ++i)
        SendMessage(l, LB_ADDSTRING, 0, LPARAM("Pine"));
    EXPECT_TRUE(GetWindowLong(l, GWL_STYLE) & WS_VSCROLL);
    SendMessage(l, LB_RESETCONTENT, 0, 0);
    EXPECT_FALSE(GetWindowLong(l, GWL_STYLE) & WS_VSCROLL);
    DestroyWindow(l);

    // A dropped list of three choices shows none either, unless asked.
    for (DWORD extra : {DWORD(0), DWORD(CBS_DISABLENOSCROLL)})
    {
        // The 120 is the height of field and list together, ample for three rows; just the extra
        // style can bring a bar.
        HWND c = Child(WC_COMBOBOX, CBS_DROPDOWNLIST | WS_VSCROLL | extra, 30, 10, 10, 150, 120);
        for (const char* s : {"Skeleton", "Wireframe", "Shaded"})
            SendMessage(c, CB_ADDSTRING, 0, LPARAM(s));
        SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
        Pump();
        RECT cr;
        GetWindowRect(c, &cr);
        // The dropped list is a window of its own, found by a point just below the closed field.
        HWND list = WindowFromPoint(POINT{cr.left + 20, cr.bottom + 5});
        ASSERT_NE(list, nullptr);
        EXPECT_EQ((GetWindowLong(list, GWL_STYLE) & WS_VSCROLL) != 0, extra != 0);
        SendMessage(c, CB_SHOWDROPDOWN, FALSE, 0);
        DestroyWindow(c);
        Pump();
    }
}

TEST_F(Controls, MultipleAndExtendedSelection)
{
    HWND m = Child(WC_LISTBOX, LBS_MULTIPLESEL | LBS_NOTIFY, 21, 10, 10, 150, 100);
    HWND x = Child(WC_LISTBOX, LBS_EXTENDEDSEL | LBS_NOTIFY, 22, 200, 10, 150, 100);
    for (const char* s : {"a", "b", "c", "d"})
    {
        SendMessage(m, LB_ADDSTRING, 0, LPARAM(s));
        SendMessage(x, LB_ADDSTRING, 0, LPARAM(s));
    }
    int ih = int(SendMessage(m, LB_GETITEMHEIGHT, 0, 0));
    // In a multiple-selection list a plain click toggles its row and leaves the others alone, so
    // two clicks select items 0 and 2.
    Click(m, 10, ih / 2);
    Click(m, 10, 2 * ih + ih / 2);
    Pump();
    int items[4] = {};
    EXPECT_EQ(SendMessage(m, LB_GETSELITEMS, 4, LPARAM(items)), 2);
    EXPECT_EQ(items[0], 0);
    EXPECT_EQ(items[1], 2);
    Click(m, 10, ih / 2); // toggles off
    Pump();
    EXPECT_EQ(SendMessage(m, LB_GETSELCOUNT, 0, 0), 1);
    // Extended: a click, then a shift-click selects the range.
    Click(x, 10, ih / 2);
    MrvInjectKey(VK_SHIFT, TRUE);
    Click(x, 10, 2 * ih + ih / 2);
    MrvInjectKey(VK_SHIFT, FALSE);
    Pump();
    EXPECT_EQ(SendMessage(x, LB_GETSELCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(x, LB_GETSEL, 3, 0), 0);
    EXPECT_EQ(SendMessage(x, LB_SETCURSEL, 0, 0), LB_ERR); // only for single selection
}

TEST_F(Controls, OwnerDrawnListAsksItsParent)
{
    HWND l = Child(WC_LISTBOX, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 23, 10, 10, 150, 100);
    EXPECT_EQ(SendMessage(l, LB_GETITEMHEIGHT, 0, 0), 20); // from WM_MEASUREITEM
    SendMessage(l, LB_ADDSTRING, 0, LPARAM("one"));
    SendMessage(l, LB_ADDSTRING, 0, LPARAM("two"));
    SendMessage(l, LB_SETCURSEL, 1, 0);
    gDraws.clear();
    // UpdateWindow paints before it returns. Pumping earlier could have painted the rows already
    // and left fewer than two draws to record.
    UpdateWindow(l);
    ASSERT_EQ(gDraws.size(), 2u);
    EXPECT_EQ(gDraws[0].CtlType, UINT(ODT_LISTBOX));
    EXPECT_EQ(gDraws[1].itemID, 1u);
    EXPECT_TRUE(gDraws[1].itemState & ODS_SELECTED);
    EXPECT_FALSE(gDraws[0].itemState & ODS_SELECTED);
    // Row 1 starts one item height down: 1 * 20 to 2 * 20, in the list's client coordinates.
    EXPECT_EQ(gDraws[1].rcItem.top, 20);
    EXPECT_EQ(gDraws[1].rcItem.bottom, 40);
}

TEST_F(Controls, DropDownListComboSelectsByKeysAndByTheDroppedList)
{
    HWND c = Child(WC_COMBOBOX, CBS_DROPDOWNLIST | WS_VSCROLL, 30, 10, 10, 150, 120);
    for (const char* s : {"Skeleton", "Wireframe", "Shaded"})
        SendMessage(c, CB_ADDSTRING, 0, LPARAM(s));
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);
    SendMessage(c, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(Text(c), "Wireframe");
    SetFocus(c);
    Pump();
    gControlNotes.clear();
    Key(VK_DOWN);
    Pump();
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(gControlNotes, (std::vector<std::string>{"30:" + std::to_string(CBN_SELCHANGE)}));
    // F4 drops the list; a click on an item chooses it and closes the list.
    gControlNotes.clear();
    Key(VK_F4);
    Pump();
    EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    RECT cr;
    GetWindowRect(c, &cr);
    // The same point is clicked below: 5 pixels under the field lies in the first row, so item 0
    // is chosen.
    HWND list = WindowFromPoint(POINT{cr.left + 20, cr.bottom + 5});
    ASSERT_NE(list, nullptr);
    char cls[32];
    GetClassName(list, cls, sizeof cls);
    EXPECT_STREQ(cls, "ComboLBox");
    MrvInjectMouse(WM_LBUTTONDOWN, cr.left + 20, cr.bottom + 5, 0);
    MrvInjectMouse(WM_LBUTTONUP, cr.left + 20, cr.bottom + 5, 0);
    Pump();
    EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(Text(c), "Skeleton");
    // Compared as a whole, so the order counts: the choice is told before the list closes.
    EXPECT_EQ(gControlNotes, (std::vector<std::string>{"30:" + std::to_string(CBN_DROPDOWN),
                                                       "30:" + std::to_string(CBN_SELCHANGE),
                                                       "30:" + std::to_string(CBN_SELENDOK),
                                                       "30:" + std::to_string(CBN_CLOSEUP)}));
    // As a person's pointer does, it passes over the items before the
    // click: the item clicked is a new choice all the same, told once.
    const int rowHeight = int(SendMessage(c, CB_GETITEMHEIGHT, 0, 0));
    // Screen height of the middle of a row, past one pixel of list border. It uses the rectangle
    // taken above, which stays right because the combo box does not move.
    const auto rowAt = [&](int row)
    { return int(cr.bottom + 1 + row * rowHeight + rowHeight / 2); };
    SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
    Pump();
    gControlNotes.clear();
    // The selection is 0 before the pointer moves. If passing over row 2 silently changed it, the
    // click would find nothing new and the count would be 0; if each row passed were told, it
    // would be more than 1.
    for (int row : {1, 2})
        MrvInjectMouse(WM_MOUSEMOVE, cr.left + 20, rowAt(row), 0);
    MrvInjectMouse(WM_LBUTTONDOWN, cr.left + 20, rowAt(2), 0);
    MrvInjectMouse(WM_LBUTTONUP, cr.left + 20, rowAt(2), 0);
    Pump();
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Text(c), "Shaded");
    EXPECT_EQ(std::count(gControlNotes.begin(), gControlNotes.end(),
                         "30:" + std::to_string(CBN_SELCHANGE)),
              1);
    // So do the keys that move through a dropped list, then Return.
    gControlNotes.clear();
    // The list opens on item 2, Up moves to 1 and Return accepts it.
    Key(VK_F4);
    Key(VK_UP);
    Key(VK_RETURN);
    Pump();
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(std::count(gControlNotes.begin(), gControlNotes.end(),
                         "30:" + std::to_string(CBN_SELCHANGE)),
              1);
    // Escape cancels a dropped list, and the item the pointer passed over
    // is not chosen.
    gControlNotes.clear();
    SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
    Pump();
    MrvInjectMouse(WM_MOUSEMOVE, cr.left + 20, rowAt(0), 0);
    Pump();
    Key(VK_ESCAPE);
    Pump();
    EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(gControlNotes.back(), "30:" + std::to_string(CBN_CLOSEUP));
    // Still 1, the choice made with the keys, although the pointer last stood on row 0.
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Text(c), "Wireframe");
}

// The entry scrolled to the top of a combo box's list is the first row of
// the list when it drops without a selection.
TEST_F(Controls, ComboBoxTopEntryIsTheFirstRowOfTheDroppedList)
{
    HWND c = Child(WC_COMBOBOX, CBS_DROPDOWN | WS_VSCROLL, 33, 10, 10, 150, 80);
    for (int i = 0; i < 12; ++i)
        SendMessage(c, CB_ADDSTRING, 0, LPARAM(("Area " + std::to_string(i)).c_str()));
    EXPECT_EQ(SendMessage(c, CB_GETTOPINDEX, 0, 0), 0);
    // The twelve entries have indices 0 to 11, so 12 is just past the end and is refused. Success
    // is 0, not the new index.
    EXPECT_EQ(SendMessage(c, CB_SETTOPINDEX, 12, 0), CB_ERR);
    EXPECT_EQ(SendMessage(c, CB_SETTOPINDEX, 5, 0), 0);
    SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
    Pump();
    EXPECT_EQ(SendMessage(c, CB_GETTOPINDEX, 0, 0), 5);
    RECT cr;
    GetWindowRect(c, &cr);
    // Four pixels below the field is the first visible row, which now holds entry 5 instead of
    // entry 0.
    MrvInjectMouse(WM_LBUTTONDOWN, cr.left + 20, cr.bottom + 4, 0);
    MrvInjectMouse(WM_LBUTTONUP, cr.left + 20, cr.bottom + 4, 0);
    Pump();
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 5);
    EXPECT_EQ(Text(c), "Area 5");
    DestroyWindow(c);
}

// Sized anew, a drop-down combo box keeps its field's height: the height
// given is that of the control with its dropped list.
TEST_F(Controls, DropDownComboSizedAnewKeepsItsFieldHeight)
{
    HWND c = Child(WC_COMBOBOX, CBS_DROPDOWNLIST | WS_VSCROLL, 32, 10, 10, 150, 120);
    RECT field;
    GetWindowRect(c, &field);
    // The closed window must measure less than the 120 asked for, or the comparison of heights
    // below would prove nothing.
    ASSERT_LT(field.bottom - field.top, 120);
    MoveWindow(c, 20, 30, 180, 200, TRUE);
    RECT now, dropped;
    GetWindowRect(c, &now);
    // This rectangle spans the field and the list, even while the list is closed: it starts at the
    // field's top and has the full 200 given to MoveWindow.
    SendMessage(c, CB_GETDROPPEDCONTROLRECT, 0, LPARAM(&dropped));
    EXPECT_EQ(now.bottom - now.top, field.bottom - field.top);
    EXPECT_EQ(now.right - now.left, 180);
    EXPECT_EQ(dropped.bottom - dropped.top, 200);
    EXPECT_EQ(dropped.top, now.top);
    DestroyWindow(c);
}

TEST_F(Controls, DropDownComboEditsItsText)
{
    HWND c = Child(WC_COMBOBOX, CBS_DROPDOWN, 31, 10, 10, 150, 120);
    SendMessage(c, CB_ADDSTRING, 0, LPARAM("Alpha"));
    SetFocus(c);
    Pump();
    gControlNotes.clear();
    Type("be");
    EXPECT_EQ(Text(c), "be");
    // The first two notes belong to the "b": the update comes before the change, as with a plain
    // edit.
    EXPECT_EQ(gControlNotes[0], "31:" + std::to_string(CBN_EDITUPDATE));
    EXPECT_EQ(gControlNotes[1], "31:" + std::to_string(CBN_EDITCHANGE));
    SendMessage(c, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(Text(c), "Alpha");
}

TEST_F(Controls, ScrollBarsClampAndReportTheirParts)
{
    HWND s = Child(WC_SCROLLBAR, SBS_HORZ, 40, 10, 10, 200, 16);
    // Range 0 to 100, page 10, position 95. The last position that still shows a full page is 100
    // - 10 + 1 = 91, so 95 is pulled back to it.
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 100, 10, 95, 0};
    EXPECT_EQ(SetScrollInfo(s, SB_CTL, &si, TRUE), 91); // max - page + 1
    SCROLLINFO got{sizeof got, SIF_ALL};
    GetScrollInfo(s, SB_CTL, &got);
    EXPECT_EQ(got.nPos, 91);
    EXPECT_EQ(got.nPage, 10u);
    Click(s, 3, 8);       // the left arrow
    Click(s, 200 - 3, 8); // the right arrow
    Pump();
    // Each click gives a line request, 0 for left or 1 for right, and then 8, SB_ENDSCROLL, when
    // the button is released.
    EXPECT_EQ(gControlNotes, (std::vector<std::string>{"h0", "h8", "h1", "h8"}));
    // A window's own scroll bar.
    HWND w = Child("ControlHost", WS_VSCROLL, 41, 10, 40, 100, 100);
    SetScrollRange(w, SB_VERT, 0, 50, FALSE);
    // Without a page size the position may reach the maximum itself, so 70 becomes 50.
    SetScrollPos(w, SB_VERT, 70, TRUE);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 50);
    RECT c;
    GetClientRect(w, &c);
    EXPECT_EQ(c.right, 100 - GetSystemMetrics(SM_CXVSCROLL));
}

TEST_F(Controls, UpDownStepsItsBuddyInsideItsRange)
{
    HWND e = Child(WC_EDIT, 0, 50, 10, 10, 60, 20);
    // The last three arguments are upper limit 3, lower limit 0 and position 2; creation writes
    // the 2 into the buddy at once. The buddy must exist first.
    HWND u = CreateUpDownControl(WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_SETBUDDYINT |
                                     UDS_ARROWKEYS,
                                 0, 0, 16, 20, host, 51, nullptr, e, 3, 0, 2);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(Text(e), "2");
    RECT er, ur;
    GetWindowRect(e, &er);
    GetWindowRect(u, &ur);
    // The edit's x, its width and the host's screen x give 170: the arrows take their room from
    // inside the buddy's old width.
    EXPECT_EQ(ur.right, 10 + 60 + 100); // attached at the buddy's right edge
    EXPECT_EQ(ur.top, er.top);
    // In a control 20 pixels high, y 3 hits the upper arrow and y 17 the lower one.
    Click(u, 5, 3);
    Pump();
    EXPECT_EQ(Text(e), "3");
    // Searched for rather than compared by position, as the edit reports its own text changes to
    // the same list.
    EXPECT_NE(std::find(gControlNotes.begin(), gControlNotes.end(), "notify:2,1"),
              gControlNotes.end());
    Click(u, 5, 3); // at the top of the range
    Pump();
    EXPECT_EQ(Text(e), "3");
    Click(u, 5, 17);
    Pump();
    EXPECT_EQ(Text(e), "2");
    EXPECT_EQ(SendMessage(u, UDM_GETPOS32, 0, 0), 2);
    EXPECT_EQ(SendMessage(u, UDM_GETBUDDY, 0, 0), LRESULT(e));
}

TEST_F(Controls, ButtonsClickCheckAndDrawOwnerDrawn)
{
    HWND push = Child(WC_BUTTON, BS_PUSHBUTTON, 60, 10, 10, 80, 24, "Go");
    HWND check = Child(WC_BUTTON, BS_AUTOCHECKBOX, 61, 10, 40, 80, 20, "Check");
    HWND three = Child(WC_BUTTON, BS_AUTO3STATE, 62, 10, 70, 80, 20, "Three");
    HWND owner = Child(WC_BUTTON, BS_OWNERDRAW, 63, 10, 100, 80, 24);
    Click(push, 5, 5);
    Click(check, 5, 5);
    Click(three, 5, 5);
    Click(three, 5, 5);
    Pump();
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    // The first click goes from unchecked to checked, the second on to indeterminate.
    EXPECT_EQ(SendMessage(three, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
    EXPECT_EQ(gControlNotes.front(), "60:" + std::to_string(BN_CLICKED));
    // One BN_CLICKED for each of the four clicks, with no focus notes among them.
    EXPECT_EQ(gControlNotes.size(), 4u);
    // A press that leaves the button before the release does not click.
    gControlNotes.clear();
    POINT p{5, 5};
    // Injected mouse positions are screen coordinates. The button is 80 wide, so moving 200 to the
    // right is well outside it.
    ClientToScreen(push, &p);
    MrvInjectMouse(WM_LBUTTONDOWN, p.x, p.y, 0);
    MrvInjectMouse(WM_MOUSEMOVE, p.x + 200, p.y, 0);
    MrvInjectMouse(WM_LBUTTONUP, p.x + 200, p.y, 0);
    Pump();
    EXPECT_TRUE(gControlNotes.empty());
    gDraws.clear();
    // Read back without a pump: the button must ask its parent to draw the pressed look before
    // SendMessage returns.
    SendMessage(owner, BM_SETSTATE, TRUE, 0);
    ASSERT_FALSE(gDraws.empty());
    EXPECT_EQ(gDraws.back().CtlType, UINT(ODT_BUTTON));
    EXPECT_EQ(gDraws.back().CtlID, 63u);
    EXPECT_TRUE(gDraws.back().itemState & ODS_SELECTED);
    // The space bar clicks the focused button.
    SetFocus(push);
    gControlNotes.clear();
    Key(VK_SPACE);
    Pump();
    EXPECT_EQ(gControlNotes, (std::vector<std::string>{"60:" + std::to_string(BN_CLICKED)}));
}

TEST_F(Controls, StaticsAskTheirParentForColours)
{
    // Set before the label exists, so its first painting already gets the brush.
    gStaticBrush = CreateSolidBrush(RGB(0, 200, 0));
    HWND s = Child(WC_STATIC, SS_LEFT, 70, 10, 10, 100, 20, "Label");
    UpdateWindow(s);
    HBITMAP shot = MrvCaptureWindow(s);
    // The last pixel of the 100 by 20 label, away from the left-aligned text at the top, so it
    // shows the background alone.
    EXPECT_EQ(PixelAt(shot, 99, 19), RGB(0, 200, 0));
    DeleteObject(shot);
    DeleteObject(gStaticBrush);
    // Reset right after the deletion, so a later repaint can't be handed a deleted brush.
    gStaticBrush = nullptr;
    // Static text passes clicks through unless SS_NOTIFY.
    RECT r;
    GetWindowRect(s, &r);
    EXPECT_EQ(WindowFromPoint(POINT{r.left + 2, r.top + 2}), s);
    // The point is in screen coordinates, as WM_NCHITTEST expects. HTTRANSPARENT tells the system
    // to offer the mouse to the window beneath, though WindowFromPoint still names the label.
    EXPECT_EQ(SendMessage(s, WM_NCHITTEST, 0, MAKELPARAM(r.left + 2, r.top + 2)), HTTRANSPARENT);
}
