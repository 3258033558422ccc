#include "scene3d/meshes/MaterialsTable.h"

long MaterialsTable::instances = 0;

MaterialsTable::MaterialsTable() : TGCollection<Shader>(5, 5, true)
{
    ++instances;
}

MaterialsTable::~MaterialsTable()
{
    --instances;
}
