/*
 * Attaching the area modifier builds a line and, when the mesh has an area behaviour, an area
 * listed there, then puts the line under the mesh. From then on the line's life rules the
 * modifier's: the shut-down callback finds the modifier by its line, gives the mesh its colour
 * back if no other such modifier is left, and detaches it. The convertor takes a single pass
 * instead: apply() collects the areas without a boundary, builds a line for each, and detaches the
 * convertor.
 */
#include "plugins/Meshpatch/AreaModifiers.h"

#include "plugins/Meshpatch/LineOnMesh.h"

#include "base/pstream.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/meshes/shader/MeshAreaBehaviour.h"
#include "scene3d/terrain/ZMatrix.h"

namespace
{
const uint8_t kModifierVersion = 0;
const uint8_t kConvertorVersion = 2;
} // namespace

AreaOnMeshModifier::AreaOnMeshModifier()
{
    G3D_Object::RegisterCallback(G3D_Object::object_shut_down, &LineShutDown, this);
}

AreaOnMeshModifier::~AreaOnMeshModifier()
{
    // Reason, function and data pointer match the constructor's registration. One left behind
    // would call LineShutDown with a destroyed modifier.
    G3D_Object::UnRegisterCallback(G3D_Object::object_shut_down, &LineShutDown, this);
}

BrokenLineOnMesh* AreaOnMeshModifier::get_line() const
{
    return static_cast<BrokenLineOnMesh*>(m_line.get());
}

RenderableObject* AreaOnMeshModifier::get_mesh() const
{
    return static_cast<RenderableObject*>(m_mesh.get());
}

// A null mesh ends the loop before its first step and gives 0. During attach_to_object this
// modifier is not yet listed, while in LineShutDown it still is, so there a count of 1 means it is
// the last.
int AreaOnMeshModifier::modifiers_on_mesh() const
{
    RenderableObject* mesh = get_mesh();
    int n = 0;
    for (long i = 0; mesh && i < mesh->get_modifiers().getCount(); ++i)
        if (g_cast<AreaOnMeshModifier>(mesh->get_modifiers().at(i)))
            ++n;
    return n;
}

// An object that is no mesh is ignored before the base class hears of it; a zero flag goes to the
// base and does nothing more here.
void AreaOnMeshModifier::attach_to_object(G3D_Object* object, int attach)
{
    auto* mesh = g_cast<RenderableMesh>(object);
    if (!mesh)
        return;
    ExternalObjectModifier::attach_to_object(object, attach);
    if (!attach)
        return;
    auto* line = new BrokenLineOnMesh;
    m_line = line;
    m_mesh = mesh;
    line->set_cursor_creator(new LinePointOnMeshCreator(mesh, line));
    line->set_mesh(mesh);
    if (MeshAreaBehaviour* behaviour = Meshpatch::AreaBehaviourOf(mesh))
    {
        AreaCollection* areas = behaviour->get_areas();
        Area* area = Meshpatch::MakeArea(!g_cast<ProjectableMesh>(mesh));
        // The name is picked while the new area is still outside the list, so the list holds only
        // the earlier areas at that moment.
        area->set_name(Meshpatch::NextAreaName(areas, -1).c_str());
        if (areas)
            areas->insert_area(area);
        line->set_area(area);
        line->set_behaviour(behaviour);
        line->set_label(area->get_name().c_str());
    }
    mesh->insert(line);
    line->set_current(nullptr);
    // The modifier joins the mesh's list only after this call. Later ones
    // keep the colour the first one saved, so whichever goes last puts the
    // mesh's own colour back.
    for (long i = 0; i < mesh->get_modifiers().getCount(); ++i)
        if (auto* other = g_cast<AreaOnMeshModifier>(mesh->get_modifiers().at(i)))
        {
            m_savedColor = other->m_savedColor;
            return;
        }
    {
        // Reached only when the mesh lists no other such modifier, so the entry still holds the
        // undarkened colour. A component of 200 is saved as 200 and shown as about 140; a second
        // modifier reading the entry itself would save 140 and darken it again to about 98.
        m_savedColor = mesh->get_palette_entry(kTintedEntry);
        GFColor dark(m_savedColor);
        dark.red *= kTint;
        dark.green *= kTint;
        dark.blue *= kTint;
        mesh->set_palette_entry(kTintedEntry, RGB_Color(dark));
    }
}

// The callback is registered for shut-downs of objects in general, not for one line, so each call
// first compares the object with this modifier's line. The void pointer is cast to G3D_Object and
// then to GObject, so that both sides of the comparison are GObject addresses.
void AreaOnMeshModifier::LineShutDown(GCallBackReason, void* info, void* data)
{
    auto* self = static_cast<AreaOnMeshModifier*>(data);
    if (!info || static_cast<GObject*>(static_cast<G3D_Object*>(info)) != self->m_line.get())
        return;
    RenderableObject* mesh = self->get_mesh();
    if (!mesh)
        return;
    // The colour has to be restored before detach_modifier, since the saved value dies with the
    // modifier.
    if (self->modifiers_on_mesh() == 1)
    {
        mesh->remove_palette_entry(kTintedEntry);
        mesh->set_palette_entry(kTintedEntry, self->m_savedColor);
    }
    // Destroys the modifier: nothing of it is touched afterwards.
    mesh->detach_modifier(self);
}

void AreaOnMeshModifier::write(opstream& os)
{
    os.writeByte(kModifierVersion);
    ExternalObjectModifier::write(os);
    os.writePointer(get_mesh());
    os.writePointer(get_line());
    // The colour goes out as blue, green, red, and read() takes the bytes in that same order.
    os.writeByte(m_savedColor.blue);
    os.writeByte(m_savedColor.green);
    os.writeByte(m_savedColor.red);
}

void AreaOnMeshModifier::read(ipstream& is)
{
    is.readByte();
    ExternalObjectModifier::read(is);
    m_mesh = is.readPointer<RenderableObject>();
    m_line = is.readPointer<BrokenLineOnMesh>();
    m_savedColor.blue = is.readByte();
    m_savedColor.green = is.readByte();
    m_savedColor.red = is.readByte();
    is.check();
}

AreasConvertor::AreasConvertor()
{
    m_areas.setOwner(false);
}

AreasConvertor::~AreasConvertor()
{
    m_areas.remove_all();
}

void AreasConvertor::attach_to_object(G3D_Object* object, int attach)
{
    if (g_cast<RenderableMesh>(object))
        ExternalObjectModifier::attach_to_object(object, attach);
}

// Adds to whatever the list already holds, so areas put there through get_area_collection() are
// kept and none is entered twice. An area that already has a boundary is passed over, and a mesh
// without a behaviour adds nothing.
void AreasConvertor::collect_areas()
{
    MeshAreaBehaviour* behaviour = Meshpatch::AreaBehaviourOf(get_owner());
    AreaCollection* areas = behaviour ? behaviour->get_areas() : nullptr;
    for (long i = 0; areas && i < areas->getCount(); ++i)
        if (Area* area = areas->area_at(int(i));
            area && !area->get_area_boundary() && !m_areas.contains(area))
            m_areas.insert(area);
}

bool AreasConvertor::convert(Area* area)
{
    auto* mesh = g_cast<RenderableMesh>(get_owner());
    if (!mesh)
        return false;
    auto* line = new BrokenLineOnMesh;
    // State 1 stays off while the line is put together and comes back on as the last step. The
    // rebuild from the area runs only after mesh, area and behaviour are set and the line is under
    // the mesh.
    line->set_state(1, false);
    if (area->get_region() && area->get_region()->is_full())
        line->set_drawing_disabled(true);
    line->set_mesh(mesh);
    line->set_area(area);
    line->set_behaviour(Meshpatch::AreaBehaviourOf(mesh));
    line->set_label(area->get_name().c_str());
    mesh->insert(line);
    line->rebuild_from_area();
    line->set_closed(1);
    line->change_regime(0);
    line->set_state(1, true);
    return true;
}

// On an owner that is no mesh it returns 0 and the convertor stays attached; otherwise it detaches
// itself, even when there was nothing to convert.
int AreasConvertor::apply()
{
    G3D_Object* owner = get_owner();
    if (!g_cast<RenderableMesh>(owner))
        return 0;
    collect_areas();
    bool result = true;
    if (!m_converted)
    {
        for (long i = 0; i < m_areas.getCount(); ++i)
            result = convert(m_areas.area_at(int(i))) && result;
        m_converted = true;
    }
    // Destroys the convertor: nothing of it is touched afterwards.
    owner->detach_modifier(this);
    return result ? 1 : 0;
}

void AreasConvertor::write(opstream& os)
{
    os.writeByte(kConvertorVersion);
    ExternalObjectModifier::write(os);
}

void AreasConvertor::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    ExternalObjectModifier::read(is);
    // Older streams carry more after the base part: version 1 a pointer and the converted flag,
    // version 0 also a counted list of pointers between them. With a count of 3, version 0 reads
    // one pointer, the 3, three pointers, then the flag. The pointers are read only to keep the
    // stream in step, as apply() collects the areas from the mesh again.
    if (version <= 1)
        DropStreamablePointer(is);
    if (version == 0)
    {
        const uint32_t count = is.readDWord();
        is.check();
        for (uint32_t i = 0; i < count; ++i)
        {
            DropStreamablePointer(is);
            is.check();
        }
    }
    if (version <= 1)
        m_converted = is.readDWord() != 0;
    is.check();
}
