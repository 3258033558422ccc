/*
 * Colours surface samples from a picture: the sample's position is mapped to texture coordinates,
 * and a texel colour is looked up there with bilinear weights. The base class owns the mapping and
 * does the generic lookup; the texture class adds a picture location and two optional prefilters,
 * a box-averaged copy and a pyramid. Sampling uses only filters that are already built, so
 * update_filter has to run after the picture or the filter settings change, and until then lookups
 * fall back to the plain picture. Streams of ten versions (0 to 9) can be read, and cloning goes
 * through the same write and read code.
 */
#include "scene3d/shaders/TextureShader.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/GFile.h"
#include "base/GObjectPlace.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "image/PixelMap.h"
#include "image/PixelMapSequence.h"
#include "image/PixelMapTools.h"
#include "math/GBox.h"
#include "math/Vector2D.h"
#include "render/SurfaceParameters.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/module/Scene3DResource.h"
#include "scene3d/shaders/MappingParameters.h"
#include "scene3d/shaders/PyramidalFilter.h"
#include "scene3d/shaders/ShadedObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

G_IMPLEMENT_RTTI(AffineMappingShader, Shader)
G_IMPLEMENT_RTTI(TextureShader, AffineMappingShader)
G_IMPLEMENT_RTTI(CubeFacesTextureShader, TextureShader)

namespace
{
// A mapping stored as a pointer record is marked by a byte of 100 or more;
// smaller bytes are the version of a mapping body stored inline.
constexpr uint8_t kMappingRecord = 101;
constexpr uint8_t kPointerMark = 100;
constexpr uint8_t kVersion = 9;
// Old records name their picture file in exactly this many bytes.
constexpr size_t kShortNameBytes = 12;
// Pyramids stop at levels of this size.
constexpr int kLevelMinimum = 4;

// Into 0..1; NaN gives 0.
float Clamp01(float x)
{
    // Both tests are written so that NaN fails the outer one and ends at 0, which keeps texel
    // indices computed from it in range.
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

PixelMapLocation LocationOf(const char* file)
{
    return PixelMapLocation(new DiskPMSequence(GObjectPlace(file, true)));
}

typedef PixelMapLocationAnimatableParameter LocationKey;

/// The older whole-number word of the pyramidal scale (twice the scale),
/// saturated at the ends of its range; NaN gives 0.
int32_t PyramidalScaleWord(float scale)
{
    // Done in double so that doubling a large float cannot overflow before the range tests. For
    // example 1.5 gives 3, while 0.3 gives 0.6 and is cut to 0.
    const double twice = double(scale) * 2.0;
    // The negated test catches NaN together with values that are too low; the self-comparison then
    // tells them apart, as NaN never equals itself.
    if (!(twice > -2147483648.0))
        return twice == twice ? INT32_MIN : 0;
    return twice < 2147483647.0 ? int32_t(twice) : INT32_MAX;
}
} // namespace

// ---------------------------------------------------------------- AffineMappingShader

AffineMappingShader::AffineMappingShader(unsigned short type, MappingParameters* mapping)
    : Shader(type)
{
    set_mapping(mapping);
}

AffineMappingShader::AffineMappingShader(unsigned short type)
    : AffineMappingShader(type, new MappingParameters())
{
}

AffineMappingShader::AffineMappingShader(unsigned short type, float x_scale, float y_scale,
                                         float angle, float x_shift, float y_shift)
    : AffineMappingShader(type, new MappingParameters(x_scale, y_scale, angle, x_shift, y_shift))
{
}

// Used before read(): the default mapping keeps the object valid until read() replaces it.
AffineMappingShader::AffineMappingShader(StreamableInit)
    : AffineMappingShader(MappingShader, new AdvancedMappingParameters())
{
}

AffineMappingShader::~AffineMappingShader()
{
    if (m_mapping)
        GStreamable::destroy(m_mapping);
}

// Takes ownership of the mapping and destroys the one held before. Null is replaced by a default
// AdvancedMappingParameters, so m_mapping is not null afterwards and the other methods use it
// without a test.
void AffineMappingShader::set_mapping(MappingParameters* mapping)
{
    // Setting the mapping already held must do nothing, or it would be destroyed and then kept.
    // Null is let through so that it still reaches the default below.
    if (mapping == m_mapping && mapping)
        return;
    if (m_mapping)
        GStreamable::destroy(m_mapping);
    m_mapping = mapping ? mapping : new AdvancedMappingParameters();
}

// The mapping turns the sample into u and v, and the virtual get_texture_color supplies the
// colour. The alpha it returns is dropped here; only the colour is written to the output.
bool AffineMappingShader::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    float u, v, alpha = 0.0f;
    m_mapping->get_parametric_coordinates(s, u, v);
    s.output.color = get_texture_color(s, renderer, u, v, alpha);
    return true;
}

// Generic lookup for subclasses that supply just get_size and get_color: four neighbouring texels
// are blended by their bilinear weights. An empty picture gives a default colour, and alpha is
// always 0.
GFColor AffineMappingShader::get_texture_color(SurfaceLocalParameters&, GRenderer&, float u,
                                               float v, float& alpha)
{
    alpha = 0.0f;
    int w = 0, h = 0;
    get_size(w, h);
    if (w <= 0 || h <= 0)
        return GFColor();
    int x0, y0, x1, y1;
    float w00, w10, w01, w11;
    PixelMapTools::BilinearCoeff(w, h, Clamp01(u), Clamp01(v), x0, y0, x1, y1, w00, w10, w01, w11,
                                 true);
    return GFColor(get_color(x0, y0)) * w00 + GFColor(get_color(x1, y0)) * w10 +
           GFColor(get_color(x0, y1)) * w01 + GFColor(get_color(x1, y1)) * w11;
}

void AffineMappingShader::write(opstream& os)
{
    Shader::write(os);
    os.writeByte(kMappingRecord);
    os.writeStreamablePointer(m_mapping, true);
}

void AffineMappingShader::read(ipstream& is)
{
    Shader::read(is);
    const uint8_t a = is.readByte();
    is.check();
    MappingParameters* mapping = nullptr;
    // The byte selects the layout: write() puts 101 here, so a pointer record follows, while for
    // example 3 means an inline mapping body of version 3.
    if (a >= kPointerMark)
    {
        // A record of anything but a mapping is damaged.
        const long start = is.tellg();
        // A null result that used up a single byte is accepted as a null pointer, and set_mapping
        // then installs the default. A null after more bytes means that a record was there but did
        // not hold a mapping. The test is skipped when the stream cannot tell its position.
        mapping = is.readOwnedPointer<MappingParameters>();
        if (!mapping && start >= 0 && is.tellg() - start > 1)
            throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    }
    else
    {
        // The guard destroys the half-read mapping if read_data throws; release() hands it over
        // only after success.
        std::unique_ptr<AdvancedMappingParameters, void (*)(GStreamable*)> inline_mapping(
            new AdvancedMappingParameters(), &GStreamable::destroy);
        inline_mapping->read_data(is, a);
        mapping = inline_mapping.release();
    }
    // The old mapping is replaced only now, so a failure while reading the new one leaves it in
    // place.
    set_mapping(mapping);
    setType(MappingShader);
}

// ---------------------------------------------------------------- TextureShader

#define LOCATION_TRACK                                                                             \
    m_map_location_track(                                                                          \
        *this, "TextureShader_m_map_location_track",                                               \
        [](const TextureShader& o, LocationKey& key) { key.value = o.get_map_location(); },        \
        [](TextureShader& o, const LocationKey& key) { o.set_map_location(key.value); })

// The location track reads and writes through the shader's own accessors, so an animated change of
// picture also goes through set_map_location and drops the filters made from the old one.
TextureShader::TextureShader(const PixelMapLocation& location, MappingParameters* mapping)
    : AffineMappingShader(MappingShader, mapping), LOCATION_TRACK, m_location(location)
{
    set_defaults();
}

TextureShader::TextureShader(const char* file) : TextureShader(file, new MappingParameters()) {}

TextureShader::TextureShader(const char* file, MappingParameters* mapping)
    : TextureShader(LocationOf(file), mapping)
{
}

TextureShader::TextureShader(const char* file, float x_scale, float y_scale, float angle,
                             float x_shift, float y_shift)
    : TextureShader(file, new MappingParameters(x_scale, y_scale, angle, x_shift, y_shift))
{
}

TextureShader::TextureShader(StreamableInit init) : AffineMappingShader(init), LOCATION_TRACK
{
    set_defaults();
}

TextureShader::~TextureShader()
{
    reset_filtered_picture();
    reset_pyramidal_filter();
}

void TextureShader::set_defaults()
{
    set_label("TextureShader");
    setType(MappingShader);
    take_picture();
}

const PixelMap* TextureShader::get_map() const
{
    // Asks the location directly, whereas sampling works on m_picture, which take_picture()
    // refreshes.
    return m_location.get_map();
}

void TextureShader::set_map_location(const PixelMapLocation& location)
{
    // An equal location returns early and so keeps the filters that are already built.
    if (location == m_location)
        return;
    m_location = location;
    take_picture();
    reset_filtered_picture();
    // The old picture may go with the old location: the pyramid lets go of
    // it, and the next update_filter builds on the new one.
    if (m_pyramid)
        m_pyramid->set_map(nullptr);
}

void TextureShader::set_invert_alpha(bool on)
{
    if (on == m_invert_alpha)
        return;
    // The flag is handed to the pyramid only when it is constructed, so the old pyramid is deleted
    // and update_filter has to make another.
    m_invert_alpha = on;
    reset_pyramidal_filter();
}

void TextureShader::set_new_anti_aliasing(float relative_block)
{
    // The block size depends on this value, so the averaged copy is dropped. It is not rebuilt
    // here; make_filtered_picture does that.
    m_anti_aliasing = relative_block;
    reset_filtered_picture();
}

void TextureShader::reset_pyramidal_filter()
{
    delete m_pyramid;
    m_pyramid = nullptr;
}

// Takes ownership of the pyramid. Passing the one already held must return early, or it would be
// deleted and then stored.
void TextureShader::set_pyramidal_filter(PyramidalFilter* pyramid)
{
    if (pyramid == m_pyramid)
        return;
    delete m_pyramid;
    m_pyramid = pyramid;
}

void TextureShader::reset_filtered_picture()
{
    if (m_filtered)
        GStreamable::destroy(m_filtered);
    m_filtered = nullptr;
}

void TextureShader::get_size(int& width, int& height)
{
    const PixelMap* map = m_picture;
    width = map ? map->get_width() : 0;
    height = map ? map->get_height() : 0;
}

RGB_Color TextureShader::get_color(int x, int y)
{
    const PixelMap* map = m_picture;
    return map ? map->get_pixel(x, y) : RGB_Color();
}

GFColor TextureShader::Lookup(const PixelMap& map, float u, float v, float* alpha)
{
    // Without an alpha pointer the overload that computes colour alone is used.
    if (!alpha)
        return PixelMapTools::BilinearApproximation(map, u, v, false);
    return PixelMapTools::BilinearApproximation(map, u, v, *alpha, false, false);
}

GFColor TextureShader::get_texture_color(SurfaceLocalParameters& s, GRenderer& renderer, float u,
                                         float v, float& alpha)
{
    return get_texture_color_at_ratio(s, renderer, u, v, alpha, NoTexelRatio);
}

// Chooses between pyramid, plain picture and box-averaged copy. A usable pyramid comes first and
// ignores the ratio; otherwise a small texel_to_pixel ratio leads to the averaged copy and a large
// one to the plain picture.
GFColor TextureShader::get_texture_color_at_ratio(SurfaceLocalParameters& s, GRenderer& renderer,
                                                  float u, float v, float& alpha,
                                                  float texel_to_pixel)
{
    const PixelMap* map = m_picture;
    if (!map)
        return GFColor();
    u = Clamp01(u);
    v = Clamp01(v);
    alpha = 0.0f;
    // Alpha is looked up only if it is switched on and the picture has an alpha channel; otherwise
    // the caller gets 0.
    float* wanted =
        m_use_alpha && AbstractImage::Layout(map->get_format()) == AbstractImage::RGBAlpha
            ? &alpha
            : nullptr;
    // A pyramid still on an earlier picture is not used.
    if (m_filtering_method == Pyramidal && m_pyramid && m_pyramidal_scale > 0.0f &&
        m_pyramid->get_map() == map)
        return m_pyramid->get_color(s, renderer, u, v, wanted);
    const float r = texel_to_pixel;
    // The negated comparison sends NaN as well as negative ratios to the plain picture. Ratios
    // above the upper limit go there too, as no averaging is needed.
    if (!m_filtered || !(r >= 0.0f) || r / m_upper_ratio > 1.0f)
        return Lookup(*map, u, v, wanted);
    float aF = 0.0f;
    const GFColor F = Lookup(*m_filtered, u, v, wanted ? &aF : nullptr);
    if (r < m_lower_ratio)
    {
        alpha = aF;
        return F;
    }
    float aM = 0.0f;
    const GFColor M = Lookup(*map, u, v, wanted ? &aM : nullptr);
    // The weight of the averaged copy falls from 1 at the lower ratio to 0 at ratio 1, so there is
    // no visible step at either end. With blocks of 4 the lower ratio is 0.25, and a ratio of 0.5
    // gives 0.5 / 0.75, about 0.67 of the averaged copy.
    const float w = (1.0f - r) / (1.0f - m_lower_ratio);
    if (wanted)
        alpha = (1.0f - w) * aM + w * aF;
    return M * (1.0f - w) + F * w;
}

void TextureShader::make_filtered_picture()
{
    take_picture();
    const PixelMap* map = m_picture;
    // An existing copy is kept, so a rebuild needs reset_filtered_picture() first, as
    // update_filter does. The negated test also turns away a NaN setting.
    if (m_filtered || !(m_anti_aliasing > 0.0f) || !map)
        return;
    const int w = map->get_width(), h = map->get_height();
    if (w <= 0 || h <= 0)
        return;
    // Blocks wider than the picture average the same texels over again.
    const double block = std::floor(double(w) * m_anti_aliasing + 1.0);
    // The block side is the relative size times the width, plus one, rounded down. A width of 256
    // and a setting of 0.01 give 3.56, so 3. The cap is applied in double, before the conversion
    // to int, so a huge setting cannot overflow.
    const int k = int(std::min(block, double(std::max(w, h))));
    m_block_size = k;
    // One-texel blocks would only copy the picture, so m_filtered stays null and sampling uses the
    // picture itself.
    if (k <= 1)
        return;
    MsgBox::put_information("%s", GString(g_h3DModule, IDS_FILTERING_TEXTURE).c_str());
    const bool four = AbstractImage::Layout(map->get_format()) == AbstractImage::RGBAlpha;
    const bool withAlpha = four && m_use_alpha;
    auto* copy =
        new PixelMap(w / k + 1, h / k + 1, four ? AbstractImage::RGBAlpha : AbstractImage::RGB);
    // Texels in one block, the divisor for the colour and alpha sums.
    const float n = float(k) * float(k);
    // The bounds are inclusive to match the extra column and row of the copy. With a width of 256
    // and blocks of 3, the last column is 85.
    for (int i = 0; i <= w / k; ++i)
        for (int j = 0; j <= h / k; ++j)
        {
            GFColor sum;
            float alphaSum = 0.0f;
            for (int q = 0; q < k; ++q)
                for (int r = 0; r < k; ++r)
                {
                    // Blocks that run over the edge wrap round to the opposite side: column 85 of
                    // the example covers texels 255, 0 and 1. The 64-bit sum keeps large sizes
                    // from overflowing before the remainder is taken.
                    const int x = int((int64_t(i) * k + q) % w), y = int((int64_t(j) * k + r) % h);
                    sum += GFColor(map->get_pixel(x, y));
                    if (withAlpha)
                        alphaSum += map->get_rgba_direct(x, y).alpha / 255.0f;
                }
            // Alpha is averaged apart from the colour, which is not weighted by it. Alphas of 255,
            // 255, 0 and 0 average to 0.5 and are stored as 127, since the cast cuts off the
            // fraction.
            const RGB_Color c(sum / n);
            if (four)
                copy->set_rgba_direct(
                    i, j,
                    RGBA_Color(c.red, c.green, c.blue,
                               withAlpha ? static_cast<unsigned char>(
                                               std::clamp(alphaSum / n * 255.0f, 0.0f, 255.0f))
                                         : 0));
            else
                copy->set_rgb_direct(i, j, c);
        }
    m_filtered = copy;
    // At a ratio of 1 / k or less, one block spans about a pixel, so the averaged copy is used
    // alone below this limit.
    m_lower_ratio = 1.0f / float(k);
    m_upper_ratio = 1.0f;
    m_blend_range = 1.0f - m_lower_ratio;
    MsgBox::put_information();
}

// Brings the filters in line with the current picture, method and scale. At most one kind is left
// afterwards: the box method deletes the pyramid, the pyramidal method drops the averaged copy,
// and other methods or a scale that is not positive leave neither.
void TextureShader::update_filter()
{
    take_picture();
    // Has to come before make_filtered_picture(), which returns at once if a copy exists.
    reset_filtered_picture();
    if (m_filtering_method == BoxFiltered)
    {
        reset_pyramidal_filter();
        make_filtered_picture();
        return;
    }
    if (m_filtering_method != Pyramidal || !(m_pyramidal_scale > 0.0f))
    {
        reset_pyramidal_filter();
        return;
    }
    bool changed = false;
    if (!m_pyramid)
    {
        m_pyramid = new PyramidalFilter(m_invert_alpha);
        changed = true;
    }
    const PixelMap* picture = m_picture;
    // Pictures are compared by address. This also catches a pyramid whose map set_map_location()
    // cleared.
    if (m_pyramid->get_map() != picture)
    {
        m_pyramid->set_map(picture);
        m_pyramid->set_levels(picture, kLevelMinimum, kLevelMinimum);
        changed = true;
    }
    m_pyramid->set_scale(m_pyramidal_scale);
    // A new scale alone does not need the levels rebuilt; only a new pyramid or another picture
    // does.
    if (changed)
        m_pyramid->rebuild_maps();
}

void TextureShader::prepare_to_draw(G3D_Object* object, GRenderer& renderer)
{
    Shader::prepare_to_draw(object, renderer);
    // Cubic mapping needs the object's extents, so they are passed on before drawing. Other
    // mappings, or a missing object, need nothing here.
    auto* mapping = g_cast<AdvancedMappingParameters>(get_mapping());
    if (!object || !mapping || !mapping->cubic_mapping_enabled())
        return;
    const GBox box = BoundingBoxOf(*object);
    mapping->set_box_size(Vector3D(box.getXlen(), box.getYlen(), box.getZlen()));
}

// Measures on screen how far one step in each texture direction reaches: the sample point and two
// points moved along the scaled derivatives are projected, and the shorter distance is returned.
// Projected lengths of 3 and 5 give 3.
float TextureShader::norm_of_projected_dPdlocal(SurfaceLocalParameters& s, GRenderer& renderer)
{
    const float xs = get_mapping()->get_x_scale(), ys = get_mapping()->get_y_scale();
    const Vector2D here = renderer.getPoint(s.position);
    const Vector2D alongS = renderer.getPoint(s.position + s.dPdu / double(xs)) - here;
    const Vector2D alongT = renderer.getPoint(s.position + s.dPdv / double(ys)) - here;
    return float(std::min(Vector2D::norm(alongS), Vector2D::norm(alongT)));
}

void TextureShader::write(opstream& os)
{
    AffineMappingShader::write(os);
    os.writeByte(kVersion);
    os.writeStreamable(&m_location);
    os << m_anti_aliasing << m_map_location_track;
    // The scale is written twice: here as the rounded word that versions 6 and 7 rely on, and
    // below as the exact float, which read() prefers from version 8 on. The order of all fields
    // must match read().
    os.writeDWord(uint32_t(PyramidalScaleWord(m_pyramidal_scale)));
    os.writeDWord(m_filtering_method);
    os.writeDWord(m_use_alpha ? 1 : 0);
    os << m_pyramidal_scale;
    os.writeDWord(m_invert_alpha ? 1 : 0);
}

void TextureShader::read(ipstream& is)
{
    AffineMappingShader::read(is);
    const uint8_t a = is.readByte();
    is.check();
    if (a > kVersion)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    // Both filters were made from the picture about to be replaced, so they go first. They are not
    // stored in the stream; update_filter builds them again.
    reset_filtered_picture();
    reset_pyramidal_filter();
    if (a < 5)
    {
        // An old record names the picture file.
        GString name;
        if (a == 1)
        {
            // Version 1 holds the picture itself before the name. It is read only to move the
            // stream past it and is then destroyed.
            if (GStreamable* old = is.readOwnedPointer<PixelMap>())
                GStreamable::destroy(old);
            is >> name;
        }
        else if (a == 0 || a == 2)
        {
            // The extra zero byte ends the text even when the name fills the whole field.
            char text[kShortNameBytes + 1] = {};
            is.readBytes(text, kShortNameBytes);
            name = text;
        }
        else
        {
            GFile file;
            is >> file;
            name = file;
        }
        // A stream that failed while giving the name must stop here, before the name is used to
        // replace the location.
        is.check();
        GFile file(name);
        file.redirect();
        m_location.set_sequence(new DiskPMSequence(GObjectPlace(file.c_str(), true)));
        m_location.check_and_change();
    }
    else
        is.readStreamable(&m_location);
    take_picture();
    // Versions before 4 have no such field, so the value is set to 0 rather than kept from before
    // the read.
    m_anti_aliasing = 0.0f;
    if (a >= 4)
        is >> m_anti_aliasing;
    if (a >= 5)
        is >> m_map_location_track;
    if (a >= 6)
    {
        const int32_t p = int32_t(is.readDWord());
        m_filtering_method = is.readDWord();
        // Undoes the doubling done on writing: a word of 3 gives 1.5. From version 8 on, the exact
        // float read below overwrites it.
        m_pyramidal_scale = float(p) * 0.5f;
    }
    if (a >= 7)
        m_use_alpha = is.readDWord() != 0;
    if (a >= 8)
        is >> m_pyramidal_scale;
    if (a >= 9)
        m_invert_alpha = is.readDWord() != 0;
    is.check();
}

// Copies by writing the source into memory and reading it back into the new object, so whatever
// write() and read() leave out, such as the built filters, is not copied. The guard destroys the
// copy if reading throws; on success the caller owns it.
GStreamable* TextureShader::CopyInto(TextureShader* copy, const TextureShader& source)
{
    std::unique_ptr<TextureShader, void (*)(GStreamable*)> owned(copy, &GStreamable::destroy);
    ompstream os;
    // write() is not const, hence the cast.
    const_cast<TextureShader&>(source).write(os);
    impstream is(os.buffer(), os.length());
    owned->read(is);
    return owned.release();
}

GStreamable* TextureShader::clone(bool) const
{
    return CopyInto(new TextureShader(streamableInit), *this);
}

// ---------------------------------------------------------------- CubeFacesTextureShader

CubeFacesTextureShader::CubeFacesTextureShader(const char* file)
    : TextureShader(file, new CubeFacesMappingParameters())
{
    // The base constructor has already set its own label, so this has to follow it.
    set_label("CubeFacesTextureShader");
}

CubeFacesTextureShader::CubeFacesTextureShader(const char* file, float x_scale, float y_scale,
                                               float angle, float x_shift, float y_shift)
    : TextureShader(file, new CubeFacesMappingParameters(x_scale, y_scale, angle, x_shift, y_shift))
{
    set_label("CubeFacesTextureShader");
}

CubeFacesTextureShader::CubeFacesTextureShader(StreamableInit init) : TextureShader(init)
{
    set_label("CubeFacesTextureShader");
}

CubeFacesTextureShader::~CubeFacesTextureShader() = default;

// Overridden so that the copy is of this class; the inherited version would create a plain
// TextureShader.
GStreamable* CubeFacesTextureShader::clone(bool) const
{
    return CopyInto(new CubeFacesTextureShader(streamableInit), *this);
}
