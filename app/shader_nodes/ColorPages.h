// The colour page, shared by every handler that edits one colour (the
// constant colour shader here, the fogs and fog filters, the ambient and
// background colours), and the constant colour and HSV tuner handlers.
//
// The colour page shows red, green and blue as numbers 0 to 255 beside
// the colour button; the two distance edits of the fogs stay hidden until
// a fog handler shows them. A colour picked on the button writes the
// numbers; numbers typed in the edits paint the button once all three are
// within range.
//
// The families: `ColorPages.h` (the colour page 14033, one kind shared by every colour handler,
// whose picked colour writes the numbers and whose numbers paint the button; the constant-colour
// and HSV handlers), `OpacityPage.h` (page 14062 with the shared `OpacityRamp` pictures, a click on
// the ramp one `ConstOpacityCtrlCommand`), `FogHandlers.h` (the fog shader and fog filter handlers,
// menu 14138 with "Disable"), `GRenderingFilterEditorHandler.h` (the abstract base of filter
// handlers), `TableObjectHandler.h` (the template that gives a table handler the shader handlers'
// contract for one object class).
#pragma once

#include "app/controls/PageControls.h"
#include "app/shader_nodes/TableObjectHandler.h"
#include "scene3d/module/Forward.h"

/// Dialog 14033.
class ColorPEPage : public TablePEPage
{
    DECLARE_DYNAMIC(ColorPEPage)
    DECLARE_MESSAGE_MAP()
public:
    explicit ColorPEPage(CWnd* parent);
    static PageTable& Table();
    static PEPage* Make(CWnd* parent);

    GColorButtonCtrl& pick_button() { return m_pick; }
    /// Shows the fog distance edits and their labels.
    void show_distances();

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    RGB_Color numbers_colour();
    void paint_button(const RGB_Color& colour);

    GColorButtonCtrl m_pick;
    /// The colour the button showed when the numbers last painted it.
    RGB_Color m_painted;
    bool m_exchanging = false;
};

/// Dialog 14061: hue, saturation and value factors 0 to 10000.
MRV_DECLARE_TABLE_PAGE(TuneHSVPEPage)

class ConstantColorEditorHandler
    : public TableObjectHandler<ShaderEditorHandler, ConstantColorShader>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    std::vector<PageCurve> curves() const override;
    /// The numbers and the colour button follow the colour track.
    void map_controls_to_tracks(PEPage& page) override;
    G_DECLARE_META()
};

class TuneHSVEditorHandler : public TableObjectHandler<ShaderEditorHandler, TuneHSVShader>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    std::vector<PageCurve> curves() const override;
    G_DECLARE_META()
};

/// The colour page's bindings of a colour held as floats (GFColor) through
/// `get` and `set`: each number is the component x 255 truncated, and a
/// number n stores n / 255.
std::vector<PageBinding> FloatColourBindings(std::function<GFColor(GObject&)> get,
                                             std::function<void(GObject&, const GFColor&)> set,
                                             std::function<GAnimationTrack*(GObject&)> track);
/// The curves of a colour track: red, green, blue, each prefixed by the
/// string `prefixId` (0: none).
std::vector<PageCurve> ColourCurves(std::function<GAnimationTrack*(GObject&)> track,
                                    unsigned prefixId = 0);
