/*
 * Keeps a set of sample plants drawing with one shared materials table and one pair of densities.
 * check_object or create_common_items copies the table from a plant; set_common_materials lends it
 * to the loaded samples and notes their own densities in m_lent. set_old_materials ends the loan,
 * and runs before create_common_items or read replaces the table. For seeding,
 * makeSeedlingGenerator copies the deformers into the samples, and seedlings ask placed_box for
 * boxes measured on plant copies. Those boxes are cached under m_boxLock and dropped when a
 * deformed set changes frame or new contents are read.
 */
#include "scene3d/vegetation/TreeContents.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/responders/GMover.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/terrain/ObjectCache.h"
#include "scene3d/vegetation/CellTree.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/viewbase/ViewPortSettings.h"

G_IMPLEMENT_META_BUILDER(TreeContents, ObjectSetContents, &g_h3DModule,
                         &::G3DStreamBuilder<TreeContents>)

namespace
{
const unsigned kTreeNotPlantText = 12177, kTreeMaterialCountText = 12178,
               kTreeGeneratorContentsText = 12179, kTreeNoMaterialsText = 12180,
               kTreeOtherCountText = 12181, kTreeOtherNamesText = 12182;
const unsigned long kTreeReportStyle = 1025, kTreeQuestionStyle = 3072;
const unsigned long kTreeAnswerAddAnyway = 1;
// Stored versions: up to 4 the materials are a counted list of shaders;
// version 1 keeps a box; deformers from 3; densities from 4.
const uint8_t kTreeLastShaderList = 4, kTreeWithBox = 1, kTreeFirstWithDeformers = 3,
              kTreeFirstWithDensities = 4;

const AcceptDropTable kTreeContentsDrops[] = {
    {&Plant::gMetaClass_, 0}, {&G3D_Object::gMetaClass_, 2}, {nullptr, 0}};
const AcceptDropMeta kTreeContentsRules(&TreeContents::gMetaClass_, kTreeContentsDrops);

int MaterialCountOf(const Plant* plant)
{
    MaterialsTable* table = plant ? plant->get_materials() : nullptr;
    return table ? int(table->getCount()) : 0;
}

// A null table, an index past the end and an empty slot all give a default GString, so the caller
// compares names without checking first.
GString MaterialNameAt(const MaterialsTable* table, long i)
{
    const Shader* material = table && i < table->getCount() ? table->at(i) : nullptr;
    return material ? material->get_label() : GString();
}
} // namespace

TreeContents::TreeContents() : m_deformers(std::make_unique<CellDeformers>()) {}

TreeContents::TreeContents(StreamableInit init)
    : ObjectSetContents(init), m_deformers(std::make_unique<CellDeformers>())
{
}

TreeContents::~TreeContents()
{
    // No plant may keep drawing with a table that goes.
    set_old_materials();
}

unsigned char TreeContents::valid_type(DraggedObject& dragged)
{
    const GMetaClass* meta = dragged.get_object_class_id();
    return meta && meta->isKindOf(Plant::gMetaClass_) ? 1 : 0;
}

int TreeContents::nMaterials() const
{
    return m_materials ? int(m_materials->getCount()) : 0;
}

bool TreeContents::has_deformers() const
{
    return m_deformers && m_deformers->getCount() > 0;
}

bool TreeContents::check_object(const GObjectPlace& place, G3D_Object* object)
{
    if (!ObjectSetContents::check_object(place, object))
        return false;
    auto* plant = g_cast<Plant>(object);
    // An object that is not a plant counts as having no materials, so it is refused as a first
    // sample.
    const int m = MaterialCountOf(plant);
    if (nSamples() > 0)
    {
        // Equal counts are required because set_common_materials passes over any sample whose
        // count differs from the shared table's.
        if (m != nMaterials())
        {
            GMessageBox(kTreeReportStyle, g_h3DModule, kTreeOtherCountText);
            return false;
        }
        // Each differing name asks its own question, and the first answer other than "add anyway"
        // refuses the plant: with two differing names out of three, up to two questions appear.
        for (long i = 0; i < m; ++i)
            if (MaterialNameAt(plant->get_materials(), i) != MaterialNameAt(m_materials.get(), i) &&
                GMessageBox(kTreeQuestionStyle, g_h3DModule, kTreeOtherNamesText) !=
                    kTreeAnswerAddAnyway)
                return false;
    }
    else
    {
        if (m == 0)
        {
            GMessageBox(kTreeReportStyle, g_h3DModule, kTreeNoMaterialsText);
            return false;
        }
        // A table already held is kept. The copy belongs to the contents, so it does not depend on
        // the plant's own table.
        if (!m_materials)
            m_materials.reset(static_cast<MaterialsTable*>(plant->get_materials()->clone(true)));
    }
    object_accepted = 1;
    return true;
}

void TreeContents::create_common_items()
{
    if (nSamples() <= 0)
        return;
    G3D_Object* sample = ObjectSeedling::Cache.get(*get_locations()->at(0), this, true);
    // Lent plants hold a plain pointer to the table, so the loan must end before the table is
    // destroyed.
    set_old_materials();
    m_materials.reset();
    if (auto* plant = g_cast<Plant>(sample); plant && plant->get_materials())
        m_materials.reset(static_cast<MaterialsTable*>(plant->get_materials()->clone(true)));
}

bool TreeContents::isTranslucent()
{
    if (!m_materials)
        return false;
    for (long i = 0; i < m_materials->getCount(); ++i)
        if (Shader* material = m_materials->at(i); material && material->isTranslucent())
            return true;
    return false;
}

void TreeContents::set_common_materials(Projector& projector, RendererType type)
{
    // This return comes before set_old_materials, so a call with a low type leaves an existing
    // loan as it is.
    if (int(type) <= int(RendererType::Wireframe) || !m_materials)
        return;
    // Without ending an earlier loan first, materials_lent would skip those plants below and they
    // would keep the densities of the earlier call.
    set_old_materials();
    clear_flip_boards();
    for (int i = 0; i < nSamples(); ++i)
    {
        const GObjectPlace& place = *get_locations()->at(i);
        ObjectData* data = ObjectSeedling::Cache.get_data(place, this);
        G3D_Object* loaded = data ? data->loadedObject() : nullptr;
        // Only samples already loaded take part; the others are passed over without a report.
        if (!loaded)
            continue;
        auto* plant = g_cast<Plant>(loaded);
        if (!plant)
        {
            ReportSample(kTreeNotPlantText, place);
            continue;
        }
        if (MaterialCountOf(plant) != nMaterials())
        {
            ReportSample(kTreeMaterialCountText, place);
            continue;
        }
        if (plant->materials_lent())
            continue; // a second place of the same plant
        // The plant's own densities are saved before the assignments below overwrite them;
        // set_old_materials restores them from this record.
        m_lent.push_back({plant, plant->foliage_density, plant->foliage_shadow_density});
        plant->lend_materials(m_materials.get());
        plant->foliage_density = foliage_density;
        plant->foliage_shadow_density = foliage_shadow_density;
        prepare_lent_sample(place, plant, projector, type);
    }
}

void TreeContents::set_old_materials()
{
    // A record whose plant pointer is null is passed over. The list is cleared at the end, so a
    // second call in a row changes nothing.
    for (auto l = m_lent.rbegin(); l != m_lent.rend(); ++l)
        if (Plant* plant = l->plant.get())
        {
            plant->lend_materials(nullptr);
            plant->foliage_density = l->density;
            plant->foliage_shadow_density = l->shadowDensity;
        }
    m_lent.clear();
}

void TreeContents::go_to_frame(long frame, GAnimationTrack::Field field)
{
    ObjectSetContents::go_to_frame(frame, field);
    // Boxes measured with the deformers of one frame may not fit another. Without deformers the
    // seedlings do not use this cache.
    if (has_deformers())
    {
        GSingleLock lock(m_boxLock);
        m_boxCache.clear();
    }
}

SeedlingGenerator* TreeContents::makeSeedlingGenerator()
{
    for (int i = 0; i < nSamples(); ++i)
    {
        auto* plant =
            g_cast<Plant>(ObjectSeedling::Cache.get(*get_locations()->at(i), this, false));
        if (!plant)
            continue;
        // Under the tree's lock, which every walk over its cells holds.
        GSingleLock lock(plant->lock);
        CellDeformers* own = plant->get_deformers();
        // Emptying the plant's list first keeps repeated seeding from piling up copies: two runs
        // with three deformers leave three, not six. The list is emptied even when the contents
        // have no deformers.
        own->free_all();
        for (long d = 0; d < m_deformers->getCount(); ++d)
            if (CellDeformer* deformer = m_deformers->at(d))
                own->insert(static_cast<CellDeformer*>(deformer->clone(true)));
        plant->invalidate();
    }
    return nSamples() > 0 ? new TreeSeedlingGenerator(this) : nullptr;
}

// Looks the place up, measures outside the box lock, then looks again before storing. The box lock
// and the plant's lock are never held together here, so other threads can use the cache while a
// plant is cloned and measured. If the clone is null, a default box is stored and returned.
GBox TreeContents::placed_box(Plant* plant, const Matrix3D& placement)
{
    const Vector3D at = placement.get_shift();
    {
        GSingleLock lock(m_boxLock);
        for (auto r = m_boxCache.rbegin(); r != m_boxCache.rend(); ++r)
            if (r->placement.get_shift() == at)
                return r->box;
    }
    // Measured on a copy: the sample that threads draw is never moved.
    std::unique_ptr<Plant> copy;
    {
        // The plant's lock is needed only while cloning; placing and measuring work on the private
        // copy.
        GSingleLock treeLock(plant->lock);
        copy.reset(static_cast<Plant*>(plant->clone(true)));
    }
    GBox box;
    if (copy)
    {
        copy->assign_loc_matr(placement);
        copy->updateBox();
        box = copy->box;
    }
    GSingleLock lock(m_boxLock);
    // Another thread may have stored the same place in the meantime, so its entry is overwritten
    // rather than a second one added for the same translation.
    for (auto r = m_boxCache.rbegin(); r != m_boxCache.rend(); ++r)
        if (r->placement.get_shift() == at)
        {
            r->box = box;
            return box;
        }
    m_boxCache.push_back({box, placement});
    return box;
}

int TreeContents::box_cache_count()
{
    GSingleLock lock(m_boxLock);
    return int(m_boxCache.size());
}

void TreeContents::clear_placed_boxes()
{
    GSingleLock lock(m_boxLock);
    m_boxCache.clear();
}

// The order must match the version 5 path of read: the shadow density and its track come before
// the foliage density, with the accepted flag as a full word between the pairs.
void TreeContents::write(opstream& os)
{
    os.writeByte(version);
    ObjectSetContents::write(os);
    os.writeStreamablePointer(m_materials.get(), true);
    m_deformers->save(os);
    os << foliage_shadow_density << m_shadowDensityTrack;
    os.writeDWord(object_accepted);
    os << foliage_density << m_densityTrack;
}

void TreeContents::delete_materials_table()
{
    m_materials.reset();
}

void TreeContents::read(ipstream& is)
{
    air_brush = 1;
    const uint8_t stored = is.readByte();
    is.check();
    // A stream newer than this class is refused before the loan, the samples or the table are
    // touched.
    if (stored > version)
        throw OldVersionOfClass_Exception(stored, "TreeContents");
    set_old_materials();
    ObjectSetContents::read(is);
    std::unique_ptr<MaterialsTable> table;
    if (stored > kTreeLastShaderList)
        table.reset(ReadOwnedPointerOf<MaterialsTable>(is));
    else
    {
        table = std::make_unique<MaterialsTable>();
        table->loadAsArray(is);
    }
    if (stored == kTreeWithBox)
    {
        GBox dropped;
        is >> dropped;
    }
    // Parts that an older stream lacks keep their defaults: version 2 ends after the shader list,
    // giving no deformers and densities of 1.0, while version 3 adds deformers but still leaves
    // both densities at 1.0.
    auto deformers = std::make_unique<CellDeformers>();
    if (stored >= kTreeFirstWithDeformers)
        deformers->load(is);
    double shadowDensity = 1.0, density = 1.0;
    if (stored >= kTreeFirstWithDensities)
    {
        is >> shadowDensity >> m_shadowDensityTrack;
        (void)is.readDWord();
        is >> density >> m_densityTrack;
    }
    is.check();
    // The table, deformers and densities wait in locals until the stream check has returned, and
    // only then replace the members.
    m_materials = std::move(table);
    m_deformers = std::move(deformers);
    foliage_density = density;
    foliage_shadow_density = shadowDensity;
    // The stored word for this flag is read above only to keep the stream position; the flag
    // becomes 1 whatever it held.
    object_accepted = 1;
    // The cached boxes were measured with the deformers just replaced.
    GSingleLock lock(m_boxLock);
    m_boxCache.clear();
}

TreeSeedling::TreeSeedling(GardenerContents* contents, ObjectSeedlingData* data)
    : ObjectSeedling(contents, data)
{
    set_of_object_set(g_cast<TreeContents>(contents) != nullptr);
}

GBox TreeSeedling::bounding_box(G3D_Object* object, const Matrix3D& placement)
{
    auto* trees = g_cast<TreeContents>(get_contents());
    if (!trees)
        return GBox();
    auto* plant = g_cast<Plant>(object);
    // Undeformed plants take the ordinary box, which spares the clone and the cache entry that
    // placed_box needs.
    if (!plant || !trees->has_deformers())
        return ObjectSeedling::bounding_box(object, placement);
    return trees->placed_box(plant, placement);
}

TreeSeedlingGenerator::TreeSeedlingGenerator(GardenerContents* contents)
    : ObjectSeedlingGenerator(contents)
{
    if (g_cast<TreeContents>(contents))
        return;
    ViewPortSettings::CallOnRenderingWindowThread(
        [] { GMessageBox(kTreeReportStyle, g_h3DModule, kTreeGeneratorContentsText); });
}

Seedling* TreeSeedlingGenerator::current()
{
    // Outside an object set there is no object data to attach, so a plain Seedling is made.
    if (!of_object_set())
        return new Seedling(m_contents);
    return new TreeSeedling(m_contents, makeObjectData());
}
