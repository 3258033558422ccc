/*
 * Corrects the colours of finished pictures by gamma, by hue, saturation and value, or by mapping
 * channel ranges. The gamma and HSV filters keep their parameters twice, in their own fields and
 * in the element they install, so changes must go through the setters to reach the pixels. The
 * levels filter has no element: it copies its twelve levels under a lock, measures the original
 * ranges if asked, and maps pixels through byte tables. Reading checks the values for a short
 * stream before storing them.
 */
#include "plugins/Postfilter/ColorFilters.h"

#include "plugins/Postfilter/PostfilterModule.h"

#include "plugins/Huesample/HueElements.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "render/A_Buffer.h"
#include "render/Z_Buffer.h"
#include "scene3d/shaders/EnvironMapShader.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <algorithm>

G_IMPLEMENT_META(GammaCorrectionFilter, GRenderingFilter, &g_hPostfilterModule)
G_IMPLEMENT_META(HSVFilter, GRenderingFilter, &g_hPostfilterModule)
G_IMPLEMENT_META(RGBLevelsFilter, GRenderingFilter, &g_hPostfilterModule)

namespace
{
/// Finished pictures the colour filters leave alone: A-buffers (their
/// elements did the work) and environment maps.
bool LeftAlone(Z_Buffer& z)
{
    return EnvironMapShader::Busy || dynamic_cast<A_Buffer*>(&z);
}

/// Every pixel, from the last row to the first and the last column to the
/// first, through `correct` (red, green and blue only).
template <class Correct> void EveryPixel(Z_Buffer& z, Correct correct)
{
    for (int y = z.get_height() - 1; y >= 0; --y)
        for (int x = z.get_width() - 1; x >= 0; --x)
            z.set_pixel(x, y, correct(z.get_pixel(x, y)));
}

/// A form that ended early is refused before anything of it is taken.
void CheckRead(const ipstream& is)
{
    if (is.fail())
        throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
}

// The track's name comes from `field`, not from the track member: m_H_track with H_Coeff is named
// "HSVFilter_m_H_Coeff_track". Animation writes through the setter, which is how the element
// follows an animated value.
#define FILTER_TRACK(Class, track, field, getter, setter)                                          \
    track(*this, #Class "_m_" #field "_track", TrackAccessors<&Class::getter, &Class::setter>())
} // namespace

// ---- gamma ---------------------------------------------------------------------------------

GammaCorrectionFilter::GammaCorrectionFilter()
    : GRenderingFilter(NormalClass),
      FILTER_TRACK(GammaCorrectionFilter, m_gamma_track, gamma, get_gamma, set_gamma)
{
    set_shadik(new GammaShadik);
}

GammaCorrectionFilter::~GammaCorrectionFilter() = default;

GammaShadik* GammaCorrectionFilter::element() const
{
    // The cast is unchecked. It holds as long as the filter is given no other kind of element than
    // the one its constructor installs; callers test for null.
    return static_cast<GammaShadik*>(get_shadik());
}

void GammaCorrectionFilter::set_gamma(double g)
{
    m_gamma = g;
    GammaShadik* e = element();
    // The comparison is with the element's gamma, because m_gamma has just been overwritten.
    // Setting an unchanged value, as an animation may do on many frames, then costs no table
    // rebuild.
    if (e && e->gamma != g)
    {
        e->gamma = g;
        e->construct_table();
    }
}

void GammaCorrectionFilter::postprocess(Z_Buffer& z, const RFilterInfo&)
{
    if (LeftAlone(z) || !element())
        return;
    RenderingProgress progress(GString("Gamma correction filtering. Done %2.1lf%%."));
    // One table serves the three channels, indexed directly by the channel's byte.
    const unsigned char* table = element()->table;
    EveryPixel(z, [table](const RGB_Color& c)
               { return RGB_Color(table[c.red], table[c.green], table[c.blue]); });
}

void GammaCorrectionFilter::write(opstream& os)
{
    os.writeByte(1);
    GRenderingFilter::write(os);
    os << m_gamma << m_gamma_track;
}

void GammaCorrectionFilter::read(ipstream& is)
{
    const int version = is.readByte();
    GRenderingFilter::read(is);
    double g = 1.0;
    is >> g;
    CheckRead(is);
    // Through the setter, so that the element's table is rebuilt for the gamma just read.
    set_gamma(g);
    // A version 0 form ends with the gamma; reading a track there would eat the data that follows.
    if (version != 0)
        is >> m_gamma_track;
}

// ---- hue, saturation, value ----------------------------------------------------------------

HSVFilter::HSVFilter()
    : GRenderingFilter(NormalClass),
      FILTER_TRACK(HSVFilter, m_H_track, H_Coeff, get_H_Coeff, set_H_Coeff),
      FILTER_TRACK(HSVFilter, m_S_track, S_Coeff, get_S_Coeff, set_S_Coeff),
      FILTER_TRACK(HSVFilter, m_V_track, V_Coeff, get_V_Coeff, set_V_Coeff)
{
    set_shadik(new Huesample);
    keep_in_step();
}

HSVFilter::~HSVFilter() = default;

Huesample* HSVFilter::element() const
{
    return static_cast<Huesample*>(get_shadik());
}

// Sends the three stored coefficients to the element, for the moments when it may not have them
// yet: after construction and after a read.
void HSVFilter::keep_in_step()
{
    if (Huesample* e = element())
    {
        e->set_H(m_H_Coeff);
        e->set_S(m_S_Coeff);
        e->set_V(m_V_Coeff);
    }
    GRenderingFilter::turn_off(is_turnoff());
}

void HSVFilter::set_H_Coeff(double h)
{
    // The clamped value is what is stored, so the getter can return something other than what was
    // passed in.
    m_H_Coeff = std::clamp(h, Huesample::MinCoefficient, Huesample::MaxCoefficient);
    if (Huesample* e = element())
        e->set_H(m_H_Coeff);
}

void HSVFilter::set_S_Coeff(double s)
{
    m_S_Coeff = std::clamp(s, Huesample::MinCoefficient, Huesample::MaxCoefficient);
    if (Huesample* e = element())
        e->set_S(m_S_Coeff);
}

void HSVFilter::set_V_Coeff(double v)
{
    m_V_Coeff = std::clamp(v, Huesample::MinCoefficient, Huesample::MaxCoefficient);
    if (Huesample* e = element())
        e->set_V(m_V_Coeff);
}

void HSVFilter::postprocess(Z_Buffer& z, const RFilterInfo&)
{
    const Huesample* e = element();
    if (LeftAlone(z) || !e)
        return;
    RenderingProgress progress(GString("HSV filtering. Done %2.1lf%%."));
    // The correction takes its coefficients from the element, not from the filter's fields.
    EveryPixel(z, [e](const RGB_Color& c) { return e->HSVCorrect(c); });
}

void HSVFilter::write(opstream& os)
{
    os.writeByte(0);
    GRenderingFilter::write(os);
    os << m_H_Coeff << m_S_Coeff << m_V_Coeff << m_H_track << m_S_track << m_V_track;
}

void HSVFilter::read(ipstream& is)
{
    is.readByte();
    GRenderingFilter::read(is);
    double h = 1.0, s = 1.0, v = 1.0;
    is >> h >> s >> v;
    CheckRead(is);
    set_H_Coeff(h);
    set_S_Coeff(s);
    set_V_Coeff(v);
    is >> m_H_track >> m_S_track >> m_V_track;
    keep_in_step();
}

// ---- RGB levels ----------------------------------------------------------------------------

#define LEVELS_TRACK(track, field)                                                                 \
    track(*this, "RGBLevelsFilter_m_" #field "_track",                                             \
          TrackAccessors<&RGBLevelsFilter::level<&RGBLevelsFilter::m_##field>,                     \
                         &RGBLevelsFilter::set_level<&RGBLevelsFilter::m_##field>>())

// The two arrays use one order, which is also the order in the stream: entry 7 is m_tR in one and
// m_tR_track in the other. They point into this very object; the mutex member keeps the class from
// being copied, so they cannot end up pointing into another filter.
RGBLevelsFilter::RGBLevelsFilter()
    : GRenderingFilter(NormalClass), LEVELS_TRACK(m_r_track, r), LEVELS_TRACK(m_R_track, R),
      LEVELS_TRACK(m_g_track, g), LEVELS_TRACK(m_G_track, G), LEVELS_TRACK(m_b_track, b),
      LEVELS_TRACK(m_B_track, B), LEVELS_TRACK(m_tr_track, tr), LEVELS_TRACK(m_tR_track, tR),
      LEVELS_TRACK(m_tg_track, tg), LEVELS_TRACK(m_tG_track, tG), LEVELS_TRACK(m_tb_track, tb),
      LEVELS_TRACK(m_tB_track, tB), level_fields{&m_r,  &m_R,  &m_g,  &m_G,  &m_b,  &m_B,
                                                 &m_tr, &m_tR, &m_tg, &m_tG, &m_tb, &m_tB},
      level_tracks{&m_r_track,  &m_R_track,  &m_g_track,  &m_G_track,  &m_b_track,  &m_B_track,
                   &m_tr_track, &m_tR_track, &m_tg_track, &m_tG_track, &m_tb_track, &m_tB_track}
{
}

RGBLevelsFilter::~RGBLevelsFilter() = default;

RGBLevelsFilter::Levels RGBLevelsFilter::get_levels() const
{
    std::lock_guard<std::mutex> lock(m_levelsLock);
    // Lower-case fields are the low ends and upper-case ones the high ends. Taking the twelve
    // under one lock keeps a half-written measurement from being seen.
    return Levels{{m_r, m_g, m_b}, {m_R, m_G, m_B}, {m_tr, m_tg, m_tb}, {m_tR, m_tG, m_tB}};
}

void RGBLevelsFilter::set_levels(const Levels& l)
{
    std::lock_guard<std::mutex> lock(m_levelsLock);
    m_r = l.lo[0], m_g = l.lo[1], m_b = l.lo[2];
    m_R = l.hi[0], m_G = l.hi[1], m_B = l.hi[2];
    m_tr = l.target_lo[0], m_tg = l.target_lo[1], m_tb = l.target_lo[2];
    m_tR = l.target_hi[0], m_tG = l.target_hi[1], m_tB = l.target_hi[2];
}

void RGBLevelsFilter::postprocess(Z_Buffer& z, const RFilterInfo&)
{
    // A-buffers are not skipped here, unlike in the other two filters: no element has corrected
    // their samples for this one.
    if (EnvironMapShader::Busy)
        return;
    Levels levels = get_levels();
    if (m_autolevels)
    {
        // Bytes first: the float of a byte grows with it.
        unsigned char lo8[3] = {255, 255, 255}, hi8[3] = {0, 0, 0};
        // Rows in plain RGB format are read straight from memory; other formats go through
        // get_pixel. The bounds start reversed, 255 and 0, so the first pixel sets both.
        const bool direct = z.get_format() == AbstractImage::RGB;
        for (int y = 0; y < z.get_height(); ++y)
        {
            // Named bounds a channel: they stay in registers.
            unsigned char rl = lo8[0], gl = lo8[1], bl = lo8[2];
            unsigned char rh = hi8[0], gh = hi8[1], bh = hi8[2];
            const RGB_Color* row =
                direct ? reinterpret_cast<const RGB_Color*>(z.row_address(y)) : nullptr;
            for (int x = 0; x < z.get_width(); ++x)
            {
                const RGB_Color c = row ? row[x] : z.get_pixel(x, y);
                rl = std::min(rl, c.red), rh = std::max(rh, c.red);
                gl = std::min(gl, c.green), gh = std::max(gh, c.green);
                bl = std::min(bl, c.blue), bh = std::max(bh, c.blue);
            }
            lo8[0] = rl, lo8[1] = gl, lo8[2] = bl;
            hi8[0] = rh, hi8[1] = gh, hi8[2] = bh;
        }
        float lo[3], hi[3];
        for (int i = 0; i < 3; ++i)
        {
            // The red slot is used for whichever channel is being converted, as in the table
            // below, so a measured bound and the table's value for that byte come from the same
            // conversion.
            lo[i] = GFColor(RGB_Color(lo8[i], 0, 0)).red;
            hi[i] = GFColor(RGB_Color(hi8[i], 0, 0)).red;
        }
        // This picture is mapped with the local copy; the fields are updated so that the page and
        // a saved filter show what was measured.
        std::copy(lo, lo + 3, levels.lo);
        std::copy(hi, hi + 3, levels.hi);
        // Once per picture, under the lock a page's reading takes.
        std::lock_guard<std::mutex> lock(m_levelsLock);
        m_r = lo[0], m_g = lo[1], m_b = lo[2];
        m_R = hi[0], m_G = hi[1], m_B = hi[2];
    }
    // The 256 values of each channel, mapped once.
    unsigned char map[3][256];
    for (int i = 0; i < 3; ++i)
    {
        // With an original range of 0.2 to 0.6 and a target of 0 to 0.5, the value 0.4 gives t =
        // 0.5 and comes out as 0.25, while 0.8 gives 1.5, is cut to 1 and comes out as 0.5.
        const float l = levels.lo[i], h = levels.hi[i];
        const float tl = levels.target_lo[i], th = levels.target_hi[i];
        for (int v = 0; v < 256; ++v)
        {
            const float c = GFColor(RGB_Color(v, v, v)).red;
            float t;
            // A range without width would divide by zero, so it becomes a step: values up to l go
            // to the target's low end, higher ones to its high end. With autolevels, a channel of
            // one single value lands on the low end.
            if (h != l)
            {
                t = (c - l) / (h - l);
                t = t <= 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            }
            else
                t = c > l ? 1.0f : 0.0f;
            map[i][v] = GFColor::FloatToUChar(tl + t * (th - tl));
        }
    }
    EveryPixel(z, [&map](const RGB_Color& c)
               { return RGB_Color(map[0][c.red], map[1][c.green], map[2][c.blue]); });
}

void RGBLevelsFilter::write(opstream& os)
{
    os.writeByte(0);
    GRenderingFilter::write(os);
    os.writeByte(m_autolevels ? 1 : 0);
    {
        std::lock_guard<std::mutex> lock(m_levelsLock);
        for (const float* f : level_fields)
            os << *f;
    }
    // Written after the lock is released: the tracks' accessors take the same lock, which a thread
    // must not take twice.
    for (const GAnimationTrack* t : level_tracks)
        os << *t;
}

void RGBLevelsFilter::read(ipstream& is)
{
    is.readByte();
    GRenderingFilter::read(is);
    const bool autolevels = is.readByte() == 1;
    float values[12];
    for (float& v : values)
        is >> v;
    CheckRead(is);
    // The switch and the levels are stored after the check, so a short stream leaves them
    // unchanged.
    m_autolevels = autolevels;
    {
        std::lock_guard<std::mutex> lock(m_levelsLock);
        for (int i = 0; i < 12; ++i)
            *level_fields[i] = values[i];
    }
    for (GAnimationTrack* t : level_tracks)
        is >> *t;
}
