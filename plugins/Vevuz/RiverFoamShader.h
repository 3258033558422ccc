// RiverFoamShader: the older foam of a river. A noise pattern of foam
// colour drifts downstream with the flow and shows where its placing
// conditions (altitude, slope, slope direction) hold, in bands beside the
// two shores, and on steep parts of the surface. Lit by its own Phong part
// unless the sample is steep.
//
// prepare_to_draw binds the river being drawn and runs before the samples
// are shaded; doit reads the shader and writes only its sample, so a
// picture is the same with any number of strips.
//
// `RiverFoamShader` (the first version's foam, a `PhongPhotometricShader` of kind 0x9000) paints
// drifting noise foam where its placing conditions hold, in shore bands and on steep water; its
// steep threshold is a hash of the sample's (u, v) cell and the frame, so pictures do not depend on
// strips.
#pragma once

#include "scene3d/shaders/ColorDeviation.h"
#include "scene3d/shaders/StockShaders.h"

#include <cstdint>

class NewNoiseData2D;
class RiverSurface;

/// The noise both foam shaders start with, set when the deviation's noise
/// has a parameter block.
void SetFoamNoiseDefaults(NewColorDeviation2D& deviation);
/// The deviation's noise block; null when its noise has none.
NewNoiseData2D* FoamNoiseOf(const NewColorDeviation2D& deviation);

class RiverFoamShader : public PhongPhotometricShader
{
public:
    /// The placing conditions of getFoamShaderPar and setFoamShaderPar:
    /// altitudes, then the five angles in degrees.
    struct Conditions
    {
        double altitude_min = 0, altitude_max = 0;
        double orientation = 0, orientation_range = 0;
        double slope_min = 0, slope_max = 0;
        double flat_limit = 0;
    };

    RiverFoamShader();
    ~RiverFoamShader() override;

    void setFoamShaderDefault();

    /// Binds the river (or nothing), the frame and the noise frequencies;
    /// a record older than the shore bands takes them from the river's surf.
    void prepare_to_draw(G3D_Object* object, GRenderer& renderer) override;
    /// True; paints the foam where it may show, leaving other samples.
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    /// 1 when the placing conditions let foam show at the sample.
    int ApplyingConditions(const SurfaceLocalParameters& s) const;
    /// The steep-foam threshold's draw at the sample: uniform in [0, 1),
    /// a function of the (u, v) cell (1/4096 a side) and the frame only.
    double steep_draw(const SurfaceLocalParameters& s) const;

    void write(opstream& os) override;
    /// Refuses a damaged record with the stream exception; a newer version
    /// is read as the newest and logged.
    void read(ipstream& is) override;

    Conditions getFoamShaderPar() const;
    void setFoamShaderPar(const Conditions& c);
    void getAddFoamPar(double& left, double& right) const;
    void setAddFoamPar(double left, double right);
    void enableFoamBesideShores(bool on) { m_foamBesideShores = on ? 1 : 0; }
    bool enableFoamBesideShores() const { return m_foamBesideShores != 0; }
    double getMixingDepth() const { return m_mixingDepth; }
    void setMixingDepth(double depth) { m_mixingDepth = depth; }
    bool get_ignore_all() const { return m_ignoreAll != 0; }
    void set_ignore_all(bool on) { m_ignoreAll = on ? 1 : 0; }
    /// The deviation's noise block; null when its noise has none.
    NewNoiseData2D* get_noise() const;
    NewColorDeviation2D& get_colour_deviation() { return m_colourDeviation; }
    const double* get_reference_values() const { return m_referenceValues; }
    int get_stream_version() const { return m_streamVersion; }
    RiverSurface* get_river() const { return m_river; }
    double get_across_frequency() const { return m_acrossFrequency; }
    double get_along_frequency() const { return m_alongFrequency; }
    double get_flow_rate() const { return m_flowRate; }

    G_DECLARE_META()

private:
    void convertParameters();

    NewColorDeviation2D m_colourDeviation;
    double m_referenceValues[2] = {0, 0};
    int32_t m_ignoreAll = 1;
    int32_t m_currentFrame = 0;
    double m_altitudeMin = 0, m_altitudeMax = 0;
    double m_orientation = 0, m_orientationRange = 0;
    double m_slopeMin = 0, m_slopeMax = 0;
    double m_cosFlatLimit = 0;
    double m_mixingDepth = 1;
    double m_cosSlopeMin = 1, m_cosSlopeMax = 0;
    double m_directionX = 0, m_directionY = -1;
    double m_acrossFrequency = 0, m_alongFrequency = 0;
    double m_flowRate = 0;
    RiverSurface* m_river = nullptr;
    double m_leftBand = 0, m_rightBand = 0;
    int32_t m_foamBesideShores = 0;
    int m_streamVersion = 2;
};
