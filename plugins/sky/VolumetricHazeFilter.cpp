#include "plugins/sky/VolumetricHazeFilter.h"

#include "plugins/sky/SkyModule.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/GString.h"
#include "base/pstream.h"
#include "image/GTools.h"
#include "math/Math.h"
#include "math/Projector.h"
#include "plugins/Volhazesample/HazeSpeck.h"
#include "render/A_Buffer.h"
#include "render/GRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/Z_Buffer.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/filters/RowBands.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <algorithm>
#include <atomic>
#include <cmath>

G_IMPLEMENT_META(VolumetricHazeFilter, GRenderingFilter, &g_hSkyModule)

namespace
{
constexpr int ProgressText = 14;  // "Volume light. Done %2.1f percent."
constexpr int FilteringText = 15; // "Filtering map..."

#define HAZE_TRACK(field)                                                                          \
    field##_track(*this, "VolumetricHazeFilter_" #field "_track",                                  \
                  TrackAccessors<&VolumetricHazeFilter::field, &VolumetricHazeFilter::field>())

/// The haze matrix of one run.
struct HazeMap
{
    int W, H;
    std::vector<GFColor> cells;
    GFColor& at(int x, int y) { return cells[size_t(y) * W + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < W && y < H; }
};

GString HazeText(int id)
{
    GString s;
    s.loadString(g_hSkyModule, id);
    return s;
}

/// A pixel's line through the depths as Projector::fromZPixelToWorld walks
/// it, with the parts that depend on the pixel alone made once: at(L) gives
/// fromZPixelToWorld(pixel, L) bit for bit, without its matrix product.
struct DepthLine
{
    DepthLine(const Projector& p, int x, int y) : q(p.pixelToWorld(GPoint(x, y)))
    {
        if (p.isPerspective())
        {
            d = (q - p.focusWorldPoint()).normalized();
            b = (d & p.getWorldNormal()) / p.getWorldNormal().length();
        }
        else
        {
            d = p.getWorldDir();
            b = 1.0;
        }
    }
    Vector3D at(double L) const { return q + d * (L / b); }

    Vector3D q, d;
    double b;
};

/// What both paths share for one run: the active lights, the slab, the
/// ambient term and the jitter of each pixel.
class HazeLighting
{
public:
    HazeLighting(const VolumetricHazeFilter& f, const ProjectorInfo& view)
        : f(f), lights(f.active_lights()), origin(view.getResolutionOrigin())
    {
        half = std::fabs(f.m_max_h - f.m_min_h) / 2;
        mid = f.m_min_h + half;
        const GFColor& ambient = LightSource::gAmbient;
        A = GFColor(f.m_ambient * f.m_ambient_color.red * ambient.red,
                    f.m_ambient * f.m_ambient_color.green * ambient.green,
                    f.m_ambient * f.m_ambient_color.blue * ambient.blue);
    }

    /// The jitter of pixel (x, y) starts from the seed and the pixel's
    /// place in the whole picture, whatever strip or band computes it.
    void seed(int x, int y) const
    {
        Math::SetRand(VolumetricHazeFilter::Seed + 7919L * (origin.y + y) + (origin.x + x));
    }

    /// The height factor at altitude z, or a negative number outside the
    /// slab.
    double height_factor(double z) const
    {
        if (z < f.m_min_h || z > f.m_max_h)
            return -1;
        const double t = half > 0 ? std::fabs(mid - z) / half : 0.0;
        return 1 - t * t;
    }

    /// The colour a light gives the haze at P, before its intensity, with
    /// `toLight` the light's direction_to_light at P.
    GFColor scattered(const Vector3D& toLight, const Vector3D& v, double L) const
    {
        const double q = v & toLight.normalized();
        double fl;
        if (f.m_glow_radius != 0)
            fl = std::clamp((1 - q) / f.m_glow_radius, 0.0, 1.0);
        else
            fl = q < 1 ? 1 : 0;
        const double g = std::pow((1 - fl) / (1 + fl), 4);
        const double a =
            f.m_max_depth != 0 ? std::clamp(L / (1.5 * f.m_max_depth), 0.0, 1.0) : (L > 0 ? 1 : 0);
        const double p = (q * q + 1) / 2 * (1 - a) * (1 - a);
        const auto part = [&](float scattered, float direct, float glow) {
            return float(p * f.m_amplitude * ((1 - p) * scattered + p * direct) +
                         g * f.m_glow * glow);
        };
        return GFColor(
            part(f.m_scattered_color.red, f.m_direct_color.red, f.m_glow_color.red),
            part(f.m_scattered_color.green, f.m_direct_color.green, f.m_glow_color.green),
            part(f.m_scattered_color.blue, f.m_direct_color.blue, f.m_glow_color.blue));
    }

protected:
    const VolumetricHazeFilter& f;
    std::vector<LightSource*> lights;
    GPoint origin;
    double half = 0, mid = 0;
    GFColor A;
};

/// One run of the depth-buffer path over the finished picture. Every pixel's
/// haze depends only on its own depth and place, and each step reads only
/// what the steps before it wrote: the steps run in bands of rows on the
/// renderings' threads, each band with a renderer of its own for the light
/// queries, and give the picture one thread gives.
class DepthPass : public HazeLighting
{
public:
    DepthPass(const VolumetricHazeFilter& f, Z_Buffer& z, const RFilterInfo& info)
        : HazeLighting(f, info.projector_info), z(z),
          info(info), map{int(z.get_width()), int(z.get_height()),
                          std::vector<GFColor>(size_t(z.get_width()) * size_t(z.get_height()))},
          depths(map.cells.size())
    {
        // The depths read many times over, copied once.
        for (int y = 0; y < map.H; ++y)
            for (int x = 0; x < map.W; ++x)
                depths[size_t(y) * map.W + x] = z.GetDepth(x, y);
    }

    /// The sampling mode's pixels and their interpolation, then the haze
    /// smoothed and added to the picture; the picture stays as it was when
    /// interrupted.
    void run(int mode)
    {
        if (sample(mode))
            combine();
    }

private:
    /// A renderer of the whole view for one band's light queries.
    struct Band
    {
        explicit Band(const ProjectorInfo& view) { r.setProjectorInfo(view); }
        GRenderer r;
    };

    /// The haze of one pixel.
    GFColor haze(GRenderer& r, int x, int y) const
    {
        seed(x, y);
        const float d = std::min(depth(x, y), f.m_max_depth);
        if (!(d > 0.0f) || !(f.m_max_depth > 0.0f))
            return GFColor();
        const double frac = d / f.m_max_depth;
        const int s = int((0.8 + 0.4 * Math::Rand()) * f.m_min_steps * frac) + 2;
        const double step = d / s;
        const DepthLine line(r, x, y);
        const Vector3D v = (line.q - r.focusWorldPoint()).normalized();
        GFColor sum;
        for (LightSource* light : lights)
        {
            GFColor I0 = light->get_intensity(r, line.at(d));
            for (int i = 0; i < s; ++i)
            {
                const double L = d - (i + (Math::Rand() + 1) / 2) * step;
                const Vector3D P = line.at(L);
                const double hf = height_factor(P.z);
                if (hf < 0)
                    continue;
                // The light's intensity as get_intensity(r, P) gives it, from
                // the one direction both need.
                const Vector3D toLight = light->direction_to_light(P);
                const GFColor c = scattered(toLight, v, L);
                const GFColor I = light->get_intensity(r, P, toLight);
                sum += GFColor((I0.red + I.red) / 2 * c.red, (I0.green + I.green) / 2 * c.green,
                               (I0.blue + I.blue) / 2 * c.blue) *
                       float(hf);
                I0 = I;
            }
        }
        return (sum / float(s) + A) * float(frac);
    }

    void compute(GRenderer& r, int x, int y)
    {
        if (map.inside(x, y))
            map.at(x, y) = haze(r, x, y);
    }
    float depth(int x, int y) const { return depths[size_t(y) * map.W + x]; }

    /// Point (x, y) from the weighted corners, or computed when the depth
    /// predicted by the same weights is 20 % or more off.
    void interpolate(GRenderer& r, int x, int y,
                     std::initializer_list<std::pair<GPoint, float>> corners)
    {
        if (!map.inside(x, y))
            return;
        GFColor c;
        float predicted = 0;
        for (const auto& [p, w] : corners)
        {
            if (!map.inside(p.x, p.y))
                return compute(r, x, y);
            c += map.at(p.x, p.y) * w;
            predicted += depth(p.x, p.y) * w;
        }
        const float e = depth(x, y);
        if (std::fabs(predicted - e) / (predicted + e) >= 0.2f || !(predicted + e > 0))
            compute(r, x, y);
        else
            map.at(x, y) = c;
    }

    /// `row(renderer, y)` for every row, in bands from each band's last row
    /// to its first; false when interrupted (the leading band asks before
    /// each row and tells the others).
    template <class Row> bool rows(const GString& text, bool interruptible, Row row)
    {
        RenderingProgress progress(text);
        std::atomic<bool> stop{false};
        InRowBands(map.H,
                   [&](long first, long end, bool leading)
                   {
                       Band band(info.projector_info);
                       for (long y = end - 1; y >= first; --y)
                       {
                           if (interruptible && leading && GTools::InterruptedByKey())
                               stop = true;
                           if (stop)
                               return;
                           if (leading)
                               progress.info(double(end - 1 - y) / double(end - first));
                           row(band.r, int(y));
                       }
                   });
        return !stop;
    }

    /// Whether the sampling mode computes pixel (x, y) before interpolating.
    bool computed(int mode, int x, int y) const
    {
        const int W = map.W, H = map.H;
        switch (mode)
        {
        case 1:
            return (x + y) % 2 == 1 || y == 0 || y == H - 1 || x == 0 || x == W - 1;
        case 2:
        case 3:
        case 4:
        {
            const int k = mode;
            const int limit = mode == 2 ? 0 : 1; // grid below W - 2, W - 2, W - 3
            return (y % k == 0 && y < H - k + limit && x % k == 0 && x < W - k + limit) ||
                   y >= H - k || x >= W - k;
        }
        default:
            return true;
        }
    }

    bool sample(int mode)
    {
        if (mode < 0 || mode > 4)
            mode = 0;
        const int W = map.W, H = map.H;
        const GString text = HazeText(ProgressText);
        if (!rows(text, true,
                  [&](GRenderer& r, int y)
                  {
                      for (int x = W - 1; x >= 0; --x)
                          if (computed(mode, x, y))
                              compute(r, x, y);
                  }))
            return false;
        // Each rule writes only pixels that no pixel of the same rule reads:
        // the corners it reads are the grid's.
        switch (mode)
        {
        case 1:
            rows(text, false,
                 [&](GRenderer&, int y)
                 {
                     if (y < 1 || y >= H - 1)
                         return;
                     for (int x = 1; x < W - 1; ++x)
                         if ((x + y) % 2 == 0)
                             map.at(x, y) = (map.at(x - 1, y) + map.at(x + 1, y) +
                                             map.at(x, y - 1) + map.at(x, y + 1)) /
                                            4.0f;
                 });
            break;
        case 2:
            step_rule(text, 2);
            break;
        case 3:
            three_step(text);
            break;
        case 4:
            step_rule(text, 4);
            step_rule(text, 2);
            break;
        default:
            break;
        }
        return true;
    }

    /// The two-step rule (and, with k = 4, the four-step rule), a band
    /// taking the cells whose top row it holds.
    void step_rule(const GString& text, int k)
    {
        const int h = k / 2;
        rows(text, false,
             [&](GRenderer& r, int y0)
             {
                 if (y0 % k != 0 || y0 + k >= map.H)
                     return;
                 for (int x0 = 0; x0 + k < map.W; x0 += k)
                 {
                     const GPoint TL(x0, y0), TR(x0 + k, y0), BL(x0, y0 + k), BR(x0 + k, y0 + k);
                     interpolate(r, x0 + h, y0 + h,
                                 {{TL, 0.25f}, {TR, 0.25f}, {BL, 0.25f}, {BR, 0.25f}});
                     interpolate(r, x0, y0 + h, {{TL, 0.5f}, {BL, 0.5f}});
                     interpolate(r, x0 + h, y0, {{TL, 0.5f}, {TR, 0.5f}});
                 }
             });
    }

    void three_step(const GString& text)
    {
        const float a = 2.0f / 3, b = 1.0f / 3;
        rows(text, false,
             [&](GRenderer& r, int y0)
             {
                 if (y0 % 3 != 0 || !(y0 == 0 || y0 < map.H - 3))
                     return;
                 for (int x0 = 0; x0 == 0 || x0 < map.W - 3; x0 += 3)
                 {
                     const GPoint TL(x0, y0), TR(x0 + 3, y0), BL(x0, y0 + 3), BR(x0 + 3, y0 + 3);
                     interpolate(r, x0 + 1, y0, {{TL, a}, {TR, b}});
                     interpolate(r, x0 + 2, y0, {{TR, a}, {TL, b}});
                     interpolate(r, x0, y0 + 1, {{TL, a}, {BL, b}});
                     interpolate(r, x0, y0 + 2, {{BL, a}, {TL, b}});
                     // M, the mean of the corners, weighs 2/3.
                     const float m = a / 4;
                     interpolate(r, x0 + 1, y0 + 1, {{TL, m + b}, {TR, m}, {BL, m}, {BR, m}});
                     interpolate(r, x0 + 2, y0 + 1, {{TL, m}, {TR, m + b}, {BL, m}, {BR, m}});
                     interpolate(r, x0 + 1, y0 + 2, {{TL, m}, {TR, m}, {BL, m + b}, {BR, m}});
                     interpolate(r, x0 + 2, y0 + 2, {{TL, m}, {TR, m}, {BL, m}, {BR, m + b}});
                 }
             });
    }

    /// The haze smoothed over pixels of similar depth, added to the image.
    void combine()
    {
        const int W = map.W, H = map.H, b = f.m_filter_size == 1 ? 2 : 1;
        // The picture's screen copy is dropped here first, so that the
        // bands' writes find none to drop.
        z.get_pixels_address();
        rows(HazeText(FilteringText), false,
             [&](GRenderer&, int y)
             {
                 if (!info.field_info.row_in_field(y))
                     return;
                 const bool smoothed = y >= b && y < H - b;
                 for (int x = 0; x < W; ++x)
                 {
                     GFColor k = map.at(x, y);
                     if (smoothed && x >= b && x < W - b)
                     {
                         const float dc = depth(x, y);
                         GFColor sum;
                         int n = 0;
                         for (int j = -b; j <= b; ++j)
                             for (int i = -b; i <= b; ++i)
                             {
                                 const float d = depth(x + i, y + j);
                                 if ((i == 0 && j == 0) || std::fabs(d - dc) / (d + dc) < 0.1f)
                                 {
                                     sum += map.at(x + i, y + j);
                                     ++n;
                                 }
                             }
                         k = sum / float(n);
                     }
                     const GFColor c(z.get_pixel(x, y));
                     z.set_pixel(x, y,
                                 RGB_Color(GFColor(c.red + (1 - c.red) * k.red,
                                                   c.green + (1 - c.green) * k.green,
                                                   c.blue + (1 - c.blue) * k.blue)));
                 }
             });
    }

    Z_Buffer& z;
    const RFilterInfo& info;
    HazeMap map;
    std::vector<float> depths;
};
/// One run of the A-buffer path: each pixel's ray is marched from its
/// first opaque depth toward the camera, and the haze gathered between two
/// of the pixel's elements goes in as one speck.
class ABufferPass : public HazeLighting
{
public:
    ABufferPass(const VolumetricHazeFilter& f, GRenderer& r, A_Buffer& a)
        : HazeLighting(f, r.getProjectorInfo()), r(r), a(a), at(r.getIO()->get_origin()),
          id(int32_t(reinterpret_cast<uintptr_t>(&f) & 0x7FFFFFFF)), eye(r.focusWorldPoint())
    {
    }

    /// False when interrupted; the rows done keep their haze.
    bool run()
    {
        RenderingProgress progress(HazeText(ProgressText), &r);
        const int W = r.raster_width(), H = r.raster_height();
        for (int y = H - 1; y >= 0; --y)
        {
            if (r.interrupted())
                return false;
            progress.info(double(H - 1 - y) / H);
            for (int x = W - 1; x >= 0; --x)
                pixel(x, y);
        }
        return true;
    }

private:
    static constexpr float Nothing = -3.4028234663852886e38f;
    static constexpr float MinOpacity = VolumetricHazeSpeckShadik::MinOpacity;

    /// The near depth of the pixel's k-th element counted from the camera
    /// (from 1), Nothing when k < 1.
    float element_depth(long X, long Y, int k) const
    {
        if (k < 1)
            return Nothing;
        const pixelInfo* p = a.getPixelInfo(X, Y);
        if (p->elements)
            return k <= p->count ? p->elements[k - 1]->zmin : Nothing;
        return a.GetDepth(X, Y, short(k - 1));
    }

    /// The speck of the haze gathered over [zNear, zFar]; true when the
    /// pixel's list took it.
    bool put(long X, long Y, float zNear, float zFar, float O, const GFColor& C)
    {
        if (!(O > MinOpacity))
            return false;
        ABV_C* speck =
            VolumetricHazeSpeckShadik::create(a.getPMR(), zNear, zFar, std::min(O, 1.0f), C, id);
        return speck && a.insert(a.getPixelInfo(X, Y), speck);
    }

    void pixel(int x, int y)
    {
        const long X = at.x + x, Y = at.y + y;
        if (X < 0 || Y < 0 || X >= a.get_width() || Y >= a.get_height() || !(f.m_max_depth > 0))
            return;
        seed(x, y);
        float d0 = std::min(a.GetDepth(X, Y, A_Buffer::DepthVolume), f.m_max_depth);
        if (!(d0 > 0.0f))
            return;
        int n = a.search(X, Y, d0);
        const double frac = d0 / f.m_max_depth;
        const int s = int((0.8 + 0.4 * Math::Rand()) * f.m_min_steps * frac) + 2;
        const double step = d0 / s;
        const DepthLine line(r, x, y);
        const Vector3D v = (line.q - eye).normalized();
        float B = element_depth(X, Y, n);
        float O = 0, zNear = d0, zFar = d0;
        GFColor C;
        bool drawn = false;
        double L = d0 - (Math::Rand() + 1) * step / 2;
        for (int J = 0; J < s;)
        {
            if (L < B)
            {
                // The march passed an element: the haze behind it is one
                // speck.
                drawn |= put(X, Y, zNear, zFar, O, C);
                zFar = zNear = float(L);
                O = 0;
                C = GFColor();
                n = a.search(X, Y, float(L));
                B = element_depth(X, Y, n);
                continue;
            }
            const Vector3D P = line.at(L);
            if (const double hf = height_factor(P.z); hf >= 0)
            {
                GFColor S = A;
                for (LightSource* light : lights)
                {
                    const Vector3D toLight = light->direction_to_light(P);
                    const GFColor c = scattered(toLight, v, L);
                    const GFColor I = light->get_intensity(r, P, toLight);
                    S += GFColor(c.red * I.red, c.green * I.green, c.blue * I.blue);
                }
                const float R = float(hf * frac / s);
                const float next = O + R - O * R;
                if (next > 0)
                    C = (C * O + S * R) / next;
                O = next;
                zNear = float(L);
            }
            ++J;
            L = d0 - (J + (Math::Rand() + 1) / 2) * step;
        }
        drawn |= put(X, Y, zNear, zFar, O, C);
        if (drawn)
            a.drawPixel(X, Y);
    }

    GRenderer& r;
    A_Buffer& a;
    GPoint at;
    int32_t id;
    Vector3D eye;
};
} // namespace

LightReference::LightReference(LightSource* light)
    : m_object(dynamic_cast<G3D_Object*>(light)), m_light(m_object.get() ? light : nullptr)
{
}

VolumetricHazeFilter::VolumetricHazeFilter()
    : GRenderingFilter(NormalClass), HAZE_TRACK(m_amplitude), HAZE_TRACK(m_glow),
      HAZE_TRACK(m_glow_radius), HAZE_TRACK(m_ambient), HAZE_TRACK(m_min_steps),
      HAZE_TRACK(m_max_depth), HAZE_TRACK(m_min_h), HAZE_TRACK(m_max_h),
      HAZE_TRACK(m_scattered_color), HAZE_TRACK(m_direct_color), HAZE_TRACK(m_ambient_color),
      HAZE_TRACK(m_glow_color)
{
    m_excluded_lights.reserve(4);
}

VolumetricHazeFilter::~VolumetricHazeFilter() = default;

bool VolumetricHazeFilter::UseAtStage(RFTypes stage) const
{
    return stage == PostProcessStage;
}

void VolumetricHazeFilter::exclude_light(LightSource* light)
{
    m_excluded_lights.emplace_back(light);
}

std::vector<LightSource*> VolumetricHazeFilter::active_lights() const
{
    std::vector<LightSource*> lights;
    for (int i = 0; i < LightSource::getCount(); ++i)
    {
        LightSource* light = LightSource::at(i);
        const bool excluded =
            std::any_of(m_excluded_lights.begin(), m_excluded_lights.end(),
                        [&](const LightReference& e) { return e.get() == light; });
        if (!excluded)
            lights.push_back(light);
    }
    return lights;
}

void VolumetricHazeFilter::postprocess(GRenderer& renderer, bool)
{
    if (is_turnoff() || renderer.raster_width() <= 0 || renderer.raster_height() <= 0)
        return;
    GRendererInputOutput* io = renderer.getIO();
    if (io && io->HasABuffer())
        if (A_Buffer* a = io->getABuffer())
            ABufferPass(*this, renderer, *a).run();
}

void VolumetricHazeFilter::postprocess(Z_Buffer& picture, const RFilterInfo& info)
{
    if (is_turnoff() || picture.get_buffer_format() == BF_A_Buffer || picture.get_width() <= 0 ||
        picture.get_height() <= 0)
        return;
    DepthPass(*this, picture, info).run(m_mask_size);
}

void VolumetricHazeFilter::write(opstream& os)
{
    os.writeByte(1);
    GRenderingFilter::write(os);
    os << m_amplitude << m_ambient << m_max_depth << m_scattered_color << m_direct_color
       << m_ambient_color << m_min_steps;
    os.writeDWord(uint32_t(m_filter_size));
    os.writeDWord(uint32_t(m_mask_size));
    os << m_glow_color << m_glow << m_glow_radius << m_min_h << m_max_h;
    os << m_scattered_color_track << m_direct_color_track << m_ambient_color_track
       << m_amplitude_track << m_ambient_track << m_max_depth_track << m_min_steps_track
       << m_glow_color_track << m_glow_track << m_glow_radius_track << m_min_h_track
       << m_max_h_track;
    os.writeDWord(uint32_t(m_excluded_lights.size()));
    for (const LightReference& light : m_excluded_lights)
        os.writeStreamablePointer(light.object(), false);
}

void VolumetricHazeFilter::read(ipstream& is)
{
    const int version = is.readByte();
    GRenderingFilter::read(is);
    float amplitude, ambient, max_depth, min_steps, glow, glow_radius, min_h, max_h;
    GFColor scattered, direct, ambient_color, glow_color;
    is >> amplitude >> ambient >> max_depth >> scattered >> direct >> ambient_color >> min_steps;
    const int32_t filter_size = int32_t(is.readDWord());
    const int32_t mask_size = int32_t(is.readDWord());
    is >> glow_color >> glow >> glow_radius >> min_h >> max_h;
    if (is.fail())
        throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
    const float scale = float(GSUSInfo::InputScale());
    m_amplitude = amplitude;
    m_ambient = ambient;
    m_max_depth = max_depth * scale;
    m_scattered_color = scattered;
    m_direct_color = direct;
    m_ambient_color = ambient_color;
    m_min_steps = min_steps;
    m_filter_size = filter_size;
    m_mask_size = mask_size;
    m_glow_color = glow_color;
    m_glow = glow;
    m_glow_radius = glow_radius;
    m_min_h = min_h * scale;
    m_max_h = max_h * scale;
    is >> m_scattered_color_track >> m_direct_color_track >> m_ambient_color_track >>
        m_amplitude_track >> m_ambient_track >> m_max_depth_track >> m_min_steps_track >>
        m_glow_color_track >> m_glow_track >> m_glow_radius_track >> m_min_h_track >> m_max_h_track;
    if (version == 0)
        return;
    const uint32_t count = is.readDWord();
    if (is.fail())
        throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
    std::vector<LightReference> lights;
    for (uint32_t i = 0; i < count; ++i)
    {
        GStreamable* object = is.readPointer();
        if (is.fail())
            throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
        lights.emplace_back(dynamic_cast<LightSource*>(object));
    }
    m_excluded_lights = std::move(lights);
}
