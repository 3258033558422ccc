// Rendering filters of the scene: the uniform distance fog, the two-colour
// height fog and the background picture. Each is a persistent, animatable
// object of the scene's filter list; the fogs keep a renderer-side fog
// element in step with their parameters (it fogs samples while an A-buffer
// is resolved) and fog finished depth-buffer pictures in a post pass.
#pragma once

#include "animation/GAnimatableObject.h"
#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "animation/PixelMapLocationAnimation.h"
#include "image/PixelMapLocation.h"
#include "render/Fog.h"
#include "render/GRenderingFilter.h"

#include <atomic>

class A_Buffer;

class FogRFilter : public GRenderingFilter, public GAnimatableObject, public FogHolder
{
public:
    /// Distance 100, colour (232, 242, 249), maximum distance 10000.
    FogRFilter();
    FogRFilter(double distance, const GFColor& color, double maxdistance);
    ~FogRFilter() override;

    void set_distance(double d) override;
    void set_maxdistance(double d) override;
    void set_color(const GFColor& c) override;
    /// Switches the filter and its element off (on).
    void Disable(bool off);
    void turn_off(int off) override;

    bool UseAtStage(RFTypes stage) const override { return stage == InABufferStage; }
    unsigned long CanUse() const override { return InABufferStage | PostProcessStage; }
    void modify(FilterLocalParameters& params) const override;
    /// Fogs the finished picture: pixels up to the maximum distance.
    void postprocess(Z_Buffer& buffer, const RFilterInfo& info) override;
    using GRenderingFilter::postprocess;

    /// Version 1: the filter, the holder, the distance, colour and
    /// maximum-distance tracks.
    void write(opstream& os) override;
    /// Versions 0 (without the maximum-distance track) and 1.
    void read(ipstream& is) override;

    GAnimationTrack& distance_track() { return m_distanceTrack; }
    GAnimationTrack& color_track() { return m_colorTrack; }
    GAnimationTrack& maxdistance_track() { return m_maxTrack; }
    FogShadik* element() const;

    G_DECLARE_META()

private:
    void keep_in_step();

    OwnerBoundTrack<GSUSDoubleAnimationTrack, FogRFilter> m_distanceTrack;
    OwnerBoundTrack<GFColorAnimationTrack, FogRFilter> m_colorTrack;
    OwnerBoundTrack<GSUSDoubleAnimationTrack, FogRFilter> m_maxTrack;
};

class TwoColorFogRFilter : public GRenderingFilter,
                           public GAnimatableObject,
                           public TwoColorFogHolder
{
public:
    explicit TwoColorFogRFilter(double farest = 100.0, double nearest = 0.0, double top = 0.1,
                                double bottom = 1.0, double topHeight = 10.0,
                                double bottomHeight = 0.0, const GFColor& top_color = DefaultColor,
                                const GFColor& bottom_color = DefaultColor,
                                double maxdistance = 100000.0);
    ~TwoColorFogRFilter() override;

    void set_bottomHeight(double h) override;
    void set_topHeight(double h) override;
    void set_maxdistance(double d) override;
    void set_volumetric(bool v) override;
    void set_bottom(double v) override;
    void set_top(double v) override;
    void set_farest(double v) override;
    void set_nearest(double v) override;
    void set_bottom_color(const GFColor& c) override;
    void set_top_color(const GFColor& c) override;
    void Disable(bool off);
    void turn_off(int off) override;

    bool UseAtStage(RFTypes stage) const override { return stage == InABufferStage; }
    unsigned long CanUse() const override { return InABufferStage | PostProcessStage; }
    void modify(FilterLocalParameters& params) const override;
    void postprocess(Z_Buffer& buffer, const RFilterInfo& info) override;
    using GRenderingFilter::postprocess;
    /// The post pass.
    void process_fog(Z_Buffer& buffer, const RFilterInfo& info);

    void write(opstream& os) override;
    void read(ipstream& is) override;
    TwoColorFogShadik* element() const;
    GAnimationTrack& bottom_track() { return m_bottomTrack; }
    GAnimationTrack& top_track() { return m_topTrack; }
    GAnimationTrack& farest_track() { return m_farestTrack; }
    GAnimationTrack& nearest_track() { return m_nearestTrack; }
    GAnimationTrack& bottom_height_track() { return m_bottomHeightTrack; }
    GAnimationTrack& top_height_track() { return m_topHeightTrack; }
    GAnimationTrack& bottom_color_track() { return m_bottomColorTrack; }
    GAnimationTrack& top_color_track() { return m_topColorTrack; }
    GAnimationTrack& maxdistance_track() { return m_maxTrack; }

    G_DECLARE_META()

private:
    void keep_in_step();

    using DoubleTrack = OwnerBoundTrack<GDoubleAnimationTrack, TwoColorFogRFilter>;
    using LengthTrack = OwnerBoundTrack<GSUSDoubleAnimationTrack, TwoColorFogRFilter>;
    using ColorTrack = OwnerBoundTrack<GFColorAnimationTrack, TwoColorFogRFilter>;
    DoubleTrack m_bottomTrack, m_topTrack;
    LengthTrack m_farestTrack, m_nearestTrack, m_bottomHeightTrack, m_topHeightTrack;
    ColorTrack m_bottomColorTrack, m_topColorTrack;
    LengthTrack m_maxTrack;
};

/// A picture behind the scene at a depth, optionally mixed with what was
/// rendered, with a key colour left transparent.
class BackgroundFilter : public GRenderingFilter, public GAnimatableObject
{
public:
    BackgroundFilter();
    ~BackgroundFilter() override;

    void set_Depth(double d) { m_depth = d; }
    void set_TransPower(double t) { m_transPower = t; }
    void set_PictureLocation(const PixelMapLocation& p) { m_picture = p; }
    double get_Depth() const { return m_depth; }
    double get_TransPower() const { return m_transPower; }
    PixelMapLocation& get_PictureLocation() { return m_picture; }
    void set_apply_before(bool on) { m_before = on ? 1 : 0; }
    void set_apply_after(bool on) { m_after = on ? 1 : 0; }
    void set_key_color(const RGB_Color& c) { m_key = c; }
    void set_use_key_color(bool on) { m_useKey = on ? 1 : 0; }
    bool get_apply_before() const { return m_before != 0; }
    bool get_apply_after() const { return m_after != 0; }
    const RGB_Color& get_key_color() const { return m_key; }
    bool get_use_key_color() const { return m_useKey != 0; }
    PixelMapLocationAnimationTrack& picture_track() { return m_pictureTrack; }
    GAnimationTrack& depth_track() { return m_depthTrack; }
    GAnimationTrack& transparency_track() { return m_transTrack; }

    /// The pass, when the apply-before flag is set.
    void preprocess(GRenderer& renderer, bool flag) override;
    /// The pass, when the apply-after flag is set.
    void postprocess(GRenderer& renderer, bool flag) override;
    using GRenderingFilter::postprocess;
    /// Puts the picture into the A-buffer as its background before any
    /// strip starts; the strips' passes then leave the A-buffer alone.
    void put_background(A_Buffer& buffer, const ProjectorInfo& picture);

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    void pass(GRenderer& renderer);
    /// The picture at the given size (a resized copy when it differs, else
    /// the stored one); null without a picture.
    const PixelMap* picture_of_size(int width, int height, PixelMap*& made) const;

    PixelMapLocation m_picture;
    double m_depth = 10000.0;
    double m_transPower = 0.0;
    int32_t m_before = 1;
    int32_t m_after = 0;
    RGB_Color m_key;
    int32_t m_useKey = 1;
    std::atomic<const A_Buffer*> m_putInto{nullptr};
    OwnerBoundTrack<PixelMapLocationAnimationTrack, BackgroundFilter> m_pictureTrack;
    OwnerBoundTrack<GSUSDoubleAnimationTrack, BackgroundFilter> m_depthTrack;
    OwnerBoundTrack<GDoubleAnimationTrack, BackgroundFilter> m_transTrack;
};
