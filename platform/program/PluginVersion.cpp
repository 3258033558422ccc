// Linked into every plug-in by mrv_plugin: the version of the libraries the
// plug-in is built against, which the loader reads before it loads one.
// Protected: a plug-in that links another (a LINKABLE one) keeps its own
// text, which the loader finds by name in its file alone.
#include "platform/loadcheck.h"

extern "C" __attribute__((visibility("protected"))) const char MRV_PLUGIN_VERSION_EXPORT[] =
    MRV_PLUGIN_LIBRARY_VERSION;
