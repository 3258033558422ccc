// Areas and their collections: the feathered weight, sticking to the chart
// edges, the inside test of outlines, the geometry helpers, the call-backs,
// and the records of every version, refused when damaged.
#include "scene3d/areas/Area.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "image/GTools.h"
#include "math/Vector2D.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/areas/AreaTools.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/PointArray.h"
#include "scene3d/terrain/Fractal.h"
#include "scene3d/terrain/SolutionParametersContents.h"
#include "scene3d/tests/StoredFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// The outline is made on the heap. A test either hands it to an Area, which then works on this
// very object, or wraps it in a unique_ptr. An empty list is allowed and gives an outline without
// points.
Polyangle* Outline(std::initializer_list<Vector2D> points)
{
    auto* p = new Polyangle(RGB_Color(0, 0, 0), 0);
    for (const Vector2D& v : points)
        p->add_point_data(v);
    return p;
}

// The corners run from (lo, lo) over (hi, lo) and (hi, hi) to (lo, hi). Tests that move point 0
// rely on (lo, lo) being the first one.
Polyangle* Square(double lo, double hi)
{
    return Outline({{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}});
}

// Calls write directly, so the result is the bare record without the class information of a
// streamed pointer and can be given straight to read. The length is passed explicitly because a
// binary record may hold zero bytes, which would end a C string early.
std::string Bytes(GStreamable& object)
{
    ompstream os;
    object.write(os);
    return std::string(os.buffer(), size_t(os.length()));
}

std::vector<Vector2D> Points(Polyangle* p)
{
    std::vector<Vector2D> v;
    for (int i = 0; i < p->count(); ++i)
        v.push_back(p->get_point_data(i));
    return v;
}

/// The area's state as one comparable text.
std::string State(Area& a)
{
    // Text beyond 255 characters would be cut, so names in these tests must stay short. Numbers
    // are rounded to three decimals and the region does not appear; tests that need exact equality
    // compare Bytes as well.
    char text[256];
    std::snprintf(text, sizeof text, "%s h%d l%d %.3f %.3f %.3f %.3f s%d %.3f o%.3f n%ld",
                  a.get_own_name().c_str(), a.get_hidden_state(), a.get_locked_state(),
                  a.get_area_transition_rate(), a.get_height_transition_rate(),
                  a.get_z_angle_transition_rate(), a.get_azimuth_transition_rate(),
                  a.get_stick_to_bounds(), a.get_stickness_threshold(), a.get_opacity(),
                  a.get_contents_count());
    return text;
}

/// The head every area record of version 2 and later shares.
void WriteHead(opstream& os, uint8_t version, const char* name)
{
    // The order of the fields is the record format: version, region, contents list, then whatever
    // the version adds. The caller appends the fields that come after this head.
    os.writeByte(version);
    std::unique_ptr<Polyangle> region(Square(0.1, 0.9));
    os.writeStreamablePointer(region.get(), true);
    ContentsList list;
    list.insert(new SolutionParametersContents);
    os.writeStreamablePointer(&list, true);
    if (version >= 2)
        os.writeByte(1); // hidden
    // The name exists from version 3 on, the four rates only after version 3. They are written in
    // the order in which State prints them, so a correct read shows 0.200 0.300 0.400 0.500.
    if (version >= 3)
        os << GString(name);
    if (version > 3)
        os << 0.2 << 0.3 << 0.4 << 0.5;
}

// Written right after a record and read back once the record has been read. If read took a byte
// too few or too many, the next byte would not be this one, so it checks that old fields are
// consumed exactly.
const uint8_t kSentinel = 0x5A;

/// The collection record of one item, whatever it is.
void WriteListOf(opstream& os, GStreamable* item)
{
    os.writeByte(1); // the collection's version
    os.writeDWord(1);
    os.writeDWord(4);
    os.writeStreamablePointer(item, true);
}

/// A contents whose class is registered only while it is written.
class Fleeting : public Contents
{
public:
    // While this is empty getMetaClass returns null, so a Fleeting can be streamed only between
    // setting and resetting it. The refusal test sets it just before writing and resets it before
    // the record is read.
    static std::unique_ptr<GMetaClass> meta;
    const GMetaClass* getMetaClass() const override { return meta.get(); }
};
std::unique_ptr<GMetaClass> Fleeting::meta;

/// A contents list record around one item of any class.
class RawList : public ContentsList
{
public:
    // The item is only pointed to and must outlive the list.
    explicit RawList(GStreamable* item) : m_item(item) {}
    // Replaces the list's own writing, so any object can stand where a contents belongs. The class
    // has no getMetaClass of its own, so the record still carries the class of the base list.
    void write(opstream& os) override { WriteListOf(os, m_item); }

private:
    GStreamable* m_item;
};
} // namespace

// With rate 0.1 the fade is 0.025 wide. At u = 0.2125 the left edge is 0.0125 away, half of that,
// hence weight 0.5; at 0.23 it is 0.03 away and the weight is full. The point at 0.1875 lies
// outside at the same distance and also gives 0.5, since only the distance counts. A zero or tiny
// rate means full weight even on the edge, not a division by zero.
TEST(AreaWeight, FadesInOverAQuarterOfTheRate)
{
    Area a(Square(0.2, 0.8));
    const struct
    {
        double rate;
        float u, v;
        float weight;
    } cases[] = {
        {0.1, 0.2f, 0.5f, 0}, {0.1, 0.2125f, 0.5f, 0.5f}, {0.1, 0.23f, 0.5f, 1},
        {0.1, 0.5f, 0.5f, 1}, {0.1, 0.1875f, 0.5f, 0.5f}, // outside is not asked
        {0, 0.2f, 0.5f, 1},   {1e-13, 0.2f, 0.5f, 1},
    };
    for (const auto& c : cases)
    {
        // One area serves all cases, so the weight must follow the current rate and not one
        // remembered from an earlier call.
        a.set_area_transition_rate(c.rate);
        EXPECT_NEAR(a.get_weight(c.u, c.v), c.weight, 1e-5) << c.rate << " " << c.u;
    }
    // An outline whose edges have no length has no boundary to fade from.
    Area dot(Outline({{0.5, 0.5}, {0.5, 0.5}}));
    EXPECT_EQ(dot.get_weight(0.5f, 0.5f), 1.0f);
}

TEST(AreaWeight, EdgesAlongTheChartEdgeDoNotFadeWhenTheAreaSticks)
{
    Area a(Outline({{0, 0.2}, {0.5, 0.2}, {0.5, 0.8}, {0, 0.8}}));
    // The point is 0.001 from the left edge, which lies on the chart edge, and 0.3 from the edges
    // above and below, so the left edge alone decides the result.
    EXPECT_LT(a.get_weight(0.001f, 0.5f), 0.5f);
    a.set_stick_to_bounds(true);
    // With sticking on, the edge at u = 0 is left out of the distance. The nearest remaining edge
    // is 0.3 away, so the weight is exactly 1.
    EXPECT_EQ(a.get_weight(0.001f, 0.5f), 1.0f);
    EXPECT_LT(a.get_weight(0.499f, 0.5f), 0.5f); // an inner edge still fades
}

TEST(AreaStick, VerticesNearTheChartEdgeMoveOntoItWhereTheAreaLiesAgainstIt)
{
    const struct
    {
        bool stick;
        // Both lists hold the same vertices in the same order, because the result is compared
        // index by index.
        std::vector<Vector2D> before, after;
    } cases[] = {
        {false, {{0.05, 0.3}, {0.5, 0.3}, {0.5, 0.6}}, {{0.05, 0.3}, {0.5, 0.3}, {0.5, 0.6}}},
        {true,
         {{0.05, 0.3}, {0.5, 0.3}, {0.5, 0.6}, {0.05, 0.6}},
         {{0, 0.3}, {0.5, 0.3}, {0.5, 0.6}, {0, 0.6}}},
        {true,
         {{0.3, 0.5}, {0.6, 0.5}, {0.6, 0.97}, {0.3, 0.97}},
         {{0.3, 0.5}, {0.6, 0.5}, {0.6, 1}, {0.3, 1}}},
        // Every inward probe lies outside: nothing moves.
        {true, {{0.05, 0.5}, {-0.5, 0.9}, {-0.5, 0.1}}, {{0.05, 0.5}, {-0.5, 0.9}, {-0.5, 0.1}}},
        // Near two edges: the later, horizontal test takes the old x.
        {true,
         {{0.05, 0.05}, {0.5, 0.05}, {0.5, 0.5}, {0.05, 0.5}},
         {{0.05, 0}, {0.5, 0}, {0.5, 0.5}, {0, 0.5}}},
    };
    for (const auto& c : cases)
    {
        auto* region = new Polyangle(RGB_Color(0, 0, 0), 0);
        for (const Vector2D& v : c.before)
            region->add_point_data(v);
        // The area works on this region itself, not on a copy, so the raw pointer still shows the
        // moved vertices after stick.
        Area a(region);
        a.set_stick_to_bounds(c.stick);
        // Moves the vertices in place. With sticking off, as in the first case, it must leave even
        // a vertex 0.05 from the chart edge alone.
        a.stick();
        const std::vector<Vector2D> got = Points(region);
        // Must stop the test on a mismatch, since the loop below indexes c.after by the size of
        // the result.
        ASSERT_EQ(got.size(), c.after.size());
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_NEAR(got[i].x, c.after[i].x, 1e-12) << i;
            EXPECT_NEAR(got[i].y, c.after[i].y, 1e-12) << i;
        }
    }
}

TEST(AreaOutline, TheGridInsideTestAgreesWithEvenOddAwayFromTheEdges)
{
    // A star with concave corners, on the 10000 grid.
    std::vector<Vector2D> star;
    // Ten vertices, 36 degrees apart, alternate between radius 0.45 and 0.18. The first is (0.95,
    // 0.5), the second about (0.646, 0.606). The whole star stays within the unit square, so
    // random points fall both inside and around it.
    for (int k = 0; k < 10; ++k)
    {
        const double r = k % 2 ? 0.18 : 0.45, a = k * M_PI / 5;
        star.emplace_back(0.5 + r * std::cos(a), 0.5 + r * std::sin(a));
    }
    auto* region = new Polyangle(RGB_Color(0, 0, 0), 0);
    for (const Vector2D& v : star)
        region->add_point_data(v);
    // No Area takes this region, so the test must delete it.
    std::unique_ptr<Polyangle> owner(region);
    // The array is a separate object that the caller owns. Its coordinates are in grid units, so
    // the reference test below must use them and not the chart points of the star.
    std::unique_ptr<PointArray> grid(region->get_point_array());
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < grid->count(); ++i)
        pts.emplace_back((*grid)[i].x, (*grid)[i].y);

    // An independent reference: it counts the edges crossed by a ray to the right of the point,
    // and an odd count means inside. Comparing with > at both ends counts a vertex lying exactly
    // at height y once, and it skips horizontal edges, so the division never has a zero divisor.
    auto evenOdd = [&](double x, double y)
    {
        bool inside = false;
        // j trails i by one and starts at the last vertex, so the closing edge from the last
        // vertex to the first is tested too.
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
            if ((pts[i].second > y) != (pts[j].second > y) &&
                x < pts[j].first + (y - pts[j].second) * (pts[i].first - pts[j].first) /
                                       (pts[i].second - pts[j].second))
                inside = !inside;
        return inside;
    };
    auto nearEdge = [&](double x, double y)
    {
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
        {
            const double d = AreaTools::distance_to_segment(
                float(x), float(y), float(pts[j].first), float(pts[j].second), float(pts[i].first),
                float(pts[i].second));
            // Within three grid units of an edge, rounding alone may make the two tests differ, so
            // such points are left out. The band covers only about 0.2 percent of the chart.
            if (d < 3)
                return true;
        }
        return false;
    };
    // The fixed seed repeats the same points on each run with the same library, so a failure can
    // be reproduced.
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int tested = 0, inside = 0;
    for (int n = 0; n < 100000; ++n)
    {
        const float u = unit(gen), v = unit(gen);
        // The point is cut down to whole grid units, so u = 0.12345 becomes 1234. The reference
        // must judge this grid point, not the unrounded one.
        const double x = std::trunc(double(u * 10000)), y = std::trunc(double(v * 10000));
        if (nearEdge(x, y))
            continue;
        ++tested;
        inside += evenOdd(x, y);
        ASSERT_EQ(grid->contains(u, v), evenOdd(x, y)) << u << " " << v;
    }
    // Guards against an empty success: if nearEdge skipped too much, or the star collapsed, the
    // loop would compare little or nothing. The star covers about 24 percent of the chart, so
    // roughly 24000 points should be inside.
    EXPECT_GT(tested, 95000);
    EXPECT_GT(inside, 10000);
}

TEST(AreaTools, DistancesAndTheSmoothingCubic)
{
    std::unique_ptr<Polyangle> empty(Outline({}));
    // An outline without points has no distance; both functions then return this large value,
    // which no distance within the chart can reach.
    EXPECT_EQ(AreaTools::distance_to_bound(Vector2D(0.5, 0.5), empty.get()), 1000000.0);
    EXPECT_EQ(AreaTools::distance_to_vertice(Vector2D(0.5, 0.5), empty.get()), 1000000.0);
    std::unique_ptr<Polyangle> one(Outline({{0.2, 0.1}}));
    // A single vertex still counts as a boundary. The offsets are 0.3 and 0.4, so the distance is
    // 0.5.
    EXPECT_NEAR(AreaTools::distance_to_bound(Vector2D(0.5, 0.5), one.get()), 0.5, 1e-6);
    std::unique_ptr<Polyangle> sq(Square(0, 1));
    // The bottom edge is 0.2 below the point, while the nearest corner is 0.5 across and 0.2 down,
    // about 0.539 away.
    EXPECT_NEAR(AreaTools::distance_to_bound(Vector2D(0.5, 0.2), sq.get()), 0.2, 1e-6);
    EXPECT_NEAR(AreaTools::distance_to_vertice(Vector2D(0.5, 0.2), sq.get()), std::hypot(0.5, 0.2),
                1e-6);
    // A segment whose ends coincide is treated as a point, so its zero length is not divided by.
    EXPECT_NEAR(AreaTools::distance_to_segment(2, 0, 0, 0, 0, 0), 2, 1e-12); // no length

    // The cubic meets both ends with their slopes and stays at y1 beyond.
    const float x0 = 1, x1 = 3, y0 = 2, y1 = 5, d0 = -1, d1 = 0.5;
    auto f = [&](float x) { return AreaTools::smoothing_polynom(x0, x1, y0, y1, d0, d1, x); };
    EXPECT_NEAR(f(x0), y0, 1e-5);
    EXPECT_NEAR(f(x1), y1, 1e-5);
    // The difference is taken across x0, so the cubic must go on below x0. If it stayed at y0
    // there, the measured slope would be about half of d0.
    EXPECT_NEAR((f(x0 + 1e-3f) - f(x0 - 1e-3f)) / 2e-3f, d0, 1e-2);
    // Both samples lie before x1 because the function is constant beyond it. They measure the
    // slope at x1 - 0.002, which is about 0.509 and not 0.5, hence the wider tolerance.
    EXPECT_NEAR((f(x1 - 1e-3f) - f(x1 - 3e-3f)) / 2e-3f, d1, 2e-2);
    EXPECT_EQ(f(10), y1);
    // With x0 equal to x1 there is no interval to divide by; for an x below it the result is y0.
    EXPECT_EQ(AreaTools::smoothing_polynom(2, 2, 7, 9, 0, 0, 1), 7.0f); // no width
}

TEST(AreaCallbacks, EveryChangeReportsItsReasonAndData)
{
    std::vector<std::tuple<int, void*, void*>> seen;
    // Captures nothing, so it can be passed as a plain function pointer; the log arrives through
    // data. What info points to depends on the reason: a contents record, a collection record, or
    // otherwise the area itself, so the reason must be tested before the cast.
    auto record = [](GCallBackReason reason, void* info, void* data)
    {
        auto* log = static_cast<std::vector<std::tuple<int, void*, void*>>*>(data);
        void* first = info;
        void* second = nullptr;
        if (reason == Area::ReasonContentsAdded || reason == Area::ReasonContentsRemoved)
        {
            first = static_cast<AreaContentsInfo*>(info)->area;
            second = static_cast<AreaContentsInfo*>(info)->contents;
        }
        else if (reason == Area::ReasonInserted || reason == Area::ReasonRemoved)
        {
            first = static_cast<AreaCallBackInfo*>(info)->area;
            second = static_cast<AreaCallBackInfo*>(info)->collection;
        }
        log->emplace_back(int(reason), first, second);
    };
    ASSERT_TRUE(Area::RegisterCallback(GAnyReason, record, &seen));
    Point3D boundary;
    AreaCollection areas;
    auto* area = new Area(Square(0, 0.5));
    auto* c = new SolutionParametersContents;
    // Setting the boundary is not reported: the first expected entry is the insertion below. The
    // boundary lives on the stack, so the area must not delete it.
    area->set_area_boundary(&boundary);
    areas.insert_area(area);
    area->set_name("A");
    area->set_locked(true);
    area->add_contents(c);
    area->remove_contents(0);
    // Adding null must be ignored. It leaves no entry in the log, and the area is still empty at
    // the end.
    area->add_contents(nullptr);
    area->set_hidden(true);
    // Taken while the area is hidden, because the next line shows the area and its boundary again.
    const bool hidden = boundary.is_shown();
    area->set_hidden(false);
    // The change is made on the region, yet the area reports it with reason 10, so the area must
    // be listening to its region.
    area->get_region()->set_point_data(0, Vector2D(0.1, 0.1), false);
    // Takes the area out without deleting it, so the test deletes it at the end. The same holds
    // for the contents removed above.
    areas.at_remove(0);
    // Must name the same reason, function and data as the registration, and must come before the
    // log goes out of scope, or later changes to areas would write into a dead vector.
    Area::UnRegisterCallback(GAnyReason, record, &seen);
    // In order: insertion, name, lock, contents added, contents removed, hidden, shown, region
    // changed, removal.
    const std::vector<std::tuple<int, void*, void*>> want = {
        {4, area, &areas},   {2, area, nullptr},  {3, area, nullptr},
        {6, area, c},        {8, area, c},        {12, area, nullptr},
        {12, area, nullptr}, {10, area, nullptr}, {5, area, &areas},
    };
    EXPECT_EQ(seen, want);
    EXPECT_FALSE(hidden);
    EXPECT_TRUE(boundary.is_shown());
    EXPECT_TRUE(area->isEmpty());
    delete c;
    delete area;
}

TEST(AreaName, AnAreaCoveringItsChartSaysSo)
{
    Area a(Square(0, 1));
    a.set_name("Meadow");
    EXPECT_STREQ(a.get_name().c_str(), "Meadow (full)");
    // The suffix is added only when the name is asked for; the stored name stays as it was set, so
    // it never reaches a record.
    EXPECT_STREQ(a.get_own_name().c_str(), "Meadow");
    Area b(Square(0, 0.5));
    b.set_name("Rock");
    EXPECT_STREQ(b.get_name().c_str(), "Rock");
}

TEST(AreaChart, AZeroSizeIsRefusedWithAMessage)
{
    std::vector<std::string> boxes;
    // Answers message boxes with OK and keeps their texts, so the refusal below can be checked
    // without a user.
    mrvtest::MessageBoxAnswer answer(IDOK);
    AreaCollection areas;
    // The arguments are the origin and then the size. The scale is 1 / size and the shift is
    // -origin / size: for x 1/1000 = 0.001 and 500/1000 = 0.5, for y 1/250 = 0.004 and -100/250 =
    // -0.4.
    areas.adjust_chart(-500, 100, 1000, 250);
    EXPECT_FLOAT_EQ(areas.chart_scale_x, 0.001f);
    EXPECT_FLOAT_EQ(areas.chart_shift_x, 0.5f);
    EXPECT_FLOAT_EQ(areas.chart_scale_y, 0.004f);
    EXPECT_FLOAT_EQ(areas.chart_shift_y, -0.4f);
    // One zero size is enough to refuse the whole call, and the earlier chart stays in force.
    areas.adjust_chart(0, 0, 0, 5);
    boxes = answer.texts();
    EXPECT_FLOAT_EQ(areas.chart_scale_x, 0.001f);
    EXPECT_EQ(boxes, std::vector<std::string>{"Illegal chart (zero size)"});
}

TEST(AreaChanges, AskEveryItemAndClearOnce)
{
    AreaCollection areas;
    auto* a = new Area(Square(0, 0.5));
    auto* b = new Area(Square(0.5, 1));
    areas.insert_area(a);
    areas.insert_area(b);
    EXPECT_TRUE(areas.was_changed());
    // Asking clears the state, so a second call without a change in between answers false.
    EXPECT_FALSE(areas.was_changed());
    a->get_region()->set_point_data(0, Vector2D(0.1, 0), false);
    b->add_contents(new SolutionParametersContents);
    // The collection must not stop at the first changed area. If it did, b would keep its state
    // and the check on b below would fail.
    EXPECT_TRUE(areas.was_changed());
    // Both were asked and both cleared their state.
    EXPECT_FALSE(a->was_changed());
    EXPECT_FALSE(b->was_changed());
    // A change inside a contents reaches the collection through the area that holds it.
    b->get_contents(0)->set_parameters();
    EXPECT_TRUE(areas.was_changed());
    EXPECT_FALSE(areas.was_changed());
}

TEST(AreaRecord, OldVersionsReadAsTheirTablesSay)
{
    // Version 1: no state, a name made of the contents' classes.
    // Versions 5, 6, 7: a dropped object; no stick values; no opacity.
    const struct
    {
        uint8_t version;
        std::string state;
    } cases[] = {
        {1, "Area: SolutionParametersContents FractalizerContents h0 l0 0.100 0.100 0.300 "
            "0.100 s0 0.100 o1.000 n2"},
        {5, "Five h1 l0 0.200 0.300 0.400 0.500 s0 0.100 o1.000 n1"},
        {6, "Six h1 l0 0.200 0.300 0.400 0.500 s0 0.100 o1.000 n1"},
        {7, "Seven h1 l0 0.200 0.300 0.400 0.500 s1 0.250 o1.000 n1"},
    };
    for (const auto& c : cases)
    {
        // Writes the record without the sentinel, so that the kept file and the stream under test
        // get the same bytes.
        auto body = [&](opstream& os)
        {
            if (c.version == 1)
            {
                os.writeByte(1);
                std::unique_ptr<Polyangle> region(Square(0.1, 0.9));
                os.writeStreamablePointer(region.get(), true);
                ContentsList list;
                list.insert(new SolutionParametersContents);
                list.insert(new FractalizerContents);
                os.writeStreamablePointer(&list, true);
                return;
            }
            // The name is the first word of the expected state, such as Five. Version 1 has
            // returned before this point because it stores no name.
            WriteHead(os, c.version, c.state.substr(0, c.state.find(' ')).c_str());
            if (c.version == 5)
            {
                Point3D dropped;
                os.writeStreamablePointer(&dropped, true);
            }
            if (c.version == 7)
            {
                os.writeDWord(1);
                os << 0.25;
            }
        };
        storedfiles::KeepRecord("Area-v" + std::to_string(c.version), "Area", body);
        ompstream os;
        body(os);
        os.writeByte(kSentinel);
        Area a;
        // Values unlike the defaults are set first. A version that does not store a field must
        // reset it, so l0 and o1.000 appear only if read does not leave the old values standing.
        a.set_locked(true);
        a.set_opacity(0.3);
        a.set_area_transition_rate(0.7);
        impstream in(os.buffer(), os.length());
        a.read(in);
        EXPECT_EQ(in.readByte(), kSentinel) << int(c.version);
        EXPECT_EQ(State(a), c.state);
        ASSERT_NE(a.get_region(), nullptr);
        EXPECT_EQ(a.get_region()->count(), 4);
    }
}

TEST(AreaRecord, CollectionsOfOldVersionsGetTheirCharts)
{
    const struct
    {
        uint8_t version;
        float chart[4];
    } cases[] = {{0, {0, 0, 1, 1}}, {1, {0, 0, 1, 1}}, {3, {0.5, -0.25, 2, 4}}};
    for (const auto& c : cases)
    {
        auto body = [&](opstream& os)
        {
            os.writeByte(c.version);
            AreaCollection source;
            source.insert_area(new Area(Square(0.2, 0.4)));
            // The qualified call writes only the base collection's part, without the current
            // version and chart, so the fields of the old version can be added by hand.
            source.GCollection::write(os);
            // These two words must be read past without effect: the expected chart is still shift
            // 0 and scale 1.
            if (c.version == 1)
                os.writeWord(7), os.writeWord(9);
            if (c.version >= 2)
                os << c.chart[0] << c.chart[1] << c.chart[2] << c.chart[3];
            // This trailing value belongs to the record and is dropped; if it were left unread,
            // the sentinel check would fail.
            if (c.version == 3)
                os.writeDWord(12345);
        };
        storedfiles::KeepRecord("AreaCollection-v" + std::to_string(c.version), "AreaCollection",
                                body);
        ompstream os;
        body(os);
        os.writeByte(kSentinel);
        AreaCollection areas;
        // Gives shift -5 and scale 0.5 beforehand, so the plain chart expected of versions 0 and 1
        // must come from read itself.
        areas.adjust_chart(10, 10, 2, 2);
        impstream in(os.buffer(), os.length());
        areas.read(in);
        EXPECT_EQ(in.readByte(), kSentinel) << int(c.version);
        EXPECT_EQ(areas.getCount(), 1);
        EXPECT_EQ(areas.chart_shift_x, c.chart[0]);
        EXPECT_EQ(areas.chart_shift_y, c.chart[1]);
        EXPECT_EQ(areas.chart_scale_x, c.chart[2]);
        EXPECT_EQ(areas.chart_scale_y, c.chart[3]);
    }
}

TEST(AreaRecord, TodaysRecordsAndAreaListFilesRoundTripByteForByte)
{
    AreaCollection areas;
    areas.adjust_chart(-100, -50, 400, 200);
    auto* a = new Area(Square(0.1, 0.6));
    a->set_name("Field");
    a->set_locked(true);
    a->set_area_transition_rate(0.05);
    a->set_stick_to_bounds(true);
    a->set_stickness_threshold(0.2);
    a->set_opacity(0.75);
    a->add_contents(new SolutionParametersContents(spcSmoothing, 2, 0.25f));
    a->add_contents(new FractalizerContents("Rough"));
    areas.insert_area(a);
    areas.insert_area(new Area(Square(0.5, 0.9)));

    const std::string area = Bytes(*a);
    Area back;
    impstream in(area.data(), long(area.size()));
    back.read(in);
    EXPECT_EQ(Bytes(back), area);
    EXPECT_EQ(State(back), State(*a));

    // Flora contents with their conditions and material, too.
    auto* flora = new FloraContents(PlacingConditions(0, 1, 5, 10, 40, 5, 90, 180), "grass");
    flora->m_conditions.min_h_track().set_key_from_object(4);
    // Added to the second area, and only after the first area's own round trip has been compared.
    areas.area_at(1)->add_contents(flora);
    {
        ompstream os;
        os.writeStreamablePointer(&areas, true);
        storedfiles::Keep("AreaCollection-current.rec",
                          std::string(os.buffer(), size_t(os.length())));
    }

    mrvtest::ScratchFolder folder;
    const std::string first = folder.file("first.arl"), second = folder.file("second.arl");
    {
        ofpstream os(first.c_str(), IO_Write | IO_Create);
        os.writeStreamablePointer(&areas, true);
    }
    std::unique_ptr<AreaCollection> read;
    {
        ifpstream is(first.c_str(), IO_Read);
        // The caller owns the collection that was read, hence the unique_ptr.
        read.reset(is.readOwnedPointer<AreaCollection>());
    }
    ASSERT_NE(read, nullptr);
    {
        ofpstream os(second.c_str(), IO_Write | IO_Create);
        os.writeStreamablePointer(read.get(), true);
    }
    // Writing what was read must give the same file, so a field lost or altered on the way shows
    // up even if no getter exposes it.
    EXPECT_EQ(mrvtest::ReadBytes(first), mrvtest::ReadBytes(second));
    EXPECT_EQ(read->getCount(), 2);
    EXPECT_FLOAT_EQ(read->chart_scale_x, 1 / 400.0f);
    EXPECT_STREQ(read->area_at(0)->get_own_name().c_str(), "Field");
}

TEST(AreaRecord, DamagedRecordsAreRefusedAndLeaveTheTargetAsItWas)
{
    Area source(Square(0.1, 0.6));
    source.set_name("Source");
    source.add_contents(new SolutionParametersContents);
    const std::string good = Bytes(source);

    Area target(Square(0.3, 0.4));
    target.set_name("Target");
    target.add_contents(new FractalizerContents("Kept"));
    // The bytes cover the region and the contents, which State does not show, so a target that was
    // only partly overwritten is noticed as well.
    const std::string kept = State(target) + Bytes(target);
    auto unchanged = [&] { return State(target) + Bytes(target); };

    // A contents list holding something that is not a contents, and one
    // holding a contents of a class no library registers now.
    std::vector<std::string> bad;
    for (int kind = 0; kind < 2; ++kind)
    {
        ompstream os;
        os.writeByte(8);
        std::unique_ptr<Polyangle> region(Square(0, 1));
        os.writeStreamablePointer(region.get(), true);
        GText text("not contents");
        Fleeting gone;
        // Registered only for the write. The reset after it makes the class unknown again before
        // the loop below reads the record.
        Fleeting::meta =
            std::make_unique<GMetaClass>(nullptr, Contents::gTypeInfo_, "FleetingContents", nullptr,
                                         nullptr, &Contents::gMetaClass_);
        RawList list(kind == 0 ? static_cast<GStreamable*>(&text) : &gone);
        os.writeStreamablePointer(&list, true);
        Fleeting::meta.reset();
        bad.emplace_back(os.buffer(), size_t(os.length()));
    }
    std::string later = good;
    // The first byte is the version, so this is an otherwise good record of a version the reader
    // does not know.
    later[0] = 9;
    bad.push_back(later);
    // Cuts the record short, so the stream ends in the middle of the fields.
    bad.push_back(good.substr(0, good.size() - 5));
    for (const std::string& b : bad)
    {
        impstream in(b.data(), long(b.size()));
        // By the time the damage shows, parts of the record have already been read well. They must
        // not reach the target, so read may change it only after the whole record has been
        // accepted.
        EXPECT_THROW(target.read(in), InvalidPStream_Exception);
        EXPECT_EQ(unchanged(), kept);
    }
    // A collection holding something that is not an area.
    {
        ompstream os;
        os.writeByte(4);
        GText text("not an area");
        WriteListOf(os, &text);
        // Completes the record with a valid chart, so that the item of the wrong class is the only
        // thing to refuse.
        os << 0.0f << 0.0f << 1.0f << 1.0f;
        AreaCollection areas;
        areas.insert_area(new Area(Square(0, 1)));
        impstream in(os.buffer(), os.length());
        EXPECT_THROW(areas.read(in), InvalidPStream_Exception);
        EXPECT_EQ(areas.getCount(), 1);
    }
}
