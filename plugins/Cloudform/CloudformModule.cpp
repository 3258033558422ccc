#include "plugins/Cloudform/CloudformModule.h"

#include "plugins/Cloudform/CloudEllipsoid.h"
#include "plugins/Cloudform/CloudsShader.h"
#include "plugins/Cloudform/G3DCloud.h"

#include "base/Locks.h"
#include "base/ModuleRegistry.h"
#include "scene3d/viewbase/ViewPortSettings.h"

// The entry point reports the module to the base library on attach.
MRV_DEFINE_LIBRARY_MODULE(g_hCloudformModule)

// The cloud is registered under the name project files keep, which is not
// the type's.
G_IMPLEMENT_RTTI(G3DCloud, RenderableObject)
const GMetaClass G3DCloud::gMetaClass_(&g_hCloudformModule, G3DCloud::gTypeInfo_,
                                       "G3DCloud::Cloudformimulation", &GDefaultBuilder<G3DCloud>,
                                       &GDefaultDestroyer<G3DCloud>,
                                       &RenderableObject::gMetaClass_);
const GMetaClass* G3DCloud::getMetaClass() const
{
    return &gMetaClass_;
}
G_IMPLEMENT_META(CloudsShader, Shader, &g_hCloudformModule)

GCriticalSection& CloudformBuildLock()
{
    static GCriticalSection lock;
    return lock;
}

namespace
{
/// Tells the cloud drawing that a rendering starts, for as long as the
/// module is loaded.
class CloudRenderingHook
{
public:
    CloudRenderingHook()
    {
        ViewPortSettings::RegisterRenderingHook(ViewPortSettings::Reason_DrawObjects, &Call, this);
    }
    ~CloudRenderingHook()
    {
        ViewPortSettings::UnRegisterRenderingHook(ViewPortSettings::Reason_DrawObjects, &Call,
                                                  this);
    }
    CloudRenderingHook(const CloudRenderingHook&) = delete;
    CloudRenderingHook& operator=(const CloudRenderingHook&) = delete;

private:
    static void Call(GCallBackReason, void*, void*) { CloudformRenderingStarted(); }
};

const CloudRenderingHook gCloudRenderingHook;
} // namespace
