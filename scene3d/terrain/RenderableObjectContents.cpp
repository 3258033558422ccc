/*
 * Lends the samples of an object set one common look for the time of a drawing and takes it back
 * afterwards. create_common_items builds the material, and areas if there are some, from the first
 * sample and hangs both on a private mesh. set_common_materials then lends them to each loaded
 * renderable sample and notes in m_replaced what to undo, and set_old_materials works through
 * those notes. Whatever replaces or ends the common items must call set_old_materials first, since
 * samples may still be wearing them. The seedling classes at the end hand the set's samples to the
 * gardener.
 */
#include "scene3d/terrain/RenderableObjectContents.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/responders/GMover.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/terrain/ObjectCache.h"
#include "scene3d/viewbase/ViewPortSettings.h"

G_IMPLEMENT_META_BUILDER(RenderableObjectContents, ObjectSetContents, &g_h3DModule,
                         &::G3DStreamBuilder<RenderableObjectContents>)

namespace
{
const unsigned kNotRenderableText = 12170, kRenderableGeneratorContentsText = 12171;
// The construct flag of the behaviours the contents makes.
const unsigned char kRenderableContentsAreasFlag = 1;

/// The private object the common material and areas belong to: a mesh of
/// one point that stands nowhere.
class CommonMaterialMesh : public RenderableMesh
{
public:
    long get_vertices_count() override { return 1; }
    long get_faces_count() override { return 1; }
    Vector3D get_vertex(long) override { return Vector3D(0, 0, 0); }
    Vector3D get_normal(long) override { return Vector3D(0, 0, 1); }
    long nearest_vertex(const Vector3D&) override { return 0; }
    // The one face that is counted has no corners to give; false tells so and leaves the array
    // unwritten.
    bool get_face(long, long*, int) override { return false; }
};

/// The first mesh shader among the shader's elements, in order.
MeshShader* FirstMeshShaderOf(Shader* shader)
{
    // Null is allowed, so callers can pass an object's shaders without testing them.
    if (!shader)
        return nullptr;
    for (long i = 0; i < shader->getCount(); ++i)
        if (auto* found = g_cast<MeshShader>(shader->at(i)))
            return found;
    return nullptr;
}

const AcceptDropTable kRenderableContentsDrops[] = {{&ProjectableMesh::gMetaClass_, 2},
                                                    {&RenderableObject::gMetaClass_, 0},
                                                    {&G3D_Object::gMetaClass_, 2},
                                                    {nullptr, 0}};
const AcceptDropMeta kRenderableContentsRules(&RenderableObjectContents::gMetaClass_,
                                              kRenderableContentsDrops);
} // namespace

RenderableObjectContents::RenderableObjectContents() : m_commonMesh(new CommonMaterialMesh)
{
    // An area behaviour is there from the start, so that lent_areas finds a collection even before
    // any common items are made.
    m_commonMesh->attach_behaviour(new AreaEditBehaviour(nullptr, kRenderableContentsAreasFlag));
    m_commonMesh->attach_shader(new MeshShader);
}

RenderableObjectContents::RenderableObjectContents(StreamableInit init)
    : ObjectSetContents(init), m_commonMesh(new CommonMaterialMesh)
{
    m_commonMesh->attach_behaviour(new AreaEditBehaviour(nullptr, kRenderableContentsAreasFlag));
    m_commonMesh->attach_shader(new MeshShader);
}

RenderableObjectContents::~RenderableObjectContents()
{
    // Samples lent our material must not keep it once it goes.
    set_old_materials();
    m_commonMesh->condemn();
}

unsigned char RenderableObjectContents::valid_type(DraggedObject& dragged)
{
    // An object without a class id is refused like one of a foreign class.
    const GMetaClass* meta = dragged.get_object_class_id();
    return meta && meta->isKindOf(RenderableObject::gMetaClass_) ? 1 : 0;
}

bool RenderableObjectContents::isTranslucent()
{
    return m_commonMaterial && m_commonMaterial->isTranslucent();
}

Shader* RenderableObjectContents::common_mesh_shader() const
{
    return FirstMeshShaderOf(m_commonMaterial);
}

void RenderableObjectContents::drop_common_areas()
{
    if (AreaEditBehaviour* behaviour = AreaEditBehaviour::Of(m_commonMesh))
    {
        // Taken off the mesh before it is destroyed, so the mesh keeps no pointer to it.
        // m_commonAreas only points at what the behaviour owned and must be cleared along with it;
        // callers attach a new behaviour afterwards.
        m_commonMesh->detach_behaviour(behaviour);
        GStreamable::destroy(behaviour); // and the areas it holds
    }
    m_commonAreas = nullptr;
}

void RenderableObjectContents::create_common_items()
{
    // With no samples, or a first one that is not renderable, the present common items stay as
    // they are.
    if (nSamples() <= 0)
        return;
    auto* sample =
        g_cast<RenderableObject>(ObjectSeedling::Cache.get(*get_locations()->at(0), this, true));
    if (!sample)
        return;
    // Comes before the sample's shaders are read below: while the sample is lent the common
    // material, get_shaders could give that instead of its own.
    set_old_materials();
    drop_common_areas();
    Shader* material = nullptr;
    if (Shader* own = sample->get_shaders())
    {
        // A mesh shader is not copied, even when it has no areas: the material gets a fresh one,
        // and only the areas are cloned. Any other shader is cloned whole.
        if (MeshShader* meshShader = FirstMeshShaderOf(own))
        {
            if (AreaCollection* areas = meshShader->get_area_collection())
                m_commonAreas = static_cast<AreaCollection*>(areas->clone(true));
            material = new Shader;
            material->insert(new MeshShader);
        }
        else
            material = static_cast<Shader*>(own->clone(true));
    }
    else
        material = new Shader;
    // Without areas of its own the behaviour holds an empty collection.
    m_commonMesh->attach_behaviour(
        new AreaEditBehaviour(m_commonAreas, kRenderableContentsAreasFlag));
    m_commonMesh->new_shaders(material, true);
    m_commonMaterial = material;
    // Must follow the choice of m_commonMaterial, because the mesh shader to tie is looked up in
    // it.
    attach_common_mesh_shader(true);
}

void RenderableObjectContents::attach_common_mesh_shader(bool attach)
{
    // The cast holds because common_mesh_shader returns nothing but a mesh shader or null; a
    // material without one is left alone.
    if (auto* meshShader = static_cast<MeshShader*>(common_mesh_shader()))
        meshShader->set_attached_object(attach ? m_commonMesh : nullptr);
}

AreaCollection* RenderableObjectContents::lent_areas() const
{
    if (m_commonAreas)
        return m_commonAreas;
    AreaEditBehaviour* behaviour = AreaEditBehaviour::Of(m_commonMesh);
    return behaviour ? behaviour->get_areas() : nullptr;
}

void RenderableObjectContents::set_common_materials(Projector& projector, RendererType type)
{
    if (!m_commonMaterial)
        return;
    // Undoes an earlier lending first. Otherwise a second call in a row would note the common
    // material as the sample's own shader.
    set_old_materials();
    clear_flip_boards();
    for (int i = 0; i < nSamples(); ++i)
    {
        const GObjectPlace& place = *get_locations()->at(i);
        ObjectData* data = ObjectSeedling::Cache.get_data(place, this);
        G3D_Object* loaded = data ? data->loadedObject() : nullptr;
        // A sample that is not loaded is passed over and gets no record, so there is nothing to
        // undo for it.
        if (!loaded)
            continue;
        auto* object = g_cast<RenderableObject>(loaded);
        if (!object)
        {
            ReportSample(kNotRenderableText, place);
            continue;
        }
        Replaced record;
        record.object = object;
        MeshShader* meshShader = FirstMeshShaderOf(object->get_shaders());
        AreaEditBehaviour* behaviour = meshShader ? meshShader->get_area_edit_behaviour() : nullptr;
        // A sample with an area behaviour of its own keeps its shader and is lent only the areas.
        // One without a mesh shader, or whose mesh shader has no such behaviour, borrows the whole
        // material.
        if (behaviour && !behaviour->areas_lent())
        {
            behaviour->lend_areas(lent_areas());
            record.areas = true;
        }
        else if (!behaviour)
        {
            // Borrowed, the material stays the common mesh's even if the
            // sample goes while it wears it.
            record.shader = object->get_shaders();
            object->borrow_shaders(m_commonMaterial);
        }
        m_replaced.push_back(record);
        // Runs after the lending, so that what is prepared from the sample shows the common look.
        prepare_lent_sample(place, object, projector, type);
    }
}

void RenderableObjectContents::set_old_materials()
{
    // Backwards, so that for an object borrowed twice the earliest record, holding the earliest
    // shader, is put back last.
    for (auto r = m_replaced.rbegin(); r != m_replaced.rend(); ++r)
    {
        RenderableObject* object = r->object.get();
        if (r->areas)
        {
            if (object)
                if (AreaEditBehaviour* behaviour = AreaEditBehaviour::Of(object))
                    behaviour->lend_areas(nullptr);
            // Nothing to destroy when the object has gone: its own areas stayed with its behaviour
            // all the time.
            continue;
        }
        if (!object)
        {
            // Its object went while it was lent ours: nobody holds it.
            GStreamable::destroy(r->shader);
            continue;
        }
        // The loan ends before the sample's own shader is put back in place of the borrowed one.
        object->borrow_shaders(nullptr);
        object->new_shaders(r->shader, false);
    }
    // With the list empty a further call does nothing, which lets the other methods call this as a
    // first step at any time.
    m_replaced.clear();
}

bool RenderableObjectContents::add_string_to_list(GObject*)
{
    return true;
}

bool RenderableObjectContents::accounted(RenderableObject* object)
{
    // The test for null matters: a record whose object has gone also yields null and would match a
    // null argument.
    for (const Replaced& r : m_replaced)
        if (object && r.object.get() == object)
            return true;
    return false;
}

SeedlingGenerator* RenderableObjectContents::makeSeedlingGenerator()
{
    // A set without samples has no generator, and the caller gets null.
    return nSamples() > 0 ? new RenderableObjectSeedlingGenerator(this) : nullptr;
}

void RenderableObjectContents::write(opstream& os)
{
    os.writeByte(version);
    ObjectSetContents::write(os);
    // The mesh shader would write the private mesh it is attached to.
    attach_common_mesh_shader(false);
    os.writeStreamablePointer(m_commonMaterial, false);
    // Tied again at once, since the contents stays in use after it is saved.
    attach_common_mesh_shader(true);
    os.writeStreamablePointer(m_commonAreas, false);
}

void RenderableObjectContents::read(ipstream& is)
{
    const uint8_t stored = is.readByte();
    is.check();
    if (stored > version)
        throw OldVersionOfClass_Exception(stored, "RenderableObjectContents");
    ObjectSetContents::read(is);
    // Held by a smart pointer until the whole record is in, so that a failing check frees what was
    // read and leaves the present common items in place.
    std::unique_ptr<Shader> material(ReadOwnedPointerOf<Shader>(is));
    is.check();
    // Such a record ends here, with no areas after the material. The material just read is freed
    // on return.
    if (stored == 0)
    {
        // The common material of the oldest records is made anew.
        create_common_items();
        return;
    }
    std::unique_ptr<AreaCollection> areas(ReadOwnedPointerOf<AreaCollection>(is));
    is.check();
    // From here on the old items are given up: first the samples let go of them, then the areas
    // leave the mesh, and only then do the new ones move in.
    set_old_materials();
    drop_common_areas();
    // The plain pointer is taken before release hands the collection to the behaviour, which owns
    // it from then on.
    m_commonAreas = areas.get();
    m_commonMesh->attach_behaviour(
        new AreaEditBehaviour(areas.release(), kRenderableContentsAreasFlag));
    m_commonMaterial = material.release();
    m_commonMesh->new_shaders(m_commonMaterial, true);
    attach_common_mesh_shader(true);
}

RenderableObjectSeedling::RenderableObjectSeedling(GardenerContents* contents,
                                                   ObjectSeedlingData* data)
    : ObjectSeedling(contents, data)
{
    set_of_object_set(g_cast<RenderableObjectContents>(contents) != nullptr);
}

RenderableObjectSeedlingGenerator::RenderableObjectSeedlingGenerator(GardenerContents* contents)
    : ObjectSeedlingGenerator(contents)
{
    if (g_cast<RenderableObjectContents>(contents))
        return;
    // The message is handed to the rendering window's thread instead of being shown by whichever
    // thread makes the generator.
    ViewPortSettings::CallOnRenderingWindowThread(
        [] { GMessageBox(MsgBox::ErrorFlags, g_h3DModule, kRenderableGeneratorContentsText); });
}

Seedling* RenderableObjectSeedlingGenerator::current()
{
    // Without an object set there is no object data to make, so a plain seedling is returned.
    if (!of_object_set())
        return new Seedling(m_contents);
    return new RenderableObjectSeedling(m_contents, makeObjectData());
}
