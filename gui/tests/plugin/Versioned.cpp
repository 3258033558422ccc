// A plug-in of the loader tests with a class of its own, built once against
// another version of the libraries and once as a plug-in whose copy of the
// same name the loader must refuse.
#include "base/GRTTIObject.h"
#include "base/ModuleRegistry.h"

MRV_DEFINE_LIBRARY_MODULE(g_hVersionedPlugin)

class MRV_TEST_CLASS : public GRTTIObject
{
public:
    G_DECLARE_META()
};
G_IMPLEMENT_META(MRV_TEST_CLASS, GRTTIObject, &g_hVersionedPlugin)
