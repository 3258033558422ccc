// The shaders that draw a river's small waves during a software rendering.
// GeneralWaveShader binds itself to the river being drawn, takes its time
// and the eye, and fades waves smaller than a pixel; FlowingRipplesShader
// tilts the normal by three octaves of drifting value noise;
// ExternalPerturbationsShader adds the waves of the river's perturbation
// sets to the height and the normal. Their record is that of Shader.
//
// prepare_to_draw runs before the samples are shaded, never concurrently;
// doit reads the shader and the river and writes only its sample.
//
// `WaveShaders.h` holds `GeneralWaveShader` (binds the drawn `RiverSurface` weakly, takes its time
// and, in a perspective view, the pixel scale and the local eye, and fades waves from 0.3 to 10
// pixels), `FlowingRipplesShader` (a bump of three drifting octaves of Patterna's `VNoise2D`, which
// the plug-in now links) and `ExternalPerturbationsShader` (the switched-on sets' waves as height
// and normal; bound once, at its first prepare with a set on). Their record is `Shader`'s.
//
// A river of perturbation type "Shader" puts them into the materials of its flora contents in its
// render-start hook of a software rendering (`add_rem_perturbation_shaders`) and takes them out,
// condemned, when the last view port that began one ends or cancels it, whatever the river's
// visibility then; a material holding a "FoamShader" gets none, one holding them gets no second,
// and a material's own shader of the same type word is kept and the wave shader left out (the
// sorted shader list would destroy it). The material is prepared again by every strip under the
// mesh shader's lock while other strips shade, so the shaders write a field only when its value
// changes and `doit` only reads.
//
// A river of type "Mesh" lays its ripples into the grid instead, in the rebuild after the
// perturbation sets collect (`RiverRipples.h`: `RiverInternalArrays` of one rebuild, the
// rectangular stream, the landed `Diffusion` for smoothing, the sets' heights, the borders never
// moved).
#pragma once

#include "base/GObject.h"
#include "math/Vector3D.h"
#include "scene3d/shaders/Shader.h"

#include <cstdint>
#include <utility>
#include <vector>

class RiverSurface;
class RiverPerturbations;

/// v raised by whole units until it is not negative (a pattern's v after
/// drifting back by the flow); a long drift needs no long loop.
double RaisedByWholeUnits(double v);

class GeneralWaveShader : public Shader
{
public:
    GeneralWaveShader();

    /// Binds the river (or nothing), its time, the wave length and, for a
    /// perspective view, the pixel scale and the eye in local coordinates.
    void prepare_to_draw(G3D_Object* object, GRenderer& renderer) override;
    /// The length of the waves drawn, for the fade only; -1 here.
    virtual double characteristic_wave_length();
    /// How much of the waves is drawn at the distance from the eye: none at
    /// 0.3 pixels a wave or less, all at 10 or more, linear between.
    virtual double detail_weight(double distance) const;
    /// detail_weight at a local position, its distance taken only in a
    /// perspective view.
    double detail_weight_at(const Vector3D& position) const;

    RiverSurface* get_river() const { return m_river.get(); }
    double get_river_time() const { return m_riverTime; }
    double get_wave_length() const { return m_waveLength; }
    double get_pixel_scale() const { return m_pixelScale; }
    const Vector3D& get_eye_point() const { return m_eyePoint; }

    G_DECLARE_META()

protected:
    TGPointer<RiverSurface> m_river;
    double m_riverTime = 0;
    double m_waveLength = -1;
    double m_pixelScale = -1;
    Vector3D m_eyePoint;
};

class FlowingRipplesShader : public GeneralWaveShader
{
public:
    FlowingRipplesShader();

    void set_default();
    /// The base prepare, then the ripple settings of a bound river.
    void prepare_to_draw(G3D_Object* object, GRenderer& renderer) override;
    /// False, leaving the sample, without a river or with no amplitude;
    /// else tilts the normal by the drifting ripples there.
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    /// 0.3 of the river's two wave lengths together; -1 without a river.
    double characteristic_wave_length() override;
    /// The summed gradient of the three noise octaves at (u, v).
    std::pair<double, double> ripple_gradient(double u, double v) const;

    double get_amplitude() const { return m_amplitude; }
    double get_across_spacing() const { return m_acrossSpacing; }
    double get_along_spacing() const { return m_alongSpacing; }
    double get_flow_rate() const { return m_flowRate; }
    int32_t get_seed() const { return m_seed; }
    /// The pattern's v at v: drifted back by the flow and raised by whole
    /// units until it is not negative.
    double drifted_v(double v) const;

    G_DECLARE_META()

private:
    double m_amplitude = 0;
    double m_acrossSpacing = 0;
    double m_alongSpacing = 0;
    double m_flowRate = 0;
    int32_t m_seed = 0;
};

class ExternalPerturbationsShader : public GeneralWaveShader
{
public:
    ExternalPerturbationsShader();

    /// Once bound, later prepares change nothing; binds the river's sets
    /// only when one of them is switched on.
    void prepare_to_draw(G3D_Object* object, GRenderer& renderer) override;
    /// True; raises the sample by the sets' summed wave and tilts its normal
    /// by their slopes, faded below a pixel. Nothing while unbound.
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    /// 0.7 of the mean wave length of the river's sets; 0 without any.
    double characteristic_wave_length() override;
    bool is_bound() const { return m_perturbationSets != nullptr; }

    G_DECLARE_META()

private:
    const std::vector<TGPointer<RiverPerturbations>>* m_perturbationSets = nullptr;
};
