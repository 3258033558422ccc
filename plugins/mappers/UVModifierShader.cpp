/*
 * Takes a sample's position into a projection frame, turns it into s and t by plane, box face,
 * cylinder or sphere, and writes them with two tangents. prepare_to_draw must run first for a
 * renderer: it builds the matrices and extents that doit reads back from the same storage slot, so
 * doit changes no member. The tangents come from plane_derivative and phi_theta_derivative, which
 * work in frame coordinates. Apart from drawing, mapping_view_for builds and keeps a view along
 * the projection for restore_mapping_viewport, and write and read share one fixed field order.
 */
#include "plugins/mappers/UVModifierShader.h"

#include "plugins/mappers/MappingFrame.h"

#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "math/GBox.h"
#include "math/Matrix3D.h"
#include "math/ViewportRecords.h"
#include "render/SurfaceParameters.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cmath>

using mappers::Pi;
using mappers::Tiny;
using mappers::TwoPi;

namespace
{
/// A renderer's frame of a UV modifier shader and the object's extents in
/// it.
class UVShaderFrame : public GRendererLocalStorageItem
{
public:
    /// Object-local to the frame and back.
    Matrix3D mapping, frame;
    // An extent below Tiny makes doit skip a projection that would divide by it.
    double extent_x = 0.0, extent_y = 0.0, extent_z = 0.0;
};

/// What one projection writes, in the frame's coordinates.
struct UVProjected
{
    double s = 0.0, t = 0.0;
    // The step in space for a whole unit of s or t, not a unit vector.
    Vector3D along_s, along_t;
};

constexpr double kQuarterPi = Pi * 0.25;
const Vector3D kUVZ(0.0, 0.0, 1.0);
const Vector3D kUVX(1.0, 0.0, 0.0);
const Vector3D kUVY(0.0, 1.0, 0.0);
} // namespace

UVModifierShader::UVModifierShader() : Shader(PreProcessShader) {}

// m_frames is absent from the list, so the copy starts with its own index and has to be prepared
// itself.
UVModifierShader::UVModifierShader(const UVModifierShader& other)
    : Shader(other), m_center(other.m_center), m_z_dir(other.m_z_dir), m_vp_width(other.m_vp_width),
      m_vp_height(other.m_vp_height), m_use_st_coord(other.m_use_st_coord),
      m_use_curr_viewport(other.m_use_curr_viewport), m_mapping_type(other.m_mapping_type),
      m_projector_info(other.m_projector_info
                           ? std::make_unique<ProjectorInfo>(*other.m_projector_info)
                           : nullptr),
      m_vp_x_ort(other.m_vp_x_ort), m_vp_y_ort(other.m_vp_y_ort)
{
}

// Defined here because the header only forward-declares ProjectorInfo, and unique_ptr needs the
// complete type to delete it.
UVModifierShader::~UVModifierShader() = default;

void UVModifierShader::set_projector_info(const ProjectorInfo& info)
{
    // The copy is made before the old view is released, so `info` may refer to the view already
    // held.
    m_projector_info = std::make_unique<ProjectorInfo>(info);
}

void UVModifierShader::delete_projector_info()
{
    m_projector_info.reset();
}

void UVModifierShader::prepare_to_draw(G3D_Object* object, GRenderer& renderer)
{
    Shader::prepare_to_draw(object, renderer);
    if (!object || m_use_st_coord)
        return;
    auto* frame = new UVShaderFrame;
    if (const auto* before = static_cast<const UVShaderFrame*>(m_frames.get(renderer)))
        frame->extent_z = before->extent_z;
    frame->frame = mappers::FrameOf(m_z_dir, m_center);
    frame->mapping = frame->frame.inversed();
    if (m_use_curr_viewport && m_mapping_type == Planar)
    {
        // The view's axes are taken into the object's coordinates with their lengths, so a width
        // of 4 on an object scaled up by 2 gives an extent of 2.
        const Matrix3D local = object->make_local();
        frame->extent_x = (local & (m_vp_x_ort * m_vp_width)).length();
        frame->extent_y = (local & (m_vp_y_ort * m_vp_height)).length();
    }
    else if (m_mapping_type != Spherical)
    {
        // Cylinder uses only the z extent of this box, Cubic all three. Spherical skips it because
        // its coordinates are pure angles.
        GBox box = object->bounding_box();
        box.modify(frame->mapping);
        const Vector3D size = box.bounds().size();
        frame->extent_x = std::fabs(size.x);
        frame->extent_y = std::fabs(size.y);
        frame->extent_z = std::fabs(size.z);
    }
    m_frames.set(renderer, frame);
}

Vector3D UVModifierShader::plane_derivative(const Vector3D& a, const Vector3D& b, const Vector3D& n)
{
    // The cross product lies in the surface and is perpendicular to a; dividing by its b-component
    // makes that component 1. With a = y, b = x and n = (0.6, 0, 0.8) it is (0.8, 0, −0.6), giving
    // (1, 0, −0.75). When n is parallel to a, or the direction has almost no b-component, b itself
    // is returned instead of dividing by nearly zero.
    Vector3D v = a * n;
    const double l = v.length();
    if (l > Tiny)
        v = v / l;
    else
        v = b;
    const double d = v & b;
    return std::fabs(d) < Tiny ? b : v / d;
}

Vector3D UVModifierShader::phi_theta_derivative(const Vector3D& a, const Vector3D& b,
                                                const Vector3D& c, const Vector3D& n)
{
    // w is the turning direction at b, and the result is scaled until its dot product with w
    // equals the radius c.x. For a = z, b = (2, 0, 0) and n = x, w is (0, 1, 0) and the result (0,
    // 2, 0); doit's factor of 2π then makes it the full circumference.
    const Vector3D w = (a * b) / c.x;
    Vector3D v = a * n;
    const double l = v.length();
    if (l > Tiny)
        v = v / l;
    else
        v = w;
    const double d = v & w;
    return std::fabs(d) < Tiny ? w : v * (c.x / d);
}

namespace
{
// The derivative comes in as a pointer because plane_derivative is protected: doit may name it,
// this free function may not.
bool UVPlanar(const UVShaderFrame& f, const Vector3D& p, const Vector3D& n, UVProjected& out,
              Vector3D (*derivative)(const Vector3D&, const Vector3D&, const Vector3D&))
{
    if (f.extent_x < Tiny || f.extent_y < Tiny)
        return false;
    // The frame's origin lands on 0.5. With an extent of 2, x = −1 gives 0 and x = 1 gives 1;
    // nothing wraps, so x = 2 gives 1.5.
    out.s = p.x / f.extent_x + 0.5;
    out.t = p.y / f.extent_y + 0.5;
    out.along_s = derivative(kUVY, kUVX, n) * f.extent_x;
    out.along_t = derivative(kUVX, kUVY, n) * f.extent_y;
    return true;
}
} // namespace

bool UVModifierShader::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    if (m_use_st_coord)
        return false;
    const auto* f = static_cast<const UVShaderFrame*>(m_frames.get(renderer));
    if (!f)
        return false;
    const Vector3D p = f->mapping * s.position;
    // The tangents are worked out in the frame, against the frame's normal,
    // and handed back in the object's coordinates.
    const Vector3D n = f->mapping & s.normal;
    const Vector3D polar = p.polar();
    const double r = polar.x, phi = polar.y, theta = polar.z;
    const Vector3D round(-std::sin(phi), std::cos(phi), 0.0);
    UVProjected out;
    bool wrote = false;
    switch (m_mapping_type)
    {
    case Planar:
        wrote = UVPlanar(*f, p, n, out, &plane_derivative);
        break;
    case Cubic:
    {
        const Vector3D facing = s.normal.polar();
        if (f->extent_x < Tiny || f->extent_y < Tiny || f->extent_z < Tiny || facing.x < Tiny)
            break;
        const double phn = facing.y, thn = facing.z;
        // Angles up to 45° or above 135° from the z axis take the x-y plane. The rest go by
        // azimuth: 10° or 180° takes y-z, 90° takes x-z.
        if (thn <= kQuarterPi || thn > 3 * kQuarterPi)
            wrote = UVPlanar(*f, p, n, out, &plane_derivative);
        else if (phn <= kQuarterPi || (phn > 3 * kQuarterPi && phn < 5 * kQuarterPi) ||
                 phn > 7 * kQuarterPi)
        {
            out.s = p.y / f->extent_y + 0.5;
            out.t = p.z / f->extent_z + 0.5;
            out.along_s = plane_derivative(kUVZ, kUVY, n) * f->extent_y;
            out.along_t = plane_derivative(kUVY, kUVZ, n) * f->extent_z;
            wrote = true;
        }
        else
        {
            out.s = p.x / f->extent_x + 0.5;
            out.t = p.z / f->extent_z + 0.5;
            out.along_s = plane_derivative(kUVZ, kUVX, n) * f->extent_x;
            out.along_t = plane_derivative(kUVX, kUVZ, n) * f->extent_z;
            wrote = true;
        }
        break;
    }
    case Cylinder:
        // Leaving the switch here keeps the sample's existing coordinates and tangents, though
        // doit still returns true.
        if (f->extent_z < Tiny || r < Tiny)
            break;
        out.s = phi / TwoPi;
        out.t = p.z / f->extent_z + 0.5;
        out.along_s = phi_theta_derivative(kUVZ, p, polar, n) * TwoPi;
        out.along_t = plane_derivative(round, kUVZ, n) * f->extent_z;
        wrote = true;
        break;
    case Spherical:
        if (r < Tiny)
            break;
        out.t = 1.0 - theta / Pi;
        // At the poles the azimuth has no meaning, so s is fixed at 0. Elsewhere theta = π/2 gives
        // t = 0.5.
        out.s = out.t >= Tiny && 1.0 - out.t >= Tiny ? phi / TwoPi : 0.0;
        out.along_s = phi_theta_derivative(kUVZ, p, polar, n) * TwoPi;
        out.along_t = phi_theta_derivative(round, p, polar, n) * Pi;
        wrote = true;
        break;
    default:
        break;
    }
    if (wrote)
    {
        s.u = float(out.s);
        s.v = float(out.t);
        s.dPdu = f->frame & out.along_s;
        s.dPdv = f->frame & out.along_t;
    }
    return true;
}

// A view made here is stored, so later calls return it whatever the object or direction, until it
// is replaced or deleted. The reference lasts equally long.
const ProjectorInfo& UVModifierShader::mapping_view_for(G3D_Object& object)
{
    if (m_projector_info)
        return *m_projector_info;
    const Matrix3D g = object.make_global();
    const Vector3D e = -(g & m_z_dir).normalized();
    // w * e is the world's z axis with its part along e removed. It vanishes when looking straight
    // up or down, so a y direction replaces it: the default axis on an unturned object gives e =
    // (0, 0, −1) and up = +y.
    const Vector3D w = e * kUVZ;
    Vector3D up;
    if (w.length() > Tiny)
        up = w * e;
    else
        up = e.z < 0.0 ? kUVY : Vector3D(0.0, -1.0, 0.0);
    GBox box = object.bounding_box();
    box.modify(g);
    // A world box of 3 by 4 by 12 has a diagonal of 13, giving a square window of 9.1 that starts
    // at −4.55, centred on the mapping centre.
    const double size = 0.7 * box.bounds().size().length();
    const GViewportPlaneInfo plane(g * m_center, e, up);
    const GViewportWindowInfo window(Vector2D(-size / 2, -size / 2), Vector2D(size, size));
    GViewportInfo view(plane, window, 0, 1.0f);
    view.setEyePosition(Vector3D(0.0, 0.0, 1.0));
    constexpr int MappingViewPixels = 200;
    set_projector_info(ProjectorInfo(view, GPoint(MappingViewPixels, MappingViewPixels)));
    return *m_projector_info;
}

WorldViewPort* UVModifierShader::restore_mapping_viewport(G3D_Object* object)
{
    if (!object)
        return nullptr;
    const ProjectorInfo& view = mapping_view_for(*object);
    GProjection* window = GProjection::CreateFrameWindow(AfxGetMainWnd(), view, false,
                                                         RUNTIME_CLASS(WorldViewPort), true);
    WorldViewPort* port = window ? window->get_viewport() : nullptr;
    if (port)
    {
        port->set_renderer_type(RendererType::Skeleton);
        port->invalidate_scene();
    }
    return port;
}

void UVModifierShader::write(opstream& os)
{
    // Saving can change the shader: read keeps a view only when this flag is set, so the flag must
    // not claim a view that is not held.
    if (!m_projector_info)
        m_use_curr_viewport = false;
    os.writeByte(0);
    Shader::write(os);
    os << m_center << m_z_dir << m_vp_width << m_vp_height << m_vp_x_ort << m_vp_y_ort;
    os.writeDWord(m_use_st_coord ? 1u : 0u);
    os.writeDWord(m_use_curr_viewport ? 1u : 0u);
    os.writeDWord(uint32_t(m_mapping_type));
    // A view is written in either case, which keeps the stream layout the same with and without
    // one.
    os << (m_projector_info ? *m_projector_info : ProjectorInfo());
}

void UVModifierShader::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    // Thrown before any field is touched, so the shader keeps its old state on an unknown version.
    if (version != 0)
        throw OldVersionOfClass_Exception(version, "UVModifierShader");
    Shader::read(is);
    is >> m_center;
    ReadUnscaledVector(is, m_z_dir);
    is >> m_vp_width >> m_vp_height;
    // These are plain doubles, so the unit factor is applied by hand; the axes below are
    // directions and stay unscaled.
    m_vp_width *= GSUSInfo::InputScale();
    m_vp_height *= GSUSInfo::InputScale();
    ReadUnscaledVector(is, m_vp_x_ort);
    ReadUnscaledVector(is, m_vp_y_ort);
    m_use_st_coord = is.readDWord() != 0;
    m_use_curr_viewport = is.readDWord() != 0;
    m_mapping_type = int32_t(is.readDWord());
    // Read even when the flag is off, to leave the stream positioned behind it.
    ProjectorInfo view;
    is >> view;
    is.check();
    if (m_use_curr_viewport)
        set_projector_info(view);
    else
        delete_projector_info();
}
