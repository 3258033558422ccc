// The material editor's list: an icon view that shows each material of the
// current set as its preview picture in a two-pixel frame with its label
// below (a black picture while it has none). Insert and Delete run the
// editor's create and remove commands, drops go to the parent window, and
// right clicks do nothing.
#pragma once

#include "base/Geometry.h"
#include "gui/responders/GWndDropTarget.h"
#include "platform/mfc/afxcmn.h"

class CDC;

class CMaterialListCtrl : public CListCtrl
{
public:
    CMaterialListCtrl();
    ~CMaterialListCtrl() override;

    GPoint getIconSize() const { return GPoint(m_iconWidth, m_iconHeight); }
    /// A new image list for pictures of the size with their frames, and
    /// cells to hold them with their labels.
    void setIconSize(const GPoint& size);
    /// The item's cell; FALSE without a rectangle for it.
    BOOL GetBoundsRect(int item, CRect& rect);
    /// The picture inside the cell.
    BOOL GetIconRect(int item, CRect& rect);
    /// Draws item `item` (its data a MaterialItem, possibly null).
    void DrawItem(CDC* dc, int item);

    /// Margins of a cell and of the frame around a picture.
    static constexpr int kCellMargin = 4;
    static constexpr int kFrameMargin = 2;

protected:
    void PreSubclassWindow() override;
    BOOL OnEraseBkgnd(CDC* dc);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnContextMenu(CWnd* wnd, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    /// Passes drags and drops to the parent window's drop handlers.
    class ParentDropTarget : public GWndDropTarget
    {
    public:
        explicit ParentDropTarget(CMaterialListCtrl& list) : m_list(list) {}
        DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) override;
        DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override;
        BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) override;

    private:
        GWndDropTarget* parent() const;
        CMaterialListCtrl& m_list;
    };

    /// Sends the command of the named action to the parent, if it has one.
    void SendAction(const char* action);

    ParentDropTarget m_dropTarget;
    int m_iconWidth = 0;
    int m_iconHeight = 0;
    CImageList* m_images = nullptr;
};
