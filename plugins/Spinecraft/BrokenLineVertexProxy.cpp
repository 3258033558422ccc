#include "plugins/Spinecraft/BrokenLineVertexProxy.h"

#include "plugins/Spinecraft/SpinecraftModule.h"
#include "plugins/Spinecraft/TrackSkeleton.h"
#include "plugins/Spinecraft/TrajectoryEditor.h"

#include "gui/NamesMapper.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/editing/VectorTrackEditor.h"
#include "scene3d/lines/Abstract_BrokenLine3D.h"
#include "scene3d/lines/BrokenLineVertex.h"

G_IMPLEMENT_META(BrokenLineVertexProxy, G3D_Object, &g_hSpinecraftModule)

BrokenLineVertexProxy::BrokenLineVertexProxy(GResponder* line, BrokenLineVertex* vertex)
    : line(line), vertex(vertex)
{
    set_label(NamesMapper::user_name_for(gMetaClass_));
    auxiliary(true);
    if (!line || !vertex)
        return;
    line->insert(this);
    // Copied before the callbacks are registered, so nothing raised by this first copy can reach
    // TrackChanged on this proxy.
    VectorEditTrack::FullTrackCopy(&get_position_track(), &vertex->track());
    G3D_Object::RegisterCallback(G3D_Object::command_done, &LineCommanded, this);
    Abstract_BrokenLine3D::RegisterCallback(Abstract_BrokenLine3D::line_changed, &LineChanged,
                                            this);
    GAnimationTrack::RegisterCallback(GAnimationTrack::track_changed, &TrackChanged, this);
    listening = true;
}

BrokenLineVertexProxy::~BrokenLineVertexProxy()
{
    stop_listening();
}

void BrokenLineVertexProxy::stop_listening()
{
    if (!listening)
        return;
    // Cleared first, so a later call, such as the destructor's after the vertex was lost, returns
    // early and unregisters nothing twice.
    listening = false;
    G3D_Object::UnRegisterCallback(G3D_Object::command_done, &LineCommanded, this);
    Abstract_BrokenLine3D::UnRegisterCallback(Abstract_BrokenLine3D::line_changed, &LineChanged,
                                              this);
    GAnimationTrack::UnRegisterCallback(GAnimationTrack::track_changed, &TrackChanged, this);
}

void BrokenLineVertexProxy::LineCommanded(GCallBackReason, void* info, void* data)
{
    auto* proxy = static_cast<BrokenLineVertexProxy*>(data);
    // Here info points to a pointer to the object, whereas LineChanged receives the line itself,
    // hence the extra dereference.
    if (proxy && info)
        proxy->line_changed(*static_cast<G3D_Object**>(info));
}

void BrokenLineVertexProxy::LineChanged(GCallBackReason, void* info, void* data)
{
    auto* proxy = static_cast<BrokenLineVertexProxy*>(data);
    if (proxy && info)
        proxy->line_changed(static_cast<Abstract_BrokenLine3D*>(info));
}

void BrokenLineVertexProxy::line_changed(GResponder* named)
{
    if (!named || named != line.get())
        return;
    if (!vertex.get())
    {
        // Its record went with a node command: nothing left to mirror.
        stop_listening();
        return;
    }
    if (TrackSkeleton* shown = TrackSpinecraftContext::get_track_skeleton(this))
    {
        shown->create_vertices();
        if (ContextManager* contexts = ContextManager::Get())
            contexts->ContextRedrawAll(false);
    }
}

void BrokenLineVertexProxy::TrackChanged(GCallBackReason, void* info, void* data)
{
    auto* proxy = static_cast<BrokenLineVertexProxy*>(data);
    auto* notice = static_cast<GAnimationTrack::Reason_BaseInfo*>(info);
    if (!proxy || !notice || !notice->track || !notice->key)
        return;
    auto* track = static_cast<GVector3DAnimationTrack*>(
        notice->track->cast_to_(GVector3DAnimationTrack::gTypeInfo_));
    // Key changes of other tracks end here.
    if (track != &proxy->get_position_track())
        return;
    BrokenLineVertex* vertex = proxy->vertex.get();
    if (!vertex)
    {
        proxy->stop_listening();
        return;
    }
    VectorEditTrack::FullTrackCopy(&vertex->track(), track);
}
