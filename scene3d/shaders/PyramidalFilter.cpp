/*
 * Builds chains of ever smaller low-pass copies of a picture and blends two of them for a look-up.
 * A rebuild first settles level 0, then build_levels filters each level from the one before it,
 * and place_levels records where each one lies over level 0. A look-up turns the pixel's footprint
 * into a level and a blend factor in choose_level, moves (u, v) into the coordinates of both
 * levels and mixes the samples; past the last level the stored averages take over. The derived
 * filters change how level 0, the kernel or the samples are made, or add gradients, and keep the
 * rest.
 */
#include "scene3d/shaders/PyramidalFilter.h"

#include "base/FileSystem.h"
#include "base/GString.h"
#include "gui/dialogs/MsgBox.h"
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "math/Vector2D.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/module/Scene3DResource.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The kernel's weights: centre, the four sides, the four corners; they
// add up to 7.
constexpr float kCentre = 1.0f;
constexpr float kSide = 0.8f;
constexpr float kCorner = 0.7f;
constexpr float kKernelSum = 7.0f;
// Dividing by 7 · 255 = 1785 undoes the weights and takes bytes to 0..1 in one step: nine texels
// of 255 add up to 1785 and give 1.
constexpr float kKernelBytes = kKernelSum * 255.0f;
constexpr float kWeights[3][3] = {
    {kCorner, kSide, kCorner}, {kSide, kCentre, kSide}, {kCorner, kSide, kCorner}};
// Progress of a level 0 made texel by texel is shown every so many columns.
constexpr int kProgressColumns = 30;
// A degenerate tangent frame leaves the footprint at its default.
constexpr double kDegenerate = 1e-12;
// Mean alphas above this count as wholly transparent in the masked and
// opacity pyramids.
constexpr float kMostlyTransparent = 0.5f;

bool FourChannel(const PixelMap& m)
{
    return AbstractImage::Layout(m.get_format()) == AbstractImage::RGBAlpha;
}

// A texel with its alpha byte (0 for maps without alpha); black with
// alpha 0 outside the map.
RGBA_Color Texel(const PixelMap& m, int x, int y)
{
    if (!m.contains(x, y))
        return RGBA_Color();
    switch (AbstractImage::Layout(m.get_format()))
    {
    case AbstractImage::RGBAlpha:
        return m.get_rgba_direct(x, y);
    case AbstractImage::RGB:
        return RGBA_Color(m.get_rgb_direct(x, y));
    default:
        return RGBA_Color(m.get_pixel(x, y));
    }
}

bool IsHole(const RGBA_Color& c)
{
    return c.red == 0 && c.green == 0 && c.blue == 0;
}

// Cuts off the fraction, so 0.5 becomes 127. The clamp keeps a sum that rounding has pushed
// slightly past 1 within the range of a byte.
unsigned char AlphaByte(float a)
{
    return static_cast<unsigned char>(std::clamp(a * 255.0f, 0.0f, 255.0f));
}

void ShowProgress(int percent)
{
    MsgBox::put_information(GString(g_h3DModule, IDS_TEXTURE_FILTERING_DONE).c_str(), percent);
}

// Flat at both ends, so the blend has no crease where one pair of levels hands over to the next.
// For example 0.25 gives 0.0625 · 2.5 = 0.156, and 0.5 stays 0.5.
float Smoothstep(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

} // namespace

// ---------------------------------------------------------------- PyramidalFilter

PyramidalFilter::PyramidalFilter(bool invert_alpha) : m_invertAlpha(invert_alpha)
{
    // Gives the filter its one threshold at once; choose_level reads m_thresholds[0] even with a
    // single level.
    set_levels(1);
}

PyramidalFilter::~PyramidalFilter()
{
    // Within a destructor this virtual call runs the version of this class. It puts the caller's
    // picture back as level 0, and the clear below drops that pointer without deleting the
    // picture.
    free_filtered_maps();
    m_levels.clear();
}

void PyramidalFilter::free_filtered_maps()
{
    // Level 0 is left out of the loop because it may be the caller's picture; it is deleted below
    // only when m_level0Owned says that the pyramid made it.
    for (size_t i = 1; i < m_levels.size(); ++i)
        if (m_levels[i])
            GStreamable::destroy(m_levels[i]);
    if (!m_levels.empty() && m_level0Owned && m_levels[0])
        GStreamable::destroy(m_levels[0]);
    m_levels.clear();
    m_places.clear();
    m_level0Owned = false;
    // Look-ups still find level 0 after this. The level count and thresholds stay as they were, so
    // footprints that need a missing level get the averages.
    if (m_source)
        m_levels.push_back(const_cast<PixelMap*>(m_source));
}

void PyramidalFilter::set_map(const PixelMap* source)
{
    // The pointer is kept, not a copy, so the picture must outlive its use here. The const_cast
    // below only fits it into the list: a level 0 that is not owned is neither written nor
    // deleted.
    m_source = source;
    if (m_levels.empty())
        m_levels.push_back(nullptr);
    else if (m_level0Owned && m_levels[0])
        GStreamable::destroy(m_levels[0]);
    m_levels[0] = const_cast<PixelMap*>(source);
    m_level0Owned = false;
    // The higher levels still hold the old picture, but their places depend on the size of level 0
    // and are worked out anew.
    place_levels();
}

void PyramidalFilter::set_map(int index, PixelMap* map)
{
    if (index < 0)
        return;
    if (size_t(index) >= m_levels.size())
        m_levels.resize(size_t(index) + 1, nullptr);
    PixelMap*& slot = m_levels[size_t(index)];
    // Setting the picture that is already in the slot must not delete it. At index 0 the old
    // picture is deleted only if it was owned, while whatever goes in becomes owned; the caller's
    // picture therefore goes through the other overload.
    if (slot && slot != map && (index > 0 || m_level0Owned))
        GStreamable::destroy(slot);
    slot = map;
    if (index == 0)
        m_level0Owned = true;
}

// Changes only the count and the thresholds; the levels themselves follow at the next rebuild. A
// scale or single thresholds set earlier are lost, so they have to be set after this call.
void PyramidalFilter::set_levels(int n)
{
    m_levelCount = std::clamp(n, 1, MaxLevels);
    m_thresholds.assign(size_t(m_levelCount), 0);
    set_scale(1.0f);
}

int PyramidalFilter::set_levels(const PixelMap* picture, int min_width, int min_height)
{
    int levels = 1;
    if (picture)
    {
        // With a minimum of 0 the halving would reach 0 and the loop would never end.
        min_width = std::max(min_width, 1);
        min_height = std::max(min_height, 1);
        int w = picture->get_width() / 2, h = picture->get_height();
        // w runs one halving ahead of h, so each pass tests the next level's size on both axes. A
        // 256 x 256 picture with a minimum of 8 x 8 gives 6 levels (256, 128, 64, 32, 16, 8); a
        // 256 x 64 one stops at 4, where the height would fall to 4. The levels built are slightly
        // smaller, as build_levels takes (w − 1) / 2.
        while (w >= min_width)
        {
            h /= 2;
            if (h < min_height)
                break;
            w /= 2;
            ++levels;
        }
    }
    set_levels(levels);
    return m_levelCount;
}

void PyramidalFilter::set_scale(float s)
{
    double power = 4.0;
    for (int32_t& threshold : m_thresholds)
    {
        // Scale 1 gives 3, 15, 63 and so on; scale 2 gives 6, 30, 126 and so moves to coarser
        // levels later. From the sixteenth threshold on, 4^16 − 1 no longer fits 32 bits.
        // Converting such a value, or a NaN, to an integer is undefined, hence the clamp and the
        // test.
        const double value = (power - 1.0) * double(s);
        threshold = std::isnan(value)
                        ? 0
                        : int32_t(std::clamp(value, double(std::numeric_limits<int32_t>::min()),
                                             double(std::numeric_limits<int32_t>::max())));
        power *= 4.0;
    }
}

void PyramidalFilter::set_mapping_matrix(double m00, double m01, double m10, double m11)
{
    m_matrix[0] = m00;
    m_matrix[1] = m01;
    m_matrix[2] = m10;
    m_matrix[3] = m11;
}

void PyramidalFilter::rebuild_maps()
{
    if (m_computeAverages)
    {
        // Start values for build_levels, which leaves the alpha at 1 when the picture has no alpha
        // channel.
        m_averagedColor = GFColor();
        m_averagedAlpha = 1.0f;
    }
    // Always from the caller's picture, so that a second rebuild does not
    // turn an inverted alpha round again.
    if (!m_source)
    {
        free_filtered_maps();
        return;
    }
    if (FourChannel(*m_source) && m_invertAlpha)
    {
        const int w = m_source->get_width(), h = m_source->get_height();
        // The inversion goes into a copy, which set_map(0, ...) makes the pyramid's own; the
        // caller's picture keeps its alpha.
        auto* inverted = new PixelMap(w, h, AbstractImage::RGBAlpha);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                RGBA_Color c = m_source->get_rgba_direct(x, y);
                c.alpha = static_cast<unsigned char>(255 - c.alpha);
                inverted->set_rgba_direct(x, y, c);
            }
        set_map(0, inverted);
    }
    else
        set_map(m_source);
    build_levels();
}

// Needs a picture at level 0. Each level is filtered from the one just finished, so the order is
// fixed, and the chain may end before m_levelCount when the picture gets too small.
void PyramidalFilter::build_levels()
{
    const PixelMap& base = *m_levels[0];
    // Levels of a palette picture hold colours.
    const AbstractImage::MapFormat format =
        FourChannel(base) ? AbstractImage::RGBAlpha : AbstractImage::RGB;
    const bool four = format == AbstractImage::RGBAlpha;
    const GString progress(g_h3DModule, IDS_TEXTURE_FILTERING_DONE);
    bool averaged = false;
    int built = 1;
    for (int b = 1; b < m_levelCount; ++b)
    {
        MsgBox::put_information(progress.c_str(), b * 100 / m_levelCount);
        const PixelMap& previous = *m_levels[size_t(b - 1)];
        const int w = previous.get_width(), h = previous.get_height();
        // The kernel is centred on texels 1, 3, 5 and so on, with a full ring of neighbours, so it
        // never reaches outside the map. A width of 8 gives 3 texels (centres 1, 3, 5), 9 gives 4,
        // and 2 gives none and ends the chain.
        const int w2 = (w - 1) / 2, h2 = (h - 1) / 2;
        if (w2 < 1 || h2 < 1)
            break;
        auto* level = new PixelMap(w2, h2, format);
        // Deletes the level b of an earlier build. The level being read, b − 1, is already the new
        // one and is not touched.
        set_map(b, level);
        GFColor sum;
        double alphaSum = 0.0;
        for (int x = 1; x < w - 1; x += 2)
            for (int y = 1; y < h - 1; y += 2)
            {
                float alpha = 0.0f;
                const GFColor c = filter(x, y, previous, alpha);
                sum += c;
                alphaSum += alpha;
                const RGB_Color rgb(c);
                if (four)
                    level->set_rgba_direct(
                        (x - 1) / 2, (y - 1) / 2,
                        RGBA_Color(rgb.red, rgb.green, rgb.blue, AlphaByte(alpha)));
                else
                    level->set_rgb_direct((x - 1) / 2, (y - 1) / 2, rgb);
            }
        // Level 1 already covers the picture with a quarter of the texels, so its mean serves as
        // the picture's average.
        if (b == 1 && m_computeAverages)
        {
            const float n = float(w2) * float(h2);
            m_averagedColor = sum / n;
            if (four)
                m_averagedAlpha = float(alphaSum / n);
            averaged = true;
        }
        built = b + 1;
    }
    // Levels of an earlier, longer chain would show the old picture; they are deleted before the
    // list is cut and the places are worked out.
    for (size_t i = size_t(built); i < m_levels.size(); ++i)
        if (m_levels[i])
            GStreamable::destroy(m_levels[i]);
    m_levels.resize(size_t(built));
    place_levels();

    // A picture too small for a level 1 averages its own texels.
    if (m_computeAverages && !averaged)
    {
        // This also runs when only one level is asked for, since the loop above then never starts.
        GFColor sum;
        double alphaSum = 0.0;
        const int w = base.get_width(), h = base.get_height();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const RGBA_Color t = Texel(base, x, y);
                sum += GFColor(RGB_Color(t.red, t.green, t.blue));
                alphaSum += t.alpha / 255.0;
            }
        const float n = float(w) * float(h);
        // An empty picture keeps the start values instead of dividing by zero.
        if (n > 0)
        {
            m_averagedColor = sum / n;
            if (four)
                m_averagedAlpha = float(alphaSum / n);
        }
    }
    MsgBox::put_information();
}

GFColor PyramidalFilter::filter(int x, int y, const PixelMap& map, float& alpha)
{
    float r = 0, g = 0, b = 0, a = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            const RGBA_Color t = Texel(map, x + dx, y + dy);
            const float w = kWeights[dy + 1][dx + 1];
            r += w * t.red;
            g += w * t.green;
            b += w * t.blue;
            a += w * t.alpha;
        }
    // The alpha of a four-channel picture is averaged like its colour.
    alpha = FourChannel(map) ? a / kKernelBytes : 0.0f;
    return GFColor(r / kKernelBytes, g / kKernelBytes, b / kKernelBytes);
}

void PyramidalFilter::get_texel_count(int& width, int& height)
{
    width = m_source ? m_source->get_width() : 0;
    height = m_source ? m_source->get_height() : 0;
}

void PyramidalFilter::getPixelInverseImageAt(GRenderer& renderer, SurfaceLocalParameters& s,
                                             Vector2D& along_x, Vector2D& along_y)
{
    renderer.getPixelInverseImageAt(s, along_x, along_y);
}

// The result is squared, like the thresholds, which saves a square root. In a 256 x 256 picture
// with the identity mapping, a pixel step of 0.01 in u is 2.56 texels and gives 6.55; at scale 1
// that lies between the thresholds 3 and 15.
double PyramidalFilter::get_pixel_ratio(SurfaceLocalParameters& s, GRenderer& renderer)
{
    int w, h;
    get_texel_count(w, h);
    Vector2D along_x(1, 0), along_y(0, 1);
    getPixelInverseImageAt(renderer, s, along_x, along_y);
    // Each pixel step in picture units, then in texels: the larger one.
    const Vector2D r1 = linear_mapping(along_x), r2 = linear_mapping(along_y);
    const double x1 = w * r1.x, y1 = h * r1.y, x2 = w * r2.x, y2 = h * r2.y;
    return std::max(x1 * x1 + y1 * y1, x2 * x2 + y2 * y2);
}

bool PyramidalFilter::get_mip_maps(SurfaceLocalParameters& s, GRenderer& renderer,
                                   const PixelMap*& lower, const PixelMap*& upper, float& t)
{
    int i;
    // On true, lower is a real level, but upper is null when lower is the last one built; callers
    // blend towards the average then. On false, neither should be used.
    const bool found = choose_level(get_pixel_ratio(s, renderer), i, t);
    lower = get_map(i);
    upper = get_map(i + 1);
    return found;
}

bool PyramidalFilter::choose_level(double x, int& i, float& t) const
{
    // The first threshold the footprint does not exceed (the last when
    // none): the thresholds rise, so it is the number exceeded, counted
    // without a branch that the footprints of neighbouring samples could
    // mislead.
    const int n = m_levelCount - 1;
    // With thresholds 3, 15, 63 a footprint of 9 exceeds one of them, so i = 1, a = 3, b = 15 and
    // t = 6 / 12 = 0.5. The last threshold is not counted, so i stays a valid index and a larger
    // footprint shows as t above 1. A NaN fails each comparison and ends as false.
    i = 0;
    for (int k = 0; k < n; ++k)
        i += !(x <= m_thresholds[size_t(k)]);
    const int32_t a = i == 0 ? 0 : m_thresholds[size_t(i - 1)];
    const int32_t b = m_thresholds[size_t(i)];
    // Neighbouring thresholds can be equal, as at scale 0 or where set_scale has clamped them;
    // dividing by their distance would then fail.
    if (b > a)
        t = float(x - a) / float(int64_t(b) - a);
    else
        t = x <= b ? 1.0f : 2.0f; // thresholds without a range: at or beyond
    // The level can be missing although its threshold exists, when the chain ended early or the
    // count was raised without a rebuild.
    return get_map(i) && t <= 1.0f;
}

GFColor PyramidalFilter::get_map_color(const PixelMap& map, float u, float v, float& alpha)
{
    return PixelMapTools::BilinearApproximation(map, u, v, alpha, true, false);
}

GFColor PyramidalFilter::get_map_color(const PixelMap& map, float u, float v)
{
    return PixelMapTools::BilinearApproximation(map, u, v, true);
}

GFColor PyramidalFilter::mix(const GFColor& c1, float a1, const GFColor& c2, float a2, float t,
                             float& alpha)
{
    const float s = Smoothstep(t);
    alpha = (1.0f - s) * a1 + s * a2;
    // Each colour counts by its share of the blend times its opacity, so the colour of a
    // transparent sample does not bleed in. With t = 0.5, a1 = 0 and a2 = 1, the result is c1
    // itself at alpha 0.5. When both weights are 0 there is no colour to show, and the test below
    // avoids 0 / 0.
    const float e = (1.0f - s) * (1.0f - a1), f = s * (1.0f - a2);
    if (e == 0.0f && f == 0.0f)
        return GFColor();
    return (c1 * e + c2 * f) / (e + f);
}

GFColor PyramidalFilter::mix(const GFColor& c1, const GFColor& c2, float t)
{
    const float s = Smoothstep(t);
    return c1 * (1.0f - s) + c2 * s;
}

GFColor PyramidalFilter::get_color(SurfaceLocalParameters& s, GRenderer& renderer, float u, float v,
                                   float* alpha)
{
    const PixelMap* level0 = get_map(0);
    if (!level0)
        return GFColor();
    // A picture without an alpha channel reports alpha 0, which means opaque. What would be
    // written to alpha then goes to scratch, so the averaged alpha of 1 cannot reach the caller.
    const bool wanted = alpha && FourChannel(*level0);
    float scratch = 0.0f;
    float& a = wanted ? *alpha : scratch;
    if (alpha)
        *alpha = 0.0f;
    // With one level there is nothing to choose, so the footprint is not measured and the average
    // is never used.
    if (m_levelCount == 1)
        return wanted ? get_map_color(*level0, u, v, a) : get_map_color(*level0, u, v);
    int i;
    float t;
    if (!choose_level(get_pixel_ratio(s, renderer), i, t))
    {
        a = m_averagedAlpha;
        return m_averagedColor;
    }
    const PixelMap* lower = get_map(i);
    const PixelMap* upper = get_map(i + 1);
    // Both levels need coordinates of their own, since their texels lie at different places over
    // the picture. Using (u, v) as it is would shift the picture between levels.
    float lu = u, lv = v, hu = u, hv = v;
    level_coordinates(i, lu, lv);
    level_coordinates(i + 1, hu, hv);
    if (!wanted)
        return mix(get_map_color(*lower, lu, lv),
                   upper ? get_map_color(*upper, hu, hv) : m_averagedColor, t);
    // The last level has no upper one; it fades into the average colour and alpha, so there is no
    // jump where choose_level begins to return false.
    float a1, a2 = m_averagedAlpha;
    const GFColor c1 = get_map_color(*lower, lu, lv, a1);
    const GFColor c2 = upper ? get_map_color(*upper, hu, hv, a2) : m_averagedColor;
    return mix(c1, a1, c2, a2, t, a);
}

void PyramidalFilter::level_coordinates(int level, float& u, float& v) const
{
    // Level 0 is the reference and keeps its coordinates. A level without a recorded place, as
    // after free_filtered_maps, is left alone too.
    if (level <= 0 || size_t(level) >= m_places.size())
        return;
    const LevelPlace& p = m_places[size_t(level)];
    // The outer texels of a level lie inside the picture's border, so coordinates near the border
    // fall outside 0..1 and are held at the edge.
    u = std::clamp(p.u_scale * u + p.u_shift, 0.0f, 1.0f);
    v = std::clamp(p.v_scale * v + p.v_shift, 0.0f, 1.0f);
}

void PyramidalFilter::level_coordinates(const PixelMap& map, float& u, float& v) const
{
    // The level is recognised by its address, so a copy of it, or a picture from elsewhere, keeps
    // its coordinates unchanged.
    for (size_t i = 1; i < m_places.size() && i < m_levels.size(); ++i)
        if (m_levels[i] == &map)
        {
            level_coordinates(int(i), u, v);
            return;
        }
}

void PyramidalFilter::place_levels()
{
    m_places.assign(m_levels.size(), LevelPlace());
    if (m_levels.empty() || !m_levels[0])
        return;
    // Level i's texel x lies over level 0's texel 2^i·x + 2^i − 1: a
    // coordinate u of level 0, at texel u·(size0 − 1), is at texel
    // (u·(size0 − 1) − 2^i + 1) / 2^i of level i, of size − 1.
    const auto along = [](int size0, int size, double span, float& scale, float& shift)
    {
        // A level one texel wide has no extent to scale over; every coordinate goes to 0, its only
        // texel.
        if (size <= 1)
        {
            scale = shift = 0.0f;
            return;
        }
        // With size0 = 9, size = 4 and span = 2 the scale is 8 / 2 / 3 = 1.333 and the shift −1 /
        // 2 / 3 = −0.167. Then u = 1/8, texel 1 of level 0, becomes 0, the first texel of level 1.
        scale = float((size0 - 1) / span / (size - 1));
        shift = float(-(span - 1.0) / span / (size - 1));
    };
    for (size_t i = 1; i < m_levels.size() && m_levels[i]; ++i)
    {
        const double span = double(int64_t(1) << i);
        along(m_levels[0]->get_width(), m_levels[i]->get_width(), span, m_places[i].u_scale,
              m_places[i].u_shift);
        along(m_levels[0]->get_height(), m_levels[i]->get_height(), span, m_places[i].v_scale,
              m_places[i].v_shift);
    }
}

void PyramidalFilter::debug(const char* folder, const char* name, bool tint)
{
    if (!folder)
        return;
    const GString place = GString::Format("%s/%s", folder, name ? name : "");
    FileSystem::CreateDirectory(place.c_str());
    for (size_t i = 0; i < m_levels.size() && m_levels[i]; ++i)
        m_levels[i]->save(GString::Format("%s/mipmap_%d.tga", place.c_str(), int(i)).c_str());
    if (!tint)
        return;
    static const RGB_Color kTints[7] = {RGB_Color(255, 0, 0),    RGB_Color(0, 255, 0),
                                        RGB_Color(0, 0, 255),    RGB_Color(255, 255, 0),
                                        RGB_Color(0, 255, 255),  RGB_Color(255, 0, 255),
                                        RGB_Color(255, 255, 255)};
    // Saving comes first because this paints over the levels in place, and they stay painted until
    // the next rebuild. Level 0 is spared, as it may be the caller's picture, and alpha is kept so
    // that transparency still shows. Level 8 has the colour of level 1 again.
    for (size_t i = 1; i < m_levels.size() && m_levels[i]; ++i)
    {
        PixelMap& level = *m_levels[i];
        const RGB_Color c = kTints[(i - 1) % 7];
        for (int y = 0; y < level.get_height(); ++y)
            for (int x = 0; x < level.get_width(); ++x)
                if (FourChannel(level))
                    level.set_rgba_direct(
                        x, y,
                        RGBA_Color(c.red, c.green, c.blue, level.get_rgba_direct(x, y).alpha));
                else
                    level.set_rgb_direct(x, y, c);
    }
}

// Calls texel exactly once for each texel of the source; the callers rely on this to gather their
// sums and counts on the way. It reads m_source and not the old level 0, so repeated rebuilds do
// not build on each other's results.
template <class Make> bool PyramidalFilter::make_level0(Make texel)
{
    if (!m_source)
    {
        free_filtered_maps();
        return false;
    }
    const int w = m_source->get_width(), h = m_source->get_height();
    auto* level = new PixelMap(w, h, AbstractImage::RGBAlpha);
    for (int x = 0; x < w; ++x)
    {
        if (x % kProgressColumns == 0)
            ShowProgress(int(int64_t(x) * 100 / w));
        for (int y = 0; y < h; ++y)
            level->set_rgba_direct(x, y, texel(Texel(*m_source, x, y)));
    }
    set_map(0, level);
    return true;
}

// ---------------------------------------------------------------- MaskedPyramidalFilter

MaskedPyramidalFilter::MaskedPyramidalFilter() : PyramidalFilter(false) {}

// Splits the picture into holes (alpha 255) and solid texels (alpha 0) while gathering the
// averages. The colour average covers the solid texels only, so holes do not darken it.
void MaskedPyramidalFilter::rebuild_maps()
{
    m_averagedColor = GFColor();
    m_averagedAlpha = 1.0f;
    double holes = 0;
    GFColor sum;
    const bool made = make_level0(
        [&](const RGBA_Color& c)
        {
            if (IsHole(c))
            {
                ++holes;
                return RGBA_Color(0, 0, 0, 255);
            }
            sum += GFColor(RGB_Color(c.red, c.green, c.blue));
            return RGBA_Color(c.red, c.green, c.blue, 0);
        });
    if (!made)
        return;
    const double texels = double(m_source->get_width()) * m_source->get_height();
    // A picture made of holes alone has no colour to average and keeps black.
    if (texels > holes)
        m_averagedColor = sum / float(texels - holes);
    // The average alpha is the share of holes. Above one half it jumps to 1, so a picture with 60
    // % holes vanishes entirely at a great distance, while one with 40 % keeps alpha 0.4.
    m_averagedAlpha = texels > 0 ? float(holes / texels) : 0.0f;
    if (m_averagedAlpha > kMostlyTransparent)
        m_averagedAlpha = 1.0f;
    // The averages are already set from level 0; build_levels would otherwise replace them with
    // its own from level 1.
    m_computeAverages = false;
    build_levels();
}

GFColor MaskedPyramidalFilter::filter(int x, int y, const PixelMap& map, float& alpha)
{
    float r = 0, g = 0, b = 0, a = 0;
    float divisor = kKernelSum;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            const RGBA_Color t = Texel(map, x + dx, y + dy);
            const float w = kWeights[dy + 1][dx + 1];
            a += w * t.alpha;
            // A hole adds its alpha but takes its weight out of the colour's divisor. With one
            // corner a hole the divisor is 6.3, so neighbours of grey 200 still give 200, and
            // alpha is 0.7 / 7 = 0.1.
            if (IsHole(t))
            {
                divisor -= w;
                continue;
            }
            r += w * t.red;
            g += w * t.green;
            b += w * t.blue;
        }
    alpha = a / kKernelBytes;
    if (divisor == 0.0f)
        return GFColor();
    const float k = 1.0f / (divisor * 255.0f);
    return GFColor(r * k, g * k, b * k);
}

// ---------------------------------------------------------------- OpacityPyramidalFilter

OpacityPyramidalFilter::OpacityPyramidalFilter(bool max_channel)
    : PyramidalFilter(false), m_maxChannel(max_channel)
{
}

// Pure red gives 1 by the largest channel and so becomes opaque; by the mean it gives 255 / 765 =
// 1/3 and becomes two thirds transparent.
float OpacityPyramidalFilter::get_intensity(const RGB_Color& c) const
{
    if (m_maxChannel)
        return std::max({c.red, c.green, c.blue}) / 255.0f;
    return (c.red + c.green + c.blue) / 765.0f;
}

// Bright texels become opaque and dark ones transparent. The average alpha is summed from the
// exact values, before they are cut to bytes, and jumps to 1 above one half as in the masked
// filter.
void OpacityPyramidalFilter::rebuild_maps()
{
    m_averagedColor = GFColor();
    m_averagedAlpha = 1.0f;
    double clear = 0;
    const bool made = make_level0(
        [&](const RGBA_Color& c)
        {
            const float a = 1.0f - get_intensity(RGB_Color(c.red, c.green, c.blue));
            clear += a;
            return RGBA_Color(c.red, c.green, c.blue, AlphaByte(a));
        });
    if (!made)
        return;
    const double texels = double(m_source->get_width()) * m_source->get_height();
    m_averagedAlpha = texels > 0 ? float(clear / texels) : 0.0f;
    if (m_averagedAlpha > kMostlyTransparent)
        m_averagedAlpha = 1.0f;
    m_computeAverages = false;
    build_levels();
}

// Only alpha is carried up the chain; the levels above 0 are black, which loses nothing because
// the alpha look-up and blend of this class return black too.
GFColor OpacityPyramidalFilter::filter(int x, int y, const PixelMap& map, float& alpha)
{
    float a = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            a += kWeights[dy + 1][dx + 1] * Texel(map, x + dx, y + dy).alpha;
    alpha = a / kKernelBytes;
    return GFColor();
}

GFColor OpacityPyramidalFilter::get_map_color(const PixelMap& map, float u, float v, float& alpha)
{
    int x0, y0, x1, y1;
    float w00, w10, w01, w11;
    // Blends the alpha bytes of the four texels around (u, v) with the weights worked out here;
    // the division by 255 takes the result to 0..1.
    PixelMapTools::BilinearCoeff(map.get_width(), map.get_height(), u, v, x0, y0, x1, y1, w00, w10,
                                 w01, w11, true);
    alpha = (w00 * Texel(map, x0, y0).alpha + w10 * Texel(map, x1, y0).alpha +
             w01 * Texel(map, x0, y1).alpha + w11 * Texel(map, x1, y1).alpha) /
            255.0f;
    return GFColor();
}

GFColor OpacityPyramidalFilter::mix(const GFColor&, float a1, const GFColor&, float a2, float t,
                                    float& alpha)
{
    const float s = Smoothstep(t);
    alpha = (1.0f - s) * a1 + s * a2;
    return GFColor();
}

// Each component is the step's dot product with a tangent over that tangent's squared length. This
// matches the exact solution when the tangents are perpendicular, and needs no system of equations
// otherwise.
void OpacityPyramidalFilter::getPixelInverseImageAt(GRenderer& renderer, SurfaceLocalParameters& s,
                                                    Vector2D& along_x, Vector2D& along_y)
{
    const Vector3D& Pu = s.dPdu;
    const Vector3D& Pv = s.dPdv;
    const double uu = Pu & Pu, vv = Pv & Pv;
    // Dividing by a vanishing length would give huge or invalid steps. Returning early leaves the
    // caller's unit steps, which under the identity mapping span the whole picture and so lead to
    // a coarse level or the average.
    if (uu < kDegenerate || vv < kDegenerate)
        return;
    Vector3D Dx, Dy;
    if (!renderer.getPixelStepsAt(s, Dx, Dy))
        return;
    along_x = Vector2D((Dx & Pu) / uu, (Dx & Pv) / vv);
    along_y = Vector2D((Dy & Pu) / uu, (Dy & Pv) / vv);
}

// ---------------------------------------------------------------- BumpingPyramidalFilter

BumpingPyramidalFilter::BumpingPyramidalFilter(bool max_channel)
    : PyramidalFilter(false), m_maxChannel(max_channel)
{
}

float BumpingPyramidalFilter::get_intensity(const GFColor& c) const
{
    if (m_maxChannel)
        return std::max({c.red, c.green, c.blue});
    return (c.red + c.green + c.blue) / 3.0f;
}

void BumpingPyramidalFilter::get_4_color(const PixelMap& map, float u, float v, GFColor& left,
                                         GFColor& right, GFColor& up, GFColor& down) const
{
    PixelMapTools::BilinearApproximation4(map, u, v, left, right, up, down, true);
}

void BumpingPyramidalFilter::get_3_color(const PixelMap& map, float u, float v, GFColor& c,
                                         GFColor& left, GFColor& up) const
{
    // The four-sample call yields right and down as well; they are dropped, and the centre takes a
    // look-up of its own.
    GFColor right, down;
    PixelMapTools::BilinearApproximation4(map, u, v, left, right, up, down, true);
    c = PixelMapTools::BilinearApproximation(map, u, v, true);
}

float BumpingPyramidalFilter::get_gradient_scale(const PixelMap& map) const
{
    const PixelMap* level0 = get_map(0);
    if (!level0)
        return 1.0f;
    const double area0 = double(level0->get_width()) * level0->get_height();
    if (area0 <= 0)
        return 1.0f;
    return float(std::pow(double(map.get_width()) * map.get_height() / area0, 0.65));
}

// Works within one map, with no scale and no change of coordinates, so (u, v) must already be
// those of that map.
Vector2D BumpingPyramidalFilter::get_gradient(const PixelMap& map, float u, float v)
{
    GFColor left, right, up, down;
    get_4_color(map, u, v, left, right, up, down);
    return Vector2D(get_intensity(right - left), get_intensity(down - up));
}

Vector2D BumpingPyramidalFilter::get_gradient(const PixelMap* lower, const PixelMap* upper, float u,
                                              float v, float t)
{
    GFColor l[4], h[4];
    float scaleLower = 0.0f, scaleUpper = 0.0f;
    const auto samples = [&](const PixelMap* map, GFColor* c, float& scale)
    {
        // Without a level all four samples are the average colour and the scale stays 0. Their
        // differences vanish, so the bumps fade out smoothly towards the last threshold.
        if (!map)
        {
            std::fill(c, c + 4, m_averagedColor);
            return;
        }
        float mu = u, mv = v;
        level_coordinates(*map, mu, mv);
        get_4_color(*map, mu, mv, c[0], c[1], c[2], c[3]);
        scale = get_gradient_scale(*map);
    };
    samples(lower, l, scaleLower);
    samples(upper, h, scaleUpper);
    GFColor c[4];
    // The samples are blended before the differences are taken, in the order left, right, up, down
    // that the last line relies on. The scales are blended by the same smoothstep as the colours,
    // so both move from one level to the next together.
    for (int i = 0; i < 4; ++i)
        c[i] = mix(l[i], h[i], t);
    const float s = Smoothstep(t);
    const float scale = (1.0f - s) * scaleLower + s * scaleUpper;
    return Vector2D(get_intensity(c[1] - c[0]) * scale, get_intensity(c[3] - c[2]) * scale);
}

Vector2D BumpingPyramidalFilter::get_gradient(SurfaceLocalParameters& s, GRenderer& renderer,
                                              float u, float v)
{
    const PixelMap* level0 = get_map(0);
    if (!level0)
        return Vector2D(0, 0);
    if (m_levelCount == 1)
        return get_gradient(*level0, u, v);
    const PixelMap *lower, *upper;
    float t;
    // Beyond the last level the surface counts as flat, which continues the fade to 0 of the blend
    // with a missing upper level.
    if (!get_mip_maps(s, renderer, lower, upper, t))
        return Vector2D(0, 0);
    return get_gradient(lower, upper, u, v, t);
}
