// The module's start-up: the meta-class of each class (its type record
// first) and the registrators, in the order of the module's class table.
// Unloading destroys them in reverse.
#include "MappersModule.h"

#include "MapperCommands.h"
#include "MappingModifier.h"
#include "MappingShaders.h"
#include "UVModifierShader.h"

#include "base/ModuleRegistry.h"
#include "scene3d/meshes/Emulated3DSMesh.h"

MRV_DEFINE_LIBRARY_MODULE(g_hMappersModule)

G_IMPLEMENT_ABSTRACT_META(MappingShader, Shader, &g_hMappersModule)
G_IMPLEMENT_META(SphericalMappingShader, MappingShader, &g_hMappersModule)
G_IMPLEMENT_META(CylinderMappingShader, MappingShader, &g_hMappersModule)
G_IMPLEMENT_META(PlanarMappingShader, MappingShader, &g_hMappersModule)
G_IMPLEMENT_META(UVModifierShader, Shader, &g_hMappersModule)
G_IMPLEMENT_META(MappingModifierCommand, GeneralCommand, &g_hMappersModule)
ACTION_IMPLEMENT_INFO(MappingModifierCommand)
const GHelpObject MappingModifierCommand::m_helpObject(&g_hMappersModule, 50);
G_IMPLEMENT_META(SmoothingGroupsCommand, GeneralCommand, &g_hMappersModule)
ACTION_IMPLEMENT_INFO(SmoothingGroupsCommand)
const GHelpObject SmoothingGroupsCommand::m_helpObject(&g_hMappersModule, 51);

namespace
{
// The modifier's listeners, made here in the order of the class table.
GClassCallBacks& gMappingModifierListeners = MappingModifier::ClassCallBacks();
} // namespace

G_IMPLEMENT_META(MappingModifier, ExternalObjectModifier, &g_hMappersModule)

namespace
{
const GModifierRegistrator gMappingModifierOnMeshes(&MappingModifier::gMetaClass_,
                                                    &Emulated3DSMesh::gMetaClass_, false);
} // namespace
