// The curve editor's list of animation tracks: what an editor handler's
// map_tracks_to_dividers adds for each animatable value of its object.
#pragma once

#include "app/animation/GCurveEditor.h"
#include "base/GCollection.h"
#include "base/GObject.h"
#include "base/GString.h"
#include "image/Colors.h"

#include <memory>

class GAnimationTrack;

/// What the curve editor draws of a track: one scalar channel of it, read
/// at a frame and written into the key at that frame (the dividers of the
/// value kinds: app/animation/TrackDividers.h).
class TrackDivider
{
public:
    /// The largest float: a channel that cannot be read.
    static constexpr double kMissingValue = 3.4028234663852886e38;

    TrackDivider() = default;
    TrackDivider(const TrackDivider&) = default;
    TrackDivider& operator=(const TrackDivider&) = default;
    /// Items delete their dividers through this base.
    virtual ~TrackDivider() = default;

    virtual double get_value(GAnimationTrack* track, long frame) = 0;
    virtual void set_value(GAnimationTrack* track, long frame, double value) = 0;
};

/// One track as the curve editor lists it: the track (read null once it
/// is destroyed), the divider that turns its values into the numbers
/// shown, the name and the curve's colour.
class TrackServiceItem
{
public:
    /// The item takes the divider (null: the curve editor shows the
    /// stored values) and deletes it.
    TrackServiceItem(GAnimationTrack* track, TrackDivider* divider, const GString& name,
                     const RGB_Color& colour);
    /// No track and no divider, "No name", red.
    TrackServiceItem();
    virtual ~TrackServiceItem();
    TrackServiceItem(const TrackServiceItem&) = delete;
    TrackServiceItem& operator=(const TrackServiceItem&) = delete;

    GAnimationTrack* get_track() const;
    TrackDivider* get_divider() const { return m_divider.get(); }
    /// Hands the divider over to the caller: the item keeps none.
    TrackDivider* release_divider() { return m_divider.release(); }
    const GString& get_name() const { return m_name; }
    const RGB_Color& get_color() const { return m_colour; }

private:
    TGPointer<GAnimationTrack> m_track;
    std::unique_ptr<TrackDivider> m_divider;
    GString m_name;
    RGB_Color m_colour;
};

/// A list of track items: owning (the track tree's and the handlers'
/// lists, which delete their items and so their dividers) or not (the
/// curve editor's listed items, which the tree's nodes own).
class TrackServiceCollection : public TGCollection<TrackServiceItem>
{
public:
    TrackServiceCollection(long limit = 10, long step = 10, bool owns = true)
        : TGCollection<TrackServiceItem>(limit, step, owns)
    {
    }

    /// Appends an item (taken; null is ignored) and returns its index.
    virtual long append(TrackServiceItem* item);
};
