// The A-buffer elements of Fresnel water: the surface record that holds the
// water's parameters, which its shader fills before each rendering, and the
// water sample, which carries the reflectance (as its opacity), the
// diffuse light, the mirrored light with the highlight, and the strength of
// the light spots. At resolve the sample turns the light of every element
// behind it through the water, by the thickness between them, as the
// depth-buffer shading does: from the surface colour to the deep colour,
// then a saturation and value adjustment.
#pragma once

#include "render/ABE.h"

#include <cstdint>

/// Light from behind, `behind`, seen through `thickness` of water that turns
/// from the surface colour to the deep colour at `deep_depth` (with a deep
/// depth of 0 any thickness shows the deep colour alone), then its
/// saturation and value (as the image library's 8-bit HSV colour) scaled by
/// the two factors and clamped to 255.
GFColor WaterRefraction(const GFColor& behind, double thickness, const GFColor& surface,
                        const GFColor& deep, double deep_depth, double saturation, double value);

class ABS_Water : public ABE_Kind<ABS_Water, ABS_C>
{
public:
    static constexpr GClassID ClassID{0x41717561, 0x426F6479};
    /// Bytes of the packed record: fourteen floats.
    static constexpr unsigned PackedSize = 56;

    using ABE_Kind::ABE_Kind;
    ABS_Water() = default;

    /// A record with this one's parameters, without a shader id.
    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    unsigned SizeOf() const override { return PackedSize; }
    int Pack(char* out) const override;
    int Unpack(char* in, ABS_C* body) override;
    /// Refuses fewer bytes than the record, and numbers that are not finite.
    long UnpackChecked(const char* in, long available, ABS_C* body) override;
    /// The light `color` seen through `distance` of the water.
    GFColor mix(const GFColor& color, float& opacity, float distance) override;

    /// What lies behind (already lit by the spots) seen through a water
    /// layer of the thickness, with the saturation and value adjustment.
    GFColor refracted(const GFColor& behind, float thickness) const;

    GFColor surface_color;
    GFColor deep_color;
    float deep_depth = 0.0f;
    float phong_coeff = 0.0f;
    float reflection_coeff = 1.0f;
    float saturation = 1.0f;
    float value = 1.0f;
    GFColor shallow_color_amplitude;
};

class ABV_Water : public ABV_Kind<ABV_Water>
{
public:
    static constexpr GClassID ClassID{0x41717561, 0x53616D70};

    using ABV_Kind::ABV_Kind;
    ABV_Water() = default;
    ABV_Water(float zmin, float zmax, float reflectance, const GFColor& diffuse,
              const GFColor& reflection, float spots, ABS_Water* body, uint32_t mask, float area,
              float depth, int32_t surf_id);

    /// A pooled sample (the heap without a pool); null when out of memory.
    static ABV_C* create(FixedAlloc::PoolManagerRegistry* registry, float zmin, float zmax,
                         float reflectance, GFColor diffuse, GFColor reflection, float spots,
                         ABS_Water* body, uint32_t mask, float area, float depth, int32_t surf_id);

    /// With the given body when it is water, else with this one's.
    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    unsigned SizeOf() const override;
    int Pack(char* out) const override;
    int Unpack(char* in, ABS_C* body) override;
    bool isTransparent() const override { return true; }
    /// (1 - reflectance) of the light from behind.
    GFColor mix(const GFColor& behind, float& opacity) override;
    /// The mirrored light with the highlight, weighted by the reflectance
    /// and the reflection coefficient, plus the weighted diffuse light.
    GFColor ownLight() override;
    /// The light of an element at `distance` seen through the water down
    /// to it, the light spots added first.
    GFColor transform(const GFColor& color, float& opacity, float distance) override;
    using ABV_C::transform;
    long globID() const override { return body ? body->ShaderID() : -1; }
    void setBody(ABS_C* b) override;
    ABS_C* getBody() const override { return body; }

    /// The diffuse light; the mirrored light is the sample's colour and the
    /// reflectance its opacity.
    GFColor diffuse;
    float spots = 0.0f;
    ABS_Water* body = nullptr;
};
