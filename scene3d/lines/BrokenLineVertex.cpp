/*
 * Holds one vertex position with its key track and keeps its membership of the movie controller in
 * step with the animated flag. An edit through set_vertex stores the position and has the
 * controller update the track; the track writes back through set_vertex_special.
 */
#include "scene3d/lines/BrokenLineVertex.h"

#include "animation/MovieController.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "scene3d/module/Scene3DMeta.h"

G3D_IMPLEMENT_ANIMATABLE_META(BrokenLineVertex, GStreamable, &::GDefaultBuilder<BrokenLineVertex>)

BrokenLineVertex::BrokenLineVertex(bool animate) : m_vertex(0, 0, 0)
{
    // The base joined the global controller: an animated vertex stays there.
    this->animate(animate, false);
}

BrokenLineVertex::~BrokenLineVertex() = default;

void BrokenLineVertex::animate(bool animate, bool reset)
{
    // Acting only on a change avoids registering twice; without a controller just the flag
    // changes.
    if (animate != m_animated)
        if (MovieController* controller = MovieController::Get())
        {
            if (animate)
                controller->addAnimatableObject(*this);
            else
                controller->removeAnimatableObject(*this);
        }
    m_animated = animate;
    if (reset)
    {
        m_track.free_all();
        GAnimationTrack::Reason_BaseInfo info{&m_track, nullptr};
        GAnimationTrack::EvokeCallback(GAnimationTrack::track_changed, &info);
    }
}

void BrokenLineVertex::set_vertex(const Vector3D& p)
{
    // Stored before the controller is called, because the track reads the position through
    // get_vertex.
    m_vertex = p;
    if (m_animated)
        if (MovieController* controller = MovieController::Get())
            controller->applyTrackModification(m_track);
}

void BrokenLineVertex::set_vertex_special(const Vector3D& p)
{
    // Assigns directly, as set_vertex would make playback modify the track it is playing.
    if (m_animated)
        m_vertex = p;
}

void BrokenLineVertex::write(opstream& os)
{
    os.writeByte(1);
    os << m_vertex;
    os << m_track;
    os.writeByte(m_animated ? 1 : 0);
}

void BrokenLineVertex::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > 1)
        throw OldVersionOfClass_Exception(version, "BrokenLineVertex");
    is >> m_vertex;
    is >> m_track;
    // Version 0 records carry no flag and load as animated.
    bool animated = true;
    if (version != 0)
        animated = is.readByte() != 0;
    is.check();
    // Goes through animate so registration follows the flag; false keeps the keys just read.
    animate(animated, false);
}
