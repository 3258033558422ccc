// A plug-in of the loader tests: a class and a name table at 64500.
#include "base/GRTTIObject.h"
#include "base/ModuleRegistry.h"

MRV_DEFINE_LIBRARY_MODULE(g_hPluginA)

class GvTestPluginShape : public GRTTIObject
{
public:
    G_DECLARE_META()
};
G_IMPLEMENT_META(GvTestPluginShape, GRTTIObject, &g_hPluginA)
