/*
 * Links a mesh, one of its areas and the area-edit behaviour through three pointers held by the
 * line. set_area makes line and area refer to each other, and the destructor undoes that link
 * before it destroys the area. Hiding, showing and reading a record each end by matching the
 * area's hidden state to the line's. Saving and loading share one field order, and loading runs in
 * two steps: read_record gathers the pointers, then take_record checks ownership and applies them.
 */
#include "scene3d/meshes/shader/AbstractLineOnMesh.h"

#include "base/GException.h"
#include "base/PStreamTake.h"
#include "base/pstream.h"
#include "render/GRenderer.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/meshes/forests/Forester.h"
#include "scene3d/meshes/shader/MeshAreaBehaviour.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/module/Scene3DModule.h"

G3D_IMPLEMENT_ANIMATABLE_META(AbstractLineOnMesh, ProjectableBrokenLine3D,
                              &::GDefaultBuilder<AbstractLineOnMesh>)

namespace
{
const uint8_t kVersion = 0;
// The line's colours, plain and selected.
const RGB_Color kLineColor(0, 255, 0);
const RGB_Color kSelectedColor(255, 255, 0);

// Null when the object is not such a line, so the hook can be asked about any object.
RenderableMesh* MeshOfLine(G3D_Object* object)
{
    auto* line = g_cast<AbstractLineOnMesh>(object);
    return line ? g_cast<RenderableMesh>(line->get_mesh()) : nullptr;
}

// correct_points is virtual, so a derived line runs its own version through this hook.
void CorrectLine(G3D_Object* object)
{
    if (auto* line = g_cast<AbstractLineOnMesh>(object))
        line->correct_points();
}

GModuleCtor gInstallLineHooks(
    []
    {
        LineOnMeshHooks::MeshOf = &MeshOfLine;
        LineOnMeshHooks::CorrectPoints = &CorrectLine;
    });
} // namespace

AbstractLineOnMesh::AbstractLineOnMesh()
    : ProjectableBrokenLine3D(0, kLineColor, kSelectedColor, 1, 0)
{
}

AbstractLineOnMesh::~AbstractLineOnMesh()
{
    if (Area* area = get_area())
    {
        // The order matters: the line lets go of the area, the area of the line, and the
        // collection of its entry, and only then is the area destroyed. Destroying it earlier
        // would leave the collection with a dangling entry.
        m_area.reset();
        if (area->get_area_boundary() == this)
            area->set_area_boundary(nullptr);
        AreaCollection* areas = get_behaviour() ? get_behaviour()->get_areas() : nullptr;
        // Without a behaviour or a collection the index stays -1 and the area is simply destroyed.
        const long i = areas ? areas->indexOf(area) : -1;
        if (i >= 0)
            areas->at_remove(i);
        GStreamable::destroy(area);
    }
}

RenderableObject* AbstractLineOnMesh::get_mesh() const
{
    // The unchecked cast holds because m_mesh is only ever assigned from a RenderableObject
    // pointer.
    return static_cast<RenderableObject*>(m_mesh.get());
}

void AbstractLineOnMesh::set_mesh(RenderableObject* mesh)
{
    m_mesh = mesh;
}

AreaEditBehaviour* AbstractLineOnMesh::get_behaviour() const
{
    return static_cast<AreaEditBehaviour*>(m_behaviour.get());
}

void AbstractLineOnMesh::set_behaviour(AreaEditBehaviour* behaviour)
{
    m_behaviour = behaviour;
}

Area* AbstractLineOnMesh::get_area() const
{
    return static_cast<Area*>(m_area.get());
}

void AbstractLineOnMesh::set_area(Area* area)
{
    m_area = area;
    if (area)
        area->set_area_boundary(this);
}

void AbstractLineOnMesh::draw(GRenderer& renderer, RendererType type)
{
    RenderableObject* mesh = get_mesh();
    if (!mesh || !mesh->get_owner() || int(type) > int(RendererType::SoftwareVertex))
        return;
    Area* area = get_area();
    // Stays 0 without an area, so the loop below does not touch a null one. SoftwareVertex draws
    // the gardens unconditionally; lower types need to reach Forester::MaxTypeForRendering and
    // have previews allowed.
    long count = 0;
    if (area)
    {
        if (type == RendererType::SoftwareVertex)
            count = area->get_contents_count();
        else if (type >= Forester::MaxTypeForRendering && Forester::PreviewAllowed())
            count = area->get_contents_count();
    }
    // The renderer is asked before each contents, so an interrupted drawing stops between gardens.
    // Contents that are not a GardenerContents are skipped.
    for (long i = 0; i < count && !renderer.interrupted(); ++i)
        if (auto* garden = g_cast<GardenerContents>(area->get_contents(int(i))))
            garden->draw_garden(renderer, type, g_cast<RenderableMesh>(mesh), area);
    if (!m_drawingDisabled)
        ProjectableBrokenLine3D::draw(renderer, type);
}

void AbstractLineOnMesh::hide()
{
    ProjectableBrokenLine3D::hide();
    // is_shown is asked after the base class has acted, so the area follows the state that
    // resulted, and it is touched only if its own state differs.
    if (Area* area = get_area(); area && !is_shown() && !area->get_hidden_state())
        area->set_hidden(true);
}

void AbstractLineOnMesh::show()
{
    ProjectableBrokenLine3D::show();
    if (Area* area = get_area(); area && is_shown() && area->get_hidden_state())
        area->set_hidden(false);
}

void AbstractLineOnMesh::write(opstream& os)
{
    // read_record takes these fields back in exactly this order; a change here needs the same
    // change there.
    os.writeByte(kVersion);
    ProjectableBrokenLine3D::write(os);
    os.writePointer(get_mesh());
    os.writeStreamablePointer(get_area(), false);
    os.writePointer(get_behaviour());
    os.writeDWord(m_drawingDisabled ? 1 : 0);
}

void AbstractLineOnMesh::read(ipstream& is)
{
    take_record(is, read_record(is));
}

AbstractLineOnMesh::Record AbstractLineOnMesh::read_record(ipstream& is)
{
    is.readByte();
    is.check();
    // The base part goes straight into the line; only the fields after it wait in the record.
    ProjectableBrokenLine3D::read(is);
    // Read whole before the line takes its area: a damaged record leaves
    // the area to the collection that holds it.
    Record record;
    record.mesh = is.readPointer<RenderableObject>();
    record.area = is.readPointer<Area>();
    record.behaviour = is.readPointer<AreaEditBehaviour>();
    record.drawingDisabled = is.readDWord() != 0;
    is.check();
    return record;
}

void AbstractLineOnMesh::take_record(ipstream& is, const Record& record)
{
    Area* area = record.area;
    if (!area)
        throw InvalidPStream_Exception();
    // The line gives its area back to its behaviour's collection when it
    // goes. One that collection does not hold becomes the line's (and the
    // collection's), unless another owner has it.
    AreaCollection* areas = record.behaviour ? record.behaviour->get_areas() : nullptr;
    // Three cases pass: an area already in the collection is used as it is, one outside it is
    // taken from the stream and inserted, and without a collection it is only taken. Both refusals
    // throw before any member is set.
    const bool held = areas && areas->indexOf(area) >= 0;
    if (!held && !PStreamTakeObject(is, area))
        throw InvalidPStream_Exception();
    if (areas && !held)
        areas->insert_area(area);
    m_mesh = record.mesh;
    m_behaviour = record.behaviour;
    set_area(area);
    if (is_shown() && area->get_hidden_state())
        area->set_hidden(false);
    else if (!is_shown() && !area->get_hidden_state())
        area->set_hidden(true);
    m_drawingDisabled = record.drawingDisabled;
}
