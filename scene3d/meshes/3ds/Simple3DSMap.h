// Map records of 3DS materials. Simple3DSMap is a picture with a strength,
// looked up bilinearly (wrapped or mirrored, optionally through 3 x 3
// median taps), filtered through a texture pyramid and turned into values
// and gradients; MAT_MASK adds the 3DS placement (scales, offsets,
// rotation, blur) and the negative flag; MAT_MAP adds the 3DS tints.
// Their owner writes and reads them field by field.
//
// Look-ups run on the rendering threads and only read the map; the sample's
// coordinates they change are restored before they return. update_filter
// and every setter run between renderings.
//
// Materials as 3DS files describe them. `Simple3DSMap` is a picture with a strength: bilinear
// look-ups that wrap, or mirror (the picture's width and height doubled), each tap optionally the 3
// x 3 median by value; values (`color_to_value`) and value gradients per texel.
//
// `MAT_MASK` adds the 3DS placement (scales, offsets, angle, blur; mapping versions old, current
// and texture coordinates as they are, with the class-wide `OldMapping` preference) and the
// negative flag, and converts to and from the stock `MappingParameters`; `MAT_MAP` adds the tints.
// Their owner writes them field by field; old records of every version read (version 1 angles in
// degrees, lower-case picture names found whatever their case on disk).
#pragma once

#include "animation/GAnimatableObject.h"
#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "animation/PixelMapLocationAnimation.h"
#include "base/GObject.h"
#include "base/GString.h"
#include "image/Colors.h"
#include "image/PixelMapLocation.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"

#include <cstdint>

class GRenderer;
class PixelMap;
class SurfaceLocalParameters;
class ipstream;
class opstream;

class Simple3DSMap : public GObject, public GAnimatableObject
{
public:
    /// Bits of the 3DS tiling flags; the others are kept as they are.
    enum Tiling : uint16_t
    {
        Decal = 0x0001,
        Mirror = 0x0002,
        Negative = 0x0008,
        NoTiling = 0x0010,
        Tint = 0x0080,
        RGBTint = 0x0200,
    };
    /// The record written.
    static constexpr uint8_t Version = 4;

    Simple3DSMap();
    Simple3DSMap(const Simple3DSMap&) = delete;
    Simple3DSMap& operator=(const Simple3DSMap&) = delete;
    ~Simple3DSMap() override;

    /// Percent; 0 switches the map off. Stored in 16 bits.
    long get_strength() const { return m_strength; }
    void set_strength(long s) { m_strength = int16_t(s); }
    /// At most 0: no pyramid filtering.
    float get_pyramidal_scale() const { return m_pyramidal_scale; }
    void set_pyramidal_scale(float s) { m_pyramidal_scale = s; }
    /// 0: texture pyramid; other values: none.
    int get_filter_type() const { return m_filter_type; }
    void set_filter_type(int t) { m_filter_type = t; }
    uint16_t get_tiling() const { return m_tiling; }
    void set_tiling(uint16_t t) { m_tiling = t; }
    bool get_median() const { return m_median; }
    void set_median(bool on) { m_median = on; }
    const PixelMapLocation& get_map_location() const { return m_map_location; }
    void set_map_location(const PixelMapLocation& location) { m_map_location = location; }
    PixelMapLocationAnimationTrack& map_location_track() { return m_map_location_track; }
    GDoubleAnimationTrack& strength_track() { return m_strength_track; }
    /// A disk sequence over the file (found regardless of the case of its
    /// name when the exact name is missing); empty or null empties the
    /// location.
    void set_picture_filename(const char* name);
    /// The first file of the location, or an empty text.
    GString get_picture_filename() const;

    /// The location's picture, loaded on demand.
    const PixelMap* get_map() const;
    /// The picture of the last update_filter.
    const PixelMap* get_current_map() const { return m_current; }
    const PyramidalFilter* get_pyramid() const { return m_pyramid; }

    /// Bilinear colour at (u, v) of m (null: the current picture); black
    /// without a picture.
    GFColor get_color(const PixelMap* m, float u, float v) const;
    float get_value(const PixelMap* m, float u, float v) const
    {
        return color_to_value(get_color(m, u, v));
    }
    /// Change of the value per texel along u and v; zero without a picture.
    Vector2D get_gradient(const PixelMap* m, float u, float v) const;
    /// The median by value of the 3 x 3 texels around (x, y).
    GFColor get_filtered_color(const PixelMap* m, int x, int y) const;

    /// The map's colour at the sample; false when the map is off, has no
    /// picture or the placed coordinates leave the unit square.
    bool get_surface_color(SurfaceLocalParameters& s, GRenderer& r, GFColor& out) const;
    bool get_surface_value(SurfaceLocalParameters& s, GRenderer& r, float& out) const;
    /// The gradient at the sample and the sample's two tangents.
    bool get_surface_gradient(SurfaceLocalParameters& s, GRenderer& r, Vector2D& g, Vector3D& tu,
                              Vector3D& tv) const;

    virtual void modify_color(GFColor& c) const;
    virtual void modify_coords(float& u, float& v, bool clip) const;
    /// a = (|r| + |g| + |b|) / 3 smoothed: a·a·(3 − 2a).
    virtual float color_to_value(const GFColor& c) const;
    /// Takes the location's picture as the current one and brings the
    /// pyramid up to date with it.
    virtual void update_filter();

    virtual void write(opstream& os);
    virtual void read(ipstream& is);

    G_DECLARE_RTTI()

protected:
    /// The pyramid update_filter makes.
    virtual PyramidalFilter* new_pyramid() const;
    bool tiling(uint16_t bit) const { return (m_tiling & bit) != 0; }

    int16_t m_strength = 100;
    float m_pyramidal_scale = 1.0f;
    int32_t m_filter_type = 0;
    uint16_t m_tiling = 0;
    float m_blur = 0;
    bool m_median = false;

private:
    static void TakeStrength(const Simple3DSMap& m, GDoubleAnimationTrack::KeyType& key);
    static void ApplyStrength(Simple3DSMap& m, const GDoubleAnimationTrack::KeyType& key);

    OwnerBoundTrack<PixelMapLocationAnimationTrack, Simple3DSMap> m_map_location_track;
    OwnerBoundTrack<GDoubleAnimationTrack, Simple3DSMap> m_strength_track;
    const PixelMap* m_current = nullptr;
    PyramidalFilter* m_pyramid = nullptr;
    /// The scale last handed to the pyramid.
    float m_pyramid_scale = 0;
    PixelMapLocation m_map_location;
};

class MAT_MASK : public Simple3DSMap
{
public:
    enum MapVersion : int32_t
    {
        mvOld = 0,
        mvCurrent = 1,
        mvTextureCoordinates = 2,
    };
    static constexpr uint8_t Version = 5;

    MAT_MASK();
    ~MAT_MASK() override;

    /// Values in single precision; the scale and angle setters recompute
    /// the rotation matrix.
    double get_blur() const { return m_blur; }
    void set_blur(double v) { m_blur = float(v); }
    double get_uscale() const { return m_uscale; }
    void set_uscale(double v);
    double get_vscale() const { return m_vscale; }
    void set_vscale(double v);
    double get_uoffset() const { return m_uoffset; }
    void set_uoffset(double v) { m_uoffset = float(v); }
    double get_voffset() const { return m_voffset; }
    void set_voffset(double v) { m_voffset = float(v); }
    /// Radians.
    double get_rotangle() const { return m_rotangle; }
    void set_rotangle(double v);
    GDoubleAnimationTrack& blur_track() { return m_blur_track; }
    GDoubleAnimationTrack& uscale_track() { return m_uscale_track; }
    GDoubleAnimationTrack& vscale_track() { return m_vscale_track; }
    GDoubleAnimationTrack& uoffset_track() { return m_uoffset_track; }
    GDoubleAnimationTrack& voffset_track() { return m_voffset_track; }
    GDoubleAnimationTrack& rotangle_track() { return m_rotangle_track; }
    MapVersion get_mapping_version() const { return m_mapping_version; }
    void set_mapping_version(MapVersion v) { m_mapping_version = v; }
    /// Stores the five values, then the rotation matrix.
    void set_map_params(float uscale, float vscale, float uoffset, float voffset, float angle);

    /// The rotation matrix from the scales and the angle.
    void set_rot_matrix();
    /// m00, m01, m10, m11.
    const float* get_rot_matrix() const { return m_rot; }

    float get_unclipped_u(float u, float v) const;
    float get_unclipped_v(float u, float v) const;
    /// Folds a coordinate into [0, 1]: whole numbers land on 1 when odd and
    /// on 0 when even.
    static float clamp_to_0_1(float x);

    void modify_color(GFColor& c) const override;
    void modify_coords(float& u, float& v, bool clip) const override;
    /// Also hands the rotation matrix to the pyramid.
    void update_filter() override;

    /// The placement as stock mapping parameters (owned by the caller).
    AdvancedMappingParameters* create_mapping() const;
    /// Takes a stock texture shader's picture and placement; false, with
    /// nothing changed, when it names no picture file.
    bool get_data_from(TextureShader* t);

    void write(opstream& os) override;
    void read(ipstream& is) override;

    static bool OldMapping() { return s_OldMapping; }
    static void OldMapping(bool on) { s_OldMapping = on; }

    G_DECLARE_RTTI()

private:
    typedef OwnerBoundTrack<GDoubleAnimationTrack, MAT_MASK> Track;

    float m_uscale = 1.0f;
    float m_vscale = 1.0f;
    float m_uoffset = 0;
    float m_voffset = 0;
    float m_rotangle = 0;
    Track m_blur_track, m_uscale_track, m_vscale_track, m_uoffset_track, m_voffset_track,
        m_rotangle_track;
    float m_rot[4] = {1, 0, 0, -1};
    /// The matrix last handed to the pyramid.
    float m_pyramid_rot[4] = {0, 0, 0, 0};
    MapVersion m_mapping_version = mvCurrent;

    static bool s_OldMapping;
};

/// A colour map: a mask with the 3DS tints.
class MAT_MAP : public MAT_MASK
{
public:
    static constexpr uint8_t Version = 2;

    MAT_MAP();
    ~MAT_MAP() override;

    void modify_color(GFColor& c) const override;

    const GFColor& get_mix_c1() const { return m_mix_c1; }
    const GFColor& get_mix_c2() const { return m_mix_c2; }
    void set_mix_colors(const GFColor& c1, const GFColor& c2)
    {
        m_mix_c1 = c1;
        m_mix_c2 = c2;
    }
    /// The colours that red, green and blue map to.
    const GFColor& get_tint_r() const { return m_tint_r; }
    const GFColor& get_tint_g() const { return m_tint_g; }
    const GFColor& get_tint_b() const { return m_tint_b; }
    void set_tints(const GFColor& r, const GFColor& g, const GFColor& b)
    {
        m_tint_r = r;
        m_tint_g = g;
        m_tint_b = b;
    }
    GFColorAnimationTrack& mix_c1_track() { return m_mix_c1_track; }
    GFColorAnimationTrack& mix_c2_track() { return m_mix_c2_track; }
    GFColorAnimationTrack& tint_r_track() { return m_tint_r_track; }
    GFColorAnimationTrack& tint_g_track() { return m_tint_g_track; }
    GFColorAnimationTrack& tint_b_track() { return m_tint_b_track; }

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_RTTI()

private:
    typedef OwnerBoundTrack<GFColorAnimationTrack, MAT_MAP> Track;

    GFColor m_mix_c1{0, 0, 0};
    GFColor m_mix_c2{1, 1, 1};
    GFColor m_tint_r{1, 0, 0};
    GFColor m_tint_g{0, 1, 0};
    GFColor m_tint_b{0, 0, 1};
    Track m_mix_c1_track, m_mix_c2_track, m_tint_r_track, m_tint_g_track, m_tint_b_track;
};
