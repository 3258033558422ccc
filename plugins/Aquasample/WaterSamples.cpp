/*
 * Shades light passing through a layer of water and stores the parameters and samples that this
 * needs. A sample dims what lies behind it in mix, adds its own mirrored and diffuse light in
 * ownLight, and hands light from behind to its surface record in transform. The record passes its
 * colours and factors to WaterRefraction, where the arithmetic is done. Samples share the record
 * through a plain pointer that may be null, so shading checks it first. Each Pack and Unpack pair
 * must keep the same field order and sizes.
 */
#include "plugins/Aquasample/WaterSamples.h"

#include "render/RawBytes.h"

#include <algorithm>
#include <cmath>
#include <new>

using mrv_rawbytes::get32;
using mrv_rawbytes::put32;

namespace
{
/// The base sample's packed bytes, then the diffuse light and the spots.
constexpr unsigned kWaterSampleExtra = 16;

// Drops the fraction and limits the result to a byte: 100 scaled by 1.5 gives 150, while 200
// scaled by 1.5 gives 300 and is held at 255.
unsigned char ScaledHSVByte(unsigned char byte, double factor)
{
    const double v = std::trunc(double(byte) * factor);
    // The negated test also catches NaN, which must not reach the cast to a byte.
    if (!(v > 0.0))
        return 0;
    return v >= 255.0 ? 255 : static_cast<unsigned char>(v);
}

int PutWaterColor(char* out, const GFColor& c)
{
    put32(out, &c.red);
    put32(out + 4, &c.green);
    put32(out + 8, &c.blue);
    return 12;
}

int GetWaterColor(GFColor& c, const char* in)
{
    get32(&c.red, in);
    get32(&c.green, in + 4);
    get32(&c.blue, in + 8);
    return 12;
}
} // namespace

GFColor WaterRefraction(const GFColor& B, double d, const GFColor& surface, const GFColor& deep,
                        double deep_depth, double saturation, double value)
{
    double f;
    // Zero is handled apart to avoid dividing by it; a thickness of 0 then still counts as no
    // water.
    if (deep_depth == 0.0)
        f = d > 0.0 ? 1.0 : 0.0;
    else
        f = std::clamp(d / deep_depth, 0.0, 1.0);
    // A NaN passes through std::clamp unchanged, so it is turned into zero thickness here.
    if (std::isnan(f))
        f = 0.0;
    const double f2 = f * f;
    auto channel = [&](float b, float s, float dp)
    {
        // At f = 0 the channel is b, at f = 1 it is dp. Between them, with f = 0.5, b = 1, s = 0.8
        // and dp = 0.4, wc is 0.6, a is 0.15 and the result is 0.1 + 0.425 = 0.525.
        const double wc = (1.0 - f) * s + f * dp;
        const double a = f2 * wc;
        return float(f2 * dp + (1.0 - f) * (1.0 - a) * b);
    };
    const GFColor T(channel(B.red, surface.red, deep.red),
                    channel(B.green, surface.green, deep.green),
                    channel(B.blue, surface.blue, deep.blue));
    // The trip through 8-bit HSV rounds the colour, so even factors of 1 can shift it slightly.
    HSV_Color hsv{RGB_Color(T)};
    hsv.saturation = ScaledHSVByte(hsv.saturation, saturation);
    hsv.value = ScaledHSVByte(hsv.value, value);
    return GFColor(RGB_Color(hsv));
}

// --- the surface record --------------------------------------------------------------------

ABE* ABS_Water::clone(FixedAlloc::PoolManagerRegistry*, ABS_C*) const
{
    // The copy comes from the heap whatever registry is given, and a failed allocation returns
    // null.
    auto* copy = new (std::nothrow) ABS_Water;
    if (copy)
    {
        copy->surface_color = surface_color;
        copy->deep_color = deep_color;
        copy->deep_depth = deep_depth;
        copy->phong_coeff = phong_coeff;
        copy->reflection_coeff = reflection_coeff;
        copy->saturation = saturation;
        copy->value = value;
        copy->shallow_color_amplitude = shallow_color_amplitude;
    }
    return copy;
}

// The colours start at bytes 0, 12 and 44, with the five floats between them from byte 24.
int ABS_Water::Pack(char* out) const
{
    char* p = out;
    p += PutWaterColor(p, surface_color);
    p += PutWaterColor(p, deep_color);
    for (const float* v : {&deep_depth, &phong_coeff, &reflection_coeff, &saturation, &value})
    {
        put32(p, v);
        p += 4;
    }
    p += PutWaterColor(p, shallow_color_amplitude);
    return int(p - out);
}

int ABS_Water::Unpack(char* in, ABS_C*)
{
    const char* p = in;
    p += GetWaterColor(surface_color, p);
    p += GetWaterColor(deep_color, p);
    for (float* v : {&deep_depth, &phong_coeff, &reflection_coeff, &saturation, &value})
    {
        get32(v, p);
        p += 4;
    }
    p += GetWaterColor(shallow_color_amplitude, p);
    return int(p - in);
}

long ABS_Water::UnpackChecked(const char* in, long available, ABS_C* body)
{
    // The cast keeps the comparison signed, so a negative count is refused too.
    if (available < long(PackedSize))
        return -1;
    // All numbers are checked before any field is written, so a refused record leaves this one
    // unchanged.
    float numbers[PackedSize / 4];
    for (unsigned i = 0; i < PackedSize / 4; ++i)
    {
        get32(&numbers[i], in + 4 * i);
        if (!std::isfinite(numbers[i]))
            return -1;
    }
    return Unpack(const_cast<char*>(in), body);
}

GFColor ABS_Water::refracted(const GFColor& behind, float thickness) const
{
    return WaterRefraction(behind, thickness, surface_color, deep_color, deep_depth, saturation,
                           value);
}

GFColor ABS_Water::mix(const GFColor& color, float&, float distance)
{
    return refracted(color, distance);
}

// --- the sample ----------------------------------------------------------------------------

ABV_Water::ABV_Water(float zmin, float zmax, float reflectance, const GFColor& diffuse,
                     const GFColor& reflection, float spots, ABS_Water* body, uint32_t mask,
                     float area, float depth, int32_t surf_id)
    : ABV_Kind(zmin, zmax, reflectance, reflection, surf_id, mask, area, depth), diffuse(diffuse),
      spots(spots), body(body)
{
}

ABV_C* ABV_Water::create(FixedAlloc::PoolManagerRegistry* registry, float zmin, float zmax,
                         float reflectance, GFColor diffuse, GFColor reflection, float spots,
                         ABS_Water* body, uint32_t mask, float area, float depth, int32_t surf_id)
{
    return ABV_Kind::create(registry, zmin, zmax, reflectance, diffuse, reflection, spots, body,
                            mask, area, depth, surf_id);
}

ABE* ABV_Water::clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* b) const
{
    ABS_Water* water = b ? dynamic_cast<ABS_Water*>(b) : body;
    return create(registry, zmin, zmax, opacity, diffuse, color, spots, water, mask, area, depth,
                  surf_id);
}

unsigned ABV_Water::SizeOf() const
{
    return ABV_C::SizeOf() + kWaterSampleExtra;
}

int ABV_Water::Pack(char* out) const
{
    const int n = ABV_C::Pack(out);
    PutWaterColor(out + n, diffuse);
    put32(out + n + 12, &spots);
    return n + int(kWaterSampleExtra);
}

int ABV_Water::Unpack(char* in, ABS_C* b)
{
    // A body of another kind (damaged data) is not taken.
    body = dynamic_cast<ABS_Water*>(b);
    // The base part comes first, and its returned length tells where the diffuse light and spots
    // begin.
    const int n = ABV_C::Unpack(in, b);
    GetWaterColor(diffuse, in + n);
    get32(&spots, in + n + 12);
    return n + int(kWaterSampleExtra);
}

void ABV_Water::setBody(ABS_C* b)
{
    body = dynamic_cast<ABS_Water*>(b);
}

GFColor ABV_Water::mix(const GFColor& behind, float& o)
{
    // With opacity 0.3 and o = 0.5, t is 0.7, so o becomes 1 - 0.7 * 0.5 = 0.65.
    const float t = 1.0f - opacity;
    o = 1.0f - t * (1.0f - o);
    return behind * t;
}

GFColor ABV_Water::ownLight()
{
    // Without a body the mirrored light keeps its full weight and the diffuse light drops out.
    const float kr = body ? body->reflection_coeff : 1.0f;
    const float kp = body ? body->phong_coeff : 0.0f;
    return color * (opacity * kr) + diffuse * kp;
}

GFColor ABV_Water::transform(const GFColor& c, float&, float distance)
{
    if (!body)
        return c;
    // Thickness is the element's distance less the sample's depth: 6 behind 2 gives 4.
    return body->refracted(c + body->shallow_color_amplitude * spots, distance - depth);
}
