/*
 * Computes texture coordinates for a mesh in two passes: the vertices are carried into a
 * projection frame and flattened to pairs, then the pairs are stretched over the unit square.
 * apply_mapping runs both passes and hands back the old pairs beside the new ones; it writes
 * nothing to the mesh. The projections and get_matrix work on m_mesh, which apply_mapping first
 * points at the owner. The setters for type, shift and direction raise m_change_state on a real
 * change and never lower it.
 */
#include "plugins/mappers/MappingModifier.h"

#include "plugins/mappers/MappingFrame.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "math/GBox.h"
#include "math/Matrix3D.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"

#include <algorithm>

using mappers::Pi;
using mappers::Tiny;
using mappers::TwoPi;

// The listeners live as long as the module: made by its start-up, they go
// when it is unloaded.
GClassCallBacks& MappingModifier::ClassCallBacks()
{
    static GClassCallBacks listeners;
    return listeners;
}

bool MappingModifier::RegisterCallback(GCallBackReason reason, GCallBackFunction f, void* data)
{
    return ClassCallBacks().attach(reason, f, data);
}

int MappingModifier::UnRegisterCallback(GCallBackReason reason, GCallBackFunction f, void* data)
{
    return ClassCallBacks().detach(reason, f, data);
}

int MappingModifier::EvokeCallback(GCallBackReason reason, void* info)
{
    return ClassCallBacks().call(reason, info);
}

MappingModifier::MappingModifier() = default;

MappingModifier::MappingModifier(const MappingModifier& other)
    : ExternalObjectModifier(other), m_mesh(other.m_mesh), m_mapping_type(other.m_mapping_type),
      m_dir_from_viewport(other.m_dir_from_viewport), m_shift(other.m_shift), m_dir(other.m_dir),
      m_change_state(other.m_change_state)
{
}

MappingModifier::~MappingModifier() = default;

void MappingModifier::attach_to_object(G3D_Object* object, int attach)
{
    ExternalObjectModifier::attach_to_object(object, attach);
    m_mesh = attach ? g_cast<Emulated3DSMesh>(object) : nullptr;
}

void MappingModifier::set_owner(G3D_Object* object)
{
    ExternalObjectModifier::set_owner(object);
}

int MappingModifier::need_attach(const GMetaClass& objectClass)
{
    for (const char* refused : {"RiverSurface", "ZMatrix"})
        if (objectClass.isKindOf(GMetaClass::FindByName(refused)))
            return 0;
    return 1;
}

void MappingModifier::set_mapping_type(int type)
{
    if (type != m_mapping_type)
    {
        m_mapping_type = type;
        m_change_state = true;
    }
}

void MappingModifier::set_shift(const Vector3D& shift)
{
    if (shift != m_shift)
    {
        m_shift = shift;
        m_change_state = true;
    }
}

void MappingModifier::set_dir(const Vector3D& dir)
{
    // Normalised before the comparison, so a direction that differs in length alone counts as no
    // change: (0, 0, 5) against the default (0, 0, 1) leaves the flag as it was.
    const Vector3D d = dir.normalized();
    if (d != m_dir)
    {
        m_dir = d;
        m_change_state = true;
    }
}

Matrix3D MappingModifier::get_matrix()
{
    // The shift is measured from the box centre, or from the local origin without a mesh. FrameOf
    // leads from the frame to the mesh, so its inverse is returned: with the centre at (5, 0, 0),
    // no shift and direction (0, 0, 1), vertex (7, 1, 3) becomes (2, 1, 3).
    Vector3D origin = m_shift;
    if (Emulated3DSMesh* mesh = m_mesh.get())
        origin = mesh->bounding_box().getCenter() + m_shift;
    return mappers::FrameOf(m_dir, origin).inversed();
}

void MappingModifier::apply_mapping(std::vector<Vector2D>& old_coords,
                                    std::vector<Vector2D>& new_coords)
{
    Emulated3DSMesh* mesh = g_cast<Emulated3DSMesh>(get_owner());
    // Must be set before the switch, since the projections and get_matrix read m_mesh and not the
    // owner.
    m_mesh = mesh;
    if (!mesh)
        return;
    const long n = mesh->get_vertices_count();
    old_coords.clear();
    old_coords.reserve(size_t(n));
    for (long i = 0; i < n; ++i)
    {
        float s, t;
        mesh->get_parametric_coordinates(i, s, t);
        old_coords.emplace_back(s, t);
    }
    switch (m_mapping_type)
    {
    case Planar:
        apply_planar_mapping(new_coords);
        break;
    case Cylinder:
        apply_cylinder_mapping(new_coords);
        break;
    case Spherical:
        apply_spherical_mapping(new_coords);
        break;
    default:
        // An unknown type ends here with old_coords filled and new_coords untouched.
        return;
    }
    normalize_coordinates(new_coords);
}

namespace
{
/// Every vertex of the mesh carried into the frame, in vertex order.
template <class Project>
void ProjectMapperVertices(Emulated3DSMesh* mesh, const Matrix3D& m, std::vector<Vector2D>& coords,
                           Project project)
{
    coords.clear();
    if (!mesh)
        return;
    const long n = mesh->get_vertices_count();
    coords.reserve(size_t(n));
    for (long i = 0; i < n; ++i)
        coords.push_back(project(m * mesh->get_vertex(i)));
}
} // namespace

void MappingModifier::apply_planar_mapping(std::vector<Vector2D>& coords)
{
    ProjectMapperVertices(m_mesh.get(), get_matrix(), coords,
                          [](const Vector3D& p) { return Vector2D(p.x, p.y); });
}

void MappingModifier::apply_cylinder_mapping(std::vector<Vector2D>& coords)
{
    // u is the turn about the axis and v the height along it, the other way round from
    // CylinderMappingShader.
    ProjectMapperVertices(m_mesh.get(), get_matrix(), coords,
                          [](const Vector3D& p) { return Vector2D(p.polar().y / TwoPi, p.z); });
}

void MappingModifier::apply_spherical_mapping(std::vector<Vector2D>& coords)
{
    ProjectMapperVertices(m_mesh.get(), get_matrix(), coords,
                          [](const Vector3D& p)
                          {
                              const Vector3D polar = p.polar();
                              const double v = 1.0 - polar.z / Pi;
                              // At the poles the azimuth has no meaning, so u is fixed at 0 there;
                              // v is 1 at polar angle 0 and 0 at π.
                              const bool pole = v < Tiny || 1.0 - v < Tiny;
                              return Vector2D(pole ? 0.0 : polar.y / TwoPi, v);
                          });
}

void MappingModifier::normalize_coordinates(std::vector<Vector2D>& coords)
{
    const size_t n =
        std::min(coords.size(), m_mesh ? size_t(m_mesh->get_vertices_count()) : coords.size());
    constexpr float Largest = 3.4028235e38f;
    // Inverted start values let the first entry set both ends; an empty list leaves the extents
    // negative, and the test below then skips the scaling.
    float min_u = Largest, min_v = Largest, max_u = -Largest, max_v = -Largest;
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2D& c = coords[i];
        if (c.x < min_u)
            min_u = float(c.x);
        if (c.x > max_u)
            max_u = float(c.x);
        if (c.y < min_v)
            min_v = float(c.y);
        if (c.y > max_v)
            max_v = float(c.y);
    }
    const float ru = max_u - min_u, rv = max_v - min_v;
    // If either extent is flat, both coordinates keep their raw values. With u from 2 to 6 and v
    // from 0 to 2, (3, 1) becomes (0.25, 0.5). The clamp catches the rounding of the float limits
    // against the double coordinates, and entries past n, which had no part in the limits.
    if (ru > Tiny && rv > Tiny)
        for (Vector2D& c : coords)
            c = Vector2D(std::clamp((c.x - min_u) / ru, 0.0, 1.0),
                         std::clamp((c.y - min_v) / rv, 0.0, 1.0));
    MsgBox::put_information();
}

void MappingModifier::write(opstream& os)
{
    // The version byte leads so that read can choose the layout; the fields after it must keep the
    // order in which read takes them.
    os.writeByte(1);
    ExternalObjectModifier::write(os);
    os.writeDWord(uint32_t(m_mapping_type));
    os << m_shift << m_dir;
    os.writeDWord(m_change_state ? 1u : 0u);
    os.writeDWord(m_dir_from_viewport ? 1u : 0u);
}

void MappingModifier::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    if (version > 1)
        throw OldVersionOfClass_Exception(version, "MappingModifier");
    ExternalObjectModifier::read(is);
    m_mapping_type = int32_t(is.readDWord());
    is >> m_shift;
    ReadUnscaledVector(is, m_dir);
    m_change_state = is.readDWord() != 0;
    // Version 0 streams end before this flag, so the member keeps the value it had.
    if (version > 0)
        m_dir_from_viewport = is.readDWord() != 0;
    is.check();
}
