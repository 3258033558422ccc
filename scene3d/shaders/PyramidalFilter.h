// Texture pyramids: a picture and a chain of ever smaller low-pass copies
// of it (levels of odd sizes, each made by a 3 x 3 kernel at every other
// texel of the one before). A look-up projects the sample's pixel onto the
// surface, measures its footprint in texels, and blends the two levels
// whose thresholds bracket it; beyond the last level the picture's average
// stands in. Variants: holes where the picture is black (masked), an alpha
// channel from the picture's brightness (opacity), and intensity gradients
// for bump mapping.
//
// Look-ups only read the pyramid, so rendering threads share it; a rebuild
// must not run while it is looked up.
//
// A texture pyramid (`PyramidalFilter`, made, rebuilt and dropped by `update_filter` when the
// picture or filter type changes) for surface look-ups.
#pragma once

#include "image/Colors.h"
#include "math/Vector2D.h"

#include <cstdint>
#include <vector>

class GRenderer;
class PixelMap;
class SurfaceLocalParameters;

class PyramidalFilter
{
public:
    /// With invert_alpha, a four-channel picture's alpha is turned round
    /// (255 − alpha) in level 0.
    explicit PyramidalFilter(bool invert_alpha = false);
    PyramidalFilter(const PyramidalFilter&) = delete;
    PyramidalFilter& operator=(const PyramidalFilter&) = delete;
    virtual ~PyramidalFilter();

    /// Deletes the levels above 0 and a level 0 of the pyramid's own; the
    /// caller's picture stays level 0.
    virtual void free_filtered_maps();
    /// Builds every level from the picture (and the averages).
    virtual void rebuild_maps();
    /// The squared length in texels of the larger of the pixel's two steps
    /// on the surface.
    virtual double get_pixel_ratio(SurfaceLocalParameters& s, GRenderer& renderer);
    /// The levels bracketing the sample's footprint and the blend between
    /// them; false beyond the last level.
    virtual bool get_mip_maps(SurfaceLocalParameters& s, GRenderer& renderer,
                              const PixelMap*& lower, const PixelMap*& upper, float& t);
    /// The filtered colour at (u, v) in 0..1; with `alpha` (for a
    /// four-channel picture) its alpha, 1 meaning transparent.
    virtual GFColor get_color(SurfaceLocalParameters& s, GRenderer& renderer, float u, float v,
                              float* alpha);
    virtual GFColor get_map_color(const PixelMap& map, float u, float v, float& alpha);
    virtual GFColor get_map_color(const PixelMap& map, float u, float v);
    /// Smoothstep blends of two levels' samples; with alpha the colours are
    /// weighted by their opacity.
    virtual GFColor mix(const GFColor& c1, float a1, const GFColor& c2, float a2, float t,
                        float& alpha);
    virtual GFColor mix(const GFColor& c1, const GFColor& c2, float t);

    /// The caller's picture becomes level 0 (not owned); higher levels stay
    /// until the next rebuild.
    void set_map(const PixelMap* source);
    /// The number of levels asked for (at least 1, at most MaxLevels);
    /// resets the scale to 1.
    void set_levels(int n);
    /// Levels down to a minimum size; returns the count set.
    int set_levels(const PixelMap* picture, int min_width, int min_height);
    /// Threshold i = (4^(i+1) − 1)·s texels².
    void set_scale(float s);
    /// The linear map from steps of the sample's texture coordinates to
    /// steps in the picture.
    void set_mapping_matrix(double m00, double m01, double m10, double m11);

    int get_levels_count() const { return m_levelCount; }
    int32_t& pixel_ratio(int i) { return m_thresholds[size_t(i)]; }
    const PixelMap* get_map() const { return m_source; }
    /// That level, null beyond the levels built.
    const PixelMap* get_map(int index) const
    {
        return index >= 0 && size_t(index) < m_levels.size() ? m_levels[size_t(index)] : nullptr;
    }
    const GFColor& get_averaged_color() const { return m_averagedColor; }
    float get_averaged_alpha() const { return m_averagedAlpha; }

    /// Saves every level as folder/name/mipmap_<i>.tga; with tint, then
    /// fills each level above 0 with one colour of a cycle of seven, so
    /// that a rendering shows which level it used.
    void debug(const char* folder, const char* name, bool tint);

    /// More levels than any picture of 2^31 texels a side can have.
    static constexpr int MaxLevels = 31;

protected:
    /// The 3 x 3 kernel around (x, y): weights 1, 0.8 at the sides, 0.7 at
    /// the corners, over 7.
    virtual GFColor filter(int x, int y, const PixelMap& map, float& alpha);
    /// The size of the source picture, (0, 0) without one.
    virtual void get_texel_count(int& width, int& height);
    /// The steps of the texture coordinates per pixel along x and y.
    virtual void getPixelInverseImageAt(GRenderer& renderer, SurfaceLocalParameters& s,
                                        Vector2D& along_x, Vector2D& along_y);

    /// Replaces or appends the level; a level of the pyramid's own that is
    /// replaced is deleted. Any picture at 0 is the pyramid's own.
    void set_map(int index, PixelMap* map);
    /// Builds levels 1 and up from level 0 (and, with compute averages, the
    /// averages from level 1).
    void build_levels();
    Vector2D linear_mapping(const Vector2D& d) const
    {
        return Vector2D(m_matrix[0] * d.x + m_matrix[1] * d.y,
                        m_matrix[2] * d.x + m_matrix[3] * d.y);
    }
    /// Picture coordinates turned into those of a level (its texels lie over
    /// the middle texels of the level below), so that every level shows the
    /// picture in the same place.
    void level_coordinates(const PixelMap& map, float& u, float& v) const;
    void level_coordinates(int level, float& u, float& v) const;
    /// The level of a footprint (squared, in texels) and the blend towards
    /// the next; false beyond the last level.
    bool choose_level(double footprint, int& level, float& t) const;
    /// Works out where each level built lies over level 0.
    void place_levels();
    /// A new level 0 of four channels made by `texel` from the source, with
    /// the progress shown; false without a source.
    template <class Texel> bool make_level0(Texel texel);

    const PixelMap* m_source = nullptr;
    int m_levelCount = 1;
    std::vector<PixelMap*> m_levels;
    bool m_level0Owned = false;
    std::vector<int32_t> m_thresholds;
    GFColor m_averagedColor;
    float m_averagedAlpha = 1.0f;
    bool m_computeAverages = true;
    bool m_invertAlpha;
    double m_matrix[4] = {1.0, 0.0, 0.0, 1.0};

private:
    /// Level coordinates from level 0's: scale, then shift, per axis.
    struct LevelPlace
    {
        float u_scale = 1.0f, u_shift = 0.0f, v_scale = 1.0f, v_shift = 0.0f;
    };
    std::vector<LevelPlace> m_places;
};

/// Black texels are holes: they add nothing to the levels, and their alpha
/// (255) says so.
class MaskedPyramidalFilter : public PyramidalFilter
{
public:
    MaskedPyramidalFilter();
    void rebuild_maps() override;

protected:
    GFColor filter(int x, int y, const PixelMap& map, float& alpha) override;
};

/// Alpha only: 1 − the picture's intensity; colours are black.
class OpacityPyramidalFilter : public PyramidalFilter
{
public:
    /// With max_channel the intensity is the largest channel, else the mean.
    explicit OpacityPyramidalFilter(bool max_channel = true);
    void rebuild_maps() override;
    GFColor get_map_color(const PixelMap& map, float u, float v, float& alpha) override;
    using PyramidalFilter::get_map_color;
    GFColor mix(const GFColor& c1, float a1, const GFColor& c2, float a2, float t,
                float& alpha) override;
    using PyramidalFilter::mix;
    virtual float get_intensity(const RGB_Color& c) const;

protected:
    GFColor filter(int x, int y, const PixelMap& map, float& alpha) override;
    /// Each step projected on the two tangents on its own.
    void getPixelInverseImageAt(GRenderer& renderer, SurfaceLocalParameters& s, Vector2D& along_x,
                                Vector2D& along_y) override;

private:
    bool m_maxChannel;
};

/// Gradients of the picture's intensity, for bump mapping.
class BumpingPyramidalFilter : public PyramidalFilter
{
public:
    explicit BumpingPyramidalFilter(bool max_channel = false);

    /// The blend of two levels' gradients, each scaled by its size.
    virtual Vector2D get_gradient(const PixelMap* lower, const PixelMap* upper, float u, float v,
                                  float t);
    /// (I(right − left), I(down − up)) one texel around (u, v).
    virtual Vector2D get_gradient(const PixelMap& map, float u, float v);
    virtual Vector2D get_gradient(SurfaceLocalParameters& s, GRenderer& renderer, float u, float v);
    virtual float get_intensity(const GFColor& c) const;

protected:
    void get_4_color(const PixelMap& map, float u, float v, GFColor& left, GFColor& right,
                     GFColor& up, GFColor& down) const;
    void get_3_color(const PixelMap& map, float u, float v, GFColor& c, GFColor& left,
                     GFColor& up) const;
    /// (area of the level / area of level 0)^0.65; 1 without level 0.
    float get_gradient_scale(const PixelMap& map) const;

private:
    bool m_maxChannel;
};
