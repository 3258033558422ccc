// The scene's sky: a colour gradient from the horizon to the zenith, seeded
// stars and procedural clouds on a sphere concentric with a spherical earth,
// painted behind every software rendering; a horizon line and a grid of the
// cloud plane in the wire views.
//
// `NewSkyWithClouds` (`NewSkyWithClouds.h`) is the sky object: queued as `GSky_RQElement`, it
// paints the elevation gradient in runs, stars (every strip follows all stars of the view and keeps
// the pixels beyond its raster to itself, so strips draw them alike) and clouds on the cloud
// sphere, a horizon line and cloud grid in the wire types; it reads versions 0 to 13 and the older
// class "SkyWithClouds", and is excluded from shadow masks.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "animation/GOrderColorAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GSUSInfo.h"
#include "image/ColorCollections.h"
#include "image/Colors.h"
#include "math/Vector3D.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/lights/SkyBehindShadows.h"
#include "scene3d/module/Forward.h"
#include "scene3d/shaders/CloudsNoise.h"

#include <functional>

class GRenderer;
class StarCanvas;
class GPoint;

/// x clamped to [low, high]; low for NaN.
double clamp_to_range(double x, double low, double high);

class NewSkyWithClouds : public G3D_Object, public SkyBehindShadows
{
public:
    NewSkyWithClouds();
    NewSkyWithClouds(float clouds_altitude, float clouds_angle_degrees);
    ~NewSkyWithClouds() override;

    /// Always version 13.
    void write(opstream& os) override;
    /// Versions 0 to 13 and the older class "SkyWithClouds". An empty sky
    /// gradient is refused (InvalidPStream_Exception).
    void read(ipstream& is) override;

    uint16_t Priority() override { return 0x3FFF; }
    bool can_insert(const GMetaClass*) const override { return false; }
    void draw(GRenderer& renderer, RendererType type) override;
    void collect_objects_for_draw(RenderingQueue& queue, GRenderer& renderer, RendererType type,
                                  unsigned flags) override;

    virtual RGB_Color getCloudySkyColor(const Vector3D& eye, const Vector3D& direction);
    virtual void draw_clouds(GRenderer& renderer);
    virtual void draw_wire(GRenderer& renderer);
    virtual void draw_horizont(GRenderer& renderer);
    virtual void draw_sky_only(GRenderer& renderer);
    virtual void draw_stars(GRenderer& renderer);
    virtual void drawTheStar(GRenderer& renderer, const GPoint& pixel, int size,
                             const HSV_Color& color, double mix);
    virtual double spatial_parameter(const Vector3D& direction);

    // Parameters.
    void change_params(float clouds_altitude, float clouds_angle_degrees, float horizon_cos,
                       float mixture);
    void change_params(float horizon_cos, float mixture);
    void get_sky_params(float& horizon_cos, float& mixture) const;
    OrderedColorCollection& getSkyColorCollection() { return sky_color_collection; }
    void setMixtParam(float v) { mixt_param = v; }
    float getMixtParam() const { return mixt_param; }
    void setHorAngCos(float v) { hor_ang_cos = v; }
    float getHorAngCos() const { return hor_ang_cos; }
    void setSkyDrawState(bool on) { sky_draw_state = on ? 1 : 0; }
    bool getSkyDrawState() const { return sky_draw_state != 0; }
    void setStarsRandomSeed(int v) { stars_random_seed = v; }
    int getStarsRandomSeed() const { return stars_random_seed; }
    void setStarsQuantity(int v) { stars_quantity = v; }
    int getStarsQuantity() const { return stars_quantity; }
    void setStarsSize(int v) { stars_size = v; }
    int getStarsSize() const { return stars_size; }
    void setStarsBrightnessThreshold(float v) { stars_brightness_threshold = v; }
    float getStarsBrightnessThreshold() const { return stars_brightness_threshold; }
    void setStarsDrawState(bool on) { stars_draw_state = on ? 1 : 0; }
    bool getStarsDrawState() const { return stars_draw_state != 0; }
    void setStarsColor1(const RGB_Color& c) { stars_color1 = HSV_Color(c); }
    void setStarsColor2(const RGB_Color& c) { stars_color2 = HSV_Color(c); }
    RGB_Color getStarsColor1() const { return RGB_Color(stars_color1); }
    RGB_Color getStarsColor2() const { return RGB_Color(stars_color2); }
    void setStarSkyMix(double v) { star_sky_mix = v; }
    double getStarSkyMix() const { return star_sky_mix; }
    void setStarsDefaultParams();
    void setStarsParams(int seed, int quantity, HSV_Color color1, HSV_Color color2, int size,
                        float threshold, double mix);
    void getStarsParams(int& seed, int& quantity, HSV_Color& color1, HSV_Color& color2, int& size,
                        float& threshold, double& mix) const;

    CloudsNoise& get_clouds() { return clouds; }
    NewNoiseData2D* get_cloud_noise();
    GOrderColorAnimationTrack& cloud_color_track() { return clouds.color_track(); }
    GAnimationTrack& horizont_cos_track() { return m_horizont_cos_track; }
    GAnimationTrack& mixture_param_track() { return m_mixture_param_track; }
    GOrderColorAnimationTrack& sky_color_track() { return m_SkyColorTrack; }
    GAnimationTrack& stars_quantity_track() { return m_stars_quantity_track; }
    GAnimationTrack& stars_color1_track() { return m_stars_color1_track; }
    GAnimationTrack& stars_color2_track() { return m_stars_color2_track; }
    GAnimationTrack& stars_size_track() { return m_stars_size_track; }
    GAnimationTrack& stars_brightness_threshold_track()
    {
        return m_stars_brightness_threshold_track;
    }
    GAnimationTrack& star_sky_mix_track() { return m_star_sky_mix_track; }
    OrderedColorCollection* get_cloud_color() { return clouds.get_color_data(); }
    void draw_without_clouds(GRenderer& renderer) override;
    bool get_draw_clouds_state() const { return !clouds_hidden; }
    void set_draw_clouds_state(bool state) { clouds_hidden = state == 0; }
    TGSNumber<float, 1> getCloudsHeight() const { return clouds_height; }
    void setCloudsHeight(float h) { clouds_height = h; }
    void setCloudsDefaultHeight() { clouds_height = 2000.0f; }
    TGSNumber<float, 1> get_clouds_depth() const { return clouds_depth; }
    void set_clouds_depth(float d) { clouds_depth = d; }
    float get_clouds_tile() const { return clouds_tile; }
    float get_clouds_angle() const { return clouds_angle; }
    float get_earth_radius() const { return earth_radius; }
    float get_clouds_radius() const { return clouds_radius; }
    const Vector3D& get_origin_from_center() const { return origin_from_center; }

    // Geometry, in the renderer's local coordinates.
    double intersection_param(const Vector3D& q, double k, const Vector3D& d) const;
    Vector3D SphearPoint(const Vector3D& eye, const Vector3D& direction) const;
    Vector3D SphearToPlane(const Vector3D& point) const;
    Vector2D SphearToLocal(const Vector3D& point) const;
    Vector3D PlaneToSphear(const Vector3D& point) const;
    Vector3D GetEyesWrld(GRenderer& renderer) const;
    /// The elevation weight of a direction, smoothed.
    double weight(const Vector3D& direction);
    /// The gradient's colour at weight w; false when no item fits (the
    /// colour is then left alone). `hint` carries the last item found.
    bool gradient_color(double w, int& hint, RGB_Color& color) const;

    G_DECLARE_META()

protected:
    explicit NewSkyWithClouds(StreamableInit s);
    void initColorCollection(const RGB_Color& horizon, const RGB_Color& zenith);
    bool findCollectionItem(double t, int& index) const;
    void initSkyColorTrack(GFColorAnimationTrack& horizon, GFColorAnimationTrack& zenith);
    void load_old_sky(ipstream& is);
    void loadStarsVersion_6(ipstream& is);
    void loadBlowVersion_7(ipstream& is);

private:
    void init(float clouds_altitude, float clouds_angle_degrees);
    void use_user_name();
    void recompute_tile();
    RGB_Color horizon_color() const;
    RGB_Color zenith_color() const;
    /// The colour draw_sky_only gives a pixel of this renderer (also
    /// beyond its raster).
    std::function<RGB_Color(long, long)> background_of(GRenderer& r);
    /// The colour draw_sky_only gives pixel (x, y) in its walk over the
    /// rows: the gradient's, else `previous` (the pixel before it), which
    /// then becomes this one's; `found` tells which.
    RGB_Color plain_sky_color(GRenderer& r, const Vector3D& eye, long x, long y, int& hint,
                              RGB_Color& previous, bool& found);
    /// Whether the sink tells, at every pixel the clouds draw, what the
    /// plain sky's sample alone would show there and the clouds' sample
    /// alone would then be written, so that the clouds need not draw the
    /// plain sky first.
    bool sky_resolves_alone(GRenderer& r) const;
    void draw_star(StarCanvas& canvas, const GPoint& pixel, int size, const HSV_Color& color,
                   double mix);
    /// A text of the library's string table, or the fallback.
    GString text(unsigned id, const char* fallback) const;

    OrderedColorCollection sky_color_collection;
    uint8_t sky_draw_state = 1;
    Vector3D origin_from_center;
    float clouds_tile = 0.0f;
    float clouds_angle = 0.0f;
    float earth_radius = 1000000.0f;
    float clouds_radius = 1010000.0f;
    float clouds_depth = 1100000.0f;
    float mixt_param = 0.15f;
    float hor_ang_cos = 0.0f;
    CloudsNoise clouds;
    uint8_t clouds_hidden = 0;
    float clouds_height = 2000.0f;
    uint8_t stars_draw_state = 0;
    int32_t stars_random_seed = 12345;
    int32_t stars_quantity = 10000;
    HSV_Color stars_color1;
    HSV_Color stars_color2;
    int32_t stars_size = 1;
    float stars_brightness_threshold = 1.5f;
    double star_sky_mix = 0.0;

    typedef OwnerBoundTrack<GDoubleAnimationTrack, NewSkyWithClouds> DoubleTrack;
    typedef OwnerBoundTrack<GFColorAnimationTrack, NewSkyWithClouds> ColorTrack;
    DoubleTrack m_mixture_param_track, m_horizont_cos_track;
    OwnerBoundTrack<GOrderColorAnimationTrack, NewSkyWithClouds> m_SkyColorTrack;
    OwnerBoundTrack<GSUSDoubleAnimationTrack, NewSkyWithClouds> m_clouds_height_track;
    DoubleTrack m_stars_quantity_track;
    ColorTrack m_stars_color1_track, m_stars_color2_track;
    DoubleTrack m_stars_size_track, m_stars_brightness_threshold_track, m_star_sky_mix_track;
};
