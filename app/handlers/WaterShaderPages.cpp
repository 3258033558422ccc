/*
 * Edits made on the water shader pages reach the screen by two ways. A handler asks for a redraw
 * of the preview window, which one process-wide pointer holds; the page repaints its own small
 * colour area and carries the colours and the depth between its controls and its members.
 */
#include "app/handlers/WaterShaderPages.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

G_IMPLEMENT_META(AdjustWaterShadersPreviewHandler, ShaderEditorHandler, &g_hAppModule)

namespace
{
/// The preview window of the process; empty once it is destroyed.
TGPointer<GProjection>& WaterPreviewFrame()
{
    static TGPointer<GProjection> frame;
    return frame;
}

/// The window message by which a view port redraws.
constexpr UINT kWaterPreviewRedraw = 0x402;
} // namespace

// ---------------------------------------------------------------- preview

GProjection* AdjustWaterShadersPreviewHandler::get_preview_window()
{
    return WaterPreviewFrame().get();
}

void AdjustWaterShadersPreviewHandler::set_preview_window(GProjection* frame)
{
    WaterPreviewFrame() = frame;
}

void AdjustWaterShadersPreviewHandler::preview(bool)
{
    GProjection* frame = get_preview_window();
    WorldViewPort* port = frame ? frame->get_viewport() : nullptr;
    // Covers both no preview window and a window that has no view port.
    if (!port)
        return;
    frame->BringWindowToTop();
    port->SendMessage(kWaterPreviewRedraw, 0, 0);
    port->wait_rendering();
}

// ---------------------------------------------------------------- colours page

WaterColors::WaterColors(CWnd* parent) : PEPage(IDD_WATER_COLORS_PAGE, parent) {}

void WaterColors::repaint_preview()
{
    // Invalidate only marks the area; the painting comes with a later WM_PAINT.
    if (CWnd* area = GetDlgItem(IDC_WATER_COLORS_PREVIEW))
        area->Invalidate();
}

void WaterColors::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // The exchange runs on every UpdateData, in both directions, so a button is attached only
    // while its member has no window yet. The colours below go through these members, so attaching
    // must come first.
    if (!m_surfaceButton.GetSafeHwnd())
        DDX_Control(dx, IDC_WATER_SURFACE_COLOR, m_surfaceButton);
    if (!m_deepButton.GetSafeHwnd())
        DDX_Control(dx, IDC_WATER_DEEP_COLOR, m_deepButton);
    DDX_Control(dx, IDC_WATER_DEEP_AT, m_depthEdit);
    if (dx->m_bSaveAndValidate)
    {
        m_surface = m_surfaceButton.get_color();
        m_deep = m_deepButton.get_color();
    }
    else
    {
        m_surfaceButton.set_color(m_surface);
        m_deepButton.set_color(m_deep);
    }
    DDX_Double(dx, IDC_WATER_DEEP_AT, m_depth);
}
