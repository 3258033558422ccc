// A plug-in of the loader tests that lives in a subfolder tree.
#include "base/GRTTIObject.h"
#include "base/ModuleRegistry.h"

MRV_DEFINE_LIBRARY_MODULE(g_hPluginB)

class GvTestDeepShape : public GRTTIObject
{
public:
    G_DECLARE_META()
};
G_IMPLEMENT_META(GvTestDeepShape, GRTTIObject, &g_hPluginB)
