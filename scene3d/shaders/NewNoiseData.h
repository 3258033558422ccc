// Parameter blocks of one noise: the kind of sum, octaves, amplitude and
// shift, and per axis a frequency and an origin. What the scene library
// needs of them; tracks, records and evaluation join these classes later.
#pragma once

#include <cstdint>

class NewNoiseData
{
public:
    NewNoiseData() = default;
    virtual ~NewNoiseData();

    /// 1 turbulence, other values fractal.
    uint16_t m_noise_type = 1;
    uint16_t m_octaves = 1;
    float m_amplitude = 1.0f;
    float m_shift = 0.0f;
};

class NewNoiseData2D : public NewNoiseData
{
public:
    NewNoiseData2D() = default;
    ~NewNoiseData2D() override;

    float m_x_frequency = 1.0f;
    float m_y_frequency = 1.0f;
    float m_x_origin = 0.0f;
    float m_y_origin = 0.0f;
};
