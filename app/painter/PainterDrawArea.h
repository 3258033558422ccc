// The landscape painter's canvas window: the landscape greyscale with the
// current layer over it and the layers' outlines, scaled into a rectangle
// the user pans and zooms. It converts window pixels to canvas cells,
// repaints from a cached picture only what was marked dirty, and reads the
// pen pressure of a tablet when the view ports' tablet setting is on.
//
// `GPainterDrawArea` converts pixels to cells (truncating towards zero), zooms to the terrain's
// aspect, repaints from a cached picture only its dirty rectangle, outlines the layers in (253,
// 198, 65) and reads the pen pressure (raw over the axis range, clamped to 0..1) of the platform's
// tablet when `ViewPortSettings::UseTabletPressure` is on. The canvas and a layer agree on the
// axes: a block a layer raises shows at the same canvas cells afterwards (the terrain's first
// index, `get_x`, runs along the columns).
#pragma once

#include "app/module/Forward.h"
#include "platform/mfc/afxwin.h"
#include "platform/tablet.h"

#include <memory>

class CBitmap;

/// The canvas as the window shows it, handed to the painter's mouse tools.
struct DrawAreaInfo
{
    int32_t left = 0;   ///< window x of the canvas's left edge
    int32_t top = 0;    ///< window y of its top edge
    int32_t width = 1;  ///< canvas width in pixels
    int32_t height = 1; ///< canvas height in pixels
    GPainterDrawArea* area = nullptr;
};

class GPainterDrawArea : public CWnd
{
    DECLARE_MESSAGE_MAP()
public:
    /// The outline colour of the layers.
    static constexpr COLORREF kLayerOutline = RGB(253, 198, 65);

    GPainterDrawArea();
    ~GPainterDrawArea() override;

    /// A visible child window without cursor or background.
    BOOL Create(const CRect& rect, CWnd* parent, UINT id);

    DrawAreaInfo& getInfo() { return m_info; }
    const DrawAreaInfo& getInfo() const { return m_info; }

    /// Window pixel to canvas cell, truncated towards zero.
    void convertScreenToRelative(CPoint& point) const;
    void convertScreenToRelative(CRect& rect) const;
    /// Canvas cell to window pixel.
    void convertRelativeToScreen(CPoint& point) const;
    /// The corner as a point, the size scaled to pixels.
    void convertRelativeToScreen(CRect& rect) const;

    /// Adds the rectangle (window pixels) to what the next paint redraws.
    void InvalidateCanvas(CRect rect);
    void InvalidateCanvasFull();
    bool isCanvasDirty() const { return m_dirty; }
    const CRect& getDirtyRect() const { return m_dirtyRect; }

    /// Fits the canvas into the client with the width-to-height `aspect`.
    void zoomExtents(double aspect);

    bool isTabletPresent() const { return m_tablet != nullptr; }
    /// The last pen pressure, 0 to 1 (1 without a tablet).
    double getPressure() const { return m_pressure; }
    int32_t getPressureRange() const { return m_pressureRange; }
    /// Closes an open tablet context and opens one when the setting is on
    /// and a tablet with a pressure axis is present.
    void startTablet();

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    LRESULT OnTabletPacket(WPARAM serial, LPARAM context);
    // The mouse goes to the painter's current context.
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnMButtonDown(UINT flags, CPoint point);
    void OnMButtonUp(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);

private:
    void closeTablet();
    /// The canvas rectangle in window pixels.
    CRect canvasRect() const;
    void drawCanvas(CDC& dc);

    DrawAreaInfo m_info;
    bool m_dirty = true;
    CRect m_dirtyRect{0, 0, 1, 1};
    std::unique_ptr<CBitmap> m_cache;
    HTABLETCTX m_tablet = nullptr;
    int32_t m_pressureRange = 1;
    double m_pressure = 1.0;
};
