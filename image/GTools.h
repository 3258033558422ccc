// GTools: the process-wide interrupted flag with which long work learns
// that the user pressed Escape (or the program asked it to stop), waits
// that keep watching for Escape, and small 2-D helpers for hit tests.
//
// The flag is atomic; its call-backs run on the thread that changes it,
// with no lock held (reason 0: interrupted, 1: reset). Only the thread of
// the application's main window looks at the keyboard; the GUI library
// tells which thread that is.
#pragma once

#include "base/CallBack.h"
#include "base/Geometry.h"
#include "image/Colors.h"
#include "platform/windef.h"

#include <atomic>
#include <cstdint>

class GTools
{
public:
    /// The interrupted flag.
    static std::atomic<bool> SInterrupted;
    /// Exported for the libraries that give it a meaning; unused here.
    static std::atomic<bool> InterruptedInRenderInfo;

    enum
    {
        ReasonInterrupted = 0,
        ReasonReset = 1,
    };

    /// Sets the flag (when not set) and calls the call-backs with reason 0.
    static void Interrupt();
    /// Clears the flag and calls the call-backs with reason 1.
    static void ResetInterrupt();
    static bool GetFlag() { return SInterrupted.load(); }
    /// On the main window's thread, an Escape waiting in the thread's queue
    /// interrupts. The flag.
    static bool InterruptedByKey();
    /// The same for the loops of a rendering, which ask very often: the
    /// main window's thread and its queue are asked about once every 2 to
    /// 8 ms of a thread's calls (`PollPace`), the flag every time.
    static bool InterruptedByKeyAtPace();
    /// How many times InterruptedByKeyAtPace has asked, on every thread.
    static std::uint64_t PacedKeyPolls();
    /// Takes the key messages off the calling thread's queue; true when one
    /// was Escape (key down, or a system key down not from Alt). The others
    /// go back, in their order.
    static bool CheckInterruptionByKey();
    /// WaitForMultipleObjects without time limit; on the main window's
    /// thread Escape is watched meanwhile (it sets the flag, the wait goes
    /// on) and messages sent to the thread run.
    static DWORD WaitForMultipleObjectsWithInterupt(DWORD count, const HANDLE* handles,
                                                    int wait_all);
    static DWORD WaitForSingleObjectWithInterupt(HANDLE handle);

    /// The call-backs run on the thread that sets or resets the flag, with
    /// no lock held; one detached meanwhile is not called afterwards.
    G_DECLARE_CLASS_CALLBACKS()

    /// The thread id of the application's main window, 0 when there is
    /// none; set by the GUI library.
    typedef DWORD (*MainWindowThreadFunction)();
    /// Returns the previous function.
    static MainWindowThreadFunction SetMainWindowThreadFunction(MainWindowThreadFunction f);
    /// True on the main window's thread (false without a main window).
    static bool IsMainWindowThread();

    static long Range(long v, long low, long high) { return v < low ? low : v > high ? high : v; }
    static GPoint Range(GPoint p, GPoint low, GPoint high)
    {
        return GPoint(int32_t(Range(p.x, low.x, high.x)), int32_t(Range(p.y, low.y, high.y)));
    }
    /// c1, or c1 xor c2 when exclusive.
    static RGB_Color SmartColor(RGB_Color c1, RGB_Color c2, int exclusive);
    /// 1 when the point is inside the polygon or on its edge.
    static int Contains(const GPoint* polygon, int n, GPoint p);
    static int Contains(const long* xs, const long* ys, int n, long x, long y);
    /// 1 when p lies within `tolerance` of the segment from a to b.
    static int LineContainsPoint(GPoint a, GPoint b, long tolerance, GPoint p);
    static int PointContainsPoint(GPoint a, GPoint p, long tolerance);
    /// The point of the line through a and b nearest to p.
    static GPoint Projection(GPoint a, GPoint b, GPoint p);

    static long range(long v, long low, long high) { return Range(v, low, high); }
    static GPoint range(GPoint p, GPoint low, GPoint high) { return Range(p, low, high); }
    static RGB_Color smart_color(RGB_Color c1, RGB_Color c2, int exclusive)
    {
        return SmartColor(c1, c2, exclusive);
    }
    static int contains(const GPoint* polygon, int n, GPoint p) { return Contains(polygon, n, p); }
    static int contains(const long* xs, const long* ys, int n, long x, long y)
    {
        return Contains(xs, ys, n, x, y);
    }
    static int line_contains_point(GPoint a, GPoint b, long tolerance, GPoint p)
    {
        return LineContainsPoint(a, b, tolerance, p);
    }
    static int point_contains_point(GPoint a, GPoint p, long tolerance)
    {
        return PointContainsPoint(a, p, tolerance);
    }
    static GPoint projection(GPoint a, GPoint b, GPoint p) { return Projection(a, b, p); }
};
