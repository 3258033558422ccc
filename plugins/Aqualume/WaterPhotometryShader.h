// Fresnel water: the lighting model of water surfaces. Each sample mixes
// the mirrored scene with the highlight and what lies behind the water,
// weighted by the polarised Fresnel reflectance; behind the water the
// colour turns from the surface colour to the deep colour with the water's
// thickness and gets a saturation and value adjustment; light spots may
// dapple the shallows. A per-renderer cache remembers what lay behind the
// water. In A-buffer renderings the samples carry water elements of the
// water-sample library, which show the same water at resolve.
//
// `WaterPhotometryShader` ("Fresnel Water", on `EnvironMapShader`, plane map): the polarised
// Fresnel reflectance (1 beyond the critical angle of an index below 1), highlight, diffuse light,
// thickness colour with saturation and value clamped to 255, light spots, nine member-bound tracks,
// record version 1 (0 without tracks); `WaterBackgroundCache` (a `Z_Buffer` per renderer in its
// local storage, filled by samples covering more than 2 of 32 sub-samples); its `ABS_Water` is
// filled by a rendering hook before the threads start, listed while the shader is enabled; strings
// 66-72 and 64500.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GSUSInfo.h"
#include "render/GRenderer.h"
#include "render/Z_Buffer.h"
#include "scene3d/shaders/EnvironMapShader.h"

#include <cfloat>
#include <cstdint>

class ABS_Water;

/// What lay behind the water, per pixel of a renderer's image: a colour
/// and a depth; the largest float marks a pixel not yet filled.
class WaterBackgroundCache : public GRendererLocalStorageItem
{
public:
    static constexpr float Empty = FLT_MAX;

    WaterBackgroundCache() = default;
    /// The renderer's image size, every pixel empty.
    void clear(int width, int height);
    bool holds(long x, long y) const
    {
        return x >= 0 && y >= 0 && x < buffer.get_width() && y < buffer.get_height();
    }

    Z_Buffer buffer{0, 0, AbstractImage::RGB};
};

class WaterPhotometryShader : public EnvironMapShader
{
public:
    /// A cache pixel is filled by a sample covering more than this share
    /// of its pixel: two of the 32 sub-samples.
    static constexpr float CacheFillCoverage = 2.0f / 32.0f;
    /// The thickness assumed without an output sink.
    static constexpr double NoSinkDepth = 10000.0;

    WaterPhotometryShader();
    WaterPhotometryShader(const WaterPhotometryShader&) = delete;
    WaterPhotometryShader& operator=(const WaterPhotometryShader&) = delete;
    /// Withdraws and deletes the surface record.
    ~WaterPhotometryShader() override;

    void set_default();

    /// Clears (making it first) the renderer's background cache, then
    /// prepares the environment map.
    void prepare_to_draw(G3D_Object* object, GRenderer& renderer) override;
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    /// Attaching an object also excludes it from the mirror image.
    void attaching_to_object(G3D_Object* object, bool attach) override;
    bool isTranslucent() override { return true; }
    /// The base first; then the surface record is listed (filled) or
    /// withdrawn. True.
    bool notifyShadik(bool on) override;
    /// Version 1: the environment-map part, the fields, the nine tracks.
    void write(opstream& os) override;
    /// Versions 0 (no tracks) and 1.
    void read(ipstream& is) override;

    const GFColor& getSurfaceColor() const { return m_SurfaceColor; }
    const GFColor& getDeepColor() const { return m_DeepColor; }
    const GFColor& getShallowColorAmplitude() const { return m_ShallowColorAmplitude; }
    void setSurfaceColor(const GFColor& c) { m_SurfaceColor = c; }
    void setDeepColor(const GFColor& c) { m_DeepColor = c; }
    void setShallowColorAmplitude(const GFColor& c) { m_ShallowColorAmplitude = c; }
    TGSNumber<double, 1> getDepth() const { return m_DeepDepth; }
    void setDepth(double v) { m_DeepDepth = v; }
    double getSnellCoeff() const { return m_SnellCoeff; }
    double getReflectionCoeff() const { return m_ReflectionCoeff; }
    double getPolarization() const { return m_Polarization; }
    double getPhongCoeff() const { return m_PhongCoeff; }
    double getSaturation() const { return m_Saturation; }
    double getValue() const { return m_Value; }
    void setSnellCoeff(double v) { m_SnellCoeff = v; }
    void setReflectionCoeff(double v) { m_ReflectionCoeff = v; }
    void setPolarization(double v) { m_Polarization = v; }
    void setPhongCoeff(double v) { m_PhongCoeff = v; }
    void setSaturation(double v) { m_Saturation = v; }
    void setValue(double v) { m_Value = v; }
    bool getShallowLighting() const { return m_ShallowLighting != 0; }
    void setShallowLighting(bool on) { m_ShallowLighting = on ? 1 : 0; }

    /// The Fresnel reflectance at an angle of incidence (radians).
    double reflectance(double theta) const { return getReflectionIntensity(theta); }
    /// Copies the parameters into the surface record. The rendering hook
    /// calls it before the rendering threads start.
    void fill_body();
    ABS_Water* body() const { return m_Body; }
    /// The renderer's background cache; null before the first drawing.
    WaterBackgroundCache* cache(const GRenderer& renderer) const;

    GFColorAnimationTrack& surface_color_track() { return m_SurfaceColor_track; }
    GFColorAnimationTrack& deep_color_track() { return m_DeepColor_track; }
    GSUSDoubleAnimationTrack& deep_depth_track() { return m_DeepDepth_track; }
    GDoubleAnimationTrack& snell_coeff_track() { return m_SnellCoeff_track; }
    GDoubleAnimationTrack& reflection_coeff_track() { return m_ReflectionCoeff_track; }
    GDoubleAnimationTrack& polarization_track() { return m_Polarization_track; }
    GDoubleAnimationTrack& phong_coeff_track() { return m_PhongCoeff_track; }
    GDoubleAnimationTrack& saturation_track() { return m_Saturation_track; }
    GDoubleAnimationTrack& value_track() { return m_Value_track; }

    G_DECLARE_META()

protected:
    /// P times the p-polarised reflectance plus (1 - P) times the
    /// s-polarised one; 1 beyond the critical angle of an index below 1.
    virtual double getReflectionIntensity(double theta) const;

private:
    void attach_hook(bool on);
    static void RenderingBegins(GCallBackReason reason, void* info, void* data);

    int32_t m_ShallowLighting = 0;
    OwnerBoundTrack<GFColorAnimationTrack, WaterPhotometryShader> m_SurfaceColor_track,
        m_DeepColor_track;
    OwnerBoundTrack<GSUSDoubleAnimationTrack, WaterPhotometryShader> m_DeepDepth_track;
    OwnerBoundTrack<GDoubleAnimationTrack, WaterPhotometryShader> m_SnellCoeff_track,
        m_ReflectionCoeff_track, m_Polarization_track, m_PhongCoeff_track, m_Saturation_track,
        m_Value_track;
    GFColor m_SurfaceColor;
    GFColor m_DeepColor;
    double m_SnellCoeff = 1.33;
    double m_PhongCoeff = 0.4;
    double m_ReflectionCoeff = 1.0;
    double m_Polarization = 0.8;
    double m_Saturation = 0.8;
    double m_Value = 0.7;
    double m_DeepDepth = 0.0;
    GFColor m_ShallowColorAmplitude;
    GRenderer::LocalStorageIndex m_CacheIndex;
    ABS_Water* m_Body;
};
