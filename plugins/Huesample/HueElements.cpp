/*
 * Two filters rewrite a sample's output colour in place. The gamma filter looks each channel up in
 * a table derived from its gamma; constructors and Unpack rebuild that table, and code that
 * assigns gamma directly must call construct_table itself. The hue filter converts to hue,
 * saturation and value, scales them by clamped coefficients and converts back. Both pack their
 * doubles as raw bytes at fixed offsets, and their clones start disabled.
 */
#include "plugins/Huesample/HueElements.h"

#include "render/GRenderingFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr double FullCircle = 6.0; // hue in sixths of the circle

// Copies bytes, so the offset needs no alignment; the caller provides the room.
template <class T> void Put(char* out, unsigned at, const T& v)
{
    std::memcpy(out + at, &v, sizeof v);
}

template <class T> T Get(const char* in, unsigned at)
{
    T v;
    std::memcpy(&v, in + at, sizeof v);
    return v;
}

double Clamp(double v, double lo, double hi)
{
    // Negated so that NaN, which fails every comparison, also ends up at lo.
    if (!(v > lo))
        return lo;
    return v > hi ? hi : v;
}
} // namespace

// ---- gamma ---------------------------------------------------------------------------------

GammaShadik::GammaShadik()
{
    construct_table();
}

GammaShadik::GammaShadik(GClassID id) : ABE_Kind(id)
{
    construct_table();
}

void GammaShadik::construct_table()
{
    // Catches NaN as well as zero and below, before the division by gamma.
    if (!(gamma > 0.0))
    {
        std::fill(std::begin(table), std::end(table), 0);
        table[255] = 255;
        return;
    }
    // With gamma 2, entry 64 is 255 * sqrt(64 / 255) = 127.75, rounded to 128.
    const double exponent = 1.0 / gamma;
    for (int v = 0; v < 256; ++v)
        table[v] = static_cast<unsigned char>(
            Clamp(std::floor(255.0 * std::pow(v / 255.0, exponent) + 0.5), 0.0, 255.0));
}

ABE* GammaShadik::clone(FixedAlloc::PoolManagerRegistry*, ABS_C*) const
{
    auto* copy = new GammaShadik(*this);
    copy->disabled = true;
    return copy;
}

unsigned GammaShadik::SizeOf() const
{
    return PackedSize;
}

int GammaShadik::Pack(char* out) const
{
    Put(out, 0, gamma);
    return int(PackedSize);
}

int GammaShadik::Unpack(char* in, ABS_C*)
{
    gamma = Get<double>(in, 0);
    construct_table();
    return int(PackedSize);
}

void GammaShadik::modify(FilterLocalParameters& p) const
{
    GFColor& c = p.output.color;
    // The lookup goes through 8 bits, so the result is one of 256 levels even at gamma 1.
    for (float* channel : {&c.red, &c.green, &c.blue})
        *channel = table[GFColor::FloatToUChar(*channel)] * (1.0f / 255.0f);
}

// ---- hue, saturation, value ----------------------------------------------------------------

Huesample::Huesample(GClassID id) : ABE_Kind(id) {}

ABE* Huesample::clone(FixedAlloc::PoolManagerRegistry*, ABS_C*) const
{
    auto* copy = new Huesample(*this);
    copy->disabled = true;
    return copy;
}

unsigned Huesample::SizeOf() const
{
    return PackedSize;
}

int Huesample::Pack(char* out) const
{
    Put(out, 0, m_H);
    Put(out, 8, m_S);
    Put(out, 16, m_V);
    return int(PackedSize);
}

int Huesample::Unpack(char* in, ABS_C*)
{
    // The setters clamp, so a record cannot bring in coefficients outside the range.
    set_H(Get<double>(in, 0));
    set_S(Get<double>(in, 8));
    set_V(Get<double>(in, 16));
    return int(PackedSize);
}

void Huesample::set_H(double h)
{
    m_H = Clamp(h, MinCoefficient, MaxCoefficient);
}

void Huesample::set_S(double s)
{
    m_S = Clamp(s, MinCoefficient, MaxCoefficient);
}

void Huesample::set_V(double v)
{
    m_V = Clamp(v, MinCoefficient, MaxCoefficient);
}

GFColor Huesample::HSVCorrect(const GFColor& in) const
{
    // Returning early keeps the input exact, including channels above 1 that the clamping below
    // would cut.
    if (identity())
        return in;
    const double r = in.red, g = in.green, b = in.blue;
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    const double delta = max - min;
    double h = 0.0;
    // Grey has no hue; h and s stay 0 and the division by delta is avoided.
    if (delta > 0.0)
    {
        if (max == r)
            h = (g - b) / delta;
        else if (max == g)
            h = 2.0 + (b - r) / delta;
        else
            h = 4.0 + (r - g) / delta;
    }
    double s = max > 0.0 ? delta / max : 0.0;
    // h is negative for reds that lean towards blue, and fmod keeps the sign, so one more turn
    // brings it into range.
    h = std::fmod(h * m_H, FullCircle);
    if (h < 0.0)
        h += FullCircle;
    s = Clamp(s * m_S, 0.0, 1.0);
    const double v = Clamp(max * m_V, 0.0, 1.0);
    // A tiny negative hue plus 6 can round to exactly 6, which would index past the last row.
    const int sector = std::min(int(h), 5);
    const double f = h - sector;
    const double p = v * (1.0 - s), q = v * (1.0 - s * f), t = v * (1.0 - s * (1.0 - f));
    const double rgb[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    return GFColor(float(rgb[sector][0]), float(rgb[sector][1]), float(rgb[sector][2]));
}

RGB_Color Huesample::HSVCorrect(const RGB_Color& c) const
{
    if (identity())
        return c;
    return RGB_Color(HSVCorrect(GFColor(c)));
}

void Huesample::modify(FilterLocalParameters& p) const
{
    p.output.color = HSVCorrect(p.output.color);
}
