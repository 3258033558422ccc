// The cloud plug-in's module handle, which its meta-classes and string
// table name, and the lock that lets one cloud at a time grow its puffs.
#pragma once

#include "platform/windef.h"

class GCriticalSection;

extern HINSTANCE g_hCloudformModule;

/// The process-wide lock of the puff builds.
GCriticalSection& CloudformBuildLock();
