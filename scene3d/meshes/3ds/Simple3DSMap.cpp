/*
 * Turns a surface sample's u and v into a colour, a grey value or a gradient read from a 3DS
 * material's picture. A surface query maps the coordinates with modify_coords, gives up outside
 * the unit square, reads the picture or a blend of two pyramid levels, and puts the sample back as
 * it was. MAT_MASK supplies the scaling, offset, rotation and tiling, and MAT_MAP the tints,
 * through their own versions of the modify hooks. The queries read the m_current and m_pyramid
 * that update_filter sets, so it has to run after a change of picture and before sampling. Stream
 * records nest: a derived class writes its version byte, then its base's record, then its own
 * fields.
 */
#include "scene3d/meshes/3ds/Simple3DSMap.h"

#include "base/FileSystem.h"
#include "base/GFile.h"
#include "base/GObjectPlace.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "image/PixelMapSequence.h"
#include "platform/standalone/FieldError.h"
#include "render/SurfaceParameters.h"
#include "scene3d/shaders/MappingParameters.h"
#include "scene3d/shaders/PyramidalFilter.h"
#include "scene3d/shaders/TextureShader.h"

#include <algorithm>
#include <cmath>
#include <numbers>

G_IMPLEMENT_RTTI(Simple3DSMap, GObject)
G_IMPLEMENT_RTTI(MAT_MASK, Simple3DSMap)
G_IMPLEMENT_RTTI(MAT_MAP, MAT_MASK)

bool MAT_MASK::s_OldMapping = false;

namespace
{
constexpr double TwoPi = 2.0 * std::numbers::pi;
/// Scales and angles this close to 0 count as 0.
constexpr double Tiny = 1e-12;
/// Coordinates beyond this (or not numbers) read nothing.
constexpr float FarCoordinate = 1e6f;
/// Tint values below this give the first colour, above 1 − it the second.
constexpr float TintEdge = 0.0001f;
/// Levels stop at this size.
constexpr int PyramidMinSize = 4;
/// How strongly a coarser level's gradient counts: (area ratio)^0.65.
constexpr double GradientAreaPower = 0.65;

/// x mod n in 0..n − 1.
int Wrap(long x, int n)
{
    // The remainder takes the sign of x, so a negative one is lifted by n: −1 in a row of 5 gives
    // −1, then 4.
    const long r = x % n;
    return int(r < 0 ? r + n : r);
}

// Needs n of at least 1, since std::clamp is undefined when the upper bound is below the lower;
// the callers reject empty pictures first.
int Clamp(long x, int n)
{
    return int(std::clamp<long>(x, 0, n - 1));
}

GFColor Scaled(const GFColor& c, double k)
{
    return GFColor(float(c.red * k), float(c.green * k), float(c.blue * k));
}

GFColor Sum(const GFColor& a, const GFColor& b)
{
    return GFColor(a.red + b.red, a.green + b.green, a.blue + b.blue);
}

double MapArea(const PixelMap* m)
{
    // The width becomes a double before the product, so a large picture cannot overflow int.
    return m ? double(m->get_width()) * m->get_height() : 0.0;
}

/// The sample's coordinates and tangents, put back when it goes.
class SavedCoordinates
{
public:
    // Copies the four values on entry; the sample is held by reference and must outlive this
    // object.
    explicit SavedCoordinates(SurfaceLocalParameters& s)
        : m_s(s), m_u(s.u), m_v(s.v), m_du(s.dPdu), m_dv(s.dPdv)
    {
    }
    // Runs on every way out of a query, early returns included, so the next map finds the sample's
    // own coordinates and not those mapped for this one.
    ~SavedCoordinates()
    {
        m_s.u = m_u;
        m_s.v = m_v;
        m_s.dPdu = m_du;
        m_s.dPdv = m_dv;
    }
    // A copy would restore the sample a second time, so copying is ruled out.
    SavedCoordinates(const SavedCoordinates&) = delete;
    SavedCoordinates& operator=(const SavedCoordinates&) = delete;

private:
    SurfaceLocalParameters& m_s;
    float m_u, m_v;
    Vector3D m_du, m_dv;
};

bool Readable(float u, float v)
{
    // A NaN fails both comparisons and is refused here, before the callers convert the scaled
    // coordinates to long, which is undefined for NaN.
    return std::fabs(u) < FarCoordinate && std::fabs(v) < FarCoordinate;
}

bool InUnitSquare(float u, float v)
{
    // Both ends belong to the square, and a NaN fails the test.
    return u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f;
}
} // namespace

// ---------------------------------------------------------------- Simple3DSMap

Simple3DSMap::Simple3DSMap()
    : m_map_location_track(
          *this, "Simple3DSMap_m_map_location_track",
          TrackAccessors<&Simple3DSMap::m_map_location, &Simple3DSMap::m_map_location>()),
      m_strength_track(*this, "Simple3DSMap_m_strength_track", &TakeStrength, &ApplyStrength)
{
}

Simple3DSMap::~Simple3DSMap()
{
    // The pyramid belongs to the map; m_current is a borrowed pointer to the picture and is not
    // deleted.
    delete m_pyramid;
}

void Simple3DSMap::TakeStrength(const Simple3DSMap& m, GDoubleAnimationTrack::KeyType& key)
{
    key.value = m.m_strength;
}

void Simple3DSMap::ApplyStrength(Simple3DSMap& m, const GDoubleAnimationTrack::KeyType& key)
{
    // Keys hold doubles but the field is a whole number, so the value is rounded to the nearest,
    // halves upward: 49.5 becomes 50 and 49.4 becomes 49.
    m.m_strength = int16_t(std::floor(key.value + 0.5));
}

// Replaces the picture's location; a null or empty name clears it. m_current is not touched here,
// so update_filter must run before the map is sampled again.
void Simple3DSMap::set_picture_filename(const char* name)
{
    if (!name || !*name)
    {
        m_map_location = PixelMapLocation();
        return;
    }
    GString path(name);
    GString found;
    // The name is looked up without regard to case, and kept as given when no such file is found.
    if (FileSystem::FindNoCase(name, found))
        path = found;
    m_map_location = PixelMapLocation(new DiskPMSequence(GObjectPlace(path.c_str(), true)));
    m_map_location.check_and_change();
}

GString Simple3DSMap::get_picture_filename() const
{
    TGVector<GFile> files;
    m_map_location.collect_all_files(files);
    // A sequence may list several files; the first one stands for it, and a location without files
    // gives an empty name.
    return files.count() ? GString(files[0]) : GString();
}

const PixelMap* Simple3DSMap::get_map() const
{
    return m_map_location.get_map();
}

// Bilinear reading of four texels of m, or of m_current when m is null. An empty picture or
// unreadable coordinates give a default colour.
GFColor Simple3DSMap::get_color(const PixelMap* m, float u, float v) const
{
    if (!m)
        m = m_current;
    if (!m || m->get_width() <= 0 || m->get_height() <= 0 || !Readable(u, v))
        return GFColor();
    const int w = m->get_width(), h = m->get_height();
    const bool mirror = tiling(Mirror);
    // With Mirror the index runs over the picture and its reflection, 2w positions numbered 0 to
    // 2w − 1; without it, over the w texels. At u = 1 the index is the last one and fx is 0, so
    // the neighbour wrapped to 0 has no weight.
    const int W = mirror ? 2 * w - 1 : w - 1;
    const int H = mirror ? 2 * h - 1 : h - 1;
    const double xs = double(W) * u, ys = double(H) * v;
    int x[2], y[2];
    x[0] = Wrap(long(xs), W + 1);
    x[1] = Wrap(x[0] + 1, W + 1);
    y[0] = Wrap(long(ys), H + 1);
    y[1] = Wrap(y[0] + 1, H + 1);
    const float fx = float(xs - std::floor(xs)), fy = float(ys - std::floor(ys));
    if (mirror)
        for (int i = 0; i < 2; ++i)
        {
            // Folds the second half back: for w = 4, W is 7, so index 4 reads column 3 and index 7
            // reads column 0.
            if (x[i] >= w)
                x[i] = W - x[i];
            // Rows fold the other way round: for h = 4, indices 0 to 3 read rows 3 to 0, and 4 to
            // 7 read rows 0 to 3. The upright copy is thus the second half, which get_data_from
            // allows for when it sets the offset.
            y[i] = y[i] < h ? h - 1 - y[i] : y[i] - h;
        }
    auto tap = [&](int cx, int cy)
    { return m_median ? get_filtered_color(m, cx, cy) : GFColor(m->get_pixel(cx, cy)); };
    const GFColor c00 = tap(x[0], y[0]), c10 = tap(x[1], y[0]);
    const GFColor c01 = tap(x[0], y[1]), c11 = tap(x[1], y[1]);
    const float w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
    return GFColor(w00 * c00.red + w10 * c10.red + w01 * c01.red + w11 * c11.red,
                   w00 * c00.green + w10 * c10.green + w01 * c01.green + w11 * c11.green,
                   w00 * c00.blue + w10 * c10.blue + w01 * c01.blue + w11 * c11.blue);
}

// Median of the 3 × 3 neighbourhood. Whole colours are ordered by color_to_value and the middle
// one is returned, so the result is a colour present in the picture and a lone bright or dark
// texel drops out.
GFColor Simple3DSMap::get_filtered_color(const PixelMap* m, int x, int y) const
{
    if (!m)
        m = m_current;
    if (!m || m->get_width() <= 0 || m->get_height() <= 0)
        return GFColor();
    const int w = m->get_width(), h = m->get_height();
    const bool mirror = tiling(Mirror);
    auto place = [mirror](long n, int size)
    {
        if (!mirror)
            return Wrap(n, size);
        if (n < 0)
            n = -n;
        // Reflects past the far edge: for size 4, index 4 reads texel 3. A lone texel also ends at
        // 0, since index 1 gives 2 − 1 − 1.
        if (n >= size)
            n = 2L * size - 1 - n;
        // Pictures narrower than the neighbourhood stay inside.
        return Clamp(n, size);
    };
    GFColor colors[9];
    float values[9];
    int count = 0;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i)
        {
            const GFColor c(m->get_pixel(place(long(x) + i, w), place(long(y) + j, h)));
            const float value = color_to_value(c);
            // Insertion sort: the first place whose value is not smaller is found, and the later
            // entries move up one, values and colours together so that they stay paired.
            int at = 0;
            while (at < count && values[at] < value)
                ++at;
            for (int k = count; k > at; --k)
            {
                values[k] = values[k - 1];
                colors[k] = colors[k - 1];
            }
            values[at] = value;
            colors[at] = c;
            ++count;
        }
    // Nine entries are sorted by now, so index 4 has four on either side.
    return colors[4];
}

// Slope of the grey value, as the difference between the interpolated value one texel before the
// point and the value at it, for u and then for v. Where the picture brightens with u, the x
// component is therefore negative.
Vector2D Simple3DSMap::get_gradient(const PixelMap* m, float u, float v) const
{
    if (!m)
        m = m_current;
    if (!m || m->get_width() <= 0 || m->get_height() <= 0 || !Readable(u, v))
        return Vector2D(0, 0);
    const int w = m->get_width(), h = m->get_height();
    const int W = w - 1, H = h - 1;
    const double xs = double(W) * u, ys = double(H) * v;
    const long x = long(xs), y = long(ys);
    const double fx = xs - double(x), fy = ys - double(y);
    // The texel after the last wraps to the first, the one before the first
    // to the one but last; every index stays inside the picture.
    auto next = [](long i, int last) { return i + 1 > last ? 0L : i + 1; };
    // The clamp matters for a picture one texel wide: W is 0, the texel before the first comes out
    // as −1, and it is brought back to 0.
    auto V = [&](long a, long b)
    { return double(color_to_value(GFColor(m->get_pixel(Clamp(a, w), Clamp(b, h))))); };
    const double w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
    auto I = [&](long a, long b)
    {
        const long a1 = next(a, W), b1 = next(b, H);
        return w00 * V(a, b) + w10 * V(a1, b) + w01 * V(a, b1) + w11 * V(a1, b1);
    };
    const long xp = x - 1 < 0 ? W - 1 : x - 1, yp = y - 1 < 0 ? H - 1 : y - 1;
    const double here = I(x, y);
    return Vector2D(I(xp, y) - here, I(x, yp) - here);
}

float Simple3DSMap::color_to_value(const GFColor& c) const
{
    const float a = (std::fabs(c.red) + std::fabs(c.green) + std::fabs(c.blue)) / 3.0f;
    return a * a * (3.0f - 2.0f * a);
}

// Does nothing for a plain map; MAT_MASK and MAT_MAP give their own versions.
void Simple3DSMap::modify_color(GFColor&) const {}

void Simple3DSMap::modify_coords(float&, float&, bool) const {}

// Returns false and leaves out as it was when the strength is 0, there is no current picture, or
// the mapped point falls outside the picture. The caller must then treat the map as absent.
bool Simple3DSMap::get_surface_color(SurfaceLocalParameters& s, GRenderer& r, GFColor& out) const
{
    if (m_strength == 0 || !m_current)
        return false;
    SavedCoordinates saved(s);
    // Written into the sample itself, so that get_mip_maps below is handed the mapped coordinates;
    // SavedCoordinates undoes this on return.
    modify_coords(s.u, s.v, true);
    if (!InUnitSquare(s.u, s.v))
        return false;
    const float u = s.u, v = s.v;
    // A pyramid with fewer than two levels has nothing to blend, so the picture is then read
    // directly.
    if (m_pyramidal_scale > 0 && m_pyramid && m_pyramid->get_levels_count() >= 2)
    {
        const PixelMap *A = nullptr, *B = nullptr;
        float t = 0;
        if (m_pyramid->get_mip_maps(s, r, A, B, t))
        {
            const GFColor a = A ? get_color(A, u, v) : GFColor();
            // A missing second level is replaced by the picture's average colour, the value
            // towards which ever coarser levels tend.
            const GFColor b = B ? get_color(B, u, v) : m_pyramid->get_averaged_color();
            out = m_pyramid->mix(a, b, t);
        }
        else
            out = m_pyramid->get_averaged_color();
    }
    else
        out = get_color(nullptr, u, v);
    // Comes after the blend, so negation and tints act once on the final colour.
    modify_color(out);
    return true;
}

bool Simple3DSMap::get_surface_value(SurfaceLocalParameters& s, GRenderer& r, float& out) const
{
    // Goes through get_surface_color, so the value is taken after modify_color: a negated mask
    // gives the value of the negated colour.
    GFColor c;
    if (!get_surface_color(s, r, c))
        return false;
    out = color_to_value(c);
    return true;
}

// Gradient for bumps, under the same conditions as get_surface_color. On false, g, tu and tv are
// not written; on true, tu and tv are the sample's tangents.
bool Simple3DSMap::get_surface_gradient(SurfaceLocalParameters& s, GRenderer& r, Vector2D& g,
                                        Vector3D& tu, Vector3D& tv) const
{
    if (m_strength == 0 || !m_current)
        return false;
    SavedCoordinates saved(s);
    modify_coords(s.u, s.v, true);
    if (!InUnitSquare(s.u, s.v))
        return false;
    tu = s.dPdu;
    tv = s.dPdv;
    const float u = s.u, v = s.v;
    if (m_pyramidal_scale > 0 && m_pyramid && m_pyramid->get_levels_count() >= 2)
    {
        const PixelMap *A = nullptr, *B = nullptr;
        float t = 0;
        if (m_pyramid->get_mip_maps(s, r, A, B, t))
        {
            const double area = MapArea(m_current);
            auto weight = [area](const PixelMap* level)
            {
                if (!level)
                    return 0.0;
                // A level with half the width and height has a quarter of the area and weighs
                // 0.25^0.65, about 0.41, so relief fades as the surface recedes.
                return area > 0 ? std::pow(MapArea(level) / area, GradientAreaPower) : 1.0;
            };
            const Vector2D gA = A ? get_gradient(A, u, v) : Vector2D(0, 0);
            const Vector2D gB = B ? get_gradient(B, u, v) : Vector2D(0, 0);
            const double kA = weight(A), kB = weight(B);
            const double sm = double(t) * t * (3 - 2 * double(t));
            // The blended weight scales the blended gradient. At t = 0.5, sm is 0.5; with a
            // full-size A and a quarter-area B, k is (1 + 0.41) / 2, about 0.70.
            const double k = (1 - sm) * kA + sm * kB;
            g = Vector2D(k * ((1 - sm) * gA.x + sm * gB.x), k * ((1 - sm) * gA.y + sm * gB.y));
        }
        else
            g = Vector2D(0, 0);
    }
    else
        g = get_gradient(nullptr, u, v);
    return true;
}

PyramidalFilter* Simple3DSMap::new_pyramid() const
{
    return new PyramidalFilter(false);
}

// Brings m_current and the pyramid into line with the picture, the filter type and the scale. A
// missing picture or a non-zero filter type drops the pyramid, and the queries then read the
// picture itself.
void Simple3DSMap::update_filter()
{
    // Only what changed is written: another view port's drawing may be
    // reading the map meanwhile.
    const PixelMap* picture = m_map_location.get_map();
    if (m_current != picture)
        m_current = picture;
    if (!m_current || m_filter_type != 0)
    {
        delete m_pyramid;
        m_pyramid = nullptr;
        return;
    }
    bool rebuild = false;
    if (!m_pyramid)
    {
        m_pyramid = new_pyramid();
        rebuild = true;
    }
    if (m_pyramid->get_map() != m_current)
    {
        m_pyramid->set_map(m_current);
        m_pyramid->set_levels(m_current, PyramidMinSize, PyramidMinSize);
        rebuild = true;
    }
    // A scale change alone is passed on without rebuilding the levels; a new pyramid or picture
    // gets the scale in any case, before rebuild_maps.
    if (rebuild || m_pyramid_scale != m_pyramidal_scale)
    {
        m_pyramid->set_scale(m_pyramidal_scale);
        m_pyramid_scale = m_pyramidal_scale;
    }
    if (rebuild)
        m_pyramid->rebuild_maps();
}

// The order must match the branch of read for version 3 and above, which skips the zero byte after
// the version and takes the last two fields from version 4 on.
void Simple3DSMap::write(opstream& os)
{
    os.writeByte(Version);
    os.writeByte(0);
    os.writeStreamable(&m_map_location);
    os.writeDWord(m_median ? 1 : 0);
    os << m_map_location_track;
    os.writeWord(uint16_t(m_strength));
    os << m_strength_track;
    os << m_pyramidal_scale;
    os.writeDWord(uint32_t(m_filter_type));
}

void Simple3DSMap::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    if (v > Version)
        throw OldVersionOfClass_Exception(v, "Simple3DSMap");
    if (v >= 3)
    {
        is.readByte();
        is.readStreamable(&m_map_location);
        m_median = is.readDWord() != 0;
        is >> m_map_location_track;
        m_strength = int16_t(is.readWord());
        is >> m_strength_track;
    }
    else
    {
        // Records before version 3 start with the strength and have no median flag. Version 2
        // stores a location, while 0 and 1 store a bare file name.
        m_median = false;
        m_strength = int16_t(is.readWord());
        if (v == 2)
            is.readStreamable(&m_map_location);
        else
        {
            GString name;
            is >> name;
            // The stream is checked before the name is used to search for a file.
            is.check();
            name.toLower();
            set_picture_filename(name.c_str());
        }
        if (v >= 1)
            is >> m_strength_track;
        if (v == 2)
            is >> m_map_location_track;
    }
    // Older records leave the pyramid scale and the filter type as they were in the object.
    if (v >= 4)
    {
        is >> m_pyramidal_scale;
        m_filter_type = int32_t(is.readDWord());
    }
    is.check();
}

// ---------------------------------------------------------------- MAT_MASK

#define MASK_TRACK(field)                                                                          \
    m_##field##_track(*this, "MAT_MASK_m_" #field "_track",                                        \
                      TrackAccessors<&MAT_MASK::get_##field, &MAT_MASK::set_##field>())

// The tracks write through the setters and not straight into the fields, so an animated scale or
// angle also rebuilds m_rot.
MAT_MASK::MAT_MASK()
    : MASK_TRACK(blur), MASK_TRACK(uscale), MASK_TRACK(vscale), MASK_TRACK(uoffset),
      MASK_TRACK(voffset), MASK_TRACK(rotangle)
{
}

#undef MASK_TRACK

MAT_MASK::~MAT_MASK() = default;

void MAT_MASK::set_uscale(double v)
{
    m_uscale = float(v);
    set_rot_matrix();
}

void MAT_MASK::set_vscale(double v)
{
    m_vscale = float(v);
    set_rot_matrix();
}

void MAT_MASK::set_rotangle(double v)
{
    m_rotangle = float(v);
    set_rot_matrix();
}

void MAT_MASK::set_map_params(float uscale, float vscale, float uoffset, float voffset, float angle)
{
    m_uscale = uscale;
    m_vscale = vscale;
    m_uoffset = uoffset;
    m_voffset = voffset;
    m_rotangle = angle;
    set_rot_matrix();
}

// Builds the 2 × 2 matrix, rows for u and v, from the scales and the angle in radians. The offsets
// are added at sampling and need no rebuild. A change of m_mapping_version or s_OldMapping does,
// because the sampling code picks its formula by their present values.
void MAT_MASK::set_rot_matrix()
{
    const double c = std::cos(m_rotangle), s = std::sin(m_rotangle);
    const double us = m_uscale, vs = m_vscale;
    if (m_mapping_version == mvCurrent)
    {
        m_rot[0] = float(c * us);
        m_rot[1] = float(s * us);
        m_rot[2] = float(s * vs);
        // The minus turns v upside down: with angle 0 and scales of 1 the matrix is (1, 0, 0, −1).
        m_rot[3] = float(-c * vs);
    }
    else if (!s_OldMapping)
    {
        m_rot[0] = float(c * us);
        m_rot[1] = float(-s * us);
        m_rot[2] = float(s * vs);
        m_rot[3] = float(c * vs);
    }
    else
    {
        m_rot[0] = float(c * us);
        m_rot[1] = float(-s * vs);
        m_rot[2] = float(s * us);
        m_rot[3] = float(c * vs);
    }
}

float MAT_MASK::get_unclipped_u(float u, float v) const
{
    // Rotation and scaling are about the centre 0.5. With angle 0 and scales of 1, this gives u −
    // uoffset here and 1 − v − voffset in get_unclipped_v.
    if (m_mapping_version == mvCurrent)
        return m_rot[0] * (u - m_uoffset - 0.5f) + m_rot[1] * (v + m_voffset - 0.5f) + 0.5f;
    return m_rot[0] * (u - 0.5f) + m_rot[1] * (v - 0.5f) + m_uoffset;
}

float MAT_MASK::get_unclipped_v(float u, float v) const
{
    if (m_mapping_version == mvCurrent)
        return m_rot[2] * (u - m_uoffset - 0.5f) + m_rot[3] * (v + m_voffset - 0.5f) + 0.5f;
    if (!s_OldMapping)
        return m_rot[2] * (u - 0.5f) + m_rot[3] * (v - 0.5f) + m_voffset;
    return m_rot[2] * u + m_rot[3] * v + m_voffset;
}

// Wraps x into [0, 1] and leaves both ends reachable: 2.3 gives 0.3 and −0.25 gives 0.75. Whole
// numbers outside the range have no fraction, so odd ones give 1 and even ones 0.
float MAT_MASK::clamp_to_0_1(float x)
{
    if (x >= 0.0f && x <= 1.0f)
        return x;
    const float n = std::floor(x);
    const float f = x - n;
    if (f != 0.0f)
        return f;
    return std::fmod(std::fabs(n), 2.0f) == 1.0f ? 1.0f : 0.0f;
}

void MAT_MASK::modify_coords(float& u, float& v, bool clip) const
{
    switch (m_mapping_version)
    {
    case mvTextureCoordinates:
        // Coordinates are taken as they come, without tiling, so a sample outside the unit square
        // reads nothing.
        return;
    case mvCurrent:
    {
        // The new u waits in a local because the line for v still needs the old one.
        const float nu = get_unclipped_u(u, v);
        v = get_unclipped_v(u, v);
        u = nu;
        break;
    }
    default:
        if (!s_OldMapping)
        {
            const float flipped = 1.0f - v;
            const float nu = get_unclipped_u(u, flipped) + 0.5f;
            v = get_unclipped_v(u, flipped) + 0.5f;
            u = nu;
        }
        else
        {
            const float nu = get_unclipped_u(u, v);
            v = 1.0f - get_unclipped_v(u, v);
            u = nu;
        }
        break;
    }
    // A map with NoTiling and no Mirror keeps its raw coordinates, so points beyond the picture
    // fail the unit square test and the map shows once.
    if (clip && (!tiling(NoTiling) || tiling(Mirror)))
    {
        u = clamp_to_0_1(u);
        v = clamp_to_0_1(v);
    }
}

void MAT_MASK::modify_color(GFColor& c) const
{
    if (tiling(Negative))
        c = GFColor(1 - c.red, 1 - c.green, 1 - c.blue);
}

void MAT_MASK::update_filter()
{
    // Noted before the base class runs, to tell afterwards whether the pyramid or its picture was
    // replaced; either one needs the matrix again even if m_rot is the same.
    const PyramidalFilter* before = get_pyramid();
    const PixelMap* beforePicture = get_current_map();
    Simple3DSMap::update_filter();
    auto* pyramid = const_cast<PyramidalFilter*>(get_pyramid());
    if (!pyramid)
        return;
    if (pyramid != before || get_current_map() != beforePicture ||
        !std::equal(m_rot, m_rot + 4, m_pyramid_rot))
    {
        pyramid->set_mapping_matrix(m_rot[0], m_rot[1], m_rot[2], m_rot[3]);
        // Remembers what the pyramid was given, so an unchanged matrix is not written again.
        std::copy(m_rot, m_rot + 4, m_pyramid_rot);
    }
}

// Returns a new object that the mask does not keep. The single Mirror flag sets both axes.
AdvancedMappingParameters* MAT_MASK::create_mapping() const
{
    auto* mapping = new AdvancedMappingParameters();
    mapping->set_default_mapping(true);
    mapping->set_x_shift(m_uoffset);
    mapping->set_y_shift(m_voffset);
    mapping->set_x_scale(m_uscale);
    mapping->set_y_scale(m_vscale);
    mapping->set_angle(m_rotangle);
    mapping->set_mirror_x(tiling(Mirror));
    mapping->set_mirror_y(tiling(Mirror));
    return mapping;
}

// Takes the picture and mapping of a texture shader. A null shader or one without a named file
// gives false before anything is changed; a shader without a mapping counts as unshifted,
// unrotated and at scale 1.
bool MAT_MASK::get_data_from(TextureShader* t)
{
    if (!t)
        return false;
    TGVector<GFile> files;
    t->get_map_location().collect_all_files(files);
    if (!files.count() || GString(files[0]).isEmpty())
        return false;
    set_map_location(t->get_map_location());
    const MappingParameters* mp = t->get_mapping();
    bool M = false;
    double a = 0, sx = 1, sy = 1, xshift = 0, yshift = 0;
    if (mp)
    {
        M = mp->mirror_x() || mp->mirror_y();
        const bool byDefault = mp->default_mapping_used();
        a = byDefault ? 0.0 : mp->get_angle();
        sx = mp->get_x_scale();
        sy = mp->get_y_scale();
        xshift = byDefault ? 0.0 : mp->get_x_shift();
        yshift = byDefault ? 0.0 : mp->get_y_shift();
    }
    if (M)
        m_tiling |= Mirror;
    const double c = std::cos(a), s = std::sin(a);
    const double X = M ? xshift * 0.5 - 0.5 : xshift - 0.5;
    // Mirrored coordinates span two copies, so shifts and scales are halved. The extra −0.5 for v
    // picks the upright copy: with no shift and scale 1, v maps to 0.5v − 0.5, and 0 to 1 becomes
    // −0.5 to 0, which wraps onto the second half.
    const double Y = M ? yshift * 0.5 - 1.0 : yshift - 0.5;
    // The offsets below divide by the scales, so a zero scale is replaced by 1.
    if (std::fabs(sx) < Tiny)
        sx = 1;
    if (std::fabs(sy) < Tiny)
        sy = 1;
    const double half = M ? 0.5 : 1.0;
    double theta, Su, Sv, up, vp;
    if (std::fabs(sx - sy) < Tiny)
    {
        // With equal scales the order of scaling and rotation does not matter, so any angle
        // carries over exactly.
        theta = a;
        Su = Sv = sx * half;
        up = s * (Y / Su) + c * (X / Su) + 0.5;
        vp = 0.5 - s * (X / Su) + c * (Y / Su);
    }
    else if (std::fabs(s) >= Tiny && std::fabs(s) >= std::fabs(c))
    {
        // Unequal scales cannot be combined with a free angle in this matrix, so the angle snaps
        // to the nearest quarter turn. At ±90° the axes change places, and so do the scales.
        const double sign = s > 0 ? 1.0 : -1.0;
        theta = sign * std::numbers::pi / 2;
        Su = sy * half;
        Sv = sx * half;
        up = sign * Y / Sv + 0.5;
        vp = 0.5 - sign * X / Su;
    }
    else
    {
        // Nearer to 0 or 180°: the scales stay with their axes, and a half turn reverses the sign
        // of the shifts.
        const double sign = c > 0 ? 1.0 : -1.0;
        theta = c > 0 ? 0.0 : std::numbers::pi;
        Su = sx * half;
        Sv = sy * half;
        up = sign * X / Su + 0.5;
        vp = sign * Y / Sv + 0.5;
    }
    // Brings the angle into 0 to 2π before it is stored negated: −π/2 becomes 3π/2 and is kept as
    // −3π/2.
    if (theta < 0)
        theta = TwoPi - std::fmod(-theta, TwoPi);
    m_rotangle = float(-std::fmod(theta, TwoPi));
    m_mapping_version = mvCurrent;
    m_uscale = float(Su);
    // The minus cancels the flip in set_rot_matrix. A mapping with no shift, angle 0 and scale 1
    // gives offsets of 0 and a matrix of (1, 0, 0, 1), so u and v come through unchanged.
    m_vscale = float(-Sv);
    m_uoffset = float(-up);
    m_voffset = float(vp);
    // Must follow the version, scales and angle set above, as the matrix is built from them.
    set_rot_matrix();
    return true;
}

void MAT_MASK::write(opstream& os)
{
    os.writeByte(Version);
    Simple3DSMap::write(os);
    os.writeWord(m_tiling);
    os << m_blur << m_uscale << m_vscale << m_uoffset << m_voffset << m_rotangle;
    os << m_blur_track << m_uscale_track << m_vscale_track << m_uoffset_track << m_voffset_track
       << m_rotangle_track;
    os.writeWord(uint16_t(int16_t(m_mapping_version)));
}

void MAT_MASK::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    if (v > Version)
        throw OldVersionOfClass_Exception(v, "MAT_MASK");
    Simple3DSMap::read(is);
    m_tiling = is.readWord();
    is >> m_blur >> m_uscale >> m_vscale >> m_uoffset >> m_voffset >> m_rotangle;
    // Versions 0 and 1 store the angle in degrees: 90 becomes 1.5708.
    if (v < 2)
        m_rotangle = float(m_rotangle * std::numbers::pi / 180.0);
    if (v >= 1)
        is >> m_blur_track >> m_uscale_track >> m_vscale_track >> m_uoffset_track >>
            m_voffset_track >> m_rotangle_track;
    if (v >= 3)
    {
        const int16_t mapping = int16_t(is.readWord());
        // The number is checked before it is cast, so an unknown mapping is refused instead of
        // falling into the default case of modify_coords.
        if (mapping < mvOld || mapping > mvTextureCoordinates)
            throw InvalidPStream_Exception(
                mrv::FieldError("MAT_MASK", "mapping", mapping, "is unknown"));
        m_mapping_version = MapVersion(mapping);
    }
    else
        m_mapping_version = mvOld;
    // Waits until the mapping version is known, since it decides the layout of the matrix.
    set_rot_matrix();
    // Version 4 alone keeps the negative flag in a word of its own after the mapping.
    if (v == 4 && is.readDWord() != 0)
        m_tiling |= Negative;
    is.check();
}

// ---------------------------------------------------------------- MAT_MAP

#define MAP_TRACK(field)                                                                           \
    m_##field##_track(*this, "MAT_MAP_m_" #field "_track",                                         \
                      TrackAccessors<&MAT_MAP::m_##field, &MAT_MAP::m_##field>())

// These tracks write the colours directly, as nothing is derived from them.
MAT_MAP::MAT_MAP()
    : MAP_TRACK(mix_c1), MAP_TRACK(mix_c2), MAP_TRACK(tint_r), MAP_TRACK(tint_g), MAP_TRACK(tint_b)
{
}

#undef MAP_TRACK

MAT_MAP::~MAT_MAP() = default;

// The steps run in a fixed order, each on the result of the one before: negation, the two-colour
// tint, then the channel tint.
void MAT_MAP::modify_color(GFColor& c) const
{
    if (tiling(Negative))
        c = GFColor(1 - c.red, 1 - c.green, 1 - c.blue);
    if (tiling(Tint))
    {
        // The grey value picks a point between the two colours: a grey of 0.5 gives half of each,
        // and one of 0.25 has value 0.156 and gives 0.844 of the first and 0.156 of the second.
        const float a = color_to_value(c);
        if (a < TintEdge)
            c = m_mix_c1;
        else if (a > 1.0f - TintEdge)
            c = m_mix_c2;
        else
            c = Sum(Scaled(m_mix_c1, 1 - a), Scaled(m_mix_c2, a));
    }
    // The tints act as the columns of a colour matrix: pure red, green and blue leave the colour
    // alone, while a green m_tint_r turns the red channel into green.
    if (tiling(RGBTint))
        c = Sum(Sum(Scaled(m_tint_r, c.red), Scaled(m_tint_g, c.green)), Scaled(m_tint_b, c.blue));
}

void MAT_MAP::write(opstream& os)
{
    os.writeByte(Version);
    MAT_MASK::write(os);
    os << m_mix_c1 << m_mix_c2 << m_tint_r << m_tint_g << m_tint_b;
    os << m_mix_c1_track << m_mix_c2_track << m_tint_r_track << m_tint_g_track << m_tint_b_track;
}

void MAT_MAP::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    if (v > Version)
        throw OldVersionOfClass_Exception(v, "MAT_MAP");
    MAT_MASK::read(is);
    GFColor* colors[] = {&m_mix_c1, &m_mix_c2, &m_tint_r, &m_tint_g, &m_tint_b};
    // Version 0 stores a colour as three bytes, blue first, and ends after the fifth, without
    // flags or tracks.
    if (v == 0)
    {
        for (GFColor* c : colors)
        {
            uint8_t bgr[3];
            is.readBytes(bgr, 3);
            *c = GFColor(RGB_Color(bgr[2], bgr[1], bgr[0]));
        }
        is.check();
        return;
    }
    for (GFColor* c : colors)
        is >> *c;
    // Version 1 keeps the two tint switches as separate words between the colours and the tracks;
    // they are folded into m_tiling.
    if (v == 1)
    {
        if (is.readDWord() != 0)
            m_tiling |= Tint;
        if (is.readDWord() != 0)
            m_tiling |= RGBTint;
    }
    is >> m_mix_c1_track >> m_mix_c2_track >> m_tint_r_track >> m_tint_g_track >> m_tint_b_track;
    is.check();
}
