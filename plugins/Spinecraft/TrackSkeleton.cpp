#include "plugins/Spinecraft/TrackSkeleton.h"

#include "plugins/Spinecraft/BrokenLineVertexProxy.h"
#include "plugins/Spinecraft/SpinecraftModule.h"
#include "plugins/Spinecraft/TrajectoryEditor.h"

#include "animation/GVector3DAnimation.h"
#include "animation/MovieController.h"
#include "app/commands/EnhancedMenu.h"
#include "platform/windows_ui.h"
#include "render/OpenGLRenderer.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lines/BrokenLineVertex.h"
#include "scene3d/projection/Projector_Manager.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/selection/SelectionFilters.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

G_IMPLEMENT_META(TrackSkeleton, ProjectableBrokenLine3D, &g_hSpinecraftModule)
G_IMPLEMENT_META(TrajectorySelectorItem, ProjectableBrokenLine3DSelectorItem, &g_hSpinecraftModule)

namespace
{
const ObjectSelectorItemRegistrator gTrajectoryItems(TrajectorySelectorItem::gMetaClass_,
                                                     TrackSkeleton::gMetaClass_);

constexpr unsigned kTrackNameId = 8;
constexpr unsigned kKeyMenuId = 108;
constexpr unsigned kKeyMenuNamesId = 6;
/// The responder state bit trajectory lines carry.
constexpr unsigned long kTrajectoryState = 4096;
/// Point sizes of the path's frames and of its keys.
constexpr float kFramePointSize = 2, kKeyPointSize = 5;

/// Links the scene-tree items of the line and the object, made when they
/// have none yet; unlinking touches only items that exist.
void LinkItems(TrackSkeleton& line, G3D_Object& object, bool on)
{
    ObjectSelector* selector = ObjectSelector::Get();
    if (!selector)
        return;
    auto item_of = [&](G3D_Object& o)
    {
        ObjectSelectorItem* item =
            on ? CreateObjectSelectorItemFor(static_cast<GObject*>(&o)) : selector->get_selitem(&o);
        return dynamic_cast<G3DObjectSelectorItem*>(item);
    };
    if (G3DObjectSelectorItem* item = item_of(line))
        item->set_link(&object, on);
    if (G3DObjectSelectorItem* item = item_of(object))
        item->set_link(&line, on);
}

GString TrackName(const char* label)
{
    std::array<char, 256> format{};
    if (::LoadStringA(Spinecraft::Module(), kTrackNameId, format.data(), int(format.size())) <= 0)
        return GString(label);
    std::array<char, 512> name{};
    std::snprintf(name.data(), name.size(), format.data(), label);
    return GString(name.data());
}
} // namespace

namespace
{
/// Every trajectory line made by the object's constructor and not yet
/// destroyed: few at any time, however large the scene.
std::vector<TrackSkeleton*>& Living()
{
    static std::vector<TrackSkeleton*> lines;
    return lines;
}

bool InCurrentScene(const G3D_Object& line)
{
    const GResponder* scene = G3D_Object::Scene();
    for (const GResponder* owner = line.get_owner(); scene && owner; owner = owner->get_owner())
        if (owner == scene)
            return true;
    return false;
}
} // namespace

TrackSkeleton* TrackSkeleton::Of(const G3D_Object* tracked)
{
    if (!tracked)
        return nullptr;
    for (TrackSkeleton* line : Living())
        if (line->get_object() == tracked && line->auxiliary() && InCurrentScene(*line))
            return line;
    return nullptr;
}

TrackSkeleton* TrackSkeleton::OfTrack(const GVector3DAnimationTrack* track)
{
    if (!track)
        return nullptr;
    for (TrackSkeleton* line : Living())
        if (G3D_Object* tracked = line->get_object(); tracked &&
                                                      &tracked->get_position_track() == track &&
                                                      line->auxiliary() && InCurrentScene(*line))
            return line;
    return nullptr;
}

TrackSkeleton::TrackSkeleton(G3D_Object* tracked) : ProjectableBrokenLine3D(0), object(tracked)
{
    Living().push_back(this);
    influenceOnLandscape(0);
    shouldWrite(false);
    set_state(kTrajectoryState, true);
    auxiliary(true);
    if (!tracked)
        return;
    const char* label = tracked->get_label();
    set_label(TrackName(label ? label : "").c_str());
    LinkItems(*this, *tracked, true);
    create_vertices();
}

TrackSkeleton::~TrackSkeleton()
{
    std::vector<TrackSkeleton*>& lines = Living();
    lines.erase(std::remove(lines.begin(), lines.end(), this), lines.end());
    if (G3D_Object* tracked = object.get())
    {
        LinkItems(*this, *tracked, false);
        // A vertex's stand-in lives only as long as its trajectory.
        if (g_cast<BrokenLineVertexProxy>(tracked))
            tracked->condemn();
    }
}

GVector3DAnimationTrack* TrackSkeleton::get_track() const
{
    G3D_Object* tracked = object.get();
    return tracked ? &tracked->get_position_track() : nullptr;
}

void TrackSkeleton::compute_transformations()
{
    owner_world.clear();
    owner_local.clear();
    MovieController* movie = MovieController::Get();
    G3D_Object* tracked = object.get();
    if (!movie || !tracked)
        return;
    first_frame = movie->getFirstFrame();
    last_frame = movie->getLastFrame();
    auto* parent = g_cast<G3D_Object>(tracked->get_owner());
    auto* manager = g_cast<Projector_Manager>(tracked);
    // A camera or a light travels with its local centre point.
    const Vector3D centre =
        manager ? manager->get_local_center_simple() - manager->get_center() : Vector3D(0, 0, 0);
    for (long f = first_frame; f <= last_frame; ++f)
    {
        Matrix3D w = parent ? G3DTools::MakeGlobalForFrame(parent, f) : Matrix3D::gHI;
        if (manager)
            w = w * Matrix3D::shift(centre);
        owner_world.append(w);
        owner_local.append(w.inversed());
    }
}

int TrackSkeleton::index(long frame) const
{
    if (frame <= first_frame)
        return 0;
    if (frame >= last_frame)
        return int(last_frame - first_frame);
    return int(frame - first_frame);
}

Matrix3D TrackSkeleton::get_owner_world(long frame) const
{
    const int i = index(frame);
    return i < owner_world.getCount() ? owner_world[i] : Matrix3D::gHI;
}

Matrix3D TrackSkeleton::get_owner_local(long frame) const
{
    const int i = index(frame);
    return i < owner_local.getCount() ? owner_local[i] : Matrix3D::gHI;
}

Vector3D TrackSkeleton::get_world_pos(long frame)
{
    GVector3DAnimationTrack* track = get_track();
    GVector3DAnimatableParameter at(frame);
    Vector3D value(0, 0, 0);
    if (track && track->get_parameter_for_frame(frame, at, GAnimationTrack::first_field))
        value = at.value;
    return get_owner_world(frame) * value;
}

void TrackSkeleton::create_vertices()
{
    GVector3DAnimationTrack* track = get_track();
    if (!track)
        return;
    compute_transformations();
    // No frame to place a key at: the nodes stay as they were.
    if (!has_frames())
        return;
    const Matrix3D local = make_local();
    while (points_number() > 0)
        delete_vertex(static_cast<unsigned short>(points_number() - 1));
    for (long i = 0; i < track->getCount(); ++i)
    {
        auto* node = new BrokenLineVertex(false);
        node->set_vertex_direct(local * get_world_pos(track->key_at(i)->frame));
        insert_at_vertex(node, points_number(), 1);
    }
    update_internal_data();
}

void TrackSkeleton::correct_track()
{
    GVector3DAnimationTrack* track = get_track();
    if (!track || !has_frames())
        return;
    const IgnoredTrackNotices quiet;
    const Matrix3D global = get_loc_matr();
    const long count = std::min(long(points_number()), track->getCount());
    for (long i = 0; i < count; ++i)
    {
        auto* key = static_cast<GVector3DAnimatableParameter*>(track->key_at(i));
        key->value =
            get_owner_local(key->frame) * (global * get_vertex(static_cast<unsigned short>(i)));
    }
}

void TrackSkeleton::show_current_frame()
{
    if (GVector3DAnimationTrack* track = get_track())
        if (MovieController* movie = MovieController::Get())
            MovieController::GuardedGoToFrame(*track, movie->getCurrentFrame(),
                                              GAnimationTrack::first_field);
}

void TrackSkeleton::placement_changed()
{
    correct_track();
    show_current_frame();
}

void TrackSkeleton::set_loc_matr(const Matrix3D& m)
{
    Abstract_BrokenLine3D::set_loc_matr(m);
    if (object.get())
        placement_changed();
}

void TrackSkeleton::add_loc_matr(const Matrix3D& m)
{
    G3D_Object::add_loc_matr(m);
    if (object.get())
        placement_changed();
}

Vector3D TrackSkeleton::get_center()
{
    const unsigned short count = points_number();
    Vector3D sum(0, 0, 0);
    for (unsigned short i = 0; i < count; ++i)
        sum += get_vertex(i);
    return count >= 2 ? sum / double(count) : sum;
}

void TrackSkeleton::provide_changes_in_children()
{
    G3D_Object* tracked = object.get();
    if (!tracked)
        return;
    for (GResponder_Iterator it(tracked); it(); ++it)
        if (auto* child = g_cast<G3D_Object>(it.object()))
            if (TrackSkeleton* line = TrackSpinecraftContext::get_track_skeleton(child))
                line->create_vertices();
}

void TrackSkeleton::draw(GRenderer& renderer, RendererType type)
{
    G3D_Object* tracked = object.get();
    GVector3DAnimationTrack* track = get_track();
    if (!tracked || !track || !tracked->get_state(1) || int(type) >= 3 || !has_frames())
        return;
    renderer.setLocalCSMatrix(Matrix3D::gHI);
    ObjectSelector* selector = ObjectSelector::Get();
    RGB_Color colour;
    if (!selector || !selector->get_color(colour, this, 0))
        return;
    auto* gl = dynamic_cast<OpenGLRenderer*>(&renderer);
    if (gl)
        gl->setPointSize(kFramePointSize);
    Vector3D a = get_world_pos(first_frame);
    for (long f = first_frame; f < last_frame; ++f)
    {
        const Vector3D b = get_world_pos(f + 1);
        renderer.putLine(a, b, colour);
        renderer.putPixel(a, colour);
        a = b;
    }
    if (gl)
        gl->setPointSize(kKeyPointSize);
    for (long i = 0; i < track->getCount(); ++i)
        renderer.putPixel(get_world_pos(track->key_at(i)->frame), colour);
    if (gl)
        gl->setPointSize(1);
}

// --- the scene-tree item -------------------------------------------------------------------------

TrajectorySelectorItem::TrajectorySelectorItem() = default;

TrajectorySelectorItem::~TrajectorySelectorItem() = default;

bool TrajectorySelectorItem::accept_selectable_group(const GMetaClass* group)
{
    return group == &SelectableTracks::gMetaClass_;
}

bool TrajectorySelectorItem::modify_menu(GEnhancedMenu* menu)
{
    return menu &&
           GEnhancedMenu::AppendFirstPopup(menu, Spinecraft::Module(), kKeyMenuId, kKeyMenuNamesId);
}
