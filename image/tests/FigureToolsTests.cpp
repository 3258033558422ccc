// Rasterised figures, hit tests and the interrupted flag.
#include "image/G2DFigure.h"
#include "image/GTools.h"

#include "platform/kernel.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

namespace
{
// Keeps call order and repeats, so a test can compare the exact drawing order and count points
// that are reported twice.
typedef std::vector<std::pair<long, long>> Points;
typedef std::vector<std::tuple<long, long, long>> Spans; // x1, y, x2

// The figure functions hand the caller's pointer back as data. The cast is unchecked, so the
// pointer passed along with this callback must be the address of a Points.
void AddPoint(long x, long y, void* data)
{
    static_cast<Points*>(data)->emplace_back(x, y);
}

// The row comes between the two ends, and the tuple keeps that order: get<0> is x1, get<1> is y,
// get<2> is x2.
void AddSpan(long x1, long y, long x2, void* data)
{
    static_cast<Spans*>(data)->emplace_back(x1, y, x2);
}

/// The cells the spans cover.
std::set<std::pair<long, long>> Cover(const Spans& spans)
{
    std::set<std::pair<long, long>> cells;
    // Both ends are inclusive and may come in either order, so (5, 10, 5) gives the single cell
    // (5, 10). Overlapping spans merge in the set.
    for (auto [x1, y, x2] : spans)
        for (long x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
            cells.emplace(x, y);
    return cells;
}
} // namespace

TEST(G2DFigure, LinesAndCircles)
{
    Points p;
    G2DFigure::Line(0, 0, 4, 2, AddPoint, &p);
    // The ideal y is 0.5 at x = 1 and 1.5 at x = 3, and both halves stay on the smaller y.
    // Swapping the ends must give this same list, in rising x, not the reverse of it.
    const Points expected = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}};
    EXPECT_EQ(p, expected);
    p.clear();
    G2DFigure::Line(4, 2, 0, 0, AddPoint, &p);
    EXPECT_EQ(p, expected);
    p.clear();
    G2DFigure::Line(0, 0, 1, -4, AddPoint, &p); // steep, upward
    // A steep line steps along y, one point per row. At y = -2 the ideal x is 0.5, which stays at
    // 0.
    EXPECT_EQ(p, (Points{{0, 0}, {0, -1}, {0, -2}, {1, -3}, {1, -4}}));

    p.clear();
    G2DFigure::Circle(5, 5, 1, AddPoint, &p);
    // Sixteen calls for eight different cells: a callback has to tolerate seeing the same point
    // again. The cells are the neighbours of (5, 5), without the centre.
    EXPECT_EQ(p.size(), 16u);
    std::set<std::pair<long, long>> ring(p.begin(), p.end());
    EXPECT_EQ(ring.size(), 8u);
    EXPECT_EQ(ring.count({5, 5}), 0u);
    p.clear();
    G2DFigure::Circle(0, 0, -1, AddPoint, &p);
    EXPECT_TRUE(p.empty());

    Spans s;
    G2DFigure::Disk(5, 5, 1, AddSpan, &s);
    // A disk of radius 1 is the full 3 x 3 block, corners included.
    std::set<std::pair<long, long>> block;
    for (long y = 4; y <= 6; ++y)
        for (long x = 4; x <= 6; ++x)
            block.emplace(x, y);
    EXPECT_EQ(Cover(s), block);
    s.clear();
    G2DFigure::Disk(0, 0, 3, AddSpan, &s);
    auto cells = Cover(s);
    long top = 0, bottom = 0;
    for (auto [x, y] : cells)
        top = std::min(top, y), bottom = std::max(bottom, y);
    EXPECT_EQ(top, -3);
    EXPECT_EQ(bottom, 3);
    // The top and bottom rows of the radius 3 disk are flat caps of three cells, x = -1 to 1; the
    // other columns must be empty there.
    for (long x = -3; x <= 3; ++x)
    {
        EXPECT_EQ(cells.count({x, 3}), std::abs(x) <= 1 ? 1u : 0u) << x;
        EXPECT_EQ(cells.count({x, -3}), std::abs(x) <= 1 ? 1u : 0u) << x;
    }
    // The disk covers what the circle of the same radius reaches.
    p.clear();
    G2DFigure::Circle(0, 0, 3, AddPoint, &p);
    for (auto pt : p)
        EXPECT_EQ(cells.count(pt), 1u) << pt.first << "," << pt.second;
}

TEST(G2DFigure, EllipsesStayInsideTheirBoxAndAreSymmetric)
{
    for (auto [a, b] : {std::pair{5L, 3L}, std::pair{2L, 7L}, std::pair{6L, 6L}, std::pair{9L, 1L}})
    {
        Points p;
        G2DFigure::Ellipse(0, 0, a, b, AddPoint, &p);
        // Repeated points vanish in the set, so the symmetry checks below compare cells and not
        // the number of calls.
        std::set<std::pair<long, long>> outline(p.begin(), p.end());
        for (auto [x, y] : outline)
        {
            EXPECT_LE(std::abs(x), a);
            EXPECT_LE(std::abs(y), b);
            EXPECT_EQ(outline.count({-x, y}), 1u);
            EXPECT_EQ(outline.count({x, -y}), 1u);
        }
        // The extreme points are reached (a flat one stops a column short).
        EXPECT_EQ(outline.count({0, b}), 1u) << a << "," << b;
        // With a = 9 and b = 1 the outline ends at x = 8 in the centre row; with a = 5 and b = 3
        // it reaches 5.
        EXPECT_EQ(outline.count({b > 1 ? a : a - 1, 0}), 1u) << a << "," << b;
        Spans s;
        G2DFigure::FillEllipse(0, 0, a, b, AddSpan, &s);
        const auto filled = Cover(s);
        for (auto pt : outline)
            EXPECT_EQ(filled.count(pt), 1u);
    }
}

TEST(G2DFigure, EllipseQuadrantPoints)
{
    Points p;
    G2DFigure::Ellipse(10, 20, 5, 3, AddPoint, &p);
    Points quadrant;
    // Each group of four calls starts with the point right of and below the centre, so every
    // fourth point traces one quadrant. Subtracting (10, 20) makes it relative to the centre.
    for (size_t i = 0; i < p.size(); i += 4)
        quadrant.emplace_back(p[i].first - 10, p[i].second - 20);
    EXPECT_EQ(quadrant, (Points{{0, 3}, {1, 3}, {2, 3}, {3, 2}, {4, 2}, {5, 1}, {5, 0}}));
}

TEST(G2DFigure, TrianglesAndPolygons)
{
    const GPoint tri[3] = {GPoint(0, 0), GPoint(10, 0), GPoint(5, 10)};
    Spans s;
    G2DFigure::FillPoly(3, tri, AddSpan, &s);
    ASSERT_FALSE(s.empty());
    EXPECT_NE(std::get<1>(s.front()), 0); // the top row gets no span
    // The apex row is kept as a span one cell wide, although the row at the other end gets none.
    EXPECT_EQ(s.back(), std::make_tuple(5L, 10L, 5L));
    // The left edge is 2x = y and the right edge 2x = 20 - y; doubling avoids fractions, and the
    // extra 1 allows half a cell of rounding. In row 7, x1 must be at least 3 and x2 at most 7.
    for (auto [x1, y, x2] : s)
    {
        EXPECT_LE(x1, x2);
        // Inside the triangle's edges.
        EXPECT_GE(2 * x1, y - 1) << y;
        EXPECT_LE(2 * x2, 20 - y + 1) << y;
    }
    s.clear();
    G2DFigure::FillPoly(1, tri, AddSpan, &s);
    EXPECT_TRUE(s.empty());

    // A triangle fills rows top to bottom whatever the order of its points.
    const GPoint orders[][3] = {{GPoint(0, 0), GPoint(8, 4), GPoint(2, 9)},
                                {GPoint(2, 9), GPoint(0, 0), GPoint(8, 4)},
                                {GPoint(8, 4), GPoint(2, 9), GPoint(0, 0)}};
    // Holds the cells from the first order. The later orders, rotations of the same three points,
    // must cover exactly these.
    std::set<std::pair<long, long>> first;
    for (const auto& points : orders)
    {
        Spans t;
        G2DFigure::FillTriangle(points, AddSpan, &t);
        // Rows 0 to 9 give one span each, ten in all. The check is an ASSERT because t[0] is read
        // below.
        ASSERT_EQ(t.size(), 10u);
        for (size_t i = 0; i < t.size(); ++i)
            EXPECT_EQ(std::get<1>(t[i]), long(i));
        EXPECT_EQ(std::get<0>(t[0]), 0);
        EXPECT_EQ(std::get<2>(t[0]), 0);
        const auto cells = Cover(t);
        EXPECT_EQ(cells.count({8, 4}), 1u);
        EXPECT_EQ(cells.count({2, 9}), 1u);
        if (first.empty())
            first = cells;
        EXPECT_EQ(cells, first);
    }
    Spans flat;
    const GPoint row[3] = {GPoint(1, 3), GPoint(7, 3), GPoint(4, 3)};
    G2DFigure::FillTriangle(row, AddSpan, &flat);
    // With all three points in row 3 the triangle has no height, yet it still draws x = 1 to 7.
    EXPECT_EQ(Cover(flat).size(), 7u);

    // Polygons drawn on several threads at once agree with one drawn alone.
    const GPoint star[5] = {GPoint(0, 30), GPoint(60, 30), GPoint(10, 60), GPoint(30, 0),
                            GPoint(50, 60)};
    Spans alone;
    G2DFigure::FillPoly(5, star, AddSpan, &alone);
    // Sized before the threads start, because each thread keeps a reference to its own element and
    // a growing vector would move them.
    std::vector<Spans> results(4);
    std::vector<std::thread> threads;
    for (auto& r : results)
        threads.emplace_back(
            [&]
            {
                // Many rounds make it likely that the calls overlap in time. Clearing r first
                // leaves just the last round's spans to compare.
                for (int k = 0; k < 200; ++k)
                {
                    r.clear();
                    G2DFigure::FillPoly(5, star, AddSpan, &r);
                }
            });
    // The results may be read only after every thread has been joined.
    for (auto& t : threads)
        t.join();
    for (const auto& r : results)
        EXPECT_EQ(r, alone);
}

TEST(GTools, HitTestsProjectionAndColours)
{
    const GPoint square[4] = {GPoint(0, 0), GPoint(10, 0), GPoint(10, 10), GPoint(0, 10)};
    // A point on the border counts as inside: (10, 5) lies on the right edge, and (5, 0) below
    // lies on the edge y = 0.
    EXPECT_EQ(GTools::Contains(square, 4, GPoint(10, 5)), 1);
    EXPECT_EQ(GTools::Contains(square, 4, GPoint(11, 5)), 0);
    EXPECT_EQ(GTools::Contains(square, 4, GPoint(5, 5)), 1);
    EXPECT_EQ(GTools::Contains(square, 4, GPoint(5, 0)), 1);
    EXPECT_EQ(GTools::Contains(square, 4, GPoint(-1, 0)), 0);
    const long xs[] = {0, 20, 0}, ys[] = {0, 10, 20};
    EXPECT_EQ(GTools::contains(xs, ys, 3, 5, 10), 1);
    EXPECT_EQ(GTools::contains(xs, ys, 3, 21, 10), 0);

    // At x = 5 the line is at y = 1, so (5, 2) is 1 away and within the reach of 2, while (5, 5)
    // is 4 away. The third case does the same for a steep line.
    EXPECT_EQ(GTools::LineContainsPoint(GPoint(0, 0), GPoint(10, 2), 2, GPoint(5, 2)), 1);
    EXPECT_EQ(GTools::LineContainsPoint(GPoint(10, 2), GPoint(0, 0), 2, GPoint(5, 5)), 0);
    EXPECT_EQ(GTools::LineContainsPoint(GPoint(0, 0), GPoint(1, 10), 1, GPoint(1, 9)), 1);
    // The reach is taken per axis: (5, 1) is 2 off in x and in y and still counts, though its
    // straight distance is about 2.8.
    EXPECT_EQ(GTools::PointContainsPoint(GPoint(3, 3), GPoint(5, 1), 2), 1);
    EXPECT_EQ(GTools::PointContainsPoint(GPoint(3, 3), GPoint(6, 3), 2), 0);

    // The foot of the perpendicular is 4/5 of the way along the line, at (1.6, 0.8), and is
    // rounded to (2, 1).
    EXPECT_EQ(GTools::Projection(GPoint(0, 0), GPoint(2, 1), GPoint(1, 2)), GPoint(2, 1));
    EXPECT_EQ(GTools::Projection(GPoint(0, 0), GPoint(0, 4), GPoint(5, 0)), GPoint(0, 0));
    // Both ends coincide, so the line has no direction and its length is zero; the result is that
    // one point.
    EXPECT_EQ(GTools::Projection(GPoint(3, 3), GPoint(3, 3), GPoint(9, 9)), GPoint(3, 3));
    // Halves round up, negative values are cut toward zero.
    EXPECT_EQ(GTools::Projection(GPoint(0, 0), GPoint(4, 0), GPoint(1, 7)), GPoint(1, 0));
    // The exact foot is (0.5, 0.5) here and (-0.5, -0.5) in the next check, giving (1, 1) and (0,
    // 0).
    EXPECT_EQ(GTools::Projection(GPoint(0, 0), GPoint(2, 2), GPoint(1, 0)), GPoint(1, 1));
    EXPECT_EQ(GTools::Projection(GPoint(0, 0), GPoint(-2, -2), GPoint(-1, 0)), GPoint(0, 0));

    EXPECT_EQ(GTools::SmartColor(RGB_Color(10, 20, 30), RGB_Color(1, 2, 3), 1),
              RGB_Color(11, 22, 29));
    EXPECT_EQ(GTools::smart_color(RGB_Color(10, 20, 30), RGB_Color(1, 2, 3), 0),
              RGB_Color(10, 20, 30));
    EXPECT_EQ(GTools::Range(5, 0, 3), 3);
    EXPECT_EQ(GTools::range(-5, 0, 3), 0);
    // Points are limited per axis: -1 rises to 0 and 9 drops to 4.
    EXPECT_EQ(GTools::Range(GPoint(-1, 9), GPoint(0, 0), GPoint(4, 4)), GPoint(0, 4));
}

namespace
{
std::vector<GCallBackReason> gReasons;

void Record(GCallBackReason reason, void*, void*)
{
    gReasons.push_back(reason);
}

// MainThread is installed as the main thread function, so assigning this variable decides whether
// the test's own thread counts as the main one.
DWORD gMainThread = 0;
DWORD MainThread()
{
    return gMainThread;
}

MSG Key(UINT message, WPARAM key, LPARAM lParam = 0)
{
    MSG m{};
    m.message = message;
    m.wParam = key;
    m.lParam = lParam;
    return m;
}

/// The key messages waiting in the calling thread's queue.
std::vector<std::pair<UINT, WPARAM>> TakeKeys()
{
    std::vector<std::pair<UINT, WPARAM>> keys;
    MSG m;
    // Removing the messages leaves no keys for the next stage of the test, and the filter leaves
    // other messages alone. The list keeps the queue's order.
    while (PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
        keys.emplace_back(m.message, m.wParam);
    return keys;
}
} // namespace

TEST(GTools, EscapeOnTheMainThreadInterruptsOnce)
{
    // Cleared before Record is registered, so this reset cannot appear among the recorded reasons.
    GTools::ResetInterrupt();
    gReasons.clear();
    GTools::RegisterCallback(GTools::ReasonInterrupted, Record, nullptr);
    GTools::RegisterCallback(GTools::ReasonReset, Record, nullptr);
    const DWORD self = GetCurrentThreadId();
    auto previous = GTools::SetMainWindowThreadFunction(MainThread);

    // Another thread is the main one: the keys are not looked at.
    gMainThread = self + 1000;
    MSG escape = Key(WM_KEYDOWN, VK_ESCAPE);
    MrvPostInputMessage(self, &escape);
    EXPECT_FALSE(GTools::InterruptedByKey());
    EXPECT_EQ(TakeKeys(), (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, VK_ESCAPE}}));

    // On the main thread Escape interrupts; the other keys stay queued.
    gMainThread = self;
    MSG a = Key(WM_KEYDOWN, 'A'), up = Key(WM_KEYUP, 'A');
    // Bit 29 of lParam is the context code, set while Alt is down. Alt+Escape must neither
    // interrupt nor leave the queue.
    MSG altEscape = Key(WM_SYSKEYDOWN, VK_ESCAPE, LPARAM(1) << 29);
    MrvPostInputMessage(self, &a);
    MrvPostInputMessage(self, &altEscape);
    MrvPostInputMessage(self, &up);
    EXPECT_FALSE(GTools::InterruptedByKey());
    MrvPostInputMessage(self, &a);
    MrvPostInputMessage(self, &escape);
    MrvPostInputMessage(self, &up);
    // Escape is found although other keys are queued ahead of it.
    EXPECT_TRUE(GTools::InterruptedByKey());
    EXPECT_TRUE(GTools::GetFlag());
    EXPECT_EQ(gReasons, std::vector<GCallBackReason>{GTools::ReasonInterrupted});
    MrvPostInputMessage(self, &escape);
    EXPECT_TRUE(GTools::InterruptedByKey());
    GTools::Interrupt();
    EXPECT_EQ(gReasons.size(), 1u); // not evoked again while set
    // Both plain Escapes are gone, the second one too, though the flag was already set when it
    // came. The other keys remain in the order posted.
    EXPECT_EQ(TakeKeys(), (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, 'A'},
                                                                {WM_SYSKEYDOWN, VK_ESCAPE},
                                                                {WM_KEYUP, 'A'},
                                                                {WM_KEYDOWN, 'A'},
                                                                {WM_KEYUP, 'A'}}));

    GTools::ResetInterrupt();
    EXPECT_FALSE(GTools::GetFlag());
    EXPECT_EQ(gReasons,
              (std::vector<GCallBackReason>{GTools::ReasonInterrupted, GTools::ReasonReset}));

    // A wait on the main thread watches for Escape and goes on.
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread setter(
        [&]
        {
            // The delay gives the wait below time to begin before the event is set.
            Sleep(50);
            SetEvent(event);
        });
    MrvPostInputMessage(self, &escape);
    // Escape sets the flag but does not end the wait, which still reports the event.
    EXPECT_EQ(GTools::WaitForSingleObjectWithInterupt(event), WAIT_OBJECT_0);
    // Joined before CloseHandle, since the thread uses the handle.
    setter.join();
    EXPECT_TRUE(GTools::GetFlag());
    CloseHandle(event);

    GTools::ResetInterrupt();
    GTools::UnRegisterCallback(GTools::ReasonInterrupted, Record, nullptr);
    GTools::UnRegisterCallback(GTools::ReasonReset, Record, nullptr);
    // The thread function and the callbacks are global, so they are put back for the tests that
    // follow. The Interrupt below then shows that Record is no longer called.
    GTools::SetMainWindowThreadFunction(previous);
    gReasons.clear();
    GTools::Interrupt();
    EXPECT_TRUE(gReasons.empty());
    GTools::ResetInterrupt();
}
