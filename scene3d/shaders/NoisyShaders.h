// Noisy shaders: noise brought onto surfaces. The texture shaders colour a
// sample through a colour deviation at its texture coordinates (2-D) or its
// location (3-D), the opacity shaders set its opacity from the deviation of
// black, the bump shaders bend its normal by the noise gradient, and the
// location disturber shakes its texture coordinates or its location before
// the other shaders run. Each owns its noise object; one missing after
// reading is remade with defaults.
//
// The older NoisyTexture of ColorDeviation.h is another class.
//
// `NoisyTexture2D`/`3D` colour a sample through a `NewColorDeviation2D`/`3D` at its texture
// coordinates or location; `NoisyOpacity2D`/`3D` (0x5000) set the opacity from the deviation of
// black (overwritten, not multiplied); `NoisyBumping2D`/`3D` bend the normal by one octave's
// gradient; `LocationDisturber` (0x2002) shakes the texture coordinates, or the location in units
// of the drawn object's box (set by `prepare_to_draw` into atomics, since every drawing thread
// prepares; a unit box before the first drawing, an edge of 0 leaves its axis unscaled). A noise
// object missing from a record is remade with defaults.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"
#include "scene3d/shaders/Shader.h"

#include <atomic>

/// Colour from a colour deviation at the texture coordinates (0x4000).
class NoisyTexture2D : public Shader
{
public:
    /// An empty label gives the class name.
    explicit NoisyTexture2D(const char* label);
    explicit NoisyTexture2D(StreamableInit);
    ~NoisyTexture2D() override;

    /// Makes the default deviation when there is none.
    void prepare_to_draw(G3D_Object* object, GRenderer& renderer) override;
    /// The sample's colour through the deviation. Always true.
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    void doit_row(SurfaceLocalParameters* const* samples, long count, GRenderer& renderer) override;
    /// The colour textures themselves: their noise reads only the sample.
    bool shades_samples_apart() const override;
    bool asks_lights() const override { return false; }
    /// The deviation's colour of the colour (as 8-bit) at the sample's
    /// point: black gradient stops give the colour back.
    virtual GFColor get_color(SurfaceLocalParameters& s, GFColor colour);

    NewColorDeviation2D* get_deviation() const { return m_deviation; }

    /// Byte 1, the shader, the deviation as a pointer.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    /// Takes the label, or the name of the class being made.
    void use_label(const char* label);
    /// Owns the deviation (deleting the one held).
    void replace_deviation(NewColorDeviation2D* deviation);
    /// The deviation this class makes by default.
    virtual NewColorDeviation2D* new_deviation() const;
    /// The shader and the deviation pointer; a missing deviation is remade.
    void read_shader_and_deviation(ipstream& is);
    /// Opacity from the deviation of black: its largest channel.
    void shade_opacity(SurfaceLocalParameters& s);

    NewColorDeviation2D* m_deviation = nullptr;
};

/// Colour from a colour deviation at the location.
class NoisyTexture3D : public NoisyTexture2D
{
public:
    explicit NoisyTexture3D(const char* label);
    explicit NoisyTexture3D(StreamableInit);
    ~NoisyTexture3D() override;

    GFColor get_color(SurfaceLocalParameters& s, GFColor colour) override;
    /// Byte 2, then the 2-D record; version 1 kept the shader and the
    /// deviation without the inner version byte.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    NewColorDeviation2D* new_deviation() const override;
};

/// Opacity from the deviation of black at the texture coordinates (0x5000).
class NoisyOpacity2D : public NoisyTexture2D
{
public:
    explicit NoisyOpacity2D(const char* label);
    explicit NoisyOpacity2D(StreamableInit);
    ~NoisyOpacity2D() override;

    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    bool isTranslucent() override { return true; }
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()
};

/// Opacity from the deviation of black at the location (0x5000).
class NoisyOpacity3D : public NoisyTexture3D
{
public:
    explicit NoisyOpacity3D(const char* label);
    explicit NoisyOpacity3D(StreamableInit);
    ~NoisyOpacity3D() override;

    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    bool isTranslucent() override { return true; }
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()
};

/// The normal bent by one octave's gradient at the texture coordinates
/// (0x6000).
class NoisyBumping2D : public Shader
{
public:
    explicit NoisyBumping2D(const char* label);
    explicit NoisyBumping2D(StreamableInit);
    ~NoisyBumping2D() override;

    void prepare_to_draw(G3D_Object* object, GRenderer& renderer) override;
    /// The normalised normal plus the deviation along the two tangents.
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    /// amplitude · bump value · the noise gradient at the mapped point.
    virtual Vector2D deviation(SurfaceLocalParameters& s);

    double get_bump_value() const { return m_bump_value; }
    void set_bump_value(double b) { m_bump_value = b; }
    GDoubleAnimationTrack& bump_value_track() { return m_bump_value_track; }
    NewNoiseData2D* get_noise_data() const { return m_noise_data; }

    /// Byte 2, the shader, the block as a pointer, the bump value, its
    /// track; version 1 has neither of the last two.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    /// The single-precision 0.0005 the shader always had.
    static constexpr double DefaultBumpValue = double(0.0005f);

    G_DECLARE_META()

protected:
    void use_label(const char* label);
    void replace_noise_data(NewNoiseData2D* data);
    virtual NewNoiseData2D* new_noise_data() const;

    NewNoiseData2D* m_noise_data = nullptr;
    double m_bump_value = DefaultBumpValue;
    OwnerBoundTrack<GDoubleAnimationTrack, NoisyBumping2D> m_bump_value_track;
};

/// The normal bent by the gradient at the location.
class NoisyBumping3D : public NoisyBumping2D
{
public:
    explicit NoisyBumping3D(const char* label);
    explicit NoisyBumping3D(StreamableInit);
    ~NoisyBumping3D() override;

    Vector2D deviation(SurfaceLocalParameters& s) override;
    /// Byte 1, then the 2-D record.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    NewNoiseData2D* new_noise_data() const override;
};

/// Shakes the texture coordinates (shake type 0) or the location, in units
/// of the object's box (type 1), by noise, before the other shaders
/// (0x2002).
class LocationDisturber : public Shader
{
public:
    LocationDisturber();
    ~LocationDisturber() override;

    /// The box of the object about to be drawn sets the scale of the
    /// location's shake.
    void prepare_to_draw(G3D_Object* object, GRenderer& renderer) override;
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;

    /// Starts as a unit box; an edge of length 0 (flat ground) leaves its
    /// axis unscaled.
    virtual Vector3D get_box_size() const;
    virtual void set_box_size(const Vector3D& size);
    int get_shake_type() const { return m_shake_type; }
    /// 1 shakes the location; any other value the texture coordinates.
    void set_shake_type(int t) { m_shake_type = t == LocationShake ? LocationShake : TextureShake; }
    /// The noise's parameter block when it is a 3-D one.
    NewNoiseData3D* get_my_noise() const;
    NoiseFunction3D* get_noise() const { return m_noise; }

    /// Byte 1, the shader, the shake type (16 bits), the noise as a pointer.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    static constexpr int TextureShake = 0;
    static constexpr int LocationShake = 1;
    static constexpr unsigned short DisturberType = SharedPreProcessShader;

    G_DECLARE_META()

private:
    void replace_noise(NoiseFunction3D* noise);
    /// The edge used for an axis: a zero or unusable edge counts as 1.
    double edge(int axis) const;

    NoiseFunction3D* m_noise = nullptr;
    int m_shake_type = TextureShake;
    /// Written by the drawings' preparation, read by their samples.
    std::atomic<float> m_box[3] = {1.0f, 1.0f, 1.0f};
};
