/*
 * Scatters plant objects that share one materials table and one wind. A dropped plant passes
 * check_object, and create_common_items clones the first sample's table as the shared one. When a
 * drawing begins, the ViewPortDrawing hook readies the plant copies; a rendering thread then gets
 * its copy number from get_thread_idx, and apply_modifiers bends a copy for one placement after
 * another. set_common_materials lends the shared table to the cached plants, and set_old_materials
 * must take it back before that table is deleted. Copy numbers in use are kept in PlantCopyLeases
 * under its lock and freed when their thread ends.
 */
#include "plugins/Greenfetch/PlantContents.h"

#include "base/pstream.h"
#include "gui/application/ScriptConsent.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/responders/GMover.h"
#include "plugins/Greenfetch/GreenfetchModule.h"
#include "plugins/Greenfetch/PlantEngine/PlantGeom.h"
#include "plugins/Greenfetch/PlantObject.h"
#include "plugins/Scatterer/PlacedContentsImpl.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/forests/Forester.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/terrain/ObjectCache.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

G_IMPLEMENT_META_BUILDER(PyPlantContents, ObjectSetContents, &g_hGreenfetchModule,
                         &::G3DStreamBuilder<PyPlantContents>)
MRV_IMPLEMENT_PLACED_META(&g_hGreenfetchModule, PyPlantArrayContents, PyPlantContents, Scatterer)
MRV_IMPLEMENT_PLACED_META(&g_hGreenfetchModule, PyPlantClusterContents, PyPlantContents,
                          ScatteredObjectsClusters)

namespace
{
// The scene library's messages about the plants placed.
constexpr unsigned kNoMaterialsText = 12180;
constexpr unsigned kOtherCountText = 12181;
constexpr unsigned kOtherNamesText = 12182;
// Message box flags: an error with OK, a warning with OK and Cancel.
constexpr unsigned long kPlantErrorBox = MsgBox::ErrorFlags;
constexpr unsigned long kPlantAskBox = 0x0400 | 0x0800;
// The one answer that accepts; check_object takes any other return value as a refusal.
constexpr unsigned long kPlantBoxOK = 1;
// Reading before this version, the shared table comes from the first sample.
constexpr uint8_t kContentsWindVersion = 1;
// A version 1 record holds the wind but no table, a version 0 record neither.
constexpr uint8_t kContentsTableVersion = 2;

// A terrain is refused, a plant accepted, any other object refused.
const AcceptDropTable kPlantContentsDrops[] = {{&ProjectableMesh::gMetaClass_, 2},
                                               {&PyPlantObject::gMetaClass_, 0},
                                               {&G3D_Object::gMetaClass_, 2},
                                               {nullptr, 0}};
const AcceptDropTable kPlantArrayDrops[] = {{&ProjectableMesh::gMetaClass_, 2},
                                            {&PyPlantObject::gMetaClass_, 0},
                                            {&G3D_Object::gMetaClass_, 2},
                                            {nullptr, 0}};
const AcceptDropTable kPlantClusterDrops[] = {{&ProjectableMesh::gMetaClass_, 2},
                                              {&PyPlantObject::gMetaClass_, 0},
                                              {&G3D_Object::gMetaClass_, 2},
                                              {nullptr, 0}};
const AcceptDropMeta kPlantContentsRules(&PyPlantContents::gMetaClass_, kPlantContentsDrops);
const AcceptDropMeta kPlantArrayRules(&PyPlantArrayContents::gMetaClass_, kPlantArrayDrops);
const AcceptDropMeta kPlantClusterRules(&PyPlantClusterContents::gMetaClass_, kPlantClusterDrops);

// Equal pointers settle the comparison before strcmp has to read the texts.
bool SameLabel(const GString& a, const GString& b)
{
    return a.c_str() == b.c_str() || std::strcmp(a.c_str(), b.c_str()) == 0;
}
} // namespace

// --- life ---------------------------------------------------------------------------------

/// The plant copies that living threads hold, each by one thread.
struct PlantCopyLeases
{
    // Guards both containers below. They change together, so `held` is exactly the set of copy
    // numbers found in `holders`.
    std::mutex lock;
    std::map<std::thread::id, int> holders;
    std::set<int> held;
};

namespace
{
/// The leases this thread holds, given back when it ends.
struct HeldCopies
{
    // Weak, so that a thread outliving the contents does not keep their lease table alive; lock()
    // then yields null and the entry is passed over.
    std::vector<std::weak_ptr<PlantCopyLeases>> leases;
    ~HeldCopies()
    {
        // A thread_local is destroyed on its own thread, so this id is the key that get_thread_idx
        // stored. The entry has to go, because a later thread may be given the same id and would
        // inherit the copy.
        const std::thread::id me = std::this_thread::get_id();
        for (const std::weak_ptr<PlantCopyLeases>& held : leases)
            if (std::shared_ptr<PlantCopyLeases> table = held.lock())
            {
                // Declared after the shared pointer, so the mutex is unlocked before the table can
                // be freed, should this be its last owner.
                std::lock_guard<std::mutex> hold(table->lock);
                const auto found = table->holders.find(me);
                if (found == table->holders.end())
                    continue;
                table->held.erase(found->second);
                table->holders.erase(found);
            }
    }
};
thread_local HeldCopies tHeldCopies;
} // namespace

PyPlantContents::PyPlantContents() : m_leases(std::make_shared<PlantCopyLeases>())
{
    // The wind starts switched off: until it is enabled get_thread_idx answers 0 and
    // apply_modifiers does nothing.
    m_wind.setEnable(0);
    ViewPortSettings::RegisterRenderingHook(ViewPortSettings::Reason_DrawBegins, &ViewPortDrawing,
                                            this);
}

PyPlantContents::PyPlantContents(StreamableInit init)
    : ObjectSetContents(init), m_leases(std::make_shared<PlantCopyLeases>())
{
    // read() leaves this setting alone for a record too old to hold a wind.
    m_wind.setEnable(0);
    ViewPortSettings::RegisterRenderingHook(ViewPortSettings::Reason_DrawBegins, &ViewPortDrawing,
                                            this);
}

PyPlantContents::~PyPlantContents()
{
    // The hook carries this object as its data pointer, so it is removed first. The loans end
    // next, since plants may still wear the table that the delete below frees.
    ViewPortSettings::UnRegisterRenderingHook(ViewPortSettings::Reason_DrawBegins, &ViewPortDrawing,
                                              this);
    set_old_materials();
    delete m_common_materials;
}

unsigned char PyPlantContents::valid_type(DraggedObject& dragged)
{
    const GMetaClass* meta = dragged.get_object_class_id();
    return meta && meta->isKindOf(PyPlantObject::gMetaClass_) ? 1 : 0;
}

bool PyPlantContents::check_object(const GObjectPlace& place, G3D_Object* object)
{
    if (!ObjectSetContents::check_object(place, object))
        return false;
    auto* plant = g_cast<PyPlantObject>(object);
    // A plant whose script is not trusted asks at the drop, naming the
    // library place it comes from.
    if (plant && !plant->script_allowed())
    {
        if (!ScriptConsent::Approve(plant->carrier_label(), place.get_string(),
                                    plant->carrier_text()))
            return false;
        plant->set_script_allowed(true);
    }
    // An object that is no plant has no table here and ends in the message about missing
    // materials.
    MaterialsTable* own = plant ? plant->materials() : nullptr;
    if (!own || own->getCount() == 0)
    {
        GMessageBox(kPlantErrorBox, g_h3DModule, kNoMaterialsText);
        return false;
    }
    // The first sample has nothing to agree with; its own table is the one create_common_items
    // will copy.
    if (nSamples() == 0)
        return true;
    // No plant can have -1 materials, so while samples exist without a shared table each further
    // plant is refused.
    const long shared = m_common_materials ? m_common_materials->getCount() : -1;
    if (own->getCount() != shared)
    {
        GMessageBox(kPlantErrorBox, g_h3DModule, kOtherCountText);
        return false;
    }
    // Materials are compared by position. Tables "bark, leaf" and "bark, needle" bring one
    // question, at index 1; the first answer other than OK refuses the plant.
    for (long i = 0; i < shared; ++i)
        if (!SameLabel(own->at(i)->get_label(), m_common_materials->at(i)->get_label()) &&
            GMessageBox(kPlantAskBox, g_h3DModule, kOtherNamesText) != kPlantBoxOK)
            return false;
    return true;
}

void PyPlantContents::create_common_items()
{
    // Plants may still wear the old table, so the loans end before it is deleted. The pointer is
    // cleared as well, because the returns below can leave without a new table.
    set_old_materials();
    delete m_common_materials;
    m_common_materials = nullptr;
    if (nSamples() <= 0)
        return;
    auto* plant =
        g_cast<PyPlantObject>(ObjectSeedling::Cache.get(*get_locations()->at(0), this, true));
    // When the first sample yields no plant or no table the shared pointer stays null, and
    // set_common_materials then lends nothing.
    if (plant && plant->materials())
        m_common_materials = static_cast<MaterialsTable*>(plant->materials()->clone(true));
}

// --- rendering ----------------------------------------------------------------------------

void PyPlantContents::set_common_materials(Projector& projector, RendererType type)
{
    if (type <= RendererType::Wireframe || !m_common_materials)
        return;
    clear_flip_boards();
    // Ends the loans of an earlier call, so that m_saved_materials lists just the plants lent to
    // from here on.
    set_old_materials();
    for (G3D_Object* object : ObjectSeedling::Cache.objects_of(this))
    {
        auto* plant = g_cast<PyPlantObject>(object);
        if (!plant)
            continue;
        // A plant still wearing a lent table at this point has it from elsewhere. It is not
        // recorded, so set_old_materials will not end a loan this object did not make.
        if (plant->wears_lent_materials())
            continue;
        SavedMaterials saved;
        saved.plant = plant;
        plant->lend_materials(m_common_materials);
        m_saved_materials.push_back(saved);
    }
    for (int i = 0; i < nSamples(); ++i)
        if (G3D_Object* sample = ObjectSeedling::Cache.get(*get_locations()->at(i), this, false))
            prepare_lent_sample(*get_locations()->at(i), sample, projector, type);
}

void PyPlantContents::set_old_materials()
{
    // A plant that went meanwhile took its own table with it.
    for (auto r = m_saved_materials.rbegin(); r != m_saved_materials.rend(); ++r)
        if (PyPlantObject* plant = r->plant.get())
            plant->take_back_materials();
    m_saved_materials.clear();
}

int PyPlantContents::CopiesCount()
{
    // hardware_concurrency() may return 0 when the number is unknown; the result is still at least
    // one copy.
    return GForkRendering::m_CPUNumber > 0 ? GForkRendering::m_CPUNumber
                                           : int(std::max(1u, std::thread::hardware_concurrency()));
}

int PyPlantContents::get_thread_idx(GRenderer&, RendererType type)
{
    // With the wind off nothing bends the plants, so the threads can share copy 0.
    if (type < RendererType::SoftwareVertex || !m_wind.isEnable())
        return 0;
    // Each rendering thread keeps the copy it was given first, so that no
    // two threads ever bend one plant, however the strips are cut and
    // however many drawings run at once.
    std::lock_guard<std::mutex> hold(m_leases->lock);
    const auto found = m_leases->holders.find(std::this_thread::get_id());
    if (found != m_leases->holders.end())
        return found->second;
    // The lowest free number keeps the copies few: with 0, 1 and 3 held the thread gets 2.
    int copy = 0;
    while (m_leases->held.count(copy))
        ++copy;
    m_leases->held.insert(copy);
    m_leases->holders.emplace(std::this_thread::get_id(), copy);
    // Reached once per thread and contents, as later calls return from the lookup above. Without
    // this entry the number would stay taken after the thread ends.
    tHeldCopies.leases.push_back(m_leases);
    return copy;
}

void PyPlantContents::update_plant_copies(bool restore)
{
    // The threads of a drawing that begins while others hold copies take
    // the next ones.
    int n = CopiesCount();
    {
        // With 8 rendering threads and 2 copies already held, 10 copies are prepared, so eight new
        // threads find numbers below 10. The lock is dropped before the loop, which may build
        // plants.
        std::lock_guard<std::mutex> hold(m_leases->lock);
        n += int(m_leases->holders.size());
    }
    for (int i = 0; i < nSamples(); ++i)
        for (int j = 0; j < n; ++j)
        {
            auto* plant = g_cast<PyPlantObject>(
                ObjectSeedling::Cache.get(*get_locations()->at(i), this, false, j));
            // A plant whose script waits for consent is not built here.
            if (!plant || !plant->script_allowed())
                continue;
            if (!plant->geometry())
                plant->build_plant();
            if (PyPlantWind* wind = plant->find_wind())
            {
                // A copy that already has a wind takes the current settings at each drawing, so
                // changes to the shared wind reach it without a new modifier.
                wind->copy_settings(m_wind);
                if (restore)
                    wind->restore_rest_pose();
            }
            else
            {
                // Each plant copy needs a wind of its own, because apply_modifiers sets a time
                // offset on it while other threads bend their copies.
                auto* copy = static_cast<PyPlantWind*>(m_wind.clone(true));
                copy->setEnable(1);
                plant->attach_modifier(copy);
            }
        }
}

void PyPlantContents::ViewPortDrawing(GCallBackReason, void* info, void* data)
{
    // The pointer given at registration; the hook is called for drawings in general, so those
    // without a viewport, previews and renderer types below the limit are left out next.
    auto* contents = static_cast<PyPlantContents*>(data);
    auto* drawing = static_cast<ViewPortSettings::Reason_BaseInfo*>(info);
    if (!drawing || !drawing->viewport || drawing->viewport->isPreviewWVP() ||
        drawing->renderer_type < Forester::MaxTypeForRendering)
        return;
    if (contents->m_wind.isEnable())
        contents->update_plant_copies(false);
    else if (contents->m_wind_applied)
    {
        // Cleared before restoring, so the rest pose is put back once after the wind goes off and
        // later calm drawings skip the work.
        contents->m_wind_applied = 0;
        contents->update_plant_copies(true);
    }
}

void PyPlantContents::apply_modifiers(G3D_Object* object, const Matrix3D& placement, int index)
{
    auto* plant = g_cast<PyPlantObject>(object);
    PyPlantWind* wind = plant ? plant->find_wind() : nullptr;
    if (!m_wind.isEnable() || !wind)
        return;
    // The plant takes the placement's matrix just while the wind is applied; its own is put back
    // below, since the same copy serves other placements.
    const Matrix3D kept = plant->get_loc_matr();
    plant->assign_loc_matr(placement);
    // Starts from the unbent shape, or the bending of the previous placement would add to this
    // one.
    wind->restore_rest_pose();
    // At least 1, to keep the division valid. With 4 seedlings the offsets are 0, 0.25, 0.5 and
    // 0.75 of the main period.
    const int count = std::max(1, get_seedlings_count());
    wind->set_time_offset(double(index) / count * wind->main_period());
    wind->apply();
    plant->assign_loc_matr(kept);
    m_wind_applied = 1;
}

SeedlingGenerator* PyPlantContents::makeSeedlingGenerator()
{
    // Without samples there is nothing to place, so callers have to expect null.
    return nSamples() > 0 ? new PyPlantSeedlingGenerator(this) : nullptr;
}

// --- streams ------------------------------------------------------------------------------

void PyPlantContents::write(opstream& os)
{
    // The version byte leads and the order below is the record's layout; read() must follow it
    // step for step.
    os.writeByte(version);
    ObjectSetContents::write(os);
    os.writeStreamable(&m_wind);
    os.writeStreamablePointer(m_common_materials, false);
}

void PyPlantContents::read(ipstream& is)
{
    const uint8_t stored = is.readByte();
    ObjectSetContents::read(is);
    if (stored >= kContentsWindVersion)
        is.readStreamable(&m_wind);
    if (stored >= kContentsTableVersion)
    {
        // Owned locally until the stream is checked, so the present table is replaced only after
        // that, and an exception from the check would free the new one.
        std::unique_ptr<MaterialsTable> table(ReadOwnedPointerOf<MaterialsTable>(is));
        is.check();
        set_old_materials();
        delete m_common_materials;
        m_common_materials = table.release();
    }
    else if (get_locations() && get_locations()->getCount() > 0)
        create_common_items();
}

// --- seedlings ----------------------------------------------------------------------------

PyPlantSeedling::PyPlantSeedling(GardenerContents* contents, ObjectSeedlingData* data)
    : ObjectSeedling(contents, data)
{
    // Marks the seedling by the actual type of its contents, so one made for contents that are not
    // plant contents is left unmarked.
    set_of_object_set(g_cast<PyPlantContents>(contents) != nullptr);
}

PyPlantSeedling::~PyPlantSeedling() = default;

GBox PyPlantSeedling::bounding_box(G3D_Object* object, const Matrix3D& matrix)
{
    // The matrix goes unused for a plant; other objects fall back to the base class.
    if (auto* plant = g_cast<PyPlantObject>(object))
        return plant->bounding_box();
    return ObjectSeedling::bounding_box(object, matrix);
}

PyPlantSeedlingGenerator::PyPlantSeedlingGenerator(GardenerContents* contents)
    : ObjectSeedlingGenerator(contents)
{
}

PyPlantSeedlingGenerator::~PyPlantSeedlingGenerator() = default;

Seedling* PyPlantSeedlingGenerator::current()
{
    // Outside an object set a plain seedling without object data is returned.
    if (!of_object_set())
        return new Seedling(m_contents);
    return new PyPlantSeedling(m_contents, makeObjectData());
}
