// FoamShader: the river's current foam, laid over the samples of one area
// of a water surface. The foam comes from a texture or from a noise
// gradient, drifts downstream with the flow, fades along a boat's trace
// when a wake hands it one, and may add foam where waves are steep.
//
// Prepares of every foam shader (this one and the older RiverFoamShader)
// hold the module's foam lock (FoamLock); doit, get_color and get_opacity
// only read the shader and write the sample they are given.
//
// `FoamShader` (a `PostProcessShaderInArea`) lays textured or noise foam in its area, drifting with
// the flow, faded along a wake's trace, with steep foam; the prepares of all foam shaders hold the
// module's foam lock (`FoamLock()`), write a field only when it changes, and `doit` only reads.
#pragma once

#include "scene3d/meshes/shader/PostProcessShaderInArea.h"
#include "scene3d/shaders/ColorDeviation.h"

#include <cstdint>

class AdvancedTextureShader;
class ConstantColorShader;
class GCriticalSection;
class LinearSpline;
class NewNoiseData2D;
class RiverSurface;
class Vector3D;

/// The lock that serialises the prepares of all foam shaders.
GCriticalSection& FoamLock();

/// Stores a prepared field only when its value changes: strips prepare
/// again while others shade, and never write what those read.
template <class T> void StoreFoamField(T& field, const T& value)
{
    if (!(field == value))
        field = value;
}

class FoamShader : public PostProcessShaderInArea
{
public:
    enum Style : int32_t
    {
        TextureFoam = 0,
        NoiseFoam = 1
    };

    FoamShader();
    ~FoamShader() override;
    FoamShader(const FoamShader&) = delete;
    FoamShader& operator=(const FoamShader&) = delete;

    void set_default();

    /// Under the foam lock: the base prepare, the frame, the river's flow
    /// rate and the first trace point that the fade looks at.
    void prepare_to_draw(G3D_Object* object, GRenderer& renderer) override;
    /// The base result; with steep foam on, a sample inside the area whose
    /// normal z is below 0.5 gets more foam, all of it at nz = -1.
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    GFColor get_color(const SurfaceLocalParameters& s, GRenderer& renderer) override;
    float get_opacity(const SurfaceLocalParameters& s, GRenderer& renderer) override;
    /// 1 without a trace; else falls from 1 at the boat to 0 at the trace
    /// foam length behind it, by the trace point nearest to the position.
    double get_attenuation(const Vector3D& position) const;

    /// The wake's trace (owned by the wake) and how far behind the boat
    /// the foam reaches; null clears both and the first trace index.
    void set_wake_trace(const LinearSpline* trace, double foamLength);
    const LinearSpline* get_wake_trace() const { return m_wakeTrace; }
    double get_trace_foam_length() const { return m_traceFoamLength; }
    int get_first_trace_index() const { return m_firstTraceIndex; }

    int32_t get_foam_style() const { return m_foamStyle; }
    void set_foam_style(int32_t style) { m_foamStyle = style; }
    bool get_additional_foam() const { return m_additionalFoam; }
    void set_additional_foam(bool on) { m_additionalFoam = on; }
    NewNoiseData2D* get_noise() const;
    NewColorDeviation2D& get_colour_deviation() { return m_colourDeviation; }
    AdvancedTextureShader* get_texture_shader() const { return m_textureShader; }
    ConstantColorShader* get_const_color_shader() const { return m_constantColourShader; }
    RiverSurface* get_river() const { return m_river; }
    double get_flow_rate() const { return m_flowRate; }

    void write(opstream& os) override;
    /// Refuses a damaged record with the stream exception; a newer version
    /// is read as the newest and logged; a sub-shader missing from the
    /// record keeps the constructor's.
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    /// The sample with v drifted by the flow (and the colour of the layer
    /// record it refers to).
    SurfaceLocalParameters drifted(const SurfaceLocalParameters& s) const;

    NewColorDeviation2D m_colourDeviation;
    const LinearSpline* m_wakeTrace = nullptr;
    double m_traceFoamLength = 0;
    int32_t m_firstTraceIndex = 0;
    int32_t m_currentFrame = 0;
    int32_t m_foamStyle = NoiseFoam;
    bool m_additionalFoam = false;
    double m_flowRate = 0;
    RiverSurface* m_river = nullptr;
    AdvancedTextureShader* m_textureShader = nullptr;
    ConstantColorShader* m_constantColourShader = nullptr;
};
