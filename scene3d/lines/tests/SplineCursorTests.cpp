// Spline editing: the cursor's modes and keys, tangent drags that keep
// their direction or refuse, the segment drag with its singular parameter,
// the cursor's records, and the spline's side of an edit.
#include "scene3d/lines/SplineCursor.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "scene3d/lines/HSpline.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace scenetest;

namespace
{
// The four records stand in order along the spline and are shared by the tests below. Each has
// equal in and out tangents, so a change to one side of a vertex shows up as a difference from its
// constant.
const HVector3D kCursorLeft(Vector3D(0, 0, 0), Vector3D(1, 1, 0), Vector3D(1, 1, 0));
const HVector3D kCursorCurrent(Vector3D(2, 0, 0), Vector3D(1, 0, 0), Vector3D(1, 0, 0));
const HVector3D kCursorRight(Vector3D(4, 1, 0), Vector3D(1, -1, 0), Vector3D(1, -1, 0));
const HVector3D kCursorFar(Vector3D(6, 0, 0), Vector3D(1, 0, 0), Vector3D(1, 0, 0));

// Uses the operator== of Vector3D on the point and both tangents and adds no tolerance of its own,
// since the tests use it to show that nothing was moved or lost.
bool SameCursorRecord(const HVector3D& a, const HVector3D& b)
{
    return a.point == b.point && a.in_tangent == b.in_tangent && a.out_tangent == b.out_tangent;
}

// A division by a vanishing denominator would leave NaN or infinity in one of these nine numbers,
// and isfinite() refuses both.
bool FiniteCursorRecord(const HVector3D& r)
{
    for (const Vector3D* v : {&r.point, &r.in_tangent, &r.out_tangent})
        if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z))
            return false;
    return true;
}

// Uses the constructor that takes a far record. The parameter is the place on the segment that a
// drag takes hold of, and the drag works on the tangents of the current and right records.
GOwned<SplineCursor> SegmentModeCursor(float parameter)
{
    GOwned<SplineCursor> cursor(new SplineCursor(&kCursorLeft, &kCursorCurrent, &kCursorRight,
                                                 &kCursorFar, 10, 2, parameter));
    return cursor;
}

GEvent CursorKeyEvent(uint16_t key)
{
    GEvent e;
    e.what = GEvent::evKeyDown;
    e.command = key;
    return e;
}
} // namespace

// Key 9 walks tension, bias, continuity, move; key 521 walks the same row backwards. In move mode
// key 9 is not taken, so the event must come out unchanged for others to handle.
TEST(SplineCursor, KeysStepThroughTheModes)
{
    struct Case
    {
        unsigned long from;
        uint16_t key;
        unsigned long to;
        bool taken;
    };
    const Case cases[] = {
        {SplineCursor::move_mode, 9, SplineCursor::move_mode, false},
        {SplineCursor::tension_mode, 9, SplineCursor::bias_mode, true},
        {SplineCursor::bias_mode, 9, SplineCursor::continuity_mode, true},
        {SplineCursor::continuity_mode, 9, SplineCursor::move_mode, true},
        {SplineCursor::tension_mode, 521, SplineCursor::move_mode, true},
        {SplineCursor::continuity_mode, 521, SplineCursor::bias_mode, true},
        {SplineCursor::bias_mode, 521, SplineCursor::tension_mode, true},
        {SplineCursor::move_mode, 't', SplineCursor::tension_mode, true},
        {SplineCursor::move_mode, 'c', SplineCursor::continuity_mode, true},
        {SplineCursor::tension_mode, 'b', SplineCursor::bias_mode, true},
    };
    for (const Case& c : cases)
    {
        GOwned<SplineCursor> cursor(
            new SplineCursor(&kCursorLeft, &kCursorCurrent, &kCursorRight, 10, 1, 0, 1));
        // The mode is read through a static call and is not tied to one cursor, so each case sets
        // its starting mode instead of relying on what the case before left behind.
        cursor->select_mode(c.from);
        GEvent e = CursorKeyEvent(c.key);
        cursor->handle_event(e);
        EXPECT_EQ(SplineCursor::Mode(), c.to) << c.from << " key " << c.key;
        // A taken key turns the event into evNothing, while a refused one keeps evKeyDown.
        EXPECT_EQ(e.what == GEvent::evNothing, c.taken) << c.from << " key " << c.key;
        EXPECT_TRUE(SameCursorRecord(*cursor->get_current(), kCursorCurrent))
            << "keys move nothing";
    }
}

// The current tangents start as (1, 0, 0). Adding (-3, 0, 0) would give (-2, 0, 0), which points
// the other way, so both kinds of drag must refuse it.
TEST(SplineCursor, TangentDragsTurnTogetherOrRefuseToFlip)
{
    GOwned<SplineCursor> cursor(
        new SplineCursor(&kCursorLeft, &kCursorCurrent, &kCursorRight, 10, 1, 0, 1));
    // Stands in for a mouse pick: the drags that follow act on the tangent whose handle was hit
    // last.
    cursor->set_last_area(spline_area_in_handle);
    // Against the old tangent: tension and bias change nothing.
    cursor->tension(Vector3D(-3, 0, 0));
    cursor->bias(Vector3D(-3, 0, 0));
    EXPECT_TRUE(SameCursorRecord(*cursor->get_current(), kCursorCurrent));

    // Sideways: both tangents turn by the same angle and stay aligned.
    cursor->tension(Vector3D(0, 1, 0));
    // A reference into the cursor, so the checks after the later bias() call see the new values.
    // By hand: (1, 0, 0) + (0, 1, 0) = (1, 1, 0), brought back to length 1, gives the square root
    // of 0.5 on both axes.
    const HVector3D& c = *cursor->get_current();
    EXPECT_NEAR(c.in_tangent.x, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(c.in_tangent.y, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR((c.in_tangent ^ c.out_tangent), 0, 1e-9);
    EXPECT_NEAR(c.out_tangent.length(), 1, 1e-12);

    // Bias only lengthens the grabbed tangent.
    const Vector3D out = c.out_tangent;
    // The in-tangent has length 1 here, so adding twice itself makes it 3; the out-tangent must
    // stay equal to the copy taken before.
    cursor->bias(c.in_tangent * 2);
    EXPECT_NEAR(c.in_tangent.length(), 3, 1e-12);
    EXPECT_EQ(c.out_tangent, out);

    // A move with automatic tangents gives central differences.
    GOwned<SplineCursor> appending(
        new SplineCursor(&kCursorLeft, &kCursorCurrent, &kCursorRight, 10, 1, 1, 0));
    // The current point goes from (2, 0, 0) to (2, 2, 0). Its in-tangent is then half the step
    // from the left point: (2, 2, 0) / 2 = (1, 1, 0).
    appending->move(Vector3D(0, 2, 0));
    EXPECT_EQ(appending->get_current()->point, Vector3D(2, 2, 0));
    EXPECT_EQ(appending->get_left()->out_tangent, Vector3D(-1, 0.5, 0));
    EXPECT_EQ(appending->get_current()->in_tangent, Vector3D(1, 1, 0));
}

TEST(SplineCursor, SegmentDragsAreDefinedEverywhere)
{
    // Exactly the middle behaves as just below it.
    GOwned<SplineCursor> middle = SegmentModeCursor(0.5f), below = SegmentModeCursor(0.49998f);
    const Vector3D delta(0.1, 0.3, -0.2);
    middle->tension_in_segment(delta);
    below->tension_in_segment(delta);
    // The cursor itself moves a parameter of 0.5 down to 0.49998, which is why the two cursors can
    // be compared without a tolerance.
    EXPECT_EQ(middle->get_segment_parameter(), 0.49998f);
    EXPECT_TRUE(SameCursorRecord(*middle->get_current(), *below->get_current()));
    EXPECT_TRUE(SameCursorRecord(*middle->get_right(), *below->get_right()));
    // Without this check the two equalities above would also hold if the drag did nothing at all.
    EXPECT_FALSE(SameCursorRecord(*middle->get_right(), kCursorRight))
        << "the drag moved something";

    // Where the drag's denominator vanishes the tangents stay, finite.
    const float singular = float((3 - std::sqrt(5.0)) / 2);
    // The singular value is about 0.381966. Its float neighbours are tried too, because rounding
    // can leave the denominator tiny instead of zero, and so are both ends of the segment.
    for (float s :
         {singular, std::nextafter(singular, 0.0f), std::nextafter(singular, 1.0f), 0.0f, 1.0f})
    {
        GOwned<SplineCursor> cursor = SegmentModeCursor(s);
        cursor->tension_in_segment(delta);
        EXPECT_TRUE(SameCursorRecord(*cursor->get_current(), kCursorCurrent)) << s;
        EXPECT_TRUE(SameCursorRecord(*cursor->get_right(), kCursorRight)) << s;
        // The round trip through a record shows that the cursor can still be stored and read back
        // with finite numbers.
        GOwned<SplineCursor> back(ReadRecord<SplineCursor>(WriteRecord(*cursor)));
        ASSERT_TRUE(back) << s;
        EXPECT_TRUE(FiniteCursorRecord(*back->get_current()) &&
                    FiniteCursorRecord(*back->get_right()))
            << s;
    }
}

TEST(SplineCursor, RecordsOfBothVersions)
{
    // 0.25 has an exact float value, so the parameter can be compared with EXPECT_EQ after the
    // round trip.
    GOwned<SplineCursor> segment = SegmentModeCursor(0.25f);
    GOwned<SplineCursor> back(ReadRecord<SplineCursor>(WriteRecord(*segment)));
    ASSERT_TRUE(back);
    EXPECT_TRUE(SameCursorRecord(*back->get_left(), kCursorLeft));
    EXPECT_TRUE(SameCursorRecord(*back->get_far(), kCursorFar));
    EXPECT_EQ(back->get_segment_parameter(), 0.25f);
    EXPECT_EQ(back->get_auto_tangents(), 1);

    // Version 0: no far record, and the current one without its word.
    AddPointCursor plain(Vector3D(2, 0, 0), 1, 0, nullptr);
    // Writes the old layout by hand, field by field, so the order of these calls is the format
    // under test. The word 0 stands where the left record would be, and the word 1 announces the
    // right one.
    FixtureRecord old("SplineCursor",
                      [&](opstream& os)
                      {
                          os.writeByte(0);
                          plain.write(os);
                          os.writeWord(0);
                          os << kCursorCurrent;
                          os.writeWord(1);
                          os << kCursorRight;
                          os.writeDWord(6);
                          os.writeByte(0);
                          os.writeByte(1);
                      });
    GOwned<SplineCursor> v0(ReadRecord<SplineCursor>(WriteRecord(old)));
    ASSERT_TRUE(v0);
    EXPECT_FALSE(v0->get_left());
    ASSERT_TRUE(v0->get_current());
    EXPECT_TRUE(SameCursorRecord(*v0->get_current(), kCursorCurrent));
    EXPECT_TRUE(SameCursorRecord(*v0->get_right(), kCursorRight));
    EXPECT_FALSE(v0->get_far());
    EXPECT_EQ(v0->get_segment_parameter(), 0);
}

TEST(SplineCursor, TheSplineTakesTheEditBack)
{
    Tree<HSpline> spline;
    for (const Vector3D& p : {Vector3D(0, 0, 0), Vector3D(2, 0, 0), Vector3D(4, 2, 0)})
        spline.insert_last(p);
    spline.create_tangent();
    // Copies, not references: change_position() below writes into the spline, and the comparison
    // needs the values from before.
    const HVector3D before0 = *spline.at(0), before1 = *spline.at(1);

    // A point on segment 1 shares the neighbours' tangents half and half
    // without a view port to measure where it lies.
    GOwned<G3D_Object> inserting(spline.create_cursor(Vector3D(1, 0, 0), 1, 0, true, 1, true));
    auto* onSegment = g_cast<SplineCursor>(inserting.get());
    ASSERT_TRUE(onSegment);
    EXPECT_EQ(onSegment->get_left()->out_tangent, before0.out_tangent * 0.5);
    EXPECT_EQ(onSegment->get_right()->in_tangent, before1.in_tangent * 0.5);
    EXPECT_EQ(onSegment->get_current()->point, Vector3D(1, 0, 0));
    EXPECT_EQ(onSegment->get_draw_tangents(), 0);

    // Editing vertex 1: its new tangents go back into it.
    GOwned<G3D_Object> editing(spline.create_cursor(Vector3D(2, 0, 0), 1, 0, true, 2, true));
    auto* cursor = g_cast<SplineCursor>(editing.get());
    ASSERT_TRUE(cursor);
    cursor->set_last_area(spline_area_in_handle);
    // Adding the in-tangent to itself doubles it, a change that cannot be mistaken for rounding.
    cursor->bias(cursor->get_current()->in_tangent);
    spline.change_position(cursor);
    EXPECT_EQ(spline.at(1)->in_tangent, cursor->get_current()->in_tangent);
    EXPECT_NE(spline.at(1)->in_tangent, before1.in_tangent);
    // The edit of vertex 1 must leave its neighbour's record as it was.
    EXPECT_TRUE(SameCursorRecord(*spline.at(0), before0));

    // The segment regime is an editing regime of splines and its commands
    // answer.
    Abstract_BrokenLine3D::LineRegime = 0;
    GEvent enter;
    enter.what = GEvent::evCommand;
    enter.command = HSpline::SegmentRegime;
    spline.handle_event(enter);
    EXPECT_EQ(spline.get_regime(), HSpline::SegmentRegime);
    EXPECT_EQ(spline.get_drawPoints(), 1);
    GEvent leave;
    leave.what = GEvent::evCommand;
    leave.command = 5031;
    spline.handle_event(leave);
    EXPECT_EQ(spline.get_regime(), 0u);
    EXPECT_EQ(spline.get_drawPoints(), 0);
}
