// The background picture filter in the property editor: the node
// "Background Picture" chooses the picture on the image-location page and
// is switched and dragged as every rendering filter is; its one sub-node
// "Background Options" holds the depth, the transparency, the processing
// switches and the transparent colour.
#pragma once

#include "app/controls/TablePages.h"
#include "app/shader_nodes/GRenderingFilterEditorHandler.h"
#include "app/shader_nodes/TableObjectHandler.h"
#include "scene3d/module/Forward.h"

/// Dialog 14125: the depth 0 to 1e38, the transparency 0 to 1, the
/// processing switches and the transparent colour with its switch.
MRV_DECLARE_TABLE_PAGE(BackgroundOptionsPage)

class BackgroundPictureHandler : public GRenderingFilterEditorHandler
{
public:
    /// The image-location page.
    PEPage* get_editor(CWnd* parent) override;
    /// Keeps only a background filter; anything else leaves the previous.
    void set_object(GObject* object) override;
    /// The page's location into the filter and its loop switch into the
    /// picture track; 0 when the page or the object is not one.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    /// The name edit follows the picture track.
    void map_controls_to_tracks(PEPage& page) override;
    /// A new options node each time, so none outlives the list that owns it.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()

private:
    BackgroundFilter* filter() const;
};

class BackgroundFilterHandler : public TableObjectHandler<CopyPasteHandler, BackgroundFilter>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    /// "Picture Depth" and "Transparency ".
    std::vector<PageCurve> curves() const override;
    /// The filter as a persistent object.
    void catchdrag(GMover& mover) override;
    G_DECLARE_META()
};
