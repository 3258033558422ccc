// The least of the nature editors' handlers of area contents: the bases
// that the handlers of plug-ins' contents derive from. Each is registered
// for no object class here; its collect_subnodes is its base's.
#pragma once

#include "app/editor/GEditorHandler.h"

/// Editor handler of area contents.
class ContentsEditorHandler : public GEditorHandler
{
public:
    /// The contents' name when it has one, then the ON/OFF state.
    void modify_caption(CString& caption) override;
    /// 0 inverts the contents' switch; 1 when it is off, 0 when on.
    int turn_off(int mode) override;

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
