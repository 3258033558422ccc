// Thin classes over the common controls: image lists, the tree view, the
// list view, the tool-tip control and the tool-bar control. Their
// notifications reach the parent as WM_NOTIFY with the Windows codes
// (ON_NOTIFY, or ON_NOTIFY_REFLECT in a derived control).
//
// CWnd::EnableToolTips (afxwnd.h) shows tips for a window through
// OnToolHitTest: the thread's messages pass the thread's tool-tip control
// the tool under the mouse, whose text is asked from the window with
// TTN_NEEDTEXT.
//
// `afxcmn.h` holds the common-control classes (`CImageList`, `CTreeCtrl`, `CListCtrl`,
// `CToolTipCtrl`, `CToolBarCtrl`, `CSliderCtrl`, `CStatusBarCtrl`) and the framework's tips:
// `CWnd::EnableToolTips` marks a window, and the thread's message pre-translation hands mouse
// messages over such windows to one tool-tip control per thread, adding the tool that
// `OnToolHitTest` reports.
#pragma once

#include "platform/commctrl.h"
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxwnd.h"

#ifndef MRV_AFX_POSITION
#define MRV_AFX_POSITION
struct __POSITION;
typedef __POSITION* POSITION;
#endif

class CImageList : public CObject
{
    DECLARE_DYNCREATE(CImageList)
public:
    CImageList() = default;
    /// Destroys the list it holds.
    ~CImageList() override;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    /// A temporary object for a list the caller does not own (freed with
    /// the thread's temporary objects).
    static CImageList* FromHandle(HIMAGELIST list);
    operator HIMAGELIST() const { return m_hImageList; }
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }

    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    /// A bitmap through the framework's resource search, cut in images of
    /// width cx; `mask` colour transparent (CLR_NONE: no mask).
    BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
    BOOL Create(LPCSTR bitmapName, int cx, int grow, COLORREF mask);
    /// A copy of another list.
    BOOL Create(CImageList* other);
    BOOL Attach(HIMAGELIST list);
    HIMAGELIST Detach();
    BOOL DeleteImageList();

    int GetImageCount() const;
    BOOL SetImageCount(UINT count);
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    BOOL GetImageInfo(int index, IMAGEINFO* info) const;
    int Add(CBitmap* bitmap, CBitmap* mask);
    int Add(CBitmap* bitmap, COLORREF mask);
    int Add(HICON icon);
    BOOL Remove(int index);
    BOOL Replace(int index, CBitmap* bitmap, CBitmap* mask);
    int Replace(int index, HICON icon);
    HICON ExtractIcon(int index);
    BOOL Draw(CDC* dc, int index, POINT at, UINT style);
    BOOL SetOverlayImage(int image, int overlay);

    HIMAGELIST m_hImageList = nullptr;
};

class CTreeCtrl : public CWnd
{
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    CTreeCtrl() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    UINT GetCount() const;
    UINT GetIndent() const;
    void SetIndent(UINT indent);
    CImageList* GetImageList(UINT which) const;
    CImageList* SetImageList(CImageList* list, int which);
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    HTREEITEM GetFirstVisibleItem() const;
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const;
    HTREEITEM GetPrevVisibleItem(HTREEITEM item) const;
    HTREEITEM GetSelectedItem() const;
    HTREEITEM GetDropHilightItem() const;
    HTREEITEM GetRootItem() const;
    BOOL GetItem(TVITEM* item) const;
    BOOL SetItem(TVITEM* item);
    BOOL SetItem(HTREEITEM item, UINT mask, LPCSTR text, int image, int selectedImage, UINT state,
                 UINT stateMask, LPARAM param);
    UINT GetItemState(HTREEITEM item, UINT mask) const;
    BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
    BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
    CString GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, LPCSTR text);
    DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    BOOL GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const;
    CEdit* GetEditControl() const;
    UINT GetVisibleCount() const;
    BOOL ItemHasChildren(HTREEITEM item) const;
    /// State image 2 is the checked box.
    BOOL GetCheck(HTREEITEM item) const;
    BOOL SetCheck(HTREEITEM item, BOOL check = TRUE);
    SHORT SetItemHeight(SHORT height);
    SHORT GetItemHeight() const;
    COLORREF SetBkColor(COLORREF color);
    COLORREF SetTextColor(COLORREF color);

    HTREEITEM InsertItem(LPTVINSERTSTRUCT insert);
    HTREEITEM InsertItem(UINT mask, LPCSTR text, int image, int selectedImage, UINT state,
                         UINT stateMask, LPARAM param, HTREEITEM parent, HTREEITEM after);
    HTREEITEM InsertItem(LPCSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(LPCSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM after = TVI_LAST);
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems();
    BOOL Expand(HTREEITEM item, UINT code);
    BOOL Select(HTREEITEM item, UINT code);
    BOOL SelectItem(HTREEITEM item);
    BOOL SelectDropTarget(HTREEITEM item);
    BOOL SelectSetFirstVisible(HTREEITEM item);
    CEdit* EditLabel(HTREEITEM item);
    BOOL EndEditLabelNow(BOOL cancel);
    HTREEITEM HitTest(CPoint point, UINT* flags = nullptr) const;
    HTREEITEM HitTest(TVHITTESTINFO* info) const;
    BOOL SortChildren(HTREEITEM item);
    BOOL SortChildrenCB(LPTVSORTCB sort);
    BOOL EnsureVisible(HTREEITEM item);
};

class CListCtrl : public CWnd
{
    DECLARE_DYNAMIC(CListCtrl)
public:
    CListCtrl() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    COLORREF GetBkColor() const;
    BOOL SetBkColor(COLORREF color);
    CImageList* GetImageList(int which) const;
    CImageList* SetImageList(CImageList* list, int which);
    int GetItemCount() const;
    BOOL GetItem(LVITEM* item) const;
    BOOL SetItem(const LVITEM* item);
    BOOL SetItem(int item, int subItem, UINT mask, LPCSTR text, int image, UINT state,
                 UINT stateMask, LPARAM param);
    int GetNextItem(int item, int flags) const;
    /// Walks the selected items: the position is the next one's index + 1.
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& position) const;
    int FindItem(LVFINDINFO* find, int start = -1) const;
    BOOL GetItemRect(int item, LPRECT rect, UINT code) const;
    /// Icon view: the cells' size; the size before.
    CSize SetIconSpacing(int cx, int cy);
    BOOL GetItemPosition(int item, LPPOINT point) const;
    /// Icon modes: the item's cell at the point (client coordinates).
    BOOL SetItemPosition(int item, POINT point);
    int GetStringWidth(LPCSTR text) const;
    CEdit* GetEditControl() const;
    BOOL GetColumn(int column, LVCOLUMN* info) const;
    BOOL SetColumn(int column, const LVCOLUMN* info);
    int GetColumnWidth(int column) const;
    BOOL SetColumnWidth(int column, int width);
    COLORREF GetTextColor() const;
    BOOL SetTextColor(COLORREF color);
    COLORREF GetTextBkColor() const;
    BOOL SetTextBkColor(COLORREF color);
    int GetTopIndex() const;
    int GetCountPerPage() const;
    BOOL SetItemState(int item, LVITEM* info);
    BOOL SetItemState(int item, UINT state, UINT mask);
    UINT GetItemState(int item, UINT mask) const;
    CString GetItemText(int item, int subItem) const;
    int GetItemText(int item, int subItem, LPSTR buffer, int length) const;
    BOOL SetItemText(int item, int subItem, LPCSTR text);
    BOOL SetItemData(int item, DWORD_PTR data);
    DWORD_PTR GetItemData(int item) const;
    UINT GetSelectedCount() const;
    DWORD SetExtendedStyle(DWORD style);
    DWORD GetExtendedStyle() const;
    int GetSelectionMark() const;
    int SetSelectionMark(int index);

    int InsertItem(const LVITEM* item);
    int InsertItem(int item, LPCSTR text);
    int InsertItem(int item, LPCSTR text, int image);
    int InsertItem(UINT mask, int item, LPCSTR text, UINT state, UINT stateMask, int image,
                   LPARAM param);
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    int HitTest(LVHITTESTINFO* info) const;
    int HitTest(CPoint point, UINT* flags = nullptr) const;
    int SubItemHitTest(LVHITTESTINFO* info);
    BOOL EnsureVisible(int item, BOOL partialOk);
    BOOL Scroll(CSize size);
    BOOL RedrawItems(int first, int last);
    BOOL Update(int item);
    BOOL Arrange(UINT code);
    CEdit* EditLabel(int item);
    int InsertColumn(int column, const LVCOLUMN* info);
    int InsertColumn(int column, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1,
                     int subItem = -1);
    BOOL DeleteColumn(int column);
    BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data);
};

/// A tool record with room for its text.
struct CToolInfo : public TOOLINFOA
{
    char szText[256];
};

class CToolTipCtrl : public CWnd
{
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    CToolTipCtrl() = default;
    BOOL Create(CWnd* parent, DWORD style = 0);

    void GetText(CString& text, CWnd* wnd, UINT_PTR toolId = 0) const;
    BOOL GetToolInfo(CToolInfo& info, CWnd* wnd, UINT_PTR toolId = 0) const;
    void SetToolInfo(LPTOOLINFO info);
    void SetToolRect(CWnd* wnd, UINT_PTR toolId, LPCRECT rect);
    int GetToolCount() const;
    int GetDelayTime(DWORD which) const;
    void SetDelayTime(UINT delay);
    void SetDelayTime(DWORD which, int time);
    int SetMaxTipWidth(int width);
    void SetTipBkColor(COLORREF color);
    void SetTipTextColor(COLORREF color);

    void Activate(BOOL activate);
    /// Without a rectangle the tool is the whole window `wnd` (watched by
    /// the control); with one it is that area of `wnd`.
    BOOL AddTool(CWnd* wnd, UINT textId, LPCRECT rect = nullptr, UINT_PTR toolId = 0);
    BOOL AddTool(CWnd* wnd, LPCSTR text = LPSTR_TEXTCALLBACK, LPCRECT rect = nullptr,
                 UINT_PTR toolId = 0);
    void DelTool(CWnd* wnd, UINT_PTR toolId = 0);
    BOOL HitTest(CWnd* wnd, CPoint point, LPTOOLINFO info) const;
    void RelayEvent(LPMSG msg);
    void UpdateTipText(LPCSTR text, CWnd* wnd, UINT_PTR toolId = 0);
    void UpdateTipText(UINT textId, CWnd* wnd, UINT_PTR toolId = 0);
    void Update();
    void Pop();

private:
    void FillInfo(TOOLINFOA& info, CWnd* wnd, UINT_PTR toolId) const;
};

class CToolBarCtrl : public CWnd
{
    DECLARE_DYNAMIC(CToolBarCtrl)
public:
    CToolBarCtrl() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    BOOL IsButtonEnabled(int id) const;
    BOOL IsButtonChecked(int id) const;
    BOOL IsButtonPressed(int id) const;
    BOOL IsButtonHidden(int id) const;
    BOOL IsButtonIndeterminate(int id) const;
    BOOL SetState(int id, UINT state);
    int GetState(int id) const;
    BOOL GetButton(int index, LPTBBUTTON button) const;
    int GetButtonCount() const;
    BOOL GetItemRect(int index, LPRECT rect) const;
    BOOL GetRect(int id, LPRECT rect) const;
    void SetButtonStructSize(int size);
    BOOL SetButtonSize(CSize size);
    BOOL SetBitmapSize(CSize size);
    CSize GetButtonSize() const;
    CToolTipCtrl* GetToolTips() const;
    void SetToolTips(CToolTipCtrl* tips);
    void SetOwner(CWnd* owner);
    void SetRows(int rows, BOOL larger, LPRECT rect);
    int GetRows() const;
    BOOL SetCmdID(int index, UINT id);
    UINT GetBitmapFlags() const { return 0; }
    int GetButtonText(UINT id, LPSTR text) const;
    BOOL SetIndent(int indent);
    CImageList* SetImageList(CImageList* list);
    CImageList* GetImageList() const;
    CImageList* SetHotImageList(CImageList* list);
    CImageList* GetHotImageList() const;
    CImageList* SetDisabledImageList(CImageList* list);
    CImageList* GetDisabledImageList() const;
    void SetStyle(DWORD style);
    DWORD GetStyle() const;
    BOOL SetButtonWidth(int min, int max);
    BOOL SetMaxTextRows(int rows);
    int GetButtonInfo(UINT id, TBBUTTONINFO* info) const;
    BOOL SetButtonInfo(UINT id, TBBUTTONINFO* info);
    int GetHotItem() const;
    int SetHotItem(int hot);
    BOOL GetMaxSize(LPSIZE size) const;
    DWORD SetExtendedStyle(DWORD style);
    DWORD GetExtendedStyle() const;
    int HitTest(LPPOINT point) const;

    BOOL EnableButton(int id, BOOL enable = TRUE);
    BOOL CheckButton(int id, BOOL check = TRUE);
    BOOL PressButton(int id, BOOL press = TRUE);
    BOOL HideButton(int id, BOOL hide = TRUE);
    BOOL Indeterminate(int id, BOOL indeterminate = TRUE);
    int AddBitmap(int count, UINT bitmapId);
    int AddBitmap(int count, CBitmap* bitmap);
    BOOL AddButtons(int count, LPTBBUTTON buttons);
    BOOL InsertButton(int index, LPTBBUTTON button);
    BOOL DeleteButton(int index);
    /// Button `from` to place `to` (TB_MOVEBUTTON).
    BOOL MoveButton(UINT from, UINT to);
    UINT CommandToIndex(UINT id) const;
    int AddString(UINT stringId);
    /// Texts separated by zeros, ending with two zeros.
    int AddStrings(LPCSTR texts);
    void AutoSize();
};

class CSliderCtrl : public CWnd
{
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    CSliderCtrl() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int GetPos() const;
    void SetPos(int pos);
    int GetRangeMin() const;
    int GetRangeMax() const;
    void GetRange(int& min, int& max) const;
    void SetRangeMin(int min, BOOL redraw = FALSE);
    void SetRangeMax(int max, BOOL redraw = FALSE);
    void SetRange(int min, int max, BOOL redraw = FALSE);
    int GetLineSize() const;
    int SetLineSize(int size);
    int GetPageSize() const;
    int SetPageSize(int size);
    void GetSelection(int& min, int& max) const;
    void SetSelection(int min, int max);
    void ClearSel(BOOL redraw = FALSE);

    BOOL SetTic(int pos);
    void SetTicFreq(int freq);
    int GetTic(int index) const;
    int GetTicPos(int index) const;
    /// The two ends count as ticks.
    UINT GetNumTics() const;
    void ClearTics(BOOL redraw = FALSE);

    void GetChannelRect(LPRECT rect) const;
    void GetThumbRect(LPRECT rect) const;
    /// Takes effect with TBS_FIXEDLENGTH only.
    void SetThumbLength(int length);
    int GetThumbLength() const;
};

class CStatusBarCtrl : public CWnd
{
    DECLARE_DYNAMIC(CStatusBarCtrl)
public:
    CStatusBarCtrl() = default;
    /// Places itself along the bottom of `parent` unless the style says no.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    /// `type` 0, SBT_NOBORDERS, SBT_POPOUT or SBT_OWNERDRAW (then `text`
    /// is the caller's value, handed back in WM_DRAWITEM's itemData).
    BOOL SetText(LPCSTR text, int part, int type);
    CString GetText(int part, int* type = nullptr) const;
    int GetTextLength(int part, int* type = nullptr) const;
    /// Right edges of the parts, -1 for the control's right side.
    BOOL SetParts(int count, int* rightEdges);
    int GetParts(int count, int* rightEdges) const;
    /// Horizontal border, vertical border, spacing between parts.
    BOOL GetBorders(int* borders) const;
    BOOL GetBorders(int& horizontal, int& vertical, int& spacing) const;
    void SetMinHeight(int height);
    BOOL SetSimple(BOOL simple = TRUE);
    BOOL IsSimple() const;
    BOOL GetRect(int part, LPRECT rect) const;
};
