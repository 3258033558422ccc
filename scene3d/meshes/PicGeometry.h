// PicGeometry: a height field read from a picture. Each node's height is
// the brightness (or hue, or the slope of either along a direction) of
// the picture around the matching point, averaged over a window of nodes
// and a window of pixels and scaled. The sampling also exists as class
// operations on a picture. Picgm_data holds the process-wide settings that
// new geometries copy.
//
// `PicGeometry` is a height field sampled from a picture through windows of nodes and pixels
// (`Picgm_data` holds the shared settings; building reports 12158 and 12159); the same windows read
// a picture or a `TexShader`, a texture shader kept only as a picture to sample, whose mapping
// places the node centres and whose form adds the slopes of brightness and hue.
#pragma once

#include "image/Colors.h"
#include "math/Vector3D.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/module/Forward.h"

class PixelMap;

struct Picgm_data
{
    /// 0 brightness, 1 hue, 2 slope of brightness, 3 slope of hue.
    short channel = 0;
    /// In nodes, of calculated_height's window.
    short window_radius = 0;
    /// In pixels, of get_result's window.
    short sampling_radius = 0;
    /// The height of full brightness (255).
    float height_scale = 10.0f;
};

class PicGeometry : public ProjectableMesh
{
public:
    enum Channel : short
    {
        Brightness = 0,
        Hue = 1,
        BrightnessSlope = 2,
        HueSlope = 3,
    };

    static Picgm_data PicGeomData;
    /// The picture the constructor without one loads.
    static char FlNm[260];

    /// nu × nv nodes over the picture of FlNm.
    PicGeometry(short nu, short nv);
    /// Over the given picture (not owned).
    PicGeometry(PixelMap* picture, short nu, short nv);
    ~PicGeometry() override;

    /// The largest of the three components.
    static short value(const RGB_Color& c);

    /// The node window's weighted mean of get_result, times the scale / 255.
    float calculated_height(short i, short j);
    /// The pixel window's weighted mean around the point (s mirrored).
    float get_result(float s, float t);
    /// The change of the channel from (s, t) one direction step on.
    float get_gradient(float s, float t);
    /// The bilinear colour at (x, y), both clamped to 0..1.
    RGB_Color bil_approx(float x, float y) const;

    /// The same windows on a picture with the given settings; pixels are
    /// read directly and s is not mirrored. Channels 0 and 1 only.
    static float calculated_height(PixelMap* picture, short i, short j, float scale,
                                   short sampling_radius, short window_radius, short channel,
                                   Vector3D direction, short last_i, short last_j, short smallest,
                                   short largest);
    static float get_result(PixelMap* picture, float s, float t, short sampling_radius,
                            short channel, Vector3D direction, short smallest, short largest);
    /// The change of brightness (mode 0) or hue (1) from pixel (x, y) one
    /// direction step on.
    static float get_gradient(PixelMap* picture, short x, short y, short mode, Vector3D direction);

    /// The same windows on a texture shader's picture: the node centres
    /// pass through the shader's mapping first; channels 2 and 3 are the
    /// slopes of get_gradient (mode 0 brightness, 1 hue).
    static float calculated_height(TexShader* shader, short i, short j, float scale,
                                   short sampling_radius, short window_radius, short channel,
                                   Vector3D direction, short last_i, short last_j, short smallest,
                                   short largest);
    static float get_result(TexShader* shader, float s, float t, short sampling_radius,
                            short channel, Vector3D direction, short smallest, short largest);
    static float get_gradient(TexShader* shader, short x, short y, short mode, Vector3D direction);
    /// The smallest (from 255) and largest (from 0) brightness of the
    /// shader's picture.
    static short get_min_value(TexShader* shader);
    static short get_max_value(TexShader* shader);

    short get_min_value() const { return m_smallest; }
    short get_max_value() const { return m_largest; }

private:
    void build();

    PixelMap* m_picture;
    bool m_ownsPicture;
    short m_channel;
    float m_sampling_radius;
    float m_window_radius;
    float m_height_scale;
    Vector3D m_direction;
    short m_largest = 0;
    short m_smallest = 255;
};
