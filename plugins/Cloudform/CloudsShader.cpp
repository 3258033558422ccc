/*
 * Colours the samples of a surface with a sine texture taken at world points, lights it, and fades
 * it into the raster where the surface is a cloud puff. The attach call decides whether there is a
 * puff: its pointer switches on the coverage test, the soft edge and the depth handling in the
 * shading. Shading runs in a fixed order: coverage, texture, lights, post-processing, blend, then
 * marking the pixel covered. The texture is divided by a norm built from the same terms, so the
 * two loops must change together. Reading fills locals first and sets the fields once all checks
 * have passed.
 */
#include "plugins/Cloudform/CloudsShader.h"

#include "plugins/Cloudform/CloudEllipsoid.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "render/GRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"
#include "scene3d/shaders/ShadingLight.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
/// The amplitude of each term against the one before.
constexpr double kCloudTermFalloff = std::numbers::sqrt2 * 0.5;
/// The border blur of puffs of levels 2 and 1 against the roots'.
constexpr double kCloudBlurOfPass2 = 0.5;
constexpr double kCloudBlurOfPass1 = 0.75;
/// The colour of a light that gives none, against the cloud's.
constexpr float kCloudUnlitLight = 0.5f;
} // namespace

CloudsShader::CloudsShader() = default;
CloudsShader::~CloudsShader() = default;

double CloudsShader::texture_value(double x, double y, double z) const
{
    const int32_t terms = std::min(m_terms, kMostTerms);
    // A count of 0 or below gives no texture; reading tests only the upper bound, so a negative
    // count can arrive here.
    if (terms < 1)
        return 0.0;
    constexpr double pi = std::numbers::pi;
    double a = m_amplitude, fx = m_frequency_x, fy = m_frequency_y;
    double sx = 0, sy = 0;
    for (int32_t i = 0; i < terms; ++i)
    {
        // Both phases take their z term at the x frequency.
        const double pz = pi * std::sin(fx * z / 2);
        const double px = pi / 2 * std::sin(fy * y / 2) + pz;
        const double py = pi / 2 * std::sin(fx * x / 2) + pz;
        // The contrast is added once per term, not once per sum, and squared_norm counts it the
        // same way.
        sx += a * std::sin(fx * x + px) + m_contrast;
        sy += a * std::sin(fy * y + py) + m_contrast;
        fx *= 2;
        fy *= 2;
        a *= kCloudTermFalloff;
    }
    return sx * sy;
}

double CloudsShader::squared_norm() const
{
    double norm = 0, a = m_amplitude;
    for (int32_t i = 0; i < std::min(m_terms, kMostTerms); ++i)
    {
        // This is the largest value a term can reach, as a sine is at most 1. With the defaults
        // the sum is 0.6 + 0.424 + 0.3 = 1.324 and the norm about 1.754. For amplitude and
        // contrast of 0 or more, the texture divided by the norm stays within -1 to 1.
        norm += a + m_contrast;
        a *= kCloudTermFalloff;
    }
    return norm * norm;
}

void CloudsShader::attaching_to_object(G3D_Object* object, bool attach)
{
    Shader::attaching_to_object(object, attach);
    // Detaching, or attaching to an object of another type, clears the pointer, so later samples
    // are shaded as a plain surface.
    m_ellipsoid = attach && object
                      ? static_cast<CloudEllipsoid*>(object->cast_to_(CloudEllipsoid::gTypeInfo_))
                      : nullptr;
}

double CloudsShader::soft_edge_factor(const SurfaceLocalParameters& p, GRenderer& r) const
{
    if (!m_ellipsoid)
        return 1.0;
    const CloudEdgeView view = m_ellipsoid->edge_view(r);
    const Vector3D& eye = view.eye;
    const Vector3D& c = view.centre;
    const double R = view.radius;
    // As the renderer's direction from a local point to the eye.
    const Vector3D u = view.perspective ? (eye - p.position).normalized() : view.parallel;
    const double alpha = u ^ view.centre_to_eye;
    const double dist = view.distance;
    const double proj = dist * std::cos(alpha);
    // The distance of the centre from the sample's line of sight.
    const double h = std::sqrt(std::max(dist * dist - proj * proj, 0.0));
    const Vector3D w = (eye + u * proj - c).normalized();
    const GTransformation& toWorld = r.fromLocalToWorld();
    // The gap between the sight line and the rim is measured between two transformed points,
    // because the blur is in scene units while h and R are local and the puff may be stretched.
    const double delta =
        (toWorld.pointToTransformedCS(c + w * h) - toWorld.pointToTransformedCS(c + w * R))
            .length();
    // Deeper puffs get a narrower edge: a blur of 120 becomes 90 on pass 1 and 60 on pass 2. A gap
    // of 30 on pass 2 then gives a weight of 1 - (60 - 30) / 60 = 0.5.
    double f = m_border_blur;
    if (m_ellipsoid->m_pass == 2)
        f *= kCloudBlurOfPass2;
    else if (m_ellipsoid->m_pass == 1)
        f *= kCloudBlurOfPass1;
    // Written as a negation so that a NaN blur also ends here; a blur of 0 must not reach the
    // division below.
    if (!(f > 0) || delta > f)
        return 1.0;
    return 1.0 - (f - delta) / f;
}

bool CloudsShader::doit(SurfaceLocalParameters& p, GRenderer& r)
{
    SurfaceOutputParameters& out = p.output;
    GRendererInputOutput* io = r.getIO();
    if (m_ellipsoid)
    {
        m_width = r.raster_width();
        m_height = r.raster_height();
        // The coverage test applies only without an A-buffer; with one, each sample goes on to be
        // shaded.
        if (io && !io->HasABuffer() && m_ellipsoid->covered(out.x, out.y))
        {
            // Nothing of the sample reaches the picture, its depth neither.
            out.opacity = 0;
            out.depth = r.getOldDepth(out.x, out.y);
            return true;
        }
    }
    const double norm2 = squared_norm();
    const GTransformation& toWorld = r.fromLocalToWorld();
    // Sampling at the world point lets overlapping puffs share one continuous pattern, whatever
    // their own position and stretch.
    const Vector3D w = toWorld.pointToTransformedCS(p.position);
    // A norm of 0 would divide by zero, and extreme parameters can overflow; both cases give a
    // texture of 0, so no NaN enters the raster.
    const double t = norm2 > 0 ? texture_value(w.x, w.y, w.z) / norm2 : 0.0;
    const GFColor tex = m_color * float(std::isfinite(t) ? t : 0.0);
    // The colour already in the raster, needed for the final blend; black stands in when there is
    // no input and output object.
    const GFColor bg = io ? GFColor(r.getOldColor(out.x, out.y)) : GFColor(0, 0, 0);
    const double beta = soft_edge_factor(p, r);
    const Vector3D N = toWorld.normalToTransformedCS(p.normal).normalized();
    const Vector3D V = toWorld.dirToTransformedCS(p.eye_direction).normalized();
    const double NV2 = 2 * (N & V);
    const GFColor amb = ShadingLight::Ambient() * float(m_ambient);
    GFColor D(0, 0, 0), S(0, 0, 0);
    for (Illuminance light(p, r, nullptr); light; ++light)
    {
        const Vector3D& L = light.direction;
        const double LL = L & L, LN = L & N;
        // Skips a light without a direction, which would divide by zero below, and one behind the
        // surface.
        if (LL == 0 || LN <= 0)
            continue;
        const double length = std::sqrt(LL);
        const double dif = LN * m_diffuse / length;
        // L against the mirror direction of V.
        const double q = LN * NV2 - (L & V);
        const double spec = q > 0 ? q / length * m_specular : 0.0;
        GFColor c = light.color;
        // Only an exactly black light is replaced, by half the cloud's colour; one non-zero
        // channel is enough to keep the light's own.
        if (c.red == 0 && c.green == 0 && c.blue == 0)
            c = m_color * kCloudUnlitLight;
        S += c * float(spec);
        D += c * float(dif);
    }
    const GFColor lit = S * float(m_specular) + D * float(1 - m_specular);
    // Puffs of pass 2 show the bare texture, so the lights do not change them. The others mix by
    // m_texture: at 0.9, nine tenths texture and one tenth light.
    const GFColor res = m_ellipsoid && m_ellipsoid->m_pass == 2
                            ? tex
                            : tex * float(m_texture) + lit * float(1 - m_texture);
    out.color = res * float(1 - m_ambient) + amb;
    // Post-processing comes before the blend, so it works on the puff's colour and not on the
    // raster's colour mixed in below.
    if (Shader* post = Shader::GetPostprocessShaders())
        post->apply(p, r, false);
    out.color = out.color * float(beta) + bg * float(1 - beta);
    if (m_ellipsoid)
    {
        // The old depth is put back so that a puff does not hide what is drawn after it; cover
        // takes this value, so it must be set first.
        out.depth = r.getOldDepth(out.x, out.y);
        m_ellipsoid->cover(out.x, out.y, out.depth);
    }
    return true;
}

void CloudsShader::write(opstream& os)
{
    // The version byte goes ahead of the base record because read needs it to tell which fields
    // follow. The order of the fields here is the file format and must match read.
    os.writeByte(kRecordVersion);
    Shader::write(os);
    os.writeDWord(uint32_t(m_terms));
    os << m_amplitude << m_contrast << m_frequency_x;
    os.writeDWord(uint32_t(m_reserved));
    os << m_border_blur;
    os << m_ambient << m_texture << m_specular << m_diffuse;
    os << m_color;
}

void CloudsShader::read(ipstream& is)
{
    const int version = is.readByte();
    if (version > kRecordVersion)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    Shader::read(is);
    const int32_t terms = int32_t(is.readDWord());
    double amplitude = 0, contrast = 0, frequency = 0;
    is >> amplitude >> contrast >> frequency;
    const int32_t reserved = int32_t(is.readDWord());
    // A record of version 0 has no blur, so the current value is kept; the same holds below for
    // the lighting and colour before version 2.
    double blur = m_border_blur;
    if (version >= 1)
        is >> blur;
    double ambient = m_ambient, texture = m_texture, specular = m_specular, diffuse = m_diffuse;
    GFColor color = m_color;
    if (version >= 2)
    {
        is >> ambient >> texture >> specular >> diffuse;
        is >> color;
    }
    // Tested before the term count, so that a truncated record reports truncation and not an
    // invalid value.
    if (is.fail())
        throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
    if (terms > kMostTerms)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    // Nothing of this class has changed up to here, so a refused record leaves these fields as
    // they were; the base part has already been read.
    m_terms = terms;
    m_amplitude = amplitude;
    m_contrast = contrast;
    m_frequency_x = m_frequency_y = frequency;
    m_reserved = reserved;
    m_border_blur = blur;
    m_ambient = ambient;
    m_texture = texture;
    m_specular = specular;
    m_diffuse = diffuse;
    m_color = color;
}
