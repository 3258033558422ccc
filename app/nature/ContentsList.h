// The contents of one area as an icon list: one 64 x 64 picture per
// contents with its name, drawn by the list itself, following the area that
// the area editor window makes current and the contents added to or taken
// out of it. Contents are dragged out of it, objects, contents and areas
// dropped onto it or onto one of its contents, and Delete takes the selected
// contents out of the area; each change is one undo step. A click is told
// to the parent as notification 4001, and then posted as 4000.
//
// The contents list (`CContentsList`) follows reason 1 and the contents added to or removed from
// its area (6, 8).
//
// `CContentsList` shows the bound `ContentsList` as owner-drawn 64 x 64 icons
// (`LVS_OWNERDRAWFIXED`: the platform's list view hands every item to its parent in any view) with
// the contents' names or their class's, a red square for a contents without a picture, in rows of
// the view's width 80 pixels apart; it follows the viewer's reason 1 and its area's 6 and 8, drags
// the selected contents out, refuses a drag of its own and takes drops on itself or on a contents;
// of the keys it keeps Delete (one undo step) and the navigation keys, which do nothing, so undo,
// redo and the accelerators reach the frame (`build/screenshots/contents-list.png`). The handlers.
#pragma once

#include "app/nature/ContentsDragDrop.h"
#include "base/CallBack.h"
#include "base/GObject.h"
#include "gui/responders/GWndDropTarget.h"
#include "platform/mfc/afxcmn.h"
#include "scene3d/module/Forward.h"

#include <memory>

/// The reasons of the area call-backs that the area editor window raises,
/// besides those of the areas themselves, and what they carry.
enum AreaWindowReason : int
{
    AreaWindowActivated = 0, ///< the current area and the window
    AreaMadeCurrent = 1,     ///< the area and the window
    AreaContentsPicture = 7, ///< an AreaContentsInfo
    AreaContentsPicked = 9,  ///< the area and the contents
    AreaWindowClosed = 11,   ///< the current area and the window
};
struct AreaPickInfo
{
    Area* area;
    void* second; ///< the window, or the contents picked
};

class CContentsList : public CListCtrl, public GWndDropTarget, public ContentsDragDrop
{
    DECLARE_MESSAGE_MAP()
public:
    /// The notification codes of a click: sent, then posted.
    static constexpr unsigned kClicked = 0xFA1;
    static constexpr unsigned kSelectionChanged = 0xFA0;
    /// The icons' size, one for the program.
    static constexpr int kIconSize = 64;
    /// From one item to the next: the icon and a gap.
    static constexpr int kItemStep = kIconSize + 16;
    /// The margin of the first item and of each row.
    static constexpr int kItemMargin = 2;
    static constexpr int kRowGap = 4;

    CContentsList();
    ~CContentsList() override;

    /// The list view in the rectangle of the parent, bound to the area
    /// call-backs; 0 when it could not be made.
    int Create(CWnd* parent, const CRect& rect);
    /// Shows the area's contents (none: an empty list).
    void set_area(Area* area);
    /// Binds the list (null: none) and rebuilds the items.
    void new_contents_list(ContentsList* list);
    /// One icon per contents of the bound list, in order; the first selected.
    void update_list();
    /// Left to right in rows of the client's width.
    void arrange_list();
    void select_contents(Contents* contents);
    /// The contents' icon made again (all of them when the counts differ).
    void change_contents_representation(Contents* contents);
    /// The contents of the selected item, or null.
    Contents* get_selected_contents() const;
    /// The contents of the item under the client point, or null.
    Contents* find_contents(const CPoint& point) const;
    /// The bound list; null when none or destroyed.
    ContentsList* get_contents_list() const;

    /// Keys stop here: Delete takes the selected contents out; the other
    /// navigation keys do nothing. Any other key goes on.
    BOOL PreTranslateMessage(MSG* msg) override;

    DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override;
    BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) override;

protected:
    virtual void delete_contents();

    void OnClick(NMHDR* notice, LRESULT* result);
    void OnItemChanged(NMHDR* notice, LRESULT* result);
    void OnBeginDrag(NMHDR* notice, LRESULT* result);
    void DrawItem(LPDRAWITEMSTRUCT item);
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();

private:
    static void OnArea(GCallBackReason reason, void* info, void* data);
    /// A new bitmap of the contents' picture, red without one.
    HBITMAP make_icon(Contents* contents);
    int index_of(Contents* contents) const;

    GPointer m_listRef;
    ContentsList* m_list = nullptr;
    ContentsList* m_lastList = nullptr; ///< as last bound
    std::unique_ptr<CImageList> m_images;
    bool m_dragging = false; ///< a drag from this view is under way
    bool m_registered = false;
};
