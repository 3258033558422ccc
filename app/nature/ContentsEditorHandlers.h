// The least of the nature editors' handlers of area contents: the bases
// that the handlers of plug-ins' contents derive from. Each is registered
// for no object class here; its collect_subnodes is its base's.
#pragma once

#include "app/editor/GEditorHandler.h"

/// Editor handler of area contents.
class ContentsEditorHandler : public GEditorHandler
{
public:
    G_DECLARE_META()
};

/// Editor handler of tree contents.
class TreeContentsEditorHandler : public ContentsEditorHandler
{
public:
    G_DECLARE_META()
};

/// Editor handler of renderable-object contents.
class RenderableObjectContentsEditorHandler : public ContentsEditorHandler
{
public:
    G_DECLARE_META()
};

/// Editor handler of grass contents.
class GrassEditorHandler : public ContentsEditorHandler
{
public:
    G_DECLARE_META()
};
