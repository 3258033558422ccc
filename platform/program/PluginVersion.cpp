// Linked into every plug-in by mrv_plugin: the version of the libraries the
// plug-in is built against, which the loader reads before it loads one.
#include "platform/loadcheck.h"

extern "C" const char MRV_PLUGIN_VERSION_EXPORT[] = MRV_PLUGIN_LIBRARY_VERSION;
