// The pages of the volumetric light filter:
//
//   VolumeHazeHandler (VolumetricHazeFilter) "Volumetric Light"   117
//     VolumeLightsListHandler "Select Lights"                      119
//
// The lights list shows the scene's lights in the order of the light list,
// selected when they take part; the filter keeps weak references to the
// lights left out, so a light that goes leaves no entry behind.
#pragma once

#include "plugins/sky/SkyEditorHandlers.h"
#include "plugins/sky/SkyPageTable.h"

#include "app/shader_nodes/GRenderingFilterEditorHandler.h"
#include "app/shader_nodes/TableObjectHandler.h"

class VolumeHazeHandler : public SkyTableHandler<GRenderingFilterEditorHandler>
{
public:
    void set_object(GObject* object) override;
    /// The lights list on the same filter.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()

protected:
    unsigned dialog() const override;
    bool describe(SkyPageTable& table) override;
};

/// The lights on a list of several selections.
class VolumeLightsListHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// The unselected items' lights become the excluded ones.
    int get_data(PEPage& page) override;
    /// The list anew from the scene's lights, each selected unless excluded.
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;
    G_DECLARE_META()
};
