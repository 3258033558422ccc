/*
 * Darkens a surface and bends its normal along a set of random planes, so that cracks appear where
 * the planes cut it. For each sample the texture displaces the position with fractal noise,
 * fetches the renderer's plane set, and evaluates the set twice at the displaced point, once for
 * the colour and once for the normal. The set is rebuilt only when a parameter that shapes the
 * planes has changed. Its results rest on the random sequence started from the seed, so the number
 * and order of the draws are part of the pattern.
 */
#include "plugins/Patterna/PlanarCracks.h"

#include "base/pstream.h"
#include "math/Math.h"
#include "math/Vector2D.h"
#include "render/SurfaceParameters.h"
#include "scene3d/shaders/NoisyEffects.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- fractalizer

#define FRACTALIZER_TRACK(field)                                                                   \
    m_##field##_track(*this, "Fractalizer3D_m_" #field "_track",                                   \
                      TrackAccessors<&Fractalizer3D::m_##field, &Fractalizer3D::m_##field>())

Fractalizer3D::Fractalizer3D() : FRACTALIZER_TRACK(scale), FRACTALIZER_TRACK(amplitude) {}

Fractalizer3D::~Fractalizer3D() = default;

// Each coordinate is shifted by noise taken over the other two, which makes straight planes look
// ragged. The scale affects only the noise lookup, not the point itself. The level count is
// clamped before the cast because a negative value would turn into a huge unsigned one.
Vector3D Fractalizer3D::displace(const Vector3D& p) const
{
    // Class constants pass by value: a reference to one would make it a
    // unique symbol, which keeps the module from unloading.
    const unsigned k = unsigned(std::clamp<int32_t>(m_details, 0, int32_t{MaxDetails}));
    const double s = m_scale;
    const Vector3D d(NoisyEffects::fractal(Vector2D(s * p.y, s * p.z), k),
                     NoisyEffects::fractal(Vector2D(s * p.z, s * p.x), k),
                     NoisyEffects::fractal(Vector2D(s * p.x, s * p.y), k));
    return p + d * m_amplitude;
}

void Fractalizer3D::write(opstream& os)
{
    os.writeByte(0);
    os << m_scale << m_amplitude << m_details;
    os << m_scale_track << m_amplitude_track;
}

void Fractalizer3D::read(ipstream& is)
{
    is.readByte();
    is >> m_scale >> m_amplitude >> m_details;
    is >> m_scale_track >> m_amplitude_track;
    is.check();
}

// ---------------------------------------------------------------- plane set

const ::type_info CrackPlaneSet::gTypeInfo_("CrackPlaneSet");

const ::type_info& CrackPlaneSet::getTypeInfo_() const
{
    return gTypeInfo_;
}

void* CrackPlaneSet::cast_to_(const ::type_info& type) const
{
    if (type == gTypeInfo_)
        return const_cast<CrackPlaneSet*>(this);
    return GRendererLocalStorageItem::cast_to_(type);
}

void CrackPlaneSet::generate(long count, long seed, double size, double width,
                             const Vector3D& origin)
{
    // The arguments are kept as given, before any clamping. If the clamped count were stored, a
    // request above MaxPlanes would never match in made_from, and the set would be rebuilt for
    // every sample.
    m_count = count;
    m_seed = seed;
    m_size = size;
    m_width = width;
    m_origin = origin;
    m_planes.clear();
    const long n = std::clamp(count, 0L, long{MaxPlanes});
    m_planes.reserve(size_t(n));
    // The lower limit keeps the division below finite for a zero or negative width.
    const double w = width > MinWidth ? width : MinWidth;
    const double k = 4.0 / w;
    Math::SetRand(seed);
    for (long i = 0; i < n; ++i)
    {
        // Seven draws are made per plane, each in its own statement so that their order is fixed.
        // Adding, removing or swapping one changes the cracks that a given seed produces.
        const double r1 = 2.0 * Math::Rand() - 1.0;
        const double r2 = 2.0 * Math::Rand() - 1.0;
        const double r3 = 2.0 * Math::Rand() - 1.0;
        const Vector3D normal = Vector3D(r2, r1, r3).normalized();
        CrackPlane p;
        p.nx = normal.x;
        p.ny = normal.y;
        p.nz = normal.z;
        // Places the plane within size of the origin, measured along its normal. With size 10 and
        // a draw of 0.75 the offset is -10 + 15 = 5.
        p.d = -size + Math::Rand() * 2.0 * size + (normal & origin);
        p.b = Math::Rand() * 0.5;
        p.a = Math::Rand() * w * 0.7;
        p.s = (Math::Rand() * 1.5 + 0.5) * k;
        m_planes.push_back(p);
    }
}

bool CrackPlaneSet::made_from(long count, long seed, double size, double width,
                              const Vector3D& origin) const
{
    return count == m_count && seed == m_seed && size == m_size && width == m_width &&
           origin.x == m_origin.x && origin.y == m_origin.y && origin.z == m_origin.z;
}

// Each plane multiplies in x / (x + a), where x is the distance to it plus b. With a = 0.3 and b =
// 0.1 the factor is 0.25 on the plane and about 0.77 at distance 0.9. Crossing cracks darken each
// other, and an empty set gives 1.
double CrackPlaneSet::value(const Vector3D& p) const
{
    double f = 1.0;
    for (const CrackPlane& c : m_planes)
    {
        const double x = std::fabs(c.nx * p.x + c.ny * p.y + c.nz * p.z - c.d) + c.b;
        f *= x / (x + c.a);
    }
    return f;
}

Vector3D CrackPlaneSet::gradient(const Vector3D& p) const
{
    if (m_planes.empty())
        return Vector3D();
    // Restarting from the seed gives each plane the same strength at every sample; without it the
    // bump would change from one sample to the next.
    Math::SetRand(m_seed);
    double gx = 0.0, gy = 0.0, gz = 0.0;
    for (const CrackPlane& c : m_planes)
    {
        const double delta = c.nx * p.x + c.ny * p.y + c.nz * p.z - c.d;
        const double r = Math::Rand();
        // The sign makes the term point towards the plane from either side. The 0.1 bounds it on
        // the plane itself: r = 0.5 gives 5 at delta 0, and with s = 4 about 0.45 at delta -0.5.
        const double g = (delta > 0.0 ? -r : r) / (c.s * delta * delta + 0.1);
        gx += g * c.nx;
        gy += g * c.ny;
        gz += g * c.nz;
    }
    return Vector3D(gx, gy, gz);
}

// ---------------------------------------------------------------- texture

#define CRACKS_TRACK(field)                                                                        \
    m_##field##_track(                                                                             \
        *this, "PlanarCracksTexture_m_" #field "_track",                                           \
        TrackAccessors<&PlanarCracksTexture::m_##field, &PlanarCracksTexture::m_##field>())

PlanarCracksTexture::PlanarCracksTexture()
    : Shader(BumpingShader + DefaultShaderType, "PlanarCracks"), CRACKS_TRACK(amplitude),
      CRACKS_TRACK(fading), CRACKS_TRACK(crack_width)
{
}

PlanarCracksTexture::~PlanarCracksTexture() = default;

const CrackPlaneSet& PlanarCracksTexture::planes_for(GRenderer& renderer) const
{
    auto* set = static_cast<CrackPlaneSet*>(m_slot.get(renderer));
    // Amplitude, fading and the fractalizer are not compared, because they act outside the set;
    // animating them costs no rebuild, while animating the crack width does.
    if (!set || !set->made_from(m_count, m_seed, m_size, m_crack_width, m_origin))
    {
        set = new CrackPlaneSet;
        set->generate(m_count, m_seed, m_size, m_crack_width, m_origin);
        m_slot.set(renderer, set);
    }
    return *set;
}

bool PlanarCracksTexture::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    const Vector3D p = m_fractalizer.displace(s.position);
    const CrackPlaneSet& set = planes_for(renderer);
    // Fading blends from no darkening at 0 to the full value at 1: a value of 0.25 with fading 0.5
    // gives 0.625. Colour and normal use the same displaced point, so the dark lines and the bumps
    // coincide.
    const double f = 1.0 + (set.value(p) - 1.0) * m_fading;
    s.output.color *= float(f);
    s.normal = (s.normal - set.gradient(p) * m_amplitude).normalized();
    return true;
}

void PlanarCracksTexture::write(opstream& os)
{
    os.writeByte(3);
    Shader::write(os);
    os << m_amplitude << m_fading << m_shader_type << m_seed << m_count << m_size << m_origin
       << m_crack_width;
    os << m_amplitude_track << m_fading_track << m_crack_width_track;
    m_fractalizer.write(os);
}

void PlanarCracksTexture::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    Shader::read(is);
    is >> m_amplitude >> m_fading >> m_shader_type >> m_seed >> m_count >> m_size >> m_origin;
    // The type is put together from the stored part as in the constructor, after the base class
    // has been read, so this value is the one that stays.
    setType(static_cast<unsigned short>(BumpingShader + m_shader_type));
    // Each version appended fields at the end, so older data simply stops earlier and the
    // remaining members keep their present values. The fractalizer reads a version byte of its
    // own.
    if (version >= 1)
        is >> m_crack_width;
    if (version >= 2)
        is >> m_amplitude_track >> m_fading_track >> m_crack_width_track;
    if (version >= 3)
        m_fractalizer.read(is);
    is.check();
}
