// Parameter blocks of one noise: the kind of sum, octaves, amplitude and
// shift, and per axis a frequency and an origin; animatable and persistent.
//
// Parameter blocks `NewNoiseData`(2D, 3D) with their tracks and noise functions `NoiseFunction`(2D,
// 3D) that own a block (`NoiseFunction.h`); a stream whose block is missing or of a lower class is
// refused.
#pragma once

#include "animation/GAnimatableObject.h"
#include "animation/GDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GObject.h"

#include <cstdint>

class NewNoiseData : public GStreamable, public GAnimatableObject
{
public:
    NewNoiseData();
    /// Values copied; the copy's tracks are new and empty.
    NewNoiseData(const NewNoiseData& o);
    ~NewNoiseData() override;

    /// Version 2: the two words, the two floats, their tracks.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    /// 1 turbulence, other values fractal.
    uint16_t m_noise_type = 1;
    uint16_t m_octaves = 1;
    float m_amplitude = 1.0f;
    float m_shift = 0.0f;

    GAnimationTrack& amplitude_track() { return m_amplitude_track; }
    GAnimationTrack& shift_track() { return m_shift_track; }

    G_DECLARE_META()

private:
    OwnerBoundTrack<GDoubleAnimationTrack, NewNoiseData> m_amplitude_track, m_shift_track;
};

class NewNoiseData2D : public NewNoiseData
{
public:
    NewNoiseData2D();
    NewNoiseData2D(const NewNoiseData2D& o);
    ~NewNoiseData2D() override;

    /// Version 2, the base record, four floats, their four tracks.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    float m_x_frequency = 1.0f;
    float m_y_frequency = 1.0f;
    float m_x_origin = 0.0f;
    float m_y_origin = 0.0f;

    GAnimationTrack& x_frequency_track() { return m_x_frequency_track; }
    GAnimationTrack& y_frequency_track() { return m_y_frequency_track; }
    GAnimationTrack& x_origin_track() { return m_x_origin_track; }
    GAnimationTrack& y_origin_track() { return m_y_origin_track; }

    G_DECLARE_META()

private:
    OwnerBoundTrack<GDoubleAnimationTrack, NewNoiseData2D> m_x_frequency_track, m_y_frequency_track,
        m_x_origin_track, m_y_origin_track;
};

class NewNoiseData3D : public NewNoiseData2D
{
public:
    NewNoiseData3D();
    NewNoiseData3D(const NewNoiseData3D& o);
    ~NewNoiseData3D() override;

    /// Version 2, the 2-D record, two floats, their two tracks.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    float m_z_frequency = 1.0f;
    float m_z_origin = 0.0f;

    GAnimationTrack& z_frequency_track() { return m_z_frequency_track; }
    GAnimationTrack& z_origin_track() { return m_z_origin_track; }

    G_DECLARE_META()

private:
    OwnerBoundTrack<GDoubleAnimationTrack, NewNoiseData3D> m_z_frequency_track, m_z_origin_track;
};
