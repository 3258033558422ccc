/*
 * Turns stored key values into the numbers an editor shows, and edited numbers back into stored
 * ones. Reads ask the track for its value at a frame, while writes need a key at that very frame
 * and change one field of it in place; with no such key the edit is dropped. Both paths go through
 * the typed helpers below, so a null track and a track of another type end the same way. A write
 * does nothing beyond the assignment, so whatever must follow an edit is up to the caller. The two
 * append functions pair dividers with a track as named, coloured list items.
 */
#include "app/animation/TrackDividers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"

#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/GVector3DAnimation.h"
#include "base/GSUSInfo.h"
#include "math/VectorAxis.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kColourByteFraction = 0.00392156862745098; // 1 / 255
constexpr double kColourByteScale = 255.0;
constexpr double kAzimuthFullTurn = 360.0;
constexpr double kAzimuthQuarterTurn = 90.0;

/// The typed track, or null for a missing track or one of another type.
template <class Key> TGAnimationTrack<Key>* DividerTypedTrack(GAnimationTrack* track)
{
    return dynamic_cast<TGAnimationTrack<Key>*>(track);
}

/// The track's value at the frame; false when it has none.
template <class Key> bool DividerValueAtFrame(TGAnimationTrack<Key>* track, long frame, Key& out)
{
    // The null test covers a failed cast; on false the callers return their missing value and
    // never read `out`.
    return track && track->get_parameter_for_frame(frame, out, GAnimationTrack::first_field);
}

/// The key at the frame that an edit writes into, or null.
template <class Key> Key* DividerKeyAtFrame(GAnimationTrack* track, long frame)
{
    TGAnimationTrack<Key>* typed = DividerTypedTrack<Key>(track);
    return typed ? typed->get_typed_key(frame) : nullptr;
}

bool IsDividerComponent(int component, int count)
{
    return component >= 0 && component < count;
}

// A component other than 0 or 1 gives blue, so callers check IsDividerComponent first. Returning a
// reference lets reading and writing share this choice.
float& DividerColourComponent(GFColor& c, int component)
{
    return component == 0 ? c.red : component == 1 ? c.green : c.blue;
}

} // namespace

// ---- DoubleTrackDivider ------------------------------------------------------------------------

DoubleTrackDivider::DoubleTrackDivider(double minimum, double maximum, double scale, double offset)
    : m_scale(scale), m_offset(offset), m_minimum(minimum), m_maximum(maximum)
{
}

double DoubleTrackDivider::get_value(GAnimationTrack* track, long frame)
{
    GDoubleAnimatableParameter key(frame);
    if (!DividerValueAtFrame(DividerTypedTrack<GDoubleAnimatableParameter>(track), frame, key))
        return kMissingValue;
    return key.value * m_scale + m_offset;
}

// Reverses get_value, with the limits applied to the shown number before offset and scale are
// taken off. With scale 100, offset 0 and limits 0 to 100, a typed 150 is held at 100 and stored
// as 1, which reads back as 100. The scale divides here, so it must not be zero, and the minimum
// must not exceed the maximum.
void DoubleTrackDivider::set_value(GAnimationTrack* track, long frame, double value)
{
    // std::clamp compares, and comparisons with NaN are false, so NaN would pass through the
    // limits into the key.
    if (std::isnan(value))
        return;
    if (auto* key = DividerKeyAtFrame<GDoubleAnimatableParameter>(track, frame))
        key->value = (std::clamp(value, m_minimum, m_maximum) - m_offset) / m_scale;
}

// ---- IntTrackDivider ---------------------------------------------------------------------------

IntTrackDivider::IntTrackDivider(int minimum, int maximum) : m_minimum(minimum), m_maximum(maximum)
{
}

// Returns the track's value unrounded, so a fraction can show wherever the track yields one; only
// set_value makes numbers whole.
double IntTrackDivider::get_value(GAnimationTrack* track, long frame)
{
    GDoubleAnimatableParameter key(frame);
    if (!DividerValueAtFrame(DividerTypedTrack<GDoubleAnimatableParameter>(track), frame, key))
        return kMissingInt;
    return key.value;
}

void IntTrackDivider::set_value(GAnimationTrack* track, long frame, double value)
{
    if (std::isnan(value))
        return;
    auto* key = DividerKeyAtFrame<GDoubleAnimatableParameter>(track, frame);
    if (!key)
        return;
    // Clamped as a double first: a huge number has no int to truncate to.
    const double whole = std::trunc(std::clamp(value, double(m_minimum), double(m_maximum)));
    // Both limits are whole, so truncating after the clamp cannot leave the range: with limits 0
    // to 100, 7.9 becomes 7 and 150 becomes 100.
    key->value = whole;
}

// ---- SUSDoubleTrackDivider
// -----------------------------------------------------------------------

SUSDoubleTrackDivider::SUSDoubleTrackDivider(double minimum, double maximum, double scale,
                                             double offset)
    : m_scale(scale), m_offset(offset), m_minimum(minimum), m_maximum(maximum)
{
}

double SUSDoubleTrackDivider::get_value(GAnimationTrack* track, long frame)
{
    GSUSDoubleAnimatableParameter key(frame);
    if (!DividerValueAtFrame(DividerTypedTrack<GSUSDoubleAnimatableParameter>(track), frame, key))
        return kMissingValue;
    // The view scale comes off last, so the offset is in scene units, not in the units shown.
    return (key.value * m_scale + m_offset) / GSUSInfo::GetViewScale();
}

void SUSDoubleTrackDivider::set_value(GAnimationTrack* track, long frame, double value)
{
    if (std::isnan(value))
        return;
    if (auto* key = DividerKeyAtFrame<GSUSDoubleAnimatableParameter>(track, frame))
    {
        // The limits are in scene units too, hence the conversion before the clamp. With view
        // scale 2, scale 1, offset 0 and limits 0 to 10, a typed 3 is stored as 6, while a typed 8
        // becomes 16 and is held at 10, which shows as 5.
        const double d = std::clamp(value * GSUSInfo::GetViewScale(), m_minimum, m_maximum);
        key->value = (d - m_offset) / m_scale;
    }
}

// ---- AzimuthTrackDivider
// -------------------------------------------------------------------------

double AzimuthTrackDivider::get_value(GAnimationTrack* track, long frame)
{
    GDoubleAnimatableParameter key(frame);
    if (!DividerValueAtFrame(DividerTypedTrack<GDoubleAnimatableParameter>(track), frame, key))
        return kMissingValue;
    const double a = key.value - kAzimuthQuarterTurn;
    // A stored 30 gives -60 and shows as 300; a stored 100 shows as 10 without the added turn.
    return a < 0 ? a + kAzimuthFullTurn : a;
}

// Stores 90 to 450 without reducing the sum to one turn: 300 is stored as 390 and reads back as
// 300. This also keeps 0 and 360 apart, as 90 and 450.
void AzimuthTrackDivider::set_value(GAnimationTrack* track, long frame, double value)
{
    // NaN fails the `value > 0` test below, so without this return it would be stored as a plain
    // 90.
    if (std::isnan(value))
        return;
    if (auto* key = DividerKeyAtFrame<GDoubleAnimatableParameter>(track, frame))
        key->value = (value > 0 ? std::min(value, kAzimuthFullTurn) : 0.0) + kAzimuthQuarterTurn;
}

// ---- ColorTrackDivider
// ---------------------------------------------------------------------------

ColorTrackDivider* ColorTrackDivider::getRed()
{
    return new ColorTrackDivider(Red);
}

ColorTrackDivider* ColorTrackDivider::getGreen()
{
    return new ColorTrackDivider(Green);
}

ColorTrackDivider* ColorTrackDivider::getBlue()
{
    return new ColorTrackDivider(Blue);
}

double ColorTrackDivider::get_value(GAnimationTrack* track, long frame)
{
    GFColorAnimatableParameter key(frame);
    // The component is tested first, so a bad number returns before the track is sampled.
    if (!IsDividerComponent(m_component, 3) ||
        !DividerValueAtFrame(DividerTypedTrack<GFColorAnimatableParameter>(track), frame, key))
        return kMissingValue;
    return DividerColourComponent(key.value, m_component) * kColourByteScale;
}

void ColorTrackDivider::set_value(GAnimationTrack* track, long frame, double value)
{
    if (std::isnan(value))
        return;
    if (!IsDividerComponent(m_component, 3))
        return;
    // The clamp works on the stored 0 to 1 scale: 51 becomes 0.2 and 300 becomes 1. The other two
    // components keep their values.
    if (auto* key = DividerKeyAtFrame<GFColorAnimatableParameter>(track, frame))
        DividerColourComponent(key->value, m_component) =
            float(std::clamp(value * kColourByteFraction, 0.0, 1.0));
}

// ---- VectorTrackDivider
// --------------------------------------------------------------------------

VectorTrackDivider* VectorTrackDivider::getX()
{
    return new VectorTrackDivider(X);
}

VectorTrackDivider* VectorTrackDivider::getY()
{
    return new VectorTrackDivider(Y);
}

VectorTrackDivider* VectorTrackDivider::getZ()
{
    return new VectorTrackDivider(Z);
}

double VectorTrackDivider::get_value(GAnimationTrack* track, long frame)
{
    GVector3DAnimatableParameter key(frame);
    if (!IsDividerComponent(m_component, 3) ||
        !DividerValueAtFrame(DividerTypedTrack<GVector3DAnimatableParameter>(track), frame, key))
        return kMissingValue;
    return AxisValue(key.value, m_component) / GSUSInfo::GetViewScale();
}

// Has no limits, unlike the other dividers, so any number but NaN reaches the key. With view scale
// 10, a typed 6 is stored as 60 and shows as 6 again; the other two axes are untouched.
void VectorTrackDivider::set_value(GAnimationTrack* track, long frame, double value)
{
    if (std::isnan(value))
        return;
    if (!IsDividerComponent(m_component, 3))
        return;
    if (auto* key = DividerKeyAtFrame<GVector3DAnimatableParameter>(track, frame))
        AxisValue(key->value, m_component) = value * GSUSInfo::GetViewScale();
}

// ---- RangedVectorTrackDivider
// --------------------------------------------------------------------

RangedVectorTrackDivider::RangedVectorTrackDivider(int component, double minimum, double maximum)
    : m_component(component), m_minimum(minimum), m_maximum(maximum)
{
}

RangedVectorTrackDivider* RangedVectorTrackDivider::getX(double minimum, double maximum)
{
    return new RangedVectorTrackDivider(VectorTrackDivider::X, minimum, maximum);
}

RangedVectorTrackDivider* RangedVectorTrackDivider::getY(double minimum, double maximum)
{
    return new RangedVectorTrackDivider(VectorTrackDivider::Y, minimum, maximum);
}

RangedVectorTrackDivider* RangedVectorTrackDivider::getZ(double minimum, double maximum)
{
    return new RangedVectorTrackDivider(VectorTrackDivider::Z, minimum, maximum);
}

// Leaves out the view scale that VectorTrackDivider applies, so the stored number is the one shown
// and the limits of set_value are in stored units.
double RangedVectorTrackDivider::get_value(GAnimationTrack* track, long frame)
{
    GVector3DAnimatableParameter key(frame);
    if (!IsDividerComponent(m_component, 3) ||
        !DividerValueAtFrame(DividerTypedTrack<GVector3DAnimatableParameter>(track), frame, key))
        return kMissingValue;
    return AxisValue(key.value, m_component);
}

void RangedVectorTrackDivider::set_value(GAnimationTrack* track, long frame, double value)
{
    if (std::isnan(value))
        return;
    if (!IsDividerComponent(m_component, 3))
        return;
    if (auto* key = DividerKeyAtFrame<GVector3DAnimatableParameter>(track, frame))
        AxisValue(key->value, m_component) = std::clamp(value, m_minimum, m_maximum);
}

// The name parts are joined with nothing between them, so any space must come from the strings;
// two zero ids leave the name empty. The item deletes the divider, so it must come from `new` and
// belong to no other item.
void AppendCurve(TrackServiceCollection& tracks, GAnimationTrack& track, TrackDivider* divider,
                 unsigned nameId, unsigned nameId2, const RGB_Color& colour)
{
    GString name;
    for (unsigned id : {nameId, nameId2})
        if (id)
            name += GString(g_hAppModule, id);
    tracks.append(new TrackServiceItem(&track, divider, name, colour));
}

void AppendVectorCurves(TrackServiceCollection& tracks, GAnimationTrack& track, unsigned prefixId)
{
    const struct
    {
        int axis;
        unsigned nameId;
        RGB_Color colour;
    } axes[] = {{VectorTrackDivider::X, IDS_CURVE_X, GCurveEditor::getRColor()},
                {VectorTrackDivider::Y, IDS_CURVE_Y, GCurveEditor::getGColor()},
                {VectorTrackDivider::Z, IDS_CURVE_Z, GCurveEditor::getBColor()}};
    for (const auto& a : axes)
    {
        // Without a prefix the axis name moves into first place and the second id is 0; with one,
        // the prefix comes first and the axis name follows.
        const unsigned first = prefixId ? prefixId : a.nameId;
        // Each axis gets its own divider because each item deletes the one it holds.
        AppendCurve(tracks, track, new VectorTrackDivider(a.axis), first, prefixId ? a.nameId : 0,
                    a.colour);
    }
}
