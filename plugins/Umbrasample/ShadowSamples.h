// The A-buffer elements of shadow opacity: a surface record holding the
// opacity a shader sets, and the per-sample record that the A-buffer keeps
// in a shaded sample. When a shadow map resolves, the sample lets
// (1 - opacity) of the light through.
#pragma once

#include "render/ABE.h"

#include <cstdint>

class SceneUmbrasample : public ABE_Kind<SceneUmbrasample, ABS_C>
{
public:
    static constexpr GClassID ClassID{0x556D6272, 0x53636E65};
    /// Bytes of the packed record: the opacity.
    static constexpr unsigned PackedSize = 4;

    using ABE_Kind::ABE_Kind;
    SceneUmbrasample() = default;
    ~SceneUmbrasample() override;

    /// A record with this one's opacity, without a shader id.
    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    unsigned SizeOf() const override { return PackedSize; }
    int Pack(char* out) const override;
    int Unpack(char* in, ABS_C* body) override;
    /// Refuses fewer bytes than the record and an opacity that is not a
    /// number in [0, 1].
    long UnpackChecked(const char* in, long available, ABS_C* body) override;
    /// The medium itself changes nothing of the light that crosses it.
    GFColor mix(const GFColor& color, float& opacity, float distance) override;

    float opacity = 1.0f;
};

class PixelUmbrasample : public ABV_Kind<PixelUmbrasample>
{
public:
    static constexpr GClassID ClassID{0x556D6272, 0x5069786C};

    using ABV_Kind::ABV_Kind;
    PixelUmbrasample() = default;
    PixelUmbrasample(float zmin, float zmax, float opacity, const GFColor& color,
                     SceneUmbrasample* body, uint32_t mask, float area, float depth,
                     int32_t surf_id);

    /// A pooled sample (the heap without a pool); null when out of memory.
    static ABV_C* create(FixedAlloc::PoolManagerRegistry* registry, float zmin, float zmax,
                         float opacity, const GFColor& color, SceneUmbrasample* body, uint32_t mask,
                         float area, float depth, int32_t surf_id);

    /// With the given body when it is a shadow record, else with this one's.
    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    int Unpack(char* in, ABS_C* body) override;
    bool isTransparent() const override { return true; }
    long globID() const override { return body ? body->ShaderID() : -1; }
    void setBody(ABS_C* b) override { body = dynamic_cast<SceneUmbrasample*>(b); }
    ABS_C* getBody() const override { return body; }

    SceneUmbrasample* body = nullptr;
};
