// Where contents may appear inside an area: bands of heights and slope
// angles and a sector of slope directions (PlacingConditions), and the old
// stored form of the conditions (MappingConditions), which only reads.
//
// Angles are in degrees, heights in system lengths; points and normals are
// in the mesh's own coordinates, normals of unit length.
//
// `PlacingConditions` (version 1; `MappingConditions` reads the old form) answer `valid` and two
// weights from bands of heights and slope angles and a sector of slope directions; rendering
// threads only read them, their transition fractions start at 0 and are set by the mesh shader.
#pragma once

#include "animation/GAnimatableObject.h"
#include "animation/GDoubleAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GObject.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"

#include <cstdint>

class PlacingConditions : public GStreamable, public GAnimatableObject
{
public:
    /// Switched off (m_Ignore 1), every height 0 to 1, slope 0 to 90,
    /// every direction.
    PlacingConditions();
    PlacingConditions(int ignore, float minH, float maxH, float minSlope, float maxSlope,
                      float exposure, float azimuth, float azimuthRange);
    /// The switch and the seven values; not the keys, not the transitions.
    PlacingConditions(const PlacingConditions& other);
    PlacingConditions& operator=(const PlacingConditions& other);
    ~PlacingConditions() override;

    /// 1 where a contents may be: inside the height and slope bands, and
    /// on a slope facing the sector or flatter than the exposure threshold.
    virtual int valid(const Vector3D& point, const Vector3D& normal) const;
    /// Recomputes the cosines and the azimuth direction, and forgets the
    /// terrain's height range.
    virtual void set_auxiliary();
    /// The soft edges of the bands (0 ... 1); the hard limits are not
    /// tested here (see valid).
    virtual float get_weight(const Vector3D& point, const Vector3D& normal) const;
    /// The competition weight: 2e-12 switched off, else valid times the
    /// height and slope densities, which peak in the middle of their bands.
    virtual float get_weight(float s, float t, const Vector3D& point, const Vector3D& normal) const;

    /// The heights of the surface in use; set after the last set_auxiliary.
    void set_heights_range(double lowest, double highest);
    /// Takes the other's values and keys; the other keeps empty tracks.
    void take(PlacingConditions& other);

    /// Version 1: the switch, the seven values, the seven tracks.
    void write(opstream& os) override;
    /// Versions 0 and 1; a damaged record leaves the conditions as they were.
    void read(ipstream& is) override;

    GAnimationTrack& min_h_track() { return m_MinHTrack; }
    GAnimationTrack& max_h_track() { return m_MaxHTrack; }
    GAnimationTrack& min_slope_track() { return m_MinSlopeTrack; }
    GAnimationTrack& max_slope_track() { return m_MaxSlopeTrack; }
    GAnimationTrack& exposure_track() { return m_ExposureTrack; }
    GAnimationTrack& azimuth_track() { return m_AzimuthTrack; }
    GAnimationTrack& azimuth_range_track() { return m_AzimuthRangeTrack; }

    /// 0.001 in single precision: the least widening of a band's density.
    static const double DensityMargin;
    /// Rises from 0 just below lo to 1 / (hi - lo) in the middle of the band
    /// and falls to 0 just above hi; 0 unless lo < hi.
    static double band_density(double lo, double hi, double x, double margin);

    G_DECLARE_META()

    // The values, public to the pages and the mesh shader. Any m_Ignore
    // but 0 switches the conditions off.
    int32_t m_Ignore = 1;
    double m_Azimuth = 0;
    double m_AzimuthRange = 360;
    double m_MaxSlopeAngle = 90;
    double m_MinSlopeAngle = 0;
    double m_ExposureThresholdAngle = 0;
    double m_MaxH = 1.0;
    double m_MinH = 0;
    // Soft edges, set by the owner before shading: fractions of the height
    // and slope bands, and of half the sector.
    double m_HeightTransition = 0;
    double m_SlopeTransition = 0;
    double m_AzimuthTransition = 0;
    // Derived by set_auxiliary.
    double m_CosMinSlope = 1;
    double m_CosMaxSlope = 0;
    double m_CosExposure = 1;
    double m_HighestTerrainHeight;
    double m_LowestTerrainHeight;
    Vector2D m_AzimuthDirection;

private:
    typedef OwnerBoundTrack<GSUSDoubleAnimationTrack, PlacingConditions> LengthTrack;
    typedef OwnerBoundTrack<GDoubleAnimationTrack, PlacingConditions> AngleTrack;
    /// The angle of the horizontal part of the normal from the azimuth
    /// direction, in radians.
    double azimuth_angle(const Vector3D& normal) const;
    /// The tracks in the order of the record.
    GAnimationTrack* tracks_in_order(int i);

    LengthTrack m_MinHTrack;
    LengthTrack m_MaxHTrack;
    AngleTrack m_MinSlopeTrack;
    AngleTrack m_MaxSlopeTrack;
    AngleTrack m_ExposureTrack;
    AngleTrack m_AzimuthTrack;
    AngleTrack m_AzimuthRangeTrack;
};

/// The old stored form of placing conditions: reads into the new one.
class MappingConditions : public GAnimatableObject
{
public:
    MappingConditions() = default;
    MappingConditions(const MappingConditions&) = default;
    ~MappingConditions() override;

    /// Versions up to 3 into the conditions (the caller calls
    /// set_auxiliary); a damaged record leaves them as they were.
    void load(ipstream& is, PlacingConditions& conditions);
    /// Nothing: the old form is never written.
    void save(opstream&) {}

    unsigned char m_ignore = 1;
    float m_minH = 0;
    float m_maxH = 1.0f;
    float m_cosMinSlope = 1.0f;
    float m_cosMaxSlope = 0;
    float m_exposure = 0;
    float m_azimuth = 0;
    float m_azimuthRange = 360;
};
