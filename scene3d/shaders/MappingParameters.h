// Mapping parameters: where a picture lies on a surface. A sample's texture
// coordinates (or, with box projection, its position) are turned by tiling
// scales, a rotation and a shift into picture coordinates (u, v), which are
// wrapped, or folded for mirrored tiling, into the unit square. Shifts,
// scales and angle are animatable; changes made through the setters are
// announced on a class-wide call-back list.
//
// AdvancedMappingParameters is the class stored today; records of the older
// names "MappingParameters" and "CubeFacesMappingParameters" are read into
// it (the latter with box projection on), and the two older classes write
// their records under those names.
#pragma once

#include "animation/GAnimatableObject.h"
#include "animation/GDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/CallBack.h"
#include "base/GObject.h"

#include <atomic>

class SurfaceLocalParameters;
class Vector3D;

class MappingParameters : public GStreamable, public GAnimatableObject
{
public:
    /// Default placement: the sample's own coordinates; scales 1, the
    /// matrix 0 until the first update_internal_parameters.
    MappingParameters();
    MappingParameters(float x_scale, float y_scale, float angle, float x_shift, float y_shift);
    MappingParameters(const MappingParameters&) = delete;
    MappingParameters& operator=(const MappingParameters&) = delete;
    ~MappingParameters() override;

    /// The picture coordinates of a sample, in the unit square (a mirrored
    /// default placement leaves coordinates of 1 or less as they are).
    virtual void get_parametric_coordinates(const SurfaceLocalParameters& s, float& u,
                                            float& v) const;
    /// Folds coordinates a shader moved back with this mapping's mirrors.
    void adjust_parameters(float& u, float& v) const;

    virtual float get_x_scale() const;
    virtual float get_y_scale() const;
    /// A new value recomputes the matrix and calls the observers.
    virtual void set_x_scale(float x);
    virtual void set_y_scale(float y);
    /// The matrix from scales and angle.
    virtual void update_internal_parameters();

    float get_x_shift() const { return m_default ? 0.0f : m_x_shift; }
    float get_y_shift() const { return m_default ? 0.0f : m_y_shift; }
    float get_angle() const { return m_default ? 0.0f : m_angle; }
    float get_angle_in_degrees() const;
    void set_x_shift(float x);
    void set_y_shift(float y);
    void set_angle(float radians);
    void set_angle_in_degrees(float degrees);

    bool default_mapping_used() const { return m_default != 0; }
    /// Stores the flag; nothing is recomputed or announced.
    void set_default_mapping(bool on) { m_default = on ? 1 : 0; }
    bool mirror_x() const { return m_mirror_x == 1; }
    bool mirror_y() const { return m_mirror_y == 1; }
    bool use_mirroring() const { return mirror_x() || mirror_y(); }
    void set_mirror_x(bool on);
    void set_mirror_y(bool on);

    GDoubleAnimationTrack& x_scale_track() { return m_x_scale_track; }
    GDoubleAnimationTrack& y_scale_track() { return m_y_scale_track; }
    GDoubleAnimationTrack& x_shift_track() { return m_x_shift_track; }
    GDoubleAnimationTrack& y_shift_track() { return m_y_shift_track; }
    GDoubleAnimationTrack& angle_track() { return m_angle_track; }

    /// The matrix last computed or read: (a11 a12; a21 a22).
    float a11() const { return m_a11; }
    float a12() const { return m_a12; }
    float a21() const { return m_a21; }
    float a22() const { return m_a22; }

    /// Version 6: default placement, the two mirrors, without default
    /// placement the matrix, shifts, scales and angle, then the five tracks.
    void write(opstream& os) override;
    void read(ipstream& is) override;
    /// The body after the version byte, of every version (a version above 6
    /// reads as 6); old shader records keep a mapping's body inline.
    void read_data(ipstream& is, uint8_t version);

    /// The record of a plain mapping carries its old class name.
    const GMetaClass* getMetaClass() const override;

    G_DECLARE_CLASS_CALLBACKS()
    /// The reason of every change announcement.
    static constexpr int Changed = 0;

    G_DECLARE_RTTI()

protected:
    /// Stores the scale fields as they are, without the setters' rules.
    void store_scales(float x, float y)
    {
        m_x_scale = x;
        m_y_scale = y;
    }
    float stored_x_scale() const { return m_x_scale; }
    float stored_y_scale() const { return m_y_scale; }

private:
    typedef OwnerBoundTrack<GDoubleAnimationTrack, MappingParameters> Track;

    int m_mirror_x = 0;
    int m_mirror_y = 0;
    uint8_t m_default;
    float m_x_shift;
    float m_y_shift;
    float m_x_scale;
    float m_y_scale;
    float m_angle;
    float m_a11 = 0.0f, m_a21 = 0.0f, m_a12 = 0.0f, m_a22 = 0.0f;
    Track m_x_shift_track, m_y_shift_track, m_x_scale_track, m_y_scale_track, m_angle_track;
};

/// Adds box projection: the sample's position, divided by the size of the
/// object's box, on the face the normal points to most.
class AdvancedMappingParameters : public MappingParameters
{
public:
    AdvancedMappingParameters();
    AdvancedMappingParameters(float x_scale, float y_scale, float angle, float x_shift,
                              float y_shift);
    ~AdvancedMappingParameters() override;

    void get_parametric_coordinates(const SurfaceLocalParameters& s, float& u,
                                    float& v) const override;
    virtual Vector3D get_box_size() const;
    /// Edges of length 0 (or not finite) project their axis to 0.
    virtual void set_box_size(const Vector3D& size);
    bool cubic_mapping_enabled() const { return m_cubic == 1; }
    void enable_cubic_mapping(bool on) { m_cubic = on ? 1 : 0; }

    /// Version 1, the base record, the box projection switch (16 bits).
    /// Records of the old names hold the base record alone.
    void write(opstream& os) override;
    void read(ipstream& is) override;
    const GMetaClass* getMetaClass() const override;

    G_DECLARE_RTTI()
    static const ::GMetaClass gMetaClass_;

protected:
    /// The sample's texture coordinates, or its box projection.
    virtual void get_texture_parameters(const SurfaceLocalParameters& s, float& u, float& v) const;
    void get_cubic_parameters(const SurfaceLocalParameters& s, float& u, float& v) const;

private:
    // Set by every drawing thread's preparation while others read it.
    std::atomic<float> m_box[3] = {1.0f, 1.0f, 1.0f};
    int m_cubic = 0;
};

/// The older box projection on raw positions, its scales counted per 300
/// units; kept for old projects.
class CubeFacesMappingParameters : public MappingParameters
{
public:
    /// Default placement, both scales 1 (stored as 1/300).
    CubeFacesMappingParameters();
    /// The scales are stored as given.
    CubeFacesMappingParameters(float x_scale, float y_scale, float angle, float x_shift,
                               float y_shift);
    ~CubeFacesMappingParameters() override;

    void get_parametric_coordinates(const SurfaceLocalParameters& s, float& u,
                                    float& v) const override;
    float get_x_scale() const override;
    float get_y_scale() const override;
    /// Stores x/300 and recomputes the matrix; no test, no announcement.
    void set_x_scale(float x) override;
    void set_y_scale(float y) override;
    const GMetaClass* getMetaClass() const override;

    G_DECLARE_RTTI()

    /// Raw position units per picture.
    static constexpr float Units = 300.0f;
};
