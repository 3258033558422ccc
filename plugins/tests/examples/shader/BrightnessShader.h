// The living example of a shader with one parameter: it scales the colour
// of every sample by its brightness, which a track animates. A shader is a
// class on Shader: its type word says where it runs (a mapping shader,
// after the material), doit changes one sample, and its record is a version
// byte, the base's part and its own fields; its node and page are in
// BrightnessNode.h.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "scene3d/shaders/Shader.h"

class ExampleBrightnessShader : public Shader
{
public:
    /// The brightness a new shader has, and the largest the page offers.
    static constexpr float kNeutral = 1.0f;
    static constexpr float kBrightest = 2.0f;

    explicit ExampleBrightnessShader(float brightness = kNeutral);
    ~ExampleBrightnessShader() override;

    /// Each colour channel times the brightness, kept within [0, 1].
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    bool shades_samples_apart() const override { return true; }
    bool asks_lights() const override { return false; }
    /// Version 1: the base part, the brightness, its track.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    float get_brightness() const { return m_brightness; }
    /// Kept within [0, kBrightest].
    void set_brightness(float brightness);
    GAnimationTrack& brightness_track() { return m_brightness_track; }

    G_DECLARE_META()

private:
    float m_brightness;
    OwnerBoundTrack<GDoubleAnimationTrack, ExampleBrightnessShader> m_brightness_track;
};
