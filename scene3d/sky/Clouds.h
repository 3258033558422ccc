// A cloud layer of the scene: one layer of procedural clouds on a strongly
// flattened spheroid around the earth's centre, drawn over the picture
// already rendered with a depth of its own, so that nearer objects stay in
// front of it. Seen from below it shows its underside; from above, the
// layer as the eye mirrored in the layer's plane sees it. Its fade near the
// horizon comes from the scene's sky when there is one.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GSUSInfo.h"
#include "image/Colors.h"
#include "math/Vector3D.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/G3D_RQElement.h"
#include "scene3d/shaders/CloudsNoise.h"

class Clouds : public G3D_Object
{
public:
    /// The sky's values a drawing reads.
    struct SkyParams
    {
        float hor_ang_cos = 0.0f;
        float mixt_param = 0.15f;
        RGB_Color zenith_color{40, 60, 130};
        RGB_Color horizont_color{100, 160, 220};
    };

    Clouds();
    ~Clouds() override;

    /// Version 11: the object, the noise, the spheroid, the sky's values, the
    /// height and the five tracks; lengths read are scaled to today's unit.
    void write(opstream& os) override;
    /// Reads the same layout whatever the version byte; radii and height
    /// that are not finite numbers are refused with the stream error.
    void read(ipstream& is) override;

    uint16_t Priority() override { return 0x3FFF; }
    /// One GCloudLayer_RQElement of kind 4.
    void collect_objects_for_draw(RenderingQueue& queue, GRenderer& renderer, RendererType type,
                                  unsigned flags) override;
    /// Software renderings in perspective draw the layer; nothing else.
    void draw(GRenderer& renderer, RendererType type) override;
    /// Draws the layer over what the renderer holds. It reads the sky's
    /// values into its own for the drawing and changes nothing of the
    /// layer, so several threads may draw it at once.
    virtual void draw_clouds(GRenderer& renderer);
    /// The weight of the direction by its angle to the horizon, the same
    /// above and below it.
    static double spatial_parameter(const Vector3D& direction, double hor_ang_cos);

    /// The first sky of the scene's values, or the defaults without one.
    static SkyParams get_sky_params();
    /// Altitude of the noise spheroid above the earth and the scale angle
    /// (degrees); the sky's values are taken again.
    void change_params(float altitude, float angle_degrees);

    TGSNumber<float, 1> getCloudsHeight() const { return clouds_height; }
    void setCloudsHeight(float h) { clouds_height = h; }
    void setCloudsDefaultHeight() { clouds_height = 1000.0f; }
    float getMixtParam() const { return mixt_param; }
    void setMixtParam(float v) { mixt_param = v; }
    float getHorAngCos() const { return hor_ang_cos; }
    void setHorAngCos(float v) { hor_ang_cos = v; }
    const RGB_Color& getZenithColor() const { return zenith_color; }
    void setZenithColor(const RGB_Color& c) { zenith_color = c; }
    const RGB_Color& getHorizontColor() const { return horizont_color; }
    void setHorizontColor(const RGB_Color& c) { horizont_color = c; }
    CloudsNoise& get_clouds() { return clouds; }
    NewNoiseData2D* get_cloud_noise() { return clouds.noise_parameters(); }
    OrderedColorCollection* get_cloud_color() { return clouds.get_color_data(); }
    GOrderColorAnimationTrack& cloud_color_track() { return clouds.color_track(); }
    GAnimationTrack& clouds_height_track() { return m_clouds_height_track; }
    float get_clouds_tile() const { return clouds_tile; }
    float get_clouds_radius() const { return clouds_radius; }
    float get_earth_radius() const { return earth_radius; }
    const Vector3D& get_origin_from_center() const { return origin_from_center; }

    /// The distance from p along the unit direction d to the spheroid
    /// e²·(x² + y²) + z² = r² (p relative to the earth's centre), where it
    /// meets the spheroid at the larger z.
    static double get_ellipse(const Vector3D& d, const Vector3D& p, double r, double e);

    G_DECLARE_META()

private:
    void recompute_tile();

    Vector3D origin_from_center;
    float clouds_tile = 0.0f;
    float clouds_angle = 0.0f;
    float earth_radius = 1000000.0f;
    float clouds_radius = 0.0f;
    float mixt_param = 0.15f;
    float hor_ang_cos = 0.0f;
    RGB_Color zenith_color{40, 60, 130};
    RGB_Color horizont_color{100, 160, 220};
    CloudsNoise clouds;
    float clouds_height = 1000.0f;

    OwnerBoundTrack<GDoubleAnimationTrack, Clouds> m_mixture_param_track, m_horizont_cos_track;
    OwnerBoundTrack<GFColorAnimationTrack, Clouds> m_zenith_color_track, m_horizont_color_track;
    OwnerBoundTrack<GSUSDoubleAnimationTrack, Clouds> m_clouds_height_track;
};

/// A cloud layer's element: higher layers are drawn first.
class GCloudLayer_RQElement : public G3D_RQElement
{
public:
    using G3D_RQElement::G3D_RQElement;
    /// Minus the layer's height when the object is a cloud layer; the
    /// distance stays as it was otherwise.
    void calculate_params(GRenderer& renderer) override;
};
