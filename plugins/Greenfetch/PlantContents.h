// Imported plants scattered over an area: an object set whose samples are
// plant objects, sharing one materials table and one wind, each placement
// swaying with a phase of its own and each rendering thread bending only
// its own copy of a plant. The array and cluster forms place them by the
// layouts of the scattering plug-in.
//
// `PyPlantContents` (version 2: the object set, the embedded wind, the shared table; older records
// take the table from the first sample) asks first about a dropped plant whose script is not
// trusted (the consent question, naming the library place), refuses plants without materials
// (12180), with another count (12181) and asks at each differing name (12182). A rendering hook
// (`Reason_DrawBegins`) prepares the copies of every sample, one per rendering thread: built when
// unbuilt and allowed, given the shared wind's settings (or a copy of it) or, once the wind is off,
// put back into their rest pose.
//
// The copy a thread bends is the thread's own, handed out in the order the threads of a rendering
// first ask (not the strip's width, which gives two threads one copy on narrow pictures, nor the
// strip index, which exceeds the copies when a thread draws several strips). Each placement sways
// at index / seedlings of the main period. The array and cluster forms are `PlacedContents` of
// Scatterer, whose members and meta-class macro (`PlacedContentsImpl.h`) other modules instantiate.
#pragma once

#include "base/GObject.h"
#include "plugins/Greenfetch/PlantWind.h"
#include "plugins/Scatterer/PlacedContents.h"
#include "scene3d/terrain/ObjectSeedling.h"
#include "scene3d/terrain/ObjectSetContents.h"

#include <memory>
#include <vector>

class MaterialsTable;
class PyPlantObject;
struct PlantCopyLeases;

class PyPlantContents : public ObjectSetContents
{
public:
    static constexpr uint8_t version = 2;

    PyPlantContents();
    explicit PyPlantContents(StreamableInit init);
    ~PyPlantContents() override;

    /// Plant objects.
    unsigned char valid_type(DraggedObject& dragged) override;
    /// A plant whose script is not trusted is asked about first; it must
    /// have materials, as many as the shared table, and is asked about at
    /// each name that differs.
    bool check_object(const GObjectPlace& place, G3D_Object* object) override;
    /// The shared table: a deep copy of the first sample's materials.
    void create_common_items() override;
    /// Every plant copy wears the shared table until set_old_materials.
    void set_common_materials(Projector& projector, RendererType type) override;
    void set_old_materials() override;
    /// 0 without wind or below software rendering; else the copy of the
    /// calling rendering thread: the lowest that no other thread holds,
    /// taken at its first call and held until the thread ends (through
    /// every drawing, also when a drawing of another view begins).
    int get_thread_idx(GRenderer& renderer, RendererType type) override;
    /// Bends the placed plant in the shared wind at its own phase.
    void apply_modifiers(G3D_Object* object, const Matrix3D& placement, int index) override;

    PyPlantWind& wind() { return m_wind; }
    MaterialsTable* common_materials() const { return m_common_materials; }
    /// The plant copies of every sample (one per rendering thread and one
    /// more for each copy held already) take the wind's settings (a copy
    /// of it when they have none) and are built when they have no
    /// geometry; with `restore` they go back to their rest pose.
    void update_plant_copies(bool restore);
    /// The number of copies: one per rendering thread.
    static int CopiesCount();

    /// Version 2: the object set, the wind, the shared table.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    SeedlingGenerator* makeSeedlingGenerator() override;

private:
    static void ViewPortDrawing(GCallBackReason reason, void* info, void* data);

    // A plant copy that wears the shared table.
    struct SavedMaterials
    {
        TGPointer<PyPlantObject> plant;
    };
    PyPlantWind m_wind;
    uint8_t m_wind_applied = 0;
    MaterialsTable* m_common_materials = nullptr;
    std::vector<SavedMaterials> m_saved_materials;
    // The copy each living rendering thread holds; the threads hold it
    // too, so that one ending after the contents gives back nothing.
    std::shared_ptr<PlantCopyLeases> m_leases;
};

class PyPlantArrayContents : public PlacedContents<PyPlantContents, Scatterer>
{
public:
    using PlacedContents::PlacedContents;
    G_DECLARE_META()
};

class PyPlantClusterContents : public PlacedContents<PyPlantContents, ScatteredObjectsClusters>
{
public:
    using PlacedContents::PlacedContents;
    G_DECLARE_META()
};

/// A seedling of plant contents: its box is the plant's own.
class PyPlantSeedling : public ObjectSeedling
{
public:
    PyPlantSeedling(GardenerContents* contents, ObjectSeedlingData* data);
    ~PyPlantSeedling() override;
    GBox bounding_box(G3D_Object* object, const Matrix3D& matrix) override;
    const char* type_name() const override { return "PyPlantSeedling"; }
};

class PyPlantSeedlingGenerator : public ObjectSeedlingGenerator
{
public:
    explicit PyPlantSeedlingGenerator(GardenerContents* contents);
    ~PyPlantSeedlingGenerator() override;
    Seedling* current() override;
};
