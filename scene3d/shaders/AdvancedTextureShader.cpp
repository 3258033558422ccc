/*
 * Colours a surface from a picture, or turns the picture into opacity, with soft borders that
 * blend its margins and optional super-sampling. A hook run as a software rendering starts
 * refreshes the linear mapping matrix first and the filter second, because the filter takes that
 * matrix. For each surface sample, doit then gets picture coordinates from the mapping and looks
 * up colours through the border blends, averaging several look-ups when box filtering is on with a
 * non-zero rate. The masked and opacity shaders put their own pyramids and bilinear look-ups in
 * front of this path. Reading accepts older record layouts and recomputes the matrix at the end.
 */
#include "scene3d/shaders/AdvancedTextureShader.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "math/Math.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/shaders/MappingParameters.h"
#include "scene3d/shaders/PyramidalFilter.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <algorithm>
#include <cmath>

G_IMPLEMENT_RTTI(AdvancedTextureShader, TextureShader)
G_IMPLEMENT_META(AdvancedMaskedTextureShader, AdvancedTextureShader, &g_h3DModule)
G_IMPLEMENT_META(PictureOpacityShader, AdvancedTextureShader, &g_h3DModule)

// Registered on the shaders' own meta-class: the texture shader has none.
const GMetaClass AdvancedTextureShader::gMetaClass_(&g_h3DModule, AdvancedTextureShader::gTypeInfo_,
                                                    "AdvancedTextureShader",
                                                    &::GDefaultBuilder<AdvancedTextureShader>,
                                                    &::GDefaultDestroyer<AdvancedTextureShader>,
                                                    &Shader::gMetaClass_);

const GMetaClass* AdvancedTextureShader::getMetaClass() const
{
    return &gMetaClass_;
}

namespace
{
// The older classes' records read into the advanced shaders.
const char* const kTextureName = "TextureShader";
const char* const kCubeFacesName = "CubeFacesTextureShader";
const char* const kMaskedName = "MaskedTextureShader";
// These are built from meta-classes defined higher up in this file. Statics of one file are
// initialised in order of definition, so the aliases must stay below them.
const GMetaClass gTextureAlias(AdvancedTextureShader::gMetaClass_, kTextureName);
const GMetaClass gCubeFacesAlias(AdvancedTextureShader::gMetaClass_, kCubeFacesName);
const GMetaClass gMaskedAlias(AdvancedMaskedTextureShader::gMetaClass_, kMaskedName);

// Leads the record in write. Raising it needs a matching branch in read, which throws on any
// number above this one.
constexpr uint8_t kVersion = 3;
constexpr uint8_t kMaskedVersion = 0;
constexpr uint8_t kOpacityVersion = 1;
// Version 0 kept one switch for both soft borders, of this width.
constexpr float kOldSoftBorder = 0.1f;
// Version 2 kept the super-sampling rate in hundredths.
constexpr double kOldRatePerUnit = 0.01;
// Soft borders narrower than this are none.
constexpr float kNoBorder = 1e-12f;
// Keeps the texel-to-pixel ratio finite on a footprint of no area.
constexpr double kNoFootprint = 1e-12;
// The jitter of every super-sampled sample starts from this seed.
constexpr long kJitterSeed = 3687041;
// A stored largest sample count beyond this (a damaged record) is not
// trusted with the time of a sample.
constexpr double kSampleLimit = 65536.0;

// Eases from 0 to 1 with a flat slope at both ends, so a blend starts and stops without a crease.
// For example 0.25 gives 0.0625 * 2.5 = 0.15625, while 0.5 stays 0.5.
float Smoothstep(float m)
{
    m = std::clamp(m, 0.0f, 1.0f);
    return m * m * (3.0f - 2.0f * m);
}

// The largest channel counts, not a luminance average: pure red (1, 0, 0) is as bright as white.
float Brightness(const GFColor& c)
{
    return std::max({c.red, c.green, c.blue});
}
} // namespace

// ---------------------------------------------------------------- AdvancedTextureShader

AdvancedTextureShader::AdvancedTextureShader(const char* file)
    : TextureShader(file, new AdvancedMappingParameters())
{
    init();
}

// A null mapping is replaced by a default one, because init dereferences the mapping at once.
AdvancedTextureShader::AdvancedTextureShader(const char* file, MappingParameters* mapping)
    : TextureShader(file, mapping ? mapping : new AdvancedMappingParameters())
{
    init();
}

AdvancedTextureShader::AdvancedTextureShader(const PixelMapLocation& location,
                                             MappingParameters* mapping)
    : TextureShader(location, mapping ? mapping : new AdvancedMappingParameters())
{
    init();
}

AdvancedTextureShader::AdvancedTextureShader(const char* file, float x_scale, float y_scale,
                                             float angle, float x_shift, float y_shift)
    : TextureShader(file, new AdvancedMappingParameters(x_scale, y_scale, angle, x_shift, y_shift))
{
    init();
}

AdvancedTextureShader::AdvancedTextureShader() : TextureShader(streamableInit)
{
    init();
}

AdvancedTextureShader::~AdvancedTextureShader()
{
    leave_renderings();
}

// Called at the end of each constructor, when the base already holds a mapping. The hook is given
// this object's address, so every destructor has to take it back through leave_renderings.
void AdvancedTextureShader::init()
{
    setType(MappingShader);
    compute_linear_mapping();
    // A rendering hook, not a call-back: call-backs reach the window's
    // thread too late for the rendering's first samples.
    ViewPortSettings::RegisterRenderingHook(ViewPortSettings::Reason_DrawObjects, &RenderingStarts,
                                            this);
}

// Reason, function and object must be the same three that init registered. The derived destructors
// call this first and the base destructor calls it again.
void AdvancedTextureShader::leave_renderings()
{
    ViewPortSettings::UnRegisterRenderingHook(ViewPortSettings::Reason_DrawObjects,
                                              &RenderingStarts, this);
}

// The data pointer is the one init passed, an AdvancedTextureShader*, so the cast back must name
// that same class. Previews and renderers that are not software leave the matrix and filter as
// they were.
void AdvancedTextureShader::RenderingStarts(GCallBackReason, void* info, void* data)
{
    auto* rendering = static_cast<ViewPortSettings::Reason_BaseInfo*>(info);
    if (!rendering || !rendering->viewport || rendering->preview ||
        !IsSoftware(rendering->renderer_type))
        return;
    auto* self = static_cast<AdvancedTextureShader*>(data);
    self->update_internal_parameters();
    self->update_filter();
}

// Clamped before the cast, since converting a double outside the integer's range is undefined. NaN
// and the infinities become 0, which sample_limit later raises to one sample.
void AdvancedTextureShader::set_max_samples(double n)
{
    m_max_samples = std::isfinite(n) ? int32_t(std::clamp(n, -2147483648.0, 2147483647.0)) : 0;
}

// Builds a rotation by the angle (in radians) times a scale for each axis, shrunk by the soft
// border: a scale of 2 with a border of 0.25 counts as 1.5. The shift is left out because the
// matrix is applied to displacements, not positions. It must run again whenever the mapping or a
// border changes.
void AdvancedTextureShader::compute_linear_mapping()
{
    const MappingParameters* mapping = get_mapping();
    const double hx = double(mapping->get_x_scale()) * (1.0 - double(m_x_soft_border));
    const double hy = double(mapping->get_y_scale()) * (1.0 - double(m_y_soft_border));
    const double a = double(mapping->get_angle());
    m_L11 = std::cos(a) * hx;
    m_L12 = -hy * std::sin(a);
    m_L21 = hx * std::sin(a);
    m_L22 = std::cos(a) * hy;
}

void AdvancedTextureShader::update_internal_parameters()
{
    get_mapping()->update_internal_parameters();
    compute_linear_mapping();
    const double S = m_supersampling;
    // Turns the super-sampling rate into an anti-aliasing width that grows towards one half: a
    // rate of 2 gives 1/4 and a rate of 4 gives 3/8. Rates up to 1 give 0.
    const float relative = S > 1.0 ? float((S - 1.0) / (2.0 * S)) : 0.0f;
    if (relative != get_anti_aliasing())
        set_new_anti_aliasing(relative);
}

Vector2D AdvancedTextureShader::linear_mapping(const Vector2D& d) const
{
    return Vector2D(m_L11 * d.x + m_L12 * d.y, m_L21 * d.x + m_L22 * d.y);
}

void AdvancedTextureShader::update_filter()
{
    // Box filtering at rate 0 means plain look-ups, so the pyramid and the filtered picture are
    // both dropped below. In the other cases the base class prepares its filter first, and only
    // then can a pyramid be given the current matrix.
    if (get_filtering_method() != BoxFiltered || m_supersampling != 0.0)
    {
        TextureShader::update_filter();
        if (PyramidalFilter* pyramid = get_pyramid())
            pyramid->set_mapping_matrix(m_L11, m_L12, m_L21, m_L22);
        return;
    }
    reset_pyramidal_filter();
    reset_filtered_picture();
}

// Squeezes u by 1 + b so that the picture's last stretch is left over to fade into the start. With
// b = 0.25, u = 1 looks up 0.8 and u = 0 looks up -0.2, exactly one period apart, so repeats meet
// without a seam where the mapping wraps. The look-ups name TextureShader explicitly; a virtual
// call would come back here through get_texture_color_at_ratio.
GFColor AdvancedTextureShader::soft_x_color(SurfaceLocalParameters& s, GRenderer& renderer, float u,
                                            float v, float& alpha, float texel_to_pixel)
{
    const float b = m_x_soft_border;
    const float near = u / (b + 1.0f);
    const GFColor C1 =
        TextureShader::get_texture_color_at_ratio(s, renderer, near, v, alpha, texel_to_pixel);
    // The second half of the test also keeps near / b below from dividing by zero when there is no
    // border.
    if (!(near < b && b > kNoBorder))
        return C1;
    // The picture's far margin, faded in over its near one.
    float ub = (near - b) / (b + 1.0f), vb = v;
    get_mapping()->adjust_parameters(ub, vb);
    const GFColor C2 =
        TextureShader::get_texture_color_at_ratio(s, renderer, ub, vb, alpha, texel_to_pixel);
    // At u = 0 the colour is all C2, and at near = b it is all C1, which joins the unblended part.
    // With b = 0.25 and u = 0.125, near is 0.1 and m is Smoothstep(0.4) = 0.352.
    const float m = Smoothstep(near / b);
    return C1 * m + C2 * (1.0f - m);
}

GFColor AdvancedTextureShader::get_soft_x_color(SurfaceLocalParameters& s, GRenderer& renderer,
                                                float u, float v, float& alpha)
{
    return soft_x_color(s, renderer, u, v, alpha, NoTexelRatio);
}

// Does for v what soft_x_color does for u, and calls it for each of its own look-ups. A point
// inside both borders therefore costs four base look-ups, elsewhere one or two.
GFColor AdvancedTextureShader::get_texture_color_at_ratio(SurfaceLocalParameters& s,
                                                          GRenderer& renderer, float u, float v,
                                                          float& alpha, float texel_to_pixel)
{
    const float b = m_y_soft_border;
    const float near = v / (b + 1.0f);
    const GFColor C1 = soft_x_color(s, renderer, u, near, alpha, texel_to_pixel);
    if (!(near < b && b > kNoBorder))
        return C1;
    float ub = u, vb = (near - b) / (b + 1.0f);
    get_mapping()->adjust_parameters(ub, vb);
    const GFColor C2 = soft_x_color(s, renderer, ub, vb, alpha, texel_to_pixel);
    const float m = Smoothstep(near / b);
    return C1 * m + C2 * (1.0f - m);
}

// For callers with no pixel footprint at hand: NoTexelRatio stands in for the ratio that the
// super-sampling in doit works out.
GFColor AdvancedTextureShader::get_texture_color(SurfaceLocalParameters& s, GRenderer& renderer,
                                                 float u, float v, float& alpha)
{
    return get_texture_color_at_ratio(s, renderer, u, v, alpha, NoTexelRatio);
}

// When this is false, doit leaves the sample's opacity alone, whatever alpha the look-ups return.
bool AdvancedTextureShader::alpha_in_use() const
{
    const PixelMap* map = picture();
    return get_use_alpha() && map &&
           AbstractImage::Layout(map->get_format()) == AbstractImage::RGBAlpha;
}

// A pixel covering 0.0001 of a 512 by 512 picture at rate 1 gives 1 / (0.0001 * 1024), about 9.77.
// An area of zero gives 1e12 instead of a division by zero.
float AdvancedTextureShader::TexelToPixel(double area, int width, int height, double S)
{
    return float(1.0 / (area * double(width + height) * S + kNoFootprint));
}

// Never below 1, so a limit of zero or less still leaves the centre look-up; a setting of 100000
// is cut to 65536.
double AdvancedTextureShader::sample_limit() const
{
    return std::clamp(double(m_max_samples), 1.0, kSampleLimit);
}

// Gives the steps in the picture that correspond to one pixel in x and in y, by passing the
// renderer's inverse image of the pixel through the linear mapping. On an empty picture it returns
// false with the two vectors untouched.
bool AdvancedTextureShader::footprint(SurfaceLocalParameters& s, GRenderer& renderer,
                                      Vector2D& along_x, Vector2D& along_y, int& width, int& height)
{
    get_size(width, height);
    if (width <= 0 || height <= 0)
        return false;
    Vector2D Dx(1, 0), Dy(0, 1);
    renderer.getPixelInverseImageAt(s, Dx, Dy);
    along_x = linear_mapping(Dx);
    along_y = linear_mapping(Dy);
    return true;
}

bool AdvancedTextureShader::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    const bool withAlpha = alpha_in_use();
    const double S = m_supersampling;
    // One look-up is enough when another filter does the smoothing or the rate is 0. This path
    // needs no footprint.
    if (get_filtering_method() != BoxFiltered || S == 0.0)
    {
        float u, v, alpha = 0.0f;
        get_mapping()->get_parametric_coordinates(s, u, v);
        s.output.color = get_texture_color(s, renderer, u, v, alpha);
        // Alpha is transparency here: 0 keeps the opacity, 1 removes it.
        if (withAlpha)
            s.output.opacity *= 1.0f - alpha;
        return true;
    }

    int w, h;
    Vector2D Lx, Ly;
    if (!footprint(s, renderer, Lx, Ly, w, h))
        return false;
    // The pixel's footprint in picture units, and from it the texel-to-pixel
    // ratio of this sample, handed down to its own look-ups.
    const double f = std::fabs(Ly.y * Lx.x - Ly.x * Lx.y);
    const float ratio = TexelToPixel(f, w, h, S);
    // The rate times a perimeter term and an area term, both in texels. For a 100 by 100 picture,
    // steps of (0.01, 0) and (0, 0.01) and rate 1, that is 200 * 0.02 + 10000 * 0.0001 = 5.
    double g = S * (double(w + h) *
                        (std::fabs(Lx.x) + std::fabs(Lx.y) + std::fabs(Ly.x) + std::fabs(Ly.y)) +
                    double(w) * double(h) * f);
    const double most = sample_limit();
    // Written as a negated test so that NaN also becomes 1. With the upper limit after it, the
    // conversion to int stays in range.
    if (!(g >= 1.0))
        g = 1.0;
    if (g > most)
        g = most;
    const int n = int(g);

    float uc, vc, alpha = 0.0f;
    get_mapping()->get_parametric_coordinates(s, uc, vc);
    GFColor C = get_texture_color_at_ratio(s, renderer, uc, vc, alpha, ratio);
    double o = 1.0 - alpha;
    // Every sample draws the same jitter from the thread's own generator.
    Math::SetRand(kJitterSeed);
    // Adds four look-ups mirrored about the centre, so their offsets cancel and the average does
    // not drift off the pixel. Colour and opacity are summed with the same weight.
    const auto around = [&](double weight)
    {
        const double a = Math::Rand(), b = Math::Rand();
        static constexpr int kSigns[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
        for (const auto& sign : kSigns)
        {
            float u = float(uc + sign[0] * a * Lx.x + sign[1] * b * Ly.x);
            float v = float(vc + sign[0] * a * Lx.y + sign[1] * b * Ly.y);
            get_mapping()->adjust_parameters(u, v);
            alpha = 0.0f;
            const GFColor c = get_texture_color_at_ratio(s, renderer, u, v, alpha, ratio);
            C += c * float(weight);
            o += weight * (1.0 - alpha);
        }
    };
    // Whole rounds count fully and the last one by the fraction of g, so the result changes
    // smoothly as the footprint grows instead of jumping at each whole number. The total is 4n + 1
    // look-ups.
    for (int i = 1; i < n; ++i)
        around(1.0);
    around(g - n);
    // The sum of the weights: 1 for the centre, 4 for each whole round and 4(g - n) for the last.
    // With g = 2.5 that is 1 + 4 + 2 = 7 = 4 * 2.5 - 3.
    const double X = 4.0 * g - 3.0;
    s.output.color = C / float(X);
    if (withAlpha)
        s.output.opacity *= float(o / X);
    return true;
}

// The field order is part of the format and read follows it. The sample count goes out as an
// unsigned word and is cast back on reading, so negative values survive.
void AdvancedTextureShader::write(opstream& os)
{
    os.writeByte(kVersion);
    TextureShader::write(os);
    os << m_x_soft_border << m_y_soft_border << m_supersampling;
    os.writeDWord(uint32_t(m_max_samples));
}

void AdvancedTextureShader::read(ipstream& is)
{
    // Must be tested before the first byte is taken: these records hold the texture shader's data
    // alone, with no version byte from this class in front.
    if (RecordedAs(is, kTextureName) || RecordedAs(is, kCubeFacesName) ||
        RecordedAs(is, kMaskedName))
    {
        read_texture_record(is);
        return;
    }
    // Defaults for what older versions do not store: a version 1 record, for example, brings only
    // the two borders and keeps rate 0.
    m_x_soft_border = m_y_soft_border = 0.0f;
    m_supersampling = 0.0;
    m_max_samples = DefaultMaxSamples;
    {
        const uint8_t a = is.readByte();
        // The stream is checked before the version byte is used to choose a layout.
        is.check();
        if (a > kVersion)
            throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
        TextureShader::read(is);
        if (a == 0)
        {
            const uint16_t soft = is.readWord();
            m_x_soft_border = m_y_soft_border = soft ? kOldSoftBorder : 0.0f;
        }
        else
            is >> m_x_soft_border >> m_y_soft_border;
        // A stored 150 becomes a rate of 1.5. The sample count is not in this version and keeps
        // its default.
        if (a == 2)
            m_supersampling = double(int32_t(is.readDWord())) * kOldRatePerUnit;
        if (a >= 3)
        {
            is >> m_supersampling;
            m_max_samples = int32_t(is.readDWord());
        }
        is.check();
    }
    // Both steps wait for the whole record: the type is set after the base class has read its
    // part, and the matrix depends on the mapping and the borders just read.
    setType(MappingShader);
    compute_linear_mapping();
}

// Shared by the old class names above and by version 0 of PictureOpacityShader. It takes the base
// record only and gives the advanced fields their defaults.
void AdvancedTextureShader::read_texture_record(ipstream& is)
{
    m_x_soft_border = m_y_soft_border = 0.0f;
    m_supersampling = 0.0;
    m_max_samples = DefaultMaxSamples;
    TextureShader::read(is);
    setType(MappingShader);
    compute_linear_mapping();
}

GStreamable* AdvancedTextureShader::clone(bool deep) const
{
    return GStreamable::clone(deep);
}

// The texture shaders' records carry their old names (defined here, beside
// the names' meta-classes).
const GMetaClass* TextureShader::getMetaClass() const
{
    return &gTextureAlias;
}

const GMetaClass* CubeFacesTextureShader::getMetaClass() const
{
    return &gCubeFacesAlias;
}

// ---------------------------------------------------------------- AdvancedMaskedTextureShader

AdvancedMaskedTextureShader::AdvancedMaskedTextureShader(const char* file)
    : AdvancedTextureShader(file)
{
}

AdvancedMaskedTextureShader::AdvancedMaskedTextureShader(const char* file, float x_scale,
                                                         float y_scale, float angle, float x_shift,
                                                         float y_shift)
    : AdvancedTextureShader(file, x_scale, y_scale, angle, x_shift, y_shift)
{
}

AdvancedMaskedTextureShader::AdvancedMaskedTextureShader(const PixelMapLocation& location,
                                                         MappingParameters* mapping)
    : AdvancedTextureShader(location, mapping)
{
}

AdvancedMaskedTextureShader::AdvancedMaskedTextureShader() = default;

AdvancedMaskedTextureShader::~AdvancedMaskedTextureShader()
{
    // Taken off the hook while the object is still whole, so a rendering that starts later cannot
    // reach it with its derived part already destroyed.
    leave_renderings();
}

// A pyramid is kept only for the pyramidal method with a positive scale; doit falls back to its
// bilinear look-up otherwise. The masked pyramid is installed before the base call, which then
// finds it in place and hands it the matrix.
void AdvancedMaskedTextureShader::update_filter()
{
    if (get_filtering_method() != Pyramidal || !(get_pyramidal_scale() > 0.0f))
    {
        reset_pyramidal_filter();
        return;
    }
    if (!get_pyramid())
        set_pyramidal_filter(new MaskedPyramidalFilter());
    AdvancedTextureShader::update_filter();
}

bool AdvancedMaskedTextureShader::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    if (!picture())
        return false;
    float u, v;
    get_mapping()->get_parametric_coordinates(s, u, v);
    PyramidalFilter* pyramid = get_pyramid();
    // A pyramid belonging to a different picture is passed over, and the bilinear look-up below
    // reads the current picture instead.
    if (get_filtering_method() == Pyramidal && pyramid && get_pyramidal_scale() > 0.0f &&
        pyramid->get_map() == picture())
    {
        float alpha = 0.0f;
        s.output.color = pyramid->get_color(s, renderer, u, v, &alpha);
        s.output.opacity *= 1.0f - alpha;
        return true;
    }
    int w, h;
    get_size(w, h);
    if (w <= 0 || h <= 0)
        return false;
    int x0, y0, x1, y1;
    float w00, w10, w01, w11;
    // Coordinates outside the picture take its edge texels, as u and v are clamped to 0..1 first.
    PixelMapTools::BilinearCoeff(w, h, std::clamp(u, 0.0f, 1.0f), std::clamp(v, 0.0f, 1.0f), x0, y0,
                                 x1, y1, w00, w10, w01, w11, true);
    // The corner order has to match the weights: the first index of each weight goes with x and
    // the second with y.
    const int xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
    const float weights[4] = {w00, w10, w01, w11};
    float W = 0.0f, F = 0.0f;
    GFColor sum;
    for (int i = 0; i < 4; ++i)
    {
        W += weights[i];
        const RGB_Color texel = get_color(xs[i], ys[i]);
        // Only exact black is a hole; a texel of (1, 0, 0) already counts as picture.
        if (texel.red == 0 && texel.green == 0 && texel.blue == 0)
            continue; // a hole
        F += weights[i];
        sum += GFColor(texel) * weights[i];
    }
    // Deliberately set, not multiplied as the pyramid's path does: the
    // holes alone decide the opacity here.
    s.output.opacity = W > 0.0f ? F / W : 0.0f;
    // Dividing by the weight of the solid texels alone keeps the black of the holes from darkening
    // the edge. With four weights of 0.25 and one hole, F is 0.75: the opacity is 0.75 and the
    // colour is the mean of the other three. With four holes the opacity is 0 and the division is
    // skipped.
    s.output.color = F > 0.0f ? sum / F : GFColor();
    return true;
}

void AdvancedMaskedTextureShader::write(opstream& os)
{
    os.writeByte(kMaskedVersion);
    AdvancedTextureShader::write(os);
}

void AdvancedMaskedTextureShader::read(ipstream& is)
{
    // The base read makes the same test and goes on to read_texture_record, so no version byte is
    // consumed for either class.
    if (RecordedAs(is, kMaskedName))
    {
        // The old record: the texture shader's alone.
        AdvancedTextureShader::read(is);
        return;
    }
    is.readByte();
    is.check();
    AdvancedTextureShader::read(is);
}

// ---------------------------------------------------------------- PictureOpacityShader

PictureOpacityShader::PictureOpacityShader(const PixelMapLocation& location,
                                           MappingParameters* mapping)
    : AdvancedTextureShader(location, mapping)
{
    init();
}

PictureOpacityShader::PictureOpacityShader(const char* file) : AdvancedTextureShader(file)
{
    init();
}

PictureOpacityShader::PictureOpacityShader(const char* file, float x_scale, float y_scale,
                                           float angle, float x_shift, float y_shift)
    : AdvancedTextureShader(file, x_scale, y_scale, angle, x_shift, y_shift)
{
    init();
}

PictureOpacityShader::PictureOpacityShader()
{
    init();
}

PictureOpacityShader::~PictureOpacityShader()
{
    leave_renderings();
}

// Runs after the base constructor, whose own init has registered the hook and set MappingShader,
// so the type set here is the one that stays.
void PictureOpacityShader::init()
{
    setType(OpacityShader);
    set_label("PictureOpacityShader");
}

void PictureOpacityShader::update_filter()
{
    if (get_filtering_method() != Pyramidal || !(get_pyramidal_scale() > 0.0f))
    {
        reset_pyramidal_filter();
        return;
    }
    // The opacity filter has to be in place before the base call, which passes the mapping matrix
    // on to whichever pyramid it finds.
    if (!get_pyramid())
        set_pyramidal_filter(new OpacityPyramidalFilter(true));
    AdvancedTextureShader::update_filter();
}

bool PictureOpacityShader::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    if (!picture())
        return false;
    float u, v;
    get_mapping()->get_parametric_coordinates(s, u, v);
    if (get_filtering_method() == Pyramidal)
    {
        PyramidalFilter* pyramid = get_pyramid();
        if (pyramid && get_pyramidal_scale() > 0.0f && pyramid->get_map() == picture())
        {
            float alpha = 0.0f;
            pyramid->get_color(s, renderer, u, v, &alpha); // its colour is not used
            s.output.opacity *= 1.0f - alpha;
            return true;
        }
        // The pyramidal method with a scale that is not positive has no pyramid, so four
        // neighbouring texels are blended directly. Brightness is taken per texel before
        // weighting: red and green at half weight each give 1, whereas their mixed colour would
        // give only 0.5.
        if (!(get_pyramidal_scale() > 0.0f))
        {
            int w, h;
            get_size(w, h);
            if (w <= 0 || h <= 0)
                return false;
            int x0, y0, x1, y1;
            float w00, w10, w01, w11;
            PixelMapTools::BilinearCoeff(w, h, std::clamp(u, 0.0f, 1.0f), std::clamp(v, 0.0f, 1.0f),
                                         x0, y0, x1, y1, w00, w10, w01, w11, true);
            s.output.opacity *= w00 * Brightness(GFColor(get_color(x0, y0))) +
                                w10 * Brightness(GFColor(get_color(x1, y0))) +
                                w01 * Brightness(GFColor(get_color(x0, y1))) +
                                w11 * Brightness(GFColor(get_color(x1, y1)));
            return true;
        }
    }
    // The base shader writes its result into the output colour, which serves here only to measure
    // brightness and is then put back. Any alpha in the picture has already scaled the opacity
    // inside that call, so both factors apply. If the call returns false, the brightness step is
    // skipped.
    const GFColor saved = s.output.color;
    if (AdvancedTextureShader::doit(s, renderer))
        s.output.opacity *= Brightness(s.output.color);
    s.output.color = saved;
    return true;
}

void PictureOpacityShader::write(opstream& os)
{
    os.writeByte(kOpacityVersion);
    AdvancedTextureShader::write(os);
}

void PictureOpacityShader::read(ipstream& is)
{
    const uint8_t a = is.readByte();
    is.check();
    // Version 0 holds a bare texture record after its byte, while later ones hold a full
    // AdvancedTextureShader record with a version byte of its own.
    if (a != 0)
        AdvancedTextureShader::read(is);
    else
        read_texture_record(is);
    // Has to come last, because both ways of reading above set the type to MappingShader.
    setType(OpacityShader);
}
