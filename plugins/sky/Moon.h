// The moon in the sky: an elliptical disk towards a parallel light, lit by
// a fake sun that follows its phase, with an optional picture on the disk,
// a soft rim, an unlit part coloured or transparent, and a halo around it.
// Sizes are in half-turns, the unit of the layer's angles. A halo layer
// alone is the scattering layer under a name of its own; every moon owns
// one as the owner of its halo geometry in the A-buffer.
//
// The moon's render values and picture are prepared into one immutable
// snapshot at construction, after reading and on edits; every drawing
// takes that snapshot whole.
#pragma once

#include "plugins/sky/ScatteringLayer.h"

#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "animation/PixelMapLocationAnimation.h"
#include "image/Colors.h"
#include "image/PixelMapLocation.h"

#include <memory>
#include <mutex>

class ABG_Halo;
class ABG_Moon;
class PixelMap;

class Halo : public ScatteringLayer
{
public:
    Halo();
    ~Halo() override;

    G_DECLARE_META()
};

class Moon : public ScatteringLayer
{
public:
    /// What one drawing reads.
    struct Prepared
    {
        Vector3D dir;
        double disk_w = 0, disk_h = 0, halo_w = 0, halo_h = 0;
        GFColor disk_color, halo_color, ambient;
        bool transparent_unlit = true, use_image = false, filter = true;
        double halo_alpha = 0, soft_edge = 0, phase = 0, fake_sun_elevation = 0;
        int32_t blend_mode = MixUsingOpacity;
        double depth = 0;
        bool cover_background = false;
        /// A copy of the picture as it was when prepared, when one is shown.
        std::shared_ptr<const PixelMap> picture;
    };

    Moon();
    ~Moon() override;

    /// Version 0: the scattering part, sizes, colours, the unlit flag,
    /// halo and phase values, the picture flags, the picture, the tracks.
    void write(opstream& os) override;
    void read(ipstream& is) override;
    /// Mixes by opacity, where the scattering layers add.
    void on_created(AbstractCommand& collector) override;
    /// Into an A-buffer as a disk geometry 10 in front of a halo geometry;
    /// elsewhere per pixel, the halo first, then the disk. Line drawings
    /// show the disk's outline in the colour the selector gives the linked
    /// light, and nothing without one.
    void draw(GRenderer& renderer, RendererType type) override;
    /// Within a drawing, the pass being drawn; outside, the disk.
    void compute_sample(GRenderer& renderer, SurfaceLocalParameters& sample) override;

    /// Makes the frame, the sizes, the fake sun and the picture of the
    /// present values into the snapshot renderings read; call after edits.
    void prepare_geometry();
    std::shared_ptr<const Prepared> prepared() const;
    /// The disk of the snapshot at `depth`, its picture filtered over about
    /// one pixel of `renderer` (none: over one texel).
    std::unique_ptr<ABG_Moon> make_disk(const Prepared& p, double depth,
                                        const GRenderer* renderer) const;
    std::unique_ptr<ABG_Halo> make_halo(const Prepared& p) const;
    /// The picture's filter radius in texels for a picture `picture_width`
    /// wide seen in `raster_width` pixels over `raster_angle`.
    static double filter_radius(double disk_r, long picture_width, long raster_width,
                                double raster_angle);

    double m_disk_r = 0.005;
    double m_halo_r = 0.01;
    double m_aspect_ratio = 1.0;
    GFColor m_disk_color{1.0f, 1.0f, 1.0f};
    GFColor m_moon_ambient{0.5f, 0.5f, 0.5f};
    GFColor m_halo_color{1.0f, 0.8f, 0.5f};
    double m_soft_edge = 0.1;
    double m_halo_alpha = 0.2;
    /// Radians: 0 new moon, pi full moon.
    double m_moon_phase;
    /// Radians: the fake sun's (and the picture's) turn about the view axis.
    double m_fake_sun_elevation;
    bool m_image_enabled = true;
    bool m_image_filter = true;
    bool m_transparent_unlit = true;
    PixelMapLocation m_moon_image_loc;

    using DoubleTrack = OwnerBoundTrack<GDoubleAnimationTrack, Moon>;
    using ColorTrack = OwnerBoundTrack<GFColorAnimationTrack, Moon>;
    ColorTrack m_disk_color_track, m_moon_ambient_track, m_halo_color_track;
    DoubleTrack m_disk_r_track, m_halo_r_track, m_aspect_ratio_track, m_soft_edge_track,
        m_halo_alpha_track, m_moon_phase_track, m_fake_sun_elevation_track;
    OwnerBoundTrack<PixelMapLocationAnimationTrack, Moon> m_moon_image_loc_track;

    G_DECLARE_META()

protected:
    void light_source_changed() override { prepare_geometry(); }

private:
    /// Only the owner of the halo geometry; never in the scene.
    Halo m_halo_owner;
    mutable std::mutex m_prepared_guard;
    std::shared_ptr<const Prepared> m_prepared;
};
