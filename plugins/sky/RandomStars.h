// A sky layer of small round stars placed by a seeded process in the cells
// of two turned cube grids, so that a seed always brings the same sky; it
// turns with its own sky motion and may leave the sky below the horizon
// empty. Its stars are the star geometry's; into an A-buffer it goes as
// that geometry.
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
