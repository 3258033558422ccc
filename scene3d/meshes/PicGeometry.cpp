/*
 * Builds a height grid from a picture, turning the brightness or hue around a point, or the slope
 * of either, into the height of a node. The constructor settles the picture and the settings, and
 * build() finds the darkest value before it fills the grid. Heights come from two nested weighted
 * windows: calculated_height() averages over neighbouring nodes, and get_result() averages over
 * the pixels around each of them, reading through bil_approx() or get_gradient(). The overloads
 * that take a picture or a texture shader get their settings as arguments and share templates for
 * the same two windows, with differences in mirroring, interpolation and slopes.
 */
#include "scene3d/meshes/PicGeometry.h"

#include "base/GException.h"
#include "base/GString.h"
#include "gui/GLongTask.h"
#include "gui/dialogs/MsgBox.h"
#include "image/PixelMap.h"
#include "scene3d/meshes/TexShader.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/module/Scene3DResource.h"

#include <algorithm>
#include <cmath>
#include <memory>

// Each new grid takes its channel, radii and scale from here when it is constructed, so these must
// be set beforehand.
Picgm_data PicGeometry::PicGeomData;
char PicGeometry::FlNm[260] = "gmet1.bmp";

namespace
{
// Samples are divided by this, so a sample of 255 with a scale of 1 gives a height of 1. Hue
// samples are divided by it as well.
constexpr float kFullBrightness = 255.0f;
// The heights are reported every twentieth of the rows.
constexpr double kReportFraction = 0.05;

/// The weight of an offset at distance d in a window whose corners lie at
/// g: 1 at the centre, 0 at the corners.
double Weight(double g, double d)
{
    // For a radius of 1, g is about 1.414, so the centre weighs 1, a side neighbour about 0.293
    // and a corner 0.
    return (g - d) / g;
}

/// sqrt(2 r²), 1 for a radius of 0.
double Reach(int r)
{
    // The 1 for a radius of 0 keeps Weight() from dividing by zero and gives the lone centre a
    // weight of 1.
    return r > 0 ? std::sqrt(2.0 * r * r) : 1.0;
}

float Measure(const RGB_Color& c, short channel)
{
    // Any channel other than Hue is measured as brightness, so callers sort out the slope channels
    // first.
    return channel == PicGeometry::Hue ? float(HSV_Color(c).hue) : float(PicGeometry::value(c));
}

/// Picture pixels, rows from the top; black outside.
RGB_Color Pixel(const PixelMap& p, int x, int y)
{
    return p.get_pixel(x, y);
}

/// The pixels of a picture, for the windows below.
struct PictureTexels
{
    // Held by reference, so the picture must outlive this view.
    const PixelMap& picture;
    int width() const { return picture.get_width(); }
    int height() const { return picture.get_height(); }
    RGB_Color at(int x, int y) const { return Pixel(picture, x, y); }
};

/// The pixels of a texture shader's picture (none without one).
class ShaderTexels
{
public:
    // The size is read once, here. The view has to be made anew if the shader's picture changes
    // size.
    explicit ShaderTexels(TexShader& shader) : m_shader(shader) { shader.get_size(m_w, m_h); }
    int width() const { return m_w; }
    int height() const { return m_h; }
    RGB_Color at(int x, int y) const { return m_shader.get_color(x, y); }

private:
    TexShader& m_shader;
    int m_w = 0, m_h = 0;
};

/// The change of brightness (mode 0) or hue (1) from pixel (x, y) to the
/// bilinear mix around (x, y) + direction, held two pixels inside.
template <class Texels>
float Slope(const Texels& texels, short x, short y, short mode, const Vector3D& direction)
{
    // With a side below 2 the upper limit would be negative, and std::clamp needs its limits in
    // order.
    if (texels.width() < 2 || texels.height() < 2)
        return 0;
    const float xl = float(texels.width() - 2), yl = float(texels.height() - 2);
    // The direction counts in pixels here. In a picture 10 wide the limit is 8: from x = 7 a step
    // of 0.707 lands at 7.707 and mixes columns 7 and 8, while from x = 8 it is held at 8.
    const float X = std::clamp(float(x + direction.x), 0.0f, xl);
    const float Y = std::clamp(float(y + direction.y), 0.0f, yl);
    const int c0 = int(X), r0 = int(Y);
    // At the limit both columns are the same one, so the mix never reads past it.
    const int c1 = std::min(c0 + 1, int(xl)), r1 = std::min(r0 + 1, int(yl));
    const float fx = X - float(c0), fy = Y - float(r0);
    const short channel = mode == 0 ? PicGeometry::Brightness : PicGeometry::Hue;
    const float mix = (1 - fx) * (1 - fy) * Measure(texels.at(c0, r0), channel) +
                      fx * (1 - fy) * Measure(texels.at(c1, r0), channel) +
                      (1 - fx) * fy * Measure(texels.at(c0, r1), channel) +
                      fx * fy * Measure(texels.at(c1, r1), channel);
    return mix - Measure(texels.at(x, y), channel);
}

/// The pixel window around (trunc((W − 2) s), trunc((H − 2) t)): one
/// pixel for radius 0, else the weighted mean less the smallest
/// brightness. Channels 0 and 1 measure pixels; 2 and 3 are slopes when
/// `slopes`, else 0.
template <class Texels>
float PixelWindow(const Texels& texels, float s, float t, short radius, short channel,
                  const Vector3D& direction, short smallest, bool slopes)
{
    const bool measured = channel == PicGeometry::Brightness || channel == PicGeometry::Hue;
    const bool sloped =
        slopes && (channel == PicGeometry::BrightnessSlope || channel == PicGeometry::HueSlope);
    if (!measured && !sloped)
        return 0;
    const int r = radius;
    const double g = Reach(r);
    const int W = texels.width(), H = texels.height();
    // The product is truncated, so a width of 100 with s = 0.5 centres on column 49, and s = 1
    // gives 98, the last column the loop accepts.
    const int x0 = int((W - 2) * s), y0 = int((H - 2) * t);
    double sum = 0, weights = 0;
    float one = 0;
    for (int dx = -r; dx <= r; ++dx)
        for (int dy = -r; dy <= r; ++dy)
        {
            const int x = x0 + dx, y = y0 + dy;
            // Pixels outside are left out rather than repeated from the edge. Dividing by the
            // weights actually gathered keeps the mean from sinking near the border.
            if (x < 0 || y < 0 || x > W - 2 || y > H - 2)
                continue;
            // Subtracting the first slope channel turns channels 2 and 3 into the modes 0 and 1
            // that Slope() expects.
            const float v = measured
                                ? Measure(texels.at(x, y), channel)
                                : Slope(texels, short(x), short(y),
                                        short(channel - PicGeometry::BrightnessSlope), direction);
            const double w = Weight(g, std::hypot(dx, dy));
            sum += w * (v - smallest);
            weights += w;
            one = v;
        }
    // With radius 0 the loop meets at most one pixel, and its value is returned as measured,
    // without taking off the smallest. It stays 0 if that pixel lies outside.
    if (r == 0)
        return one;
    // The weights can add up to 0 when no pixel of the window lies inside the picture, and the
    // result is then 0.
    return weights > 0 ? float(sum / weights) : 0.0f;
}

/// The node window around (i, j) of nodes 0 to last_i and last_j: each
/// node's centre, placed by `place`, sampled by PixelWindow and scaled.
template <class Texels, class Place>
float NodeWindow(const Texels& texels, short i, short j, float scale, short sampling_radius,
                 short window_radius, short channel, const Vector3D& direction, short last_i,
                 short last_j, short smallest, bool slopes, Place place)
{
    const int R = window_radius;
    const double g = Reach(R);
    double sum = 0, weights = 0;
    float one = 0;
    for (int a = 0; a <= 2 * R; ++a)
        for (int b = 0; b <= 2 * R; ++b)
        {
            const int u = i - R + a, v = j - R + b;
            if (u < 0 || v < 0 || u > last_i || v > last_j)
                continue;
            float s, t;
            // Nodes are sampled at the centre of their share of the unit square: with last_i = 3,
            // nodes 0 and 3 lie at 0.125 and 0.875. The caller's `place` then turns that point
            // into picture coordinates.
            place(float((u + 0.5) / (last_i + 1)), float((v + 0.5) / (last_j + 1)), s, t);
            const float sample =
                PixelWindow(texels, s, t, sampling_radius, channel, direction, smallest, slopes) *
                scale / kFullBrightness;
            const double w = Weight(g, std::hypot(a - R, b - R));
            sum += sample * w;
            weights += w;
            one = sample;
        }
    if (R == 0)
        return one;
    return weights > 0 ? float(sum / weights) : 0.0f;
}
} // namespace

PicGeometry::PicGeometry(short nu, short nv) : PicGeometry(nullptr, nu, nv) {}

// Face counts below 1 are raised to 1. A picture passed in stays the caller's and is not deleted
// here; the slope direction is fixed to the diagonal, about (0.707, 0.707, 0).
PicGeometry::PicGeometry(PixelMap* picture, short nu, short nv)
    : ProjectableMesh(static_cast<unsigned short>(std::max<short>(nu, 1)),
                      static_cast<unsigned short>(std::max<short>(nv, 1)), 0, 0, 1, 1),
      m_picture(picture), m_ownsPicture(false), m_channel(PicGeomData.channel),
      m_sampling_radius(PicGeomData.sampling_radius), m_window_radius(PicGeomData.window_radius),
      m_height_scale(PicGeomData.height_scale), m_direction(Vector3D(0.5, 0.5, 0).normalized())
{
    if (!m_picture)
    {
        try
        {
            m_picture = new PixelMap(FlNm, AbstractImage::RGB);
            // Set only once the picture has loaded, so the destructor deletes nothing but a
            // picture made here.
            m_ownsPicture = true;
        }
        catch (const GException&)
        {
            // The grid is still built without a picture, but flat, as get_result() then returns 0
            // for each node.
            m_picture = nullptr;
        }
    }
    build();
}

PicGeometry::~PicGeometry()
{
    if (m_ownsPicture)
        delete m_picture;
}

short PicGeometry::value(const RGB_Color& c)
{
    // The largest component counts, not an average: (200, 30, 10) is as bright as (200, 200, 200).
    return short(std::max({c.red, c.green, c.blue}));
}

void PicGeometry::build()
{
    // This pass must come before the heights, because get_result() takes m_smallest off its
    // samples.
    if (m_picture)
        for (int y = 0; y < m_picture->get_height(); ++y)
            for (int x = 0; x < m_picture->get_width(); ++x)
            {
                const short v = value(m_picture->get_pixel(x, y));
                m_largest = std::max(m_largest, v);
                m_smallest = std::min(m_smallest, v);
            }
    GWaitCursor wait;
    const GString done(g_h3DModule, IDS_PROFILING_DONE_PERCENT);
    const int rows = int(getRows());
    const int step = ProgressStep(kReportFraction, rows);
    for (int r = 0; r < rows; ++r)
    {
        // Grid rows run along u and columns along v, so r is passed as the node index i and c as
        // j.
        for (long c = 0; c < getCols(); ++c)
            (*this)[r][c] = calculated_height(short(r), short(c));
        if (r % step == 0)
            MsgBox::PutInfo(done.c_str(), double(r) * 100.0 / rows);
    }
    MsgBox::PutInfo("%s", GString(g_h3DModule, IDS_PROFILED).c_str());
}

// Works like NodeWindow(), but with this object's settings and its own get_result(). Nodes run
// from 0 to nu and 0 to nv inclusive.
float PicGeometry::calculated_height(short i, short j)
{
    const int R = int(m_window_radius);
    const double g = Reach(R);
    const int nu = get_nu(), nv = get_nv();
    double sum = 0, weights = 0;
    float one = 0;
    for (int a = 0; a <= 2 * R; ++a)
        for (int b = 0; b <= 2 * R; ++b)
        {
            const int u = i - R + a, v = j - R + b;
            if (u < 0 || v < 0 || u > nu || v > nv)
                continue;
            const float sample =
                get_result(float((u + 0.5) / (nu + 1)), float((v + 0.5) / (nv + 1))) *
                m_height_scale / kFullBrightness;
            const double w = Weight(g, std::hypot(a - R, b - R));
            sum += sample * w;
            weights += w;
            one = sample;
        }
    if (R == 0)
        return one;
    // With R = 1 at node (0, 0), four of the nine nodes exist, weighing 1, 0.293, 0.293 and 0. If
    // the centre sample is 10 and the others are 0, the height is 10 / 1.586, about 6.3.
    return weights > 0 ? float(sum / weights) : 0.0f;
}

float PicGeometry::get_result(float s, float t)
{
    if (!m_picture)
        return 0;
    const int r = int(m_sampling_radius);
    const double g = Reach(r);
    const int W = m_picture->get_width(), H = m_picture->get_height();
    // This pixel position only decides which offsets fall inside the picture; the colours are read
    // at fractional positions below. Columns are mirrored: with W = 102, s = 0.25 centres on
    // column 75.
    const int x0 = int((W - 2) * (1 - s)), y0 = int((H - 2) * t);
    double sum = 0, weights = 0;
    float one = 0;
    for (int dx = -r; dx <= r; ++dx)
        for (int dy = -r; dy <= r; ++dy)
        {
            const int x = x0 + dx, y = y0 + dy;
            if (x < 0 || y < 0 || x > W - 2 || y > H - 2)
                continue;
            // Columns follow the mirrored s and rows t, in the window and in
            // the bilinear look-up alike.
            const float px = (1 - s) + float(dx) / float(W), py = t + float(dy) / float(H);
            float v;
            // Both ways take the same mirrored position. Measured channels use the interpolated
            // colour there, and the others go through get_gradient().
            if (m_channel == Brightness || m_channel == Hue)
                v = Measure(bil_approx(px, py), m_channel);
            else
                v = get_gradient(px, py);
            const double w = Weight(g, std::hypot(dx, dy));
            sum += w * (v - m_smallest);
            weights += w;
            one = v;
        }
    if (r == 0)
        return one;
    return weights > 0 ? float(sum / weights) : 0.0f;
}

float PicGeometry::get_gradient(float s, float t)
{
    const RGB_Color a = bil_approx(s, t);
    // The direction is added to fractions of the picture here, not to pixels as in Slope(). From
    // 0.5 a step of 0.707 passes 1, and bil_approx() holds it at the edge.
    const RGB_Color b = bil_approx(s + float(m_direction.x), t + float(m_direction.y));
    // The difference is signed: it is negative where the picture gets darker along the direction.
    if (m_channel == BrightnessSlope)
        return float(value(b) - value(a));
    if (m_channel == HueSlope)
        return float(HSV_Color(b).hue) - float(HSV_Color(a).hue);
    return 0;
}

RGB_Color PicGeometry::bil_approx(float x, float y) const
{
    if (!m_picture || m_picture->get_width() <= 0 || m_picture->get_height() <= 0)
        return RGB_Color();
    x = std::clamp(x, 0.0f, 1.0f);
    y = std::clamp(y, 0.0f, 1.0f);
    // The last two rows and columns are never read, as the windows leave
    // them out; a picture of fewer than three is read at its first pixel.
    const int Wl = std::max(m_picture->get_width() - 3, 0);
    const int Hl = std::max(m_picture->get_height() - 3, 0);
    // A picture 103 wide gives Wl = 100, so x = 0.125 falls at 12.5 and mixes columns 12 and 13 in
    // equal parts.
    const float X = x * float(Wl), Y = y * float(Hl);
    const int c0 = int(X), r0 = int(Y);
    // At x = 1 the first column is already Wl. The cap keeps the second from going beyond it, and
    // fx is 0 there.
    const int c1 = std::min(c0 + 1, Wl), r1 = std::min(r0 + 1, Hl);
    const float fx = X - float(c0), fy = Y - float(r0);
    // The pixels are taken as GFColor so that the four weighted parts are added before the result
    // goes back to RGB_Color.
    const GFColor p00 = Pixel(*m_picture, c0, r0), p10 = Pixel(*m_picture, c1, r0);
    const GFColor p01 = Pixel(*m_picture, c0, r1), p11 = Pixel(*m_picture, c1, r1);
    const float w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
    return RGB_Color(GFColor(p00.red * w00 + p10.red * w10 + p01.red * w01 + p11.red * w11,
                             p00.green * w00 + p10.green * w10 + p01.green * w01 + p11.green * w11,
                             p00.blue * w00 + p10.blue * w10 + p01.blue * w01 + p11.blue * w11));
}

// Unlike the member version, this neither mirrors s nor interpolates between pixels. The last
// argument is ignored.
float PicGeometry::calculated_height(PixelMap* picture, short i, short j, float scale,
                                     short sampling_radius, short window_radius, short channel,
                                     Vector3D direction, short last_i, short last_j, short smallest,
                                     short)
{
    if (!picture)
        return 0;
    const PictureTexels texels{*picture};
    // Slopes are switched off for a picture, so channels 2 and 3 give a height of 0 here.
    return NodeWindow(texels, i, j, scale, sampling_radius, window_radius, channel, direction,
                      last_i, last_j, smallest, false,
                      [](float u, float v, float& a, float& b)
                      {
                          a = u;
                          b = v;
                      });
}

float PicGeometry::get_result(PixelMap* picture, float s, float t, short sampling_radius,
                              short channel, Vector3D direction, short smallest, short)
{
    if (!picture)
        return 0;
    return PixelWindow(PictureTexels{*picture}, s, t, sampling_radius, channel, direction, smallest,
                       false);
}

// Slope() is called directly, so a picture's slope can be had here although the picture windows
// above do not offer it. Here x and y are pixel indices, not fractions.
float PicGeometry::get_gradient(PixelMap* picture, short x, short y, short mode, Vector3D direction)
{
    if (!picture)
        return 0;
    return Slope(PictureTexels{*picture}, x, y, mode, direction);
}

float PicGeometry::calculated_height(TexShader* shader, short i, short j, float scale,
                                     short sampling_radius, short window_radius, short channel,
                                     Vector3D direction, short last_i, short last_j, short smallest,
                                     short)
{
    if (!shader)
        return 0;
    const ShaderTexels texels(*shader);
    // The shader's own mapping places each node centre in its picture, and slope channels are
    // switched on, unlike in the picture overload.
    return NodeWindow(texels, i, j, scale, sampling_radius, window_radius, channel, direction,
                      last_i, last_j, smallest, true,
                      [shader](float u, float v, float& a, float& b) { shader->map(u, v, a, b); });
}

float PicGeometry::get_result(TexShader* shader, float s, float t, short sampling_radius,
                              short channel, Vector3D direction, short smallest, short)
{
    if (!shader)
        return 0;
    // The position is used as it comes, without shader->map(). A caller with surface coordinates
    // has to map them first, as the height overload does.
    return PixelWindow(ShaderTexels(*shader), s, t, sampling_radius, channel, direction, smallest,
                       true);
}

float PicGeometry::get_gradient(TexShader* shader, short x, short y, short mode, Vector3D direction)
{
    if (!shader)
        return 0;
    return Slope(ShaderTexels(*shader), x, y, mode, direction);
}

// Scans the full picture, including the last row and column that the windows leave out. Without a
// shader or pixels the result stays at 255.
short PicGeometry::get_min_value(TexShader* shader)
{
    short smallest = 255;
    if (shader)
    {
        const ShaderTexels texels(*shader);
        for (int y = 0; y < texels.height(); ++y)
            for (int x = 0; x < texels.width(); ++x)
                smallest = std::min(smallest, value(texels.at(x, y)));
    }
    return smallest;
}

// Starts from 0, so with no pixels the largest value is 0 while get_min_value() gives 255. A
// smallest above the largest therefore means that nothing was read.
short PicGeometry::get_max_value(TexShader* shader)
{
    short largest = 0;
    if (shader)
    {
        const ShaderTexels texels(*shader);
        for (int y = 0; y < texels.height(); ++y)
            for (int x = 0; x < texels.width(); ++x)
                largest = std::max(largest, value(texels.at(x, y)));
    }
    return largest;
}
