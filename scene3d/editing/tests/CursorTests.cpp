// Point, line and pulled-lines cursors: keys, clicks, dragging under the
// pointer, the add-point cursor's messages to its owner, and records.
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/tests/StoredFiles.h"

#include "animation/MovieController.h"
#include "base/GException.h"
#include "render/GRenderer.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/editing/PointCursor.h"
#include "scene3d/editing/tests/EditEvents.h"
#include "scene3d/lines/LinePointCreator.h"

#include <gtest/gtest.h>

using namespace scenetest;

using edittest::Key;
using edittest::Mouse;

namespace
{
// Feeds hand-made events to cursors and their draggers and compares the resulting state, pixels
// and broadcasts with the expected ones. A cursor sits in a tree under an owner that notes
// broadcasts, while a pointed view port turns pixels into world positions for the drags. A press
// goes to the cursor; from then on events go to the dragger, which is read from the class-wide
// slot of G3D_Object. The view port, the dragger, the movie controller and suspended destruction
// are shared by the whole process, so tests undo what they set. The record tests write cursors to
// memory and read them back.
constexpr int kCursorW = 64, kCursorH = 48;

// The eye sits at z = -10 and looks towards +z, so points near the world origin are in front of
// it.
ProjectorInfo PerspectiveView()
{
    CameraParameters_Info c(Vector3D(0, 0, -10), Vector3D(0, 0, 1), Vector3D(0, 1, 0), 8.0f, 0.8f);
    return ProjectorInfo(c.convert_to_viewport_info(GPoint(kCursorW, kCursorH)),
                         GPoint(kCursorW, kCursorH));
}

// The owner of a cursor: notes the broadcasts it receives.
class Owner : public G3D_Object
{
public:
    void handle_event(GEvent& e) override
    {
        // The command is noted before the base class gets the event, because the event is passed
        // by reference and the base may change it.
        if (e.what == PointCursor::kBroadcastKind)
            received.push_back(e.command);
        G3D_Object::handle_event(e);
    }
    std::vector<uint32_t> received;
};

// Projects the object's global origin, so it follows the object's own matrix as well as those of
// its parents.
GPoint PixelOf(const Projector& view, G3D_Object& o)
{
    return view.getPixel(o.make_global().get_shift());
}

// Points a view port for the test's life.
struct Pointed
{
    // The class-wide pointer is given the address of the member view, so a Pointed must stay where
    // it was built and outlive the drags that use it.
    explicit Pointed(const ProjectorInfo& info)
    {
        view.setProjectorInfo(info);
        G3D_Object::PointedViewport(&view);
    }
    // The pointer is cleared before the view dies with this object. Declared ahead of the tree in
    // the tests, it is destroyed after it, so objects condemned until then are freed here too.
    ~Pointed()
    {
        G3D_Object::PointedViewport(nullptr);
        SuspendedDestruction::DestroyAll();
    }
    Projector view;
};

// Presses at the pixel and expects the cursor to consume the event. The cast gives null when no
// dragger started or one of another kind did, so callers assert on the result before using it.
PointCursorDragger* StartDrag(G3D_Object& cursor, int x, int y)
{
    GEvent press = Mouse(GEvent::evMouseDown, x, y);
    cursor.handle_event(press);
    EXPECT_EQ(press.what, GEvent::evNothing);
    return dynamic_cast<PointCursorDragger*>(G3D_Object::GetDragger());
}
} // namespace

TEST(PointCursor, KeysCommandsAndRightButton)
{
    // With destruction suspended a cancelled cursor is only condemned, so its state can still be
    // read after the event that ended it.
    SuspendedDestruction::Enable(true);
    struct Case
    {
        bool addPoint;
        GEvent event;
        // True when the cursor must consume the event, that is, leave evNothing in it.
        bool cleared;
        std::vector<uint32_t> owner;
    } cases[] = {
        // A plain cursor has no Esc key: Escape is left alone.
        {false, Key(27), false, {}},
        {false, Key(65), false, {}},
        {true, Key(27), true, {PointCursor::kCancelled}},
        {true, Key(13), true, {PointCursor::kAccepted}},
        {true, Key(32), true, {PointCursor::kAccepted}},
        {true, Mouse(GEvent::evMouseDown, 1, 1, 2), true, {PointCursor::kCancelled}},
        {true,
         []
         {
             GEvent e;
             e.what = GEvent::evCommand;
             e.command = 1004;
             return e;
         }(),
         true,
         {PointCursor::kAccepted}},
        {true,
         []
         {
             GEvent e;
             e.what = GEvent::evCommand;
             e.command = 5103;
             return e;
         }(),
         true,
         {PointCursor::kCancelled}},
        {true,
         []
         {
             // An ordinary press with button value 1 accepts once word4 is 2, whereas the press
             // above with button value 2 cancels.
             GEvent e = Mouse(GEvent::evMouseDown, 1, 1);
             e.mouse.word4 = 2;
             return e;
         }(),
         true,
         {PointCursor::kAccepted}},
    };
    for (const Case& c : cases)
    {
        Tree<Owner> owner;
        PointCursor* cursor = c.addPoint ? new AddPointCursor(Vector3D(1, 2, 3), 4, 0, nullptr)
                                         : new PointCursor(Vector3D(1, 2, 3), RGB_Color(0, 0, 0));
        owner.insert(cursor);
        // Handling an event overwrites it, so the constant table entry is copied.
        GEvent e = c.event;
        // A weak pointer: it turns false when the cursor is destroyed, which makes it the one
        // thing that may be asked after DestroyAll.
        GPointer alive(cursor);
        cursor->handle_event(e);
        EXPECT_EQ(e.what == GEvent::evNothing, c.cleared) << c.event.command;
        EXPECT_EQ(owner.received, c.owner);
        // The emptiness check must come first, since cases without a broadcast have no element 0.
        const bool cancelled = !c.owner.empty() && c.owner[0] == PointCursor::kCancelled;
        EXPECT_EQ(cursor->isCondemned(), cancelled);
        // Frees condemned objects only: the accepted and untouched cursors survive this call, the
        // cancelled ones do not.
        SuspendedDestruction::DestroyAll();
        EXPECT_EQ(bool(alive), !cancelled);
    }
    SuspendedDestruction::Enable(false);
}

TEST(PointCursorDragger, FollowsThePointerAndKeepsInsideTheView)
{
    for (const ProjectorInfo& info :
         {rendertest::PixelAlignedView(kCursorW, kCursorH), PerspectiveView()})
    {
        Pointed pointed(info);
        Tree<Owner> owner;
        auto* cursor = new PointCursor(Vector3D(0, 0, 0), RGB_Color(0, 0, 0));
        owner.insert(cursor);
        // Behind the view plane, where a perspective drag must scale its steps.
        cursor->set_loc_matr(Matrix3D::shift(pointed.view.pixelToWorld(20, 20) -
                                             pointed.view.fromPixelToEye(20, 20) * 5));
        // The start is measured by projection instead of being taken as (20, 20), so rounding in
        // either view cannot upset the later comparison.
        const GPoint start = PixelOf(pointed.view, *cursor);
        PointCursorDragger* d = StartDrag(*cursor, start.x, start.y);
        ASSERT_NE(d, nullptr);
        // Bit 0x80 of the state is set for as long as the cursor is being dragged; the drop below
        // must clear it.
        EXPECT_TRUE(cursor->get_state() & 0x80);
        // A second drag cannot start while one runs.
        GEvent again = Mouse(GEvent::evMouseDown, 1, 1);
        EXPECT_EQ(cursor->start_drag3D(again), nullptr);

        // Mouse-ups are ignored; moves without a button held move the cursor.
        GEvent up = Mouse(GEvent::evMouseUp, 30, 30);
        d->handle_event(up);
        EXPECT_EQ(PixelOf(pointed.view, *cursor), start);
        // The moves run one after another without a reset, so an error in one step would carry
        // over into the next. One pixel of difference is allowed for rounding.
        for (GPoint p : {GPoint(30, 25), GPoint(41, 9), GPoint(2, 40)})
        {
            GEvent move = Mouse(GEvent::evMouseMove, p.x, p.y, 0);
            d->handle_event(move);
            const GPoint at = PixelOf(pointed.view, *cursor);
            EXPECT_LE(std::abs(at.x - p.x), 1) << p.x << "," << p.y;
            EXPECT_LE(std::abs(at.y - p.y), 1) << p.x << "," << p.y;
        }
        // Outside the view port the cursor stays at the border pixels.
        GEvent out = Mouse(GEvent::evMouseMove, 500, -70, 0);
        d->handle_event(out);
        // The pointer is limited to 0..63 by 0..47: x = 500 becomes 63 and y = -70 becomes 0.
        EXPECT_EQ(d->cursor_pixel(), GPoint(kCursorW - 1, 0));
        const GPoint border = PixelOf(pointed.view, *cursor);
        EXPECT_LE(std::abs(border.x - (kCursorW - 1)), 1);
        EXPECT_LE(std::abs(border.y), 1);

        // The next click drops it where it is.
        GPointer alive(d);
        GEvent drop = Mouse(GEvent::evMouseDown, 5, 5);
        d->handle_event(drop);
        EXPECT_FALSE(cursor->get_state() & 0x80);
        EXPECT_EQ(G3D_Object::GetDragger(), nullptr);
        // The dragger is gone after this at the latest, so d must not be used once the drop has
        // been handled.
        SuspendedDestruction::DestroyAll();
        EXPECT_FALSE(alive);
    }
}

TEST(PointCursorDragger, CancelMovesBackAndRecordsNothing)
{
    Pointed pointed(rendertest::PixelAlignedView(kCursorW, kCursorH));
    MovieController controller;
    // The current controller is remembered, because the one installed here is a local and must not
    // stay registered after the test.
    MovieController* before = MovieController::Get();
    MovieController::Set(&controller);
    controller.setAnimate(true);
    // Any key recorded by a drag lands on frame 20, which is the frame counted below.
    controller.setCurrentFrame(20, GAnimationTrack::first_field, true);
    SuspendedDestruction::Enable(true);
    struct Case
    {
        GEvent end;
        bool cancelled;
    } cases[] = {
        {Mouse(GEvent::evMouseDown, 9, 9, 2), true},
        {Key(27), true},
        {Key(13), false},
    };
    for (const Case& c : cases)
    {
        Tree<Owner> owner;
        auto* cursor = new AddPointCursor(Vector3D(10, 10, 0), 3, 0, nullptr);
        owner.insert(cursor);
        const Vector3D start = cursor->location();
        PointCursorDragger* d = StartDrag(*cursor, 10, 10);
        ASSERT_NE(d, nullptr);
        // In this view one world unit is one pixel, so the cursor goes from (10, 10) to about (25,
        // 17), a distance of roughly 16.6.
        GEvent move = Mouse(GEvent::evMouseMove, 25, 17, 0);
        d->handle_event(move);
        EXPECT_GT(Distance(cursor->location(), start), 5);
        GEvent end = c.end;
        // The ending event goes to the dragger and not to the cursor, so one event has to end the
        // drag and also reach the owner as a broadcast.
        d->handle_event(end);
        EXPECT_EQ(G3D_Object::GetDragger(), nullptr);
        // Counts every key at frame 20 instead of stopping at the first, so a key recorded twice
        // would show up as 2.
        const long keysAt20 = [&]
        {
            long n = 0;
            for (long i = 0; i < cursor->get_position_track().getCount(); ++i)
                n += cursor->get_position_track().at(i)->frame == 20;
            return n;
        }();
        if (c.cancelled)
        {
            // Both the right button and Esc undo the move before the cursor is condemned, so its
            // location can still be compared here.
            EXPECT_LT(Distance(cursor->location(), start), 1e-9);
            EXPECT_EQ(owner.received, std::vector<uint32_t>{PointCursor::kCancelled});
            EXPECT_EQ(keysAt20, 0);
        }
        else
        {
            // Enter while dragging: the owner hears of it once, one key is recorded.
            EXPECT_EQ(owner.received, std::vector<uint32_t>{PointCursor::kAccepted});
            EXPECT_EQ(keysAt20, 1);
            // The tolerance is one pixel, which is one unit here, plus a little for rounding.
            EXPECT_LT(Distance(cursor->location(), Vector3D(25, 17, 0)), 1.01);
        }
        GPointer alive(cursor);
        SuspendedDestruction::DestroyAll();
        EXPECT_EQ(bool(alive), !c.cancelled);
    }
    SuspendedDestruction::Enable(false);
    // Done before the local controller goes out of scope, so the global pointer is not left aimed
    // at it.
    MovieController::Set(before);
}

TEST(LineCursor, PicksAndMovesEitherEnd)
{
    Pointed pointed(rendertest::PixelAlignedView(kCursorW, kCursorH));
    Tree<Owner> owner;
    auto* line = new LineCursor(Vector3D(20, 0, 0), Vector3D(10, 10, 0), true);
    owner.insert(line);
    // The second end is at world (30, 10): picking there moves that end only.
    Projector local(pointed.view);
    local.setLocalCSMatrix(line->make_global());
    EXPECT_TRUE(line->in(local, GPoint(30, 10)));
    // A static that tells which end the latest hit test found: 1 for the other end, 0 for the
    // cursor's own point.
    EXPECT_EQ(LineCursor::transposed, 1);
    PointCursorDragger* d = StartDrag(*line, 30, 10);
    ASSERT_NE(d, nullptr);
    GEvent move = Mouse(GEvent::evMouseMove, 40, 30, 0);
    d->handle_event(move);
    EXPECT_LT(Distance(line->location(), Vector3D(10, 10, 0)), 1e-9);
    // The other end is stored relative to the cursor: with the cursor still at (10, 10), a world
    // position of (40, 30) means a stored (30, 20).
    EXPECT_LT(Distance(line->make_global() * line->get_other_end(), Vector3D(40, 30, 0)), 1e-9);
    GEvent drop = Mouse(GEvent::evMouseDown, 40, 30);
    d->handle_event(drop);

    // Without bit 1 only the cursor's own point is picked.
    LineCursor single(Vector3D(20, 0, 0), Vector3D(10, 10, 0), false);
    local.setLocalCSMatrix(single.make_global());
    EXPECT_FALSE(single.in(local, GPoint(30, 10)));
    EXPECT_TRUE(single.in(local, GPoint(10, 10)));
    EXPECT_EQ(LineCursor::transposed, 0);
    // Two exchanges leave the cursor as it was.
    single.swap_ends();
    // One exchange puts the cursor where the other end was: (10, 10) + (20, 0) = (30, 10).
    EXPECT_LT(Distance(single.location(), Vector3D(30, 10, 0)), 1e-9);
    single.swap_ends();
    EXPECT_LT(Distance(single.location(), Vector3D(10, 10, 0)), 1e-9);
    EXPECT_LT(Distance(single.get_other_end(), Vector3D(20, 0, 0)), 1e-9);
}

TEST(PulledLines, FlatBoxesAreWidenedAndAnchorsDrawn)
{
    const Vector3D anchors[2] = {Vector3D(-5, 0, 0), Vector3D(5, 0, 0)};
    PulledLines lines(Vector3D(0, 0, 0), 2, anchors);
    // The anchors span x from -5 to 5 and have no extent in y or z, so whatever length the box has
    // there comes from the widening.
    const GBox box = lines.bounding_box();
    EXPECT_NEAR(box.getX().length(), 10, 1e-9);
    EXPECT_GT(box.getY().length() + box.getZ().length(), 0.5);

    // Counts lines instead of drawing them, so the test needs no window or image.
    struct Counter : GRenderer
    {
        void putLine(const Vector3D&, const Vector3D&, const RGB_Color& c) override
        {
            ++lines;
            color = c;
        }
        int lines = 0;
        RGB_Color color;
    } renderer;
    renderer.setProjectorInfo(rendertest::PixelAlignedView(kCursorW, kCursorH));
    // Moves the drawing to pixel (20, 20), with the anchors at x = 15 and 25, well inside the 64
    // by 48 view.
    renderer.setLocalCSMatrix(Matrix3D::shift(Vector3D(20, 20, 0)));
    lines.draw(renderer, RendererType::Wireframe);
    EXPECT_EQ(renderer.lines, 2 + 2); // the anchors, then the cross
    renderer.lines = 0;
    // The counter was reset just before, so zero means that this renderer type draws nothing at
    // all through draw.
    lines.draw(renderer, RendererType::SoftwareVertex);
    EXPECT_EQ(renderer.lines, 0);
    // The smooth OpenGL drawing draws it too, directly.
    EXPECT_FALSE(lines.gl_list_enabled(RendererType::OpenGL));
    EXPECT_LT(lines.gl_get_priority(), 100);
    lines.gl_draw(renderer);
    EXPECT_EQ(renderer.lines, 4);
}

TEST(CursorRecords, RoundTripsAndOldVersions)
{
    const Vector3D anchors[3] = {Vector3D(1, 2, 3), Vector3D(4, 5, 6), Vector3D(7, 8, 9)};
    AddPointCursor add(Vector3D(1, 1, 1), 7, 3, anchors);
    add.set_Enter(40);
    storedfiles::Keep("AddPointCursor-v0.rec", WriteRecord(add));
    // Objects read from a record are released through GStreamable::destroy, so the pointer carries
    // it as its deleter.
    std::unique_ptr<AddPointCursor, void (*)(GStreamable*)> back(
        ReadRecord<AddPointCursor>(WriteRecord(add)), &GStreamable::destroy);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->get_index(), 7);
    EXPECT_EQ(back->get_Esc(), 27);
    // Enter was changed from 13 to 40 before writing, so this value must come from the record and
    // not from the constructor.
    EXPECT_EQ(back->get_Enter(), 40);
    EXPECT_EQ(back->get_flags(), 1);
    ASSERT_EQ(back->anchors()->getCount(), 3);
    // The cursor read back holds its own anchors and does not depend on the local array.
    EXPECT_TRUE(back->owns_anchors());
    EXPECT_EQ(*back->anchors()->at(2), Vector3D(7, 8, 9));

    LineCursor line(Vector3D(3, 4, 5), Vector3D(0, 1, 0), true);
    storedfiles::Keep("LineCursor-v0.rec", WriteRecord(line));
    std::unique_ptr<LineCursor, void (*)(GStreamable*)> line2(
        ReadRecord<LineCursor>(WriteRecord(line)), &GStreamable::destroy);
    ASSERT_TRUE(line2);
    EXPECT_EQ(line2->get_other_end(), Vector3D(3, 4, 5));
    EXPECT_EQ(line2->get_flags(), 2);

    // Version 0 of a point cursor carries the flags only.
    PointCursor point(Vector3D(0, 0, 0), RGB_Color(1, 2, 3));
    point.set_flags(1);
    // Both keys are set to non-zero values that the old layout leaves out, so the zeros found
    // after reading show what a reader does without them.
    point.set_Esc(27);
    point.set_Enter(13);
    // Writes the old layout by hand: the base part, the version byte 0, then the flags. The order
    // has to match the reader. It is used twice, for the kept record and for the stream read here.
    const auto v0 = [&](opstream& os)
    {
        point.Point3D::write(os);
        os.writeByte(0);
        os.writeByte(point.get_flags());
    };
    storedfiles::KeepRecord("PointCursor-v0", "PointCursor", v0);
    ompstream os;
    v0(os);
    impstream is(os.buffer(), os.length());
    std::unique_ptr<PointCursor, void (*)(GStreamable*)> old(
        new PointCursor(GStreamable::streamableInit), &GStreamable::destroy);
    old->read(is);
    EXPECT_EQ(old->get_flags(), 1);
    EXPECT_EQ(old->get_Esc(), 0);
    EXPECT_EQ(old->get_Enter(), 0);
}

TEST(CursorRecords, AnchorCountsAreBoundedByTheData)
{
    const Vector3D anchors[1] = {Vector3D(1, 2, 3)};
    PulledLines lines(Vector3D(0, 0, 0), 1, anchors);
    std::string bytes = WriteRecord(lines);
    // The count sits before the one anchor (4 + 24 bytes) at the end.
    const size_t at = bytes.size() - 28 - 4;
    // Whichever byte order the count has, it now promises far more anchors than the 28 bytes left
    // can hold.
    bytes[at + 3] = char(0x40);
    // The read has to throw before it returns; destroy is reached only if it does not, and then
    // keeps the object from leaking.
    EXPECT_THROW(
        {
            PulledLines* read = ReadRecord<PulledLines>(bytes);
            GStreamable::destroy(read);
        },
        InvalidPStream_Exception);
}

TEST(LinePointCreator, MakesAnAddPointCursor)
{
    Vector3D anchors[2] = {Vector3D(0, 0, 0), Vector3D(1, 0, 0)};
    LinePointCreator creator;
    std::unique_ptr<PointCursor, void (*)(GStreamable*)> c(
        creator.create(Vector3D(2, 0, 0), 5, 2, anchors), &GStreamable::destroy);
    // The creator returns the base type; the cast shows which class it really made and gives null
    // for any other.
    auto* add = dynamic_cast<AddPointCursor*>(c.get());
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->get_index(), 5);
    EXPECT_EQ(add->anchors()->getCount(), 2);
    EXPECT_EQ(add->get_Esc(), 27);
}
