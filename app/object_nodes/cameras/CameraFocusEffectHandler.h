// The depth-of-field filter in the property editor. Its page shows the
// sharp interval by its near and far borders (the filter keeps a start and
// a length), the blur power, the two intermediate zones and the maximum
// distance; the filter is switched and dragged as every rendering filter
// is. Unlike the camera pages it applies also while a view port renders.
#pragma once

#include "app/shader_nodes/GRenderingFilterEditorHandler.h"
#include "app/shader_nodes/TableObjectHandler.h"
#include "scene3d/module/Forward.h"

/// Dialog 14109: blur power 0 to 25 pixels, the borders and the maximum
/// distance 0 to 1e38 scene units, the zones unbounded.
MRV_DECLARE_TABLE_PAGE(CameraFocusEffectPage)

class CameraFocusEffectHandler
    : public TableObjectHandler<GRenderingFilterEditorHandler, CameraFocusEffectFilter>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    /// Power, far zone, near zone, far border (the interval's track), near
    /// border, maximum distance.
    std::vector<PageCurve> curves() const override;
    G_DECLARE_META()
};
