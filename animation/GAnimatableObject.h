// Objects with animated properties.
#pragma once

#include "animation/GAnimationTrack.h"

#include <vector>

class Matrix3D;
class MovieController;

/// The tracks of an object, in the collection's default order; not owned.
class GAnimationTrackList : public GSortedCollection
{
public:
    GAnimationTrackList();
    GAnimationTrackList(long limit, long delta);
    ~GAnimationTrackList() override;

    GAnimationTrack* at(long i) const { return static_cast<GAnimationTrack*>(GCollection::at(i)); }
    GAnimationTrack* operator[](long i) const { return at(i); }
};

/// An object whose properties are kept in tracks. The tracks are members
/// of the derived object and leave the list when they die. Objects register
/// with the global movie controller when built and leave every controller
/// that holds them when destroyed.
class GAnimatableObject
{
public:
    GAnimatableObject();
    /// Tracks are not copied: the copy starts with an empty list.
    GAnimatableObject(const GAnimatableObject&);
    /// Keeps the object's own tracks and registration.
    GAnimatableObject& operator=(const GAnimatableObject&) { return *this; }
    virtual ~GAnimatableObject();

    /// Every enabled track, from the last to the first, goes to the frame.
    virtual void go_to_frame(long frame, GAnimationTrack::Field field);
    /// Where the object stands, kept by a frame change so that the object
    /// goes back there when geometry refuses what a track gives
    /// (MovieController::GuardFrameChange); false, keeping nothing, here.
    virtual bool keep_place(Matrix3D& place) const;
    /// Puts the object back where keep_place found it; nothing here.
    virtual void restore_place(const Matrix3D& place);
    /// The name a fault of its frame change gives the object; empty here.
    virtual const char* fault_name() const;
    /// Recording of a movie starts (true) or ends; nothing here.
    virtual void movie_recording(bool on);
    /// True when a track holds two keys or more.
    virtual bool is_animated();
    virtual const type_info& getTypeInfo_() const;
    virtual void* cast_to_(const type_info& type) const;

    static const type_info gTypeInfo_;

    GAnimationTrackList& track_list() { return m_tracks; }
    const GAnimationTrackList& track_list() const { return m_tracks; }
    void insert_track(GAnimationTrack& track) { m_tracks.v_insert(&track); }
    void remove_track(GAnimationTrack& track) { m_tracks.v_remove(&track); }

private:
    friend class MovieController;
    GAnimationTrackList m_tracks;
    // The controllers whose object lists hold this object.
    std::vector<MovieController*> m_controllers;
};
