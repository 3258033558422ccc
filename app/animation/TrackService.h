// The curve editor's list of animation tracks: what an editor handler's
// map_tracks_to_dividers adds for each animatable value of its object.
#pragma once

#include "base/GCollection.h"
#include "base/GObject.h"
#include "base/GString.h"
#include "image/Colors.h"

#include <memory>

class GAnimationTrack;

/// What the curve editor draws of a track: one scalar channel of it, read
/// at a frame and written into the key at that frame (the dividers of the
/// value kinds: app/material_editor/TrackDividers.h).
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
    virtual ~TrackServiceItem();
    TrackServiceItem(const TrackServiceItem&) = delete;
    TrackServiceItem& operator=(const TrackServiceItem&) = delete;

    GAnimationTrack* get_track() const;
    TrackDivider* get_divider() const { return m_divider.get(); }
    const GString& get_name() const { return m_name; }
    const RGB_Color& get_color() const { return m_colour; }

private:
    TGPointer<GAnimationTrack> m_track;
    std::unique_ptr<TrackDivider> m_divider;
    GString m_name;
    RGB_Color m_colour;
};

/// The curve editor's colours: named colours of the object selector
/// (group "CurveEditor", indexes 0 to 3), else pure red, green and blue
/// for the first, second and third curve of a group (X, Y, Z; red, green,
/// blue) and (100, 100, 0) for a value that stands alone.
class GCurveEditor
{
public:
    static RGB_Color getRColor();
    static RGB_Color getGColor();
    static RGB_Color getBColor();
    static RGB_Color getDColor();
};

/// The items of the curve editor's tree; owns them.
class TrackServiceCollection : public TGCollection<TrackServiceItem>
{
public:
    TrackServiceCollection() : TGCollection<TrackServiceItem>(10, 10, true) {}

    /// Appends an item (taken; null is ignored) and returns its index.
    virtual long append(TrackServiceItem* item);
};
