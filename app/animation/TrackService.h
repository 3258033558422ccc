// The curve editor's list of animation tracks: what an editor handler's
// map_tracks_to_dividers adds for each animatable value of its object.
#pragma once

#include "base/GCollection.h"
#include "base/GObject.h"
#include "base/GString.h"
#include "image/Colors.h"

class GAnimationTrack;
class TrackDivider;

/// One track as the curve editor lists it: the track (read null once it
/// is destroyed), the divider that turns its values into the numbers
/// shown, the name and the curve's colour.
class TrackServiceItem
{
public:
    /// The divider is not taken: dividers are shared.
    TrackServiceItem(GAnimationTrack* track, TrackDivider* divider, const GString& name,
                     const RGB_Color& colour);
    virtual ~TrackServiceItem();
    TrackServiceItem(const TrackServiceItem&) = delete;
    TrackServiceItem& operator=(const TrackServiceItem&) = delete;

    GAnimationTrack* get_track() const;
    TrackDivider* get_divider() const { return m_divider; }
    const GString& get_name() const { return m_name; }
    const RGB_Color& get_color() const { return m_colour; }

private:
    TGPointer<GAnimationTrack> m_track;
    TrackDivider* m_divider;
    GString m_name;
    RGB_Color m_colour;
};

/// The items of the curve editor's tree; owns them.
class TrackServiceCollection : public TGCollection<TrackServiceItem>
{
public:
    TrackServiceCollection() : TGCollection<TrackServiceItem>(10, 10, true) {}

    /// Appends an item (taken; null is ignored) and returns its index.
    virtual long append(TrackServiceItem* item);
};
