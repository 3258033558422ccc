// WaterShader: flat water lit as an environment map in plane-map mode. A
// water sample mixes the mirrored scene, weighted by the Fresnel factor,
// with what lies behind it, tinted from the surface colour towards the deep
// colour as the water in front of it thickens. In depth-buffer renderings a
// pixel covered by water once takes no second layer; in coverage-buffer
// renderings the sample carries a water volume to the renderer instead.
//
// `WaterShader` (`WaterShader.h`) is the plane-map shader of water: the Fresnel s-amplitude mixes
// its lit surface with what lies behind, tinted by a smoothstep of the thickness towards the deep
// colour; in depth-buffer renderings a pixel covered once takes no second layer (atomic bits sized
// by the first preparation and kept until every preparation has relaxed); in coverage-buffer
// renderings its samples carry an `ABV_PWater` of its registered `ABS_PWater`; records 1 to 5 read.
//
// The covered-pixel bits are sized and cleared once per rendering, by the first preparation on a
// strip thread of a new rendering (`GForkRendering::CurrentRendering`, the number each run of a
// rendering in strips gives the threads that draw its strips), so water of another object drawn
// later with the same shader adds nothing over covered pixels; drawings outside a rendering clear
// them at the first preparation after all relaxed.
//
// Map rendering (`scene3d/viewports/EnvironMapRendering.h`): before the strips of a software
// rendering, `EnvironMapShaderCollector` walks the render list (last object first; children with
// mask bit 1, hidden objects with bit 2; a plant's materials, the shader tree, the texture contents
// of a mesh shader's areas and the entries of a 3DS material) and each environment-map shader it
// finds prepares its maps for its object (`prepare_maps`: nothing while `Busy` or when the view
// does not see the object's box; one preparation at a time; "First Frame" becomes "Never").
//
// Cube faces are six views from the centre of the object's box with the face's field of view; a
// plane map is the view's camera mirrored in the object's plane (up turned over, the window
// flipped), clipped to the mirrored side and beyond the object's nearest corner, at the map scale,
// and looked up at the place of the renderer's strip in the picture.
#pragma once

#include "animation/GFColorAnimation.h"
#include "image/Colors.h"
#include "scene3d/shaders/EnvironMapShader.h"

#include <atomic>
#include <memory>

class ABS_PWater;

class WaterShader : public EnvironMapShader
{
public:
    WaterShader();
    ~WaterShader() override;

    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    /// Hands the colours and depth to the volume prototype; the first
    /// caller sizes and clears the covered-pixel bits, which then stay
    /// until every caller has relaxed.
    void prepare_to_draw(G3D_Object* object, GRenderer& renderer) override;
    /// The last caller to relax lets the next preparation clear the bits.
    void relax_after_draw(G3D_Object* object, GRenderer& renderer) override;
    bool isTranslucent() override { return true; }
    bool notifyShadik(bool on) override;

    /// Version 5, the environment-map part, the colours, deep at,
    /// refraction, reflection intensity and the five tracks.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    void SetWaterSurfaceColor(const RGB_Color& c) { m_surface_color = c; }
    const RGB_Color& get_WaterColorSurface() const { return m_surface_color; }
    void SetWaterDeepColor(const RGB_Color& c) { m_deep_color = c; }
    const RGB_Color& get_WaterColorDeep() const { return m_deep_color; }
    void SetDepth(float d) { m_deep_at = d; }
    float get_WaterDeepAt() const { return m_deep_at; }
    void SetCRefraction(float r) { m_refraction = r; }
    float GetCRefraction() const { return m_refraction; }
    void SetReflectionIntensity(float k) { m_reflection_intensity = k; }
    float GetReflectionIntensity() const { return m_reflection_intensity; }
    GFColorAnimationTrack& surface_color_track() { return m_surface_color_track; }
    GFColorAnimationTrack& deep_color_track() { return m_deep_color_track; }
    GDoubleAnimationTrack& depth_track() { return m_deep_at_track; }
    GDoubleAnimationTrack& refraction_track() { return m_refraction_track; }
    GDoubleAnimationTrack& reflection_track() { return m_reflection_intensity_track; }

    /// The Fresnel factor of a view at `theta` (radians) from the normal:
    /// the amplitude of the s-polarised reflection, |sin(θ − θt)| /
    /// |sin(θ + θt)|, with (refraction − 1)/(refraction + 1) along the
    /// normal; clamped to 0..1.
    static double Fresnel(double theta, double refraction);
    /// The weight of the deep colour for water of the thickness: smooth
    /// from 0 to 1 as the thickness reaches deep_at.
    static double DeepWeight(double thickness, double deep_at);

    /// Whether the pixel (full-viewport index) is covered by water in the
    /// rendering under way.
    bool covered(long index) const;

    G_DECLARE_META()

private:
    void cover(long index);

    RGB_Color m_surface_color;
    RGB_Color m_deep_color;
    float m_deep_at = 30.0f;
    float m_refraction = 4.0f / 3.0f;
    float m_reflection_intensity = 1.0f;
    std::unique_ptr<std::atomic<uint32_t>[]> m_covered;
    long m_covered_bits = 0;
    bool m_prepared = false;
    /// Preparations not yet relaxed.
    int m_users = 0;
    /// The rendering the bits belong to (0: none of a rendering's strips).
    unsigned m_rendering = 0;
    std::unique_ptr<ABS_PWater> m_prototype;
    OwnerBoundTrack<GFColorAnimationTrack, WaterShader> m_surface_color_track, m_deep_color_track;
    OwnerBoundTrack<GDoubleAnimationTrack, WaterShader> m_deep_at_track, m_refraction_track,
        m_reflection_intensity_track;
};
