// The editors of the post filters: a handler for each filter, on the base
// of rendering-filter handlers (its menu switches the filter off, its drag
// carries the filter), and their pages.
//
//   handler                          filter                          page
//   CameraMotionBlurFilterHandler    CameraMotionBlurFilter          103
//   GammaCorrectionEditorHandler     GammaCorrectionFilter           14184 of the application
//   HazeFilterHandler                HazeFilter                      105
//   HazeShaderHandler                HazeShader (a fog's handler)    105
//   HSVFilterHandler                 HSVFilter                       14122 of the application
//   ReducingVideoFlickeringHandler   ReducingVideoFlickeringFilter   none
//   RGBLevelsFilterHandler           RGBLevelsFilter                 106
//   ShadowMaskOutputHandler          ShadowMaskRecorder              the camera output page
//   SoftEdgeFilterHandler            SoftEdgeFilter                  102
//
// The editors (`FilterEditors.h`): a handler per filter on the base of the rendering-filter
// handlers, with its page (dialogs 102, 103, 105 and 106 of the plug-in, 14122 and 14184 of the
// application; the flicker filter has none, the recorder shows the camera output page).
#pragma once

#include "app/controls/TablePages.h"
#include "app/shader_nodes/FogHandlers.h"
#include "app/shader_nodes/TableObjectHandler.h"

class CameraMotionBlurFilter;
class GammaCorrectionFilter;
class HazeFilter;
class HazeShader;
class HSVFilter;
class ReducingVideoFlickeringFilter;
class RGBLevelsFilter;
class ShadowMaskRecorder;
class SoftEdgeFilter;

MRV_DECLARE_TABLE_PAGE(CameraMotionBlurFilterPage)
MRV_DECLARE_TABLE_PAGE(GammaCorrectionPage)
MRV_DECLARE_TABLE_PAGE(HazePage)
MRV_DECLARE_TABLE_PAGE(HSVFilterPage)
MRV_DECLARE_TABLE_PAGE(RGBLevelsFilterPage)
MRV_DECLARE_TABLE_PAGE(SoftEdgeFilterPage)

/// The two lengths of the blur toward the previous and the next frame.
class CameraMotionBlurFilterHandler
    : public TableObjectHandler<GRenderingFilterEditorHandler, CameraMotionBlurFilter>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    /// None: the lengths are keyed on the page only.
    std::vector<PageCurve> curves() const override { return {}; }
    G_DECLARE_META()
};

class GammaCorrectionEditorHandler
    : public TableObjectHandler<GRenderingFilterEditorHandler, GammaCorrectionFilter>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    /// "Gamma", 0 to 5.
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    G_DECLARE_META()
};

/// The haze page's values; after storing, the altitudes are kept in
/// order: a bottom above the top is exchanged with it, and equal ones put
/// the top one unit above the bottom.
class HazeFilterHandler : public TableObjectHandler<GRenderingFilterEditorHandler, HazeFilter>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    int get_data(PEPage& page) override;
    /// The ten curves: the colour thrice, the intensity, the three half
    /// distances, the two altitudes, the maximal distance.
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    G_DECLARE_META()
};

/// The same page for the haze shader, with the fog's menu and drag.
class HazeShaderHandler : public FogEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    int get_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    void set_object(GObject* object) override;
    G_DECLARE_META()
};

class HSVFilterHandler : public TableObjectHandler<GRenderingFilterEditorHandler, HSVFilter>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    std::vector<PageCurve> curves() const override;
    G_DECLARE_META()
};

/// No page: the flicker filter's kernel is fixed.
class ReducingVideoFlickeringHandler : public GRenderingFilterEditorHandler
{
public:
    G_DECLARE_META()
};

/// The levels shown times 255. The page reads and stores all twelve at
/// once under the filter's lock, so a rendering's measured ranges never
/// reach it half written; each range's maximum is kept above its minimum.
class RGBLevelsFilterHandler
    : public TableObjectHandler<GRenderingFilterEditorHandler, RGBLevelsFilter>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    /// Twelve curves: "Original"/"Target" + "Min "/"Max " + the channel.
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;
    G_DECLARE_META()
};

/// The camera output page over the recorder's own formats and flags.
class ShadowMaskOutputHandler : public GRenderingFilterEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;
    G_DECLARE_META()
};

class SoftEdgeFilterHandler
    : public TableObjectHandler<GRenderingFilterEditorHandler, SoftEdgeFilter>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    std::vector<PageCurve> curves() const override { return {}; }
    G_DECLARE_META()
};
