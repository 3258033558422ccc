// The editor of the depth-of-field filter: the aperture, the focus
// distance and range, and the accuracy of its rays, on dialog 14109 of the
// plug-in.
#pragma once

#include "app/controls/TablePages.h"
#include "app/shader_nodes/GRenderingFilterEditorHandler.h"
#include "app/shader_nodes/TableObjectHandler.h"

class DOF2Filter;

MRV_DECLARE_TABLE_PAGE(DOF2Page)

class DOF2Handler : public TableObjectHandler<GRenderingFilterEditorHandler, DOF2Filter>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    /// "Aperture Size", "Focus Distance" and "Focus Range".
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    G_DECLARE_META()
};
