// A sky layer of small round stars placed by a seeded process in the cells
// of two turned cube grids, so that a seed always brings the same sky; it
// turns with its own sky motion and may leave the sky below the horizon
// empty. Its stars are the star geometry's; into an A-buffer it goes as
// that geometry.
//
// `RandomStars` (seeded stars in the cells of two turned cube grids through `ABG_RandomStars`,
// reseeding the calling thread's generator before every cell so that any number of threads draw the
// same sky; its smallest size travels only in its track, an unkeyed edit written as a key at frame
// 0), `Moon` (a disk lit by a fake sun that follows the phase, with an optional picture filtered
// over about one pixel, a soft rim and an unlit part coloured or transparent; its values and a copy
// of its picture are prepared into one immutable snapshot at construction, after reading and on
// edits, from which each drawing builds an `ABG_Moon` 10 in front of an `ABG_Halo` put under the
// moon's own `Halo` owner in the A-buffer, or draws the halo and then the disk per pixel; a flat
// disk shows nothing; in line drawings the outline of its disk, only round a linked light the
// selector gives a colour) and `Halo` (the scattering layer under a name of its own); the parts a
// clouds layer embeds, each stored in place: `SkyMapping` (the cloud shell R + H about the earth's
// centre that a ray meets, near root accepted from −tolerance (R + H) on so that a shadow sample
// placed on the shell never falls to the far root; noise coordinates by turn, scale and shift; the
// gradient carried back, none for a zero scale), `CloudsVNoise` (the fractal cloud noise on
// Patterna's `VNoise2D`, which the module links: octaves faded by distance, a feathered edge, the
// far veil from half the blur distance on, and that veil everywhere for a spectrum width of 0 or
// less; wind and turbulence on the clock or a preview's time) and `CloudsPhotometry` (ambient,
// reflected and passing light with edge glow, blended in a band around grazing incidence, over the
// scene's light walk `Illuminance`); the clouds layers that tie them together: `GenericCloudsLayer`
// (mapping, photometry and noise embedded and stored in that order behind the layer's part; drawn
// also into renderers without an evaluator, inside the object's rendering for shaded types, then
// its in-cloud pass; its queue element `CloudsLayerQueueElement` of kind 4 at minus the distance
// from the world origin along the view to the shell, so clouds layers follow the sky's kind-1
// elements, the farthest shell first; its box (−H, −H, 0) to (H, H, H); in parallel views (a
// light's depth map) its shadow depths, each texel's sample placed on the shell along the light so
// that it keeps the near root, none for the plain class, whose sample shows nothing) and
// `AltostratusClouds` on it, the clouds a new sky gets (each pixel's view meets the shell, the
// pattern at the crossing is shaded by the photometry with the shell's normal facing the camera,
// faded over the opacity depth where what is drawn lies just behind it and gone where it lies in
// front; when the camera flies within the opacity depth of the cloud height a fog of the cloud's
// colour at the camera goes over every pixel at 0.99 of its depth, more for far pixels, read in the
// renderer's own A-buffer depth mode 70; default sky over the demo ground `sky-clouds.png`, a night
// sky with moon, halo and stars `sky-night.png`; `CloudsLayerThreads` in the thread sanitizer's
// run); their records (version byte, base part, fields and member-bound tracks) read back byte for
// byte and refuse a cut record with the stream error (`RefuseTruncated`); the string table holds
// the plug-in's name table (64500, 64501); the layers' queue element (kind 1, distance 1 / depth),
// the plug-in's layer counter and names, the scene's layers in depth order (ties by creation) and
// the background threshold (the diagonal of the scene's members other than compound skies).
#pragma once

#include "plugins/sky/SkyLayer.h"
#include "plugins/sky/SkyMotion.h"

#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "image/Colors.h"

#include <cstdint>
#include <memory>

class ABG_RandomStars;

class RandomStars : public SkyLayer
{
public:
    RandomStars();
    ~RandomStars() override;

    /// Version 0, the layer's part, the cell count, four numbers, the seed,
    /// the colours, the tracks, the horizon flag and the sky motion. The
    /// smallest size travels only in its track: an edit without a key is
    /// written as a key at frame 0.
    void write(opstream& os) override;
    void read(ipstream& is) override;
    /// Into an A-buffer as one star geometry; elsewhere per pixel.
    void draw(GRenderer& renderer, RendererType type) override;
    void compute_sample(GRenderer& renderer, SurfaceLocalParameters& sample) override;

    /// The geometry of the layer's present values.
    std::unique_ptr<ABG_RandomStars> make_geometry() const;

    int32_t m_seed = 4309653;
    int32_t m_cells = 50;
    double m_stars_per_cell = 0.0;
    double m_delta_stars_per_cell = 2.0;
    /// The largest star radius, radians.
    double m_size = 0.005;
    /// The smallest radius is this squared times the largest.
    double m_min_size = 0.2;
    double m_alpha = 1.0;
    SkyMotion m_sky_motion;
    bool m_no_stars_below_horizon = true;
    GFColor m_color{0.9f, 0.85f, 0.8f};
    GFColor m_color_delta{0.1f, 0.1f, 0.1f};

    OwnerBoundTrack<GFColorAnimationTrack, RandomStars> m_color_track;
    OwnerBoundTrack<GFColorAnimationTrack, RandomStars> m_color_delta_track;
    OwnerBoundTrack<GDoubleAnimationTrack, RandomStars> m_size_track;
    OwnerBoundTrack<GDoubleAnimationTrack, RandomStars> m_min_size_track;
    OwnerBoundTrack<GDoubleAnimationTrack, RandomStars> m_alpha_track;
    OwnerBoundTrack<GDoubleAnimationTrack, RandomStars> m_stars_per_cell_track;
    OwnerBoundTrack<GDoubleAnimationTrack, RandomStars> m_delta_stars_per_cell_track;

    G_DECLARE_META()
};
