// The application's lights placed into the scene as support lights, and
// removed again, while the main thread is parked.
#include "hostlink/max/MRV_MAX_Interface.h"
#include "hostlink/max/SupportLights.h"

void MRV_MAX_Interface::OnExportLight(mix::FileMapStream& stream)
{
    SceneAccess access(*this);
    if (access)
        ExportSupportLight(stream);
}

void MRV_MAX_Interface::OnDeleteSupportObj()
{
    SceneAccess access(*this);
    if (access)
        MRVBaseLight::RemoveAllLights();
}
