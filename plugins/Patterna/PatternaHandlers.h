// The editor handlers of the Patterna shaders and their pages: the film
// response, the indicators, the two photometries and the planar cracks on
// table pages of the module's own dialogs, the compound material with its
// three parts as child nodes, and the branch remapping on the common page
// of shaders. Their tracks are keyed on their pages; the curve editor lists
// none of them.
#pragma once

#include "app/controls/TablePages.h"
#include "app/shader_nodes/FogHandlers.h"
#include "app/shader_nodes/ShaderHandlers.h"
#include "app/shader_nodes/TableObjectHandler.h"

class CompoundMaterial;
class ExposureIndicator;
class ExposureShader;
class LocationIndicator;
class PhongRGBPhotometryShader;
class PlanarCracksTexture;
class SimplifiedLambertPhotometry;

/// Dialog 110: exposure, contrast and the lens filter's colour.
MRV_DECLARE_TABLE_PAGE(ExposureShaderPage)
/// Dialog 105: the method, the frame, the direction and the mapping.
MRV_DECLARE_TABLE_PAGE(IndicatorPage)
/// Dialog 104: the four coefficients and the three colours.
MRV_DECLARE_TABLE_PAGE(RGBPhongPage)
/// Dialog 108: the two coefficients and the normal's weight, which is
/// disabled while the direction of the normal is ignored.
MRV_DECLARE_TABLE_PAGE(SimpleLambertPage)

/// Dialog 101: the cracks, their domain and the fractalizer, with "Fit to
/// the object!".
class PlanarCracksPage : public TablePEPage
{
    DECLARE_DYNAMIC(PlanarCracksPage)
    DECLARE_MESSAGE_MAP()
public:
    explicit PlanarCracksPage(CWnd* parent);
    static PageTable& Table();
    static PEPage* Make(CWnd* parent);
    /// The page's handler fits the texture to its object.
    void OnFitToObject();
};

/// "Compound Material": the selector and the two components as child
/// nodes; the page has no controls.
class CompoundMaterialHandler : public ShaderEditorHandler
{
public:
    /// Keeps a compound material and gives it an empty, labelled material
    /// for each missing part.
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    /// The selector's, component A's and component B's handlers.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    void catchdrag(GMover& mover) override;
    G_DECLARE_META()
};

/// "Film response emulation": the fog node's menu, switch and drag with
/// its own page.
class ExposureShaderHandler : public FogEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    std::vector<PageCurve> curves() const override;
    void map_controls_to_tracks(PEPage& page) override;
    void set_object(GObject* object) override;
    G_DECLARE_META()
};

/// "Exposure Indicator" (and, below, "Linear Indicator").
class ExposureIndicatorHandler : public TableObjectHandler<ShaderEditorHandler, ExposureIndicator>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    std::vector<PageCurve> curves() const override { return {}; }
    /// Min and max are stored in order whatever order they were entered.
    int get_data(PEPage& page) override;
    /// The method list filled again, then the values.
    void set_data(PEPage& page) override;
    G_DECLARE_META()
};

class LocationIndicatorHandler : public ExposureIndicatorHandler
{
public:
    void set_object(GObject* object) override;
    G_DECLARE_META()
};

/// "Planar Cracks".
class PlanarCracksHandler : public TableObjectHandler<ShaderEditorHandler, PlanarCracksTexture>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    std::vector<PageCurve> curves() const override { return {}; }
    /// Centres the texture on the box of the first renderable object up the
    /// handler tree and sizes it and its cracks by the box; nothing without
    /// such an object or when its box is empty.
    void fit_to_object();
    G_DECLARE_META()
};

/// "Phong Photometry RGB".
class RGBPhongHandler : public TableObjectHandler<ShaderEditorHandler, PhongRGBPhotometryShader>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    std::vector<PageCurve> curves() const override { return {}; }
    G_DECLARE_META()
};

/// "Simplified Lambert Photometry".
class SimpleLambertHandler
    : public TableObjectHandler<ShaderEditorHandler, SimplifiedLambertPhotometry>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    std::vector<PageCurve> curves() const override { return {}; }
    G_DECLARE_META()
};

/// The branch remapping has no parameters: its editor is the common page
/// of shaders.
class StrechSCoordinateHandler : public ShaderEditorHandler
{
public:
    ~StrechSCoordinateHandler() override;
    G_DECLARE_META()
};
