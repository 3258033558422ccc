// Track dividers: one animation track seen as one scalar channel of the
// curve editor. A divider reads the channel at a frame (get_value) and
// writes an edited number into the key at that frame (set_value):
//
//   divider                  shows                         stores v as
//   DoubleTrackDivider       raw x scale + offset          (clamp(v) - offset) / scale
//   IntTrackDivider          raw                           clamp(trunc(v))
//   SUSDoubleTrackDivider    (raw x scale + offset) / view (clamp(v x view) - offset) / scale
//   AzimuthTrackDivider      raw - 90, wrapped to 0..360   clamp(v, 0, 360) + 90
//   ColorTrackDivider        component x 255               clamp(v / 255, 0, 1)
//   VectorTrackDivider       component / view scale        v x view scale
//   RangedVectorTrackDivider component                     clamp(v)
//
// "view" is the scene-unit factor of GSUSInfo::GetViewScale. A missing
// track, a track of another type, or a component number out of range reads
// as the missing value (kMissingValue, kMissingInt for the integer divider)
// and writes nothing. Every item of the curve editor owns its divider: the
// makers return a new divider on every call. The channels of a scene
// object's rotation and scale: MatrixTrackDivider.h.
#pragma once

#include "app/animation/TrackService.h"

/// A GDoubleAnimationTrack shown as value x scale + offset; an edited
/// number is clamped to [minimum, maximum] first.
class DoubleTrackDivider : public TrackDivider
{
public:
    explicit DoubleTrackDivider(double minimum = 0.0, double maximum = 1.0, double scale = 1.0,
                                double offset = 0.0);
    double get_value(GAnimationTrack* track, long frame) override;
    void set_value(GAnimationTrack* track, long frame, double value) override;

private:
    double m_scale, m_offset, m_minimum, m_maximum;
};

/// A GDoubleAnimationTrack of whole numbers.
class IntTrackDivider : public TrackDivider
{
public:
    /// The missing value of whole numbers.
    static constexpr double kMissingInt = 2147483647.0;

    explicit IntTrackDivider(int minimum = 0, int maximum = 100);
    double get_value(GAnimationTrack* track, long frame) override;
    void set_value(GAnimationTrack* track, long frame, double value) override;

private:
    int m_minimum, m_maximum;
};

/// A GSUSDoubleAnimationTrack (a length) shown in the user's units.
class SUSDoubleTrackDivider : public TrackDivider
{
public:
    explicit SUSDoubleTrackDivider(double minimum = 0.0, double maximum = 1.0, double scale = 1.0,
                                   double offset = 0.0);
    double get_value(GAnimationTrack* track, long frame) override;
    void set_value(GAnimationTrack* track, long frame, double value) override;

private:
    double m_scale, m_offset, m_minimum, m_maximum;
};

/// A direction in degrees stored a quarter turn ahead of the one shown.
class AzimuthTrackDivider : public TrackDivider
{
public:
    double get_value(GAnimationTrack* track, long frame) override;
    void set_value(GAnimationTrack* track, long frame, double value) override;
};

/// One component of a GFColorAnimationTrack, shown as 0..255.
class ColorTrackDivider : public TrackDivider
{
public:
    enum Component
    {
        Red = 0,
        Green = 1,
        Blue = 2,
    };
    explicit ColorTrackDivider(int component = Red) : m_component(component) {}
    static ColorTrackDivider* getRed();
    static ColorTrackDivider* getGreen();
    static ColorTrackDivider* getBlue();

    double get_value(GAnimationTrack* track, long frame) override;
    void set_value(GAnimationTrack* track, long frame, double value) override;

private:
    int m_component;
};

/// One component of a GVector3DAnimationTrack of lengths.
class VectorTrackDivider : public TrackDivider
{
public:
    enum Component
    {
        X = 0,
        Y = 1,
        Z = 2,
    };
    explicit VectorTrackDivider(int component = X) : m_component(component) {}
    static VectorTrackDivider* getX();
    static VectorTrackDivider* getY();
    static VectorTrackDivider* getZ();

    double get_value(GAnimationTrack* track, long frame) override;
    void set_value(GAnimationTrack* track, long frame, double value) override;

private:
    int m_component;
};

/// One component of a GVector3DAnimationTrack, as it is, within a range.
class RangedVectorTrackDivider : public TrackDivider
{
public:
    explicit RangedVectorTrackDivider(int component = VectorTrackDivider::X,
                                      double minimum = -kMissingValue,
                                      double maximum = kMissingValue);
    static RangedVectorTrackDivider* getX(double minimum, double maximum);
    static RangedVectorTrackDivider* getY(double minimum, double maximum);
    static RangedVectorTrackDivider* getZ(double minimum, double maximum);

    double get_value(GAnimationTrack* track, long frame) override;
    void set_value(GAnimationTrack* track, long frame, double value) override;

private:
    int m_component;
    double m_minimum, m_maximum;
};

/// An item of the curve editor on `track`, owning `divider`, named by the
/// application's string `nameId` followed by `nameId2` (0: none).
void AppendCurve(TrackServiceCollection& tracks, GAnimationTrack& track, TrackDivider* divider,
                 unsigned nameId, unsigned nameId2, const RGB_Color& colour);
/// X, Y and Z of a vector track of lengths, in the curve editor's red,
/// green and blue, each named by the string `prefixId` (0: none) and its
/// axis.
void AppendVectorCurves(TrackServiceCollection& tracks, GAnimationTrack& track, unsigned prefixId);
