#include "scene3d/meshes/MaterialsTable.h"

#include "scene3d/Scene3DModule.h"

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
