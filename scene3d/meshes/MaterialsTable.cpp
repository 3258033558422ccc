#include "scene3d/meshes/MaterialsTable.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "scene3d/Scene3DModule.h"

#include <memory>

G_IMPLEMENT_META(MaterialsTable, GCollection, &g_h3DModule)

long MaterialsTable::instances = 0;

MaterialsTable::MaterialsTable() : TGCollection<Shader>(5, 5, true)
{
    ++instances;
}

MaterialsTable::~MaterialsTable()
{
    --instances;
}

void* MaterialsTable::read_item(ipstream& is)
{
    GOwned<GStreamable> item(is.readOwnedPointer());
    if (!item)
        return nullptr;
    auto* shader = g_cast<Shader>(item.get());
    if (!shader)
        throw InvalidPStream_Exception("MaterialsTable: an entry is no shader");
    item.release();
    return shader;
}
