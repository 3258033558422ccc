// The picture-profile shader: a displacement shader (0x3000) that reads a
// grey picture as a height profile. Mid-grey is height 0 and the relief
// spans ±amplitude/2; the sample moves along its normal (or along the
// normal of its two tangents, as the renderer's UseNormal marker says) and
// its normal tilts with the profile's slope. Borders may fade the relief
// out. It runs only when the renderer asks the material to move a sample.
//
// A displacement shader (0x3000) on the advanced texture shader, always with the box-filtered
// method: mid-grey is height 0, the relief spans ±amplitude/2, faded by smoothstep towards the
// borders whose bits are set. The sample moves along its own normal when the renderer carries the
// `UseNormal` marker (a local storage item, per renderer), else along its tangents' normal; forward
// differences of the height tilt the normal. s and t come back as they were; the colour is the last
// look-up's.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "scene3d/shaders/AdvancedTextureShader.h"

#include <cstdint>
#include <memory>

class PictureProfileShader : public AdvancedTextureShader
{
public:
    /// Border-fade bits: towards s = 0, s = 1, t = 0, t = 1.
    enum Fade : uint8_t
    {
        FadeS0 = 1,
        FadeS1 = 2,
        FadeT0 = 4,
        FadeT1 = 8,
    };

    /// No picture (built by name, then read).
    PictureProfileShader();
    PictureProfileShader(const char* file, float x_scale, float y_scale, float angle, float x_shift,
                         float y_shift, float x_soft_border, float y_soft_border, float amplitude,
                         float normal_amplitude, uint8_t border_fades, float delta_s0,
                         float delta_s1, float delta_t0, float delta_t1);
    ~PictureProfileShader() override;

    /// Moves the sample by the height at its (s, t) and tilts its normal by
    /// the slopes; s and t come back as they were, the colour stays as the
    /// last look-up left it. Always true.
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    /// The relief's height at (s, t), faded towards the borders chosen;
    /// leaves s and t in the sample and the picture's colour in its colour.
    virtual float get_shift_at(float s, float t, SurfaceLocalParameters& sample,
                               GRenderer& renderer);
    /// Keeps the seven profile parameters (replacing a copy not yet
    /// restored).
    virtual void store_parameters_copy();
    /// Puts a kept copy back and forgets it; nothing without one.
    virtual void restore_parameters();

    float get_amplitude() const { return m_amplitude; }
    void set_amplitude(float a) { m_amplitude = a; }
    float get_normal_amplitude() const { return m_normal_amplitude; }
    void set_normal_amplitude(float a) { m_normal_amplitude = a; }
    uint8_t get_border_fades() const { return m_fades; }
    void set_border_fades(uint8_t fades) { m_fades = fades; }
    float get_delta_s0() const { return m_delta_s0; }
    void set_delta_s0(float d) { m_delta_s0 = d; }
    float get_delta_s1() const { return m_delta_s1; }
    void set_delta_s1(float d) { m_delta_s1 = d; }
    float get_delta_t0() const { return m_delta_t0; }
    void set_delta_t0(float d) { m_delta_t0 = d; }
    float get_delta_t1() const { return m_delta_t1; }
    void set_delta_t1(float d) { m_delta_t1 = d; }
    GDoubleAnimationTrack& amplitude_track() { return m_amplitude_track; }
    GDoubleAnimationTrack& normal_amplitude_track() { return m_normal_amplitude_track; }
    GDoubleAnimationTrack& delta_s0_track() { return m_delta_s0_track; }
    GDoubleAnimationTrack& delta_s1_track() { return m_delta_s1_track; }
    GDoubleAnimationTrack& delta_t0_track() { return m_delta_t0_track; }
    GDoubleAnimationTrack& delta_t1_track() { return m_delta_t1_track; }

    /// Marks (true) or unmarks the renderer: its samples move along their
    /// own normal. Each renderer keeps its own mark.
    static void UseNormal(GRenderer& renderer, bool on);
    static bool UseNormal(GRenderer& renderer);

    /// Version 1: the advanced texture shader, amplitude, normal amplitude,
    /// the fades, the four fade widths, the six tracks. Version 0 has no
    /// tracks; after reading the type is 0x3000 and the filtering method 0.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    struct Parameters
    {
        float amplitude, normal_amplitude;
        uint8_t fades;
        float delta_s0, delta_s1, delta_t0, delta_t1;
    };
    typedef OwnerBoundTrack<GDoubleAnimationTrack, PictureProfileShader> Track;

    void init();
    Parameters parameters() const;

    float m_amplitude = 0.1f;
    float m_normal_amplitude = 0.1f;
    uint8_t m_fades = 0;
    std::unique_ptr<Parameters> m_copy;
    Track m_amplitude_track, m_normal_amplitude_track, m_delta_s0_track, m_delta_s1_track,
        m_delta_t0_track, m_delta_t1_track;
    float m_delta_s0 = 0.1f;
    float m_delta_s1 = 0.1f;
    float m_delta_t0 = 0.1f;
    float m_delta_t1 = 0.1f;
};
