/*
 * Turns a waiting Escape key or a program's call into one process-wide flag that long work can
 * poll, and offers integer hit tests for points, lines and polygons. The key poll and the
 * interruptible waits both go through CheckInterruptionByKey, which drains the key messages of the
 * calling thread's queue, keeps an Escape and posts the rest back. They do so only on the thread
 * that the installed main-window function names; elsewhere they just read the flag or wait
 * plainly. The line test builds a four-cornered polygon and hands it to the crossing test that the
 * polygon calls use.
 */
#include "image/GTools.h"

#include "base/PollPace.h"

#include "platform/kernel.h"
#include "platform/messages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

std::atomic<bool> GTools::SInterrupted{false};
std::atomic<bool> GTools::InterruptedInRenderInfo{false};

namespace
{
/// The main window's thread; made once, never destroyed, so that late
/// users at exit still find it.
struct InterruptState
{
    std::atomic<GTools::MainWindowThreadFunction> mainThread{nullptr};

    static InterruptState& Get()
    {
        static InterruptState* state = new InterruptState;
        return *state;
    }
};

// Created at load like the other statics of the flag.
const InterruptState& gStateAtLoad = InterruptState::Get();

bool IsEscape(const MSG& msg)
{
    if (msg.wParam != VK_ESCAPE)
        return false;
    if (msg.message == WM_KEYDOWN)
        return true;
    // Bit 29 of lParam is set while Alt is held, so Alt+Escape stays an ordinary key. Without Alt,
    // a system key down arrives when no window has the keyboard focus, and that Escape counts.
    return msg.message == WM_SYSKEYDOWN && (msg.lParam & (LPARAM(1) << 29)) == 0;
}
} // namespace

void GTools::Interrupt()
{
    // The exchange lets only the call that turns the flag from false to true run the call-backs,
    // even when several threads interrupt at once.
    if (!SInterrupted.exchange(true))
        EvokeCallback(ReasonInterrupted);
}

void GTools::ResetInterrupt()
{
    SInterrupted = false;
    EvokeCallback(ReasonReset);
}

G_IMPLEMENT_CLASS_CALLBACKS(GTools)

GTools::MainWindowThreadFunction GTools::SetMainWindowThreadFunction(MainWindowThreadFunction f)
{
    return InterruptState::Get().mainThread.exchange(f);
}

bool GTools::IsMainWindowThread()
{
    MainWindowThreadFunction f = InterruptState::Get().mainThread.load();
    if (!f)
        return false;
    const DWORD id = f();
    return id != 0 && id == GetCurrentThreadId();
}

bool GTools::CheckInterruptionByKey()
{
    bool escape = false;
    bool quit = false;
    WPARAM quitCode = 0;
    std::vector<MSG> others;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
        {
            // Taken whatever the filter: it goes back below.
            quit = true;
            quitCode = msg.wParam;
            break;
        }
        // Only the first Escape is consumed; a second one waiting behind it is put back and found
        // by the next check.
        if (!escape && IsEscape(msg))
            escape = true;
        else
            others.push_back(msg);
    }
    // Posting waits until the loop has ended, since PeekMessageA would otherwise fetch the same
    // messages again without end.
    const DWORD self = GetCurrentThreadId();
    for (const MSG& m : others)
        MrvPostInputMessage(self, &m);
    // Querying the queue marks the reposted keys as seen. Without it MsgWaitForMultipleObjects
    // would wake at once for them, and the waiting loop would spin.
    if (!others.empty())
        GetQueueStatus(QS_KEY); // they are not news to a wait
    if (quit)
        PostQuitMessage(int(quitCode));
    return escape;
}

bool GTools::InterruptedByKey()
{
    if (IsMainWindowThread() && CheckInterruptionByKey() && !SInterrupted.load())
        Interrupt();
    return SInterrupted.load();
}

namespace
{
PollSite gKeyPolls;
} // namespace

bool GTools::InterruptedByKeyAtPace()
{
    // Each thread has its own pace, so the frequent calls of one do not use up the turn of
    // another.
    thread_local PollPace pace(gKeyPolls);
    if (pace.due())
        return InterruptedByKey();
    return SInterrupted.load(std::memory_order_relaxed);
}

std::uint64_t GTools::PacedKeyPolls()
{
    return gKeyPolls.asks();
}

DWORD GTools::WaitForMultipleObjectsWithInterupt(DWORD count, const HANDLE* handles, int wait_all)
{
    if (!IsMainWindowThread())
        return WaitForMultipleObjects(count, handles, wait_all ? TRUE : FALSE, INFINITE);
    for (;;)
    {
        // PeekMessageA inside the check also delivers messages sent by other threads, so a worker
        // that sends to a window of this thread gets its answer while the thread waits for it.
        if (CheckInterruptionByKey() && !SInterrupted.load())
            Interrupt();
        MsgWaitForMultipleObjects(count, handles, FALSE, 2000, QS_SENDMESSAGE | QS_KEY);
        const DWORD result = WaitForMultipleObjects(count, handles, wait_all ? TRUE : FALSE, 0);
        if (result != WAIT_TIMEOUT && result != WAIT_OBJECT_0 + count)
            return result;
    }
}

DWORD GTools::WaitForSingleObjectWithInterupt(HANDLE handle)
{
    return WaitForMultipleObjectsWithInterupt(1, &handle, 0);
}

RGB_Color GTools::SmartColor(RGB_Color c1, RGB_Color c2, int exclusive)
{
    if (!exclusive)
        return c1;
    c1 ^= c2;
    return c1;
}

namespace
{
/// The crossing test of a point against the closed polygon of n corners
/// read through xAt and yAt: 1 inside or on the border, else 0.
template <class X, class Y> int ContainsOf(int n, long x, long y, X xAt, Y yAt)
{
    // Counts the edges crossed by a ray from the point towards larger x; an odd count means
    // inside. An edge counts at its end with the larger y but not at the other, so a corner on the
    // ray is not counted twice. For the corners (0,2), (2,0), (4,2), (2,4) and the point (1,2),
    // only the edge ending at (4,2) counts: one crossing, inside.
    int crossings = 0;
    for (int i = n - 1; i >= 0; --i)
    {
        const int j = i == 0 ? n - 1 : i - 1;
        long long x0 = xAt(i), y0 = yAt(i), x1 = xAt(j), y1 = yAt(j);
        if (y1 < y0)
        {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        if (y == y0 && y0 != y1)
        {
            if (x == x0)
                return 1;
            continue;
        }
        if (y == y0)
        {
            if (x >= std::min(x0, x1) && x <= std::max(x0, x1))
                return 1;
            continue;
        }
        if (y == y1)
        {
            if (x == x1)
                return 1;
            if (x1 > x)
                ++crossings;
            continue;
        }
        if (y < y0 || y > y1)
            continue;
        // Compares the edge's x at this row with the point's x without dividing; y1 - y0 is
        // positive after the swap, so the direction of the comparison holds.
        const long long lhs = (y - y0) * (x1 - x0);
        const long long rhs = (x - x0) * (y1 - y0);
        if (lhs == rhs)
            return 1;
        if (lhs > rhs)
            ++crossings;
    }
    return crossings & 1;
}
} // namespace

int GTools::Contains(const long* xs, const long* ys, int n, long x, long y)
{
    if (!xs || !ys || n <= 0)
        return 0;
    return ContainsOf(
        n, x, y, [xs](int i) { return xs[i]; }, [ys](int i) { return ys[i]; });
}

int GTools::Contains(const GPoint* polygon, int n, GPoint p)
{
    if (!polygon || n <= 0)
        return 0;
    // The corners are read in place: a shader asks this for every sample.
    return ContainsOf(
        n, p.x, p.y, [polygon](int i) { return long(polygon[i].x); },
        [polygon](int i) { return long(polygon[i].y); });
}

int GTools::LineContainsPoint(GPoint a, GPoint b, long tolerance, GPoint p)
{
    if (b.x < a.x)
        std::swap(a, b);
    const int32_t t = int32_t(tolerance);
    GPoint quad[4];
    // A flat line is widened vertically and a steep one sideways, so the tolerance runs along an
    // axis. From (0,0) to (10,2) with tolerance 3 the corners are (0,-3), (0,3), (10,5), (10,-1).
    if (std::labs(long(b.y) - a.y) < long(b.x) - a.x)
    {
        quad[0] = GPoint(a.x, a.y - t);
        quad[1] = GPoint(a.x, a.y + t);
        quad[2] = GPoint(b.x, b.y + t);
        quad[3] = GPoint(b.x, b.y - t);
    }
    else
    {
        quad[0] = GPoint(a.x - t, a.y);
        quad[1] = GPoint(a.x + t, a.y);
        quad[2] = GPoint(b.x + t, b.y);
        quad[3] = GPoint(b.x - t, b.y);
    }
    return Contains(quad, 4, p);
}

int GTools::PointContainsPoint(GPoint a, GPoint p, long tolerance)
{
    return std::labs(long(p.x) - a.x) <= tolerance && std::labs(long(p.y) - a.y) <= tolerance ? 1
                                                                                              : 0;
}

GPoint GTools::Projection(GPoint a, GPoint b, GPoint p)
{
    // Equal points would make length2 zero and the divisions below meaningless.
    if (a == b)
        return a;
    const double dx = double(b.x) - a.x;
    const double dy = double(b.y) - a.y;
    const double s = (double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy;
    const double length2 = dx * dx + dy * dy;
    auto round = [](double v)
    {
        const double whole = std::trunc(v);
        return int32_t(whole + (v - whole >= 0.5 ? 1.0 : 0.0));
    };
    const int32_t x = round(a.x + dx * s / length2);
    const int32_t y = dy == 0 ? a.y : round(a.y + dy * s / length2);
    return GPoint(x, y);
}
