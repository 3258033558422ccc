#include "plugins/Umbrasample/ShadowSamples.h"

#include "render/RawBytes.h"

#include <new>

using mrv_rawbytes::get32;
using mrv_rawbytes::put32;

SceneUmbrasample::~SceneUmbrasample() = default;

ABE* SceneUmbrasample::clone(FixedAlloc::PoolManagerRegistry*, ABS_C*) const
{
    auto* copy = new (std::nothrow) SceneUmbrasample;
    if (copy)
        copy->opacity = opacity;
    return copy;
}

int SceneUmbrasample::Pack(char* out) const
{
    put32(out, &opacity);
    return int(PackedSize);
}

int SceneUmbrasample::Unpack(char* in, ABS_C*)
{
    get32(&opacity, in);
    return int(PackedSize);
}

long SceneUmbrasample::UnpackChecked(const char* in, long available, ABS_C*)
{
    if (available < long(PackedSize))
        return -1;
    float o;
    get32(&o, in);
    if (!(o >= 0.0f && o <= 1.0f))
        return -1;
    opacity = o;
    return long(PackedSize);
}

GFColor SceneUmbrasample::mix(const GFColor& color, float&, float)
{
    return color;
}

PixelUmbrasample::PixelUmbrasample(float zmin, float zmax, float opacity, const GFColor& color,
                                   SceneUmbrasample* body, uint32_t mask, float area, float depth,
                                   int32_t surf_id)
    : ABV_Kind(zmin, zmax, opacity, color, surf_id, mask, area, depth), body(body)
{
}

ABV_C* PixelUmbrasample::create(FixedAlloc::PoolManagerRegistry* registry, float zmin, float zmax,
                                float opacity, const GFColor& color, SceneUmbrasample* body,
                                uint32_t mask, float area, float depth, int32_t surf_id)
{
    return ABV_Kind::create(registry, zmin, zmax, opacity, color, body, mask, area, depth, surf_id);
}

ABE* PixelUmbrasample::clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* b) const
{
    SceneUmbrasample* record = b ? dynamic_cast<SceneUmbrasample*>(b) : body;
    return create(registry, zmin, zmax, opacity, color, record, mask, area, depth, surf_id);
}

int PixelUmbrasample::Unpack(char* in, ABS_C* b)
{
    // A body of another kind (damaged data) is not taken.
    body = dynamic_cast<SceneUmbrasample*>(b);
    return ABV_C::Unpack(in, b);
}
