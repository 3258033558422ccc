// Frame windows: resources of a frame, the frames around a window,
// accelerators, command routing to the application, F1 and Shift+F1 help,
// and the tool hit test of windows. Headless.

#include "platform/mfc/afxwin.h"

#include "platform/program/MessageBoxAnswer.h"
#include "platform/tests/mfc/data/MfcTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Runs during static initialisation, so headless mode is on before a test creates its first
// window.
const bool kFrameHeadless = []
{
    MrvSetHeadless(TRUE);
    return true;
}();

// The data comes first and the command second, in the order of WinHelp's parameters.
typedef std::pair<DWORD_PTR, UINT> Request;

/// Records the help requests instead of showing help.
class CHelpApp : public CWinApp
{
    DECLARE_MESSAGE_MAP()
public:
    CHelpApp() : CWinApp("MfcFrameTest") {}
    void WinHelp(DWORD_PTR data, UINT command) override
    {
        // The help handlers of the frame and the application end in this virtual call, so the list
        // holds the requests in the order they were made.
        requests.push_back({data, command});
        // Copied at the moment of the call, because the mode may change before the test looks at
        // it.
        helpModeAtRequest = m_bHelpMode;
    }
    void OnAppOnly() { ++appCommands; }

    std::vector<Request> requests;
    BOOL helpModeAtRequest = FALSE;
    int appCommands = 0;
};

// These entries are reached when the frame leaves a command unhandled. ID_HELP is in both maps,
// and for a command sent to the frame the frame's entry comes first.
BEGIN_MESSAGE_MAP(CHelpApp, CWinApp)
ON_COMMAND(ID_FRAME_APP_ONLY, OnAppOnly)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
ON_COMMAND(ID_HELP_INDEX, CWinApp::OnHelpIndex)
ON_COMMAND(ID_HELP_FINDER, CWinApp::OnHelpFinder)
ON_COMMAND(ID_HELP_USING, CWinApp::OnHelpUsing)
END_MESSAGE_MAP()

int gFramesDeleted = 0;

class CTestFrame : public CFrameWnd
{
    DECLARE_MESSAGE_MAP()
public:
    // A frame deletes itself with its window, so the count shows whether the object really went.
    ~CTestFrame() override { ++gFramesDeleted; }
    void OnRun() { ++runs; }
    int runs = 0;
};

BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
ON_COMMAND(ID_FRAME_RUN, OnRun)
ON_COMMAND(ID_HELP, CFrameWnd::OnHelp)
ON_COMMAND(ID_CONTEXT_HELP, CFrameWnd::OnContextHelp)
END_MESSAGE_MAP()

/// A child window with help of its own: it answers F1 and Shift+F1 with
/// `context` (0: no answer) and notes whether help mode was on.
class CHelpChild : public CWnd
{
    DECLARE_MESSAGE_MAP()
public:
    explicit CHelpChild(DWORD context) : context(context) {}
    LRESULT OnCommandHelp(WPARAM, LPARAM)
    {
        if (context)
            AfxGetApp()->WinHelp(context, HELP_CONTEXT);
        // Nonzero says the request is answered; 0 lets the search go on to the parent window.
        return context != 0;
    }
    LRESULT OnHelpHitTest(WPARAM, LPARAM lParam)
    {
        // The casts to short keep the sign of the coordinates: a low word of 0xFFFF becomes -1,
        // not 65535.
        hitPoint = POINT{short(LOWORD(lParam)), short(HIWORD(lParam))};
        helpModeSeen = AfxGetApp()->m_bHelpMode;
        return LRESULT(context);
    }
    DWORD context;
    POINT hitPoint{-1, -1};
    BOOL helpModeSeen = FALSE;
};

BEGIN_MESSAGE_MAP(CHelpChild, CWnd)
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
END_MESSAGE_MAP()

void FrameKey(UINT vk)
{
    MrvInjectKey(vk, TRUE);
    MrvInjectKey(vk, FALSE);
}

void Click(POINT screen, UINT down = WM_LBUTTONDOWN)
{
    // For the left and right buttons the "up" message is the "down" message plus one, for example
    // 0x0201 and 0x0202.
    MrvInjectMouse(down, screen.x, screen.y, 0);
    MrvInjectMouse(down + 1, screen.x, screen.y, 0);
}

/// Runs the thread's loop (pre-translation included) until the queue is empty.
void PumpThread(CWinThread& thread)
{
    MSG m;
    // WM_QUIT ends the loop but stays in the queue, as the peek does not remove it.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE) && m.message != WM_QUIT)
        thread.PumpMessage();
}

POINT CentreOf(HWND hwnd)
{
    RECT r;
    GetWindowRect(hwnd, &r);
    // For a child 50 wide and 30 high this is the point 25, 15 inside it, which the help mode test
    // relies on.
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::string TextOf(HWND hwnd)
{
    char buffer[256] = {0};
    GetWindowTextA(hwnd, buffer, sizeof buffer);
    return buffer;
}

/// An application whose main window is a frame of IDR_FRAME with two
/// children: `helpful` (its own help context) and `plain` (none).
struct FrameApp
{
    FrameApp() : saved(AfxGetThread())
    {
        frame = new CTestFrame;
        // Title, menu, accelerator table and help id all come from resources under this one id.
        EXPECT_TRUE(frame->LoadFrame(IDR_FRAME, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
        frame->MoveWindow(20, 20, 300, 200);
        // As the main window the frame receives the help commands, and closing it ends the message
        // loop.
        app.m_pMainWnd = frame;
        EXPECT_TRUE(helpful.Create(nullptr, "helpful", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 40),
                                   frame, 1));
        EXPECT_TRUE(plain.Create(nullptr, "plain", WS_CHILD | WS_VISIBLE, CRect(80, 10, 130, 40),
                                 frame, 2));
        PumpThread(app);
    }
    ~FrameApp()
    {
        // The pointer is null when a test has already closed the frame.
        if (frame && ::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        app.m_pMainWnd = nullptr;
        MSG m;
        // Empties the queue, a WM_QUIT included, so nothing left over reaches the next test.
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        {
        }
        AfxSetThread(saved);
    }
    HWND hwnd() const { return frame->m_hWnd; }

    // Must stay ahead of app: members are initialised in the order they are declared, and
    // constructing the application makes it the current thread. Declared later, this would save
    // the wrong one.
    CWinThread* saved;
    CHelpApp app;
    CTestFrame* frame = nullptr;
    CHelpChild helpful{0x10077};
    CHelpChild plain{0};
};
} // namespace

TEST(FrameTest, LoadFrameTakesTheResourcesOfItsIdAndClosingTheMainFrameEndsTheLoop)
{
    FrameApp a;
    HWND hwnd = a.hwnd();
    EXPECT_TRUE(a.frame->IsFrameWnd());
    EXPECT_FALSE(a.helpful.IsFrameWnd());
    EXPECT_EQ(TextOf(hwnd), "Frame title");
    EXPECT_EQ(a.frame->m_nIDHelp, UINT(IDR_FRAME));
    char item[32] = {0};
    ASSERT_NE(::GetMenu(hwnd), nullptr);
    ::GetMenuStringA(::GetMenu(hwnd), 0, item, sizeof item, MF_BYPOSITION);
    EXPECT_STREQ(item, "&Tools");
    EXPECT_NE(a.frame->m_hAccelTable, nullptr);
    EXPECT_FALSE(a.frame->LoadAccelTable(MAKEINTRESOURCE(IDR_MAIN_MENU)));

    // The frames around windows: parents, owners, frames in frames.
    CWnd owned, loose;
    ASSERT_TRUE(owned.CreateEx(0, nullptr, "owned", WS_POPUP, 0, 0, 20, 20, hwnd, nullptr));
    ASSERT_TRUE(loose.CreateEx(0, nullptr, "loose", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr));
    // On the heap like the main frame, since it too deletes itself with its window.
    auto* inner = new CFrameWnd;
    ASSERT_TRUE(
        inner->Create(nullptr, "inner", WS_CHILD | WS_VISIBLE, CRect(0, 50, 100, 150), a.frame));
    CWnd deep;
    ASSERT_TRUE(deep.Create(nullptr, "deep", WS_CHILD, CRect(0, 0, 10, 10), inner, 3));
    struct Case
    {
        const char* name;
        CWnd* wnd;
        // The parent is the nearest frame above the window and leaves out the window itself, while
        // the top is the outermost frame and may be the window itself. For "deep" they are the
        // inner frame and the main one.
        CFrameWnd *parent, *top;
    } cases[] = {
        {"child", &a.helpful, a.frame, a.frame},
        {"owned pop-up", &owned, a.frame, a.frame},
        {"unowned pop-up", &loose, nullptr, nullptr},
        {"inner frame", inner, a.frame, a.frame},
        {"child of the inner frame", &deep, inner, a.frame},
        {"the frame", a.frame, nullptr, a.frame},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.wnd->GetParentFrame(), c.parent);
        EXPECT_EQ(c.wnd->GetTopLevelFrame(), c.top);
    }

    // Close: the frames go with their objects, the loop gets WM_QUIT.
    gFramesDeleted = 0;
    a.frame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_FALSE(::IsWindow(owned.m_hWnd));
    // Counts CTestFrame objects; the inner frame is a plain CFrameWnd and does not add to it.
    EXPECT_EQ(gFramesDeleted, 1);
    EXPECT_EQ(a.app.m_pMainWnd, nullptr);
    // The object has deleted itself, and the null keeps the destructor of FrameApp away from it.
    a.frame = nullptr;
    MSG m;
    EXPECT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST(FrameTest, AcceleratorsAndCommandsReachTheFrameThenTheApplication)
{
    FrameApp a;
    // A key of the frame's table while a child has the focus.
    a.plain.SetFocus();
    // The key goes to the child, but pre-translation also tries the accelerator table of the frame
    // around it, which turns it into ID_FRAME_RUN.
    FrameKey(VK_F7);
    PumpThread(a.app);
    EXPECT_EQ(a.frame->runs, 1);
    // A command the frame does not handle goes on to the application.
    a.frame->SendMessage(WM_COMMAND, ID_FRAME_APP_ONLY);
    EXPECT_EQ(a.app.appCommands, 1);
    // Help commands of the application's map.
    struct Case
    {
        UINT id;
        UINT command;
    } cases[] = {{ID_HELP_INDEX, HELP_INDEX},
                 {ID_HELP_FINDER, HELP_FINDER},
                 {ID_HELP_USING, HELP_HELPONHELP}};
    for (const Case& c : cases)
    {
        a.app.requests.clear();
        a.frame->SendMessage(WM_COMMAND, c.id);
        EXPECT_EQ(a.app.requests, (std::vector<Request>{{0, c.command}})) << c.id;
    }
    // The frame's own index and finder.
    a.app.requests.clear();
    // Called directly and without clearing in between, so both requests are expected in this
    // order.
    a.frame->OnHelpIndex();
    a.frame->OnHelpFinder();
    EXPECT_EQ(a.app.requests, (std::vector<Request>{{0, HELP_INDEX}, {0, HELP_FINDER}}));
}

TEST(FrameTest, F1AsksTheFocusedWindowsThenTheFrame)
{
    FrameApp a;
    // The base added to the id keeps the help contexts of resources apart from those of commands,
    // prompts and window areas.
    const DWORD frameHelp = HID_BASE_RESOURCE + IDR_FRAME;
    struct Case
    {
        const char* name;
        HWND focus;
        // Becomes the frame's help id for this case. With 0 neither the child nor the frame has an
        // answer, and the request falls through to the finder.
        UINT helpId;
        std::vector<Request> expected;
    } cases[] = {
        {"a child with help", a.helpful, IDR_FRAME, {{0x10077, HELP_CONTEXT}}},
        {"a child without help", a.plain, IDR_FRAME, {{frameHelp, HELP_CONTEXT}}},
        {"the frame", a.hwnd(), IDR_FRAME, {{frameHelp, HELP_CONTEXT}}},
        {"a frame without help id", a.plain, 0, {{0, HELP_FINDER}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        a.app.requests.clear();
        a.frame->m_nIDHelp = c.helpId;
        ::SetFocus(c.focus);
        FrameKey(VK_F1); // WM_HELP, which sends ID_HELP to the main window
        PumpThread(a.app);
        EXPECT_EQ(a.app.requests, c.expected);
    }
    a.frame->m_nIDHelp = IDR_FRAME;

    // While a message box shows, help is the help of its prompt (none for -1).
    {
        // The function runs while the box is up, the one time its prompt is the current help
        // context.
        mrvtest::MessageBoxAnswer helpWhileShown(
            [&](const mrvtest::MessageBoxSeen&)
            {
                a.app.OnHelp();
                return IDOK;
            });
        a.app.requests.clear();
        AfxMessageBox("with help", MB_OK, 7);
        // Help asked for here must add nothing, so the list ends with just the entry for prompt 7:
        // HID_BASE_PROMPT + 7.
        AfxMessageBox("without help", MB_OK, UINT(-1));
    }
    EXPECT_EQ(a.app.requests, (std::vector<Request>{{HID_BASE_PROMPT + 7, HELP_CONTEXT}}));
    // The context is put back when the box closes, so later help does not show the prompt of an
    // old box.
    EXPECT_EQ(a.app.m_dwPromptContext, 0u);
}

TEST(FrameTest, ShiftF1ModeGivesTheHelpOfWhatIsClickedOrNothing)
{
    FrameApp a;
    RECT client;
    a.frame->GetClientRect(&client);
    // Ten pixels in from the lower right corner, clear of both children, which lie at the upper
    // left.
    POINT empty = {client.right - 10, client.bottom - 10};
    a.frame->ClientToScreen(&empty);
    RECT window;
    ::GetWindowRect(a.hwnd(), &window);
    POINT caption = {(window.left + window.right) / 2, window.top};
    // Steps down from the top edge until the frame reports its caption, so the test does not
    // depend on the thickness of the border.
    while (caption.y < window.bottom &&
           a.frame->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(caption.x, caption.y)) != HTCAPTION)
        ++caption.y;
    ASSERT_LT(caption.y, window.bottom);
    const DWORD frameHelp = HID_BASE_RESOURCE + IDR_FRAME;

    struct Case
    {
        const char* name;
        // A function, not a ready list of events, so the input is queued when its case runs and
        // not while the table is built.
        std::function<void()> input;
        std::vector<Request> expected;
    } cases[] = {
        {"a child that answers", [&] { Click(CentreOf(a.helpful)); }, {{0x10077, HELP_CONTEXT}}},
        {"a child that does not answer: its frame",
         [&] { Click(CentreOf(a.plain)); },
         {{frameHelp, HELP_CONTEXT}}},
        {"the frame's client area", [&] { Click(empty); }, {{frameHelp, HELP_CONTEXT}}},
        {"the caption", [&] { Click(caption); }, {{HID_BASE_NCAREAS + HTCAPTION, HELP_CONTEXT}}},
        {"Esc", [] { FrameKey(VK_ESCAPE); }, {}},
        {"a right click", [&] { Click(CentreOf(a.helpful), WM_RBUTTONDOWN); }, {}},
        {"keys and moves first, then a click",
         [&]
         {
             FrameKey('A');
             MrvInjectMouse(WM_MOUSEMOVE, empty.x, empty.y, 0);
             Click(CentreOf(a.helpful));
         },
         {{0x10077, HELP_CONTEXT}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        a.app.requests.clear();
        // Has to come before the command: help mode runs its own loop inside the SendMessage and
        // returns when a click or Escape ends it, so the input must already be waiting.
        c.input();
        a.frame->SendMessage(WM_COMMAND, ID_CONTEXT_HELP);
        EXPECT_EQ(a.app.requests, c.expected);
        EXPECT_FALSE(a.frame->m_bHelpMode);
        EXPECT_FALSE(a.app.m_bHelpMode);
        EXPECT_FALSE(a.app.helpModeAtRequest); // help mode ends before the request
        EXPECT_EQ(::GetCapture(), nullptr);
        // Clears events that help mode did not take, so they cannot end the next case early.
        PumpThread(a.app);
    }
    // The child was asked in help mode, at its client point.
    EXPECT_TRUE(a.helpful.helpModeSeen);
    // The child is 50 by 30, so a click on its centre is 25, 15 in its own coordinates.
    EXPECT_EQ(a.helpful.hitPoint.x, 25);
    EXPECT_EQ(a.helpful.hitPoint.y, 15);

    // Shift+F1 of the frame's table enters the mode; the click that follows ends it.
    a.app.requests.clear();
    a.plain.SetFocus();
    // Shift is held while F1 goes down, which makes the table pick ID_CONTEXT_HELP; F1 alone asks
    // for plain help.
    MrvInjectKey(VK_SHIFT, TRUE);
    FrameKey(VK_F1);
    Click(CentreOf(a.helpful));
    MrvInjectKey(VK_SHIFT, FALSE);
    PumpThread(a.app);
    EXPECT_EQ(a.app.requests, (std::vector<Request>{{0x10077, HELP_CONTEXT}}));
    EXPECT_EQ(a.frame->runs, 0);

    // A help request leaves help mode (the base's request shows its prompt).
    {
        mrvtest::MessageBoxAnswer ok(IDOK);
        // Sets the mode by hand on the frame and the application, since both keep a flag and both
        // must be cleared.
        a.frame->m_bHelpMode = a.app.m_bHelpMode = TRUE;
        a.frame->SetCapture();
        // The qualified name goes past the recording override to the base class, whose message box
        // the answer above closes.
        a.app.CWinApp::WinHelp(5, HELP_CONTEXT);
    }
    EXPECT_FALSE(a.frame->m_bHelpMode);
    EXPECT_FALSE(a.app.m_bHelpMode);
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST(WindowTest, ToolHitTestFindsTheVisibleChildUnderThePoint)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "tools", WS_POPUP | WS_VISIBLE, 10, 10, 300, 100,
                                nullptr, nullptr));
    auto make = [&](const char* cls, int id, DWORD style, int x)
    {
        // Every control is 40 by 20 at y 10, so the button covers x 10 to 49 and y 10 to 29.
        return ::CreateWindowExA(0, cls, "", WS_CHILD | style, x, 10, 40, 20, parent,
                                 reinterpret_cast<HMENU>(INT_PTR(id)), nullptr, nullptr);
    };
    HWND button = make("Button", 11, WS_VISIBLE | BS_PUSHBUTTON, 10);
    HWND disabled = make("Edit", 12, WS_VISIBLE | WS_DISABLED, 60);
    make("Edit", 13, 0, 110); // hidden
    make("Static", -1, WS_VISIBLE, 160);
    struct Case
    {
        const char* name;
        // 99, 29 is the last pixel of the disabled edit; 55 falls in the gap between 49 and 60,
        // and 31 is just below the row.
        POINT at;
        INT_PTR id;
        HWND tool;
        UINT flags;
    } cases[] = {
        {"button", {15, 15}, 11, button, TTF_IDISHWND},
        {"disabled edit", {99, 29}, 12, disabled, TTF_IDISHWND | TTF_NOTBUTTON | TTF_CENTERTIP},
        {"hidden edit", {115, 15}, -1, nullptr, 0},
        {"unnamed label", {165, 15}, -1, nullptr, 0},
        {"between controls", {55, 15}, -1, nullptr, 0},
        {"below the controls", {15, 31}, -1, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Zeroed for each case, so a miss that leaves it alone matches the zero flags and null
        // handles of the table.
        TOOLINFOA info{};
        EXPECT_EQ(parent.OnToolHitTest(CPoint(c.at.x, c.at.y), &info), c.id);
        EXPECT_EQ(info.uFlags, c.flags);
        // With TTF_IDISHWND this field holds the control's window handle; its number is the return
        // value instead.
        EXPECT_EQ(reinterpret_cast<HWND>(info.uId), c.tool);
        EXPECT_EQ(info.hwnd, c.tool ? parent.m_hWnd : nullptr);
        EXPECT_EQ(info.lpszText, c.tool ? LPSTR_TEXTCALLBACK : nullptr);
        // Without a structure to fill, the call must still give the same id.
        EXPECT_EQ(parent.OnToolHitTest(CPoint(c.at.x, c.at.y), nullptr), c.id);
    }
}
