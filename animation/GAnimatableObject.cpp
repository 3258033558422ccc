/*
 * Ties an object to its tracks and to the movie controllers that hold it. Construction registers
 * with the global controller if there is one, and a frame change is passed on to the enabled
 * tracks. Destruction leaves the controllers first, then cuts the tracks' pointers back to the
 * object and empties the list.
 */
#include "animation/GAnimatableObject.h"

#include "animation/MovieController.h"

// --- GAnimationTrackList -------------------------------------------------------------

GAnimationTrackList::GAnimationTrackList() : GSortedCollection(0, 4, false) {}

GAnimationTrackList::GAnimationTrackList(long limit, long delta)
    : GSortedCollection(limit, delta, false)
{
}

GAnimationTrackList::~GAnimationTrackList()
{
    // The list only refers to its tracks, so this drops pointers and destroys no track.
    remove_all();
}

// --- GAnimatableObject ----------------------------------------------------------------

const type_info GAnimatableObject::gTypeInfo_("GAnimatableObject");

GAnimatableObject::GAnimatableObject()
{
    if (MovieController* controller = MovieController::Get())
        controller->addAnimatableObject(*this);
}

// Delegating to the default constructor registers the copy with the global controller in its own
// right.
GAnimatableObject::GAnimatableObject(const GAnimatableObject&) : GAnimatableObject() {}

GAnimatableObject::~GAnimatableObject()
{
    // Every controller that holds the object lets it go, the global one
    // included; a controller destroyed before has already forgotten it.
    std::vector<MovieController*> controllers = m_controllers;
    // Iterating over a copy keeps the loop valid when a removal changes m_controllers.
    for (MovieController* controller : controllers)
        controller->removeAnimatableObject(*this);
    // Tracks that outlive the object must not reach back to it.
    for (long i = m_tracks.getCount() - 1; i >= 0; --i)
        m_tracks.at(i)->m_object = nullptr;
    m_tracks.remove_all();
}

void GAnimatableObject::go_to_frame(long frame, GAnimationTrack::Field field)
{
    for (long i = m_tracks.getCount() - 1; i >= 0; --i)
    {
        // A track's frame change may shorten the list, so the index is checked again before it is
        // used.
        if (i >= m_tracks.getCount())
            continue;
        GAnimationTrack* track = m_tracks.at(i);
        if (track->is_enabled())
            track->go_to_frame(frame, field);
    }
}

bool GAnimatableObject::keep_place(Matrix3D&) const
{
    return false;
}

void GAnimatableObject::restore_place(const Matrix3D&) {}

const char* GAnimatableObject::fault_name() const
{
    return "";
}

void GAnimatableObject::movie_recording(bool) {}

bool GAnimatableObject::is_animated()
{
    for (long i = 0; i < m_tracks.getCount(); ++i)
        if (m_tracks.at(i)->getCount() >= 2)
            return true;
    return false;
}

const type_info& GAnimatableObject::getTypeInfo_() const
{
    return gTypeInfo_;
}

void* GAnimatableObject::cast_to_(const type_info& type) const
{
    return type == gTypeInfo_ ? const_cast<GAnimatableObject*>(this) : nullptr;
}
