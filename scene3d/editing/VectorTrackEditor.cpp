/*
 * Shows the path of an animated 3D vector and lets the user select and drag its keys. Two copies
 * of the object's track are kept: m_edit takes the changes, while m_view is what is drawn and
 * hit-tested. Changes to m_edit raise call-backs that ask for an update, and idle() then copies
 * m_edit to m_view. Key values are local to a reference object, so they pass through a matrix
 * stored per frame to become world points, and through its inverse on the way back. The object's
 * own track changes when apply_modification_to_object copies m_edit into it.
 */
#include "scene3d/editing/VectorTrackEditor.h"

#include "animation/MovieController.h"
#include "gui/dialogs/MsgBox.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/module/Scene3DMeta.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

G3D_IMPLEMENT_ANIMATABLE_META(VectorTrackEditor, G3D_Object, &::G3DStreamBuilder<VectorTrackEditor>)

const Matrix3D VectorTrackEditor::SBaseMatrix = Matrix3D::gHI;

namespace
{
// The test is a square around the point and excludes its border: a difference of 3.9 pixels on
// both axes hits, 4 on either axis does not.
bool Near(const Vector2D& a, const GEvent& event)
{
    return std::fabs(a.x - event.mouse.x) < 4 && std::fabs(a.y - event.mouse.y) < 4;
}
} // namespace

// ---------------------------------------------------------------- edit track

VectorEditTrack::VectorEditTrack(VectorTrackEditor* editor, const Vector3D& default_value,
                                 bool use_object)
    : value(default_value), default_value(default_value), use_object(use_object), m_editor(editor)
{
}

// Does not touch the scene object: the value is only parked here for get_positon to pick up.
void VectorEditTrack::apply_to_object(const GVector3DAnimatableParameter& key)
{
    value = key.value;
}

// Supplies the value for a track without keys: the object's present value when use_object is set
// and the editor has an object track, otherwise default_value. The second case always succeeds.
bool VectorEditTrack::get_from_object(GVector3DAnimatableParameter& key)
{
    if (use_object && m_editor)
        if (GVector3DAnimationTrack* track = m_editor->get_object_track())
            return track->get_from_object(key);
    key.value = default_value;
    return true;
}

// Makes destination hold its own copies of the source keys, so later edits do not reach the
// source. A null source returns before anything is removed and leaves destination as it was.
void VectorEditTrack::FullTrackCopy(GVector3DAnimationTrack* destination,
                                    GVector3DAnimationTrack* source)
{
    // Copying a track onto itself must stop here, because remove_all_keys would empty the source
    // before it is read.
    if (!destination || !source || destination == source)
        return;
    destination->remove_all_keys();
    for (long i = 0; i < source->getCount(); ++i)
        destination->insert_key(source->at(i)->copy());
    GAnimationInterpolator* from = source->get_interpolator();
    // A new interpolator of the matching type is created, so the tracks do not share one. Both
    // spline types become the Hermite one, and an unlisted type leaves the destination's
    // interpolator in place.
    if (dynamic_cast<GStepVector3DInterpolator*>(from))
        destination->set_interpolator(new GStepVector3DInterpolator);
    else if (dynamic_cast<GLinearVector3DInterpolator*>(from))
        destination->set_interpolator(new GLinearVector3DInterpolator);
    else if (dynamic_cast<GSplineVector3DInterpolator*>(from) ||
             dynamic_cast<GHermitSplineVector3DInterpolator*>(from))
        destination->set_interpolator(new GHermitSplineVector3DInterpolator);
    if (dynamic_cast<GLinearVector3DImplication*>(source->get_implication()))
        destination->set_implication(new GLinearVector3DImplication);
}

// ---------------------------------------------------------------- editor

VectorTrackEditor::VectorTrackEditor(G3D_Object* object, GVector3DAnimationTrack* object_track,
                                     bool use_object)
    : m_edit(this, Vector3D(0, 0, 0), true), m_view(this, Vector3D(0, 0, 0), true)
{
    init(object, object_track, use_object);
}

// With neither object nor track there are no matrices and no keys; the frame functions then answer
// with SBaseMatrix.
VectorTrackEditor::VectorTrackEditor(StreamableInit init)
    : G3D_Object(init), m_edit(this, Vector3D(0, 0, 0), true), m_view(this, Vector3D(0, 0, 0), true)
{
    this->init(nullptr, nullptr, true);
}

// The object is stored first because construct_transformations asks for it. Call-backs are
// registered last, so filling the two tracks does not come back through TrackCall of this editor.
void VectorTrackEditor::init(G3D_Object* object, GVector3DAnimationTrack* track, bool use_object)
{
    m_object = object;
    m_objectTrack = track;
    set_options(0x805, true);
    shouldWrite(false);
    auxiliary(true);
    construct_transformations(use_object);
    VectorEditTrack::FullTrackCopy(&m_edit, track);
    VectorEditTrack::FullTrackCopy(&m_view, track);
    if (track && track->getCount() > 0)
        m_edit.current_key = m_view.current_key = 0;
    GAnimationTrack::RegisterCallback(GAnimationTrack::track_changed, &TrackCall, this);
    for (int reason : {TrackChanged, KeysMoved, CurrentKeyChanged})
        RegisterCallback(reason, &OwnCall, this);
}

VectorTrackEditor::~VectorTrackEditor()
{
    // The registrations hold this as their data, so they must be removed with the same function
    // and data before the editor is gone.
    GAnimationTrack::UnRegisterCallback(GAnimationTrack::track_changed, &TrackCall, this);
    for (int reason : {TrackChanged, KeysMoved, CurrentKeyChanged})
        UnRegisterCallback(reason, &OwnCall, this);
}

void VectorTrackEditor::TrackCall(GCallBackReason, void* info, void* data)
{
    auto* self = static_cast<VectorTrackEditor*>(data);
    auto* i = static_cast<GAnimationTrack::Reason_BaseInfo*>(info);
    // The call-back covers tracks in general, so others are filtered out. m_view must not pass
    // either: idle() rewrites it, and reporting that as a change would ask for yet another
    // refresh.
    if (i && i->track == &self->m_edit)
        EvokeCallback(TrackChanged, &self->m_edit);
}

void VectorTrackEditor::OwnCall(GCallBackReason, void* info, void* data)
{
    auto* self = static_cast<VectorTrackEditor*>(data);
    // Call-backs belong to the class, so another editor's changes arrive here too; the address of
    // m_edit tells whose change it is.
    if (info == &self->m_edit)
        self->need_update();
}

// Stores the global matrix of the reference and its inverse for the controller's whole frame
// range. The reference is the object itself, or its owner when use_object is false. This is a
// snapshot: later changes to the reference's motion or to the frame range need another call.
void VectorTrackEditor::construct_transformations(bool use_object)
{
    // Cleared before the early return, so that without a reference or controller the lookups find
    // empty vectors and fall back to SBaseMatrix.
    m_transforms.clear();
    m_inverses.clear();
    G3D_Object* reference = get_object();
    if (reference && !use_object)
        reference = g_cast<G3D_Object>(reference->get_owner());
    MovieController* controller = MovieController::Get();
    if (!reference || !controller)
        return;
    m_firstFrame = controller->getFirstFrame();
    // The last frame is never below the first, so at least one matrix is made. Frames 10 to 14
    // give 5 entries, with frame 12 at index 2.
    m_lastFrame = std::max(m_firstFrame, controller->getLastFrame());
    const size_t n = size_t(m_lastFrame - m_firstFrame + 1);
    m_transforms.resize(n);
    m_inverses.resize(n);
    for (long f = m_lastFrame; f >= m_firstFrame; --f)
    {
        const size_t i = size_t(f - m_firstFrame);
        m_transforms[i] = G3DTools::MakeGlobalForFrame(reference, f);
        m_inverses[i] = m_transforms[i].inversed();
    }
}

// Frames outside the stored range use the nearest end. For frames 10 to 14, frame 7 gives index 0
// and frame 20 gives index 4.
long VectorTrackEditor::get_index_for_transf(long frame) const
{
    if (frame <= m_firstFrame)
        return 0;
    if (frame >= m_lastFrame)
        return m_lastFrame - m_firstFrame;
    return frame - m_firstFrame;
}

const Matrix3D& VectorTrackEditor::get_frame_transf(long frame) const
{
    return m_transforms.empty() ? SBaseMatrix : m_transforms[size_t(get_index_for_transf(frame))];
}

const Matrix3D& VectorTrackEditor::get_frame_invers(long frame) const
{
    return m_inverses.empty() ? SBaseMatrix : m_inverses[size_t(get_index_for_transf(frame))];
}

// Evaluates the track at the frame and returns a world point. The result travels through
// track.value, so calling this changes the track's parked value; if no parameter is obtained, the
// value already there is used.
Vector3D VectorTrackEditor::get_positon(VectorEditTrack& track, long frame)
{
    // A track without keys gives the value it takes from its object.
    GVector3DAnimatableParameter key(frame);
    if (track.get_parameter_for_frame(frame, key, GAnimationTrack::first_field))
        track.apply_to_object(key);
    return get_frame_transf(frame) * track.value;
}

void VectorTrackEditor::set_current_key(long index)
{
    // -1 is accepted and means no current key. Choosing the same key again raises no call-back.
    if (index == m_edit.current_key || index < -1 || index >= m_edit.getCount())
        return;
    m_edit.current_key = index;
    EvokeCallback(CurrentKeyChanged, &m_edit);
}

void VectorTrackEditor::update_track_in_view()
{
    VectorEditTrack::FullTrackCopy(&m_view, &m_edit);
    const long count = m_edit.getCount();
    // Keeps the index valid after keys were removed: index 5 with 3 keys becomes 2, and with no
    // keys it becomes -1. If keys exist but none was current, the first one is taken.
    m_edit.current_key = std::min(m_edit.current_key, count - 1);
    if (m_edit.current_key < 0 && count > 0)
        m_edit.current_key = 0;
    m_view.current_key = m_edit.current_key;
}

void VectorTrackEditor::idle()
{
    if (!m_view.needs_update)
        return;
    update_track_in_view();
    // The flag is cleared before ViewRefreshed is raised, so a listener that asks for a new update
    // is not overruled.
    m_view.needs_update = false;
    EvokeCallback(ViewRefreshed, &m_edit);
}

// Does nothing unless object, track and controller are all there. After the copy the track is
// taken to the current frame, so that the new keys apply without waiting for a frame change.
void VectorTrackEditor::apply_modification_to_object()
{
    G3D_Object* object = get_object();
    GVector3DAnimationTrack* track = get_object_track();
    MovieController* controller = MovieController::Get();
    if (!object || !track || !controller)
        return;
    VectorEditTrack::FullTrackCopy(track, &m_edit);
    MovieController::GuardedGoToFrame(*track, controller->getCurrentFrame(),
                                      GAnimationTrack::first_field);
}

// Returns the index of the key under the pointer, or -1 when there is none or no view port is
// pointed at.
long VectorTrackEditor::find_point(const GEvent& event)
{
    Projector* view = PointedViewport();
    if (!view)
        return -1;
    Projector p(*view);
    p.setLocalCSMatrix(Matrix3D::gHI);
    const auto keyNear = [&](long i)
    {
        // Indices come from m_edit but positions from m_view, which may hold fewer keys until
        // idle() runs, so the bound is checked against m_view.
        if (i < 0 || i >= m_view.getCount())
            return false;
        const GVector3DAnimatableParameter* key = m_view.at(i);
        return Near(p.getPoint(get_frame_transf(key->frame) * key->value), event);
    };
    // The current key is tried first, so it can still be dragged when another key lies on the same
    // pixels. After it, the key with the highest index wins.
    const long current = m_edit.current_key;
    if (current >= 0 && current < m_edit.getCount() && keyNear(current))
        return current;
    for (long i = m_edit.getCount() - 1; i >= 0; --i)
        if (keyNear(i))
            return i;
    return -1;
}

// ---------------------------------------------------------------- events

void VectorTrackEditor::handle_event(GEvent& event)
{
    G3D_Object::handle_event(event);
    if (event.what != GEvent::evMouseDown || event.mouse.buttons != 1 || (get_state() & 0x80))
        return;
    // Moving a key takes two presses: the first makes it current, the next one starts the drag. A
    // press that finds no key is cleared as well.
    const long key = find_point(event);
    if (key >= 0 && key == m_edit.current_key)
        drag3D(event, 1);
    else if (key >= 0)
        set_current_key(key);
    clear_event(event);
}

G3D_Dragger* VectorTrackEditor::start_drag3D(GEvent& event)
{
    if (!PointedViewport())
        return nullptr;
    return new VTE_Dragger(*this, *PointedViewport(), event);
}

bool VectorTrackEditor::in(const Projector& projector, const GPoint& mouse)
{
    if (G3D_Object::in(projector, mouse))
        return true;
    // The event is only a carrier for the mouse position, which is the form Near takes.
    GEvent e;
    e.mouse.x = mouse.x;
    e.mouse.y = mouse.y;
    for (const Vector3D& point : path_points())
        if (Near(projector.getPoint(point), e))
            return true;
    return false;
}

// Gives one world point per frame from the first key to the last: keys at frames 0 and 30 give 31
// points. Without keys it gives the single point of frame 0.
std::vector<Vector3D> VectorTrackEditor::path_points()
{
    std::vector<Vector3D> points;
    long from = 0, to = 0;
    if (m_view.getCount() > 0)
    {
        from = m_view.at(0)->frame;
        to = m_view.at(m_view.getCount() - 1)->frame;
    }
    for (long f = from; f <= to; ++f)
        points.push_back(get_positon(m_view, f));
    return points;
}

// Moves the keys instead of storing a matrix. Each value goes to world space, through m, and back
// by the inverse for its own frame. With a frame matrix that shifts by (10, 0, 0) and m shifting
// by (0, 5, 0), the value (1, 0, 0) becomes (11, 0, 0), then (11, 5, 0), and is stored as (1, 5,
// 0).
void VectorTrackEditor::set_loc_matr(const Matrix3D& m)
{
    for (long i = m_edit.getCount() - 1; i >= 0; --i)
    {
        GVector3DAnimatableParameter* key = m_edit.at(i);
        const long f = key->frame;
        key->value = get_frame_invers(f) * (m * (get_frame_transf(f) * key->value));
    }
    object_modified();
    EvokeCallback(KeysMoved, &m_edit);
}

GBox VectorTrackEditor::bounding_box()
{
    std::vector<Vector3D> points = path_points();
    // Guarantees at least one point, which front() below needs; it also takes the point of frame 0
    // into the box.
    points.push_back(get_positon(m_view, 0));
    Vector3D lo = points.front(), hi = points.front();
    for (const Vector3D& p : points)
    {
        lo = Vector3D(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3D(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    double ext[3] = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
    double low[3] = {lo.x, lo.y, lo.z};
    // A flat axis is widened to length 1 around its value, so z = 3 everywhere becomes 2.5 to 3.5.
    // The negated comparison also catches an extent that is not a number.
    for (int i = 0; i < 3; ++i)
        if (!(ext[i] >= 1e-12))
        {
            low[i] -= 0.5;
            ext[i] = 1;
        }
    return GBox(Vector3D(low[0], low[1], low[2]), Vector3D(ext[0], 0, 0), Vector3D(0, ext[1], 0),
                Vector3D(0, 0, ext[2]));
}

// ---------------------------------------------------------------- drawing

void VectorTrackEditor::draw(GRenderer& renderer, RendererType type)
{
    if (IsSoftware(type))
        return;
    if (m_view.getCount() > 0)
        draw_track_segment(renderer, m_view.at(0)->frame, m_view.at(m_view.getCount() - 1)->frame);
    else
        draw_track_segment(renderer, 0, 0);
}

void VectorTrackEditor::draw_track_segment(GRenderer& renderer, long from, long to)
{
    if (to < from)
        return;
    Vector3D previous = get_positon(m_view, from);
    draw_point(renderer, previous, PathSample);
    for (long f = from + 1; f <= to; ++f)
    {
        const Vector3D p = get_positon(m_view, f);
        draw_segment(renderer, previous, p);
        draw_point(renderer, p, PathSample);
        previous = p;
    }
    // Finds the first key inside the range. With keys at 0, 10 and 20 and from = 5, the lookup
    // gives index 0, whose frame is too early, so the loop starts at 1. A result of -1 becomes 0.
    long first = m_view.index_at_or_before(from);
    if (first < 0 || m_view.at(first)->frame < from)
        ++first;
    for (long i = first; i < m_view.getCount() && m_view.at(i)->frame <= to; ++i)
    {
        const GVector3DAnimatableParameter* key = m_view.at(i);
        const Vector3D p = get_frame_transf(key->frame) * key->value;
        draw_point(renderer, p, PathSample);
        draw_point(renderer, p, i == m_view.current_key ? CurrentKeyPoint : KeyPoint);
    }
}

void VectorTrackEditor::draw_point(GRenderer& renderer, const Vector3D& position, PointType type)
{
    const unsigned char I = m_view.draw_intensity;
    RGB_Color c = type == PathSample ? RGB_Color(I, I, 0)
                  : type == KeyPoint ? RGB_Color(0, I, 0)
                                     : RGB_Color(I, I, I);
    c = get_color(c);
    const Vector2D s = renderer.getPoint(position);
    // std::lround has no usable result for infinity or not-a-number, so such points are left out.
    if (!std::isfinite(s.x) || !std::isfinite(s.y))
        return;
    const long x = std::lround(s.x), y = std::lround(s.y);
    const float z = renderer.GetDepth(position);
    // d is half the side of the square mark, so path samples, keys and the current key cover 3, 7
    // and 9 pixels.
    const long d = type == PathSample ? 1 : type == KeyPoint ? 3 : 4;
    renderer.putLine(GPoint(int32_t(x), int32_t(y)), z, GPoint(int32_t(x), int32_t(y)), z, c);
    // The four sides run round the square, and each stops one pixel short of the corner where the
    // next begins, so no corner belongs to two lines.
    renderer.putLine(GPoint(int32_t(x - d), int32_t(y - d)), z,
                     GPoint(int32_t(x - d), int32_t(y + d - 1)), z, c);
    renderer.putLine(GPoint(int32_t(x - d), int32_t(y + d)), z,
                     GPoint(int32_t(x + d - 1), int32_t(y + d)), z, c);
    renderer.putLine(GPoint(int32_t(x + d), int32_t(y + d)), z,
                     GPoint(int32_t(x + d), int32_t(y - d + 1)), z, c);
    renderer.putLine(GPoint(int32_t(x + d), int32_t(y - d)), z,
                     GPoint(int32_t(x - d + 1), int32_t(y - d)), z, c);
}

void VectorTrackEditor::draw_segment(GRenderer& renderer, const Vector3D& a, const Vector3D& b)
{
    const unsigned char green = (unsigned char)((m_view.draw_intensity - 64) & 0xFF);
    renderer.putLine(a, b, get_color(RGB_Color(0, green, 0)));
}

// ---------------------------------------------------------------- call-backs

G_IMPLEMENT_CLASS_CALLBACKS(VectorTrackEditor)

// ---------------------------------------------------------------- dragger

VTE_Dragger::VTE_Dragger(VectorTrackEditor& editor, const Projector& projector, const GEvent& event)
    : G3D_Dragger(&editor, projector, event), m_editor(editor)
{
    // Key positions are world points.
    m_projector.setLocalCSMatrix(Matrix3D::gHI);
    if (GVector3DAnimatableParameter* key = get_object_parameter())
    {
        // The whole key is copied before any move, so that a rejected drag can put it back.
        m_saved = *key;
        m_haveSaved = true;
    }
    const Vector3D p = get_position();
    m_startDepth = m_projector.getWorldDepth(p);
    MsgBox::PutVectorInfo(p);
}

VTE_Dragger::~VTE_Dragger() = default;

// The key is looked up at each use and not kept as a pointer, because keys may be removed or
// replaced during the drag. Null means that there is no valid current key.
GVector3DAnimatableParameter* VTE_Dragger::get_object_parameter() const
{
    VectorEditTrack& track = m_editor.get_edit_track();
    const long i = track.current_key;
    return i >= 0 && i < track.getCount() ? track.at(i) : nullptr;
}

Vector3D VTE_Dragger::get_position() const
{
    const GVector3DAnimatableParameter* key = get_object_parameter();
    return key ? m_editor.get_frame_transf(key->frame) * key->value : Vector3D(0, 0, 0);
}

void VTE_Dragger::set_position(const Vector3D& world)
{
    GVector3DAnimatableParameter* key = get_object_parameter();
    if (!key)
        return;
    // The world point is brought back to the key's local space with the inverse for the key's own
    // frame; the call-back then gets m_view refreshed.
    key->value = m_editor.get_frame_invers(key->frame) * world;
    VectorTrackEditor::EvokeCallback(VectorTrackEditor::KeysMoved, &m_editor.get_edit_track());
}

void VTE_Dragger::when_3D_dragged(const GPoint& current, const GPoint&)
{
    if (!get_object_parameter())
        return;
    // The key slides in the plane of its starting depth under the pointer.
    const Vector3D P = m_projector.pixelToWorld(current);
    // r is the direction of the view ray through P. Going t times r along it changes the depth by
    // t * wr, which gives the t used below: from depth 0 to a starting depth of 50 with wr = 10, t
    // is 5.
    const Vector3D r = m_projector.fromWorldPointToEye(P) * -1.0;
    const Vector3D w = m_projector.getWorldDir();
    const double wr = w & r;
    if (!(std::fabs(wr) > 1e-12))
        return; // a ray parallel to the plane moves nothing
    const Vector3D position = P + r * ((m_startDepth - m_projector.getWorldDepth(P)) / wr);
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return;
    // The position is computed afresh from the current pixel and not added to the last one, so
    // rounding does not build up over a long drag.
    set_position(position);
    MsgBox::PutVectorInfo(position);
}

void VTE_Dragger::stop_dragging(bool accepted)
{
    // Only a rejected drag restores the key, and it raises KeysMoved so that the view follows. An
    // accepted one leaves the moved key in m_edit; the object's track is not written here.
    if (!accepted && m_haveSaved)
        if (GVector3DAnimatableParameter* key = get_object_parameter())
        {
            *key = m_saved;
            VectorTrackEditor::EvokeCallback(VectorTrackEditor::KeysMoved,
                                             &m_editor.get_edit_track());
        }
    MsgBox::PutVectorInfo();
    G3D_Dragger::stop_dragging(accepted);
}
