// Moving and sizing windows with the mouse, and the MDI client: making,
// activating, maximising, tiling and cascading its children.
#include "platform/tests/WinTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace wintest;

namespace
{
// Messages in the order Probe saw them. Tests compare the whole list, so logging another message
// in Probe changes what they must expect.
std::vector<std::string> gMdiSeen;
// Only x is tested for zero, so a limit needs a non-zero x to take effect.
POINT gMinTrack{0, 0}, gMaxTrack{0, 0}; // zero: the defaults
int gOwnCaption = 0;                    // rows of the client area that answer HTCAPTION
COLORREF gOwnFrame = CLR_INVALID;       // the colour of a frame painted by the window
std::function<void()> gOnEnter;         // the input of a drag, once its loop holds the mouse

// Window procedure of the parents, the frames and the plain children alike. The settings above are
// global, so they act on each window of the class at once, the parent included.
LRESULT CALLBACK Probe(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m)
    {
    case WM_ENTERSIZEMOVE:
        gMdiSeen.push_back("enter");
        // The hook is emptied before it runs, so another WM_ENTERSIZEMOVE cannot replay the same
        // drag.
        if (gOnEnter)
            std::exchange(gOnEnter, nullptr)();
        break;
    case WM_EXITSIZEMOVE:
        gMdiSeen.push_back("exit");
        break;
    case WM_SYSCOMMAND:
        // The low word keeps the edge or hit code added to the command: SC_SIZE (0xF000) +
        // WMSZ_BOTTOMRIGHT (8) is logged as 61448.
        gMdiSeen.push_back("syscommand " + std::to_string(wp & 0xFFFF));
        break;
    case WM_GETMINMAXINFO:
    {
        // The structure arrives filled with the defaults, so a field left alone keeps its default
        // limit.
        auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
        if (gMinTrack.x)
            mmi->ptMinTrackSize = gMinTrack;
        if (gMaxTrack.x)
            mmi->ptMaxTrackSize = gMaxTrack;
        return 0;
    }
    case WM_NCHITTEST:
    {
        // The signed macros matter because screen coordinates can be negative.
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        RECT c;
        GetClientRect(h, &c);
        ScreenToClient(h, &p);
        // Points outside these rows go on to DefWindowProc, so the borders still answer with their
        // sizing codes.
        if (gOwnCaption && PtInRect(&c, p) && p.y < gOwnCaption)
            return HTCAPTION;
        break;
    }
    case WM_NCPAINT:
        if (gOwnFrame != CLR_INVALID)
        {
            // A window DC has its origin at the window's top left corner, so the screen rectangle
            // is shifted to (0, 0) before the one-pixel frame is drawn. Returning 0 without
            // DefWindowProc keeps the default frame from being painted.
            HDC dc = GetWindowDC(h);
            RECT r;
            GetWindowRect(h, &r);
            OffsetRect(&r, -r.left, -r.top);
            HBRUSH b = CreateSolidBrush(gOwnFrame);
            FrameRect(dc, &r, b);
            DeleteObject(b);
            ReleaseDC(h, dc);
            return 0;
        }
        break;
    case WM_MDIACTIVATE:
    {
        char text[16] = {};
        GetWindowText(h, text, sizeof text);
        // Both the child losing activation and the one gaining it get this message, with the
        // gaining one in lp. Comparing lp with the own handle tells the two apart.
        gMdiSeen.push_back(std::string(text) + (HWND(lp) == h ? " on" : " off"));
        return 0;
    }
    default:
        break;
    }
    return DefWindowProc(h, m, wp, lp);
}

// MDI children need DefMDIChildProc for closing, maximising and activation to reach the client.
// Only WM_MDIACTIVATE goes to Probe, so that it lands in the same log.
LRESULT CALLBACK MdiChildProbe(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_MDIACTIVATE)
        return Probe(h, m, wp, lp);
    return DefMDIChildProc(h, m, wp, lp);
}

// Runs during static initialisation, so both classes exist before a fixture creates a window by
// name. The second registration reuses the structure and changes only the procedure and the name.
const bool kClasses = []
{
    WNDCLASS wc{};
    wc.lpfnWndProc = Probe;
    wc.lpszClassName = "SizeMoveProbe";
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    RegisterClass(&wc);
    wc.lpfnWndProc = MdiChildProbe;
    wc.lpszClassName = "MdiChildProbe";
    RegisterClass(&wc);
    return true;
}();

// Gives the window rectangle in the parent's client coordinates by mapping its two corners as
// points. With the parent's client area at (100, 100), a child at screen (150, 150) yields (50,
// 50).
RECT InParent(HWND h)
{
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

/// Presses at `from` (client coordinates of `parent`), moves to `to` and
/// releases there; Esc before the release when `cancel`.
void Drag(HWND parent, POINT from, POINT to, bool cancel = false)
{
    // Both points become screen coordinates up front, as the injected input expects, and the hook
    // below captures them by value.
    ClientToScreen(parent, &from);
    ClientToScreen(parent, &to);
    MrvInjectMouse(WM_MOUSEMOVE, from.x, from.y, 0);
    MrvInjectMouse(WM_LBUTTONDOWN, from.x, from.y, 0);
    // The rest goes to the window holding the mouse, wherever it is.
    gOnEnter = [=]
    {
        // The stop halfway makes the loop handle more than one move, so an error that adds up
        // between moves shows in the final rectangle.
        MrvInjectMouse(WM_MOUSEMOVE, (from.x + to.x) / 2, (from.y + to.y) / 2, 0);
        MrvInjectMouse(WM_MOUSEMOVE, to.x, to.y, 0);
        if (cancel)
            Key(VK_ESCAPE);
        MrvInjectMouse(WM_LBUTTONUP, to.x, to.y, 0);
    };
    Pump();
    // If no drag loop began, as with a maximised window, the hook is still set. Clearing it keeps
    // it from firing in a later drag.
    gOnEnter = nullptr;
}

struct SizeMoveFixture : ::testing::Test
{
    HWND parent = nullptr;
    void SetUp() override
    {
        // The globals outlive a test, so whatever the previous one left is reset before the parent
        // is created and asks for its track sizes.
        gMdiSeen.clear();
        gMinTrack = gMaxTrack = POINT{0, 0};
        gOwnCaption = 0;
        gOwnFrame = CLR_INVALID;
        // 400 x 300 client area at (100, 100).
        parent = CreateWindowEx(0, "SizeMoveProbe", "parent", WS_POPUP | WS_VISIBLE, 100, 100, 400,
                                300, nullptr, nullptr, nullptr, nullptr);
        Pump();
    }
    void TearDown() override
    {
        DestroyWindow(parent);
        Pump();
    }
    // Creates a child at a position in the parent's client area. A test may leave it standing,
    // since destroying the parent in TearDown takes its children along.
    HWND Child(DWORD style, int x, int y, int cx, int cy)
    {
        HWND h = CreateWindowEx(0, "SizeMoveProbe", "child", WS_CHILD | WS_VISIBLE | style, x, y,
                                cx, cy, parent, nullptr, nullptr, nullptr);
        Pump();
        return h;
    }
};

TEST_F(SizeMoveFixture, ACaptionlessChildIsSizedByItsBorderWithinTheClientAreaAndTrackSizes)
{
    // One drag and the rectangle it must leave, in parent coordinates. edge is the WMSZ code that
    // the press on the border has to add to SC_SIZE.
    struct Case
    {
        const char* what;
        POINT from, to;
        POINT minTrack, maxTrack;
        RECT expected;
        int edge;
    };
    // The child is at (50, 50)-(200, 150) with a 4-pixel sizing border.
    const Case cases[] = {
        {"lower right corner",
         {199, 149},
         {229, 169},
         {},
         {},
         {50, 50, 230, 170},
         WMSZ_BOTTOMRIGHT},
        {"right edge, past the parent",
         {199, 100},
         {900, 100},
         {},
         {},
         {50, 50, 400, 150},
         WMSZ_RIGHT},
        {"left edge, past the parent",
         {50, 100},
         {-300, 100},
         {},
         {},
         {0, 50, 200, 150},
         WMSZ_LEFT},
        {"top edge, past the bottom", {100, 50}, {100, 290}, {}, {}, {50, 142, 200, 150}, WMSZ_TOP},
        {"left edge, below the minimum",
         {50, 100},
         {190, 100},
         {100, 80},
         {},
         {100, 50, 200, 150},
         WMSZ_LEFT},
        {"lower right, above the maximum",
         {199, 149},
         {390, 290},
         {},
         {180, 120},
         {50, 50, 230, 170},
         WMSZ_BOTTOMRIGHT},
        {"lower right, below the minimum",
         {199, 149},
         {0, 0},
         {100, 80},
         {},
         {50, 50, 150, 130},
         WMSZ_BOTTOMRIGHT},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HWND child = Child(WS_THICKFRAME, 50, 50, 150, 100);
        // Set only after the child exists and reset at the end of the round, so that the limits
        // shape the drag and not the creation of a child.
        gMinTrack = c.minTrack;
        gMaxTrack = c.maxTrack;
        gMdiSeen.clear();
        Drag(parent, c.from, c.to);
        RECT r = InParent(child);
        EXPECT_EQ(c.expected.left, r.left);
        EXPECT_EQ(c.expected.top, r.top);
        EXPECT_EQ(c.expected.right, r.right);
        EXPECT_EQ(c.expected.bottom, r.bottom);
        EXPECT_EQ((std::vector<std::string>{"syscommand " + std::to_string(SC_SIZE + c.edge),
                                            "enter", "exit"}),
                  gMdiSeen);
        gMinTrack = gMaxTrack = POINT{0, 0};
        DestroyWindow(child);
    }
}

TEST_F(SizeMoveFixture, ACaptionedChildMovesByItsCaptionAndStaysReachable)
{
    struct Case
    {
        const char* what;
        POINT to;
        POINT expectedTopLeft;
    };
    // The grab point is (60, 30), 40 and 10 pixels into the window at (20, 20).
    const Case cases[] = {
        {"inside", {160, 130}, {120, 120}},
        {"past the lower right corner", {2000, 2000}, {399 - 40, 299 - 10}},
        {"past the upper left corner", {-500, -500}, {-40, -10}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HWND child = Child(WS_CAPTION | WS_THICKFRAME, 20, 20, 160, 100);
        gMdiSeen.clear();
        // Hit tests take screen coordinates, hence the parent's origin of (100, 100). Asserting
        // here separates a wrong grab point from a failed move.
        ASSERT_EQ(HTCAPTION, SendMessage(child, WM_NCHITTEST, 0, MAKELPARAM(100 + 60, 100 + 30)));
        Drag(parent, {60, 30}, c.to);
        RECT r = InParent(child);
        EXPECT_EQ(c.expectedTopLeft.x, r.left);
        EXPECT_EQ(c.expectedTopLeft.y, r.top);
        EXPECT_EQ(160, r.right - r.left);
        EXPECT_EQ(100, r.bottom - r.top);
        EXPECT_EQ((std::vector<std::string>{"syscommand " + std::to_string(SC_MOVE + HTCAPTION),
                                            "enter", "exit"}),
                  gMdiSeen);
        DestroyWindow(child);
    }
    // Esc puts the window back; a maximised window does not move.
    HWND child = Child(WS_CAPTION | WS_THICKFRAME, 20, 20, 160, 100);
    Drag(parent, {60, 30}, {200, 200}, true);
    EXPECT_EQ(20, InParent(child).left);
    EXPECT_EQ(20, InParent(child).top);
    ShowWindow(child, SW_SHOWMAXIMIZED);
    RECT max = InParent(child);
    // The window itself ends at the parent's edge, unlike a maximised MDI child, whose frame lies
    // outside the client.
    EXPECT_EQ((RECT{0, 0, 400, 300}.right), max.right);
    Drag(parent, {60, 10}, {200, 200});
    EXPECT_EQ(0, InParent(child).left);
}

TEST_F(SizeMoveFixture, AStyleChangeDropsTheCaptionAndTheWindowsOwnFrameIsHonoured)
{
    HWND child = Child(WS_CAPTION | WS_THICKFRAME, 20, 20, 160, 100);
    RECT before;
    GetClientRect(child, &before);
    // A new style alone does not recompute the client area. SWP_FRAMECHANGED does, while the other
    // flags leave position, size, z-order and activation alone.
    SetWindowLong(child, GWL_STYLE, GetWindowLong(child, GWL_STYLE) & ~WS_CAPTION);
    SetWindowPos(child, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT after;
    GetClientRect(child, &after);
    EXPECT_EQ(before.bottom + GetSystemMetrics(SM_CYCAPTION), after.bottom);
    // One pixel below the window's top at y = 20, so the sizing border has to answer, not a
    // caption.
    EXPECT_EQ(HTTOP, SendMessage(child, WM_NCHITTEST, 0, MAKELPARAM(100 + 100, 100 + 21)));

    // Its own hit test makes the top of the client area a caption.
    gOwnCaption = 12;
    gMdiSeen.clear();
    Drag(parent, {100, 30}, {150, 60});
    EXPECT_EQ(70, InParent(child).left);
    EXPECT_EQ(50, InParent(child).top);

    // Its own frame painting reaches the screen, and not the default frame.
    gOwnFrame = RGB(255, 0, 255);
    SetWindowPos(child, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Painting has to be finished before the screen is captured.
    UpdateWindow(child);
    Pump();
    HBITMAP screen = MrvCaptureScreen();
    RECT r;
    GetWindowRect(child, &r);
    EXPECT_EQ(gOwnFrame, PixelAt(screen, r.left, r.top + 30));
    // The right side of a rectangle is exclusive, so the last column is right - 1. The frame is
    // one pixel wide, which is why the next pixel inwards must differ.
    EXPECT_EQ(gOwnFrame, PixelAt(screen, r.right - 1, r.top + 30));
    EXPECT_NE(gOwnFrame, PixelAt(screen, r.left + 1, r.top + 30));
    DeleteObject(screen);
}

// ---- the MDI client ----------------------------------------------------------------------

struct MdiFixture : ::testing::Test
{
    HWND frame = nullptr, client = nullptr;
    void SetUp() override
    {
        gMdiSeen.clear();
        frame = CreateWindowEx(0, "SizeMoveProbe", "frame", WS_POPUP | WS_VISIBLE, 50, 50, 600, 400,
                               nullptr, nullptr, nullptr, nullptr);
        // No window menu is given, and child ids count up from 100.
        CLIENTCREATESTRUCT ccs{nullptr, 100};
        // MDIS_ALLCHILDSTYLES lets a child keep exactly the styles it asks for; the child without
        // a caption depends on it.
        client = CreateWindowEx(0, MDICLIENT_CLASS, nullptr,
                                WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | MDIS_ALLCHILDSTYLES, 0, 0,
                                600, 400, frame, nullptr, nullptr, &ccs);
        SetActiveWindow(frame);
        Pump();
    }
    void TearDown() override
    {
        DestroyWindow(frame);
        Pump();
    }
    // Creates a child through the client, as an MDI program does, so that it gets an id and is
    // activated. CW_USEDEFAULT leaves placement to the client.
    HWND Make(const char* title, DWORD style = WS_OVERLAPPEDWINDOW, int x = CW_USEDEFAULT,
              int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT)
    {
        MDICREATESTRUCT mcs{"MdiChildProbe", title, nullptr, x, y, cx, cy, style, 0};
        return HWND(SendMessage(client, WM_MDICREATE, 0, LPARAM(&mcs)));
    }
    // Returns the active child or null, and stores whether it is maximised if a pointer is given.
    HWND Active(BOOL* maximized = nullptr)
    {
        return HWND(SendMessage(client, WM_MDIGETACTIVE, 0, LPARAM(maximized)));
    }
};

// Follows the z-order, top first: c b a after creation, a c b after the click, c b a and b a c
// after the two WM_MDINEXT, a b c after the command. Destroying a then leaves b active.
TEST_F(MdiFixture, ChildrenAreActivatedInTurnAndTheNextTakesOverWhenOneGoes)
{
    HWND a = Make("a");
    HWND b = Make("b", WS_CHILD | WS_THICKFRAME); // no caption
    HWND c = Make("c");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ((std::vector<std::string>{"a on", "a off", "b on", "b off", "c on"}), gMdiSeen);
    EXPECT_EQ(c, Active());
    EXPECT_EQ(c, GetFocus());
    EXPECT_EQ(c, GetWindow(client, GW_CHILD)); // on top
    EXPECT_EQ(100, GetDlgCtrlID(a));
    EXPECT_EQ(102, GetDlgCtrlID(c));
    EXPECT_FALSE(GetWindowLong(b, GWL_STYLE) & WS_CAPTION);

    // A click into an inactive child activates it.
    gMdiSeen.clear();
    Click(a, 5, 5);
    Pump();
    EXPECT_EQ(a, Active());
    EXPECT_EQ((std::vector<std::string>{"c off", "a on"}), gMdiSeen);
    // Next: the active one goes to the bottom.
    SendMessage(client, WM_MDINEXT, 0, 0);
    EXPECT_EQ(c, Active());
    SendMessage(client, WM_MDINEXT, 0, 0);
    EXPECT_EQ(b, Active());
    // The window-list commands of the frame activate by id.
    DefFrameProc(frame, client, WM_COMMAND, 100, 0);
    EXPECT_EQ(a, Active());

    // Destroying the active child activates the next in z-order; ids close up.
    SendMessage(client, WM_MDIDESTROY, WPARAM(a), 0);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_EQ(b, Active());
    EXPECT_EQ(100, GetDlgCtrlID(b));
    EXPECT_EQ(101, GetDlgCtrlID(c));
    SendMessage(b, WM_CLOSE, 0, 0);
    EXPECT_EQ(c, Active());
    // Destroyed without asking the client, which still has to notice and report no active child.
    DestroyWindow(c);
    EXPECT_EQ(nullptr, Active());
}

TEST_F(MdiFixture, AMaximisedChildFillsTheClientWithItsFrameOutsideAndPassesItOn)
{
    HWND a = Make("a");
    HWND b = Make("b");
    // The child's client area, not its window, has to fill the 600 x 400, so its borders and
    // caption lie at negative coordinates.
    SendMessage(client, WM_MDIMAXIMIZE, WPARAM(b), 0);
    BOOL maximized = FALSE;
    EXPECT_EQ(b, Active(&maximized));
    EXPECT_TRUE(maximized);
    RECT r = InParent(b), c;
    GetClientRect(b, &c);
    EXPECT_EQ(600, c.right);
    EXPECT_EQ(400, c.bottom);
    EXPECT_LT(r.left, 0);
    EXPECT_LT(r.top, -GetSystemMetrics(SM_CYCAPTION) + 1);
    // Activation and new children keep the maximised state.
    SendMessage(client, WM_MDIACTIVATE, WPARAM(a), 0);
    EXPECT_TRUE(IsZoomed(a));
    EXPECT_FALSE(IsZoomed(b));
    HWND n = Make("n");
    EXPECT_TRUE(IsZoomed(n));
    EXPECT_FALSE(IsZoomed(a));
    // The client's size change keeps it filling.
    MoveWindow(client, 0, 0, 500, 300, TRUE);
    GetClientRect(n, &c);
    EXPECT_EQ(500, c.right);
    EXPECT_EQ(300, c.bottom);
    // Restoring the active child gives the state up for good, so the one that takes over after its
    // destruction comes up at normal size.
    SendMessage(client, WM_MDIRESTORE, WPARAM(n), 0);
    EXPECT_FALSE(IsZoomed(n));
    DestroyWindow(n);
    EXPECT_FALSE(IsZoomed(a));
}

TEST_F(MdiFixture, TileAndCascadeShareTheClientArea)
{
    struct Case
    {
        int children;
        UINT how;
        std::vector<RECT> expected; // top of the z-order first
    };
    // Uneven counts show how the grid is filled: five horizontal tiles make rows of 1, 2 and 2,
    // with row edges at 400 x i / 3 cut to whole pixels, 133, 266 and 400. Four vertical tiles
    // fill the left column before the right one.
    const Case tiles[] = {
        {2, MDITILE_VERTICAL, {{0, 0, 300, 400}, {300, 0, 600, 400}}},
        {2, MDITILE_HORIZONTAL, {{0, 0, 600, 200}, {0, 200, 600, 400}}},
        {3, MDITILE_VERTICAL, {{0, 0, 200, 400}, {200, 0, 400, 400}, {400, 0, 600, 400}}},
        {4,
         MDITILE_VERTICAL,
         {{0, 0, 300, 200}, {0, 200, 300, 400}, {300, 0, 600, 200}, {300, 200, 600, 400}}},
        {5,
         MDITILE_HORIZONTAL,
         {{0, 0, 600, 133},
          {0, 133, 300, 266},
          {300, 133, 600, 266},
          {0, 266, 300, 400},
          {300, 266, 600, 400}}},
    };
    for (const Case& t : tiles)
    {
        SCOPED_TRACE(t.children);
        std::vector<HWND> made;
        for (int i = 0; i < t.children; ++i)
            made.push_back(Make("t"));
        EXPECT_TRUE(SendMessage(client, WM_MDITILE, t.how, 0));
        for (int i = 0; i < t.children; ++i)
        {
            RECT r = InParent(made[size_t(t.children - 1 - i)]); // the last made is on top
            EXPECT_EQ(t.expected[size_t(i)].left, r.left) << i;
            EXPECT_EQ(t.expected[size_t(i)].top, r.top) << i;
            EXPECT_EQ(t.expected[size_t(i)].right, r.right) << i;
            EXPECT_EQ(t.expected[size_t(i)].bottom, r.bottom) << i;
        }
        // The children of one case have to go before the next, or they would be tiled along.
        for (HWND h : made)
            DestroyWindow(h);
    }
    // Cascading: the bottom one at the corner, each next a step further.
    HWND a = Make("a"), b = Make("b"), c = Make("c");
    // Maximised first, to show that cascading restores a child before placing it.
    SendMessage(client, WM_MDIMAXIMIZE, WPARAM(c), 0);
    EXPECT_TRUE(SendMessage(client, WM_MDICASCADE, 0, 0));
    EXPECT_FALSE(IsZoomed(c));
    int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    HWND order[] = {a, b, c};
    for (int i = 0; i < 3; ++i)
    {
        RECT r = InParent(order[i]);
        EXPECT_EQ(i * step, r.left);
        EXPECT_EQ(i * step, r.top);
        // Each child is two steps smaller than the client, so the third, offset by two steps, ends
        // exactly at the client's lower right corner: 2 x step + 600 - 2 x step = 600.
        EXPECT_EQ(600 - 2 * step, r.right - r.left);
        EXPECT_EQ(400 - 2 * step, r.bottom - r.top);
    }
    EXPECT_EQ(c, GetWindow(client, GW_CHILD));
}
} // namespace
