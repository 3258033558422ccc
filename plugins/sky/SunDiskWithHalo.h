// The sun in the sky: an elliptical disk with a soft rim, an elliptical
// halo and a crown of random spikes, following a parallel light. Towards
// the horizon every value blends into a set of dawn values. Sizes are in
// half-turns, the unit of the layer's angles.
//
// The values a rendering reads (colours, sizes, the sorted spikes) are
// prepared into one geometry at construction, after reading and on edits;
// each drawing takes that snapshot as a whole, so renderings on other
// threads never see it change under them.
#pragma once

#include "plugins/sky/ScatteringLayer.h"

#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "image/Colors.h"

#include <cstdint>
#include <memory>
#include <mutex>

class ABG_Sun;

class SunDiskWithHalo : public ScatteringLayer
{
public:
    SunDiskWithHalo();
    ~SunDiskWithHalo() override;

    /// Version 2: the scattering part, the disk's and halo's values and
    /// tracks, the additive flag, the spikes' values and tracks.
    void write(opstream& os) override;
    /// Versions 0 to 2; values a version lacks keep their defaults.
    void read(ipstream& is) override;
    /// Into an A-buffer as the prepared sun geometry; elsewhere per pixel;
    /// in line drawings a symbol of sixteen rays round an outline, in the
    /// linked light's selector colour (nothing when the selector draws
    /// the light in no colour).
    void draw(GRenderer& renderer, RendererType type) override;
    void compute_sample(GRenderer& renderer, SurfaceLocalParameters& sample) override;

    /// 1 at and below the horizon, 0 in full daylight.
    double dawn_weight() const;
    /// Makes the frame, the blended values and the spikes of the present
    /// values into the snapshot renderings read; call after edits.
    void prepare_geometry();
    /// The snapshot the next drawing takes.
    std::shared_ptr<const ABG_Sun> prepared() const;

    double m_disk_r = 0.005;
    double m_disk_rx = 0.007;
    double m_disk_ry = 0.006;
    GFColor m_disk_color{1.0f, 1.0f, 1.0f};
    GFColor m_disk_color_dawn{1.0f, 0.8f, 0.7f};
    double m_soft_edge = 0.8;
    double m_halo_alpha = 0.4;
    double m_halo_alpha_dawn = 0.6;
    double m_halo_r = 0.1;
    double m_halo_rx = 0.7;
    double m_halo_ry = 0.15;
    GFColor m_halo_color{1.0f, 0.8f, 0.5f};
    GFColor m_halo_color_dawn{0.8f, 0.6f, 0.5f};
    double m_dawn_altitude = 0.2;
    bool m_additive_color = true;
    bool m_spikes_enabled = true;
    int32_t m_spikes_seed = 5;
    int32_t m_spikes_number = 250;
    double m_spike_radius = 1.0;
    double m_spike_width = 0.25;
    double m_opacity_coeff = 1.0;

    using DoubleTrack = OwnerBoundTrack<GDoubleAnimationTrack, SunDiskWithHalo>;
    using ColorTrack = OwnerBoundTrack<GFColorAnimationTrack, SunDiskWithHalo>;
    DoubleTrack m_spike_radius_track, m_spike_width_track, m_opacity_coeff_track;
    ColorTrack m_disk_color_track, m_disk_color_dawn_track, m_halo_color_track,
        m_halo_color_dawn_track;
    DoubleTrack m_disk_r_track, m_disk_rx_track, m_disk_ry_track, m_soft_edge_track, m_halo_r_track,
        m_halo_rx_track, m_halo_ry_track, m_halo_alpha_track, m_halo_alpha_dawn_track,
        m_dawn_altitude_track;

    G_DECLARE_META()

protected:
    void light_source_changed() override { prepare_geometry(); }

private:
    /// The symbol of the view ports.
    void draw_symbol(GRenderer& renderer);

    mutable std::mutex m_prepared_guard;
    std::shared_ptr<const ABG_Sun> m_prepared;
};
