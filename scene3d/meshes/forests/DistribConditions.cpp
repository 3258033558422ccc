/*
 * Rebuilds at the start of a drawing the points that seeded objects must keep away from, and tells
 * for a single point whether it is too near to one. The drawing hook calls prepare(), which finds
 * the mesh through the boundary of the own contents' area and brings the listed objects' centres
 * into that mesh's local coordinates. valid_cond() then only reads the list, so its argument has
 * to be in the same coordinates. The centres are derived data: a record leaves them out and read()
 * clears them.
 */
#include "scene3d/meshes/forests/DistribConditions.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "math/GBox.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/forests/Forester.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/viewbase/ViewPortSettings.h"

G_IMPLEMENT_META(DistribConditions, GStreamable, &g_h3DModule)

namespace
{
const uint8_t kDistribVersion = 0;
} // namespace

DistribConditions::DistribConditions()
{
    // Before the rendering's threads start, so that they only read.
    ViewPortSettings::RegisterRenderingHook(ViewPortSettings::Reason_DrawBegins, &ViewPortDrawing,
                                            this);
}

// Delegates first, so that the copy registers a hook for its own address; the assignment then
// moves only data and leaves registrations alone.
DistribConditions::DistribConditions(const DistribConditions& other) : DistribConditions()
{
    *this = other;
}

DistribConditions& DistribConditions::operator=(const DistribConditions& other)
{
    if (this != &other)
    {
        m_objects = other.m_objects;
        m_centers = other.m_centers;
        m_ownContents = other.m_ownContents;
        m_radius = other.m_radius;
        m_ignoreAll = other.m_ignoreAll;
    }
    return *this;
}

DistribConditions::~DistribConditions()
{
    // The registration holds this object's bare address, so it must end with the same three
    // arguments before the object goes.
    ViewPortSettings::UnRegisterRenderingHook(ViewPortSettings::Reason_DrawBegins, &ViewPortDrawing,
                                              this);
}

void DistribConditions::ViewPortDrawing(GCallBackReason, void* info, void* data)
{
    auto* self = static_cast<DistribConditions*>(data);
    auto* drawing = static_cast<ViewPortSettings::Reason_BaseInfo*>(info);
    // Previews and renderer types below the forest's limit leave the centres as the last rebuild
    // made them.
    if (self->m_ignoreAll || !drawing || !drawing->viewport || drawing->preview ||
        drawing->renderer_type < Forester::MaxTypeForRendering)
        return;
    self->prepare();
}

Contents* DistribConditions::get_own_contents() const
{
    return m_ownContents.get();
}

void DistribConditions::set_own_contents(Contents* contents)
{
    m_ownContents = contents;
}

void DistribConditions::get_objects(G3D_Object_List& list) const
{
    list.remove_all();
    for (const TGPointer<G3D_Object>& o : m_objects)
        list.insert(o.get());
}

void DistribConditions::set_objects(const G3D_Object_List& list)
{
    // The centres still belong to the old list until the next prepare().
    m_objects.clear();
    for (long i = 0; i < list.getCount(); ++i)
        m_objects.emplace_back(list.at(i));
}

bool DistribConditions::valid_cond(const Vector3D& point) const
{
    if (m_ignoreAll)
        return true;
    // The comparison is strict: with radius 5, a point at distance 5 passes and one at 4.9 fails.
    // An empty list accepts every point.
    for (const Vector3D& c : m_centers)
        if ((point - c).length() < m_radius)
            return false;
    return true;
}

RenderableMesh* DistribConditions::reference_mesh() const
{
    auto* garden = g_cast<GardenerContents>(m_ownContents.get());
    Area* area = garden ? garden->get_area() : nullptr;
    G3D_Object* boundary = area ? area->get_area_boundary() : nullptr;
    return boundary && LineOnMeshHooks::MeshOf ? LineOnMeshHooks::MeshOf(boundary) : nullptr;
}

Vector3D DistribConditions::get_proj_center(ProjectableMesh* mesh, const GBox& box)
{
    // Example: over a flat surface at height 2, a box with x from 0 to 4 and y from 0 to 2 gives
    // (2, 1, 2), whatever the box's own heights.
    Vector3D sum(0, 0, 0);
    for (int i = 0; i < 8; ++i)
    {
        const Vector3D v = box.get_vertex(i);
        sum += Vector3D(v.x, v.y, mesh->make_z(v.x, v.y));
    }
    return sum / 8;
}

void DistribConditions::prepare()
{
    // Cleared before the mesh is looked up, so that without a mesh no old centres remain.
    m_centers.clear();
    RenderableMesh* mesh = reference_mesh();
    if (!mesh)
        return;
    const Matrix3D local = mesh->make_local();
    for (const TGPointer<G3D_Object>& entry : m_objects)
    {
        G3D_Object* object = entry.get();
        if (!object)
            continue;
        if (LineOnMeshHooks::MeshOf && LineOnMeshHooks::MeshOf(object))
        {
            // The outline of another area: its gardens' seedlings.
            if (LineOnMeshHooks::Seedlings)
                LineOnMeshHooks::Seedlings(object, m_ownContents.get(), mesh, m_centers);
            continue;
        }
        // Applied from right to left: object coordinates to world, then world to the mesh's local
        // frame.
        const Matrix3D m = local * object->make_global();
        if (auto* grid = g_cast<ProjectableMesh>(mesh))
        {
            GBox box = object->bounding_box();
            box.modify(m);
            m_centers.push_back(get_proj_center(grid, box));
        }
        else
            m_centers.push_back(m * object->get_center());
    }
}

void DistribConditions::write(opstream& os)
{
    // The order of the fields is the format; read() takes them in the same order.
    os.writeByte(kDistribVersion);
    os.writeDWord(m_ignoreAll);
    os << m_radius;
    os.writePointer(m_ownContents.get());
    os.writeDWord(uint32_t(m_objects.size()));
    for (const TGPointer<G3D_Object>& o : m_objects)
        os.writePointer(o.get());
}

void DistribConditions::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > kDistribVersion)
        throw OldVersionOfClass_Exception(version, "DistribConditions");
    // Everything goes into locals first. The members change only after the last check, so a record
    // that throws midway alters nothing.
    const bool ignoreAll = is.readDWord() != 0;
    double radius = 0;
    is >> radius;
    is.check();
    Contents* own = ReadPointerOf<Contents>(is);
    const uint32_t count = is.readDWord();
    is.check();
    // Each object takes at least a byte.
    is.checkCount(count, 1);
    std::vector<TGPointer<G3D_Object>> objects;
    for (uint32_t i = 0; i < count; ++i)
        objects.emplace_back(ReadPointerOf<G3D_Object>(is));
    is.check();
    m_ignoreAll = ignoreAll ? 1 : 0;
    // The stored length is multiplied by the input scale: 10 at a scale of 2 becomes 20.
    m_radius = radius * GSUSInfo::InputScale();
    m_ownContents = own;
    m_objects = std::move(objects);
    m_centers.clear();
}
