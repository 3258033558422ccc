// Drawing, picking, event routing and dragging of scene objects.
#include "scene3d/G3D_Object.h"

#include "animation/MovieController.h"
#include "gui/dialogs/GMenu.h"
#include "image/GTools.h"
#include "platform/windows.h"
#include "render/GRenderer.h"
#include "render/OpenGLRenderer.h"
#include "render/RenderingQueue.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_RQElement.h"
#include "scene3d/SelectorServices.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <mutex>
#include <unordered_map>

// Draws scene objects directly or through a rendering queue, finds the object under the mouse,
// routes events to it and runs drags. Drawing and collecting walk the tree downward, each object
// setting its own world matrix before its own work. For OpenGL, a per-renderer record of geometry
// versions decides whether an object's display list is built again or simply called. Picking
// carries a copy of the projector from parent to child, and each object hands mouse events one
// level down. The dragger in progress and the pointed view port are class-wide, so a drag can
// start only while a view port is pointed at.
G_IMPLEMENT_ABSTRACT_META(G3D_Dragger, GObject, &g_h3DModule)

G3D_Dragger* G3D_Object::gDragger = nullptr;

namespace
{
// What one renderer holds of the objects' display lists: the geometry
// version each list was built from.
class DisplayListRecord : public GRendererLocalStorageItem
{
public:
    // Keyed by object uid, holding the m_listVersion of the last build. A missing entry reads as
    // 0, while versions start at 1, so an object new to this renderer counts as out of date.
    std::unordered_map<unsigned long, unsigned long> built;
};

// One index serves all renderers; what it finds differs for each, so one renderer's record says
// nothing of another's lists. Being local to the function, it is made on first use, and that is
// thread-safe.
const GRenderer::LocalStorageIndex& DisplayListIndex()
{
    static const GRenderer::LocalStorageIndex index;
    return index;
}

// Null when the renderer is of another kind, so callers test the result before using it.
OpenGLRenderer* AsOpenGL(GRenderer& renderer)
{
    return static_cast<OpenGLRenderer*>(renderer.cast_to_(OpenGLRenderer::gTypeInfo_));
}

const RGB_Color kKeyColor(255, 255, 255);
const RGB_Color kFrameColor(0, 0, 255);

// The value of a track at a frame, as a point.
bool TrackPoint(GMatrix3DAnimationTrack& track, long frame, Vector3D& out)
{
    GMatrix3DAnimatableParameter p(frame);
    if (!track.get_parameter_for_frame(frame, p, GAnimationTrack::first_field))
        return false;
    // The image of the origin is the shift part of the matrix; rotation and scale don't move it.
    out = p.value * Vector3D(0, 0, 0);
    return true;
}

bool TrackPoint(GVector3DAnimationTrack& track, long frame, Vector3D& out)
{
    GVector3DAnimatableParameter p(frame);
    if (!track.get_parameter_for_frame(frame, p, GAnimationTrack::first_field))
        return false;
    out = p.value;
    return true;
}

// Joins the track's values frame by frame, from 0 to one less than the controller's frame count.
// Without a global controller the count is 0 and nothing is drawn.
template <class Track>
void DrawTrack(GRenderer& renderer, G3D_Object* object, Track& track, RGB_Color color)
{
    const Matrix3D saved = renderer.fromLocalToWorld().forward();
    // The points below are already multiplied into world coordinates, so the renderer's local
    // matrix must be identity or they would be transformed twice. The caller's matrix is put back
    // at the end, also when the loop breaks off early.
    renderer.setLocalCSMatrix(Matrix3D());
    MovieController* controller = MovieController::gGlobalController;
    const long count = controller ? controller->getFrameCount() : 0;
    long nextKey = 0;
    Vector3D previous;
    for (long i = 0; i < count; ++i)
    {
        // Evaluated anew for every frame, because the object whose coordinates the track uses may
        // itself be animated.
        const Matrix3D m = object ? G3DTools::MakeGlobalForFrame(object, i) : Matrix3D();
        Vector3D value;
        if (!TrackPoint(track, i, value))
            break;
        const Vector3D point = m * value;
        if (i > 0)
            renderer.putLine(previous, point, color);
        previous = point;
        const DepthPoint d = renderer.getDepthPoint(point);
        // A single forward pass that relies on keys sorted by frame. With keys at 0 and 10, frame
        // 0 is marked and nextKey becomes 1; frames 1 to 9 get plain pixels; frame 10 matches the
        // second key.
        while (nextKey < track.getCount() && track.key_at(nextKey)->frame < i)
            ++nextKey;
        if (nextKey < track.getCount() && track.key_at(nextKey)->frame == i)
        {
            // A key at pixel (100, 50) gets a square from (97, 47) to (103, 53). All corners take
            // the depth of the point itself, so the mark lies flat to the view.
            const long x0 = d.x - 3, y0 = d.y - 3, x1 = d.x + 3, y1 = d.y + 3;
            renderer.putLine(x0, y0, d.depth, x1, y0, d.depth, color);
            renderer.putLine(x1, y0, d.depth, x1, y1, d.depth, color);
            renderer.putLine(x1, y1, d.depth, x0, y1, d.depth, color);
            renderer.putLine(x0, y1, d.depth, x0, y0, d.depth, color);
            renderer.putPixel(d, kKeyColor);
            ++nextKey;
        }
        else
            renderer.putPixel(d, kFrameColor);
    }
    renderer.setLocalCSMatrix(saved);
}
} // namespace

// --- drawing ----------------------------------------------------------------------------------

void G3D_Object::draw(GRenderer& renderer, RendererType type)
{
    if (type == RendererType::BoundingBoxes)
        renderer.putBox(bounding_box());
}

// Draws nothing unless the renderer is an OpenGL one. The world matrix is set first, since both
// building and calling the list follow it.
void G3D_Object::hw_draw(GRenderer& renderer, RendererType type)
{
    OpenGLRenderer* gl = AsOpenGL(renderer);
    if (!gl)
        return;
    m_lastRendererType.store(type, std::memory_order_relaxed);
    renderer.setLocalCSMatrix(make_global());
    const bool lists = gl_list_enabled(type);
    if (lists)
        gl_create_list(renderer, type);
    // The colour is set after the list is built, so this call isn't recorded in it and a new
    // colour needs no rebuild. When the selector gives no colour, the object is left undrawn.
    if (IsLineDrawing(type))
    {
        RGB_Color c;
        if (!SelectorServices::Get()->get_color(c, this))
            return;
        gl->setColor(c);
    }
    if (lists)
        gl_draw_list(renderer);
    else if (type == RendererType::OpenGL)
        gl_draw(renderer);
    else
        draw(renderer, type);
}

// A true answer also records the present version, so the caller must build the list straight away:
// asking again may give false although nothing was built.
bool G3D_Object::gl_need_rebuild_list(GRenderer& renderer)
{
    OpenGLRenderer* gl = AsOpenGL(renderer);
    if (!gl)
        return false;
    const GRenderer::LocalStorageIndex& index = DisplayListIndex();
    auto* record = static_cast<DisplayListRecord*>(index.get(renderer));
    if (!record)
    {
        record = new DisplayListRecord;
        index.set(renderer, record);
    }
    const unsigned long version = m_listVersion.load(std::memory_order_relaxed);
    // A reference into the map, so the assignment below updates the stored version.
    unsigned long& built = record->built[m_uid];
    // All three must hold to keep the list: it exists in this renderer, no general recalculation
    // is asked for, and the version matches. If a list was built at version 4 and gl_set_dirty
    // raised it to 5, 4 differs from 5 and the list is rebuilt.
    if (gl->is_list(unsigned(m_uid)) && !gl->need_recalculate_list() && built == version)
        return false;
    built = version;
    return true;
}

bool G3D_Object::gl_create_list(GRenderer& renderer, RendererType type)
{
    if (!gl_need_rebuild_list(renderer))
        return false;
    m_lastRendererType.store(type, std::memory_order_relaxed);
    OpenGLRenderer* gl = AsOpenGL(renderer);
    if (!gl)
        return false;
    if (type == RendererType::OpenGL)
        gl_init_material(renderer);
    // The uid doubles as the list's name, here, in gl_need_rebuild_list and in gl_draw_list; all
    // must use the same number.
    gl->new_list(unsigned(m_uid));
    if (type == RendererType::OpenGL)
        gl_draw(renderer);
    else
        draw(renderer, type);
    gl->end_list();
    return true;
}

// When gl_before_draw_list answers false, both the list and gl_post_draw_list are skipped, so the
// latter can count on the former having succeeded.
void G3D_Object::gl_draw_list(GRenderer& renderer)
{
    OpenGLRenderer* gl = AsOpenGL(renderer);
    if (gl && gl_before_draw_list(renderer))
    {
        gl->call_list(unsigned(m_uid));
        gl_post_draw_list(renderer);
    }
}

void G3D_Object::gl_invalidate_lists()
{
    // A list can only be deleted in the context that is current; every
    // other renderer learns of the change by the version.
    gl_set_dirty();
    ViewPortSettings::ogl_invalidate_object_lists(m_uid);
}

// Sub-objects are drawn before the object itself. A hidden object returns before reaching them, so
// its whole subtree is left out unless dfHidden is given.
void G3D_Object::do_draw(GRenderer& renderer, RendererType type, unsigned flags)
{
    if (!(flags & dfHidden) && !is_shown())
        return;
    if (flags & dfSubobjects)
        draw_subobjects(renderer, type, flags);
    if (renderer.interrupted())
        return;
    if (IsSoftware(type))
    {
        // Must come after the sub-objects, which leave their own matrices in the renderer.
        renderer.setLocalCSMatrix(make_global());
        draw(renderer, type);
    }
    else
        hw_draw(renderer, type);
    if (draw_with_trajectory() && IsDrawnByOpenGL(type))
        draw_trajectory(renderer);
}

// Goes from the last child to the first. The index is checked against the count again, so a list
// that got shorter during drawing isn't read past its end.
void G3D_Object::draw_subobjects(GRenderer& renderer, RendererType type, unsigned flags)
{
    for (long i = getCount() - 1; i >= 0 && !renderer.interrupted(); --i)
        if (i < getCount())
            if (G3D_Object* child = at(i))
                child->do_draw(renderer, type, flags);
}

void G3D_Object::collect_objects_for_draw(RenderingQueue& queue, GRenderer&, RendererType type,
                                          unsigned flags)
{
    queue.insert_element(new G3D_RQElement(this, type, flags, (get_options() & 0x40) ? 4 : 2));
}

void G3D_Object::do_collect_objects_for_draw(RenderingQueue& queue, GRenderer& renderer,
                                             RendererType type, unsigned flags)
{
    if (!(flags & dfHidden) && !is_shown())
        return;
    renderer.setLocalCSMatrix(make_global());
    // The element is told to draw the object alone, because children get elements of their own
    // below; otherwise they would be drawn twice. With flags 3, the element gets 2 and the
    // children are still visited with 3.
    collect_objects_for_draw(queue, renderer, type, flags & ~unsigned(dfSubobjects));
    collect_subobjects_for_draw(queue, renderer, type, flags);
}

bool G3D_Object::element_draws_nothing(RendererType) const
{
    return false;
}

void G3D_Object::collect_subobjects_for_draw(RenderingQueue& queue, GRenderer& renderer,
                                             RendererType type, unsigned flags)
{
    if (!(flags & dfSubobjects))
        return;
    for (long i = getCount() - 1; i >= 0 && !renderer.interrupted(); --i)
        if (i < getCount())
            if (G3D_Object* child = at(i))
                child->do_collect_objects_for_draw(queue, renderer, type, flags);
}

void G3D_Object::draw_trajectory(GRenderer& renderer)
{
    // Position keys are in the parent's coordinates, so the owner supplies the world matrix;
    // without a G3D_Object owner they are taken as world coordinates.
    DrawVectorTrack(renderer, g_cast<G3D_Object>(get_owner()), m_positionTrack, get_pal());
}

void G3D_Object::DrawMatrixTrack(GRenderer& renderer, G3D_Object* object,
                                 GMatrix3DAnimationTrack& track, RGB_Color color)
{
    DrawTrack(renderer, object, track, color);
}

void G3D_Object::DrawVectorTrack(GRenderer& renderer, G3D_Object* object,
                                 GVector3DAnimationTrack& track, RGB_Color color)
{
    DrawTrack(renderer, object, track, color);
}

// --- picking and events -----------------------------------------------------------------------

bool G3D_Object::in(const Projector& projector, const GPoint& mouse)
{
    // For an object with children only they count; its own box isn't tested. The call also updates
    // m_lastVisited.
    if (getCount() > 0)
        return findVisitedObject(projector, mouse) != nullptr;
    // Only the twelve edges count, so a click inside a face, more than 4 pixels from any edge,
    // misses.
    const GBox box = bounding_box();
    for (int i = 0; i < 12; ++i)
    {
        Vector3D a, b;
        box.edge(i, a, b);
        if (!projector.clipping_volume().clip_segment(a, b))
            continue;
        if (GTools::line_contains_point(projector.getPixel(a), projector.getPixel(b), 4, mouse))
            return true;
    }
    return false;
}

// Returns a direct child, even when the hit lies deeper: a child with children of its own answers
// through in, which searches them in turn. The current child wins over others that also lie under
// the mouse.
G3D_Object* G3D_Object::findVisitedObject(const Projector& projector, const GPoint& mouse)
{
    auto hits = [&](G3D_Object* candidate)
    {
        if (!candidate || !(candidate->get_state() & 0x1000))
            return false;
        // A fresh copy for each candidate, so that the matrices of siblings don't pile up.
        Projector local(projector);
        local.addLocalCSMatrix(candidate->get_loc_matr());
        return candidate->in(local, mouse);
    };
    G3D_Object* current = g_cast<G3D_Object>(get_current());
    if (current && hits(current))
    {
        m_lastVisited = current;
        return current;
    }
    for (long i = 0; i < getCount(); ++i)
    {
        G3D_Object* child = at(i);
        if (child != current && hits(child))
        {
            m_lastVisited = child;
            return child;
        }
    }
    m_lastVisited = nullptr;
    return nullptr;
}

void G3D_Object::handle_event(GEvent& event)
{
    GResponder::handle_event(event);
    // These events go out in three rounds: children with option 0x10, the current child, then
    // children with option 0x20. A mouse event goes to one child at most.
    if (event.what & 0x300)
    {
        for (long i = 0; i < getCount(); ++i)
            if (at(i)->get_options() & 0x10)
                Message(at(i), event);
        Message(get_current(), event);
        for (long i = 0; i < getCount(); ++i)
            if (at(i)->get_options() & 0x20)
                Message(at(i), event);
    }
    else if ((event.what & GEvent::evMouse) && gPointedViewport)
    {
        Projector local(*gPointedViewport);
        // Sets the full world matrix; findVisitedObject then adds only each child's local one. The
        // child found repeats this from its own world matrix.
        local.setLocalCSMatrix(make_global());
        if (G3D_Object* visited = findVisitedObject(local, GPoint(event.mouse.x, event.mouse.y)))
            Message(visited, event);
    }
}

void G3D_Object::mouse_ran_round(const GEvent& event)
{
    // The cursor fields are the receivers' shared note on the event.
    if (getCount() == 0)
        mouse_shape(const_cast<GEvent&>(event), 0);
}

void G3D_Object::mouse_shape(GEvent& event, const GCursor* cursor)
{
    // The first object to claim the event keeps the cursor; others are ignored, but the owner may
    // change it. A null cursor still claims the event and leaves the shown cursor alone.
    if (event.cursorOwner && event.cursorOwner != this)
        return;
    HICON icon = cursor ? HICON(*cursor) : nullptr;
    event.cursor = icon;
    event.cursorOwner = this;
    if (icon)
        ::SetCursor(HCURSOR(icon));
}

void G3D_Object::mouse_shape(GEvent& event, int type)
{
    mouse_shape(event, GetGCursor(type));
}

// The type is the index into the table, so the order of entries matters: type 13 gives
// IDC_STD_ROT_X, while 0, -1 or 30 give the arrow.
const GCursor* G3D_Object::GetGCursor(int type)
{
    static const GCursor cursors[] = {
        GCursor(IDC_ARROW),           GCursor("IDC_STD_HAND"),       GCursor("IDC_STD_CROSS"),
        GCursor("IDC_STD_OPEN_HAND"), GCursor("IDC_STD_CLOSE_HAND"), GCursor("IDC_STD_TARGET"),
        GCursor("IDC_STD_AXE_X"),     GCursor("IDC_STD_AXE_Y"),      GCursor("IDC_STD_AXE_Z"),
        GCursor("IDC_STD_AXE_XY"),    GCursor("IDC_STD_AXE_XZ"),     GCursor("IDC_STD_AXE_YZ"),
        GCursor("IDC_STD_AXE_XYZ"),   GCursor("IDC_STD_ROT_X"),      GCursor("IDC_STD_ROT_Y"),
        GCursor("IDC_STD_ROT_Z"),     GCursor("IDC_STD_OSHIFT_X"),   GCursor("IDC_STD_OSHIFT_Y"),
        GCursor("IDC_STD_OSHIFT_Z"),  GCursor("IDC_STD_OSHIFT_XY"),  GCursor("IDC_STD_OSHIFT_XZ"),
        GCursor("IDC_STD_OSHIFT_YZ"), GCursor("IDC_STD_OSHIFT_XYZ"), GCursor("IDC_STD_CSHIFT_X"),
        GCursor("IDC_STD_CSHIFT_Y"),  GCursor("IDC_STD_CSHIFT_Z"),   GCursor("IDC_STD_CSHIFT_XY"),
        GCursor("IDC_STD_CSHIFT_XZ"), GCursor("IDC_STD_CSHIFT_YZ"),  GCursor("IDC_STD_CSHIFT_XYZ"),
    };
    static_assert(std::size(cursors) == 30);
    return &cursors[type >= 1 && type <= 29 ? type : 0];
}

// --- dragging ---------------------------------------------------------------------------------

void G3D_Object::drag3D(GEvent& event, int)
{
    // start_drag3D dereferences the pointed view port, so this check must come first.
    if (!gPointedViewport)
        return;
    if (G3D_Dragger* dragger = start_drag3D(event))
        SetDragger(dragger);
}

G3D_Dragger* G3D_Object::start_drag3D(GEvent& event)
{
    return new G3D_Dragger(this, *gPointedViewport, event);
}

G3D_Dragger::G3D_Dragger(G3D_Object* object, const Projector& projector, const GEvent& event)
    : m_projector(projector), m_lastX(event.mouse.x), m_lastY(event.mouse.y), m_object(object)
{
    // Fixed at the start of the drag: the projector is the dragger's own copy, and moving the
    // object later doesn't change its coordinates. The object must outlive the drag, as only a
    // plain pointer is kept.
    m_projector.setLocalCSMatrix(object->make_global());
    object->set_state(G3D_Object::StateDragged, 1);
}

G3D_Dragger::~G3D_Dragger()
{
    // Destruction comes some time after stop_dragging, when another dragger may already be
    // registered; the comparison keeps that one in place.
    if (G3D_Object::GetDragger() == this)
        G3D_Object::SetDragger(nullptr);
}

void G3D_Dragger::handle_event(GEvent& event)
{
    // Tested before keys and moves, so an event matching the end mask never moves the object.
    if (event.what & m_endMask)
    {
        stop_dragging((event.mouse.buttons & 1) != 0);
        return;
    }
    if (event.what == GEvent::evKeyDown)
    {
        // Enter (13) and Space (32) accept, Escape (27) cancels. Other keys are swallowed and the
        // drag goes on.
        const uint16_t key = event.keyCode();
        if (key == 13 || key == 32)
            stop_dragging(true);
        else if (key == 27)
            stop_dragging(false);
        return;
    }
    // Move events at an unchanged position are dropped, so when_3D_dragged always gets two
    // different points.
    if ((event.what & GEvent::evMouseMove) &&
        (event.mouse.x != m_lastX || event.mouse.y != m_lastY))
    {
        when_3D_dragged(GPoint(event.mouse.x, event.mouse.y), GPoint(m_lastX, m_lastY));
        m_lastX = event.mouse.x;
        m_lastY = event.mouse.y;
    }
}

void G3D_Dragger::when_3D_dragged(const GPoint& from, const GPoint& to)
{
    m_object->when_3D_dragged(m_projector, from, to);
}

// This base version ignores whether the drag was accepted; a subclass that must undo a cancelled
// drag has to override it.
void G3D_Dragger::stop_dragging(bool)
{
    m_object->set_state(G3D_Object::StateDragged, 0);
    if (G3D_Object::GetDragger() == this)
        G3D_Object::SetDragger(nullptr);
    // Only marks the dragger for later destruction, so handle_event can still return through it;
    // it is unregistered above so that no more events are sent to it meanwhile.
    condemn();
}
