// The keyframer section of a 3DS file and the binding of its nodes.
#include "plugins/3dsexchange/3ds/Keyframer3DS.h"

#include "animation/MovieController.h"
#include "plugins/3dsexchange/3ds/Chunks3DS.h"
#include "plugins/3dsexchange/3ds/Reader3DS.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace _3DSExportImport
{
using namespace chunk3ds;

G_IMPLEMENT_RTTI(NodeTracks, GObject)

#define NODE_TRACK(field, value)                                                                   \
    field(*this, "NodeTracks_" #field, TrackAccessors<&NodeTracks::value, &NodeTracks::value>())

NodeTracks::NodeTracks()
    : NODE_TRACK(m_pos_track, m_pos), NODE_TRACK(m_rot_track, m_rot),
      NODE_TRACK(m_scl_track, m_scl), NODE_TRACK(m_col_track, m_col),
      NODE_TRACK(m_fov_track, m_fov), NODE_TRACK(m_roll_track, m_roll),
      NODE_TRACK(m_hot_track, m_hot), NODE_TRACK(m_fall_track, m_fall)
{
    m_pos_track.set_interpolator(new GHermitSplineVector3DInterpolator);
    m_scl_track.set_interpolator(new GHermitSplineVector3DInterpolator);
    m_rot_track.set_interpolator(new GHermitSplineMatrix3DInterpolator);
    m_col_track.set_interpolator(new GHermitSplineFColorInterpolator);
    for (GDoubleAnimationTrack* t : {static_cast<GDoubleAnimationTrack*>(&m_fov_track),
                                     static_cast<GDoubleAnimationTrack*>(&m_roll_track),
                                     static_cast<GDoubleAnimationTrack*>(&m_hot_track),
                                     static_cast<GDoubleAnimationTrack*>(&m_fall_track)})
        t->set_interpolator(new GHermitSplineDoubleInterpolator);
}

#undef NODE_TRACK

NodeTracks::~NodeTracks() = default;

KeyframerNode::~KeyframerNode() = default;

namespace
{
// The optional key fields, by bit of the key's flags: tension,
// continuity, bias, ease to, ease from.
constexpr int kKeyFields = 5;
// Bytes of a track's header (flags, two words of its own, the key count)
// and of a key's frame and flags.
constexpr size_t kTrackHeaderBytes = 14;
constexpr size_t kKeyHeadBytes = 6;
// The node kind of the ambient node, which is read and thrown away.
constexpr int kAmbientKind = -1;
// A field of view narrower than this (radians), but not 0, would put the
// eye of a camera infinitely far away.
constexpr double kLeastFieldOfView = 1e-6;

/// The node's children that a node of the kind takes.
bool Accepts(int kind, uint16_t id)
{
    using K = KeyframerNode;
    switch (id)
    {
    case kNodeHeader:
    case kNodeId:
        return true;
    case kPositionTrack:
        return kind != kAmbientKind;
    case kInstanceName:
    case kPivot:
    case kBoundingBox:
    case kMorphSmooth:
    case kRotationTrack:
    case kScaleTrack:
    case kMorphTrack:
    case kHideTrack:
        return kind == K::Object;
    case kFOVTrack:
        return kind == K::CameraKind;
    case kRollTrack:
        return kind == K::CameraKind || kind == K::Spot;
    case kColorTrack:
        return kind == K::Light || kind == K::Spot || kind == kAmbientKind;
    case kHotspotTrack:
    case kFalloffTrack:
        return kind == K::Spot;
    default:
        return false;
    }
}

/// The value of one key, by track: its bytes and whether they are numbers.
size_t ValueBytes(uint16_t id)
{
    switch (id)
    {
    case kPositionTrack:
    case kScaleTrack:
    case kColorTrack:
        return 12;
    case kRotationTrack:
        return 16;
    case kMorphTrack:
        return 1;
    default:
        return 4;
    }
}

/// A rotation key's matrix: the transpose of the turn about the axis, or
/// none about an axis that is not one.
Matrix3D RotationKey(float angle, const Vector3D& axis)
{
    const double length = axis.length();
    if (!(length > 0) || !std::isfinite(length) || !std::isfinite(angle))
        return Matrix3D();
    return Matrix3D::rot(axis * (1 / length), angle).transposed();
}

/// The track N handed to the object's track O: its keys when O may be
/// animated, else its value at the frame.
template <class P>
void ApplyTrack(TGAnimationTrack<P>& from, TGAnimationTrack<P>& to, TGInterpolator<P>* spline,
                long frame)
{
    std::unique_ptr<TGInterpolator<P>> owned(spline);
    if (to.is_enabled())
    {
        to.remove_all_keys();
        to.set_interpolator(owned.release());
        for (long k = 0; k < from.getCount(); ++k)
            to.insert_key(from.at(k)->copy());
        return;
    }
    if (from.getCount() == 0)
        return;
    to.remove_all_keys();
    P value(frame);
    if (from.get_parameter_for_frame(frame, value, GAnimationTrack::first_field))
        to.apply_to_object(value);
}

template <class T> T* LastByLabel(const std::vector<T*>& items, const GString& name)
{
    for (size_t i = items.size(); i-- > 0;)
    {
        const char* label = items[i]->get_label();
        if (name == (label ? label : ""))
            return items[i];
    }
    return nullptr;
}

/// The value of a track at the frame, or `none` when it has no keys.
template <class P, class V> V ValueAt(TGAnimationTrack<P>& track, long frame, const V& none)
{
    P value(frame, none);
    if (track.getCount() > 0)
        track.get_parameter_for_frame(frame, value, GAnimationTrack::first_field);
    return value.value;
}

/// A node's own rotation and scale at the frame.
Matrix3D TurnAndScale(NodeTracks& t, long frame)
{
    return ValueAt(t.m_rot_track, frame, Matrix3D()) *
           Matrix3D::scale(ValueAt(t.m_scl_track, frame, Vector3D(1, 1, 1)));
}

/// Where a node puts its children at the frame: its position, rotation
/// and scale (its pivot moves only its own mesh).
Matrix3D NodeFrame(NodeTracks& t, long frame)
{
    return Matrix3D::shift(ValueAt(t.m_pos_track, frame, Vector3D(0, 0, 0))) *
           TurnAndScale(t, frame);
}

bool Placed(const NodeTracks& t)
{
    return t.m_pos_track.getCount() + t.m_rot_track.getCount() + t.m_scl_track.getCount() > 0;
}

void AddKeyFrames(const NodeTracks& t, std::set<long>& frames)
{
    for (const GAnimationTrack* track : {static_cast<const GAnimationTrack*>(&t.m_pos_track),
                                         static_cast<const GAnimationTrack*>(&t.m_rot_track),
                                         static_cast<const GAnimationTrack*>(&t.m_scl_track)})
        for (long k = 0; k < track->getCount(); ++k)
            frames.insert(track->key_at(k)->frame);
}

/// A key of the value at the frame, with the settings of the node's own
/// key there when it has one.
template <class P, class V> P* KeyOf(const TGAnimationTrack<P>& own, long frame, const V& value)
{
    P* key = nullptr;
    if (const P* at = own.get_typed_key(frame))
        key = static_cast<P*>(at->copy());
    else
        key = new P(frame);
    key->value = value;
    return key;
}

/// The parents of a node that bind nothing, nearest first, up to the first
/// that binds an object (whose own pivot is in its matrix and not in its
/// children's), and whether any of them places its children.
struct Above
{
    std::vector<KeyframerNode*> unbound;
    Vector3D pivot{0, 0, 0};
    bool placed = false;

    /// The placement they put around the node at the frame.
    Matrix3D at(long frame) const
    {
        Matrix3D placement = Matrix3D::shift(pivot);
        for (size_t i = unbound.size(); i-- > 0;)
            placement = placement * NodeFrame(unbound[i]->m_tracks, frame);
        return placement;
    }
};

/// No chain of more than `most` parents is walked.
Above AboveOf(const KeyframerNode& n, size_t most)
{
    Above chain;
    size_t steps = 0;
    for (KeyframerNode* p = n.m_parent; p && steps <= most; p = p->m_parent, ++steps)
    {
        if (p->m_object)
        {
            if (p->m_kind == KeyframerNode::Object)
                chain.pivot = p->m_pivot;
            break;
        }
        chain.unbound.push_back(p);
        chain.placed = chain.placed || Placed(p->m_tracks);
    }
    return chain;
}

/// A rotation by a scale out of the floats' range places nothing: such
/// keys are left out, as the scene's own record would refuse them.
void DropNonPlacements(GMatrix3DAnimationTrack& matrices)
{
    for (long k = matrices.getCount(); k-- > 0;)
        if (!matrices.at(k)->value.isPlacement())
            matrices.delete_key(matrices.at(k)->frame);
}

/// The node's own keys composed with its parents' placement at every
/// frame where any of them has a key; tracks that take no keys take the
/// values at `frame`.
void ApplyPlaced(NodeTracks& t, const Above& chain, G3D_Object& object, long frame)
{
    std::set<long> frames;
    AddKeyFrames(t, frames);
    for (const KeyframerNode* p : chain.unbound)
        AddKeyFrames(p->m_tracks, frames);
    const auto position = [&](long f)
    { return chain.at(f) * ValueAt(t.m_pos_track, f, Vector3D(0, 0, 0)); };
    const auto turn = [&](long f)
    {
        Matrix3D linear = chain.at(f);
        linear.set_shift(Vector3D(0, 0, 0));
        return linear * TurnAndScale(t, f);
    };
    GVector3DAnimationTrack& positions = object.get_position_track();
    positions.remove_all_keys();
    if (positions.is_enabled())
    {
        positions.set_interpolator(new GHermitSplineVector3DInterpolator);
        for (long f : frames)
            positions.insert_key(KeyOf(t.m_pos_track, f, position(f)));
    }
    else
        object.set_shift_vector(position(frame));
    GMatrix3DAnimationTrack& matrices = object.get_rot_scale_track();
    matrices.remove_all_keys();
    if (matrices.is_enabled())
    {
        matrices.set_interpolator(new GHermitSplineMatrix3DInterpolator);
        for (long f : frames)
            matrices.insert_key(KeyOf(t.m_rot_track, f, turn(f)));
        DropNonPlacements(matrices);
    }
    else if (GMatrix3DAnimatableParameter placed(frame, turn(frame)); placed.value.isPlacement())
        matrices.apply_to_object(placed);
}
} // namespace

// --- reading ----------------------------------------------------------------------------------

void Reader3DS::keyframer()
{
    if (m_in->id() == kNone)
        return;
    m_in->enter();
    m_in->next();
    uint16_t counter = 0;
    for (bool more = true; more;)
    {
        const uint16_t id = m_in->id();
        switch (id)
        {
        case kKeyframerHeader:
            m_in->word();
            m_in->string();
            m_animation_length = int32_t(m_in->dword());
            m_in->skip();
            break;
        case kKeyframerSegment:
            m_segment_start = int32_t(m_in->dword());
            m_segment_end = int32_t(m_in->dword());
            m_in->skip();
            break;
        case kKeyframerCurrentTime:
            m_current_frame = int32_t(m_in->dword());
            m_in->skip();
            break;
        case kAmbientNode:
            read_node(kAmbientKind, counter, false);
            break;
        case kObjectNode:
        case kCameraNode:
        case kCameraTargetNode:
        case kLightNode:
        case kSpotTargetNode:
        case kSpotNode:
        {
            static const int kinds[] = {KeyframerNode::Object,       KeyframerNode::CameraKind,
                                        KeyframerNode::CameraTarget, KeyframerNode::Light,
                                        KeyframerNode::SpotTarget,   KeyframerNode::Spot};
            read_node(kinds[id - kObjectNode], counter++, true);
            break;
        }
        case kViewportData:
            m_in->skip();
            break;
        default:
            more = false;
        }
    }
    m_in->leave();
    settle_current_frame();
    bind_nodes();
}

void Reader3DS::settle_current_frame()
{
    long first = m_segment_start, last = m_segment_end;
    if (first < 0 || last < first)
        first = 0, last = m_animation_length;
    if (m_current_frame < 0 || last < first)
        return;
    // 3ds Max keeps the time in ticks: one above the segment that is a
    // frame of it in ticks is taken as that frame.
    const long frame = m_current_frame / TicksPerFrame;
    if (m_current_frame > last && m_current_frame % TicksPerFrame == 0 && frame >= first &&
        frame <= last)
        m_current_frame = frame;
    m_current_frame = std::clamp(m_current_frame, first, last);
}

void Reader3DS::read_node(int kind, uint16_t counter, bool keep)
{
    auto node = std::make_unique<KeyframerNode>();
    m_in->enter();
    m_in->next();
    while (Accepts(kind, m_in->id()))
    {
        const uint16_t id = m_in->id();
        switch (id)
        {
        case kNodeHeader:
            node->m_name = m_in->string();
            node->m_flags1 = m_in->word();
            node->m_flags2 = m_in->word();
            node->m_parent_id = m_in->word();
            node->m_kind = kind == kAmbientKind ? KeyframerNode::NoKind : kind;
            m_in->skip();
            break;
        case kInstanceName:
            node->m_instance = m_in->string();
            m_in->skip();
            break;
        case kPivot:
            // A pivot that is no number is left out: the node keeps its own.
            if (const Vector3D pivot = m_in->point(); pivot.is_finite())
                node->m_pivot = pivot;
            m_in->skip();
            break;
        case kBoundingBox:
        {
            const Vector3D low = m_in->point(), high = m_in->point();
            node->m_box_center = (low + high) * 0.5;
            node->m_box_center_read = true;
            m_in->skip();
            break;
        }
        case kNodeId:
            node->m_id = m_in->word();
            m_in->skip();
            break;
        case kMorphSmooth:
        case kHideTrack:
            m_in->skip();
            break;
        default:
            read_track(node->m_tracks, id);
        }
    }
    m_in->leave();
    if (keep)
        add_node(node.release(), counter);
}

void Reader3DS::read_track(NodeTracks& t, uint16_t id)
{
    if (m_in->left_in_chunk() < kTrackHeaderBytes)
        return m_in->skip();
    m_in->enter();
    m_in->word();
    m_in->dword();
    m_in->dword();
    // No more keys than the chunk holds.
    const size_t keys =
        std::min<size_t>(m_in->dword(), m_in->left() / (kKeyHeadBytes + ValueBytes(id)));
    for (size_t k = 0; k < keys && m_in->left() >= kKeyHeadBytes; ++k)
    {
        const long frame = int32_t(m_in->dword());
        const uint16_t flags = m_in->word();
        float fields[kKeyFields] = {0, 0, 0, 0, 0};
        for (int bit = 0; bit < kKeyFields; ++bit)
            if (flags & (1u << bit))
                fields[bit] = m_in->single();
        bool finite = true;
        for (float f : fields)
            finite = finite && std::isfinite(f);
        GAnimatableParameter* key = nullptr;
        switch (id)
        {
        case kPositionTrack:
        case kScaleTrack:
        case kColorTrack:
        {
            const Vector3D v = id == kPositionTrack ? m_in->point() : m_in->floats3();
            finite = finite && std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
            if (id == kColorTrack)
                key = new GFColorAnimatableParameter(frame,
                                                     GFColor(float(v.x), float(v.y), float(v.z)));
            else
                key = new GVector3DAnimatableParameter(frame, v);
            break;
        }
        case kRotationTrack:
        {
            const float angle = m_in->single();
            const Vector3D axis = m_in->floats3();
            key = new GMatrix3DAnimatableParameter(frame, RotationKey(angle, axis));
            break;
        }
        case kMorphTrack:
            m_in->string();
            break;
        default:
        {
            const float degrees = m_in->single();
            const double radians = degrees * RadiansPerDegree;
            finite = finite && std::isfinite(degrees) &&
                     !(id == kFOVTrack && radians > 0 && radians < kLeastFieldOfView);
            key = new GDoubleAnimatableParameter(frame, radians);
        }
        }
        if (!key)
            continue;
        // A key the numbers of the file do not make is left out.
        if (!finite)
        {
            delete key;
            continue;
        }
        // Tension, continuity and bias lie within -1 and 1, the eases
        // within 0 and 1: beyond them a spline runs away.
        key->tension = std::clamp(fields[0], -1.0f, 1.0f);
        key->continuity = std::clamp(fields[1], -1.0f, 1.0f);
        key->bias = std::clamp(fields[2], -1.0f, 1.0f);
        key->ease_to = std::clamp(fields[3], 0.0f, 1.0f);
        key->ease_from = std::clamp(fields[4], 0.0f, 1.0f);
        switch (id)
        {
        case kPositionTrack:
            t.m_pos_track.insert_key(key);
            t.m_has_pos = 1;
            break;
        case kRotationTrack:
            t.m_rot_track.insert_key(key);
            t.m_has_rot = 1;
            break;
        case kScaleTrack:
            t.m_scl_track.insert_key(key);
            t.m_has_scl = 1;
            break;
        case kColorTrack:
            t.m_col_track.insert_key(key);
            t.m_has_col = 1;
            break;
        case kFOVTrack:
            t.m_fov_track.insert_key(key);
            t.m_has_fov = 1;
            break;
        case kRollTrack:
            t.m_roll_track.insert_key(key);
            t.m_has_roll = 1;
            break;
        case kHotspotTrack:
            t.m_hot_track.insert_key(key);
            t.m_has_hot = 1;
            break;
        default:
            t.m_fall_track.insert_key(key);
            t.m_has_fall = 1;
        }
    }
    m_in->leave();
}

void Reader3DS::add_node(KeyframerNode* node, uint16_t index)
{
    if (node->m_id == KeyframerNode::NoId)
        node->m_id = index;
    m_nodes.emplace_back(node);
}

// --- binding ----------------------------------------------------------------------------------

long Reader3DS::static_frame() const
{
    if ((m_flags & FrameCount) && m_current_frame >= 0)
        return m_current_frame;
    const MovieController* clock = MovieController::Get();
    return clock ? clock->getCurrentFrame() : 0;
}

void Reader3DS::bind_nodes()
{
    // Every node finds its parent and its object first, so that each can
    // then take the placement of the parents that bind nothing.
    for (const auto& owned : m_nodes)
    {
        KeyframerNode& n = *owned;
        KeyframerNode* parent = find_node(n.m_parent_id);
        n.m_parent = parent == &n ? nullptr : parent;
        n.m_object = bound_object(n);
    }
    // A node whose parent is itself or one of its own descendants stays at
    // the top level, so that no hierarchy built on them has a cycle.
    for (const auto& owned : m_nodes)
    {
        size_t steps = 0;
        for (KeyframerNode* p = owned->m_parent; p && steps <= m_nodes.size();
             p = p->m_parent, ++steps)
            if (p == owned.get())
            {
                owned->m_parent = nullptr;
                break;
            }
    }
    const long frame = static_frame();
    for (const auto& owned : m_nodes)
    {
        KeyframerNode& n = *owned;
        NodeTracks& t = n.m_tracks;
        if (!n.m_object)
            continue;
        switch (n.m_kind)
        {
        case KeyframerNode::Object:
            apply_tracks(n, *n.m_object);
            n.m_matrix = n.m_object->get_loc_matr();
            break;
        case KeyframerNode::CameraKind:
            if (auto* camera = g_cast<Camera>(n.m_object))
            {
                ApplyTrack(t.m_pos_track, camera->center_track(),
                           new GHermitSplineVector3DInterpolator, frame);
                ApplyTrack(t.m_fov_track, camera->raster_angle_track(),
                           new GHermitSplineDoubleInterpolator, frame);
                ApplyTrack(t.m_roll_track, camera->careen_track(),
                           new GHermitSplineDoubleInterpolator, frame);
            }
            break;
        case KeyframerNode::CameraTarget:
        case KeyframerNode::SpotTarget:
            ApplyTrack(t.m_pos_track, n.m_object->get_position_track(),
                       new GHermitSplineVector3DInterpolator, frame);
            break;
        case KeyframerNode::Light:
            if (auto* light = g_cast<UniformLightSource3D>(n.m_object))
            {
                ApplyTrack(t.m_pos_track, light->get_position_track(),
                           new GHermitSplineVector3DInterpolator, frame);
                ApplyTrack(t.m_col_track, light->color_track(), new GHermitSplineFColorInterpolator,
                           frame);
            }
            break;
        case KeyframerNode::Spot:
            if (auto* light = g_cast<UniformLightSource3D>(n.m_object))
            {
                ApplyTrack(t.m_pos_track, light->center_track(),
                           new GHermitSplineVector3DInterpolator, frame);
                ApplyTrack(t.m_col_track, light->color_track(), new GHermitSplineFColorInterpolator,
                           frame);
                ApplyTrack(t.m_hot_track, light->hotspot_track(),
                           new GHermitSplineDoubleInterpolator, frame);
                ApplyTrack(t.m_fall_track, light->falloff_track(),
                           new GHermitSplineDoubleInterpolator, frame);
                ApplyTrack(t.m_roll_track, light->careen_track(),
                           new GHermitSplineDoubleInterpolator, frame);
            }
            break;
        default:
            break;
        }
    }
}

G3D_Object* Reader3DS::bound_object(KeyframerNode& n)
{
    switch (n.m_kind)
    {
    case KeyframerNode::Object:
    {
        Emulated3DSMesh* mesh = LastByLabel(m_meshes, n.m_name);
        if (!mesh)
            return nullptr;
        if (!n.m_instance.isEmpty())
        {
            auto* copy = g_cast<Emulated3DSMesh>(mesh->clone(true));
            if (!copy)
                return nullptr;
            copy->set_label((n.m_name + "." + n.m_instance).c_str());
            m_meshes.push_back(copy);
            mesh = copy;
        }
        if (!n.m_box_center_read)
            n.m_box_center = mesh->bounding_box().getCenter();
        mesh->G3D_Object::set_center(n.m_pivot);
        return mesh;
    }
    case KeyframerNode::CameraKind:
        return LastByLabel(m_cameras, n.m_name);
    case KeyframerNode::CameraTarget:
    {
        Camera* camera = LastByLabel(m_cameras, n.m_name);
        return camera ? camera->target() : nullptr;
    }
    case KeyframerNode::Light:
    case KeyframerNode::Spot:
        return LastByLabel(m_lights, n.m_name);
    case KeyframerNode::SpotTarget:
    {
        UniformLightSource3D* light = LastByLabel(m_lights, n.m_name);
        return light ? light->target() : nullptr;
    }
    default:
        return nullptr;
    }
}

void Reader3DS::apply_tracks(KeyframerNode& n, G3D_Object& object)
{
    NodeTracks& t = n.m_tracks;
    const long frame = static_frame();
    const Above chain = AboveOf(n, m_nodes.size());
    if (chain.placed)
        return ApplyPlaced(t, chain, object, frame);
    GVector3DAnimationTrack& positions = object.get_position_track();
    ApplyTrack(t.m_pos_track, positions, new GHermitSplineVector3DInterpolator, frame);
    // Inside its parent's object, whose pivot its children leave out.
    if (t.m_pos_track.getCount() > 0 && !(chain.pivot == Vector3D(0, 0, 0)))
    {
        if (positions.is_enabled())
            for (long k = 0; k < positions.getCount(); ++k)
                positions.at(k)->value += chain.pivot;
        else
            object.set_shift_vector(object.get_shift_vector() + chain.pivot);
    }
    GMatrix3DAnimationTrack& matrices = object.get_rot_scale_track();
    const bool rotated = t.m_rot_track.getCount() > 0, scaled = t.m_scl_track.getCount() > 0;
    if (!matrices.is_enabled())
    {
        if (!rotated && !scaled)
            return;
        GMatrix3DAnimatableParameter placed(frame, TurnAndScale(t, frame));
        if (placed.value.isPlacement())
            matrices.apply_to_object(placed);
        return;
    }
    matrices.remove_all_keys();
    matrices.set_interpolator(new GHermitSplineMatrix3DInterpolator);
    for (long k = 0; k < t.m_rot_track.getCount(); ++k)
        matrices.insert_key(t.m_rot_track.at(k)->copy());
    // Each scale key scales the rotation of its frame.
    for (long k = 0; k < t.m_scl_track.getCount(); ++k)
    {
        const GVector3DAnimatableParameter& s = *t.m_scl_track.at(k);
        const Matrix3D scale = Matrix3D::scale(s.value);
        if (GMatrix3DAnimatableParameter* at = matrices.get_typed_key(s.frame))
        {
            at->value = at->value * scale;
            continue;
        }
        matrices.insert_key(new GMatrix3DAnimatableParameter(
            s.frame, ValueAt(t.m_rot_track, s.frame, Matrix3D()) * scale));
    }
    DropNonPlacements(matrices);
}

void Reader3DS::correct_position_keys(Projector_Manager& object)
{
    GVector3DAnimationTrack& keys = object.center_track();
    ViewTarget* target = object.target();
    for (long k = keys.getCount(); k-- > 0;)
    {
        GVector3DAnimatableParameter& key = *keys.at(k);
        if (target)
            target->go_to_frame(key.frame, GAnimationTrack::first_field);
        object.go_to_frame(key.frame, GAnimationTrack::first_field);
        place(object, true);
        key.value = object.get_center();
    }
    if (keys.getCount() == 0)
        return;
    if (target)
        target->go_to_frame(0, GAnimationTrack::first_field);
    object.go_to_frame(0, GAnimationTrack::first_field);
}

KeyframerNode* Reader3DS::find_node(uint16_t id) const
{
    if (id == KeyframerNode::NoId)
        return nullptr;
    for (size_t i = m_nodes.size(); i-- > 0;)
        if (m_nodes[i]->m_id == id)
            return m_nodes[i].get();
    return nullptr;
}

KeyframerNode* Reader3DS::find_node(const G3D_Object* object) const
{
    for (size_t i = m_nodes.size(); i-- > 0;)
        if (m_nodes[i]->m_object == object)
            return m_nodes[i].get();
    return nullptr;
}

KeyframerNode* Reader3DS::find_node(const char* name, int kind) const
{
    for (size_t i = m_nodes.size(); i-- > 0;)
        if (m_nodes[i]->m_name == (name ? name : "") && (kind == 0 || m_nodes[i]->m_kind == kind))
            return m_nodes[i].get();
    return nullptr;
}
} // namespace _3DSExportImport
