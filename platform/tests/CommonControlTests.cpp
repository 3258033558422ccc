// Image lists, the tree and list views, tool tips and the tool-bar control,
// driven by messages and injected input and checked on painted rasters.
#include "platform/tests/WinTestUtil.h"

// The strip bitmap of the test resources.
#define IDB_STRIP 115

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace wintest;

namespace
{
// One WM_NOTIFY message as Host saw it. The values are copied out because the structure behind
// lParam belongs to the sending control and need not outlive the call. A field that the code in
// question does not fill keeps its default, so an index of -1 or a null item means "not reported".
struct Note
{
    UINT code;
    std::string text; // label-edit text, "(null)" for a cancelled edit
    HTREEITEM item = nullptr;
    int index = -1;
    // Item state bits before and after the change, as list views report them. A test needs both to
    // tell a real transition from a repeat: selected now and not selected before.
    UINT newState = 0, oldState = 0;
};
// Notifications in order of arrival. Last hands out pointers into this vector, so clearing it or
// receiving another notification makes such a pointer unusable.
std::vector<Note> gNotes;
// Just the control id from the low word of WM_COMMAND. The notification code in the high word is
// dropped, so a button press and a combo box selection look alike here.
std::vector<int> gCommands;
// Host's reply when a label edit ends: non-zero lets the control take the new text, zero makes it
// keep the old label.
LRESULT gEndEditAnswer = TRUE;
std::string gTipText = "callback tip";
// The tree item whose selection Host refuses; null refuses none. SetUp clears it, since an item
// handle means nothing outside the tree that issued it.
HTREEITEM gRefuseCaret = nullptr;
// The host closes a control that tells it of the focus.
bool gCloseOnFocus = false;
// Custom drawing: the stages asked for (item stages with their item) and
// whether the host draws the items itself.
std::vector<std::pair<DWORD, int>> gDrawStages;
// SetUp does not reset this flag, so a test that turns it on has to turn it off again, or later
// list views would paint no items of their own.
bool gDrawItemsMyself = false;
// A list's label edit as the host sees it when the edit begins, and the
// text the host gives it then (empty: none).
HWND gEditAtBegin = nullptr;
// Left alone by SetUp as well: the test that fills it must empty it, or the next list label edit
// would start with this text.
std::string gBeginText;
// Track-bar reports: (code, position the control held when it reported).
std::vector<std::pair<int, int>> gScrolls;
// Items the host drew itself (owner drawing), each filled in pure blue.
std::vector<DRAWITEMSTRUCT> gOwnerDrawn;

// Window procedure of the parent window. It records what a control reports and then answers from
// the globals above. The answer matters as much as the record, because controls act on the value
// returned from WM_NOTIFY and WM_DRAWITEM.
LRESULT CALLBACK Host(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m)
    {
    case WM_COMMAND:
        gCommands.push_back(LOWORD(wp));
        return 0;
    case WM_DRAWITEM:
    {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        // The structure is copied for checking after the paint. Its hDC is good only during this
        // message, so tests should compare the plain values and not draw with the copy.
        gOwnerDrawn.push_back(*item);
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        // Filling the whole of rcItem lets a test prove with a single pixel that the parent, not
        // the control, painted there.
        FillRect(item->hDC, &item->rcItem, blue);
        DeleteObject(blue);
        return TRUE;
    }
    case WM_NOTIFY:
    {
        auto* hdr = reinterpret_cast<NMHDR*>(lp);
        Note n{hdr->code, {}};
        switch (hdr->code)
        {
        case TVN_ENDLABELEDITA:
        {
            auto* di = reinterpret_cast<NMTVDISPINFOA*>(lp);
            n.text = di->item.pszText ? di->item.pszText : "(null)";
            n.item = di->item.hItem;
            gNotes.push_back(n);
            return gEndEditAnswer;
        }
        case TVN_SELCHANGINGA:
        case TVN_SELCHANGEDA:
        case TVN_BEGINDRAGA:
        {
            auto* tv = reinterpret_cast<NMTREEVIEWA*>(lp);
            // For the two selection codes itemNew is the item about to become, or just made, the
            // caret; for a drag it is the item being dragged.
            n.item = tv->itemNew.hItem;
            gNotes.push_back(n);
            // A non-zero answer to TVN_SELCHANGINGA vetoes the move of the caret. The code is
            // tested first so that the other two notifications return 0 even for the refused item.
            return hdr->code == TVN_SELCHANGINGA && gRefuseCaret &&
                   tv->itemNew.hItem == gRefuseCaret;
        }
        case LVN_ITEMCHANGED:
        case LVN_BEGINDRAG:
        {
            auto* lv = reinterpret_cast<NMLISTVIEW*>(lp);
            n.index = lv->iItem;
            n.newState = lv->uNewState;
            n.oldState = lv->uOldState;
            gNotes.push_back(n);
            return 0;
        }
        case LVN_ENDLABELEDITA:
        {
            auto* di = reinterpret_cast<NMLVDISPINFOA*>(lp);
            n.text = di->item.pszText ? di->item.pszText : "(null)";
            n.index = di->item.iItem;
            gNotes.push_back(n);
            return gEndEditAnswer;
        }
        case LVN_BEGINLABELEDITA:
            // The control is asked for its edit window from inside its own notification, which
            // proves that the edit already exists when the parent hears of it. Text set here must
            // survive until the caller of the edit message gets the handle.
            gEditAtBegin = HWND(SendMessage(hdr->hwndFrom, LVM_GETEDITCONTROL, 0, 0));
            if (gEditAtBegin && !gBeginText.empty())
                SetWindowTextA(gEditAtBegin, gBeginText.c_str());
            gNotes.push_back(n);
            // Zero lets the edit go ahead; a non-zero answer would cancel it.
            return 0;
        case NM_CUSTOMDRAW:
        {
            // Other controls send NM_CUSTOMDRAW with structures of their own, but each starts with
            // the same NMCUSTOMDRAW part. Reading nothing beyond nmcd keeps this cast valid for
            // them too.
            auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(lp);
            gDrawStages.emplace_back(cd->nmcd.dwDrawStage, int(cd->nmcd.dwItemSpec));
            if (!gDrawItemsMyself)
                return CDRF_DODEFAULT;
            // The two answers work as a pair: at the prepaint stage the control is asked to report
            // each item, and at each item's stage it is told to leave out its own drawing. Without
            // the first answer no item stage would arrive.
            return cd->nmcd.dwDrawStage == CDDS_PREPAINT ? CDRF_NOTIFYITEMDRAW : CDRF_SKIPDEFAULT;
        }
        case TTN_GETDISPINFOA:
        {
            auto* di = reinterpret_cast<NMTTDISPINFOA*>(lp);
            // A tool's id arrives in idFrom: the uId it was added with, or a button's command id
            // when a tool bar made the tool.
            n.index = int(hdr->idFrom);
            gNotes.push_back(n);
            // At most 79 characters go into the 80-character szText. strncpy pads a shorter text
            // with zeros, so the 12 characters of "callback tip" arrive terminated.
            std::strncpy(di->szText, gTipText.c_str(), sizeof di->szText - 1);
            return 0;
        }
        default:
            // The note is stored before the control may be destroyed, so a test can still see
            // NM_SETFOCUS afterwards. With gCloseOnFocus set, the window dies inside its own
            // SendMessage, and the control has to notice that when the call returns.
            gNotes.push_back(n);
            if (hdr->code == NM_SETFOCUS && gCloseOnFocus)
                DestroyWindow(hdr->hwndFrom);
            return 0;
        }
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        // The position is read back from the sending control at the moment of the report, which
        // shows that the control updates itself before it tells its parent. TBM_GETPOS ties this
        // branch to track bars; a plain scroll bar would not understand it.
        gScrolls.emplace_back(LOWORD(wp), int(SendMessage(HWND(lp), TBM_GETPOS, 0, 0)));
        // Just the two thumb codes carry a position in the high word, so the comparison is limited
        // to them.
        if (LOWORD(wp) == TB_THUMBTRACK || LOWORD(wp) == TB_THUMBPOSITION)
        {
            EXPECT_EQ(HIWORD(wp), gScrolls.back().second);
        }
        return 0;
    case WM_MOUSEMOVE:
        // A window that relays its mouse to a tool-tip control kept in its user data.
        if (HWND tip = reinterpret_cast<HWND>(GetWindowLongPtr(h, GWLP_USERDATA)))
        {
            // Mouse coordinates in lParam are relative to this window, and tool rectangles are
            // too, so the message is passed on unchanged. Time and screen point stay zero.
            MSG msg{h, m, wp, lp, 0, {}};
            SendMessage(tip, TTM_RELAYEVENT, 0, LPARAM(&msg));
        }
        return 0;
    default:
        break;
    }
    return DefWindowProc(h, m, wp, lp);
}

/// A tool of `hwnd` over `rect` with a text of its own.
TOOLINFOA TextTool(HWND hwnd, UINT_PTR id, const RECT& rect, const char* text)
{
    // Zeroed flags make the tool a rectangle in the client area of hwnd, identified by the pair
    // hwnd and uId.
    TOOLINFOA tool{};
    // The size tells the control which layout of the structure it was given, and here it names the
    // full one, including lParam.
    tool.cbSize = sizeof tool;
    tool.hwnd = hwnd;
    tool.uId = id;
    tool.rect = rect;
    tool.lpszText = const_cast<char*>(text);
    return tool;
}

/// The last notification of a code.
const Note* Last(UINT code)
{
    // Counts down with an unsigned index: the test compares before the decrement, so an empty
    // vector ends at once, and three notes are visited as 2, 1, 0.
    for (size_t i = gNotes.size(); i-- > 0;)
        if (gNotes[i].code == code)
            return &gNotes[i];
    // No such notification. Callers assert on the pointer before they read through it.
    return nullptr;
}

// Reduces the notes to their codes, so that one comparison checks the order of the notifications
// and that no others came between them.
std::vector<UINT> Codes()
{
    std::vector<UINT> out;
    for (const Note& n : gNotes)
        out.push_back(n.code);
    return out;
}

// Every test gets its own host window and cleared records. The host is a popup without a border,
// so its client area is the full 400 by 300, and tests use those numbers directly.
struct CommonControls : ::testing::Test
{
    HWND host = nullptr;
    void SetUp() override
    {
        // A window class can be registered once per process under a given name, while SetUp runs
        // before each test; the static flag keeps later runs from registering it again.
        static bool registered = false;
        if (!registered)
        {
            WNDCLASS wc{};
            wc.lpfnWndProc = Host;
            wc.lpszClassName = "CommonControlHost";
            wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
            RegisterClass(&wc);
            registered = true;
        }
        host = CreateWindowEx(0, "CommonControlHost", "host", WS_POPUP | WS_VISIBLE, 100, 100, 400,
                              300, nullptr, nullptr, nullptr, nullptr);
        // Messages from creating and showing the window are handled before the records are
        // cleared, so they cannot turn up as the first entries of a test.
        Pump();
        gNotes.clear();
        gCommands.clear();
        gScrolls.clear();
        gEndEditAnswer = TRUE;
        gRefuseCaret = nullptr;
        gCloseOnFocus = false;
    }
    void TearDown() override
    {
        // Children go down with the host and may still report to it, for instance a tree deleting
        // its items. Those notes land in the globals and are cleared by the next SetUp.
        DestroyWindow(host);
        Pump();
    }
    HWND Child(const char* cls, DWORD style, int x, int y, int w, int h, int id = 7)
    {
        // For a child window the menu argument carries the control id. That id returns in
        // WM_COMMAND and in the CtlID of an owner-drawn item, so tests that check it pass their
        // own instead of the default 7.
        HWND c = CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, host,
                                reinterpret_cast<HMENU>(INT_PTR(id)), nullptr, nullptr);
        Pump();
        return c;
    }
    /// The host's painted raster (its top-level raster) after painting.
    COLORREF Pixel(HWND child, int x, int y)
    {
        // Pending painting has to be carried out before the read, or the screen would still show
        // the old contents. The point is then turned from child to screen coordinates, because the
        // pixel comes from the screen's device context.
        UpdateWindow(child);
        POINT p{x, y};
        ClientToScreen(child, &p);
        HDC screen = GetDC(nullptr);
        COLORREF c = GetPixel(screen, p.x, p.y);
        ReleaseDC(nullptr, screen);
        return c;
    }
};

// ---- image lists -------------------------------------------------------------------------------

TEST_F(CommonControls, ImageListsDrawThroughTheirMaskColour)
{
    // The strip is cut into pictures 4 pixels wide, so a count of 2 means a bitmap 8 pixels wide.
    // Magenta marks the pixels that become transparent.
    HIMAGELIST il = ImageList_LoadImage(GetModuleHandle(nullptr), MAKEINTRESOURCE(IDB_STRIP), 4, 1,
                                        RGB(255, 0, 255), IMAGE_BITMAP, 0);
    ASSERT_TRUE(il);
    EXPECT_EQ(ImageList_GetImageCount(il), 2);
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(il, &cx, &cy));
    EXPECT_EQ(cx, 4);
    EXPECT_EQ(cy, 4);

    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP target = CreateCompatibleBitmap(screen, 16, 8);
    ReleaseDC(nullptr, screen);
    // The previous bitmap is kept to be selected back at the end, because a bitmap cannot be
    // deleted while a device context holds it.
    HGDIOBJ old = SelectObject(dc, target);
    RECT all{0, 0, 16, 8};
    HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
    // Yellow appears in neither picture, so wherever it survives the mask has worked. The target
    // then takes four cells of 4 pixels: image 0, image 1, image 1 on a background colour, and
    // image 0 blended.
    FillRect(dc, &all, yellow);
    ASSERT_TRUE(ImageList_Draw(il, 0, dc, 0, 0, ILD_TRANSPARENT));
    ASSERT_TRUE(ImageList_Draw(il, 1, dc, 4, 0, ILD_TRANSPARENT));
    ImageList_SetBkColor(il, RGB(0, 0, 0));
    ASSERT_TRUE(ImageList_Draw(il, 1, dc, 8, 0, ILD_NORMAL));
    // Without going back to no background, the black set for the third cell would also fill the
    // transparent corner of the fourth.
    ImageList_SetBkColor(il, CLR_NONE);
    ASSERT_TRUE(ImageList_Draw(il, 0, dc, 12, 0, ILD_SELECTED));
    // Index 2 is one past the last image. The call must fail and leave the first cell as it was,
    // which the pixel check at 0,0 then confirms.
    EXPECT_FALSE(ImageList_Draw(il, 2, dc, 0, 0, ILD_NORMAL));

    const COLORREF Y = RGB(255, 255, 0), R = RGB(255, 0, 0), B = RGB(0, 0, 255), G = RGB(0, 255, 0),
                   K = RGB(0, 0, 0);
    // A sample's cell is x / 4 and its column in the picture is x % 4. So 11,2 is cell 2, column 3
    // of image 1: a masked pixel that shows the black background, while 6,1 is a masked pixel of
    // the same image drawn without one.
    struct Case
    {
        int x, y;
        COLORREF want;
    } cases[] = {
        {0, 0, Y},  {1, 1, R}, {2, 2, B},  {3, 3, Y}, // image 0 over yellow
        {4, 0, Y},  {5, 0, G}, {5, 3, G},  {6, 1, Y}, // image 1 over yellow
        {8, 0, K},  {9, 0, G}, {11, 2, K},            // background colour filled in
        {12, 0, Y},                                   // blended images stay transparent
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPixel(dc, c.x, c.y), c.want) << c.x << "," << c.y;
    // The point 13,1 is pixel 1,1 of image 0, red when drawn plainly. The blend depends on a
    // system colour, so the test asks just that the result is neither the plain red nor the
    // untouched yellow.
    COLORREF blended = GetPixel(dc, 13, 1);
    EXPECT_NE(blended, R);
    EXPECT_NE(blended, Y);

    // An icon made from an image keeps the transparency.
    HICON icon = ImageList_GetIcon(il, 0, 0);
    ASSERT_TRUE(icon);
    // Wiping the earlier drawing matters: otherwise the red and yellow left by image 0 in the same
    // place would satisfy the next checks even if the icon drew nothing.
    FillRect(dc, &all, yellow);
    DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(GetPixel(dc, 0, 0), Y);
    EXPECT_EQ(GetPixel(dc, 1, 1), R);
    HIMAGELIST other = ImageList_Create(8, 8, ILC_COLOR24 | ILC_MASK, 1, 1);
    // Every pixel doubles: red at 1,1 covers 2 to 3 both ways and is found at 3,3, and blue at 2,2
    // covers 4 to 5 and is found at 5,5. The new list has room for one image but holds none, hence
    // index 0.
    EXPECT_EQ(ImageList_AddIcon(other, icon), 0); // scaled to 8 x 8
    FillRect(dc, &all, yellow);
    ImageList_Draw(other, 0, dc, 0, 0, ILD_TRANSPARENT);
    EXPECT_EQ(GetPixel(dc, 0, 0), Y);
    EXPECT_EQ(GetPixel(dc, 3, 3), R);
    EXPECT_EQ(GetPixel(dc, 5, 5), B);
    DestroyIcon(icon);

    EXPECT_TRUE(ImageList_Remove(il, 0));
    EXPECT_EQ(ImageList_GetImageCount(il), 1);
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteObject(yellow);
    DeleteDC(dc);
    EXPECT_TRUE(ImageList_Destroy(other));
    EXPECT_TRUE(ImageList_Destroy(il));
    EXPECT_FALSE(ImageList_Destroy(il)); // a stale handle fails cleanly
    EXPECT_EQ(ImageList_GetImageCount(il), 0);
}

// ---- tree view ---------------------------------------------------------------------------------

HTREEITEM Add(HWND tree, const char* text, HTREEITEM parent = TVI_ROOT)
{
    // TVI_LAST puts the item after its present siblings, so calls in reading order give a tree in
    // the same order. The returned handle is null when the insertion fails.
    TVINSERTSTRUCTA is{};
    is.hParent = parent;
    is.hInsertAfter = TVI_LAST;
    is.item.mask = TVIF_TEXT;
    is.item.pszText = const_cast<char*>(text);
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, LPARAM(&is)));
}

std::string ItemText(HWND tree, HTREEITEM item)
{
    // The zeroed buffer makes a failed request return an empty string instead of leftover bytes.
    // Up to 63 characters fit beside the terminator.
    char buffer[64] = {};
    TVITEMA it{};
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = buffer;
    it.cchTextMax = sizeof buffer;
    SendMessage(tree, TVM_GETITEM, 0, LPARAM(&it));
    return buffer;
}

HTREEITEM Next(HWND tree, HTREEITEM item, UINT code)
{
    // The relation goes in wParam and the starting item in lParam. Codes that ask about the whole
    // tree, such as root, caret and first visible, need no item, so callers pass null.
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, code, LPARAM(item)));
}

RECT ItemRect(HWND tree, HTREEITEM item, BOOL textOnly)
{
    RECT r{};
    // The message expects the item's handle in the first bytes of the rectangle it will overwrite.
    // Copying bytes handles the size of a pointer correctly: on a 64-bit build it spans both left
    // and top.
    std::memcpy(&r, &item, sizeof item);
    // The success flag is not passed on. When the item has no rectangle the returned value is no
    // usable position, so this helper suits items known to be shown.
    SendMessage(tree, TVM_GETITEMRECT, textOnly, LPARAM(&r));
    return r;
}

TEST_F(CommonControls, TreeWalksSeveralRootsAndExpands)
{
    HWND tree = Child(WC_TREEVIEW, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 0, 0, 200, 200);
    HTREEITEM a = Add(tree, "Alpha"), b = Add(tree, "Beta");
    // a11 is added after a2 but belongs below a1, so the order of insertion differs from the
    // depth-first order and the walk cannot pass by accident.
    HTREEITEM a1 = Add(tree, "a1", a), a2 = Add(tree, "a2", a), a11 = Add(tree, "a11", a1);
    HTREEITEM b1 = Add(tree, "b1", b);
    EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 6);

    // Depth-first over every root, by the navigation codes.
    std::vector<std::string> walk;
    std::vector<HTREEITEM> stack{Next(tree, nullptr, TVGN_ROOT)};
    for (HTREEITEM it = Next(tree, nullptr, TVGN_ROOT); it;)
    {
        walk.push_back(ItemText(tree, it));
        if (HTREEITEM child = Next(tree, it, TVGN_CHILD))
        {
            it = child;
            continue;
        }
        // With no child to enter, climb until an ancestor has a next sibling. From a11 this goes
        // up to a1 and on to a2; from b1 it goes up to Beta, which has neither sibling nor parent,
        // so the item becomes null and the walk ends.
        while (it && !Next(tree, it, TVGN_NEXT))
            it = Next(tree, it, TVGN_PARENT);
        if (it)
            it = Next(tree, it, TVGN_NEXT);
    }
    EXPECT_EQ(walk, (std::vector<std::string>{"Alpha", "a1", "a11", "a2", "Beta", "b1"}));
    EXPECT_EQ(Next(tree, a11, TVGN_PARENT), a1);
    EXPECT_EQ(Next(tree, a2, TVGN_PREVIOUS), a1);
    EXPECT_EQ(Next(tree, a, TVGN_PARENT), nullptr);

    // Collapsed children have no rectangle and are not visible rows.
    RECT r = ItemRect(tree, a1, FALSE);
    // This second request reuses the rectangle of the first. It works because a refused call
    // leaves the handle in it, and the answer is now checked for failure itself.
    EXPECT_EQ(SendMessage(tree, TVM_GETITEMRECT, FALSE, LPARAM(&r)), FALSE);
    EXPECT_EQ(Next(tree, a, TVGN_NEXTVISIBLE), b);
    EXPECT_TRUE(SendMessage(tree, TVM_EXPAND, TVE_EXPAND, LPARAM(a)));
    EXPECT_EQ(Next(tree, a, TVGN_NEXTVISIBLE), a1);
    EXPECT_EQ(Next(tree, a1, TVGN_NEXTVISIBLE), a2); // a1 itself is collapsed
    // Taken after the expansion, since expanding Alpha gives its children rows and moves Beta
    // down. Earlier rectangles would be out of date.
    RECT ra = ItemRect(tree, a, FALSE), ra1 = ItemRect(tree, a1, TRUE),
         ra2 = ItemRect(tree, a2, TRUE);
    // Rows follow each other without a gap, a child's text starts further right than its parent's,
    // and siblings share one left edge.
    EXPECT_EQ(ra1.top, ra.bottom);
    EXPECT_GT(ra1.left, ItemRect(tree, a, TRUE).left);
    EXPECT_EQ(ra2.left, ra1.left);

    // Hit tests name the part of the row.
    TVHITTESTINFO hi{};
    hi.pt = POINT{ra1.left + 2, (ra1.top + ra1.bottom) / 2};
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_HITTEST, 0, LPARAM(&hi))), a1);
    EXPECT_EQ(hi.flags, UINT(TVHT_ONITEMLABEL));
    hi.pt = POINT{ra1.right + 10, ra1.top + 1};
    SendMessage(tree, TVM_HITTEST, 0, LPARAM(&hi));
    EXPECT_EQ(hi.flags, UINT(TVHT_ONITEMRIGHT));
    // A point near the bottom of the 200-pixel tree, below its last row. No item is returned, and
    // the flags must say so as well.
    hi.pt = POINT{5, 190};
    EXPECT_EQ(SendMessage(tree, TVM_HITTEST, 0, LPARAM(&hi)), 0);
    EXPECT_EQ(hi.flags, UINT(TVHT_NOWHERE));

    // A click on a button toggles; a collapse moves a caret inside to the item.
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(a2));
    EXPECT_EQ(Next(tree, nullptr, TVGN_CARET), a2);
    EXPECT_EQ(SendMessage(tree, TVM_GETITEMSTATE, WPARAM(a2), TVIS_SELECTED), TVIS_SELECTED);
    // 19 / 2 is 9 in whole numbers, so the point lies 9 pixels into the row, halfway up. The hit
    // test confirms that this is the button, and the same point is then clicked.
    hi.pt = POINT{ra.left + 19 / 2, (ra.top + ra.bottom) / 2};
    SendMessage(tree, TVM_HITTEST, 0, LPARAM(&hi));
    EXPECT_EQ(hi.flags, UINT(TVHT_ONITEMBUTTON));
    gNotes.clear();
    Click(tree, hi.pt.x, hi.pt.y);
    Pump();
    EXPECT_EQ(SendMessage(tree, TVM_GETITEMSTATE, WPARAM(a), TVIS_EXPANDED), 0);
    // The caret was on a2, which the collapse hides. It moves to the collapsed item and the old
    // one loses its selected state, so that no hidden row stays selected.
    EXPECT_EQ(Next(tree, nullptr, TVGN_CARET), a);
    EXPECT_EQ(SendMessage(tree, TVM_GETITEMSTATE, WPARAM(a2), TVIS_SELECTED), 0);

    // Deleting the caret hands it to the next sibling.
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(b));
    gNotes.clear();
    EXPECT_TRUE(SendMessage(tree, TVM_DELETEITEM, 0, LPARAM(b)));
    EXPECT_EQ(Next(tree, nullptr, TVGN_CARET), a); // no next sibling: the previous one
    // Six items less Beta and its child leave four.
    EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 4);
    std::vector<UINT> codes = Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), TVN_DELETEITEMA), 2); // b and b1
    (void)b1;
    std::vector<char> stale(64);
    TVITEMA gone{};
    gone.mask = TVIF_TEXT;
    gone.hItem = b1;
    gone.pszText = stale.data();
    gone.cchTextMax = 64;
    // b1 was not deleted by name but went with its parent. The control must recognise its old
    // handle as gone and refuse it instead of reading a freed item.
    EXPECT_FALSE(SendMessage(tree, TVM_GETITEM, 0, LPARAM(&gone)));
}

TEST_F(CommonControls, TreeClicksMoveTheCaretUnlessRefusedAndDragsBegin)
{
    HWND tree = Child(WC_TREEVIEW, TVS_HASLINES, 0, 0, 200, 200);
    HTREEITEM a = Add(tree, "Alpha"), b = Add(tree, "Beta");
    RECT rb = ItemRect(tree, b, TRUE);
    // Cleared after the items are in, so that the exact list below holds just what the click
    // caused.
    gNotes.clear();
    Click(tree, rb.left + 3, rb.top + 3);
    Pump();
    // The order is part of the contract: focus first, then the click, and the selection after
    // that. A parent may therefore act on the click while the old caret is still in place.
    EXPECT_EQ(Codes(),
              (std::vector<UINT>{NM_SETFOCUS, NM_CLICK, TVN_SELCHANGINGA, TVN_SELCHANGEDA}));
    EXPECT_EQ(Next(tree, nullptr, TVGN_CARET), b);

    gRefuseCaret = a;
    RECT ra = ItemRect(tree, a, TRUE);
    Click(tree, ra.left + 3, ra.top + 3);
    Pump();
    // Host vetoed the change to Alpha, so the caret stays on Beta although the click itself was
    // delivered.
    EXPECT_EQ(Next(tree, nullptr, TVGN_CARET), b);

    // Several items may carry the selected state beside the caret.
    TVITEMA mark{};
    mark.mask = TVIF_STATE;
    mark.hItem = a;
    mark.state = TVIS_SELECTED;
    // The mask limits the change to the selected bit. Setting the state this way must neither move
    // the caret nor take the selection from Beta.
    mark.stateMask = TVIS_SELECTED;
    SendMessage(tree, TVM_SETITEM, 0, LPARAM(&mark));
    EXPECT_EQ(SendMessage(tree, TVM_GETITEMSTATE, WPARAM(a), TVIS_SELECTED), TVIS_SELECTED);
    EXPECT_EQ(SendMessage(tree, TVM_GETITEMSTATE, WPARAM(b), TVIS_SELECTED), TVIS_SELECTED);
    // Both are drawn highlighted.
    EXPECT_EQ(Pixel(tree, ra.left + 1, ra.top + 1), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(Pixel(tree, rb.left + 1, rb.top + 1), GetSysColor(COLOR_HIGHLIGHT));

    // Pressing and moving past the drag distance begins a drag, not a click.
    gNotes.clear();
    POINT p{ra.left + 12, ra.top + 3}; // away from the last click: no double click
    ClientToScreen(tree, &p);
    MrvInjectMouse(WM_MOUSEMOVE, p.x, p.y, 0);
    MrvInjectMouse(WM_LBUTTONDOWN, p.x, p.y, 0);
    // Ten pixels each way with the button held has to exceed the drag distance. A smaller step
    // would leave the press an ordinary click.
    MrvInjectMouse(WM_MOUSEMOVE, p.x + 10, p.y + 10, MK_LBUTTON);
    MrvInjectMouse(WM_LBUTTONUP, p.x + 10, p.y + 10, 0);
    Pump();
    // The list must be exactly one entry long: no click and no selection may be reported beside
    // the drag. Asserting it also guards the access to the first note below.
    ASSERT_EQ(Codes(), (std::vector<UINT>{TVN_BEGINDRAGA}));
    EXPECT_EQ(gNotes[0].item, a);
}

// The wheel scrolls the list or tree under the pointer, not the field that
// has the keyboard; over a window that takes no input it goes to the field.
TEST_F(CommonControls, TheWheelScrollsTheWindowUnderThePointer)
{
    HWND list = Child(WC_LISTBOX, WS_VSCROLL | LBS_NOTIFY, 0, 0, 150, 100, 8);
    HWND tree = Child(WC_TREEVIEW, TVS_HASLINES, 160, 0, 150, 100, 9);
    HWND field = Child(WC_EDIT, ES_AUTOHSCROLL, 0, 150, 150, 20, 10);
    // Forty rows are far more than 100 pixels can show, so both controls have somewhere to scroll.
    for (int i = 0; i < 40; ++i)
    {
        const std::string name = "Item " + std::to_string(i);
        SendMessage(list, LB_ADDSTRING, 0, LPARAM(name.c_str()));
        Add(tree, name.c_str());
    }
    SetFocus(field);
    Pump();
    const auto wheel = [](HWND over, int turns)
    {
        POINT p{40, 40};
        ClientToScreen(over, &p);
        // The pointer has to be placed first, because the choice of window depends on where it is
        // when the wheel turns. A negative delta turns the wheel toward the user and so scrolls
        // down: 3 turns inject -360.
        MrvInjectMouse(WM_MOUSEMOVE, p.x, p.y, 0);
        MrvInjectMouse(WM_MOUSEWHEEL, p.x, p.y, -turns * WHEEL_DELTA);
        Pump();
    };
    wheel(list, 3);
    EXPECT_GT(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0) << "the list did not scroll";
    const HTREEITEM first = Next(tree, nullptr, TVGN_FIRSTVISIBLE);
    wheel(tree, 3);
    EXPECT_NE(Next(tree, nullptr, TVGN_FIRSTVISIBLE), first) << "the tree did not scroll";
    // Scrolling must not move the keyboard focus to the window under the pointer.
    EXPECT_EQ(GetFocus(), field);
    // A disabled list lets the wheel go to the window with the keyboard.
    const LRESULT top = SendMessage(list, LB_GETTOPINDEX, 0, 0);
    EnableWindow(list, FALSE);
    wheel(list, 3);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), top);
}

// With TVS_CHECKBOXES a click on the state picture turns the check mark
// after the parent heard of the click; elsewhere, or without the style,
// the mark stays.
TEST_F(CommonControls, TreeCheckBoxesTurnOnAClickOfTheirPicture)
{
    // The second pass without the style is the control case: the same picture and the same click,
    // but the mark has to stay.
    for (const DWORD style : {DWORD(TVS_CHECKBOXES), DWORD(0)})
    {
        SCOPED_TRACE(style);
        HWND tree = Child(WC_TREEVIEW, TVS_HASLINES | style, 0, 0, 200, 200);
        HIMAGELIST states = ImageList_Create(12, 12, ILC_COLOR24, 3, 0);
        // Three pictures of 12 by 12 side by side. State image 0 means "no picture", so the marks
        // used here are 1 and 2 and the list needs a third entry. The list copies the pixels,
        // which is why the bitmap can be deleted straight after.
        HBITMAP bitmap = CreateBitmap(36, 12, 1, 32, nullptr);
        ASSERT_GE(ImageList_Add(states, bitmap, nullptr), 0);
        DeleteObject(bitmap);
        SendMessage(tree, TVM_SETIMAGELIST, TVSIL_STATE, LPARAM(states));
        HTREEITEM item = Add(tree, "Alpha");
        TVITEMA mark{};
        mark.mask = TVIF_STATE;
        mark.hItem = item;
        // The state picture's index lives in bits 12 to 15 of the state, so index 1 is stored as
        // 0x1000. The lambda below shifts by 12 to get the index back.
        mark.state = INDEXTOSTATEIMAGEMASK(1);
        mark.stateMask = TVIS_STATEIMAGEMASK;
        SendMessage(tree, TVM_SETITEM, 0, LPARAM(&mark));
        auto checked = [&]
        { return SendMessage(tree, TVM_GETITEMSTATE, WPARAM(item), TVIS_STATEIMAGEMASK) >> 12; };
        const RECT label = ItemRect(tree, item, TRUE);
        gNotes.clear();
        // The state picture stands directly left of the label, so 6 pixels to the left falls
        // within its 12-pixel width.
        Click(tree, label.left - 6, label.top + 3);
        Pump();
        EXPECT_EQ(Codes(),
                  (std::vector<UINT>{NM_SETFOCUS, NM_CLICK, TVN_SELCHANGINGA, TVN_SELCHANGEDA}));
        // With the style the mark goes from 1 to 2, without it stays 1. The notifications are the
        // same in both passes, so the mark has to be read from the item.
        EXPECT_EQ(checked(), style ? 2 : 1);
        Click(tree, label.left + 3, label.top + 3);
        Pump();
        EXPECT_EQ(checked(), style ? 2 : 1) << "the label leaves the mark";
        // The tree goes before its picture list, so it is never left holding a destroyed list. The
        // test made the list and therefore destroys it.
        DestroyWindow(tree);
        ImageList_Destroy(states);
    }
}

TEST_F(CommonControls, TreeLabelEditsEndByEnterEscOrTheParent)
{
    HWND tree = Child(WC_TREEVIEW, TVS_EDITLABELS, 0, 0, 200, 200);
    HTREEITEM a = Add(tree, "Alpha"), b = Add(tree, "Beta");
    // The cases run in order on the same two items. The cancelled third edit must leave "Apple",
    // the text stored by the first, and not the "Alpha" the item began with.
    struct Case
    {
        HTREEITEM item;
        const char* typed;
        UINT endKey;
        LRESULT answer;
        const char* reported;
        const char* after;
    } cases[] = {
        {a, "Apple", VK_RETURN, TRUE, "Apple", "Apple"},
        {b, "Berry", VK_RETURN, FALSE, "Berry", "Beta"}, // the parent refuses
        {a, "Nope", VK_ESCAPE, TRUE, "(null)", "Apple"},
    };
    for (const Case& c : cases)
    {
        gEndEditAnswer = c.answer;
        gNotes.clear();
        HWND edit = reinterpret_cast<HWND>(SendMessage(tree, TVM_EDITLABEL, 0, LPARAM(c.item)));
        ASSERT_TRUE(edit);
        EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(tree, TVM_GETEDITCONTROL, 0, 0)), edit);
        EXPECT_EQ(GetFocus(), edit);
        // Selecting the whole label makes the first typed character replace it; without this the
        // new text would be mixed with the old.
        SendMessage(edit, EM_SETSEL, 0, -1);
        for (const char* p = c.typed; *p; ++p)
            SendMessage(edit, WM_CHAR, WPARAM(*p), 0);
        // The end key goes in as keyboard input and not as a message to the edit, so it depends on
        // the edit having the focus, as checked above.
        Key(c.endKey);
        Pump();
        EXPECT_FALSE(IsWindow(edit));
        // Looked up by code and not by position, since other notifications may surround the end of
        // an edit.
        const Note* end = Last(TVN_ENDLABELEDITA);
        ASSERT_TRUE(end);
        EXPECT_EQ(end->text, c.reported);
        EXPECT_EQ(end->item, c.item);
        EXPECT_EQ(ItemText(tree, c.item), c.after);
    }
    // Losing the focus keeps the text.
    HWND edit = reinterpret_cast<HWND>(SendMessage(tree, TVM_EDITLABEL, 0, LPARAM(b)));
    SetWindowText(edit, "Blue");
    // Moving the focus away ends the edit as Enter does. The text is kept because the last case
    // left the answer at TRUE.
    SetFocus(host);
    Pump();
    EXPECT_EQ(ItemText(tree, b), "Blue");
}

// ---- tab control
// ----------------------------------------------------------------------------------

TEST_F(CommonControls, MultiLineTabsStackSoEveryLabelFits)
{
    const char* labels[] = {"Compatibility", "Areas",     "AVI Compression", "Dialogs",
                            "L-Systems",     "Libraries", "Shortcut"};
    // One row first, then several. The single-row pass shows that these labels really are too wide
    // for 300 pixels, without which the other pass would prove little.
    for (DWORD style : {DWORD(0), DWORD(TCS_MULTILINE)})
    {
        HWND tab = Child(WC_TABCONTROL, style, 0, 0, 300, 200);
        // A fixed stock font is chosen before the tabs are added, because the width of each tab,
        // and with it the number of rows, follows from the font.
        SendMessage(tab, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        for (int i = 0; i < int(std::size(labels)); ++i)
        {
            TCITEMA item{};
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<char*>(labels[i]);
            SendMessage(tab, TCM_INSERTITEMA, WPARAM(i), LPARAM(&item));
        }
        SendMessage(tab, TCM_SETCURSEL, 0, 0);
        RECT display{0, 0, 300, 200};
        // With FALSE the message turns the outer rectangle into the display area left beside the
        // tabs. Its top is the limit no tab may cross.
        SendMessage(tab, TCM_ADJUSTRECT, FALSE, LPARAM(&display));
        const LRESULT rows = SendMessage(tab, TCM_GETROWCOUNT, 0, 0);
        int outside = 0;
        for (int i = 0; i < int(std::size(labels)); ++i)
        {
            RECT r{};
            ASSERT_TRUE(SendMessage(tab, TCM_GETITEMRECT, WPARAM(i), LPARAM(&r)));
            // Adds 1 for each tab reaching beyond the control's right edge.
            outside += r.right > 300;
            EXPECT_LE(r.bottom, display.top) << labels[i] << " over the display area";
        }
        if (style & TCS_MULTILINE)
        {
            EXPECT_GT(rows, 1);
            EXPECT_EQ(outside, 0) << "a label is cut at the right";
            // The selected tab's row lies next to the display area.
            RECT first{}, last{};
            SendMessage(tab, TCM_GETITEMRECT, 0, LPARAM(&first));
            SendMessage(tab, TCM_GETITEMRECT, WPARAM(std::size(labels) - 1), LPARAM(&last));
            // Tab 0 would begin in the top row. Being selected, its row is moved to the bottom, so
            // its top lies lower than that of the last tab.
            EXPECT_GT(first.top, last.top);
        }
        else
        {
            EXPECT_EQ(rows, 1);
            EXPECT_GT(outside, 0);
        }
        DestroyWindow(tab);
    }
}

// ---- list view
// -----------------------------------------------------------------------------------

TEST_F(CommonControls, ListViewSelectsWithCtrlAndShiftAndReportsChanges)
{
    HWND list = Child(WC_LISTVIEW, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_EDITLABELS, 0, 0, 300, 200);
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.pszText = const_cast<char*>("Name");
    col.cx = 100;
    EXPECT_EQ(SendMessage(list, LVM_INSERTCOLUMN, 0, LPARAM(&col)), 0);
    col.pszText = const_cast<char*>("Size");
    EXPECT_EQ(SendMessage(list, LVM_INSERTCOLUMN, 1, LPARAM(&col)), 1);
    const char* names[] = {"one", "two", "three", "four", "five"};
    for (int i = 0; i < 5; ++i)
    {
        LVITEMA it{};
        it.mask = LVIF_TEXT | LVIF_PARAM;
        it.iItem = i;
        it.pszText = const_cast<char*>(names[i]);
        // Each row carries 100 plus its index as its own value, so the search for 102 further down
        // has to find row 2.
        it.lParam = 100 + i;
        EXPECT_EQ(SendMessage(list, LVM_INSERTITEM, 0, LPARAM(&it)), i);
        // The same structure now serves the second column. LVM_SETITEMTEXT takes the row from
        // wParam and just the column and text from the structure.
        it.iSubItem = 1;
        it.pszText = const_cast<char*>("1 KB");
        SendMessage(list, LVM_SETITEMTEXT, i, LPARAM(&it));
    }
    auto row = [&](int i)
    {
        RECT r{};
        // The left field tells the control which part of the item is wanted and is overwritten by
        // the answer, so it has to be set again for each request.
        r.left = LVIR_LABEL;
        SendMessage(list, LVM_GETITEMRECT, i, LPARAM(&r));
        return POINT{r.left + 3, (r.top + r.bottom) / 2};
    };
    auto selected = [&]()
    {
        std::vector<int> out;
        // The search begins after the given index, so -1 is needed for row 0 to be considered. It
        // returns -1 when nothing is left, which ends the loop.
        for (int i = int(SendMessage(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); i >= 0;
             i = int(SendMessage(list, LVM_GETNEXTITEM, WPARAM(i), LVNI_SELECTED)))
            out.push_back(i);
        return out;
    };
    // The modifier key is pressed and released around the click through the same injected input,
    // so the control sees it held during the press. A key of 0 means a plain click.
    auto clickWith = [&](int i, UINT key)
    {
        POINT p = row(i);
        if (key)
            MrvInjectKey(key, TRUE);
        Click(list, p.x, p.y);
        if (key)
            MrvInjectKey(key, FALSE);
        Pump();
    };
    // The steps build on each other. A plain click leaves {1}; Ctrl adds row 3 and makes it focus
    // and mark; Shift then replaces the selection with the range from that mark to row 0.
    clickWith(1, 0);
    EXPECT_EQ(selected(), (std::vector<int>{1}));
    clickWith(3, VK_CONTROL);
    EXPECT_EQ(selected(), (std::vector<int>{1, 3}));
    EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 3);
    gNotes.clear();
    clickWith(0, VK_SHIFT); // from the mark (3) to 0
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(SendMessage(list, LVM_GETSELECTEDCOUNT, 0, 0), 4);
    // Looks for the transition, not just the end state: row 0 must be reported as selected now and
    // not selected before.
    bool sawZeroSelected = false;
    for (const Note& n : gNotes)
        if (n.code == LVN_ITEMCHANGED && n.index == 0 && (n.newState & LVIS_SELECTED) &&
            !(n.oldState & LVIS_SELECTED))
            sawZeroSelected = true;
    EXPECT_TRUE(sawZeroSelected);
    Key(VK_DOWN); // a plain arrow selects one
    Pump();
    // The Shift click left the focus on row 0, so one step down selects row 1 and drops the range.
    EXPECT_EQ(selected(), (std::vector<int>{1}));
    EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 1);

    char buffer[32] = {};
    LVITEMA get{};
    get.iSubItem = 1;
    get.pszText = buffer;
    get.cchTextMax = sizeof buffer;
    // The two fours are unrelated: one is the last row, the other the length of "1 KB".
    EXPECT_EQ(SendMessage(list, LVM_GETITEMTEXT, 4, LPARAM(&get)), 4);
    EXPECT_STREQ(buffer, "1 KB");
    LVFINDINFOA find{};
    find.flags = LVFI_PARAM;
    find.lParam = 102;
    EXPECT_EQ(SendMessage(list, LVM_FINDITEM, WPARAM(-1), LPARAM(&find)), 2);

    // A label edit of the focused item; the parent keeps the text.
    gNotes.clear();
    HWND edit = reinterpret_cast<HWND>(SendMessage(list, LVM_EDITLABEL, 1, 0));
    ASSERT_TRUE(edit);
    SetWindowText(edit, "deux");
    Key(VK_RETURN);
    Pump();
    const Note* end = Last(LVN_ENDLABELEDITA);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->text, "deux");
    // The request still points at the same buffer; just the column changes, so the fresh label
    // overwrites the size read before.
    get.iSubItem = 0;
    SendMessage(list, LVM_GETITEMTEXT, 1, LPARAM(&get));
    EXPECT_STREQ(buffer, "deux");

    // A press that moves away begins a drag.
    gNotes.clear();
    POINT p = row(4);
    ClientToScreen(list, &p);
    MrvInjectMouse(WM_MOUSEMOVE, p.x, p.y, 0);
    MrvInjectMouse(WM_LBUTTONDOWN, p.x, p.y, 0);
    MrvInjectMouse(WM_MOUSEMOVE, p.x + 12, p.y, MK_LBUTTON);
    MrvInjectMouse(WM_LBUTTONUP, p.x + 12, p.y, 0);
    Pump();
    const Note* drag = Last(LVN_BEGINDRAG);
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->index, 4);

    // Single selection allows one.
    SetWindowLong(list, GWL_STYLE, GetWindowLong(list, GWL_STYLE) | LVS_SINGLESEL);
    clickWith(0, 0);
    clickWith(2, VK_CONTROL);
    EXPECT_EQ(selected(), (std::vector<int>{2}));
}

// A parent may close a list or a tree when it takes the focus: the press
// that gave the focus ends there, with no click and no selection.
TEST_F(CommonControls, APressEndsWhereTheParentClosesTheControlOnFocus)
{
    for (const char* cls : {WC_LISTVIEW, WC_TREEVIEW})
    {
        SCOPED_TRACE(cls);
        HWND control = Child(cls, 0, 0, 0, 200, 200);
        // Compares the characters, because two equal class names need not share an address.
        if (cls == std::string(WC_TREEVIEW))
            Add(control, "Alpha");
        else
        {
            LVITEMA it{};
            it.mask = LVIF_TEXT;
            it.pszText = const_cast<char*>("Alpha");
            SendMessage(control, LVM_INSERTITEM, 0, LPARAM(&it));
        }
        // The focus must be elsewhere first, or the click would not give it to the control and
        // NM_SETFOCUS would not be sent.
        SetFocus(host);
        gNotes.clear();
        gCloseOnFocus = true;
        Click(control, 8, 8);
        Pump();
        // Put back before the assertions, since a failing ASSERT leaves the test at once.
        gCloseOnFocus = false;
        EXPECT_FALSE(IsWindow(control));
        ASSERT_FALSE(gNotes.empty());
        EXPECT_EQ(gNotes.front().code, UINT(NM_SETFOCUS));
        for (UINT code : {UINT(NM_CLICK), UINT(LVN_ITEMCHANGED), UINT(TVN_SELCHANGEDA)})
            EXPECT_EQ(Last(code), nullptr) << code;
    }
}

// Check boxes: new items start unchecked, a click on a box or the space bar
// toggles it as a state change told to the parent, the box is found by a
// hit test and drawn with a tick when checked.
TEST_F(CommonControls, ListViewCheckBoxesToggleAsStateChanges)
{
    HWND list = Child(WC_LISTVIEW, LVS_LIST | LVS_SHOWSELALWAYS, 0, 0, 200, 120);
    LVITEMA it{};
    it.mask = LVIF_TEXT;
    it.pszText = const_cast<char*>("before");
    SendMessage(list, LVM_INSERTITEM, 0, LPARAM(&it));
    // One item exists before the style and one comes after, because the control has two places
    // where it must give an item its unchecked picture.
    SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    it.iItem = 1;
    it.pszText = const_cast<char*>("after");
    SendMessage(list, LVM_INSERTITEM, 0, LPARAM(&it));
    // Picture 1 is an empty box and picture 2 a ticked one; 0 would mean no box at all.
    auto image = [&](int i)
    { return UINT(SendMessage(list, LVM_GETITEMSTATE, WPARAM(i), LVIS_STATEIMAGEMASK)) >> 12; };
    EXPECT_EQ(image(0), 1u) << "unchecked when the boxes came";
    EXPECT_EQ(image(1), 1u) << "unchecked when inserted";
    RECT label{LVIR_LABEL, 0, 0, 0}, icon{LVIR_ICON, 0, 0, 0};
    SendMessage(list, LVM_GETITEMRECT, 1, LPARAM(&label));
    SendMessage(list, LVM_GETITEMRECT, 1, LPARAM(&icon));
    // The box stands left of the icon area, so the point is taken 8 pixels left of it and halfway
    // down the row. The hit test confirms the spot before it is clicked.
    const POINT box{icon.left - 8, (label.top + label.bottom) / 2};
    LVHITTESTINFO hi{};
    hi.pt = box;
    EXPECT_EQ(SendMessage(list, LVM_HITTEST, 0, LPARAM(&hi)), 1);
    EXPECT_EQ(hi.flags, UINT(LVHT_ONITEMSTATEICON));
    gNotes.clear();
    Click(list, box.x, box.y);
    Pump();
    EXPECT_EQ(image(1), 2u);
    std::vector<Note> changes;
    for (const Note& n : gNotes)
        if (n.code == UINT(LVN_ITEMCHANGED))
            changes.push_back(n);
    // Exactly one change: a click on the box must not also report a new focus or selection for the
    // item.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].index, 1);
    EXPECT_EQ(changes[0].oldState >> 12, 1u);
    EXPECT_EQ(changes[0].newState >> 12, 2u);
    EXPECT_EQ(SendMessage(list, LVM_GETSELECTEDCOUNT, 0, 0), 0) << "a box click selects nothing";
    UpdateWindow(list);
    HBITMAP shot = MrvCaptureWindow(list);
    int ticked = 0, unticked = 0;
    // Scans 9 by 9 pixels around the box's centre and, one row height further up, the same square
    // around item 0's box. The first must show a tick in the text colour, while the second is
    // still unchecked and must show none.
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx)
        {
            ticked += PixelAt(shot, box.x + dx, box.y + dy) == GetSysColor(COLOR_WINDOWTEXT);
            unticked += PixelAt(shot, box.x + dx, box.y + dy - (label.bottom - label.top)) ==
                        GetSysColor(COLOR_WINDOWTEXT);
        }
    DeleteObject(shot);
    EXPECT_GT(ticked, 5);
    EXPECT_EQ(unticked, 0);
    // The space bar toggles the focused item's box.
    LVITEMA focus{};
    // Item 0 gets the focus without being selected, so the space bar has to act on the focus and
    // not on the selection.
    focus.state = focus.stateMask = LVIS_FOCUSED;
    SendMessage(list, LVM_SETITEMSTATE, 0, LPARAM(&focus));
    SetFocus(list);
    Key(VK_SPACE);
    Pump();
    EXPECT_EQ(image(0), 2u);
    DestroyWindow(list);
}

TEST_F(CommonControls, ListViewModesPlaceItems)
{
    struct Case
    {
        // Report and list mode stack items downward, while both icon modes place them side by
        // side. The flag picks which pair of edges has to touch.
        DWORD mode;
        bool secondBelowFirst;
    } cases[] = {{LVS_REPORT, true}, {LVS_LIST, true}, {LVS_SMALLICON, false}, {LVS_ICON, false}};
    for (const Case& c : cases)
    {
        HWND list = Child(WC_LISTVIEW, c.mode, 0, 0, 300, 200);
        LVCOLUMNA col{LVCF_WIDTH, 0, 120, nullptr, 0, 0};
        SendMessage(list, LVM_INSERTCOLUMN, 0, LPARAM(&col));
        for (int i = 0; i < 30; ++i)
        {
            LVITEMA it{};
            it.mask = LVIF_TEXT;
            it.iItem = i;
            it.pszText = const_cast<char*>("item");
            SendMessage(list, LVM_INSERTITEM, 0, LPARAM(&it));
        }
        RECT r0{LVIR_BOUNDS, 0, 0, 0}, r1{LVIR_BOUNDS, 0, 0, 0};
        SendMessage(list, LVM_GETITEMRECT, 0, LPARAM(&r0));
        SendMessage(list, LVM_GETITEMRECT, 1, LPARAM(&r1));
        if (c.secondBelowFirst)
        {
            EXPECT_EQ(r1.top, r0.bottom) << c.mode;
            EXPECT_EQ(r1.left, r0.left) << c.mode;
        }
        else
        {
            EXPECT_EQ(r1.left, r0.right) << c.mode;
            EXPECT_EQ(r1.top, r0.top) << c.mode;
        }
        // Every item is found again by a hit test at its centre.
        for (int i = 0; i < 3; ++i)
        {
            RECT r{LVIR_LABEL, 0, 0, 0};
            SendMessage(list, LVM_GETITEMRECT, i, LPARAM(&r));
            LVHITTESTINFO hi{};
            // A round trip: the point is worked out from the item's own rectangle, so drawing
            // position and hit testing must agree in each mode.
            hi.pt = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            EXPECT_EQ(SendMessage(list, LVM_HITTEST, 0, LPARAM(&hi)), i) << c.mode;
        }
        DestroyWindow(list);
    }
}

TEST_F(CommonControls, IconCellsTakeTheirSpacingAndTheParentMayDrawTheItems)
{
    HWND list = Child(WC_LISTVIEW, LVS_ICON, 0, 0, 400, 300);
    for (int i = 0; i < 3; ++i)
    {
        LVITEMA it{};
        it.mask = LVIF_TEXT;
        it.iItem = i;
        it.pszText = const_cast<char*>("item");
        SendMessage(list, LVM_INSERTITEM, 0, LPARAM(&it));
    }
    // The low word is the cell's width and the high word its height. Both are checked against the
    // item's bounds, and the next cell must begin where the first ends.
    SendMessage(list, LVM_SETICONSPACING, 0, MAKELPARAM(120, 140));
    RECT r0{LVIR_BOUNDS, 0, 0, 0}, r1{LVIR_BOUNDS, 0, 0, 0};
    SendMessage(list, LVM_GETITEMRECT, 0, LPARAM(&r0));
    SendMessage(list, LVM_GETITEMRECT, 1, LPARAM(&r1));
    EXPECT_EQ(r0.right - r0.left, 120);
    EXPECT_EQ(r0.bottom - r0.top, 140);
    EXPECT_EQ(r1.left, r0.right);

    // Asked before painting and, when the parent wants it, before each item.
    for (bool myself : {false, true})
    {
        gDrawItemsMyself = myself;
        gDrawStages.clear();
        InvalidateRect(list, nullptr, TRUE);
        UpdateWindow(list);
        // The expected record holds one entry when the parent wants nothing more, and four when it
        // asks for items: the prepaint stage followed by items 0 to 2. An extra repaint would show
        // up as a surplus entry.
        std::vector<std::pair<DWORD, int>> expected{{CDDS_PREPAINT, 0}};
        if (myself)
            for (int i = 0; i < 3; ++i)
                expected.emplace_back(CDDS_ITEMPREPAINT, i);
        EXPECT_EQ(gDrawStages, expected) << myself;
    }
    gDrawItemsMyself = false;

    // The edit of a label exists while the host hears that it begins.
    SetWindowLongPtrA(list, GWL_STYLE, GetWindowLongPtrA(list, GWL_STYLE) | LVS_EDITLABELS);
    gBeginText = "the whole label";
    HWND edit = HWND(SendMessage(list, LVM_EDITLABELA, 1, 0));
    ASSERT_NE(edit, nullptr);
    // The handle Host obtained during the notification must be the very window the message
    // returns, not one made again afterwards.
    EXPECT_EQ(gEditAtBegin, edit);
    char typed[64] = {};
    GetWindowTextA(edit, typed, sizeof typed);
    EXPECT_STREQ(typed, "the whole label");
    gBeginText.clear();
    // Escape ends the edit before the list goes, sent straight to the edit so that it does not
    // depend on the focus.
    SendMessage(edit, WM_KEYDOWN, VK_ESCAPE, 0);
    DestroyWindow(list);
}

TEST_F(CommonControls, OwnerDrawnIconsAreDrawnByTheParentInTheirBounds)
{
    HWND list = Child(WC_LISTVIEW, LVS_ICON | LVS_OWNERDRAWFIXED, 0, 0, 400, 300, 9);
    for (int i = 0; i < 2; ++i)
    {
        LVITEMA it{};
        it.mask = LVIF_TEXT | LVIF_PARAM;
        it.iItem = i;
        it.lParam = 100 + i;
        it.pszText = const_cast<char*>("item");
        SendMessage(list, LVM_INSERTITEM, 0, LPARAM(&it));
    }
    SendMessage(list, LVM_SETICONSPACING, 0, MAKELPARAM(80, 90));
    // Item 1 is moved out of the grid to 150,40. With cells of 80 by 90 its centre is 40 and 45
    // further on, at 190,85, where the blue fill is looked for.
    POINT at{150, 40};
    SendMessage(list, LVM_SETITEMPOSITION, 1, MAKELPARAM(at.x, at.y));
    LVITEMA selected{};
    selected.stateMask = LVIS_SELECTED;
    selected.state = LVIS_SELECTED;
    SendMessage(list, LVM_SETITEMSTATE, 1, LPARAM(&selected));
    // The records are cleared after spacing, position and selection are set, so that paints caused
    // by those steps do not count.
    gOwnerDrawn.clear();
    gDrawStages.clear();
    InvalidateRect(list, nullptr, TRUE);
    // Reading the pixel forces the paint, so this line also fills the records examined next. It
    // has to come before them.
    ASSERT_EQ(Pixel(list, at.x + 40, at.y + 45), RGB(0, 0, 255)) << "the parent's drawing";
    ASSERT_EQ(gOwnerDrawn.size(), 2u);
    for (int i = 0; i < 2; ++i)
    {
        const DRAWITEMSTRUCT& drawn = gOwnerDrawn[size_t(i)];
        RECT bounds{LVIR_BOUNDS, 0, 0, 0};
        SendMessage(list, LVM_GETITEMRECT, WPARAM(i), LPARAM(&bounds));
        EXPECT_EQ(drawn.CtlType, UINT(ODT_LISTVIEW));
        EXPECT_EQ(drawn.CtlID, 9u);
        EXPECT_EQ(drawn.itemID, UINT(i));
        EXPECT_EQ(drawn.hwndItem, list);
        EXPECT_EQ(drawn.itemData, ULONG_PTR(100 + i));
        EXPECT_EQ(drawn.rcItem.left, bounds.left);
        EXPECT_EQ(drawn.rcItem.top, bounds.top);
        EXPECT_EQ(drawn.rcItem.right, bounds.right);
        // Only item 1 was selected, and the parent must learn that from the item state, since it
        // draws the highlight itself.
        EXPECT_EQ((drawn.itemState & ODS_SELECTED) != 0, i == 1);
    }
    // The custom drawing of items is not asked for beside it.
    for (const auto& stage : gDrawStages)
        EXPECT_NE(stage.first, DWORD(CDDS_ITEMPREPAINT));
    DestroyWindow(list);
}

// ---- tool tips
// -----------------------------------------------------------------------------------

TEST_F(CommonControls, ToolTipShowsCallbackTextAfterHovering)
{
    HWND tip = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP, 0, 0, 0, 0, host, nullptr,
                              nullptr, nullptr);
    ASSERT_TRUE(tip);
    // From here Host relays its mouse moves to the tip. Without the handle in the user data the
    // control would not hear of the pointer through Host.
    SetWindowLongPtr(host, GWLP_USERDATA, LONG_PTR(tip));
    // Long enough that "nothing at once" holds on a busy machine.
    constexpr int kInitialDelayMs = 1000;
    SendMessage(tip, TTM_SETDELAYTIME, TTDT_INITIAL, kInitialDelayMs);
    SendMessage(tip, TTM_SETDELAYTIME, TTDT_RESHOW, 10);

    // Records of the first layout sized for 32-bit callers are accepted and
    // never get a value written past their end; unknown sizes are refused.
    TOOLINFOA ti{};
    ti.cbSize = TTTOOLINFO_V1_SIZE32;
    ti.hwnd = host;
    ti.uId = 5;
    ti.rect = RECT{10, 10, 60, 40};
    // This value in place of a text makes the control ask for one with TTN_GETDISPINFOA when the
    // tip is due; Host then supplies gTipText.
    ti.lpszText = LPSTR_TEXTCALLBACK;
    // The structure declares the shorter first layout, so this field lies beyond its stated end
    // and must not be read.
    ti.lParam = 0x1234;
    EXPECT_TRUE(SendMessage(tip, TTM_ADDTOOL, 0, LPARAM(&ti)));
    TOOLINFOA bad = ti;
    // The size matches no known layout, so the tool is refused, and the count below stays at 2.
    bad.cbSize = 30;
    bad.uId = 6;
    EXPECT_FALSE(SendMessage(tip, TTM_ADDTOOL, 0, LPARAM(&bad)));
    TOOLINFOA plain = TextTool(host, 7, RECT{100, 10, 150, 40}, "plain text");
    plain.lParam = 99;
    EXPECT_TRUE(SendMessage(tip, TTM_ADDTOOL, 0, LPARAM(&plain)));
    EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
    TOOLINFOA back{};
    back.cbSize = TTTOOLINFO_V1_SIZE32;
    back.hwnd = host;
    back.uId = 7;
    // A marker value: if the control wrote more than the stated size it would replace 555 with the
    // tool's 99. The same request with the full size then does return 99.
    back.lParam = 555;
    ASSERT_TRUE(SendMessage(tip, TTM_GETTOOLINFO, 0, LPARAM(&back)));
    EXPECT_EQ(back.lParam, 555); // the first layout has no lParam
    back.cbSize = sizeof back;
    ASSERT_TRUE(SendMessage(tip, TTM_GETTOOLINFO, 0, LPARAM(&back)));
    EXPECT_EQ(back.lParam, 99);

    // Hover over the callback tool: nothing at once, the tip after the delay.
    gNotes.clear();
    // The point 30,20 lies inside the callback tool's rectangle, which spans 10 to 60 across and
    // 10 to 40 down.
    POINT p{30, 20};
    ClientToScreen(host, &p);
    MrvInjectMouse(WM_MOUSEMOVE, p.x, p.y, 0);
    Pump();
    EXPECT_FALSE(IsWindowVisible(tip));
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }));
    ASSERT_FALSE(gNotes.empty());
    EXPECT_EQ(gNotes[0].code, TTN_GETDISPINFOA);
    EXPECT_EQ(gNotes[0].index, 5);
    char text[80] = {};
    GetWindowText(tip, text, sizeof text);
    EXPECT_STREQ(text, "callback tip");
    RECT tr;
    GetWindowRect(tip, &tr);
    EXPECT_GT(tr.top, p.y); // below the cursor
    // Painted in the tip colours.
    HDC screen = GetDC(nullptr);
    UpdateWindow(tip);
    // The tip has an edge one pixel wide in the text colour, seen at its corner; just inside it
    // the background colour begins.
    EXPECT_EQ(GetPixel(screen, tr.left + 2, tr.top + 1), GetSysColor(COLOR_INFOBK));
    EXPECT_EQ(GetPixel(screen, tr.left, tr.top), GetSysColor(COLOR_INFOTEXT));
    ReleaseDC(nullptr, screen);

    // Moving to the other tool pops and shows its own text.
    POINT q{120, 20};
    ClientToScreen(host, &q);
    MrvInjectMouse(WM_MOUSEMOVE, q.x, q.y, 0);
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            // Visibility alone is not enough to wait for, because the tip may still be up with the
            // first tool's text. Both conditions have to hold at once.
            GetWindowText(tip, text, sizeof text);
            return IsWindowVisible(tip) && std::string(text) == "plain text";
        }));
    EXPECT_STREQ(text, "plain text");
    // Off every tool: gone.
    POINT off{300, 200};
    ClientToScreen(host, &off);
    MrvInjectMouse(WM_MOUSEMOVE, off.x, off.y, 0);
    Pump();
    EXPECT_FALSE(IsWindowVisible(tip));
    // The user data is cleared before the tip is destroyed, so Host cannot relay a late mouse move
    // to a window that no longer exists.
    SetWindowLongPtr(host, GWLP_USERDATA, 0);
    DestroyWindow(tip);
}

// A click where a shown tip lies goes to the window under the tip: the
// next button of a bar is pressed, not lost on the tip of the one before.
TEST_F(CommonControls, AShownTipLetsTheClickThroughToTheWindowUnderIt)
{
    HWND tip = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP, 0, 0, 0, 0, host, nullptr,
                              nullptr, nullptr);
    ASSERT_TRUE(tip);
    HWND button = Child(WC_BUTTON, BS_PUSHBUTTON, 10, 10, 80, 30, 31);
    ASSERT_TRUE(button);
    POINT on{40, 20};
    ClientToScreen(host, &on);
    // The tip is laid by hand over the point, from 20 pixels left and 8 above it, so the test
    // needs no hover delay. It is shown without activation, as a real tip would be.
    SetWindowPos(tip, HWND_TOPMOST, on.x - 20, on.y - 8, 120, 20, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ASSERT_TRUE(IsWindowVisible(tip));
    // The lookup must pass through the visible tip and find the button below. The click that
    // follows depends on the same lookup.
    EXPECT_EQ(WindowFromPoint(on), button);
    gCommands.clear();
    Click(host, 40, 20);
    EXPECT_TRUE(PumpUntil([] { return gCommands == std::vector<int>{31}; }));
    DestroyWindow(tip);
    DestroyWindow(button);
}

TEST_F(CommonControls, AToolOverAControlOfItsWindowStaysWhileTheCursorRestsOnTheControl)
{
    // The items of a list box as tools of the list's parent, as a dialog
    // gives them: the cursor is over the list, the tool is the parent's.
    HWND tip = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP, 0, 0, 0, 0, host, nullptr,
                              nullptr, nullptr);
    ASSERT_TRUE(tip);
    HWND list = Child(WC_LISTBOX, 0, 10, 10, 80, 60);
    ASSERT_TRUE(list);
    // Longer than the check of whether the cursor has left.
    SendMessage(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 400);
    // The rectangle is given in the host's coordinates and covers the top 20 pixels of the list,
    // which sits at 10,10. The tool thus belongs to the host although the list lies over it.
    TOOLINFOA ti = TextTool(host, 9, RECT{10, 10, 90, 30}, "an item");
    ASSERT_TRUE(SendMessage(tip, TTM_ADDTOOL, 0, LPARAM(&ti)));
    POINT p{40, 20};
    ClientToScreen(host, &p);
    MrvInjectMouse(WM_MOUSEMOVE, p.x, p.y, 0);
    Pump();
    // The real mouse move goes to the list, so Host never sees it. The test therefore builds the
    // message as the parent would, with 40,20 in the host's coordinates and the matching screen
    // point.
    MSG relay{host, WM_MOUSEMOVE, 0, MAKELPARAM(40, 20), 0, p};
    SendMessage(tip, TTM_RELAYEVENT, 0, LPARAM(&relay));
    // During the 400 ms the control checks whether the cursor has left. It must count a child of
    // the tool's window as still inside, or the tip would be cancelled before it shows.
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }));
    char text[80] = {};
    GetWindowText(tip, text, sizeof text);
    EXPECT_STREQ(text, "an item");
    DestroyWindow(tip);
}

// ---- tool bar
// ------------------------------------------------------------------------------------

TEST_F(CommonControls, ToolBarLaysOutClicksChecksAndWraps)
{
    HWND bar =
        Child(TOOLBARCLASSNAME, TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER, 0, 0, 400, 30);
    HIMAGELIST il = ImageList_LoadImage(GetModuleHandle(nullptr), MAKEINTRESOURCE(IDB_STRIP), 4, 1,
                                        RGB(255, 0, 255), IMAGE_BITMAP, 0);
    SendMessage(bar, TB_SETIMAGELIST, 0, LPARAM(il));
    SendMessage(bar, TB_SETBUTTONSIZE, 0, MAKELPARAM(24, 22));
    // Each row gives picture, command id, state and style. The picture field of the separator
    // holds its width instead, and its id of 0 keeps it out of the commands.
    TBBUTTON buttons[] = {
        {0, 101, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, -1},
        {6, 0, 0, TBSTYLE_SEP, {}, 0, -1},
        {1, 102, TBSTATE_ENABLED, TBSTYLE_CHECK, {}, 0, -1},
        {0, 103, 0, TBSTYLE_BUTTON, {}, 0, -1}, // disabled
        {1, 104, TBSTATE_ENABLED, TBSTYLE_CHECKGROUP, {}, 0, -1},
        {0, 105, TBSTATE_ENABLED | TBSTATE_CHECKED, TBSTYLE_CHECKGROUP, {}, 0, -1},
    };
    ASSERT_TRUE(SendMessage(bar, TB_ADDBUTTONS, 6, LPARAM(buttons)));
    EXPECT_EQ(SendMessage(bar, TB_BUTTONCOUNT, 0, 0), 6);
    auto rect = [&](int i)
    {
        RECT r{};
        SendMessage(bar, TB_GETITEMRECT, i, LPARAM(&r));
        return r;
    };
    EXPECT_EQ(rect(0).left, 0);
    EXPECT_EQ(rect(0).right, 24);
    EXPECT_EQ(rect(1).right - rect(1).left, 6); // a separator is as wide as its iBitmap
    // One button of 24 and the separator of 6 put the next button at 30.
    EXPECT_EQ(rect(2).left, 30);
    EXPECT_EQ(SendMessage(bar, TB_COMMANDTOINDEX, 104, 0), 4);

    auto click = [&](int i)
    {
        RECT r = rect(i);
        Click(bar, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Pump();
    };
    click(0);
    click(3); // disabled: nothing
    click(2);
    click(4);
    // Three entries for four clicks: the disabled button 103 must send nothing.
    EXPECT_EQ(gCommands, (std::vector<int>{101, 102, 104}));
    EXPECT_TRUE(SendMessage(bar, TB_ISBUTTONCHECKED, 102, 0));
    EXPECT_TRUE(SendMessage(bar, TB_ISBUTTONCHECKED, 104, 0));
    EXPECT_FALSE(SendMessage(bar, TB_ISBUTTONCHECKED, 105, 0)); // its group lost the check
    click(2);
    EXPECT_FALSE(SendMessage(bar, TB_ISBUTTONCHECKED, 102, 0));

    // The images are drawn through their mask on the button face; a disabled
    // button's image is embossed, not in its colours.
    RECT r0 = rect(0);
    // The 4-pixel picture is centred in the button: across, (0 + 24 - 4) / 2 gives 10. Its pixel
    // 1,1 is red and its corner is masked, so the corner must show the bar's face.
    int ix = (r0.left + r0.right - 4) / 2, iy = (r0.top + r0.bottom - 4) / 2;
    EXPECT_EQ(Pixel(bar, ix + 1, iy + 1), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(bar, ix, iy), GetSysColor(COLOR_BTNFACE));
    RECT r3 = rect(3);
    int dx = (r3.left + r3.right - 4) / 2, dy = (r3.top + r3.bottom - 4) / 2;
    // Button 103 uses the same picture as button 101, so an enabled drawing would be red at this
    // very point.
    EXPECT_NE(Pixel(bar, dx + 1, dy + 1), RGB(255, 0, 0));

    // The tool tips ask the bar's parent for the button's text.
    HWND tips = reinterpret_cast<HWND>(SendMessage(bar, TB_GETTOOLTIPS, 0, 0));
    ASSERT_TRUE(tips);
    // Six entries less the separator: a gap has no tip.
    EXPECT_EQ(SendMessage(tips, TTM_GETTOOLCOUNT, 0, 0), 5);
    SendMessage(tips, TTM_SETDELAYTIME, TTDT_INITIAL, 10);
    gNotes.clear();
    POINT p{(r0.left + r0.right) / 2, 5};
    ClientToScreen(bar, &p);
    MrvInjectMouse(WM_MOUSEMOVE, p.x, p.y, 0);
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(tips) != FALSE; }));
    ASSERT_FALSE(gNotes.empty());
    EXPECT_EQ(gNotes[0].code, TTN_GETDISPINFOA);
    EXPECT_EQ(gNotes[0].index, 101);

    // A wrappable bar wraps where its width ends.
    SetWindowLong(bar, GWL_STYLE, GetWindowLong(bar, GWL_STYLE) | TBSTYLE_WRAPABLE);
    // At a width of 60 the first button, the separator and the second button take 24 + 6 + 24 =
    // 54. Another 24 would reach 78, so button 103 starts a new row, and the wrap state is set on
    // the last one that fitted, at index 2.
    SetWindowPos(bar, nullptr, 0, 0, 60, 100, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    EXPECT_GT(SendMessage(bar, TB_GETROWS, 0, 0), 1);
    EXPECT_EQ(rect(2).top, rect(0).top);
    EXPECT_GT(rect(3).top, rect(0).top);
    TBBUTTON got{};
    SendMessage(bar, TB_GETBUTTON, 2, LPARAM(&got));
    EXPECT_TRUE(got.fsState & TBSTATE_WRAP);

    // Commands of a control placed on the bar go on to the bar's parent.
    HWND combo = CreateWindowExA(0, "ComboBox", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 40, 80, bar,
                                 HMENU(UINT_PTR(106)), nullptr, nullptr);
    SendMessage(combo, CB_ADDSTRING, 0, LPARAM("x"));
    gCommands.clear();
    // The typed letter selects the matching entry, and the combo box tells its parent, which is
    // the bar. Just one command must reach the host, carrying the combo box's own id.
    SendMessage(combo, WM_CHAR, 'x', 0);
    EXPECT_EQ(gCommands, (std::vector<int>{106}));
    DestroyWindow(bar);
    ImageList_Destroy(il);
}
} // namespace

// ---- track bar ---------------------------------------------------------------------------------

TEST_F(CommonControls, TrackBarMovesByKeysAndMouseAndReportsEachStep)
{
    HWND bar = Child(TRACKBAR_CLASS, WS_TABSTOP | TBS_AUTOTICKS, 10, 10, 220, 32);
    SendMessage(bar, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
    SendMessage(bar, TBM_SETTICFREQ, 10, 0);
    SendMessage(bar, TBM_SETPOS, TRUE, 250); // clamped
    EXPECT_EQ(SendMessage(bar, TBM_GETPOS, 0, 0), 100);
    SendMessage(bar, TBM_SETPOS, TRUE, 50);
    // The range of 100 with a tick every 10 has ten gaps, and so eleven ticks counting both ends.
    EXPECT_EQ(SendMessage(bar, TBM_GETNUMTICS, 0, 0), 11); // nine inside and both ends
    EXPECT_EQ(SendMessage(bar, TBM_GETPAGESIZE, 0, 0), 20);
    SetFocus(bar);

    // Each key: its position and code, then the end of the track on release.
    const struct
    {
        UINT vk;
        int code, pos;
    } keys[] = {
        {VK_RIGHT, TB_LINEDOWN, 51}, {VK_LEFT, TB_LINEUP, 50},  {VK_UP, TB_LINEUP, 49},
        {VK_NEXT, TB_PAGEDOWN, 69},  {VK_PRIOR, TB_PAGEUP, 49}, {VK_END, TB_BOTTOM, 100},
        {VK_DOWN, TB_LINEDOWN, 100}, {VK_HOME, TB_TOP, 0},      {VK_PRIOR, TB_PAGEUP, 0},
    };
    for (const auto& k : keys)
    {
        gScrolls.clear();
        Key(k.vk);
        Pump();
        // One report for the press and one for the release. Asserting the count first keeps the
        // two accesses below within the vector.
        ASSERT_EQ(gScrolls.size(), 2u) << k.vk;
        EXPECT_EQ(gScrolls[0], std::make_pair(k.code, k.pos)) << k.vk;
        EXPECT_EQ(gScrolls[1], std::make_pair(int(TB_ENDTRACK), k.pos)) << k.vk;
    }

    // The thumb dragged by the mouse tracks it and lands where released.
    SendMessage(bar, TBM_SETPOS, TRUE, 20);
    RECT thumb, channel;
    SendMessage(bar, TBM_GETTHUMBRECT, 0, LPARAM(&thumb));
    SendMessage(bar, TBM_GETCHANNELRECT, 0, LPARAM(&channel));
    EXPECT_LT(channel.left, thumb.left);
    POINT grab{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
    // Three quarters along the channel stands for position 75 of 100. The halfway stop between the
    // grab at 20 and the drop at 75 is 47.5, which the bar reports as 47.
    POINT drop{channel.left + (channel.right - 1 - channel.left) * 3 / 4, grab.y};
    ClientToScreen(bar, &grab);
    ClientToScreen(bar, &drop);
    gScrolls.clear();
    MrvInjectMouse(WM_MOUSEMOVE, grab.x, grab.y, 0);
    MrvInjectMouse(WM_LBUTTONDOWN, grab.x, grab.y, 0);
    MrvInjectMouse(WM_MOUSEMOVE, (grab.x + drop.x) / 2, grab.y, 0);
    MrvInjectMouse(WM_MOUSEMOVE, drop.x, drop.y, 0);
    MrvInjectMouse(WM_LBUTTONUP, drop.x, drop.y, 0);
    Pump();
    // Two moves give two tracking reports, and the release gives the final position followed by
    // the end of the track. Host also checks that the position packed into the thumb messages
    // agrees with the control.
    const std::vector<std::pair<int, int>> drag = {
        {TB_THUMBTRACK, 47}, {TB_THUMBTRACK, 75}, {TB_THUMBPOSITION, 75}, {TB_ENDTRACK, 75}};
    EXPECT_EQ(gScrolls, drag);

    // A click beside the thumb pages toward it.
    gScrolls.clear();
    // Asked for again, because the drag has moved the thumb. Ten pixels left of it pages down from
    // 75 by 20, to 55.
    SendMessage(bar, TBM_GETTHUMBRECT, 0, LPARAM(&thumb));
    Click(bar, thumb.left - 10, (thumb.top + thumb.bottom) / 2);
    Pump();
    const std::vector<std::pair<int, int>> page = {{TB_PAGEUP, 55}, {TB_ENDTRACK, 55}};
    EXPECT_EQ(gScrolls, page);

    // Painted: the thumb's raised face where the position puts it, ticks below.
    SendMessage(bar, TBM_GETTHUMBRECT, 0, LPARAM(&thumb));
    EXPECT_EQ(Pixel(bar, thumb.left + 1, (thumb.top + thumb.bottom) / 2),
              GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(Pixel(bar, (thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2),
              GetSysColor(COLOR_BTNFACE));
    int tick = int(SendMessage(bar, TBM_GETTICPOS, 0, 0)); // the tick at 10
    EXPECT_EQ(Pixel(bar, tick, thumb.bottom + 2), GetSysColor(COLOR_BTNTEXT));
    // The neighbouring pixel must be plain face colour, so the tick is one pixel wide.
    EXPECT_EQ(Pixel(bar, tick + 1, thumb.bottom + 2), GetSysColor(COLOR_BTNFACE));
}

// ---- status bar --------------------------------------------------------------------------------

TEST_F(CommonControls, StatusBarLaysOutPartsAlongTheParentsBottomAndDrawsTheirTexts)
{
    // Created with no size at all: the bar works out its own place from its parent's client area.
    HWND bar = Child(STATUSCLASSNAME, SBARS_SIZEGRIP, 0, 0, 0, 0);
    RECT host_, r;
    GetClientRect(host, &host_);
    GetWindowRect(bar, &r);
    // The window rectangle is in screen coordinates. Mapping it as two points brings both corners
    // into the host's client area, where they can be compared.
    MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, host_.right);
    EXPECT_EQ(r.bottom, host_.bottom);
    const int height = r.bottom - r.top;
    EXPECT_GT(height, 12);

    // The numbers are right edges, not widths, and -1 stretches the last part to the end of the
    // bar, at 400 here.
    int rights[] = {120, 200, -1};
    ASSERT_TRUE(SendMessage(bar, SB_SETPARTS, 3, LPARAM(rights)));
    SendMessage(bar, SB_SETTEXT, 0, LPARAM("Ready"));
    // The low byte names the part and the higher bits say how to draw it. The leading tab centres
    // the text and still counts as a character, hence the length of 4 for three letters.
    SendMessage(bar, SB_SETTEXT, 1 | SBT_POPOUT, LPARAM("\tmid"));
    SendMessage(bar, SB_SETTEXT, 2 | SBT_OWNERDRAW, LPARAM(0x1234)); // a value, not text
    char text[32] = "";
    // The answer packs the length into the low word and the drawing kind into the high word: 5 for
    // "Ready" and 0 for the usual sunken box.
    EXPECT_EQ(SendMessage(bar, SB_GETTEXT, 0, LPARAM(text)), MAKELONG(5, 0));
    EXPECT_STREQ(text, "Ready");
    EXPECT_EQ(SendMessage(bar, SB_GETTEXTLENGTH, 1, 0), MAKELONG(4, SBT_POPOUT));
    EXPECT_EQ(SendMessage(bar, SB_GETTEXT, 2, 0), 0x1234);
    int back[4] = {};
    // There is room for four edges but the bar has three parts; the count returned is that of the
    // parts.
    EXPECT_EQ(SendMessage(bar, SB_GETPARTS, 4, LPARAM(back)), 3);
    EXPECT_EQ(back[1], 200);

    // Parts: each up to its right edge, the next after the spacing.
    int borders[3];
    // The second value is the gap above the parts and the third the gap between them. The layout
    // is checked against these answers, not against fixed numbers.
    SendMessage(bar, SB_GETBORDERS, 0, LPARAM(borders));
    const struct
    {
        int part, left, right;
    } parts[] = {{0, 0, 120}, {1, 120 + borders[2], 200}, {2, 200 + borders[2], 400}};
    for (const auto& p : parts)
    {
        RECT pr;
        ASSERT_TRUE(SendMessage(bar, SB_GETRECT, p.part, LPARAM(&pr)));
        EXPECT_EQ(pr.left, p.left) << p.part;
        EXPECT_EQ(pr.right, p.right) << p.part;
        EXPECT_EQ(pr.top, borders[1]) << p.part;
        EXPECT_EQ(pr.bottom, height) << p.part;
    }

    // Painted: a sunken box (shadow above), a raised one (highlight above),
    // and some text inside the first box.
    RECT p0, p1;
    SendMessage(bar, SB_GETRECT, 0, LPARAM(&p0));
    SendMessage(bar, SB_GETRECT, 1, LPARAM(&p1));
    EXPECT_EQ(Pixel(bar, p0.left + 40, p0.top), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(Pixel(bar, p1.left + 10, p1.top), GetSysColor(COLOR_BTNHIGHLIGHT));
    int dark = 0;
    for (int x = p0.left + 2; x < p0.left + 40; ++x)
        for (int y = p0.top + 2; y < p0.bottom - 2; ++y)
            dark += Pixel(bar, x, y) == GetSysColor(COLOR_BTNTEXT);
    EXPECT_GT(dark, 10);

    // The parent passes its WM_SIZE on: the bar follows the new bottom.
    SetWindowPos(host, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    // Host does not forward its own WM_SIZE to children, so the test does it. The bar ignores the
    // zero size and measures its parent again.
    SendMessage(bar, WM_SIZE, 0, 0);
    GetClientRect(host, &host_);
    GetWindowRect(bar, &r);
    MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.bottom, host_.bottom);
    EXPECT_EQ(r.right, host_.right);

    // Simple mode shows its own text over the whole bar.
    SendMessage(bar, SB_SIMPLE, TRUE, 0);
    SendMessage(bar, SB_SETTEXT, SB_SIMPLEID, LPARAM("Saving..."));
    EXPECT_TRUE(SendMessage(bar, SB_ISSIMPLE, 0, 0));
    RECT whole;
    // In simple mode part 0 stands for the whole bar, so its right edge is the host's new width of
    // 300 and not the 120 set earlier.
    SendMessage(bar, SB_GETRECT, 0, LPARAM(&whole));
    EXPECT_EQ(whole.right, host_.right);
}

TEST_F(CommonControls, ToolBarMovesAButtonToANewPlace)
{
    HWND bar = Child(TOOLBARCLASSNAME, TBSTYLE_FLAT | CCS_NODIVIDER, 0, 0, 400, 30);
    SendMessage(bar, TB_SETBUTTONSIZE, 0, MAKELPARAM(24, 22));
    TBBUTTON buttons[] = {
        {-2, 101, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, -1},
        {-2, 102, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, -1},
        {6, 0, 0, TBSTYLE_SEP, {}, 0, -1},
        {-2, 103, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, -1},
    };
    ASSERT_TRUE(SendMessage(bar, TB_ADDBUTTONS, 4, LPARAM(buttons)));
    // Reads the order back from the bar. The separator shows up as 0, which lets its position be
    // checked along with the buttons.
    auto ids = [&]()
    {
        std::vector<int> out;
        for (int i = 0; i < SendMessage(bar, TB_BUTTONCOUNT, 0, 0); ++i)
        {
            TBBUTTON b{};
            SendMessage(bar, TB_GETBUTTON, i, LPARAM(&b));
            out.push_back(b.idCommand);
        }
        return out;
    };
    // The moves build on each other, starting from 101, 102, 0, 103. The target is the index after
    // the button has been taken out: moving 0 to 3 puts 101 last. A move onto itself succeeds,
    // while 4 and -1 lie outside the four buttons and must leave the order alone.
    const struct
    {
        int from, to;
        BOOL done;
        std::vector<int> after;
    } cases[] = {
        {0, 3, TRUE, {102, 0, 103, 101}},  {3, 0, TRUE, {101, 102, 0, 103}},
        {1, 2, TRUE, {101, 0, 102, 103}},  {2, 2, TRUE, {101, 0, 102, 103}},
        {4, 0, FALSE, {101, 0, 102, 103}}, {0, -1, FALSE, {101, 0, 102, 103}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(SendMessage(bar, TB_MOVEBUTTON, c.from, c.to), c.done) << c.from << c.to;
        EXPECT_EQ(ids(), c.after) << c.from << " to " << c.to;
    }
    // The layout follows: the separator, now second, starts at 24.
    RECT r{};
    SendMessage(bar, TB_GETITEMRECT, 1, LPARAM(&r));
    EXPECT_EQ(r.left, 24);
    EXPECT_EQ(r.right - r.left, 6);
}

TEST_F(CommonControls, TheDragImageIsACopyThatFollowsThePointerUntilTheDragEnds)
{
    HIMAGELIST il = ImageList_Create(16, 15, ILC_COLOR24 | ILC_MASK, 2, 0);
    ASSERT_NE(il, nullptr);
    // At 32 pixels wide the bitmap gives two pictures of 16, so index 1 is the last valid one.
    HBITMAP bitmap = CreateBitmap(32, 15, 1, 32, nullptr);
    ASSERT_GE(ImageList_Add(il, bitmap, nullptr), 0);
    DeleteObject(bitmap);
    ASSERT_EQ(ImageList_GetImageCount(il), 2);

    // The failed start with index 2 must leave no half-made drag behind, which the next two calls
    // confirm.
    EXPECT_FALSE(ImageList_BeginDrag(il, 2, 0, 0));
    EXPECT_FALSE(ImageList_DragEnter(host, 1, 1));
    EXPECT_EQ(ImageList_GetDragImage(nullptr, nullptr), nullptr);

    // The drag begins with its hot spot 3 across and 4 down in the picture; the same pair is read
    // back below.
    ASSERT_TRUE(ImageList_BeginDrag(il, 1, 3, 4));
    // The drag keeps its own copy: the source list may go.
    ImageList_Destroy(il);
    POINT at{}, hot{};
    HIMAGELIST drag = ImageList_GetDragImage(&at, &hot);
    ASSERT_NE(drag, nullptr);
    // The drag list holds the dragged picture alone, not the whole source list. The test does not
    // destroy it, because it belongs to the drag.
    EXPECT_EQ(ImageList_GetImageCount(drag), 1);
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(drag, &cx, &cy));
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 15);
    EXPECT_EQ(hot.x, 3);
    EXPECT_EQ(hot.y, 4);

    ASSERT_TRUE(ImageList_DragEnter(host, 10, 20));
    POINT expected{10, 20};
    // Positions go in relative to the host but are read back in screen coordinates. The host has
    // no border, so its client origin is also its window origin and ClientToScreen gives the right
    // value.
    ClientToScreen(host, &expected);
    ImageList_GetDragImage(&at, nullptr);
    EXPECT_EQ(at.x, expected.x);
    EXPECT_EQ(at.y, expected.y);
    ASSERT_TRUE(ImageList_DragMove(30, 40));
    expected = POINT{30, 40};
    ClientToScreen(host, &expected);
    ImageList_GetDragImage(&at, nullptr);
    EXPECT_EQ(at.x, expected.x);
    EXPECT_EQ(at.y, expected.y);
    EXPECT_TRUE(ImageList_DragShowNolock(FALSE));
    EXPECT_TRUE(ImageList_DragLeave(host));
    ImageList_EndDrag();
    // After the end the state is the same as before the start: no image to fetch, and a move is
    // refused.
    EXPECT_EQ(ImageList_GetDragImage(nullptr, nullptr), nullptr);
    EXPECT_FALSE(ImageList_DragMove(1, 1));
}

TEST_F(CommonControls, ProgressBarFillsItsShareOfTheRangeFromTheLeft)
{
    HWND bar = Child(PROGRESS_CLASS, WS_BORDER, 10, 10, 102, 12);
    // The flag picks the end of the range that is returned, TRUE for the lower and FALSE for the
    // upper. Without any setting the range is 0 to 100.
    EXPECT_EQ(SendMessage(bar, PBM_GETRANGE, TRUE, 0), 0);
    EXPECT_EQ(SendMessage(bar, PBM_GETRANGE, FALSE, 0), 100);
    SendMessage(bar, PBM_SETRANGE32, 0, 9);
    EXPECT_EQ(SendMessage(bar, PBM_SETPOS, 20, 0), 0) << "the old position";
    EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 9) << "clamped to the range";
    SendMessage(bar, PBM_SETPOS, 3, 0);
    // Like setting the position, stepping returns the value from before: 3 comes back while the
    // bar moves on to 5.
    EXPECT_EQ(SendMessage(bar, PBM_DELTAPOS, 2, 0), 3);
    EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 5);
    // Half of the range: the left half in the highlight colour, the rest
    // in the face colour (inside the one-pixel edge).
    PBRANGE range{};
    SendMessage(bar, PBM_SETRANGE32, 0, 10);
    SendMessage(bar, PBM_GETRANGE, TRUE, LPARAM(&range));
    EXPECT_EQ(range.iHigh, 10);
    // Inside the border the bar is 100 pixels wide, and position 5 of 10 fills 50 of them. So x =
    // 10 lies in the filled part and x = 80 well beyond it.
    EXPECT_EQ(Pixel(bar, 10, 5), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(Pixel(bar, 80, 5), GetSysColor(COLOR_BTNFACE));
}
