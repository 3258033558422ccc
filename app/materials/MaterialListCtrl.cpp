/*
 * Draws an icon-view list whose items carry a MaterialItem pointer as their item data. setIconSize
 * fixes the picture size, from which GetBoundsRect and GetIconRect derive each cell; drawing,
 * erasing and hit checks measure with these two, so the areas they treat agree. Keys become
 * WM_COMMAND messages to the parent, with the id looked up by action name. Drags arrive at a small
 * drop target registered on the list's window and are answered by the parent.
 */
#include "app/materials/MaterialListCtrl.h"

#include "app/materials/MaterialEditorModel.h"
#include "image/PixelMap.h"
#include "platform/gdi.h"
#include "platform/gdi_draw.h"
#include "platform/mfc/afxgdi.h"
#include "scene3d/actions/ContextManager.h"

#include <algorithm>
#include <string>

BEGIN_MESSAGE_MAP(CMaterialListCtrl, CListCtrl)
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_KEYDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

namespace
{
constexpr int kImageGrowth = 32;
// Cells hold the framed picture and two lines of label.
constexpr int kSpacingWidth = 12, kSpacingHeight = 28;
constexpr int kMaxLabel = 255;
constexpr UINT kInsertKey = 0x2D, kDeleteKey = 0x2E;

COLORREF ToColorRef(const RGB_Color& c)
{
    return RGB(c.red, c.green, c.blue);
}

/// One text line's height, measured once per run.
int LineHeight(CDC& dc)
{
    static int height = 0;
    if (height == 0)
    {
        CRect r(0, 0, 0, 0);
        dc.DrawText("W", 1, &r, DT_SINGLELINE | DT_CALCRECT);
        // At least 1, because 0 in `height` means that nothing has been measured yet.
        height = std::max(1, int(r.Height()));
    }
    return height;
}
} // namespace

CMaterialListCtrl::CMaterialListCtrl() : m_dropTarget(*this) {}

CMaterialListCtrl::~CMaterialListCtrl()
{
    delete m_images;
}

void CMaterialListCtrl::PreSubclassWindow()
{
    CListCtrl::PreSubclassWindow();
    // MFC calls this hook both for windows it creates and for dialog controls it subclasses, so
    // the list becomes a drop target either way.
    m_dropTarget.Register(this);
}

void CMaterialListCtrl::setIconSize(const GPoint& size)
{
    // The control lets go of the old image list before it is deleted, so it holds no pointer to a
    // freed one.
    if (m_images && GetSafeHwnd())
        SetImageList(nullptr, LVSIL_NORMAL);
    delete m_images;
    m_iconWidth = size.x;
    m_iconHeight = size.y;
    m_images = new CImageList;
    // The frame is part of the image: a 64 x 48 picture makes images of 68 x 52, and the spacing
    // below becomes 76 x 76.
    m_images->Create(m_iconWidth + 2 * kFrameMargin, m_iconHeight + 2 * kFrameMargin, ILC_COLOR24,
                     0, kImageGrowth);
    if (GetSafeHwnd())
    {
        SetImageList(m_images, LVSIL_NORMAL);
        SetIconSpacing(m_iconWidth + kSpacingWidth, m_iconHeight + kSpacingHeight);
    }
}

BOOL CMaterialListCtrl::GetBoundsRect(int item, CRect& rect)
{
    CRect bounds;
    if (!GetItemRect(item, &bounds, LVIR_BOUNDS))
        return FALSE;
    // The width comes from the picture, not from the control's bounds, which can be wider for a
    // long label. With bounds starting at 10 and a picture 64 wide, the cell runs from 14 to 82.
    // The height still follows the bounds, so the label is included.
    rect.left = bounds.left + kCellMargin;
    rect.top = bounds.top + kCellMargin;
    rect.right = rect.left + m_iconWidth + 2 * kFrameMargin;
    rect.bottom = bounds.bottom;
    return TRUE;
}

BOOL CMaterialListCtrl::GetIconRect(int item, CRect& rect)
{
    CRect cell;
    if (!GetBoundsRect(item, cell))
        return FALSE;
    // Inside a cell from 14 to 82 a picture 64 wide lies from 16 to 80, which leaves the frame
    // margin free on both sides.
    rect.left = cell.left + kFrameMargin;
    rect.top = cell.top + kFrameMargin;
    rect.right = rect.left + m_iconWidth;
    rect.bottom = rect.top + m_iconHeight;
    return TRUE;
}

void CMaterialListCtrl::DrawItem(CDC* dc, int item)
{
    if (!dc)
        return;
    auto* data = reinterpret_cast<MaterialItem*>(GetItemData(item));
    const bool selected = (GetItemState(item, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    CRect cell, icon, label;
    if (!GetBoundsRect(item, cell) || !GetIconRect(item, icon) ||
        !GetItemRect(item, &label, LVIR_LABEL))
        return;
    const int textHeight = LineHeight(*dc);
    // The label area is cut to the cell's width and to one text line plus two pixels, so long
    // labels do not run into the neighbouring cell.
    CRect text(std::max(label.left, cell.left), label.top,
               std::min(cell.left + m_iconWidth + 2 * kFrameMargin, label.right),
               std::min(label.top + textHeight + 2, label.bottom));

    // Both frame colours are read at the first draw and kept for the run.
    static const RGB_Color frame = MaterialEditorColors::Get(MaterialEditorColors::ListFrame);
    static const RGB_Color selectedFrame =
        MaterialEditorColors::Get(MaterialEditorColors::ListSelectedFrame);
    const COLORREF textColor = ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    const COLORREF background = ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    const COLORREF frameColor = ToColorRef(selected ? selectedFrame : frame);

    if (data && data->map)
        data->map->stretch(dc->GetSafeHdc(), icon.left, icon.top, icon.Width(), icon.Height());
    else
        dc->FillSolidRect(&icon, RGB(0, 0, 0));

    GString shown = data ? data->getLabel() : GString("Unknown");
    // Cut before measuring, which also bounds the shortening loop below.
    if (shown.length() > kMaxLabel)
        shown = GString(shown.str().substr(0, kMaxLabel));
    dc->FillSolidRect(&text, background);
    dc->SetTextColor(textColor);
    dc->SetBkMode(TRANSPARENT);
    // The text as drawn, shortened with an ellipsis when it does not fit.
    std::string drawn = shown.str();
    if (dc->GetTextExtent(drawn.c_str(), int(drawn.size())).cx > text.Width())
    {
        static const std::string kEllipsis = "...";
        // Drops one character at a time until the rest and the three dots fit. If nothing is left,
        // the dots are drawn alone.
        while (!drawn.empty() &&
               dc->GetTextExtent((drawn + kEllipsis).c_str(), int(drawn.size() + 3)).cx >
                   text.Width())
            drawn.pop_back();
        drawn += kEllipsis;
    }
    CRect textBox = text;
    dc->DrawText(drawn.c_str(), int(drawn.size()), &textBox,
                 DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    // The item's text is kept equal to what was drawn. It is compared first, because setting it
    // makes the control repaint the item, and doing so on each draw would cause further draws.
    if (data && std::string(LPCSTR(GetItemText(item, 0))) != drawn)
        SetItemText(item, 0, drawn.c_str());

    CBrush brush(frameColor);
    CRect outline = icon;
    // FrameRect draws a border one pixel thick, so two nested calls fill the two-pixel margin
    // around the picture.
    outline.InflateRect(kFrameMargin, kFrameMargin);
    dc->FrameRect(&outline, &brush);
    outline.DeflateRect(1, 1);
    dc->FrameRect(&outline, &brush);
}

BOOL CMaterialListCtrl::OnEraseBkgnd(CDC* dc)
{
    // Pictures and frames are not erased before they are drawn again.
    CRect client;
    GetClientRect(&client);
    // Starts as the whole client area; each item's picture with its frame is then cut out of it.
    HRGN keep = ::CreateRectRgn(client.left, client.top, client.right, client.bottom);
    for (int i = 0; i < GetItemCount(); ++i)
    {
        CRect icon;
        if (!GetIconRect(i, icon))
            continue;
        icon.InflateRect(kFrameMargin, kFrameMargin);
        HRGN hole = ::CreateRectRgn(icon.left, icon.top, icon.right, icon.bottom);
        ::CombineRgn(keep, keep, hole, RGN_DIFF);
        ::DeleteObject(hole);
    }
    // The clip region is set for the base class's erase alone and undone by RestoreDC.
    // SelectClipRgn works on a copy, so the region can be deleted before the erase.
    const int saved = ::SaveDC(dc->GetSafeHdc());
    ::SelectClipRgn(dc->GetSafeHdc(), keep);
    ::DeleteObject(keep);
    const BOOL erased = CListCtrl::OnEraseBkgnd(dc);
    ::RestoreDC(dc->GetSafeHdc(), saved);
    return erased;
}

void CMaterialListCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    const int hit = HitTest(point);
    CRect cell;
    // HitTest also reports the part of an item outside the narrower cell. Such a click clears the
    // first selected item and does not reach the base class, which would select the item hit.
    if (hit >= 0 && GetBoundsRect(hit, cell) && !cell.PtInRect(point))
    {
        // A click on the part of a long label beyond its cell.
        const int selected = GetNextItem(-1, LVNI_SELECTED);
        if (selected >= 0)
        {
            SetItemState(selected, 0, LVIS_SELECTED | LVIS_FOCUSED);
            RedrawItems(selected, selected);
        }
        return;
    }
    CListCtrl::OnLButtonDown(flags, point);
}

void CMaterialListCtrl::SendAction(const char* action)
{
    ContextManager* manager = ContextManager::Get();
    CWnd* parent = GetParent();
    if (!manager || !parent)
        return;
    // An id of 0 means that no command is known for the action, and nothing is sent. SendMessage
    // returns after the parent has handled the command.
    if (const unsigned id = manager->get_id_for_action(GString(action)))
        parent->SendMessage(WM_COMMAND, WPARAM(id), 0);
}

void CMaterialListCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // The control finishes its own key handling before a command can change the list.
    CListCtrl::OnKeyDown(key, repeat, flags);
    if (key == kInsertKey)
        SendAction("CreateMaterialMECommand");
    else if (key == kDeleteKey)
        SendAction("DeleteMaterialMECommand");
}

void CMaterialListCtrl::OnRButtonDown(UINT, CPoint) {}

// Handling the message here also keeps it from being passed up to the parent, as the default
// window procedure would do.
void CMaterialListCtrl::OnContextMenu(CWnd*, CPoint) {}

GWndDropTarget* CMaterialListCtrl::ParentDropTarget::parent() const
{
    // A cast across class branches: it gives null unless the parent window's class is also a
    // GWndDropTarget, and the callers then refuse the drop. The parent is looked up on each call,
    // not stored.
    return dynamic_cast<GWndDropTarget*>(m_list.GetParent());
}

DROPEFFECT CMaterialListCtrl::ParentDropTarget::OnDragEnter(COleDataObject* data, DWORD keyState,
                                                            CPoint point)
{
    return OnDragOver(data, keyState, point);
}

DROPEFFECT CMaterialListCtrl::ParentDropTarget::OnDragOver(COleDataObject* data, DWORD keyState,
                                                           CPoint point)
{
    GWndDropTarget* target = parent();
    return target ? target->OnDragOver(data, keyState, point) : DROPEFFECT_NONE;
}

BOOL CMaterialListCtrl::ParentDropTarget::OnDrop(COleDataObject* data, DROPEFFECT effect,
                                                 CPoint point)
{
    GWndDropTarget* target = parent();
    return target ? target->OnDrop(data, effect, point) : FALSE;
}
