// The exporter example's module handle: its meta-classes and string table
// name it.
#pragma once

#include "platform/windef.h"

extern HINSTANCE g_hExampleExporterModule;
