// The module's start-up, in order: the value-noise tables, then the
// meta-class of each class (its type record first), in the order of the
// module's class table. Unloading destroys them in reverse.
#include "plugins/Patterna/PatternaModule.h"

#include "plugins/Patterna/Caustics.h"
#include "plugins/Patterna/CompoundMaterial.h"
#include "plugins/Patterna/ExposureShader.h"
#include "plugins/Patterna/Indicators.h"
#include "plugins/Patterna/PatternaHandlers.h"
#include "plugins/Patterna/Photometries.h"
#include "plugins/Patterna/PlanarCracks.h"
#include "plugins/Patterna/RipplesPages.h"
#include "plugins/Patterna/SharpRipples.h"
#include "plugins/Patterna/StrechSCoordinate.h"
#include "plugins/Patterna/ValueNoise.h"

#include "base/ModuleRegistry.h"

namespace
{
// Objects constructed at load time in one source file are built in the order they are written and
// destroyed in the reverse order, so the position of this definition is what puts Build ahead of
// the meta-classes. Keep it first: moved below the class table, the tables would come after the
// classes at start-up, and the unloading order would change with it. The unnamed namespace keeps
// the object private to this file. Nothing refers to it by name; it exists only for the function
// it is constructed with.
const GModuleCtor gNoiseTables(&ValueNoiseTables::Build);
} // namespace

// Every meta-class below is given the address of this handle. Where a base and its derived class
// both belong to the module, the base is written first, as ExposureIndicator is before
// LocationIndicator, since the derived meta-class points to the base's. Which side a binding waits
// for varies: CompoundMaterial precedes its handler, so the binding follows the handler, while
// ExposureIndicatorHandler precedes ExposureIndicator, so that binding follows the shader. A
// binding's variable is named from the handler alone, so binding one handler to a second class
// with the same macro would define the same name twice and not compile.
MRV_DEFINE_LIBRARY_MODULE(g_hPatternaModule)

// A meta-class under its registered name, which may differ from the class
// name its type record keeps.
#define PATTERNA_META(Class, Base, name)                                                           \
    const ::GMetaClass Class::gMetaClass_(&g_hPatternaModule, Class::gTypeInfo_, name,             \
                                          &::GDefaultBuilder<Class>, &::GDefaultDestroyer<Class>,  \
                                          &Base::gMetaClass_);                                     \
    const ::GMetaClass* Class::getMetaClass() const                                                \
    {                                                                                              \
        return &gMetaClass_;                                                                       \
    }

// The editor binding of a handler class to a shader class.
#define PATTERNA_BINDING(Handler, Object)                                                          \
    namespace                                                                                      \
    {                                                                                              \
    const GEditorRegistrator gPatternaEditor##Handler(&Handler::gMetaClass_,                       \
                                                      &Object::gMetaClass_);                       \
    }

// In the order of the module's class table. A binding follows the later of
// its two meta-classes, so both are built when it is made.
G_IMPLEMENT_RTTI(CompoundMaterial, Shader)
PATTERNA_META(CompoundMaterial, Shader, "MaterialsComposition")
G_IMPLEMENT_RTTI(CompoundMaterialHandler, ShaderEditorHandler)
PATTERNA_META(CompoundMaterialHandler, ShaderEditorHandler, "CompoundMaterialHandler")
PATTERNA_BINDING(CompoundMaterialHandler, CompoundMaterial)
G_IMPLEMENT_RTTI(ExposureShader, FogShader)
PATTERNA_META(ExposureShader, FogShader, "ExposureShader")
G_IMPLEMENT_RTTI(ExposureShaderHandler, FogEditorHandler)
PATTERNA_META(ExposureShaderHandler, FogEditorHandler, "ExposureShaderHandler")
PATTERNA_BINDING(ExposureShaderHandler, ExposureShader)
G_IMPLEMENT_RTTI(ExposureIndicatorHandler, ShaderEditorHandler)
PATTERNA_META(ExposureIndicatorHandler, ShaderEditorHandler, "ExposureIndicatorHandler")
G_IMPLEMENT_RTTI(LocationIndicatorHandler, ExposureIndicatorHandler)
PATTERNA_META(LocationIndicatorHandler, ExposureIndicatorHandler, "LocationIndicatorHandler")
G_IMPLEMENT_RTTI(ExposureIndicator, Shader)
PATTERNA_META(ExposureIndicator, Shader, "ExposureIndicator")
PATTERNA_BINDING(ExposureIndicatorHandler, ExposureIndicator)
G_IMPLEMENT_RTTI(LocationIndicator, ExposureIndicator)
PATTERNA_META(LocationIndicator, ExposureIndicator, "LocationIndicator")
PATTERNA_BINDING(LocationIndicatorHandler, LocationIndicator)
G_IMPLEMENT_RTTI(PhongRGBPhotometryShader, PhongPhotometricShader)
PATTERNA_META(PhongRGBPhotometryShader, PhongPhotometricShader, "Patterna0::RGBPhotometry")
G_IMPLEMENT_RTTI(SimplifiedLambertPhotometry, PhongPhotometricShader)
PATTERNA_META(SimplifiedLambertPhotometry, PhongPhotometricShader,
              "Patterna0::SimplifiedLambertPhotometry")
G_IMPLEMENT_RTTI(PlanarCracksTexture, Shader)
PATTERNA_META(PlanarCracksTexture, Shader, "Patterna0::PlanarCracksTexture")
G_IMPLEMENT_RTTI2(Fractalizer3D, GStreamable, GAnimatableObject)
PATTERNA_META(Fractalizer3D, GObject, "Patterna0::Fractalizer3D")
G_IMPLEMENT_RTTI(PlanarCracksHandler, ShaderEditorHandler)
PATTERNA_META(PlanarCracksHandler, ShaderEditorHandler, "PlanarCracksHandler")
PATTERNA_BINDING(PlanarCracksHandler, PlanarCracksTexture)
G_IMPLEMENT_RTTI(RGBPhongHandler, ShaderEditorHandler)
PATTERNA_META(RGBPhongHandler, ShaderEditorHandler, "RGBPhongHandler")
PATTERNA_BINDING(RGBPhongHandler, PhongRGBPhotometryShader)
G_IMPLEMENT_RTTI(SimpleLambertHandler, ShaderEditorHandler)
PATTERNA_META(SimpleLambertHandler, ShaderEditorHandler, "SimpleLambertHandler")
PATTERNA_BINDING(SimpleLambertHandler, SimplifiedLambertPhotometry)
G_IMPLEMENT_RTTI(SharpRipplesHandler, AdjustWaterShadersPreviewHandler)
PATTERNA_META(SharpRipplesHandler, AdjustWaterShadersPreviewHandler, "SharpRipplesHandler")
G_IMPLEMENT_RTTI(CausticsHandler, AdjustWaterShadersPreviewHandler)
PATTERNA_META(CausticsHandler, AdjustWaterShadersPreviewHandler, "CausticsHandler")
G_IMPLEMENT_RTTI(CausticsDepthHandler, GEditorHandler)
PATTERNA_META(CausticsDepthHandler, GEditorHandler, "CausticsDepthHandler")
G_IMPLEMENT_RTTI2(SharpRipplesFunction, GObject, GAnimatableObject)
PATTERNA_META(SharpRipplesFunction, GObject, "SharpRipplesFunction")
G_IMPLEMENT_RTTI(SharpRipplesShader, Shader)
PATTERNA_META(SharpRipplesShader, Shader, "SharpRipplesShader")
PATTERNA_BINDING(SharpRipplesHandler, SharpRipplesShader)
G_IMPLEMENT_RTTI(CausticsShader, FogShader)
PATTERNA_META(CausticsShader, FogShader, "CausticsShader")
PATTERNA_BINDING(CausticsHandler, CausticsShader)
G_IMPLEMENT_RTTI(StrechSCoordinateShader, Shader)
PATTERNA_META(StrechSCoordinateShader, Shader, "Remap S to Object Length")
G_IMPLEMENT_RTTI(StrechSCoordinateHandler, ShaderEditorHandler)
PATTERNA_META(StrechSCoordinateHandler, ShaderEditorHandler, "Remap S to Length")
PATTERNA_BINDING(StrechSCoordinateHandler, StrechSCoordinateShader)
