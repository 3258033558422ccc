/*
 * Toggles the trajectory lines of the selected objects and keeps them in step with the scene.
 * Making the context current runs getCheck on the selection, adds or removes lines through
 * commands, then hands control back to the selection context. Four notices, registered for the
 * context's lifetime, hide, show, drop or rebuild a line as its object or location track changes.
 * Their static handlers find the line through TrackSkeleton, so the remembered nodes and the
 * ignore flag are kept as file-wide state, not in the context.
 */
#include "plugins/Spinecraft/TrajectoryEditor.h"

#include "plugins/Spinecraft/BrokenLineVertexProxy.h"
#include "plugins/Spinecraft/SpinecraftModule.h"
#include "plugins/Spinecraft/TrackSkeleton.h"

#include "app/browsers/HideShowCommand.h"
#include "app/viewports/CreationCommands.h"
#include "app/viewports/SceneCommands.h"
#include "app/viewports/SelectionCommands.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/lines/BrokenLineVertex.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/selection/ObjectSelector.h"

namespace
{
/// The line and the nodes last selected on it, handed over by the
/// node-moving context.
TGPointer<ProjectableBrokenLine3D>& LastLine()
{
    static TGPointer<ProjectableBrokenLine3D> line;
    return line;
}
TGVector<int>& LastIndices()
{
    static TGVector<int> indices(4);
    return indices;
}
bool gIgnoreTrackNotices = false;
/// Only the low 16 bits of a remembered entry name the node.
constexpr int kNodeIndexBits = 0xFFFF;
/// The context style bits: remember the previous context; a backing
/// context takes this one's previous one.
constexpr unsigned long kTrajectoryStyle = 3;

G3D_Object_List SelectedObjects()
{
    G3D_Object_List list;
    if (ObjectSelector* selector = ObjectSelector::Get())
        selector->get_selected_G3D_Object_List(list, false);
    return list;
}

void RedrawAll()
{
    if (ContextManager* contexts = ContextManager::Get())
        contexts->ContextRedrawAll(false);
}

/// Hides or shows the line, with no undo step of its own.
void HideShowLine(TrackSkeleton& line, bool hide)
{
    auto* command = new HideShowCommand;
    command->SetEnableUndo(false);
    G3D_Object_List list;
    list.insert(&line);
    command->SetList(list, HideShowCommand::Hide);
    if (hide)
        command->SetToHide();
    else
        command->SetToShow();
    // Often inside the command that moves the object: no one keeps it.
    AbstractCommand::Run(command);
}

/// The trajectory line of an object a scene notice names; trajectory lines
/// themselves have none.
TrackSkeleton* LineOfNoticed(G3D_Object* object)
{
    // The cast filters out trajectory lines, so taking one from its owner in ObjectShutDown is not
    // mistaken here for the removal of a tracked object.
    if (!object || g_cast<TrackSkeleton>(object))
        return nullptr;
    return TrackSpinecraftContext::get_track_skeleton(object);
}

void Insert(TrackSkeleton* line)
{
    (new InsertObjectInSceneCommand(line))->Do();
}
} // namespace

SPINECRAFT_ACTION_IMPLEMENT(TrackSpinecraftContext, SelectionContext)
SPINECRAFT_ACTION_IMPLEMENT_HELP(TrackSpinecraftContext, 130)

TrackSpinecraftContext::TrackSpinecraftContext()
{
    set_style(kTrajectoryStyle, true);
    // The destructor has to undo these four registrations with the same reason, function and data
    // pointer; one left behind would outlive the context whose address it carries.
    G3D_Object::RegisterCallback(G3D_Object::child_removed, &ObjectRemoved, this);
    G3D_Object::RegisterCallback(G3D_Object::child_inserted, &ObjectInserted, this);
    G3D_Object::RegisterCallback(G3D_Object::object_shut_down, &ObjectShutDown, this);
    GAnimationTrack::RegisterCallback(GAnimationTrack::track_changed, &TrackChanged, this);
}

TrackSpinecraftContext::~TrackSpinecraftContext()
{
    G3D_Object::UnRegisterCallback(G3D_Object::child_removed, &ObjectRemoved, this);
    G3D_Object::UnRegisterCallback(G3D_Object::child_inserted, &ObjectInserted, this);
    G3D_Object::UnRegisterCallback(G3D_Object::object_shut_down, &ObjectShutDown, this);
    GAnimationTrack::UnRegisterCallback(GAnimationTrack::track_changed, &TrackChanged, this);
}

bool TrackSpinecraftContext::getCheck()
{
    const G3D_Object_List list = SelectedObjects();
    // Without this test an empty selection would pass the loop below and report true, and
    // make_current would take the removal path.
    if (list.getCount() == 0)
        return false;
    for (long i = 0; i < list.getCount(); ++i)
    {
        G3D_Object* object = list.at(i);
        if (!object || (!g_cast<TrackSkeleton>(object) && !get_track_skeleton(object)))
            return false;
    }
    return true;
}

void TrackSpinecraftContext::make_current()
{
    if (isEnable())
    {
        // A partly shown selection counts as unchecked. If A and B both have location keys and
        // only A has a line, the first run skips A and adds a line for B; the next run finds both
        // and removes both.
        if (getCheck())
            remove_track_skeleton();
        else
            add_track_skeleton();
    }
    if (ContextManager* contexts = ContextManager::Get())
        contexts->activate_context(GString("SelectionContext"), true);
}

void TrackSpinecraftContext::add_track_skeleton()
{
    const G3D_Object_List list = SelectedObjects();
    // Remembered nodes come first: once they yield a line, the selected object itself gets none.
    if (list.getCount() == 0 || add_vertices_tracks(list))
        return;
    for (long i = 0; i < list.getCount(); ++i)
    {
        G3D_Object* object = list.at(i);
        if (!object || object->get_position_track().getCount() == 0 || get_track_skeleton(object))
            continue;
        Insert(new TrackSkeleton(object));
    }
}

bool TrackSpinecraftContext::add_vertices_tracks(const G3D_Object_List& list)
{
    ProjectableBrokenLine3D* line = LastLine().get();
    const TGVector<int>& indices = LastIndices();
    // The remembered indices mean something only on the line they were picked on, so that line
    // must be the whole selection.
    if (!line || list.getCount() != 1 || list.at(0) != line || indices.getCount() == 0)
        return false;
    bool made = false;
    for (int j = 0; j < indices.getCount(); ++j)
    {
        // An entry of 0x20003 is masked to node 3. The bounds test after it passes over entries
        // beyond the line's present node count.
        const int i = indices[j] & kNodeIndexBits;
        if (i >= line->points_number())
            continue;
        BrokenLineVertex* node = line->at(static_cast<unsigned short>(i));
        if (!node || !node->is_animate() || node->track().getCount() == 0)
            continue;
        Insert(new TrackSkeleton(new BrokenLineVertexProxy(line, node)));
        made = true;
    }
    return made;
}

void TrackSpinecraftContext::remove_track_skeleton()
{
    const G3D_Object_List list = SelectedObjects();
    if (list.getCount() == 0)
        return;
    auto* container = new GeneralCommand;
    for (long i = 0; i < list.getCount(); ++i)
    {
        G3D_Object* object = list.at(i);
        TrackSkeleton* line = g_cast<TrackSkeleton>(object);
        if (!line)
            line = get_track_skeleton(object);
        if (!line)
            continue;
        G3D_Object_List doomed;
        doomed.insert(line);
        auto* deletion = new DeleteCommand;
        deletion->Set(doomed, SelectionCommand::NewSelection);
        container->insert(deletion);
    }
    // For a single entry the selection moves to the tracked object, because a selected trajectory
    // line is being deleted. The command goes in after the deletion so that it settles the final
    // selection. A vertex proxy is not selected; the selection is emptied instead.
    if (list.getCount() == 1)
    {
        G3D_Object* target = list.at(0);
        if (auto* line = g_cast<TrackSkeleton>(target))
            target = line->get_object();
        if (target && g_cast<BrokenLineVertexProxy>(target))
            target = nullptr;
        auto* select = new SelectionCommand;
        if (target)
            select->Set(target, SelectionCommand::NewSelection);
        else
            select->Set(G3D_Object_List(), SelectionCommand::NewSelection);
        container->insert(select);
    }
    if (container->getCount() > 0)
        container->Do();
    else
        delete container;
}

TrackSkeleton* TrackSpinecraftContext::get_track_skeleton(G3D_Object* object)
{
    return TrackSkeleton::Of(object);
}

void TrackSpinecraftContext::last_selected_skeleton(ProjectableBrokenLine3D* line,
                                                    const TGVector<int>& indices)
{
    // An empty list resets only the line and leaves the old indices stored; add_vertices_tracks
    // tests the line first and so does not use them.
    if (indices.getCount() == 0)
    {
        LastLine() = nullptr;
        return;
    }
    LastLine() = line;
    LastIndices().clear();
    for (int i : indices)
        LastIndices().append(i);
}

ProjectableBrokenLine3D* TrackSpinecraftContext::get_last_line()
{
    return LastLine().get();
}

const TGVector<int>& TrackSpinecraftContext::get_last_indices()
{
    return LastIndices();
}

void TrackSpinecraftContext::set_ignore_callback(bool on)
{
    // A plain flag, not a count: one call with false ends the silence, however many calls with
    // true came before.
    gIgnoreTrackNotices = on;
}

bool TrackSpinecraftContext::get_ignore_callback()
{
    return gIgnoreTrackNotices;
}

void TrackSpinecraftContext::ObjectRemoved(GCallBackReason, void* info, void*)
{
    // The line is hidden rather than deleted, so that ObjectInserted can show the same line again
    // when the object is put back.
    auto* removed = static_cast<G3D_Object::RemoveInfo*>(info);
    if (TrackSkeleton* line = LineOfNoticed(removed ? removed->child : nullptr))
        HideShowLine(*line, true);
}

void TrackSpinecraftContext::ObjectInserted(GCallBackReason, void* info, void*)
{
    if (TrackSkeleton* line = LineOfNoticed(static_cast<G3D_Object*>(info)))
        HideShowLine(*line, false);
}

void TrackSpinecraftContext::ObjectShutDown(GCallBackReason, void* info, void*)
{
    if (TrackSkeleton* line = LineOfNoticed(static_cast<G3D_Object*>(info)))
    {
        // The line leaves its owner before it is condemned, so the owner no longer holds it by
        // then.
        if (GResponder* owner = line->get_owner())
            owner->remove(line);
        line->condemn();
    }
}

void TrackSpinecraftContext::TrackChanged(GCallBackReason, void* info, void*)
{
    auto* notice = static_cast<GAnimationTrack::Reason_BaseInfo*>(info);
    // A notice without a key reports no key edit: the property page sends one when it merely shows
    // a track, and that must not rebuild the line.
    if (gIgnoreTrackNotices || !notice || !notice->track || !notice->key)
        return;
    auto* track = static_cast<GVector3DAnimationTrack*>(
        notice->track->cast_to_(GVector3DAnimationTrack::gTypeInfo_));
    if (TrackSkeleton* line = TrackSkeleton::OfTrack(track))
    {
        // The vertices are rebuilt from the track before the redraw, or the views would still draw
        // the old path.
        line->create_vertices();
        line->provide_changes_in_children();
        RedrawAll();
    }
}
