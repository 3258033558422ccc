// Identifiers of the VRML exporter plug-in's strings.
#pragma once

// The exporter's filter.
#define IDS_VRML_FILTER 2
// The files an export could not write.
#define IDS_VRML_NOT_WRITTEN 3
