// The base of every rendering filter's node: a post filter of the program or
// of a plug-in (on GRenderingFilter, render/GRenderingFilter.h) is edited by
// a handler on this base, usually through TableObjectHandler for a table
// page. The base gives the filter's menu (14138, "Disable"), its switch and
// its drag; the fog filters' handlers are in FogHandlers.h.
#pragma once

#include "app/editor/GEditorHandler.h"

class GMover;

/// The base of every rendering-filter handler: menu 14138, the switch of
/// the filter and its drag. Abstract: its meta-class builds nothing.
class GRenderingFilterEditorHandler : public GEditorHandler
{
public:
    unsigned get_menu_idr() override;
    /// 0 switches the filter; every mode answers whether it is off.
    int turn_off(int mode) override;
    void catchdrag(GMover& mover) override;
    G_DECLARE_META()
};

/// Drags an object of the program (a filter, a fog) from its node, as a
/// copy or a move; an object that is not streamed is not dragged.
void DragStreamedObject(GObject* object, GMover& mover);
