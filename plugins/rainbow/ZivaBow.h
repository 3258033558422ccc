// ZivaBow: a rainbow, a coloured circular band on a board that faces the
// camera. The board holds no picture: it maps every covered screen pixel to
// a virtual picture of 10^9 pixels a side and the rainbow computes that
// pixel's colour and opacity from its radius, width, angle range, fades,
// opacities and gradient. With a fixed destination the bow is drawn at one
// depth from a perspective camera, however far the camera is.
//
// The rainbow `ZivaBow` (registered "ZivaBow_"), a transparent `FlipBoard` facing the camera that
// holds no picture: the board maps each covered pixel to a virtual picture of 10^9 a side
// (`set_computed_picture_size`) and the bow computes it (band, angle range, fades, border opacity,
// five-stop gradient; nothing put outside the band, empty ranges and gradient gaps draw nothing),
// rolled to stand on the horizon, at a fixed depth in perspective views when asked, queued as kind
// 4 at distance 0; nine member-bound tracks.
#pragma once

#include "scene3d/meshes/flipboards/FlipBoard.h"

#include "animation/GDoubleAnimation.h"
#include "animation/GOrderColorAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "image/ColorCollections.h"

#include <cstdint>

class Projector;

/// One computed pixel of the bow: its colour and its opacity byte.
struct ZivaBowSample
{
    RGB_Color color;
    uint8_t opacity = 0;
};

class ZivaBow : public FlipBoard
{
public:
    /// The version of the record.
    static constexpr uint8_t version = 1;
    /// The side of the board's virtual picture.
    static constexpr int kVirtualPictureSide = 1000000000;

    ZivaBow();
    ~ZivaBow() override;

    // Parameters; angles pass in degrees and are kept in radians.
    /// The outer radius; the board becomes 2R a side.
    virtual void set_radius(double radius);
    virtual void set_width(double width);
    virtual void set_start_angle(double degrees);
    virtual void set_stop_angle(double degrees);
    virtual void set_start_fade(double degrees);
    virtual void set_end_fade(double degrees);
    virtual void set_transparency(double opacity);
    virtual void set_destination(double depth);
    virtual void set_border_transparency_coeff(double factor);
    /// Violet inside, blue, green, yellow, red outside.
    virtual void set_default_gradient();
    virtual double get_radius() const { return m_Radius; }
    virtual double get_width() const { return m_Width; }
    virtual double get_start_angle() const;
    virtual double get_stop_angle() const;
    virtual double get_start_fade() const;
    virtual double get_end_fade() const;
    virtual double get_transparency() const { return m_Transparency; }
    virtual double get_destination() const { return m_Destination; }
    virtual double get_border_transparency_coeff() const { return m_BorderTransparencyCoeff; }

    // Sampling; (i, j) from the board's left and lower edges in the virtual
    // picture, (x, y) from its left and upper edges in scene units.
    virtual ZivaBowSample compute_picture_sample(int i, int j) const;
    /// Black and clear where nothing is drawn: outside the band, outside
    /// the angle range and where the gradient has no colour.
    virtual ZivaBowSample compute_local_sample(double x, double y) const;
    /// The gradient's colour at p from the band's inner edge; black where
    /// no two stops enclose it.
    virtual RGB_Color band_color(double p) const;
    /// The opacity on the 0 to 255 scale at a point of the band.
    virtual int sample_opacity(double x, double y) const;

    /// Mirrors the gradient: the inner and outer colours change places.
    void swap_gradient_colors();

    bool fixed_destination() const { return m_FixedDestination != 0; }
    void set_fixed_destination(bool on) { m_FixedDestination = on ? 1 : 0; }
    const OrderedColorCollection& gradient() const { return m_RainbowGradient; }
    OrderedColorCollection& gradient() { return m_RainbowGradient; }
    GOrderColorAnimationTrack& gradient_track() { return m_RainbowGradientTrack; }

    // Drawing.
    /// The world depth of the bow's centre in the view.
    double centre_depth(const Projector& view) const;
    void get_PM_size() override;
    RGB_Color compute_color(int x, int y, float& alpha, const PixelMap* picture) override;
    /// Faces the camera with the view's up direction, then rolls about the
    /// viewing axis so that the bow stands on the world's horizontal.
    Matrix3D getAddMatrix(GRenderer& renderer) override;
    /// With a fixed destination in a perspective view, drawn as if its
    /// centre lay at the destination's depth.
    void draw(GRenderer& renderer, RendererType type) override;
    /// One element after the translucent objects, at distance 0.
    void collect_objects_for_draw(RenderingQueue& queue, GRenderer& renderer, RendererType type,
                                  unsigned flags) override;

    /// Version 1: the board, radius, width, gradient, angles, opacity, the
    /// tracks, destination, fixed flag, border factor and its track.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    /// Binds the parameters page's fields to the tracks.
    friend class ZivaBowHandler;
    int32_t m_FixedDestination = 0;
    OwnerBoundTrack<GSUSDoubleAnimationTrack, ZivaBow> m_RadiusTrack;
    OwnerBoundTrack<GSUSDoubleAnimationTrack, ZivaBow> m_WidthTrack;
    OwnerBoundTrack<GDoubleAnimationTrack, ZivaBow> m_StartAngleTrack;
    OwnerBoundTrack<GDoubleAnimationTrack, ZivaBow> m_StopAngleTrack;
    OwnerBoundTrack<GDoubleAnimationTrack, ZivaBow> m_StartFadeTrack;
    OwnerBoundTrack<GDoubleAnimationTrack, ZivaBow> m_EndFadeTrack;
    OwnerBoundTrack<GDoubleAnimationTrack, ZivaBow> m_TransparencyTrack;
    OwnerBoundTrack<GDoubleAnimationTrack, ZivaBow> m_BorderTransparencyCoeffTrack;
    OwnerBoundTrack<GOrderColorAnimationTrack, ZivaBow> m_RainbowGradientTrack;
    int32_t m_PictureSize = kVirtualPictureSide;
    double m_Radius = 200;
    double m_Width = 30;
    double m_StartAngle = 0;
    double m_StopAngle = 3.141592653589793;
    double m_StartFade = 0;
    double m_EndFade = 0;
    double m_Transparency = 0.8;
    double m_Destination = 700;
    double m_BorderTransparencyCoeff = 0.2;
    OrderedColorCollection m_RainbowGradient;
};
