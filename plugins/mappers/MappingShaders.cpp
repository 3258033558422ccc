/*
 * Computes texture coordinates and tangents while a surface is drawn. prepare_to_draw builds the
 * frame matrix and the object's box in that frame and files them under the renderer; doit fetches
 * them for a surface point and passes them to the subclass's apply_projection; relax_after_draw
 * drops them. Outside that pair of calls doit finds no frame, returns false and leaves the surface
 * parameters alone.
 */
#include "plugins/mappers/MappingShaders.h"

#include "plugins/mappers/MappingFrame.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "math/Math.h"
#include "render/SurfaceParameters.h"
#include "scene3d/G3D_Object.h"

#include <algorithm>
#include <cmath>

using mappers::Pi;
using mappers::Tiny;
using mappers::TwoPi;

namespace
{
/// How far the square of a stored direction's length may be from 1 for it
/// to count as unit.
constexpr double kUnitTolerance = 1e-12;

/// The object a renderer draws through a mapping shader and its frame.
class MappingShaderFrame : public GRendererLocalStorageItem
{
public:
    MappingShaderFrame(G3D_Object* o, const Matrix3D& m, const GBasicBox& b)
        : object(o), matrix(m), bounds(b)
    {
    }
    G3D_Object* object;
    Matrix3D matrix;
    GBasicBox bounds;
};

double MappingFrac(double x)
{
    // floor, unlike truncation, keeps negative input in range: -0.25 gives 0.75.
    return x - std::floor(x);
}

/// The azimuth round the frame's z axis in [0, 2π); 0 on the axis.
double MappingAzimuth(const Vector3D& p)
{
    const double r = std::sqrt(p.x * p.x + p.y * p.y);
    if (r <= Tiny)
        return 0.0;
    // acos covers just the half turn [0, π], so points with negative y are mirrored: (0, -1) gives
    // 2π - π/2 = 3π/2.
    const double a = Math::acos(p.x / r);
    return p.y < 0.0 ? TwoPi - a : a;
}

/// x / extent repeated into [0, 1), or 0 across a flat extent.
double MappingRepeat(double x, double extent)
{
    // Measured from the frame's origin, not the box's edge: with extent 4, x = 1 gives 0.25 and x
    // = -1 gives 0.75, so a seam passes through the origin.
    return extent < Tiny ? 0.0 : MappingFrac(x / extent);
}

/// The extent along an axis, or 0 when it is flat.
double MappingExtent(double lo, double hi)
{
    const double d = hi - lo;
    return d < Tiny ? 0.0 : d;
}
} // namespace

#define MAPPING_TRACK(field)                                                                       \
    m_##field##_track(*this, "MappingShader_m_" #field "_track",                                   \
                      TrackAccessors<&MappingShader::m_##field, &MappingShader::set_##field>())

MappingShader::MappingShader() : Shader(PreProcessShader), MAPPING_TRACK(shift), MAPPING_TRACK(zdir)
{
}

MappingShader::MappingShader(const MappingShader& other)
    : Shader(other), m_center_mode(other.m_center_mode), m_shift(other.m_shift),
      m_zdir(other.m_zdir), MAPPING_TRACK(shift), MAPPING_TRACK(zdir)
{
}

MappingShader::~MappingShader() = default;

Matrix3D MappingShader::frame_for(G3D_Object& object) const
{
    Vector3D v = m_shift;
    if (m_center_mode == BoxCenter)
        v = v + object.bounding_box().getCenter();
    Matrix3D m = Matrix3D::shift(Vector3D(-v.x, -v.y, -v.z));
    // The cross product gives the axis of the turn and vanishes when m_zdir lies along z, where
    // the shift alone remains. The shift stands on the right of the matrix product, so it acts
    // first and the turn is about the chosen centre.
    const Vector3D a = Vector3D(0.0, 0.0, 1.0) * m_zdir;
    if (a.length() > Tiny)
        m = Matrix3D::rot(a.normalized(), Math::acos(m_zdir.z)) * m;
    return m;
}

void MappingShader::prepare_to_draw(G3D_Object* object, GRenderer& renderer)
{
    Shader::prepare_to_draw(object, renderer);
    if (!object)
    {
        m_frames.set(renderer, nullptr);
        return;
    }
    const Matrix3D m = frame_for(*object);
    GBox box = object->bounding_box();
    box.modify(m);
    const GBasicBox b = box.bounds();
    const Vector3D &p = b.origin(), &q = b.opposite();
    // MappingExtent reads a negative difference as flat, so the corners are sorted per axis; a
    // swapped pair would otherwise lose its coordinate.
    const GBasicBox ordered(Vector3D(std::min(p.x, q.x), std::min(p.y, q.y), std::min(p.z, q.z)),
                            Vector3D(std::max(p.x, q.x), std::max(p.y, q.y), std::max(p.z, q.z)));
    m_frames.set(renderer, new MappingShaderFrame(object, m, ordered));
}

void MappingShader::relax_after_draw(G3D_Object* object, GRenderer& renderer)
{
    m_frames.set(renderer, nullptr);
    Shader::relax_after_draw(object, renderer);
}

bool MappingShader::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    // The cast holds because prepare_to_draw stores nothing but a MappingShaderFrame or null here.
    const auto* frame = static_cast<const MappingShaderFrame*>(m_frames.get(renderer));
    if (!frame || !frame->object)
        return false;
    apply_projection(s, frame->matrix, frame->bounds);
    return true;
}

void MappingShader::write(opstream& os)
{
    os.writeDWord(0);
    Shader::write(os);
    os.writeDWord(uint32_t(m_center_mode));
    // The direction goes before the shift, but the shift's track before the direction's; read must
    // follow the same order.
    os << m_zdir << m_shift << m_shift_track << m_zdir_track;
}

void MappingShader::read(ipstream& is)
{
    const uint32_t version = is.readDWord();
    if (version != 0)
        throw OldVersionOfClass_Exception(int(version), "MappingShader");
    Shader::read(is);
    m_center_mode = int32_t(is.readDWord());
    ReadUnscaledVector(is, m_zdir);
    // A direction of length 1 to the last places stays as it was written:
    // made unit again it would move by a unit of the last place at every
    // save.
    if (std::fabs(m_zdir.sqlength() - 1.0) > kUnitTolerance)
        m_zdir.normalize();
    is >> m_shift >> m_shift_track >> m_zdir_track;
    is.check();
}

void PlanarMappingShader::apply_projection(SurfaceLocalParameters& s, const Matrix3D& m,
                                           const GBasicBox& b) const
{
    const Vector3D p = m * s.position;
    const double dx = MappingExtent(b.origin().x, b.opposite().x);
    const double dy = MappingExtent(b.origin().y, b.opposite().y);
    s.u = float(MappingRepeat(p.x, dx));
    s.v = float(MappingRepeat(p.y, dy));
    // A step of dx along the frame's x raises u by 1, hence the tangent's length; a flat axis
    // gives a zero tangent.
    s.dPdu = m.dir_product(Vector3D(dx, 0.0, 0.0));
    s.dPdv = m.dir_product(Vector3D(0.0, dy, 0.0));
}

void CylinderMappingShader::apply_projection(SurfaceLocalParameters& s, const Matrix3D& m,
                                             const GBasicBox& b) const
{
    const Vector3D p = m * s.position;
    const double dz = MappingExtent(b.origin().z, b.opposite().z);
    s.u = float(MappingRepeat(p.z, dz));
    s.v = float(MappingAzimuth(p) / TwoPi);
    s.dPdu = m.dir_product(Vector3D(0.0, 0.0, dz));
    // Points round the axis with the distance from it as length: p = (3, 4, z) gives (-4, 3, 0),
    // length 5, and a point on the axis gives zero.
    s.dPdv = m.dir_product(Vector3D(-p.y, p.x, 0.0));
}

void SphericalMappingShader::apply_projection(SurfaceLocalParameters& s, const Matrix3D& m,
                                              const GBasicBox&) const
{
    const Vector3D p = m * s.position;
    const Vector3D z(0.0, 0.0, 1.0);
    s.u = float(Math::acos(p.normalized() & z) / Pi);
    s.v = float(MappingAzimuth(p) / TwoPi);
    // Runs along the meridian away from +z, the way u grows: in the frame, p = (2, 0, 0) gives (0,
    // 0, -2).
    s.dPdu = m.dir_product((z * p).normalized() * p);
    s.dPdv = m.dir_product(Vector3D(-p.y, p.x, 0.0));
}
