// The window tree and messages: creation and destruction order, sent and
// posted messages within and between threads, hooks, subclassing, input
// encoding, timers, painting and the virtual screen.
#include "platform/tests/WinTestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace wintest;

namespace
{
// Checks window, message, hook, input, timer and paint behaviour by driving the Win32 calls and
// comparing what comes back. Window procedures and hooks append to shared globals such as gLog and
// gKeys, and a test empties these just before the step it measures, so that traffic from setup
// stays out of the comparison. Injected input and posted messages reach a procedure once the test
// takes them from the queue, while sent messages run inside the send. Painting is judged from
// pixels read off captures or the screen DC. The tests with a second thread use events and thread
// handles to order the two sides.
Log gLog;
// Entries outlive their windows, because nothing erases them; WM_NCDESTROY can thus still be
// logged under its name. A handle value that is used again gets its new name at the next
// WM_NCCREATE.
std::map<HWND, std::string> gNames;

/// Records every message that is not noise as "name:MESSAGE".
LRESULT CALLBACK Recording(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    // The name has to be stored before the logging below, since WM_NCCREATE is itself logged and
    // Make() gets the handle only once creation is over. The title must not be null, because it is
    // assigned to a std::string.
    if (m == WM_NCCREATE)
        gNames[h] = reinterpret_cast<CREATESTRUCT*>(lp)->lpszName;
    // A block of 100 private messages is logged as its offset and wParam and does not reach
    // DefWindowProc: WM_USER + 2 with wParam 0 gives "w:2(0)". Offset 1 answers wParam + 1, so a
    // caller can tell a real reply from the 0 that a failed send returns.
    if (m >= WM_USER && m < WM_USER + 100)
    {
        gLog.Add(gNames[h] + ":" + std::to_string(m - WM_USER) + "(" + std::to_string(wp) + ")");
        if (m == WM_USER + 1)
            return LRESULT(wp + 1);
        return 0;
    }
    // These messages are left out of the log but still get their default handling. They are mostly
    // queries that can turn up between the messages a test compares, and logging them would break
    // the exact sequences.
    switch (m)
    {
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_NCHITTEST:
    case WM_SETCURSOR:
    case WM_GETICON:
    case WM_GETMINMAXINFO:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
        break;
    default:
        gLog.Add(gNames[h] + ":" + MessageName(m));
    }
    return DefWindowProc(h, m, wp, lp);
}

// Registers the class in its constructor, so that a static object of this type does it once. Code
// that names "Recording" directly in CreateWindowEx depends on an earlier Make() call in the same
// process.
struct Classes
{
    Classes()
    {
        WNDCLASS wc{};
        wc.lpfnWndProc = Recording;
        wc.lpszClassName = "Recording";
        // The painting tests count on this brush: a Recording window is expected to show white
        // where the Painter window around or below it is red.
        wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
        wc.style = CS_DBLCLKS;
        RegisterClass(&wc);
    }
};

// The id travels in the menu argument, which Win32 reads as the control id for a WS_CHILD window
// and as a menu handle for others, so leave it 0 for top-level windows. For a WS_POPUP style the
// parent argument becomes the owner instead.
HWND Make(const char* name, DWORD style, HWND parent, int id = 0, int x = 10, int y = 10,
          int w = 200, int h = 150)
{
    static Classes classes;
    HWND hwnd = CreateWindowEx(0, "Recording", name, style, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(INT_PTR(id)), nullptr, nullptr);
    gNames[hwnd] = name;
    return hwnd;
}

// Keeps the lines that end in one of the given suffixes, in their logged order. The leading colon
// makes a suffix a whole message name, so ":WM_ACTIVATE" does not keep "a:WM_NCACTIVATE". A line
// must be longer than the suffix, which drops messages of windows with an empty name.
std::vector<std::string> Only(const std::vector<std::string>& lines,
                              std::initializer_list<const char*> keep)
{
    std::vector<std::string> out;
    for (const auto& l : lines)
        for (const char* k : keep)
            if (l.size() > std::strlen(k) &&
                l.compare(l.size() - std::strlen(k), std::string::npos, k) == 0)
                out.push_back(l);
    return out;
}

using Lines = std::vector<std::string>;
} // namespace

TEST(WindowTree, CreationSendsMessagesInWin32Order)
{
    // The log is shared by the tests of the process, so what earlier ones left behind has to go
    // before an exact comparison.
    gLog.Take();
    HWND top = Make("top", WS_OVERLAPPEDWINDOW, nullptr);
    EXPECT_EQ(gLog.Take(), (Lines{"top:WM_NCCREATE", "top:WM_NCCALCSIZE", "top:WM_CREATE",
                                  "top:WM_SIZE", "top:WM_MOVE"}));
    HWND child = Make("child", WS_CHILD | WS_VISIBLE, top, 7);
    Lines lines = gLog.Take();
    Lines want{"child:WM_NCCREATE", "child:WM_NCCALCSIZE", "child:WM_CREATE",
               "child:WM_SIZE",     "child:WM_MOVE",       "top:WM_PARENTNOTIFY"};
    // The child is visible, so further messages may follow the parent's notification; just the
    // first six are compared. The size check must come first and stop the test, or the iterator
    // below could run past the end.
    ASSERT_GE(lines.size(), want.size());
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + long(want.size())), want);
    EXPECT_EQ(GetDlgCtrlID(child), 7);
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetParent(top), nullptr);
    EXPECT_TRUE(IsChild(top, child));
    DestroyWindow(top);
}

TEST(WindowTree, DestructionGoesParentFirstThenChildrenFirst)
{
    HWND top = Make("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr);
    HWND a = Make("a", WS_CHILD | WS_VISIBLE, top, 1);
    Make("a1", WS_CHILD | WS_VISIBLE, a, 11);
    Make("b", WS_CHILD | WS_VISIBLE, top, 2);
    // A pop-up given a parent window is owned by it and is not its child. It is therefore
    // destroyed completely, WM_NCDESTROY included, before the owner gets its own WM_DESTROY.
    HWND owned = Make("owned", WS_POPUP | WS_VISIBLE, top);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), top);
    EXPECT_EQ(GetParent(owned), top); // the owner of a pop-up
    gLog.Take();
    DestroyWindow(top);
    // WM_DESTROY travels down, so a parent handling it still has its children, and WM_NCDESTROY
    // travels back up. With a1 inside a, the order is a, a1 on the way down and a1, a on the way
    // up, and top is the last to go.
    EXPECT_EQ(Only(gLog.Take(), {":WM_DESTROY", ":WM_NCDESTROY"}),
              (Lines{"owned:WM_DESTROY", "owned:WM_NCDESTROY", "top:WM_DESTROY", "a:WM_DESTROY",
                     "a1:WM_DESTROY", "b:WM_DESTROY", "a1:WM_NCDESTROY", "a:WM_NCDESTROY",
                     "b:WM_NCDESTROY", "top:WM_NCDESTROY"}));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(IsWindow(owned));
    // A live Recording window would answer 2 here (wParam 1 plus 1), so the 0 shows that the
    // procedure was not reached.
    EXPECT_EQ(SendMessage(a, WM_USER + 1, 1, 0), 0); // a dead window answers nothing
}

TEST(WindowTree, ZOrderWalksAndFinds)
{
    HWND top = Make("top", WS_OVERLAPPEDWINDOW, nullptr);
    HWND c1 = Make("c1", WS_CHILD | WS_VISIBLE, top, 1);
    HWND c2 = Make("c2", WS_CHILD | WS_VISIBLE, top, 2);
    HWND c3 = Make("c3", WS_CHILD | WS_VISIBLE, top, 3);
    // Children go to the bottom as they are made: the first is on top.
    EXPECT_EQ(GetWindow(top, GW_CHILD), c1);
    EXPECT_EQ(GetWindow(c1, GW_HWNDNEXT), c2);
    EXPECT_EQ(GetWindow(c3, GW_HWNDPREV), c2);
    EXPECT_EQ(GetWindow(c2, GW_HWNDLAST), c3);
    SetWindowPos(c3, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), c3);
    // The second argument is the window that ends up in front of the moved one. The order was c3,
    // c1, c2 after the move to the top, and placing c3 behind c1 makes it c1, c3, c2, which the
    // enumeration below expects.
    SetWindowPos(c3, c1, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(c1, GW_HWNDNEXT), c3);
    EXPECT_EQ(GetDlgItem(top, 2), c2);
    EXPECT_EQ(FindWindow("Recording", "top"), top);
    EXPECT_EQ(FindWindowEx(top, nullptr, nullptr, "c2"), c2);
    std::vector<HWND> seen;
    EnumChildWindows(
        top,
        [](HWND h, LPARAM lp)
        {
            reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
            // Returning TRUE keeps the enumeration going; FALSE would end it after the first
            // child.
            return TRUE;
        },
        LPARAM(&seen));
    EXPECT_EQ(seen, (std::vector<HWND>{c1, c3, c2}));
    EXPECT_EQ(GetAncestor(c2, GA_ROOT), top);
    // GA_PARENT gives the desktop for a top-level window, whereas GetParent gives null for one
    // without an owner.
    EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
    DestroyWindow(top);
}

TEST(WindowTree, DataPropertiesAndText)
{
    HWND top = Make("top", WS_OVERLAPPEDWINDOW, nullptr);
    // The call returns the previous value, which is 0 for a new window.
    EXPECT_EQ(SetWindowLongPtr(top, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongPtr(top, GWLP_USERDATA), 1234);
    EXPECT_TRUE(SetProp(top, "Mover", HANDLE(&gLog)));
    EXPECT_EQ(GetProp(top, "mover"), HANDLE(&gLog)); // case does not matter
    EXPECT_EQ(RemoveProp(top, "Mover"), HANDLE(&gLog));
    EXPECT_EQ(GetProp(top, "Mover"), nullptr);
    SetWindowText(top, "Scene 1");
    // Room for five characters and the terminator, so "Scene 1" is cut to "Scene" and the count
    // returned is 5. GetWindowTextLength still reports the full 7.
    char buf[6];
    EXPECT_EQ(GetWindowText(top, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "Scene");
    EXPECT_EQ(GetWindowTextLength(top), 7);
    gLog.Take();
    // A style change sends one message before and one after it takes effect, and the call returns
    // the old style, which is why the scroll bar bit is absent from it.
    LONG old = SetWindowLong(top, GWL_STYLE, GetWindowLong(top, GWL_STYLE) | WS_VSCROLL);
    EXPECT_FALSE(old & WS_VSCROLL);
    EXPECT_EQ(gLog.Take(), (Lines{"top:WM_STYLECHANGING", "top:WM_STYLECHANGED"}));
    EXPECT_EQ(GetWindowLongPtr(top, GWLP_WNDPROC), LONG_PTR(Recording));
    DestroyWindow(top);
}

TEST(WindowTree, GeometryAndCoordinateMapping)
{
    // WS_BORDER without a caption gives a frame one pixel wide, so the client area starts at
    // screen (101, 51) and measures 298 by 198. The expected values below all build on that
    // offset.
    HWND top = Make("top", WS_POPUP | WS_BORDER, nullptr, 0, 100, 50, 300, 200);
    HWND child = Make("child", WS_CHILD | WS_VISIBLE, top, 1, 20, 30, 50, 40);
    RECT r;
    GetWindowRect(top, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.right, 400);
    GetClientRect(top, &r);
    EXPECT_EQ(r.right, 298); // one pixel of border each side
    EXPECT_EQ(r.bottom, 198);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 100 + 1 + 20);
    EXPECT_EQ(p.y, 50 + 1 + 30);
    ScreenToClient(top, &p);
    EXPECT_EQ(p.x, 20);
    POINT q{5, 5};
    // The child sits at (20, 30) in its parent, so its point (5, 5) becomes (25, 35). Both windows
    // share the parent's border, which therefore drops out.
    MapWindowPoints(child, top, &q, 1);
    EXPECT_EQ(q.x, 25);
    EXPECT_EQ(q.y, 35);
    MoveWindow(child, 0, 0, 10, 10, TRUE);
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 101);
    EXPECT_EQ(r.right - r.left, 10);
    // Three outcomes: a child under the point, the parent itself when the point is in its client
    // area but on no child, and null outside the client area. The x of 500 lies beyond the client
    // width of 298.
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{5, 5}), child);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{50, 50}), top);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{500, 5}), nullptr);
    RECT adj{0, 0, 100, 100};
    // The rectangle grows from a client size to a window size. The caption style brings a frame of
    // three pixels on each side, so the width goes from 100 to 106, and the height gains the same
    // 6 plus the caption.
    AdjustWindowRectEx(&adj, WS_CAPTION | WS_SYSMENU, FALSE, 0);
    EXPECT_EQ(adj.right - adj.left, 106);
    EXPECT_EQ(adj.bottom - adj.top, 100 + 6 + GetSystemMetrics(SM_CYCAPTION));
    DestroyWindow(top);
}

TEST(WindowTree, PlacementRemembersAMinimisedWindowWasMaximised)
{
    HWND top = Make("placed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, 100, 50, 300, 200);
    const RECT normal{100, 50, 400, 250};
    // One placement to set and the state expected after the first SW_RESTORE. The flag matters for
    // a minimised window: with it, restoring leads back to the maximised state, and without it to
    // the normal rectangle.
    struct Case
    {
        UINT flags, show;
        bool maximisedAfterRestore;
    } cases[] = {
        {WPF_RESTORETOMAXIMIZED, SW_SHOWMINIMIZED, true},
        {0, SW_SHOWMINIMIZED, false},
        {0, SW_SHOWMAXIMIZED, false}, // restoring a maximised window: normal
    };
    for (const Case& c : cases)
    {
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        wp.flags = c.flags;
        wp.showCmd = c.show;
        wp.rcNormalPosition = normal;
        ASSERT_TRUE(SetWindowPlacement(top, &wp));
        WINDOWPLACEMENT got{};
        ASSERT_TRUE(GetWindowPlacement(top, &got));
        EXPECT_EQ(got.showCmd, c.show);
        EXPECT_EQ(got.flags & WPF_RESTORETOMAXIMIZED, c.flags & WPF_RESTORETOMAXIMIZED);
        EXPECT_EQ(got.rcNormalPosition.left, normal.left);
        EXPECT_EQ(got.rcNormalPosition.bottom, normal.bottom);
        // This first restore leaves the minimised or maximised state. For the first row it lands
        // on maximised, for the other two on normal.
        ShowWindow(top, SW_RESTORE);
        EXPECT_EQ(IsZoomed(top) != FALSE, c.maximisedAfterRestore) << c.flags << " " << c.show;
        EXPECT_FALSE(IsIconic(top));
        // A second restore takes the first row from maximised to normal and leaves the others as
        // they are, so the rectangle check holds for all three rows. It also gives the next round
        // a normal window to start from.
        ShowWindow(top, SW_RESTORE);
        RECT r;
        GetWindowRect(top, &r);
        EXPECT_EQ(r.left, normal.left);
        EXPECT_EQ(r.right, normal.right);
    }
    // Minimised by the user from the maximised place, it says so.
    ShowWindow(top, SW_SHOWMAXIMIZED);
    // Minimising straight from the maximised state has to set the restore flag by itself, without
    // SetWindowPlacement, and must keep the normal rectangle that was set earlier.
    ShowWindow(top, SW_MINIMIZE);
    WINDOWPLACEMENT got{};
    GetWindowPlacement(top, &got);
    EXPECT_EQ(got.flags, UINT(WPF_RESTORETOMAXIMIZED));
    EXPECT_EQ(got.rcNormalPosition.right, normal.right);
    DestroyWindow(top);
}

TEST(WindowState, FocusActivationEnableAndCapture)
{
    HWND a = Make("a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr);
    HWND edit1 = Make("e1", WS_CHILD | WS_VISIBLE, a, 1);
    HWND edit2 = Make("e2", WS_CHILD | WS_VISIBLE, a, 2);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetForegroundWindow(), a);
    SetFocus(edit1);
    gLog.Take();
    // SetFocus returns the window that had the focus before. The old window hears of its loss
    // before the new one hears of its gain.
    EXPECT_EQ(SetFocus(edit2), edit1);
    EXPECT_EQ(gLog.Take(), (Lines{"e1:WM_KILLFOCUS", "e2:WM_SETFOCUS"}));
    // Disabling takes the focus away; a disabled window does not take it.
    EXPECT_FALSE(EnableWindow(edit2, FALSE));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(SetFocus(edit2), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    // EnableWindow returns whether the window was disabled before the call, not whether it
    // succeeded: FALSE when edit2 was still enabled, and TRUE here.
    EXPECT_TRUE(EnableWindow(edit2, TRUE));
    EXPECT_TRUE(IsWindowEnabled(edit2));
    // A second top-level window takes the activation.
    HWND b = Make("b", WS_OVERLAPPEDWINDOW, nullptr);
    gLog.Take();
    ShowWindow(b, SW_SHOW);
    // Showing a window also brings size, paint and similar messages, so the log is cut down to
    // activation and focus. The old window is deactivated in full before the new one is activated,
    // and the focus arrives after WM_ACTIVATE.
    Lines act = Only(gLog.Take(), {":WM_ACTIVATE", ":WM_NCACTIVATE", ":WM_SETFOCUS"});
    EXPECT_EQ(act, (Lines{"a:WM_NCACTIVATE", "a:WM_ACTIVATE", "b:WM_NCACTIVATE", "b:WM_ACTIVATE",
                          "b:WM_SETFOCUS"}));
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetTopWindow(nullptr), b);
    SetCapture(edit1);
    EXPECT_EQ(GetCapture(), edit1);
    gLog.Take();
    ReleaseCapture();
    EXPECT_EQ(gLog.Take(), (Lines{"e1:WM_CAPTURECHANGED"}));
    EXPECT_EQ(GetCapture(), nullptr);
    // Destroying the active window has to hand the activation back to the remaining one.
    DestroyWindow(b);
    EXPECT_EQ(GetActiveWindow(), a);
    DestroyWindow(a);
}

// ---- messages ---------------------------------------------------------------------

TEST(Messages, SentRunAtOnceAndPostedWaitForTheLoop)
{
    HWND w = Make("w", WS_OVERLAPPEDWINDOW, nullptr);
    EXPECT_EQ(SendMessage(w, WM_USER + 1, 41, 0), 42);
    gLog.Take();
    // A posted message only enters the queue, so the log must stay empty until Pump() takes it out
    // and dispatches it.
    PostMessage(w, WM_USER + 2, 0, 0);
    EXPECT_TRUE(gLog.Take().empty());
    Pump();
    EXPECT_EQ(gLog.Take(), (Lines{"w:2(0)"}));
    // Registered messages get numbers from 0xC000 up, apart from the WM_USER range. The same name
    // gives the same number whatever its case, and a different name gives a different one.
    UINT a = RegisterWindowMessage("WM_MV_WM_LBUTTONDOWN");
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(RegisterWindowMessage("wm_mv_wm_lbuttondown"), a);
    EXPECT_NE(RegisterWindowMessage("WM_MV_WM_LBUTTONUP"), a);
    DestroyWindow(w);
}

namespace
{
// Shared between the test and its worker, and kept on the test's stack, so the test must wait for
// the thread to end before it returns. The worker writes its window handle before it sets the
// ready event, and the test reads it only after that wait.
struct CrossThread
{
    HWND gui = nullptr;
    HWND worker = nullptr;
    HANDLE ready = nullptr;
    HANDLE quit = nullptr;
};

// Answers a send by sending back to the window in lParam. That window replies 100 + 1 = 101, which
// is logged, and this procedure returns 102, so one value proves that both nested sends ran to
// their end.
LRESULT CALLBACK WorkerProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_USER + 10)
    {
        gLog.Add("worker:begin");
        // Inside a message sent by the GUI thread, send back to it: the GUI
        // thread waits in its send and must run this.
        LRESULT r = SendMessage(reinterpret_cast<HWND>(lp), WM_USER + 1, 100, 0);
        gLog.Add("worker:end " + std::to_string(r));
        return r + 1;
    }
    return DefWindowProc(h, m, wp, lp);
}

// A window belongs to the thread that made it, so this thread creates it, runs its messages and
// destroys it. GetMessage also runs sends from other threads while it waits, and it returns 0 for
// WM_QUIT, which ends the loop.
DWORD WINAPI WorkerThread(LPVOID p)
{
    auto* c = static_cast<CrossThread*>(p);
    WNDCLASS wc{};
    wc.lpfnWndProc = WorkerProc;
    wc.lpszClassName = "WorkerWindow";
    RegisterClass(&wc);
    c->worker = CreateWindowEx(0, "WorkerWindow", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
    // Must come after the window is created, because the waiting test uses the handle at once.
    SetEvent(c->ready);
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0))
        DispatchMessage(&m);
    DestroyWindow(c->worker);
    return 0;
}
} // namespace

TEST(Messages, ASendToAnotherThreadRunsSendsToTheWaitingSender)
{
    CrossThread c;
    c.gui = Make("gui", WS_OVERLAPPEDWINDOW, nullptr);
    c.ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    DWORD tid = 0;
    HANDLE t = CreateThread(nullptr, 0, WorkerThread, &c, 0, &tid);
    WaitForSingleObject(c.ready, INFINITE);
    gLog.Take();
    // Both threads are inside a send here. If the wait for the reply did not run incoming sends,
    // the worker's call back to gui would not return and neither would this one.
    LRESULT r = SendMessage(c.worker, WM_USER + 10, 0, LPARAM(c.gui));
    EXPECT_EQ(r, 102);
    EXPECT_EQ(gLog.Take(), (Lines{"worker:begin", "gui:1(100)", "worker:end 101"}));
    // The window's thread is reported.
    EXPECT_EQ(GetWindowThreadProcessId(c.worker, nullptr), tid);
    // The quit message goes to the thread and not to a window. It ends the worker's GetMessage
    // loop, after which the wait on its handle can finish.
    PostThreadMessage(tid, WM_QUIT, 0, 0);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    CloseHandle(c.ready);
    DestroyWindow(c.gui);
}

namespace
{
// Holds the target window and the event that releases the sender. The sender thread reads it from
// the test's stack, so the test may not return before that thread has ended.
struct WaitingGui
{
    HWND gui;
    HANDLE go;
};

DWORD WINAPI Sender(LPVOID p)
{
    auto* w = static_cast<WaitingGui*>(p);
    WaitForSingleObject(w->go, INFINITE);
    // Posting before sending matters: once the send wakes the GUI thread, this message is already
    // in its queue, and the test can rely on its first PeekMessage finding it.
    PostMessage(w->gui, WM_USER + 3, 0, 0); // posted first
    LRESULT r = SendMessage(w->gui, WM_USER + 1, 7, 0);
    gLog.Add("sender:got " + std::to_string(r));
    DWORD_PTR out = 0;
    // The return value says whether the send finished and the reply comes back through the last
    // argument, so a wParam of 9 is logged as "1 10". The five seconds only keep a stuck GUI
    // thread from hanging the sender for good.
    LRESULT ok = SendMessageTimeout(w->gui, WM_USER + 1, 9, 0, SMTO_NORMAL, 5000, &out);
    gLog.Add("sender:timeout " + std::to_string(ok) + " " + std::to_string(out));
    return 0;
}
} // namespace

TEST(Messages, AGuiThreadWaitingForInputRunsSendsBeforePostedMessages)
{
    WaitingGui w{Make("gui", WS_OVERLAPPEDWINDOW, nullptr),
                 CreateEvent(nullptr, TRUE, FALSE, nullptr)};
    HANDLE t = CreateThread(nullptr, 0, Sender, &w, 0, nullptr);
    gLog.Take();
    // Reading the status clears the marks for new input. Otherwise messages left from creating the
    // window could affect the wait below.
    GetQueueStatus(QS_ALLINPUT); // forget what came before
    SetEvent(w.go);
    // The GUI thread waits as the application's loops do; the sent message wakes it
    // (the sender posted before it sent).
    DWORD why = MsgWaitForMultipleObjects(0, nullptr, FALSE, 5000, QS_SENDMESSAGE);
    EXPECT_EQ(why, WAIT_OBJECT_0);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)); // runs the send, returns the post
    EXPECT_EQ(m.message, UINT(WM_USER + 3));
    DispatchMessage(&m);
    int loops = 0;
    // The sender's second send needs this thread to keep looking at its queue, so it cannot simply
    // wait for the thread to end. The wait below also watches the thread handle and so returns as
    // soon as the sender is done. The loop count bounds the test if it does not finish.
    while (WaitForSingleObject(t, 0) == WAIT_TIMEOUT && loops++ < 500)
    {
        if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&m);
        else
            MsgWaitForMultipleObjects(1, &t, FALSE, 100, QS_ALLINPUT);
    }
    Pump();
    // The two threads log independently, so their lines may interleave in different ways. Each
    // thread's own lines have a dependable order and are therefore compared apart.
    Lines gui, sender;
    for (const auto& l : gLog.Take())
        (l.rfind("gui:", 0) == 0 ? gui : sender).push_back(l);
    // The send ran before the post that came first; the second send may
    // come in while the peek still runs sends.
    ASSERT_EQ(gui.size(), 3u);
    EXPECT_EQ(gui[0], "gui:1(7)");
    EXPECT_TRUE(gui[1] == "gui:3(0)" || gui[2] == "gui:3(0)");
    EXPECT_EQ(sender, (Lines{"sender:got 8", "sender:timeout 1 10"}));
    CloseHandle(t);
    CloseHandle(w.go);
    DestroyWindow(w.gui);
}

namespace
{
// Shared with a thread that makes a window and then ignores its queue. The first event says the
// handle has been written, and the second that the sender has stopped waiting.
struct SlowWindow
{
    HWND hwnd = nullptr;
    HANDLE made = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE givenUp = CreateEvent(nullptr, TRUE, FALSE, nullptr);
};

DWORD WINAPI NeverPumps(LPVOID p)
{
    auto* slow = static_cast<SlowWindow*>(p);
    slow->hwnd = CreateWindowEx(0, "Recording", "slow", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
    SetEvent(slow->made);
    // Does not look at its queue until the sender has given up.
    WaitForSingleObject(slow->givenUp, 20000);
    MSG m;
    // Clears whatever is still queued before the window goes. The window is destroyed here because
    // only the thread that made it may do that.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&m);
    DestroyWindow(slow->hwnd);
    return 0;
}
} // namespace

TEST(Messages, SendMessageTimeoutGivesUpOnABusyThread)
{
    Make("x", WS_POPUP, nullptr); // registers the class
    SlowWindow made;
    HANDLE t = CreateThread(nullptr, 0, NeverPumps, &made, 0, nullptr);
    // The handle is read only after the event says it was written.
    WaitForSingleObject(made.made, INFINITE);
    HWND slow = made.hwnd;
    CloseHandle(made.made);
    // A value the call has to overwrite: after the timeout it must read 0, so a caller does not
    // mistake old contents for a reply.
    DWORD_PTR out = 77;
    EXPECT_EQ(SendMessageTimeout(slow, WM_USER + 1, 1, 0, SMTO_BLOCK, 50, &out), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
    EXPECT_EQ(out, 0u);
    SetEvent(made.givenUp);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    CloseHandle(made.givenUp);
    // The worker has ended and its window is gone, so this send fails as well, now because the
    // handle is dead and not because a thread is busy.
    EXPECT_EQ(SendMessageTimeout(slow, WM_USER + 1, 1, 0, SMTO_NORMAL, 50, &out), 0);
}

// ---- hooks and subclassing ------------------------------------------------------------

namespace
{
// Each handle is kept for CallNextHookEx in its own hook procedure and for removing the hook at
// the end of the test.
HHOOK gHook = nullptr, gHook2 = nullptr, gKbd = nullptr;
WNDPROC gOld = nullptr;

// Logs two private messages, keeps one to itself and hands the rest to the procedure it replaced.
// gOld must hold that procedure for as long as this one is installed, since nearly all messages of
// the window pass through it.
LRESULT CALLBACK Subclass(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_USER + 1 || m == WM_USER + 5)
        gLog.Add("sub:" + std::string(MessageName(m)));
    if (m == WM_USER + 5)
        return 5; // eaten here
    return CallWindowProc(gOld, h, m, wp, lp);
}

// A WH_GETMESSAGE hook gets the remove flag in wParam, so one posted message that is first peeked
// at and then removed is logged twice.
LRESULT CALLBACK GetMsgHook(int code, WPARAM wp, LPARAM lp)
{
    auto* m = reinterpret_cast<MSG*>(lp);
    if (m->message >= WM_USER)
        gLog.Add(std::string("hook:") + (wp == PM_REMOVE ? "remove" : "peek"));
    return CallNextHookEx(gHook, code, wp, lp);
}

LRESULT CALLBACK GetMsgHook2(int code, WPARAM wp, LPARAM lp)
{
    auto* m = reinterpret_cast<MSG*>(lp);
    if (m->message >= WM_USER)
        gLog.Add("hook2");
    if (m->message == WM_USER + 7)
        m->message = WM_USER + 8; // a hook may change the message
    // Passing the call on is what lets the older hook run. Because lParam points to the caller's
    // own MSG, the number changed above is what the older hook and the caller of PeekMessage see.
    return CallNextHookEx(gHook2, code, wp, lp);
}

// A non-zero answer drops the key. The test is on the virtual key code, so it covers the press and
// the release of X.
LRESULT CALLBACK KeyboardHook(int code, WPARAM wp, LPARAM lp)
{
    if (code == HC_ACTION && wp == 'X')
        return 1; // dropped
    return CallNextHookEx(gKbd, code, wp, lp);
}
} // namespace

TEST(Hooks, GetMessageHooksChainNewestFirstAndSubclassingSeesMessagesFirst)
{
    HWND w = Make("w", WS_OVERLAPPEDWINDOW, nullptr);
    gOld = reinterpret_cast<WNDPROC>(SetWindowLongPtr(w, GWLP_WNDPROC, LONG_PTR(Subclass)));
    EXPECT_EQ(gOld, Recording);
    gHook = SetWindowsHookEx(WH_GETMESSAGE, GetMsgHook, nullptr, GetCurrentThreadId());
    gHook2 = SetWindowsHookEx(WH_GETMESSAGE, GetMsgHook2, nullptr, GetCurrentThreadId());
    gLog.Take();
    PostMessage(w, WM_USER + 1, 0, 0);
    MSG m;
    PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
    PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
    DispatchMessage(&m);
    // A sent message does not pass through the queue, so neither hook logs it. The subclass
    // answers 5 itself, and Recording adds no line either.
    EXPECT_EQ(SendMessage(w, WM_USER + 5, 0, 0), 5);
    // The newest hook runs first on each look at the queue: two lines for the peek and two for the
    // removal. Dispatching then gives the subclass line before Recording's own, and the last line
    // belongs to the sent message.
    EXPECT_EQ(gLog.Take(), (Lines{"hook2", "hook:peek", "hook2", "hook:remove", "sub:WM_USER+",
                                  "w:1(0)", "sub:WM_USER+"}));
    PostMessage(w, WM_USER + 7, 0, 0);
    PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
    EXPECT_EQ(m.message, UINT(WM_USER + 8));
    UnhookWindowsHookEx(gHook2);
    UnhookWindowsHookEx(gHook);
    gLog.Take();
    PostMessage(w, WM_USER + 1, 0, 0);
    Pump();
    EXPECT_EQ(gLog.Take(), (Lines{"sub:WM_USER+", "w:1(0)"}));
    // The original procedure goes back before the window is destroyed, so the closing messages no
    // longer depend on gOld.
    SetWindowLongPtr(w, GWLP_WNDPROC, LONG_PTR(gOld));
    DestroyWindow(w);
}

TEST(Hooks, AKeyboardHookDropsKeys)
{
    HWND w = Make("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr);
    SetFocus(w);
    Pump();
    gKbd = SetWindowsHookEx(WH_KEYBOARD, KeyboardHook, nullptr, 0);
    gLog.Take();
    Key('X');
    Key('Y');
    Pump();
    // One pair of lines is left, the one for Y. Dropping the press of X also removes its WM_CHAR,
    // because characters are made from key-down messages.
    EXPECT_EQ(Only(gLog.Take(), {":WM_KEYDOWN", ":WM_CHAR"}), (Lines{"w:WM_KEYDOWN", "w:WM_CHAR"}));
    UnhookWindowsHookEx(gKbd);
    DestroyWindow(w);
}

// ---- input encoding -------------------------------------------------------------------

namespace
{
// Key and mouse messages in the order they reached a window procedure. The input tests and the
// mouse tests share it, so each clears it before the input it counts.
std::vector<MSG> gKeys;
LRESULT CALLBACK KeyRecorder(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if ((m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST))
    {
        // Only the message and its parameters are kept; time and point stay zero, so tests that
        // need the position take it from lParam or GetMessagePos.
        MSG msg{h, m, wp, lp, 0, {0, 0}};
        gKeys.push_back(msg);
    }
    return DefWindowProc(h, m, wp, lp);
}

HWND KeyWindow()
{
    static bool registered = false;
    if (!registered)
    {
        WNDCLASS wc{};
        wc.lpfnWndProc = KeyRecorder;
        wc.lpszClassName = "KeyRecorder";
        wc.style = CS_DBLCLKS;
        RegisterClass(&wc);
        registered = true;
    }
    // A pop-up without a frame has its client origin at the window's corner, here screen (300,
    // 200). The tests derive client coordinates from that: a click at (310, 220) arrives as (10,
    // 20).
    HWND w = CreateWindowEx(0, "KeyRecorder", "keys", WS_POPUP | WS_VISIBLE, 300, 200, 200, 100,
                            nullptr, nullptr, nullptr, nullptr);
    SetFocus(w);
    Pump();
    // Cleared last, so that nothing from showing and focusing the window is counted.
    gKeys.clear();
    return w;
}
} // namespace

TEST(Input, KeyMessagesCarryTheWin32ParameterBits)
{
    HWND w = KeyWindow();
    MrvInjectKey('A', TRUE);
    MrvInjectKey('A', TRUE); // auto-repeat
    MrvInjectKey('A', FALSE);
    MrvInjectKey(VK_MENU, TRUE);
    MrvInjectKey('F', TRUE);
    MrvInjectKey('F', FALSE);
    MrvInjectKey(VK_MENU, FALSE);
    MrvInjectKey(VK_LEFT, TRUE);
    Pump();
    struct Want
    {
        UINT message;
        WPARAM wp;
        DWORD lp;
    };
    // In lParam the low word is the repeat count and the next byte the scan code. Bit 24 marks an
    // extended key, bit 29 says Alt is held, bit 30 that the key was already down and bit 31 that
    // it is going up. So 0x401E0001 is a repeat of A, and 0xE0210001 is F released under Alt.
    // Alt's own release has bit 29 clear, because Alt is no longer held.
    const Want want[] = {{WM_KEYDOWN, 'A', 0x001E0001},    {WM_CHAR, 'a', 0x001E0001},
                         {WM_KEYDOWN, 'A', 0x401E0001},    {WM_CHAR, 'a', 0x401E0001},
                         {WM_KEYUP, 'A', 0xC01E0001},      {WM_SYSKEYDOWN, VK_MENU, 0x20380001},
                         {WM_SYSKEYDOWN, 'F', 0x20210001}, {WM_SYSCHAR, 'f', 0x20210001},
                         {WM_SYSKEYUP, 'F', 0xE0210001},   {WM_SYSKEYUP, VK_MENU, 0xC0380001},
                         {WM_KEYDOWN, VK_LEFT, 0x014B0001}};
    // Must stop the test on a mismatch, because the loop below indexes both lists with one
    // counter.
    ASSERT_EQ(gKeys.size(), std::size(want));
    for (size_t i = 0; i < gKeys.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(gKeys[i].message, want[i].message);
        EXPECT_EQ(gKeys[i].wParam, want[i].wp);
        EXPECT_EQ(DWORD(gKeys[i].lParam), want[i].lp);
    }
    // The thread's key state follows the messages it took.
    EXPECT_TRUE(GetKeyState(VK_LEFT) & 0x8000);
    EXPECT_FALSE(GetKeyState('A') & 0x8000);
    EXPECT_TRUE(GetAsyncKeyState(VK_LEFT) & 0x8000);
    MrvInjectKey(VK_LEFT, FALSE);
    Pump();
    // Shift makes capitals.
    gKeys.clear();
    MrvInjectKey(VK_SHIFT, TRUE);
    Key('B');
    Key('2');
    MrvInjectKey(VK_SHIFT, FALSE);
    Pump();
    std::string chars;
    for (const MSG& m : gKeys)
        if (m.message == WM_CHAR)
            chars += char(m.wParam);
    // Shifted 2 is '@' as on a US keyboard layout. Collecting only WM_CHAR leaves out the key
    // messages of Shift itself.
    EXPECT_EQ(chars, "B@");
    DestroyWindow(w);
}

TEST(Input, EscapeCanBeFishedOutOfTheQueueWithAKeyFilter)
{
    HWND w = KeyWindow();
    PostMessage(w, WM_USER, 0, 0);
    Key('Q');
    Key(VK_ESCAPE);
    MSG m;
    bool escape = false;
    // The filter takes key messages from behind the posted WM_USER without disturbing it. The loop
    // does not stop at Escape but runs until no key is left, which is what the last check relies
    // on.
    while (PeekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
        if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE)
            escape = true;
    EXPECT_TRUE(escape);
    // The posted message is still there; the keys are gone.
    EXPECT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_USER));
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    DestroyWindow(w);
}

TEST(Input, MouseMessagesGoToTheWindowUnderThePointOrTheCapture)
{
    HWND w = KeyWindow();
    MrvInjectKey(VK_CONTROL, TRUE);
    MrvInjectMouse(WM_LBUTTONDOWN, 310, 220, 0);
    MrvInjectMouse(WM_LBUTTONUP, 310, 220, 0);
    // One pixel away from the first press still counts as the same place, and the class has
    // CS_DBLCLKS, so this press arrives as WM_LBUTTONDBLCLK in place of a second WM_LBUTTONDOWN.
    MrvInjectMouse(WM_LBUTTONDOWN, 311, 221, 0); // a double click
    MrvInjectKey(VK_CONTROL, FALSE);
    Pump();
    std::vector<MSG> mouse;
    for (const MSG& m : gKeys)
        if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST)
            mouse.push_back(m);
    ASSERT_EQ(mouse.size(), 3u);
    EXPECT_EQ(mouse[0].message, UINT(WM_LBUTTONDOWN));
    // The flags give the state after the event: a press includes its own button, and the release
    // below leaves only Control.
    EXPECT_EQ(mouse[0].wParam, WPARAM(MK_LBUTTON | MK_CONTROL));
    EXPECT_EQ(mouse[0].lParam, MAKELPARAM(10, 20));
    EXPECT_EQ(mouse[1].message, UINT(WM_LBUTTONUP));
    EXPECT_EQ(mouse[1].wParam, WPARAM(MK_CONTROL));
    EXPECT_EQ(mouse[2].message, UINT(WM_LBUTTONDBLCLK));
    EXPECT_EQ(GET_X_LPARAM(mouse[2].lParam), 11);
    // The message position is in screen coordinates, unlike lParam. Both halves are read as signed
    // shorts, because screen coordinates can be negative.
    DWORD pos = GetMessagePos();
    EXPECT_EQ(short(LOWORD(pos)), 311);
    EXPECT_EQ(short(HIWORD(pos)), 221);
    // Releases the second press, so that no button is held when the capture part starts.
    MrvInjectMouse(WM_LBUTTONUP, 311, 221, 0);
    Pump();
    // With the capture, points outside still come here, in client coordinates.
    SetCapture(w);
    gKeys.clear();
    MrvInjectMouse(WM_MOUSEMOVE, 100, 100, 0);
    Pump();
    ASSERT_EQ(gKeys.size(), 1u);
    // The window starts at (300, 200), so screen (100, 100) becomes (-200, -100). The casts keep
    // the low 16 bits of each negative value, as lParam packs them.
    EXPECT_EQ(gKeys[0].lParam, MAKELPARAM(WORD(-200), WORD(-100)));
    ReleaseCapture();
    DestroyWindow(w);
}

// A window that takes no input (the owner of a modal dialog) gets no
// clicks, in its client or its frame; moves still reach it.
TEST(Input, ADisabledWindowGetsNoClicks)
{
    HWND w = KeyWindow();
    EnableWindow(w, FALSE);
    gKeys.clear();
    MrvInjectMouse(WM_LBUTTONDOWN, 310, 220, 0);
    MrvInjectMouse(WM_LBUTTONUP, 310, 220, 0);
    MrvInjectMouse(WM_RBUTTONDOWN, 310, 220, 0);
    MrvInjectMouse(WM_RBUTTONUP, 310, 220, 0);
    MrvInjectMouse(WM_MOUSEMOVE, 312, 222, 0);
    Pump();
    std::vector<UINT> got;
    for (const MSG& m : gKeys)
        if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
            (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK))
            got.push_back(m.message);
    EXPECT_EQ(got, std::vector<UINT>{WM_MOUSEMOVE});
    EnableWindow(w, TRUE);
    DestroyWindow(w);
}

TEST(Input, AConfinedCursorStaysInsideItsRectangleUntilFreed)
{
    HWND w = KeyWindow();
    const RECT inside{310, 210, 400, 260};
    ASSERT_TRUE(ClipCursor(&inside));
    RECT clip{};
    ASSERT_TRUE(GetClipCursor(&clip));
    EXPECT_EQ(clip.left, 310);
    EXPECT_EQ(clip.right, 400);
    const struct
    {
        // The point asked for and the point kept. The right and bottom edges lie outside the
        // rectangle, so 450 is held at 399 and 280 at 259, while the left and top edges are
        // inside.
        int x, y, keptX, keptY;
    } moves[] = {{100, 100, 310, 210}, {450, 280, 399, 259}, {350, 230, 350, 230}};
    for (const auto& m : moves)
    {
        SetCursorPos(m.x, m.y);
        POINT at{};
        GetCursorPos(&at);
        EXPECT_EQ(at.x, m.keptX) << m.x;
        EXPECT_EQ(at.y, m.keptY) << m.y;
    }
    // Input from the display is kept inside too, in client coordinates.
    gKeys.clear();
    MrvInjectMouse(WM_MOUSEMOVE, 100, 100, 0);
    Pump();
    ASSERT_EQ(gKeys.size(), 1u);
    // The point is first held at (310, 210) and then made relative to the window at (300, 200),
    // which gives (10, 10).
    EXPECT_EQ(gKeys[0].lParam, MAKELPARAM(10, 10));
    // The confinement applies to the whole screen and not to this window, so it has to be lifted
    // here or it would bend the mouse positions of later tests.
    ASSERT_TRUE(ClipCursor(nullptr));
    SetCursorPos(100, 100);
    POINT at{};
    GetCursorPos(&at);
    EXPECT_EQ(at.x, 100);
    DestroyWindow(w);
}

// ---- timers --------------------------------------------------------------------------------

namespace
{
int gTicks = 0;
void CALLBACK TimerProc(HWND, UINT m, UINT_PTR, DWORD)
{
    if (m == WM_TIMER)
        ++gTicks;
}
} // namespace

TEST(Timers, WindowTimersArriveAsWmTimerAndEndWithTheWindow)
{
    HWND w = Make("w", WS_OVERLAPPEDWINDOW, nullptr);
    EXPECT_EQ(SetTimer(w, 1144, 10, nullptr), 1144u);
    gLog.Take();
    MSG m;
    // The message filter makes this wait for the timer alone, whatever else is queued for the
    // window.
    ASSERT_TRUE(GetMessage(&m, w, WM_TIMER, WM_TIMER));
    EXPECT_EQ(m.wParam, 1144u);
    DispatchMessage(&m);
    EXPECT_EQ(gLog.Take(), (Lines{"w:WM_TIMER"}));
    EXPECT_TRUE(KillTimer(w, 1144));
    // The second call fails because the timer no longer exists.
    EXPECT_FALSE(KillTimer(w, 1144));
    // Without a window the id passed in is not used; the system picks one and returns it, and that
    // value is needed to kill the timer. DispatchMessage calls the procedure itself.
    UINT_PTR id = SetTimer(nullptr, 0, 10, TimerProc);
    gTicks = 0;
    // The counter is checked before each wait, so the loop ends right after the first tick and the
    // count is exactly 1.
    while (gTicks == 0 && GetMessage(&m, nullptr, 0, 0))
        DispatchMessage(&m);
    EXPECT_EQ(gTicks, 1);
    KillTimer(nullptr, id);
    // The window's timer ends with it: a thread timer set after it and due
    // later is the first to arrive (a timer still alive would come first).
    SetTimer(w, 7, 10, nullptr);
    DestroyWindow(w);
    const UINT_PTR later = SetTimer(nullptr, 0, 30, nullptr);
    std::vector<MSG> arrived;
    while (GetMessage(&m, nullptr, WM_TIMER, WM_TIMER))
    {
        arrived.push_back(m);
        // A null window together with the returned id marks the thread timer. The id alone could
        // also be that of a window's timer.
        if (!m.hwnd && m.wParam == later)
            break;
    }
    KillTimer(nullptr, later);
    ASSERT_FALSE(arrived.empty());
    for (const MSG& timer : arrived)
        EXPECT_NE(timer.hwnd, w) << timer.wParam;
    EXPECT_EQ(arrived.back().wParam, later);
}

// ---- painting -------------------------------------------------------------------------------

namespace
{
// The area given to the latest WM_PAINT; with gErase it shows which part was painted and whether
// the background was erased first.
RECT gPaint;
int gErase = 0;
// Fills the client area red, so a red pixel means painted here and the window colour means erased
// or untouched. BeginPaint clears the update region; without it WM_PAINT would keep coming.
// Erasing is only counted and then left to the default handling.
LRESULT CALLBACK Painter(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_ERASEBKGND)
        ++gErase;
    if (m == WM_PAINT)
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        gPaint = ps.rcPaint;
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        RECT all{0, 0, 1000, 1000};
        FillRect(dc, &all, red); // clipped to the update region
        DeleteObject(red);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, m, wp, lp);
}

void RegisterPainter()
{
    WNDCLASS wc{};
    wc.lpfnWndProc = Painter;
    wc.lpszClassName = "Painter";
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    RegisterClass(&wc); // fails harmlessly the second time
}
} // namespace

TEST(Painting, UpdateRegionsDriveWmPaintAndClipIt)
{
    RegisterPainter();
    HWND w = CreateWindowEx(0, "Painter", "", WS_POPUP | WS_VISIBLE, 500, 400, 100, 80, nullptr,
                            nullptr, nullptr, nullptr);
    Pump(); // the first paint
    HBITMAP before = MrvCaptureWindow(w);
    EXPECT_EQ(PixelAt(before, 50, 50), RGB(255, 0, 0));
    DeleteObject(before);
    HDC dc = GetDC(w);
    RECT all{0, 0, 100, 80};
    // Turns the whole client area white without WM_PAINT, so that the red drawn next shows exactly
    // which pixels the update covered.
    FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
    ReleaseDC(w, dc);
    RECT part{10, 20, 30, 25};
    gErase = 0;
    InvalidateRect(w, &part, FALSE);
    RECT u;
    EXPECT_TRUE(GetUpdateRect(w, &u, FALSE));
    EXPECT_TRUE(EqualRect(&u, &part));
    // Sends WM_PAINT at once without the message loop, so gPaint can be checked on the next line.
    UpdateWindow(w);
    EXPECT_TRUE(EqualRect(&gPaint, &part));
    EXPECT_EQ(gErase, 0);
    EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));
    HBITMAP shot = MrvCaptureWindow(w);
    EXPECT_EQ(PixelAt(shot, 10, 20), RGB(255, 0, 0));
    // Right and bottom edges are exclusive: the area from (10, 20) to (30, 25) has (29, 24) as its
    // last painted pixel, and x = 30 stays white.
    EXPECT_EQ(PixelAt(shot, 29, 24), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(shot, 30, 24), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(shot, 9, 20), RGB(255, 255, 255));
    DeleteObject(shot);
    // Validated areas are not painted; erase comes with the request for it.
    InvalidateRect(w, nullptr, TRUE);
    ValidateRect(w, nullptr);
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, w, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    InvalidateRect(w, nullptr, TRUE);
    // WM_PAINT stands for a pending update region and is not a stored message, so it is there to
    // be seen for as long as the region is not empty.
    EXPECT_TRUE(PeekMessage(&m, w, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    Pump();
    EXPECT_EQ(gErase, 1);
    DestroyWindow(w);
}

TEST(Painting, AWindowSizedWhileHiddenIsCapturedAndShownAtItsNewSize)
{
    RegisterPainter();
    // Hidden from its creation on, or with a DC (and so a raster) taken
    // before it is sized.
    for (bool dcBefore : {false, true})
    {
        HWND w = CreateWindowEx(0, "Painter", "", WS_POPUP, 500, 400, 100, 80, nullptr, nullptr,
                                nullptr, nullptr);
        // Taking a DC and giving it back is enough to create the raster at 100 by 80, which the
        // resize below then has to replace.
        if (dcBefore)
            ReleaseDC(w, GetDC(w));
        SetWindowPos(w, nullptr, 0, 0, 160, 120, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        HBITMAP shot = MrvCaptureWindow(w);
        BITMAP bm{};
        GetObject(shot, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, 160) << dcBefore;
        EXPECT_EQ(bm.bmHeight, 120) << dcBefore;
        // Nothing has been painted yet, so the far corner shows the button face colour and neither
        // the class brush nor red. It lies outside the old 100 by 80 size, which shows that the
        // capture covers the new area.
        EXPECT_EQ(PixelAt(shot, 159, 119), GetSysColor(COLOR_BTNFACE)) << dcBefore;
        DeleteObject(shot);
        ShowWindow(w, SW_SHOWNA);
        Pump(); // the first paint covers the whole new size
        shot = MrvCaptureWindow(w);
        EXPECT_EQ(PixelAt(shot, 159, 119), RGB(255, 0, 0)) << dcBefore;
        EXPECT_EQ(PixelAt(shot, 0, 0), RGB(255, 0, 0)) << dcBefore;
        DeleteObject(shot);
        DestroyWindow(w);
    }
}

TEST(Painting, ChildrenAreClippedOutOfTheirParentAndTheScreenComposesWindows)
{
    RegisterPainter();
    HWND top = CreateWindowEx(0, "Painter", "", WS_POPUP | WS_VISIBLE, 600, 500, 100, 100, nullptr,
                              nullptr, nullptr, nullptr);
    // The child covers screen (610, 510) up to, but not including, (630, 530), so (615, 515) lies
    // inside it and (630, 530) belongs to the parent again.
    HWND child = Make("c", WS_CHILD | WS_VISIBLE, top, 1, 10, 10, 20, 20);
    Pump();
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(screen, 600 + 50, 500 + 50), RGB(255, 0, 0));     // the parent
    EXPECT_EQ(GetPixel(screen, 600 + 15, 500 + 15), RGB(255, 255, 255)); // the child's own
    EXPECT_EQ(GetPixel(screen, 5, 5), GetSysColor(COLOR_DESKTOP));
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(WindowFromPoint(POINT{615, 515}), child);
    EXPECT_EQ(WindowFromPoint(POINT{650, 550}), top);
    // Hiding the child uncovers part of the parent. Hit testing changes at once, but the red
    // appears only after the pump has run the parent's WM_PAINT.
    ShowWindow(child, SW_HIDE);
    EXPECT_EQ(WindowFromPoint(POINT{615, 515}), top);
    Pump();
    screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(screen, 600 + 15, 500 + 15), RGB(255, 0, 0)); // the parent again
    ReleaseDC(nullptr, screen);
    // A window above covers the one below on the screen.
    HWND cover = CreateWindowEx(0, "Recording", "", WS_POPUP | WS_VISIBLE, 640, 540, 100, 100,
                                nullptr, nullptr, nullptr, nullptr);
    Pump();
    HBITMAP shot = MrvCaptureScreen();
    EXPECT_EQ(PixelAt(shot, 650, 550), RGB(255, 255, 255));
    // Just outside both the hidden child's place and the cover, which starts at (640, 540), so the
    // parent must still show here.
    EXPECT_EQ(PixelAt(shot, 630, 530), RGB(255, 0, 0));
    DeleteObject(shot);
    EXPECT_EQ(WindowFromPoint(POINT{650, 550}), cover);
    DestroyWindow(cover);
    DestroyWindow(top);
}

namespace
{
// What Activating answers to WM_MOUSEACTIVATE. A test that changes it has to set it back, since
// the value outlives the test.
LRESULT gActivateAnswer = MA_ACTIVATE;
LRESULT CALLBACK Activating(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_MOUSEACTIVATE)
        return gActivateAnswer;
    return KeyRecorder(h, m, wp, lp);
}

HHOOK gMouse = nullptr;
std::vector<MOUSEHOOKSTRUCT> gMouseSeen;
// Takes only the left press and lets the release through. The structure is copied because lParam
// points to data that is valid only during the call.
LRESULT CALLBACK MouseHook(int code, WPARAM wp, LPARAM lp)
{
    if (code == HC_ACTION && wp == WM_LBUTTONDOWN)
    {
        gMouseSeen.push_back(*reinterpret_cast<MOUSEHOOKSTRUCT*>(lp));
        return 1; // eaten
    }
    return CallNextHookEx(gMouse, code, wp, lp);
}

struct PaintJob
{
    HWND hwnd;
};

// Draws ten pixels, x from 5 to 14 in row 5, from a thread that does not own the window.
DWORD WINAPI PaintFromWorker(LPVOID p)
{
    HWND h = static_cast<PaintJob*>(p)->hwnd;
    HDC dc = GetDC(h);
    for (int i = 0; i < 10; ++i)
        SetPixelV(dc, 5 + i, 5, RGB(0, 0, 255));
    ReleaseDC(h, dc);
    return 0;
}
} // namespace

TEST(Input, AClickActivatesAnInactiveWindowUnlessItSaysNo)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = Activating;
    wc.lpszClassName = "Activating";
    RegisterClass(&wc);
    HWND a = CreateWindowEx(0, "Activating", "a", WS_POPUP | WS_VISIBLE, 100, 600, 100, 100,
                            nullptr, nullptr, nullptr, nullptr);
    HWND b = CreateWindowEx(0, "Activating", "b", WS_POPUP | WS_VISIBLE, 300, 600, 100, 100,
                            nullptr, nullptr, nullptr, nullptr);
    Pump();
    // Both windows were shown on creation, and the later one holds the activation, so the first
    // click below goes to an inactive window.
    EXPECT_EQ(GetActiveWindow(), b);
    gKeys.clear();
    MrvInjectMouse(WM_LBUTTONDOWN, 150, 650, 0);
    MrvInjectMouse(WM_LBUTTONUP, 150, 650, 0);
    Pump();
    EXPECT_EQ(GetActiveWindow(), a);
    // With MA_ACTIVATE the click both activates the window and is delivered to it, press and
    // release.
    EXPECT_EQ(gKeys.size(), 2u);
    gActivateAnswer = MA_NOACTIVATEANDEAT;
    gKeys.clear();
    MrvInjectMouse(WM_LBUTTONDOWN, 350, 650, 0);
    MrvInjectMouse(WM_LBUTTONUP, 350, 650, 0);
    Pump();
    EXPECT_EQ(GetActiveWindow(), a);
    ASSERT_EQ(gKeys.size(), 1u); // the press was eaten
    EXPECT_EQ(gKeys[0].message, UINT(WM_LBUTTONUP));
    gActivateAnswer = MA_ACTIVATE;
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST(Hooks, AMouseHookSeesWhereThePressGoesAndCanEatIt)
{
    HWND w = KeyWindow();
    gMouse = SetWindowsHookEx(WH_MOUSE, MouseHook, nullptr, GetCurrentThreadId());
    gMouseSeen.clear();
    MrvInjectMouse(WM_LBUTTONDOWN, 320, 210, 0);
    MrvInjectMouse(WM_LBUTTONUP, 320, 210, 0);
    Pump();
    // Removed before the assertions: one that fails leaves the test at once, and a hook still
    // installed would eat the presses of later tests.
    UnhookWindowsHookEx(gMouse);
    ASSERT_EQ(gMouseSeen.size(), 1u);
    EXPECT_EQ(gMouseSeen[0].hwnd, w);
    EXPECT_EQ(gMouseSeen[0].pt.x, 320);
    EXPECT_EQ(gMouseSeen[0].pt.y, 210);
    EXPECT_EQ(gMouseSeen[0].wHitTestCode, UINT(HTCLIENT));
    ASSERT_EQ(gKeys.size(), 1u);
    EXPECT_EQ(gKeys[0].message, UINT(WM_LBUTTONUP));
    DestroyWindow(w);
}

TEST(Painting, OtherThreadsDrawIntoAWindowsDc)
{
    RegisterPainter();
    HWND w = CreateWindowEx(0, "Painter", "", WS_POPUP | WS_VISIBLE, 700, 100, 50, 50, nullptr,
                            nullptr, nullptr, nullptr);
    Pump();
    PaintJob job{w};
    HANDLE t = CreateThread(nullptr, 0, PaintFromWorker, &job, 0, nullptr);
    // This wait does not run messages, so the worker's GetDC and drawing must finish without help
    // from the window's own thread, or both would wait for good.
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(screen, 705, 105), RGB(0, 0, 255));
    // The last blue pixel is at client x = 14, screen 714. The next one still has the red of the
    // first paint, which shows that the drawing stayed within its ten pixels.
    EXPECT_EQ(GetPixel(screen, 714, 105), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(screen, 715, 105), RGB(255, 0, 0));
    ReleaseDC(nullptr, screen);
    DestroyWindow(w);
}

namespace
{
HHOOK gCbt = nullptr;
// The procedure replaced by the hook. There is one slot, so it serves a single attached window at
// a time.
WNDPROC gBefore = nullptr;
std::vector<std::string> gCbtSeen;

LRESULT CALLBACK Attached(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_NCCREATE)
        gCbtSeen.push_back("attached:WM_NCCREATE");
    return CallWindowProc(gBefore, h, m, wp, lp);
}

// Runs when the new window has a handle but has not had a message yet. A non-zero answer cancels
// the creation, and it is given before the procedure is replaced, so a refused window leaves
// gBefore alone. The class is read as text, so it must be given by name.
LRESULT CALLBACK CbtHook(int code, WPARAM wp, LPARAM lp)
{
    if (code == HCBT_CREATEWND)
    {
        auto* c = reinterpret_cast<CBT_CREATEWND*>(lp);
        gCbtSeen.push_back(std::string("create:") + c->lpcs->lpszClass);
        if (std::string(c->lpcs->lpszName ? c->lpcs->lpszName : "") == "refused")
            return 1;
        // Replacing the procedure here catches the very first message, as
        // MFC attaches its window objects.
        gBefore = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(reinterpret_cast<HWND>(wp), GWLP_WNDPROC, LONG_PTR(Attached)));
    }
    else if (code == HCBT_DESTROYWND)
        gCbtSeen.push_back("destroy");
    return CallNextHookEx(gCbt, code, wp, lp);
}
} // namespace

TEST(Hooks, ACbtHookSeesCreationBeforeTheFirstMessage)
{
    gCbt = SetWindowsHookEx(WH_CBT, CbtHook, nullptr, GetCurrentThreadId());
    gCbtSeen.clear();
    HWND e =
        CreateWindowEx(0, "Edit", "x", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(CreateWindowEx(0, "Edit", "refused", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr,
                             nullptr, nullptr),
              nullptr);
    DestroyWindow(e);
    UnhookWindowsHookEx(gCbt);
    // The refused window is logged when its creation is tried, but it gets no WM_NCCREATE and no
    // "destroy", because it did not come to life. CreateWindowEx returned null for it.
    EXPECT_EQ(gCbtSeen, (std::vector<std::string>{"create:Edit", "attached:WM_NCCREATE",
                                                  "create:Edit", "destroy"}));
}

TEST(WindowFrame, TheCloseBoxAndAltF4CloseAndTheCaptionMovesTheWindow)
{
    HWND w = Make("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, 200, 200, 300, 200);
    Pump();
    RECT r;
    GetWindowRect(w, &r);
    // The close box sits at the right end of the caption.
    POINT close{r.right - 4 - 2 - 8, r.top + 4 + 9};
    // Hit testing takes screen coordinates, and sending the message directly checks the frame's
    // areas without moving the mouse.
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(close.x, close.y)), HTCLOSE);
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(r.left + 100, r.top + 10)), HTCAPTION);
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(r.left + 1, r.top + 100)), HTLEFT);
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(r.left + 100, r.top + 100)), HTCLIENT);
    // Dragging the caption moves the window.
    MrvInjectMouse(WM_LBUTTONDOWN, r.left + 100, r.top + 10, 0);
    // The pointer moves by (30, 40) from where the caption was pressed, and the window has to move
    // by the same amount.
    MrvInjectMouse(WM_MOUSEMOVE, r.left + 130, r.top + 50, 0);
    MrvInjectMouse(WM_LBUTTONUP, r.left + 130, r.top + 50, 0);
    Pump();
    RECT moved;
    GetWindowRect(w, &moved);
    EXPECT_EQ(moved.left, r.left + 30);
    EXPECT_EQ(moved.top, r.top + 40);
    gLog.Take();
    // The close point was worked out before the drag, so the same (30, 40) is added to follow the
    // window.
    MrvInjectMouse(WM_LBUTTONDOWN, close.x + 30, close.y + 40, 0);
    MrvInjectMouse(WM_LBUTTONUP, close.x + 30, close.y + 40, 0);
    Pump();
    EXPECT_FALSE(IsWindow(w));
    Lines seen = Only(gLog.Take(), {":WM_SYSCOMMAND", ":WM_CLOSE", ":WM_DESTROY"});
    // The box does not destroy the window directly: it gives a system command, that becomes
    // WM_CLOSE, and the default handling of WM_CLOSE destroys the window. A window that handles
    // WM_CLOSE can thus stay open.
    EXPECT_EQ(seen, (Lines{"w:WM_SYSCOMMAND", "w:WM_CLOSE", "w:WM_DESTROY"}));
    HWND v = Make("v", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr);
    SetFocus(v);
    // Alt has to be down while F4 is pressed, so the key arrives as a system key, which the
    // default handling turns into a close.
    MrvInjectKey(VK_MENU, TRUE);
    Key(VK_F4);
    MrvInjectKey(VK_MENU, FALSE);
    Pump();
    EXPECT_FALSE(IsWindow(v));
}
