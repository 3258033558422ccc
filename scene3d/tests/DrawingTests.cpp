// Drawing through renderers and OpenGL display lists, picking, events,
// dragging and trajectories of scene objects.
#include "scene3d/tests/SceneTestSupport.h"

#include "animation/MovieController.h"
#include "gui/dialogs/GMenu.h"
#include "platform/windows.h"
#include "render/OpenGLRenderer.h"
#include "render/RenderingQueue.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_RQElement.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

using namespace scenetest;

namespace
{
// The picture size shared by the views in this file; the pixel positions used in the tests lie
// inside it.
constexpr int W = 64, H = 48;

// Records the lines and pixels drawn into it.
class RecordingRenderer : public GRenderer
{
public:
    // The pixel-aligned view makes scene x and y equal to pixel positions, so coordinates in the
    // tests can be read as pixels.
    RecordingRenderer() { setProjectorInfo(rendertest::PixelAlignedView(W, H)); }
    void putLine(const Vector3D&, const Vector3D&, const RGB_Color&) override { ++lines3D; }
    void putLine(long, long, float, long, long, float, const RGB_Color&) override { ++lines2D; }
    void putPixel(long, long, float, const RGB_Color& c) override { pixels.push_back(c); }
    void putBox(const GBox&) override { ++boxes; }
    int lines3D = 0;
    int lines2D = 0;
    int boxes = 0;
    std::vector<RGB_Color> pixels;
};

// Counts its drawings; in OpenGL a square from (10, 10) to (30, 30).
class Square : public G3D_Object
{
public:
    void draw(GRenderer& r, RendererType type) override
    {
        ++drawn;
        G3D_Object::draw(r, type);
    }
    // Runs when a display list is being built and not when it is replayed, so compiled counts
    // builds. The colour goes into the list at that moment: a later change of color stays unseen
    // until the list is built again.
    void gl_draw(GRenderer& r) override
    {
        ++compiled;
        auto* gl = static_cast<OpenGLRenderer*>(r.cast_to_(OpenGLRenderer::gTypeInfo_));
        gl->setColor(color);
        gl->begin(OpenGLRenderer::gQuads);
        gl->putVertex(Vector3D(10, 10, 5));
        gl->putVertex(Vector3D(30, 10, 5));
        gl->putVertex(Vector3D(30, 30, 5));
        gl->putVertex(Vector3D(10, 30, 5));
        gl->end();
    }
    int drawn = 0;
    int compiled = 0;
    RGB_Color color = RGB_Color(255, 0, 0);
};

// A renderer without a window, for reading pixels back. Each Frame() is to be paired with
// post_render() by the test; the destructor ends the drawing.
struct Preview
{
    Preview() : r(100.0, RGB_Color(0, 0, 0))
    {
        r.setProjectorInfo(rendertest::PixelAlignedView(W, H));
        r.SetWindow(nullptr);
        // A view port asks for fresh lists only when its view changes.
        r.need_recalculate_list(false);
    }
    ~Preview() { r.FinishDrawing(nullptr); }
    void Frame()
    {
        r.pre_render(0);
        r.enable(OpenGLRenderer::gTexture2D, false);
    }
    OpenGLRenderer r;
};
} // namespace

TEST(SceneDrawing, DisplayListsAreCompiledOnceReplayedAndRebuilt)
{
    // The properties are static and outlive a test, so they are set back to their defaults first.
    // Lighting is off because the test compares pixels with the exact colour of the square.
    OpenGLRenderer::gl_prop = SOpenGLProperties();
    OpenGLRenderer::gl_prop.lighting = false;
    Square s;
    Preview p;
    p.Frame();
    s.hw_draw(p.r, RendererType::OpenGL);
    EXPECT_EQ(s.compiled, 1);
    EXPECT_EQ(s.last_renderer_type(), RendererType::OpenGL);
    EXPECT_TRUE(p.r.is_list(unsigned(s.uid())));
    EXPECT_EQ(p.r.getOldColor(20, 20), RGB_Color(255, 0, 0));
    p.r.post_render();

    // A fresh frame: the list is replayed, not compiled.
    p.Frame();
    EXPECT_EQ(p.r.getOldColor(20, 20), RGB_Color(0, 0, 0));
    s.hw_draw(p.r, RendererType::OpenGL);
    EXPECT_EQ(s.compiled, 1);
    EXPECT_EQ(p.r.getOldColor(20, 20), RGB_Color(255, 0, 0));
    EXPECT_EQ(p.r.getOldColor(40, 20), RGB_Color(0, 0, 0));

    // A change of geometry rebuilds it, and so does the renderer's request.
    s.color = RGB_Color(0, 255, 0);
    s.gl_set_dirty();
    p.r.post_render();
    p.Frame();
    s.hw_draw(p.r, RendererType::OpenGL);
    EXPECT_EQ(s.compiled, 2);
    EXPECT_EQ(p.r.getOldColor(20, 20), RGB_Color(0, 255, 0));
    // Drawing twice shows that one rebuild is enough to clear the dirty mark.
    s.hw_draw(p.r, RendererType::OpenGL);
    EXPECT_EQ(s.compiled, 2);
    p.r.need_recalculate_list(true);
    s.hw_draw(p.r, RendererType::OpenGL);
    EXPECT_EQ(s.compiled, 3);
    // Takes the request back, so that the later build in p can only come from the invalidation.
    p.r.need_recalculate_list(false);
    p.r.post_render();

    // Another renderer keeps its own list.
    Preview q;
    // Draws one whole frame in q. The expected count is the square's total over both renderers: 3
    // builds in p and the first one in q make 4.
    auto drawnInQ = [&](int compiled, const RGB_Color& colour)
    {
        q.Frame();
        s.hw_draw(q.r, RendererType::OpenGL);
        EXPECT_EQ(s.compiled, compiled);
        EXPECT_EQ(q.r.getOldColor(20, 20), colour);
        q.r.post_render();
    };
    drawnInQ(4, RGB_Color(0, 255, 0));

    // Invalidation drops the list in the view ports' renderers; one whose
    // context is not current then builds its list anew at its next drawing.
    WorldViewPort::AddOpenGLRenderer(&p.r);
    // Both previews are locals, so they are taken off the list again before they go out of scope.
    WorldViewPort::AddOpenGLRenderer(&q.r);
    // The frame of p is begun last, which makes its context the current one: its list is dropped
    // at once, while q builds its own at the next drawing, as the counts 5 and 6 show.
    p.Frame();
    s.color = RGB_Color(0, 0, 255);
    s.gl_invalidate_lists();
    EXPECT_FALSE(p.r.is_list(unsigned(s.uid())));
    s.hw_draw(p.r, RendererType::OpenGL);
    EXPECT_EQ(s.compiled, 5);
    p.r.post_render();
    drawnInQ(6, RGB_Color(0, 0, 255));
    WorldViewPort::RemoveOpenGLRenderer(&q.r);
    WorldViewPort::RemoveOpenGLRenderer(&p.r);
}

namespace
{
class Refusing : public ObjectSelector
{
public:
    bool get_color(RGB_Color&, G3D_Object*, int) override { return false; }
};
} // namespace

TEST(SceneDrawing, OpenGLTypesBelow3NeedTheSelectorsColour)
{
    Square s;
    Preview p;
    p.Frame();
    s.hw_draw(p.r, RendererType::Wireframe);
    EXPECT_EQ(s.drawn, 1);
    Refusing refusing;
    ObjectSelector::Install(&refusing);
    s.hw_draw(p.r, RendererType::Wireframe);
    EXPECT_EQ(s.drawn, 1);
    // Taken out before the local selector is destroyed, as the installed one is shared by all
    // drawings.
    ObjectSelector::Install(nullptr);
    // Software renderers never take the OpenGL path.
    RecordingRenderer software;
    s.hw_draw(software, RendererType::Wireframe);
    EXPECT_EQ(s.drawn, 1);
    p.r.post_render();
}

TEST(SceneDrawing, HiddenObjectsAndTheirChildrenDrawOnlyWhenAsked)
{
    // Bit 1 of flags takes the children along, bit 2 draws an object though it is hidden. With
    // flags 1 a hidden parent keeps its shown child from being drawn as well; with 3 both are
    // drawn, with 2 the parent alone.
    struct Case
    {
        bool hidden;
        unsigned flags;
        int parent;
        int child;
    } cases[] = {
        {false, 0, 1, 0}, {false, 1, 1, 1}, {true, 1, 0, 0}, {true, 3, 1, 1}, {true, 2, 1, 0},
    };
    for (const Case& c : cases)
    {
        Tree<Square> parent;
        auto* child = new Square;
        parent.insert(child);
        if (c.hidden)
            parent.hide();
        RecordingRenderer r;
        parent.do_draw(r, RendererType::SoftwareVertex, c.flags);
        EXPECT_EQ(parent.drawn, c.parent) << c.hidden << c.flags;
        EXPECT_EQ(child->drawn, c.child) << c.hidden << c.flags;
    }
    // Type 0 draws the box; an interrupted renderer draws nothing more.
    G3D_Object o;
    RecordingRenderer r;
    o.do_draw(r, RendererType::BoundingBoxes, 0);
    o.draw(r, RendererType::BoundingBoxes);
    EXPECT_EQ(r.boxes, 1);
    r.interrupt_rendering(true);
    Square s;
    s.do_draw(r, RendererType::SoftwareVertex, 1);
    EXPECT_EQ(s.drawn, 0);
}

TEST(SceneDrawing, CollectingQueuesOneElementPerShownObject)
{
    Tree<G3D_Group> root;
    auto* a = new Square;
    auto* b = new Square;
    auto* hidden = new Square;
    root.insert(a);
    root.insert(b);
    root.insert(hidden);
    // An object with option 0x40 is queued as kind 4 and not 2. So the three elements are the root
    // and a of kind 2 and b of kind 4; the hidden square gets none.
    b->set_options(0x40, true);
    hidden->hide();
    RecordingRenderer r;
    RenderingQueue queue(r);
    root.do_collect_objects_for_draw(queue, r, RendererType::SoftwareVertex, 1);
    ASSERT_EQ(queue.getCount(), 3);
    int kinds[5] = {};
    for (long i = 0; i < queue.getCount(); ++i)
        ++kinds[queue.at(i)->get_type()];
    EXPECT_EQ(kinds[2], 2);
    EXPECT_EQ(kinds[4], 1);
    // The root's element must not draw the children again, or a and b would count 2.
    for (long i = 0; i < queue.getCount(); ++i)
        queue.at(i)->perform_draw(r);
    EXPECT_EQ(a->drawn, 1);
    EXPECT_EQ(b->drawn, 1);
    EXPECT_EQ(hidden->drawn, 0);
    // An element whose object is gone draws nothing and sorts last.
    auto* gone = new G3D_Object;
    G3D_RQElement e(gone, RendererType::SoftwareVertex, 0, 2);
    GStreamable::destroy(gone);
    EXPECT_EQ(e.object(), nullptr);
    e.calculate_params(r);
    EXPECT_EQ(e.get_distance(), std::numeric_limits<float>::max());
    e.perform_draw(r);
}

namespace
{
/// A box of a class of its own that draws in software renderings too.
class DrawnBox : public Box3D
{
public:
    void draw(GRenderer&, RendererType) override { ++drawn; }
    int drawn = 0;
};

// Lists the objects in queue order. The cast holds for queues filled by scene objects alone.
std::vector<G3D_Object*> QueuedObjects(RenderingQueue& queue)
{
    std::vector<G3D_Object*> objects;
    for (long i = 0; i < queue.getCount(); ++i)
        objects.push_back(static_cast<G3D_RQElement*>(queue.at(i))->object());
    return objects;
}
} // namespace

// A frame's strips collect the elements of the walk of every object in the
// same order, but pass by the plain boxes and groups, whose elements draw
// nothing in software renderings (their children are still visited); the
// renderer is left in the local frame the walk left it in.
TEST(SceneDrawing, AFrameCollectsWhatMayDrawInTheOrderOfTheWalk)
{
    Tree<G3D_Group> root;
    auto* group = new G3D_Group;
    root.insert(group);
    auto* box =
        new Box3D(GBox(Vector3D(0, 0, 9), Vector3D(2, 0, 0), Vector3D(0, 2, 0), Vector3D(0, 0, 2)),
                  RGB_Color(1, 2, 3));
    auto* inner = new G3D_Group;
    auto *near = new Square, *far = new Square, *hidden = new Square, *inBox = new Square;
    auto* drawn = new DrawnBox;
    // Walked last (children go from the last to the first), its frame the
    // renderer's afterwards.
    auto* last = new Box3D;
    last->set_loc_matr(Matrix3D::shift(Vector3D(5, 6, 7)));
    group->insert(last);
    group->insert(box);
    group->insert(near);
    group->insert(inner);
    inner->insert(far);
    inner->insert(drawn);
    box->insert(inBox);
    group->insert(hidden);
    hidden->hide();
    far->set_loc_matr(Matrix3D::shift(Vector3D(0, 0, 30)));
    inBox->set_loc_matr(Matrix3D::shift(Vector3D(0, 0, 12)));
    inner->set_loc_matr(Matrix3D::shift(Vector3D(3, 1, 0)));
    G3D_Object_List list;
    list.insert(group);
    for (RendererType type : {RendererType::SoftwareVertex, RendererType::SoftwarePixel})
    {
        // Each way gets a renderer of its own, because collecting changes the local frame, which
        // is compared at the end.
        RecordingRenderer walked, found;
        RenderingQueue all(walked), strip(found);
        group->do_collect_objects_for_draw(all, walked, type, 1);
        G3D_DrawnObjects objects;
        // The call to find() must come first: it picks the objects to draw from the list, and
        // collect() then puts their elements into the strip's queue and moves the frame of its
        // renderer.
        objects.find(list, type, 1);
        objects.collect(strip, found);
        std::vector<G3D_Object*> want;
        // The full walk is the model. Without the two groups, box and last it leaves near, far,
        // drawn and inBox, which is 4; the hidden square was not queued at all.
        for (G3D_Object* o : QueuedObjects(all))
            if (o != group && o != inner && o != box && o != last)
                want.push_back(o);
        EXPECT_EQ(QueuedObjects(strip), want);
        EXPECT_EQ(want.size(), 4u);
        // The frame of last shifts by (5, 6, 7), so the probe should go to (6, 8, 10) in both; an
        // untouched renderer would leave it at (1, 2, 3).
        const Vector3D probe(1, 2, 3);
        EXPECT_EQ(found.pointFromLocalToWorld(probe), walked.pointFromLocalToWorld(probe));
        for (long i = 0; i < strip.getCount(); ++i)
            strip.at(i)->perform_draw(found);
    }
    // One drawing for each of the two renderer types; only the strips were performed, not the full
    // walk.
    EXPECT_EQ(drawn->drawn, 2);
    EXPECT_EQ(near->drawn, 2);
    EXPECT_EQ(hidden->drawn, 0);
}

TEST(ScenePicking, LeavesAreHitNearTheirBoxEdges)
{
    Projector view;
    view.setProjectorInfo(rendertest::PixelAlignedView(W, H));
    Tree<G3D_Group> root;
    // The root is exposed before the insertion, so that the leaf gets the displayed bit 0x1000,
    // which picking requires.
    root.set_state(GResponder::sfExposed, 1);
    auto* leaf = new G3D_Object;
    root.insert(leaf);
    // The box covers pixels 10 to 30 in x and y.
    leaf->set_loc_matr(Matrix3D::shift(Vector3D(10, 10, 5)) * Matrix3D::scale(20, 20, 1));
    ASSERT_TRUE(leaf->get_state() & 0x1000);
    // A point hits when it is at most 4 pixels from an edge, inside or outside: 10 - 4 = 6 hits
    // and 5 does not, 30 + 4 = 34 hits and 35 does not. The middle (20, 20) is 10 away from every
    // edge and misses, although it is within the box.
    struct Case
    {
        int x, y;
        bool hit;
    } cases[] = {
        {10, 20, true}, {6, 20, true},   {5, 20, false},  {34, 20, true}, {35, 20, false},
        {20, 26, true}, {20, 25, false}, {20, 20, false}, {20, 6, true},  {20, 5, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(root.findVisitedObject(view, GPoint(c.x, c.y)), c.hit ? leaf : nullptr)
            << c.x << "," << c.y;
        // A miss also resets the remembered object, or the leaf of an earlier hit would still be
        // reported.
        EXPECT_EQ(root.getLastVisitedByMouse(), c.hit ? leaf : nullptr);
        EXPECT_EQ(root.in(view, GPoint(c.x, c.y)), c.hit);
    }
    // Only displayed children are candidates.
    leaf->set_state(0x1000, 0);
    EXPECT_EQ(root.findVisitedObject(view, GPoint(10, 20)), nullptr);
}

namespace
{
// Notes each move, and in accepted how its drag ended: 1 accepted, 0 cancelled, -1 while none has
// ended.
class Draggable : public G3D_Object
{
public:
    void when_3D_dragged(Projector&, const GPoint& from, const GPoint& to) override
    {
        moves.emplace_back(from, to);
    }
    G3D_Dragger* start_drag3D(GEvent& event) override;
    std::vector<std::pair<GPoint, GPoint>> moves;
    int accepted = -1;
};

class NotingDragger : public G3D_Dragger
{
public:
    NotingDragger(Draggable* o, const Projector& p, const GEvent& e)
        : G3D_Dragger(o, p, e), m_noted(o)
    {
    }
    // The noted object must outlive the dragger, as it is held by a plain pointer; the base call
    // then ends the drag itself.
    void stop_dragging(bool accept) override
    {
        m_noted->accepted = accept ? 1 : 0;
        G3D_Dragger::stop_dragging(accept);
    }

private:
    Draggable* m_noted;
};

// Dereferences the pointed viewport, so a view must be set before a drag begins.
G3D_Dragger* Draggable::start_drag3D(GEvent& event)
{
    return new NotingDragger(this, *G3D_Object::PointedViewport(), event);
}

GEvent Event(GEvent::GEventType kind, int x, int y, uint32_t command = 0, int buttons = 0)
{
    GEvent e;
    e.what = kind;
    e.mouse.x = x;
    e.mouse.y = y;
    e.mouse.buttons = buttons;
    e.command = command;
    return e;
}
} // namespace

TEST(SceneDragging, KeysAndPressesEndTheDrag)
{
    Projector view;
    view.setProjectorInfo(rendertest::PixelAlignedView(W, H));
    G3D_Object::PointedViewport(&view);
    struct Case
    {
        GEvent end;
        int accepted;
    } cases[] = {
        {Event(GEvent::evKeyDown, 0, 0, 13), 1},     {Event(GEvent::evKeyDown, 0, 0, 32), 1},
        {Event(GEvent::evKeyDown, 0, 0, 27), 0},     {Event(GEvent::evMouseDown, 0, 0, 0, 1), 1},
        {Event(GEvent::evMouseDown, 0, 0, 0, 2), 0},
    };
    for (const Case& c : cases)
    {
        Draggable o;
        GEvent press = Event(GEvent::evMouseDown, 5, 6);
        o.drag3D(press, 0);
        G3D_Dragger* d = G3D_Object::GetDragger();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->object(), &o);
        EXPECT_TRUE(o.get_state() & 0x80);
        // The drag began at (5, 6), so a move to the same point is no move and must not reach the
        // object.
        GEvent same = Event(GEvent::evMouseMove, 5, 6);
        d->handle_event(same);
        EXPECT_TRUE(o.moves.empty());
        GEvent move = Event(GEvent::evMouseMove, 9, 2);
        d->handle_event(move);
        ASSERT_EQ(o.moves.size(), 1u);
        // The first point is the new position and the second the one the drag came from.
        EXPECT_EQ(o.moves[0].first, GPoint(9, 2));
        EXPECT_EQ(o.moves[0].second, GPoint(5, 6));
        // This pointer follows the dragger without owning it. Ending the drag leaves the deletion
        // to SuspendedDestruction; after DestroyAll() the pointer turns false.
        GPointer alive(d);
        GEvent end = c.end;
        d->handle_event(end);
        EXPECT_EQ(o.accepted, c.accepted);
        EXPECT_FALSE(o.get_state() & 0x80);
        EXPECT_EQ(G3D_Object::GetDragger(), nullptr);
        SuspendedDestruction::DestroyAll();
        EXPECT_FALSE(alive);
    }
    // The view is a local, so the shared pointer to it is cleared before it goes away.
    G3D_Object::PointedViewport(nullptr);
}

namespace
{
// Notes the events it receives.
class Listener : public G3D_Object
{
public:
    explicit Listener(std::vector<int>& log, int id) : m_log(log), m_id(id) {}
    // Leaves the event as it is, so the key can go on to the next receiver.
    void handle_event(GEvent& e) override
    {
        if (e.what == GEvent::evKeyDown)
            m_log.push_back(m_id);
    }

private:
    std::vector<int>& m_log;
    int m_id;
};
} // namespace

TEST(SceneEvents, KeysGoToPreviewersCurrentAndFollowersInOrder)
{
    // The using line makes the call public here; select() alone does not set a current child in a
    // scene.
    struct Root : Tree<G3D_Group>
    {
        using GResponder::simply_assign_current;
    };
    // Declared before root, so that it outlives the listeners, which hold a reference to it.
    std::vector<int> log;
    Root root;
    auto* after = new Listener(log, 3);
    auto* current = new Listener(log, 2);
    auto* before = new Listener(log, 1);
    root.insert(after);
    root.insert(current);
    root.insert(before);
    // Option 0x10 gets the key ahead of the current child and 0x20 after it, which gives the order
    // 1, 2, 3.
    before->set_options(0x10, true);
    after->set_options(0x20, true);
    // Scene objects do not take a current child by selection.
    current->set_options(GResponder::ofSelectable, true);
    current->select();
    EXPECT_EQ(root.get_current(), nullptr);
    root.simply_assign_current(current);
    ASSERT_EQ(root.get_current(), current);
    GEvent key = Event(GEvent::evKeyDown, 0, 0, 'a');
    root.handle_event(key);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
}

TEST(SceneCursors, StandardCursorsByType)
{
    // Types outside 1 to 29, such as 0, 30 and -5, fall back to the arrow.
    EXPECT_EQ(HICON(*G3D_Object::GetGCursor(0)), HICON(*G3D_Object::GetGCursor(30)));
    EXPECT_EQ(HICON(*G3D_Object::GetGCursor(-5)), HICON(GCursor(IDC_ARROW)));
    for (int type = 1; type <= 29; ++type)
    {
        EXPECT_NE(HICON(*G3D_Object::GetGCursor(type)), nullptr) << type;
        EXPECT_NE(HICON(*G3D_Object::GetGCursor(type)), HICON(*G3D_Object::GetGCursor(0)));
    }
    // The first receiver's choice stays.
    G3D_Object a, b;
    GEvent e = Event(GEvent::evMouseMove, 1, 1);
    a.mouse_shape(e, 3);
    b.mouse_shape(e, 4);
    // The first object to ask owns the cursor, so the request of b for type 4 changes nothing.
    EXPECT_EQ(e.cursorOwner, &a);
    EXPECT_EQ(e.cursor, static_cast<void*>(HICON(*G3D_Object::GetGCursor(3))));
}

TEST(SceneTrajectories, KeysAreMarkedOnThePath)
{
    MovieController movie;
    movie.setFrameRange(0, 19, false);
    // The movie is a local, so the global controller is saved here and put back at the end.
    MovieController* saved = MovieController::gGlobalController;
    MovieController::Set(&movie);
    G3D_Object o;
    o.get_position_track().insert_key(new GVector3DAnimatableParameter(0, Vector3D(0, 0, 5)));
    o.get_position_track().insert_key(new GVector3DAnimatableParameter(10, Vector3D(30, 20, 5)));
    RecordingRenderer r;
    o.draw_trajectory(r);
    // Frames 0 to 19 give 20 points joined by 19 lines. Of the 20 pixels the 2 at the keys, frames
    // 0 and 10, are white and the other 18 blue.
    EXPECT_EQ(r.lines3D, 19);
    EXPECT_EQ(r.lines2D, 8);
    int white = 0, blue = 0;
    for (const RGB_Color& c : r.pixels)
    {
        white += c == RGB_Color(255, 255, 255);
        blue += c == RGB_Color(0, 0, 255);
    }
    EXPECT_EQ(white, 2);
    EXPECT_EQ(blue, 18);
    MovieController::Set(saved);
}
