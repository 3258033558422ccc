/*
 * Shows an image in a static control, with its place worked out in advance. set_map derives m_rect
 * from the client area and the draw type; OnPaint stretches the image into it, and OnEraseBkgnd
 * fills just the area around it, which avoids flicker. A new window size takes effect when set_map
 * is called again.
 */
#include "gui/dialogs/GPixelMapView.h"

#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "platform/windows_ui.h"

IMPLEMENT_DYNAMIC(GPixelMapView, CStatic)

BEGIN_MESSAGE_MAP(GPixelMapView, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

GPixelMapView::~GPixelMapView()
{
    release();
}

void GPixelMapView::release()
{
    if (m_owned)
        delete m_map;
    m_map = nullptr;
    m_owned = false;
}

void GPixelMapView::set_map(PixelMap* image, bool owned)
{
    // Passing the current image again must not free it; this is how a caller can lay it out anew.
    if (image != m_map)
        release();
    m_map = image;
    m_owned = owned;
    m_rect.SetRectEmpty();
    if (m_map)
    {
        CRect r(0, 0, 0, 0);
        if (m_hWnd)
            GetClientRect(&r);
        long w = m_map->get_width();
        long h = m_map->get_height();
        // An image without pixels gets no rectangle and is never drawn.
        if (w > 0 && h > 0 && r.Width() > 0 && r.Height() > 0)
        {
            switch (m_type)
            {
            case Centered:
                // An image wider than the client gets a negative left: 140 in 100 gives -20 to
                // 120, cut equally on both sides.
                r.left = (r.Width() - w) / 2;
                r.top = (r.Height() - h) / 2;
                [[fallthrough]];
            case TopLeft:
                r.right = r.left + w;
                r.bottom = r.top + h;
                break;
            case Proportional:
            {
                long cw = r.Width(), ch = r.Height();
                // The smaller scale wins. A 100x100 image in a 200x100 client compares 1 with 2,
                // stays 100 wide and moves right by 50.
                if (double(ch) / h > double(cw) / w)
                {
                    long height = h * cw / w;
                    r.bottom = r.top + height;
                    r.OffsetRect(0, (ch - height) / 2);
                }
                else
                {
                    long width = w * ch / h;
                    r.right = r.left + width;
                    r.OffsetRect((cw - width) / 2, 0);
                }
            }
                [[fallthrough]];
            case Fill:
            default:
                if (r.Width() > 0 && r.Height() > 0 && (r.Width() < w || r.Height() < h))
                {
                    PixelMap* smaller = PixelMapTools::Resize(*m_map, r.Width(), r.Height(), true);
                    if (smaller)
                    {
                        // An owned original is freed here, so the caller's pointer is dead
                        // afterwards and map() returns the smaller copy. If Resize gives null, the
                        // original stays and is shrunk while painting.
                        if (m_owned)
                            delete m_map;
                        m_map = smaller;
                        m_owned = true;
                    }
                }
                break;
            }
            m_rect = r;
        }
    }
    if (m_hWnd)
        Invalidate(TRUE);
}

void GPixelMapView::OnPaint()
{
    if (!m_map)
    {
        // Default lets the static control paint itself; it must run without a CPaintDC, which
        // would already have validated the area.
        Default();
        return;
    }
    CPaintDC dc(this);
    int w = m_map->get_width(), h = m_map->get_height();
    if (w > 0 && h > 0 && !m_rect.IsRectEmpty())
        m_map->stretch(dc.GetSafeHdc(), 0, 0, w, h, m_rect.left, m_rect.top, m_rect.Width(),
                       m_rect.Height());
}

BOOL GPixelMapView::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    CRect inside;
    if (!inside.IntersectRect(&client, &m_rect))
    {
        dc->FillSolidRect(&client, face);
        return TRUE;
    }
    if (inside == client)
        return TRUE;
    // Top and bottom strips span the full width, the side strips just the image's height. The
    // rectangle was clipped to the client, so no strip has a negative size.
    dc->FillSolidRect(client.left, client.top, client.Width(), inside.top - client.top, face);
    dc->FillSolidRect(client.left, inside.bottom, client.Width(), client.bottom - inside.bottom,
                      face);
    dc->FillSolidRect(client.left, inside.top, inside.left - client.left, inside.Height(), face);
    dc->FillSolidRect(inside.right, inside.top, client.right - inside.right, inside.Height(), face);
    return TRUE;
}
