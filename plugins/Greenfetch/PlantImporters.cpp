#include "plugins/Greenfetch/PlantImporters.h"

#include "base/GFile.h"
#include "base/pstream.h"
#include "gui/GLongTask.h"
#include "gui/ScriptConsent.h"
#include "plugins/Greenfetch/GreenfetchModule.h"
#include "plugins/Greenfetch/GreenfetchResource.h"
#include "plugins/Greenfetch/PlantEngine/PlantEngine.h"
#include "plugins/Greenfetch/PlantEngine/PlantFile.h"
#include "plugins/Greenfetch/PlantEngine/PlantGeom.h"
#include "plugins/Greenfetch/PlantObject.h"
#include "scene3d/G3D_Group.h"

#include <fstream>
#include <iterator>
#include <memory>

G_IMPLEMENT_META(PyGreenfetcher, G3D_Importer, &g_hGreenfetchModule)

namespace
{
// Error reports of the engine name this file.
constexpr const char* kImportCompileName = "err";

// The bytes of a file, for a plant of geometry alone, whose file is its
// block; null when it does not read.
char* PlantFileBytes(const char* path, int32_t& size)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof())
        return nullptr;
    size = int32_t(bytes.size());
    auto* block = new char[bytes.size() ? bytes.size() : 1];
    std::copy(bytes.begin(), bytes.end(), block);
    return block;
}
} // namespace

PyGreenfetcher::PyGreenfetcher() : m_engine(thePlantEngine()) {}

PyGreenfetcher::~PyGreenfetcher() = default;

void PyGreenfetcher::file_filter(GString& filter) const
{
    filter = GString(g_hGreenfetchModule, IDS_PLANT_IMPORT_FILTER);
}

void PyGreenfetcher::import_objects(const char* path, G3D_Object_List& objects)
{
    GWaitCursor wait;
    greenfetch::EngineUse use;
    greenfetch::EngineUse::SetHolder(nullptr);
    ifpstream in(path, IO_Read | IO_MustExist);
    if (!m_engine->load(in, kPlantDefaultKey))
        return;
    const GString folder = greenfetch::EngineFolder();
    if (!folder.length())
        return;
    const std::string script = m_engine->getScript();
    const bool geometryOnly = script.empty();
    // The plant's script is a program: it runs only when trusted or when
    // the user agrees now.
    if (!geometryOnly &&
        !ScriptConsent::Approve(GString(m_engine->getName()), GString(path), GString(script)))
        return;
    m_engine->setSearchPath(folder.str());
    PlantGeom* geometry = nullptr;
    try
    {
        if (!m_engine->compile(kImportCompileName) || !m_engine->build(nullptr, true))
            return;
        geometry = m_engine->takeGeometry(true);
    }
    catch (const VerifyException&)
    {
        // The engine recorded the failure.
        return;
    }
    if (!geometry)
        return;
    auto plant = std::make_unique<PyPlantObject>();
    plant->set_geometry(geometry);
    geometry->clearMeshes();
    if (geometryOnly)
    {
        int32_t size = 0;
        if (char* block = PlantFileBytes(path, size))
            plant->set_plant_data(block, size);
    }
    const std::string name = m_engine->getName();
    if (!name.empty())
        G3D_Creator::SetUniqueLabel(*plant, name.c_str());
    else
    {
        GFile file(path);
        G3D_Creator::SetUniqueLabel(*plant,
                                    GFile(file.just_name().c_str()).remove_extension().c_str());
    }
    objects.insert(plant.release());
}
