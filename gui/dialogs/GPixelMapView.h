// A static child window that shows one PixelMap, placed by a drawing type
// and shrunk beforehand when it must be shown smaller than it is.
#pragma once

#include "platform/mfc/afxwin.h"

class PixelMap;

class GPixelMapView : public CStatic
{
    DECLARE_DYNAMIC(GPixelMapView)
    DECLARE_MESSAGE_MAP()
public:
    enum DrawType
    {
        Centered = 1,     // natural size, centred (may be cut)
        TopLeft = 2,      // natural size at the top-left corner
        Proportional = 3, // as large as fits, proportions kept, centred
        Fill = 4,         // the whole client area
    };

    GPixelMapView() = default;
    ~GPixelMapView() override;
    GPixelMapView(const GPixelMapView&) = delete;
    GPixelMapView& operator=(const GPixelMapView&) = delete;

    /// Shows `image` (null: none); the view frees it later when owned.
    void set_map(PixelMap* image, bool owned);
    /// Takes effect at the next set_map.
    void set_draw_type(DrawType type) { m_type = type; }
    PixelMap* map() const { return m_map; }
    const CRect& image_rect() const { return m_rect; }

    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);

private:
    void release();

    PixelMap* m_map = nullptr;
    bool m_owned = false;
    DrawType m_type = Fill;
    CRect m_rect{0, 0, 0, 0};
};
