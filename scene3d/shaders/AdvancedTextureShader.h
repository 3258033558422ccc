// Advanced texture shaders: the picture shaders that scenes hold and
// project files store. Over the texture shader they add soft borders (the
// picture's far margin cross-faded over its near one, so that tiles meet
// without a seam), jittered super-sampling over the pixel's footprint, and
// filters rebuilt whenever a view port starts a software rendering. The
// masked shader treats black texels as holes; the picture-opacity shader
// leaves the colour alone and scales the opacity by the picture's
// brightness.
//
// Records of the older names "TextureShader", "CubeFacesTextureShader" and
// "MaskedTextureShader" read into these classes.
//
// The picture shaders projects store. `AdvancedTextureShader` adds soft borders (the picture's part
// beyond 1/(1 + b) is faded in by smoothstep over its first b, so tiles meet without a seam),
// jittered super-sampling and a linear mapping (the mapping's scales less the borders, its angle)
// that carries pixel steps into picture units.
//
// Super-sampling looks up 4·n + 1 places (n from the footprint, at most `max_samples`), reseeding
// the thread's generator with one seed per sample, so every sample and thread draws the same
// jitter; the sample's texel-to-pixel ratio travels down with each look-up
// (`get_texture_color_at_ratio`, virtual, the soft-border form over the texture shader's), never
// through the shader. `AdvancedMaskedTextureShader` treats black texels as holes (opacity from the
// weight on the others, set, not multiplied) and `PictureOpacityShader` (type 0x5000, translucent)
// scales the opacity by the picture's brightness; each builds its own pyramid variant for filtering
// method 1.
//
// Their filters are rebuilt when a software rendering of a view port that is no preview starts:
// each shader registers a rendering hook for `ViewPortSettings::Reason_DrawObjects`, which
// `WVP_ForkRendering` raises on the rendering's thread before its strips start (a posted call-back
// would come too late); every destructor in the family leaves the hook first. Records of
// "MaskedTextureShader" read into the masked shader.
#pragma once

#include "math/Vector2D.h"
#include "scene3d/shaders/TextureShader.h"

class AdvancedTextureShader : public TextureShader
{
public:
    /// The picture of the file, placed by a new advanced mapping.
    explicit AdvancedTextureShader(const char* file);
    AdvancedTextureShader(const char* file, MappingParameters* mapping);
    AdvancedTextureShader(const PixelMapLocation& location, MappingParameters* mapping);
    AdvancedTextureShader(const char* file, float x_scale, float y_scale, float angle,
                          float x_shift, float y_shift);
    /// No picture (built by name, then read).
    AdvancedTextureShader();
    ~AdvancedTextureShader() override;

    /// Without super-sampling (or with a filtering method other than 0) one
    /// soft-border look-up; else the mean of 4·n + 1 jittered look-ups over
    /// the pixel's footprint. With alpha in use the opacity is multiplied by
    /// the mean of 1 − alpha. False when super-sampling has no picture.
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    /// The soft-border look-up along v over that along u.
    GFColor get_texture_color(SurfaceLocalParameters& s, GRenderer& renderer, float u, float v,
                              float& alpha) override;
    /// The same with the sample's texel-to-pixel ratio handed down to each
    /// look-up of the picture.
    GFColor get_texture_color_at_ratio(SurfaceLocalParameters& s, GRenderer& renderer, float u,
                                       float v, float& alpha, float texel_to_pixel) override;
    /// The soft-border look-up along u alone.
    GFColor get_soft_x_color(SurfaceLocalParameters& s, GRenderer& renderer, float u, float v,
                             float& alpha);
    /// With filtering method 1 or super-sampling: the texture shader's
    /// filters, the pyramid told the linear mapping; else no filters.
    void update_filter() override;
    /// The mapping's own parameters, the linear mapping (scales reduced by
    /// the soft borders, the angle) and the box-filter block of the
    /// super-sampling rate.
    virtual void update_internal_parameters();

    float get_x_soft_border() const { return m_x_soft_border; }
    void set_x_soft_border(float b) { m_x_soft_border = b; }
    float get_y_soft_border() const { return m_y_soft_border; }
    void set_y_soft_border(float b) { m_y_soft_border = b; }
    double get_supersampling() const { return m_supersampling; }
    void set_supersampling(double s) { m_supersampling = s; }
    double get_max_samples() const { return m_max_samples; }
    void set_max_samples(double n);

    /// Version 3: the texture shader, the two soft borders, the
    /// super-sampling rate and the largest sample count. Versions 0 to 3
    /// read, and records of the texture shader's names.
    void write(opstream& os) override;
    void read(ipstream& is) override;
    /// A copy of the object's own class.
    GStreamable* clone(bool deep = true) const override;

    /// Under this many look-ups' worth of footprint the sample count stays.
    static constexpr int DefaultMaxSamples = 16;

    G_DECLARE_META()

protected:
    /// Changes of (s, t) carried into picture units.
    virtual Vector2D linear_mapping(const Vector2D& d) const;
    /// The soft-border look-up along u at a texel-to-pixel ratio.
    GFColor soft_x_color(SurfaceLocalParameters& s, GRenderer& renderer, float u, float v,
                         float& alpha, float texel_to_pixel);
    /// Alpha is in use: use_alpha and a four-channel picture.
    bool alpha_in_use() const;
    /// The change of (s, t) per pixel step along x and y at the sample, in
    /// picture units; false when the picture is empty.
    bool footprint(SurfaceLocalParameters& s, GRenderer& renderer, Vector2D& along_x,
                   Vector2D& along_y, int& width, int& height);
    /// The texel-to-pixel ratio of a sample whose pixel covers `area` in
    /// picture units, at the rate S.
    static float TexelToPixel(double area, int width, int height, double S);
    /// The largest sample count, at least 1 and never beyond a bound that a
    /// damaged record could pass.
    double sample_limit() const;
    /// Stops the filter rebuild at the start of renderings; every derived
    /// destructor calls it first, so that no rebuild reaches a shader half
    /// gone.
    void leave_renderings();
    /// A record of the texture shader alone: the advanced fields take their
    /// defaults.
    void read_texture_record(ipstream& is);

private:
    void init();
    void compute_linear_mapping();
    static void RenderingStarts(GCallBackReason reason, void* info, void* data);

    float m_x_soft_border = 0.0f;
    float m_y_soft_border = 0.0f;
    double m_supersampling = 0.0;
    int32_t m_max_samples = DefaultMaxSamples;
    double m_L11 = 0.0, m_L12 = 0.0, m_L21 = 0.0, m_L22 = 0.0;
};

/// Black texels are holes: opacity from the share of the look-up's weight
/// on other texels, colour from those alone.
class AdvancedMaskedTextureShader : public AdvancedTextureShader
{
public:
    explicit AdvancedMaskedTextureShader(const char* file);
    AdvancedMaskedTextureShader(const char* file, float x_scale, float y_scale, float angle,
                                float x_shift, float y_shift);
    AdvancedMaskedTextureShader(const PixelMapLocation& location, MappingParameters* mapping);
    AdvancedMaskedTextureShader();
    ~AdvancedMaskedTextureShader() override;

    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    /// A masked pyramid with filtering method 1 and a positive scale; no
    /// pyramid otherwise.
    void update_filter() override;
    bool isTranslucent() override { return true; }
    /// Version 0 and the advanced record; records named
    /// "MaskedTextureShader" hold the texture shader's alone.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()
};

/// The sample's opacity scaled by the picture's brightness (its largest
/// channel); the colour stays. Type 0x5000, translucent.
class PictureOpacityShader : public AdvancedTextureShader
{
public:
    PictureOpacityShader(const PixelMapLocation& location, MappingParameters* mapping);
    explicit PictureOpacityShader(const char* file);
    PictureOpacityShader(const char* file, float x_scale, float y_scale, float angle, float x_shift,
                         float y_shift);
    /// No picture: leaves samples alone.
    PictureOpacityShader();
    ~PictureOpacityShader() override;

    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    /// An opacity pyramid with filtering method 1 and a positive scale; no
    /// pyramid otherwise.
    void update_filter() override;
    bool isTranslucent() override { return true; }
    /// Version 1 and the advanced record; version 0 held the texture
    /// shader's record.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    static constexpr unsigned short OpacityShader = 0x5000;

    G_DECLARE_META()

private:
    void init();
};
