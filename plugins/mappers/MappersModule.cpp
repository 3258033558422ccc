// The module's start-up: the meta-class of each class (its type record
// first) and the registrators, in the order of the module's class table.
// Unloading destroys them in reverse.
#include "plugins/mappers/MappersModule.h"

#include "plugins/mappers/MapperCommands.h"
#include "plugins/mappers/MapperPages.h"
#include "plugins/mappers/MappingModifier.h"
#include "plugins/mappers/MappingShaders.h"
#include "plugins/mappers/UVModifierShader.h"

#include "base/ModuleRegistry.h"
#include "scene3d/actions/ActionInfoWithIcon.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"

MRV_DEFINE_LIBRARY_MODULE(g_hMappersModule)

/// A command's texts from its display name and its icon, the 16 x 15
/// bitmap `bitmap_id` of this module.
#define MAPPERS_COMMAND_INFO(Class, bitmap_id)                                                     \
    ACTION_IMPLEMENT_INFO_WITH_ICON(Class, 16, 15, g_hMappersModule, bitmap_id)

G_IMPLEMENT_ABSTRACT_META(MappingShader, Shader, &g_hMappersModule)
G_IMPLEMENT_META(SphericalMappingShader, MappingShader, &g_hMappersModule)
G_IMPLEMENT_META(CylinderMappingShader, MappingShader, &g_hMappersModule)
G_IMPLEMENT_META(PlanarMappingShader, MappingShader, &g_hMappersModule)
G_IMPLEMENT_META(UVModifierShader, Shader, &g_hMappersModule)
G_IMPLEMENT_META(MappingModifierCommand, GeneralCommand, &g_hMappersModule)
MAPPERS_COMMAND_INFO(MappingModifierCommand, 113)
const GHelpObject MappingModifierCommand::m_helpObject(&g_hMappersModule, 50);
G_IMPLEMENT_META(SmoothingGroupsCommand, GeneralCommand, &g_hMappersModule)
MAPPERS_COMMAND_INFO(SmoothingGroupsCommand, 114)
const GHelpObject SmoothingGroupsCommand::m_helpObject(&g_hMappersModule, 51);
G_IMPLEMENT_META(MapperHandler, GEditorHandler, &g_hMappersModule)

namespace
{
const GEditorRegistrator gSphericalMapEditor(&SphericalMapHandler::gMetaClass_,
                                             &SphericalMappingShader::gMetaClass_);
const GEditorRegistrator gCylinderMapEditor(&CylinderMapHandler::gMetaClass_,
                                            &CylinderMappingShader::gMetaClass_);
const GEditorRegistrator gPlanarMapEditor(&PlanarMapHandler::gMetaClass_,
                                          &PlanarMappingShader::gMetaClass_);
} // namespace

G_IMPLEMENT_META(PlanarMapHandler, MapperHandler, &g_hMappersModule)
G_IMPLEMENT_META(CylinderMapHandler, MapperHandler, &g_hMappersModule)
G_IMPLEMENT_META(SphericalMapHandler, MapperHandler, &g_hMappersModule)
G_IMPLEMENT_META(UVModifierShaderHandler, GEditorHandler, &g_hMappersModule)

namespace
{
const GEditorRegistrator gUVModifierEditor(&UVModifierShaderHandler::gMetaClass_,
                                           &UVModifierShader::gMetaClass_);
} // namespace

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
