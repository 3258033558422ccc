// A cloud layer of the scene: one layer of procedural clouds on a strongly
// flattened spheroid around the earth's centre, drawn over the picture
// already rendered with a depth of its own, so that nearer objects stay in
// front of it. Seen from below it shows its underside; from above, the
// layer as the eye mirrored in the layer's plane sees it. Its fade near the
// horizon comes from the scene's sky when there is one.
//
// A cloud layer (`Clouds`) draws in software perspective renderings: for each pixel whose ray
// leaves the horizon far enough (the sky's horizon cosine and mixture, read into the drawing's own
// values, so nothing of the layer changes while threads draw it) the ray from the eye below the
// layer, or from the eye mirrored in the layer's plane when it is above, meets the flattened
// spheroid of the noise and of the layer; the noise colour is blended over the pixel, which is
// written with the layer's depth unless it is nearer or the colour is the same.
//
// Its record is version 11 (the object part, the noise, the spheroid's radii and centre offset, the
// angle, the sky's values and colours, the height and the five tracks; lengths scaled to the unit
// read, every version read the same way, radii, angle or height that are not finite numbers refused
// with the stream error). `scene3d_rendering_benchmarks` measures the rendering on 1, 2, 4 and all
// processors beside llvmpipe, which it runs in a child process per thread count, and the process's
// processor time per frame, which tells lost parallelism from a machine busy with others.
//
// A full software rendering first renders the shadow maps of the visible lights that cast shadows
// (`LightSource::initShadowMap` in the fork's `prepare`), unless `SetPrepareShadowMaps(false)` says
// the maps are made: a camera asks for them on the first part of a frame only. A view port cuts its
// picture into a few strips a thread (32 columns or wider on average, each round's strips narrower
// than the round's before: `HandedStripOf`) and the threads take them in turn (`get_strips_count`;
// the rendering's own thread is one of them); the renderings of environment maps are cut the same
// way (`GForkRendering::BalancedStripsCount`).
//
// A strip writes its own columns of an A-buffer, as of a plain depth buffer, without the view
// port's lock (the sink is told its columns by `set_strip_columns`; its samples, lines and single
// pixels alike): samples and lines that stray into a neighbour's columns are dropped, a neighbour's
// depths answer as beyond the picture, and the sink, not the buffer's draw surface, gathers what it
// changed and hands it to the view port every 64 runs and when it flushes the A-buffer's caches of
// its columns.
//
// A view port `off_screen` (a camera's frame for its files, set around `update_viewport`) marks
// nothing, and without a display and without a user (`MrvIsHeadless` and `MrvIsUnattended`, a job:
// `ViewPortWindow::Unseen`) no view port paints its window or redraws its scene. The finished
// A-buffer is reduced into the save buffer directly (`WVP_ReducePicture` reads the depths of its
// depth-buffer part).
//
// `scene3d_final_benchmarks` (`cameras/benchmarks/final/`) renders the demo's frame at 1280 x 960
// through its camera on 1, 2, 4 and 8 threads beside llvmpipe drawing the same ground lit per pixel
// (a GLSL program) into a 4-sample framebuffer on a memory context and writing the same BMP, on as
// many threads.
//
// `app_demo_benchmarks` (`app/benchmarks/demo/`) does the same with the stored demo project as the
// program opens it (`MRV_STORED_DEMO`, read by the application's document with the JPEG codec
// loaded, recorded through its camera marked for rendering): its anchor is llvmpipe drawing the
// project's own ground and block triangles through that camera with the sun's shadow through a
// depth map, the demo's Phong terms, noise colours through its gradient, its smooth-step fog and a
// noise-cloud sky (two GLSL programs), and the lake as our plane map shows it: the sky and every
// triangle drawn again mirrored in the lake's plane into the lake's visible pixels (marked in the
// destination alpha), the lake's faint ambient colour added over them, each thread count in a child
// process of its own. `scene3d/tests/app/` is an MDI program with three view-port frames that the
// display test runs on Xvfb.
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
