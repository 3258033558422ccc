/*
 * Applies a uniform fog, a two-colour fog or a background picture to a rendered picture. Each fog
 * filter keeps its parameters twice, in its holder base and in the shadik it creates: postprocess
 * reads the holder, modify goes through the shadik, and the setters and read keep the two equal.
 * The uniform fog works on bands of rows and picks the quickest loop the buffer and processor
 * allow. The background is either handed to an A-buffer or mixed into the raster pixel by pixel.
 * Each read takes the fields in the order its write puts them.
 */
#include "scene3d/filters/SceneFilters.h"

#include "base/GSUSInfo.h"
#include "base/Processor.h"
#include "base/pstream.h"
#include "gui/application/GWinApp.h"
#include "image/GTools.h"
#include "image/PixelMapTools.h"
#include "math/Projector.h"
#include "render/ABE_Stock.h"
#include "render/A_Buffer.h"
#include "render/GRendererInputOutput.h"
#include "render/Z_Buffer.h"
#include "scene3d/filters/RowBands.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

G_IMPLEMENT_META(FogRFilter, GRenderingFilter, &g_h3DModule)
G_IMPLEMENT_META(TwoColorFogRFilter, GRenderingFilter, &g_h3DModule)
G_IMPLEMENT_META(BackgroundFilter, GRenderingFilter, &g_h3DModule)

namespace
{
/// The rows of the filter information's field.
bool RowInField(const RFilterInfo& info, long row)
{
    return info.field_info.row_in_field(row);
}

/// The fog of row y of a plain depth buffer whose colours of that row
/// start at `row`, from column `first` on: as GetDepth, GetGFColor,
/// modify_color and SetGFColor do it pixel by pixel.
template <class Pixel>
void FogPlainRow(const FogHolder& fog, double farthest, char* const* depths, long y, long width,
                 Pixel* row, long first = 0)
{
    // The four-pixel pass hands over the remainder of a row through first; with first at width or
    // above nothing is done.
    for (long x = width - 1; x >= first; --x)
    {
        // The depth table is indexed by column first, then by row, unlike the colours, which lie
        // side by side along the row.
        const float depth = reinterpret_cast<const float*>(depths[x])[y];
        if (depth > farthest)
            continue;
        GFColor c{RGB_Color(row[x])};
        // A pixel that modify_color leaves alone is not written, so it keeps its exact bytes, a
        // fourth byte included.
        if (fog.modify_color(depth, c))
            row[x] = Pixel(RGB_Color(c));
    }
}

#if defined(__x86_64__)
/// A colour byte as the colour conversion makes it a float.
struct ByteFloats
{
    float of[256];
    ByteFloats()
    {
        // Filled by the real conversion rather than by a formula, so that the table gives the same
        // floats. The red channel's values serve for green and blue as well.
        for (int i = 0; i < 256; ++i)
            of[i] = GFColor(RGB_Color((unsigned char)i, 0, 0)).red;
    }
};

/// What the fog holds, for the four-pixel pass.
struct FogTerms
{
    double distance, farthest;
    GFColor color;
};

/// One channel of four pixels: the colour mixed with the fog's channel
/// (c * (1 - s) + f * s in floats, or f where the fog is whole), then made
/// a byte as FloatToUChar makes it.
__attribute__((target("avx"))) __m128i FogChannelFour(__m128 c, float f, __m128 a, __m128 b,
                                                      __m128 whole)
{
    const __m128 fog = _mm_set1_ps(f);
    // The blend takes the fog's own channel where the mask is set, so a wholly fogged pixel does
    // not depend on the weights a and b.
    const __m128 v = _mm_blendv_ps(_mm_add_ps(_mm_mul_ps(c, a), _mm_mul_ps(fog, b)), fog, whole);
    // Adding 0.5 before cutting off the fraction rounds to the nearest byte: v = 0.5 gives 127.5 +
    // 0.5 = 128.
    const __m128i bytes =
        _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
    // An ordered comparison is false for NaN, so NaN becomes 0 just as values at or below 0 do.
    const __m128 above = _mm_cmp_ps(v, _mm_setzero_ps(), _CMP_GT_OQ);
    const __m128 full = _mm_cmp_ps(v, _mm_set1_ps(1.0f), _CMP_GE_OQ);
    const __m128i kept = _mm_and_si128(bytes, _mm_castps_si128(above));
    // From 1.0 upwards the byte is 255, whatever the integer conversion made of the product;
    // without this a larger value would leave the range of a byte.
    return _mm_castps_si128(
        _mm_blendv_ps(_mm_castsi128_ps(kept), _mm_castsi128_ps(_mm_set1_epi32(255)), full));
}

/// Four pixels' channels as floats, as the colour conversion makes them.
__attribute__((target("avx"))) void ChannelsFour(const RGB_Color* p, __m128& red, __m128& green,
                                                 __m128& blue)
{
    // Built on the first call. C++ initialises a function's static once even if several bands
    // arrive here at the same time.
    static const ByteFloats floats;
    red = _mm_setr_ps(floats.of[p[0].red], floats.of[p[1].red], floats.of[p[2].red],
                      floats.of[p[3].red]);
    green = _mm_setr_ps(floats.of[p[0].green], floats.of[p[1].green], floats.of[p[2].green],
                        floats.of[p[3].green]);
    blue = _mm_setr_ps(floats.of[p[0].blue], floats.of[p[1].blue], floats.of[p[2].blue],
                       floats.of[p[3].blue]);
}

/// The same of four bytes a pixel (blue, green, red, alpha), the product
/// of each byte and 1/255 in floats.
__attribute__((target("avx"))) void ChannelsFour(const RGBA_Color* p, __m128& red, __m128& green,
                                                 __m128& blue)
{
    // Loads 16 bytes, exactly four pixels, without asking for alignment, as a row or a step in it
    // may start anywhere. In each 32-bit lane blue is the lowest byte, so shifts by 8 and 16 bring
    // down green and red.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i low = _mm_set1_epi32(0xff);
    const __m128 scale = _mm_set1_ps(0.003921569f);
    blue = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(v, low)), scale);
    green = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(v, 8), low)), scale);
    red = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(v, 16), low)), scale);
}

/// The fogged pixels of four (bit i: pixel i) set to the bytes made, as
/// Pixel(RGB_Color(...)) sets them (a four-byte pixel's alpha to 0).
__attribute__((target("avx"))) void PutFour(RGB_Color* p, __m128i red, __m128i green, __m128i blue,
                                            int fogged, __m128i)
{
    // Three-byte pixels do not line up with 32-bit lanes, so the results are stored aside and the
    // fogged pixels written singly. The unnamed last parameter gives both PutFour overloads the
    // same call, which the row template needs.
    alignas(16) int r[4], g[4], b[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(r), red);
    _mm_store_si128(reinterpret_cast<__m128i*>(g), green);
    _mm_store_si128(reinterpret_cast<__m128i*>(b), blue);
    for (int i = 0; i < 4; ++i)
        if ((fogged >> i) & 1)
            p[i] = RGB_Color((unsigned char)r[i], (unsigned char)g[i], (unsigned char)b[i]);
}

// Uses the lane mask instead of the bits. All 16 bytes are written back, those of unfogged pixels
// with the values just read, so their alpha survives; a fogged pixel gets 0 in its top byte
// because nothing is put there.
__attribute__((target("avx"))) void PutFour(RGBA_Color* p, __m128i red, __m128i green, __m128i blue,
                                            int, __m128i lanes)
{
    __m128i* const at = reinterpret_cast<__m128i*>(p);
    const __m128i made =
        _mm_or_si128(_mm_or_si128(blue, _mm_slli_epi32(green, 8)), _mm_slli_epi32(red, 16));
    _mm_storeu_si128(at, _mm_blendv_epi8(_mm_loadu_si128(at), made, lanes));
}

/// Four doubles' masks as four 32-bit lanes.
__attribute__((target("avx"))) __m128 Lanes(__m256d m)
{
    // A comparison sets all 64 bits of a double or none, so its low half says enough. Elements 0
    // and 2 of each 128-bit half are those low halves, and the pixels keep their order.
    return _mm_shuffle_ps(_mm_castpd_ps(_mm256_castpd256_pd128(m)),
                          _mm_castpd_ps(_mm256_extractf128_pd(m, 1)), _MM_SHUFFLE(2, 0, 2, 0));
}

/// FogPlainRow four pixels a step: the same operations in the same order
/// as modify_color and the colour conversions (the depths' quotient and
/// smoothstep in doubles, the mix in floats, no fused products), so the
/// same bytes; the row's last pixels as FogPlainRow does them.
template <class Pixel>
__attribute__((target("avx"))) void FogPlainRowFour(const FogHolder& holder, const FogTerms& fog,
                                                    char* const* depths, long y, long width,
                                                    Pixel* row)
{
    const __m256d distance = _mm256_set1_pd(fog.distance);
    const __m256d farthest = _mm256_set1_pd(fog.farthest);
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
    const __m256d two = _mm256_set1_pd(2.0), three = _mm256_set1_pd(3.0);
    const auto depth = [&](long x) { return reinterpret_cast<const float*>(depths[x])[y]; };
    long x = 0;
    // A row of 10 pixels takes steps at x = 0 and 4 and leaves pixels 8 and 9 to the loop at the
    // end.
    for (; x + 4 <= width; x += 4)
    {
        // Neighbouring pixels of a row have their depths in different columns of the table, so the
        // four are gathered one by one. They are widened to doubles because the fog's terms are
        // doubles.
        const __m256d d =
            _mm256_cvtps_pd(_mm_setr_ps(depth(x), depth(x + 1), depth(x + 2), depth(x + 3)));
        // Share of the fog's distance: a depth of 25 with a distance of 100 gives 0.25.
        const __m256d k = _mm256_div_pd(d, distance);
        // Fogged: not beyond the farthest distance and k above 0 (NaN not).
        const __m256d foggedD = _mm256_andnot_pd(_mm256_cmp_pd(d, farthest, _CMP_GT_OQ),
                                                 _mm256_cmp_pd(k, zero, _CMP_GT_OQ));
        const int fogged = _mm256_movemask_pd(foggedD);
        // Four pixels without fog are neither read nor written.
        if (fogged == 0)
            continue;
        // Smoothstep, k * k * (3 - 2 * k): for k = 0.25 it is 0.0625 * 2.5 = 0.15625, so about 16
        // percent of the fog's colour is mixed in. The grouping of the products matters, since
        // another order could round differently.
        const __m256d s =
            _mm256_mul_pd(_mm256_mul_pd(k, k), _mm256_sub_pd(three, _mm256_mul_pd(two, k)));
        const __m128 a = _mm256_cvtpd_ps(_mm256_sub_pd(one, s)), b = _mm256_cvtpd_ps(s);
        // The smoothstep holds only up to k = 1 and falls again after it: k = 1.5 would give 2.25
        // * 0 = 0, no fog at all. Pixels above 1 therefore take the fog's colour outright.
        const __m128 whole = Lanes(_mm256_cmp_pd(k, one, _CMP_GT_OQ));
        __m128 red, green, blue;
        ChannelsFour(row + x, red, green, blue);
        PutFour(row + x, FogChannelFour(red, fog.color.red, a, b, whole),
                FogChannelFour(green, fog.color.green, a, b, whole),
                FogChannelFour(blue, fog.color.blue, a, b, whole), fogged,
                _mm_castps_si128(Lanes(foggedD)));
    }
    // Here x is the first pixel not yet done; for a row narrower than four it is 0, and the whole
    // row is done here.
    FogPlainRow(holder, fog.farthest, depths, y, width, row, x);
}
#endif
} // namespace

// ---- the uniform fog -----------------------------------------------------------------------

FogRFilter::FogRFilter() : FogRFilter(100.0, GFColor(RGB_Color(232, 242, 249)), 10000.0) {}

// The tracks are bound to this class's accessors rather than the holder's, so a value set through
// them reaches the shadik too.
FogRFilter::FogRFilter(double distance, const GFColor& color, double maxdistance)
    : GRenderingFilter(NormalClass), FogHolder(distance, maxdistance, color),
      m_distanceTrack(*this, "FogRFilter_m_distance_track",
                      TrackAccessors<&FogRFilter::get_distance, &FogRFilter::set_distance>()),
      m_colorTrack(*this, "FogRFilter_m_color_track",
                   TrackAccessors<&FogRFilter::get_color, &FogRFilter::set_color>()),
      m_maxTrack(*this, "FogRFilter_m_maxfogdistance_track",
                 TrackAccessors<&FogRFilter::get_maxdistance, &FogRFilter::set_maxdistance>())
{
    // The shadik must be set before keep_in_step, which does nothing as long as there is none.
    set_shadik(new FogShadik(*this));
    keep_in_step();
}

FogRFilter::~FogRFilter() = default;

// The cast is unchecked and relies on the constructor having set a FogShadik; any other kind set
// later would break it.
FogShadik* FogRFilter::element() const
{
    return static_cast<FogShadik*>(get_shadik());
}

// Copies all three values at once, so it may follow any change of the holder. Code that changes
// the holder's fields directly has to call it, or modify would go on with the old values.
void FogRFilter::keep_in_step()
{
    if (FogShadik* e = element())
    {
        e->distance = distance;
        e->maxdistance = maxdistance;
        e->color = color;
    }
}

// Calls the holder's setter by its qualified name, as the plain name would call this method again,
// then copies the result to the shadik.
void FogRFilter::set_distance(double d)
{
    FogHolder::set_distance(d);
    keep_in_step();
}

void FogRFilter::set_maxdistance(double d)
{
    FogHolder::set_maxdistance(d);
    keep_in_step();
}

void FogRFilter::set_color(const GFColor& c)
{
    FogHolder::set_color(c);
    keep_in_step();
}

void FogRFilter::Disable(bool off)
{
    turn_off(off ? 1 : 0);
}

void FogRFilter::turn_off(int off)
{
    GRenderingFilter::turn_off(off);
}

// Works with the shadik's copy of the parameters, not the holder's; without a shadik params stays
// as it is.
void FogRFilter::modify(FilterLocalParameters& params) const
{
    if (FogShadik* e = element())
        e->modify(params);
}

void FogRFilter::postprocess(Z_Buffer& z, const RFilterInfo& info)
{
    RenderingProgress progress(GString("Fog filtering. Done %2.1lf%%."));
    const long width = z.get_width(), height = z.get_height();
    // Every pixel on its own: bands of rows on several threads, each from
    // its last row to its first; the leading band shows the progress. The
    // picture's screen copy is dropped here first, so that the bands' writes
    // find none to drop.
    z.get_pixels_address();
    // A plain depth buffer of three or four bytes a pixel is read and
    // written in place (no derived buffer's depths, no call a pixel).
    const int layout = AbstractImage::Layout(z.get_format());
    // Reading in place needs exactly a Z_Buffer, as a derived class may supply its depths
    // differently. The depth table has a row for each picture column, so a picture of 640 by 480
    // needs at least 640 table rows of 480 entries.
    const bool plain = z.getMetaClass() == &Z_Buffer::gMetaClass_ &&
                       (layout == AbstractImage::RGB || layout == AbstractImage::RGBAlpha) &&
                       z.getRows() >= width && z.getCols() >= height && z.contains(0, 0);
    char* const* const depths = z.getRowTable();
    InRowBands(
        height,
        [&](long first, long end, bool leading)
        {
            for (long y = end - 1; y >= first; --y)
            {
                // Rows outside the field keep their colours, as the filter is working on the other
                // rows only.
                if (!RowInField(info, y))
                    continue;
                // Progress is the leading band's share alone, standing for the whole picture: in a
                // band of 120 rows it starts at 0 and ends at 119 / 120. The other bands stay away
                // from the progress object.
                if (leading)
                    progress.info(double(end - 1 - y) / double(end - first));
                if (plain)
                {
                // What the calls below do, in place.
#if defined(__x86_64__)
                    if (ProcessorHasAvx())
                    {
                        // Copies of the holder's values, made for each row and only read by the
                        // loop.
                        const FogTerms terms{distance, maxdistance, color};
                        if (layout == AbstractImage::RGB)
                            FogPlainRowFour(*this, terms, depths, y, width, z.rgb_ptr(0, int(y)));
                        else
                            FogPlainRowFour(*this, terms, depths, y, width, z.rgba_ptr(0, int(y)));
                        continue;
                    }
#endif
                    if (layout == AbstractImage::RGB)
                        FogPlainRow(*this, maxdistance, depths, y, width, z.rgb_ptr(0, int(y)));
                    else
                        FogPlainRow(*this, maxdistance, depths, y, width, z.rgba_ptr(0, int(y)));
                    continue;
                }
                for (long x = width - 1; x >= 0; --x)
                {
                    // The general way, for derived buffers and other pixel layouts: each depth and
                    // colour goes through the buffer's own methods.
                    const float depth = z.GetDepth(x, y);
                    if (depth > maxdistance)
                        continue;
                    GFColor c = z.GetGFColor(x, y);
                    if (modify_color(depth, c))
                        z.SetGFColor(x, y, c);
                }
            }
        });
}

void FogRFilter::write(opstream& os)
{
    // The leading byte is the version that read uses to tell whether the track of the maximum
    // distance follows.
    os.writeByte(1);
    GRenderingFilter::write(os);
    FogHolder::write(os);
    os << m_distanceTrack << m_colorTrack << m_maxTrack;
}

void FogRFilter::read(ipstream& is)
{
    const int version = is.readByte();
    GRenderingFilter::read(is);
    FogHolder::read(is);
    is >> m_distanceTrack >> m_colorTrack;
    // Version 0 ends before this track, and reading it there would take bytes belonging to
    // whatever comes next in the stream.
    if (version != 0)
        is >> m_maxTrack;
    // The holder has read its fields without the setters of this class, so the shadik still has
    // its former values until this call.
    keep_in_step();
    // Runs the base class's turn_off again with the state just read, so that what it does beyond
    // storing the state also happens after loading.
    GRenderingFilter::turn_off(is_turnoff());
}

// ---- the two-colour fog --------------------------------------------------------------------

TwoColorFogRFilter::TwoColorFogRFilter(double farest, double nearest, double top, double bottom,
                                       double topHeight, double bottomHeight,
                                       const GFColor& top_color, const GFColor& bottom_color,
                                       double maxdistance)
    : GRenderingFilter(NormalClass),
      TwoColorFogHolder(farest, nearest, top, bottom, topHeight, bottomHeight, top_color,
                        bottom_color, maxdistance),
      m_bottomTrack(
          *this, "TwoColorFogRFilter_m_bottom_track",
          TrackAccessors<&TwoColorFogRFilter::get_bottom, &TwoColorFogRFilter::set_bottom>()),
      m_topTrack(*this, "TwoColorFogRFilter_m_top_track",
                 TrackAccessors<&TwoColorFogRFilter::get_top, &TwoColorFogRFilter::set_top>()),
      m_farestTrack(
          *this, "TwoColorFogRFilter_m_farest_track",
          TrackAccessors<&TwoColorFogRFilter::get_farest, &TwoColorFogRFilter::set_farest>()),
      m_nearestTrack(
          *this, "TwoColorFogRFilter_m_nearest_track",
          TrackAccessors<&TwoColorFogRFilter::get_nearest, &TwoColorFogRFilter::set_nearest>()),
      m_bottomHeightTrack(*this, "TwoColorFogRFilter_m_bottom_height_track",
                          TrackAccessors<&TwoColorFogRFilter::get_bottomHeight,
                                         &TwoColorFogRFilter::set_bottomHeight>()),
      m_topHeightTrack(
          *this, "TwoColorFogRFilter_m_top_height_track",
          TrackAccessors<&TwoColorFogRFilter::get_topHeight, &TwoColorFogRFilter::set_topHeight>()),
      m_bottomColorTrack(*this, "TwoColorFogRFilter_m_bottom_color_track",
                         TrackAccessors<&TwoColorFogRFilter::get_bottom_color,
                                        &TwoColorFogRFilter::set_bottom_color>()),
      m_topColorTrack(
          *this, "TwoColorFogRFilter_m_top_color_track",
          TrackAccessors<&TwoColorFogRFilter::get_top_color, &TwoColorFogRFilter::set_top_color>()),
      m_maxTrack(*this, "TwoColorFogRFilter_m_maxdistance_track",
                 TrackAccessors<&TwoColorFogRFilter::get_maxdistance,
                                &TwoColorFogRFilter::set_maxdistance>())
{
    // Set before the shadik is made from the holder, so that both start with the same setting.
    volumetric = true;
    set_shadik(new TwoColorFogShadik(static_cast<const TwoColorFogHolder&>(*this)));
    keep_in_step();
}

TwoColorFogRFilter::~TwoColorFogRFilter() = default;

TwoColorFogShadik* TwoColorFogRFilter::element() const
{
    return static_cast<TwoColorFogShadik*>(get_shadik());
}

// Goes through the shadik's setters, one for each value of the holder. A new parameter has to be
// added here as well as in its own setter, or it would be lost to the shadik after a read.
void TwoColorFogRFilter::keep_in_step()
{
    if (TwoColorFogShadik* e = element())
    {
        e->set_topHeight(topHeight);
        e->set_bottomHeight(bottomHeight);
        e->set_top(top);
        e->set_bottom(bottom);
        e->set_farest(farest);
        e->set_nearest(nearest);
        e->set_top_color(top_color);
        e->set_bottom_color(bottom_color);
        e->set_maxdistance(maxdistance);
        e->set_volumetric(volumetric);
    }
}

// This setter and those below pass on just the value that changed, whereas keep_in_step copies
// them all. The check lets them be called while there is no shadik.
void TwoColorFogRFilter::set_bottomHeight(double h)
{
    TwoColorFogHolder::set_bottomHeight(h);
    if (auto* e = element())
        e->set_bottomHeight(h);
}

void TwoColorFogRFilter::set_topHeight(double h)
{
    TwoColorFogHolder::set_topHeight(h);
    if (auto* e = element())
        e->set_topHeight(h);
}

void TwoColorFogRFilter::set_maxdistance(double d)
{
    TwoColorFogHolder::set_maxdistance(d);
    if (auto* e = element())
        e->set_maxdistance(d);
}

void TwoColorFogRFilter::set_volumetric(bool v)
{
    TwoColorFogHolder::set_volumetric(v);
    if (auto* e = element())
        e->set_volumetric(v);
}

void TwoColorFogRFilter::set_bottom(double v)
{
    TwoColorFogHolder::set_bottom(v);
    if (auto* e = element())
        e->set_bottom(v);
}

void TwoColorFogRFilter::set_top(double v)
{
    TwoColorFogHolder::set_top(v);
    if (auto* e = element())
        e->set_top(v);
}

void TwoColorFogRFilter::set_farest(double v)
{
    TwoColorFogHolder::set_farest(v);
    if (auto* e = element())
        e->set_farest(v);
}

void TwoColorFogRFilter::set_nearest(double v)
{
    TwoColorFogHolder::set_nearest(v);
    if (auto* e = element())
        e->set_nearest(v);
}

void TwoColorFogRFilter::set_bottom_color(const GFColor& c)
{
    TwoColorFogHolder::set_bottom_color(c);
    if (auto* e = element())
        e->set_bottom_color(c);
}

void TwoColorFogRFilter::set_top_color(const GFColor& c)
{
    TwoColorFogHolder::set_top_color(c);
    if (auto* e = element())
        e->set_top_color(c);
}

void TwoColorFogRFilter::Disable(bool off)
{
    turn_off(off ? 1 : 0);
}

void TwoColorFogRFilter::turn_off(int off)
{
    GRenderingFilter::turn_off(off);
}

void TwoColorFogRFilter::modify(FilterLocalParameters& params) const
{
    if (TwoColorFogShadik* e = element())
        e->modify(params);
}

void TwoColorFogRFilter::postprocess(Z_Buffer& z, const RFilterInfo& info)
{
    process_fog(z, info);
}

// Unlike the uniform fog, this one depends on the height as well as the distance, so each pixel is
// taken back to its point in the world before the fog is worked out.
void TwoColorFogRFilter::process_fog(Z_Buffer& z, const RFilterInfo& info)
{
    Projector projector;
    projector.setProjectorInfo(info.projector_info);
    RenderingProgress progress(GString("Two Color Fog filtering. Done %2.1lf%%."));
    // The eye is the same for the whole picture and is therefore found once, before the loops.
    const Vector3D eye = projector.focusWorldPoint();
    const long width = z.get_width(), height = z.get_height();
    for (long y = 0; y < height; ++y)
    {
        if (!RowInField(info, y))
            continue;
        progress.info(double(y) / double(height));
        for (long x = 0; x < width; ++x)
        {
            const float depth = z.GetDepth(x, y);
            // The maximum distance cuts off pixels here only when the fog is not volumetric. With
            // volumetric fog even the farthest pixels go on to modify_color, since fog may lie on
            // the way to them.
            if (depth > maxdistance && !volumetric)
                continue;
            GFColor c = z.GetGFColor(x, y);
            float opacity = 0.0f;
            const Vector3D world =
                projector.fromZPixelToWorld(GPoint(int32_t(x), int32_t(y)), depth);
            const FogType type = modify_color(world, c, opacity, eye);
            // For other results the colour is not stored, and the pixel stays as rendered.
            if (type == Tinted || type == Replaced)
                z.SetGFColor(x, y, c);
        }
    }
}

void TwoColorFogRFilter::write(opstream& os)
{
    os.writeByte(1);
    GRenderingFilter::write(os);
    TwoColorFogHolder::write(os);
    os << m_bottomTrack << m_topTrack << m_farestTrack << m_nearestTrack << m_bottomHeightTrack
       << m_topHeightTrack << m_bottomColorTrack << m_topColorTrack << m_maxTrack;
}

void TwoColorFogRFilter::read(ipstream& is)
{
    const int version = is.readByte();
    GRenderingFilter::read(is);
    TwoColorFogHolder::read(is);
    is >> m_bottomTrack >> m_topTrack >> m_farestTrack >> m_nearestTrack >> m_bottomHeightTrack >>
        m_topHeightTrack >> m_bottomColorTrack >> m_topColorTrack;
    // Streams of version 0 have no track for the maximum distance; the track then keeps what it
    // had before.
    if (version != 0)
        is >> m_maxTrack;
    // The holder's read bypassed this class's setters, so the shadik is brought up to date here.
    keep_in_step();
    GRenderingFilter::turn_off(is_turnoff());
}

// ---- the background picture ----------------------------------------------------------------

BackgroundFilter::BackgroundFilter()
    : GRenderingFilter(NormalClass),
      m_pictureTrack(
          *this, "BackgroundFilter_m_Picture_track",
          TrackAccessors<&BackgroundFilter::m_picture, &BackgroundFilter::set_PictureLocation>()),
      m_depthTrack(*this, "BackgroundFilter_m_Depth_track",
                   TrackAccessors<&BackgroundFilter::m_depth, &BackgroundFilter::set_Depth>()),
      m_transTrack(
          *this, "BackgroundFilter_m_TransPower_track",
          TrackAccessors<&BackgroundFilter::m_transPower, &BackgroundFilter::set_TransPower>())
{
}

BackgroundFilter::~BackgroundFilter() = default;

void BackgroundFilter::preprocess(GRenderer& renderer, bool flag)
{
    if (flag && m_before)
        pass(renderer);
}

void BackgroundFilter::postprocess(GRenderer& renderer, bool flag)
{
    if (flag && m_after)
        pass(renderer);
}

// Returns null when there is no picture. A picture that already fits is returned as it is, still
// owned by m_picture, with made null; otherwise made is a resized copy that the caller must
// delete. Deleting made is right in both cases, as deleting null does nothing.
const PixelMap* BackgroundFilter::picture_of_size(int width, int height, PixelMap*& made) const
{
    made = nullptr;
    const PixelMap* picture = m_picture.get_map();
    if (!picture)
        return nullptr;
    if (picture->get_width() != width || picture->get_height() != height)
    {
        made = PixelMapTools::Resize(*picture, width, height, false);
        return made;
    }
    return picture;
}

void BackgroundFilter::put_background(A_Buffer& buffer, const ProjectorInfo& picture)
{
    // A transparency of 1 would leave nothing of the picture to see, so no work is done for it.
    if (!m_before || m_transPower == 1.0)
        return;
    PixelMap* made;
    const PixelMap* p = picture_of_size(picture.getXResolution(), picture.getYResolution(), made);
    if (!p)
        return;
    // The A-buffer takes an opacity, the opposite of the transparency kept here: 0.25 becomes
    // 0.75. The filter itself is passed along with the picture.
    buffer.putABG(this, new ABG_PixMap(*p, float(m_depth), float(1.0 - m_transPower)));
    delete made;
    // Remembers the buffer that has the picture, so that pass can tell it is already there and
    // does not put it a second time.
    m_putInto.store(&buffer);
}

void BackgroundFilter::pass(GRenderer& renderer)
{
    if (m_transPower == 1.0)
        return;
    GRendererInputOutput* io = renderer.getIO();
    if (m_before && io && io->HasABuffer() && m_putInto.load() == io->getABuffer())
        return; // put before the strips started
    RenderingProgress progress(GString("Background filtering. Done %2.1lf%%."), &renderer);
    // The picture is fitted to the full viewport, not to this renderer's raster, which may be just
    // a part of it. Otherwise each part would show the whole picture shrunk.
    const ProjectorInfo& whole = renderer.get_full_projector_info(GRenderer::PictureViewport);
    PixelMap* made;
    const PixelMap* picture = picture_of_size(whole.getXResolution(), whole.getYResolution(), made);
    if (!picture)
        return;
    // With an A-buffer the picture goes in as a layer at its depth, and the raster is not touched
    // here.
    if (m_before && io && io->HasABuffer())
    {
        io->getABuffer()->putABG(
            this, new ABG_PixMap(*picture, float(m_depth), float(1.0 - m_transPower)));
        renderer.update_view();
        delete made;
        return;
    }
    // Leads from the raster's pixels to those of the full picture: with an origin of (0, 100),
    // raster pixel (5, 10) takes picture pixel (5, 110).
    const GPoint origin = renderer.get_origin_in_full_viewport(GRenderer::PictureViewport);
    const long width = renderer.raster_width(), height = renderer.raster_height();
    const float t = float(m_transPower);
    for (long y = height - 1; y >= 0; --y)
    {
        progress.info(double(height - 1 - y) / double(height));
        for (long x = width - 1; x >= 0; --x)
        {
            // The background shows only where the rendered surface lies farther away than m_depth;
            // nearer surfaces cover it.
            if (!(renderer.getOldDepth(x, y) > m_depth))
                continue;
            const int px = int(x + origin.x), py = int(y + origin.y);
            if (!picture->contains(px, py))
                continue;
            const RGB_Color p = picture->get_pixel(px, py);
            // Pixels of the key colour are holes in the picture: both colour and depth stay as
            // rendered. The comparison is exact, so a shade next to the key is still drawn.
            if (m_useKey && p == m_key)
                continue;
            // The transparency is the weight of what was rendered: with t = 0.25 the result is a
            // quarter old colour and three quarters picture.
            const GFColor mixed = GFColor(renderer.getOldColor(x, y)) * t + GFColor(p) * (1 - t);
            renderer.putColor(x, y, RGB_Color(mixed));
            // The pixel now counts as lying at the background's depth, so work that reads the
            // depths later finds the picture there, not the surface behind it.
            renderer.putDepth(x, y, float(m_depth));
        }
    }
    renderer.update_view();
    delete made;
}

void BackgroundFilter::write(opstream& os)
{
    os.writeByte(1);
    GRenderingFilter::write(os);
    os << m_depth << m_depthTrack;
    os.writeStreamable(&m_picture);
    os << m_pictureTrack;
    // The flags are written as 32-bit words, and read takes the same width back.
    os.writeDWord(uint32_t(m_before));
    os.writeDWord(uint32_t(m_after));
    os << m_key << m_transPower << m_transTrack;
    os.writeDWord(uint32_t(m_useKey));
}

void BackgroundFilter::read(ipstream& is)
{
    const int version = is.readByte();
    GRenderingFilter::read(is);
    is >> m_depth;
    // The depth is multiplied by the input scale, so the value held after loading can differ from
    // the number in the stream.
    m_depth *= GSUSInfo::InputScale();
    is >> m_depthTrack;
    is.readStreamable(&m_picture);
    is >> m_pictureTrack;
    m_before = int32_t(is.readDWord());
    m_after = int32_t(is.readDWord());
    is >> m_key >> m_transPower >> m_transTrack;
    // Version 0 has no such flag, and the key colour is then taken as in use.
    m_useKey = version != 0 ? int32_t(is.readDWord()) : 1;
}
