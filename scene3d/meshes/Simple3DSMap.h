// Map records of 3DS materials: a picture with a strength (Simple3DSMap)
// and the 3DS placement of masks and value maps (MAT_MASK). What the scene
// library needs of them; lookups, filters, tracks and records join these
// classes later.
#pragma once

#include "base/GObject.h"
#include "image/PixelMapLocation.h"

#include <cstdint>

class Simple3DSMap : public GObject
{
public:
    Simple3DSMap();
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
    const PixelMapLocation& get_map_location() const { return m_map_location; }
    void set_map_location(const PixelMapLocation& location) { m_map_location = location; }

    G_DECLARE_RTTI()

protected:
    int16_t m_strength = 100;
    float m_pyramidal_scale = 1.0f;
    int32_t m_filter_type = 0;
    uint16_t m_tiling = 0;
    float m_blur = 0;
    bool m_median = false;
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
    MapVersion get_mapping_version() const { return m_mapping_version; }
    void set_mapping_version(MapVersion v) { m_mapping_version = v; }

    /// The rotation matrix from the scales and the angle.
    void set_rot_matrix();
    /// m00, m01, m10, m11.
    const float* get_rot_matrix() const { return m_rot; }

    static bool OldMapping() { return s_OldMapping; }
    static void OldMapping(bool on) { s_OldMapping = on; }

    G_DECLARE_RTTI()

private:
    float m_uscale = 1.0f;
    float m_vscale = 1.0f;
    float m_uoffset = 0;
    float m_voffset = 0;
    float m_rotangle = 0;
    float m_rot[4] = {1, 0, 0, -1};
    MapVersion m_mapping_version = mvCurrent;

    static bool s_OldMapping;
};
