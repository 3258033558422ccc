#include "plugins/Spinecraft/TrajectoryContexts.h"

#include "plugins/Spinecraft/SkeletonNodePositions.h"
#include "plugins/Spinecraft/SpinecraftModule.h"
#include "plugins/Spinecraft/TrackSkeleton.h"
#include "plugins/Spinecraft/TrajectoryEditor.h"

#include "app/animation/AnimationCommands.h"
#include "math/Projector.h"
#include "platform/windows_ui.h"
#include "render/GRenderer.h"
#include "scene3d/editing/VectorTrackEditor.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewports/GPicking.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cstdlib>

SPINECRAFT_ACTION_IMPLEMENT(MoveTrajectoryNodesContext, MoveSelectedSkeletonNodesContext)
SPINECRAFT_ACTION_IMPLEMENT_HELP(MoveTrajectoryNodesContext, 127)
SPINECRAFT_ACTION_IMPLEMENT(DeleteKeysOnTrajectoryContext, DeleteNodeSkeletonEditorContext)
SPINECRAFT_ACTION_IMPLEMENT_HELP(DeleteKeysOnTrajectoryContext, 129)
SPINECRAFT_ACTION_IMPLEMENT(AddKeyToTrajectoryContext, AddNodeSkeletonEditorContext)
SPINECRAFT_ACTION_IMPLEMENT_HELP(AddKeyToTrajectoryContext, 128)
SPINECRAFT_ACTION_IMPLEMENT(MoveTrajectoryContext, G3DObjectMoveContext)
SPINECRAFT_ACTION_IMPLEMENT(RotateTrajectoryContext, G3DObjectRotateContext)
SPINECRAFT_ACTION_IMPLEMENT(ScaleTrajectoryContext, G3DObjectScaleContext)

namespace
{
const MoveNodesSkeletonEditorContextRegistrator
    gTrajectoryKeyMoves(&MoveTrajectoryNodesContext::gMetaClass_,
                        &TrajectorySelectorItem::gMetaClass_);
const MoveContextRegistrator gTrajectoryMoves(&MoveTrajectoryContext::gMetaClass_,
                                              &TrajectorySelectorItem::gMetaClass_);
const RotateContextRegistrator gTrajectoryTurns(&RotateTrajectoryContext::gMetaClass_,
                                                &TrajectorySelectorItem::gMetaClass_);
const ScaleContextRegistrator gTrajectoryScales(&ScaleTrajectoryContext::gMetaClass_,
                                                &TrajectorySelectorItem::gMetaClass_);

/// The update mask of a key deletion: every view port, both back buffers
/// and both layers.
constexpr unsigned long kDeleteKeysMask = 61;
/// How near the mouse, in pixels, a point of the path is picked.
constexpr int kPathPickRadius = 2;
} // namespace

// --- shared --------------------------------------------------------------------------------------

TrackSkeleton* TrajectoryEditing::Trajectory(ProjectableBrokenLine3D* line)
{
    auto* shown = line ? g_cast<TrackSkeleton>(line) : nullptr;
    return shown && shown->get_object() ? shown : nullptr;
}

void TrajectoryEditing::Restore(TrackSkeleton& line, GVector3DAnimationTrack& before)
{
    const IgnoredTrackNotices quiet;
    VectorEditTrack::FullTrackCopy(line.get_track(), &before);
}

void TrajectoryEditing::TakeBefore(TrackSkeleton& line, GVector3DAnimationTrack& before)
{
    VectorEditTrack::FullTrackCopy(&before, line.get_track());
}

bool TrajectoryEditing::Begin(G3D_Object* object, TGPointer<ProjectableBrokenLine3D>& line,
                              GVector3DAnimationTrack& before)
{
    TrackSkeleton* shown = Trajectory(object ? g_cast<ProjectableBrokenLine3D>(object) : nullptr);
    line = shown;
    if (!shown)
        return false;
    TakeBefore(*shown, before);
    return true;
}

void TrajectoryEditing::Correct(TrackSkeleton& line)
{
    line.correct_track();
}

void TrajectoryEditing::Record(TrackSkeleton& line, GVector3DAnimationTrack& before)
{
    (new ChangeTrajectoryCommand(&line, line.get_track(), &before))->Do();
}

// --- moving keys ---------------------------------------------------------------------------------

MoveTrajectoryNodesContext::MoveTrajectoryNodesContext() = default;

MoveTrajectoryNodesContext::~MoveTrajectoryNodesContext() = default;

bool MoveTrajectoryNodesContext::need_start_manipulation(const GPoint& point)
{
    if (!MoveSelectedSkeletonNodesContext::need_start_manipulation(point))
        return false;
    TrackSkeleton* line = TrajectoryEditing::Trajectory(target_line.get());
    if (!line)
        return false;
    TrajectoryEditing::TakeBefore(*line, before);
    return true;
}

void MoveTrajectoryNodesContext::change_loc_matr(Vector3D shift)
{
    MoveSelectedSkeletonNodesContext::change_loc_matr(shift);
    if (TrackSkeleton* line = TrajectoryEditing::Trajectory(target_line.get()))
    {
        line->correct_track();
        line->show_current_frame();
    }
}

void MoveTrajectoryNodesContext::move_command()
{
    if (TrackSkeleton* line = TrajectoryEditing::Trajectory(target_line.get()))
        TrajectoryEditing::Record(*line, before);
}

bool MoveTrajectoryNodesContext::cancel_dragging(const GPoint& point)
{
    if (!MoveSelectedSkeletonNodesContext::cancel_dragging(point))
        return false;
    TrackSkeleton* line = TrajectoryEditing::Trajectory(target_line.get());
    if (!line)
        return false;
    TrajectoryEditing::Restore(*line, before);
    line->show_current_frame();
    context_redraw_all(false);
    return true;
}

// --- deleting keys -------------------------------------------------------------------------------

DeleteKeysOnTrajectoryContext::DeleteKeysOnTrajectoryContext() = default;

DeleteKeysOnTrajectoryContext::~DeleteKeysOnTrajectoryContext() = default;

bool DeleteKeysOnTrajectoryContext::delete_selection()
{
    TrackSkeleton* line = TrajectoryEditing::Trajectory(target_line.get());
    if (!line)
        return false;
    GVector3DAnimationTrack* track = line->get_track();
    auto* container = new GeneralCommand;
    container->set_mask(kDeleteKeysMask);
    for (int j = selected_indices.getCount() - 1; j >= 0; --j)
    {
        const int i = selected_indices[j];
        if (i >= 0 && i < track->getCount())
            container->insert(new RemoveKeyCommand(track, track->key_at(i)));
    }
    bool done = false;
    if (container->getCount() > 0)
        done = container->Do();
    else
        delete container;
    selected_points.clear();
    selected_indices.clear();
    context_redraw_all(false);
    return done;
}

// --- adding a key --------------------------------------------------------------------------------

AddKeyToTrajectoryContext::AddKeyToTrajectoryContext() = default;

AddKeyToTrajectoryContext::~AddKeyToTrajectoryContext() = default;

bool AddKeyToTrajectoryContext::need_start_manipulation(const GPoint& point)
{
    WorldViewPort* port = get_viewport();
    if (!TrajectoryEditing::Trajectory(target_line.get()) || segment >= 1 || !port)
        return false;
    Projector view(static_cast<const Projector&>(*port));
    view.setLocalCSMatrix(Matrix3D::gHI);
    segment = in_frame(view, point);
    return segment > 0;
}

int AddKeyToTrajectoryContext::in_frame(const Projector& projector, GPoint point)
{
    previous_key = -1;
    TrackSkeleton* line = TrajectoryEditing::Trajectory(target_line.get());
    GVector3DAnimationTrack* track = line ? line->get_track() : nullptr;
    if (!track || track->getCount() == 0)
        return -1;
    const long first = track->key_at(0)->frame, last = track->key_at(track->getCount() - 1)->frame;
    for (long i = first; i <= last; ++i)
    {
        const Vector3D p = line->get_world_pos(i);
        if (!projector.clipping_volume().contains(p))
            continue;
        const GPoint q = projector.getPixel(p);
        if (std::abs(q.x - point.x) > kPathPickRadius || std::abs(q.y - point.y) > kPathPickRadius)
            continue;
        for (long j = 0; j < track->getCount(); ++j)
        {
            const long frame = track->key_at(j)->frame;
            if (frame == i)
                return -1;
            if (frame > i)
            {
                key_frame = i;
                previous_key = int(j - 1);
                return int(j);
            }
        }
        return -1;
    }
    return -1;
}

bool AddKeyToTrajectoryContext::calculate_node_location(const GPoint& point, WorldViewPort* port)
{
    TrackSkeleton* line = TrajectoryEditing::Trajectory(target_line.get());
    if (!line || !port || segment < 1 || segment >= line->points_number())
        return false;
    // The depth between the span's two keys, nearer the closer one.
    const Matrix3D global = line->make_global();
    const Vector3D a = SkeletonNodeWorldPosition(global, line->get_vertex(uint16_t(segment - 1)));
    const Vector3D b = SkeletonNodeWorldPosition(global, line->get_vertex(uint16_t(segment)));
    const Vector3D h = GPicking::intersect(point, port, false);
    const Vector3D d = port->getWorldDir();
    const Vector3D centre = port->getWorldCenter();
    auto depth = [&](const Vector3D& p) { return (p - centre) & d; };
    const double da = (h - a).length(), db = (h - b).length();
    const double z = da + db > 0 ? (depth(b) * da + depth(a) * db) / (da + db) : depth(a);
    new_node_location = port->fromZPixelToWorld(point, z);
    return true;
}

bool AddKeyToTrajectoryContext::stop_dragging(const GPoint& point)
{
    if (!isManipulating())
        return SelectionContext::stop_dragging(point);
    set_manipulating(false);
    setDragging(false);
    ::ReleaseCapture();
    TrackSkeleton* line = TrajectoryEditing::Trajectory(target_line.get());
    if (!line || segment <= 0 || key_frame <= 0 || !calculate_node_location(point, get_viewport()))
        return false;
    GVector3DAnimationTrack* track = line->get_track();
    auto* key = new GVector3DAnimatableParameter(key_frame, line->get_owner_local(key_frame) *
                                                                new_node_location);
    (new SetKeyCommand(track, key))->Do();
    line->show_current_frame();
    segment = -1;
    key_frame = -1;
    previous_key = -1;
    return true;
}

void AddKeyToTrajectoryContext::do_draw(GRenderer& renderer, RendererType type)
{
    SelectionContext::do_draw(renderer, type);
    ProjectableBrokenLine3D* line = target_line.get();
    ObjectSelector* selector = ObjectSelector::Get();
    RGB_Color colour;
    if (!line || line->points_number() == 0 || !selector || !selector->get_color(colour, line))
        return;
    renderer.setLocalCSMatrix(Matrix3D::gHI);
    if (previous_key < 0 || previous_key >= line->points_number() - 1)
        return;
    const Matrix3D global = line->get_loc_matr();
    for (int i : {previous_key, previous_key + 1})
        renderer.putLine(global * line->get_vertex(uint16_t(i)), new_node_location, colour);
}
