// Picture shaders: a mapping-type shader (0x4000) that places an image on
// the surface through its mapping parameters and colours each sample from
// it. The texture shader looks its picture up through a texture pyramid
// (filtering method 1), through a box-filtered copy blended in by the
// sample's texel-to-pixel ratio (method 0, for the super-sampling path), or
// bilinearly (any other method). The filters are built by update_filter,
// never while samples are shaded.
#pragma once

#include "animation/OwnerBoundTrack.h"
#include "animation/PixelMapLocationAnimation.h"
#include "image/PixelMapLocation.h"
#include "scene3d/module/Forward.h"
#include "scene3d/shaders/Shader.h"

/// A mapping-type shader with a mapping and an image of some kind.
class AffineMappingShader : public Shader
{
public:
    /// Owns the mapping (null: a new advanced mapping).
    AffineMappingShader(unsigned short type, MappingParameters* mapping);
    /// A plain mapping of default placement.
    explicit AffineMappingShader(unsigned short type);
    AffineMappingShader(unsigned short type, float x_scale, float y_scale, float angle,
                        float x_shift, float y_shift);
    ~AffineMappingShader() override;

    /// The sample's colour from the image at its mapped coordinates.
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    /// The image's bilinear colour at (u, v), wrapping round; alpha 0.
    virtual GFColor get_texture_color(SurfaceLocalParameters& s, GRenderer& renderer, float u,
                                      float v, float& alpha);
    virtual void get_size(int& width, int& height) = 0;
    virtual RGB_Color get_color(int x, int y) = 0;

    /// Deletes the current mapping and owns this one (null: a new advanced
    /// mapping).
    void set_mapping(MappingParameters* mapping);
    MappingParameters* get_mapping() const { return m_mapping; }

    /// The shader, byte 101, the mapping as a pointer record. Reading also
    /// takes a mapping body stored inline under its own version byte.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_RTTI()

protected:
    /// For readers: an advanced mapping that read fills.
    explicit AffineMappingShader(StreamableInit);

private:
    MappingParameters* m_mapping = nullptr;
};

class TextureShader : public AffineMappingShader
{
public:
    enum FilteringMethod : unsigned
    {
        BoxFiltered = 0,
        Pyramidal = 1,
        Bilinear = 2,
    };
    /// Marks a look-up whose sample has no texel-to-pixel ratio.
    static constexpr float NoTexelRatio = -1.0f;

    TextureShader(const PixelMapLocation& location, MappingParameters* mapping);
    /// The picture of the file, placed by default.
    explicit TextureShader(const char* file);
    TextureShader(const char* file, MappingParameters* mapping);
    TextureShader(const char* file, float x_scale, float y_scale, float angle, float x_shift,
                  float y_shift);
    ~TextureShader() override;

    /// The picture at (u, v), clamped to 0..1, through the filter in use;
    /// with alpha in use (four-channel picture, use_alpha) its alpha, 1
    /// meaning transparent. The box-filtered copy needs a texel-to-pixel
    /// ratio, which this form does not have: it shows the picture alone.
    GFColor get_texture_color(SurfaceLocalParameters& s, GRenderer& renderer, float u, float v,
                              float& alpha) override;
    /// The same look-up for a sample whose texel-to-pixel ratio is known
    /// (above 1 a texel covers more than a pixel; NoTexelRatio: unknown).
    /// The ratio travels with the look-up, so threads never share it.
    virtual GFColor get_texture_color_at_ratio(SurfaceLocalParameters& s, GRenderer& renderer,
                                               float u, float v, float& alpha,
                                               float texel_to_pixel);
    void get_size(int& width, int& height) override;
    RGB_Color get_color(int x, int y) override;
    /// Sets the box size of a box-projecting mapping from the object.
    void prepare_to_draw(G3D_Object* object, GRenderer& renderer) override;
    /// Rebuilds the filter of the filtering method for the current picture.
    virtual void update_filter();

    /// The location's picture (asked of its sequence, under its lock).
    const PixelMap* get_map() const;
    const PixelMapLocation& get_map_location() const { return m_location; }
    /// A new picture drops the box-filtered copy; the pyramid is rebuilt by
    /// the next update_filter.
    void set_map_location(const PixelMapLocation& location);

    unsigned get_filtering_method() const { return m_filtering_method; }
    void set_filtering_method(int method) { m_filtering_method = unsigned(method); }
    float get_pyramidal_scale() const { return m_pyramidal_scale; }
    void set_pyramidal_scale(float scale) { m_pyramidal_scale = scale; }
    bool get_use_alpha() const { return m_use_alpha; }
    void set_use_alpha(bool on) { m_use_alpha = on; }
    bool get_invert_alpha() const { return m_invert_alpha; }
    /// A change drops the pyramid.
    void set_invert_alpha(bool on);
    float get_anti_aliasing() const { return m_anti_aliasing; }
    /// Drops the box-filtered copy.
    void set_new_anti_aliasing(float relative_block);

    void reset_pyramidal_filter();
    /// The picture's track; its interpolator decides whether a sequence loops.
    PixelMapLocationAnimationTrack& map_location_track() { return m_map_location_track; }
    void reset_filtered_picture();
    /// The box-filtered copy: blocks of trunc(width · anti_aliasing + 1)
    /// texels averaged, wrapping round the picture.
    void make_filtered_picture();
    const PixelMap* get_filtered_picture() const { return m_filtered; }
    int get_block_size() const { return m_block_size; }
    PyramidalFilter* get_pyramid() const { return m_pyramid; }

    /// The smaller of the pixel lengths of one picture's worth of the two
    /// tangents (in picture units) at the sample.
    float norm_of_projected_dPdlocal(SurfaceLocalParameters& s, GRenderer& renderer);

    /// Version 9: the mapping shader, the location, the relative block, its
    /// track, the pyramid scale (twice, truncated), the method, the alpha
    /// switch, the pyramid scale, the alpha inversion. Versions 0 to 9 read.
    void write(opstream& os) override;
    void read(ipstream& is) override;
    /// A copy of this class (the stream builds classes by name, and this
    /// one has none of its own).
    GStreamable* clone(bool deep = true) const override;
    /// Records carry the old name "TextureShader", which reads into an
    /// advanced texture shader.
    const GMetaClass* getMetaClass() const override;

    G_DECLARE_RTTI()

protected:
    /// For readers: no picture, an advanced mapping.
    explicit TextureShader(StreamableInit);
    /// Deletes the pyramid and owns this one (a variant the derived shaders
    /// build), which the next update_filter keeps.
    void set_pyramidal_filter(PyramidalFilter* pyramid);
    /// The picture the look-ups read (taken from the location when it
    /// changes or the filters are rebuilt); null without one.
    const PixelMap* picture() const { return m_picture; }
    /// A copy of `source` made through the stream into `copy`.
    static GStreamable* CopyInto(TextureShader* copy, const TextureShader& source);

private:
    typedef OwnerBoundTrack<PixelMapLocationAnimationTrack, TextureShader> LocationTrack;

    void set_defaults();
    /// Takes the location's picture for the look-ups, which then need not
    /// ask the sequence (the location keeps the frame loaded).
    void take_picture() { m_picture = m_location.get_map(); }
    /// The bilinear look-up of a map without wrapping, with its alpha when
    /// asked.
    static GFColor Lookup(const PixelMap& map, float u, float v, float* alpha);

    LocationTrack m_map_location_track;
    unsigned m_filtering_method = Pyramidal;
    PixelMap* m_filtered = nullptr;
    float m_anti_aliasing = 0.0f;
    int m_block_size = 1;
    float m_blend_range = 0.0f;
    float m_upper_ratio = 1.0f;
    float m_lower_ratio = 1.0f;
    PyramidalFilter* m_pyramid = nullptr;
    float m_pyramidal_scale = 2.0f;
    bool m_use_alpha = false;
    bool m_invert_alpha = false;
    PixelMapLocation m_location;
    const PixelMap* m_picture = nullptr;
};

/// A texture shader with the old cube-face mapping.
class CubeFacesTextureShader : public TextureShader
{
public:
    explicit CubeFacesTextureShader(const char* file);
    CubeFacesTextureShader(const char* file, float x_scale, float y_scale, float angle,
                           float x_shift, float y_shift);
    ~CubeFacesTextureShader() override;
    GStreamable* clone(bool deep = true) const override;
    /// Records carry the old name "CubeFacesTextureShader".
    const GMetaClass* getMetaClass() const override;

    G_DECLARE_RTTI()

protected:
    explicit CubeFacesTextureShader(StreamableInit);
};
