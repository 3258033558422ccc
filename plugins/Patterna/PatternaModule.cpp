// The module's start-up, in order: the value-noise tables, then the
// meta-class of each class (its type record first), in the order of the
// module's class table. Unloading destroys them in reverse.
#include "PatternaModule.h"

#include "Caustics.h"
#include "CompoundMaterial.h"
#include "ExposureShader.h"
#include "Indicators.h"
#include "PatternaHandlers.h"
#include "Photometries.h"
#include "PlanarCracks.h"
#include "SharpRipples.h"
#include "StrechSCoordinate.h"
#include "ValueNoise.h"

#include "base/ModuleRegistry.h"

namespace
{
const GModuleCtor gNoiseTables(&ValueNoiseTables::Build);
} // namespace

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

G_IMPLEMENT_RTTI(CompoundMaterial, Shader)
PATTERNA_META(CompoundMaterial, Shader, "MaterialsComposition")
G_IMPLEMENT_RTTI(ExposureShader, FogShader)
PATTERNA_META(ExposureShader, FogShader, "ExposureShader")
G_IMPLEMENT_RTTI(ExposureIndicator, Shader)
PATTERNA_META(ExposureIndicator, Shader, "ExposureIndicator")
G_IMPLEMENT_RTTI(LocationIndicator, ExposureIndicator)
PATTERNA_META(LocationIndicator, ExposureIndicator, "LocationIndicator")
G_IMPLEMENT_RTTI(PhongRGBPhotometryShader, PhongPhotometricShader)
PATTERNA_META(PhongRGBPhotometryShader, PhongPhotometricShader, "Patterna0::RGBPhotometry")
G_IMPLEMENT_RTTI(SimplifiedLambertPhotometry, PhongPhotometricShader)
PATTERNA_META(SimplifiedLambertPhotometry, PhongPhotometricShader,
              "Patterna0::SimplifiedLambertPhotometry")
G_IMPLEMENT_RTTI(PlanarCracksTexture, Shader)
PATTERNA_META(PlanarCracksTexture, Shader, "Patterna0::PlanarCracksTexture")
G_IMPLEMENT_RTTI2(Fractalizer3D, GStreamable, GAnimatableObject)
PATTERNA_META(Fractalizer3D, GObject, "Patterna0::Fractalizer3D")
G_IMPLEMENT_RTTI2(SharpRipplesFunction, GObject, GAnimatableObject)
PATTERNA_META(SharpRipplesFunction, GObject, "SharpRipplesFunction")
G_IMPLEMENT_RTTI(SharpRipplesShader, Shader)
PATTERNA_META(SharpRipplesShader, Shader, "SharpRipplesShader")
G_IMPLEMENT_RTTI(CausticsShader, FogShader)
PATTERNA_META(CausticsShader, FogShader, "CausticsShader")
G_IMPLEMENT_RTTI(StrechSCoordinateShader, Shader)
PATTERNA_META(StrechSCoordinateShader, Shader, "Remap S to Object Length")
G_IMPLEMENT_RTTI(StrechSCoordinateHandler, ShaderEditorHandler)
PATTERNA_META(StrechSCoordinateHandler, ShaderEditorHandler, "Remap S to Length")

namespace
{
const GEditorRegistrator gStrechSCoordinateEditor(&StrechSCoordinateHandler::gMetaClass_,
                                                  &StrechSCoordinateShader::gMetaClass_);
} // namespace
