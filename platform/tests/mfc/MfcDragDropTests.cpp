// Drag and drop between windows driven by injected input: drops carry the
// source's data, Esc, lost capture and destroyed windows end the drag with
// no effect, and a drag resting at a scrollable border scrolls.
#include "platform/mfc/afxole.h"
#include "platform/mfc/afxwin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const bool kDragDropHeadless = []
{
    MrvSetHeadless(TRUE);
    return true;
}();

class CScrollWnd : public CWnd
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Takes the position from the high word whatever the scroll code, so a scroll request
        // shows up in GetScrollPos. The default handling would not move the bar.
        if (message == WM_VSCROLL)
        {
            ::SetScrollPos(m_hWnd, SB_VERT, HIWORD(wParam), TRUE);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Starts the drag from its button-down handler, as a source window does.
class CSourceWnd : public CWnd
{
public:
    COleDataSource* data = nullptr;
    // A mark for "no drag has ended yet"; it is not a drop effect the drag can return, and Run
    // waits for it to change.
    DROPEFFECT result = 0xBAD;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_LBUTTONDOWN && data)
        {
            // Runs its own message loop and returns when the drag ends, so the whole drag takes
            // place inside this one message. The result is stored after that, so the object must
            // still exist even if its window was destroyed on the way.
            result = data->DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// What the drop target does when the drag enters or moves over it.
enum class Act
{
    Accept,
    Refuse,
    DestroyTarget,
    DestroySource,
    StealCapture,
};

struct LogTarget : COleDropTarget
{
    Act act = Act::Accept;
    CWnd* source = nullptr;
    CWnd* other = nullptr;
    CLIPFORMAT format = 0;
    std::vector<std::string> log;
    std::string dropped;
    CPoint dropPoint;

    // Does the disturbance first and answers second. After destroying a window or taking the
    // capture it still offers a move if the format is there, so the expected "no effect" has to
    // come from the drag noticing the loss. Enter and over both call this, hence the checks that
    // the window still exists.
    DROPEFFECT Answer(COleDataObject* data)
    {
        if (act == Act::DestroyTarget && m_hWnd)
            ::DestroyWindow(m_hWnd);
        if (act == Act::DestroySource && source->m_hWnd)
            source->DestroyWindow();
        if (act == Act::StealCapture)
            ::SetCapture(other->m_hWnd);
        if (act == Act::Refuse || !data->IsDataAvailable(format))
            return DROPEFFECT_NONE;
        return DROPEFFECT_MOVE;
    }
    DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD, CPoint) override
    {
        log.push_back("enter");
        return Answer(data);
    }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject* data, DWORD, CPoint) override
    {
        log.push_back("over");
        return Answer(data);
    }
    void OnDragLeave(CWnd*) override { log.push_back("leave"); }
    BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint point) override
    {
        log.push_back("drop");
        dropPoint = point;
        // The returned block belongs to the caller, who frees it below. It is null if the format
        // is not offered.
        HGLOBAL block = data->GetGlobalData(format);
        if (!block || effect != DROPEFFECT_MOVE)
            return FALSE;
        // The data has no terminating zero, so the length comes from the block's size.
        dropped.assign(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
        GlobalUnlock(block);
        GlobalFree(block);
        return TRUE;
    }
};

struct Fixture
{
    CSourceWnd source;
    CScrollWnd target;
    CWnd other;
    LogTarget drop;
    COleDataSource data;

    Fixture()
    {
        // The windows lie apart on the screen: the source from x 0 to 100, the target from 200 to
        // 350. The injected points rely on this.
        source.CreateEx(0, nullptr, "S", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr);
        target.CreateEx(0, nullptr, "T", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 200, 0, 150, 150,
                        nullptr, nullptr);
        other.CreateEx(0, nullptr, "O", WS_POPUP, 400, 0, 50, 50, nullptr, nullptr);
        drop.format = CLIPFORMAT(RegisterClipboardFormatA("MrvDragTest"));
        drop.source = &source;
        drop.other = &other;
        // Registering needs the target's window, so it comes after CreateEx.
        EXPECT_TRUE(drop.Register(&target));
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 6);
        std::memcpy(GlobalLock(block), "mover!", 6);
        GlobalUnlock(block);
        // The data source takes over the block here, so the fixture does not free it.
        data.CacheGlobalData(drop.format, block);
        // Arms the source; without data a press gets the default handling. The focus is then set
        // so that an injected Esc goes to the source.
        source.data = &data;
        ::SetFocus(source.m_hWnd);
    }
    ~Fixture()
    {
        // A case may already have destroyed one of the windows, so each handle is checked.
        for (CWnd* w : {static_cast<CWnd*>(&source), static_cast<CWnd*>(&target), &other})
            if (w->m_hWnd)
                w->DestroyWindow();
        // Clears what is left in the queue, so that no input from this case reaches the next one.
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&m);
    }
    // Only queues the input. The drag starts when Run dispatches the press, so a test can queue
    // all its moves first.
    void Press()
    {
        MrvInjectMouse(WM_MOUSEMOVE, 20, 20, 0);
        MrvInjectMouse(WM_LBUTTONDOWN, 20, 20, 0);
    }
    // Dispatching the press does not return until the drag is over. If the queue runs dry with no
    // drag, the starting mark is returned and the test fails instead of hanging.
    DROPEFFECT Run()
    {
        MSG m;
        while (source.result == 0xBAD && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&m);
        return source.result;
    }
};

TEST(MfcDragDrop, DragBetweenWindowsByInjectedInput)
{
    struct Case
    {
        const char* name;
        Act act;
        bool escape;
        DROPEFFECT result;
        bool drops;
    } cases[] = {
        {"drop", Act::Accept, false, DROPEFFECT_MOVE, true},
        {"refused", Act::Refuse, false, DROPEFFECT_NONE, false},
        {"escape", Act::Accept, true, DROPEFFECT_NONE, false},
        {"target destroyed", Act::DestroyTarget, false, DROPEFFECT_NONE, false},
        {"source destroyed", Act::DestroySource, false, DROPEFFECT_NONE, false},
        {"capture lost", Act::StealCapture, false, DROPEFFECT_NONE, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.drop.act = c.act;
        f.Press();
        // The first move leaves the press point but stays in the source; the next two are over the
        // target, so it is entered and then moved over.
        MrvInjectMouse(WM_MOUSEMOVE, 60, 60, MK_LBUTTON);
        MrvInjectMouse(WM_MOUSEMOVE, 250, 60, MK_LBUTTON);
        MrvInjectMouse(WM_MOUSEMOVE, 260, 70, MK_LBUTTON);
        // Esc is queued ahead of the release, so the drag is cancelled before the button goes up.
        if (c.escape)
            MrvInjectKey(VK_ESCAPE, TRUE);
        MrvInjectMouse(WM_LBUTTONUP, 260, 70, 0);
        EXPECT_EQ(f.Run(), c.result);
        // In the stolen case the other window still holds the capture; in the rest the drag must
        // have let go of it.
        if (c.act != Act::StealCapture)
        {
            EXPECT_EQ(GetCapture(), nullptr);
        }
        bool dropped = std::find(f.drop.log.begin(), f.drop.log.end(), "drop") != f.drop.log.end();
        EXPECT_EQ(dropped, c.drops);
        if (c.drops)
        {
            EXPECT_EQ(f.drop.dropped, "mover!");
            POINT client{260, 70};
            ScreenToClient(f.target.m_hWnd, &client);
            EXPECT_EQ(f.drop.dropPoint, CPoint(client.x, client.y));
        }
        // Only these two acts leave the windows and the capture alone, so only they have a fixed
        // count. A drop takes the place of the leave; Esc and a refused release each end in one
        // leave.
        if (c.act == Act::Accept || c.act == Act::Refuse)
        {
            // One enter, matched by a leave or by the drop.
            long enters = std::count(f.drop.log.begin(), f.drop.log.end(), "enter");
            long leaves = std::count(f.drop.log.begin(), f.drop.log.end(), "leave");
            EXPECT_EQ(enters, 1);
            EXPECT_EQ(leaves, c.drops ? 0 : 1);
        }
    }
}

TEST(MfcDragDrop, DragRestingAtABorderScrolls)
{
    // These settings are shared by the whole process, so they are saved here and put back at the
    // end. The loop uses no assertion that could return early.
    UINT delay = COleDropTarget::nScrollDelay, interval = COleDropTarget::nScrollInterval;
    COleDropTarget::nScrollDelay = 0;
    COleDropTarget::nScrollInterval = 0;
    // The target is 150 high from screen y 0, so 140 lies at its lower border, 3 at the upper one
    // and 70 in neither.
    struct Case
    {
        const char* name;
        int y;      // screen y of the resting point
        int start;  // scroll position before the drag
        int expect; // -1 less, 0 same, 1 more
    } cases[] = {
        {"bottom border scrolls down", 140, 0, 1},
        {"top border scrolls up", 3, 50, -1},
        {"bottom border at the end stays", 140, 90, 0},
        {"middle stays", 70, 50, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fixture f;
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        // With a range of 0 to 99 and a page of 10 the last position is 99 - 10 + 1 = 90, which is
        // why the case starting at 90 cannot scroll further.
        si.nMax = 99;
        si.nPage = 10;
        si.nPos = c.start;
        SetScrollInfo(f.target.m_hWnd, SB_VERT, &si, TRUE);
        RECT client;
        GetClientRect(f.target.m_hWnd, &client);
        // Only x is taken from this conversion; y is replaced by the case's screen value.
        POINT p{client.right / 2, 0};
        ClientToScreen(f.target.m_hWnd, &p);
        p.y = c.y;
        f.Press();
        MrvInjectMouse(WM_MOUSEMOVE, p.x, p.y, MK_LBUTTON);
        // The timer callback must be a plain function, so its lambda cannot capture. A static
        // passes it the point, set anew for each case.
        static POINT release;
        release = p;
        // The delayed release gives the drag time to rest at the point. The timer fires inside the
        // drag's own message loop, and killing it makes it fire once.
        SetTimer(nullptr, 0, 200,
                 [](HWND, UINT, UINT_PTR id, DWORD)
                 {
                     KillTimer(nullptr, id);
                     MrvInjectMouse(WM_LBUTTONUP, release.x, release.y, 0);
                 });
        EXPECT_EQ(f.Run(), DROPEFFECT_MOVE);
        int pos = GetScrollPos(f.target.m_hWnd, SB_VERT);
        // Reduces the movement to its sign, since the number of scroll steps depends on timing.
        // From 50 to 47, for example, gives 0 - 1 = -1.
        EXPECT_EQ((pos > c.start) - (pos < c.start), c.expect) << pos;
        if (c.expect == 0)
        {
            EXPECT_EQ(std::count(f.drop.log.begin(), f.drop.log.end(), "leave"), 0);
        }
    }
    COleDropTarget::nScrollDelay = delay;
    COleDropTarget::nScrollInterval = interval;
}
} // namespace
