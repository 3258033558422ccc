// The 3DS exchange plug-in's module handle.
//
// The menu entries "3DS..." (export and import) and "VSQ..." (import): the export asks whether
// materials are written and the unit ratio, takes every object below the listed ones, writes beside
// the target (never over a file that is there) and replaces it only once the file is whole, and
// shows the writer's warnings in the log dialog; the import asks the unit ratio and "Load 3DS file"
// (its eight choices kept for the run), places meshes on the surface when asked, lists meshes
// without mapping in "Warning!" and puts key-framer children into their parents (a mesh into the
// nearest node above it that binds an object, the nodes between, such as `$$$DUMMY`, placing it;
// never into themselves or their descendants), counts in its message the points no face used when
// one lay far away; an import that brings nothing says why in its message.
#pragma once

#include "platform/windef.h"

extern HINSTANCE g_h3DSExchangeModule;

/// The message box flags of the plug-in's error messages.
constexpr unsigned long k3DSExchangeErrorBox = 1025;
