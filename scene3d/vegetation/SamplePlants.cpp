/*
 * Builds small one-cell plants, turns them into bytes, and reads such plants back from the
 * library's resources for display. Build and Bytes form the producing side: a cell goes into a
 * fresh plant, which is then streamed as one pointer. sample_plant is the consuming side: it finds
 * the resource by the same name scheme, checks what was read, and replaces the materials with the
 * caller's shader. The reader accepts a plant only if its root branch has a first cell, which
 * Build provides.
 */
#include "scene3d/vegetation/SamplePlants.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "platform/mfc/afxmodule.h"
#include "platform/resources.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/FuzzyCell.h"
#include "scene3d/vegetation/HermitLeaf.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/StumpCell.h"

namespace
{
const char* const kSampleLabel = "Sample";
const char* const kSampleResourceType = "mv_3oo";
constexpr int kSampleStump = 0, kSampleLeaf = 1, kSampleNeedles = 2;

// Upright, `across` wide in x and `deep` in y.
CellData SampleFrame(double across, double deep)
{
    CellData d;
    d.axes.x = Vector3D(0, 0, 1);
    d.axes.y = Vector3D(across, 0, 0);
    d.axes.z = Vector3D(0, deep, 0);
    d.rest_axes = d.axes;
    return d;
}

Cell* SampleCell(int index)
{
    switch (index)
    {
    case kSampleStump:
        return new StumpCell(SampleFrame(0.15, 0.15), 1.0f, 1.0f);
    case kSampleLeaf:
    {
        CellData d = SampleFrame(0.5, 1);
        // The leaf's face looks along -y, towards a viewer in front.
        d.axes.z = Vector3D(0, -1, 0);
        // SampleFrame copied the axes before z was changed, so the rest axes have to be copied
        // again.
        d.rest_axes = d.axes;
        auto* leaf = new HermitLeaf(d);
        leaf->Tx = 1, leaf->Vox = leaf->Vtx = 1, leaf->Woy = 1.6f, leaf->Wty = -1.6f;
        return leaf;
    }
    case kSampleNeedles:
    {
        auto* needles = new FuzzyCell(SampleFrame(0.3, 0.3));
        needles->needleKind = FuzzyCell::AlongCell;
        needles->needleCount = 100;
        needles->seed = 1;
        return needles;
    }
    default:
        return nullptr;
    }
}
} // namespace

std::string SamplePlants::ResourceName(int index)
{
    return "IDR_MV_3OO" + std::to_string(index + 1);
}

Plant* SamplePlants::Build(int index)
{
    // The cell is made first, so an unknown index returns before a plant is allocated.
    Cell* cell = SampleCell(index);
    if (!cell)
        return nullptr;
    auto* plant = new Plant;
    plant->set_label(kSampleLabel);
    plant->set_materials(new MaterialsTable);
    plant->root = new CellSuite;
    plant->root->insert(cell);
    plant->updateBox();
    return plant;
}

std::string SamplePlants::Bytes(int index)
{
    GOwned<Plant> plant(Build(index));
    if (!plant)
        return {};
    ompstream os;
    os.writeStreamablePointer(plant.get(), true);
    return std::string(os.buffer(), size_t(os.length()));
}

Plant* sample_plant(int index, Shader* shader)
{
    // Ownership is taken before any test, so each early return also frees the shader.
    GOwned<Shader> material(shader);
    if (index < 0 || index >= SamplePlants::Count)
        return nullptr;
    const std::string name = SamplePlants::ResourceName(index);
    HINSTANCE module = AfxFindResourceHandle(name.c_str(), kSampleResourceType);
    HRSRC found = module ? ::FindResourceA(module, name.c_str(), kSampleResourceType) : nullptr;
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    if (!bytes)
        return nullptr;
    GOwned<Plant> plant;
    try
    {
        impstream is(static_cast<const char*>(bytes), long(::SizeofResource(module, found)));
        // The object read stays owned by item until the cast succeeds; an object of another class
        // is therefore freed here and the result is null.
        GOwned<GStreamable> item(is.readOwnedPointer());
        plant.reset(g_cast<Plant>(item.get()));
        if (plant)
            item.release();
    }
    catch (const GException&)
    {
        return nullptr;
    }
    if (!plant || !plant->root || plant->root->isEmpty() || !plant->root->at(0))
        return nullptr;
    // Reading entered the stock material for the cell that names none: the
    // sample wears the shader alone.
    auto* table = new MaterialsTable;
    // Without a shader the table stays empty, and the preparation below then has to enter the
    // stock material, because index 0 names nothing.
    if (material)
        table->insert(material.release());
    plant->set_materials(table);
    // Index 0 is the shader just inserted. It must be set before prepare_cell_materials, which
    // looks at the indices to decide whether the stock material is needed.
    plant->root->at(0)->data.material = 0;
    plant->prepare_cell_materials();
    return plant.release();
}
